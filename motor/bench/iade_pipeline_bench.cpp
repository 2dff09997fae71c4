// A refund run on a large generated period (50,000 purchase and 20,000 sales
// invoices, a 150 MB journal), against pugixml alone parsing the same XML
// bytes on one thread, with one worker and with four (the argument). Each is
// measured in a child process of its own, so the peak resident size is that
// of one measurement. The progress lines are timed as they come, with the
// peak so far, which tells where the run's time and memory go.
//
// The intake alone (both invoice folders, the period filter) is measured the
// same way against pugixml parsing the invoice files with the reader's own
// options.
//
// ORVANTA_BENCH_IADE_OLCEK scales the period (0.1: a tenth) for a quick run.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "belirtec_karsilastir.hpp"
#include "cocukta_olc.hpp"
#include "fatura_klasoru.hpp"
#include "fatura_uret.hpp"
#include "hazir_klasor.hpp"
#include "iade_pipeline.hpp"
#include "platform/isci_havuzu.hpp"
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
  std::vector<fs::path> xml_dosyalari;     // every invoice and the journal
  std::vector<fs::path> fatura_dosyalari;  // the invoices alone
};

// Made once per scale under the temporary folder and kept for later runs.
const Donem& donem() {
  static const Donem d = [] {
    Donem d;
    char ad[64];
    std::snprintf(ad, sizeof ad, "orvanta-bench-iade-%d-%d", alis_sayisi(), satis_sayisi());
    d.kok = tezgah::hazir_klasor(ad, [](const fs::path& kok) {
      char dosya[32];
      for (const char* k : {"alis", "satis", "edefter/03", "pdf"}) fs::create_directories(kok / k);
      for (int i = 1; i <= alis_sayisi(); ++i) {
        std::snprintf(dosya, sizeof dosya, "a%06d.xml", i);
        std::ofstream(kok / "alis" / dosya, std::ios::binary) << fatura(i, false);
      }
      for (int i = 1; i <= satis_sayisi(); ++i) {
        std::snprintf(dosya, sizeof dosya, "s%06d.xml", i);
        std::ofstream(kok / "satis" / dosya, std::ios::binary) << fatura(i, true);
      }
      const fs::path uretici = tezgah::kaynak_yolu("bench/yevmiye_uret.py");
      const std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" +
                                (kok / "edefter" / "03" / "firma-202503-Y-000001.xml").string() + "' " +
                                std::to_string(defter_satiri()) + " >/dev/null";
      if (std::system(komut.c_str()) != 0) {
        std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
        std::exit(1);
      }
    });
    for (const char* k : {"alis", "satis", "edefter/03"})
      for (const auto& e : fs::directory_iterator(d.kok / k)) d.xml_dosyalari.push_back(e.path());
    std::sort(d.xml_dosyalari.begin(), d.xml_dosyalari.end());
    for (const fs::path& p : d.xml_dosyalari)
      if (p.parent_path().filename() != "03") d.fatura_dosyalari.push_back(p);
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

// The resident peak so far in MB, as the peak counters count it, so the
// lines tell where the peak is reached. One system call; asked only at the
// lines that are printed, not at each of the thousands of warnings.
double tepe_simdi_mb() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) * 1024.0 / 1e6;
}

// Warnings come by the thousand; only the first of them is printed.
bool uyari_satiri(const std::string& s) {
  return s.rfind("[GEK", 0) == 0 || s.rfind("[DEFTER", 0) == 0 || s.rfind("[TEVK", 0) == 0;
}

bool yalin_ayristir() { return tezgah::yalin_ayristir(donem().xml_dosyalari); }

