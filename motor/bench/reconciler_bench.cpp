// Ledger-191 reconciliation of one period held in memory: n purchase
// invoices against 1.5 n ledger lines, with every kind of row present
// (matches, differences, double bookings, invoices missing from the ledger
// and ledger documents without an invoice, many of them possible matches).
// Complexity is fitted over 25k / 100k / 400k invoices and must come out n log n.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "defter_kurali.hpp"
#include "reconciler.hpp"
#include "utils.hpp"

namespace {

using namespace motor;

// The reading is shared as the refund run shares it with the reconciliation.
struct Donem {
  std::vector<Fatura> faturalar;
  std::shared_ptr<Defter191Okumasi> defter = std::make_shared<Defter191Okumasi>();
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
  d->defter->satirlar.reserve(n + n / 2);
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
      d->defter->satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, f.indirilen_kdv));
    } else if (tur == 16) {  // booked with another amount
      d->defter->satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, kurus(kdv + 500)));
    } else if (tur == 17) {  // booked twice
      d->defter->satirlar.push_back(defter_satiri(f.fatura_no, yevmiye, f.indirilen_kdv));
      d->defter->satirlar.push_back(defter_satiri(f.fatura_no, yevmiye++, f.indirilen_kdv));
    } else {  // not booked; every other one under a mistyped number
      if (tur == 18) d->defter->satirlar.push_back(defter_satiri("XYZ" + f.fatura_no, yevmiye++, f.indirilen_kdv));
    }
    d->faturalar.push_back(std::move(f));
  }
  // Ledger documents without an invoice up to 1.5 n lines.
  for (int64_t i = 0; static_cast<int64_t>(d->defter->satirlar.size()) < n + n / 2; ++i)
    d->defter->satirlar.push_back(
        defter_satiri("DEF" + std::to_string(i), yevmiye++, kurus(static_cast<int64_t>(rastgele() % 2000000))));
  d->defter->borc_toplami = kurus(0);
  for (const auto& s : d->defter->satirlar) d->defter->borc_toplami += s.tutar;
  d->defter->dosyalar = {"f-202503-Y-000001.xml"};
  return d;
}

// One size in memory at a time: 400,000 invoices take a gigabyte.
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

// The anchor: a lean sort-and-merge on the same keys. Each invoice's key and
// each debit line's are sorted, the two lists are walked together, the lines
// of a key summed, and one small row per invoice and per unmatched key says
// its kind and its difference. What the reconciliation does beyond it is
// building the rows the screen and the workbook show.
struct YalinSatir {
  uint32_t fatura;  // invoice index, or UINT32_MAX on a ledger-only row
  uint32_t ilk, adet;  // the key's lines in the sorted list
  char durum;
  Ondalik fark;
};

std::vector<YalinSatir> yalin_eslestir(const std::vector<Fatura>& faturalar, const Defter191Okumasi& defter) {
  using Anahtar = std::pair<std::string_view, uint32_t>;
  std::vector<std::string> fatura_anahtarlari;
  fatura_anahtarlari.reserve(faturalar.size());
  for (const Fatura& f : faturalar) fatura_anahtarlari.push_back(fatura_no_anahtari(f.fatura_no));
  std::vector<Anahtar> fa, da;
  fa.reserve(faturalar.size());
  da.reserve(defter.satirlar.size());
  for (uint32_t i = 0; i < faturalar.size(); ++i) fa.emplace_back(fatura_anahtarlari[i], i);
  for (uint32_t i = 0; i < defter.satirlar.size(); ++i)
    if (defter.satirlar[i].borc_alacak == "D") da.emplace_back(defter.satirlar[i].belge_anahtari, i);
  std::sort(fa.begin(), fa.end());
  std::sort(da.begin(), da.end());
  const Ondalik sifir = kurus(0), tolerans = kurus(2);
  std::vector<YalinSatir> satirlar;
  satirlar.reserve(fa.size() + da.size());
  std::size_t i = 0, j = 0;
  while (i < fa.size() || j < da.size()) {
    const int c = i == fa.size() ? 1 : j == da.size() ? -1 : fa[i].first.compare(da[j].first);
    std::size_t son = j;
    Ondalik toplam = sifir;
    if (c >= 0)
      for (; son < da.size() && da[son].first == da[j].first; ++son) toplam += defter.satirlar[da[son].second].tutar;
    if (c < 0) {
      const Fatura& f = faturalar[fa[i].second];
      satirlar.push_back({fa[i].second, 0, 0, 'Y', f.indirilen_kdv + f.tevkif_edilen_kdv});
      ++i;
    } else if (c > 0) {
      satirlar.push_back({UINT32_MAX, static_cast<uint32_t>(j), static_cast<uint32_t>(son - j), 'X', sifir - toplam});
      j = son;
    } else {
      for (; i < fa.size() && fa[i].first == da[j].first; ++i) {
        const Fatura& f = faturalar[fa[i].second];
        const Ondalik fark = f.indirilen_kdv + f.tevkif_edilen_kdv - toplam;
        satirlar.push_back({fa[i].second, static_cast<uint32_t>(j), static_cast<uint32_t>(son - j),
                            fark.mutlak() <= tolerans ? 'T' : 'F', fark});
      }
      j = son;
    }
  }
  return satirlar;
}

