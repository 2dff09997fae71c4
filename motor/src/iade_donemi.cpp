/*
 * Fixes a refund run's period, names and filters from its raw input. donemi_kur checks the period
 * first and builds the display text, the folder name and the invoice filter from the normalised
 * year and month, so all of them agree.
 */
#include "iade_donemi.hpp"

#include "platform/metin.hpp"
#include "config.hpp"

namespace motor::iade_ic {

namespace {

std::set<std::string> riskli_vkn_kumesi(std::string_view metin) {
  std::set<std::string> r;
  std::size_t bas = 0;
  // One pass runs even at the very end of the text, where the piece is empty and dropped: "123,
  // ,456," gives 123 and 456.
  while (bas <= metin.size()) {
    std::size_t virgul = metin.find(',', bas);
    if (virgul == std::string_view::npos) virgul = metin.size();
    std::string_view parca = kirp(metin.substr(bas, virgul - bas));
    if (!parca.empty()) r.emplace(parca);
    bas = virgul + 1;
  }
  return r;
}

}  // namespace

void uyarilari_ekle(Uyarilar& uyarilar, std::vector<std::string>& yeniler) {
  // The texts are moved out, so the caller must not read `yeniler` afterwards.
  for (std::string& u : yeniler) uyarilar.push_back(std::move(u));
}

Sonuc<IadeDonemi> donemi_kur(const IadeGirdisi& girdi) {
  // Rule dates are compared as text, so "+2025" or "0012" must never get this far.
  auto donem = donem_normallestir(girdi.yil, girdi.ay);
  if (!donem) return donem.hata_al();
  IadeDonemi d;
  d.donem = std::move(*donem);
  const std::string& yil = d.donem.yil;
  const std::string& ay2 = d.donem.ay;
  d.donem_metni = yil + " / " + ay2;
  d.klasor_adi = yil + "_" + ay2;
  if (girdi.sadece_secilen_donem) d.donem_filtresi = FaturaDonemi{yil, ay2};
  d.firma_vkn = std::string(kirp(girdi.vkn));
  d.red_kelimeleri = virgullu_liste(girdi.red_kelimeler_str);
  d.riskli_vknler = riskli_vkn_kumesi(girdi.riskli_vkn_str);
  d.secili_kod = secili_tevkifat_kodu(girdi.tevkifat_metni);
  return d;
}

FaturaDonemi ay_filtresi(const IadeDonemi& d, unsigned ay) {
  // 3 becomes "03", the two-digit form the period itself has.
  return FaturaDonemi{d.donem.yil, std::string(ay < 10 ? "0" : "") + std::to_string(ay)};
}

}  // namespace motor::iade_ic
