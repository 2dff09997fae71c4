// The refund run end to end: a made-up company's month (veri/iade_firma) and
// small folders written here, checked through the result, the progress lines
// and the six files as the real readers see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname_pdf.hpp"
#include "cikti_yardimci.hpp"
#include "dilekce.hpp"
#include "iade_pipeline.hpp"
#include "platform/dosya_yaz.hpp"
#include "ornek_fatura.hpp"
#include "utils.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFirma = fs::path(ORVANTA_TEST_VERI) / "iade_firma";
constexpr const char* kDamga = "20250415_143012";

IadeGirdisi firma_girdisi(const fs::path& cikti) {
  IadeGirdisi g;
  g.yil = "2025";
  g.ay = "3";
  g.vkn = " 4810273659 ";
  g.unvan = "KARAÇAM MAKİNE BAKIM SANAYİ VE TİCARET A.Ş.";
  g.vergi_dairesi = "OSTİM";
  g.iade_turu = "MAHSUBEN VE NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = kFirma / "1_Alis_Faturalari";
  g.satis_dir = kFirma / "2_Satis_Faturalari";
  g.edefter_dir = kFirma / "3_eDefter";
  g.pdf_dir = kFirma / "4_KDV2_Beyanname_Tahakkuk";
  g.kdv1_dir = kFirma / "5_KDV1_Beyanname";
  g.cikti_klasoru = cikti;
  g.red_kelimeler_str = "YEMEK, OTEL";
  g.riskli_vkn_str = " 9990001112 ,";
  g.mahsup_tutari = "2.500,00";
  return g;
}

struct Calisma {
  Sonuc<IadeSonucu> sonuc;
  std::vector<std::string> bildirilen;
};

Calisma calistir(const IadeGirdisi& g, const FaturaDurumlari* durumlar = nullptr,
                 const YokSayListesi* yok = nullptr, IadeCalismaAyari ayar = {}) {
  if (ayar.zaman_damgasi.empty()) ayar.zaman_damgasi = kDamga;
  std::vector<std::string> bildirilen;
  IlerlemeBildir bildir = [&](const std::string& s) { bildirilen.push_back(s); };
  auto s = iade_pipeline_calistir(g, durumlar, yok, bildir, ayar);
  return {std::move(s), std::move(bildirilen)};
}

std::vector<std::string> adlar(const std::vector<fs::path>& yollar) {
  std::vector<std::string> r;
  for (const fs::path& p : yollar) r.push_back(p.filename().string());
  return r;
}

std::vector<std::string> klasordekiler(const fs::path& k) {
  if (!fs::exists(k)) return {};
  return cikti::klasor_icerigi(k);
}

// --- The test company ------------------------------------------------------

TEST(IadePipeline, OrnekFirmaninAyi) {
  cikti::GeciciKlasor k;
  FaturaDurumlari durumlar = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  YokSayListesi yok = yok_say_yukle(kFirma / kYokSayDosyasi);
  Calisma c = calistir(firma_girdisi(k.yol()), &durumlar, &yok);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;

  EXPECT_EQ(s.klasor, k.yol() / "2025_03");
  const std::vector<std::string> beklenen = {
      "1_Indirilecek_KDV_2025_03_20250415_143012.xls",
      "2_Yuklenilen_KDV_2025_03_20250415_143012.xlsx",
      "3_Tevkifatli_Satis_2025_03_20250415_143012.xls",
      "4_KDV_Iade_Talep_Dilekcesi_2025_03_20250415_143012.rtf",
      "5_ZAZEVA_Cozum_Raporu_2025_03_20250415_143012.txt",
      "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx",
  };
  EXPECT_EQ(adlar(s.dosyalar), beklenen);
  EXPECT_EQ(klasordekiler(s.klasor), beklenen);  // nothing else: no empty name, no temporary file

  // The callback heard exactly the log, first the start, last the report.
  EXPECT_EQ(c.bildirilen, s.gunluk);
  ASSERT_FALSE(s.gunluk.empty());
  EXPECT_EQ(s.gunluk.front(),
            "[İŞLEM BAŞLADI] Dönem: 2025 / 03 | Tevkifat: TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma) | Sadece "
            "seçilen dönem");
  EXPECT_EQ(s.gunluk.back(), "[EYLEM PLANI HAZIR] 5_ZAZEVA_Cozum_Raporu_2025_03_20250415_143012.txt");
  const std::vector<std::string> adimlar(s.gunluk.begin(), s.gunluk.begin() + 6);
  EXPECT_EQ(adimlar, (std::vector<std::string>{
                         s.gunluk.front(),
                         "-> Tevkifatlı satış faturası: 3 adet | tevkifatsız satış faturası: 1 adet",
                         "-> XML alış faturası: 5 adet",
                         "-> E-Defter 191: 5 borç kaydı | 9.190,00 TL",
                         "-> [RESMİ DEFTER KURALI] iadeye uygun alış: 3 | defterde olmadığı için çıkarılan: 1",
                         "[2 NOLU KDV] tahakkuk 2025042698765: 400,00 TL (tahakkuk_2025_03.pdf) -> tevkifatlı "
                         "alışların L sütununa dağıtılır",
                     }));

  // Every warning once, in the result and in the log, in the order of the steps.
  std::set<std::string> tek(s.uyarilar.begin(), s.uyarilar.end());
  EXPECT_EQ(tek.size(), s.uyarilar.size());
  EXPECT_EQ(s.uyari_adet, s.uyarilar.size());
  for (const std::string& u : s.uyarilar) EXPECT_EQ(std::count(s.gunluk.begin(), s.gunluk.end(), u), 1) << u;
  std::vector<std::string> etiketler;
  for (const std::string& u : s.uyarilar) etiketler.push_back(u.substr(0, u.find(']') + 1));
  EXPECT_EQ(etiketler, (std::vector<std::string>{
                           "[E-ARŞİV İPTAL]", "[ALIŞ İADE FATURASI]", "[E-FATURA REDDEDİLDİ]",
                           "[GEK11 - MÜKERRER]", "[TEVKİFAT ORANI UYUŞMAZ]", "[GEK03 - RİSKLİ VKN]",
                           "[DEFTER UYUMU - ÇIKARILDI]", "[GEK08 - TARİH HATASI]", "[KDV-1 YOK]"}));
  // The slip supplied the withheld purchase's 2 No'lu KDV: no text asks to add it.
  EXPECT_EQ(std::count(s.uyarilar.begin(), s.uyarilar.end(),
                       "[KDV-1 YOK] 2025/03: dönemin KDV-1 beyannamesi bulunamadı; talep, beyannamede sonraki "
                       "döneme devreden KDV'yi aşamaz."),
            1);

  // Amounts: three 603 sales withheld, two purchases with incurred VAT.
  EXPECT_EQ(s.tevkifat.metin(), "9750.00");
  EXPECT_EQ(s.iade, s.tevkifat);  // no KDV-1 to cap it
  EXPECT_FALSE(s.kdv1_devreden.has_value());
  EXPECT_EQ(s.satis_matrah.metin(), "72500.00");
  EXPECT_EQ(s.ind_kdv.metin(), "7200.00");
  EXPECT_EQ(s.yuk_kdv.metin(), "5600.00");
  EXPECT_EQ(s.defter_borc.metin(), "9190.00");
  EXPECT_EQ(s.tevkifsiz_matrah.metin(), "8000.00");
  EXPECT_EQ(s.tevkifsiz_kdv.metin(), "1600.00");
  EXPECT_EQ(s.tum_satis_matrah.metin(), "80500.00");
  EXPECT_EQ(s.tum_satis_kdv.metin(), "16100.00");
  EXPECT_EQ(s.alis_adet, 3u);
  EXPECT_EQ(s.yuklenilen_adet, 2u);
  EXPECT_EQ(s.satis_adet, 3u);
  EXPECT_EQ(s.tevkifsiz_adet, 1u);
  EXPECT_EQ(s.tum_satis_adet, 4u);
  EXPECT_EQ(s.pdf_adet, 1u);
  EXPECT_EQ(s.defter_cikarilan, 1u);
  ASSERT_TRUE(s.kdv2_toplam.has_value());
  EXPECT_EQ(s.kdv2_toplam->metin(), "400.00");
  ASSERT_EQ(s.kod_tevkifat.size(), 1u);
  EXPECT_EQ(s.kod_tevkifat[0].kod, "603");
  EXPECT_EQ(s.kod_tevkifat[0].tutar.metin(), "9750.00");
  ASSERT_FALSE(s.iade_usulu.empty());
  EXPECT_TRUE(s.usul.mahsup_girildi);
  EXPECT_EQ(s.usul.mahsup.metin(), "2500.00");

  // The user's ignored row leaves the counts of what is kept and written.
  EXPECT_EQ(s.mutabakat.yok_sayilan_adet, 1u);
  EXPECT_EQ(s.mutabakat.defterde_olmayan_adet, 0u);
  EXPECT_EQ(s.mutabakat.tutar_farki_adet, 1u);
  EXPECT_EQ(s.mutabakat.xml_olmayan_adet, 1u);
  EXPECT_EQ(s.mutabakat.tam_eslesen_adet, 3u);
  const json j = iade_sonucu_json(s);
  EXPECT_EQ(j["mutabakat"]["yok_sayilan"], 1);
  EXPECT_EQ(j["ozet"]["ind_kdv"], "7200.00");
  EXPECT_EQ(j["ozet"]["kdv2_toplam"], "400.00");
  EXPECT_TRUE(j["ozet"]["kdv1_devreden"].is_null());
  EXPECT_EQ(j["gunluk"].size(), s.gunluk.size());
}

