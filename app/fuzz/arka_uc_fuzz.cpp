// libFuzzer target for the backend's answers: the first two bytes are the
// status code, the rest the body. The answer as the backend client reads it,
// the sign-in session taken from it, the refusal text, and the stored
// sign-in: what reads as one must write back to the same session.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hesap.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 2) return 0;
  orvanta::HttpYaniti y;
  y.durum = 100 + (veri[0] << 8 | veri[1]) % 500;
  y.govde = std::string(motor_fuzz::metin(veri + 2, boyut - 2));
  const orvanta::ArkaUcSonucu r = orvanta::arka_uc_yanitini_coz(y);
  // A refusal always has words for the user.
  if (!r && r.mesaj.empty()) std::abort();
  const nlohmann::json deger = orvanta::yanit_govdesi_coz(y.govde);
  (void)motor::json_kisa_yaz(deger);
  (void)orvanta::sunucu_hata_metni(static_cast<std::uint16_t>(y.durum), deger);
  if (r.deger) (void)orvanta::oturum_yanitini_coz(*r.deger, static_cast<std::int64_t>(veri[0]) << 40);
  (void)orvanta::oturum_yanitini_coz(deger, INT64_MAX);
  if (auto o = orvanta::saklanani_coz(y.govde)) {
    auto geri = orvanta::saklanani_coz(orvanta::saklanan_metni(*o));
    if (!geri || geri->yenileme != o->yenileme || geri->kullanici != o->kullanici || geri->eposta != o->eposta ||
        geri->uyelik != o->uyelik)
      std::abort();
  }
  return 0;
}
