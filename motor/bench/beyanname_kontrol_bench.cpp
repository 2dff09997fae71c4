// A declaration check of a generated year (20,000 purchase and 10,000 sales
// invoices over twelve months, a 20 MB journal a month, a KDV-1 and a KDV-2
// PDF a month), against pugixml alone parsing the same XML bytes: the check
// should take at most three times the bare parse. Each side runs in a child
// process of its own. The child of the check also tells how many invoice
// files the checks parsed into a view; each file is parsed once by the folder
// scans and at most once more through the run's view cache.
//
// ORVANTA_BENCH_KONTROL_OLCEK scales the year (0.1: a tenth) for a quick run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "beyanname_kontrol.hpp"
#include "cocukta_olc.hpp"
#include "fatura_uret.hpp"
#include "yalin_ayristir.hpp"
#include "yil_uret.hpp"

namespace {

namespace fs = std::filesystem;

double olcek() {
  const char* e = std::getenv("ORVANTA_BENCH_KONTROL_OLCEK");
  const double o = e ? std::atof(e) : 1.0;
  return o > 0 ? o : 1.0;
}
int alis_sayisi() { return std::max(12, static_cast<int>(20000 * olcek())); }
int satis_sayisi() { return std::max(12, static_cast<int>(10000 * olcek())); }
// About 1.3 KB a journal line: 20 MB a month.
int defter_satiri() { return std::max(3, static_cast<int>(15400 * olcek())); }

const tezgah::Yil& yil() {
  static const tezgah::Yil y = [] {
    char ad[96];
    std::snprintf(ad, sizeof ad, "orvanta-bench-kontrol-%d-%d-%d", alis_sayisi(), satis_sayisi(), defter_satiri());
    return tezgah::yil_uret(ad, {alis_sayisi(), satis_sayisi(), defter_satiri(), false});
  }();
  return y;
}

motor::KontrolGirdisi girdi() {
  const tezgah::Yil& y = yil();
  motor::KontrolGirdisi g;
  g.vkn = tezgah::kFirmaVkn;
  g.alis_dir = y.kok / "alis";
  g.satis_dir = y.kok / "satis";
  g.edefter_dir = y.kok / "edefter";
  g.pdf_dir = y.kok / "kdv2";
  g.kdv1_dir = y.kok / "kdv1";
  g.yil = 2025;
  g.hesap_tarihi = motor::Tarih{std::chrono::year{2026}, std::chrono::month{1}, std::chrono::day{31}};
  return g;
}

bool yalin_ayristir() { return tezgah::yalin_ayristir(yil().xml_dosyalari); }

bool kontrol_et() {
  motor::FaturaGorunumOnbellegi onbellek;
  auto s = motor::beyanname_kontrol_et(girdi(), [](const std::string&) {}, onbellek);
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  std::size_t bulgu = 0;
  for (const auto& [donem, d] : s->donemler) bulgu += d.bulgular.size();
  // The scans parse every invoice file once; the cache holds one view per
  // file the checks asked for, so this is how many were parsed a second time.
  std::fprintf(stderr, "  %zu fatura dosyası taramada birer kez, %zu tanesi ayrıca görünüm olarak ayrıştırıldı; "
               "%zu bulgu\n", yil().fatura_adet, onbellek.size(), bulgu);
  return true;
}

// Target: sure_orani at most 3.
void BM_BeyannameKontrolu_PugixmlKarsisinda(benchmark::State& state) {
  double bayt = 0;
  for (const fs::path& p : yil().xml_dosyalari) bayt += static_cast<double>(fs::file_size(p));
  yalin_ayristir();  // warms the page cache for both
  tezgah::ayristirma_karsisinda_olc(state, yalin_ayristir, kontrol_et, "kontrol", bayt);
}
BENCHMARK(BM_BeyannameKontrolu_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
