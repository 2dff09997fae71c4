#pragma once
// The refund pipeline of one company's period: from the period's sales and
// purchase invoices, the e-ledger's account-191 lines and the accrual slips
// (or the KDV-2 declaration) to the reconciliation, the refund procedure and
// the six refund files, reporting each step as a tagged Turkish line.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname.hpp"
#include "fatura_durum.hpp"
#include "iade_usulu.hpp"
#include "ilerleme.hpp"
#include "indirilecek.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "reconciler.hpp"
#include "ubl.hpp"
#include "yil_okumasi.hpp"
#include "yok_say.hpp"

namespace motor {

// ---------------------------------------------------------------------------
// Records of a run
// ---------------------------------------------------------------------------

// What a run needs of the company, plus where to write. Owns all its texts,
// so callers copy it whole and change `ay` or `cikti_klasoru` per month.
struct IadeGirdisi {
  std::string yil;  // "2025"
  std::string ay;   // "3" or "03"
  std::string vkn;  // trimmed by the run
  std::string unvan;
  std::string vergi_dairesi;
  std::string iade_turu;       // "MAHSUBEN VE NAKDEN", "MAHSUBEN" or "NAKDEN"
  std::string tevkifat_metni;  // "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)", "603 - ..."
  std::filesystem::path alis_dir;
  std::filesystem::path satis_dir;
  std::filesystem::path edefter_dir;
  std::filesystem::path pdf_dir;
  std::filesystem::path kdv1_dir;       // the KDV-1s of the claim chain up to the period cap the claim
  std::filesystem::path cikti_klasoru;  // the run folder is made below it
  std::string red_kelimeler_str;        // comma-separated
  std::string riskli_vkn_str;           // comma-separated
  std::string mahsup_tutari;            // Turkish money text; only with "MAHSUBEN VE NAKDEN"
  bool sadece_secilen_donem = true;
  bool edefter_kurali = true;
  bool tam_tasdik = false;
};

// The result of a successful run. Sums start at 0.00 and add exactly.
struct IadeSonucu {
  MutabakatSonucu mutabakat;  // with void-invoice notes and the ignore list applied
  std::filesystem::path klasor;               // the run folder
  std::vector<std::filesystem::path> dosyalar;  // files 1, 2, 3, 4, [5,] 6
  std::vector<std::string> uyarilar;          // each distinct warning once, first-seen order
  std::vector<std::string> iade_usulu;        // procedure lines, then the minimum-claim line
  IadeUsulu usul;
  std::vector<KodTevkifati> kod_tevkifat;     // first-seen order among the withheld sales
  std::vector<IndirilecekSatir> ind_satirlar;
  std::vector<Fatura> tevkifatli_satislar;    // the invoices of file 3
  std::vector<std::string> gunluk;            // every progress line, in the order sent

  Ondalik satis_matrah;
  Ondalik tevkifat;  // withheld VAT of the period's withheld sales
  // The claim: `tevkifat`, or what the year's claim chain leaves the period
  // to carry forward when that is less (talep_zinciri.hpp). A refund never
  // exceeds the VAT the declarations carry forward once the months before
  // claimed theirs; the procedure, the minimum claim and the petition take this.
  Ondalik iade;
  // What the period carries forward before its claim: the chain's figure
  // when its KDV-1 is usable, else what its KDV-1 alone carries forward, the
  // VAT of set-aside purchases the ledger still deducts taken out; none
  // without a KDV-1.
  std::optional<Ondalik> kdv1_devreden;
  // The VAT of set-aside purchases the period's ledger still deducts (taken
  // out of what the KDV-1 carries forward); the yearly plan's chain takes it.
  Ondalik iptal_kdv;
  Ondalik ind_kdv;
  Ondalik yuk_kdv;
  Ondalik defter_borc;
  uint64_t alis_adet = 0;  // rows of ind_satirlar, the accrual row included
  uint64_t yuklenilen_adet = 0;
  uint64_t satis_adet = 0;
  uint64_t tevkifsiz_adet = 0;
  Ondalik tevkifsiz_matrah;
  Ondalik tevkifsiz_kdv;
  uint64_t tum_satis_adet = 0;
  Ondalik tum_satis_matrah;
  Ondalik tum_satis_kdv;
  uint64_t pdf_adet = 0;  // accrual slips read; 0 when the KDV-2 was used
  uint64_t uyari_adet = 0;
  uint64_t defter_cikarilan = 0;
  std::optional<Ondalik> kdv2_toplam;
};

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

// The tag of the warning that says the claim was capped by the period's KDV-1.
inline constexpr std::string_view kTalepSinirlandiEtiketi = "[İADE TALEBİ SINIRLANDI] ";

// The claim follows the year's claim chain (talep_zinciri.hpp): the months
// before the period, back to where its chain starts, are taken from the same
// reading of the folders, and a journal of such a month is read only when
// portal statuses set one of its purchases aside.
//
// `durumlar` (portal statuses) and `yok_sayilanlar` (the company's ignore
// list, applied to the reconciliation kept and written as file 6; refund
// amounts never depend on it) may be null. The period is normalised first
// ("Geçersiz yıl" / "Geçersiz ay") and an unset `cikti_klasoru` is refused; a
// period whose folders hold no invoice at all fails before any file is
// written ("Bu dönemde fatura bulunamadı; liste ve dilekçe yazılmadı.").
// Fails with the first failing step's Turkish message; files already written
// then stay. Each file appears under its final name only whole (see
// CiktiTakimi): the six names share one stamp and suffix ("_2", "_3", ...
// when a name of the second is taken), and a run cut short leaves complete
// files or none, never an empty or half one.
Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir);

