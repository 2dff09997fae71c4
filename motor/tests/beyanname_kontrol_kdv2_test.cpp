// The KDV-2 checks on built declarations and invoice lists. The invoice views
// stand in the shared cache under made-up paths, as the run would have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beyanname_kontrol_adimlari.hpp"
#include "utils.hpp"

using namespace motor;
using namespace std::chrono;

namespace {

// The parse result is dereferenced without a check, so each literal passed here must be a readable
// decimal with a dot, such as "80.00".
Ondalik o(const char* s) { return *Ondalik::oku(s); }
Tarih t(int y, unsigned m, unsigned d) { return Tarih{year{y}, month{m}, day{d}}; }

// A purchase withholding `tevkif` under `kod`, whose view carries one VAT
// entry at `oran` (none when empty).
Fatura alis(const std::string& no, const std::string& kod, const std::string& tevkifat_orani, const char* tevkif,
            FaturaGorunumOnbellegi& onbellek, const std::string& oran = "20", const char* matrah = "1000.00") {
  // The invoice and its view are made together: the view goes into the cache under the same path
  // the invoice carries, so the check finds it there and needs no file on disk. A test that wants
  // another view must overwrite or clear that cache entry afterwards.
  Fatura f;
  f.dosya_yolu = "/alis/" + no + ".xml";
  f.fatura_no = no;
  f.tarih_iso = "2025-03-10";
  f.tevkifat_kodu = kod;
  f.tevkifat_orani = tevkifat_orani;
  f.tevkif_edilen_kdv = o(tevkif);
  f.matrah = o(matrah);
  nlohmann::json vergiler = nlohmann::json::array();
  // The entry's VAT is a fixed nonzero 200.00 whatever the base. It has to be nonzero, because an
  // entry with VAT 0 does not decide the rate used for the derived base.
  if (!oran.empty()) vergiler.push_back({{"kod", "0015"}, {"oran", oran}, {"matrah", matrah}, {"tutar", "200.00"}});
  onbellek[f.dosya_yolu] = {{"vergiler", vergiler}};
  return f;
}

TevkifatSatiri satir(const char* matrah, const char* oran, const char* bolum, const char* vergi,
                     const char* islem = "Yapım işleri") {
  // Two different rates sit in a row: oran is the VAT rate in percent, fixed at 20, while
  // tevkifat_orani is the withheld share as text, such as "4/10". The share and the section are
  // what tie a row to a group of invoices.
  TevkifatSatiri s;
  s.matrah = o(matrah);
  s.oran = 20;
  s.tevkifat_orani = oran;
  s.bolum = bolum;
  s.vergi = o(vergi);
  s.islem = islem;
  return s;
}

// The default approval, 20.04.2025 14:05, lies before the due date of 28.04.2025, so a test that
// does not care about timing ends with the in-time finding. Passing another time, or nullopt,
// changes that last finding and the penalty scenarios.
Beyanname kdv2(std::vector<TevkifatSatiri> satirlar, std::optional<OnayZamani> onay = OnayZamani{2025, 4, 20, 14, 5, 0}) {
  Beyanname b;
  b.tur = "KDV2";
  b.dosya_yolu = "kdv2_2025_03.pdf";
  b.yil = 2025;
  b.ay = 3;
  b.onay_zamani = onay;
  b.tevkifat_satirlari = std::move(satirlar);
  return b;
}

// Keeps both outputs of one check together: findings and penalty scenarios land in donem, the list
// of missing documents in kontrol.
struct Cikti {
  DonemSonucu donem;
  KontrolSonucu kontrol;
};

// Runs the check for March 2025, whose due date is 28.04.2025. The default calculation date lies
// 63 days later: 2 days left in April, 31 in May and 30 in June. The cache comes in by reference,
// so a caller can look afterwards at the views the run added.
Cikti denetle(std::optional<Beyanname> beyanname, const std::vector<Fatura>& alislar, FaturaGorunumOnbellegi& onbellek,
              const Tarih& hesap_tarihi = t(2025, 6, 30), uint64_t sinif = 1) {
  Cikti s;
  s.donem.donem = "2025-03";
  s.donem.kdv2 = std::move(beyanname);
  kdv2_kontrolleri(s.donem, alislar, sinif, hesap_tarihi, s.kontrol, onbellek);
  return s;
}

// Joins level and title, so one comparison covers the number of findings, their order, their
// severity and their wording.
std::vector<std::string> basliklar(const DonemSonucu& d) {
  std::vector<std::string> v;
  for (const Bulgu& b : d.bulgular) v.push_back(b.seviye + " " + b.baslik);
  return v;
}

// These two findings frame the results of most cases: the note on the file read comes first and
// the in-time finding last, with the group and row findings between them.
const char* kB3 = "BILGI KDV-2 dosyası okundu";
const char* kB11 = "UYGUN KDV-2 süresinde verilmiş";

}  // namespace

