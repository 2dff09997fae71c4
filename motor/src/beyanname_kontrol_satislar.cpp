// Steps 4 to 8 of the KDV-1 checks: withheld sales in totals and invoice by
// invoice, sales without withholding by rate, the computed VAT, the returns.
// Not built yet: each step leaves the period as it found it.
#include "beyanname_kontrol.hpp"

namespace motor {

void kdv1_kismi_tevkifat_toplami(Kdv1Baglami&) {}
void kdv1_tevkifat_bildirimi(Kdv1Baglami&) {}
void kdv1_tevkifatsiz_satislar(Kdv1Baglami&) {}
void kdv1_hesaplanan_kdv(Kdv1Baglami&) {}
void kdv1_iadeler(Kdv1Baglami&) {}

}  // namespace motor
