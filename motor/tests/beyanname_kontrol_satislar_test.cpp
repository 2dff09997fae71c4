// Steps 4 to 8 of the KDV-1 checks on built declarations and invoice lists.
// Invoice views stand in the shared cache under made-up paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>

#include <string>
#include <vector>

#include "beyanname_kontrol_adimlari.hpp"
#include "utils.hpp"

using namespace motor;

namespace {

Ondalik o(const char* s) { return *Ondalik::oku(s); }

// The fields are filled by position, so their order matters to every call. The defaults give all
// sales the same day and the same buyer, which means a test about buyers or dates has to name
// them.
struct Satis {
  std::string no;
  const char* matrah;
  const char* kdv;
  // Decides which steps see the sale: a positive amount makes it a withheld sale for steps 4 and
  // 5, while zero or a negative amount leaves it to step 6.
  const char* tevkif;
  std::string tarih = "2025-03-10";
  std::string alici = "7310582946";
};

Fatura satis(const Satis& s) {
  Fatura f;
  // Tests store views under this same pattern, such as "/satis/T1.xml" for sale T1. A view under
  // another path would not be found for the sale.
  f.dosya_yolu = "/satis/" + s.no + ".xml";
  f.fatura_no = s.no;
  f.tarih_iso = s.tarih;
  // Both forms of the date are filled from one value, so they cannot disagree.
  f.tarih_gib = gib_tarihi(s.tarih);
  f.karsi_vkn = s.alici;
  f.matrah = o(s.matrah);
  f.toplam_kdv = o(s.kdv);
  f.tevkif_edilen_kdv = o(s.tevkif);
  f.satis_mi = true;
  return f;
}

// The tax of a row is the VAT left to the seller after withholding. On a base of 1000.00 at 20 %
// the VAT is 200.00, of which 7/10 or 140.00 is withheld, so an agreeing row declares 60.00.
TevkifatSatiri tevkifat_satiri(const char* matrah, const char* vergi) {
  TevkifatSatiri s;
  s.matrah = o(matrah);
  s.tevkifat_orani = "7/10";
  s.oran = 20;
  s.vergi = o(vergi);
  s.islem = "Bakım onarım";
  s.bolum = "2.1.3.2.3";
  return s;
}

// A line of the annex, which names single invoices; unlike the rows above, it carries the withheld
// part of the VAT. Its date is text with slashes and is quoted unchanged in the findings.
EkFaturaSatiri ek(const char* no, const char* matrah, const char* tevkifat, const char* tarih = "10/03/2025") {
  EkFaturaSatiri e;
  e.fatura_no = no;
  e.tarih = tarih;
  e.matrah = o(matrah);
  e.tevkifat = o(tevkifat);
  return e;
}

// Builds one VAT entry of an invoice view. All four values are texts, which lets a test pass
// amounts and rates that do not parse.
nlohmann::json vergi(const std::string& kod, const std::string& oran, const std::string& matrah,
                     const std::string& tutar) {
  return {{"kod", kod}, {"oran", oran}, {"matrah", matrah}, {"tutar", tutar}};
}

// One period of the KDV-1 checks; the findings after the file note.
struct Denetim {
  // Public, so each test fills in just the parts of the declaration its step reads; the rest keeps
  // its initial state.
  Beyanname kdv1;
  // The sales of the period under check. These are what the totals, the annex and the rates are
  // compared with.
  std::vector<Fatura> satislar;
  std::vector<Fatura> tum_satislar;  // the run's sales of every date
  // Paths of the return invoices, not invoices themselves: the first list holds those we issued,
  // the second those we received. Their VAT comes from the views stored under these paths.
  std::vector<std::string> satis_iade, alis_iade;
  // Lives as long as the fixture, so views read in one run are still there in the next. To change
  // an invoice between two runs, a test overwrites its entry.
  FaturaGorunumOnbellegi onbellek;

  Denetim() {
    kdv1.tur = "KDV1";
    kdv1.dosya_yolu = "kdv1.pdf";
    kdv1.yil = 2025;
    kdv1.ay = 3;
  }
  // Each call starts with new result objects, so it can be repeated after changing the declaration
  // without findings piling up. The first finding, the note on the file, is checked for existence
  // and then dropped.
  std::vector<Bulgu> calistir() {
    DonemSonucu d;
    d.donem = "2025-03";
    d.kdv1 = kdv1;
    KontrolSonucu s;
    // The search for an invoice issued again looks through this run-wide list, not through the
    // period's sales.
    s.satis_faturalari = tum_satislar;
    // The purchase, ledger and carry-over inputs are left empty, which keeps the findings to those
    // of the sales side.
    kdv1_kontrolleri({.donem_sonucu = d,
                      .satislar = satislar,
                      .satis_iade_kayitlari = satis_iade,
                      .alis_iade_kayitlari = alis_iade,
                      .alislar = {},
                      .defter = std::nullopt,
                      .mutabakat_sonucu = std::nullopt,
                      .onceki_donem_devreden = std::nullopt,
                      .fatura_onbellegi = onbellek,
                      .sonuc = s,
                      .iptal_alislar = {}});
    EXPECT_FALSE(d.bulgular.empty());
    return std::vector<Bulgu>(d.bulgular.begin() + 1, d.bulgular.end());
  }
  // The findings whose title begins with `bas`.
  std::vector<Bulgu> bulgular(const std::string& bas) {
    // Runs the whole check again on every call, so asking for two prefixes means two runs over the
    // same input.
    std::vector<Bulgu> v;
    for (Bulgu& b : calistir())
      if (b.baslik.rfind(bas, 0) == 0) v.push_back(std::move(b));
    return v;
  }
};

std::vector<std::string> basliklar(const std::vector<Bulgu>& v) {
  std::vector<std::string> r;
  for (const Bulgu& b : v) r.push_back(b.seviye + " " + b.baslik);
  return r;
}

}  // namespace

// ---- Step 4 ------------------------------------------------------------------

