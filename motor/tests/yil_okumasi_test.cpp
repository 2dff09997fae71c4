// One intake of a company's year against each month read from its folders:
// the refund run of every month, the declaration check and the refund
// request table must give the same, on the test company's year with the
// awkward files added (an invoice filed under one month's name and dated in
// another, one without a date and one whose date does not read, a file that
// is no XML, the same invoice in two months and twice in one, a return, a
// left-out one, portal statuses, rejection keywords and an ignore list).
#include "yil_okumasi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "beyanname_kontrol.hpp"
#include "beyanname_pdf.hpp"
#include "cikti_yardimci.hpp"
#include "iade_pipeline.hpp"
#include "iade_talep_tablosu.hpp"
#include "ornek_fatura.hpp"
#include "platform/json_metin.hpp"

using namespace motor;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kFirma = fs::path(ORVANTA_TEST_VERI) / "kontrol_firma";
constexpr const char* kVkn = "4810273659";

ornek::Fatura alis(const std::string& no, const std::string& tarih) {
  ornek::Fatura f;
  f.no = no;
  f.ettn = "5e6f7a8b-0000-4000-8000-" + std::string(12 - no.substr(7).size(), '0') + no.substr(7);
  f.tarih = tarih;
  f.satici_vkn = "7770001112";
  f.satici_ad = "Yıl Tedarik A.Ş.";
  f.alici_vkn = kVkn;
  f.alici_ad = "KARAÇAM MAKİNE";
  return f;
}

// The test company with the year's awkward files beside its own.
struct YilFirmasi {
  cikti::GeciciKlasor k;
  fs::path kok = k.yol() / "firma";
  IadeGirdisi girdi;
  FaturaDurumlari durumlar;
  YokSayListesi yok_say;

  YilFirmasi() {
    fs::copy(kFirma, kok, fs::copy_options::recursive);
    const fs::path a = kok / "1_Alis_Faturalari", s = kok / "2_Satis_Faturalari";
    // Named for April, dated in May.
    ornek::yaz(a / "2025_04_YIL2025000000001.xml", alis("YIL2025000000001", "2025-05-06").xml());
    // The same invoice in February and in March, and March's twice.
    ornek::yaz(a / "YIL2025000000002_subat.xml", alis("YIL2025000000002", "2025-02-27").xml());
    ornek::yaz(a / "YIL2025000000002_mart.xml", alis("YIL2025000000002", "2025-03-02").xml());
    ornek::yaz(a / "YIL2025000000002_mart_kopya.xml", alis("YIL2025000000002", "2025-03-02").xml());
    ornek::yaz(a / "YIL2025000000003.xml", alis("YIL2025000000003", "").xml());
    ornek::yaz(a / "YIL2025000000004.xml", alis("YIL2025000000004", "2025-13-01").xml());
    ornek::yaz(a / "YIL2025000000005.xml", "<Invoice><kırık");
    {
      ornek::Fatura f = alis("YIL2025000000006", "2025-04-11");
      f.satirlar = {ornek::Satir{"OTEL konaklama", "1", "C62", "600.00", "20", "120.00", true},
                    ornek::Satir{"Bakım", "1", "C62", "400.00", "20", "80.00", true}};
      ornek::yaz(a / "YIL2025000000006.xml", f.xml());
    }
    {
      ornek::Fatura f = alis("YIL2025000000007", "2025-04-12");
      f.tip = "TEVKIFAT";
      f.tevkifat = ornek::Tevkifat{"100.00", "50", "604"};
      ornek::yaz(a / "YIL2025000000007.xml", f.xml());
    }
    {
      // Another company's purchase: left out, in April.
      ornek::Fatura f = alis("YIL2025000000008", "2025-04-13");
      f.alici_vkn = "1231231231";
      ornek::yaz(a / "YIL2025000000008.xml", f.xml());
    }
    {
      ornek::Fatura f = alis("SAT2025000000091", "2025-04-20");
      f.satici_vkn = kVkn;
      f.alici_vkn = "5550001112";
      f.tip = "IADE";
      ornek::yaz(s / "SAT2025000000091.xml", f.xml());
      f.no = "SAT2025000000092";
      f.tip = "SATIS";
      f.tarih = "2025-06-03";
      ornek::yaz(s / "SAT2025000000092.xml", f.xml());
    }

    // February to April declared: each month's claim follows the months
    // before it in the chain, April's through March's rejected purchase
    // that March's journal still books.
    fs::create_directories(kok / "5_KDV1_Beyanname");
    for (const auto& [ay, devreden, indirim] : {std::tuple{"Şubat", "0,00", "12.000,00"},
                                                std::tuple{"Mart", "4.000,00", "20.000,00"},
                                                std::tuple{"Nisan", "12.000,00", "14.000,00"}})
      fs::rename(beyanname_pdf::form_pdf({{"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                           "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                           std::string("Yıl\tAy\t2025\t") + ay, "Vergi Kimlik Numarası\t4810273659",
                                           "Onay Zamanı :\t25.04.2025 - 14:05:33",
                                           "Toplam Katma Değer Vergisi\t8.000,00",
                                           std::string("Önceki Dönemden Devreden İndirilecek KDV\t") + devreden,
                                           std::string("İndirimler Toplamı\t") + indirim}}),
                 kok / "5_KDV1_Beyanname" / (std::string("kdv1_") + ay + ".pdf"));

    girdi.yil = "2025";
    girdi.vkn = " 4810273659 ";
    girdi.unvan = "KARAÇAM MAKİNE BAKIM SANAYİ VE TİCARET A.Ş.";
    girdi.vergi_dairesi = "OSTİM";
    girdi.iade_turu = "MAHSUBEN VE NAKDEN";
    girdi.mahsup_tutari = "2.500,00";
    girdi.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
    girdi.alis_dir = a;
    girdi.satis_dir = s;
    girdi.edefter_dir = kok / "3_eDefter";
    girdi.pdf_dir = kok / "4_KDV2_Beyanname_Tahakkuk";
    girdi.kdv1_dir = kok / "5_KDV1_Beyanname";
    girdi.cikti_klasoru = k.yol() / "cikti";
    girdi.red_kelimeler_str = "YEMEK, OTEL";
    girdi.riskli_vkn_str = " 9990001112 ,";
    durumlar = fatura_durumlari_yukle(kok / kFaturaDurumlariDosyasi);
    durumlar.kayitlar.push_back({"YIL2025000000007", "", "IPTAL", "elle", "", "01.05.2025 10:00"});
    durumlar.yol.clear();
    yok_say.kayitlar["2025-03|YIL2025000000002"] =
        YokSayKaydi{"2025-03|YIL2025000000002", "2025-03", "YIL2025000000002", "Test", "", "01.05.2025 10:00"};
  }

