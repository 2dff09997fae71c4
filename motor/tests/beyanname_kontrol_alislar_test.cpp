// The purchase, deduction and result-block checks of a KDV-1 (steps 9 to 13)
// on built declarations, ledger readings and reconciliations, and through
// motor_arac on variants of the test company's year. Each built case runs the
// steps themselves on a period context, so the sales groups that run before
// them in the frame do not enter the expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "beyanname_kontrol_adimlari.hpp"
#include "beyanname_pdf.hpp"
#include "ornek_fatura.hpp"
#include "utils.hpp"
#include "cikti_yardimci.hpp"

using namespace motor;

namespace {

// The result of `oku` is dereferenced without a check, so the texts given here must be plain
// decimals that it accepts, such as "12500.00".
Ondalik o(const char* s) { return *Ondalik::oku(s); }

// The key is made by the same function that the program uses for invoice numbers, so a row written
// with a dash or a blank can still meet its invoice. "D" marks a debit row and "C" a credit row.
Defter191Satiri defter_satiri(const std::string& belge, const char* tutar, std::string borc_alacak = "D") {
  Defter191Satiri s;
  s.belge_no = belge;
  s.belge_anahtari = fatura_no_anahtari(belge);
  s.borc_alacak = std::move(borc_alacak);
  s.tutar = o(tutar);
  return s;
}

// A reading of one journal file; `borc_toplami` as given, the way the reader
// would have summed it.
Defter191Okumasi defter(std::vector<Defter191Satiri> satirlar, const char* borc_toplami = nullptr) {
  Defter191Okumasi d;
  // A reading without a file name counts as no ledger at all, as the first test shows. The name
  // therefore has to be there even for a journal without rows.
  d.dosyalar = {"4810273659-202503-Y-000001.xml"};
  d.borc_toplami = o("0.00");
  // Adds up just the rows whose code is exactly "D"; a total given by the caller then replaces the
  // sum. The loop has to run before the rows are moved into the reading.
  for (const Defter191Satiri& s : satirlar)
    if (s.borc_alacak == "D") d.borc_toplami += s.tutar;
  if (borc_toplami) d.borc_toplami = o(borc_toplami);
  d.satirlar = std::move(satirlar);
  return d;
}

// Row count and total are set apart from each other on purpose: `borc_satirlari(25, "10000.14")`
// has 25 debit rows of 1.00 and a total of 10000.14. The allowed difference depends on the number
// of debit rows, so a test must be able to choose both.
Defter191Okumasi borc_satirlari(int adet, const char* toplam) {
  std::vector<Defter191Satiri> v;
  for (int i = 0; i < adet; ++i) v.push_back(defter_satiri("TDR" + std::to_string(i), "1.00"));
  return defter(std::move(v), toplam);
}

// Without a label the row gets the code of its status. The duplicate check needs a label of its
// own, and the excess it reports follows from the two amounts given here: 400.00 in the XML and
// 500.00 in the ledger make 100.00.
MutabakatSatiri mutabakat_satiri(const std::string& no, MutabakatDurumu durum, const char* xml, const char* defter,
                                 const std::string& etiket = "") {
  MutabakatSatiri s;
  s.fatura_no = no;
  s.durum = durum;
  s.durum_etiketi = etiket.empty() ? std::string(durum_kodu(durum)) : etiket;
  s.xml_kdv = o(xml);
  s.defter_kdv = o(defter);
  return s;
}

// `indirilen` is the deductible VAT, the amount that enters the XML purchase total. `durum` is the
// portal status, "RED" or "IPTAL" in these tests; it stays empty for an invoice without one.
Fatura alis(const std::string& no, const char* indirilen, std::string unvan = "ÇELİKYOL RULMAN A.Ş.",
            std::optional<std::string> durum = std::nullopt) {
  Fatura f;
  f.fatura_no = no;
  f.tarih_iso = "2025-03-10";
  f.karsi_unvan = std::move(unvan);
  f.indirilen_kdv = o(indirilen);
  f.gecersiz_durum = std::move(durum);
  return f;
}

// One period's context for the steps, March 2025 unless set otherwise.
struct Donem {
  // The fields down to the ledger folder are what a test sets before a run. An empty `defter` or
  // `mutabakat` means there is none, which is not the same as one without rows.
  Beyanname kdv1;
  std::vector<Fatura> alislar;
  std::vector<Fatura> iptal_alislar;
  std::optional<Defter191Okumasi> defter;
  std::optional<MutabakatSonucu> mutabakat;
  std::optional<Ondalik> onceki_donem_devreden;
  std::string donem = "2025-03";
  std::string edefter_klasoru = std::string(kEdefterKlasoru);

  // The outputs of the last run. A test may read them after `basliklar()`, which gives back just
  // the titles.
  DonemSonucu donem_sonucu;
  KontrolSonucu sonuc;

  Donem() {
    kdv1.tur = "KDV1";
    kdv1.dosya_yolu = "kdv1.pdf";
  }
  void satirlar(std::vector<MutabakatSatiri> v) {
    // Starts from a new reconciliation, so nothing of an earlier call in the same test stays
    // behind.
    mutabakat.emplace();
    mutabakat->satirlar = std::move(v);
  }

  // Runs steps 9 to 13 in the frame's order.
  const std::vector<Bulgu>& denetle() {
    static const std::vector<Fatura> bos_faturalar;
    static const std::vector<std::string> bos_yollar;
    FaturaGorunumOnbellegi onbellek;
    // Both outputs are emptied first, so a test can change an input and run again without old
    // findings or missing-file lines adding up. A reference to a single finding from an earlier
    // run must not be used after this point.
    donem_sonucu = DonemSonucu();
    donem_sonucu.donem = donem;
    sonuc = KontrolSonucu();
    // The inner braces fill the inputs that callers of `kdv1_kontrolleri` name as well. The fields
    // set below by hand are the rest of what the steps need, since the frame is not run here.
    Kdv1Baglami b{{.donem_sonucu = donem_sonucu,
                   .satislar = bos_faturalar,
                   .satis_iade_kayitlari = bos_yollar,
                   .alis_iade_kayitlari = bos_yollar,
                   .alislar = alislar,
                   .defter = defter,
                   .mutabakat_sonucu = mutabakat,
                   .onceki_donem_devreden = onceki_donem_devreden,
                   .fatura_onbellegi = onbellek,
                   .sonuc = sonuc,
                   .iptal_alislar = iptal_alislar,
                   .edefter_klasoru = edefter_klasoru}};
    // The steps name the month in their texts and in the folder hint, so the period must be one
    // that can be taken apart: "2025-03" gives "Mart 2025" and the folder part "03".
    const DonemParcalari p = donem_ayristir(donem);
    b.yil = p.yil;
    b.ay = p.ay;
    b.ay_adi = ay_adlari[p.ay];
    b.kdv1 = beyanname_kopyala(kdv1);
    // Starts from zero although `alislar` may hold invoices, so the XML totals expected below,
    // such as 12000.50 and 850.00, are the steps' own work.
    b.xml_alis_kdv = o("0.00");
    // The tests pick findings by position, so this order matters: the ledger comparison comes
    // first, then duplicates, the explanation of the difference and the rate split, then rejected
    // invoices, the deduction total, the chain and the result block.
    kdv1_yurtici_alim_defter(b);
    kdv1_alis_mutabakati(b);
    kdv1_reddedilen_indirimler(b);
    kdv1_indirimler_devreden(b);
    kdv1_sonuc_blogu(b);
    return donem_sonucu.bulgular;
  }
  // Runs the steps again on each call. Level and title are joined with a blank, so one comparison
  // checks both, along with the number and order of the findings.
  std::vector<std::string> basliklar() {
    std::vector<std::string> v;
    for (const Bulgu& b : denetle()) v.push_back(b.seviye + " " + b.baslik);
    return v;
  }
};

// An absent amount shows as "-", which keeps it apart from 0.00; several findings must leave their
// amounts out altogether.
std::string tutar(const std::optional<Ondalik>& t) { return t ? t->metin() : "-"; }

// beyan / hesap / fark as texts, "-" for an absent one.
std::string tutarlar(const Bulgu& b) { return tutar(b.beyan) + " / " + tutar(b.hesap) + " / " + tutar(b.fark); }

// The reference shared by the ledger comparison and the duplicate finding. The finding on rejected
// invoices words its bracket differently, so that test spells its reference out in full.
const char* kBelgeliIndirim = "3065 s. KDV Kanunu m.29/1 (indirim ancak belgelenmiş vergiyle yapılır)";
const char* kMahsup = "3065 s. KDV Kanunu m.34 (indirimin hesaplanan KDV'den mahsubu / devir)";

}  // namespace

