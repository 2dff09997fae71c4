// The work over a generated year (50,000 purchase and 20,000 sales invoices
// over twelve months, so each month holds a twelfth of the refund run
// benchmark's period; a 12 MB journal a month; KDV-1s that carry VAT
// forward, so every month is claimed and gets its two lists), each against
// pugixml alone parsing the XML it reads, once, and each side in a child
// process of its own:
//  - the refund request table, its parts timed through its seam: the one
//    intake of the year, the twelve months' figures, the declaration check,
//    and what is left, the chain with the claims' lists and the workbook,
//    which should take under 5 % of the whole;
//  - the refund plan's engine work (the intake and the twelve months);
//  - the counter-examination of one month (its refund run, which reads every
//    invoice of the folders and the month's journal, and the plan), against
//    the bytes that run reads;
//  - the table of a year whose invoices, journals and declarations fill three
//    months against that of the year that fills twelve: the times should
//    grow as the bytes do.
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
#include <optional>
#include <string>
#include <utility>

#include "cocukta_olc.hpp"
#include "iade_plani.hpp"
#include "iade_talep_tablosu.hpp"
#include "karsit_inceleme.hpp"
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
// A year of `aylar` months keeps the twelve-month year's months as they are.
int alis_sayisi(int aylar) { return std::max(12, static_cast<int>(50000 * olcek() * aylar / 12)); }
int satis_sayisi(int aylar) { return std::max(24, static_cast<int>(20000 * olcek() * aylar / 12)); }
// A twelfth of the refund run benchmark's 115,000 journal lines a month.
int defter_satiri() { return std::max(3, static_cast<int>(115000 / 12 * olcek())); }

const tezgah::Yil& yil(int aylar = 12) {
  auto uret = [](int a) {
    char ad[112];
    std::snprintf(ad, sizeof ad, "orvanta-bench-tablo-zincir-%d-%d-%d%s", alis_sayisi(a), satis_sayisi(a), defter_satiri(),
                  a == 12 ? "" : ("-" + std::to_string(a) + "ay").c_str());
    return tezgah::yil_uret(ad, {alis_sayisi(a), satis_sayisi(a), defter_satiri(), true, true, a});
  };
  if (aylar == 3) {
    static const tezgah::Yil y3 = uret(3);
    return y3;
  }
  static const tezgah::Yil y12 = uret(12);
  return y12;
}

double bayt(const std::vector<fs::path>& dosyalar) {
  double b = 0;
  for (const fs::path& p : dosyalar) b += static_cast<double>(fs::file_size(p));
  return b;
}

motor::IadeGirdisi girdi(int aylar = 12) {
  const tezgah::Yil& y = yil(aylar);
  motor::IadeGirdisi g;
  g.yil = "2025";
  g.ay = "03";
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
  g.cikti_klasoru = tezgah::surec_klasoru(y.kok, "cikti");
  return g;
}

