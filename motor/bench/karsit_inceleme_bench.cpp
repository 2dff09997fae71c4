// Counter-examination plan of one generated month: n deductible-VAT rows from
// n / 10 suppliers, a third of them below the limits, a third above one
// limit, a third exempt public bodies holding much of the VAT. With exempt
// purchases left out of the coverage the 80 % step then takes every supplier
// below the limits, its worst case. Some rows carry no tax number and are
// grouped by title. Complexity is fitted over 10k / 100k / 1M rows and must
// come out n log n (the sorts); a search of the supplier list per row, or
// adding up the list again per 80 % candidate, would show as n squared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "karsit_inceleme.hpp"

namespace {

using namespace motor;

Ondalik kurus(int64_t k) { return *Ondalik::parcalardan(static_cast<unsigned __int128>(k), 2, false); }

// Deterministic: the same n always gives the same month.
std::unique_ptr<std::vector<IndirilecekSatir>> uret(int64_t n) {
  auto satirlar = std::make_unique<std::vector<IndirilecekSatir>>();
  satirlar->reserve(n);
  const int64_t saticilar = n / 10;
  uint64_t tohum = 88172645463325252ull;
  auto rastgele = [&] {
    tohum ^= tohum << 13;
    tohum ^= tohum >> 7;
    tohum ^= tohum << 17;
    return tohum;
  };
  char b[64];
  for (int64_t i = 0; i < n; ++i) {
    const int64_t s = static_cast<int64_t>(rastgele() % static_cast<uint64_t>(saticilar));
    IndirilecekSatir r;
    r.belge_kodu = "01";
    std::snprintf(b, sizeof b, "ABC2025%09lld", static_cast<long long>(i));
    r.fatura_no = b;
    r.tarih = std::to_string(i % 28 + 10) + ".03.2025";
    int64_t matrah;  // kuruş
    switch (s % 6) {
      case 0:
      case 1:  // below both limits: about ten documents of at most 6,000 TL
        matrah = static_cast<int64_t>(rastgele() % 500000) + 100000;
        break;
      case 2:  // a document above the limit now and then
        matrah = static_cast<int64_t>(rastgele() % 4000000) + (i % 3 == 0 ? 6600000 : 100000);
        break;
      case 3:  // many medium documents above the monthly limit
        matrah = static_cast<int64_t>(rastgele() % 1000000) + 2500000;
        break;
      default:  // public bodies with the largest bills
        matrah = static_cast<int64_t>(rastgele() % 6000000) + 5000000;
        break;
    }
    if (s % 6 >= 4) {
      std::snprintf(b, sizeof b, "Örnek %lld Belediyesi İştiraki", static_cast<long long>(s));
      r.unvan = b;
      r.vkn = std::to_string(3000000000 + s);
    } else if (s % 60 == 1) {
      // No tax number: grouped by the comparison form of the title.
      std::snprintf(b, sizeof b, i % 2 ? " ayşe  gıda %lld ltd. şti." : "AYŞE GIDA %lld Ltd. Şti. ",
                    static_cast<long long>(s));
      r.unvan = b;
    } else {
      std::snprintf(b, sizeof b, "Tedarikçi %lld Sanayi ve Ticaret A.Ş.", static_cast<long long>(s));
      r.unvan = b;
      r.vkn = std::to_string(1000000000 + s);
    }
    r.matrah = kurus(matrah);
    r.kdv = kurus(matrah / 5);
    r.m = r.kdv;
    satirlar->push_back(std::move(r));
  }
  return satirlar;
}

// One size in memory at a time.
const std::vector<IndirilecekSatir>& ay(int64_t n) {
  static int64_t boyut = -1;
  static std::unique_ptr<std::vector<IndirilecekSatir>> d;
  if (boyut != n) {
    d.reset();
    d = uret(n);
    boyut = n;
  }
  return *d;
}

void BM_KarsitIncelemePlani(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto& satirlar = ay(n);
  const KitAyarlari ayarlar{{"1000000007"}, {"1000000013"}, {"vakfı"}};
  std::size_t yuzde80 = 0;
  for (auto _ : state) {
    KarsitIncelemeSonucu r = karsit_inceleme_plani(satirlar, 2025, 3, ayarlar, false);
    benchmark::DoNotOptimize(r.firmalar.data());
    state.PauseTiming();
    yuzde80 = 0;
    for (const auto& k : r.firmalar) yuzde80 += k.sinif == "YUZDE80";
    { KarsitIncelemeSonucu bosalt = std::move(r); }  // freeing the plan is not the planning
    state.ResumeTiming();
  }
  state.counters["yuzde80"] = static_cast<double>(yuzde80);
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_KarsitIncelemePlani)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
