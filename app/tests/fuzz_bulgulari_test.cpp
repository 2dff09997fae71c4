// Every input that once made an application-layer fuzz target fail
// (tests/veri/fuzz/<target>/) goes through that target's entry point again.
#include <filesystem>

#include "bulgu_tekrari.hpp"

// Token pasting builds the name, so FUZZ_HEDEFI(arka_uc) declares arka_uc_fuzz_girdisi with C
// linkage. It is only a declaration: the definition must be linked into this test.
#define FUZZ_HEDEFI(ad) extern "C" int ad##_fuzz_girdisi(const uint8_t* veri, size_t boyut);
FUZZ_HEDEFI(arka_uc)
FUZZ_HEDEFI(belge_sinifi)
FUZZ_HEDEFI(firma_kaydi)
FUZZ_HEDEFI(fis_yaniti)
FUZZ_HEDEFI(guncelleme)

namespace {

TEST(UygulamaFuzzBulgulari, HedefleriniTemizGecer) {
  // Each name is paired by hand with its entry point, so a new target needs both a declaration
  // above and a pair here.
  const auto adet = motor_fuzz::bulgulari_tekrarla(std::filesystem::path(ORVANTA_KOK) / "app" / "tests" / "veri" / "fuzz",
                                                   {{"arka_uc", arka_uc_fuzz_girdisi},
                                                    {"belge_sinifi", belge_sinifi_fuzz_girdisi},
                                                    {"firma_kaydi", firma_kaydi_fuzz_girdisi},
                                                    {"fis_yaniti", fis_yaniti_fuzz_girdisi},
                                                    {"guncelleme", guncelleme_fuzz_girdisi}});
  // Without this, a run that replayed nothing would still pass.
  EXPECT_GT(adet, 0u);
}

}  // namespace
