#pragma once
// Per-company store of invoice statuses from the tax portal or marked by hand
// (cancelled, rejected, objected), kept in `fatura_durumlari.json`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/sonuc.hpp"

namespace motor {

struct FaturaDurumu {
  std::string fatura_no;  // as given, not normalised
  std::string ettn;
  std::string durum;   // "IPTAL", "RED", "ITIRAZ", "DIGER"
  std::string kaynak;  // "elle" or "portal: {file}"
  std::string neden;
  std::string tarih;  // "%d.%m.%Y %H:%M", local time
};

struct FaturaDurumlari {
  std::vector<FaturaDurumu> kayitlar;  // file order; newer statuses later
  std::filesystem::path yol;           // empty: in memory only, never written
};

inline constexpr const char* kFaturaDurumlariDosyasi = "fatura_durumlari.json";
// A large client's years of portal exports: a million records of some 200
// bytes. The writer refuses more, so the store never grows past what its
// readers take.
inline constexpr std::uint64_t kEnBuyukDurumDeposu = 256ull << 20;

// "NO:" + invoice-number key and "ETTN:" + trimmed lower-case ETTN; a part
// that is empty after trimming contributes nothing, so blank records never
// match one another.
std::set<std::string> durum_anahtarlari(const std::string& fatura_no, const std::string& ettn);
bool anahtarlar_ayrik(const std::set<std::string>& anahtarlar, const FaturaDurumu& kayit);

// The newest record that belongs to the invoice, or nullptr.
const FaturaDurumu* durum_bul(const std::vector<FaturaDurumu>& kayitlar, const std::string& fatura_no,
                              const std::string& ettn);

// The same answer as `durum_bul` for many invoices of one store: each key of
// a record is worked out once, not once per invoice looked up (a month of
// 50,000 invoices against thousands of marks). The records must outlive it
// and stay unchanged.
class DurumDizini {
 public:
  explicit DurumDizini(const std::vector<FaturaDurumu>& kayitlar);
  const FaturaDurumu* bul(const std::string& fatura_no, const std::string& ettn) const;

 private:
  const std::vector<FaturaDurumu>& kayitlar_;
  std::unordered_map<std::string, std::size_t> son_;  // key -> position of its newest record
};

// Saving may fail (unlike a silent store, the caller gets to tell the user);
// the in-memory store keeps the change either way.
Durum durum_kaldir(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& ettn,
                   bool kaydet);
Durum durum_isaretle(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& durum,
                     const std::string& ettn, const std::string& kaynak, const std::string& neden);
// Atomic write: "gecici" file, flush, previous file kept as ".bak", rename.
// The text goes to the file in pieces as it is made, never whole in memory.
Durum durum_kaydet(const FaturaDurumlari& depo);

// The store text exactly as it is written (two-space indent, keys in byte order).
std::string durumlar_metni(const FaturaDurumlari& depo);

// Loads the store of the company whose data folder is `firma_klasoru`
// (the app layer resolves and checks the company id). Never fails:
//  - file missing: empty store bound to the file (the first save creates it);
//  - file unreadable or not JSON: the ".bak" copy when that one parses, bound
//    to the file; otherwise an empty store bound to no file, so that a broken
//    file is never overwritten by an empty list.
FaturaDurumlari fatura_durumlari_oku(const std::filesystem::path& firma_klasoru);
// The same rules for a store file given by its own path.
FaturaDurumlari fatura_durumlari_yukle(const std::filesystem::path& dosya);

// For a result that depends on the statuses (a refund run, a reconciliation,
// an invoice list, a declaration check): a store that is there but reads
// neither itself nor through its ".bak" is refused with
// `durumlar_okunamiyor_metni`, since taking it as empty would quietly put
// cancelled and rejected invoices back. A missing file is an empty store.
Sonuc<FaturaDurumlari> fatura_durumlari_ac(const std::filesystem::path& dosya);
// "Fatura durumları dosyası okunamıyor ({yol}): {neden}. Dosyayı onarın; ..."
std::string durumlar_okunamiyor_metni(const std::filesystem::path& yol, std::string_view neden);

// --- Import of the tax portal's status export ----------------------------------

// Rows of cell texts; rows may differ in length.
using Tablo = std::vector<std::vector<std::string>>;

struct PortalAktarimSonucu {
  uint64_t okunan = 0;  // rows with an invoice number or ETTN: the sum of the five below
  uint64_t iptal = 0;
  uint64_t red = 0;
  uint64_t itiraz = 0;
  uint64_t diger = 0;
  uint64_t onayli = 0;  // approved, normal, sent or empty: nothing stored
  bool baslik_bulundu = false;
  std::string mesaj;
  std::vector<std::string> uyarilar;  // what the file made doubtful, beside the result
};

// The first sheet of an .xls/.xlsx/.xlsm workbook (chosen by the extension,
// in any letter case) as its used range, one text per cell; any other file
// is decoded as CSV text (UTF-8 with or without BOM, UTF-16 by its BOM,
// otherwise windows-1254) split at ";" or ",", whichever the start has more of.
Sonuc<Tablo> tablo_oku(const std::filesystem::path& dosya);

// Marks every row of the export whose status matters with the source
// "portal: {file name}" and saves the store once, at the end; a failed save
// is the import's error. A file that cannot be read leaves the store as it
// was; a file without a header row is no error (see `baslik_bulundu`).
Sonuc<PortalAktarimSonucu> portal_ice_aktar(FaturaDurumlari& durumlar, const std::filesystem::path& dosya);

// The status word for a portal status text ("İptal Edildi" -> "IPTAL"), or
// the empty text when the status needs no record.
std::string portal_durum_kelimesi(std::string_view durum_metni);

// The result as the command hands it to the screen: one member per field.
nlohmann::json portal_aktarim_json(const PortalAktarimSonucu& s);

namespace ic {
// The status store's size limit, kEnBuyukDurumDeposu; tests lower it to
// reach it with small files.
extern std::uint64_t durum_deposu_siniri;
// The test's hook: runs once an import has read its table, before it merges
// its marks into the store.
extern std::function<void()> portal_birlestirme_oncesi;
// `tablo_oku` with a workbook's sheet read whole before its table is made,
// as it was before sheets were read row by row: what the rows must equal.
Sonuc<Tablo> butun_tablo_oku(const std::filesystem::path& dosya);
}  // namespace ic

}  // namespace motor
