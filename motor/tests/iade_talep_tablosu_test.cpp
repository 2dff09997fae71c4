// The refund request table of a year: the chain and the claims on built
// refund results and declarations, the failures, the text report, the
// workbook as openpyxl and LibreOffice read it, and the developer tool on the
// test company.
#include "iade_talep_tablosu.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../bench/yil_uret.hpp"
#include "cikti_yardimci.hpp"
#include "dilekce.hpp"
#include "ornek_fatura.hpp"

using namespace motor;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

Ondalik o(const char* s) { return *Ondalik::oku(s); }

using cikti::GeciciTmpdir;

std::vector<std::string> tablo_klasorleri(const fs::path& k) {
  std::vector<std::string> r;
  for (const std::string& ad : cikti::klasor_icerigi(k))
    if (ad.rfind("iade_tablo_", 0) == 0) r.push_back(ad);
  return r;
}

Beyanname kdv1(const char* indirimler, const char* devreden, const char* hesaplanan) {
  Beyanname b;
  b.tur = "KDV1";
  if (indirimler) b.indirimler_toplami = o(indirimler);
  if (devreden) b.devreden = o(devreden);
  if (hesaplanan) b.toplam_kdv = o(hesaplanan);
  return b;
}

// A month's refund run: its refund, its list total, one row of each list.
IadeSonucu ay_sonucu(const char* iade, const char* ind_kdv = "0.00") {
  IadeSonucu s;
  s.iade = o(iade);
  s.ind_kdv = o(ind_kdv);
  s.kod_tevkifat = {{"603", o(iade)}};
  IndirilecekSatir r;
  r.belge_kodu = "01";
  r.fatura_no = "ABC2025000000001";
  r.m = o(ind_kdv);
  s.ind_satirlar = {r};
  Fatura f;
  f.fatura_no = "SAT2025000000001";
  f.tevkifat_kodu = "603";
  f.tevkif_edilen_kdv = o(iade);
  s.tevkifatli_satislar = {f};
  return s;
}

// What the run is fed, and what it handed to the functions it calls.
struct Sahne {
  std::map<std::string, Sonuc<IadeSonucu>> aylar;  // missing month: a run without refund
  std::map<std::string, Beyanname> beyannameler;   // period -> its KDV-1
  std::map<std::string, Ondalik> red;
  std::optional<std::string> kontrol_hatasi;
  std::optional<std::string> liste_hatasi;
  std::optional<std::string> tablo_hatasi;
  bool liste_klasorunu_yapar = false;  // the failing list writer made its folder first, as on a full disk

  std::string mahsup = "1.000,00";

  std::vector<IadeGirdisi> calisma_girdileri;
  std::optional<KontrolGirdisi> kontrol_girdisi;
  std::vector<fs::path> yazilan_listeler;
  std::optional<fs::path> tablo_yolu;
  std::vector<std::string> ilerleme;

  IadeTablosuIslevleri islevler() {
    IadeTablosuIslevleri f = iade_talep_tablosu_islevleri();
    f.iade_calistir = [this](const IadeGirdisi& g, const FaturaDurumlari*, YilOkumasi&) -> Sonuc<IadeSonucu> {
      calisma_girdileri.push_back(g);
      auto it = aylar.find(g.ay);
      if (it == aylar.end()) return ay_sonucu("0.00");
      return it->second;
    };
    f.beyanname_kontrol = [this](const KontrolGirdisi& k, const IlerlemeBildir& i, YilOkumasi&&) -> Sonuc<KontrolSonucu> {
      kontrol_girdisi = k;
      i("-> KDV-1: denetim satırı");
      if (kontrol_hatasi) return hata(*kontrol_hatasi);
      KontrolSonucu s;
      s.yil = k.yil;
      for (const auto& [donem, b] : beyannameler) s.donemler[donem].kdv1 = b;
      return s;
    };
    f.reddedilen_kdv = [this](const KontrolSonucu&) { return red; };
    f.indirilecek_listesi = [this](std::span<const IndirilecekSatir>, const fs::path& y, std::string_view,
                                   std::string_view) -> Durum {
      if (liste_hatasi && liste_klasorunu_yapar) fs::create_directories(y.parent_path());
      if (liste_hatasi) return hata(*liste_hatasi);
      fs::create_directories(y.parent_path());
      cikti::dosya_yaz(y, "xls");
      yazilan_listeler.push_back(y);
      return {};
    };
    f.tevkifatli_satis_listesi = [this](std::span<const Fatura>, const fs::path& y) -> Durum {
      yazilan_listeler.push_back(y);
      return {};
    };
    f.tablo = [this](int32_t, const std::vector<IadeTablosuSatiri>&, const std::vector<IadeTalebi>&,
                     const AylikIadeSonuclari&, const fs::path& y, const IadeGirdisi&) -> Durum {
      if (tablo_hatasi) return hata(*tablo_hatasi);
      tablo_yolu = y;
      cikti::dosya_yaz(y, "xlsx");
      return {};
    };
    return f;
  }

  Sonuc<IadeTablosuSonucu> calistir(const fs::path& cikti, const std::string& yil = "2025",
                                    int64_t sinif = 2) {
    IadeGirdisi g;
    g.yil = yil;
    g.ay = "07";
    g.vkn = "4810273659";
    g.iade_turu = "MAHSUBEN VE NAKDEN";
    g.mahsup_tutari = mahsup;
    g.cikti_klasoru = cikti;
    g.kdv1_dir = "/kdv1";
    IlerlemeBildir bildir = [this](const std::string& s) { ilerleme.push_back(s); };
    return iade_talep_tablosu_hesapla(g, sinif, nullptr, bildir, islevler());
  }
};

std::string donem_2025(int ay) { return std::string("2025-") + (ay < 10 ? "0" : "") + std::to_string(ay); }

const std::string kIlkBosluk = "KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.";
const std::string kKesildi = "Zincir kesildi.";

}  // namespace

// The worked chain: January's claim capped by what it carries forward, the
// rejected VAT removed, February taking the recomputed amount; a scale-only
// difference gives no text; a month with VAT payable; April breaks the chain.
TEST(IadeTalepTablosu, DuzeltilmisZincir) {
  cikti::GeciciKlasor k;
  // A temporary folder that does not exist: the run needs none.
  GeciciTmpdir tmp(k.yol() / "yok" / "tmp");
  Sahne s;
  s.aylar.emplace("01", ay_sonucu("70000.00", "12000.00"));
  s.beyannameler["2025-01"] = kdv1("150000.00", "40000.00", "90000.00");
  s.beyannameler["2025-02"] = kdv1("80000.00", "60000.00", "10000.00");
  s.beyannameler["2025-03"] = kdv1("15000.00", "10000.0", "50000.00");
  s.red["2025-01"] = o("5000.00");
  auto r = s.calistir(k.yol() / "cikti");
  ASSERT_TRUE(r) << r.hata();
  ASSERT_EQ(r->satirlar.size(), 12u);

  const IadeTablosuSatiri& oca = r->satirlar[0];
  EXPECT_TRUE(oca.veri);
  EXPECT_EQ(oca.donem, "2025-01");
  EXPECT_EQ(oca.devreden_yeni, o("40000"));
  EXPECT_EQ(oca.indirim_yeni, o("145000"));
  EXPECT_EQ(oca.out_oncesi, o("55000"));
  EXPECT_EQ(oca.odenecek, o("0"));
  EXPECT_EQ(oca.iade_hesap, o("70000"));
  EXPECT_EQ(oca.talep, o("55000"));
  EXPECT_EQ(oca.out_sonrasi, o("0"));
  EXPECT_EQ(oca.liste_toplam, o("12000"));
  EXPECT_EQ(oca.red, o("5000"));
  ASSERT_TRUE(oca.grup && oca.usul);
  EXPECT_EQ(oca.mahsup + oca.nakden, o("55000"));
  EXPECT_EQ(oca.mahsup, o("1000"));
  EXPECT_EQ(oca.aciklama,
            (std::vector<std::string>{
                "İade 70.000,00 TL ama indirimle giderilemeyen (devreden) KDV 55.000,00 TL; talep devreden ile "
                "sınırlandı.",
                "Reddedilen/iptal faturaların KDV'si (5.000,00 TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).",
            }));

  const IadeTablosuSatiri& sub = r->satirlar[1];
  EXPECT_TRUE(sub.veri);
  EXPECT_EQ(sub.devreden_beyan, o("60000"));
  EXPECT_EQ(sub.devreden_yeni, o("0"));
  EXPECT_EQ(sub.indirim_yeni, o("20000"));
  EXPECT_EQ(sub.out_oncesi, o("10000"));
  EXPECT_EQ(sub.talep, o("0"));
  EXPECT_FALSE(sub.grup || sub.usul);
  EXPECT_EQ(sub.aciklama, (std::vector<std::string>{"Önceki dönemden devreden 60.000,00 TL yerine 0,00 TL (önceki "
                                                    "düzeltme/iade etkisi)."}));

  // 10000.0 declared, 10000.00 carried: the same value.
  const IadeTablosuSatiri& mar = r->satirlar[2];
  EXPECT_EQ(mar.devreden_yeni, o("10000"));
  EXPECT_EQ(mar.odenecek, o("35000"));
  EXPECT_EQ(mar.out_oncesi, o("0"));
  EXPECT_EQ(mar.aciklama, (std::vector<std::string>{"Bu dönemde ödenecek KDV çıkıyor: 35.000,00 TL."}));

  EXPECT_EQ(r->satirlar[3].aciklama, (std::vector<std::string>{kIlkBosluk}));
  for (std::size_t i = 4; i < 12; ++i) {
    EXPECT_FALSE(r->satirlar[i].veri);
    EXPECT_EQ(r->satirlar[i].aciklama, (std::vector<std::string>{kKesildi})) << i;
    EXPECT_EQ(r->satirlar[i].hesaplanan.metin(), "0.00");
  }

  // Each month's figures: a copy with the month and only its period; nothing
  // is made in the temporary folder.
  ASSERT_EQ(s.calisma_girdileri.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    const IadeGirdisi& g = s.calisma_girdileri[i];
    EXPECT_EQ(g.ay, (i < 9 ? "0" : "") + std::to_string(i + 1));
    EXPECT_TRUE(g.sadece_secilen_donem);
  }
  EXPECT_FALSE(fs::exists(k.yol() / "yok"));

  // The check: the company's folders, the year, the class; the progress in order.
  ASSERT_TRUE(s.kontrol_girdisi);
  EXPECT_EQ(s.kontrol_girdisi->yil, 2025);
  EXPECT_EQ(s.kontrol_girdisi->mukellef_sinifi, 2u);
  EXPECT_EQ(s.kontrol_girdisi->kdv1_dir, fs::path("/kdv1"));
  EXPECT_FALSE(s.kontrol_girdisi->hesap_tarihi);
  ASSERT_EQ(s.ilerleme.size(), 14u);
  EXPECT_EQ(s.ilerleme[0], "[İADE TABLOSU] 2025/01 hesaplanıyor...");
  EXPECT_EQ(s.ilerleme[11], "[İADE TABLOSU] 2025/12 hesaplanıyor...");
  EXPECT_EQ(s.ilerleme[12], "[İADE TABLOSU] KDV-1 beyannameleri okunuyor...");
  EXPECT_EQ(s.ilerleme[13], "-> KDV-1: denetim satırı");

  // One claim, its lists, the workbook first in `dosyalar`.
  ASSERT_EQ(r->talepler.size(), 1u);
  const fs::path klasor = k.yol() / "cikti" / "iade_talepleri_2025";
  EXPECT_EQ(r->klasor, klasor);
  EXPECT_EQ(r->talepler[0].ad, "Donem_202501");
  EXPECT_EQ(r->talepler[0].toplam, o("55000"));  // the claim after the cap, not the withheld VAT
  EXPECT_EQ(r->talepler[0].not_metni, "Tek başına değerlendirilir.");
  ASSERT_TRUE(s.tablo_yolu);
  EXPECT_EQ(r->dosyalar, (std::vector<fs::path>{
                             r->dosyalar[0],
                             klasor / "Donem_202501" / "1_Indirilecek_KDV_Donem_202501.xls",
                             klasor / "Donem_202501" / "3_Tevkifatli_Satis_Donem_202501.xls",
                         }));
  EXPECT_EQ(r->dosyalar[0].parent_path(), klasor);
  const std::string ad = r->dosyalar[0].filename().string();
  EXPECT_EQ(ad.rfind("Iade_Talepli_KDV1_Tablosu_2025_", 0), 0u) << ad;
  EXPECT_EQ(ad.size(), std::string("Iade_Talepli_KDV1_Tablosu_2025_20250612_094501.xlsx").size()) << ad;
  EXPECT_TRUE(fs::exists(r->dosyalar[0]));
  EXPECT_EQ(cikti::klasor_icerigi(klasor), (std::vector<std::string>{"Donem_202501", ad}));  // no temporary name left

  // The report: the plan, then the table of fourteen lines.
  ASSERT_GE(r->metin.size(), 14u);
  EXPECT_EQ(r->metin[r->metin.size() - 14], "İADE TALEPLİ AYLIK KDV-1 TABLOSU (düzeltilmiş devir zinciri):");
  EXPECT_EQ(r->metin.back(), "  2025-12   (beyanname verisi yok)");
}