// What the child of the table measured, in memory it shares with the parent
// (mapped before the first child is made).
struct Parcalar {
  double okuma = 0, aylar = 0, kontrol = 0, listeler = 0, kitap = 0;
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

bool tablo_hazirla(int aylar) {
  const motor::IadeGirdisi g = girdi(aylar);
  fs::remove_all(g.cikti_klasoru);
  Parcalar& p = *parcalar();
  p = {};
  motor::IadeTablosuIslevleri f = motor::iade_talep_tablosu_islevleri();
  f.yil_oku = sureli(f.yil_oku, p.okuma);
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

// The plan command's engine work: the intake without the check's part, the
// twelve months' figures and the claim chain, grouped and told.
bool plan_hazirla() {
  const motor::YillikIadePlani p =
      motor::yillik_iade_plani(girdi(), 2025, nullptr, [](unsigned, const std::optional<std::string>& hata) {
        if (hata) std::fprintf(stderr, "%s\n", hata->c_str());
      });
  return !p.metin.empty() && !p.gruplar.empty();
}
// The counter-examination command's engine work for March.
bool kit_hazirla() {
  auto s = motor::iade_hesapla(girdi(), nullptr, nullptr, [](const std::string&) {});
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  const auto plan = motor::karsit_inceleme_plani(s->ind_satirlar, 2025, 3, {}, false);
  return !plan.firmalar.empty();
}

// The invoices and March's journal: what the month's run reads.
const std::vector<fs::path>& kit_dosyalari() {
  static const std::vector<fs::path> d = [] {
    std::vector<fs::path> v;
    for (const fs::path& p : yil().xml_dosyalari)
      if (p.parent_path().filename() != "edefter" && p.parent_path().parent_path().filename() != "edefter")
        v.push_back(p);
      else if (p.parent_path().filename() == "03")
        v.push_back(p);
    return v;
  }();
  return d;
}

bool yalin_yil() { return tezgah::yalin_ayristir(yil().xml_dosyalari); }

// Targets: sure_orani at most 2 (best of: en_iyi_orani), tablo_tepe_MB under
// 400, zincir_yazicilar_yuzde under 5, talep 12.
void BM_IadeTalepTablosu_PugixmlKarsisinda(benchmark::State& state) {
  const double b = bayt(yil().xml_dosyalari);
  yalin_yil();  // warms the page cache for both
  parcalar();
  double yalin_sn = 0, tablo_sn = 0, okuma = 0, aylar = 0, kontrol = 0, listeler = 0, kitap = 0, tepe = 0;
  double yalin_en_iyi = 1e300, tablo_en_iyi = 1e300;
  for (auto _ : state) {
    const tezgah::Olcum y = tezgah::cocukta_olc(yalin_yil);
    const tezgah::Olcum t = tezgah::cocukta_olc([] { return tablo_hazirla(12); });
    if (y.saniye < 0 || t.saniye < 0) {
      state.SkipWithError("çalışma başarısız");
      return;
    }
    yalin_sn += y.saniye;
    tablo_sn += t.saniye;
    yalin_en_iyi = std::min(yalin_en_iyi, y.saniye);
    tablo_en_iyi = std::min(tablo_en_iyi, t.saniye);
    const Parcalar& p = *parcalar();
    okuma += p.okuma;
    aylar += p.aylar;
    kontrol += p.kontrol;
    listeler += p.listeler;
    kitap += p.kitap;
    tepe = std::max(tepe, t.tepe_bayt);
    state.SetIterationTime(t.saniye);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["xml_MB"] = b / 1e6;
  state.counters["pugixml_sn"] = yalin_sn / n;
  state.counters["tablo_sn"] = tablo_sn / n;
  state.counters["sure_orani"] = tablo_sn / yalin_sn;
  state.counters["en_iyi_orani"] = tablo_en_iyi / yalin_en_iyi;
  state.counters["okuma_sn"] = okuma / n;
  state.counters["aylar_sn"] = aylar / n;
  state.counters["kontrol_sn"] = kontrol / n;
  state.counters["listeler_sn"] = listeler / n;
  state.counters["kitap_sn"] = kitap / n;
  state.counters["zincir_yazicilar_yuzde"] = 100 * (tablo_sn - okuma - aylar - kontrol) / tablo_sn;
  state.counters["tablo_tepe_MB"] = tepe / 1e6;
  state.counters["talep"] = parcalar()->talep;
}
BENCHMARK(BM_IadeTalepTablosu_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Target: sure_orani at most 2 (en_iyi_orani on a loaded machine), peak under 400 MB.
void BM_IadePlani_PugixmlKarsisinda(benchmark::State& state) {
  yalin_yil();
  tezgah::ayristirma_karsisinda_olc(state, yalin_yil, plan_hazirla, "plan", bayt(yil().xml_dosyalari));
}
BENCHMARK(BM_IadePlani_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Target: sure_orani at most 2 against the bytes the month's run reads.
void BM_KarsitInceleme_PugixmlKarsisinda(benchmark::State& state) {
  auto yalin = [] { return tezgah::yalin_ayristir(kit_dosyalari()); };
  yalin();
  tezgah::ayristirma_karsisinda_olc(state, yalin, kit_hazirla, "kit", bayt(kit_dosyalari()));
}
BENCHMARK(BM_KarsitInceleme_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Linear in the months: buyume_orani (the table's time from three months to
// twelve, over the growth of the bytes) should stay near 1, under 1.15.
void BM_IadeTalepTablosu_AylaraGore(benchmark::State& state) {
  const double b3 = bayt(yil(3).xml_dosyalari), b12 = bayt(yil(12).xml_dosyalari);
  tezgah::yalin_ayristir(yil(3).xml_dosyalari);
  yalin_yil();
  parcalar();
  double t3 = 1e300, t12 = 1e300, tepe3 = 0, tepe12 = 0;
  for (auto _ : state) {
    const tezgah::Olcum u = tezgah::cocukta_olc([] { return tablo_hazirla(3); });
    const tezgah::Olcum o = tezgah::cocukta_olc([] { return tablo_hazirla(12); });
    if (u.saniye < 0 || o.saniye < 0) {
      state.SkipWithError("çalışma başarısız");
      return;
    }
    t3 = std::min(t3, u.saniye);
    t12 = std::min(t12, o.saniye);
    tepe3 = std::max(tepe3, u.tepe_bayt);
    tepe12 = std::max(tepe12, o.tepe_bayt);
    state.SetIterationTime(o.saniye);
  }
  state.counters["xml_3ay_MB"] = b3 / 1e6;
  state.counters["xml_12ay_MB"] = b12 / 1e6;
  state.counters["tablo_3ay_sn"] = t3;
  state.counters["tablo_12ay_sn"] = t12;
  state.counters["sure_buyumesi"] = t12 / t3;
  state.counters["bayt_buyumesi"] = b12 / b3;
  state.counters["buyume_orani"] = (t12 / t3) / (b12 / b3);
  state.counters["tepe_3ay_MB"] = tepe3 / 1e6;
  state.counters["tepe_12ay_MB"] = tepe12 / 1e6;
}
BENCHMARK(BM_IadeTalepTablosu_AylaraGore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