TEST(Kdv1KismiTevkifat, ToplamlarToleransla) {
  // The comparison covers two totals, the base and the VAT left after withholding, and both must
  // lie within the tolerance.
  const std::string uygun = "UYGUN Kısmi tevkifatlı satışlar XML ile uyumlu";
  const std::string hata = "HATA Kısmi tevkifatlı satışlar XML ile UYUŞMUYOR";
  {
    // Three invoices 0,15 below the rows in base and 0,05 in VAT: tolerance 0.16.
    Denetim d;
    d.satislar = {satis({"S1", "1000.00", "200.00", "140.00"}), satis({"S2", "2000.00", "400.00", "280.00"}),
                  satis({"S3", "3000.00", "600.00", "420.00"})};
    // The rows add up to 6000.15 in base and 360.05 in VAT. The invoices give 6000.00 and (200 -
    // 140) + (400 - 280) + (600 - 420) = 360.00. Both differences are within 0.16, although the
    // base is off by more than the 0.12 allowed without invoices.
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("4000.15", "240.05"), tevkifat_satiri("2000.00", "120.00")};
    d.kdv1.ek_fatura_satirlari = {ek("S1", "1000.00", "140.00"), ek("S2", "2000.00", "280.00"),
                                  ek("S3", "3000.00", "420.00")};
    const auto v = d.bulgular("Kısmi");
    ASSERT_EQ(basliklar(v), (std::vector<std::string>{uygun}));
    EXPECT_EQ(v[0].aciklama, "Matrah 6.000,15 TL, beyan edilen KDV 360,05 TL (3 fatura).");
    EXPECT_EQ(v[0].dayanak, "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)");
    // The three amounts of the finding are those of the base; the VAT appears in the text alone.
    EXPECT_EQ(v[0].beyan->metin(), "6000.15");
    EXPECT_EQ(v[0].hesap->metin(), "6000.00");
    EXPECT_EQ(v[0].fark->metin(), "0.15");
  }
  {
    // Rows without a withheld invoice: n 0, tolerance 0.12.
    Denetim d;
    // A row is enough to start the comparison even with no invoice on the other side, so the full
    // declared amounts become the difference.
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1000.00", "60.00")};
    const auto v = d.bulgular("Kısmi");
    ASSERT_EQ(basliklar(v), (std::vector<std::string>{hata}));
    EXPECT_EQ(v[0].aciklama,
              "Matrah: beyan 1.000,00 / XML 0,00 TL (fark +1.000,00). Beyan edilen KDV (tevkifat sonrası): beyan 60,00 "
              "/ XML 0,00 TL (fark +60,00). XML'de 0 tevkifatlı satış var.");
    EXPECT_EQ(v[0].dayanak,
              "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder); KDV K. m.10 "
              "(verginin doğuşu: fatura/teslim tarihi)");
  }
  {
    // The base agrees, the VAT is 10,00 more: the amounts still carry the base.
    Denetim d;
    d.satislar = {satis({"S1", "1000.00", "200.00", "140.00"})};
    // The base is off by 0.05 and passes, while 70.00 against 200.00 - 140.00 = 60.00 does not.
    // One failing total is enough for the error.
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1000.05", "70.00")};
    d.kdv1.ek_fatura_satirlari = {ek("S1", "1000.00", "140.00")};
    const auto v = d.bulgular("Kısmi");
    ASSERT_EQ(basliklar(v), (std::vector<std::string>{hata}));
    EXPECT_NE(v[0].aciklama.find("beyan 70,00 / XML 60,00 TL (fark +10,00)"), std::string::npos) << v[0].aciklama;
    EXPECT_EQ(v[0].fark->metin(), "0.05");
  }
  {
    // Withholding codes without withheld VAT are no withheld sales; nothing from steps 4 and 5.
    Denetim d;
    // A withheld amount of zero or below does not make a withheld sale, so with no rows and no
    // annex there is nothing to compare.
    d.satislar = {satis({"S1", "1000.00", "200.00", "0.00"}), satis({"S2", "1000.00", "200.00", "-1.00"})};
    EXPECT_TRUE(d.bulgular("Kısmi").empty());
    EXPECT_TRUE(d.bulgular("Satış faturası").empty());
  }
}

// ---- Step 5 ------------------------------------------------------------------

TEST(Kdv1TevkifatBildirimi, YerDegistirenVeFarkliSatirlar) {
  // Two invoices whose annex amounts fit each other crosswise give one joint warning instead of
  // two separate differences, because the totals are unaffected.
  Denetim d;
  d.satislar = {satis({"SAT2025000000001", "1000.00", "200.00", "200.00", "2025-03-03"}),
                satis({"SAT2025000000002", "2000.00", "400.00", "400.00", "2025-03-04"})};
  // The whole VAT of both sales is withheld, so nothing is left to declare and the row carries
  // 0.00. This keeps the totals finding an agreement, and the differences can come from the annex
  // alone.
  d.kdv1.tevkifat_satirlari = {tevkifat_satiri("3000.00", "0.00")};
  d.kdv1.ek_fatura_satirlari = {ek("SAT2025000000001", "2000.00", "400.00"), ek("SAT2025000000002", "1000.00", "200.00")};
  const auto v = d.calistir();
  // The run has already dropped the file note, so the first finding here is the comparison of
  // totals, and the rest belongs to the annex.
  std::vector<Bulgu> ek_bulgulari(v.begin() + 1, v.end());  // after the totals
  ASSERT_EQ(basliklar(ek_bulgulari),
            (std::vector<std::string>{"UYARI Beyan ekinde iki faturanın tutarları YER DEĞİŞTİRMİŞ: SAT2025000000001 ↔ "
                                      "SAT2025000000002"}));
  const Bulgu& b = ek_bulgulari[0];
  EXPECT_EQ(b.aciklama,
            "SAT2025000000001 (03.03.2025): XML matrah 1.000,00 TL / tevkifat 200,00 TL — beyan ekinde 2.000,00 TL / "
            "400,00 TL yazılmış.\nSAT2025000000002 (04.03.2025): XML matrah 2.000,00 TL / tevkifat 400,00 TL — beyan "
            "ekinde 1.000,00 TL / 200,00 TL yazılmış.\nDoğrulama: her bildirimin tutarı, diğer faturanın XML "
            "tutarıyla birebir aynı; iki satırın toplamı XML ile eşit (matrah 3.000,00 TL, tevkifat 600,00 TL). Bu "
            "nedenle ödenecek vergi/KDV toplamı ETKİLENMEZ; yalnızca ek (tevkifat bildirimi) satırlarında fatura "
            "numaraları yanlış eşleştirilmiş. Gerekirse düzeltme beyannamesiyle fatura numaraları/tutarlar doğru "
            "eşleştirilmelidir.");
  EXPECT_TRUE(b.dayanak.empty());
  // The amounts describe the first invoice of the pair: 2000.00 in the annex against 1000.00 on
  // the invoice.
  EXPECT_EQ(b.beyan->metin(), "2000.00");
  EXPECT_EQ(b.hesap->metin(), "1000.00");
  EXPECT_EQ(b.fark->metin(), "1000.00");

  // Three differing pairs, the first fitting both others crosswise: one swap, one differing row.
  Denetim uc;
  // A1 would fit B2 as well as C3. It is paired with the first fit, and an invoice already in a
  // swap is not used again, so C3 stays a plain difference of 1000.00 - 2000.00 = -1000.00.
  uc.satislar = {satis({"A1", "1000.00", "200.00", "200.00"}), satis({"B2", "2000.00", "400.00", "400.00"}),
                 satis({"C3", "2000.00", "400.00", "400.00"})};
  uc.kdv1.tevkifat_satirlari = {tevkifat_satiri("5000.00", "0.00")};
  uc.kdv1.ek_fatura_satirlari = {ek("A1", "2000.00", "400.00"), ek("B2", "1000.00", "200.00"),
                                 ek("C3", "1000.00", "200.00")};
  const auto w = uc.calistir();
  EXPECT_EQ(basliklar(std::vector<Bulgu>(w.begin() + 1, w.end())),
            (std::vector<std::string>{"UYARI Beyan ekinde iki faturanın tutarları YER DEĞİŞTİRMİŞ: A1 ↔ B2",
                                      "UYARI Satış faturası tutarı beyan ekiyle farklı: C3"}));
  const Bulgu& f = w.back();
  EXPECT_EQ(f.aciklama, "Bildirim: matrah 1.000,00 / tevkifat 200,00 TL — XML: matrah 2.000,00 / tevkifat 400,00 TL.");
  EXPECT_EQ(f.fark->metin(), "-1000.00");
}