// Fixes the tolerances for a group of one invoice and which level each kind of difference gets. A
// tax above the invoices is a warning, a tax below them an error, and a base that differs while
// the tax agrees is a warning too.
TEST(Kdv2Kontrolleri, SatirlaKarsilastirmaDurumTablosu) {
  // Group 601 (4/10) withholding 80.00 at rate 20: derived base 80 ÷ (0.4 × 0.2) = 1000.00.
  struct Durum {
    const char* matrah;
    const char* vergi;
    std::string baslik;
  };
  const std::string etiket = "601 (4/10, KDV GUT 2.1.3.2.1)";
  // The limits are inclusive and hold in both directions. The base may differ by 0.70 (1000.70 and
  // 999.30 pass, 1000.71 and 999.29 do not) and the tax by 0.12 (80.12 passes, 80.13 and 79.87 do
  // not). The third row stands near both limits at once, so the two tolerances apply separately.
  const Durum durumlar[] = {
      {"1000.00", "80.00", "UYGUN " + etiket + ": XML ile KDV-2 uyumlu"},
      {"1000.70", "80.00", "UYGUN " + etiket + ": XML ile KDV-2 uyumlu"},
      {"999.30", "80.12", "UYGUN " + etiket + ": XML ile KDV-2 uyumlu"},
      {"1000.71", "80.00", "UYARI " + etiket + ": tevkif KDV'si uyumlu, matrah farklı"},
      {"999.29", "80.00", "UYARI " + etiket + ": tevkif KDV'si uyumlu, matrah farklı"},
      {"1000.00", "80.13", "UYARI " + etiket + ": KDV-2 tutarı XML'den FAZLA"},
      {"1000.00", "79.87", "HATA " + etiket + ": KDV-2'de EKSİK beyan"},
  };
  for (const auto& d : durumlar) {
    FaturaGorunumOnbellegi onbellek;
    const std::vector<Fatura> alislar = {alis("YAP2025000000001", "601", "4/10", "80.00", onbellek)};
    const Cikti s = denetle(kdv2({satir(d.matrah, "4/10", "2.1.3.2.1", d.vergi)}), alislar, onbellek);
    // An assertion that stops the test, because the lines below index the second finding.
    ASSERT_EQ(basliklar(s.donem), (std::vector<std::string>{kB3, d.baslik, kB11})) << d.matrah << " " << d.vergi;
    const Bulgu& b = s.donem.bulgular[1];
    EXPECT_EQ(b.beyanname, "KDV2");
    EXPECT_EQ(b.beyan->metin(), d.vergi);
    EXPECT_EQ(b.hesap->metin(), "80.00");
    // The difference is declared minus computed and keeps its sign: 80.13 gives 0.13 and 79.87
    // gives -0.13. It is filled in even when the finding is an agreement.
    EXPECT_EQ(*b.fark, o(d.vergi) - o("80.00"));
  }

  FaturaGorunumOnbellegi onbellek;
  const std::vector<Fatura> alislar = {alis("YAP2025000000001", "601", "4/10", "80.00", onbellek)};
  const Cikti uygun = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "80.00")}), alislar, onbellek);
  // Amounts in the texts use a dot for thousands and a comma for decimals, while metin() gives the
  // plain form with a decimal point.
  EXPECT_EQ(uygun.donem.bulgular[1].aciklama, "Matrah 1.000,00 TL, tevkif edilen KDV 80,00 TL (1 fatura).");
  EXPECT_TRUE(uygun.donem.bulgular[1].dayanak.empty());
  EXPECT_EQ(uygun.donem.bulgular[2].aciklama, "Vade 28.04.2025, onay 20.04.2025.");
  // An agreeing declaration filed in time leaves neither a penalty scenario nor an entry in the
  // list of missing documents.
  EXPECT_TRUE(uygun.donem.ceza.empty());
  EXPECT_TRUE(uygun.kontrol.eksik_dosyalar.empty());

  const Cikti matrah = denetle(kdv2({satir("1000.71", "4/10", "2.1.3.2.1", "80.00")}), alislar, onbellek);
  EXPECT_EQ(matrah.donem.bulgular[1].aciklama,
            "Tevkif edilen KDV beyan 80,00 = XML 80,00 TL; tevkifat matrahı beyan 1.000,71 / XML (tevkifattan "
            "türetilen) 1.000,00 TL.");
  EXPECT_TRUE(matrah.donem.bulgular[1].dayanak.empty());  // the run gives it the default reference

  // The tax is 0.13 above the invoices, one cent over the tolerance. Declaring too much is
  // explained by documents without XML, so it brings its own legal reference but no penalty.
  const Cikti fazla = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "80.13")}), alislar, onbellek);
  EXPECT_EQ(fazla.donem.bulgular[1].aciklama,
            "Beyan 80,13 TL, XML 80,00 TL; fark 0,13 TL. XML'i olmayan belgeler (gider pusulası, serbest meslek "
            "makbuzu vb.) veya başka aya ait faturalar olabilir; belgeleri kontrol edin.");
  EXPECT_EQ(fazla.donem.bulgular[1].dayanak,
            "KDV GUT I/C-2.1.1.2 (tevkif edilen KDV 2 No.lu beyanname ile beyan ve ödenir)");
  EXPECT_TRUE(fazla.donem.ceza.empty());
}