// With no ledger the declared VAT is set against the XML total: 10000.00 + 2000.50 = 12000.50, and
// 12500.00 - 12000.50 = 499.50. The same gap must also reach the list of missing files.
TEST(Kdv1Alislar, DefterYokkenUyariVeEksikDosya) {
  Donem d;
  d.kdv1.yurtici_alim_kdv = o("12500.00");
  d.alislar = {alis("TDR2025000000101", "10000.00"), alis("GNY2025000000007", "2000.50")};
  // The first round has no reading and the second an empty one, and both must give the same
  // finding. The one expected missing-file line in the second round also shows that nothing was
  // carried over from the first.
  for (bool okuma_var : {false, true}) {
    // A reading that found no journal file is no ledger either.
    if (okuma_var) d.defter = Defter191Okumasi{};
    const std::vector<Bulgu>& v = d.denetle();
    ASSERT_EQ(v.size(), 1u) << okuma_var;
    EXPECT_EQ(v[0].seviye, "UYARI");
    EXPECT_EQ(v[0].baslik, "Bu dönem için e-Defter yok");
    EXPECT_EQ(v[0].aciklama,
              "Yurtiçi alım KDV'si (12.500,00 TL) defterle karşılaştırılamadı. e-Defter dosyalarını '3_eDefter/03' "
              "klasörüne ekleyin.");
    EXPECT_EQ(v[0].dayanak,
              "213 s. VUK m.242 ve e-Defter Uygulama Tebliği (defterin tutulması, saklanması, ibrazı)");
    EXPECT_EQ(tutarlar(v[0]), "12500.00 / 12000.50 / 499.50");
    EXPECT_EQ(d.sonuc.eksik_dosyalar,
              (std::vector<std::string>{
                  "e-Defter (Mart 2025): KDV-1 yurtiçi alım KDV'si (12.500,00 TL) defterle karşılaştırılamadı"}));
  }

  // A company with a ledger folder of its own is sent there; November has two digits.
  d.edefter_klasoru = "Defterler";
  d.donem = "2025-11";
  EXPECT_NE(d.denetle()[0].aciklama.find("'Defterler/11' klasörüne ekleyin."), std::string::npos);
  EXPECT_NE(d.sonuc.eksik_dosyalar[0].find("e-Defter (Kasım 2025)"), std::string::npos);

  // Without a ledger the rate split is still checked.
  d.kdv1.alis_satirlari = {OranSatiri{o("62500.00"), 20, o("12500.00")}};
  // The one rate row carries 12500.00, the same as the declared purchase VAT, so the split agrees
  // while the ledger is still missing.
  EXPECT_EQ(d.basliklar(), (std::vector<std::string>{"UYARI Bu dönem için e-Defter yok",
                                                     "UYGUN İndirim oran dağılımı toplamı tutarlı"}));
}

TEST(Kdv1Alislar, DefterBorcToplamiBorcSatiriSayisiylaTolerans) {
  struct Durum {
    const char* ad;
    Defter191Okumasi defter;
    const char* seviye;
    // A null detail means that the text is not compared in that case; level, title and amounts
    // still are.
    const char* ayrinti;
    const char* fark;
  };
  std::vector<Defter191Satiri> kucuk_d = borc_satirlari(9, "10000.13").satirlar;
  // Adds 15 rows coded "d" or "DD" to 9 real debit rows. Were they counted, 24 rows would count as
  // 2 and 0.13 would pass; the expected HATA shows that the code must be exactly "D".
  for (int i = 0; i < 15; ++i) kucuk_d.push_back(defter_satiri("X" + std::to_string(i), "1.00", i % 2 ? "d" : "DD"));
  // The journal without rows for account 191 is still a ledger: it has a file name and a total of
  // 0.00. So it must give a mismatch of 10000.00 and not the warning about a missing ledger.
  const Durum durumlar[] = {
      {"25 borç satırı: sayı 2, 0.14 uyumlu", borc_satirlari(25, "10000.14"), "UYGUN",
       "Beyan 10.000,00 TL = e-Defter 191 borç toplamı 10.000,14 TL.", "-0.14"},
      {"5 borç satırı: sayı 1, 0.13 fazla", borc_satirlari(5, "10000.13"), "HATA",
       "Beyan 10.000,00 TL, e-Defter 191 borç toplamı 10.000,13 TL (fark -0,13). Resmî defter esas olduğundan beyan "
       "veya kayıtlar düzeltilmelidir.",
       "-0.13"},
      {"küçük d ve uzun kod borç sayılmaz", defter(kucuk_d, "10000.13"), "HATA", nullptr, "-0.13"},
      {"defterde daha az", borc_satirlari(3, "9999.80"), "HATA", nullptr, "0.20"},
      {"191 satırı olmayan yevmiye: 0,00", defter({}), "HATA",
       "Beyan 10.000,00 TL, e-Defter 191 borç toplamı 0,00 TL (fark +10.000,00). Resmî defter esas olduğundan beyan "
       "veya kayıtlar düzeltilmelidir.",
       "10000.00"},
      {"109 borç satırı: sayı 10, 0.30 uyumlu", borc_satirlari(109, "10000.30"), "UYGUN", nullptr, "-0.30"},
  };
  for (const Durum& c : durumlar) {
    Donem d;
    d.kdv1.yurtici_alim_kdv = o("10000.00");
    d.defter = c.defter;
    const std::vector<Bulgu>& v = d.denetle();
    ASSERT_EQ(v.size(), 1u) << c.ad;
    EXPECT_EQ(v[0].seviye, c.seviye) << c.ad;
    EXPECT_EQ(v[0].baslik, std::string(c.seviye) == "UYGUN" ? "Yurtiçi alım KDV'si e-Defter 191 ile uyumlu"
                                                             : "Yurtiçi alım KDV'si e-Defter 191 ile UYUŞMUYOR")
        << c.ad;
    if (c.ayrinti) EXPECT_EQ(v[0].aciklama, c.ayrinti) << c.ad;
    EXPECT_EQ(v[0].dayanak, kBelgeliIndirim);
    // The difference is declared minus ledger, so its sign tells the direction: 10000.00 -
    // 10000.13 = -0.13 when the ledger holds more, and 10000.00 - 9999.80 = 0.20 when it holds
    // less.
    EXPECT_EQ(tutarlar(v[0]), "10000.00 / " + c.defter.borc_toplami.metin() + " / " + c.fark) << c.ad;
    EXPECT_TRUE(d.sonuc.eksik_dosyalar.empty());
  }
}

// The ledger, the duplicate row and the rate row would each lead to a finding if the purchase VAT
// were declared. Without that amount there is nothing to compare them with, and the steps stay
// silent.
TEST(Kdv1Alislar, YurticiAlimKdvsiYoksaAlisDenetimleriCalismaz) {
  Donem d;
  d.defter = borc_satirlari(3, "500.00");
  d.satirlar({mutabakat_satiri("A1", MutabakatDurumu::TutarFarki, "10.00", "20.00", "TUTAR FARKI (MÜKERRER KAYIT)")});
  d.kdv1.alis_satirlari = {OranSatiri{o("100.00"), 20, o("20.00")}};
  EXPECT_TRUE(d.denetle().empty());
}

