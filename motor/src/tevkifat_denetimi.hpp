#pragma once
// The withholding checks of a refund run: what a tax inspector would object
// to in the codes, ratios and lower limits of the invoices the run is about
// to use. Each only appends Turkish warning lines to `uyarilar`; none ever
// changes, drops or reorders an invoice.
#include <span>
#include <string>
#include <vector>

#include "ubl.hpp"

namespace motor {

// Each withholding subtotal's code against the official tables and its
// written ratio against the ratio in force on the invoice date; at most one
// line per subtotal (per invoice when the subtotals do not add up).
void tevkifat_kodlarini_denetle(std::span<const Fatura> faturalar, std::vector<std::string>& uyarilar);
void tevkifat_kodlarini_denetle(std::span<const Fatura* const> faturalar, std::vector<std::string>& uyarilar);

// "[ÇOKLU TEVKİFAT]" for each invoice whose withheld VAT is split over two or
// more codes, named as the per-code totals take them: a share without a code
// under `secili_kod` (the company's selected code, or "TÜMÜ").
void coklu_tevkifat_kodlarini_bildir(std::span<const Fatura> faturalar, std::string_view secili_kod,
                                     std::vector<std::string>& uyarilar);

// Partial-withholding invoices of one counterparty and day whose VAT-inclusive
// total does not exceed the lower limit of that day; one line per such group.
void tevkifat_alt_sinirini_denetle(std::span<const Fatura> faturalar,
                                   std::vector<std::string>& uyarilar);
void tevkifat_alt_sinirini_denetle(std::span<const Fatura* const> faturalar,
                                   std::vector<std::string>& uyarilar);

}  // namespace motor