// An invoice missing from the annex is an error, unless another sale suggests that it was
// cancelled and issued again; then it is a warning that names the other sale.
TEST(Kdv1TevkifatBildirimi, EksikFaturaVeYenidenKesim) {
  struct Durum {
    const char* diger_tarih;
    const char* diger_matrah;
    const char* alici;
    bool yeniden;
  };
  // The conditions must hold together: the same buyer, at most 10 days apart in either direction
  // and a base within 2 %. Both limits are inclusive: 9800.00 is 200.00 or exactly 2 % off and
  // counts, while 10250.00 is 2.5 % off and does not.
  const Durum durumlar[] = {
      {"2025-03-19", "10150.00", "7310582946", true},   // 9 days later, 1.5 %
      {"2025-03-01", "9800.00", "7310582946", true},    // 9 days earlier, exactly 2 %
      {"2025-03-20", "10000.00", "7310582946", true},   // 10 days: still
      {"2025-03-19", "10250.00", "7310582946", false},  // 2.5 %
      {"2025-03-21", "10150.00", "7310582946", false},  // 11 days
      {"2025-03-19", "10150.00", "2947150368", false},  // another buyer
  };
  for (const auto& c : durumlar) {
    Denetim d;
    d.satislar = {satis({"SAT2025000000010", "10000.00", "2000.00", "1400.00", "2025-03-10"})};
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("10000.00", "600.00")};
    // The annex must hold some line, or the step would report it as unread instead of comparing
    // invoices. The number matches no sale, so it adds the second finding checked below.
    d.kdv1.ek_fatura_satirlari = {ek("SAT2025000000099", "500.00", "70.00", "12/03/2025")};
    // This sale carries no withheld VAT and is put into the run-wide list alone, so it can serve
    // as a replacement without being reported as missing itself.
    const Fatura diger = satis({"SAT2025000000011", c.diger_matrah, "0.00", "0.00", c.diger_tarih, c.alici});
    d.tum_satislar = {d.satislar[0], diger};
    const auto v = d.calistir();
    std::vector<Bulgu> ek_bulgulari(v.begin() + 1, v.end());
    ASSERT_EQ(ek_bulgulari.size(), 2u) << c.diger_tarih;
    const Bulgu& b = ek_bulgulari[0];
    // Both outcomes start with this sentence: the error consists of it alone, and the warning
    // continues with the suspected replacement.
    const std::string taban = "10.03.2025 tarihli, matrah 10.000,00 TL, tevkifat 1.400,00 TL fatura KDV-1 ekindeki "
                              "tevkifat bildiriminde bulunamadı.";
    if (c.yeniden) {
      EXPECT_EQ(b.seviye, "UYARI");
      EXPECT_EQ(b.baslik, "Satış faturası beyan ekinde YOK: SAT2025000000010 (olası iptal/yeniden kesim)");
      // The text goes on after this part, so its beginning is compared here and its closing advice
      // is looked up separately.
      EXPECT_EQ(b.aciklama.rfind(taban + " OLASI İPTAL / YENİDEN KESİM: aynı alıcıya " + gib_tarihi(c.diger_tarih) +
                                     " tarihli SAT2025000000011 (matrah " + tl_metni(o(c.diger_matrah)) +
                                     " TL) kesilmiş; bu fatura onun yerine iptal edilmiş olabilir.",
                                 0),
                0u)
          << b.aciklama;
      EXPECT_NE(b.aciklama.find("(kurumdan yazılı teyit alın)."), std::string::npos);
    } else {
      EXPECT_EQ(b.seviye, "HATA") << c.diger_tarih << " " << c.diger_matrah;
      EXPECT_EQ(b.baslik, "Satış faturası beyan ekinde YOK: SAT2025000000010");
      EXPECT_EQ(b.aciklama, taban);
    }
    EXPECT_EQ(b.dayanak, "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)");
    EXPECT_EQ(b.beyan->metin(), "0.00");
    EXPECT_EQ(b.hesap->metin(), "10000.00");
    // The missing invoice shows 0.00 as declared and its base as computed, but the difference is
    // left empty.
    EXPECT_FALSE(b.fark);
    const Bulgu& yok = ek_bulgulari[1];
    EXPECT_EQ(yok.baslik, "Beyan ekindeki fatura XML'de yok: SAT2025000000099");
    EXPECT_EQ(yok.aciklama,
              "12/03/2025 tarihli, matrah 500,00 TL fatura satış XML klasöründe (bu dönemde tevkifatlı olarak) "
              "bulunamadı; XML eksik veya fatura tarihi farklı olabilir.");
    EXPECT_EQ(yok.beyan->metin(), "500.00");
    // An annex line without an invoice has no computed side, so just the declared base is given.
    EXPECT_FALSE(yok.hesap || yok.fark);
  }
  // A base of zero never finds an invoice issued again.
  Denetim sifir;
  // The withheld 0.01 makes this a withheld sale despite its base of zero. The other sale has the
  // same buyer, day and base, yet the result stays an error.
  sifir.satislar = {satis({"S0", "0.00", "0.00", "0.01"})};
  sifir.tum_satislar = {sifir.satislar[0], satis({"S9", "0.00", "0.00", "0.00"})};
  EXPECT_EQ(sifir.bulgular("Satış faturası beyan ekinde YOK")[0].seviye, "HATA");
}