// The excess is ledger minus XML over the rows taken: (500.00 - 400.00) + (500.00 - 450.00) =
// 150.00. The XML total is 400.00 + 450.00 = 850.00, and 1000.00 - 150.00 gives 850.00 too, so
// both findings carry the same three amounts.
TEST(Kdv1Alislar, MutabakattanMukerrerKayitVeAciklama) {
  const std::string mukerrer = "TUTAR FARKI (MÜKERRER KAYIT)";
  Donem d;
  d.kdv1.yurtici_alim_kdv = o("1000.00");
  // The ledger total equals the declared VAT, so position 0 holds an agreeing ledger finding and
  // the findings looked at here start at 1.
  d.defter = borc_satirlari(2, "1000.00");
  d.alislar = {alis("A1", "400.00"), alis("A2", "450.00")};
  d.satirlar({mutabakat_satiri("A1", MutabakatDurumu::TutarFarki, "400.00", "500.00", mukerrer),
              mutabakat_satiri("A2", MutabakatDurumu::TutarFarki, "450.00", "500.00", mukerrer),
              // not taken: no label, small letters, the label on another status
              mutabakat_satiri("A3", MutabakatDurumu::TutarFarki, "10.00", "90.00", "TUTAR FARKI"),
              mutabakat_satiri("A4", MutabakatDurumu::TutarFarki, "10.00", "90.00", "TUTAR FARKI (mükerrer kayıt)"),
              mutabakat_satiri("A5", MutabakatDurumu::TamEslesti, "10.00", "90.00", mukerrer),
              mutabakat_satiri("K1", MutabakatDurumu::DefterdeYok, "100.00", "0.00"),
              mutabakat_satiri("K2", MutabakatDurumu::DefterdeYok, "50.50", "0.00"),
              mutabakat_satiri("YEV-41", MutabakatDurumu::XmlYok, "0.00", "36.00")});
  const std::vector<Bulgu>& v = d.denetle();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].seviye, "HATA");
  EXPECT_EQ(v[1].baslik, "Mükerrer defter kaydı nedeniyle indirim 150,00 TL fazla olabilir");
  EXPECT_EQ(v[1].aciklama,
            "2 fatura e-Defter'de birden fazla satırla kayıtlı ve beyanname bu toplamı (mükerrer dahil) esas almış "
            "görünüyor: A1, A2. Fazla indirim, düzeltme beyannamesiyle geri verilmelidir.");
  EXPECT_EQ(v[1].dayanak, std::string(kBelgeliIndirim) +
                              "; 213 s. VUK m.344 (vergi ziyaı cezası), m.371 (pişmanlıkla beyan)");
  EXPECT_EQ(tutarlar(v[1]), "1000.00 / 850.00 / 150.00");

  EXPECT_EQ(v[2].seviye, "BILGI");
  EXPECT_EQ(v[2].baslik, "Beyan - XML farkının açıklaması");
  // The counts come from the last three rows: K1 and K2 are in the XML but not booked, 100.00 +
  // 50.50 = 150.50, and the one booked row without XML brings 36.00.
  EXPECT_EQ(v[2].aciklama,
            "Beyan 1.000,00 TL, XML alış KDV'si 850,00 TL. XML'de olup deftere işlenmemiş 2 fatura (150,50 TL KDV) "
            "beyana dahil değil; defterde olup XML'i bulunmayan 1 kayıt (36,00 TL; fiş/makbuz/gider pusulası olabilir) "
            "beyana dahil.");
  EXPECT_TRUE(v[2].dayanak.empty());
  EXPECT_EQ(tutarlar(v[2]), "1000.00 / 850.00 / 150.00");

  // Seven duplicates: all counted, five named.
  std::vector<MutabakatSatiri> yedi;
  // Each row has an excess of 10.00, so seven make 70.00. The amount and the count must cover all
  // seven even though the text stops at the fifth name.
  for (int i = 1; i <= 7; ++i)
    yedi.push_back(mutabakat_satiri("M" + std::to_string(i), MutabakatDurumu::TutarFarki, "10.00", "20.00", mukerrer));
  d.satirlar(yedi);
  // Refers to a finding inside the last run's result, so it has to be read before `denetle` is
  // called again further down.
  const Bulgu& m = d.denetle()[1];
  EXPECT_EQ(m.baslik, "Mükerrer defter kaydı nedeniyle indirim 70,00 TL fazla olabilir");
  // Searching backwards from position 0 can match just at the start of the text, so this checks
  // the prefix.
  EXPECT_EQ(m.aciklama.rfind("7 fatura e-Defter'de", 0), 0u);
  EXPECT_NE(m.aciklama.find("görünüyor: M1, M2, M3, M4, M5. Fazla"), std::string::npos) << m.aciklama;

  // A taken row with no excess still gives the finding.
  d.satirlar({mutabakat_satiri("Z1", MutabakatDurumu::TutarFarki, "20.00", "20.00", mukerrer)});
  EXPECT_EQ(d.denetle()[1].baslik, "Mükerrer defter kaydı nedeniyle indirim 0,00 TL fazla olabilir");

  // A reconciliation without rows still explains the difference.
  d.satirlar({});
  const std::vector<Bulgu>& bos = d.denetle();
  // With no labelled row the duplicate finding drops out and two are left. The explanation still
  // comes, with zero counts, because 1000.00 declared and 850.00 in the XML still differ.
  ASSERT_EQ(bos.size(), 2u);
  EXPECT_EQ(bos[1].baslik, "Beyan - XML farkının açıklaması");
  EXPECT_EQ(bos[1].aciklama,
            "Beyan 1.000,00 TL, XML alış KDV'si 850,00 TL. XML'de olup deftere işlenmemiş 0 fatura (0,00 TL KDV) beyana "
            "dahil değil; defterde olup XML'i bulunmayan 0 kayıt (0,00 TL; fiş/makbuz/gider pusulası olabilir) beyana "
            "dahil.");
}

// The split may differ from the declared 1000.00 by 0.12 either way: 800.00 + 200.12 and 800.00 +
// 199.88 pass, 800.00 + 200.13 does not. Without rate rows there is no finding at all.
TEST(Kdv1Alislar, IndirimOranDagilimi) {
  struct Durum {
    std::vector<const char*> vergiler;
    std::vector<std::string> basliklar;
    const char* ayrinti;
    const char* tutarlar;
  };
  const Durum durumlar[] = {
      {{"800.00", "200.12"}, {"UYGUN İndirim oran dağılımı toplamı tutarlı"}, "1.000,12 TL.", "- / - / -"},
      {{"800.00", "199.88"}, {"UYGUN İndirim oran dağılımı toplamı tutarlı"}, "999,88 TL.", "- / - / -"},
      {{"800.00", "200.13"},
       {"UYARI İndirim oran dağılımı toplamı yurtiçi alım KDV'siyle farklı"},
       "Dağılım 1.000,13 TL, yurtiçi alım KDV 1.000,00 TL.",
       "1000.13 / 1000.00 / 0.13"},
      {{}, {}, nullptr, nullptr},
  };
  for (const Durum& c : durumlar) {
    Donem d;
    d.kdv1.yurtici_alim_kdv = o("1000.00");
    // One debit row with the declared total keeps the ledger finding in agreement, so it is a
    // fixed first title and the split is the one thing that varies.
    d.defter = borc_satirlari(1, "1000.00");
    for (const char* v : c.vergiler) d.kdv1.alis_satirlari.push_back(OranSatiri{o("1.00"), 20, o(v)});
    std::vector<std::string> beklenen = {"UYGUN Yurtiçi alım KDV'si e-Defter 191 ile uyumlu"};
    beklenen.insert(beklenen.end(), c.basliklar.begin(), c.basliklar.end());
    ASSERT_EQ(d.basliklar(), beklenen);
    if (!c.ayrinti) continue;
    const Bulgu& b = d.donem_sonucu.bulgular.back();
    EXPECT_EQ(b.aciklama, c.ayrinti);
    // In the warning the sum of the split takes the place of the declared amount and the purchase
    // VAT that of the computed one: 1000.13 against 1000.00. The agreeing finding carries no
    // amounts.
    EXPECT_EQ(tutarlar(b), c.tutarlar);
    EXPECT_TRUE(b.dayanak.empty());  // the run gives the UYARI its default reference
  }
}