// Contrasts one shortfall under two approval times. Filed in time, it yields two scenarios on the
// missing tax alone; filed late, it yields a single late-filing scenario on the whole declared
// tax.
TEST(Kdv2Kontrolleri, EksikBeyanSuresindeIkiSenaryoGecVerilenseTekSenaryo) {
  FaturaGorunumOnbellegi onbellek;
  const std::vector<Fatura> alislar = {alis("YAP2025000000001", "601", "4/10", "80.00", onbellek)};
  const Cikti eksik = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "79.87")}), alislar, onbellek);
  const Bulgu& b8 = eksik.donem.bulgular[1];
  EXPECT_EQ(b8.aciklama,
            "XML tevkifatı 80,00 TL, beyan edilen 79,87 TL (matrah XML 1.000,00 / beyan 1.000,00 TL). Faturalar: "
            "YAP2025000000001");
  ASSERT_EQ(eksik.donem.ceza.size(), 2u);
  EXPECT_EQ(eksik.donem.ceza[0].senaryo, "VERILMEDI");
  // The scenarios are computed on the shortfall, 80.00 - 79.87 = 0.13, and not on the tax of the
  // whole group.
  EXPECT_EQ(eksik.donem.ceza[0].vergi.metin(), "0.13");
  EXPECT_EQ(eksik.donem.ceza[1].senaryo, "VERILMEDI");
  EXPECT_EQ(eksik.kontrol.eksik_dosyalar,
            (std::vector<std::string>{"KDV-2 (Mart 2025): 0,13 TL tevkifat eksik/beyan edilmemiş görünüyor (düzeltme "
                                      "beyannamesi veya belge kontrolü)"}));

  // Approved the day after the due date (28.04.2025): the late scenario replaces the never-filed ones.
  const Cikti gec = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "79.87")}, OnayZamani{2025, 4, 29, 9, 0, 0}),
                            alislar, onbellek);
  ASSERT_EQ(basliklar(gec.donem),
            (std::vector<std::string>{kB3, "HATA 601 (4/10, KDV GUT 2.1.3.2.1): KDV-2'de EKSİK beyan",
                                      "HATA KDV-2 süresinden 1 gün SONRA verilmiş"}));
  ASSERT_EQ(gec.donem.ceza.size(), 1u);
  const CezaSenaryosu& s = gec.donem.ceza[0];
  EXPECT_EQ(s.senaryo, "GEC_VERILDI");
  // The base of the late scenario is what was declared late, 79.87, rather than the 80.00 on the
  // invoices or the 0.13 still missing.
  EXPECT_EQ(s.vergi.metin(), "79.87");  // no total line: the rows' tax
  const Bulgu& b10 = gec.donem.bulgular[2];
  // The expected text is built from the scenario's own total, so this checks that the finding and
  // the scenario agree without fixing the amount here.
  EXPECT_EQ(b10.aciklama, "Vade 28.04.2025, onay 29.04.2025. Tahmini zam+ceza: " + tl_metni(s.toplam) +
                              " TL (ayrıntı için ceza hesabına bakın).");
  EXPECT_EQ(b10.dayanak,
            "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi); 213 s. VUK m.344 (vergi ziyaı cezası), "
            "m.371 (pişmanlıkla beyan); 213 s. VUK m.355 (özel usulsüzlük cezası)");
  // The late finding is about a date, so it carries none of the three amounts.
  EXPECT_FALSE(b10.beyan || b10.hesap || b10.fark);
  // The shortfall is still reported as a finding, but a late return adds no line to the missing
  // documents, unlike the same shortfall filed in time.
  EXPECT_TRUE(gec.kontrol.eksik_dosyalar.empty());

  // The declaration's total tax wins over the rows when it was read.
  Beyanname toplamli = kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "80.00")}, OnayZamani{2025, 5, 5, 9, 0, 0});
  // The row sums to 80.00 while the total line says 500.00, so the two sources cannot be confused.
  // The approval on 05.05.2025 is seven days after the due date, and the row agrees with the
  // invoice, which leaves the late scenario alone.
  toplamli.genel_toplam_ikinci = o("500.00");
  const Cikti toplam = denetle(toplamli, alislar, onbellek, t(2025, 6, 30), 2);
  ASSERT_EQ(toplam.donem.ceza.size(), 1u);
  EXPECT_EQ(toplam.donem.ceza[0].toplam.metin(), "1405.25");
}