// June's KDV-1 missing: the months before are computed, June breaks the
// chain and July starts it again; grouped small months get their texts, and
// every month with a claim has its lists, June none.
TEST(IadeTalepTablosu, HaziranEksikVeGruplar) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  Sahne s;
  const std::map<std::string, const char*> iadeler = {{"01", "500.00"},  {"02", "600.00"},   {"03", "1500.00"},
                                                      {"04", "3000.00"}, {"05", "8000.00"},  {"06", "20000.00"},
                                                      {"07", "15000.00"}};
  for (const auto& [ay, t] : iadeler) s.aylar.emplace(ay, ay_sonucu(t));
  for (int ay = 1; ay <= 12; ++ay)
    if (ay != 6) s.beyannameler[std::string("2025-") + (ay < 10 ? "0" : "") + std::to_string(ay)] =
        kdv1("900000.00", "800000.00", "1000.00");
  // A KDV-1 without the carried-forward amount counts as missing too: never reached here.
  s.beyannameler["2025-08"].devreden.reset();
  auto r = s.calistir(k.yol());
  ASSERT_TRUE(r) << r.hata();

  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(r->satirlar[i].veri) << i;
    EXPECT_TRUE(r->satirlar[i].grup && r->satirlar[i].usul) << i;
    EXPECT_EQ(r->satirlar[i].talep, r->satirlar[i].iade_hesap) << i;
  }
  const std::string alti_mart =
      "Asgari iade tutarının (2.000,00 TL) altında: bu dönemin iadesi beyannamede gösterilir ve talep edilir; vergi "
      "dairesince 2025/03 dönemi iade talebiyle birlikte (2.600,00 TL) değerlendirilir.";
  EXPECT_EQ(r->satirlar[0].aciklama.at(0), alti_mart);
  EXPECT_EQ(r->satirlar[1].aciklama.at(0), alti_mart);
  EXPECT_EQ(r->satirlar[2].aciklama.at(0),
            std::string{"Birlikte değerlendirilen dönemler: 01, 02, 03 — toplam 2.600,00 TL."});
  EXPECT_EQ(r->satirlar[3].aciklama.at(0),
            std::string{"Asgari iade tutarının (10.000,00 TL) altında: bu dönemin iadesi beyannamede "
                                     "gösterilir ve talep edilir; vergi dairesince 2025/05 dönemi iade talebiyle "
                                     "birlikte (11.000,00 TL) değerlendirilir."});
  // June breaks the chain; July starts it again from what it declares, and
  // so does September after August's incomplete KDV-1.
  EXPECT_EQ(r->satirlar[5].aciklama, std::vector<std::string>{kIlkBosluk});
  EXPECT_EQ(r->satirlar[7].aciklama, std::vector<std::string>{kIlkBosluk});
  for (std::size_t i : {5u, 7u}) {
    EXPECT_FALSE(r->satirlar[i].veri) << i;
    EXPECT_FALSE(r->satirlar[i].grup || r->satirlar[i].usul) << i;
    EXPECT_EQ(r->satirlar[i].talep.metin(), "0.00") << i;
  }
  EXPECT_EQ(r->satirlar[5].iade_hesap, o("20000"));
  const IadeTablosuSatiri& temmuz = r->satirlar[6];
  EXPECT_TRUE(temmuz.veri);
  EXPECT_EQ(temmuz.devreden_yeni, o("800000"));
  EXPECT_EQ(temmuz.talep, o("15000"));
  EXPECT_EQ(temmuz.aciklama,
            std::vector<std::string>{"Zincir Temmuz ayından yeniden başlar; Haziran ayı için KDV-1 yok."});
  EXPECT_EQ(r->satirlar[8].aciklama,
            std::vector<std::string>{"Zincir Eylül ayından yeniden başlar; Ağustos ayı için KDV-1 yok."});
  EXPECT_EQ(r->satirlar[8].devreden_yeni, o("800000"));
  EXPECT_TRUE(r->satirlar[9].veri);
  EXPECT_EQ(r->satirlar[9].devreden_yeni, o("899000"));

  // June has no claim the tax office could take: no lists for it.
  ASSERT_EQ(r->talepler.size(), 6u);
  const std::string ortak = "2025/03 dönemi iade talebiyle birlikte değerlendirilir (grup: 01, 02, 03, toplam 2.600,00 TL).";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r->talepler[i].not_metni, ortak) << i;
    EXPECT_EQ(r->talepler[i].aylar, std::vector<std::string>{"0" + std::to_string(i + 1)});
  }
  EXPECT_EQ(r->talepler[5].ad, "Donem_202507");
  EXPECT_EQ(r->talepler[5].not_metni, "Tek başına değerlendirilir.");
  EXPECT_EQ(r->talepler[5].toplam, o("15000"));
  EXPECT_EQ(r->talepler[5].ind_adet, 1u);
  EXPECT_EQ(r->talepler[5].sat_adet, 1u);
  EXPECT_EQ(r->talepler[5].tev_toplam, o("15000"));
  ASSERT_EQ(r->dosyalar.size(), 13u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r->dosyalar[1 + 2 * i], r->talepler[i].dosyalar[0]);
    EXPECT_EQ(r->dosyalar[2 + 2 * i], r->talepler[i].dosyalar[1]);
    EXPECT_EQ(r->talepler[i].dosyalar[0].parent_path(), r->klasor / r->talepler[i].ad);
  }
  EXPECT_EQ(s.yazilan_listeler, std::vector<fs::path>(r->dosyalar.begin() + 1, r->dosyalar.end()));
  EXPECT_EQ(r->gruplar.size(), 3u);

  // The JSON of the command: the rows without `usul`, the claims without `dosyalar`.
  const nlohmann::ordered_json j = iade_tablosu_json(*r);
  EXPECT_EQ(j["satirlar"][0]["grup"]["aylar"], nlohmann::ordered_json({"01", "02", "03"}));
  EXPECT_TRUE(j["satirlar"][5]["grup"].is_null());
  EXPECT_FALSE(j["satirlar"][0].contains("usul"));
  EXPECT_FALSE(j["talepler"][0].contains("dosyalar"));
  EXPECT_EQ(j["talepler"][5]["ind_adet"], 1);
  EXPECT_EQ(j["talepler"][0]["not"], ortak);
  EXPECT_EQ(j["satirlar"][6]["iade_hesap"], "15000.00");
  EXPECT_EQ(j["dosyalar"].size(), 13u);
  EXPECT_EQ(j["satirlar"].size(), 12u);
}