// The amount taken back is what the ledger holds under the invoice's key: 180.00 + 20.00 = 200.00.
// The number written with a dash and a blank belongs to it, the credit row does not. The computed
// amount is then 5000.00 - 200.00 = 4800.00.
TEST(Kdv1Alislar, ReddedilenFaturaDefterdeIndirilmis) {
  Donem d;
  d.kdv1.yurtici_alim_kdv = o("5000.00");
  d.iptal_alislar = {alis("ENR2025000000777", "200.00", "BOZTEPE ELEKTRİK DAĞITIM A.Ş.", "RED")};
  d.defter = defter({defter_satiri("ENR2025000000777", "180.00"), defter_satiri("TDR2025000000101", "4000.00"),
                     defter_satiri("ENR-2025 000000777", "20.00"), defter_satiri("ENR2025000000777", "200.00", "C")},
                    "5000.00");
  const std::vector<Bulgu>& v = d.denetle();
  ASSERT_EQ(v.size(), 2u);
  const Bulgu& r = v[1];
  EXPECT_EQ(r.seviye, "HATA");
  EXPECT_EQ(r.baslik, "Reddedilen/iptal edilen 1 alış faturası indirim olarak defterde: 200,00 TL KDV");
  // The seller's title is cut to 24 characters, which here ends exactly before "A.Ş.".
  EXPECT_EQ(r.aciklama,
            "Portal durumuna göre geçersiz olan bu faturaların KDV'si e-Defter 191'de kayıtlı ve beyan edilen yurtiçi "
            "alım KDV'sine (5.000,00 TL) dahil görünüyor: ENR2025000000777 (REDDEDİLDİ, BOZTEPE ELEKTRİK DAĞITIM, KDV "
            "200,00 TL). Fazla indirim düzeltme beyannamesiyle geri verilmeli; muhasebe kaydı da "
            "düzeltilmelidir.");
  EXPECT_EQ(r.dayanak,
            "3065 s. KDV Kanunu m.29/1 (indirim ancak geçerli belgeye dayanır); e-Fatura uygulamasında alıcının "
            "reddettiği ticari fatura hükümsüz sayılır (VUK Genel Tebliği Sıra No 397 ve değişiklikleri; teyit edin); "
            "213 s. VUK m.344 (vergi ziyaı cezası), m.371 (pişmanlıkla beyan)");
  EXPECT_EQ(tutarlar(r), "5000.00 / 4800.00 / 200.00");
}

// Invoice numbers are unique only per seller: two set-aside invoices of two
// sellers with one number share the ledger amount of that number, which is
// deducted once and must be taken back once.
TEST(Kdv1Alislar, AyniNumarayiTasiyanIkiFaturaTutariBirKezAlir) {
  Donem d;
  d.kdv1.yurtici_alim_kdv = o("5000.00");
  d.iptal_alislar = {alis("ABC2025000000001", "180.00", "ANADOLU ENERJİ A.Ş.", "RED"),
                     alis("ABC2025000000001", "90.00", "AKDENİZ LOJİSTİK A.Ş.", "IPTAL"),
                     alis("KRT2025000000050", "100.00", "MAVİKÖPRÜ KIRTASİYE", "IPTAL")};
  d.defter = defter({defter_satiri("ABC2025000000001", "180.00"), defter_satiri("KRT2025000000050", "100.00")});
  // Position 0 is the ledger comparison, since the purchase VAT is declared; this finding follows
  // it.
  const Bulgu& r = d.denetle()[1];
  EXPECT_EQ(r.baslik, "Reddedilen/iptal edilen 2 alış faturası indirim olarak defterde: 280,00 TL KDV");
  EXPECT_NE(r.aciklama.find(": ABC2025000000001 (REDDEDİLDİ, ANADOLU ENERJİ A.Ş., KDV 180,00 TL); KRT2025000000050 "
                            "(İPTAL, MAVİKÖPRÜ KIRTASİYE, KDV 100,00 TL). Fazla"),
            std::string::npos)
      << r.aciklama;
  // The second seller must not be named at all, since no ledger amount was counted for its
  // invoice.
  EXPECT_EQ(r.aciklama.find("AKDENİZ"), std::string::npos);
  EXPECT_EQ(tutarlar(r), "5000.00 / 4720.00 / 280.00");

  // The Part's case: one ledger line of 180.00, one match.
  d.iptal_alislar.pop_back();
  d.defter = defter({defter_satiri("ABC2025000000001", "180.00")});
  EXPECT_EQ(d.denetle()[1].baslik, "Reddedilen/iptal edilen 1 alış faturası indirim olarak defterde: 180,00 TL KDV");
  EXPECT_EQ(*d.donem_sonucu.bulgular[1].fark, o("180.00"));
}

TEST(Kdv1Alislar, ReddedilenFaturaKenarDurumlari) {
  // İPTAL for a cancelled invoice and one without status; 24 characters of the title.
  Donem d;
  // The invoices carry 1.00 each while the ledger has 10.00 and 5.00, so the texts show that the
  // ledger amounts are reported. The long title is cut by characters and not by bytes: its Turkish
  // letters take two bytes each in UTF-8.
  d.iptal_alislar = {alis("K1", "1.00", "ÇAĞDAŞ ÖZGÜR İŞLETMECİLİK ŞİRKETİ", "IPTAL"), alis("K2", "1.00", "KISA")};
  d.defter = defter({defter_satiri("K1", "10.00"), defter_satiri("K2", "5.00")});
  const std::vector<Bulgu>& v = d.denetle();
  // Without the declared purchase VAT only this step speaks: 0,00 in the detail, no `beyan`.
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].aciklama.find("yurtiçi alım KDV'sine (0,00 TL) dahil görünüyor: K1 (İPTAL, ÇAĞDAŞ ÖZGÜR İŞLETMECİLİ, KDV "
                               "10,00 TL); K2 (İPTAL, KISA, KDV 5,00 TL)."),
            std::string::npos)
      << v[0].aciklama;
  // A missing declared amount counts as zero in the computation, so the computed amount becomes
  // 0.00 - 15.00 = -15.00.
  EXPECT_EQ(tutarlar(v[0]), "- / -15.00 / 15.00");

  struct Durum {
    const char* ad;
    std::optional<Defter191Okumasi> defter;
    std::vector<Fatura> iptal;
  };
  // Each case takes away one thing the finding needs: a debit row, a row with the invoice's key, a
  // set-aside invoice, or the ledger itself.
  const Durum bulgusuz[] = {
      {"yalnız alacak satırları", defter({defter_satiri("K1", "10.00", "C")}), {alis("K1", "1.00")}},
      {"defterde bulunmayan fatura", defter({defter_satiri("TDR1", "10.00")}), {alis("K1", "1.00")}},
      {"ayrılan fatura yok", defter({defter_satiri("K1", "10.00")}), {}},
      {"defter yok", std::nullopt, {alis("K1", "1.00")}},
  };
  for (const Durum& c : bulgusuz) {
    // The purchase VAT is left undeclared, which silences the ledger comparison, so an empty
    // result speaks for this step alone.
    Donem b;
    b.defter = c.defter;
    b.iptal_alislar = c.iptal;
    EXPECT_TRUE(b.denetle().empty()) << c.ad;
  }
}