// The gaps between progress lines, printed from the child: the intake (both
// folders and the journal) ends at the withheld-sales line, the
// reconciliation at the ledger line, the six writers between the last step
// line and the first warning.
bool iade_calistir() {
  const fs::path cikti = tezgah::surec_klasoru(donem().kok, "cikti");
  struct An {
    double sn, tepe_mb;
    std::string satir;
  };
  std::vector<An> zamanlar;
  zamanlar.reserve(32);
  bool uyari_goruldu = false;
  const auto bas = Saat::now();
  motor::IlerlemeBildir bildir = [&](const std::string& s) {
    if (uyari_satiri(s)) {
      if (uyari_goruldu) return;
      uyari_goruldu = true;
    }
    std::size_t n = std::min<std::size_t>(s.size(), 60);
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // whole characters
    zamanlar.push_back({std::chrono::duration<double>(Saat::now() - bas).count(), tepe_simdi_mb(), s.substr(0, n)});
  };
  auto s = motor::iade_pipeline_calistir(girdi(cikti), nullptr, nullptr, bildir);
  const double toplam = std::chrono::duration<double>(Saat::now() - bas).count();
  fs::remove_all(cikti);
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  std::size_t uyari = 0;
  for (const std::string& g : s->gunluk) uyari += uyari_satiri(g) ? 1 : 0;
  double once = 0;
  for (const auto& [t, tepe, satir] : zamanlar) {
    std::fprintf(stderr, "  %7.3f sn  (+%6.3f)  tepe %4.0f MB  %s\n", t, t - once, tepe, satir.c_str());
    once = t;
  }
  std::fprintf(stderr, "  %7.3f sn  (+%6.3f)  tepe %4.0f MB  sonuç; %zu uyarı satırı, %llu indirilecek satır\n", toplam,
               toplam - once, tepe_simdi_mb(), uyari, static_cast<unsigned long long>(s->alis_adet));
  // The run must have read the whole period: every purchase in the deductible
  // list but the duplicates' and the ledger rule's, every withheld sale.
  return s->satis_adet == static_cast<uint64_t>(satis_sayisi() / 2) && s->alis_adet > 0 &&
         s->mutabakat.toplam_xml_adet == static_cast<uint64_t>(alis_sayisi());
}

// A call against pugixml parsing `dosyalar` on one thread, each in a child,
// the call with as many workers as the argument.
template <class Yalin, class Calisma>
void pugixml_karsisinda(benchmark::State& state, const std::vector<fs::path>& dosyalar, Yalin yalin, Calisma calisma,
                        const std::string& ad) {
  double bayt = 0;
  for (const fs::path& p : dosyalar) bayt += static_cast<double>(fs::file_size(p));
  yalin();  // warms the page cache for both
  const std::string isci = std::to_string(state.range(0));
  tezgah::ayristirma_karsisinda_olc(
      state, yalin,
      [&] {
        ::setenv("ORVANTA_ISCI", isci.c_str(), 1);
        return calisma();
      },
      ad, bayt);
}

