// Import of a portal export, as .xlsx and as CSV, into a status store saved
// to disk, at 25,000 and 100,000 rows, against Python reading the same file
// (the csv module, openpyxl's read-only mode for the workbook) and writing
// the same records as a JSON store, in the same run. Each side runs as a
// process started afresh, so each peak is its own; the times are the
// processes' whole lives, the interpreter's start too. Counters: python_sn,
// aktarim_sn, hiz_kati (Python ÷ import; CSV target 3 at least), the two
// peaks in MB and tepe_orani (import ÷ Python; .xlsx target 1.5 at most).
// A .xlsx run's Python side takes some 15 s at 100,000 rows; CSV runs thrice.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <xlsxwriter.h>

#include "cocukta_olc.hpp"  // tezgah::Olcum
#include "fatura_durum.hpp"
#include "hazir_klasor.hpp"

namespace {

namespace fs = std::filesystem;

const char* const kDurumlar[] = {"Onaylandı", "İptal Edildi", "Reddedildi", "Gönderildi", "İtiraz Edildi"};

struct Satir {
  std::string sira, no, ettn, unvan, tutar, durum;
};

Satir satir(int i) {
  char ettn[40];
  std::snprintf(ettn, sizeof ettn, "%08x-1d2e-4f50-8a9b-%012x", i * 2654435761u, i);
  return {std::to_string(i + 1),
          "ABC2025" + std::string(9 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1),
          ettn,
          "Tedarikçi Şirketi " + std::to_string(i % 500) + " A.Ş.",
          std::to_string(1000 + i % 977) + "," + std::to_string(10 + i % 90),
          kDurumlar[i % 5]};
}

fs::path klasor(int adet) {
  return tezgah::hazir_klasor("orvanta-bench-portal-" + std::to_string(adet), [adet](const fs::path& p) {
    {
      std::ofstream f(p / "disa_aktarim.csv", std::ios::binary);
      f << "e-Arşiv Portalı\r\nSıra;Fatura No;ETTN;Alıcı Ünvanı;Tutar;Durum\r\n";
      for (int i = 0; i < adet; ++i) {
        const Satir s = satir(i);
        f << s.sira << ';' << s.no << ';' << s.ettn << ';' << s.unvan << ';' << s.tutar << ';' << s.durum << "\r\n";
      }
    }
    const std::string x = (p / "disa_aktarim.xlsx").string();
    lxw_workbook* wb = workbook_new(x.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Belgeler");
    const char* baslik[] = {"Sıra", "Fatura No", "ETTN", "Alıcı Ünvanı", "Tutar", "Durum"};
    worksheet_write_string(ws, 0, 0, "e-Arşiv Portalı", nullptr);
    for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 1, c, baslik[c], nullptr);
    for (int i = 0; i < adet; ++i) {
      const Satir s = satir(i);
      const lxw_row_t r = static_cast<lxw_row_t>(i + 2);
      worksheet_write_number(ws, r, 0, i + 1, nullptr);
      worksheet_write_string(ws, r, 1, s.no.c_str(), nullptr);
      worksheet_write_string(ws, r, 2, s.ettn.c_str(), nullptr);
      worksheet_write_string(ws, r, 3, s.unvan.c_str(), nullptr);
      worksheet_write_number(ws, r, 4, 1000.5 + i % 977, nullptr);
      worksheet_write_string(ws, r, 5, s.durum.c_str(), nullptr);
    }
    workbook_close(wb);
  });
}

// A command's seconds, and the peak resident size it writes into `rapor` (in
// KiB). A process forked from the benchmark would count the benchmark's own
// pages in its peak, even after an exec: the shell forks the command from
// itself, a small process, so the command's peak is its own.
tezgah::Olcum komutu_olc(const std::string& komut, const fs::path& rapor) {
  using Saat = std::chrono::steady_clock;
  fs::remove(rapor);
  const std::string kabuk = komut + " >/dev/null; exit $?";
  const auto bas = Saat::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", kabuk.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int durum = 0;
  ::waitpid(pid, &durum, 0);
  tezgah::Olcum o;
  double kib = 0;
  std::ifstream f(rapor);
  if (WIFEXITED(durum) && WEXITSTATUS(durum) == 0 && (f >> kib))
    o.saniye = std::chrono::duration<double>(Saat::now() - bas).count();
  o.tepe_bayt = kib * 1024.0;
  return o;
}

std::string tirnakla(const std::string& s) { return "'" + s + "'"; }

// The import's side runs as motor_bench again with these variables set: it
// then registers only this benchmark, which imports the file once.
const char* const kDosyaDegiskeni = "ORVANTA_PORTAL_DOSYA";
const char* const kDepoDegiskeni = "ORVANTA_PORTAL_DEPO";
const char* const kRaporDegiskeni = "ORVANTA_PORTAL_RAPOR";

void BM_PortalAktarimTekSurec(benchmark::State& st) {
  for (auto _ : st) {
    motor::FaturaDurumlari depo = motor::fatura_durumlari_yukle(std::getenv(kDepoDegiskeni));
    auto s = motor::portal_ice_aktar(depo, std::getenv(kDosyaDegiskeni));
    if (!s) std::exit(1);
  }
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::ofstream(std::getenv(kRaporDegiskeni)) << ru.ru_maxrss << "\n";
}
const bool kTekSurec = std::getenv(kRaporDegiskeni) != nullptr &&
                       benchmark::RegisterBenchmark("BM_PortalAktarimTekSurec", BM_PortalAktarimTekSurec)->Iterations(1);

void aktar(benchmark::State& st, const char* ad) {
  const int adet = static_cast<int>(st.range(0));
  const fs::path dosya = klasor(adet) / ad;
  const fs::path calisma = tezgah::surec_klasoru(klasor(adet), "calisma");
  fs::create_directories(calisma);
  const fs::path depo_yolu = calisma / "fatura_durumlari.json", rapor = calisma / "rapor";
  const std::string capa = "/usr/bin/python3 " + tirnakla(tezgah::kaynak_yolu("bench/portal_capa.py").string()) + " " +
                           tirnakla(dosya.string()) + " " + tirnakla((calisma / "python.json").string()) + " " +
                           tirnakla(rapor.string());
  const std::string aktarim = std::string(kDosyaDegiskeni) + "=" + tirnakla(dosya.string()) + " " + kDepoDegiskeni +
                              "=" + tirnakla(depo_yolu.string()) + " " + kRaporDegiskeni + "=" +
                              tirnakla(rapor.string()) + " " + tirnakla(fs::read_symlink("/proc/self/exe").string()) +
                              " --benchmark_filter=BM_PortalAktarimTekSurec";
  double python_sn = 0, aktarim_sn = 0, python_tepe = 0, aktarim_tepe = 0;
  double python_en_iyi = 1e300, aktarim_en_iyi = 1e300;
  for (auto _ : st) {
    const tezgah::Olcum p = komutu_olc(capa, rapor);
    fs::remove(depo_yolu);
    const tezgah::Olcum a = komutu_olc(aktarim, rapor);
    if (p.saniye < 0 || a.saniye < 0) {
      st.SkipWithError("aktarım ya da Python çapası başarısız");
      break;
    }
    st.SetIterationTime(a.saniye);
    python_sn += p.saniye;
    aktarim_sn += a.saniye;
    python_en_iyi = std::min(python_en_iyi, p.saniye);
    aktarim_en_iyi = std::min(aktarim_en_iyi, a.saniye);
    python_tepe = std::max(python_tepe, p.tepe_bayt);
    aktarim_tepe = std::max(aktarim_tepe, a.tepe_bayt);
  }
  fs::remove_all(calisma);
  const double n = static_cast<double>(st.iterations());
  st.SetItemsProcessed(st.iterations() * adet);
  st.SetComplexityN(adet);
  st.counters["python_sn"] = python_sn / n;
  st.counters["aktarim_sn"] = aktarim_sn / n;
  st.counters["hiz_kati"] = python_sn / aktarim_sn;
  // The best of each side: a busy machine only ever adds time.
  st.counters["en_iyi_hiz_kati"] = python_en_iyi / aktarim_en_iyi;
  st.counters["python_tepe_MB"] = python_tepe / 1e6;
  st.counters["aktarim_tepe_MB"] = aktarim_tepe / 1e6;
  st.counters["tepe_orani"] = aktarim_tepe / python_tepe;
}

void BM_PortalAktarimXlsx(benchmark::State& st) { aktar(st, "disa_aktarim.xlsx"); }
void BM_PortalAktarimCsv(benchmark::State& st) { aktar(st, "disa_aktarim.csv"); }
BENCHMARK(BM_PortalAktarimXlsx)->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);
BENCHMARK(BM_PortalAktarimCsv)->Arg(25'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);

}  // namespace