TEST(Kdv1Alislar, IndirimlerToplami) {
  struct Durum {
    std::optional<const char*> devreden, yurtici, satis_iade, indirimler;
    std::vector<std::string> basliklar;
    const char* ayrinti;
    const char* tutarlar;
  };
  const Durum durumlar[] = {
      {"1000.00", "2500.00", std::nullopt, "3500.10", {"UYGUN İndirimler toplamı tutarlı"},
       "Devreden 1.000,00 + yurtiçi alım 2.500,00 = 3.500,10 TL.", "- / - / -"},
      {"1000.00", "2500.00", "200.00", "3700.00", {"UYGUN İndirimler toplamı tutarlı"},
       "Devreden 1.000,00 + yurtiçi alım 2.500,00 + satış iade 200,00 = 3.700,00 TL.", "- / - / -"},
      {"1000.00", "2500.00", "0.00", "3500.00", {"UYGUN İndirimler toplamı tutarlı"},
       "Devreden 1.000,00 + yurtiçi alım 2.500,00 = 3.500,00 TL.", "- / - / -"},
      {"1000.00", "2500.00", std::nullopt, "3700.00", {"UYARI İndirimler toplamı kalemlerin toplamından farklı"},
       "Beyan 3.700,00 TL, kalemler 3.500,00 TL (başka indirim kalemi olabilir).", "3700.00 / 3500.00 / 200.00"},
      // Without the total, only the chain check speaks (January: nothing).
      {"1000.00", "2500.00", std::nullopt, std::nullopt, {}, nullptr, nullptr},
      {std::nullopt, "2500.00", std::nullopt, "3500.00", {}, nullptr, nullptr},
  };
  for (const Durum& c : durumlar) {
    Donem d;
    // In January a missing previous declaration gives no finding, so the chain check does not add
    // a title to the expected ones.
    d.donem = "2025-01";
    if (c.devreden) d.kdv1.devreden = o(*c.devreden);
    if (c.yurtici) d.kdv1.yurtici_alim_kdv = o(*c.yurtici);
    if (c.satis_iade) d.kdv1.satis_iade_kdv = o(*c.satis_iade);
    if (c.indirimler) d.kdv1.indirimler_toplami = o(*c.indirimler);
    // Purchase checks aside: no ledger, and January brings no chain finding.
    std::vector<std::string> v = d.basliklar();
    // Relies on each case declaring the purchase VAT: without it there would be no ledger note to
    // remove and this would erase from an empty vector.
    v.erase(v.begin());  // the missing-ledger note
    ASSERT_EQ(v, c.basliklar) << (c.ayrinti ? c.ayrinti : "");
    if (!c.ayrinti) continue;
    const Bulgu& b = d.donem_sonucu.bulgular.back();
    EXPECT_EQ(b.aciklama, c.ayrinti);
    EXPECT_EQ(b.dayanak, kMahsup);
    EXPECT_EQ(tutarlar(b), c.tutarlar);
  }
}

// The difference is this month's carried-in amount minus the amount the previous month handed on:
// 150.00 - 100.00 = 50.00, and the other way round -50.00. A gap of 0.12 still agrees, and then
// the two amounts are given but no difference.
TEST(Kdv1Alislar, DevirZinciri) {
  struct Durum {
    const char* donem;
    std::optional<const char*> devreden, onceki;
    const char* baslik;  // nullptr: no finding
    const char* ayrinti;
    const char* tutarlar;
  };
  const Durum durumlar[] = {
      {"2025-03", "150.00", "100.00", "HATA Önceki dönemden devreden KDV, önceki beyannameyle UYUŞMUYOR",
       "Bu beyanname 150,00 TL, önceki ayın devreden KDV'si 100,00 TL (fark +50,00).", "150.00 / 100.00 / 50.00"},
      {"2025-03", "100.00", "150.00", "HATA Önceki dönemden devreden KDV, önceki beyannameyle UYUŞMUYOR",
       "Bu beyanname 100,00 TL, önceki ayın devreden KDV'si 150,00 TL (fark -50,00).", "100.00 / 150.00 / -50.00"},
      {"2025-03", "100.12", "100.00", "UYGUN Önceki dönemden devreden KDV, önceki beyannameyle tutarlı", "100,12 TL.",
       "100.12 / 100.00 / -"},
      {"2025-03", "100.00", std::nullopt, "BILGI Devir zinciri kontrol edilemedi",
       "Önceki ay için KDV-1 bulunamadığından devreden tutar doğrulanamadı.", "- / - / -"},
      {"2025-01", "100.00", std::nullopt, nullptr, nullptr, nullptr},
      {"2025-03", std::nullopt, "100.00", nullptr, nullptr, nullptr},
  };
  for (const Durum& c : durumlar) {
    // Neither the purchase VAT nor a deduction total is set, so the chain check is the one step
    // that can speak.
    Donem d;
    d.donem = c.donem;
    if (c.devreden) d.kdv1.devreden = o(*c.devreden);
    if (c.onceki) d.onceki_donem_devreden = o(*c.onceki);
    const std::vector<std::string> v = d.basliklar();
    ASSERT_EQ(v.size(), c.baslik ? 1u : 0u) << c.donem << " " << (c.ayrinti ? c.ayrinti : "");
    if (!c.baslik) continue;
    EXPECT_EQ(v[0], c.baslik);
    const Bulgu& b = d.donem_sonucu.bulgular[0];
    EXPECT_EQ(b.aciklama, c.ayrinti);
    // The note that the chain could not be checked has no legal reference; the other two outcomes
    // have one.
    EXPECT_EQ(b.dayanak, b.seviye == "BILGI" ? "" : kMahsup);
    EXPECT_EQ(tutarlar(b), c.tutarlar);
  }
}

TEST(Kdv1Alislar, SonucBlogu) {
  struct Durum {
    const char* indirimler;
    const char* hesaplanan;
    std::vector<const char*> basilan;
    const char* baslik;  // nullptr: no finding
    const char* ayrinti;
  };
  const Durum durumlar[] = {
      {"10000.00", "7500.00", {"0.00", "2500.00"}, "BILGI Sonraki döneme devreden KDV",
       "2.500,00 TL (indirimler 10.000,00 − hesaplanan 7.500,00); beyannamedeki sonuç bloğuyla uyumlu."},
      {"10000.00", "7500.00", {"2500.01"}, "BILGI Sonraki döneme devreden KDV", nullptr},
      {"10000.00", "7500.00", {"0.00", "2500.02"}, "HATA Devreden/ödenecek KDV hesabı tutmuyor",
       "İndirimler 10.000,00 − hesaplanan 7.500,00 = +2.500,00 TL beklenirken beyannamedeki sonuç tutarları: 0,00, "
       "2.500,02."},
      {"4000.00", "6000.00", {"0.00", "2000.00", "0.00"}, "BILGI Bu dönemde ödenecek KDV", "2.000,00 TL."},
      {"4000.00", "6000.00", {"1999.00"}, "HATA Devreden/ödenecek KDV hesabı tutmuyor",
       "İndirimler 4.000,00 − hesaplanan 6.000,00 = -2.000,00 TL beklenirken beyannamedeki sonuç tutarları: 1.999,00."},
      {"6000.00", "6000.00", {"0.01"}, "BILGI Bu dönemde ödenecek KDV", "0,00 TL."},
      {"6000.00", "6000.00", {}, nullptr, nullptr},
  };
  for (const Durum& c : durumlar) {
    Donem d;
    d.kdv1.indirimler_toplami = o(c.indirimler);
    d.kdv1.toplam_kdv = o(c.hesaplanan);
    // The amounts go in as an unnamed list in printed order, so the step cannot tell which line of
    // the result block each one came from.
    for (const char* t : c.basilan) d.kdv1.tecil_tutarlari.push_back(o(t));
    const std::vector<std::string> v = d.basliklar();
    ASSERT_EQ(v.size(), c.baslik ? 1u : 0u) << c.indirimler << " " << c.hesaplanan;
    if (!c.baslik) continue;
    EXPECT_EQ(v[0], c.baslik);
    const Bulgu& b = d.donem_sonucu.bulgular[0];
    if (c.ayrinti) EXPECT_EQ(b.aciklama, c.ayrinti);
    EXPECT_EQ(b.dayanak, b.seviye == "HATA" ? kMahsup : "");
    EXPECT_EQ(tutarlar(b), "- / - / -");
  }
  // Either amount missing: no finding.
  Donem eksik;
  // The computed VAT is there and a printed amount too, but the deduction total is not, so no
  // result can be worked out.
  eksik.kdv1.toplam_kdv = o("100.00");
  eksik.kdv1.tecil_tutarlari = {o("0.00")};
  EXPECT_TRUE(eksik.denetle().empty());
}

