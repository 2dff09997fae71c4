/*
 * Builds the Workbook stream in memory first, so a failed build returns its error before the
 * target path is touched.
 */
#include "xls.hpp"

#include "platform/cfb.hpp"
#include "platform/dosya_yaz.hpp"
#include "xls_kayitlari.hpp"

namespace motor {

Durum xls_dosyasi_yaz(const XlsKitabi& k, const std::filesystem::path& yol) {
  auto akis = calisma_kitabi_akisi(k);
  if (!akis) return akis.hata_al();
  const std::string dosya = cfb::tek_akisli_dosya("Workbook", std::move(*akis));
  return dosyayi_degistir(yol, dosya);
}

}  // namespace motor
