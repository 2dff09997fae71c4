// The two .xlsx files of a busy month's refund run: thousands of purchase
// invoices in the incurred-VAT list and as many rows in the reconciliation
// report, each workbook built in memory and saved once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "excel.hpp"

namespace {

void BM_YuklenilenKdvListesi(benchmark::State& state) {
  std::vector<motor::Fatura> faturalar(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < faturalar.size(); ++i) {
    auto& f = faturalar[i];
    f.tarih_gib = "05.03.2025";
    f.seri = "ABC";
    f.sira_no = std::to_string(2025000000000 + i);
    f.karsi_unvan = "Tedarikçi " + std::to_string(i % 300) + "  Ticaret\nLtd. Şti.";
    f.karsi_vkn = std::to_string(1000000000 + i % 300);
    f.aciklama_ozet = "Hammadde alımı";
    f.miktar_ozet = "10 Adet";
    f.matrah = *motor::Ondalik::oku("1234.56");
    f.toplam_kdv = *motor::Ondalik::oku("246.91");
    f.yuklenilen_kdv = f.toplam_kdv;
  }
  const auto yol = std::filesystem::temp_directory_path() / "orvanta_bench_yuklenilen.xlsx";
  for (auto _ : state) {
    auto d = motor::yuklenilen_kdv_listesi_yaz(faturalar, yol);
    if (!d) state.SkipWithError(d.hata().c_str());
  }
  std::filesystem::remove(yol);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_YuklenilenKdvListesi)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MutabakatRaporu(benchmark::State& state) {
  motor::MutabakatSonucu m;
  m.yil = "2025";
  m.ay = "03";
  static const char* kDurumlar[] = {"TAM_ESLESTI", "TUTAR_FARKI", "DEFTERDE_YOK", "XML_YOK"};
  m.satirlar.resize(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < m.satirlar.size(); ++i) {
    auto& r = m.satirlar[i];
    r.fatura_no = "ABC" + std::to_string(2025000000000 + i);
    r.fatura_tarihi = "05.03.2025";
    r.cari_unvan = "Tedarikçi " + std::to_string(i % 300) + " Ticaret Ltd. Şti.";
    r.cari_vkn = std::to_string(1000000000 + i % 300);
    r.xml_matrah = *motor::Ondalik::oku("1234.56");
    r.xml_kdv = *motor::Ondalik::oku("246.91");
    r.defter_kdv = *motor::Ondalik::oku("246.90");
    r.fark = *motor::Ondalik::oku("0.01");
    r.durum = kDurumlar[i % 4];
    r.durum_etiketi = r.durum;
    r.aciklama = " | yevmiye " + std::to_string(i);
    r.yevmiye_no = std::to_string(i);
    r.hesap_kodu = "191.01";
    r.yok_sayildi = i % 50 == 0;
  }
  const auto yol = std::filesystem::temp_directory_path() / "orvanta_bench_mutabakat.xlsx";
  for (auto _ : state) {
    auto d = motor::mutabakat_raporu_yaz(m, yol);
    if (!d) state.SkipWithError(d.hata().c_str());
  }
  std::filesystem::remove(yol);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MutabakatRaporu)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