// The run's figures without its files, for the callers that need only the
// amounts and the lists' rows (the refund plan, the counter-examination, the
// refund request table): the same steps, warnings and progress lines as
// iade_pipeline_calistir, the same failures but none of a writer's, and the
// same result but for `klasor` (empty) and `dosyalar` (none). No folder is
// made and nothing is written; `cikti_klasoru` is not read.
Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir);
// The same with the company's KDV-1 folder read already (kdv1_klasorunu_oku),
// for the callers that run every month of a year; `kdv1_dir` is then not read.
Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                               const BeyannameOkumasi& kdv1ler);

// The same from an intake of the year (yil_okumasi.hpp) read with
// `yil_kaynaklari` of the company's input: each month takes its invoices,
// journal and PDFs from it rather than from the folders, for the same
// result. An intake read for other folders, tax number, keywords or year,
// or a run over every invoice of the folders, reads the folders itself. A
// PDF the intake does not hold is read and kept in it. `kdv1ler` as above;
// null: the KDV-1 folder is read, through the intake's page texts.
Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, YilOkumasi& yil, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                               const BeyannameOkumasi* kdv1ler = nullptr);

// What an intake of `girdi`'s year reads, as the run reads it: the tax number
// trimmed, the keywords split, the year normalised (empty when it does not
// read, so that no run takes it). `kontrol_icin` for an intake the
// declaration check takes too.
YilKaynaklari yil_kaynaklari(const IadeGirdisi& girdi, bool kontrol_icin);

// Seams for the tests and the benchmark; the defaults are the real ones.
struct IadeCalismaAyari {
  std::string zaman_damgasi;  // "%Y%m%d_%H%M%S"; empty: local time now
  // Asked before file `dosya_no` (1..6) is taken, in the order the files are
  // published (1, 2, 3, 6, 4, 5); a message fails that file's writer.
  std::function<std::optional<std::string>(int dosya_no)> yazici_engeli;
};
Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir,
                                         const IadeCalismaAyari& ayar);

// ---------------------------------------------------------------------------
// Pieces of the run other callers use
// ---------------------------------------------------------------------------

// `klasor` / "{temel_ad}_{klasor_adi}_{zaman_damgasi}.{uzanti}". Touches no file.
std::filesystem::path cikti_yolu(const std::filesystem::path& klasor, std::string_view klasor_adi,
                                 std::string_view zaman_damgasi, std::string_view temel_ad,
                                 std::string_view uzanti);

// `baslangic` plus the withheld VAT (`vergi`) of a KDV-2's rows, in row order.
Ondalik kesinti_toplami(std::span<const TevkifatSatiri> satirlar, const Ondalik& baslangic);

// Each distinct text once, in the order of first appearance (byte equality).
std::vector<std::string> benzersiz_uyarilar(std::span<const std::string> uyarilar);

// The refund screen's answer: "ozet" (the totals), "mutabakat" (the
// reconciliation's counts and sums, "yok_sayilan" from the ignore list the run
// applied), "ind_satirlar", "tevkifatli_satislar", "klasor", "dosyalar" (path
// texts; the command lists them with their sizes), "uyarilar", "iade_usulu",
// "kod_tevkifat" and "gunluk". Amounts are the decimal's plain text, counts
// numbers, absent amounts null. Pure.
nlohmann::json iade_sonucu_json(const IadeSonucu& sonuc);

}  // namespace motor