// The ignore list only changes the reconciliation; the refund stays.
TEST(IadePipeline, YokSaymaIadeyiDegistirmez) {
  cikti::GeciciKlasor k;
  FaturaDurumlari durumlar = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  YokSayListesi yok = yok_say_yukle(kFirma / kYokSayDosyasi);
  Calisma ile = calistir(firma_girdisi(k.yol() / "a"), &durumlar, &yok);
  Calisma olmadan = calistir(firma_girdisi(k.yol() / "b"), &durumlar, nullptr);
  ASSERT_TRUE(ile.sonuc.ok() && olmadan.sonuc.ok());
  // The refund plan and the other callers pass no callback; the log is whole anyway.
  IadeCalismaAyari ayar;
  ayar.zaman_damgasi = kDamga;
  auto sessiz = iade_pipeline_calistir(firma_girdisi(k.yol() / "c"), &durumlar, &yok, IlerlemeBildir{}, ayar);
  ASSERT_TRUE(sessiz.ok()) << sessiz.hata();
  EXPECT_EQ(sessiz->gunluk, ile.sonuc->gunluk);
  EXPECT_EQ(olmadan.sonuc->mutabakat.yok_sayilan_adet, 0u);
  EXPECT_EQ(olmadan.sonuc->mutabakat.defterde_olmayan_adet, 1u);
  EXPECT_EQ(ile.sonuc->tevkifat, olmadan.sonuc->tevkifat);
  EXPECT_EQ(ile.sonuc->ind_kdv, olmadan.sonuc->ind_kdv);
  EXPECT_EQ(ile.sonuc->yuk_kdv, olmadan.sonuc->yuk_kdv);
  EXPECT_EQ(ile.sonuc->uyarilar, olmadan.sonuc->uyarilar);
}

// The figures alone: the run's result and log but for the folder, the files
// and the action plan's line, and nothing on disk. The output folder is not
// read, so a missing one or none at all is no failure; a bad offset still is.
TEST(IadePipeline, YalnizHesapDosyaYazmaz) {
  cikti::GeciciKlasor k;
  FaturaDurumlari durumlar = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  YokSayListesi yok = yok_say_yukle(kFirma / kYokSayDosyasi);
  Calisma tam = calistir(firma_girdisi(k.yol() / "tam"), &durumlar, &yok);
  ASSERT_TRUE(tam.sonuc.ok()) << tam.sonuc.hata();
  const std::vector<std::string> beklenen_gunluk(tam.sonuc->gunluk.begin(), tam.sonuc->gunluk.end() - 1);
  ASSERT_EQ(tam.sonuc->gunluk.back().rfind("[EYLEM PLANI HAZIR]", 0), 0u);
  json beklenen = iade_sonucu_json(*tam.sonuc);
  for (const char* a : {"klasor", "dosyalar", "gunluk"}) beklenen.erase(a);

  for (const fs::path& cikti : {k.yol() / "hic" / "yok", fs::path()}) {
    SCOPED_TRACE(cikti.string());
    std::vector<std::string> bildirilen;
    auto h = iade_hesapla(firma_girdisi(cikti), &durumlar, &yok,
                          [&](const std::string& s) { bildirilen.push_back(s); });
    ASSERT_TRUE(h.ok()) << h.hata();
    EXPECT_TRUE(h->klasor.empty());
    EXPECT_TRUE(h->dosyalar.empty());
    EXPECT_EQ(bildirilen, h->gunluk);
    EXPECT_EQ(h->gunluk, beklenen_gunluk);
    json j = iade_sonucu_json(*h);
    EXPECT_EQ(j["klasor"], "");
    for (const char* a : {"klasor", "dosyalar", "gunluk"}) j.erase(a);
    EXPECT_EQ(j, beklenen);
  }
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"tam"});

  IadeGirdisi g = firma_girdisi(k.yol() / "hic");
  g.mahsup_tutari = "iki bin";
  auto h = iade_hesapla(g, &durumlar, &yok, IlerlemeBildir{});
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata().rfind("Geçersiz tutar: ", 0), 0u) << h.hata();
  EXPECT_FALSE(fs::exists(k.yol() / "hic"));
}

// Two runs of one second: the second takes "_2" for all six names and leaves
// the first run's files as they were.
TEST(IadePipeline, AyniSaniyedekiCalismalarAyriAdlarAlir) {
  cikti::GeciciKlasor k;
  FaturaDurumlari durumlar = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  Calisma bir = calistir(firma_girdisi(k.yol()), &durumlar);
  ASSERT_TRUE(bir.sonuc.ok()) << bir.sonuc.hata();
  std::map<std::string, std::string> ilk;
  for (const fs::path& p : bir.sonuc->dosyalar) ilk[p.filename().string()] = cikti::dosya_oku(p);
  Calisma iki = calistir(firma_girdisi(k.yol()), &durumlar);
  Calisma uc = calistir(firma_girdisi(k.yol()), &durumlar);
  ASSERT_TRUE(iki.sonuc.ok() && uc.sonuc.ok());
  for (const auto& [c, ek] : {std::pair{&iki, "_2."}, std::pair{&uc, "_3."}}) {
    ASSERT_EQ(c->sonuc->dosyalar.size(), 6u);
    for (const fs::path& p : c->sonuc->dosyalar) {
      EXPECT_NE(p.filename().string().find(std::string("20250415_143012") + ek), std::string::npos) << p;
      EXPECT_GT(fs::file_size(p), 0u) << p;
    }
    EXPECT_EQ(c->sonuc->gunluk.back(),
              "[EYLEM PLANI HAZIR] 5_ZAZEVA_Cozum_Raporu_2025_03_20250415_143012" + std::string(ek) + "txt");
  }
  for (const auto& [ad, icerik] : ilk) EXPECT_EQ(cikti::dosya_oku(bir.sonuc->klasor / ad), icerik) << ad;
  EXPECT_EQ(klasordekiler(bir.sonuc->klasor).size(), 18u);
}

// A name taken by anything, even by one file of six, moves the whole run on.
TEST(IadePipeline, TekDosyaAdiDoluysaHepsiKayar) {
  cikti::GeciciKlasor k;
  const fs::path klasor = k.yol() / "2025_03";
  fs::create_directories(klasor);
  cikti::dosya_yaz(klasor / "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx", "eski");
  Calisma c = calistir(firma_girdisi(k.yol()));
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  ASSERT_EQ(c.sonuc->dosyalar.size(), 6u);
  for (const fs::path& p : c.sonuc->dosyalar)
    EXPECT_NE(p.filename().string().find("_20250415_143012_2."), std::string::npos) << p;
  EXPECT_EQ(cikti::dosya_oku(klasor / "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx"), "eski");
  EXPECT_EQ(klasordekiler(klasor).size(), 7u);
}

// Another writer takes a name of the run after its first files are out: the
// published files move to the next suffix with the rest, so the six keep one
// suffix, the other file is untouched and no temporary file stays behind.
TEST(IadePipeline, YayinSirasindaAlinanAdTakimiTasir) {
  cikti::GeciciKlasor k;
  const fs::path klasor = k.yol() / "2025_03";
  IadeCalismaAyari ayar;
  ayar.yazici_engeli = [&](int no) -> std::optional<std::string> {
    if (no == 3) {
      cikti::dosya_yaz(klasor / "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx", "baskasi");
      cikti::dosya_yaz(klasor / "4_KDV_Iade_Talep_Dilekcesi_2025_03_20250415_143012_2.rtf", "baskasi");
    }
    return std::nullopt;
  };
  Calisma c = calistir(firma_girdisi(k.yol()), nullptr, nullptr, ayar);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  ASSERT_EQ(c.sonuc->dosyalar.size(), 6u);
  for (const fs::path& p : c.sonuc->dosyalar) {
    EXPECT_NE(p.filename().string().find("_20250415_143012_3."), std::string::npos) << p;
    EXPECT_GT(fs::file_size(p), 0u) << p;
  }
  EXPECT_EQ(c.sonuc->gunluk.back(), "[EYLEM PLANI HAZIR] 5_ZAZEVA_Cozum_Raporu_2025_03_20250415_143012_3.txt");
  EXPECT_EQ(cikti::dosya_oku(klasor / "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx"), "baskasi");
  EXPECT_EQ(cikti::dosya_oku(klasor / "4_KDV_Iade_Talep_Dilekcesi_2025_03_20250415_143012_2.rtf"), "baskasi");
  EXPECT_EQ(klasordekiler(klasor).size(), 8u);
}

