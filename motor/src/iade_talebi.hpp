#pragma once
// The refund run's claim: the period's withheld VAT within what the year's
// claim chain (talep_zinciri.hpp) leaves it to carry forward, or within its
// own KDV-1 where the chain does not reach it, with the lines that say why
// the claim is less. The run's steps use it; callers use iade_pipeline.hpp.
#include <optional>

#include "beyanname.hpp"
#include "fatura_durum.hpp"
#include "iade_donemi.hpp"
#include "iade_okumalari.hpp"
#include "platform/ondalik.hpp"
#include "yil_okumasi.hpp"

namespace motor::iade_ic {

// The claim within what the period's KDV-1 carries forward: the tax office
// refunds no more than the declaration leaves over after the period's VAT.
struct Talep {
  Ondalik iade;
  std::optional<Ondalik> kdv1_devreden;
};

// The period's claim from the year's chain: the months before it claimed
// from the same carried-forward VAT, so the period's own KDV-1 alone would
// ask for it again. Without a usable KDV-1 of the period the claim is capped
// by its declaration alone, as far as there is one. `red` is the VAT of
// set-aside purchases the period's ledger still deducts; the months before
// the period come from `okumalar.onceki`, the KDV-1s from `okumalar.kdv1ler`.
Talep zincirle_sinirla(const IadeGirdisi& girdi, const IadeDonemi& d, const Ondalik& tevkifat, const Ondalik& red,
                       FaturaOkumalari& okumalar, const FaturaDurumlari* durumlar, YilOkumasi* yil,
                       Uyarilar& uyarilar);

}  // namespace motor::iade_ic
