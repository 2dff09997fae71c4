#pragma once
// The invoice's lines: read as written, then made to meet the invoice's own
// totals. For the reader's own modules (ubl_*) only.
#include <optional>
#include <string>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"
#include "ubl_kur.hpp"
#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {

// Line VAT may miss the invoice's by a few kuruş of rounding.
inline const Ondalik kKdvPayi = *Ondalik::oku("0.05");

// The lines as written, each with its VAT rate; whether any line carries VAT
// of its own (a 0015 subtotal).
struct SatirOkumasi {
  std::vector<Ondalik> oranlar;
  bool kdvli_satir_var = false;
};

// Appends the lines to `f.kalemler`.
Sonuc<SatirOkumasi> satirlari_oku(const Okuyucu& o, const Kur& kur, const std::vector<std::string>& red_kelimeleri,
                                  Fatura& f);

// Lines without VAT of their own (it stands in the invoice's tax total only:
// special consumption tax, hospital and exempt invoices) carry the invoice's
// VAT in proportion to their nets, the rounding rest on the main line, and
// the invoice's rate when it has one.
void kdvyi_satirlara_dagit(Fatura& f, std::optional<Ondalik> oran, SatirOkumasi& satirlar);

// Invoice-level discounts and charges show as a gap between the lines and
// the tax-exclusive total; spread it over the lines. Without a positive
// tax-exclusive total there is nothing to spread it by. When the lines'
// VAT already makes the invoice's VAT, the gap is something else (discounts
// inside the lines, an income-tax withholding) and the lines stay as they are.
void satirlari_olcekle(Fatura& f, const Ondalik& satir_toplami, const std::vector<Ondalik>& oranlar);

// Line VAT rounded line by line may miss the invoice VAT by a few kuruş;
// the main line takes the difference so the lines add up. Gives the lines'
// VAT after that.
Ondalik yuvarlama_farkini_ver(Fatura& f);

// The invoice's description and quantity, those of its main line.
void ozet_metinlerini_yaz(Fatura& f);

}  // namespace motor::ubl_ic