// A run killed between two writers (the window closed, the power gone)
// leaves the files it finished, complete, and nothing under the other
// names: no empty petition, no empty action plan.
TEST(IadePipeline, YarimKalanCalismaBosDosyaBirakmaz) {
  cikti::GeciciKlasor k;
  const fs::path klasor = k.yol() / "2025_03";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    IadeCalismaAyari ayar;
    ayar.yazici_engeli = [](int no) -> std::optional<std::string> {
      if (no == 4) ::_exit(0);
      return std::nullopt;
    };
    (void)calistir(firma_girdisi(k.yol()), nullptr, nullptr, ayar);
    ::_exit(1);
  }
  int durum = 0;
  ASSERT_EQ(::waitpid(pid, &durum, 0), pid);
  ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);
  std::vector<std::string> kalan;
  for (const std::string& ad : klasordekiler(klasor)) {
    if (gecici_ad_mi(ad)) continue;  // a temporary name or the set's record, never one the user opens
    kalan.push_back(ad);
    EXPECT_GT(fs::file_size(klasor / ad), 0u) << ad;
  }
  EXPECT_EQ(kalan, (std::vector<std::string>{"1_Indirilecek_KDV_2025_03_20250415_143012.xls",
                                             "2_Yuklenilen_KDV_2025_03_20250415_143012.xlsx",
                                             "3_Tevkifatli_Satis_2025_03_20250415_143012.xls",
                                             "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx"}));
}

// The next run in the folder of a killed one removes the killed run's part
// of a set, says so in its progress, and writes its own whole set.
TEST(IadePipeline, SonrakiCalismaYarimTakimiSiler) {
  cikti::GeciciKlasor k;
  const fs::path klasor = k.yol() / "2025_03";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    IadeCalismaAyari ayar;
    ayar.yazici_engeli = [](int no) -> std::optional<std::string> {
      if (no == 3) ::_exit(0);
      return std::nullopt;
    };
    (void)calistir(firma_girdisi(k.yol()), nullptr, nullptr, ayar);
    ::_exit(1);
  }
  int durum = 0;
  ASSERT_EQ(::waitpid(pid, &durum, 0), pid);
  ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);

  Calisma c = calistir(firma_girdisi(k.yol()));
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const std::string satir =
      "[YARIM KALAN ÇIKTI] Önceki bir çalışma dosyalarını yazarken kesilmiş; tamamlanmamış 2 dosya silindi: "
      "1_Indirilecek_KDV_2025_03_20250415_143012.xls, 2_Yuklenilen_KDV_2025_03_20250415_143012.xlsx";
  EXPECT_EQ(std::count(c.sonuc->gunluk.begin(), c.sonuc->gunluk.end(), satir), 1) << satir;
  // The names were free again: the new set takes them, without a suffix.
  EXPECT_EQ(adlar(c.sonuc->dosyalar)[0], "1_Indirilecek_KDV_2025_03_20250415_143012.xls");
  std::vector<std::string> kalan;
  for (const std::string& ad : klasordekiler(klasor))
    if (!gecici_ad_mi(ad)) kalan.push_back(ad);
  std::vector<std::string> beklenen = adlar(c.sonuc->dosyalar);
  std::sort(beklenen.begin(), beklenen.end());
  EXPECT_EQ(kalan, beklenen);
}

// A writer that fails (here on the size limit of the process, as on a full
// disk) is reported under the file's own name, never its temporary one.
TEST(IadePipeline, YazimHatasiDosyaninAdiniSoyler) {
  cikti::GeciciKlasor k;
  auto c = cikti::bekcili_cocukta([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit r{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &r);
    Calisma c = calistir(firma_girdisi(k.yol()));
    return c.sonuc ? std::string("yazıldı") : c.sonuc.hata();
  });
  ASSERT_TRUE(c.cevap);
  EXPECT_EQ(c.cevap->find(".gecici"), std::string::npos) << *c.cevap;
  EXPECT_EQ(c.cevap->rfind((k.yol() / "2025_03" / "1_Indirilecek_KDV_2025_03_20250415_143012.xls").string() + ": ", 0),
            0u)
      << *c.cevap;
}

// --- Failures ---------------------------------------------------------------

// An output folder that cannot be made (its parent is a file; root ignores
// permission bits) fails in Turkish before anything is logged or written.
TEST(IadePipeline, YazilamayanCiktiKlasoru) {
  cikti::GeciciKlasor k;
  cikti::dosya_yaz(k.yol() / "dosya", "x");
  Calisma c = calistir(firma_girdisi(k.yol() / "dosya" / "Ciktilar"));
  ASSERT_FALSE(c.sonuc.ok());
  EXPECT_NE(c.sonuc.hata().find("Ciktilar/2025_03: "), std::string::npos) << c.sonuc.hata();
  EXPECT_NE(c.sonuc.hata().find("os error"), std::string::npos) << c.sonuc.hata();
  EXPECT_TRUE(c.bildirilen.empty());
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"dosya"});
}

// Without an output folder nothing may land in the working directory.
TEST(IadePipeline, CiktiKlasoruSecilmemis) {
  for (const char* klasor : {"", "  "}) {
    Calisma c = calistir(firma_girdisi(klasor));
    ASSERT_FALSE(c.sonuc.ok());
    EXPECT_EQ(c.sonuc.hata(), "Çıktı klasörü seçilmemiş. Firma ayarlarından bir çıktı klasörü seçin.");
    EXPECT_TRUE(c.bildirilen.empty());
    EXPECT_FALSE(fs::exists("2025_03"));
  }
}

// The run folder exists as a file.
TEST(IadePipeline, CalismaKlasoruDosyaysa) {
  cikti::GeciciKlasor k;
  cikti::dosya_yaz(k.yol() / "2025_03", "x");
  Calisma c = calistir(firma_girdisi(k.yol()));
  ASSERT_FALSE(c.sonuc.ok());
  EXPECT_NE(c.sonuc.hata().find("2025_03: "), std::string::npos) << c.sonuc.hata();
  EXPECT_TRUE(c.bildirilen.empty());
}

