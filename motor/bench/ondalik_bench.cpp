// Throughput of the amount path: decimal parse, money text, invoice-number keys.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ondalik.hpp"
#include "utils.hpp"

namespace {

// Shapes found in invoices and ledgers: amounts, rates, quantities, long fractions.
const std::vector<std::string>& ornek_tutarlar() {
  // The readers pick a sample with `i++ & 15`, so the list must hold exactly 16 entries: a shorter
  // one would be read past its end, and later entries of a longer one would never be used.
  static const std::vector<std::string> v = {
      "1234.56", "0.18", "-25.505", "1000000.00", "7", "12345678.9012", "0.000001", "999.995",
      "45", "18.00", "-0.50", "3.1415926535897932384626433832", "250000.75", "1.005", "86400", "0.1"};
  return v;
}

void BM_OndalikOku(benchmark::State& state) {
  const auto& v = ornek_tutarlar();
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = motor::Ondalik::oku(v[i++ & 15]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OndalikOku);

void BM_OndalikOkuVeTlMetni(benchmark::State& state) {
  const auto& v = ornek_tutarlar();
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = motor::Ondalik::oku(v[i++ & 15]);
    // The parse result is dereferenced unchecked, so every sample has to be one that `oku`
    // accepts.
    std::string s = motor::tl_metni(*r);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OndalikOkuVeTlMetni);

void BM_TutarTopla(benchmark::State& state) {
  const auto a = *motor::Ondalik::oku("1234.56"), b = *motor::Ondalik::oku("0.005");
  motor::Ondalik t;
  for (auto _ : state) {
    // Each pass works on the total left by the last, a net 1234.56 - 0.005 = 1234.555 more, so the
    // work can't be moved out of the loop.
    t = *t.topla(a);
    t = *t.cikar(b);
    benchmark::DoNotOptimize(t);
  }
  // One pass counts as two items, the addition and the subtraction.
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TutarTopla);

void BM_FaturaNoAnahtari(benchmark::State& state) {
  // Eight entries to match the `& 7` mask below: pass 8 reads entry 0 again.
  const std::vector<std::string> v = {"GIB2025000000123", " 00 12-3 ", "ABC-000123", "abc2025000000001",
                                      "000000000045678",  "şık-2024-17", "İST2025000004321", "12345"};
  std::size_t i = 0;
  for (auto _ : state) {
    std::string k = motor::fatura_no_anahtari(v[i++ & 7]);
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FaturaNoAnahtari);

}  // namespace