// Targets: sure_orani at most 2.0 on one worker (ORVANTA_ISCI=1) and 1.3 with
// four, iade_tepe_MB at most 400.
void BM_IadeCalismasi_PugixmlKarsisinda(benchmark::State& state) {
  pugixml_karsisinda(state, donem().xml_dosyalari, yalin_ayristir, iade_calistir, "iade");
}
BENCHMARK(BM_IadeCalismasi_PugixmlKarsisinda)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The period's invoices, read into memory once, tokenized by pugixml, the
// streaming walk and expat, and indexed as the invoice reader indexes them.
void BM_Faturalar_Belirtecleyiciler(benchmark::State& state) {
  std::vector<std::string> belgeler;
  for (const fs::path& p : donem().fatura_dosyalari) {
    std::ifstream g(p, std::ios::binary);
    belgeler.emplace_back(std::istreambuf_iterator<char>(g), std::istreambuf_iterator<char>());
  }
  tezgah::belirtecleri_karsilastir(state, belgeler, true);
}
BENCHMARK(BM_Faturalar_Belirtecleyiciler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The intake of the period: both folders read, filtered and sorted.
bool faturalari_al() {
  const Donem& d = donem();
  const motor::FaturaKlasoru klasorler[] = {{d.kok / "satis", true}, {d.kok / "alis", false}};
  auto okumalar = motor::fatura_klasorlerini_oku(klasorler, kFirmaVkn, {}, motor::FaturaDonemi{"2025", "03"});
  return okumalar.size() == 2 && okumalar[0] && okumalar[1] &&
         okumalar[0]->faturalar.size() == static_cast<std::size_t>(satis_sayisi()) &&
         okumalar[1]->faturalar.size() == static_cast<std::size_t>(alis_sayisi());
}

bool faturalari_yalin_ayristir() { return tezgah::yalin_ayristir(donem().fatura_dosyalari, tezgah::kOkuyucuSecenekleri); }

// Target: sure_orani at most 1.5 with one worker.
void BM_FaturaAlimi_PugixmlKarsisinda(benchmark::State& state) {
  pugixml_karsisinda(state, donem().fatura_dosyalari, faturalari_yalin_ayristir, faturalari_al, "alim");
}
BENCHMARK(BM_FaturaAlimi_PugixmlKarsisinda)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Busy loops on the last `adet` cores the process may use, while it lives:
// the other work of a shared office machine, which the run's workers would
// only take turns with.
struct MesgulDonguler {
  std::atomic<bool> dur{false};
  std::vector<std::thread> iplikler;
  explicit MesgulDonguler(std::size_t adet) {
    const std::vector<int> izinli = motor::izinli_cekirdekler();
    adet = std::min(adet, izinli.size());
    for (std::size_t i = 0; i < adet; ++i) {
      const int cekirdek = izinli[izinli.size() - 1 - i];
      iplikler.emplace_back([this, cekirdek] {
        cpu_set_t kume;
        CPU_ZERO(&kume);
        CPU_SET(cekirdek, &kume);
        ::sched_setaffinity(0, sizeof kume, &kume);
        volatile unsigned long long n = 0;
        while (!dur.load(std::memory_order_relaxed)) n = n + 1;
      });
    }
  }
  ~MesgulDonguler() {
    dur = true;
    for (std::thread& t : iplikler) t.join();
  }
};

// The refund run with the workers it chooses itself (ORVANTA_ISCI unset:
// the cores of its affinity up to four) and with one, against the bare
// parse, all in the same iteration at the same load: the argument is 0 for
// the machine as it is, 1 for busy loops on half of the process's cores
// meanwhile, 2 for busy loops on all of them. Counters: isci (the mean of
// what the run chose), secilen_orani and tek_orani (each ÷ the bare parse),
// secilen_tek (chosen ÷ one; target at most 1.0: more workers must never be
// slower than one), yuk_1dk (the load average when it ended) and cekirdek
// (the allowed cores).
// Run it pinned, e.g. `taskset -c 0-3 motor_bench --benchmark_filter=Secilen`.
void BM_IadeCalismasi_SecilenIsci(benchmark::State& state) {
  const std::size_t izinli = motor::izinli_cekirdekler().size();
  const std::size_t mesgul = state.range(0) == 2 ? izinli : state.range(0) ? (izinli + 1) / 2 : 0;
  yalin_ayristir();  // warms the page cache
  auto* secilen = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (secilen == MAP_FAILED) {
    state.SkipWithError("mmap");
    return;
  }
  secilen->store(0);
  double yalin_sn = 0, tek_sn = 0, secilen_sn = 0;
  {
    MesgulDonguler yuk(mesgul);
    for (auto _ : state) {
      const tezgah::Olcum y = tezgah::cocukta_olc(yalin_ayristir);
      const tezgah::Olcum t = tezgah::cocukta_olc([] {
        ::setenv("ORVANTA_ISCI", "1", 1);
        return iade_calistir();
      });
      const tezgah::Olcum c = tezgah::cocukta_olc([secilen] {
        ::unsetenv("ORVANTA_ISCI");
        secilen->fetch_add(static_cast<int>(motor::isci_sayisi()));
        return iade_calistir();
      });
      if (y.saniye < 0 || t.saniye < 0 || c.saniye < 0) {
        state.SkipWithError("çalışma başarısız");
        break;
      }
      yalin_sn += y.saniye;
      tek_sn += t.saniye;
      secilen_sn += c.saniye;
      state.SetIterationTime(c.saniye);
    }
  }
  double yuk_1dk = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &yuk_1dk) != 1) yuk_1dk = 0;
    std::fclose(f);
  }
  state.counters["isci"] = secilen->load() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["mesgul_dongu"] = static_cast<double>(mesgul);
  state.counters["cekirdek"] = static_cast<double>(izinli);
  state.counters["secilen_orani"] = secilen_sn / yalin_sn;
  state.counters["tek_orani"] = tek_sn / yalin_sn;
  state.counters["secilen_tek"] = secilen_sn / tek_sn;
  state.counters["yuk_1dk"] = yuk_1dk;
  ::munmap(secilen, sizeof(std::atomic<int>));
}
BENCHMARK(BM_IadeCalismasi_SecilenIsci)
    ->ArgName("yuklu")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
