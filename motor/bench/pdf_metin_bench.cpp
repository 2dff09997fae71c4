// Page text of real-tool PDFs against pdftotext in the same run (time per
// page), and the crafted files that must stay cheap (time and peak memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdf_metin.hpp"

namespace {

std::string veri(const char* ad) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/veri/pdf" / ad).string();
}

const char* const kBelgeler[] = {"gercek/uzun-1.pdf", "gercek/uzun-10.pdf", "gercek/uzun-50.pdf",
                                 "gercek/chromium.pdf"};
const int kSayfalar[] = {1, 10, 50, 1};

double tepe_bellek_mb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

void BM_PdfMetni(benchmark::State& state) {
  const std::string yol = veri(kBelgeler[state.range(0)]);
  for (auto _ : state) {
    auto m = motor::pdf_metni(yol);
    if (!m) state.SkipWithError(m.hata().c_str());
    benchmark::DoNotOptimize(m);
  }
  state.SetLabel(kBelgeler[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * kSayfalar[state.range(0)]);  // pages/s
}
BENCHMARK(BM_PdfMetni)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same files through pdftotext (process start included, as a caller of
// the tool would pay it).
void BM_Pdftotext(benchmark::State& state) {
  const std::string komut = "pdftotext -q -enc UTF-8 '" + veri(kBelgeler[state.range(0)]) + "' /dev/null";
  for (auto _ : state) {
    if (std::system(komut.c_str()) != 0) {
      state.SkipWithError("pdftotext çalışmadı");
      break;
    }
  }
  state.SetLabel(kBelgeler[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * kSayfalar[state.range(0)]);
}
BENCHMARK(BM_Pdftotext)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A ToUnicode range over the whole 32-bit code space; target under 2 s and 300 MB.
void BM_BfrangeBombasi(benchmark::State& state) {
  const std::string yol = veri("bfrange-bomba.pdf");
  for (auto _ : state) {
    auto m = motor::pdf_metni(yol);
    benchmark::DoNotOptimize(m);
  }
  state.counters["tepe_MB"] = tepe_bellek_mb();
}
BENCHMARK(BM_BfrangeBombasi)->Unit(benchmark::kMillisecond);

// A form that draws itself 40 times on each of eight levels.
void BM_FormBombasi(benchmark::State& state) {
  const std::string yol = veri("form-bomba.pdf");
  for (auto _ : state) {
    auto m = motor::pdf_metni(yol);
    benchmark::DoNotOptimize(m);
  }
  state.counters["tepe_MB"] = tepe_bellek_mb();
}
BENCHMARK(BM_FormBombasi)->Unit(benchmark::kMillisecond);

}  // namespace
