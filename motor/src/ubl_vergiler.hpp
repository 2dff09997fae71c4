#pragma once
// The invoice's taxes: the subtotals of its tax totals, its VAT and VAT
// rate. For the reader's own modules (ubl_*) only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"
#include "ubl_kur.hpp"
#include "ubl_ogeleri.hpp"
#include "utils.hpp"

namespace motor::ubl_ic {

// The tax type of a subtotal by its Path TaxCategory/TaxScheme/TaxTypeCode,
// each code exactly as written: VAT (0015), VAT withheld (9015) or another tax.
enum class VergiTuru : uint8_t { baska, kdv, tevkifat };

VergiTuru vergi_turu(Dugum st);

// Calls f(subtotal, type) on each subtotal of the Path TaxTotal/TaxSubtotal,
// in order, until f returns true; tells whether the path reached any.
template <class F>
bool vergi_alt_toplamlari(Dugum n, F&& f) {
  bool alt_toplam_var = false;
  yol_gez(n, {{kNsCacId, "TaxTotal"}, {kNsCacId, "TaxSubtotal"}}, [&](Dugum st) {
    alt_toplam_var = true;
    return f(st, vergi_turu(st));
  });
  return alt_toplam_var;
}

// A subtotal's percent: TaxCategory/Percent, else its own Percent.
std::string yuzde_metni(Dugum st, std::string_view varsayilan);

// The invoice's VAT: its 0015 subtotals, else 0.00 when it has other
// subtotals only, else TaxTotal/TaxAmount. Also whether its tax total holds
// withheld VAT (9015).
struct FaturaKdvsi {
  Ondalik kdv = sifir_tl();
  bool tevkifat_var = false;
};

Sonuc<FaturaKdvsi> fatura_kdvsini_oku(const Okuyucu& o, const Kur& kur);

// The VAT percent of the invoice when its 0015 subtotals give exactly one.
std::optional<Ondalik> tek_kdv_orani(const Okuyucu& o);

// The subtotals as the invoice view lists them: each TaxSubtotal of each
// TaxTotal of the invoice element, with the first text of each field.
std::vector<FaturaVergisi> belge_vergileri(const Okuyucu& o);

}  // namespace motor::ubl_ic
