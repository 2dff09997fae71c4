#pragma once
// The refund pipeline of one company's period.
#include <span>
#include <string>
#include <vector>

#include "ubl.hpp"

namespace motor {

// ---------------------------------------------------------------------------
// Withholding checks. Both only append Turkish warning lines to `uyarilar`;
// they never change, drop or reorder an invoice. The run calls them on its
// withheld sales and on its withheld purchases.
// ---------------------------------------------------------------------------

// Each invoice's code against the official tables and its written ratio
// against the ratio in force on its date; at most one line per invoice.
void tevkifat_kodlarini_denetle(std::span<const Fatura> faturalar, std::vector<std::string>& uyarilar);

// Partial-withholding invoices of one counterparty and day whose VAT-inclusive
// total does not exceed the lower limit of that day; one line per such group.
void tevkifat_alt_sinirini_denetle(std::span<const Fatura> faturalar,
                                   std::vector<std::string>& uyarilar);

}  // namespace motor
