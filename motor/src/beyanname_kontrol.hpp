#pragma once
// The check of a company's year of filed VAT declarations (KDV-1 and KDV-2)
// against its e-invoices, their portal statuses, the return invoices, the
// e-ledger's account 191 and the previous month's declaration. Everything the
// checks find becomes a finding (`Bulgu`) with a level and a legal reference;
// a missing or late KDV-2 also gets penalty scenarios (`ceza_hesabi`).
//
// This header holds the records of a run and the helpers its check groups
// share; the groups live in source files of their own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname.hpp"
#include "ceza_hesabi.hpp"
#include "fatura_durum.hpp"
#include "fatura_okuyucu.hpp"
#include "platform/ondalik.hpp"
#include "platform/takvim.hpp"
#include "ubl.hpp"

namespace motor {

// ---- Records ------------------------------------------------------------------

// One observation of a check.
struct Bulgu {
  std::string donem;      // "2025-03"
  std::string beyanname;  // "KDV1" or "KDV2"
  std::string seviye;     // "HATA", "UYARI", "BILGI" or "UYGUN"
  std::string baslik;
  std::string aciklama;
  std::string dayanak;  // legal reference; the run fills an empty one of HATA and UYARI findings
  std::optional<Ondalik> beyan;  // as declared
  std::optional<Ondalik> hesap;  // as computed from invoices, ledger or other declarations
  std::optional<Ondalik> fark;
};

// The input of one run, built by its callers from the company and the request.
struct KontrolGirdisi {
  std::string vkn;  // blanks at the ends are ignored
  std::filesystem::path alis_dir;
  std::filesystem::path satis_dir;
  std::filesystem::path edefter_dir;  // empty: the company keeps no e-ledger
  std::filesystem::path pdf_dir;      // KDV-2 declarations and accrual slips
  std::filesystem::path kdv1_dir;
  std::optional<FaturaDurumlari> fatura_durumlari;  // absent: no status is applied
  uint64_t mukellef_sinifi = 1;  // 0 is taken as 1; fill it with `kontrol_sinifi`
  int32_t yil = 0;
  std::optional<Tarih> hesap_tarihi;  // absent: today in local time
};

// One month of a run.
struct DonemSonucu {
  std::optional<Beyanname> kdv1;  // the one taken into account: the latest approval
  std::optional<Beyanname> kdv2;
  std::string donem;
  std::vector<Beyanname> kdv1_tumu;  // the period's other KDV-1 declarations
  std::vector<Beyanname> kdv2_tumu;
  std::vector<Bulgu> bulgular;       // in the order the checks made them
  std::vector<CezaSenaryosu> ceza;   // filled by the KDV-2 checks only
  bool veri_var = false;
};

// The result of one run.
struct KontrolSonucu {
  std::vector<std::string> eksik_dosyalar;
  std::vector<std::string> okuma_uyarilari;  // KDV-1 folder first, then KDV-2, then ledger reads
  std::vector<Fatura> satis_faturalari;      // kept sales invoices of every date, scan order
  std::map<std::string, DonemSonucu> donemler;  // the twelve months of `yil`
  uint64_t mukellef_sinifi = 1;
  int32_t yil = 0;
  Tarih hesap_tarihi;
};

// The company record keeps any signed class; below 1 counts as class 1, so a
// stored -5 can never wrap into a huge unsigned class.
uint64_t kontrol_sinifi(int64_t firma_sinifi);

// ---- Check helpers ------------------------------------------------------------

// The month names of the texts, entry 0 empty: a period reads "Mart 2025".
extern const std::array<std::string_view, 13> ay_adlari;

// A finding with the texts given and no detail, reference or amounts.
Bulgu bulgu_olustur(std::string_view donem, std::string_view beyanname, std::string_view seviye,
                    std::string baslik);

// The two amounts differ by at most 0.10 + 0.02 × max(n, 1): each summed
// invoice or row may carry its own rounding cent.
bool tutar_uyumlu(const Ondalik& a, const Ondalik& b, uint64_t n);

// Sum of the view's VAT entries (code "0015"), unrounded; an entry whose
// amount does not read adds nothing.
Ondalik fatura_kdv_toplami(const nlohmann::json& gorunum);

// The invoices whose number key is in `tutarlar`, each with its amount, in
// order. Lazy: each step reads invoices only up to the next match.
using NumaraTutarlari = std::unordered_map<std::string, Ondalik>;
class NumarayaGoreSuzgec {
 public:
  struct Eslesme {
    const Fatura& fatura;
    const Ondalik& tutar;
  };
  class Yineleyici {
   public:
    using value_type = Eslesme;
    using difference_type = std::ptrdiff_t;
    Yineleyici() = default;
    Eslesme operator*() const { return {*konum_, eslesen_->second}; }
    Yineleyici& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const Yineleyici& y, std::default_sentinel_t) { return y.konum_ == y.son_; }

   private:
    friend class NumarayaGoreSuzgec;
    void ilerle();
    const Fatura* konum_ = nullptr;
    const Fatura* son_ = nullptr;
    const NumaraTutarlari* tutarlar_ = nullptr;
    NumaraTutarlari::const_iterator eslesen_;
  };
  NumarayaGoreSuzgec(std::span<const Fatura> faturalar, const NumaraTutarlari& tutarlar)
      : faturalar_(faturalar), tutarlar_(&tutarlar) {}
  Yineleyici begin() const;
  std::default_sentinel_t end() const { return {}; }

 private:
  std::span<const Fatura> faturalar_;
  const NumaraTutarlari* tutarlar_;
};
NumarayaGoreSuzgec numaraya_gore_suz(std::span<const Fatura> faturalar, const NumaraTutarlari& tutarlar);

// Period text -> file paths of the return invoices a folder scan left out
// whose reason holds `etiket` ("SATIŞ İADE", "ALIŞ İADE"). The path is the
// summary's when there is one; a record without summary goes under "".
using DonemYollari = std::unordered_map<std::string, std::vector<std::string>>;
DonemYollari iade_faturalari_donemle(std::span<const OkunanFatura> haric, std::string_view etiket);

// The status word of a period's declaration: "HATALI", "UYARI", "UYGUN",
// "DOSYA YOK", "GEREKMİYOR" or "—".
std::string beyanname_durumu(const DonemSonucu& donem, std::string_view beyanname_kodu, bool beyanname_var);

// Sum over the periods of the `toplam` of each one's scenario at `sira`.
Ondalik ceza_toplami(const KontrolSonucu& sonuc, std::size_t sira);

}  // namespace motor