// Counters: yalin_sn (the anchor), mutabakat_sn (the goal: under 0.3 s at
// 100,000 invoices), yalin_orani (reconciliation ÷ anchor, means of the run),
// en_iyi_orani (the best of each side: a busy machine only adds time), and
// the result's heap bytes per row it reports.
void BM_DefterMutabakati(benchmark::State& state) {
  using Saat = std::chrono::steady_clock;
  const int64_t n = state.range(0);
  const Donem& d = donem(n);
  double yalin_sn = 0, mutabakat_sn = 0, bayt = 0, yalin_en_iyi = 1e300, mutabakat_en_iyi = 1e300;
  std::size_t satir = 0;
  for (auto _ : state) {
    auto bas = Saat::now();
    {
      std::vector<YalinSatir> y = yalin_eslestir(d.faturalar, *d.defter);
      benchmark::DoNotOptimize(y.data());
      const double sn = std::chrono::duration<double>(Saat::now() - bas).count();
      yalin_sn += sn;
      yalin_en_iyi = std::min(yalin_en_iyi, sn);
    }
    const std::size_t once = yigin_bayti();
    bas = Saat::now();
    MutabakatSonucu s = defter_mutabakati(d.faturalar, d.defter, "2025", "03");
    const double sn = std::chrono::duration<double>(Saat::now() - bas).count();
    benchmark::DoNotOptimize(s.satirlar.data());
    bayt = static_cast<double>(yigin_bayti() - once);
    satir = s.satirlar.size();
    mutabakat_sn += sn;
    mutabakat_en_iyi = std::min(mutabakat_en_iyi, sn);
    state.SetIterationTime(sn);
    { MutabakatSonucu bosalt = std::move(s); }  // freeing the rows is not the reconciliation
  }
  const double adet = static_cast<double>(state.iterations());
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["yalin_sn"] = yalin_sn / adet;
  state.counters["mutabakat_sn"] = mutabakat_sn / adet;
  state.counters["yalin_orani"] = mutabakat_sn / yalin_sn;
  state.counters["en_iyi_orani"] = mutabakat_en_iyi / yalin_en_iyi;
  state.counters["bayt_satir_basina"] = bayt / static_cast<double>(std::max<std::size_t>(satir, 1));
  state.counters["bayt_girdi_basina"] =
      bayt / static_cast<double>(d.faturalar.size() + d.defter->satirlar.size());
}
BENCHMARK(BM_DefterMutabakati)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_DefterKurali(benchmark::State& state) {
  const Donem& d = donem(state.range(0));
  for (auto _ : state) {
    DefterKuraliSonucu s = defter_kurali_uygula(d.faturalar, d.defter->satirlar);
    benchmark::DoNotOptimize(s.kalanlar.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DefterKurali)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
