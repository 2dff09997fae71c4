// A refund run on a large generated period (50,000 purchase and 20,000 sales
// invoices, a 150 MB journal), against pugixml alone parsing the same XML
// bytes on one thread, with one worker and with four (the argument). Each is
// measured in a child process of its own, so the peak resident size is that
// of one measurement. The progress lines are timed as they come, with the
// peak so far, which tells where the run's time and memory go.
//
// ORVANTA_BENCH_IADE_OLCEK scales the period (0.1: a tenth) for a quick run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cocukta_olc.hpp"
#include "fatura_uret.hpp"
#include "iade_pipeline.hpp"
#include "yalin_ayristir.hpp"

namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

double olcek() {
  const char* e = std::getenv("ORVANTA_BENCH_IADE_OLCEK");
  const double o = e ? std::atof(e) : 1.0;
  return o > 0 ? o : 1.0;
}
int alis_sayisi() { return std::max(1, static_cast<int>(50000 * olcek())); }
int satis_sayisi() { return std::max(1, static_cast<int>(20000 * olcek())); }
// About 1.3 KB a journal line.
int defter_satiri() { return std::max(3, static_cast<int>(115000 * olcek())); }

using tezgah::kFirmaVkn;

// The purchases of the period spread over its days; a tenth of them and half
// of the sales withheld.
std::string fatura(int no, bool satis) {
  char tarih[16];
  std::snprintf(tarih, sizeof tarih, "2025-03-%02d", satis ? 28 : 1 + no % 28);
  return tezgah::fatura_xml(no, satis, tarih, satis ? no % 2 == 0 : no % 10 == 0);
}

struct Donem {
  fs::path kok;
  std::vector<fs::path> xml_dosyalari;  // every invoice and the journal
};

// Made once per scale under the temporary folder and kept for later runs.
const Donem& donem() {
  static const Donem d = [] {
    Donem d;
    char ad[64];
    std::snprintf(ad, sizeof ad, "orvanta-bench-iade-%d-%d", alis_sayisi(), satis_sayisi());
    d.kok = fs::temp_directory_path() / ad;
    const fs::path hazir = d.kok / "hazir";
    if (!fs::exists(hazir)) {
      fs::remove_all(d.kok);
      for (const char* k : {"alis", "satis", "edefter/03", "pdf"}) fs::create_directories(d.kok / k);
      for (int i = 1; i <= alis_sayisi(); ++i) {
        std::snprintf(ad, sizeof ad, "a%06d.xml", i);
        std::ofstream(d.kok / "alis" / ad, std::ios::binary) << fatura(i, false);
      }
      for (int i = 1; i <= satis_sayisi(); ++i) {
        std::snprintf(ad, sizeof ad, "s%06d.xml", i);
        std::ofstream(d.kok / "satis" / ad, std::ios::binary) << fatura(i, true);
      }
      const fs::path uretici = fs::path(__FILE__).parent_path() / "yevmiye_uret.py";
      const std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" +
                                (d.kok / "edefter" / "03" / "firma-202503-Y-000001.xml").string() + "' " +
                                std::to_string(defter_satiri()) + " >/dev/null";
      if (std::system(komut.c_str()) != 0) {
        std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
        std::exit(1);
      }
      std::ofstream(hazir) << "1";
    }
    for (const char* k : {"alis", "satis", "edefter/03"})
      for (const auto& e : fs::directory_iterator(d.kok / k)) d.xml_dosyalari.push_back(e.path());
    std::sort(d.xml_dosyalari.begin(), d.xml_dosyalari.end());
    return d;
  }();
  return d;
}

motor::IadeGirdisi girdi(const fs::path& cikti) {
  const Donem& d = donem();
  motor::IadeGirdisi g;
  g.yil = "2025";
  g.ay = "03";
  g.vkn = kFirmaVkn;
  g.unvan = "Firmamız Ltd. Şti.";
  g.vergi_dairesi = "Kavaklıdere";
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = d.kok / "alis";
  g.satis_dir = d.kok / "satis";
  g.edefter_dir = d.kok / "edefter";
  g.pdf_dir = d.kok / "pdf";
  g.cikti_klasoru = cikti;
  return g;
}

