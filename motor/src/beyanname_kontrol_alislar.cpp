// Steps 9 to 13 of the KDV-1 checks: purchases against the ledger and its
// reconciliation, rejected invoices still deducted, the deductions and the
// carried-forward chain, the result block. Not built yet: each step leaves
// the period as it found it.
#include "beyanname_kontrol.hpp"

namespace motor {

void kdv1_yurtici_alim_defter(Kdv1Baglami&) {}
void kdv1_alis_mutabakati(Kdv1Baglami&) {}
void kdv1_reddedilen_indirimler(Kdv1Baglami&) {}
void kdv1_indirimler_devreden(Kdv1Baglami&) {}
void kdv1_sonuc_blogu(Kdv1Baglami&) {}

}  // namespace motor
