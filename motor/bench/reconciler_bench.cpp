// Ledger-191 reconciliation of one period held in memory: n purchase
// invoices against 1.5 n ledger lines, with every kind of row present
// (matches, differences, double bookings, invoices missing from the ledger
// and ledger documents without an invoice, many of them possible matches).
// Complexity is fitted over 10k / 100k / 1M invoices and must come out n log n.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "defter_kurali.hpp"
#include "reconciler.hpp"
#include "utils.hpp"

namespace {

using namespace motor;

struct Donem {
  std::vector<Fatura> faturalar;
  Defter191Okumasi defter;
};

Ondalik kurus(int64_t k) { return *Ondalik::parcalardan(static_cast<unsigned __int128>(k), 2, false); }

std::string numara(int64_t i) {
  char b[24];
  std::snprintf(b, sizeof b, "ABC2025%09lld", static_cast<long long>(i));
  return b;
}

Defter191Satiri defter_satiri(const std::string& belge, int64_t yevmiye, Ondalik tutar) {
  Defter191Satiri s;
  s.yevmiye_no = std::to_string(yevmiye);
  s.yevmiye_tarih = "2025-03-15";
  s.madde_aciklama = "Alış";
  s.satir_no = "2";
  s.hesap_kodu = "191.01";
  s.hesap_adi = "İNDİRİLECEK KDV";
  s.borc_alacak = "D";
  s.belge_tipi = "invoice";
  s.belge_no = belge;
  s.belge_anahtari = fatura_no_anahtari(belge);
  s.belge_tarihi = "2025-03-14";
  s.dosya_adi = "f-202503-Y-000001.xml";
  s.tutar = tutar;
  return s;
}

// Deterministic: the same n always gives the same period.
std::unique_ptr<Donem> uret(int64_t n) {
  auto d = std::make_unique<Donem>();
  d->faturalar.reserve(n);
  d->defter.satirlar.reserve(n + n / 2);
  uint64_t tohum = 88172645463325252ull;
  auto rastgele = [&] {
    tohum ^= tohum << 13;
    tohum ^= tohum >> 7;
    tohum ^= tohum << 17;
    return tohum;
  };
  int64_t yevmiye = 1;
  for (int64_t i = 0; i < n; ++i) {
    Fatura f;
    f.fatura_no = numara(i);
    f.tarih_gib = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + ".03.2025";
    f.karsi_unvan = "Tedarikçi";
    f.karsi_vkn = "1111111111";
    f.dosya_yolu = "/alis/" + f.fatura_no + ".xml";
    int64_t kdv = static_cast<int64_t>(rastgele() % 2000000) + 100;
    f.matrah = kurus(kdv * 5);
    f.indirilen_kdv = kurus(kdv);
    f.tevkif_edilen_kdv = kurus(0);
    const int tur = static_cast<int>(i % 20);
    if (tur < 16) {  // booked as invoiced
      d->defter.satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, f.indirilen_kdv));
    } else if (tur == 16) {  // booked with another amount
      d->defter.satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, kurus(kdv + 500)));
    } else if (tur == 17) {  // booked twice
      d->defter.satirlar.push_back(defter_satiri(f.fatura_no, yevmiye, f.indirilen_kdv));
      d->defter.satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, f.indirilen_kdv));
    } else {  // not booked; every other one under a mistyped number
      if (tur == 18) d->defter.satirlar.push_back(defter_satiri("XYZ" + f.fatura_no, yevmiye++, f.indirilen_kdv));
    }
    d->faturalar.push_back(std::move(f));
  }
  // Ledger documents without an invoice up to 1.5 n lines.
  for (int64_t i = 0; static_cast<int64_t>(d->defter.satirlar.size()) < n + n / 2; ++i)
    d->defter.satirlar.push_back(
        defter_satiri("DEF" + std::to_string(i), yevmiye++, kurus(static_cast<int64_t>(rastgele() % 2000000))));
  d->defter.borc_toplami = kurus(0);
  for (const auto& s : d->defter.satirlar) d->defter.borc_toplami += s.tutar;
  d->defter.dosyalar = {"f-202503-Y-000001.xml"};
  return d;
}

// One size in memory at a time: a million invoices take gigabytes.
const Donem& donem(int64_t n) {
  static int64_t boyut = -1;
  static std::unique_ptr<Donem> d;
  if (boyut != n) {
    d.reset();
    d = uret(n);
    boyut = n;
  }
  return *d;
}

// Heap bytes in use, the large blocks malloc maps on their own included.
std::size_t yigin_bayti() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The anchor is copying the inputs once: every row holds a copy of its
// invoice's texts or of its ledger lines, so that is the floor of the work.
// Counters: kopya_sn, mutabakat_sn, kopya_orani (reconciliation ÷ copy), and
// the result's heap bytes per input line (invoices and ledger lines).
// Target at 100,000 invoices: under 0.25 s. On a machine where a first touch
// of memory is slow, the result's size (some 190 MB there) decides the time.
void BM_DefterMutabakati(benchmark::State& state) {
  using Saat = std::chrono::steady_clock;
  const int64_t n = state.range(0);
  const Donem& d = donem(n);
  double kopya_sn = 0, mutabakat_sn = 0, bayt = 0;
  for (auto _ : state) {
    auto bas = Saat::now();
    {
      std::vector<Fatura> f = d.faturalar;
      std::vector<Defter191Satiri> l = d.defter.satirlar;
      benchmark::DoNotOptimize(f.data());
      benchmark::DoNotOptimize(l.data());
      kopya_sn += std::chrono::duration<double>(Saat::now() - bas).count();
    }
    const std::size_t once = yigin_bayti();
    bas = Saat::now();
    MutabakatSonucu s = defter_mutabakati(d.faturalar, d.defter, "2025", "03");
    const double sn = std::chrono::duration<double>(Saat::now() - bas).count();
    benchmark::DoNotOptimize(s.satirlar.data());
    bayt = static_cast<double>(yigin_bayti() - once);
    mutabakat_sn += sn;
    state.SetIterationTime(sn);
    { MutabakatSonucu bosalt = std::move(s); }  // freeing the rows is not the reconciliation
  }
  const double adet = static_cast<double>(state.iterations());
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["kopya_sn"] = kopya_sn / adet;
  state.counters["mutabakat_sn"] = mutabakat_sn / adet;
  state.counters["kopya_orani"] = mutabakat_sn / kopya_sn;
  state.counters["bayt_satir_basina"] =
      bayt / static_cast<double>(d.faturalar.size() + d.defter.satirlar.size());
}
BENCHMARK(BM_DefterMutabakati)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_DefterKurali(benchmark::State& state) {
  const Donem& d = donem(state.range(0));
  for (auto _ : state) {
    DefterKuraliSonucu s = defter_kurali_uygula(d.faturalar, d.defter.satirlar);
    benchmark::DoNotOptimize(s.kalanlar.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DefterKurali)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