TEST(Kdv1TevkifatBildirimi, AnahtarlarVeOkunamayanEk) {
  {
    // "SAT2025-000000001" in the annex is the same number; of two invoices with one key the later counts.
    Denetim d;
    // Letter case and the dash do not count when numbers are compared, so these two sales share
    // one key with the annex line. The later one, 1000.00 and 140.00, agrees with the annex; the
    // earlier one, 999.00 and 100.00, would not.
    d.satislar = {satis({"sat2025000000001", "999.00", "200.00", "100.00"}),
                  satis({"SAT2025000000001", "1000.00", "200.00", "140.00"})};
    // The totals still count both invoices despite the shared key: 999.00 + 1000.00 = 1999.00 in
    // base, and 100.00 + 60.00 = 160.00 in VAT.
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1999.00", "160.00")};
    d.kdv1.ek_fatura_satirlari = {ek("SAT2025-000000001", "1000.00", "140.00")};
    EXPECT_EQ(d.calistir().size(), 1u);  // only the totals
  }
  {
    // Rows but no annex read: one warning, no invoice compared.
    Denetim d;
    d.satislar = {satis({"S1", "1000.00", "200.00", "140.00"})};
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1000.00", "60.00")};
    const auto v = d.calistir();
    // Rows without annex lines are taken as an annex that could not be read. Reporting each
    // invoice as missing would be misleading here, so one warning replaces them.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].seviye, "UYARI");
    EXPECT_EQ(v[1].baslik, "Tevkifat bildirimi (ek) satırları okunamadı");
    EXPECT_EQ(v[1].aciklama, "Fatura bazında karşılaştırma yapılamadı; yalnızca toplamlar karşılaştırıldı.");
    EXPECT_FALSE(v[1].beyan);
  }
  {
    // No rows and no annex, withheld invoices: each one missing from the annex.
    Denetim d;
    d.satislar = {satis({"S1", "1000.00", "200.00", "140.00"}), satis({"S2", "500.00", "100.00", "70.00"})};
    // With no rows either, the empty annex is taken at its word: the totals disagree and each
    // withheld sale is named, in the order of the invoices.
    EXPECT_EQ(basliklar(d.calistir()), (std::vector<std::string>{"HATA Kısmi tevkifatlı satışlar XML ile UYUŞMUYOR",
                                                                 "HATA Satış faturası beyan ekinde YOK: S1",
                                                                 "HATA Satış faturası beyan ekinde YOK: S2"}));
  }
  {
    // An annex row of an invoice without withheld VAT has no withheld invoice to meet.
    Denetim d;
    d.satislar = {satis({"S1", "1000.00", "200.00", "0.00"})};
    d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1000.00", "60.00")};
    d.kdv1.ek_fatura_satirlari = {ek("S1", "1000.00", "140.00")};
    // The invoice does exist, but the annex is compared with withheld sales, so its line is
    // reported as having no invoice.
    EXPECT_EQ(d.bulgular("Beyan ekindeki").size(), 1u);
  }
}

// ---- Step 6 ------------------------------------------------------------------

TEST(Kdv1TevkifatsizSatislar, OranlaraGore) {
  Denetim d;
  // The amounts on the invoices are zero because this step takes base and VAT from the views. T3
  // has a negative withheld amount and still counts as a sale without withholding.
  d.satislar = {satis({"T1", "0", "0", "0.00"}), satis({"T2", "0", "0", "0.00"}), satis({"T3", "0", "0", "-5.00"})};
  // Entries under 0015 are counted and the one under 0003 is not; its 9999.00 would otherwise
  // break the agreement at 20 %.
  d.onbellek["/satis/T1.xml"] = {{"vergiler",
                                  {vergi("0015", "20", "1000.00", "200.00"), vergi("0015", "10", "500.00", "50.00"),
                                   vergi("0003", "20", "9999.00", "9999.00")}}};
  // Rates are brought to whole numbers: "20.00" joins 20 and "8.5" falls under 8. An empty rate
  // counts as 0 instead of being dropped.
  d.onbellek["/satis/T2.xml"] = {{"vergiler",
                                  {vergi("0015", "20.00", "500.00", "100.00"), vergi("0015", "8.5", "100.00", "8.50"),
                                   vergi("0015", "", "100.00", "1.00")}}};
  // The unreadable rate also goes to 0, giving 100.00 + 10.00 = 110.00 in base that no row
  // declares, hence the error at 0 %. The entry at 1 % has no readable amount and adds nothing.
  d.onbellek["/satis/T3.xml"] = {{"vergiler", {vergi("0015", "yüzde", "10.00", "1.00"), vergi("0015", "1", " ", "x")}}};
  // Rate 20 stands twice with different amounts. The invoices add up to 1000.00 + 500.00 = 1500.00
  // and 200.00 + 100.00 = 300.00, so agreement is reached if the second row replaces the first.
  d.kdv1.oran_satirlari = {OranSatiri{o("1000.00"), 20, o("100.00")}, OranSatiri{o("1500.00"), 20, o("300.00")},
                           OranSatiri{o("100.00"), 8, o("8.50")}, OranSatiri{o("0.00"), 18, o("0.00")},
                           OranSatiri{o("0.00"), 1, o("0.00")}};
  const auto v = d.bulgular("Tevkifatsız");
  // Ascending rates; 18 declared empty and absent from the invoices is skipped, and so is 1
  // whose only line added nothing.
  ASSERT_EQ(basliklar(v), (std::vector<std::string>{"HATA Tevkifatsız satışlar %0: XML ile UYUŞMUYOR",
                                                    "UYGUN Tevkifatsız satışlar %8: XML ile uyumlu",
                                                    "HATA Tevkifatsız satışlar %10: XML ile UYUŞMUYOR",
                                                    "UYGUN Tevkifatsız satışlar %20: XML ile uyumlu"}));
  EXPECT_EQ(v[2].aciklama,
            "Matrah: beyan 0,00 / XML 500,00 TL; KDV: beyan 0,00 / XML 50,00 TL (fark -50,00). Dönemde 3 tevkifatsız "
            "satış XML'i var.");
  EXPECT_EQ(v[2].dayanak, "3065 s. KDV Kanunu m.1, m.10, m.20-27 (matrah ve doğuş)");
  // Unlike in step 4, the three amounts of the finding are the VAT and not the base.
  EXPECT_EQ(v[2].beyan->metin(), "0.00");
  EXPECT_EQ(v[2].hesap->metin(), "50.00");
  EXPECT_EQ(v[2].fark->metin(), "-50.00");
  // The later row of rate 20 stands; 20 and 20.00 add to one rate.
  EXPECT_EQ(v[3].aciklama, "Matrah 1.500,00 TL, KDV 300,00 TL.");
  EXPECT_EQ(v[3].dayanak, "3065 s. KDV Kanunu m.29/1 ");
  // The reference ends with a space, which is easy to lose in an edit. The length of 26 pins it
  // down apart from the comparison above.
  EXPECT_EQ(v[3].dayanak.size(), 26u);

  // VAT off by 1,00 over three invoices (tolerance 0.16).
  Denetim fark;
  fark.satislar = {satis({"T1", "0", "0", "0.00"}), satis({"T2", "0", "0", "0.00"}), satis({"T3", "0", "0", "0.00"})};
  fark.onbellek["/satis/T1.xml"] = {{"vergiler", {vergi("0015", "20", "3000.00", "600.00")}}};
  // The base is off by 0.10 and within the tolerance, so the error comes from the VAT alone.
  fark.kdv1.oran_satirlari = {OranSatiri{o("3000.10"), 20, o("601.00")}};
  const auto w = fark.bulgular("Tevkifatsız");
  ASSERT_EQ(basliklar(w), (std::vector<std::string>{"HATA Tevkifatsız satışlar %20: XML ile UYUŞMUYOR"}));
  EXPECT_NE(w[0].aciklama.find("(fark +1,00)"), std::string::npos);
  // No invoice and no row: nothing.
  Denetim bos;
  EXPECT_TRUE(bos.bulgular("Tevkifatsız").empty());

  // A sale in euros: its view shows euros, the check counts TL at its rate.
  Denetim doviz;
  doviz.satislar = {satis({"E1", "0", "0", "0.00"})};
  // The view's amounts are multiplied by this rate before they are compared: 305.35 × 47.039 =
  // 14363.36 and 61.07 × 47.039 = 2872.67 after rounding.
  doviz.satislar[0].doviz_kuru = o("47.039");
  doviz.onbellek["/satis/E1.xml"] = {{"vergiler", {vergi("0015", "20", "305.35", "61.07")}}};
  doviz.kdv1.oran_satirlari = {OranSatiri{o("14363.36"), 20, o("2872.67")}};
  EXPECT_EQ(basliklar(doviz.bulgular("Tevkifatsız")),
            (std::vector<std::string>{"UYGUN Tevkifatsız satışlar %20: XML ile uyumlu"}));
}