TEST(Kdv2Kontrolleri, SuresindeVerilenEksikBeyandaUsulsuzlukCezasiYok) {
  // Group 601 (4/10) withholding 80.00 in March 2025 (due 28.04.2025), checked on 30.06.2025:
  // 63 days of surcharge at 4.5 %. A short return filed in time is corrected or assessed, so
  // its VUK 355 item is that of a return filed in time; only an approval time that does not
  // read leaves it the penalty of a return never filed.
  struct Durum {
    // Empty means that no approval time was read; a month of 13 in the table below must lead to
    // the same penalty path.
    std::optional<OnayZamani> onay;
    const char* beyan;
    uint64_t sinif;
    std::vector<std::string> a_kalemleri, b_kalemleri;  // amount and text of each item
    const char* a_toplam;
    const char* b_toplam;
  };
  const std::string suresinde = "0.00 Süresinde verildi; ceza yok";
  // The shortfall is 80.00 minus the declared tax, so 30.00 leaves 50.00. Its surcharge is 50.00 ×
  // 4.5 % × 63 / 30 = 4.725, shown as 4.73. The second scenario adds a penalty equal to the
  // shortfall: 50.00 + 4.73 + 50.00 = 104.73. Without a readable approval the last item is 14000
  // for class 2 and 7000 for class 3, which gives 14054.73 and 7054.73 in the first scenario.
  const Durum durumlar[] = {
      {OnayZamani{2025, 4, 28, 23, 59, 0}, "30.00", 2,
       {"50.00", "4.73", suresinde}, {"50.00", "4.73", "50.00", suresinde}, "54.73", "104.73"},
      {OnayZamani{2025, 4, 2, 9, 0, 0}, "79.87", 1,
       {"0.13", "0.01", suresinde}, {"0.13", "0.01", "0.13", suresinde}, "0.14", "0.27"},
      {std::nullopt, "30.00", 2,
       {"50.00", "4.73", "14000 Süreden 63 gün sonra (60 günü aştı): cezanın tamamı"},
       {"50.00", "4.73", "50.00", "14000 Beyanname hiç verilmediğinden cezanın tamamı"}, "14054.73", "14104.73"},
      {OnayZamani{2025, 13, 2, 9, 0, 0}, "30.00", 3,
       {"50.00", "4.73", "7000 Süreden 63 gün sonra (60 günü aştı): cezanın tamamı"},
       {"50.00", "4.73", "50.00", "7000 Beyanname hiç verilmediğinden cezanın tamamı"}, "7054.73", "7104.73"},
  };
  // The amounts of the items, the last (VUK 355) with its text.
  auto kalemler = [](const CezaSenaryosu& s) {
    std::vector<std::string> v;
    for (const CezaKalemi& k : s.kalemler) v.push_back(k.tutar.metin());
    // Adding the text to the last amount lets a single list comparison check both. The guard is
    // needed because back() on an empty list is undefined.
    if (!s.kalemler.empty()) v.back() += " " + s.kalemler.back().aciklama;
    return v;
  };
  for (const auto& d : durumlar) {
    FaturaGorunumOnbellegi onbellek;
    const std::vector<Fatura> alislar = {alis("YAP2025000000001", "601", "4/10", "80.00", onbellek)};
    const Cikti s = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", d.beyan)}, d.onay), alislar, onbellek,
                            t(2025, 6, 30), d.sinif);
    // A month/day label that tells the failing row apart in the messages; index 1 of the approval
    // time is the month and index 2 the day.
    const std::string ad = d.onay ? std::to_string((*d.onay)[1]) + "/" + std::to_string((*d.onay)[2]) : "onaysız";
    ASSERT_EQ(s.donem.ceza.size(), 2u) << ad;
    EXPECT_EQ(s.donem.ceza[0].senaryo, "VERILMEDI");
    EXPECT_EQ(s.donem.ceza[1].senaryo, "VERILMEDI");
    EXPECT_EQ(kalemler(s.donem.ceza[0]), d.a_kalemleri) << ad;
    EXPECT_EQ(kalemler(s.donem.ceza[1]), d.b_kalemleri) << ad;
    EXPECT_EQ(s.donem.ceza[0].toplam.metin(), d.a_toplam) << ad;
    EXPECT_EQ(s.donem.ceza[1].toplam.metin(), d.b_toplam) << ad;
    // The same item stands at index 2 in the first scenario and at index 3 in the second, because
    // the second puts the tax loss penalty before it.
    EXPECT_EQ(s.donem.ceza[0].kalemler[2].ad, "Özel usulsüzlük cezası (VUK 355)");
    EXPECT_EQ(s.donem.ceza[1].kalemler[3].ad, "Özel usulsüzlük cezası (VUK 355)");
    ASSERT_EQ(s.kontrol.eksik_dosyalar.size(), 1u) << ad;
    // The amount in this text is the first item of the first scenario, the missing tax itself,
    // without surcharge or penalties.
    EXPECT_EQ(s.kontrol.eksik_dosyalar[0], "KDV-2 (Mart 2025): " + tl_metni(o(d.a_kalemleri[0].c_str())) +
                                               " TL tevkifat eksik/beyan edilmemiş görünüyor (düzeltme beyannamesi "
                                               "veya belge kontrolü)");
  }
}

