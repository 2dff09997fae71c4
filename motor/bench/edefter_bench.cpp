// The account-191 reader on one generated 200,000-line journal, against
// pugixml alone parsing the same file: time per call and peak memory, each
// measured in a child process of its own so that one does not inflate the other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>

#include "cocukta_olc.hpp"
#include "defter_arama.hpp"
#include "edefter.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kSatir = 200000;

const fs::path& buyuk_defter() {
  static const fs::path klasor = [] {
    fs::path k = fs::temp_directory_path() / "orvanta-bench-edefter";
    fs::path dosya = k / "03" / "buyuk-y-000001.xml";
    if (!fs::exists(dosya)) {
      fs::create_directories(dosya.parent_path());
      fs::path uretici = fs::path(__FILE__).parent_path() / "yevmiye_uret.py";
      std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" + dosya.string() + "' " +
                          std::to_string(kSatir) + " >/dev/null";
      if (std::system(komut.c_str()) != 0) {
        fs::remove(dosya);
        std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
        std::exit(1);
      }
    }
    return k;
  }();
  return klasor;
}

fs::path buyuk_dosya() { return buyuk_defter() / "03" / "buyuk-y-000001.xml"; }

bool pugixml_ayristir() {
  pugi::xml_document doc;
  return doc.load_file(buyuk_dosya().c_str());
}

bool defter_191() {
  auto r = motor::defter_191_oku(buyuk_defter().string(), "2025", "03");
  return r && !r->satirlar.empty() && r->uyarilar.empty();
}

using tezgah::cocukta_olc;
using tezgah::Olcum;

void BM_Defter191_PugixmlKarsisinda(benchmark::State& state) {
  const double boyut = static_cast<double>(fs::file_size(buyuk_dosya()));
  pugixml_ayristir();  // warms the page cache for both
  double pugi_sn = 0, defter_sn = 0, pugi_tepe = 0, defter_tepe = 0;
  for (auto _ : state) {
    Olcum p = cocukta_olc(pugixml_ayristir);
    Olcum d = cocukta_olc(defter_191);
    if (p.saniye < 0 || d.saniye < 0) {
      state.SkipWithError("okuma başarısız");
      return;
    }
    pugi_sn += p.saniye;
    defter_sn += d.saniye;
    pugi_tepe = std::max(pugi_tepe, p.tepe_bayt);
    defter_tepe = std::max(defter_tepe, d.tepe_bayt);
    state.SetIterationTime(d.saniye);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["dosya_MB"] = boyut / 1e6;
  state.counters["pugixml_sn"] = pugi_sn / n;
  state.counters["defter191_sn"] = defter_sn / n;
  state.counters["sure_orani"] = defter_sn / pugi_sn;  // target: at most 1.3
  state.counters["pugixml_bellek_orani"] = pugi_tepe / boyut;
  state.counters["defter191_bellek_orani"] = defter_tepe / boyut;  // target: at most 2.5
}
BENCHMARK(BM_Defter191_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The search reads the same file for an invoice of the month.
void BM_YevmiyeAra(benchmark::State& state) {
  const std::string klasor = buyuk_defter().string();
  for (auto _ : state) {
    auto s = motor::yevmiye_ara(klasor, "ABC2025000033333", std::chrono::year_month_day{
                                                                 std::chrono::year{2025}, std::chrono::month{3},
                                                                 std::chrono::day{5}});
    if (s.maddeler.size() != 1) state.SkipWithError(s.ozet.c_str());
  }
}
BENCHMARK(BM_YevmiyeAra)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
