// The refund request table of a generated year (50,000 purchase and 20,000
// sales invoices over twelve months, so each month holds a twelfth of the
// refund run benchmark's period; a 12 MB journal a month; KDV-1s that carry
// VAT forward, so every month is claimed and gets its two lists), against
// pugixml alone parsing the year's XML once. Each side runs in a child
// process of its own. The table's parts are timed through its seam: the
// twelve refund runs, the declaration check, and what is left, the chain
// with the claims' lists and the workbook, which should take under 5 % of
// the whole.
//
// ORVANTA_BENCH_TABLO_OLCEK scales the year (0.1: a tenth) for a quick run.
#include <sys/mman.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "cocukta_olc.hpp"
#include "iade_talep_tablosu.hpp"
#include "yalin_ayristir.hpp"
#include "yil_uret.hpp"

namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

double olcek() {
  const char* e = std::getenv("ORVANTA_BENCH_TABLO_OLCEK");
  const double o = e ? std::atof(e) : 1.0;
  return o > 0 ? o : 1.0;
}
int alis_sayisi() { return std::max(12, static_cast<int>(50000 * olcek())); }
int satis_sayisi() { return std::max(24, static_cast<int>(20000 * olcek())); }
// A twelfth of the refund run benchmark's 115,000 journal lines a month.
int defter_satiri() { return std::max(3, static_cast<int>(115000 / 12 * olcek())); }

const tezgah::Yil& yil() {
  static const tezgah::Yil y = [] {
    char ad[96];
    std::snprintf(ad, sizeof ad, "orvanta-bench-tablo-%d-%d-%d", alis_sayisi(), satis_sayisi(), defter_satiri());
    return tezgah::yil_uret(ad, {alis_sayisi(), satis_sayisi(), defter_satiri(), true, true});
  }();
  return y;
}

motor::IadeGirdisi girdi() {
  const tezgah::Yil& y = yil();
  motor::IadeGirdisi g;
  g.yil = "2025";
  g.vkn = tezgah::kFirmaVkn;
  g.unvan = "Firmamız Ltd. Şti.";
  g.vergi_dairesi = "Kavaklıdere";
  g.iade_turu = "MAHSUBEN VE NAKDEN";
  g.mahsup_tutari = "250.000,00";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = y.kok / "alis";
  g.satis_dir = y.kok / "satis";
  g.edefter_dir = y.kok / "edefter";
  g.pdf_dir = y.kok / "kdv2";
  g.kdv1_dir = y.kok / "kdv1";
  static const fs::path cikti = tezgah::surec_klasoru(y.kok, "cikti");
  g.cikti_klasoru = cikti;
  return g;
}

// What the child of the table measured, in memory it shares with the parent
// (mapped before the first child is made).
struct Parcalar {
  double aylar = 0, kontrol = 0, listeler = 0, kitap = 0;
  int talep = 0;
};
Parcalar* parcalar() {
  static Parcalar* p = [] {
    void* m = ::mmap(nullptr, sizeof(Parcalar), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    return new (m) Parcalar;
  }();
  return p;
}

// The real step, with its seconds added to `sure`.
template <class F>
F sureli(F islev, double& sure) {
  return [islev, &sure](auto&&... a) {
    const auto bas = Saat::now();
    auto r = islev(std::forward<decltype(a)>(a)...);
    sure += std::chrono::duration<double>(Saat::now() - bas).count();
    return r;
  };
}

bool yalin_ayristir() { return tezgah::yalin_ayristir(yil().xml_dosyalari); }

bool tablo_hazirla() {
  const motor::IadeGirdisi g = girdi();
  fs::remove_all(g.cikti_klasoru);
  Parcalar& p = *parcalar();
  p = {};
  motor::IadeTablosuIslevleri f = motor::iade_talep_tablosu_islevleri();
  f.iade_calistir = sureli(f.iade_calistir, p.aylar);
  f.beyanname_kontrol = sureli(f.beyanname_kontrol, p.kontrol);
  f.reddedilen_kdv = sureli(f.reddedilen_kdv, p.kontrol);
  f.indirilecek_listesi = sureli(f.indirilecek_listesi, p.listeler);
  f.tevkifatli_satis_listesi = sureli(f.tevkifatli_satis_listesi, p.listeler);
  f.tablo = sureli(f.tablo, p.kitap);
  auto s = motor::iade_talep_tablosu_hesapla(g, 2, nullptr, [](const std::string&) {}, f);
  fs::remove_all(g.cikti_klasoru);
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  p.talep = static_cast<int>(s->talepler.size());
  return true;
}

// Targets: zincir_yazicilar_yuzde under 5 (the chain, the lists and the
// workbook against the whole table); talep 12.
void BM_IadeTalepTablosu_PugixmlKarsisinda(benchmark::State& state) {
  double bayt = 0;
  for (const fs::path& p : yil().xml_dosyalari) bayt += static_cast<double>(fs::file_size(p));
  yalin_ayristir();  // warms the page cache for both
  parcalar();
  double yalin_sn = 0, tablo_sn = 0, aylar = 0, kontrol = 0, listeler = 0, kitap = 0, tepe = 0;
  for (auto _ : state) {
    const tezgah::Olcum y = tezgah::cocukta_olc(yalin_ayristir);
    const tezgah::Olcum t = tezgah::cocukta_olc(tablo_hazirla);
    if (y.saniye < 0 || t.saniye < 0) {
      state.SkipWithError("çalışma başarısız");
      return;
    }
    yalin_sn += y.saniye;
    tablo_sn += t.saniye;
    const Parcalar& p = *parcalar();
    aylar += p.aylar;
    kontrol += p.kontrol;
    listeler += p.listeler;
    kitap += p.kitap;
    tepe = std::max(tepe, t.tepe_bayt);
    state.SetIterationTime(t.saniye);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["xml_MB"] = bayt / 1e6;
  state.counters["pugixml_sn"] = yalin_sn / n;
  state.counters["tablo_sn"] = tablo_sn / n;
  state.counters["sure_orani"] = tablo_sn / yalin_sn;
  state.counters["aylar_sn"] = aylar / n;
  state.counters["kontrol_sn"] = kontrol / n;
  state.counters["listeler_sn"] = listeler / n;
  state.counters["kitap_sn"] = kitap / n;
  state.counters["zincir_yazicilar_yuzde"] = 100 * (tablo_sn - aylar - kontrol) / tablo_sn;
  state.counters["tablo_tepe_MB"] = tepe / 1e6;
  state.counters["talep"] = parcalar()->talep;
}
BENCHMARK(BM_IadeTalepTablosu_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
