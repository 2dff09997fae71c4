// A declaration check of a generated year (20,000 purchase and 10,000 sales
// invoices over twelve months, a 20 MB journal a month, a KDV-1 and a KDV-2
// PDF a month), against pugixml alone parsing the same XML bytes: the check
// should take at most three times the bare parse. Each side runs in a child
// process of its own. The child of the check also tells how many invoice
// files the checks parsed into a view; each file is parsed once by the folder
// scans and at most once more through the run's view cache.
//
// ORVANTA_BENCH_KONTROL_OLCEK scales the year (0.1: a tenth) for a quick run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/beyanname_pdf.hpp"
#include "beyanname_kontrol.hpp"
#include "cocukta_olc.hpp"
#include "fatura_uret.hpp"
#include "yalin_ayristir.hpp"

namespace {

namespace fs = std::filesystem;

double olcek() {
  const char* e = std::getenv("ORVANTA_BENCH_KONTROL_OLCEK");
  const double o = e ? std::atof(e) : 1.0;
  return o > 0 ? o : 1.0;
}
int alis_sayisi() { return std::max(12, static_cast<int>(20000 * olcek())); }
int satis_sayisi() { return std::max(12, static_cast<int>(10000 * olcek())); }
// About 1.3 KB a journal line: 20 MB a month.
int defter_satiri() { return std::max(3, static_cast<int>(15400 * olcek())); }

const char* kAylar[] = {"", "Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül",
                        "Ekim", "Kasım", "Aralık"};

// Filed on the 20th of the month after, in time.
std::string onay(int ay) {
  char s[48];
  std::snprintf(s, sizeof s, "Onay Zamanı :\t20.%02d.%d - 10:00:00", ay % 12 + 1, ay == 12 ? 2026 : 2025);
  return s;
}

std::vector<std::string> kdv1(int ay) {
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ",
          "(Gerçek Usulde Vergilendirilen Mükellefler İçin)",
          "Kodu\t1015A",
          std::string("Yıl\tAy\t2025\t") + kAylar[ay],
          "Vergi Dairesi\tKAVAKLIDERE",
          onay(ay),
          "TEVKİFAT UYGULANMAYAN İŞLEMLER",
          "20\t200.000,00|1.000.000,00",
          "KISMİ TEVKİFAT UYGULANAN İŞLEMLER",
          "500.000,00\t7/10\t30.000,00|20\tBakım onarım hizmetleri\t[KDVGUT-(I/C-2.1.3.2.3)]",
          "Matrah Toplamı\t1.500.000,00",
          "Toplam Katma Değer Vergisi\t230.000,00\t230.000,00\t0,00",
          "Önceki Dönemden Devreden İndirilecek KDV\t0,00",
          "Yurtiçi Alımlara İlişkin KDV\t150.000,00",
          "İndirimler Toplamı\t150.000,00",
          "Tecil Edilecek Katma Değer Vergisi\t0,00",
          "Ödenmesi Gereken Katma Değer Vergisi\t80.000,00",
          "Bu Dönemde Ödenmesi Gereken Katma Değer Vergisi\t80.000,00"};
}

std::vector<std::string> kdv2(int ay) {
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ",
          "(Vergi Sorumluları İçin)",
          "Kodu\t1015B",
          std::string("Yıl\tAy\t2025\t") + kAylar[ay],
          "Vergi Dairesi\tKAVAKLIDERE",
          onay(ay),
          "100.000,00\t20\t7/10\t14.000,00\tBakım onarım hizmetleri\t[KDVGUT-(I/C-2.1.3.2.3)]",
          "Genel TOPLAM\t100.000,00\t14.000,00"};
}

struct Yil {
  fs::path kok;
  std::vector<fs::path> xml_dosyalari;  // every invoice and journal
  std::size_t fatura_adet = 0;
};

