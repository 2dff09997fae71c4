#pragma once
// Seconds of one call and the peak resident size, measured in a child process
// so that each side of a comparison starts from a clean heap.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tezgah {

struct Olcum {
  double saniye = -1;  // -1: the call failed or the child died
  double tepe_bayt = 0;
};

template <class F>
Olcum cocukta_olc(F f) {
  using Saat = std::chrono::steady_clock;
  int boru[2];
  if (::pipe(boru) != 0) std::abort();
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(boru[0]);
    auto bas = Saat::now();
    bool ok = f();
    double sn = ok ? std::chrono::duration<double>(Saat::now() - bas).count() : -1;
    if (::write(boru[1], &sn, sizeof sn) != sizeof sn) ::_exit(2);
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(boru[1]);
  Olcum o;
  if (::read(boru[0], &o.saniye, sizeof o.saniye) != sizeof o.saniye) o.saniye = -1;
  ::close(boru[0]);
  int durum = 0;
  struct rusage ru {};
  ::wait4(pid, &durum, 0, &ru);
  o.tepe_bayt = static_cast<double>(ru.ru_maxrss) * 1024.0;
  return o;
}

// A run against the bare parse of its XML (`bayt` bytes), each in a child
// per iteration: the counters pugixml_sn, {ad}_sn, sure_orani (run ÷ bare,
// over the means), en_iyi_orani (the best of each side: a busy machine only
// ever adds time, so on a loaded one this is the steadier figure), the two
// peaks in MB and xml_MB. The iteration time is the run's.
template <class Yalin, class Calisma>
void ayristirma_karsisinda_olc(benchmark::State& state, Yalin yalin, Calisma calisma, const std::string& ad,
                               double bayt) {
  double yalin_sn = 0, calisma_sn = 0, yalin_tepe = 0, calisma_tepe = 0;
  double yalin_en_iyi = 1e300, calisma_en_iyi = 1e300;
  for (auto _ : state) {
    Olcum y = cocukta_olc(yalin);
    Olcum c = cocukta_olc(calisma);
    if (y.saniye < 0 || c.saniye < 0) {
      state.SkipWithError("çalışma başarısız");
      return;
    }
    yalin_sn += y.saniye;
    calisma_sn += c.saniye;
    yalin_en_iyi = std::min(yalin_en_iyi, y.saniye);
    calisma_en_iyi = std::min(calisma_en_iyi, c.saniye);
    yalin_tepe = std::max(yalin_tepe, y.tepe_bayt);
    calisma_tepe = std::max(calisma_tepe, c.tepe_bayt);
    state.SetIterationTime(c.saniye);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["xml_MB"] = bayt / 1e6;
  state.counters["pugixml_sn"] = yalin_sn / n;
  state.counters[ad + "_sn"] = calisma_sn / n;
  state.counters["sure_orani"] = calisma_sn / yalin_sn;
  state.counters["en_iyi_orani"] = calisma_en_iyi / yalin_en_iyi;
  state.counters["pugixml_tepe_MB"] = yalin_tepe / 1e6;
  state.counters[ad + "_tepe_MB"] = calisma_tepe / 1e6;
}

// The same work on one and on six large inputs, each in a child per
// iteration: the counters tek_tepe_MB, alti_tepe_MB and tepe_orani (six ÷
// one), which shows whether the peak grows with the number of large files.
// `calistir(adet)` gives the child's work; the iteration time is six's.
template <class Calistir>
void tek_ve_alti_tepe_olc(benchmark::State& state, Calistir calistir, const char* hata) {
  double tek = 0, alti = 0;
  for (auto _ : state) {
    const Olcum b = cocukta_olc(calistir(1));
    const Olcum a = cocukta_olc(calistir(6));
    if (b.saniye < 0 || a.saniye < 0) {
      state.SkipWithError(hata);
      return;
    }
    tek = std::max(tek, b.tepe_bayt);
    alti = std::max(alti, a.tepe_bayt);
    state.SetIterationTime(a.saniye);
  }
  state.counters["tek_tepe_MB"] = tek / 1e6;
  state.counters["alti_tepe_MB"] = alti / 1e6;
  state.counters["tepe_orani"] = alti / tek;
}

}  // namespace tezgah