// The declared base must equal the sum of the rate rows, the withholding rows and the return rows,
// with 0.12 allowed either way.
TEST(Kdv1Alislar, MatrahToplami) {
  auto donem = [](const char* matrah_toplami) {
    Donem d;
    d.kdv1.matrah_toplami = o(matrah_toplami);
    d.kdv1.oran_satirlari = {OranSatiri{o("10000.00"), 20, o("2000.00")}, OranSatiri{o("500.00"), 10, o("50.00")}};
    TevkifatSatiri t;
    t.matrah = o("5000.00");
    d.kdv1.tevkifat_satirlari = {t};
    // In this pair 200.00 is the base and 40.00 the other amount. The failing total below,
    // 15740.00, is exactly what adding the 40.00 as well would give, so it shows that only the
    // base is counted.
    d.kdv1.iade_satirlari = {{o("40.00"), o("200.00")}};
    return d;
  };
  // Rows: 10,500.00 + 5,000.00 + the base 200.00 of the return row.
  for (const char* uyumlu : {"15700.00", "15700.12", "15699.88"}) EXPECT_TRUE(donem(uyumlu).denetle().empty()) << uyumlu;
  Donem d = donem("15740.00");
  const std::vector<Bulgu>& v = d.denetle();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].seviye + " " + v[0].baslik, "UYARI Matrah toplamı satırlarla farklı");
  EXPECT_EQ(v[0].aciklama, "Beyan 15.740,00 TL, satırlar 15.700,00 TL.");
  EXPECT_EQ(tutarlar(v[0]), "15740.00 / 15700.00 / 40.00");
  EXPECT_TRUE(v[0].dayanak.empty());
  // A declaration without rows: the total against 0,00.
  Donem bos;
  // With no rows the sum is 0.00, and a total of 0.12 is still within the allowed difference.
  bos.kdv1.matrah_toplami = o("0.12");
  EXPECT_TRUE(bos.denetle().empty());
}

// The steps in the frame: after the file note, in the order 9 to 13, each
// with what it reads from the period; the run's reference then fills the
// UYARI without one.
TEST(Kdv1Alislar, CerceveIcindeSirayla) {
  // The amounts are chosen so that each step has something to say: the ledger holds 600.00 +
  // 200.00 = 800.00, the deductions are 200.00 + 800.00 = 1000.00, and 1000.00 - 600.00 = 400.00
  // matches the third printed amount.
  Beyanname k;
  k.tur = "KDV1";
  k.dosya_yolu = "kdv1_2025_03.pdf";
  k.yurtici_alim_kdv = o("800.00");
  k.devreden = o("200.00");
  k.indirimler_toplami = o("1000.00");
  k.toplam_kdv = o("600.00");
  k.tecil_tutarlari = {o("0.00"), o("0.00"), o("400.00")};
  k.alis_satirlari = {OranSatiri{o("4000.00"), 20, o("800.00")}};
  DonemSonucu d;
  d.donem = "2025-03";
  d.kdv1 = k;
  KontrolSonucu sonuc;
  FaturaGorunumOnbellegi onbellek;
  const std::vector<Fatura> alislar = {alis("TDR2025000000101", "600.00")};
  const std::vector<Fatura> iptal = {alis("ENR2025000000777", "200.00", "BOZTEPE", "RED")};
  const std::optional<Defter191Okumasi> okuma =
      defter({defter_satiri("TDR2025000000101", "600.00"), defter_satiri("ENR2025000000777", "200.00")});
  std::optional<MutabakatSonucu> mutabakat = MutabakatSonucu{};
  mutabakat->satirlar = {mutabakat_satiri("TDR2025000000101", MutabakatDurumu::TamEslesti, "600.00", "600.00"),
                         mutabakat_satiri("ENR2025000000777", MutabakatDurumu::XmlYok, "0.00", "200.00")};
  // The previous month handed on 150.00 while this declaration brings in 200.00, which gives the
  // one chain error in the expected list. The ledger folder is not named, so its default stands.
  kdv1_kontrolleri({.donem_sonucu = d,
                    .satislar = {},
                    .satis_iade_kayitlari = {},
                    .alis_iade_kayitlari = {},
                    .alislar = alislar,
                    .defter = okuma,
                    .mutabakat_sonucu = mutabakat,
                    .onceki_donem_devreden = o("150.00"),
                    .fatura_onbellegi = onbellek,
                    .sonuc = sonuc,
                    .iptal_alislar = iptal});
  std::vector<std::string> v;
  bool bizim = false;
  // Once the first title of the purchase steps is met, all later findings are taken, so an extra
  // or misplaced one after that point would also break the comparison.
  for (const Bulgu& b : d.bulgular) {
    // The sales groups of the frame speak between the note and these; leave them out.
    bizim = bizim || b.baslik.rfind("Yurtiçi alım", 0) == 0;
    if (bizim) v.push_back(b.seviye + " " + b.baslik);
  }
  EXPECT_EQ(d.bulgular[0].baslik, "KDV-1 dosyası okundu (dikkate alınan en son beyanname)");
  EXPECT_EQ(v, (std::vector<std::string>{
                   "UYGUN Yurtiçi alım KDV'si e-Defter 191 ile uyumlu",
                   "BILGI Beyan - XML farkının açıklaması",
                   "UYGUN İndirim oran dağılımı toplamı tutarlı",
                   "HATA Reddedilen/iptal edilen 1 alış faturası indirim olarak defterde: 200,00 TL KDV",
                   "UYGUN İndirimler toplamı tutarlı",
                   "HATA Önceki dönemden devreden KDV, önceki beyannameyle UYUŞMUYOR",
                   "BILGI Sonraki döneme devreden KDV",
               }));
  EXPECT_TRUE(sonuc.eksik_dosyalar.empty());

  // Without a ledger: the note, the missing-file line, the ledger folder the caller names.
  DonemSonucu deftersiz;
  deftersiz.donem = "2025-03";
  deftersiz.kdv1 = k;
  KontrolSonucu s2;
  // Goes in as a full path with a slash at the end, while the hint must show just the last folder
  // name with the month: 'e-Defterler/03'.
  const std::string klasor = ipucu_klasoru("/belgeler/Karaçam/e-Defterler/", kEdefterKlasoru);
  kdv1_kontrolleri({.donem_sonucu = deftersiz,
                    .satislar = {},
                    .satis_iade_kayitlari = {},
                    .alis_iade_kayitlari = {},
                    .alislar = alislar,
                    .defter = std::nullopt,
                    .mutabakat_sonucu = std::nullopt,
                    .onceki_donem_devreden = o("200.00"),
                    .fatura_onbellegi = onbellek,
                    .sonuc = s2,
                    .iptal_alislar = iptal,
                    .edefter_klasoru = klasor});
  // Without this flag the loop would also pass when the finding does not appear at all.
  bool var = false;
  for (const Bulgu& b : deftersiz.bulgular)
    if (b.baslik == "Bu dönem için e-Defter yok") {
      var = true;
      EXPECT_NE(b.aciklama.find("'e-Defterler/03' klasörüne ekleyin."), std::string::npos) << b.aciklama;
    }
  EXPECT_TRUE(var);
  EXPECT_EQ(s2.eksik_dosyalar.back(),
            "e-Defter (Mart 2025): KDV-1 yurtiçi alım KDV'si (800,00 TL) defterle karşılaştırılamadı");
}

// ---- Through motor_arac, on variants of the test company's year -------------

namespace {

namespace fs = std::filesystem;

// Looks for the tool beside the running test program, through the link that Linux keeps under
// /proc. If the link cannot be read, the path is just the bare file name.
fs::path arac_yolu() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "motor_arac";
}

