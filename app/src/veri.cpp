/*
 * Resolves the data folder and creates it before handing out its path.
 */
#include "veri.hpp"

#include "platform/json_dosya.hpp"
#include "platform/sistem_hatasi.hpp"

namespace orvanta {

motor::Sonuc<std::filesystem::path> veri_klasoru(const platform::Yollar& yollar) {
  auto k = yollar.uygulama_veri_klasoru();
  if (!k) return k;
  // A nonzero result is the system error number.
  if (int e = motor::ozel_klasor_olustur(*k)) return motor::hata(motor::yollu_sistem_hatasi_metni(*k, e));
  return k;
}

}  // namespace orvanta