// A month grouped with small neighbours while it reaches its own minimum
// gets no below-minimum text; the small ones do, and the group's last month
// its joint text.
TEST(IadeTalepTablosu, GrupMetniKendiAsgarisine) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  Sahne s;
  s.aylar.emplace("03", ay_sonucu("3500.00"));
  s.aylar.emplace("04", ay_sonucu("2000.00"));
  s.aylar.emplace("12", ay_sonucu("5000.00"));
  for (int ay = 1; ay <= 12; ++ay) s.beyannameler[donem_2025(ay)] = kdv1("900000.00", "800000.00", "1000.00");
  auto r = s.calistir(k.yol());
  ASSERT_TRUE(r) << r.hata();
  ASSERT_EQ(r->gruplar.size(), 1u);
  ASSERT_EQ(r->gruplar[0].aylar, (std::vector<std::string>{"03", "04", "12"}));
  const std::string alti =
      "Asgari iade tutarının (10.000,00 TL) altında: bu dönemin iadesi beyannamede gösterilir ve talep edilir; "
      "vergi dairesince 2025/12 dönemi iade talebiyle birlikte (10.500,00 TL) değerlendirilir.";
  // The group's texts come first; the chain's carried-forward texts follow.
  for (const std::string& a : r->satirlar[2].aciklama)  // 3.500,00 reaches 2.000,00
    EXPECT_EQ(a.rfind("Önceki dönemden devreden", 0), 0u) << a;
  EXPECT_EQ(r->satirlar[3].aciklama.at(0), alti);  // 2.000,00 is below 10.000,00
  EXPECT_EQ(r->satirlar[11].aciklama.at(0), "Birlikte değerlendirilen dönemler: 03, 04, 12 — toplam 10.500,00 TL.");
}

// A claim whose deductible-VAT list is too long for the .xls template keeps
// its figures, row and claim; the list's message goes into its note and the
// report, and the other files are written.
TEST(IadeTalepTablosu, ListeSiniriniAsanTalep) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  Sahne s;
  IadeSonucu buyuk = ay_sonucu("30000.00", "65532.00");
  buyuk.ind_satirlar.assign(65532, buyuk.ind_satirlar.front());
  s.aylar.emplace("05", std::move(buyuk));
  s.aylar.emplace("07", ay_sonucu("15000.00"));
  for (int ay = 1; ay <= 12; ++ay) s.beyannameler[donem_2025(ay)] = kdv1("900000.00", "800000.00", "1000.00");
  auto r = s.calistir(k.yol());
  ASSERT_TRUE(r) << r.hata();
  const std::string mesaj =
      "İndirilecek KDV listesi .xls biçiminde en fazla 65.531 fatura satırı alabilir; bu dönemde 65.532 satır var.";
  const IadeTablosuSatiri& mayis = r->satirlar[4];
  EXPECT_EQ(mayis.iade_hesap, o("30000"));
  EXPECT_EQ(mayis.talep, o("30000"));
  EXPECT_EQ(mayis.liste_toplam, o("65532"));
  ASSERT_TRUE(mayis.grup);
  ASSERT_EQ(r->talepler.size(), 2u);
  const IadeTalebi& t = r->talepler[0];
  EXPECT_EQ(t.ad, "Donem_202505");
  EXPECT_EQ(t.not_metni, "Tek başına değerlendirilir. " + mesaj);
  EXPECT_EQ(t.ind_adet, 65532u);
  EXPECT_EQ(t.toplam, o("30000"));
  const fs::path klasor = r->klasor;
  EXPECT_EQ(t.dosyalar, std::vector<fs::path>{klasor / "Donem_202505" / "3_Tevkifatli_Satis_Donem_202505.xls"});
  EXPECT_EQ(r->talepler[1].not_metni, "Tek başına değerlendirilir.");
  EXPECT_EQ(s.yazilan_listeler,
            (std::vector<fs::path>{klasor / "Donem_202505" / "3_Tevkifatli_Satis_Donem_202505.xls",
                                   klasor / "Donem_202507" / "1_Indirilecek_KDV_Donem_202507.xls",
                                   klasor / "Donem_202507" / "3_Tevkifatli_Satis_Donem_202507.xls"}));
  ASSERT_EQ(r->dosyalar.size(), 4u);
  EXPECT_TRUE(s.tablo_yolu);
  EXPECT_EQ(r->metin.back(), "Donem_202505: " + mesaj);
}

// A failed month loses only its refund and claim; the class below 1 counts as 1.
TEST(IadeTalepTablosu, HesaplanamayanAy) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  Sahne s;
  s.aylar.emplace("02", ay_sonucu("20000.00", "500.00"));
  s.aylar.emplace("03", Sonuc<IadeSonucu>(hata("Satış klasörü okunamadı")));
  for (const char* d : {"2025-01", "2025-02", "2025-03"}) s.beyannameler[d] = kdv1("50000.00", "40000.00", "0.00");
  auto r = s.calistir(k.yol(), "+2025", -3);
  ASSERT_TRUE(r) << r.hata();
  EXPECT_EQ(r->yil, 2025);
  EXPECT_EQ(s.kontrol_girdisi->mukellef_sinifi, 1u);
  EXPECT_EQ(s.ilerleme[3], "[İADE TABLOSU] 2025/03 hesaplanamadı: Satış klasörü okunamadı");
  EXPECT_EQ(s.ilerleme[4], "[İADE TABLOSU] 2025/04 hesaplanıyor...");
  EXPECT_EQ(r->satirlar[2].iade_hesap.metin(), "0.00");
  EXPECT_EQ(r->satirlar[2].liste_toplam.metin(), "0.00");
  EXPECT_TRUE(r->satirlar[2].veri);
  EXPECT_FALSE(r->satirlar[2].grup);
  for (const DonemGrubu& g : r->gruplar)
    EXPECT_EQ(std::count(g.aylar.begin(), g.aylar.end(), "03"), 0);
  ASSERT_EQ(r->talepler.size(), 1u);
  EXPECT_EQ(r->talepler[0].ad, "Donem_202502");
  EXPECT_EQ(r->satirlar[1].liste_toplam, o("500"));
}

// Every failure: its Turkish message, what is left on disk, and never a
// working folder in the system's temporary folder.
TEST(IadeTalepTablosu, Hatalar) {
  struct Durum_ {
    const char* ad;
    std::string yil = "2025";
    bool cikti_dosya = false;     // the output folder's place is taken by a file
    bool tmpdir_dosya = false;    // so is the temporary folder's: no matter
    std::optional<std::string> kontrol, liste, tablo;
    std::string beklenen;         // the start of the message
    bool klasor_var = false;      // "iade_talepleri_2025" made
    std::size_t calisma = 0;      // refund runs made
    std::string mahsup = "1.000,00";
  };
  const std::vector<Durum_> durumlar = {
      {"yil", "20x5", false, false, {}, {}, {}, "Geçersiz yıl", false, 0},
      {"bos_yil", "", false, false, {}, {}, {}, "Geçersiz yıl", false, 0},
      {"cikti", "2025", true, false, {}, {}, {}, "Çıktı klasörü oluşturulamadı: ", false, 0},
      // A refused run takes back the folder it made and left empty.
      {"kontrol", "2025", false, true, "KDV-1 klasörü okunamadı", {}, {}, "KDV-1 klasörü okunamadı", false, 12},
      {"liste", "2025", false, false, {}, "Liste yazılamadı", {}, "Liste yazılamadı", false, 12},
      {"tablo", "2025", false, false, {}, {}, "Excel dosyası yazılamadı", "Excel dosyası yazılamadı", true, 12},
      // Refused once, before anything, with the refund run's own message.
      {"mahsup", "2025", false, false, {}, {}, {}, "Mahsup tutarı geçersiz: 'abc'. Tutarı 2.500,00 biçiminde yazın.",
       false, 0, "abc"},
  };
  for (const Durum_& d : durumlar) {
    SCOPED_TRACE(d.ad);
    cikti::GeciciKlasor k;
    const fs::path tmp_yolu = d.tmpdir_dosya ? k.yol() / "tmp_dosya" : k.yol();
    if (d.tmpdir_dosya) cikti::dosya_yaz(tmp_yolu, "x");
    GeciciTmpdir tmp(tmp_yolu);
    const fs::path cikti = k.yol() / "cikti";
    if (d.cikti_dosya) cikti::dosya_yaz(cikti, "x");
    Sahne s;
    s.aylar.emplace("05", ay_sonucu("30000.00"));
    s.beyannameler["2025-05"] = kdv1("900000.00", "800000.00", "1000.00");
    s.kontrol_hatasi = d.kontrol;
    s.liste_hatasi = d.liste;
    s.tablo_hatasi = d.tablo;
    s.mahsup = d.mahsup;
    auto r = s.calistir(cikti, d.yil);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.hata().rfind(d.beklenen, 0), 0u) << r.hata();
    if (d.cikti_dosya) {
      EXPECT_NE(r.hata().find(cikti.string()), std::string::npos) << r.hata();
    }
    if (d.mahsup != "1.000,00") {
      EXPECT_EQ(r.hata(), d.beklenen);
      EXPECT_TRUE(s.ilerleme.empty());
    }
    EXPECT_EQ(s.calisma_girdileri.size(), d.calisma);
    const fs::path klasor = cikti / "iade_talepleri_2025";
    EXPECT_EQ(fs::is_directory(klasor), d.klasor_var);
    if (d.kontrol || d.liste) {
      EXPECT_FALSE(fs::exists(cikti));
    }
    if (d.tablo) {
      EXPECT_EQ(cikti::klasor_icerigi(klasor), std::vector<std::string>{"Donem_202505"});
    }
    if (!d.tmpdir_dosya) {
      EXPECT_TRUE(tablo_klasorleri(k.yol()).empty());
    }
  }
}