  IadeGirdisi ay(unsigned n) const {
    IadeGirdisi g = girdi;
    g.ay = (n < 10 ? "0" : "") + std::to_string(n);
    return g;
  }

  KontrolGirdisi kontrol() const {
    KontrolGirdisi k;
    k.vkn = girdi.vkn;
    k.alis_dir = girdi.alis_dir;
    k.satis_dir = girdi.satis_dir;
    k.edefter_dir = girdi.edefter_dir;
    k.pdf_dir = girdi.pdf_dir;
    k.kdv1_dir = girdi.kdv1_dir;
    k.fatura_durumlari = durumlar;
    k.mukellef_sinifi = 2;
    k.yil = 2025;
    k.hesap_tarihi = Tarih{std::chrono::year{2026}, std::chrono::month{1}, std::chrono::day{31}};
    return k;
  }
};

std::string sonuc_metni(const Sonuc<IadeSonucu>& s) {
  return s ? json_guzel_yaz(iade_sonucu_json(*s)) : "HATA: " + s.hata();
}

std::string kontrol_metni(const Sonuc<KontrolSonucu>& s) {
  return s ? json_guzel_yaz(kontrol_sonucu_json(*s)) : "HATA: " + s.hata();
}

}  // namespace

TEST(YilOkumasi, HerAyKendiKlasorOkumasiyla) {
  YilFirmasi f;
  YilOkumasi yil = yil_oku(yil_kaynaklari(f.ay(1), true));
  std::string hepsi;
  for (unsigned ay = 1; ay <= 12; ++ay) {
    SCOPED_TRACE(ay);
    // The ignore list only marks the reconciliation's rows: March has one.
    const YokSayListesi* yok = ay == 3 ? &f.yok_say : nullptr;
    std::vector<std::string> tek, yillik;
    auto a = iade_hesapla(f.ay(ay), &f.durumlar, yok, [&](const std::string& s) { tek.push_back(s); });
    auto b = iade_hesapla(f.ay(ay), yil, &f.durumlar, yok, [&](const std::string& s) { yillik.push_back(s); });
    EXPECT_EQ(sonuc_metni(a), sonuc_metni(b));
    EXPECT_EQ(tek, yillik);
    hepsi += sonuc_metni(b);
  }
  // The awkward files did reach the months.
  for (const char* iz : {"[TARİHSİZ FATURA] YIL2025000000003", "[TARİH BİÇİMİ] YIL2025000000004",
                         "XML Okuma Hatası: YIL2025000000005.xml", "[GEK11 - MÜKERRER] YIL2025000000002",
                         "[KISMİ/HARİÇ YÜKLENİM] YIL2025000000006", "[E-ARŞİV İPTAL] YIL2025000000007",
                         "[GEK01 - ALICI UYUMSUZ] YIL2025000000008", "\"yok_sayilan\": 1",
                         "[İADE TALEBİ SINIRLANDI] Önceki dönemden devreden 12.000,00 TL yerine "})
    EXPECT_NE(hepsi.find(iz), std::string::npos) << iz;
}

