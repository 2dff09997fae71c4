#pragma once
// Rows of the deductible-VAT list (İndirilecek KDV Listesi) of a refund
// period, with the KDV-2 accrual spread over the withheld purchases.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ondalik.hpp"
#include "ubl.hpp"

namespace motor {

// One row of the list. `k` and `l` are absent (not zero) on a purchase
// without withholding. The row with `belge_kodu` "08" and `vkn` "1111111111"
// is the accrual that no invoice explains.
struct IndirilecekSatir {
  std::string belge_kodu;
  std::string seri;
  std::string sira_no;
  std::string fatura_no;
  std::string tarih;  // day.month.year
  std::string unvan;
  std::string mal_hizmet;
  std::string miktar;
  Ondalik matrah;
  Ondalik kdv;
  std::string vkn;
  Ondalik m;                // column M: total deducted VAT
  std::optional<Ondalik> k; // column K: VAT paid to the seller
  std::optional<Ondalik> l; // column L: withheld VAT covered by the KDV-2 accrual
};

inline constexpr std::string_view kTahakkukSatiriBelgeKodu = "08";
inline constexpr std::string_view kTahakkukSatiriVkn = "1111111111";

// Number and date (day.month.year) of the period's first accrual slip.
struct FisReferansi {
  std::string fis_no;
  std::string tarih;
};

struct IndirilecekListesi {
  std::vector<IndirilecekSatir> satirlar;  // one per invoice in input order, then at most the accrual row
  std::vector<std::string> mesajlar;       // at most two, for the run's warnings
};

// `tahakkuk` is the KDV-2 accrual of the period: the slips' total when
// `fisten_mi`, else the withheld VAT of the KDV-2 declaration; absent when
// neither was found. Never fails.
IndirilecekListesi indirilecek_listesi_olustur(std::span<const Fatura> faturalar,
                                               const std::optional<Ondalik>& tahakkuk,
                                               const std::optional<FisReferansi>& ilk_fis,
                                               bool fisten_mi);

}  // namespace motor