// ---- Step 7 ------------------------------------------------------------------

TEST(Kdv1HesaplananKdv, SatirlarVeToplamSatiri) {
  struct Durum {
    std::vector<const char*> oran_vergileri;
    std::vector<const char*> tevkifat_vergileri;
    std::vector<const char*> iadeler;
    // When ikinci is present it is compared with the rows, otherwise toplam is. All three together
    // are needed for the second check, in which toplam must equal ikinci plus ucuncu.
    std::optional<const char*> toplam, ikinci, ucuncu;
    std::vector<std::string> basliklar;
  };
  const std::string uygun = "UYGUN Hesaplanan KDV, satırların toplamıyla tutarlı";
  const std::string farkli = "UYARI Hesaplanan KDV satır toplamıyla farklı";
  const std::string toplam = "UYARI Toplam KDV = hesaplanan + ilave değil";
  // The sum runs over the rate rows, the withholding rows and the return rows, as in 1000.00 +
  // 540.00 + 60.00 = 1600.00. A difference of 0.12 passes and 0.13 does not. In the sixth case the
  // rows agree with 1000.00, yet 1000.00 + 150.00 misses 1200.00, so an agreement and a warning
  // stand together. Without a total there is nothing to check.
  const Durum durumlar[] = {
      {{"1000.00", "540.00"}, {"60.00"}, {}, "1600.00", "1600.10", "0.00", {uygun}},
      {{"1000.00"}, {}, {}, "1000.12", std::nullopt, std::nullopt, {uygun}},
      {{"1000.00"}, {}, {}, "1000.13", std::nullopt, std::nullopt, {farkli}},
      {{"1000.00"}, {}, {"200.00"}, "1200.00", std::nullopt, std::nullopt, {uygun}},
      {{"1000.00"}, {}, {}, std::nullopt, std::nullopt, std::nullopt, {}},
      {{"1000.00"}, {}, {}, "1200.00", "1000.00", "150.00", {uygun, toplam}},
      {{"1000.00"}, {}, {}, "1150.12", "1000.00", "150.00", {uygun}},
  };
  for (const auto& c : durumlar) {
    Denetim d;
    for (const char* v : c.oran_vergileri) d.kdv1.oran_satirlari.push_back(OranSatiri{o("0"), 20, o(v)});
    for (const char* v : c.tevkifat_vergileri) d.kdv1.tevkifat_satirlari.push_back(tevkifat_satiri("0", v));
    // A return row is a pair whose first value enters the sum. The second is set to 999.00 so that
    // using it by mistake would break the cases.
    for (const char* v : c.iadeler) d.kdv1.iade_satirlari.emplace_back(o(v), o("999.00"));
    if (c.toplam) d.kdv1.toplam_kdv = o(*c.toplam);
    if (c.ikinci) d.kdv1.toplam_kdv_ikinci = o(*c.ikinci);
    if (c.ucuncu) d.kdv1.toplam_kdv_ucuncu = o(*c.ucuncu);
    const auto v = d.bulgular("Hesaplanan KDV");
    auto b = d.bulgular("Toplam KDV");
    // The two kinds of finding are fetched by separate runs and joined, the row check before the
    // total check, to match the order in the table.
    std::vector<Bulgu> hepsi = v;
    hepsi.insert(hepsi.end(), b.begin(), b.end());
    EXPECT_EQ(basliklar(hepsi), c.basliklar) << (c.toplam ? *c.toplam : "-");
  }

  Denetim d;
  d.kdv1.oran_satirlari = {OranSatiri{o("0"), 20, o("1000.00")}};
  d.kdv1.toplam_kdv = o("1000.13");
  const Bulgu a = d.bulgular("Hesaplanan KDV")[0];
  EXPECT_EQ(a.aciklama, "Beyanname 1.000,13 TL, satırlar toplamı 1.000,00 TL (fark +0,13).");
  EXPECT_EQ(a.beyan->metin(), "1000.13");
  EXPECT_EQ(a.hesap->metin(), "1000.00");
  EXPECT_EQ(a.fark->metin(), "0.13");
  EXPECT_TRUE(a.dayanak.empty());
  d.kdv1.toplam_kdv = o("995.00");
  // The sign is written out in both directions, as +0,13 above and -5,00 here.
  EXPECT_NE(d.bulgular("Hesaplanan KDV")[0].aciklama.find("(fark -5,00)"), std::string::npos);
  d.kdv1.toplam_kdv = o("1200.00");
  d.kdv1.toplam_kdv_ikinci = o("1000.00");
  d.kdv1.toplam_kdv_ucuncu = o("150.00");
  const Bulgu b = d.bulgular("Toplam KDV")[0];
  EXPECT_EQ(b.aciklama, "1.000,00 + 150,00 ≠ 1.200,00 TL.");
  EXPECT_EQ(b.beyan->metin(), "1200.00");
  EXPECT_EQ(b.hesap->metin(), "1150.00");
  // The total check gives both amounts, 1200.00 and 1000.00 + 150.00 = 1150.00, but leaves the
  // difference empty.
  EXPECT_FALSE(b.fark);
  const Bulgu hesaplanan = d.bulgular("Hesaplanan KDV")[0];
  EXPECT_EQ(hesaplanan.aciklama, "1.000,00 TL.");
  // An agreement in this step states the amount in its text and leaves the amount fields empty,
  // unlike the agreement in step 4.
  EXPECT_FALSE(hesaplanan.beyan);
}