// Covers how invoices are gathered into groups, how each group picks a declaration row, and how
// groups and left-over rows are ordered in the findings.
TEST(Kdv2Kontrolleri, GruplarEtiketlerVeSatirSecimi) {
  FaturaGorunumOnbellegi onbellek;
  // Codes 604 and 605 share a ratio and a section, so they form one group of 200.00, whose derived
  // base is 200.00 ÷ (0.5 × 0.2) = 2000.00. The 9/10 invoices stay three groups, since their
  // sections differ or are absent; each derives 180.00 ÷ (0.9 × 0.2) = 1000.00.
  const std::vector<Fatura> alislar = {
      alis("YEM2025000000001", "604", "5/10", "100.00", onbellek),
      alis("ORG2025000000002", "605", "5/10", "100.00", onbellek),
      alis("TEM2025000000003", "612", "9/10", "180.00", onbellek),
      alis("GUV2025000000004", "607", "9/10", "180.00", onbellek),
      alis("ETU2025000000005", "602", "9/10", "180.00", onbellek),
      alis("SIF2025000000006", "601", "4/10", "0.00", onbellek),   // no withheld VAT: no part
      alis("EKS2025000000007", "601", "4/10", "-5.00", onbellek),  // likewise
  };
  // The rows: a cleaning row first, then one without section, then catering, then one no invoice explains.
  const Cikti s = denetle(kdv2({satir("1000.00", "9/10", "2.1.3.2.10", "180.00", "Temizlik"),
                                satir("1000.00", "9/10", "", "180.00", "Özel güvenlik"),
                                satir("2000.00", "5/10", "2.1.3.2.4", "200.00", "Yemek servis"),
                                satir("300.00", "7/10", "2.1.3.2.3", "42.00", "Bakım onarım")}),
                          alislar, onbellek);
  // Empty section first, then the sections in byte order: 2.1.3.2.10 before 2.1.3.2.2. 607 has no
  // section, so it takes the first free 9/10 row whatever its section; 612 then falls back to a row
  // of its ratio alone, and 602 finds none.
  EXPECT_EQ(basliklar(s.donem),
            (std::vector<std::string>{kB3,
                                      "UYGUN 607 (9/10): XML ile KDV-2 uyumlu",
                                      "UYGUN 612 (9/10, KDV GUT 2.1.3.2.10): XML ile KDV-2 uyumlu",
                                      "HATA 602 (9/10, KDV GUT 2.1.3.2.2): XML'deki tevkifat KDV-2'de beyan edilmemiş",
                                      "UYGUN 604/605 (5/10, KDV GUT 2.1.3.2.4): XML ile KDV-2 uyumlu",
                                      "BILGI KDV-2'de XML'i olmayan satır: Bakım onarım (7/10)", kB11}));
  // There are three 9/10 groups but two 9/10 rows, so the last group in order goes without. Its
  // declared side is 0.00 and the difference is the full -180.00.
  const Bulgu& b4 = s.donem.bulgular[3];
  EXPECT_EQ(b4.aciklama,
            "XML'de 1 fatura, matrah 1.000,00 TL, tevkif edilen KDV 180,00 TL; KDV-2'de bu işlem türü yok. Faturalar: "
            "ETU2025000000005");
  EXPECT_EQ(b4.beyan->metin(), "0.00");
  EXPECT_EQ(b4.fark->metin(), "-180.00");
  EXPECT_EQ(s.donem.bulgular[4].aciklama, "Matrah 2.000,00 TL, tevkif edilen KDV 200,00 TL (2 fatura).");
  const Bulgu& b9 = s.donem.bulgular[5];
  EXPECT_EQ(b9.aciklama,
            "Matrah 300,00 TL, tevkif 42,00 TL. Gider pusulası / serbest meslek makbuzu / e-Müstahsil gibi "
            "XML'siz belgeler olabilir (e-Defter'de 'GIB...' numaralı kayıtlar).");
  EXPECT_EQ(b9.beyan->metin(), "42.00");
  // An unexplained row has no invoices to compare with, so it shows the declared tax and leaves
  // the computed amount and the difference empty.
  EXPECT_FALSE(b9.hesap || b9.fark);
  // 602 is missing from the return, filed in time: never-filed scenarios for its tax.
  ASSERT_EQ(s.donem.ceza.size(), 2u);
  // The scenarios rest on the 180.00 of the undeclared group. The 42.00 of the unexplained row is
  // not set off against it.
  EXPECT_EQ(s.donem.ceza[0].vergi.metin(), "180.00");

  // Two rows of one ratio and section: the first is compared, the second is unexplained.
  const std::vector<Fatura> tek = {alis("TEM2025000000003", "612", "9/10", "180.00", onbellek)};
  // A row is used up by the first group that takes it. The second row is identical, yet it is
  // reported on its own instead of being added to the first, which would make the group look
  // over-declared.
  const Cikti iki = denetle(kdv2({satir("1000.00", "9/10", "2.1.3.2.10", "180.00", "Temizlik"),
                                  satir("1000.00", "9/10", "2.1.3.2.10", "180.00", "Temizlik")}),
                            tek, onbellek);
  EXPECT_EQ(basliklar(iki.donem), (std::vector<std::string>{kB3,
                                                            "UYGUN 612 (9/10, KDV GUT 2.1.3.2.10): XML ile KDV-2 uyumlu",
                                                            "BILGI KDV-2'de XML'i olmayan satır: Temizlik (9/10)", kB11}));

  // The label and the invoice list are checked directly on a group without a section. The codes
  // are given in descending order and the label shows them ascending.
  TevkifatGrubu g;
  g.tevkifat_orani = "9/10";
  g.kodlar = {"613", "612"};
  for (int i = 1; i <= 7; ++i) g.fatura_nolari.push_back("F" + std::to_string(i));
  EXPECT_EQ(grup_etiketi(g), "612/613 (9/10)");
  // The list shows six numbers at most and marks the cut with dots. With exactly six there is
  // nothing to cut, so the dots must be gone.
  EXPECT_EQ(fatura_no_listesi(g), "F1, F2, F3, F4, F5, F6...");
  g.fatura_nolari.resize(6);
  EXPECT_EQ(fatura_no_listesi(g), "F1, F2, F3, F4, F5, F6");
}

