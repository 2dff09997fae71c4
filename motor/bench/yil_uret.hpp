#pragma once
// A generated company year for the benchmarks that read a whole year:
// purchase and sales invoices spread over the twelve months, a journal a
// month, and a KDV-1 and a KDV-2 PDF a month. Made once per name under the
// temporary folder and kept for later runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/beyanname_pdf.hpp"
#include "fatura_uret.hpp"
#include "hazir_klasor.hpp"

namespace tezgah {

struct YilAyari {
  int alis = 0;
  int satis = 0;
  int defter_satiri = 3;  // a month's journal, about 1.3 KB a line
  // The KDV-1s carry VAT forward from month to month (a refund claimant's
  // year) instead of ending with VAT to pay.
  bool devirli = false;
  // Half of every month's sales withheld; otherwise half of all sales, which
  // fall in the odd months.
  bool her_ay_tevkifat = false;
  // The months that hold invoices, journals and declarations: 1 to `aylar`.
  int aylar = 12;
};

struct Yil {
  std::filesystem::path kok;
  std::vector<std::filesystem::path> xml_dosyalari;  // every invoice and journal
  std::size_t fatura_adet = 0;
};

namespace yil_ayrinti {

inline const char* const kAylar[] = {"", "Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz",
                                     "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};

// Filed on the 20th of the month after, in time.
inline std::string onay(int ay) {
  char s[48];
  std::snprintf(s, sizeof s, "Onay Zamanı :\t20.%02d.%d - 10:00:00", ay % 12 + 1, ay == 12 ? 2026 : 2025);
  return s;
}

inline std::vector<std::string> kdv1(int ay, bool devirli) {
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
          devirli ? "Önceki Dönemden Devreden İndirilecek KDV\t4.000.000,00"
                  : "Önceki Dönemden Devreden İndirilecek KDV\t0,00",
          // A claimant's month deducts more than its withheld sales claim, so
          // each month's claim is left after the months before took theirs.
          devirli ? "Yurtiçi Alımlara İlişkin KDV\t4.300.000,00" : "Yurtiçi Alımlara İlişkin KDV\t150.000,00",
          devirli ? "İndirimler Toplamı\t8.300.000,00" : "İndirimler Toplamı\t150.000,00",
          "Tecil Edilecek Katma Değer Vergisi\t0,00",
          devirli ? "Ödenmesi Gereken Katma Değer Vergisi\t0,00" : "Ödenmesi Gereken Katma Değer Vergisi\t80.000,00",
          devirli ? "Sonraki Döneme Devreden Katma Değer Vergisi\t8.070.000,00"
                  : "Bu Dönemde Ödenmesi Gereken Katma Değer Vergisi\t80.000,00"};
}

inline std::vector<std::string> kdv2(int ay) {
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ",
          "(Vergi Sorumluları İçin)",
          "Kodu\t1015B",
          std::string("Yıl\tAy\t2025\t") + kAylar[ay],
          "Vergi Dairesi\tKAVAKLIDERE",
          onay(ay),
          "100.000,00\t20\t7/10\t14.000,00\tBakım onarım hizmetleri\t[KDVGUT-(I/C-2.1.3.2.3)]",
          "Genel TOPLAM\t100.000,00\t14.000,00"};
}

}  // namespace yil_ayrinti

// The year in the folders "alis", "satis", "edefter/MM", "kdv1" and "kdv2" of
// the temporary folder's `ad`: invoice i dated in month 1 + i % aylar, a
// tenth of the purchases and half of the sales withheld, one journal copied
// to every month.
inline Yil yil_uret(const std::string& ad, const YilAyari& a) {
  namespace fs = std::filesystem;
  Yil y;
  y.kok = hazir_klasor(ad, [&a](const fs::path& kok) {
    char dosya[64];
    for (const char* k : {"alis", "satis", "edefter", "kdv1", "kdv2"}) fs::create_directories(kok / k);
    char tarih[32];
    for (int i = 1; i <= a.alis; ++i) {
      std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", 1 + i % a.aylar, 1 + i % 28);
      std::snprintf(dosya, sizeof dosya, "a%06d.xml", i);
      std::ofstream(kok / "alis" / dosya, std::ios::binary) << fatura_xml(i, false, tarih, i % 10 == 0);
    }
    for (int i = 1; i <= a.satis; ++i) {
      std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", 1 + i % a.aylar, 1 + i % 28);
      std::snprintf(dosya, sizeof dosya, "s%06d.xml", i);
      const bool tevkifatli = a.her_ay_tevkifat ? i / a.aylar % 2 == 0 : i % 2 == 0;
      std::ofstream(kok / "satis" / dosya, std::ios::binary) << fatura_xml(i, true, tarih, tevkifatli);
    }
    const fs::path ilk = kok / "yevmiye.xml";
    const fs::path uretici = kaynak_yolu("bench/yevmiye_uret.py");
    const std::string komut = "/usr/bin/python3 '" + uretici.string() + "' '" + ilk.string() + "' " +
                              std::to_string(a.defter_satiri) + " >/dev/null";
    if (std::system(komut.c_str()) != 0) {
      std::fprintf(stderr, "yevmiye üretilemedi: %s\n", komut.c_str());
      std::exit(1);
    }
    for (int ay = 1; ay <= a.aylar; ++ay) {
      char klasor[16];
      std::snprintf(klasor, sizeof klasor, "%02d", ay);
      std::snprintf(dosya, sizeof dosya, "firma-2025%02d-Y-000001.xml", ay);
      fs::create_directories(kok / "edefter" / klasor);
      fs::copy_file(ilk, kok / "edefter" / klasor / dosya);
      std::snprintf(dosya, sizeof dosya, "kdv1_2025_%02d.pdf", ay);
      fs::rename(beyanname_pdf::form_pdf({yil_ayrinti::kdv1(ay, a.devirli)}), kok / "kdv1" / dosya);
      std::snprintf(dosya, sizeof dosya, "kdv2_2025_%02d.pdf", ay);
      fs::rename(beyanname_pdf::form_pdf({yil_ayrinti::kdv2(ay)}), kok / "kdv2" / dosya);
    }
    fs::remove(ilk);
  });
  for (const char* k : {"alis", "satis"})
    for (const auto& e : fs::directory_iterator(y.kok / k)) y.xml_dosyalari.push_back(e.path());
  y.fatura_adet = y.xml_dosyalari.size();
  for (const auto& e : fs::recursive_directory_iterator(y.kok / "edefter"))
    if (e.is_regular_file()) y.xml_dosyalari.push_back(e.path());
  std::sort(y.xml_dosyalari.begin(), y.xml_dosyalari.end());
  return y;
}

}  // namespace tezgah