// A table refused on a full or read-only disk (the first list of a new claim
// folder cannot be written) leaves none of the folders it made; folders and
// files of an earlier run stay.
TEST(IadeTalepTablosu, ReddedilenTabloKlasorBirakmaz) {
  for (bool onceki_calisma : {false, true}) {
    SCOPED_TRACE(onceki_calisma);
    cikti::GeciciKlasor k;
    GeciciTmpdir tmp(k.yol());
    const fs::path cikti = k.yol() / "Firma" / "6_Ciktilar";
    const fs::path klasor = cikti / "iade_talepleri_2025";
    if (onceki_calisma) {
      fs::create_directories(klasor / "Donem_202503");
      cikti::dosya_yaz(klasor / "Iade_Talepli_KDV1_Tablosu_2025_20250101_090000.xlsx", "önceki");
    }
    Sahne s;
    s.aylar.emplace("03", ay_sonucu("30000.00"));
    s.aylar.emplace("05", ay_sonucu("30000.00"));
    for (int ay = 1; ay <= 12; ++ay) s.beyannameler[donem_2025(ay)] = kdv1("900000.00", "800000.00", "1000.00");
    s.liste_hatasi = (klasor / "Donem_202505" / "1_Indirilecek_KDV_Donem_202505.xls").string() +
                     ": Aygıtta boş yer kalmadı (os error 28)";
    s.liste_klasorunu_yapar = true;
    auto r = s.calistir(cikti);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.hata(), *s.liste_hatasi);
    if (onceki_calisma) {
      EXPECT_EQ(cikti::klasor_icerigi(klasor),
                (std::vector<std::string>{"Donem_202503", "Iade_Talepli_KDV1_Tablosu_2025_20250101_090000.xlsx"}));
      EXPECT_TRUE(cikti::klasor_icerigi(klasor / "Donem_202503").empty());
    } else {
      EXPECT_FALSE(fs::exists(k.yol() / "Firma"));
    }
  }
}

// ---- Texts ----------------------------------------------------------------------

TEST(IadeTalepTablosu, TabloMetni) {
  std::vector<IadeTablosuSatiri> satirlar(12);
  for (std::size_t i = 0; i < 12; ++i)
    satirlar[i].donem = "2025-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
  IadeTablosuSatiri& oca = satirlar[0];
  oca.veri = true;
  oca.hesaplanan = o("90000");
  oca.indirim_yeni = o("145000.00");
  oca.odenecek = o("0");
  oca.out_oncesi = o("55000.00");
  oca.talep = o("55000.00");
  oca.out_sonrasi = o("0.00");
  IadeTablosuSatiri& sub = satirlar[1];
  sub.veri = true;
  sub.hesaplanan = o("123456789012345678.00");  // longer than its column: written whole
  const std::vector<std::string> m = iade_tablosu_metni(satirlar);
  ASSERT_EQ(m.size(), 14u);
  EXPECT_EQ(m[0], "İADE TALEPLİ AYLIK KDV-1 TABLOSU (düzeltilmiş devir zinciri):");
  EXPECT_EQ(m[1],
            "  Dönem          Hesaplanan        İndirimler      Ödenecek   Devreden öncesi     İade talebi   Devreden "
            "sonrası");
  EXPECT_EQ(m[2],
            "  2025-01         90.000,00        145.000,00          0,00         55.000,00       55.000,00               "
            "0,00");
  EXPECT_EQ(m[3].substr(0, 38), "  2025-02 123.456.789.012.345.678,00  ");
  EXPECT_EQ(m[7], "  2025-06   (beyanname verisi yok)");
}

TEST(IadeTalepTablosu, YontemAciklamasi) {
  struct Durum_ {
    const char* talep;
    const char* mahsup;
    const char* nakden;
    uint64_t sinir, ymm;
    const char* ymm_asan;
    std::string beklenen;  // empty: no line
    bool tam_tasdik = false;
  };
  const std::vector<Durum_> durumlar = {
      {"30000.00", "30000.00", "0.00", 50000, 1300000, "0",
       "  2025-03: 30.000,00 TL (mahsuben 30.000,00 + nakden 0,00) → yalnızca mahsuben: tutar sınırı ve "
       "YMM/VİR/teminat şartı yok."},
      {"2000000.00", "0", "2000000.00", 50000, 1300000, "700000.00",
       "  2025-03: 2.000.000,00 TL → YMM limiti 1.300.000,00 TL AŞILIYOR (tam tasdik yok): 1.300.000,00 TL'ye kadar "
       "nakden VİR veya YMM raporu; aşan 700.000,00 TL mahsuben (belgesiz) veya nakden için yalnızca VİR."},
      {"45000.00", "5000.00", "40000.00", 50000, 1300000, "0",
       "  2025-03: 45.000,00 TL (mahsuben 5.000,00 + nakden 40.000,00) → nakden 50.000,00 TL altında: "
       "teminat/VİR/YMM aranmaz."},
      {"50000.00", "0.00", "50000.00", 50000, 1300000, "0",
       "  2025-03: 50.000,00 TL → nakden 50.000,00 TL ≥ 50.000,00 TL: VİR veya YMM raporu (YMM limiti 1.300.000,00 "
       "TL'yi aşmıyor)."},
      {"9000.00", "0", "9000.00", 5000, 0, "0",
       "  2025-03: 9.000,00 TL → nakden 9.000,00 TL ≥ 5.000,00 TL: VİR veya YMM raporu (YMM limiti 0,00 TL'yi "
       "aşmıyor)."},
      {"0.00", "0", "0", 50000, 1300000, "0", ""},
      // With full certification the YMM limit is not looked at: a cash part
      // above it says so instead of "not exceeded".
      {"1518000.00", "0", "1518000.00", 50000, 1300000, "0",
       "  2025-03: 1.518.000,00 TL → nakden 1.518.000,00 TL ≥ 50.000,00 TL: VİR veya YMM raporu (tam tasdik "
       "sözleşmesi var: YMM limiti aranmaz).",
       true},
      {"1300000.00", "0", "1300000.00", 50000, 1300000, "0",
       "  2025-03: 1.300.000,00 TL → nakden 1.300.000,00 TL ≥ 50.000,00 TL: VİR veya YMM raporu (YMM limiti "
       "1.300.000,00 TL'yi aşmıyor).",
       true},
  };
  for (const Durum_& d : durumlar) {
    SCOPED_TRACE(d.beklenen);
    IadeTablosuSatiri r;
    r.donem = "2025-03";
    r.talep = o(d.talep);
    IadeUsulu u;
    u.mahsup = o(d.mahsup);
    u.nakden = o(d.nakden);
    u.nakden_siniri = d.sinir;
    u.ymm_limiti = d.ymm;
    u.ymm_asan = o(d.ymm_asan);
    u.tam_tasdik = d.tam_tasdik;
    r.usul = u;
    IadeTablosuSatiri usulsuz;  // no claim, no line
    usulsuz.donem = "2025-04";
    usulsuz.talep = o("1000");
    const std::vector<std::string> m = iade_yontemi_aciklamasi({r, usulsuz});
    if (d.beklenen.empty()) {
      EXPECT_TRUE(m.empty());
    } else {
      EXPECT_EQ(m, std::vector<std::string>{d.beklenen});
    }
  }
}

// ---- The workbook ---------------------------------------------------------------

namespace {

constexpr const char* kKitapBetigi = R"PY(
import sys, openpyxl
k = openpyxl.load_workbook(sys.argv[1])
assert k.sheetnames == ["Aylık KDV-1 Tablosu", "Tevkifat Türü Dağılımı", "İade Talepleri", "Notlar"], k.sheetnames
s = k["Aylık KDV-1 Tablosu"]
assert s["A1"].value == "2025 — KDV-1 BEYANNAMELERİ: İADE TALEPLİ DÜZENLEME (Ocak'tan itibaren, düzeltilmiş devir zinciri)", s["A1"].value
assert s["A1"].font.b and s["A1"].font.sz == 13
assert s["A2"].value.startswith("Mükellef VKN: 4810273659 | Reddedilen/iptal"), s["A2"].value
assert s["A3"].value is None
assert s.row_dimensions[4].height == 48, s.row_dimensions[4].height
assert s["A4"].value == "Dönem" and s["R4"].value == "Açıklama" and s["N4"].value == "  Mahsuben", s["N4"].value
b = s["B4"]
assert b.font.b and b.alignment.wrap_text and b.alignment.vertical == "top", b.alignment
assert b.fill.fill_type == "solid" and b.fill.fgColor.rgb.endswith("DDEBF7"), b.fill.fgColor.rgb
assert s["A5"].value == "2025-01" and s["B5"].value == 90000 and s["B5"].number_format == "#,##0.00"
assert s["M5"].value == 55000 and s["Q5"].value == 12000.5, (s["M5"].value, s["Q5"].value)
assert s["R5"].value == "bir iki", s["R5"].value
for c in "BCDEFGHIJKLMNOPQ":
    assert s[c + "6"].value is None, c
assert s["A6"].value == "2025-02" and s["R6"].value == "Zincir kesildi."
assert s.column_dimensions["A"].width >= 10 and s.column_dimensions["R"].width >= 90
d = k["Tevkifat Türü Dağılımı"]
rows = list(d.iter_rows(min_row=1, values_only=True))
assert rows[0] == ("Dönem", "İade Hakkı Doğuran İşlem Türü (beyanname kodu)", "e-Fatura tevkifat kodu", "Tevkif edilen KDV", "Fatura adedi"), rows[0]
assert [r[2] for r in rows[1:]] == ["601", "606", "650", "801", "603"], rows
assert rows[3][1] == "?" and rows[3][4] == 1 and rows[2][1] == "421", rows[1:4]
assert rows[1][4] == 2 and rows[1][0] == "2025-01" and rows[5][0] == "2025-03", rows
assert d["D2"].number_format == "#,##0.00" and d["A2"].number_format == "General"
t = k["İade Talepleri"]
rows = list(t.iter_rows(min_row=1, values_only=True))
assert rows[0][0] == "Talep" and rows[0][6] == "Dosyalar"
assert rows[1][:6] == ("Donem_202501", "2025/01", 70000, "3 / 1.234,50", "2 / 700,00", "Tek başına değerlendirilir."), rows[1]
assert rows[1][6] == "1_Indirilecek_KDV_Donem_202501.xls\n3_Tevkifatli_Satis_Donem_202501.xls", rows[1][6]
assert rows[2][6] == "tek.xls", rows[2]
assert t["C2"].number_format == "General"
assert all(v is None for v in rows[3]), rows[3]
assert rows[4][0] == "2025-01 beyannamesi ile talep" and rows[4][2] == 55000 and rows[4][3] == "Mahsuben 1.000,00 / Nakden 54.000,00", rows[4]
assert rows[5][3] == "B: B grubu açıklaması" and rows[6][3] == "! Mahsup tutarı kırpıldı", rows[5:7]
assert t["C6"].number_format == "General"
n = k["Notlar"]
notlar = [n.cell(row=i, column=1).value for i in range(1, 7)]
assert len([x for x in notlar if x]) == 5 and notlar[0].startswith("İade tutarı = tevkifat") and notlar[4].startswith("Bu tablo hazırlık amaçlıdır"), notlar
assert n.column_dimensions["A"].width >= 160
print("TAMAM")
)PY";

}  // namespace