// ---- Step 8 ------------------------------------------------------------------

TEST(Kdv1Iadeler, AlisIadesiIlavesi) {
  // Compares the VAT added back in the declaration with the VAT of the return invoices we issued.
  // The declared side comes from ucuncu, or from the return rows when that field is absent.
  struct Durum {
    std::optional<const char*> ucuncu;
    std::vector<const char*> iade_satirlari;
    std::vector<const char*> faturalar;  // VAT of each return invoice we issued
    const char* seviye;                  // nullptr: no finding
    const char* fark;
  };
  // A difference of 1.00 still agrees and 1.01 does not. A declared 0.00 with an invoice of 30.00
  // is reported as -30.00. When there are no invoice amounts and the declared side is absent, zero
  // or negative, no finding is made.
  const Durum durumlar[] = {
      {"100.00", {}, {"99.00"}, "UYGUN", "1.00"},
      {"100.00", {}, {"98.99"}, "UYARI", "1.01"},
      {std::nullopt, {"60.00"}, {"30.00", "30.00"}, "UYGUN", "0.00"},
      {"0.00", {}, {"30.00"}, "UYARI", "-30.00"},
      {std::nullopt, {}, {}, nullptr, nullptr},
      {"-5.00", {}, {}, nullptr, nullptr},
      {"0.00", {"0.00"}, {"0.00"}, nullptr, nullptr},
  };
  for (const auto& c : durumlar) {
    Denetim d;
    if (c.ucuncu) d.kdv1.toplam_kdv_ucuncu = o(*c.ucuncu);
    for (const char* v : c.iade_satirlari) d.kdv1.iade_satirlari.emplace_back(o(v), o("300.00"));
    int i = 0;
    for (const char* v : c.faturalar) {
      const std::string yol = "/satis/IADE" + std::to_string(++i) + ".xml";
      d.satis_iade.push_back(yol);
      // The 7.00 under another tax code must not be added; with it the first case would compare
      // 100.00 with 106.00 and fail.
      d.onbellek[yol] = {{"vergiler", {vergi("0015", "20", "0", v), vergi("0003", "20", "0", "7.00")}}};
    }
    const auto v = d.bulgular("Alış iadesi");
    // A null level marks the cases without a finding, and its difference is null as well, so the
    // loop must go on before either is used.
    if (!c.seviye) {
      EXPECT_TRUE(v.empty()) << (c.ucuncu ? *c.ucuncu : "-");
      continue;
    }
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].seviye, c.seviye);
    EXPECT_EQ(v[0].fark->metin(), c.fark);
  }
  Denetim d;
  d.kdv1.toplam_kdv_ucuncu = o("100.00");
  d.satis_iade = {"/satis/IADE1.xml"};
  d.onbellek["/satis/IADE1.xml"] = {{"vergiler", {vergi("0015", "20", "495.00", "99.00")}}};
  const Bulgu u = d.bulgular("Alış iadesi")[0];
  EXPECT_EQ(u.baslik, "Alış iadesi: 'indirim konusu yapılan KDV'nin ilavesi' iade faturalarıyla uyumlu");
  EXPECT_EQ(u.aciklama, "100,00 TL (XML: 1 iade faturası, 99,00 TL).");
  EXPECT_EQ(u.dayanak,
            "3065 s. KDV Kanunu m.35 (iade/matrah değişikliği) ve m.29/4 (daha önce indirilen KDV'nin ilavesi)");
  EXPECT_EQ(u.beyan->metin(), "100.00");
  EXPECT_EQ(u.hesap->metin(), "99.00");
  // Replaces the stored view, and the next run takes the new VAT from the cache. One cent less
  // moves the difference from 1.00 to 1.01 and turns the agreement into a warning.
  d.onbellek["/satis/IADE1.xml"] = {{"vergiler", {vergi("0015", "20", "495.00", "98.99")}}};
  const Bulgu f = d.bulgular("Alış iadesi")[0];
  EXPECT_EQ(f.baslik, "Alış iadesi: ilave edilen KDV iade faturalarıyla farklı");
  EXPECT_EQ(f.aciklama,
            "Beyanname ilavesi 100,00 TL, XML'de bizim düzenlediğimiz 1 iade faturasının KDV'si 98,99 TL (fark +1,01).");
  EXPECT_EQ(f.dayanak, "3065 s. KDV Kanunu m.35 ve m.29/4");
}

