// Every input that once made an application-layer fuzz target fail
// (tests/veri/fuzz/<target>/) goes through that target's entry point again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define FUZZ_HEDEFI(ad) extern "C" int ad##_fuzz_girdisi(const uint8_t* veri, size_t boyut);
FUZZ_HEDEFI(arka_uc)
FUZZ_HEDEFI(belge_sinifi)
FUZZ_HEDEFI(firma_kaydi)
FUZZ_HEDEFI(fis_yaniti)
FUZZ_HEDEFI(guncelleme)

namespace {

struct Hedef {
  const char* ad;
  int (*girdi)(const uint8_t*, size_t);
};

constexpr Hedef kHedefler[] = {
    {"arka_uc", arka_uc_fuzz_girdisi},         {"belge_sinifi", belge_sinifi_fuzz_girdisi},
    {"firma_kaydi", firma_kaydi_fuzz_girdisi}, {"fis_yaniti", fis_yaniti_fuzz_girdisi},
    {"guncelleme", guncelleme_fuzz_girdisi},
};

TEST(UygulamaFuzzBulgulari, HedefleriniTemizGecer) {
  namespace fs = std::filesystem;
  const fs::path kok = fs::path(ORVANTA_KOK) / "app" / "tests" / "veri" / "fuzz";
  std::size_t adet = 0;
  for (const fs::directory_entry& d : fs::directory_iterator(kok)) {
    if (!d.is_directory()) continue;
    const std::string ad = d.path().filename().string();
    const Hedef* hedef = nullptr;
    for (const Hedef& h : kHedefler)
      if (ad == h.ad) hedef = &h;
    ASSERT_NE(hedef, nullptr) << "bilinmeyen hedef klasörü: " << ad;
    for (const fs::directory_entry& f : fs::directory_iterator(d.path())) {
      SCOPED_TRACE(f.path().string());
      std::ifstream in(f.path(), std::ios::binary);
      const std::string veri((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(hedef->girdi(reinterpret_cast<const uint8_t*>(veri.data()), veri.size()), 0);
      ++adet;
    }
  }
  EXPECT_GT(adet, 0u);
}

}  // namespace