// A writer that fails ends the run with its message: the files before it stay
// whole, its own name and the later ones are not left behind, no warning is sent.
TEST(IadePipeline, YaziciHatasi) {
  cikti::GeciciKlasor k;
  IadeCalismaAyari ayar;
  std::vector<int> sorulan;
  ayar.yazici_engeli = [&](int no) -> std::optional<std::string> {
    sorulan.push_back(no);
    if (no == 3) return std::string("3_Tevkifatli_Satis.xls: Disk dolu (os error 28)");
    return std::nullopt;
  };
  Calisma c = calistir(firma_girdisi(k.yol()), nullptr, nullptr, ayar);
  ASSERT_FALSE(c.sonuc.ok());
  EXPECT_EQ(c.sonuc.hata(), "3_Tevkifatli_Satis.xls: Disk dolu (os error 28)");
  EXPECT_EQ(sorulan, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(klasordekiler(k.yol() / "2025_03"),
            (std::vector<std::string>{"1_Indirilecek_KDV_2025_03_20250415_143012.xls",
                                      "2_Yuklenilen_KDV_2025_03_20250415_143012.xlsx"}));
  for (const std::string& s : c.bildirilen) {
    EXPECT_EQ(s.find("[GEK"), std::string::npos) << s;
    EXPECT_EQ(s.find("[EYLEM PLANI HAZIR]"), std::string::npos) << s;
  }
}

// The period is normalised before anything happens, so "+2025" and "0003"
// make the same run as "2025" and "03"; a period that is none ends at once.
TEST(IadePipeline, DonemGiristeDuzenlenir) {
  struct Durum {
    const char* yil;
    const char* ay;
    const char* hata;  // nullptr: the run works
  };
  const Durum durumlar[] = {
      {"+2025", "0003", nullptr}, {" 2025", "3", nullptr}, {"2025", "13", "Geçersiz ay"},
      {"2025", "0", "Geçersiz ay"}, {"20x5", "03", "Geçersiz yıl"}, {"", "03", "Geçersiz yıl"},
  };
  for (const Durum& d : durumlar) {
    cikti::GeciciKlasor k;
    IadeGirdisi g = firma_girdisi(k.yol());
    g.yil = d.yil;
    g.ay = d.ay;
    Calisma c = calistir(g);
    if (!d.hata) {
      ASSERT_TRUE(c.sonuc.ok()) << d.yil << "/" << d.ay << ": " << c.sonuc.hata();
      EXPECT_EQ(c.sonuc->klasor.filename(), "2025_03");
      EXPECT_EQ(c.sonuc->dosyalar[0].filename(), "1_Indirilecek_KDV_2025_03_20250415_143012.xls");
      continue;
    }
    ASSERT_FALSE(c.sonuc.ok()) << d.yil << "/" << d.ay;
    EXPECT_EQ(c.sonuc.hata(), d.hata);
    EXPECT_TRUE(c.bildirilen.empty());
    EXPECT_TRUE(klasordekiler(k.yol()).empty());
  }
}

// An offset that does not read ends the run after the reading, before any file.
TEST(IadePipeline, GecersizMahsupTutari) {
  cikti::GeciciKlasor k;
  IadeGirdisi g = firma_girdisi(k.yol());
  g.mahsup_tutari = "iki bin";
  Calisma c = calistir(g);
  ASSERT_FALSE(c.sonuc.ok());
  EXPECT_EQ(c.sonuc.hata().rfind("Geçersiz tutar: ", 0), 0u) << c.sonuc.hata();
  EXPECT_TRUE(klasordekiler(k.yol() / "2025_03").empty());
  ASSERT_FALSE(c.bildirilen.empty());
  EXPECT_EQ(c.bildirilen.back().rfind("[2 NOLU KDV] tahakkuk", 0), 0u) << c.bildirilen.back();
}

// --- Small companies ----------------------------------------------------------

constexpr const char* kBizVkn = "4810273659";

// A KDV-1 of 2025 and `ay_adi` ("Mart") whose deductions `indirim` meet the
// computed VAT `hesaplanan`: it carries forward their difference.
void kdv1_koy(const fs::path& klasor, const std::string& ad, const std::string& ay_adi, const std::string& hesaplanan,
              const std::string& indirim, const std::string& vkn = "4810273659") {
  fs::create_directories(klasor);
  fs::rename(beyanname_pdf::form_pdf({{"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                       "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                       "Yıl\tAy\t2025\t" + ay_adi, "Vergi Kimlik Numarası\t" + vkn,
                                       "Onay Zamanı :\t25.04.2025 - 14:05:33",
                                       "Toplam Katma Değer Vergisi\t" + hesaplanan,
                                       "Önceki Dönemden Devreden İndirilecek KDV\t0,00",
                                       "İndirimler Toplamı\t" + indirim}}),
             klasor / ad);
}

struct KucukFirma {
  cikti::GeciciKlasor k;
  IadeGirdisi g;
  int sayac = 0;

  KucukFirma() {
    g.yil = "2025";
    g.ay = "03";
    g.vkn = kBizVkn;
    g.unvan = "DENEME LTD. ŞTİ.";
    g.vergi_dairesi = "ÇANKAYA";
    g.iade_turu = "NAKDEN";
    g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
    g.alis_dir = k.yol() / "alis";
    g.satis_dir = k.yol() / "satis";
    g.edefter_dir = k.yol() / "edefter";
    g.pdf_dir = k.yol() / "pdf";
    g.kdv1_dir = k.yol() / "kdv1";
    g.cikti_klasoru = k.yol() / "cikti";
    g.edefter_kurali = false;
    fs::create_directories(g.alis_dir);
    fs::create_directories(g.satis_dir);
    fs::create_directories(g.pdf_dir);
  }

  // A sale of `matrah` with 20 % VAT; `kod` and `yuzde` withhold part of it.
  // Amounts in kuruş; `tevkif` < 0 takes `yuzde` of the VAT.
  void satis(const std::string& tarih, long matrah, const std::string& kod = "", int yuzde = 0, long tevkif = -1) {
    ornek::Fatura f = temel(tarih, matrah);
    f.satici_vkn = kBizVkn;
    f.alici_vkn = "7310582946";
    f.alici_ad = "ALICI A.Ş.";
    if (!kod.empty()) {
      if (tevkif < 0) tevkif = matrah * 20 / 100 * yuzde / 100;
      f.tevkifat = ornek::Tevkifat{tl(tevkif), std::to_string(yuzde), kod};
      f.tip = "TEVKIFAT";
    }
    ornek::yaz(g.satis_dir / (f.no + ".xml"), f.xml());
  }
  // A sale withholding under several codes: (code, percent, amount in kuruş).
  void satis_kodlarla(const std::string& tarih, long matrah, const std::vector<std::tuple<std::string, int, long>>& kodlar) {
    ornek::Fatura f = temel(tarih, matrah);
    f.satici_vkn = kBizVkn;
    f.alici_vkn = "7310582946";
    f.tip = "TEVKIFAT";
    long toplam = 0;
    for (const auto& [kod, yuzde, tevkif] : kodlar) {
      ornek::Tevkifat t{tl(tevkif), std::to_string(yuzde), kod};
      if (!f.tevkifat) f.tevkifat = t;
      else f.ek_tevkifatlar.push_back(t);
      toplam += tevkif;
    }
    f.tevkifat_toplami = tl(toplam);
    ornek::yaz(g.satis_dir / (f.no + ".xml"), f.xml());
  }
  // The period's KDV-1, carrying plenty forward, so the claim is the withheld VAT.
  void kdv1(const std::string& ay_adi) { kdv1_koy(g.kdv1_dir, "kdv1.pdf", ay_adi, "1.000,00", "1.000.000,00", kBizVkn); }
  void alis(const std::string& tarih, long matrah) {
    ornek::Fatura f = temel(tarih, matrah);
    f.satici_vkn = "3650918274";
    f.satici_ad = "SATICI LTD.";
    f.alici_vkn = kBizVkn;
    ornek::yaz(g.alis_dir / (f.no + ".xml"), f.xml());
  }

 private:
  // Amounts in kuruş.
  static std::string tl(long kurus) {
    char b[32];
    std::snprintf(b, sizeof b, "%ld.%02ld", kurus / 100, kurus % 100);
    return b;
  }
  ornek::Fatura temel(const std::string& tarih, long matrah) {
    ornek::Fatura f;
    ++sayac;
    char no[32];
    std::snprintf(no, sizeof no, "DNM2025%09d", sayac);
    f.no = no;
    char ettn[64];
    std::snprintf(ettn, sizeof ettn, "5c0e1f2a-0000-4000-8000-%012d", sayac);
    f.ettn = ettn;
    f.tarih = tarih;
    const std::string m = tl(matrah), v = tl(matrah * 20 / 100), d = tl(matrah * 120 / 100);
    f.haric = m;
    f.dahil = d;
    f.satir_toplami = m;
    f.vergiler = {{"0015", v}};
    f.satirlar = {ornek::Satir{"Bakım hizmeti", "1", "C62", m, "20", v}};
    return f;
  }
};

// No warning: five files, no report, no report line.
TEST(IadePipeline, UyarisizCalismaBesDosya) {
  KucukFirma f;
  f.kdv1("Mart");
  f.satis("2025-03-10", 5000000, "603", 70);  // 50,000.00 TL, 7,000.00 withheld
  f.alis("2025-03-05", 1000000);
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_TRUE(s.uyarilar.empty()) << (s.uyarilar.empty() ? "" : s.uyarilar[0]);
  EXPECT_EQ(s.uyari_adet, 0u);
  EXPECT_EQ(adlar(s.dosyalar), (std::vector<std::string>{
                                   "1_Indirilecek_KDV_2025_03_20250415_143012.xls",
                                   "2_Yuklenilen_KDV_2025_03_20250415_143012.xlsx",
                                   "3_Tevkifatli_Satis_2025_03_20250415_143012.xls",
                                   "4_KDV_Iade_Talep_Dilekcesi_2025_03_20250415_143012.rtf",
                                   "6_EDefter_191_Mutabakat_Raporu_2025_03_20250415_143012.xlsx"}));
  EXPECT_EQ(klasordekiler(s.klasor), adlar(s.dosyalar));
  EXPECT_EQ(s.gunluk.back(),
            "-> E-Defter 191: 0 borç kaydı | 0,00 TL (UYARI: bu döneme ait yevmiye defteri bulunamadı)");
  EXPECT_FALSE(s.kdv2_toplam.has_value());
  EXPECT_EQ(s.tevkifat.metin(), "7000.00");
}

TEST(IadePipeline, TevkifatsizDonem) {
  KucukFirma f;
  f.satis("2025-03-10", 100000);
  f.alis("2025-03-31", 50000);
  Calisma c = calistir(f.g, nullptr, nullptr, {});
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.satis_adet, 0u);
  EXPECT_EQ(s.satis_matrah.metin(), "0.00");
  EXPECT_EQ(s.tevkifat.metin(), "0.00");
  EXPECT_EQ(s.iade.metin(), "0.00");
  EXPECT_TRUE(s.kod_tevkifat.empty());
  EXPECT_EQ(s.tevkifsiz_adet, 1u);
  EXPECT_EQ(s.tevkifsiz_kdv.metin(), "200.00");
  // Without a withheld sale every purchase date is fine.
  EXPECT_EQ(s.yuklenilen_adet, 1u);
  for (const std::string& u : s.iade_usulu) EXPECT_EQ(u.find("ASGARİ"), std::string::npos) << u;
}

// The minimum claim compares with the period's end: 2,000 TL up to March
// 2025, 10,000 TL from April 2025 on; exactly the minimum is enough.
TEST(IadePipeline, AsgariIadeTutari) {
  struct Durum {
    const char* ay;
    long tevkif_kurus;
    bool altinda;
    const char* asgari;
  };
  const Durum durumlar[] = {
      {"03", 200000, false, "2.000,00"},
      {"03", 199999, true, "2.000,00"},
      {"04", 999999, true, "10.000,00"},
      {"04", 1000000, false, "10.000,00"},
  };
  for (const Durum& d : durumlar) {
    KucukFirma f;
    f.g.ay = d.ay;
    f.satis(std::string("2025-") + d.ay + "-10", 8000000, "603", 70, d.tevkif_kurus);
    Calisma c = calistir(f.g);
    ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
    const IadeSonucu& s = *c.sonuc;
    const bool satir = !s.iade_usulu.empty() && s.iade_usulu.back().rfind("• ASGARİ İADE TUTARI: dönem iadesi ", 0) == 0;
    EXPECT_EQ(satir, d.altinda) << d.ay << " " << s.tevkifat.metin();
    const std::string uyari = "[ASGARİ İADE TUTARI] 2025/" + std::string(d.ay) + ": iade " + tl_metni(s.tevkifat) +
                              " TL < " + d.asgari + " TL; tek başına talep edilemez, başka dönemlerle birleştirin.";
    EXPECT_EQ(std::count(s.uyarilar.begin(), s.uyarilar.end(), uyari), d.altinda ? 1 : 0) << uyari;
  }
}

