/*
 * Builds the text of each progress line of a refund run. Ilerleme::yaz passes a record here and
 * the record's type picks the overload, so a new record type needs its own function or the call
 * does not compile. The functions only read the record and keep nothing.
 */
#include "iade_ilerlemesi.hpp"

#include "utils.hpp"

namespace motor::iade_ic {

std::string ilerleme_metni(const IslemBasladi& k) {
  return "[İŞLEM BAŞLADI] Dönem: " + k.donem_metni + " | Tevkifat: " + k.tevkifat_metni + " | " +
         (k.sadece_secilen_donem ? "Sadece seçilen dönem" : "Klasördeki tüm faturalar");
}
std::string ilerleme_metni(const FarkliTevkifatKodu& k) {
  return "[FARKLI TEVKİFAT KODU] " + k.fatura_no + ": " + k.kod + " (seçilen " + k.secili_kod +
         ") - listeye alınmadı.";
}
std::string ilerleme_metni(const SatisSayilari& k) {
  return "-> Tevkifatlı satış faturası: " + std::to_string(k.tevkifatli) +
         " adet | tevkifatsız satış faturası: " + std::to_string(k.tevkifatsiz) + " adet";
}
std::string ilerleme_metni(const AlisSayisi& k) { return "-> XML alış faturası: " + std::to_string(k.adet) + " adet"; }
// The warning is appended after the figures, so a run without a journal still shows its count and
// sum.
std::string ilerleme_metni(const DefterOzeti& k) {
  return "-> E-Defter 191: " + std::to_string(k.borc_adet) + " borç kaydı | " + tl_metni(k.borc_toplami) + " TL" +
         (k.yevmiye_yok ? " (UYARI: bu döneme ait yevmiye defteri bulunamadı)" : "");
}
// The two counts are read only when the rule was applied; 40 kept and 3 removed end the line with
// "40 | defterde olmadığı için çıkarılan: 3".
std::string ilerleme_metni(const DefterKuraliSatiri& k) {
  if (!k.uygulandi) return "-> [RESMİ DEFTER KURALI] 'Sadece seçilen dönem' kapalı olduğundan uygulanmadı.";
  return "-> [RESMİ DEFTER KURALI] iadeye uygun alış: " + std::to_string(k.kalan) +
         " | defterde olmadığı için çıkarılan: " + std::to_string(k.cikarilan);
}
std::string ilerleme_metni(const TahakkukDagitimi& k) {
  return "[2 NOLU KDV] tahakkuk " + k.fis_no + ": " + tl_metni(k.tutar) + " TL (" + k.dosya_adi +
         ") -> tevkifatlı alışların L sütununa dağıtılır";
}
std::string ilerleme_metni(const EylemPlaniHazir& k) { return "[EYLEM PLANI HAZIR] " + k.dosya_adi; }

}  // namespace motor::iade_ic
