// Building and writing a refund list as .xls: a 10,000-row sheet and the
// 60,000-row, 15-column list (target: under 1 s of CPU, under 200 MB peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "xls.hpp"

namespace {

using motor::HucreDegeri;

// Columns as in the deductible-VAT list: texts, a date, amounts, a period.
void liste_yaz(uint32_t satir_sayisi, const std::string& yol) {
  motor::XlsKitabi k = motor::xls_kitabi_olustur("Liste");
  motor::HucreBicimi metin;
  metin.sayi_bicimi = "@";
  metin.sol_kenarlik = metin.sag_kenarlik = metin.ust_kenarlik = metin.alt_kenarlik = 1;
  // The copies are taken after the borders are set, so all three inherit them and differ only in
  // number format.
  motor::HucreBicimi tutar = metin, tarih = metin, tamsayi = metin;
  tutar.sayi_bicimi = "#,##0.00";
  tarih.sayi_bicimi = "DD.MM.YYYY";
  tamsayi.sayi_bicimi = "0";
  // Each format is registered once, before the rows, and the loop passes only the returned value
  // with each cell.
  const auto sm = motor::bicim_ekle(k, metin), st = motor::bicim_ekle(k, tutar),
             sd = motor::bicim_ekle(k, tarih), si = motor::bicim_ekle(k, tamsayi);
  for (uint32_t c = 1; c <= 15; ++c) (void)motor::sutun_genisligi_ata(k, c, 3000);
  // Amounts are built from decimal hundredths, without binary rounding: i = 205 gives matrah 1205
  // + 5 × 0.01 = 1205.05 and kdv 205 + 11 × 0.01 = 205.11.
  const motor::Ondalik kurus = *motor::Ondalik::oku("0.01");
  for (uint32_t i = 0; i < satir_sayisi; ++i) {
    // Rows and columns count from 0 here, while formulas name them as the sheet does: index 4 is
    // sheet row 5, and column index 1 is B, so column A stays empty.
    const uint32_t r = 4 + i;
    const motor::Ondalik matrah = motor::Ondalik::tam(1000 + i) + kurus * motor::Ondalik::tam(i % 100);
    const motor::Ondalik kdv = motor::Ondalik::tam(200 + i % 50) + kurus * motor::Ondalik::tam(i % 97);
    (void)motor::hucre_yaz(k, r, 1, HucreDegeri::sayi(i + 1), si);
    (void)motor::hucre_yaz(k, r, 2, HucreDegeri::tarih(2025, 3, 1 + i % 28), sd);
    (void)motor::hucre_yaz(k, r, 3, HucreDegeri::metin("ABC"), sm);
    (void)motor::hucre_yaz(k, r, 4, HucreDegeri::metin("2025" + std::to_string(100000000 + i)), sm);
    (void)motor::hucre_yaz(k, r, 5, HucreDegeri::metin("Tedarikçi Şirketi " + std::to_string(i % 500)), sm);
    (void)motor::hucre_yaz(k, r, 6, HucreDegeri::metin(std::to_string(1000000000 + i % 500)), sm);
    (void)motor::hucre_yaz(k, r, 7, HucreDegeri::metin("Mal ve hizmet açıklaması"), sm);
    (void)motor::hucre_yaz(k, r, 8, HucreDegeri::metin("1 ADET"), sm);
    (void)motor::hucre_yaz(k, r, 9, HucreDegeri::tutar(matrah), st);
    (void)motor::hucre_yaz(k, r, 10, HucreDegeri::tutar(kdv), st);
    (void)motor::hucre_yaz(k, r, 11, HucreDegeri::metin(""), st);
    (void)motor::hucre_yaz(k, r, 12, HucreDegeri::metin(""), st);
    (void)motor::hucre_yaz(k, r, 13, HucreDegeri::tutar(kdv), st);
    (void)motor::hucre_yaz(k, r, 14, HucreDegeri::metin("601"), sm);
    (void)motor::hucre_yaz(k, r, 15, HucreDegeri::sayi(202503), si);
  }
  // The last data row as a formula names it. 10,000 rows take indexes 4 to 10003, sheet rows 5 to
  // 10004; the totals go to index 10004, sheet row 10005, just below the range they sum.
  const std::string son = std::to_string(satir_sayisi + 4);
  for (const char* c : {"J", "K", "L", "M", "N"}) {
    // The letter gives the cell's index too: 'J' - 'A' = 9, the matrah column.
    const uint32_t sutun = static_cast<uint32_t>(c[0] - 'A');
    (void)motor::hucre_yaz(k, satir_sayisi + 4, sutun,
                           HucreDegeri::formul(std::string("SUM(") + c + "5:" + c + son + ")"), st);
  }
  if (auto d = motor::xls_dosyasi_yaz(k, yol); !d) std::fprintf(stderr, "%s\n", d.hata().c_str());
}

void BM_XlsListe(benchmark::State& state) {
  // The process id keeps two simultaneous runs from writing the same file.
  const std::string yol =
      (std::filesystem::temp_directory_path() / ("xls_bench_" + std::to_string(::getpid()) + ".xls")).string();
  for (auto _ : state) liste_yaz(static_cast<uint32_t>(state.range(0)), yol);
  state.counters["bayt"] = static_cast<double>(std::filesystem::file_size(yol));
  std::filesystem::remove(yol);
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  // Linux reports ru_maxrss in KiB. It is the peak since the process started, so benchmarks run
  // earlier in it count too.
  state.counters["tepe_MB"] = static_cast<double>(r.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XlsListe)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