// With one code chosen, a sale of another code is named and left out, a
// withheld sale without a code is taken, and a sale without withholding is
// never "another code".
TEST(IadePipeline, SecilenTevkifatKodu) {
  KucukFirma f;
  f.g.tevkifat_metni = "603 - Makine, teçhizat, demirbaş ve taşıtlara ait tadil, bakım ve onarım hizmetleri";
  f.satis("2025-03-10", 2000000, "603", 70);
  f.satis("2025-03-11", 2000000, "601", 40);
  f.satis("2025-03-12", 2000000, "", 0);
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.satis_adet, 1u);
  EXPECT_EQ(s.tevkifsiz_adet, 1u);
  EXPECT_EQ(std::count(s.gunluk.begin(), s.gunluk.end(),
                       "[FARKLI TEVKİFAT KODU] DNM2025000000002: 601 (seçilen 603) - listeye alınmadı."),
            1);
  EXPECT_EQ(s.gunluk[1], "[FARKLI TEVKİFAT KODU] DNM2025000000002: 601 (seçilen 603) - listeye alınmadı.");
  EXPECT_EQ(s.gunluk[2], "-> Tevkifatlı satış faturası: 1 adet | tevkifatsız satış faturası: 1 adet");
}

// A sale withholding under 613 and 627 counts each share under its own code,
// so the procedure puts 613's share in group A and 627's in group B; the run
// says once that the invoice carries two codes.
TEST(IadePipeline, CokluTevkifatKodlari) {
  KucukFirma f;
  f.satis_kodlarla("2025-03-10", 2000000, {{"613", 90, 270000}, {"627", 50, 50000}});
  f.satis("2025-03-11", 1000000, "627", 50);  // 1,000.00 more under 627
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.tevkifat.metin(), "4200.00");
  ASSERT_EQ(s.kod_tevkifat.size(), 2u);
  EXPECT_EQ(s.kod_tevkifat[0].kod, "613");
  EXPECT_EQ(s.kod_tevkifat[0].tutar.metin(), "2700.00");
  EXPECT_EQ(s.kod_tevkifat[1].kod, "627");
  EXPECT_EQ(s.kod_tevkifat[1].tutar.metin(), "1500.00");
  ASSERT_EQ(s.usul.gruplar.size(), 2u);
  EXPECT_EQ(s.usul.gruplar[0].grup, 'B');
  EXPECT_EQ(s.usul.gruplar[0].sonuc_kodu, "BELGESIZ");
  EXPECT_EQ(s.usul.gruplar[0].nakden_payi.metin(), "1500.00");
  EXPECT_EQ(s.usul.gruplar[1].grup, 'A');
  EXPECT_EQ(s.usul.gruplar[1].sonuc_kodu, "TEMINAT_VIR");
  EXPECT_EQ(s.usul.gruplar[1].nakden_payi.metin(), "2700.00");
  const std::string uyari = "[ÇOKLU TEVKİFAT] DNM2025000000001: faturada 2 ayrı tevkifat kodu var (613, 627); "
                            "tutarlar kod kod ayrıldı, listede ilk kod gösterildi.";
  EXPECT_EQ(std::count(s.uyarilar.begin(), s.uyarilar.end(), uyari), 1);
  EXPECT_EQ(std::count(s.gunluk.begin(), s.gunluk.end(), uyari), 1);
  // The list of withheld sales still holds one row per invoice, under its first code.
  ASSERT_EQ(s.tevkifatli_satislar.size(), 2u);
  EXPECT_EQ(s.tevkifatli_satislar[0].tevkifat_kodu, "613");
}

// With the all-codes choice the petition names the month's operations by
// their codes and titles, in code order; a one-code company's stays its choice.
TEST(IadePipeline, DilekceAyinKodlariniAdlandirir) {
  const std::string k603 = "603 - Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri";
  const std::string k620 = "620 - İstisnadan Vazgeçenlerin Hurda ve Atık Teslimi";
  struct D {
    std::string secim;
    std::string beklenen;
  } durumlar[] = {
      {"TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)", k603 + " ve " + k620},
      {k603, k603},
  };
  for (const D& d : durumlar) {
    SCOPED_TRACE(d.secim);
    KucukFirma f;
    f.g.tevkifat_metni = d.secim;
    f.satis("2025-03-10", 5000000, "620", 70);
    f.satis("2025-03-12", 2000000, "603", 70);
    Calisma c = calistir(f.g);
    ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
    const std::string dilekce = cikti::dosya_oku(c.sonuc->dosyalar.at(3));
    EXPECT_NE(dilekce.find(rtf_kacis("kapsamında ") + "\\b " + rtf_kacis(d.beklenen) + "\\b0 " +
                           rtf_kacis(" işlemlerimiz")),
              std::string::npos)
        << dilekce;
    EXPECT_EQ(dilekce.find(rtf_kacis("Ayrım Yapma")), std::string::npos);
  }
}

// A withheld sale saved twice (a second download, "(1)") is claimed once.
TEST(IadePipeline, IkiKezKaydedilenSatisBirKezIstenir) {
  KucukFirma f;
  f.satis("2025-03-10", 5000000, "603", 70);
  fs::copy_file(f.g.satis_dir / "DNM2025000000001.xml", f.g.satis_dir / "DNM2025000000001 (1).xml");
  f.satis("2025-03-11", 100000);
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.tevkifat.metin(), "7000.00");
  EXPECT_EQ(s.satis_adet, 1u);
  EXPECT_EQ(s.tum_satis_adet, 2u);
  EXPECT_EQ(s.tum_satis_matrah.metin(), "51000.00");
  ASSERT_EQ(s.tevkifatli_satislar.size(), 1u);
  // The first file by name is kept; the warning names both.
  EXPECT_EQ(std::count_if(s.uyarilar.begin(), s.uyarilar.end(),
                          [](const std::string& u) {
                            return u.rfind("[GEK11 - MÜKERRER] DNM2025000000001 atlandı. DNM2025000000001.xml ile "
                                           "DNM2025000000001 (1).xml aynı satış faturası (ETTN ",
                                           0) == 0 &&
                                   u.ends_with("); yalnız DNM2025000000001 (1).xml sayıldı.");
                          }),
            1);
}

// A sale saved again under another number keeps its ETTN; one number of the
// company's sent to two buyers in two files is one invoice too. Each is
// claimed once.
TEST(IadePipeline, AyniEttnVeAyniNumaraliSatislarBirKezIstenir) {
  KucukFirma f;
  f.satis("2025-03-10", 900000, "603", 70);
  const fs::path asil = f.g.satis_dir / "DNM2025000000001.xml";
  std::string xml;
  {
    std::ifstream in(asil, std::ios::binary);
    xml.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto degistir = [](std::string s, const std::string& eski, const std::string& yeni) {
    for (std::size_t i = 0; (i = s.find(eski, i)) != std::string::npos; i += yeni.size()) s.replace(i, eski.size(), yeni);
    return s;
  };
  // Another number, the same ETTN.
  std::ofstream(f.g.satis_dir / "kopya.xml", std::ios::binary) << degistir(xml, "DNM2025000000001", "DNM2025000000009");
  // The same number, another buyer and ETTN.
  std::ofstream(f.g.satis_dir / "zz-baska-alici.xml", std::ios::binary)
      << degistir(degistir(xml, "7310582946", "5550001112"), "5c0e1f2a-0000-4000-8000", "6d1f2a3b-0000-4000-8000");
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  EXPECT_EQ(c.sonuc->tevkifat.metin(), "1260.00");
  EXPECT_EQ(c.sonuc->satis_adet, 1u);
  ASSERT_EQ(c.sonuc->tevkifatli_satislar.size(), 1u);
  EXPECT_EQ(c.sonuc->tevkifatli_satislar[0].fatura_no, "DNM2025000000001");
  EXPECT_EQ(std::count_if(c.sonuc->uyarilar.begin(), c.sonuc->uyarilar.end(),
                          [](const std::string& u) { return u.starts_with("[GEK11 - MÜKERRER]"); }),
            2);
}

// The official-ledger rule needs the chosen period; without it the run says
// that it was not applied.
TEST(IadePipeline, DefterKuraliTumFaturalarda) {
  KucukFirma f;
  f.g.edefter_kurali = true;
  f.g.sadece_secilen_donem = false;
  f.satis("2025-03-10", 5000000, "603", 70);
  f.alis("2025-02-05", 1000000);  // another month: read, but not reconciled
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.defter_cikarilan, 0u);
  EXPECT_NE(std::find(s.gunluk.begin(), s.gunluk.end(),
                      "-> [RESMİ DEFTER KURALI] 'Sadece seçilen dönem' kapalı olduğundan uygulanmadı."),
            s.gunluk.end());
  EXPECT_EQ(s.gunluk[0].substr(s.gunluk[0].rfind('|')), "| Klasördeki tüm faturalar");
  EXPECT_EQ(s.alis_adet, 1u);
  EXPECT_EQ(s.mutabakat.toplam_xml_adet, 0u);
}

