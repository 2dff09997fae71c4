#pragma once
// The invoice's withholding, from its withholding block or from the 9015
// subtotals of its tax total. For the reader's own modules (ubl_*) only.
#include <string>
#include <vector>

#include "platform/sonuc.hpp"
#include "ubl.hpp"
#include "ubl_kur.hpp"
#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {

// The withholding block: its own amount, first ratio and first code, then
// the same three of each subtotal, every one by local name as the block is.
Durum tevkifat_blogunu_oku(Dugum w, const Kur& kur, Fatura& f);

// Some invoices write their withholding as 9015 subtotals of the tax total
// (which then holds VAT less withholding) instead of a withholding block:
// those are the withholding. The ratio is their percent over the VAT percent
// when that gives whole tenths (7.2 over 18 is 4/10). The note saying so
// goes to `notlar`.
Durum vergideki_tevkifati_oku(const Okuyucu& o, const Kur& kur, Fatura& f, std::vector<std::string>& notlar);

}  // namespace motor::ubl_ic