// The derived base is the withheld tax divided by the withheld share times the VAT rate. Where
// that cannot be computed, the base of the invoice is used instead.
TEST(Kdv2Kontrolleri, TuretilenMatrahOranVeKdvOranindan) {
  struct Durum {
    const char* tevkifat_orani;
    const char* tevkif;
    std::string kdv_orani;  // "" : no VAT entry in the view
    const char* beklenen;
  };
  // For example, 40.00 ÷ (0.4 × 0.10) = 1000.00, and 10.00 ÷ (2/3 × 0.20) = 75.00, where the share
  // has no finite decimal form. A share with a zero divisor, a single number or three parts counts
  // as no ratio.
  const Durum durumlar[] = {
      {"9/10", "180.00", "20", "1000.00"},
      {"9/10", "0.01", "20", "0.06"},  // 0.0555... half to even
      {"4/10", "40.00", "10", "1000.00"},
      {"4/10", "80.00", "", "1000.00"},            // no entry: rate 20
      {"4/10", "80.00", "yirmi", "777.77"},        // an unreadable rate: the invoice's base
      {"4/10", "80.00", "0", "777.77"},            // zero product: the invoice's base
      {"4/10/2", "80.00", "20", "777.77"},         // not a ratio
      {"4/0", "80.00", "20", "777.77"},
      {"4", "80.00", "20", "777.77"},
      {"2/3", "10.00", "20", "75.00"},
  };
  for (const auto& d : durumlar) {
    FaturaGorunumOnbellegi onbellek;
    // The invoice's own base of 777.77 matches none of the derived values, so its appearance in
    // the text proves that the fallback was taken.
    Fatura f = alis("A1", "999", d.tevkifat_orani, d.tevkif, onbellek, d.kdv_orani, "777.77");
    const Cikti s = denetle(kdv2({}), {f}, onbellek);
    // No row: the missing-row finding shows the group's derived base.
    ASSERT_GE(s.donem.bulgular.size(), 2u);
    const std::string bas = "XML'de 1 fatura, matrah " + tl_metni(o(d.beklenen)) + " TL,";
    // Finding the text at position 0 means that the explanation starts with it; the rest, which
    // lists the invoices, is left out of the comparison.
    EXPECT_EQ(s.donem.bulgular[1].aciklama.rfind(bas, 0), 0u)
        << d.tevkifat_orani << " " << d.kdv_orani << ": " << s.donem.bulgular[1].aciklama;
  }
  // An entry of VAT 0 does not decide the rate; the next one does.
  FaturaGorunumOnbellegi onbellek;
  Fatura f = alis("A1", "601", "4/10", "40.00", onbellek);
  // Each skipped entry would give another base: 20 % would derive 500.00 and 1 % would derive
  // 10000.00. The expected 40.00 ÷ (0.4 × 0.10) = 1000.00 therefore shows that the zero entry and
  // the entry under code 9015 are passed over. The last amount also has spaces around it and must
  // still be read.
  onbellek[f.dosya_yolu] = {{"vergiler",
                             {{{"kod", "0015"}, {"oran", "20"}, {"tutar", "0"}},
                              {{"kod", "9015"}, {"oran", "1"}, {"tutar", "5.00"}},
                              {{"kod", "0015"}, {"oran", "10"}, {"tutar", " 100.00 "}}}}};
  const Cikti s = denetle(kdv2({}), {f}, onbellek);
  EXPECT_NE(s.donem.bulgular[1].aciklama.find("matrah 1.000,00 TL"), std::string::npos) << s.donem.bulgular[1].aciklama;
  // An unreadable file reads as an error view: rate 20.
  FaturaGorunumOnbellegi bos;
  Fatura okunamaz = alis("A2", "601", "4/10", "80.00", bos);
  // The helper has already stored a view for this invoice. Emptying the cache and changing the
  // path forces the run to try a file that does not exist.
  bos.clear();
  okunamaz.dosya_yolu = "/yok/olmayan.xml";
  EXPECT_NE(denetle(kdv2({}), {okunamaz}, bos).donem.bulgular[1].aciklama.find("matrah 1.000,00 TL"),
            std::string::npos);
  // The failed read leaves one entry in the cache, stored like any other view.
  EXPECT_EQ(bos.size(), 1u);
}