// A file that cannot be opened reads as an empty text, so a lost result shows up as a JSON parse
// error in `calistir`.
std::string dosya_oku(const fs::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Turkish money text of whole-cent amounts written as plain decimals: "9590.00" -> "9.590,00".
std::string tl(const char* tutar) { return tl_metni(o(tutar)); }

// A KDV-1 print-out as the portal lays it out: one rate row of sales, one of
// purchases, the deductions and the result block.
std::vector<std::string> kdv1_sayfasi(const std::string& ay_adi, const std::string& onay, const char* matrah,
                                      const char* hesaplanan, const char* devreden, const char* yurtici,
                                      const char* alis_matrahi, const char* indirimler, const char* sonraki,
                                      const char* odenecek) {
  // The amounts are printed as given and not worked out here, so the caller must keep them
  // consistent. In the rate row of the sales the VAT and the base stand together without a blank,
  // as in "20 9.000,0045.000,00"; each ends after two decimals.
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ",
          "(Gerçek Usulde Vergilendirilen Mükellefler İçin)",
          "Kodu 1015A",
          "Vergilendirme Dönemi Tipi Aylık",
          "Yıl Ay 2025 " + ay_adi,
          "Vergi Dairesi OSTİM",
          "Vergi Kimlik Numarası 4810273659",
          "Soyadı (Unvanı) KARAÇAM MAKİNE BAKIM SANAYİ VE TİCARET A.Ş.",
          "Onay Zamanı : " + onay,
          "MATRAH",
          "TEVKİFAT UYGULANMAYAN İŞLEMLER",
          "Oran Vergi Matrah",
          "20 " + tl(hesaplanan) + tl(matrah),
          "Matrah Toplamı " + tl(matrah),
          "Hesaplanan Katma Değer Vergisi " + tl(hesaplanan),
          "Toplam Katma Değer Vergisi " + tl(hesaplanan) + " " + tl(hesaplanan) + " 0,00",
          "İNDİRİMLER",
          "Önceki Dönemden Devreden İndirilecek KDV " + tl(devreden),
          "Yurtiçi Alımlara İlişkin KDV " + tl(yurtici),
          "İndirimler Toplamı " + tl(indirimler),
          "Satıştan İade Edilen, İşlemi Gerçekleşmeyen veya İşleminden Vazgeçilen Mal ve Hizmetler 0,00",
          "BU DÖNEME AİT İNDİRİLECEK KDV TUTARININ ORANLARA GÖRE DAĞILIMI",
          "Alınan Malve Hizmete Ait Bedel Oran Vergi",
          "20 " + tl(alis_matrahi) + " " + tl(yurtici),
          "Toplam " + tl(alis_matrahi) + " " + tl(yurtici),
          "Tecil Edilecek Katma Değer Vergisi 0,00",
          "Ödenmesi Gereken Katma Değer Vergisi " + tl(odenecek),
          "Sonraki Döneme Devreden Katma Değer Vergisi " + tl(sonraki),
          "Bu Dönemde Ödenmesi Gereken Katma Değer Vergisi " + tl(odenecek)};
}

// The test company copied under a temporary folder, to be varied by a test.
struct Degisken {
  // Has to stay above `firma`: members are initialised in the order they are declared, and the
  // company's path is built from this folder.
  cikti::GeciciKlasor kok;
  fs::path firma = kok.yol() / "firma";
  // Works on a copy, so a test can remove journals and rewrite the company's record without
  // changing the shared test data.
  Degisken() { fs::copy(fs::path(ORVANTA_TEST_VERI) / "kontrol_firma", firma, fs::copy_options::recursive); }
  void kdv1_koy(const std::string& ad, const std::vector<std::string>& satirlar) {
    // Moves the built PDF into the folder of declarations. The move replaces a file of the same
    // name, so two calls with one name leave the later page.
    fs::rename(beyanname_pdf::form_pdf({satirlar}), firma / "5_KDV1_Beyanname" / ad);
  }
  // Runs the tool on 2025 with the calculation date 30.06.2025.
  nlohmann::json calistir() {
    // Normal and error output go to separate files so that messages cannot mix with the JSON. The
    // fixed calculation date keeps the days of delay, and with them the surcharges, the same on
    // any day the test runs.
    const std::string komut = "'" + arac_yolu().string() + "' beyanname-kontrol '" + (firma / "firma.json").string() +
                              "' 2025 --hesap-tarihi 2025-06-30 >'" + (kok.yol() / "sonuc.json").string() + "' 2>'" +
                              (kok.yol() / "hata.txt").string() + "'";
    // A non-fatal check, since GoogleTest's fatal ones need a function that returns nothing. On
    // failure the tool's error text is shown.
    EXPECT_EQ(std::system(komut.c_str()), 0) << dosya_oku(kok.yol() / "hata.txt");
    return nlohmann::json::parse(dosya_oku(kok.yol() / "sonuc.json"));
  }
};

// The findings of a period whose title begins with `bas`.
std::vector<nlohmann::json> bulgular(const nlohmann::json& j, const std::string& donem, const std::string& bas) {
  // The findings are copied, so they stay valid apart from the result they came from. An unknown
  // period gives an empty list, just as a period without such a title does.
  std::vector<nlohmann::json> v;
  for (const auto& d : j["donemler"])
    if (d["donem"] == donem)
      for (const auto& b : d["bulgular"])
        if (b["baslik"].get<std::string>().rfind(bas, 0) == 0) v.push_back(b);
  return v;
}

}  // namespace