TEST(IadeTalepTablosu, KitapOkuyucularla) {
  std::vector<IadeTablosuSatiri> satirlar(2);
  satirlar[0].donem = "2025-01";
  satirlar[0].veri = true;
  satirlar[0].hesaplanan = o("90000.00");
  satirlar[0].talep = o("55000.00");
  satirlar[0].mahsup = o("1000.00");
  satirlar[0].nakden = o("54000.00");
  satirlar[0].liste_toplam = o("12000.50");
  satirlar[0].aciklama = {"bir", "iki"};
  IadeUsulu u;
  UsulGrubu g;
  g.grup = 'B';
  g.aciklama = "B grubu açıklaması";
  u.gruplar = {g};
  u.notlar = {"Mahsup tutarı kırpıldı"};
  satirlar[0].usul = u;
  satirlar[1].donem = "2025-02";
  satirlar[1].aciklama = {"Zincir kesildi."};
  satirlar[1].hesaplanan = o("1.00");  // not shown: no data

  std::vector<IadeTalebi> talepler(2);
  talepler[0].ad = "Donem_202501";
  talepler[0].aylar = {"01"};
  talepler[0].toplam = o("70000.00");
  talepler[0].not_metni = "Tek başına değerlendirilir.";
  talepler[0].ind_adet = 3;
  talepler[0].ind_toplam = o("1234.5");
  talepler[0].sat_adet = 2;
  talepler[0].tev_toplam = o("700");
  talepler[0].dosyalar = {"/k/Donem_202501/1_Indirilecek_KDV_Donem_202501.xls",
                          "/k/Donem_202501/3_Tevkifatli_Satis_Donem_202501.xls"};
  talepler[1] = talepler[0];
  talepler[1].ad = "Donem_202502";
  talepler[1].dosyalar = {"/k/tek.xls", "/k/"};  // a path without a file name is left out

  auto fatura = [](const char* kod) {
    Fatura f;
    f.tevkifat_kodu = kod;
    return f;
  };
  AylikIadeSonuclari sonuclar;
  sonuclar["01"].kod_tevkifat = {{"606", o("10")}, {"801", o("20")}, {"601", o("30")}, {"650", o("40")}};
  sonuclar["01"].tevkifatli_satislar = {fatura("601"), fatura("601"), fatura("650"), fatura("601 "), fatura("606")};
  sonuclar["03"].kod_tevkifat = {{"603", o("50")}};

  EXPECT_EQ(koda_gore_fatura_say(sonuclar["01"].tevkifatli_satislar, "601"), 2u);
  EXPECT_EQ(koda_gore_fatura_say(sonuclar["01"].tevkifatli_satislar, "601 "), 1u);
  EXPECT_EQ(koda_gore_fatura_say(sonuclar["01"].tevkifatli_satislar, "801"), 0u);

  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "alt" / "klasor" / "tablo.xlsx";
  IadeGirdisi girdi;
  girdi.vkn = "  4810273659  ";  // as stored: trimmed in A2
  ASSERT_TRUE(iade_tablosu_yaz(2025, satirlar, talepler, sonuclar, yol, girdi));
  const fs::path betik = k.yol() / "oku.py";
  cikti::dosya_yaz(betik, kKitapBetigi);
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 '" + betik.string() + "' '" + yol.string() + "' 2>&1"),
            "TAMAM\n");

  // The parent folder's place taken by a file: a Turkish message naming it, nothing written.
  cikti::dosya_yaz(k.yol() / "dosya", "x");
  auto d = iade_tablosu_yaz(2025, satirlar, talepler, sonuclar, k.yol() / "dosya" / "alt" / "t.xlsx", girdi);
  ASSERT_FALSE(d);
  EXPECT_NE(d.hata().find((k.yol() / "dosya").string()), std::string::npos) << d.hata();
  EXPECT_EQ(d.hata().rfind("Klasör oluşturulamadı: ", 0), 0u) << d.hata();

  if (cikti::komut_ciktisi("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice kurulu değil";
  const fs::path csv = k.yol() / "csv";
  cikti::libreoffice(k.yol() / "profil",
                     "--convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 --outdir '" + csv.string() + "' '" +
                         yol.string() + "'",
                     csv / "tablo.csv");
  const std::string metin = cikti::dosya_oku(csv / "tablo.csv");
  EXPECT_NE(metin.find("KDV-1 BEYANNAMELERİ: İADE TALEPLİ DÜZENLEME"), std::string::npos) << metin;
  EXPECT_NE(metin.find("2025-02"), std::string::npos) << metin;
}

// ---- The developer tool on the test company ---------------------------------------

namespace {

const fs::path kFirma = fs::path(ORVANTA_TEST_VERI) / "kontrol_firma";

constexpr const char* kListeBetigi = R"PY(
import sys, xlrd
for yol, ad in ((sys.argv[1], "İndirilecek KDV Listesi"), (sys.argv[2], "Tablo")):
    s = xlrd.open_workbook(yol).sheet_by_index(0)
    assert s.name == ad, s.name
    assert s.row_values(s.nrows - 1)[8] == "TOPLAM"
print("TAMAM")
)PY";

}  // namespace