TEST(Kdv1Iadeler, SatistanIade) {
  // The mirror case: return invoices we received, compared with the return VAT in the declaration.
  // Absent on both sides gives no finding, but a declared 0.00 does give an agreement.
  struct Durum {
    std::optional<const char*> beyan;
    std::vector<const char*> faturalar;  // VAT of each return invoice we received
    std::string baslik;                  // empty: no finding
    std::string aciklama;
  };
  const std::string uygun = "UYGUN Satıştan iade KDV'si XML ile uyumlu";
  const std::string eki = " İade faturasını/dayanağını (müşteri iade faturası veya gider pusulası) alış klasörüne "
                          "ekleyin veya kaydı kontrol edin.";
  // The tolerance is 1.00 again, so 51.00 against 50.00 passes and 51.01 does not. An undeclared
  // 0.80 also passes, and the text then shows the declared 0,00. A declared amount with no invoice
  // at all gets a title of its own, because the document is missing rather than different.
  const Durum durumlar[] = {
      {std::nullopt, {}, "", ""},
      {std::nullopt, {"20.00", "30.00"}, "UYARI Satıştan iade KDV'si XML ile farklı",
       "Beyanname 0,00 TL, alış klasöründeki iade faturaları 50,00 TL (2 fatura)." + eki},
      {"40.00", {}, "UYARI Satıştan iade KDV'si için XML dayanağı bulunamadı",
       "Beyanname 40,00 TL, alış klasöründeki iade faturaları 0,00 TL (0 fatura)." + eki},
      {"0.00", {}, uygun, "0,00 TL."},
      {std::nullopt, {"0.80"}, uygun, "0,00 TL."},
      {"51.00", {"50.00"}, uygun, "51,00 TL."},
      {"51.01", {"50.00"}, "UYARI Satıştan iade KDV'si XML ile farklı",
       "Beyanname 51,01 TL, alış klasöründeki iade faturaları 50,00 TL (1 fatura)." + eki},
  };
  for (const auto& c : durumlar) {
    Denetim d;
    if (c.beyan) d.kdv1.satis_iade_kdv = o(*c.beyan);
    int i = 0;
    for (const char* v : c.faturalar) {
      const std::string yol = "/alis/IADE" + std::to_string(++i) + ".xml";
      d.alis_iade.push_back(yol);
      d.onbellek[yol] = {{"vergiler", {vergi("0015", "20", "0", v)}}};
    }
    const auto v = d.bulgular("Satıştan iade");
    if (c.baslik.empty()) {
      EXPECT_TRUE(v.empty());
      continue;
    }
    ASSERT_EQ(basliklar(v), (std::vector<std::string>{c.baslik})) << c.aciklama;
    EXPECT_EQ(v[0].aciklama, c.aciklama);
    // An agreement carries neither a difference nor a legal reference here; a warning carries
    // both.
    if (v[0].seviye == "UYGUN") {
      EXPECT_FALSE(v[0].fark);
      EXPECT_TRUE(v[0].dayanak.empty());
    } else {
      EXPECT_TRUE(v[0].fark);
      EXPECT_EQ(v[0].dayanak, "3065 s. KDV Kanunu m.35 (matrah değişikliği / iade)");
    }
  }
}

TEST(Kdv1SatisAdimlari, SiraVeOnbellek) {
  // Steps 4 to 8 in order, every view read through the cache once.
  Denetim d;
  // The two sales take different paths: S1 is withheld and compared through its own amounts and
  // the annex, T1 through its view in the cache.
  d.satislar = {satis({"S1", "1000.00", "200.00", "140.00"}), satis({"T1", "0", "0", "0.00"})};
  d.onbellek["/satis/T1.xml"] = {{"vergiler", {vergi("0015", "20", "500.00", "100.00")}}};
  d.kdv1.tevkifat_satirlari = {tevkifat_satiri("1000.00", "60.00")};
  d.kdv1.ek_fatura_satirlari = {ek("S1", "1000.00", "140.00")};
  d.kdv1.oran_satirlari = {OranSatiri{o("500.00"), 20, o("100.00")}};
  // The total equals 60.00 from the withholding row plus 100.00 from the rate row, so step 7
  // agrees as well.
  d.kdv1.toplam_kdv = o("160.00");
  d.kdv1.satis_iade_kdv = o("0.00");
  // This file does not exist. Its view supplies no VAT, and with 0.00 declared the step on
  // purchase returns stays silent.
  d.satis_iade = {"/yok/iade.xml"};
  d.kdv1.toplam_kdv_ucuncu = o("0.00");
  // Step 5 adds no line, because the annex agrees with the one withheld sale and agreement there
  // is not reported.
  EXPECT_EQ(basliklar(d.calistir()),
            (std::vector<std::string>{"UYGUN Kısmi tevkifatlı satışlar XML ile uyumlu",
                                      "UYGUN Tevkifatsız satışlar %20: XML ile uyumlu",
                                      "UYGUN Hesaplanan KDV, satırların toplamıyla tutarlı",
                                      "UYGUN Satıştan iade KDV'si XML ile uyumlu"}));
  // The withheld sale needed no view; the unreadable return file is kept as an error view.
  EXPECT_EQ(d.onbellek.size(), 2u);
  EXPECT_TRUE(d.onbellek.count("/yok/iade.xml"));
}

// ---- The same cases through the developer tool, on variants of the test year ----

namespace {

namespace fs = std::filesystem;

// The test data folder comes from a macro that the build has to define.
const fs::path kTestFirmasi = fs::path(ORVANTA_TEST_VERI) / "kontrol_firma";

// Resolves the running test program through /proc, which ties this to Linux, and expects the tool
// in the same folder. If the link cannot be read, no exception is thrown and the result is a bare
// relative name.
fs::path arac_yolu() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "motor_arac";
}

