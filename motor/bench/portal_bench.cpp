// Import of a 100,000-row portal export, as .xlsx and as CSV, into a status
// store saved to disk (targets on one core: over 30,000 rows/s for .xlsx,
// over 100,000 rows/s for CSV). Reported as items_per_second = rows/s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <xlsxwriter.h>

#include "fatura_durum.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kSatir = 100'000;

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

const fs::path& klasor() {
  static const fs::path k = [] {
    std::string t = (fs::temp_directory_path() / "portal_bench_XXXXXX").string();
    fs::path p = mkdtemp(t.data());
    {
      std::ofstream f(p / "disa_aktarim.csv", std::ios::binary);
      f << "e-Arşiv Portalı\r\nSıra;Fatura No;ETTN;Alıcı Ünvanı;Tutar;Durum\r\n";
      for (int i = 0; i < kSatir; ++i) {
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
    for (int i = 0; i < kSatir; ++i) {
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
    return p;
  }();
  return k;
}

void aktar(benchmark::State& st, const char* ad) {
  const fs::path dosya = klasor() / ad;
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove(klasor() / "fatura_durumlari.json");
    motor::FaturaDurumlari depo = motor::fatura_durumlari_yukle(klasor() / "fatura_durumlari.json");
    st.ResumeTiming();
    auto s = motor::portal_ice_aktar(depo, dosya);
    if (!s || s->okunan != kSatir) st.SkipWithError("aktarım başarısız");
    benchmark::DoNotOptimize(depo.kayitlar.data());
  }
  st.SetItemsProcessed(st.iterations() * kSatir);
}

void BM_PortalAktarimXlsx(benchmark::State& st) { aktar(st, "disa_aktarim.xlsx"); }
void BM_PortalAktarimCsv(benchmark::State& st) { aktar(st, "disa_aktarim.csv"); }
BENCHMARK(BM_PortalAktarimXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PortalAktarimCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
