#pragma once
// The claim chain of a company's year: what each month may claim once the
// months before it have claimed. A refund office claims month after month,
// and each claim is taken off the VAT the declarations carry forward, so a
// month's own KDV-1 alone overstates what is left. The refund run, the
// yearly plan and the refund request table all take a month's claim from
// here, so the tax office, the plan and the table see one figure.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beyanname.hpp"
#include "iade_plani.hpp"
#include "iade_usulu.hpp"
#include "platform/ondalik.hpp"

namespace motor {

// One month of the chain (and of the refund request table). Every amount
// starts at 0.00; nothing is rounded.
struct IadeTablosuSatiri {
  std::string donem;  // "2025-03"
  bool veri = false;  // the month's KDV-1 was complete and the chain reached it
  // The chain did not reach the month, but its KDV-1 caps the claim alone:
  // it gives its deductions and its VAT, not what it brought in.
  bool yalniz_kdv1 = false;
  std::vector<std::string> aciklama;
  std::optional<DonemGrubu> grup;  // the claim group of the month, when it has a claim
  std::optional<IadeUsulu> usul;   // set exactly when `grup` is
  Ondalik iade_hesap;    // the month's withheld VAT; 0.00 when its run failed
  Ondalik talep;         // capped by what the month carries forward
  Ondalik mahsup;
  Ondalik nakden;
  Ondalik liste_toplam;  // total of the month's deductible-VAT list
  Ondalik red;           // rejected or cancelled VAT removed from the deductions
  Ondalik hesaplanan;
  Ondalik devreden_beyan;
  Ondalik devreden_yeni;
  Ondalik yurtici_beyan;
  Ondalik satis_iade;
  Ondalik indirim_beyan;  // holds the declared carried-forward VAT
  Ondalik indirim_yeni;
  Ondalik odenecek;
  Ondalik out_oncesi;   // carried forward before the claim
  Ondalik out_sonrasi;  // carried into the next month
};

// What the chain takes of one month.
struct ZincirAyi {
  const Beyanname* kdv1 = nullptr;  // the month's KDV-1, when the folder holds one
  Ondalik iade_hesap;               // the month's withheld VAT
  Ondalik red;                      // VAT of set-aside purchases its ledger still deducts
};

// Whether a KDV-1 carries the three amounts the chain needs.
bool zincire_uygun(const Beyanname* kdv1);

// The rows of months 1 .. aylar.size() of `yil` (at most twelve), each
// month's claim the smaller of its withheld VAT and what it carries forward
// once the earlier claims are taken off. The chain starts at the first month
// with a usable KDV-1 from what that KDV-1 declares it brought in; a month
// without one breaks it, and the next month with one starts it again the
// same way. A month whose KDV-1 gives its deductions and VAT but not what it
// brought in breaks the chain too, its claim capped by that KDV-1 alone
// (`yalniz_kdv1`). `grup`, `usul`, `mahsup`, `nakden` and `liste_toplam` stay
// unset: they are the table's.
std::vector<IadeTablosuSatiri> talep_zinciri(int32_t yil, std::span<const ZincirAyi> aylar);

// The month's position in the chain that `talep_zinciri` gave: the first
// month (1-based) of its run of computed months, or none when the month was
// not computed.
std::optional<unsigned> zincir_baslangici(std::span<const IadeTablosuSatiri> satirlar, unsigned ay);

// "Önceki dönemden devreden {} TL yerine {} TL (önceki düzeltme/iade etkisi)."
std::string devreden_farki_metni(const IadeTablosuSatiri& satir);

// The line of a claim capped by what is carried forward: "İade {iade} TL ama
// indirimle giderilemeyen (devreden) KDV {devreden} TL; talep devreden ile
// sınırlandı." The refund run and the table tell it in the same words.
std::string talep_sinirlandi_metni(const Ondalik& iade, const Ondalik& devreden);
// "Reddedilen/iptal faturaların KDV'si ({red} TL) indirimden çıkarıldı
// (düzeltme beyannamesi gerekir)."
std::string reddedilen_kdv_metni(const Ondalik& red);

}  // namespace motor