TEST(YilOkumasi, BeyannameKontroluKendiOkumasiyla) {
  YilFirmasi f;
  std::vector<std::string> tek, yillik;
  FaturaGorunumOnbellegi gorunumler;
  const std::string kendi = kontrol_metni(
      beyanname_kontrol_et(f.kontrol(), [&](const std::string& s) { tek.push_back(s); }, gorunumler));
  // The refund run's intake, with the company's keywords, serves the check alike.
  const std::string iadenin = kontrol_metni(beyanname_kontrol_et(
      f.kontrol(), yil_oku(yil_kaynaklari(f.ay(1), true)), [&](const std::string& s) { yillik.push_back(s); }));
  EXPECT_EQ(kendi, iadenin);
  EXPECT_EQ(tek, yillik);
  EXPECT_NE(kendi.find("\"HATA\""), std::string::npos) << "the year should give findings";
  // Every file of the scan had its subtotals from the scan.
  EXPECT_TRUE(gorunumler.empty());
}

// The subtotals the scan keeps are those of each file's view.
TEST(YilOkumasi, VergilerGorunumunkiyle) {
  YilFirmasi f;
  const YilOkumasi yil = yil_oku(yil_kaynaklari(f.ay(1), true));
  std::size_t dolu = 0;
  for (const fs::path& klasor : {f.girdi.alis_dir, f.girdi.satis_dir})
    for (const auto& e : fs::directory_iterator(klasor)) {
      SCOPED_TRACE(e.path().string());
      auto it = yil.vergiler.find(e.path().string());
      ASSERT_NE(it, yil.vergiler.end());
      EXPECT_EQ(it->second, fatura_vergilerini_oku(fatura_oku(e.path())));
      dolu += !it->second.empty();
    }
  EXPECT_GT(dolu, 20u);
}

// The table read month by month from the folders and from one intake of the
// year: the same answer and the same lists.
TEST(YilOkumasi, IadeTablosuAyAyOkumayla) {
  YilFirmasi f;
  auto tablo = [&](bool yillik, const fs::path& cikti) {
    IadeTablosuIslevleri fn = iade_talep_tablosu_islevleri();
    if (!yillik) {
      // As the table's own runs: no KDV-1, the chain caps.
      fn.iade_calistir = [](const IadeGirdisi& g, const FaturaDurumlari* d, YilOkumasi&) {
        return iade_hesapla(g, d, nullptr, [](const std::string&) {}, BeyannameOkumasi{});
      };
      fn.beyanname_kontrol = [](const KontrolGirdisi& k, const IlerlemeBildir& i, YilOkumasi&&) {
        return beyanname_kontrol_et(k, i);
      };
    }
    IadeGirdisi g = f.girdi;
    g.cikti_klasoru = cikti;
    std::vector<std::string> ilerleme;
    auto s = iade_talep_tablosu_hesapla(g, 2, &f.durumlar, [&](const std::string& m) { ilerleme.push_back(m); }, fn);
    if (!s) return "HATA: " + s.hata();
    json j = json(iade_tablosu_json(*s));
    j.erase("dosyalar");  // the workbook's name carries the time
    j.erase("klasor");
    std::string listeler;
    for (const fs::path& p : s->dosyalar)
      if (p.extension() == ".xls") listeler += p.filename().string() + ":" + cikti::dosya_oku(p) + "\n";
    std::string satirlar;
    for (const std::string& m : ilerleme) satirlar += m + "\n";
    return j.dump(1) + "\n" + satirlar + listeler;
  };
  const std::string ayri = tablo(false, f.k.yol() / "ayri"), birlikte = tablo(true, f.k.yol() / "birlikte");
  EXPECT_EQ(ayri, birlikte);
  EXPECT_NE(ayri.find("Donem_2025"), std::string::npos) << ayri.substr(0, 2000);
}

// An intake read for another company's folders or year serves no run.
TEST(YilOkumasi, BaskaGirdininOkumasiKullanilmaz) {
  YilFirmasi f;
  IadeGirdisi baska = f.ay(3);
  baska.satis_dir = f.k.yol() / "yok";
  YilOkumasi yil = yil_oku(yil_kaynaklari(baska, false));
  EXPECT_EQ(sonuc_metni(iade_hesapla(f.ay(3), yil, &f.durumlar, nullptr, {})),
            sonuc_metni(iade_hesapla(f.ay(3), &f.durumlar, nullptr, {})));
  KontrolGirdisi k = f.kontrol();
  k.yil = 2024;
  EXPECT_EQ(kontrol_metni(beyanname_kontrol_et(k, yil_oku(yil_kaynaklari(f.ay(1), true)), {})),
            kontrol_metni(beyanname_kontrol_et(k, {})));
}