// A slip that shows no accrual date is counted; its row in the deductible
// list keeps the date blank instead of the day of the run, and says why.
TEST(IadePipeline, TarihsizTahakkukFisi) {
  KucukFirma f;
  f.satis("2025-03-10", 5000000, "603", 70);
  fs::rename(beyanname_pdf::form_pdf({{"TAHAKKUK FİŞİ", "Tahakkuk Fiş No: 2025042600001", "Vergilendirme Dönemi: 03/2025",
                                       "Ödenecek Net Tutar: 500,00"}}),
             f.g.pdf_dir / "fis.pdf");
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.pdf_adet, 1u);
  EXPECT_NE(std::find(s.uyarilar.begin(), s.uyarilar.end(),
                      "[PDF HATASI] fis.pdf: Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı."),
            s.uyarilar.end());
  ASSERT_FALSE(s.ind_satirlar.empty());
  const IndirilecekSatir& r = s.ind_satirlar.back();
  EXPECT_EQ(r.belge_kodu, "08");
  EXPECT_EQ(r.fatura_no, "2025042600001");
  EXPECT_EQ(r.tarih, "");
  EXPECT_EQ(r.m.metin(), "500.00");
  EXPECT_TRUE(fs::exists(s.dosyalar.front()));  // the list is written with the cell blank
}

// No slip: the period's KDV-2 declaration gives the amount, with its warning.
TEST(IadePipeline, TahakkukYoksaKdv2) {
  KucukFirma f;
  f.g.ay = "02";
  f.satis("2025-02-10", 5000000, "603", 70);
  fs::copy_file(fs::path(ORVANTA_TEST_VERI) / "beyanname" / "kdv2_2025_02.pdf", f.g.pdf_dir / "kdv2_2025_02.pdf");
  Calisma c = calistir(f.g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const IadeSonucu& s = *c.sonuc;
  EXPECT_EQ(s.pdf_adet, 0u);
  ASSERT_TRUE(s.kdv2_toplam.has_value());
  EXPECT_EQ(s.kdv2_toplam->metin(), "1000.01");
  // The declaration shares the slips' folder: it is no slip, and no fault.
  for (const std::string& u : s.uyarilar) EXPECT_EQ(u.rfind("[PDF HATASI]", 0), std::string::npos) << u;
  EXPECT_NE(std::find(s.uyarilar.begin(), s.uyarilar.end(),
                      "[2 NOLU KDV] 2025/02 KDV-2 beyannamesi okundu (tevkif edilen KDV 1.000,01 TL); tahakkuk "
                      "fişi/ödeme belgesi ayrıca doğrulanmalıdır."),
            s.uyarilar.end());
  // The month's KDV-1 slip beside it has nothing to pay: read, no fault, and
  // no stand-in for the declaration.
  fs::rename(beyanname_pdf::form_pdf({{"TAHAKKUK FİŞİ", "Tahakkuk Fiş No: 2025032600002", "Tahakkuk Tarihi: 26.03.2025",
                                       "Vergilendirme Dönemi: 02/2025", "Ödenecek Net Tutar: 0,00"}}),
             f.g.pdf_dir / "kdv1_fis_2025_02.pdf");
  Calisma sifir = calistir(f.g);
  ASSERT_TRUE(sifir.sonuc.ok()) << sifir.sonuc.hata();
  EXPECT_EQ(sifir.sonuc->pdf_adet, 0u);
  ASSERT_TRUE(sifir.sonuc->kdv2_toplam.has_value());
  EXPECT_EQ(sifir.sonuc->kdv2_toplam->metin(), "1000.01");
  EXPECT_EQ(sifir.sonuc->ind_satirlar.size(), s.ind_satirlar.size());
  for (const std::string& u : sifir.sonuc->uyarilar) EXPECT_EQ(u.find("PDF HATASI"), std::string::npos) << u;
  // Nor does what could not be read of such a slip, its date or its period.
  fs::rename(beyanname_pdf::form_pdf({{"TAHAKKUK FİŞİ", "Tahakkuk Fiş No: 2025032600003",
                                       "Vergilendirme Dönemi: 02/2025", "Ödenecek Net Tutar: 0,00"}}),
             f.g.pdf_dir / "kdv1_tarihsiz.pdf");
  fs::rename(beyanname_pdf::form_pdf({{"TAHAKKUK FİŞİ", "Tahakkuk Fiş No: 2025032600004", "Tahakkuk Tarihi: 26.03.2025",
                                       "Ödenecek Net Tutar: 0,00"}}),
             f.g.pdf_dir / "kdv1_donemsiz.pdf");
  Calisma okunmayan = calistir(f.g);
  ASSERT_TRUE(okunmayan.sonuc.ok()) << okunmayan.sonuc.hata();
  EXPECT_EQ(okunmayan.sonuc->kdv2_toplam->metin(), "1000.01");
  EXPECT_EQ(okunmayan.sonuc->uyarilar, sifir.sonuc->uyarilar);
  // A declaration of another month gives nothing.
  KucukFirma g;
  g.satis("2025-03-10", 5000000, "603", 70);
  fs::copy_file(fs::path(ORVANTA_TEST_VERI) / "beyanname" / "kdv2_2025_02.pdf", g.g.pdf_dir / "kdv2_2025_02.pdf");
  Calisma d = calistir(g.g);
  ASSERT_TRUE(d.sonuc.ok());
  EXPECT_FALSE(d.sonuc->kdv2_toplam.has_value());
}

// --- The claim and the period's KDV-1 -----------------------------------------

// The claim never exceeds what the period's KDV-1 carries forward (its
// deductions less its computed VAT), read from the company's KDV-1 folder as
// the refund request table reads it, and less the 600.00 VAT of the rejected
// ENR2025000000777 the ledger still deducts, as the table takes it out. The
// test company withholds 9,750.00 in March 2025.
TEST(IadePipeline, Kdv1DevredeniTalebiSinirlar) {
  const std::string yok = "[KDV-1 YOK] 2025/03: dönemin KDV-1 beyannamesi bulunamadı; talep, beyannamede sonraki "
                          "döneme devreden KDV'yi aşamaz.";
  auto sinir = [](const char* devreden) {
    return std::vector<std::string>{
        std::string("[İADE TALEBİ SINIRLANDI] İade 9.750,00 TL ama indirimle giderilemeyen (devreden) KDV ") +
            devreden + " TL; talep devreden ile sınırlandı.",
        "[İADE TALEBİ SINIRLANDI] Reddedilen/iptal faturaların KDV'si (600,00 TL) indirimden çıkarıldı (düzeltme "
        "beyannamesi gerekir)."};
  };
  struct Durum {
    const char* ad;
    const char* ay_adi;  // nullptr: no KDV-1 in the folder; "": no folder set
    const char* hesaplanan;
    const char* indirim;
    const char* vkn;
    const char* iade;
    const char* devreden;  // nullptr: none
    std::vector<std::string> uyarilar;  // of the two kinds
  };
  const Durum durumlar[] = {
      {"devreden az", "Mart", "8.000,00", "12.000,00", "4810273659", "3400.00", "3400.00", sinir("3.400,00")},
      {"devreden asgarinin altında", "Mart", "8.000,00", "9.500,00", "4810273659", "900.00", "900.00",
       sinir("900,00")},
      {"ödenecek çıkan ay", "Mart", "12.000,00", "8.000,00", "4810273659", "0.00", "0.00", sinir("0,00")},
      {"devreden eşit", "Mart", "8.000,00", "18.350,00", "4810273659", "9750.00", "9750.00", {}},
      {"devreden fazla", "Mart", "8.000,00", "20.000,00", "4810273659", "9750.00", "11400.00", {}},
      {"başka ayın KDV-1'i", "Şubat", "8.000,00", "12.000,00", "4810273659", "9750.00", nullptr, {yok}},
      {"başka firmanın KDV-1'i", "Mart", "8.000,00", "12.000,00", "1234567890", "9750.00", nullptr, {yok}},
      {"klasörde KDV-1 yok", nullptr, "", "", "", "9750.00", nullptr, {yok}},
      {"klasör seçilmemiş", "", "", "", "", "9750.00", nullptr, {yok}},
  };
  FaturaDurumlari durumlar_ = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    cikti::GeciciKlasor k;
    IadeGirdisi g = firma_girdisi(k.yol() / "cikti");
    g.kdv1_dir = k.yol() / "kdv1";
    fs::create_directories(g.kdv1_dir);
    if (d.ay_adi && !*d.ay_adi) g.kdv1_dir.clear();
    if (d.ay_adi && *d.ay_adi) kdv1_koy(g.kdv1_dir, "kdv1.pdf", d.ay_adi, d.hesaplanan, d.indirim, d.vkn);
    Calisma c = calistir(g, &durumlar_);
    ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
    const IadeSonucu& s = *c.sonuc;
    EXPECT_EQ(s.tevkifat.metin(), "9750.00");
    EXPECT_EQ(s.iade.metin(), d.iade);
    EXPECT_EQ(s.kdv1_devreden ? s.kdv1_devreden->metin() : "yok", d.devreden ? d.devreden : "yok");
    const json j = iade_sonucu_json(s);
    EXPECT_EQ(j["ozet"]["iade"], d.iade);
    EXPECT_EQ(j["ozet"]["tevkifat"], "9750.00");
    EXPECT_EQ(j["ozet"]["kdv1_devreden"], d.devreden ? json(d.devreden) : json(nullptr));
    std::vector<std::string> kdv1_uyarilari;
    for (const std::string& u : s.uyarilar)
      if (u.starts_with("[KDV-1 YOK]") || u.starts_with(kTalepSinirlandiEtiketi)) kdv1_uyarilari.push_back(u);
    EXPECT_EQ(kdv1_uyarilari, d.uyarilar);
    // The procedure and the minimum claim take the claim.
    ASSERT_FALSE(s.iade_usulu.empty());
    EXPECT_NE(s.iade_usulu[0].find("toplam iade: " + tl_metni(s.iade) + " TL"), std::string::npos) << s.iade_usulu[0];
    EXPECT_EQ(s.usul.toplam_iade, s.iade);
    const bool asgari = std::any_of(s.uyarilar.begin(), s.uyarilar.end(),
                                    [](const std::string& u) { return u.starts_with("[ASGARİ İADE TUTARI]"); });
    EXPECT_EQ(asgari, std::string(d.iade) == "900.00");
  }
}

