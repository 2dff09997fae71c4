// A busy month's deductible-VAT list: thousands of purchase rows laid out and
// written as .xls, the step a refund run repeats for every claim.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xls_listeleri.hpp"

namespace {

void BM_IndirilecekListesiYaz(benchmark::State& state) {
  std::vector<motor::IndirilecekSatir> satirlar(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < satirlar.size(); ++i) {
    auto& s = satirlar[i];
    s.belge_kodu = "01";
    s.fatura_no = "ABC2025" + std::to_string(100000000 + i);
    s.tarih = "05.03.2025";
    s.unvan = "Tedarikçi " + std::to_string(i % 300) + " Ticaret Ltd. Şti.";
    s.vkn = std::to_string(1000000000 + i % 300);
    s.mal_hizmet = "Hammadde alımı";
    s.miktar = "10 Adet";
    s.matrah = *motor::Ondalik::oku("1234.56");
    s.kdv = *motor::Ondalik::oku("246.91");
    s.m = s.kdv;
  }
  const auto yol = std::filesystem::temp_directory_path() / "orvanta_bench_liste1.xls";
  for (auto _ : state) {
    auto d = motor::indirilecek_kdv_listesi_yaz(satirlar, yol, "2025", "03");
    if (!d) state.SkipWithError(d.hata().c_str());
  }
  std::filesystem::remove(yol);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndirilecekListesiYaz)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
