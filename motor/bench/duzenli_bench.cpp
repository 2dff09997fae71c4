// Pattern searches as the import and declaration readers run them: one search
// per table row, and every amount of a page of declaration text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/duzenli.hpp"

namespace {

void BM_FaturaNoAra(benchmark::State& state) {
  // Both patterns are built before the loop, so only the searches are timed.
  const auto no = motor::Duzenli::yerlesik("\\b([A-Za-z0-9]{3}\\d{4}\\d{9})\\b");
  const auto ettn = motor::Duzenli::yerlesik(
      "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
  const std::string satir = "GİB e-Fatura ABC2025000000123 Satış";
  const std::string ettnli = "Belge 7c9e6679-7425-40de-944b-e07fc1f90ae7";
  for (auto _ : state) {
    benchmark::DoNotOptimize(no.ara(satir));
    benchmark::DoNotOptimize(ettn.ara(ettnli));
  }
  // One item is a pair of searches, one for each pattern, so the item rate counts rows of both
  // kinds together.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FaturaNoAra);

void BM_TutarlarinHepsi(benchmark::State& state) {
  const auto num = motor::Duzenli::yerlesik("(\\d{1,3}(?:\\.\\d{3})*,\\d{2})");
  std::string sayfa;
  // Each line holds two amounts, such as 7.234,56 and 1.234.567,89, while %20 has no comma and is
  // passed over; 200 lines give 400 matches.
  for (int i = 0; i < 200; ++i)
    sayfa += "Matrah " + std::to_string(i) + ".234,56 TL Vergi 1.234.567,89 oran %20 satır açıklaması\n";
  // Declared outside the loop so that the last pass's match count is still there for the counter.
  std::size_t n = 0;
  for (auto _ : state) {
    n = num.hepsi(sayfa).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sayfa.size()));
  state.counters["eslesme"] = static_cast<double>(n);
}
BENCHMARK(BM_TutarlarinHepsi);

}  // namespace