// The resident peak so far in MB (VmHWM, counted as the peak counters count),
// so the lines tell where the peak is reached.
double tepe_simdi_mb() {
  std::ifstream f("/proc/self/status");
  std::string satir;
  while (std::getline(f, satir))
    if (satir.rfind("VmHWM:", 0) == 0) return std::atof(satir.c_str() + 6) * 1024.0 / 1e6;
  return 0;
}

bool yalin_ayristir() { return tezgah::yalin_ayristir(donem().xml_dosyalari); }

// The gaps between progress lines, printed from the child: the reading of the
// sales ends at the withheld-sales line, of the purchases at the XML line, the
// ledger and reconciliation at the ledger line; each writer starts at its
// own mark and the last ends at the first warning.
bool iade_calistir() {
  const fs::path cikti = donem().kok / "cikti";
  fs::remove_all(cikti);
  struct An {
    double sn, tepe_mb;
    std::string satir;
  };
  std::vector<An> zamanlar;
  const auto bas = Saat::now();
  motor::IlerlemeBildir bildir = [&](const std::string& s) {
    std::size_t n = std::min<std::size_t>(s.size(), 60);
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // whole characters
    zamanlar.push_back({std::chrono::duration<double>(Saat::now() - bas).count(), tepe_simdi_mb(), s.substr(0, n)});
  };
  // The writers are timed through the run's seam, which is asked before each.
  motor::IadeCalismaAyari ayar;
  ayar.yazici_engeli = [&](int no) -> std::optional<std::string> {
    zamanlar.push_back({std::chrono::duration<double>(Saat::now() - bas).count(), tepe_simdi_mb(),
                        "(dosya " + std::to_string(no) + " yazılmaya başlandı)"});
    return std::nullopt;
  };
  auto s = motor::iade_pipeline_calistir(girdi(cikti), nullptr, nullptr, bildir, ayar);
  const double toplam = std::chrono::duration<double>(Saat::now() - bas).count();
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  double once = 0;
  std::size_t uyari = 0;
  for (const auto& [t, tepe, satir] : zamanlar) {
    if (satir.rfind("[GEK", 0) == 0 || satir.rfind("[DEFTER", 0) == 0 || satir.rfind("[TEVK", 0) == 0) {
      if (uyari++) continue;
    }
    std::fprintf(stderr, "  %7.3f sn  (+%6.3f)  tepe %4.0f MB  %s\n", t, t - once, tepe, satir.c_str());
    once = t;
  }
  std::fprintf(stderr, "  %7.3f sn  (+%6.3f)  tepe %4.0f MB  sonuç; %zu uyarı satırı, %llu indirilecek satır\n", toplam,
               toplam - once, tepe_simdi_mb(), uyari, static_cast<unsigned long long>(s->alis_adet));
  return true;
}

// Targets: sure_orani at most 1.5 on one worker (ORVANTA_ISCI=1) and 1.0 with
// four, iade_tepe_MB at most 400.
void BM_IadeCalismasi_PugixmlKarsisinda(benchmark::State& state) {
  double bayt = 0;
  for (const fs::path& p : donem().xml_dosyalari) bayt += static_cast<double>(fs::file_size(p));
  yalin_ayristir();  // warms the page cache for both
  const std::string isci = std::to_string(state.range(0));
  tezgah::ayristirma_karsisinda_olc(
      state, yalin_ayristir,
      [&] {
        ::setenv("ORVANTA_ISCI", isci.c_str(), 1);
        return iade_calistir();
      },
      "iade", bayt);
}
BENCHMARK(BM_IadeCalismasi_PugixmlKarsisinda)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
