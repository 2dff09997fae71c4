#pragma once
// What the refund run reads: the period's sales and purchases, its journal,
// the company's KDV-1s and, for the claim chain, the months before the
// period from the same reading of the folders. The run's steps share it;
// callers use iade_pipeline.hpp.
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "beyanname.hpp"
#include "edefter.hpp"
#include "fatura_durum.hpp"
#include "fatura_klasoru.hpp"
#include "iade_donemi.hpp"
#include "yil_okumasi.hpp"

namespace motor::iade_ic {

// Intake. The purchases are read with the sales, the workers sharing both
// folders' files, and one of them reads the period's journal meanwhile; what
// each answer says is taken in the order of the steps.
struct DefterCevabi {
  std::optional<Sonuc<Defter191Okumasi>> okuma;
  std::exception_ptr istisna;  // rethrown at the ledger step, where a serial run would meet it
};

// A month of the claim chain before the period, from the period's own
// reading of the folders: the chain needs what the months before it claimed.
struct OncekiAy {
  unsigned ay = 0;
  Sonuc<FaturaTaramasi> satis;
  // None when no portal status can set a purchase aside: then the month's
  // purchases change nothing of the chain and are not copied.
  std::optional<Sonuc<FaturaTaramasi>> alis;
};

// The company's KDV-1 of each period ("2025-03"), the latest filing.
using Kdv1Donemleri = std::map<std::string, Beyanname>;

struct FaturaOkumalari {
  Sonuc<FaturaTaramasi> satis;
  Sonuc<FaturaTaramasi> alis;
  DefterCevabi defter;
  Kdv1Donemleri kdv1ler;  // from the caller's reading of the KDV-1 folder, or the run's own
  std::vector<OncekiAy> onceki;  // the chain's months before the period, ascending
};

// The month's KDV-1, or null.
const Beyanname* ayin_kdv1i(const Kdv1Donemleri& kdv1ler, int yil, unsigned ay);

// The KDV-1 folder is read after the journal by the same worker, so its PDFs
// cost no time of their own either. From an intake, its page texts serve.
// The months the chain needs before the period come from the same reading.
// `kdv1ler` null: the run reads the company's KDV-1 folder itself.
FaturaOkumalari faturalari_oku(const IadeGirdisi& girdi, const IadeDonemi& d, YilOkumasi* yil,
                               const BeyannameOkumasi* kdv1ler, const FaturaDurumlari* durumlar);

// Whether either folder holds an invoice of the period.
bool fatura_var_mi(const FaturaOkumalari& o);

}  // namespace motor::iade_ic