std::string dosya(const fs::path& yol) {
  // Read in binary mode so the bytes arrive unchanged. A file that cannot be opened gives an empty
  // string.
  std::ifstream f(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The test company with the variant's files laid over it, checked by the tool;
// the findings of the KDV-1 of `donem`.
std::vector<nlohmann::json> varyant_bulgulari(const std::string& varyant, const std::string& donem) {
  const std::string sablon = (fs::temp_directory_path() / "orvanta-kontrol-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a writable copy of the
  // template.
  std::string ad = sablon;
  const fs::path kok = ::mkdtemp(ad.data());
  // The folder of variants is left out of the copy, so the tool sees a plain company folder.
  for (const auto& e : fs::directory_iterator(kTestFirmasi))
    if (e.path().filename() != "varyantlar") fs::copy(e.path(), kok / e.path().filename(), fs::copy_options::recursive);
  // The variant is laid over the copy after the base files. Overwriting has to be allowed, since a
  // variant may replace files the company already has and the copy would otherwise fail on them.
  fs::copy(kTestFirmasi / "varyantlar" / varyant, kok,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The calculation date is fixed, so results that depend on it do not change with the day of the
  // run. The paths are put in single quotes for the shell, and messages on the error stream are
  // dropped.
  const std::string komut = "'" + arac_yolu().string() + "' beyanname-kontrol '" + (kok / "firma.json").string() +
                            "' 2025 --hesap-tarihi 2025-06-30 >'" + (kok / "sonuc.json").string() + "' 2>/dev/null";
  const int kod = std::system(komut.c_str());
  std::vector<nlohmann::json> v;
  // The result is parsed just when the tool succeeded. Otherwise the list stays empty and the
  // failure is reported below, after the temporary folder is gone.
  if (kod == 0) {
    const nlohmann::json j = nlohmann::json::parse(dosya(kok / "sonuc.json"));
    for (const auto& d : j["donemler"])
      if (d["donem"] == donem)
        for (const auto& b : d["bulgular"])
          if (b["beyanname"] == "KDV1") v.push_back(b);
  }
  fs::remove_all(kok);
  EXPECT_EQ(kod, 0) << varyant;
  return v;
}

// Returns the first finding whose title begins with the text, or null. The pointer leads into the
// given list, so it holds as long as that list is not changed.
const nlohmann::json* bul(const std::vector<nlohmann::json>& v, const std::string& baslik_basi) {
  for (const auto& b : v)
    if (b["baslik"].get<std::string>().rfind(baslik_basi, 0) == 0) return &b;
  return nullptr;
}

}  // namespace

TEST(Kdv1SatisAdimlari, AracTestYilininVaryantlarinda) {
  // The tool is a separate program; without it beside the tests this case is skipped instead of
  // failing.
  if (!fs::exists(arac_yolu())) GTEST_SKIP() << "motor_arac yok";
  struct Durum {
    const char* varyant;
    const char* donem;
    // The beginning of a title is enough. For yeniden_kesim the whole title with its suffix is
    // given, because the level alone would not show that the suspected replacement was named.
    const char* baslik;
    const char* seviye;
    std::string aciklama;  // empty: not compared
  };
  const Durum durumlar[] = {
      {"kismi_uc_fatura", "2025-01", "Kısmi tevkifatlı satışlar", "UYGUN",
       "Matrah 10.000,15 TL, beyan edilen KDV 600,05 TL (3 fatura)."},
      {"kismi_faturasiz", "2025-05", "Kısmi tevkifatlı satışlar", "HATA", ""},
      {"kismi_faturasiz", "2025-05", "Tevkifat bildirimi (ek)", "UYARI", ""},
      {"takas", "2025-01", "Beyan ekinde iki faturanın", "UYARI", ""},
      {"yeniden_kesim", "2025-01", "Satış faturası beyan ekinde YOK: SAT2025000000002 (olası iptal/yeniden kesim)",
       "UYARI", ""},
      {"yeniden_kesim_degil", "2025-01", "Satış faturası beyan ekinde YOK: SAT2025000000002", "HATA",
       "20.01.2025 tarihli, matrah 5.000,00 TL, tevkifat 700,00 TL fatura KDV-1 ekindeki tevkifat bildiriminde "
       "bulunamadı."},
      {"oran_eksik", "2025-01", "Tevkifatsız satışlar %10", "HATA",
       "Matrah: beyan 0,00 / XML 500,00 TL; KDV: beyan 0,00 / XML 50,00 TL (fark -50,00). Dönemde 2 tevkifatsız "
       "satış XML'i var."},
      {"oran_eksik", "2025-01", "Tevkifatsız satışlar %20", "UYGUN", "Matrah 10.000,00 TL, KDV 2.000,00 TL."},
      {"hesaplanan_fark", "2025-05", "Hesaplanan KDV satır toplamıyla farklı", "UYARI",
       "Beyanname 1.000,13 TL, satırlar toplamı 1.000,00 TL (fark +0,13)."},
      {"toplam_satiri", "2025-05", "Toplam KDV = hesaplanan + ilave değil", "UYARI",
       "1.000,00 + 150,00 ≠ 1.200,00 TL."},
      {"iadeler", "2025-01", "Alış iadesi: 'indirim", "UYGUN", "100,00 TL (XML: 1 iade faturası, 99,00 TL)."},
      {"iadeler", "2025-01", "Satıştan iade KDV'si için XML dayanağı bulunamadı", "UYARI", ""},
      {"iadeler_fark", "2025-01", "Alış iadesi: ilave edilen KDV", "UYARI",
       "Beyanname ilavesi 100,00 TL, XML'de bizim düzenlediğimiz 1 iade faturasının KDV'si 98,99 TL (fark +1,01)."},
  };
  // Keeps the findings by variant and period, because several cases share a variant and each run
  // of the tool copies a whole company folder.
  std::map<std::pair<std::string, std::string>, std::vector<nlohmann::json>> okunan;
  for (const auto& d : durumlar) {
    // A reference into the map stays valid while further keys are added. A list that is empty,
    // whether new or left by a failed run, makes the tool run.
    auto& v = okunan[{d.varyant, d.donem}];
    if (v.empty()) v = varyant_bulgulari(d.varyant, d.donem);
    const nlohmann::json* b = bul(v, d.baslik);
    // Stops the test when the finding is missing, since the pointer is dereferenced right after.
    ASSERT_NE(b, nullptr) << d.varyant << ": " << d.baslik;
    EXPECT_EQ((*b)["seviye"], d.seviye) << d.varyant << ": " << d.baslik;
    if (!d.aciklama.empty()) {
      EXPECT_EQ((*b)["aciklama"], d.aciklama) << d.varyant;
    }
  }
  // Details of the two fuller cases.
  const auto& kismi = okunan[{"kismi_uc_fatura", "2025-01"}];
  // The JSON carries amounts as text, so the comparison is with "0.15" and not with a number.
  EXPECT_EQ((*bul(kismi, "Kısmi tevkifatlı"))["fark"], "0.15");
  EXPECT_EQ(bul(kismi, "Satış faturası"), nullptr);
  const std::string faturasiz = (*bul(okunan[{"kismi_faturasiz", "2025-05"}], "Kısmi tevkifatlı"))["aciklama"];
  const std::string son = "XML'de 0 tevkifatlı satış var.";
  // Checks how the text ends. Taking the smaller of the two lengths keeps the start position from
  // wrapping below zero when the text is shorter than the expected ending.
  EXPECT_EQ(faturasiz.substr(faturasiz.size() - std::min(faturasiz.size(), son.size())), son);
  const auto& takas = okunan[{"takas", "2025-01"}];
  const nlohmann::json& t = *bul(takas, "Beyan ekinde iki faturanın");
  EXPECT_EQ(t["baslik"], "Beyan ekinde iki faturanın tutarları YER DEĞİŞTİRMİŞ: SAT2025000000002 ↔ SAT2025000000005");
  EXPECT_NE(t["aciklama"].get<std::string>().find("(matrah 15.000,00 TL, tevkifat 2.100,00 TL)"), std::string::npos);
  // The swapped pair must not be reported a second time as two differing invoices.
  EXPECT_EQ(bul(takas, "Satış faturası tutarı"), nullptr);
  EXPECT_EQ((*bul(okunan[{"iadeler", "2025-01"}], "Alış iadesi"))["fark"], "1.00");
  // The trailing space of this reference must survive the way through the JSON output too.
  EXPECT_EQ((*bul(okunan[{"oran_eksik", "2025-01"}], "Tevkifatsız satışlar %20"))["dayanak"],
            "3065 s. KDV Kanunu m.29/1 ");
}
