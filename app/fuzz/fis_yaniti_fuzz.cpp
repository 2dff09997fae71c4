// libFuzzer target for the receipt reading's answer: the first two bytes are
// the status code, the rest the body. A 2xx answers the body's JSON (null
// when it is not JSON), anything else a Turkish text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fis.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 2) return 0;
  orvanta::HttpYaniti y;
  y.durum = 100 + (veri[0] << 8 | veri[1]) % 500;
  y.govde = std::string(motor_fuzz::metin(veri + 2, boyut - 2));
  auto r = orvanta::fis_yanitini_coz(y);
  const bool basarili = y.durum >= 200 && y.durum <= 299;
  if (r.ok() != basarili) std::abort();
  if (r) (void)motor::json_kisa_yaz(*r);
  else if (r.hata().empty()) std::abort();
  (void)orvanta::fis_hata_metni(y.govde);
  return 0;
}
