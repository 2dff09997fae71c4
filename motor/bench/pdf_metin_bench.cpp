// Page text of real-tool PDFs against pdftotext in the same run (time per
// page), and the crafted files that must stay cheap (time and peak memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/pdf_yardimci.hpp"
#include "hazir_klasor.hpp"
#include "pdf_metin.hpp"

namespace {

std::string veri(const char* ad) {
  return (tezgah::kaynak_yolu("tests/veri/pdf") / ad).string();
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

// Flate turns a few hundred kilobytes into 100 MB: one string of 100 MB shown
// on a page, and a ToUnicode CMap of 100 MB.
std::string flate(const std::string& veri) {
  uLongf n = compressBound(veri.size());
  std::string c(n, '\0');
  compress2(reinterpret_cast<Bytef*>(c.data()), &n, reinterpret_cast<const Bytef*>(veri.data()), veri.size(), 9);
  c.resize(n);
  return c;
}

std::string bomba_pdf(const char* ad, const std::string& icerik, const std::string& cmap) {
  using namespace pdf_yardimci;
  return pdf_yaz({duz("<< /Type /Catalog /Pages 2 0 R >>"), duz("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                  duz("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> >>"),
                  akis("/Filter /FlateDecode", icerik), akis("/Filter /FlateDecode", cmap),
                  duz("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 5 0 R >>")},
                 ad);
}

void BM_DevAkisBombasi(benchmark::State& state) {
  static const std::string yol = [] {
    std::string icerik = "BT /F1 12 Tf (" + std::string(size_t{100} << 20, 'a') + ") Tj ET";
    std::string cmap = "1 beginbfchar\n";
    while (cmap.size() < (size_t{100} << 20)) cmap += "<0041> <0042>\n";
    cmap += "endbfchar\n";
    return bomba_pdf("orvanta_pdf_bomba.pdf", flate(icerik), flate(cmap));
  }();
  for (auto _ : state) {
    auto m = motor::pdf_metni(yol);
    benchmark::DoNotOptimize(m);
  }
  state.counters["tepe_MB"] = tepe_bellek_mb();
}
BENCHMARK(BM_DevAkisBombasi)->Unit(benchmark::kMillisecond)->Iterations(2);

// 200 pages sharing one content stream that inflates to 60 MB; target under
// 2 s (it took 92 s while every page decoded the stream again).
void BM_OrtakAkisBombasi(benchmark::State& state) {
  const std::string yol = tezgah::kaynak_yolu("tests/veri/dusmanca/pdf_200sayfa_60mb.pdf").string();
  for (auto _ : state) {
    auto m = motor::pdf_sayfalari(yol);
    if (!m) state.SkipWithError(m.hata().c_str());
    benchmark::DoNotOptimize(m);
  }
  state.counters["tepe_MB"] = tepe_bellek_mb();
}
BENCHMARK(BM_OrtakAkisBombasi)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
