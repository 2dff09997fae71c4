#pragma once
// The test build's probes (ORVANTA_TESTS only): commands the interface's and
// the shells' tests call through the real dispatcher, so the release program
// carries none of them. They answer only when ORVANTA_DENEME_KOMUTLARI is
// set; otherwise they are unknown, as in the release program.
#include "platform/cagri.hpp"

namespace orvanta::deneme {

// With ORVANTA_DENEME_SUNUCU_CAGRI also set, "sunucu_cagri" is answered by a
// recording stand-in instead of the backend (the test reads back what was
// sent with __deneme_sunucu_kayitlari). True when the stand-in took the call.
bool sunucu_cagrisini_kaydet(Cagri& c);

}  // namespace orvanta::deneme
