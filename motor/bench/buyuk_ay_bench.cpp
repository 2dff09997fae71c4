// A generated month of 70,000 purchase invoices (more than the 65,531 rows
// the .xls deductible-VAT list holds) with a few withheld sales, run once:
// the refund run itself still ends with the list's row cap; its figures
// without files give the 70,000 rows, which the counter-examination plans;
// the refund request table keeps the month's refund, group and claim, with
// the list's message in the claim's note and the report, and writes the
// withheld-sales list and the workbook. Each part is timed, and the reading
// of the month's XML by pugixml alone is the anchor.
//
// ORVANTA_BENCH_BUYUK_AY sets the number of purchases (default 70000; below
// 65,532 the cap is not reached and the checks say so).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fatura_uret.hpp"
#include "hazir_klasor.hpp"
#include "iade_talep_tablosu.hpp"
#include "karsit_inceleme.hpp"
#include "yalin_ayristir.hpp"

namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

int alis_sayisi() {
  const char* e = std::getenv("ORVANTA_BENCH_BUYUK_AY");
  const int n = e ? std::atoi(e) : 70000;
  return n > 0 ? n : 70000;
}
constexpr int kSatis = 24;

// Made once per size under the temporary folder and kept for later runs.
fs::path ay_klasoru() {
  static const fs::path kok = tezgah::hazir_klasor("orvanta-bench-buyuk-ay-" + std::to_string(alis_sayisi()), [](const fs::path& k) {
    fs::create_directories(k / "alis");
    fs::create_directories(k / "satis");
    char tarih[16], dosya[32];
    for (int i = 1; i <= alis_sayisi(); ++i) {
      std::snprintf(tarih, sizeof tarih, "2025-03-%02d", 1 + i % 28);
      std::snprintf(dosya, sizeof dosya, "a%06d.xml", i);
      std::ofstream(k / "alis" / dosya, std::ios::binary) << tezgah::fatura_xml(i, false, tarih, false);
    }
    for (int i = 1; i <= kSatis; ++i) {
      std::snprintf(tarih, sizeof tarih, "2025-03-%02d", 1 + i % 28);
      std::snprintf(dosya, sizeof dosya, "s%06d.xml", i);
      std::ofstream(k / "satis" / dosya, std::ios::binary) << tezgah::fatura_xml(i, true, tarih, true);
    }
  });
  return kok;
}

motor::IadeGirdisi girdi() {
  motor::IadeGirdisi g;
  g.yil = "2025";
  g.ay = "03";
  g.vkn = tezgah::kFirmaVkn;
  g.unvan = "Firmamız Ltd. Şti.";
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = ay_klasoru() / "alis";
  g.satis_dir = ay_klasoru() / "satis";
  static const fs::path cikti = tezgah::surec_klasoru(ay_klasoru(), "cikti");
  g.cikti_klasoru = cikti;
  g.edefter_kurali = false;  // no ledger here: every purchase stays in the list
  return g;
}

double saniye(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

std::string ilk_hata;
void hata_kaydet(const std::string& m) {
  if (ilk_hata.empty()) ilk_hata = m;
  std::fprintf(stderr, "HATA: %s\n", m.c_str());
}

void BM_BuyukAy_ListeSiniri(benchmark::State& state) {
  const int n = alis_sayisi();
  std::vector<fs::path> xmller;
  for (const auto& e : fs::directory_iterator(ay_klasoru() / "alis")) xmller.push_back(e.path());
  const std::string sinir_metni = "İndirilecek KDV listesi .xls biçiminde en fazla 65.531 fatura satırı alabilir; bu dönemde " +
                                  std::to_string(n / 1000) + "." + std::string(3 - std::to_string(n % 1000).size(), '0') +
                                  std::to_string(n % 1000) + " satır var.";
  for (auto _ : state) {
    ilk_hata.clear();
    auto bas = Saat::now();
    tezgah::yalin_ayristir(xmller);
    state.counters["yalin_sn"] = saniye(bas);

    // The refund run on its own: the list's cap stays its error.
    fs::remove_all(girdi().cikti_klasoru);
    bas = Saat::now();
    auto calisma = motor::iade_pipeline_calistir(girdi(), nullptr, nullptr, [](const std::string&) {});
    state.counters["iade_calistir_sn"] = saniye(bas);
    if (calisma) hata_kaydet("iade çalışması sınırda durmadı");
    else if (calisma.hata().find(sinir_metni) == std::string::npos) hata_kaydet("iade çalışması: " + calisma.hata());

    // The figures without files, and the counter-examination on them.
    bas = Saat::now();
    auto hesap = motor::iade_hesapla(girdi(), nullptr, nullptr, [](const std::string&) {});
    state.counters["iade_hesapla_sn"] = saniye(bas);
    if (!hesap) {
      hata_kaydet("hesap: " + hesap.hata());
    } else {
      if (hesap->ind_satirlar.size() != static_cast<size_t>(n)) hata_kaydet("indirilecek satır sayısı");
      bas = Saat::now();
      const auto plan = motor::karsit_inceleme_plani(hesap->ind_satirlar, 2025, 3, {}, true);
      state.counters["karsit_sn"] = saniye(bas);
      if (plan.firmalar.empty() || !(plan.toplam_indirilen > motor::Ondalik())) hata_kaydet("karşıt inceleme boş");
    }

    // The table keeps March's refund, group and claim, with the message.
    fs::remove_all(girdi().cikti_klasoru);
    bas = Saat::now();
    auto tablo = motor::iade_talep_tablosu_hesapla(girdi(), 2, nullptr, [](const std::string&) {});
    state.counters["tablo_sn"] = saniye(bas);
    if (!tablo) {
      hata_kaydet("tablo: " + tablo.hata());
    } else {
      const motor::IadeTablosuSatiri& mart = tablo->satirlar.at(2);
      if (!(mart.iade_hesap > motor::Ondalik())) hata_kaydet("Mart'ın iadesi yok");
      if (tablo->talepler.size() != 1 || tablo->talepler[0].ad != "Donem_202503") hata_kaydet("Mart'ın talebi yok");
      else if (tablo->talepler[0].not_metni.find(sinir_metni) == std::string::npos) hata_kaydet("talep notu");
      if (tablo->gruplar.empty()) hata_kaydet("grup yok");
      if (tablo->metin.empty() || tablo->metin.back() != "Donem_202503: " + sinir_metni) hata_kaydet("rapor satırı");
      const fs::path satis = tablo->klasor / "Donem_202503" / "3_Tevkifatli_Satis_Donem_202503.xls";
      const fs::path liste = tablo->klasor / "Donem_202503" / "1_Indirilecek_KDV_Donem_202503.xls";
      if (tablo->dosyalar.size() != 2 || tablo->dosyalar[1] != satis || !fs::exists(satis) ||
          !fs::exists(tablo->dosyalar[0]) || fs::exists(liste))
        hata_kaydet("tablonun dosyaları");
    }
    fs::remove_all(girdi().cikti_klasoru);
    if (!ilk_hata.empty()) {
      state.SkipWithError(ilk_hata.c_str());
      return;
    }
  }
  state.counters["alis"] = n;
}
BENCHMARK(BM_BuyukAy_ListeSiniri)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