// Without a declaration the outcome depends on the purchases: with none withheld there is a single
// note, otherwise an error with penalty scenarios and a line in the missing documents.
TEST(Kdv2Kontrolleri, BeyannameYokken) {
  FaturaGorunumOnbellegi onbellek;
  const Cikti bos = denetle(std::nullopt, {}, onbellek);
  ASSERT_EQ(bos.donem.bulgular.size(), 1u);
  EXPECT_EQ(bos.donem.bulgular[0].seviye, "BILGI");
  EXPECT_EQ(bos.donem.bulgular[0].baslik, "Bu dönemde XML'de tevkifatlı alış yok; KDV-2 dosyası gerekmiyor.");
  EXPECT_EQ(bos.donem.bulgular[0].dayanak,
            "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)");
  EXPECT_TRUE(bos.donem.ceza.empty());
  EXPECT_TRUE(bos.kontrol.eksik_dosyalar.empty());

  const std::vector<Fatura> alislar = {alis("T1", "612", "9/10", "600.00", onbellek),
                                       alis("T2", "612", "9/10", "600.00", onbellek),
                                       alis("T3", "612", "9/10", "600.00", onbellek)};
  const Cikti yok = denetle(std::nullopt, alislar, onbellek, t(2025, 6, 30), 0);
  // The missing return is reported once for the whole period, not once per group or invoice, with
  // 3 × 600.00 = 1800.00 as its tax.
  ASSERT_EQ(yok.donem.bulgular.size(), 1u);
  const Bulgu& b2 = yok.donem.bulgular[0];
  EXPECT_EQ(b2.seviye, "HATA");
  EXPECT_EQ(b2.baslik, "KDV-2 beyannamesi bulunamadı");
  EXPECT_EQ(b2.aciklama,
            "Bu dönemde XML'deki 3 tevkifatlı alış faturasında toplam 1.800,00 TL KDV tevkif edilmiş. Beyan "
            "edilmişse KDV-2 PDF'ini '4_KDV2_Beyanname_Tahakkuk' klasörüne ekleyin; verilmediyse sorumlu sıfatıyla "
            "KDV'nin 28.04.2025 tarihine kadar beyan ve ödenmesi gerekirdi.");
  EXPECT_EQ(b2.dayanak,
            "KDV GUT I/C-2.1.1.2 (tevkif edilen KDV 2 No.lu beyanname ile beyan ve ödenir); 3065 s. KDV Kanunu m.41 "
            "(beyanname verme ve ödeme süresi)");
  EXPECT_EQ(b2.beyan->metin(), "0.00");
  EXPECT_EQ(b2.hesap->metin(), "1800.00");
  EXPECT_EQ(b2.fark->metin(), "-1800.00");
  ASSERT_EQ(yok.donem.ceza.size(), 2u);
  EXPECT_EQ(yok.donem.ceza[0].vergi.metin(), "1800.00");
  EXPECT_EQ(yok.donem.ceza[1].kalemler[3].tutar.metin(), "28000");  // class 0 counts as class 1
  EXPECT_EQ(yok.kontrol.eksik_dosyalar,
            (std::vector<std::string>{
                "KDV-2 (Mart 2025): tevkifatlı alış faturaları var (1.800,00 TL tevkifat) ama KDV-2 dosyası yok"}));

  // A company keeping its returns elsewhere is sent to its own folder.
  DonemSonucu d;
  d.donem = "2025-03";
  KontrolSonucu k;
  // Called directly because denetle does not pass on a folder name, the last argument here.
  kdv2_kontrolleri(d, alislar, 1, t(2025, 6, 30), k, onbellek, ipucu_klasoru("/belgeler/KDV2 PDF/", kKdv2Klasoru));
  EXPECT_NE(d.bulgular[0].aciklama.find("'KDV2 PDF' klasörüne"), std::string::npos);
  // The hint is the last part of the path, with a trailing slash ignored. When nothing is left, as
  // with an empty path or a bare slash, the default folder name is used.
  EXPECT_EQ(ipucu_klasoru("", kKdv2Klasoru), "4_KDV2_Beyanname_Tahakkuk");
  EXPECT_EQ(ipucu_klasoru("/", kKdv1Klasoru), "5_KDV1_Beyanname");
  EXPECT_EQ(ipucu_klasoru("firma/Beyannameler", kKdv1Klasoru), "Beyannameler");
}