// The table of the test company's year: its folder, claim lists xlrd reads,
// the workbook; progress before the result; no working folder left behind,
// also after a failed run; two companies at once; a rerun adds a workbook.
TEST(IadeTalepTablosu, AracOrnekFirma) {
  const fs::path arac = cikti::motor_arac_yolu();
  if (!fs::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  cikti::GeciciKlasor k;
  // A temporary folder that does not exist yet: the table needs none.
  const fs::path tmp = k.yol() / "yok" / "tmp";
  // Two companies: the test company and a copy of it, each with a KDV-1 for
  // March, whose withheld VAT it carries forward: a claim with its two lists.
  const fs::path birinci = k.yol() / "birinci", ikinci = k.yol() / "ikinci";
  for (const fs::path& f : {birinci, ikinci}) {
    fs::copy(kFirma, f, fs::copy_options::recursive);
    fs::rename(beyanname_pdf::form_pdf({{"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                         "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                         "Yıl\tAy\t2025\tMart", "Vergi Kimlik Numarası\t4810273659",
                                         "Onay Zamanı :\t24.04.2025 - 10:00:00", "Toplam Katma Değer Vergisi\t8.000,00",
                                         "Önceki Dönemden Devreden İndirilecek KDV\t0,00",
                                         "İndirimler Toplamı\t30.000,00"}}),
               f / "5_KDV1_Beyanname" / "KDV1_2025_03.pdf");
  }
  auto komut = [&](const fs::path& firma, const fs::path& cikti, const std::string& ad) {
    return "TMPDIR='" + tmp.string() + "' '" + arac.string() + "' iade-tablosu '" + (firma / "firma.json").string() +
           "' 2025 '" + cikti.string() + "' >'" + (k.yol() / (ad + ".json")).string() + "' 2>'" +
           (k.yol() / (ad + ".err")).string() + "'; echo $? >'" + (k.yol() / (ad + ".rc")).string() + "'";
  };
  const fs::path c1 = k.yol() / "c1", c2 = k.yol() / "c2";
  cikti::komut_ciktisi("(" + komut(birinci, c1, "a") + ") & (" + komut(ikinci, c2, "b") + ") & wait");
  for (const char* ad : {"a", "b"}) {
    SCOPED_TRACE(ad);
    EXPECT_EQ(cikti::dosya_oku(k.yol() / (std::string(ad) + ".rc")), "0\n")
        << cikti::dosya_oku(k.yol() / (std::string(ad) + ".err"));
  }
  const json j = json::parse(cikti::dosya_oku(k.yol() / "a.json"));
  const fs::path klasor = c1 / "iade_talepleri_2025";
  EXPECT_EQ(j["klasor"], klasor.string());
  EXPECT_EQ(j["yil"], 2025);
  ASSERT_EQ(j["satirlar"].size(), 12u);
  EXPECT_FALSE(j["satirlar"][0].contains("usul"));
  ASSERT_FALSE(j["talepler"].empty());
  EXPECT_FALSE(j["talepler"][0].contains("dosyalar"));
  const std::string kitap = j["dosyalar"][0];
  EXPECT_EQ(fs::path(kitap).parent_path(), klasor);
  EXPECT_EQ(fs::path(kitap).filename().string().rfind("Iade_Talepli_KDV1_Tablosu_2025_", 0), 0u);
  ASSERT_EQ(j["dosyalar"].size(), 1 + 2 * j["talepler"].size());
  for (const auto& t : j["talepler"]) {
    const std::string ad = t["ad"];
    const fs::path d = klasor / ad;
    const fs::path ind = d / ("1_Indirilecek_KDV_" + ad + ".xls"), sat = d / ("3_Tevkifatli_Satis_" + ad + ".xls");
    ASSERT_TRUE(fs::exists(ind) && fs::exists(sat)) << ad;
    const fs::path betik = k.yol() / "liste.py";
    cikti::dosya_yaz(betik, kListeBetigi);
    EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 '" + betik.string() + "' '" + ind.string() + "' '" +
                                   sat.string() + "' 2>&1"),
              "TAMAM\n");
  }
  // The progress lines: the months, the check's read, then its own line.
  const std::string err = cikti::dosya_oku(k.yol() / "a.err");
  EXPECT_EQ(err.rfind("[İADE TABLOSU] 2025/01 hesaplanıyor...\n", 0), 0u) << err;
  EXPECT_NE(err.find("[İADE TABLOSU] 2025/12 hesaplanıyor...\n[İADE TABLOSU] KDV-1 beyannameleri okunuyor...\n"),
            std::string::npos)
      << err;

  // Progress before the result, in one stream.
  const std::string birlikte = cikti::komut_ciktisi("TMPDIR='" + tmp.string() + "' '" + arac.string() +
                                                    "' iade-tablosu '" + (birinci / "firma.json").string() +
                                                    "' 2025 '" + c1.string() + "' 2>&1");
  const auto ilk_satir = birlikte.find("[İADE TABLOSU] 2025/01");
  const auto sonuc_basi = birlikte.find("{\n");
  EXPECT_TRUE(ilk_satir != std::string::npos && sonuc_basi != std::string::npos && ilk_satir < sonuc_basi);
  // The rerun adds its workbook beside the first one.
  std::size_t kitaplar = 0;
  for (const std::string& ad : cikti::klasor_icerigi(klasor)) kitaplar += ad.ends_with(".xlsx");
  EXPECT_EQ(kitaplar, 2u);

  // A failed run (the output folder's place is a file).
  cikti::dosya_yaz(k.yol() / "dosya", "x");
  cikti::komut_ciktisi(komut(birinci, k.yol() / "dosya", "c"));
  EXPECT_EQ(cikti::dosya_oku(k.yol() / "c.rc"), "1\n");
  EXPECT_NE(cikti::dosya_oku(k.yol() / "c.err").find("Çıktı klasörü oluşturulamadı"), std::string::npos);
  EXPECT_FALSE(fs::exists(k.yol() / "yok"));

  // The company's tax number is stored with blanks around it; A2 shows it trimmed.
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 -c 'import sys, openpyxl; "
                                 "print(openpyxl.load_workbook(sys.argv[1]).worksheets[0][\"A2\"].value[:29])' '" +
                                 kitap + "' 2>&1"),
            "Mükellef VKN: 4810273659 | Re\n");
}

// ---- The developer tool on a company made for the texts ---------------------------

namespace {

// A sale of the company withholding `tevkif` under 603 (7/10) of a VAT ten
// sevenths of it, dated `tarih`.
std::string tevkifatli_satis(const std::string& no, const std::string& tarih, long tevkif) {
  const long kdv = tevkif * 10 / 7, matrah = kdv * 5;
  const auto tl = [](long n) { return std::to_string(n) + ".00"; };
  ornek::Fatura f;
  f.no = no;
  f.ettn = "1b2c3d4e-0000-4000-8000-" + std::string(12 - no.substr(7).size(), '0') + no.substr(7);
  f.tarih = tarih;
  f.tip = "TEVKIFAT";
  f.satici_vkn = "4810273659";
  f.satici_ad = "Firmamız A.Ş.";
  f.alici_vkn = "1234567890";
  f.alici_ad = "Müşteri Ltd.";
  f.haric = f.satir_toplami = tl(matrah);
  f.dahil = tl(matrah + kdv);
  f.vergiler = {{"0015", tl(kdv)}};
  f.satirlar = {ornek::Satir{"Bakım onarım", "1", "C62", tl(matrah), "20", tl(kdv), true}};
  f.tevkifat = ornek::Tevkifat{tl(tevkif), "70", "603"};
  return f.xml();
}

}  // namespace

// Through motor_arac iade-tablosu on invoices and KDV-1s made here: March
// (3.500,00, above its own 2.000,00) grouped with April and December gets no
// below-minimum text, April does; June's cash part above the YMM limit under
// a full-certification contract says the limit does not apply; A2 shows the
// tax number the record stores with blanks, trimmed.
TEST(IadeTalepTablosu, AracGrupVeTamTasdikMetinleri) {
  const fs::path arac = cikti::motor_arac_yolu();
  if (!fs::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  cikti::GeciciKlasor k;
  const fs::path firma = k.yol() / "firma";
  for (const char* d : {"alis", "satis", "edefter", "kdv2", "kdv1"}) fs::create_directories(firma / d);
  const std::pair<const char*, long> satislar[] = {
      {"03", 3500}, {"04", 2100}, {"06", 1400000}, {"12", 4900}};
  for (const auto& [ay, tevkif] : satislar)
    ornek::yaz(firma / "satis" / ("SAT2025" + std::string(ay) + ".xml"),
               tevkifatli_satis("SAT20250000000" + std::string(ay), "2025-" + std::string(ay) + "-15", tevkif));
  for (int ay = 1; ay <= 12; ++ay)
    fs::rename(beyanname_pdf::form_pdf({tezgah::yil_ayrinti::kdv1(ay, true)}),
               firma / "kdv1" / ("kdv1_2025_" + std::string(ay < 10 ? "0" : "") + std::to_string(ay) + ".pdf"));
  cikti::dosya_yaz(firma / "firma.json", R"J({"id": "metin", "unvan": "Firmamız A.Ş.", "vkn": "  4810273659 ",
    "vergi_dairesi": "OSTİM", "mukellef_sinifi": 2, "iade_turu": "NAKDEN", "tam_tasdik": true,
    "tevkifat_metni": "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)", "edefter_kurali": false,
    "alis_dir": "alis", "satis_dir": "satis", "edefter_dir": "edefter", "pdf_dir": "kdv2", "kdv1_dir": "kdv1"})J");
  const std::string cikti = cikti::komut_ciktisi("'" + arac.string() + "' iade-tablosu '" +
                                                 (firma / "firma.json").string() + "' 2025 '" +
                                                 (k.yol() / "cikti").string() + "' 2>/dev/null");
  json j;
  ASSERT_NO_THROW(j = json::parse(cikti)) << cikti;
  ASSERT_EQ(j["gruplar"][0]["aylar"], json({"03", "04", "12"})) << j["gruplar"];
  auto aciklama = [&](int ay) { return j["satirlar"][ay - 1]["aciklama"].get<std::vector<std::string>>(); };
  for (const std::string& a : aciklama(3)) EXPECT_EQ(a.find("Asgari iade"), std::string::npos) << a;
  EXPECT_EQ(aciklama(4).at(0).rfind("Asgari iade tutarının (10.000,00 TL) altında: ", 0), 0u) << aciklama(4).at(0);
  EXPECT_EQ(aciklama(12).at(0), "Birlikte değerlendirilen dönemler: 03, 04, 12 — toplam 10.500,00 TL.");
  const std::string haziran =
      "  2025-06: 1.400.000,00 TL → nakden 1.400.000,00 TL ≥ 50.000,00 TL: VİR veya YMM raporu (tam tasdik "
      "sözleşmesi var: YMM limiti aranmaz).";
  const auto metin = j["metin"].get<std::vector<std::string>>();
  EXPECT_NE(std::find(metin.begin(), metin.end(), haziran), metin.end()) << j["metin"];
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 -c 'import sys, openpyxl; "
                                 "print(openpyxl.load_workbook(sys.argv[1]).worksheets[0][\"A2\"].value[:29])' '" +
                                 j["dosyalar"][0].get<std::string>() + "' 2>&1"),
            "Mükellef VKN: 4810273659 | Re\n");
}

