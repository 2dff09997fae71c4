#pragma once
// Official-ledger rule: the refund may deduct only what the books carry. The
// purchase list follows ledger account 191 before any refund list is built,
// with the document groups and the duplicate-booking test of the
// reconciliation.
#include <span>
#include <string>
#include <vector>

#include "edefter.hpp"
#include "ubl.hpp"

namespace motor {

struct DefterKuraliSonucu {
  std::vector<Fatura> kalanlar;      // kept, input order; adopted ones with the ledger's VAT
  std::vector<Fatura> cikarilanlar;  // not in the ledger: durum "HARIC", uyari says why
  std::vector<std::string> uyarilar;  // at most one per invoice, input order
};

// Never fails; a ledger without debit lines leaves every invoice as it was
// and says so in the one warning. The invoices move into the result: a busy
// month's purchases would otherwise be held twice.
DefterKuraliSonucu defter_kurali_uygula(std::vector<Fatura> faturalar,
                                        std::span<const Defter191Satiri> defter_satirlari);

}  // namespace motor