TEST(Kdv2Kontrolleri, OkumaNotuVeSatirlarYalnizBeyan) {
  FaturaGorunumOnbellegi onbellek;
  Beyanname b = kdv2({satir("500.00", "7/10", "2.1.3.2.3", "70.00",
                            "Makine, teçhizat, demirbaş ve taşıtlara ait tadil, bakım ve onarım hizmetleri")},
                     OnayZamani{2025, 4, 30, 8, 0, 0});
  b.duzeltme_nedeni = "(belirtilmemiş)";
  Cikti s;
  s.donem.donem = "2025-03";
  s.donem.kdv2 = b;
  // This field feeds the last part of the file note: its single entry is what the text counts as
  // one earlier declaration set aside.
  s.donem.kdv2_tumu = {b};
  kdv2_kontrolleri(s.donem, {}, 3, t(2025, 6, 30), s.kontrol, onbellek);
  ASSERT_EQ(s.donem.bulgular.size(), 3u);
  EXPECT_EQ(s.donem.bulgular[0].aciklama,
            "kdv2_2025_03.pdf | onay 30.04.2025 08:00 | düzeltme: (belirtilmemiş) | 1 eski beyanname dikkate alınmadı");
  // The operation text is cut at 50 characters, not bytes.
  EXPECT_EQ(s.donem.bulgular[1].baslik,
            "KDV-2'de XML'i olmayan satır: Makine, teçhizat, demirbaş ve taşıtlara ait tadil, (7/10)");
  EXPECT_EQ(s.donem.bulgular[2].baslik, "KDV-2 süresinden 2 gün SONRA verilmiş");
  ASSERT_EQ(s.donem.ceza.size(), 1u);  // a late return gets its scenario even without withheld purchases
  EXPECT_EQ(s.donem.ceza[0].vergi.metin(), "70.00");

  // An approval time off the calendar or the clock counts as none.
  for (const OnayZamani& z : {OnayZamani{2025, 4, 31, 10, 0, 0}, OnayZamani{2025, 4, 20, 24, 0, 0},
                              OnayZamani{40000, 1, 1, 0, 0, 0}}) {
    // With such a time the note ends after the word onay, and neither the in-time nor the late
    // finding appears, since there is no date to hold against the due date.
    const Cikti bozuk = denetle(kdv2({}, z), {}, onbellek);
    ASSERT_EQ(bozuk.donem.bulgular.size(), 1u);
    EXPECT_EQ(bozuk.donem.bulgular[0].aciklama, "kdv2_2025_03.pdf | onay ");
    EXPECT_TRUE(bozuk.donem.ceza.empty());
  }
  // On the due date, at any hour, is in time.
  const Cikti sinirda = denetle(kdv2({}, OnayZamani{2025, 4, 28, 23, 59, 0}), {}, onbellek);
  EXPECT_EQ(basliklar(sinirda.donem), (std::vector<std::string>{kB3, kB11}));
}

TEST(Kdv2Kontrolleri, BirFaturaIkiKodlaIkiGrubaGirer) {
  FaturaGorunumOnbellegi onbellek;
  Fatura f = alis("KAR2025000000009", "601", "4/10", "120.00", onbellek);
  // The two subtotals, 80.00 + 40.00, add up to the invoice's 120.00, and that is the condition
  // for splitting it between codes.
  f.tevkifat_alt_toplamlari = {{"601", "4/10", o("80.00")}, {"624", "2/10", o("40.00")}};
  const Cikti yok = denetle(std::nullopt, {f}, onbellek);
  // One invoice, withheld under two codes: counted once, its shares in their own groups.
  EXPECT_EQ(yok.donem.bulgular[0].aciklama.rfind(
                "Bu dönemde XML'deki 1 tevkifatlı alış faturasında toplam 120,00 TL KDV tevkif edilmiş.", 0),
            0u);
  // Each share derives its own base: 80.00 ÷ (0.4 × 0.2) = 1000.00 and 40.00 ÷ (0.2 × 0.2) =
  // 1000.00, so both rows must agree.
  const Cikti s = denetle(kdv2({satir("1000.00", "4/10", "2.1.3.2.1", "80.00"),
                                satir("1000.00", "2/10", "2.1.3.2.11", "40.00", "Yük taşımacılığı")}),
                          {f}, onbellek);
  EXPECT_EQ(basliklar(s.donem),
            (std::vector<std::string>{kB3, "UYGUN 601 (4/10, KDV GUT 2.1.3.2.1): XML ile KDV-2 uyumlu",
                                      "UYGUN 624 (2/10, KDV GUT 2.1.3.2.11): XML ile KDV-2 uyumlu", kB11}));
  // Subtotals that do not add up to the total leave it whole under the first code.
  f.tevkifat_alt_toplamlari = {{"601", "4/10", o("80.00")}, {"624", "2/10", o("30.00")}};
  // Here 80.00 + 30.00 = 110.00 misses the total of 120.00, so no split is made. The whole 120.00
  // stays under 601 and derives 120.00 ÷ (0.4 × 0.2) = 1500.00.
  const Cikti butun = denetle(kdv2({satir("1500.00", "4/10", "2.1.3.2.1", "120.00")}), {f}, onbellek);
  EXPECT_EQ(basliklar(butun.donem),
            (std::vector<std::string>{kB3, "UYGUN 601 (4/10, KDV GUT 2.1.3.2.1): XML ile KDV-2 uyumlu", kB11}));
}
