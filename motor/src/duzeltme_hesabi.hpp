#pragma once
// The correction that rejected or cancelled purchase invoices still deducted
// on a KDV-1 call for: their VAT leaves the deductions of the month where it
// was deducted, and the carried-forward VAT is followed month by month until
// the corrected chain meets the declared one again. For each month reached it
// shows the declared and corrected payable and carried-forward VAT, the extra
// tax, its due date, the surcharge up to the calculation date and whether the
// month's KDV-1 must be amended.
//
// Works on a finished check result (`beyanname_kontrol_et`) only: reads no
// file, writes none, reports no progress, never fails.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname_kontrol.hpp"
#include "platform/ondalik.hpp"
#include "platform/takvim.hpp"

namespace motor {

// One month of the chain. The "yeni_" fields are the values after the correction.
struct DuzeltmeSatiri {
  std::string donem;  // "2025-03"
  std::string aciklama;
  Ondalik red_kdv;               // rejected or cancelled VAT removed in this month (0.00 when none)
  Ondalik onceki_devreden;       // carried-forward VAT brought in, as declared
  Ondalik yeni_onceki_devreden;  // the previous row's yeni_devreden; the first row's own onceki_devreden
  Ondalik indirimler;            // total deductions, as declared (it holds the carried-forward VAT)
  Ondalik yeni_indirimler;
  Ondalik hesaplanan;  // computed VAT, as declared
  Ondalik odenecek;
  Ondalik yeni_odenecek;
  Ondalik devreden;  // handed on to the next month
  Ondalik yeni_devreden;
  Ondalik ek_vergi;  // yeni_odenecek - odenecek; may be zero or negative
  Ondalik zam;       // surcharge on a positive ek_vergi up to the calculation date
  Tarih vade;        // the KDV-1 due date of the month
  bool duzeltme_gerekli = false;
};

struct DuzeltmeSonucu {
  std::vector<DuzeltmeSatiri> satirlar;  // ascending periods
  std::vector<std::string> notlar;
};

// Period -> rejected or cancelled VAT still deducted there.
using ReddedilenKdvHaritasi = std::map<std::string, Ondalik>;

// The VAT of the period's "HATA" findings on rejected or cancelled purchases
// still deducted (title holding "Reddedilen/iptal"), taken from their `fark`
// under each finding's own period; findings without a `fark` or with zero add
// nothing, so a period is in the map only with such an amount.
ReddedilenKdvHaritasi reddedilen_kdv_haritasi(const KontrolSonucu& sonuc);

// The chain from the first period of `harita` (built from the result with
// reddedilen_kdv_haritasi when absent) to the month where the corrected
// carried-forward VAT meets the declared one again, or to the end of the year,
// or to a month without a usable KDV-1, which ends it with a note. An unset
// `hesap_tarihi` is today in local time.
DuzeltmeSonucu duzeltme_zinciri_hesapla(const KontrolSonucu& sonuc, const std::optional<Tarih>& hesap_tarihi,
                                        const std::optional<ReddedilenKdvHaritasi>& harita = std::nullopt);

// {`satirlar`, `notlar`, `toplam_ek_vergi`, `toplam_zam`}: each row under its
// field names, amounts as plain decimal texts, `vade` year-month-day; the two
// totals start at "0.00" and add every row, negative extra tax included.
nlohmann::json duzeltme_json(const DuzeltmeSonucu& duzeltme);

// The declaration check as its command answers it: kontrol_sonucu_json with
// the member `duzeltme`, the chain computed on the same calculation date
// (`hesap_tarihi` as the request gave it, unset for the date of the run).
nlohmann::json kontrol_cevabi_json(const KontrolSonucu& sonuc, const std::optional<Tarih>& hesap_tarihi);

}  // namespace motor
