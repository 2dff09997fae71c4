// Every input that once made a fuzz target fail (tests/veri/fuzz/<target>/)
// goes through that target's entry point again: it must pass cleanly, and
// under the sanitizer build without a memory or undefined-behaviour report.
#include <filesystem>

#include "bulgu_tekrari.hpp"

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

TEST(FuzzBulgulari, HedefleriniTemizGecer) {
  motor_fuzz::bulgulari_tekrarla(std::filesystem::path(ORVANTA_TEST_VERI) / "fuzz",
                                 {{"beyanname", beyanname_fuzz_girdisi},
                                  {"csv", csv_fuzz_girdisi},
                                  {"edefter", edefter_fuzz_girdisi},
                                  {"fatura", fatura_fuzz_girdisi},
                                  {"json", json_fuzz_girdisi},
                                  {"ondalik", ondalik_fuzz_girdisi},
                                  {"pdf_metin", pdf_metin_fuzz_girdisi},
                                  {"xls", xls_fuzz_girdisi},
                                  {"xlsx", xlsx_fuzz_girdisi}});
}

}  // namespace
