// The account-191 reader on one generated 200,000-line journal, against
// pugixml alone parsing the same file, and on journals of nested lines: time
// per call and peak memory, each measured in a child process of its own so
// that one does not inflate the other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "belirtec_karsilastir.hpp"
#include "cocukta_olc.hpp"
#include "defter_arama.hpp"
#include "edefter.hpp"
#include "hazir_klasor.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kSatir = 200000;

const fs::path& buyuk_defter() {
  static const fs::path klasor = tezgah::hazir_klasor("orvanta-bench-edefter", [](const fs::path& k) {
    const fs::path dosya = k / "03" / "buyuk-y-000001.xml";
    fs::create_directories(dosya.parent_path());
    const fs::path uretici = tezgah::kaynak_yolu("bench/yevmiye_uret.py");
    const std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" + dosya.string() + "' " +
                              std::to_string(kSatir) + " >/dev/null";
    if (std::system(komut.c_str()) != 0) {
      std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
      std::exit(1);
    }
  });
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
  state.counters["defter191_bellek_orani"] = defter_tepe / boyut;  // target: at most 1.5
}
BENCHMARK(BM_Defter191_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The journal's bytes tokenized by pugixml, the streaming walk and expat.
void BM_Defter_Belirtecleyiciler(benchmark::State& state) {
  std::ifstream g(buyuk_dosya(), std::ios::binary);
  const std::vector<std::string> belge{std::string(std::istreambuf_iterator<char>(g), {})};
  tezgah::belirtecleri_karsilastir(state, belge);
}
BENCHMARK(BM_Defter_Belirtecleyiciler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Journals of lines nested in lines, generated once: `zincir` entries of
// `derinlik` lines, each inside the one before and each on account 191.
fs::path ic_ice_defter(const std::string& ad, int zincir, int derinlik) {
  return tezgah::hazir_klasor("orvanta-bench-edefter-" + ad, [&](const fs::path& k) {
    const fs::path dosya = k / "03" / "ic-ice-y-000001.xml";
    fs::create_directories(dosya.parent_path());
    std::string satir = "<gl-cor:entryDetail><gl-cor:accountMainID>191</gl-cor:accountMainID>";
    std::string govde;
    for (int z = 0; z < zincir; ++z) {
      govde += "<gl-cor:entryHeader>";
      for (int i = 0; i < derinlik; ++i) govde += satir;
      for (int i = 0; i < derinlik; ++i) govde += "</gl-cor:entryDetail>";
      govde += "</gl-cor:entryHeader>";
    }
    std::ofstream(dosya, std::ios::binary)
        << "<?xml version=\"1.0\"?><edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" "
           "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\">"
        << govde << "</edefter:defter>";
  });
}

// Time and peak memory of one read of a nested-lines journal, in a child; the
// peak also holds the benchmark's own pages, shown by an empty folder's read.
void ic_ice_olc(benchmark::State& state, const fs::path& klasor, bool okunur) {
  const double boyut = static_cast<double>(fs::file_size(klasor / "03" / "ic-ice-y-000001.xml"));
  const fs::path bos = fs::temp_directory_path() / "orvanta-bench-edefter-bos";
  fs::create_directories(bos);
  auto oku = [&] {
    auto r = motor::defter_191_oku(klasor.string(), "2025", "03");
    return r && (okunur ? r->uyarilar.empty() && !r->satirlar.empty() : r->uyarilar.size() == 1);
  };
  double sn = 0, tepe = 0;
  for (auto _ : state) {
    Olcum o = cocukta_olc(oku);
    if (o.saniye < 0) {
      state.SkipWithError("okuma beklendiği gibi değil");
      return;
    }
    sn += o.saniye;
    tepe = std::max(tepe, o.tepe_bayt);
    state.SetIterationTime(o.saniye);
  }
  Olcum taban = cocukta_olc([&] { return static_cast<bool>(motor::defter_191_oku(bos.string(), "2025", "03")); });
  state.counters["dosya_MB"] = boyut / 1e6;
  state.counters["defter191_sn"] = sn / static_cast<double>(state.iterations());
  state.counters["tepe_MB"] = tepe / 1e6;
  state.counters["taban_MB"] = taban.tepe_bayt / 1e6;
  state.counters["ek_bellek_orani"] = (tepe - taban.tepe_bayt) / boyut;  // target: below 2 when refused
}

// 50 entries of 997 nested lines (the deepest a journal is read): 4.4 MB,
// 49,850 lines; linear in the lines. The lines read cost about five times
// their 89 bytes of XML.
void BM_Defter191_IcIceSatirlar(benchmark::State& state) {
  ic_ice_olc(state, ic_ice_defter("zincir", 50, 997), true);
}
BENCHMARK(BM_Defter191_IcIceSatirlar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One entry of 50,000 nested lines (4.45 MB): refused at the thousandth level.
void BM_Defter191_ElliBinIcIceSatir(benchmark::State& state) {
  ic_ice_olc(state, ic_ice_defter("elli-bin", 1, 50000), false);
}
BENCHMARK(BM_Defter191_ElliBinIcIceSatir)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
