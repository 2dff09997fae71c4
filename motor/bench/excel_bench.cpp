// The two .xlsx files of a busy month's refund run: 38,000 purchase
// invoices in the incurred-VAT list and as many rows in the reconciliation
// report. The anchor of each is deflating the XML of the finished workbook at
// zlib's default level, as its zip does: the part of the work no writer of
// the format avoids. Counters: yazim_sn, sikistirma_sn, sikistirma_orani
// (writing ÷ deflating). Target: the two together under 0.5 s.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "excel.hpp"

namespace {

using Saat = std::chrono::steady_clock;

// Seconds zlib takes to deflate every part of the workbook once.
double sikistirma_sn(const std::filesystem::path& yol) {
  int hata = 0;
  zip_t* z = zip_open(yol.c_str(), ZIP_RDONLY, &hata);
  if (!z) return -1;
  std::vector<std::string> parcalar;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (!f || zip_stat_index(z, i, 0, &st) != 0) return -1;
    std::string v(st.size, '\0');
    if (zip_fread(f, v.data(), v.size()) != static_cast<zip_int64_t>(v.size())) return -1;
    zip_fclose(f);
    parcalar.push_back(std::move(v));
  }
  zip_discard(z);
  const auto bas = Saat::now();
  for (const std::string& v : parcalar) {
    std::vector<Bytef> cikti(compressBound(v.size()));
    uLongf n = cikti.size();
    compress2(cikti.data(), &n, reinterpret_cast<const Bytef*>(v.data()), v.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(cikti.data());
  }
  return std::chrono::duration<double>(Saat::now() - bas).count();
}

// Times `yaz` per iteration and sets the counters against the deflate anchor.
template <class Yaz>
void yazimi_olc(benchmark::State& state, const std::filesystem::path& yol, Yaz yaz) {
  double yazim = 0;
  for (auto _ : state) {
    const auto bas = Saat::now();
    auto d = yaz();
    const double sn = std::chrono::duration<double>(Saat::now() - bas).count();
    if (!d) {
      state.SkipWithError(d.hata().c_str());
      return;
    }
    yazim += sn;
    state.SetIterationTime(sn);
  }
  const double adet = static_cast<double>(state.iterations());
  double sikistirma = 0;
  for (int i = 0; i < 3; ++i) sikistirma += sikistirma_sn(yol) / 3;
  std::filesystem::remove(yol);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["yazim_sn"] = yazim / adet;
  state.counters["sikistirma_sn"] = sikistirma;
  state.counters["sikistirma_orani"] = yazim / adet / sikistirma;
}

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
  yazimi_olc(state, yol, [&] { return motor::yuklenilen_kdv_listesi_yaz(faturalar, yol); });
}
BENCHMARK(BM_YuklenilenKdvListesi)->Arg(38000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MutabakatRaporu(benchmark::State& state) {
  motor::MutabakatSonucu m;
  m.yil = "2025";
  m.ay = "03";
  using motor::MutabakatDurumu;
  static constexpr MutabakatDurumu kDurumlar[] = {MutabakatDurumu::TamEslesti, MutabakatDurumu::TutarFarki,
                                                  MutabakatDurumu::DefterdeYok, MutabakatDurumu::XmlYok};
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
    r.durum_etiketi = motor::durum_kodu(r.durum);
    r.aciklama = " | yevmiye " + std::to_string(i);
    r.yevmiye_no = std::to_string(i);
    r.hesap_kodu = "191.01";
    r.yok_sayildi = i % 50 == 0;
  }
  const auto yol = std::filesystem::temp_directory_path() / "orvanta_bench_mutabakat.xlsx";
  yazimi_olc(state, yol, [&] { return motor::mutabakat_raporu_yaz(m, yol); });
}
BENCHMARK(BM_MutabakatRaporu)->Arg(38000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
