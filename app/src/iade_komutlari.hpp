#pragma once
// The tax-work commands' common frame (request records, the period check, the
// preamble every long command takes, the pipeline input built from the
// company, progress as "ilerleme" events, the list of produced files) and the
// refund run and reconciliation view built on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fatura_durum.hpp"
#include "firma.hpp"
#include "guncelleme.hpp"
#include "iade_pipeline.hpp"
#include "mevzuat.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"
#include "yok_say.hpp"

namespace orvanta::komut {
struct HazirJson;
}

namespace orvanta {

struct YilIstegi {
  std::string firma_id;
  std::string yil;
};
struct DonemIstegi {
  std::string firma_id;
  std::string yil;
  std::string ay;
};
struct KontrolIstegi {
  std::string firma_id;
  std::string yil;
  std::optional<std::string> hesap_tarihi;
};

// An object keyed by field names (other keys ignored) or an array of exactly
// the fields; every text field a JSON string. nullopt refuses the argument.
std::optional<YilIstegi> yil_istegi_oku(const nlohmann::json& j);
std::optional<DonemIstegi> donem_istegi_oku(const nlohmann::json& j);
std::optional<KontrolIstegi> kontrol_istegi_oku(const nlohmann::json& j);

// A signed 32-bit decimal number: one optional "+" or "-", then digits,
// nothing else; nullopt otherwise.
std::optional<int32_t> yil_sayisi_oku(std::string_view yil);

// Year: optional sign and decimal digits within int32, else "Geçersiz yıl";
// month: optional "+" and digits within uint32, else "Geçersiz ay"; then
// 2000..2100 and 1..12, else "Dönem geçersiz.". Gives the period in its
// normal form ("2025", "03"), which the commands use from here on, so "3"
// and "03" name the same run folder, ignore entries and overlap key.
motor::Sonuc<motor::Donem> donem_dogrula(std::string_view yil, std::string_view ay);

// Never fails. `mahsup_tutari` only with "MAHSUBEN VE NAKDEN" exactly.
motor::IadeGirdisi iade_girdisi_kur(std::string_view yil, std::string_view ay, const Firma& f,
                                    const std::filesystem::path& cikti_klasoru);

// One progress line to the interface; a window that cannot be reached is ignored.
void ilerleme_gonder(const Uygulama& u, const std::string& satir);
motor::IlerlemeBildir ilerleme_geri_cagrisi(const Uygulama& u);

// [{ad, boyut, uzanti, yol}] in the given order; an unreadable size is 0.
nlohmann::json dosya_listesi_json(const std::vector<std::filesystem::path>& yollar);

// The company's ignore list; an absent or broken file gives an empty one, a
// broken one with its `uyari`, which the refund run and the reconciliation
// view pass on.
motor::Sonuc<motor::YokSayListesi> yok_sayilanlari_oku(const Uygulama& u, std::string_view firma_id);

// Non-blank after trimming Unicode white space.
bool klasor_secili(std::string_view klasor);

// The company's input folders, by the caption the screens give them.
enum class GirdiKlasoru { Alis, Satis, Edefter, Kdv2, Kdv1 };

// In the order given: "[KLASÖR SEÇİLMEMİŞ] {caption}" for a folder that is not
// set, "[KLASÖR BULUNAMADI] {caption}: {path}" for one set but not there.
std::vector<std::string> klasor_eksikleri(const Firma& f, std::initializer_list<GirdiKlasoru> klasorler);

// The answer of a command whose figures would all come from the folders
// `eksikler` names: a result of zeros would read as checked.
std::string klasorsuz_hesap_hatasi(const std::vector<std::string>& eksikler);

inline constexpr const char* kCiktiKlasoruYok =
    "Çıktı klasörü seçilmemiş. Firma ayarlarından bir çıktı klasörü seçin.";
inline constexpr const char* kDonemSuruyor = "Bu dönem için işlem zaten sürüyor.";

// Holds the (company, period) key of one refund run; a second one for the
// same key is refused until the first is released.
class DonemKilidi {
 public:
  static std::optional<DonemKilidi> al(std::string anahtar);
  DonemKilidi(DonemKilidi&& o) noexcept : anahtar_(std::exchange(o.anahtar_, {})) {}
  DonemKilidi& operator=(DonemKilidi&&) = delete;
  ~DonemKilidi();

 private:
  explicit DonemKilidi(std::string a) : anahtar_(std::move(a)) {}
  std::string anahtar_;
};

// What a long command asks of its preamble. The steps run in one order for
// every command, so the first failure a user sees is the same everywhere:
// the period (before the company, unless `firma_once`), the company, the
// output folder when the work writes there, the command's `firma_denetimi`,
// the invoice statuses, the ignore list when the work reads it, the
// command's `denetim`, the overlap lock when two runs would write the same
// files, and last the busy guard, so an install waits for the work.
struct IsIstegi {
  std::string_view firma_id = {};
  std::string_view yil = {};
  std::string_view ay = "1";  // commands of a whole year check it as January
  motor::Sonuc<motor::Donem> (*donem_oku)(std::string_view yil, std::string_view ay) = donem_dogrula;
  bool firma_once = false;
  bool cikti_gerekli = false;
  bool yok_sayilanlar = false;
  std::function<motor::Durum(const Firma&)> firma_denetimi = {};
  std::function<motor::Durum(const motor::Donem&, const Firma&)> denetim = {};
  // The lock's key after the company's id; empty: no lock.
  std::function<std::string(const motor::Donem&)> kilit = {};
};

// What the preamble gives: the records read, and the lock and the guard held
// for as long as the record lives (the guard is let go first).
struct IsHazirligi {
  motor::Donem donem;
  Firma firma;
  motor::FaturaDurumlari durumlar;
  motor::YokSayListesi yok_sayilanlar;  // empty unless asked for
  std::optional<DonemKilidi> kilit;
  IsKorumasi koruma;
};

motor::Sonuc<IsHazirligi> is_hazirla(Uygulama& u, const IsIstegi& istek);

// The command bodies (registered as iade_calistir and mutabakat_getir).
motor::Sonuc<nlohmann::json> iade_calistir(Uygulama& u, DonemIstegi istek, std::optional<nlohmann::json> alanlar);
// `alanlar`: the rows' compact form (satir_bicimi.hpp), or nullopt for objects.
// `parcali` ({"ilk": rows, "parca": rows}, with `alanlar`): only the first
// rows come, with `parcalar` {tutamac, adet, satir_adedi, ozet}; the rest are
// fetched with mutabakat_parcasi.
motor::Sonuc<komut::HazirJson> mutabakat_getir(Uygulama& u, DonemIstegi istek, std::optional<nlohmann::json> alanlar,
                                               std::optional<nlohmann::json> onceki_surum = std::nullopt,
                                               std::optional<nlohmann::json> parcali = std::nullopt);
// Piece `no` (from 0) of the rows after the first window: a JSON list.
motor::Sonuc<komut::HazirJson> mutabakat_parcasi(Uygulama& u, std::string tutamac, int32_t no);

}  // namespace orvanta