// The capped claim reaches the petition and the action plan; the lists are
// those of the same month without the cap, byte for byte.
TEST(IadePipeline, SinirlananTalepDilekcedeVeRaporda) {
  cikti::GeciciKlasor k;
  FaturaDurumlari durumlar = fatura_durumlari_yukle(kFirma / kFaturaDurumlariDosyasi);
  IadeGirdisi g = firma_girdisi(k.yol() / "sinirli");
  g.kdv1_dir = k.yol() / "kdv1";
  kdv1_koy(g.kdv1_dir, "KDV1_2025_03.pdf", "Mart", "8.000,00", "12.000,00");
  Calisma sinirli = calistir(g, &durumlar);
  Calisma serbest = calistir(firma_girdisi(k.yol() / "serbest"), &durumlar);
  ASSERT_TRUE(sinirli.sonuc.ok() && serbest.sonuc.ok());
  const IadeSonucu& s = *sinirli.sonuc;
  ASSERT_EQ(s.dosyalar.size(), 6u);
  const std::string dilekce = cikti::dosya_oku(s.dosyalar[3]);
  EXPECT_NE(dilekce.find(rtf_kacis("Yukarıda belirtilen 3.400,00 TL KDV iade alacağımızın")), std::string::npos);
  EXPECT_NE(dilekce.find("9.750,00 TL"), std::string::npos);  // what the buyers withheld stays beside it
  const std::string rapor = cikti::dosya_oku(s.dosyalar[4]);
  EXPECT_NE(rapor.find("[KDV-1] İADE TALEBİ VE DEVREDEN KDV (2 adet)\r\n  * [İADE TALEBİ SINIRLANDI] İade 9.750,00 "
                       "TL ama indirimle giderilemeyen (devreden) KDV 3.400,00 TL; talep devreden ile sınırlandı."),
            std::string::npos)
      << rapor;
  for (std::size_t i : {0u, 2u})
    EXPECT_EQ(cikti::dosya_oku(s.dosyalar[i]), cikti::dosya_oku(serbest.sonuc->dosyalar[i])) << s.dosyalar[i];
  EXPECT_EQ(s.ind_satirlar.size(), serbest.sonuc->ind_satirlar.size());
  EXPECT_EQ(s.yuk_kdv, serbest.sonuc->yuk_kdv);
}

// A month whose folders hold no invoice writes nothing and says so; its
// figures alone (the refund plan's) are zero, no failure. An earlier run's
// folder of that month stays as it was.
TEST(IadePipeline, FaturasizAyHicbirSeyYazmaz) {
  cikti::GeciciKlasor k;
  IadeGirdisi g = firma_girdisi(k.yol() / "cikti");
  g.ay = "07";
  Calisma c = calistir(g);
  ASSERT_FALSE(c.sonuc.ok());
  EXPECT_EQ(c.sonuc.hata(), "Bu dönemde fatura bulunamadı; liste ve dilekçe yazılmadı.");
  EXPECT_FALSE(fs::exists(k.yol() / "cikti" / "2025_07"));
  ASSERT_FALSE(c.bildirilen.empty());
  EXPECT_EQ(c.bildirilen.front().rfind("[İŞLEM BAŞLADI] Dönem: 2025 / 07", 0), 0u);

  fs::create_directories(k.yol() / "cikti" / "2025_07");
  cikti::dosya_yaz(k.yol() / "cikti" / "2025_07" / "onceki.txt", "x");
  EXPECT_FALSE(calistir(g).sonuc.ok());
  EXPECT_EQ(klasordekiler(k.yol() / "cikti" / "2025_07"), std::vector<std::string>{"onceki.txt"});

  auto h = iade_hesapla(g, nullptr, nullptr, IlerlemeBildir{});
  ASSERT_TRUE(h.ok()) << h.hata();
  EXPECT_EQ(h->iade.metin(), "0.00");
}

// A withheld purchase asks for its 2 No'lu KDV only while no accrual slip or
// KDV-2 of the period supplied it; the amounts of that text are money text.
TEST(IadePipeline, IkinciKdvNotuYalnizTahakkukYokken) {
  const std::string not_ = "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] NAK2025000000045: Fatura satırına 1.600,00 TL "
                           "yazıldı. Kalan 400,00 TL için 2 No'lu KDV ekleyin.";
  struct Durum {
    const char* ad;
    std::vector<std::string> kdv2;  // a KDV-2 of March in the slips' folder; empty: none
    bool fis = false;               // the test company's slip
    bool not_var;
    bool doviz = false;  // the purchase in euro at 1: a reading note goes before the withholding text
  };
  const Durum durumlar[] = {
      {"tahakkuk fişi", {}, true, false},
      {"kurlu fatura ve tahakkuk fişi", {}, true, false, true},
      {"KDV-2 beyannamesi",
       {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Vergi Sorumluları İçin)", "Kodu\t1015B", "Yıl\tAy\t2025\tMart",
        "Vergi Dairesi\tOSTİM", "Onay Zamanı :\t20.04.2025 - 10:00:00",
        "2.000,00\t20\t5/10\t400,00\tBakım onarım hizmetleri\t[KDVGUT-(I/C-2.1.3.2.3)]",
        "Genel TOPLAM\t2.000,00\t400,00"},
       false, false},
      {"ikisi de yok", {}, false, true},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    cikti::GeciciKlasor k;
    IadeGirdisi g = firma_girdisi(k.yol() / "cikti");
    if (d.doviz) {
      g.alis_dir = k.yol() / "alis";
      fs::copy(kFirma / "1_Alis_Faturalari", g.alis_dir);
      const fs::path nak = g.alis_dir / "NAK2025000000045.xml";
      std::string x = cikti::dosya_oku(nak);
      const std::string tl = "  <cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode>\n";
      ASSERT_NE(x.find(tl), std::string::npos);
      x.replace(x.find(tl), tl.size(), ornek::doviz("EUR", "1"));
      cikti::dosya_yaz(nak, x);
    }
    if (!d.fis) {
      g.pdf_dir = k.yol() / "pdf";
      fs::create_directories(g.pdf_dir);
      if (!d.kdv2.empty()) fs::rename(beyanname_pdf::form_pdf({d.kdv2}), g.pdf_dir / "kdv2.pdf");
    }
    auto s = iade_hesapla(g, nullptr, nullptr, IlerlemeBildir{});
    ASSERT_TRUE(s.ok()) << s.hata();
    EXPECT_EQ(s->kdv2_toplam.has_value(), !d.not_var);
    EXPECT_EQ(std::count(s->uyarilar.begin(), s->uyarilar.end(), not_), d.not_var ? 1 : 0)
        << testing::PrintToString(s->uyarilar);
    for (const std::string& u : s->uyarilar)
      EXPECT_EQ(u.find("2 No'lu KDV ekleyin"), d.not_var ? u.find("2 No'lu KDV ekleyin") : std::string::npos) << u;
    if (d.doviz) {
      EXPECT_EQ(std::count(s->uyarilar.begin(), s->uyarilar.end(),
                           "[DÖVİZLİ FATURA] NAK2025000000045: EUR tutarları fatura kuru 1 ile TL'ye çevrildi."),
                1)
          << testing::PrintToString(s->uyarilar);
    }
  }
}

TEST(IadePipeline, Toplamlar) {
  EXPECT_EQ(benzersiz_uyarilar(std::vector<std::string>{"b", "a", "b", "c", "a"}),
            (std::vector<std::string>{"b", "a", "c"}));
  std::vector<TevkifatSatiri> satirlar(2);
  satirlar[0].vergi = *Ondalik::oku("100.10");
  satirlar[1].vergi = *Ondalik::oku("0.005");
  EXPECT_EQ(kesinti_toplami(satirlar, *Ondalik::oku("0.00")).metin(), "100.105");
  EXPECT_EQ(kesinti_toplami({}, *Ondalik::oku("0.00")).metin(), "0.00");
  EXPECT_EQ(cikti_yolu("/k", "2025_03", "20250315_143012", "1_Indirilecek_KDV", "xls"),
            fs::path("/k/1_Indirilecek_KDV_2025_03_20250315_143012.xls"));
}

// --- The outputs as their readers see them -----------------------------------

constexpr const char* kOkumaBetigi = R"PY(
import glob, json, os, sys
import openpyxl, xlrd
k, ozet = sys.argv[1], json.load(open(sys.argv[2], encoding="utf-8"))["ozet"]
def tek(desen):
    d = glob.glob(os.path.join(k, desen))
    assert len(d) == 1, (desen, d)
    return d[0]
def xls_toplam(desen, ad):
    s = xlrd.open_workbook(tek(desen)).sheet_by_index(0)
    assert s.name == ad, s.name
    son = s.row_values(s.nrows - 1)
    assert son[8] == "TOPLAM", son
    return s, son
