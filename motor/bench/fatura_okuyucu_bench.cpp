// The invoice window's reader: one view of a 300 KB integrator sample (most of
// it the embedded template), and the lookup by number in a folder of 5,000
// invoices: the first lookup parses every file once; later ones, hits or
// misses, only list the folder to see that nothing changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fatura_okuyucu.hpp"
#include "hazir_klasor.hpp"

namespace {

namespace fs = std::filesystem;
using namespace motor;

constexpr int kFaturaSayisi = 5000;

const fs::path& klasor() {
  static const fs::path k = [] {
    std::string sablon = (fs::temp_directory_path() / "orvanta-bul-XXXXXX").string();
    fs::path p = ::mkdtemp(sablon.data());
    for (int i = 0; i < kFaturaSayisi; ++i) {
      std::ofstream f(p / ("ABC2025" + std::to_string(100000000 + i) + ".xml"));
      f << "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
           "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
           "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\">"
           "<cbc:UBLVersionID>2.1</cbc:UBLVersionID><cbc:ID>ABC2025"
        << (100000000 + i)
        << "</cbc:ID><cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Tedarikçi</cbc:Name>"
           "</cac:PartyName></cac:Party></cac:AccountingSupplierParty></Invoice>";
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(klasor(), ec);
    });
    return p;
  }();
  return k;
}

void BM_FaturaGorunumu(benchmark::State& st) {
  const fs::path yol = tezgah::kaynak_yolu("tests/veri/ubltr/tevkifat_fatura_ornek.xml");
  for (auto _ : st) benchmark::DoNotOptimize(fatura_oku(yol));
}
BENCHMARK(BM_FaturaGorunumu)->Unit(benchmark::kMillisecond);

void BM_IlkArama(benchmark::State& st) {
  const std::string k = klasor().string();
  int tur = 0;
  for (auto _ : st) {
    // A new folder text each round is a folder never indexed.
    const std::vector<std::string> klasorler = {k + std::string(static_cast<size_t>(++tur), '/')};
    benchmark::DoNotOptimize(fatura_dosyasi_bul(klasorler, "ABC2025100004999"));
  }
}
BENCHMARK(BM_IlkArama)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SonrakiArama(benchmark::State& st) {
  const std::vector<std::string> klasorler = {klasor().string()};
  (void)fatura_dosyasi_bul(klasorler, "X");
  int i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(fatura_dosyasi_bul(klasorler, "ABC2025" + std::to_string(100000000 + i)));
    i = (i + 7) % kFaturaSayisi;
  }
}
BENCHMARK(BM_SonrakiArama)->Unit(benchmark::kMillisecond);

}  // namespace