// One month, two places: the refund run's claim for a month whose KDV-1
// carries forward less than its withheld VAT is the request table's claim,
// with the table's own capped-claim text behind its tag.
TEST(IadeTalepTablosu, TalepIadeCalismasininkiyle) {
  cikti::GeciciKlasor k;
  const fs::path firma = k.yol() / "firma";
  for (const char* d : {"alis", "satis", "edefter", "kdv2", "kdv1"}) fs::create_directories(firma / d);
  ornek::yaz(firma / "satis" / "SAT2025000000001.xml", tevkifatli_satis("SAT2025000000001", "2025-01-15", 7000));
  fs::rename(beyanname_pdf::form_pdf({{"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                       "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                       "Yıl\tAy\t2025\tOcak", "Vergi Kimlik Numarası\t4810273659",
                                       "Onay Zamanı :\t20.02.2025 - 10:00:00", "Toplam Katma Değer Vergisi\t8.000,00",
                                       "Önceki Dönemden Devreden İndirilecek KDV\t0,00",
                                       "İndirimler Toplamı\t12.000,00"}}),
             firma / "kdv1" / "kdv1_2025_01.pdf");
  IadeGirdisi g;
  g.yil = "2025";
  g.ay = "01";
  g.vkn = "4810273659";
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = firma / "alis";
  g.satis_dir = firma / "satis";
  g.edefter_dir = firma / "edefter";
  g.pdf_dir = firma / "kdv2";
  g.kdv1_dir = firma / "kdv1";
  g.edefter_kurali = false;
  g.cikti_klasoru = k.yol() / "cikti";

  auto ay = iade_hesapla(g, nullptr, nullptr, IlerlemeBildir{});
  ASSERT_TRUE(ay.ok()) << ay.hata();
  auto tablo = iade_talep_tablosu_hesapla(g, 1, nullptr, [](const std::string&) {});
  ASSERT_TRUE(tablo.ok()) << tablo.hata();
  const IadeTablosuSatiri& ocak = tablo->satirlar.at(0);
  ASSERT_TRUE(ocak.veri);
  EXPECT_EQ(ocak.iade_hesap.metin(), "7000.00");  // the table caps what the month withheld
  EXPECT_EQ(ocak.talep.metin(), "4000.00");
  EXPECT_EQ(ay->iade, ocak.talep);
  EXPECT_EQ(ay->tevkifat, ocak.iade_hesap);
  ASSERT_FALSE(ocak.aciklama.empty());
  const std::string metin = ocak.aciklama.front();
  EXPECT_EQ(metin, "İade 7.000,00 TL ama indirimle giderilemeyen (devreden) KDV 4.000,00 TL; talep devreden ile "
                   "sınırlandı.");
  EXPECT_EQ(std::count(ay->uyarilar.begin(), ay->uyarilar.end(), std::string(kTalepSinirlandiEtiketi) + metin), 1);
}

// ---- One claim per month across the year ------------------------------------

namespace {

// A month of a generated company year, in whole liras: the VAT its buyers
// withheld (0: no sale), whether its KDV-1 is in the folder, the VAT it
// computed and deducted itself, and whether its KDV-1 shows what it brought
// in (the line left out: the chain cannot go through it). Each KDV-1 declares as brought in what the
// month before declared to carry forward, as if nothing had been claimed:
// the declarations were filed before any claim.
struct ZincirAyiTanimi {
  long tevkif = 0;
  bool kdv1 = true;
  long hesaplanan = 3000;
  long indirim = 3000;
  bool devreden_satiri = true;
};

struct ZincirYili {
  std::string ad;
  std::vector<ZincirAyiTanimi> aylar;  // January onwards; the rest of the year as the default
};

std::string tl(long n) { return tl_metni(Ondalik::tam(n)); }

// The company's folders with the year's withheld sales and KDV-1s.
IadeGirdisi zincir_firmasi(const fs::path& kok, const ZincirYili& y) {
  const fs::path firma = kok / "firma";
  for (const char* d : {"alis", "satis", "edefter", "kdv2", "kdv1"}) fs::create_directories(firma / d);
  long devreden = 0;
  for (unsigned ay = 1; ay <= 12; ++ay) {
    const ZincirAyiTanimi a = ay <= y.aylar.size() ? y.aylar[ay - 1] : ZincirAyiTanimi{};
    const std::string iki = (ay < 10 ? "0" : "") + std::to_string(ay);
    if (a.tevkif > 0) {
      const std::string no = "SAT20250000000" + iki;
      ornek::yaz(firma / "satis" / (no + ".xml"), tevkifatli_satis(no, "2025-" + iki + "-15", a.tevkif));
    }
    const long indirimler = a.indirim + devreden;
    std::vector<std::string> satirlar = {"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                         "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                         "Yıl\tAy\t2025\t" + std::string(ay_adlari[ay]),
                                         "Vergi Kimlik Numarası\t4810273659", "Onay Zamanı :\t20.12.2025 - 10:00:00",
                                         "Toplam Katma Değer Vergisi\t" + tl(a.hesaplanan)};
    if (a.devreden_satiri) satirlar.push_back("Önceki Dönemden Devreden İndirilecek KDV\t" + tl(devreden));
    satirlar.push_back("İndirimler Toplamı\t" + tl(indirimler));
    if (a.kdv1) fs::rename(beyanname_pdf::form_pdf({satirlar}), firma / "kdv1" / ("kdv1_2025_" + iki + ".pdf"));
    devreden = std::max(0L, indirimler - a.hesaplanan);
  }
  IadeGirdisi g;
  g.yil = "2025";
  g.ay = "01";
  g.vkn = "4810273659";
  g.unvan = "Firmamız A.Ş.";
  g.vergi_dairesi = "OSTİM";
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = firma / "alis";
  g.satis_dir = firma / "satis";
  g.edefter_dir = firma / "edefter";
  g.pdf_dir = firma / "kdv2";
  g.kdv1_dir = firma / "kdv1";
  g.edefter_kurali = false;
  g.cikti_klasoru = kok / "cikti";
  return g;
}

std::string asgari_durumu(const Ondalik& tutar, const Ondalik& asgari) {
  if (!(tutar > sifir_tl())) return "yok";
  return tutar < asgari ? "asgari altı" : "yeterli";
}

}  // namespace

// For generated years the refund run of each month (its result and JSON,
// its petition and action plan), the yearly plan (amount, badge, group) and
// the request table give one claim per month; the months without a KDV-1
// keep the run's withheld VAT, named as such in the plan and claimed by
// nobody in the table. A KDV-1 that does not show what it brought in breaks
// the chain but still caps its month's claim in all three.
TEST(IadeTalepTablosu, BirAyBirTalep) {
  const std::vector<ZincirYili> yillar = {
      {"ocaktan ardışık", {{7000, true, 3000, 15000}, {7000, true, 3000, 5000}, {7000, true, 3000, 5000},
                           {7000, true, 3000, 12000}, {7000, true, 3000, 30000}}},
      {"mart'tan başlayan", {{7000, false, 3000, 15000}, {7000, false, 3000, 5000}, {7000, true, 3000, 5000},
                             {7000, true, 3000, 12000}, {7000, true, 3000, 30000}}},
      {"nisan eksik", {{7000, true, 3000, 15000}, {7000, true, 3000, 5000}, {7000, true, 3000, 5000},
                       {7000, false, 3000, 12000}, {7000, true, 3000, 30000}, {7000, true, 3000, 9000}}},
      // March withholds 18.000,00 but carries forward 1.500,00: below its
      // minimum, whatever it withheld; February's 1.500,00 likewise.
      {"asgari altı", {{0, true, 3000, 3000}, {1500, true, 3000, 4500}, {18000, true, 3000, 4500},
                       {12000, true, 3000, 40000}}},
      // February's and April's KDV-1s lack their carried-forward line:
      // February's 16.000,00 deducted less 3.000,00 leaves 13.000,00 of its
      // 20.000,00, April's 19.000,00 less 18.000,00 leaves 1.000,00 of its
      // 7.000,00, below the minimum and grouped with May; March and May start
      // the chain again.
      {"devreden satırı okunamayan", {{7000, true, 3000, 15000}, {20000, true, 3000, 4000, false},
                                       {7000, true, 3000, 5000}, {7000, true, 18000, 4000, false},
                                       {7000, true, 3000, 12000}}},
  };
  for (const ZincirYili& y : yillar) {
    SCOPED_TRACE(y.ad);
    cikti::GeciciKlasor k;
    GeciciTmpdir tmp(k.yol());
    const IadeGirdisi g = zincir_firmasi(k.yol(), y);

    auto tablo = iade_talep_tablosu_hesapla(g, 1, nullptr, [](const std::string&) {});
    ASSERT_TRUE(tablo.ok()) << tablo.hata();
    const YillikIadePlani plan = yillik_iade_plani(g, 2025, nullptr, [](unsigned, const std::optional<std::string>&) {});
    ASSERT_EQ(plan.aylar.size(), 12u);
    std::map<std::string, std::vector<std::string>> plan_grubu, tablo_grubu;
    for (const DonemGrubu& gr : plan.gruplar)
      for (const std::string& a : gr.aylar) plan_grubu[a] = gr.aylar;
    for (const DonemGrubu& gr : tablo->gruplar)
      for (const std::string& a : gr.aylar) tablo_grubu[a] = gr.aylar;
    EXPECT_EQ(plan_grubu, tablo_grubu);

    for (unsigned ay = 1; ay <= 12; ++ay) {
      const std::string iki = (ay < 10 ? "0" : "") + std::to_string(ay);
      SCOPED_TRACE(iki);
      const IadeTablosuSatiri& satir = tablo->satirlar[ay - 1];
      const PlanAyi& p = plan.aylar[ay - 1];
      IadeGirdisi ay_girdisi = g;
      ay_girdisi.ay = iki;
      auto calisma = iade_pipeline_calistir(ay_girdisi, nullptr, nullptr, IlerlemeBildir{});
      const bool satis_var = ay <= y.aylar.size() && y.aylar[ay - 1].tevkif > 0;
      const bool kdv1 = ay > y.aylar.size() || y.aylar[ay - 1].kdv1;
      const bool zincir = kdv1 && (ay > y.aylar.size() || y.aylar[ay - 1].devreden_satiri);
      EXPECT_EQ(p.kdv1, kdv1);
      EXPECT_EQ(satir.veri, zincir);
      if (!calisma) {
        // A month without any invoice has no run, and nothing to claim anywhere.
        EXPECT_FALSE(satis_var) << calisma.hata();
        EXPECT_EQ(p.tutar.metin(), "0.00");
        EXPECT_EQ(satir.talep.metin(), "0.00");
        continue;
      }
      const IadeSonucu& s = *calisma;
      EXPECT_EQ(s.tevkifat, p.tevkifat);
      EXPECT_EQ(s.tevkifat, satir.iade_hesap);
      EXPECT_EQ(s.iade, p.tutar);
      EXPECT_EQ(iade_sonucu_json(s)["ozet"]["iade"], p.tutar.metin());
      if (kdv1) {
        EXPECT_EQ(s.iade, satir.talep);
        ASSERT_TRUE(s.kdv1_devreden);
        EXPECT_EQ(*s.kdv1_devreden, satir.out_oncesi);
      } else {
        EXPECT_EQ(s.iade, s.tevkifat);
        EXPECT_EQ(satir.talep.metin(), "0.00");
        EXPECT_EQ(std::count_if(s.uyarilar.begin(), s.uyarilar.end(),
                                [](const std::string& u) { return u.starts_with("[KDV-1 YOK]"); }),
                  1);
      }
      // The badge and the minimum-claim warning judge the same claim; a
      // month below its minimum (or with no declaration) is in a group
      // exactly when it has a claim there.
      const Ondalik asgari = aylik_asgari_tutar(2025, iki);
      const bool asgari_uyarisi = std::any_of(s.uyarilar.begin(), s.uyarilar.end(), [](const std::string& u) {
        return u.starts_with("[ASGARİ İADE TUTARI]");
      });
      EXPECT_EQ(asgari_uyarisi, asgari_durumu(s.iade, asgari) == "asgari altı");
      EXPECT_EQ(plan_grubu.count(iki) == 1, kdv1 && satir.talep > sifir_tl());
      if (satir.grup) EXPECT_EQ(satir.grup->aylar, plan_grubu[iki]);
      // The petition asks for the claim; the action plan names what the
      // earlier claims took, as the table does.
      ASSERT_GE(s.dosyalar.size(), 5u);
      EXPECT_NE(cikti::dosya_oku(s.dosyalar[3]).find(rtf_kacis("Yukarıda belirtilen " + tl_metni(s.iade) +
                                                               " TL KDV iade alacağımızın")),
                std::string::npos);
      if (kdv1 && !zincir) {
        // The table's text shows the month's figures and claim, not a missing declaration.
        const auto yer = std::find_if(tablo->metin.begin(), tablo->metin.end(),
                                      [&](const std::string& m) { return m.starts_with("  2025-" + iki + " "); });
        ASSERT_NE(yer, tablo->metin.end());
        EXPECT_NE(yer->find(tl_metni(s.iade)), std::string::npos) << *yer;
        // The group's text follows the capped-claim text.
        if (satir.talep < satir.iade_hesap && satir.grup && satir.grup->aylar.size() > 1) {
          const auto sinir = std::find(satir.aciklama.begin(), satir.aciklama.end(),
                                       talep_sinirlandi_metni(satir.iade_hesap, satir.out_oncesi));
          ASSERT_NE(sinir, satir.aciklama.end());
          ASSERT_NE(sinir + 1, satir.aciklama.end());
          EXPECT_TRUE((sinir + 1)->starts_with("Asgari iade tutarının")) << *(sinir + 1);
        }
      }
      if (zincir && satir.devreden_yeni != satir.devreden_beyan) {
        const std::string rapor = cikti::dosya_oku(s.dosyalar[4]);
        const std::string metin = "[İADE TALEBİ SINIRLANDI] " + devreden_farki_metni(satir).substr(
                                                                     0, devreden_farki_metni(satir).size() - 1);
        EXPECT_NE(rapor.find(metin), std::string::npos) << rapor;
        EXPECT_EQ(std::count_if(s.uyarilar.begin(), s.uyarilar.end(),
                                [&](const std::string& u) { return u.starts_with(metin); }),
                  1);
      }
    }
  }
}

