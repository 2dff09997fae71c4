#pragma once
// The reconciliation of a company's period as the reconciliation command runs
// it: purchase folder with portal statuses and repeated copies applied,
// ledger read, reconciled, void invoices noted. The ignore list is the
// caller's last step.
#include <memory>
#include <string>
#include <vector>

#include "edefter.hpp"
#include "fatura_durum.hpp"
#include "platform/sonuc.hpp"
#include "reconciler.hpp"
#include "ubl.hpp"

namespace motor {

struct DonemMutabakati {
  MutabakatSonucu sonuc;
  std::vector<Fatura> faturalar;       // the invoices reconciled
  std::vector<Fatura> hukumsuzlar;     // set aside by their portal status
  // The period's ledger reading, for the official-ledger rule; the rows share it.
  std::shared_ptr<const Defter191Okumasi> defter;
  std::vector<std::string> uyarilar;   // folder, duplicate and ledger warnings
  bool defter_bulundu = false;         // at least one journal file of the period
};

// `yil` and `ay` as typed ("2025", "3"); fails with "Dönem geçersiz." or with
// the readers' messages.
Sonuc<DonemMutabakati> donem_mutabakati(const std::string& alis_klasoru,
                                        const std::string& edefter_klasoru, const std::string& yil,
                                        const std::string& ay, const std::string& firma_vkn,
                                        const std::vector<std::string>& red_kelimeleri,
                                        const FaturaDurumlari* durumlar);

}  // namespace motor
