// libFuzzer target for a company record file as a text editor may leave it.
#include <cstdint>

#include "firma.hpp"
#include "ortak.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  (void)orvanta::firma_metni_coz(motor_fuzz::metin(veri, boyut));
  return 0;
}