// The worked year: January claims 7.000,00 of the 12.000,00 it carries
// forward, February 7.000,00 of 7.000,00 (14.000,00 declared), March
// 2.000,00 of 2.000,00 (16.000,00 declared); the run of March says so in one
// line with the months.
TEST(IadeTalepTablosu, OncekiTaleplerDevredeniAzaltir) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  IadeGirdisi g = zincir_firmasi(
      k.yol(), {"ardışık", {{7000, true, 3000, 15000}, {7000, true, 3000, 5000}, {7000, true, 3000, 5000}}});
  g.ay = "03";
  auto mart = iade_hesapla(g, nullptr, nullptr, IlerlemeBildir{});
  ASSERT_TRUE(mart.ok()) << mart.hata();
  EXPECT_EQ(mart->tevkifat.metin(), "7000.00");
  EXPECT_EQ(mart->iade.metin(), "2000.00");
  EXPECT_EQ(mart->kdv1_devreden->metin(), "2000.00");
  EXPECT_NE(std::find(mart->uyarilar.begin(), mart->uyarilar.end(),
                      "[İADE TALEBİ SINIRLANDI] Önceki dönemden devreden 14.000,00 TL yerine 0,00 TL (önceki "
                      "düzeltme/iade etkisi); önceki dönemlerin talepleri: 2025/01 7.000,00 TL, 2025/02 7.000,00 TL."),
            mart->uyarilar.end());
  EXPECT_NE(std::find(mart->uyarilar.begin(), mart->uyarilar.end(),
                      "[İADE TALEBİ SINIRLANDI] İade 7.000,00 TL ama indirimle giderilemeyen (devreden) KDV 2.000,00 "
                      "TL; talep devreden ile sınırlandı."),
            mart->uyarilar.end());
  // Started from March's own KDV-1, the chain takes what it declares.
  fs::remove(g.kdv1_dir / "kdv1_2025_01.pdf");
  fs::remove(g.kdv1_dir / "kdv1_2025_02.pdf");
  auto yalniz = iade_hesapla(g, nullptr, nullptr, IlerlemeBildir{});
  ASSERT_TRUE(yalniz.ok()) << yalniz.hata();
  EXPECT_EQ(yalniz->iade.metin(), "7000.00");
  const YillikIadePlani plan = yillik_iade_plani(g, 2025, nullptr, [](unsigned, const std::optional<std::string>&) {});
  EXPECT_EQ(plan.zincir[2].aciklama.back(), "Zincir Mart ayından başlar; önceki aylar için KDV-1 yok.");
  EXPECT_FALSE(plan.aylar[0].kdv1);
  EXPECT_EQ(plan.aylar[0].tutar.metin(), "7000.00");
  const auto kdv1siz = std::find_if(plan.metin.begin(), plan.metin.end(),
                                    [](const std::string& s) { return s.starts_with("  2025/01:"); });
  ASSERT_NE(kdv1siz, plan.metin.end());
  EXPECT_NE(kdv1siz->find("KDV-1 yok"), std::string::npos) << *kdv1siz;
}

// The VAT of a purchase the portal rejected that March's ledger still books
// (600,00 on the refund company) is no carry-forward: April's run takes it
// out of March before its own claim, as the table does. March carries
// 21.400,00 forward and claims its 9.750,00; April declares 22.000,00
// brought in but has 11.650,00, less its 5.000,00 VAT: 6.650,00 of its
// 7.000,00 (7.000,00 if the rejected VAT were left in).
TEST(IadeTalepTablosu, OncekiAyinReddedilenKdvsi) {
  cikti::GeciciKlasor k;
  GeciciTmpdir tmp(k.yol());
  const fs::path kaynak = fs::path(ORVANTA_TEST_VERI) / "iade_firma";
  const fs::path firma = k.yol() / "firma";
  fs::copy(kaynak, firma, fs::copy_options::recursive);
  ornek::yaz(firma / "2_Satis_Faturalari" / "SAT2025000000401.xml",
             tevkifatli_satis("SAT2025000000401", "2025-04-15", 7000));
  fs::create_directories(firma / "5_KDV1_Beyanname");
  const std::tuple<const char*, const char*, const char*, const char*> beyanlar[] = {
      {"Mart", "8.000,00", "0,00", "30.000,00"}, {"Nisan", "5.000,00", "22.000,00", "22.000,00"}};
  for (const auto& [ay, hesaplanan, devreden, indirim] : beyanlar)
    fs::rename(beyanname_pdf::form_pdf({{"KATMA DEĞER VERGİSİ BEYANNAMESİ",
                                         "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
                                         std::string("Yıl\tAy\t2025\t") + ay, "Vergi Kimlik Numarası\t4810273659",
                                         "Onay Zamanı :\t20.05.2025 - 10:00:00",
                                         std::string("Toplam Katma Değer Vergisi\t") + hesaplanan,
                                         std::string("Önceki Dönemden Devreden İndirilecek KDV\t") + devreden,
                                         std::string("İndirimler Toplamı\t") + indirim}}),
               firma / "5_KDV1_Beyanname" / (std::string(ay) + ".pdf"));
  IadeGirdisi g;
  g.yil = "2025";
  g.ay = "04";
  g.vkn = " 4810273659 ";
  g.unvan = "KARAÇAM MAKİNE BAKIM SANAYİ VE TİCARET A.Ş.";
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = firma / "1_Alis_Faturalari";
  g.satis_dir = firma / "2_Satis_Faturalari";
  g.edefter_dir = firma / "3_eDefter";
  g.pdf_dir = firma / "4_KDV2_Beyanname_Tahakkuk";
  g.kdv1_dir = firma / "5_KDV1_Beyanname";
  g.cikti_klasoru = k.yol() / "cikti";
  const FaturaDurumlari durumlar = fatura_durumlari_yukle(firma / kFaturaDurumlariDosyasi);

  auto nisan = iade_hesapla(g, &durumlar, nullptr, IlerlemeBildir{});
  ASSERT_TRUE(nisan.ok()) << nisan.hata();
  EXPECT_EQ(nisan->tevkifat.metin(), "7000.00");
  EXPECT_EQ(nisan->iade.metin(), "6650.00");
  auto tablo = iade_talep_tablosu_hesapla(g, 1, &durumlar, [](const std::string&) {});
  ASSERT_TRUE(tablo.ok()) << tablo.hata();
  EXPECT_EQ(tablo->satirlar[2].red.metin(), "600.00");
  EXPECT_EQ(tablo->satirlar[2].talep.metin(), "9750.00");
  EXPECT_EQ(tablo->satirlar[3].talep, nisan->iade);
}