// March and April get their KDV-1: March still deducts the rejected
// ENR..777 booked on account 191, so the correction removes its 600,00 and
// follows the carried-forward VAT through April into May, which had already
// brought in nothing and so ends the chain.
TEST(Kdv1Alislar, AracReddedilenFaturaDuzeltmeZinciri) {
  if (!fs::exists(arac_yolu())) GTEST_SKIP() << "motor_arac yok";
  Degisken v;
  // March is consistent in itself: 20% of 45000.00 is 9000.00, 20% of 47950.00 is 9590.00, and
  // 9590.00 - 9000.00 = 590.00 goes on to April. The 9590.00 still includes the 600.00 of the
  // rejected invoice.
  v.kdv1_koy("KDV1_2025_03.pdf", kdv1_sayfasi("Mart", "25.04.2025 - 10:00:00", "45000.00", "9000.00", "0.00",
                                              "9590.00", "47950.00", "9590.00", "590.00", "0.00"));
  // April takes up the 590.00: with 36.00 of purchases the deductions are 626.00, and less the
  // 500.00 computed VAT 126.00 is left to hand on.
  v.kdv1_koy("KDV1_2025_04.pdf", kdv1_sayfasi("Nisan", "26.05.2025 - 10:00:00", "2500.00", "500.00", "590.00",
                                              "36.00", "180.00", "626.00", "126.00", "0.00"));
  const nlohmann::json j = v.calistir();

  const auto defter = bulgular(j, "2025-03", "Yurtiçi alım KDV'si e-Defter 191");
  ASSERT_EQ(defter.size(), 1u);
  EXPECT_EQ(defter[0]["seviye"], "UYGUN");
  EXPECT_EQ(defter[0]["aciklama"], "Beyan 9.590,00 TL = e-Defter 191 borç toplamı 9.590,00 TL.");
  const auto aciklama = bulgular(j, "2025-03", "Beyan - XML farkının açıklaması");
  ASSERT_EQ(aciklama.size(), 1u);
  EXPECT_NE(aciklama[0]["aciklama"].get<std::string>().find("defterde olup XML'i bulunmayan 1 kayıt (600,00 TL;"),
            std::string::npos)
      << aciklama[0]["aciklama"];
  const auto red = bulgular(j, "2025-03", "Reddedilen/iptal");
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0]["seviye"], "HATA");
  EXPECT_EQ(red[0]["baslik"], "Reddedilen/iptal edilen 1 alış faturası indirim olarak defterde: 600,00 TL KDV");
  EXPECT_NE(red[0]["aciklama"].get<std::string>().find("ENR2025000000777 (REDDEDİLDİ, "), std::string::npos);
  EXPECT_EQ(red[0]["fark"], "600.00");
  // The declared 9590.00 less the 600.00 booked for the rejected invoice.
  EXPECT_EQ(red[0]["hesap"], "8990.00");
  EXPECT_EQ(bulgular(j, "2025-03", "İndirimler toplamı tutarlı").size(), 1u);
  EXPECT_EQ(bulgular(j, "2025-03", "Önceki dönemden devreden KDV, önceki beyannameyle tutarlı").size(), 1u);
  EXPECT_EQ(bulgular(j, "2025-03", "Sonraki döneme devreden KDV").size(), 1u);
  EXPECT_EQ(bulgular(j, "2025-04", "Önceki dönemden devreden KDV, önceki beyannameyle tutarlı").size(), 1u);
  // May's declaration brought nothing in, while April handed 126,00 on.
  const auto zincir = bulgular(j, "2025-05", "Önceki dönemden devreden KDV");
  ASSERT_EQ(zincir.size(), 1u);
  EXPECT_EQ(zincir[0]["seviye"], "HATA");
  EXPECT_EQ(zincir[0]["aciklama"], "Bu beyanname 0,00 TL, önceki ayın devreden KDV'si 126,00 TL (fark -126,00).");
  EXPECT_EQ(bulgular(j, "2025-05", "Bu dönemde ödenecek KDV")[0]["aciklama"], "550,00 TL.");

  const nlohmann::json& d = j["duzeltme"];
  ASSERT_EQ(d["satirlar"].size(), 3u);
  struct Satir {
    const char *donem, *red_kdv, *yeni_indirimler, *yeni_odenecek, *yeni_devreden, *ek_vergi, *zam, *vade;
    bool duzeltme_gerekli;
  };
  // March: 9590.00 - 600.00 = 8990.00, which is 10.00 short of 9000.00, so 10.00 is payable and
  // nothing goes on. April then has 36.00 against 500.00 and owes 464.00. May had brought in
  // nothing, so it stays the same. The surcharge is 4.5% a month by days: 10.00 x 0.045 x 63/30 =
  // 0.945, rounded to 0.95, and 464.00 x 0.045 x 33/30 = 22.97.
  const Satir beklenen[] = {
      {"2025-03", "600.00", "8990.00", "10.00", "0.00", "10.00", "0.95", "2025-04-28", true},
      {"2025-04", "0.00", "36.00", "464.00", "0.00", "464.00", "22.97", "2025-05-28", true},
      {"2025-05", "0.00", "450.00", "550.00", "0.00", "0.00", "0.00", "2025-06-30", false},
  };
  for (std::size_t i = 0; i < std::size(beklenen); ++i) {
    const nlohmann::json& s = d["satirlar"][i];
    const Satir& b = beklenen[i];
    EXPECT_EQ(s["donem"], b.donem);
    EXPECT_EQ(s["red_kdv"], b.red_kdv) << b.donem;
    EXPECT_EQ(s["yeni_indirimler"], b.yeni_indirimler) << b.donem;
    EXPECT_EQ(s["yeni_odenecek"], b.yeni_odenecek) << b.donem;
    EXPECT_EQ(s["yeni_devreden"], b.yeni_devreden) << b.donem;
    EXPECT_EQ(s["ek_vergi"], b.ek_vergi) << b.donem;
    EXPECT_EQ(s["zam"], b.zam) << b.donem;
    EXPECT_EQ(s["vade"], b.vade) << b.donem;
    EXPECT_EQ(s["duzeltme_gerekli"], b.duzeltme_gerekli) << b.donem;
  }
  // The 63 days run from 28 April to the calculation date: 2 in April, 31 in May and 30 in June.
  EXPECT_EQ(d["satirlar"][0]["aciklama"],
            "Devreden KDV yetmediği için 10,00 TL ek ödenecek vergi doğar; vade 28.04.2025'den itibaren pişmanlık "
            "zammı: %4,5 aylık oranla 63 gün");
  EXPECT_EQ(d["satirlar"][2]["aciklama"], "Değişiklik yok.");
  // The sum of the rows above: 10.00 + 464.00 in extra tax, and 0.95 + 22.97 = 23.92 in surcharge.
  EXPECT_EQ(d["toplam_ek_vergi"], "474.00");
  EXPECT_EQ(d["toplam_zam"], "23.92");
  EXPECT_EQ(d["notlar"].size(), 4u);
}

// March gets a KDV-1 but loses its journal: the purchase VAT cannot be
// compared, and the hint names the month folder of the company's ledger folder.
TEST(Kdv1Alislar, AracDefterYokIpucuKlasoru) {
  if (!fs::exists(arac_yolu())) GTEST_SKIP() << "motor_arac yok";
  Degisken v;
  // Just March's journal goes; the declaration put in below still claims 12500.00 of purchase VAT,
  // which is what makes the missing ledger worth a warning.
  fs::remove(v.firma / "3_eDefter" / "4810273659-202503-Y-000001.xml");
  v.kdv1_koy("KDV1_2025_03.pdf", kdv1_sayfasi("Mart", "25.04.2025 - 10:00:00", "60000.00", "12000.00", "0.00",
                                              "12500.00", "62500.00", "12500.00", "500.00", "0.00"));
  const std::string satir = "e-Defter (Mart 2025): KDV-1 yurtiçi alım KDV'si (12.500,00 TL) defterle karşılaştırılamadı";
  {
    // The block keeps this run's `j` and `yok` to itself, so the second run below can use the same
    // names for its own result.
    const nlohmann::json j = v.calistir();
    const auto yok = bulgular(j, "2025-03", "Bu dönem için e-Defter yok");
    ASSERT_EQ(yok.size(), 1u);
    EXPECT_EQ(yok[0]["seviye"], "UYARI");
    EXPECT_EQ(yok[0]["aciklama"],
              "Yurtiçi alım KDV'si (12.500,00 TL) defterle karşılaştırılamadı. e-Defter dosyalarını '3_eDefter/03' "
              "klasörüne ekleyin.");
    EXPECT_EQ(yok[0]["beyan"], "12500.00");
    const auto& eksik = j["eksik_dosyalar"];
    // Searched for in the whole list, since the year may lack other files as well.
    EXPECT_NE(std::find(eksik.begin(), eksik.end(), satir), eksik.end()) << eksik;
    // Without the ledger the rejected invoice cannot be found among its lines: nothing to correct.
    EXPECT_TRUE(bulgular(j, "2025-03", "Reddedilen/iptal").empty());
    // With nothing to correct the section is still written, holding this single note and a
    // surcharge of 0.00.
    EXPECT_EQ(j["duzeltme"]["notlar"],
              (nlohmann::json{"Düzeltme gerektiren reddedilen/iptal fatura bulunamadı."}));
    EXPECT_EQ(j["duzeltme"]["toplam_zam"], "0.00");
  }

  // The company keeps its journals in a folder of its own.
  fs::rename(v.firma / "3_eDefter", v.firma / "Defterler");
  // Changes one field of the company's record and keeps the rest as it was. The folder is given by
  // name and lies beside the record, where the rename has just put it.
  nlohmann::json kayit = nlohmann::json::parse(dosya_oku(v.firma / "firma.json"));
  kayit["edefter_dir"] = "Defterler";
  // The unnamed stream is closed at the end of this statement, so the record is fully written
  // before the tool reads it.
  std::ofstream(v.firma / "firma.json") << kayit.dump(2);
  const nlohmann::json j = v.calistir();
  const auto yok = bulgular(j, "2025-03", "Bu dönem için e-Defter yok");
  ASSERT_EQ(yok.size(), 1u);
  EXPECT_NE(yok[0]["aciklama"].get<std::string>().find("'Defterler/03' klasörüne ekleyin."), std::string::npos);
}
