#pragma once
// The refund request table of one company's year (iade talepli KDV-1
// tablosu): which months' withholding refunds can be claimed, and for how
// much, given the KDV-1 declarations actually filed. Twelve refund runs give
// each month's withheld VAT; the declaration check reads the year's KDV-1s,
// whose carried-forward chain (talep_zinciri.hpp) is followed with the VAT
// of rejected or cancelled purchases removed and each claim capped by what
// the month carries forward; the months are grouped on those claims. Each
// claimed month gets its two tax-office lists in a folder of its own, and
// the year a workbook and a text report. The yearly plan is here too: the
// same chain on one reading of the year, without the check and the files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname_kontrol.hpp"
#include "fatura_durum.hpp"
#include "iade_pipeline.hpp"
#include "iade_plani.hpp"
#include "iade_usulu.hpp"
#include "talep_zinciri.hpp"
#include "indirilecek.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"

namespace motor {

// ---- Records --------------------------------------------------------------------

// One claimed month, with its two lists.
struct IadeTalebi {
  std::string ad;                  // "Donem_202503", also its folder
  std::vector<std::string> aylar;  // {"03"}
  Ondalik toplam;                  // the month's claim after the cap
  std::string not_metni;           // "not" in the JSON
  uint64_t ind_adet = 0;
  uint64_t sat_adet = 0;
  Ondalik ind_toplam;  // column M of the deductible-VAT list
  Ondalik tev_toplam;  // withheld VAT of the withheld-sales list
  // Deductible-VAT list, withheld-sales list; a list too large for the .xls
  // template is left out, and `not_metni` says so.
  std::vector<std::filesystem::path> dosyalar;
};

struct IadeTablosuSonucu {
  int32_t yil = 0;
  std::filesystem::path klasor;  // "iade_talepleri_{yil}" under the company's output folder
  std::vector<IadeTablosuSatiri> satirlar;  // January to December
  std::vector<std::string> metin;
  std::vector<DonemGrubu> gruplar;
  std::vector<IadeTalebi> talepler;              // ascending months
  std::vector<std::filesystem::path> dosyalar;   // the workbook, then each claim's two lists
};

// Month text ("01".."12") -> the month's refund run, for the months whose run succeeded.
using AylikIadeSonuclari = std::map<std::string, IadeSonucu>;

// ---- The run --------------------------------------------------------------------

// What the run calls outside itself, so that the chain, the claims and the
// files can be tested on built results. `iade_talep_tablosu_islevleri` gives
// the real ones; a test replaces some.
struct IadeTablosuIslevleri {
  // The year's files read once (yil_okumasi.hpp), for the twelve months and then the check.
  std::function<YilOkumasi(const YilKaynaklari&)> yil_oku;
  // One month's refund figures, without the run's files (its own progress
  // lines are not shown).
  std::function<Sonuc<IadeSonucu>(const IadeGirdisi&, const FaturaDurumlari*, YilOkumasi&)> iade_calistir;
  // The check, taking the intake over.
  std::function<Sonuc<KontrolSonucu>(const KontrolGirdisi&, const IlerlemeBildir&, YilOkumasi&&)>
      beyanname_kontrol;
  // Period -> VAT of rejected or cancelled purchases still deducted there.
  std::function<std::map<std::string, Ondalik>(const KontrolSonucu&)> reddedilen_kdv;
  std::function<Durum(std::span<const IndirilecekSatir>, const std::filesystem::path&, std::string_view yil,
                      std::string_view ay)>
      indirilecek_listesi;
  std::function<Durum(std::span<const Fatura>, const std::filesystem::path&)> tevkifatli_satis_listesi;
  std::function<Durum(int32_t yil, const std::vector<IadeTablosuSatiri>&, const std::vector<IadeTalebi>&,
                      const AylikIadeSonuclari&, const std::filesystem::path&, const IadeGirdisi&)>
      tablo;
};
IadeTablosuIslevleri iade_talep_tablosu_islevleri();

// Computes the refund request table of the year `girdi.yil` and writes it.
//
// `girdi` is the company's refund input (its `ay` is not read); each month's
// figures are computed on a copy with the month and no ignore list, which
// changes only the reconciliation the table does not read, and without the
// refund run's files: nothing goes to the system's temporary folder. The
// company's files are read once for the year, before the first month, and
// the months and the check take theirs from that. `mukellef_sinifi` is the company's class as stored; below 1
// counts as 1. `fatura_durumlari` (may be null) goes to every refund run and
// to the declaration check. `ilerleme` gets the table's own lines
// ("[İADE TABLOSU] ...") and the check's line, on the calling thread.
//
// Writes into `cikti_klasoru`/"iade_talepleri_{yil}": a folder "Donem_{yil}{ay}"
// per claimed month with its two lists, which replace the lists of an earlier
// run, and a new workbook "Iade_Talepli_KDV1_Tablosu_{yil}_{stamp}.xlsx" beside
// the earlier ones (never over one: a name taken in the same second gets "_2").
// Claim folders of months an earlier run claimed and this one does not stay
// as they were.
//
// Fails with a Turkish message: "Geçersiz yıl", the output folder that cannot
// be made, an offset amount that does not read (both before any month, with
// nothing written), the declaration check's failure, or the first list or
// workbook failure (lists written before it stay). A month whose figures
// fail only loses its refund and claim, with a progress line. A claim whose
// list has more rows than the .xls template holds keeps its figures and its
// claim without that list; the list's message goes into the claim's note and
// a line of `metin`.
Sonuc<IadeTablosuSonucu> iade_talep_tablosu_hesapla(const IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                                    const FaturaDurumlari* fatura_durumlari,
                                                    const IlerlemeBildir& ilerleme);
Sonuc<IadeTablosuSonucu> iade_talep_tablosu_hesapla(const IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                                    const FaturaDurumlari* fatura_durumlari,
                                                    const IlerlemeBildir& ilerleme,
                                                    const IadeTablosuIslevleri& islevler);

// The result as the command answers it, keys in the order of the records:
// amounts as plain decimal texts, paths as texts; the rows' `usul` and the
// claims' `dosyalar` are left out (the result's `dosyalar` names every file).
nlohmann::ordered_json iade_tablosu_json(const IadeTablosuSonucu& sonuc);
// {aylar, toplam, not}, the total as a plain decimal text.
nlohmann::ordered_json donem_grubu_json(const DonemGrubu& grup);

// What the yearly plan shows of each month whose run succeeded (`iadeler`,
// its withheld VAT): the chain's claim (capped by the month's own KDV-1 where
// only that caps it), or, for a month no KDV-1 caps, its withheld VAT as the
// refund run claims it, with the month named in `beyannamesiz`.
struct PlanTutarlari {
  AylikIade tutarlar;
  std::set<std::string> beyannamesiz;
};
PlanTutarlari plan_tutarlari(std::span<const IadeTablosuSatiri> satirlar, const AylikIade& iadeler);

// ---- The yearly plan -----------------------------------------------------------

// One month of the yearly plan.
struct PlanAyi {
  std::string ay;   // "01".."12"
  Ondalik tutar;    // what the month can claim: the chain's claim, or its withheld VAT without a KDV-1
  Ondalik tevkifat; // its withheld VAT; 0.00 when its figures failed
  bool kdv1 = false;  // a KDV-1 caps the month's claim: the chain reached it, or its own KDV-1 alone
};

struct YillikIadePlani {
  std::vector<PlanAyi> aylar;         // January to December
  std::vector<DonemGrubu> gruplar;    // on the chain's claims
  std::vector<IadeTablosuSatiri> zincir;
  std::vector<std::string> metin;
};

// The yearly plan of `girdi.yil` (its `ay` is not read): the twelve months'
// figures without their files, from one reading of the company's files, the
// claim chain over the company's KDV-1s, and the groups made on its claims,
// so that each month shows the claim its refund run makes. `ay_bitti` is
// called after each month with the month (1..12) and, when its figures
// failed, their message; such a month counts as withholding nothing.
YillikIadePlani yillik_iade_plani(
    const IadeGirdisi& girdi, int32_t yil, const FaturaDurumlari* fatura_durumlari,
    const std::function<void(unsigned ay, const std::optional<std::string>& hata)>& ay_bitti);

// ---- Texts ----------------------------------------------------------------------

// The monthly table with the corrected chain: a heading, the column titles and
// one line per row. Widths count characters, not bytes.
std::vector<std::string> iade_tablosu_metni(const std::vector<IadeTablosuSatiri>& satirlar);

// One line per claimed month with something to claim: offset or cash, and
// what the cash part needs (nothing, a tax inspection or a YMM report).
std::vector<std::string> iade_yontemi_aciklamasi(const std::vector<IadeTablosuSatiri>& satirlar);

// ---- The workbook ---------------------------------------------------------------

// Four sheets: the monthly KDV-1 table, the withheld VAT by code, the claims
// with their procedure, and notes. Creates the parent folder; the file
// appears whole or not at all and replaces one of the same name.
Durum iade_tablosu_yaz(int32_t yil, const std::vector<IadeTablosuSatiri>& satirlar,
                       const std::vector<IadeTalebi>& talepler, const AylikIadeSonuclari& sonuclar,
                       const std::filesystem::path& yol, const IadeGirdisi& girdi);

// Invoices that carry `kod` exactly (byte for byte, no trimming): the first
// code, or the code of any of their withholding subtotals.
uint64_t koda_gore_fatura_say(std::span<const Fatura> faturalar, std::string_view kod);

}  // namespace motor
