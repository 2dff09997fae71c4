// Every input that once made a fuzz target fail (tests/veri/fuzz/<target>/)
// goes through that target's entry point again: it must pass cleanly, and
// under the sanitizer build without a memory or undefined-behaviour report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define FUZZ_HEDEFI(ad) extern "C" int ad##_fuzz_girdisi(const uint8_t* veri, size_t boyut);
FUZZ_HEDEFI(beyanname)
FUZZ_HEDEFI(csv)
FUZZ_HEDEFI(edefter)
FUZZ_HEDEFI(fatura)
FUZZ_HEDEFI(json)
FUZZ_HEDEFI(ondalik)
FUZZ_HEDEFI(pdf_metin)
FUZZ_HEDEFI(xls)
FUZZ_HEDEFI(xlsx)

namespace {

struct Hedef {
  const char* ad;
  int (*girdi)(const uint8_t*, size_t);
};

constexpr Hedef kHedefler[] = {
    {"beyanname", beyanname_fuzz_girdisi}, {"csv", csv_fuzz_girdisi},
    {"edefter", edefter_fuzz_girdisi},     {"fatura", fatura_fuzz_girdisi},
    {"json", json_fuzz_girdisi},           {"ondalik", ondalik_fuzz_girdisi},
    {"pdf_metin", pdf_metin_fuzz_girdisi}, {"xls", xls_fuzz_girdisi},
    {"xlsx", xlsx_fuzz_girdisi},
};

TEST(FuzzBulgulari, HedefleriniTemizGecer) {
  namespace fs = std::filesystem;
  const fs::path kok = fs::path(ORVANTA_TEST_VERI) / "fuzz";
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
    }
  }
}

}  // namespace
