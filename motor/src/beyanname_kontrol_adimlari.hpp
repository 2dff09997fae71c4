#pragma once
// The steps of the declaration check and the helpers they share: the KDV-2
// checks of a period, the frame and the step groups of its KDV-1 checks, the
// amount tolerance, the folder hints and the small texts the findings share.
// Only the check's own files and their tests use it; callers use
// beyanname_kontrol.hpp.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "beyanname_kontrol.hpp"
#include "edefter.hpp"
#include "reconciler.hpp"
#include "ubl.hpp"

namespace motor {

// ---- Check helpers ------------------------------------------------------------

// A finding with the texts given and no detail, reference or amounts.
Bulgu bulgu_olustur(std::string_view donem, std::string_view beyanname, std::string_view seviye,
                    std::string baslik);

// The two amounts differ by at most 0.10 + 0.02 × max(n, 1): each summed
// invoice or row may carry its own rounding cent.
bool tutar_uyumlu(const Ondalik& a, const Ondalik& b, uint64_t n);

// Sum of the view's VAT entries (code "0015"), unrounded; an entry whose
// amount does not read adds nothing.
Ondalik fatura_kdv_toplami(const nlohmann::json& gorunum);
Ondalik fatura_kdv_toplami(const std::vector<FaturaVergisi>& vergiler);

// Where the checks take an invoice file's subtotals from: the intake that
// read the file, or else the file's view, parsed once per run. A light
// handle, passed by value.
class FaturaVergileri {
 public:
  FaturaVergileri(FaturaGorunumOnbellegi& onbellek, const FaturaVergiHaritasi* okunan = nullptr)
      : onbellek_(&onbellek), okunan_(okunan) {}
  std::vector<FaturaVergisi> operator()(const std::string& yol) const;

 private:
  FaturaGorunumOnbellegi* onbellek_;
  const FaturaVergiHaritasi* okunan_;
};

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

// "+" before the money text unless it is negative: "+0,00", "-5,00", "+1.234,50".
std::string isaretli_tl(const Ondalik& tutar);

// The approval time of a declaration when it names a calendar date and a
// clock time; nothing otherwise, so a damaged form never counts as filed.
std::optional<TarihSaat> onay_zamani_oku(const std::optional<OnayZamani>& onay);

// The standard company folders the missing-file hints send the user to.
inline constexpr std::string_view kKdv2Klasoru = "4_KDV2_Beyanname_Tahakkuk";
inline constexpr std::string_view kKdv1Klasoru = "5_KDV1_Beyanname";
inline constexpr std::string_view kEdefterKlasoru = "3_eDefter";
// The folder name a hint names: the last component of the company's own
// folder when it has one, else the standard name.
std::string ipucu_klasoru(const std::filesystem::path& klasor, std::string_view standart);

// Given to every HATA and UYARI finding a check left without a reference.
inline constexpr std::string_view varsayilan_dayanak =
    "3065 s. KDV Kanunu m.28, m.29, m.34, m.41 (hesaplanan/indirilecek KDV ve beyan)";

// The VAT a KDV-1 hands on to the next month: its deductions minus its
// computed VAT when that is above zero, taken from the printed result block
// where it matches; nothing without the two amounts.
std::optional<Ondalik> devreden_tahmini(const std::optional<Beyanname>& kdv1);

// ---- KDV-2 checks ----------------------------------------------------------------

// The withheld purchases of one communiqué section and ratio.
struct TevkifatGrubu {
  std::string bolum;           // "2.1.3.2.1", or empty
  std::string tevkifat_orani;  // "9/10"
  std::vector<std::string> fatura_nolari;
  Ondalik matrah;  // the bases derived from the withheld VAT
  Ondalik tevkif;
  std::set<std::string> kodlar;
};
// "604/605 (5/10, KDV GUT 2.1.3.2.4)", "607 (9/10)".
std::string grup_etiketi(const TevkifatGrubu& grup);
// The first six numbers joined with ", ", then "..." when there are more.
std::string fatura_no_listesi(const TevkifatGrubu& grup);

// The period's withheld purchases against its KDV-2: one finding per group
// and per unexplained row, the filing time, the penalty scenarios of a
// missing, short or late return and its missing-file lines. `kdv2_klasoru`
// is the folder the hint of a missing return names.
void kdv2_kontrolleri(DonemSonucu& donem_sonucu, std::span<const Fatura> alislar, uint64_t mukellef_sinifi,
                      const Tarih& hesap_tarihi, KontrolSonucu& sonuc, FaturaVergileri fatura_vergileri,
                      std::string_view kdv2_klasoru = kKdv2Klasoru);

// ---- KDV-1 checks ----------------------------------------------------------------

// A month whose journal files are there but none of them read: the ledger
// check names them instead of asking for files that exist.
struct OkunamayanDefter {
  std::string dosyalar;  // the file names, joined with ", "
  std::string uyari;     // why they did not read, joined with "; "
};
// The month's unreadable journals from its ledger reading (or its failure);
// nothing when the month has no journal file or one of them read.
std::optional<OkunamayanDefter> okunamayan_defter(const Sonuc<Defter191Okumasi>& okuma, const std::string& klasor,
                                                  const std::string& yil, const std::string& ay);

// What the KDV-1 checks of one period read, and where they write: the
// period being built and the run (its missing-file lines; its sales of every
// date are read). The lists are the period's; `kdv1_klasoru` and
// `edefter_klasoru` are the folders the hints of a missing declaration and
// ledger name; `okunamayan_defter` the month's journals that are there but
// did not read.
struct Kdv1Girdisi {
  DonemSonucu& donem_sonucu;
  std::span<const Fatura> satislar;
  const std::vector<std::string>& satis_iade_kayitlari;  // return invoices we issued
  const std::vector<std::string>& alis_iade_kayitlari;   // return invoices we received
  std::span<const Fatura> alislar;
  const std::optional<Defter191Okumasi>& defter;
  const std::optional<MutabakatSonucu>& mutabakat_sonucu;
  const std::optional<Ondalik>& onceki_donem_devreden;
  FaturaVergileri fatura_onbellegi;
  KontrolSonucu& sonuc;
  const std::vector<Fatura>& iptal_alislar;
  std::string_view kdv1_klasoru = kKdv1Klasoru;
  std::string_view edefter_klasoru = kEdefterKlasoru;
  std::optional<OkunamayanDefter> okunamayan_defter{};
};

// The inputs together with the values the step groups share.
struct Kdv1Baglami : Kdv1Girdisi {
  int32_t yil = 0;
  uint32_t ay = 1;
  std::string_view ay_adi{};
  Beyanname kdv1{};  // a copy of the period's KDV-1
  Tarih vade{};
  std::optional<TarihSaat> onay{};
  // Filled when step 4 begins: the sales with withheld VAT above zero, and the rest.
  std::vector<const Fatura*> tevkifatli_satislar{};
  std::vector<const Fatura*> tevkifatsiz_satislar{};
  // The declared VAT of the withholding rows, summed once by step 4 and read
  // by step 7; 0.00 when step 4 does not run.
  Ondalik beyan_kdv{};
  // The deductible VAT of the period's purchase invoices, summed once by
  // step 9 and read by step 10; 0.00 when step 9 does not run.
  Ondalik xml_alis_kdv{};

