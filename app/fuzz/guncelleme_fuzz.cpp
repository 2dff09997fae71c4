// libFuzzer target for the update server's answers. The first byte picks:
// 0 the update policy, 1 the manifest, else a signature check where the rest
// is "data\nsignature\nkey\nversion" (missing parts empty).
#include <cstdint>
#include <string>
#include <string_view>

#include "guncelleme.hpp"
#include "ortak.hpp"
#include "platform/guncelleyici.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut == 0) return 0;
  const std::string_view girdi = motor_fuzz::metin(veri + 1, boyut - 1);
  switch (veri[0] % 3) {
    case 0:
      (void)orvanta::politika_coz(girdi);
      break;
    case 1:
      (void)orvanta::guncelleyici::bildirim_coz(girdi);
      break;
    default: {
      std::string_view parca[4];
      std::string_view kalan = girdi;
      for (int i = 0; i < 4; ++i) {
        const size_t n = i < 3 ? kalan.find('\n') : std::string_view::npos;
        parca[i] = kalan.substr(0, n);
        kalan = n == std::string_view::npos ? std::string_view() : kalan.substr(n + 1);
      }
      (void)orvanta::guncelleyici::imza_dogrula(parca[0], parca[1], parca[2], parca[3]);
      break;
    }
  }
  return 0;
}