def kurus(x):
    return round(float(x) * 100)
s, son = xls_toplam("1_Indirilecek_KDV_*.xls", "İndirilecek KDV Listesi")
assert s.nrows - 5 == ozet["alis_adet"], (s.nrows, ozet["alis_adet"])
assert kurus(son[13]) == kurus(ozet["ind_kdv"]), (son[13], ozet["ind_kdv"])
assert kurus(son[12]) == kurus(ozet["kdv2_toplam"]), (son[12], ozet["kdv2_toplam"])
s, son = xls_toplam("3_Tevkifatli_Satis_*.xls", "Tablo")
assert s.nrows - 5 == ozet["satis_adet"]
assert kurus(son[9]) == kurus(ozet["satis_matrah"]) and kurus(son[11]) == kurus(ozet["tevkifat"]), son
y = openpyxl.load_workbook(tek("2_Yuklenilen_KDV_*.xlsx"))["Yuklenilen_KDV"]
satirlar = list(y.iter_rows(min_row=2, values_only=True))
assert len(satirlar) == ozet["yuklenilen_adet"]
assert sum(kurus(r[10]) for r in satirlar) == kurus(ozet["yuk_kdv"])
m = openpyxl.load_workbook(tek("6_EDefter_191_Mutabakat_Raporu_*.xlsx"))
assert m.sheetnames == ["Mutabakat Özeti", "Detaylı Karşılaştırma"], m.sheetnames
ozet_sayfasi = [r for r in m["Mutabakat Özeti"].iter_rows(values_only=True)]
assert any(r[0] == "Görmezden Gelinen Belgeler (özet dışı)" and r[1] == "1 Adet" for r in ozet_sayfasi), ozet_sayfasi
rtf = open(tek("4_KDV_Iade_Talep_Dilekcesi_*.rtf"), "rb").read()
assert rtf.startswith(b"{\\rtf1") and max(rtf) < 128
rapor = open(tek("5_ZAZEVA_Cozum_Raporu_*.txt"), "rb").read().decode("utf-8")
assert "GEK03" in rapor and "\r\n" in rapor
print("TAMAM")
)PY";

// A supplier name with characters that XML cannot hold (U+FFFF, U+FFFE, as
// numeric references in the invoice): the invoice view refuses such a file,
// so the run leaves it out with the same reason, and both .xlsx files of the
// run still open in openpyxl. (The writers' own replacement of such
// characters is tested with the workbooks.)
TEST(IadePipeline, XmlDisiKarakterliUnvanXlsxDosyalariniBozmaz) {
  cikti::GeciciKlasor k;
  const fs::path firma = k.yol() / "firma";
  fs::copy(kFirma, firma, fs::copy_options::recursive);
  for (const char* ad : {"TDR2025000000101.xml", "TDR2025000000101_yeniden_indirilen.xml"}) {
    const fs::path f = firma / "1_Alis_Faturalari" / ad;
    std::string x = cikti::dosya_oku(f);
    const std::string eski = "ÇELİKYOL HIRDAVAT";
    const auto i = x.find(eski);
    ASSERT_NE(i, std::string::npos);
    x.replace(i, eski.size(), "ÇELİKYOL&#xFFFF;HIRDAVAT&#xFFFE;");
    cikti::dosya_yaz(f, x);
  }
  IadeGirdisi g = firma_girdisi(k.yol() / "Ciktilar");
  g.alis_dir = firma / "1_Alis_Faturalari";
  auto c = calistir(g);
  ASSERT_TRUE(c.sonuc.ok()) << c.sonuc.hata();
  const std::string uyarilar = testing::PrintToString(c.sonuc->uyarilar);
  EXPECT_NE(uyarilar.find("XML Okuma Hatası: TDR2025000000101.xml - XML hatası (satır 11, sütun 169): geçersiz karakter başvurusu"), std::string::npos)
      << uyarilar;
  const fs::path betik = k.yol() / "oku.py";
  cikti::dosya_yaz(betik, R"PY(
import glob, os, sys
import openpyxl
k = sys.argv[1]
bulunan = 0
for desen in ("2_Yuklenilen_KDV_*.xlsx", "6_EDefter_191_Mutabakat_Raporu_*.xlsx"):
    (yol,) = glob.glob(os.path.join(k, desen))
    metinler = [v for ws in openpyxl.load_workbook(yol).worksheets
                for r in ws.iter_rows(values_only=True) for v in r if isinstance(v, str)]
    assert not any("\uffff" in m or "\ufffe" in m for m in metinler), desen
    bulunan += 1
print(bulunan)
)PY");
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 '" + betik.string() + "' '" + c.sonuc->klasor.string() + "' 2>&1"),
            "2\n");
}

// The developer tool on the test company: progress on stderr as it comes, the
// result on stdout, and six files that xlrd, openpyxl and LibreOffice open,
// whose totals are the result's.
TEST(IadePipeline, AracVeOkuyucular) {
  const fs::path arac = cikti::motor_arac_yolu();
  if (!fs::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  cikti::GeciciKlasor k;
  const fs::path cikti = k.yol() / "Ciktilar";
  const std::string komut = "'" + arac.string() + "' iade '" + (kFirma / "firma.json").string() + "' 2025 03 '" +
                            cikti.string() + "' >'" + (k.yol() / "sonuc.json").string() + "' 2>'" +
                            (k.yol() / "ilerleme.txt").string() + "'; echo $?";
  ASSERT_EQ(cikti::komut_ciktisi(komut), "0\n") << cikti::dosya_oku(k.yol() / "ilerleme.txt");
  const json j = json::parse(cikti::dosya_oku(k.yol() / "sonuc.json"));
  std::vector<std::string> satirlar;
  {
    std::string t = cikti::dosya_oku(k.yol() / "ilerleme.txt");
    for (std::size_t b = 0, s; (s = t.find('\n', b)) != std::string::npos; b = s + 1) satirlar.push_back(t.substr(b, s - b));
  }
  EXPECT_EQ(json(satirlar), j["gunluk"]);
  ASSERT_EQ(j["dosyalar"].size(), 6u);
  EXPECT_EQ(j["mutabakat"]["yok_sayilan"], 1);
  EXPECT_EQ(j["ozet"]["iade"], "9750.00");
  const fs::path klasor = j["klasor"].get<std::string>();
  EXPECT_EQ(klasor, cikti / "2025_03");

  const fs::path betik = k.yol() / "oku.py";
  cikti::dosya_yaz(betik, kOkumaBetigi);
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 '" + betik.string() + "' '" + klasor.string() + "' '" +
                                 (k.yol() / "sonuc.json").string() + "' 2>&1"),
            "TAMAM\n");

  if (cikti::komut_ciktisi("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice kurulu değil";
  const fs::path pdf = k.yol() / "pdf";
  std::vector<std::string> beklenen;
  for (const auto& d : j["dosyalar"]) beklenen.push_back(fs::path(d.get<std::string>()).stem().string() + ".pdf");
  std::sort(beklenen.begin(), beklenen.end());
  ASSERT_FALSE(beklenen.empty());
  cikti::libreoffice(k.yol() / "lo", "--convert-to pdf --outdir '" + pdf.string() + "' '" + klasor.string() + "'/*",
                     pdf / beklenen.back());
  // A conversion the time limit cut short leaves LibreOffice's own *.tmp
  // behind; only the printed files are ours to count.
  std::vector<std::string> basilan;
  for (const auto& ad : klasordekiler(pdf))
    if (!ad.ends_with(".tmp")) basilan.push_back(ad);
  EXPECT_EQ(basilan, beklenen);
  // Printed on A4: the deductible list fits one landscape page width (its
  // few rows, one page), the petition is an A4 portrait page.
  if (!cikti::komut_ciktisi("command -v pdfinfo").empty()) {
    struct Sayfa {
      int adet = 0;
      double en = 0, boy = 0;
      bool a4 = false;
    };
    auto bilgi = [&](const std::string& ad) {
      const std::string c = cikti::komut_ciktisi("pdfinfo '" + (pdf / ad).string() + "' 2>/dev/null");
      Sayfa s;
      if (auto i = c.find("Pages:"); i != std::string::npos) std::sscanf(c.c_str() + i, "Pages: %d", &s.adet);
      if (auto i = c.find("Page size:"); i != std::string::npos) {
        std::sscanf(c.c_str() + i, "Page size: %lf x %lf", &s.en, &s.boy);
        s.a4 = c.find("(A4)", i) != std::string::npos;
      }
      return s;
    };
    const Sayfa liste = bilgi(beklenen[0]);
    EXPECT_EQ(liste.adet, 1);
    EXPECT_TRUE(liste.a4 && liste.en > liste.boy) << liste.en << " x " << liste.boy;
    const Sayfa dilekce = bilgi(beklenen[3]);
    EXPECT_TRUE(dilekce.a4 && dilekce.en < dilekce.boy) << dilekce.en << " x " << dilekce.boy;
  }
  if (cikti::komut_ciktisi("command -v pdftotext").empty()) return;
  const std::string metin =
      cikti::komut_ciktisi("pdftotext '" + (pdf / (beklenen[0])).string() + "' - 2>/dev/null");
  EXPECT_NE(metin.find("TOPLAM"), std::string::npos) << metin;
}

}  // namespace