  // A finding of this period and of the KDV-1.
  Bulgu bulgu(std::string_view seviye, std::string baslik) const;
  void ekle(Bulgu bulgu);
};

// The checks of one period's KDV-1, in order: presence, the note on the file,
// the filing time, then the groups of sales, computed VAT, returns,
// purchases, deductions and result block. Appends findings to the period and
// missing-file lines to the run.
void kdv1_kontrolleri(const Kdv1Girdisi& girdi);

// The steps of the KDV-1 checks, each in the place the frame calls it. Steps
// 1 to 3 (presence, file note, filing time) are the frame's own.
// Step 4: withheld sales against the withholding rows, in totals.
void kdv1_kismi_tevkifat_toplami(Kdv1Baglami& b);
// Step 5: withheld sales against the declaration's annex, invoice by invoice.
void kdv1_tevkifat_bildirimi(Kdv1Baglami& b);
// Step 6: sales without withholding by VAT rate.
void kdv1_tevkifatsiz_satislar(Kdv1Baglami& b);
// Step 7: computed VAT against the rows; total VAT.
void kdv1_hesaplanan_kdv(Kdv1Baglami& b);
// Step 8: returns against the return invoices.
void kdv1_iadeler(Kdv1Baglami& b);
// Step 9: domestic purchase VAT against ledger account 191.
void kdv1_yurtici_alim_defter(Kdv1Baglami& b);
// Step 10: purchase VAT against the reconciliation; deduction rates.
void kdv1_alis_mutabakati(Kdv1Baglami& b);
// Step 11: rejected and cancelled purchases still deducted.
void kdv1_reddedilen_indirimler(Kdv1Baglami& b);
// Step 12: deductions total; VAT carried forward from the previous period.
void kdv1_indirimler_devreden(Kdv1Baglami& b);
// Step 13: result block; base total.
void kdv1_sonuc_blogu(Kdv1Baglami& b);

}  // namespace motor