// Made once per scale under the temporary folder and kept for later runs.
const Yil& yil() {
  static const Yil y = [] {
    Yil y;
    char ad[96];
    std::snprintf(ad, sizeof ad, "orvanta-bench-kontrol-%d-%d-%d", alis_sayisi(), satis_sayisi(), defter_satiri());
    y.kok = fs::temp_directory_path() / ad;
    const fs::path hazir = y.kok / "hazir";
    if (!fs::exists(hazir)) {
      fs::remove_all(y.kok);
      for (const char* k : {"alis", "satis", "edefter", "kdv1", "kdv2"}) fs::create_directories(y.kok / k);
      char tarih[16];
      for (int i = 1; i <= alis_sayisi(); ++i) {
        std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(ad, sizeof ad, "a%06d.xml", i);
        std::ofstream(y.kok / "alis" / ad, std::ios::binary) << tezgah::fatura_xml(i, false, tarih, i % 10 == 0);
      }
      for (int i = 1; i <= satis_sayisi(); ++i) {
        std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(ad, sizeof ad, "s%06d.xml", i);
        std::ofstream(y.kok / "satis" / ad, std::ios::binary) << tezgah::fatura_xml(i, true, tarih, i % 2 == 0);
      }
      // One journal written, copied to every month.
      const fs::path ilk = y.kok / "yevmiye.xml";
      const fs::path uretici = fs::path(__FILE__).parent_path() / "yevmiye_uret.py";
      const std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" + ilk.string() + "' " +
                                std::to_string(defter_satiri()) + " >/dev/null";
      if (std::system(komut.c_str()) != 0) {
        std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
        std::exit(1);
      }
      for (int ay = 1; ay <= 12; ++ay) {
        char klasor[8], dosya[48];
        std::snprintf(klasor, sizeof klasor, "%02d", ay);
        std::snprintf(dosya, sizeof dosya, "firma-2025%02d-Y-000001.xml", ay);
        fs::create_directories(y.kok / "edefter" / klasor);
        fs::copy_file(ilk, y.kok / "edefter" / klasor / dosya);
        std::snprintf(dosya, sizeof dosya, "kdv1_2025_%02d.pdf", ay);
        fs::rename(beyanname_pdf::form_pdf({kdv1(ay)}), y.kok / "kdv1" / dosya);
        std::snprintf(dosya, sizeof dosya, "kdv2_2025_%02d.pdf", ay);
        fs::rename(beyanname_pdf::form_pdf({kdv2(ay)}), y.kok / "kdv2" / dosya);
      }
      fs::remove(ilk);
      std::ofstream(hazir) << "1";
    }
    for (const char* k : {"alis", "satis"})
      for (const auto& e : fs::directory_iterator(y.kok / k)) y.xml_dosyalari.push_back(e.path());
    y.fatura_adet = y.xml_dosyalari.size();
    for (const auto& e : fs::recursive_directory_iterator(y.kok / "edefter"))
      if (e.is_regular_file()) y.xml_dosyalari.push_back(e.path());
    std::sort(y.xml_dosyalari.begin(), y.xml_dosyalari.end());
    return y;
  }();
  return y;
}

motor::KontrolGirdisi girdi() {
  const Yil& y = yil();
  motor::KontrolGirdisi g;
  g.vkn = tezgah::kFirmaVkn;
  g.alis_dir = y.kok / "alis";
  g.satis_dir = y.kok / "satis";
  g.edefter_dir = y.kok / "edefter";
  g.pdf_dir = y.kok / "kdv2";
  g.kdv1_dir = y.kok / "kdv1";
  g.yil = 2025;
  g.hesap_tarihi = motor::Tarih{std::chrono::year{2026}, std::chrono::month{1}, std::chrono::day{31}};
  return g;
}

bool yalin_ayristir() { return tezgah::yalin_ayristir(yil().xml_dosyalari); }

bool kontrol_et() {
  motor::FaturaGorunumOnbellegi onbellek;
  auto s = motor::beyanname_kontrol_et(girdi(), [](const std::string&) {}, onbellek);
  if (!s) {
    std::fprintf(stderr, "%s\n", s.hata().c_str());
    return false;
  }
  std::size_t bulgu = 0;
  for (const auto& [donem, d] : s->donemler) bulgu += d.bulgular.size();
  // The scans parse every invoice file once; the cache holds one view per
  // file the checks asked for, so this is how many were parsed a second time.
  std::fprintf(stderr, "  %zu fatura dosyası taramada birer kez, %zu tanesi ayrıca görünüm olarak ayrıştırıldı; "
               "%zu bulgu\n", yil().fatura_adet, onbellek.size(), bulgu);
  return true;
}

// Target: sure_orani at most 3.
void BM_BeyannameKontrolu_PugixmlKarsisinda(benchmark::State& state) {
  double bayt = 0;
  for (const fs::path& p : yil().xml_dosyalari) bayt += static_cast<double>(fs::file_size(p));
  yalin_ayristir();  // warms the page cache for both
  tezgah::ayristirma_karsisinda_olc(state, yalin_ayristir, kontrol_et, "kontrol", bayt);
}
BENCHMARK(BM_BeyannameKontrolu_PugixmlKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
