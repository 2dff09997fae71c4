/*
 * Exercises the reader that turns one UBL-TR e-invoice into either an accepted invoice or a
 * left-out one with a reason. Sample invoices are built as structs, serialised to XML, read
 * through small helpers and compared field by field, with money checked as text so that the
 * rounding counts too. Three kinds of result are kept apart: an invoice that was read, a file left
 * out with a warning, and an error that ends the call. The company's own tax number and the
 * purchase or sale flag decide which party is the counterparty, so most cases vary those two
 * beside the amounts. Further groups cover real sample files, currencies, withholding, lines
 * without VAT and envelopes.
 */
#include "ubl.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cikti_yardimci.hpp"
#include "ornek_fatura.hpp"
#include "utils.hpp"

namespace {

using motor::Fatura;
using motor::HaricFatura;
using motor::OkunanFatura;

// The two numbers match the default parties of the sample invoice, so an unchanged sample is a
// valid purchase for kAlici. Sale tests pass kSatici as the company instead.
const std::string kAlici = "2222222222";   // the company, buying
const std::string kSatici = "1111111111";  // the company, selling

// The path is not opened here, but its last part matters: f.xml is the name that turns up in the
// warnings of files that could not be read. The result has two levels, first success or error,
// then the variant inside it.
motor::Sonuc<OkunanFatura> oku(const std::string& xml, bool satis, const std::string& vkn,
                               const std::vector<std::string>& red = {}) {
  return motor::ubl_fatura_oku_bellek(xml, "/veri/alis/f.xml", satis, vkn, red);
}

// Reads a sample that is expected to be accepted. ASSERT macros need a void function, so a failure
// is recorded with ADD_FAILURE and an empty invoice is returned; the calling test goes on, which
// is why several tests assert the number of lines before indexing them.
Fatura fatura(const ornek::Fatura& o, bool satis = false, const std::string& vkn = kAlici,
              const std::vector<std::string>& red = {}) {
  auto r = oku(o.xml(), satis, vkn, red);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.hata());
  // The success check has to come first, because *r is looked into only when there is a value. The
  // warning of a left-out invoice is printed below, which tells at once why the sample was not
  // accepted.
  if (!r.ok() || !std::holds_alternative<Fatura>(*r)) {
    ADD_FAILURE() << "fatura bekleniyordu: "
                  << (r.ok() ? std::get<HaricFatura>(*r).uyari : std::string());
    return {};
  }
  return std::get<Fatura>(*r);
}

// Counterpart of fatura() for input that should be left out. It takes raw XML instead of a sample
// struct, so broken text and other document types can pass through it as well.
HaricFatura haric(const std::string& xml, bool satis, const std::string& vkn) {
  auto r = oku(xml, satis, vkn);
  EXPECT_TRUE(r.ok());
  if (!r.ok() || !std::holds_alternative<HaricFatura>(*r)) {
    ADD_FAILURE() << "hariç bekleniyordu";
    return {};
  }
  return std::get<HaricFatura>(*r);
}

// Baseline: an ordinary purchase with one line. The counterparty is the seller, the deducted and
// the claimed VAT both equal the invoice VAT of 200.00, and there is no warning.
TEST(UblOku, DuzAlis) {
  ornek::Fatura o;
  // The blanks around the number must be gone in the result, otherwise the comparison with the
  // trimmed number below fails.
  o.no = "  ABC2025000000123 ";
  Fatura f = fatura(o);
  EXPECT_EQ(f.fatura_no, "ABC2025000000123");
  // The number is not split: the series stays empty and the whole text goes into sira_no.
  EXPECT_EQ(f.seri, "");
  EXPECT_EQ(f.sira_no, "ABC2025000000123");
  EXPECT_EQ(f.dosya_yolu, "/veri/alis/f.xml");
  EXPECT_EQ(f.tarih_iso, "2025-03-10");
  EXPECT_EQ(f.tarih_gib, "10.03.2025");
  EXPECT_EQ(f.karsi_vkn, kSatici);
  EXPECT_EQ(f.karsi_unvan, "Tedarikçi A.Ş.");
  EXPECT_EQ(f.matrah.metin(), "1000.00");
  EXPECT_EQ(f.toplam_kdv.metin(), "200.00");
  EXPECT_EQ(f.indirilen_kdv.metin(), "200.00");
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "200.00");
  EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "0.00");
  EXPECT_EQ(f.durum, "OK");
  EXPECT_EQ(f.uyari, "");
  EXPECT_FALSE(f.gecersiz_durum);
  EXPECT_FALSE(f.satis_mi);
  ASSERT_EQ(f.kalemler.size(), 1u);
  EXPECT_EQ(f.kalemler[0].miktar_str, "1 Adet");
  EXPECT_EQ(f.kalemler[0].oran, "%20");
  // With a single line the summary is that line's own text; the form with a count of further lines
  // is checked in YuvarlamaFarkiVeOzet.
  EXPECT_EQ(f.aciklama_ozet, "Hizmet");
  EXPECT_EQ(f.miktar_ozet, "1 Adet");
}

// Withholding on a purchase splits the VAT: 1,000.00 less the withheld 700.00 leaves 300.00 to
// deduct, and the warning names both parts. The same document is then read as a sale, where
// nothing is deducted.
TEST(UblOku, TevkifatliAlisVeSatis) {
  ornek::Fatura o;
  o.no = "TEV2025000000007";
  o.tip = "TEVKIFAT";
  o.haric = "5000.00";
  o.satir_toplami = "5000.00";
  o.dahil = "6000.00";
  o.vergiler = {{"0015", "1000.00"}};
  o.satirlar = {ornek::Satir{"Temizlik hizmeti", "1", "C62", "5000.00", "20", "1000.00"}};
  // The default block stands for 700.00 withheld at 70 percent under code 603, as the expectations
  // below show; 70 percent is reported in tenths, as 7/10.
  o.tevkifat = ornek::Tevkifat{};
  Fatura f = fatura(o);
  EXPECT_EQ(f.tevkifat_orani, "7/10");
  EXPECT_EQ(f.tevkifat_kodu, "603");
  EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "700.00");
  EXPECT_EQ(f.indirilen_kdv.metin(), "300.00");
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "300.00");
  EXPECT_EQ(f.uyari,
            "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] TEV2025000000007: Fatura satırına 300,00 TL yazıldı. Kalan "
            "700,00 TL için 2 No'lu KDV ekleyin.");

  // Rejected lines change nothing once the withholding warning is set.
  Fatura r = fatura(o, false, kAlici, {"TEMİZLİK"});
  // The invoice's one line, "Temizlik hizmeti", contains the rejected word once it is upper-cased
  // the Turkish way (i becomes İ), so the claimed VAT falls from 300.00 to zero. The text must
  // still begin with the withholding warning, not with the one for rejected lines.
  EXPECT_EQ(r.yuklenilen_kdv.metin(), "0.00");
  EXPECT_EQ(r.uyari.rfind("[TEVKİFATLI ALIŞ", 0), 0u);

  // The same invoice as our own sale: withholding read, no warning, nothing deducted.
  o.satici_vkn = kSatici;
  // The buyer gets a number of its own, since on a sale the counterparty is the buyer and its
  // number and title are what the checks below look for.
  o.alici_vkn = "3333333333";
  Fatura s = fatura(o, true, kSatici);
  EXPECT_EQ(s.tevkifat_orani, "7/10");
  EXPECT_EQ(s.tevkif_edilen_kdv.metin(), "700.00");
  EXPECT_EQ(s.indirilen_kdv.metin(), "0.00");
  EXPECT_EQ(s.yuklenilen_kdv.metin(), "0.00");
  EXPECT_EQ(s.uyari, "");
  EXPECT_EQ(s.karsi_vkn, "3333333333");
  EXPECT_EQ(s.karsi_unvan, "Firmamız Ltd.");

  // Type TEVKIFAT without a withholding block still warns, with the whole VAT.
  o = ornek::Fatura{};
  o.no = "T1";
  o.tip = "TEVKIFAT";
  Fatura t = fatura(o);
  EXPECT_EQ(t.uyari, "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] T1: Fatura satırına 200,00 TL yazıldı. Kalan 0,00 TL "
                     "için 2 No'lu KDV ekleyin.");
  EXPECT_EQ(t.tevkifat_orani, "");

  // 45 percent is 4/10 (cut, not rounded).
  o.tevkifat = ornek::Tevkifat{"90.00", "45", "624"};
  EXPECT_EQ(fatura(o).tevkifat_orani, "4/10");
}

// Party and type checks that leave an invoice out. In the purchase folder a seller equal to the
// company wins over both a foreign buyer and a return type: the second row has all three and is
// reported as a wrong folder. In the sale folder a foreign seller is reported as a wrong folder
// too.
TEST(UblOku, TarafDenetimleri) {
  // satis tells which folder the file lies in and vkn is the company's number; satici, alici and
  // tip go into the sample. An empty vkn switches the party checks off but not the return check,
  // as the last row shows, which also writes the type in lower case.
  struct Durum {
    const char* ad;
    bool satis;
    std::string vkn, satici, alici, tip, uyari;
  };
  const Durum durumlar[] = {
      {"alis klasorunde satis", false, kAlici, kAlici, "9", "SATIS",
       "[YANLIŞ KLASÖR - SATIŞ] N1: Satıcı VKN şirketinizle aynı. Alış listesinden çıkarıldı."},
      {"alis klasorunde satis iadesi", false, kAlici, kAlici, "9", "IADE",
       "[YANLIŞ KLASÖR - SATIŞ İADE] N1: Satıcı VKN şirketinizle aynı. Alış listesinden çıkarıldı."},
      {"alici baska firma", false, kAlici, kSatici, "4444444444", "SATIS",
       "[GEK01 - ALICI UYUMSUZ] N1: Alıcı VKN (4444444444) şirket VKN'niz ile uyuşmuyor!"},
      {"alis iadesi", false, kAlici, kSatici, kAlici, "IADE",
       "[ALIŞ İADE FATURASI] N1: İade faturası listeye eklenmedi (ilgili alımdan düşülmeli)."},
      {"tevkifat iadesi de iadedir", false, kAlici, kSatici, kAlici, "TEVKIFATIADE",
       "[ALIŞ İADE FATURASI] N1: İade faturası listeye eklenmedi (ilgili alımdan düşülmeli)."},
      {"ytb iadesi", false, kAlici, kSatici, kAlici, "YTBTEVKIFATIADE",
       "[ALIŞ İADE FATURASI] N1: İade faturası listeye eklenmedi (ilgili alımdan düşülmeli)."},
      {"satis klasorunde alis", true, kSatici, "5555555555", kSatici, "SATIS",
       "[YANLIŞ KLASÖR] N1: Satıcı VKN (5555555555) şirketinizle uyuşmuyor, satış listesinden çıkarıldı."},
      {"satis iadesi", true, kSatici, kSatici, "9", "IADE",
       "[SATIŞ İADE] N1: İade faturası tevkifatlı satış listesine alınmadı."},
      {"satis tevkifat iadesi", true, kSatici, kSatici, "9", "TEVKIFATIADE",
       "[SATIŞ İADE] N1: İade faturası tevkifatlı satış listesine alınmadı."},
      {"vkn bos, iade yine disarida", true, "", "7", "8", "iade",
       "[SATIŞ İADE] N1: İade faturası tevkifatlı satış listesine alınmadı."},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    o.no = "N1";
    o.satici_vkn = d.satici;
    o.alici_vkn = d.alici;
    o.tip = d.tip;
    HaricFatura h = haric(o.xml(), d.satis, d.vkn);
    EXPECT_EQ(h.uyari, d.uyari);
    EXPECT_EQ(h.fatura_no, "N1");
    // Left out does not mean unread: a summary with date and amounts must still come along. The
    // assertion guards the dereferences that follow and ends the test when the summary is missing.
    ASSERT_TRUE(h.ozet);
    EXPECT_EQ(h.ozet->matrah.metin(), "1000.00");
    EXPECT_EQ(h.ozet->toplam_kdv.metin(), "200.00");
    EXPECT_EQ(h.ozet->tarih_iso, "2025-03-10");
    EXPECT_EQ(h.ozet->tarih_gib, "10.03.2025");
  }

  // Without a company number nothing is checked; a foreign invoice is read.
  ornek::Fatura o;
  o.satici_vkn = "7";
  o.alici_vkn = "8";
  // With no company number the folder alone picks the counterparty: the seller 7 for a purchase,
  // the buyer 8 for a sale.
  EXPECT_EQ(fatura(o, false, "").karsi_vkn, "7");
  EXPECT_EQ(fatura(o, true, "").karsi_vkn, "8");
}

TEST(UblOku, VknSemasi) {
  // TCKN counts like VKN; other schemes and IDs without a scheme are skipped.
  ornek::Fatura o;
  o.ek = "";
  std::string xml = o.xml();
  // Replaces the first occurrence only. The ASSERT inside leaves just the lambda, so when the text
  // is not found the test goes on with the XML unchanged and fails once more at the number.
  auto degistir = [&](const std::string& a, const std::string& b) {
    size_t i = xml.find(a);
    ASSERT_NE(i, std::string::npos);
    xml.replace(i, a.size(), b);
  };
  // The ID without a scheme is put in front on purpose: code that simply took the first ID would
  // return 9999999999 and fail.
  degistir("<cbc:ID schemeID=\"VKN\">1111111111</cbc:ID>",
           "<cbc:ID>9999999999</cbc:ID><cbc:ID schemeID=\"TCKN\">12345678901</cbc:ID>");
  auto r = oku(xml, false, kAlici);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(std::holds_alternative<Fatura>(*r));
  EXPECT_EQ(std::get<Fatura>(*r).karsi_vkn, "12345678901");
}

// How the invoice VAT is put together from the tax total: the 0015 subtotals are added up and
// other tax codes are left aside.
TEST(UblOku, FaturaKdvsi) {
  struct Durum {
    const char* ad;
    std::vector<std::pair<std::string, std::string>> vergiler;
    std::string ek;
    std::string kdv;
  };
  // 150.00 and 50.005 give 200.01, so a half kuruş is rounded up; rounding to even would give
  // 200.00. The code must match exactly, so " 0015 " with blanks counts for nothing. Without a
  // subtotal the block's own amount of 123.45 is taken, and without a tax total the VAT is zero.
  const Durum durumlar[] = {
      {"iki kdv alt toplami", {{"0015", "150.00"}, {"0015", "50.005"}}, "", "200.01"},
      {"yalniz baska vergiler", {{"9015", "30.00"}, {"0071", "10.00"}}, "", "0.00"},
      {"bosluklu kod sayilmaz", {{" 0015 ", "200.00"}}, "", "0.00"},
      {"alt toplam yok", {}, "<cac:TaxTotal><cbc:TaxAmount>123.45</cbc:TaxAmount></cac:TaxTotal>", "123.45"},
      {"hic vergi yok", {}, "", "0.00"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    o.vergiler = d.vergiler;
    o.ek = d.ek;
    // The sample's default line goes away so that line VAT cannot play a part in these totals.
    o.satirlar.clear();
    EXPECT_EQ(fatura(o).toplam_kdv.metin(), d.kdv);
  }
}

// Lines are multiplied by the tax-exclusive total over the line total when both are present and
// not zero. With 90.00 over 100.00 the factor is 0.9, so a line of 100.00 with 20.00 VAT becomes
// 90.00 with 18.00. In the other rows the factor has no effect.
TEST(UblOku, SatirlarVeOlcekleme) {
  struct Durum {
    const char* ad;
    std::optional<std::string> haric, satir_toplami;
    std::string net, kdv;
  };
  const Durum durumlar[] = {
      {"iskonto satirlara dagitilir", "90.00", "100.00", "90.00", "18.00"},
      {"esit toplamlar", "100.00", "100.00", "100.00", "20.00"},
      {"satir toplami yok", "90.00", std::nullopt, "100.00", "20.00"},
      {"satir toplami sifir", "90.00", "0", "100.00", "20.00"},
      // A missing tax-exclusive total must not wipe the lines out.
      {"vergi haric toplam yok", std::nullopt, "100.00", "100.00", "20.00"},
      {"vergi haric toplam sifir", "0.00", "100.00", "100.00", "20.00"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    o.haric = d.haric;
    o.satir_toplami = d.satir_toplami;
    // The invoice VAT is set to what the line should end up with, because scaling also depends on
    // whether the line VAT then agrees with the invoice VAT.
    o.vergiler = {{"0015", d.kdv}};
    o.satirlar = {ornek::Satir{"Mal", "1", "C62", "100.00", "20", "20.00"}};
    Fatura f = fatura(o);
    ASSERT_EQ(f.kalemler.size(), 1u);
    EXPECT_EQ(f.kalemler[0].net_matrah.metin(), d.net);
    EXPECT_EQ(f.kalemler[0].net_kdv.metin(), d.kdv);
  }
}

// The line factor spreads only a discount the lines do not already carry.
// Each shape: the totals' LineExtensionAmount, TaxExclusiveAmount, the
// invoice VAT (and a 0003 income-tax subtotal beside it), the lines, and
// the lines as read with the warning the purchase gets.
TEST(UblOku, SatirKdvsiFaturaKdvsiyle) {
  // satir_toplami and haric give the candidate factor and vergiler decides whether it may be used.
  // An expected text such as "90.00/16.20" holds net and VAT of one line after reading.
  struct Durum {
    const char* ad;
    std::string satir_toplami, haric;
    std::vector<std::pair<std::string, std::string>> vergiler;
    std::vector<ornek::Satir> satirlar;
    std::vector<std::string> beklenen;  // "net/kdv" per line
    std::string uyari;
  };
  // In the first row the factor 40/50 would turn 4.00 VAT into 3.20, yet the line already matches
  // the invoice's 4.00 and stays as it is. In the document discount row 18.00 times 0.9 is the
  // invoice's 16.20, so the factor holds. In the row whose lines cannot match, neither 20.00 nor
  // 18.00 meets 30.00, so the spread values stay and a warning follows.
  const Durum durumlar[] = {
      // Discount inside the line: line 40.00 after 20 %, totals' lines the gross 50.00.
      {"satirda iskonto", "50.00", "40.00", {{"0015", "4.00"}}, {{"Kalem", "1", "C62", "40.00", "10", "4.00"}},
       {"40.00/4.00"}, ""},
      // Income-tax withholding lowered the tax-exclusive total: 2,500.00 lines, 2,250.00, VAT 500.00.
      {"gelir vergisi stopaji", "2500.00", "2250.00", {{"0015", "500.00"}, {"0003", "250.00"}},
       {{"Danışmanlık", "1", "C62", "1500.00", "20", "300.00"}, {"Rapor", "1", "C62", "1000.00", "20", "200.00"}},
       {"1500.00/300.00", "1000.00/200.00"}, ""},
      // A real document-level discount is still spread: lines 100.00, 90.00 after it, VAT 16.20 at 18 %.
      {"belge iskontosu", "100.00", "90.00", {{"0015", "16.20"}}, {{"Mal", "1", "C62", "100.00", "18", "18.00"}},
       {"90.00/16.20"}, ""},
      {"belge iskontosu, iki satir", "300.00", "240.00", {{"0015", "48.00"}},
       {{"A", "1", "C62", "200.00", "20", "40.00"}, {"B", "1", "C62", "100.00", "20", "20.00"}},
       {"160.00/32.00", "80.00/16.00"}, ""},
      // Lines whose VAT cannot be made to match stay as spread and are named.
      {"tutmayan satirlar", "100.00", "90.00", {{"0015", "30.00"}}, {{"Mal", "1", "C62", "100.00", "20", "20.00"}},
       {"90.00/18.00"},
       "[SATIR KDV FARKI] ABC2025000000001: Satırların KDV toplamı 18,00 TL, fatura KDV'si 30,00 TL; yüklenilen "
       "KDV'yi kontrol edin."},
      {"carpansiz fark", "100.00", "100.00", {{"0015", "25.00"}}, {{"Mal", "1", "C62", "100.00", "20", "20.00"}},
       {"100.00/20.00"},
       "[SATIR KDV FARKI] ABC2025000000001: Satırların KDV toplamı 20,00 TL, fatura KDV'si 25,00 TL; yüklenilen "
       "KDV'yi kontrol edin."},
      // Within five kuruş the main line takes the gap, as before, and nothing is said.
      {"kurus farki", "100.00", "100.00", {{"0015", "20.04"}}, {{"Mal", "1", "C62", "100.00", "20", "20.00"}},
       {"100.00/20.04"}, ""},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    o.satir_toplami = d.satir_toplami;
    o.haric = d.haric;
    o.vergiler = d.vergiler;
    o.satirlar = d.satirlar;
    Fatura f = fatura(o);
    std::vector<std::string> satirlar;
    // Putting net and VAT into one text per line lets a single comparison check the values, the
    // order and the number of lines.
    for (const auto& k : f.kalemler) satirlar.push_back(k.net_matrah.metin() + "/" + k.net_kdv.metin());
    EXPECT_EQ(satirlar, d.beklenen);
    EXPECT_EQ(f.uyari, d.uyari);
  }

  // A rejected line and a difference: the rejection warning stays, the
  // difference is not added on top.
  ornek::Fatura o;
  // The lines carry 200.00 VAT against 250.00 on the invoice, which alone would bring the
  // difference warning.
  o.vergiler = {{"0015", "250.00"}};
  o.satirlar = {ornek::Satir{"Otel", "1", "C62", "500.00", "20", "100.00"},
                ornek::Satir{"Bakım", "1", "C62", "500.00", "20", "100.00"}};
  Fatura f = fatura(o, false, kAlici, {"OTEL"});
  // The claimed 100.00 is the VAT of the one line that was kept, not the invoice's 250.00 less the
  // rejected 100.00.
  EXPECT_EQ(f.uyari, "[KISMİ/HARİÇ YÜKLENİM] ABC2025000000001: İndirilen 250,00 TL -> Yüklenilen 100,00 TL (Hariç: "
                     "Otel)");
  // A sale carries no warning of its own.
  o.satici_vkn = kSatici;
  o.alici_vkn = "3333333333";
  // The same gap of 50.00 is still in the sample here, so this shows that the difference warning
  // belongs to purchases.
  EXPECT_EQ(fatura(o, true, kSatici).uyari, "");
}

// Covers how a rounding gap is settled, how quantities are written and how the one-line summary is
// made. The lines' VAT adds up to 300.00 while the invoice says 300.01, and the missing kuruş has
// to land on exactly one line.
TEST(UblOku, YuvarlamaFarkiVeOzet) {
  ornek::Fatura o;
  o.vergiler = {{"0015", "300.01"}};
  // The first two lines tie at a net of 500.00, which tests the tie rule: the earlier one takes
  // the difference. Their quantities end in zeros that must disappear, and XYZ is an unknown unit
  // that falls back to Adet.
  o.satirlar = {ornek::Satir{"Küçük", "2.50", "KGM", "500.00", "20", "100.00"},
                ornek::Satir{"Büyük", "3.000", "XYZ", "500.00", "20", "100.00"},
                ornek::Satir{"Üçüncü", "5", "DAY", "400.00", "25", "100.00"}};
  o.haric = o.satir_toplami = "1400.00";
  Fatura f = fatura(o);
  ASSERT_EQ(f.kalemler.size(), 3u);
  EXPECT_EQ(f.kalemler[0].net_kdv.metin(), "100.01");  // first of the largest
  EXPECT_EQ(f.kalemler[1].net_kdv.metin(), "100.00");
  EXPECT_EQ(f.kalemler[0].miktar_str, "2.5 Kg");
  EXPECT_EQ(f.kalemler[1].miktar_str, "3 Adet");
  EXPECT_EQ(f.kalemler[2].miktar_str, "5 Gün");
  EXPECT_EQ(f.kalemler[2].oran, "%25");
  EXPECT_EQ(f.aciklama_ozet, "Küçük (ve 2 kalem)");
  EXPECT_EQ(f.miktar_ozet, "2.5 Kg");

  o.vergiler = {{"0015", "300.06"}};
  // A gap of 0.06 is beyond the five kuruş limit, so the line keeps its 100.00 instead of taking
  // the difference.
  EXPECT_EQ(fatura(o).kalemler[0].net_kdv.metin(), "100.00");

  o.satirlar.clear();
  // Without lines the summaries must not be empty; fixed texts take their place.
  Fatura bos = fatura(o);
  EXPECT_EQ(bos.aciklama_ozet, "Mal/Hizmet");
  EXPECT_EQ(bos.miktar_ozet, "1 Adet");
}

// Which rate and VAT a line shows, depending on whether it, another line or only the invoice
// states them. A rate of 18.9 is cut to %18 and not rounded to 19.
TEST(UblOku, VergisizSatirVeOranlar) {
  ornek::Satir s{"Yazılım", "1", "C62", "99.99", "18.9", "18.90"};
  ornek::Fatura o;
  o.satirlar = {s};
  o.vergiler = {{"0015", "18.90"}};
  o.haric = o.satir_toplami = "99.99";
  EXPECT_EQ(fatura(o).kalemler[0].oran, "%18");

  // Beside a line with VAT of its own, a line without a subtotal or a
  // ClassifiedTaxCategory: 20 percent.
  ornek::Satir vergisiz = s;
  vergisiz.kdv_alt_toplami = false;
  o.satirlar = {s, vergisiz};
  // 18.90 from the first line plus the 20.00 worked out for the second, so that no difference
  // between lines and invoice disturbs the check.
  o.vergiler = {{"0015", "38.90"}};
  o.haric = o.satir_toplami = "199.98";
  Fatura f = fatura(o);
  EXPECT_EQ(f.kalemler[1].oran, "%20");
  EXPECT_EQ(f.kalemler[1].net_kdv.metin(), "20.00");  // 19.998 -> 20.00
  // No line with VAT of its own: the invoice's VAT, its rate when it writes one.
  o.satirlar = {vergisiz};
  o.vergiler = {{"0015", "20.00"}};
  o.haric = o.satir_toplami = "99.99";
  Fatura yalniz = fatura(o);
  // The sample's tax subtotal states no percentage at this point, so the line takes the 20.00 but
  // shows no rate. Once the percentage is set below, the same line shows %20.
  EXPECT_EQ(yalniz.kalemler[0].oran, "");
  EXPECT_EQ(yalniz.kalemler[0].net_kdv.metin(), "20.00");
  o.vergi_yuzdeleri = {"20"};
  EXPECT_EQ(fatura(o).kalemler[0].oran, "%20");
}

// Lines whose text contains a rejected word are read but their VAT is not claimed. The match
// ignores case by Turkish rules: "demirbaş" meets "DEMİRBAŞ".
TEST(UblOku, RedKelimeleri) {
  ornek::Fatura o;
  o.satirlar = {ornek::Satir{"demirbaş bilgisayar", "1", "C62", "1000.00", "20", "200.00"}};
  // The empty word is there on purpose. An empty text is found in every string, so unless it is
  // skipped one blank entry in the list would reject all lines.
  Fatura f = fatura(o, false, kAlici, {"", "DEMİRBAŞ"});
  EXPECT_FALSE(f.kalemler[0].yuklenilebilir);
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "0.00");
  EXPECT_EQ(f.uyari, "[KISMİ/HARİÇ YÜKLENİM] ABC2025000000001: İndirilen 200,00 TL -> Yüklenilen 0,00 TL (Hariç: "
                     "demirbaş bilgisayar)");

  // Three of four lines match, so 50.00 of the 200.00 VAT remains claimed. The warning names the
  // first two rejected lines and leaves out the third, "araç C", although its VAT is excluded too.
  o.satirlar = {ornek::Satir{"Araç A", "1", "C62", "250.00", "20", "50.00"},
                ornek::Satir{"Kira", "1", "C62", "250.00", "20", "50.00"},
                ornek::Satir{"Araç B", "1", "C62", "250.00", "20", "50.00"},
                ornek::Satir{"araç C", "1", "C62", "250.00", "20", "50.00"}};
  f = fatura(o, false, kAlici, {"ARAÇ"});
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "50.00");
  EXPECT_EQ(f.uyari, "[KISMİ/HARİÇ YÜKLENİM] ABC2025000000001: İndirilen 200,00 TL -> Yüklenilen 50,00 TL (Hariç: "
                     "Araç A, Araç B)");

  // Calls the matcher directly: a real word after an empty one is still found, while an empty list
  // or a list holding just an empty word rejects nothing.
  EXPECT_TRUE(motor::red_kelimesi_iceriyor({"", "BİL"}, "BİLGİSAYAR"));
  EXPECT_FALSE(motor::red_kelimesi_iceriyor({}, "BİLGİSAYAR"));
  EXPECT_FALSE(motor::red_kelimesi_iceriyor({""}, "BİLGİSAYAR"));
}

// The unit code has to match exactly. Lower case, a leading blank, and an empty code all end in
// the default Adet, so "kgm" is not kilograms.
TEST(UblOku, BirimAdlari) {
  const std::pair<const char*, const char*> tablo[] = {
      {"C62", "Adet"}, {"NIU", "Adet"}, {"KGM", "Kg"},    {"TNE", "Ton"},   {"MTR", "Metre"}, {"MTK", "m2"},
      {"MTQ", "m3"},   {"LTR", "Litre"}, {"SET", "Set"}, {"PA", "Paket"}, {"DAY", "Gün"},   {"HUR", "Saat"},
      {"kgm", "Adet"}, {" KGM", "Adet"}, {"", "Adet"},
  };
  for (const auto& [kod, ad] : tablo) EXPECT_EQ(motor::birim_adi(kod), ad) << kod;
}

// A file that cannot be parsed is no error of the call: it comes back as left out, with the file
// name in place of the invoice number and without a summary.
TEST(UblOku, OkunamayanDosyalar) {
  ornek::Fatura o;
  const std::string xml = o.xml();
  struct Durum {
    const char* ad;
    std::string icerik;
    std::string uyari_basi;
  };
  // The length is given because the text holds zero bytes; built from the literal alone, the
  // string would end at the first of them, after three bytes instead of six.
  const std::string utf16("\xFF\xFE<\0I\0", 6);
  const Durum durumlar[] = {
      {"xml degil", "bu bir fatura değil", "XML Okuma Hatası: f.xml - "},
      {"bos dosya", "", "XML Okuma Hatası: f.xml - "},
      {"utf-16", utf16, "XML Okuma Hatası: f.xml - UTF-8 değil: "},
      {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"v\">]><Invoice/>",
       "XML Okuma Hatası: f.xml - XML hatası (satır 1, sütun 22): belge türü"},
      {"kapanmayan etiket", "<Invoice><a></Invoice>", "XML Okuma Hatası: f.xml - "},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    HaricFatura h = haric(d.icerik, false, kAlici);
    EXPECT_EQ(h.uyari.rfind(d.uyari_basi, 0), 0u) << h.uyari;
    EXPECT_EQ(h.fatura_no, "f.xml");
    EXPECT_FALSE(h.ozet);
  }
  // Exporters that add the byte-order mark twice still give a readable file.
  EXPECT_EQ(fatura(o).fatura_no, "ABC2025000000001");
  // The sample itself has just been read without trouble, so a failure here comes from the doubled
  // mark alone.
  auto r = oku("\xEF\xBB\xBF\xEF\xBB\xBF" + xml, false, kAlici);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(std::holds_alternative<Fatura>(*r));

  // Missing file.
  auto y = motor::ubl_fatura_oku("/yok/boyle/bir/dosya.xml", false, kAlici, {});
  // The file version of the reader treats a missing file like an unreadable one, with success
  // outside and a left-out file inside. Error 2 is the system's code for "no such file".
  ASSERT_TRUE(y.ok());
  const HaricFatura& yh = std::get<HaricFatura>(*y);
  EXPECT_EQ(yh.fatura_no, "dosya.xml");
  EXPECT_EQ(yh.uyari.rfind("XML Okuma Hatası: dosya.xml - ", 0), 0u);
  EXPECT_NE(yh.uyari.find("(os error 2)"), std::string::npos) << yh.uyari;
}

TEST(UblOku, FaturaOlmayanKok) {
  // Not refused: header values empty, VAT 0, the rest read as usual.
  ornek::Fatura o;
  std::string xml = o.xml();
  // Only the root's default namespace changes; the elements below it keep theirs. If the sample's
  // opening text ever changes, find gives npos and replace throws, so the test cannot pass
  // unnoticed.
  xml.replace(xml.find("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""),
              std::string("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"").size(),
              "<Invoice xmlns=\"urn:baska\"");
  // The element is still called Invoice, which is enough not to be refused as another document
  // type; a root with a different name is left out, as FaturaOlmayanlarNedeniyleBirakilir shows.
  // std::get throws if the file was left out after all.
  Fatura f = std::get<Fatura>(*oku(xml, false, kAlici));
  EXPECT_EQ(f.fatura_no, "");
  EXPECT_EQ(f.ettn, "");
  EXPECT_EQ(f.toplam_kdv.metin(), "0.00");
  EXPECT_EQ(f.matrah.metin(), "1000.00");
  EXPECT_EQ(f.karsi_vkn, kSatici);
  ASSERT_EQ(f.kalemler.size(), 1u);
}

// A number that is written but cannot be read ends the whole call with an error, unlike broken
// XML, which leaves out the one file. The cases touch a total, a line rate, a quantity and a
// withheld amount.
TEST(UblOku, BozukTutarCagriyiBitirir) {
  struct Durum {
    const char* ad;
    ornek::Fatura o;
  };
  ornek::Fatura virgul;
  virgul.haric = "12,50";
  // With this buyer the invoice would otherwise be left out as a mismatch. Getting an error
  // instead proves that the amounts are parsed first.
  virgul.alici_vkn = "baska firma";  // the totals are read before any party check
  ornek::Fatura oran;
  oran.satirlar[0].oran = "yirmi";
  ornek::Fatura miktar;
  miktar.satirlar[0].miktar = "1.2.3";
  ornek::Fatura tevkifat;
  // The amount holds two capital letters O in place of zeros, so it looks right to the eye but is
  // no number.
  tevkifat.tevkifat = ornek::Tevkifat{"7OO.00", "70", "603"};
  // Amounts at the edge of the decimal's range end the call instead of
  // wrapping or crashing.
  ornek::Fatura dev;
  // The value is 2 to the power 96 less 1, the largest number a 96-bit decimal can hold. With its
  // negative as the inclusive total, the difference between the two no longer fits.
  dev.haric = "79228162514264337593543950335";
  dev.dahil = "-79228162514264337593543950335";
  ornek::Fatura dev_satir;
  dev_satir.satirlar[0].net = "79228162514264337593543950335";
  // Without a tax subtotal the line's VAT cannot be read and has to be worked out from the huge
  // net.
  dev_satir.satirlar[0].kdv_alt_toplami = false;
  for (const ornek::Fatura* o : {&virgul, &oran, &miktar, &tevkifat, &dev, &dev_satir}) {
    auto r = oku(o->xml(), false, kAlici);
    EXPECT_FALSE(r.ok());
  }
}

TEST(UblOku, AdlarVeKisiAdi) {
  ornek::Fatura o;
  std::string xml = o.xml();
  const std::string ad = "<cac:PartyName><cbc:Name>Tedarikçi A.Ş.</cbc:Name></cac:PartyName>";
  // The party name is replaced by a person, so the title has to be put together from first name
  // and family name with a blank between.
  xml.replace(xml.find(ad), ad.size(),
              "<cac:Person><cbc:FirstName>Ayşe</cbc:FirstName><cbc:FamilyName>Yılmaz</cbc:FamilyName></cac:Person>");
  Fatura f = std::get<Fatura>(*oku(xml, false, kAlici));
  EXPECT_EQ(f.karsi_unvan, "Ayşe Yılmaz");
  // The summary of a left-out file keeps only the party name.
  auto r = oku(xml, false, kSatici);
  EXPECT_EQ(std::get<HaricFatura>(*r).ozet->karsi_unvan, "");
}

}  // namespace

namespace {

const std::filesystem::path kOrnekler = std::filesystem::path(ORVANTA_TEST_VERI) / "ubltr";

// Reads a sample from disk, so these tests also cover opening the file. On an error it returns an
// empty left-out invoice; a caller asking for a Fatura then gets an exception from std::get.
motor::OkunanFatura ornek_oku(const char* ad, bool satis, const std::string& vkn) {
  auto r = motor::ubl_fatura_oku(kOrnekler / ad, satis, vkn, {});
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.hata());
  return r.ok() ? *r : motor::OkunanFatura(motor::HaricFatura{});
}

TEST(UblGercekOrnekler, EntegratorOrnekleri) {
  // Integrator samples: seller and buyer share one number, lines carry
  // five-decimal VAT, and the files embed a large Base64 display template.
  Fatura s = std::get<Fatura>(ornek_oku("satis_fatura_ornek.xml", false, ""));
  EXPECT_EQ(s.fatura_no, "DMY20180515151041");
  EXPECT_EQ(s.ettn, "a8b99bfc-90cc-4fb7-9638-22a1664ba851");
  EXPECT_EQ(s.karsi_vkn, "4840847211");
  EXPECT_EQ(s.matrah.metin(), "10.00");
  EXPECT_EQ(s.toplam_kdv.metin(), "1.80");
  ASSERT_EQ(s.kalemler.size(), 1u);
  EXPECT_EQ(s.kalemler[0].net_kdv.metin(), "1.80");
  EXPECT_EQ(s.kalemler[0].oran, "%18");

  // The type is withholding but the file withholds nothing: the full 1.80 goes on the invoice line
  // and 0.00 remains for the second declaration.
  Fatura t = std::get<Fatura>(ornek_oku("tevkifat_fatura_ornek.xml", false, ""));
  EXPECT_EQ(t.uyari, "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] DMY20180515153254: Fatura satırına 1,80 TL yazıldı. Kalan "
                     "0,00 TL için 2 No'lu KDV ekleyin.");

  HaricFatura i = std::get<HaricFatura>(ornek_oku("iade_fatura_ornek.xml", false, ""));
  EXPECT_EQ(i.uyari.rfind("[ALIŞ İADE FATURASI] DMY20180515152211", 0), 0u);
  // The same return invoice is read twice. Without a company number it is a purchase return; with
  // the number that is also the seller's it becomes a sale return in the wrong folder, since the
  // seller check comes first.
  HaricFatura ib = std::get<HaricFatura>(ornek_oku("iade_fatura_ornek.xml", false, "4840847211"));
  EXPECT_EQ(ib.uyari.rfind("[YANLIŞ KLASÖR - SATIŞ İADE] DMY20180515152211", 0), 0u);

  // A despatch advice among the invoices is left out as what it is, with or
  // without the company's number.
  for (const char* vkn : {"", "4840847211"}) {
    auto irs = ornek_oku("source_resource_xml_irsaliye_temel_ornek.xml", false, vkn);
    ASSERT_TRUE(std::holds_alternative<HaricFatura>(irs));
    EXPECT_EQ(std::get<HaricFatura>(irs).uyari, "source_resource_xml_irsaliye_temel_ornek.xml: fatura değil "
                                                "(e-İrsaliye); faturalar arasında sayılmadı.");
  }
}

// A sale to a private buyer: the eleven-digit personal number stands where a company would have
// its ten-digit tax number, and the person's name becomes the title.
TEST(UblGercekOrnekler, EArsivKisiyeSatis) {
  Fatura f = std::get<Fatura>(ornek_oku("sample_invoice.xml", true, "1234567890"));
  EXPECT_EQ(f.karsi_vkn, "12345678901");
  EXPECT_EQ(f.karsi_unvan, "Ahmet Yılmaz");
  EXPECT_EQ(f.seri, "");
  EXPECT_EQ(f.sira_no, "FIT2023000000001");
  EXPECT_TRUE(f.satis_mi);
}

TEST(UblGercekOrnekler, KodListesindekiIadeTipleri) {
  // Every return type of the official list must be read as a return, and
  // nothing else.
  std::ifstream f(kOrnekler / "UBL-TR_Codelist.xml");
  std::string metin((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t bas = metin.find("name=\"InvoiceTypeCodeList\"");
  ASSERT_NE(bas, std::string::npos);
  // The list is cut out by its delimiters: it begins after an apostrophe and comma and ends before
  // a comma and apostrophe, which leaves the codes separated by single commas.
  bas = metin.find("',", bas) + 2;
  size_t son = metin.find(",'", bas);
  std::string liste = metin.substr(bas, son - bas);
  int iade = 0;
  // The bound includes the size so that the last code, which has no comma after it, is handled as
  // well; j then becomes the size, i passes it and the loop ends.
  for (size_t i = 0; i <= liste.size();) {
    size_t j = liste.find(',', i);
    if (j == std::string::npos) j = liste.size();
    std::string tip = liste.substr(i, j - i);
    const bool beklenen = tip.find("IADE") != std::string::npos;
    iade += beklenen;
    EXPECT_EQ(motor::iade_tipi_mi(tip), beklenen) << tip;
    i = j + 1;
  }
  // Guards the loop itself: if the list were cut out wrongly and came back empty, the comparisons
  // above would pass without having tested a single return type.
  EXPECT_EQ(iade, 2);  // IADE, TEVKIFATIADE
  EXPECT_TRUE(motor::iade_tipi_mi("YTBIADE"));
  EXPECT_TRUE(motor::iade_tipi_mi("YTBTEVKIFATIADE"));
  // The code contains IADE but is no return type, so the function must not be a plain substring
  // search.
  EXPECT_FALSE(motor::iade_tipi_mi("IADEX"));
}

}  // namespace

namespace {

TEST(UblOku, AdAlaniBildirimleriHerYerde) {
  // Elements are matched by namespace URI, whatever the prefix and wherever
  // it is declared; a prefix bound to another URI does not count.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<f:Invoice xmlns:f=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">\n"
      "  <cbc:ID xmlns:cbc=\"urn:baska\">YANLIS</cbc:ID>\n"
      "  <ID xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">DOGRU1</ID>\n"
      "  <x:AccountingSupplierParty xmlns:x=\"urn:oasis:names:specification:ubl:schema:xsd:"
      "CommonAggregateComponents-2\" xmlns:y=\"urn:oasis:names:specification:ubl:schema:xsd:"
      "CommonBasicComponents-2\"><x:Party><x:PartyIdentification><y:ID schemeID=\"VKN\">111</y:ID>"
      "</x:PartyIdentification><x:PartyName><y:Name>Satıcı</y:Name></x:PartyName></x:Party>"
      "</x:AccountingSupplierParty>\n"
      "  <AccountingCustomerParty><Party><PartyIdentification><ID schemeID=\"VKN\">999</ID>"
      "</PartyIdentification></Party></AccountingCustomerParty>\n"
      "</f:Invoice>\n";
  auto r = oku(xml, false, "");
  ASSERT_TRUE(r.ok());
  const Fatura& f = std::get<Fatura>(*r);
  // The ID with the usual cbc prefix comes first in the document but is bound to another
  // namespace. Matching by prefix or by local name would return YANLIS here.
  EXPECT_EQ(f.fatura_no, "DOGRU1");
  EXPECT_EQ(f.karsi_vkn, "111");
  EXPECT_EQ(f.karsi_unvan, "Satıcı");
  // The buyer party is in no namespace, so the company cannot be found there.
  auto g = oku(xml, false, "999");
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(std::get<HaricFatura>(*g).uyari.rfind("[GEK01 - ALICI UYUMSUZ] DOGRU1: Alıcı VKN ()", 0), 0u);
}

TEST(UblOku, DerinIcIceGecmeCokmez) {
  // A hostile nesting depth must neither crash nor hang the reader; beyond
  // 1,000 levels the file is left out unread.
  ornek::Fatura o;
  std::string derin;
  for (int i = 0; i < 200000; ++i) derin += "<a>";
  // The tags are closed again so that the document is well formed and the depth is the one reason
  // to leave it out, not a missing end tag.
  for (int i = 0; i < 200000; ++i) derin += "</a>";
  // The nesting sits inside the tax type code, an element whose text the reader needs, so it
  // cannot be passed over as unknown content.
  o.ek = "<cac:TaxTotal><cac:TaxSubtotal><cac:TaxCategory><cac:TaxScheme><cbc:TaxTypeCode>" + derin +
         "</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>";
  o.vergiler.clear();
  auto r = oku(o.xml(), false, kAlici);
  ASSERT_TRUE(r.ok());
  // The part from the first " - " on is compared, which drops the file name in front and checks
  // the reason in full.
  EXPECT_EQ(std::get<HaricFatura>(*r).uyari.substr(std::get<HaricFatura>(*r).uyari.find(" - ")),
            " - XML 1.000 düzeyden derin; okunmadı.");
}

}  // namespace

namespace {

// A sale that withholds under two codes keeps every subtotal; the first code
// and ratio stay the invoice's own, and the shares by code add up to the
// total only when the subtotals do.
TEST(UblOku, BirdenCokTevkifatAltToplami) {
  // Two withholding codes on one sale: 2,700.00 at 90 percent under 613 and 500.00 at 50 percent
  // under 627, together the block's total of 3,200.00. The invoice's own code and ratio come from
  // the first.
  ornek::Fatura o;
  o.satici_vkn = kSatici;
  o.alici_vkn = "3333333333";
  o.tip = "TEVKIFAT";
  o.tevkifat = ornek::Tevkifat{"2700.00", "90", "613"};
  o.ek_tevkifatlar = {ornek::Tevkifat{"500.00", "50", "627"}};
  o.tevkifat_toplami = "3200.00";
  Fatura f = fatura(o, true, kSatici);
  EXPECT_EQ(f.tevkifat_kodu, "613");
  EXPECT_EQ(f.tevkifat_orani, "9/10");
  EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "3200.00");
  const std::vector<motor::TevkifatAltToplami> beklenen = {{"613", "9/10", *motor::Ondalik::oku("2700.00")},
                                                           {"627", "5/10", *motor::Ondalik::oku("500.00")}};
  EXPECT_EQ(f.tevkifat_alt_toplamlari, beklenen);
  EXPECT_EQ(motor::tevkifat_kod_paylari(f), beklenen);
  EXPECT_EQ(motor::tevkifat_kodlari(f), (std::vector<std::string>{"613", "627"}));

  struct Durum {
    const char* ad;
    std::string toplam;
    std::vector<std::string> paylar;  // "kod=tutar"
  };
  // One kuruş too much, 3,200.01, is added to the first share, giving 2,700.01 and 500.00. From
  // two kuruş on the split is given up and the whole total stands under the first code.
  const Durum durumlar[] = {
      // A kuruş of rounding between the block and its subtotals goes to the first share.
      {"bir kuruş fark", "3200.01", {"613=2700.01", "627=500.00"}},
      {"tutmayan alt toplamlar", "3200.02", {"613=3200.02"}},
      {"eksik alt toplamlar", "4000.00", {"613=4000.00"}},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    o.tevkifat_toplami = d.toplam;
    std::vector<std::string> paylar;
    for (const auto& p : motor::tevkifat_kod_paylari(fatura(o, true, kSatici)))
      paylar.push_back(p.kod + "=" + p.tutar.metin());
    EXPECT_EQ(paylar, d.paylar);
  }

  // One subtotal, or two under one code: one code, the whole total.
  o.ek_tevkifatlar = {ornek::Tevkifat{"500.00", "50", "613"}};
  // Both subtotals now carry 613, and the code must appear once in the list, not twice.
  o.tevkifat_toplami = "3200.00";
  EXPECT_EQ(motor::tevkifat_kodlari(fatura(o, true, kSatici)), (std::vector<std::string>{"613"}));
  o.ek_tevkifatlar.clear();
  o.tevkifat_toplami.reset();
  // With the second subtotal and the explicit total removed, the one remaining share equals the
  // block's 2,700.00.
  Fatura tek = fatura(o, true, kSatici);
  ASSERT_EQ(motor::tevkifat_kod_paylari(tek).size(), 1u);
  EXPECT_EQ(motor::tevkifat_kod_paylari(tek)[0].tutar.metin(), "2700.00");

  // A malformed subtotal amount stops the folder like the block's own.
  o.ek_tevkifatlar = {ornek::Tevkifat{"5OO.00", "50", "627"}};
  EXPECT_FALSE(oku(o.xml(), true, kSatici).ok());
}

}  // namespace

namespace {

// ---- Real invoices: currencies, withholding in the tax total, lines without VAT

TEST(UblDoviz, TutarlarFaturaKuruylaTlOlur) {
  // A EUR purchase: VAT 61.07 at 47.039 is 2,872.67 TL.
  ornek::Fatura o;
  o.no = "EUR2025000000001";
  o.haric = o.satir_toplami = "305.35";
  o.dahil = "366.42";
  o.vergiler = {{"0015", "61.07"}};
  o.satirlar = {ornek::Satir{"Yedek parça", "1", "C62", "305.35", "20", "61.07"}};
  // The blanks around the currency code are deliberate: the warning below must show it trimmed.
  o.ek = ornek::doviz(" EUR ", "47.039");
  Fatura f = fatura(o);
  // 305.35 times 47.039 is 14,363.35865, rounded to 14,363.36. The line with the same net has to
  // give the same figure, so that the lines still add up to the total.
  EXPECT_EQ(f.matrah.metin(), "14363.36");
  EXPECT_EQ(f.toplam_kdv.metin(), "2872.67");
  EXPECT_EQ(f.indirilen_kdv.metin(), "2872.67");
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "2872.67");
  ASSERT_EQ(f.kalemler.size(), 1u);
  EXPECT_EQ(f.kalemler[0].net_matrah.metin(), "14363.36");
  EXPECT_EQ(f.kalemler[0].net_kdv.metin(), "2872.67");
  EXPECT_EQ(f.uyari, "[DÖVİZLİ FATURA] EUR2025000000001: EUR tutarları fatura kuru 47,039 ile TL'ye çevrildi.");
  // The rate stays with the invoice so that other amounts of the same file can be converted later;
  // lira invoices leave it empty.
  ASSERT_TRUE(f.doviz_kuru);
  EXPECT_EQ(f.doviz_kuru->metin(), "47.039");

  // A USD withheld sale: the withholding in TL too, and a left-out copy's
  // summary as well.
  ornek::Fatura s;
  s.no = "USD2025000000001";
  s.tip = "TEVKIFAT";
  s.tevkifat = ornek::Tevkifat{"140.00", "70", "603"};
  s.ek = ornek::doviz("usd", "38.4567");
  Fatura sf = fatura(s, true, kSatici);
  EXPECT_EQ(sf.matrah.metin(), "38456.70");
  EXPECT_EQ(sf.toplam_kdv.metin(), "7691.34");
  // 140.00 times 38.4567 is 5,383.938, so 5,383.94. The ratio of 7/10 is no amount and must come
  // through the conversion unchanged.
  EXPECT_EQ(sf.tevkif_edilen_kdv.metin(), "5383.94");
  EXPECT_EQ(sf.tevkifat_orani, "7/10");
  ASSERT_EQ(sf.tevkifat_alt_toplamlari.size(), 1u);
  EXPECT_EQ(sf.tevkifat_alt_toplamlari[0].tutar.metin(), "5383.94");
  EXPECT_EQ(sf.uyari, "[DÖVİZLİ FATURA] USD2025000000001: usd tutarları fatura kuru 38,4567 ile TL'ye çevrildi.");
  // The summary of a left-out invoice must be in lira as well, or foreign amounts would stand
  // among lira ones without a sign of it.
  HaricFatura h = haric(s.xml(), false, kSatici);  // the company's own sale in the purchase folder
  ASSERT_TRUE(h.ozet);
  EXPECT_EQ(h.ozet->matrah.metin(), "38456.70");
  EXPECT_EQ(h.ozet->toplam_kdv.metin(), "7691.34");
}

TEST(UblDoviz, TrySayilanlarVeKursuzlar) {
  // TRY in any case and blank count as TL: nothing is converted.
  for (const char* para : {"TRY", " try ", ""}) {
    ornek::Fatura o;
    o.ek = ornek::doviz(para, "");
    Fatura f = fatura(o);
    EXPECT_EQ(f.toplam_kdv.metin(), "200.00") << para;
    EXPECT_EQ(f.uyari, "") << para;
    EXPECT_FALSE(f.doviz_kuru) << para;
  }
  // Another currency without a usable rate stays out of the lists.
  for (const char* kur : {"", "0", "-1.5", "kırk", "0.000"}) {
    // A missing, zero, negative or unreadable rate leaves out this one invoice. That differs from
    // a malformed amount, which ends the call: "kırk" is not an error here.
    ornek::Fatura o;
    o.ek = ornek::doviz("EUR", kur);
    HaricFatura h = haric(o.xml(), false, kAlici);
    EXPECT_EQ(h.uyari, "[DÖVİZ KURU YOK] ABC2025000000001: EUR cinsinden; kur bulunamadığından listelere alınmadı.")
        << kur;
    ASSERT_TRUE(h.ozet);
    EXPECT_EQ(h.ozet->matrah.metin(), "1000.00");  // as written: there is no rate
  }
  // A party check speaks first.
  ornek::Fatura baska;
  baska.ek = ornek::doviz("EUR", "");
  // This invoice has two reasons to be left out, a foreign buyer and a missing rate; the buyer is
  // the one reported.
  EXPECT_EQ(haric(baska.xml(), false, "3333333333").uyari.rfind("[GEK01 - ALICI UYUMSUZ]", 0), 0u);
}

// The rate is used the way its codes run: the document's currency to lira
// multiplies, lira to the document's currency divides, "Divide" turns either
// round; a rate between other currencies gives no TL and leaves the invoice
// out. 1,000.00 and 200.00 of the document in TL, or the reason.
TEST(UblDoviz, KurunYonuKodlarindan) {
  // A null matrah marks the rows that must be left out, and uyari then holds the currency pair
  // named in the reason. In the other rows uyari is the wording that tells multiplying from
  // dividing.
  struct Durum {
    const char* ad;
    std::string para, kaynak, hedef, islem, oran;
    const char *matrah, *kdv, *uyari;
  } durumlar[] = {
      {"belge parası TL'ye", "EUR", "EUR", "TRY", "", "47.039", "47039.00", "9407.80", "ile"},
      {"kodsuz kur", "EUR", "", "", "", "47.039", "47039.00", "9407.80", "ile"},
      {"eski lira kodu hedefte", "EUR", "EUR", "TRL", "", "47.039", "47039.00", "9407.80", "ile"},
      {"küçük harfli kodlar", "eur", "eur", "try", "", "47.039", "47039.00", "9407.80", "ile"},
      {"TL'den belge parasına", "EUR", "TRY", "EUR", "", "0.0212589", "47039.12", "9407.82", "ile bölünerek"},
      {"eski liradan belge parasına", "EUR", "TRL", "EUR", "", "0.0212589", "47039.12", "9407.82", "ile bölünerek"},
      {"bölen kur", "EUR", "EUR", "TRY", "Divide", "0.0212589", "47039.12", "9407.82", "ile bölünerek"},
      {"ters yönde bölen kur", "EUR", "TRY", "EUR", "Divide", "47.039", "47039.00", "9407.80", "ile"},
      {"başka iki para", "USD", "USD", "EUR", "", "1.08", nullptr, nullptr, "USD→EUR"},
      {"belgeninkinden başka kaynak", "EUR", "GBP", "TRY", "", "1.17", nullptr, nullptr, "GBP→TRY"},
      {"TL'den başka paraya", "EUR", "TRY", "USD", "", "0.0212589", nullptr, nullptr, "TRY→USD"},
      {"hedefsiz", "EUR", "EUR", "", "", "47.039", nullptr, nullptr, "EUR→(yok)"},
      {"kaynaksız", "EUR", "", "TRY", "", "47.039", nullptr, nullptr, "(yok)→TRY"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    // The rate element is written by hand because each code must be able to be absent, which is
    // something other than present and empty.
    o.ek = "<cbc:DocumentCurrencyCode>" + d.para + "</cbc:DocumentCurrencyCode><cac:PricingExchangeRate>";
    if (!d.kaynak.empty()) o.ek += "<cbc:SourceCurrencyCode>" + d.kaynak + "</cbc:SourceCurrencyCode>";
    if (!d.hedef.empty()) o.ek += "<cbc:TargetCurrencyCode>" + d.hedef + "</cbc:TargetCurrencyCode>";
    o.ek += "<cbc:CalculationRate>" + d.oran + "</cbc:CalculationRate>";
    if (!d.islem.empty()) o.ek += "<cbc:MathematicOperatorCode>" + d.islem + "</cbc:MathematicOperatorCode>";
    o.ek += "</cac:PricingExchangeRate>";
    if (!d.matrah) {
      HaricFatura h = haric(o.xml(), false, kAlici);
      EXPECT_EQ(h.uyari, "[DÖVİZ KURU YOK] ABC2025000000001: " + d.para + " cinsinden; faturadaki kur " + d.uyari +
                             " için, TL karşılığı bulunamadı.");
      continue;
    }
    Fatura f = fatura(o);
    EXPECT_EQ(f.matrah.metin(), d.matrah);
    EXPECT_EQ(f.toplam_kdv.metin(), d.kdv);
    ASSERT_EQ(f.kalemler.size(), 1u);
    EXPECT_EQ(f.kalemler[0].net_kdv.metin(), d.kdv);
    // Dividing 1,000.00 by 0.0212589 gives 47,039.12, while multiplying by 47.039 gives 47,039.00,
    // so the figures show which way was taken. Lira to document currency together with "Divide"
    // turns the rate round twice and multiplies again.
    EXPECT_EQ(f.uyari, "[DÖVİZLİ FATURA] ABC2025000000001: " + d.para + " tutarları fatura kuru " +
                           motor::virgullu_metin(*motor::Ondalik::oku(d.oran)) + " " + d.uyari + " TL'ye çevrildi.");
    // The declaration check converts the file's own amounts the same way.
    EXPECT_EQ(motor::tl_karsiligi(f, *motor::Ondalik::oku("200.00")).metin(), d.kdv);
  }
}

// The tax administration's own samples write the lira's former code for
// every amount and give no rate: lira, read as written.
TEST(UblDoviz, EskiLiraKoduLiradir) {
  for (const char* para : {"TRL", "trl", " TRL "}) {
    ornek::Fatura o;
    o.ek = std::string("<cbc:DocumentCurrencyCode>") + para + "</cbc:DocumentCurrencyCode>";
    std::string xml = o.xml();
    // Each amount in the sample is relabelled. Both texts are 16 characters long, and since the
    // new one no longer matches, searching again from the same place moves on and the loop ends.
    for (std::size_t i = 0; (i = xml.find("currencyID=\"TRY\"", i)) != std::string::npos;)
      xml.replace(i, 16, "currencyID=\"TRL\"");
    auto r = oku(xml, false, kAlici);
    // Both conditions are needed before std::get below: the call must have succeeded and the
    // invoice must not have been left out for want of a rate.
    ASSERT_TRUE(r.ok() && std::holds_alternative<Fatura>(*r)) << para;
    const Fatura& f = std::get<Fatura>(*r);
    EXPECT_EQ(f.matrah.metin(), "1000.00") << para;
    EXPECT_EQ(f.toplam_kdv.metin(), "200.00") << para;
    EXPECT_EQ(f.uyari, "") << para;
    EXPECT_FALSE(f.doviz_kuru) << para;
  }
  // A lira invoice's rate element, of whatever currency, changes nothing.
  ornek::Fatura o;
  o.ek = "<cbc:DocumentCurrencyCode>TRL</cbc:DocumentCurrencyCode><cac:PricingExchangeRate><cbc:SourceCurrencyCode>"
         "EUR</cbc:SourceCurrencyCode><cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode><cbc:CalculationRate>47.039"
         "</cbc:CalculationRate></cac:PricingExchangeRate>";
  Fatura f = fatura(o);
  EXPECT_EQ(f.toplam_kdv.metin(), "200.00");
  EXPECT_EQ(f.uyari, "");
}

// Some invoices write withholding as an extra 9015 subtotal in the tax total instead of a block of
// its own. The ratio comes from the two percentages: 7.2 over 18 is 0.4, so 4/10.
TEST(UblVergiToplamindakiTevkifat, OranKodVeUyari) {
  // 4/10 of 18 percent VAT written as a 9015 subtotal of 7.2 percent.
  struct Durum {
    // The amounts stay at 72.00 of 180.00, which is 0.4, in each row. The last two rows still
    // expect no ratio, so it must not be worked out from the amounts. A code that is not in the
    // tables, such as 351, is treated like a missing one.
    const char* ad;
    std::string yuzde_kdv, yuzde_tevkifat, kod_ogesi;
    const char *oran, *kod;
    bool kod_uyarisi;
  } durumlar[] = {
      {"oran ve kod", "18", "7.2", "<cbc:TaxExemptionReasonCode>601</cbc:TaxExemptionReasonCode>", "4/10", "601", false},
      {"kod yok", "18", "7.2", "", "4/10", "", true},
      {"tablolarda olmayan kod", "18", "7.2", "<cbc:TaxExemptionReasonCode>351</cbc:TaxExemptionReasonCode>", "4/10", "",
       true},
      {"onda bire bölünmeyen oran", "18", "7", "", "", "", true},
      {"yüzdesiz", "", "7.2", "", "", "", true},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ornek::Fatura o;
    o.no = "TEV2025000000001";
    o.tip = "TEVKIFAT";
    o.haric = o.satir_toplami = "1000.00";
    o.vergiler = {{"0015", "180.00"}};
    o.vergi_yuzdeleri = {d.yuzde_kdv};
    o.vergi_ek = "<cac:TaxSubtotal><cbc:TaxAmount>72.00</cbc:TaxAmount><cbc:Percent>" + d.yuzde_tevkifat +
                 "</cbc:Percent><cac:TaxCategory>" + d.kod_ogesi +
                 "<cac:TaxScheme><cbc:TaxTypeCode>9015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>"
                 "</cac:TaxSubtotal>";
    o.satirlar = {ornek::Satir{"Taşıma", "1", "C62", "1000.00", "18", "180.00"}};
    Fatura f = fatura(o, true, kSatici);
    EXPECT_EQ(f.toplam_kdv.metin(), "180.00");  // the 0015 subtotals only
    EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "72.00");
    // With 7 over 18, about 0.389, there is no whole tenth, and the ratio stays empty instead of
    // being rounded to 4/10.
    EXPECT_EQ(f.tevkifat_orani, d.oran);
    EXPECT_EQ(f.tevkifat_kodu, d.kod);
    std::string uyari = "[TEVKİFAT VERGİ TOPLAMINDA] TEV2025000000001: tevkifat 72,00 TL fatura vergi toplamında "
                        "yazılmış; tevkifat olarak okundu.";
    if (d.kod_uyarisi) uyari += " Tevkifat kodu yazılmamış; seçilen tevkifat kodu altında sayılır.";
    EXPECT_EQ(f.uyari, uyari);
    // As a purchase the warning asks for the withheld part only.
    Fatura a = fatura(o);
    // 180.00 less the withheld 72.00. The purchase warning is searched for within the text below,
    // not compared as a whole.
    EXPECT_EQ(a.indirilen_kdv.metin(), "108.00");
    EXPECT_NE(a.uyari.find("[TEVKİFATLI ALIŞ - 2 NO'LU KDV] TEV2025000000001: Fatura satırına 108,00 TL yazıldı. "
                           "Kalan 72,00 TL için 2 No'lu KDV ekleyin."),
              std::string::npos)
        << a.uyari;
  }
}

TEST(UblVergiToplamindakiTevkifat, BlokVarkenOkunmaz) {
  // A withholding block is the withholding; a 9015 subtotal beside it adds nothing.
  ornek::Fatura o;
  o.tip = "TEVKIFAT";
  o.tevkifat = ornek::Tevkifat{"140.00", "70", "603"};
  o.vergi_ek = "<cac:TaxSubtotal><cbc:TaxAmount>72.00</cbc:TaxAmount><cac:TaxCategory><cac:TaxScheme>"
               "<cbc:TaxTypeCode>9015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>";
  Fatura f = fatura(o, true, kSatici);
  // The block's 140.00 stands alone; adding the 72.00 of the subtotal would count withholding
  // twice and give 212.00.
  EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "140.00");
  EXPECT_EQ(f.tevkifat_kodu, "603");
  EXPECT_EQ(f.uyari, "");
}

// A sale whose type says withholding but which withholds nothing is kept as an ordinary sale with
// a warning. Changing the type to SATIS makes the warning go away, so it depends on the type code
// and not on the amounts.
TEST(UblVergiToplamindakiTevkifat, TevkifatsizTevkifatSatisi) {
  ornek::Fatura o;
  o.no = "TEV2025000000002";
  o.tip = "TEVKIFAT";
  Fatura f = fatura(o, true, kSatici);
  EXPECT_EQ(f.tevkif_edilen_kdv.metin(), "0.00");
  EXPECT_EQ(f.uyari, "[TEVKİFAT TUTARI YOK] TEV2025000000002: fatura tipi TEVKIFAT, ancak faturada tevkifat "
                     "yazılmamış; tevkifatsız satış sayıldı.");
  o.tip = "SATIS";
  EXPECT_EQ(fatura(o, true, kSatici).uyari, "");
}

TEST(UblKdvsizSatirlar, FaturaKdvsiSatirlaraDagilir) {
  // Special consumption tax: the lines carry no VAT, the tax total does.
  ornek::Satir a{"Otomobil", "1", "C62", "5000.00", "", ""}, b{"Aksesuar", "1", "C62", "1391.65", "", ""};
  a.kdv_alt_toplami = b.kdv_alt_toplami = false;
  ornek::Fatura o;
  o.haric = o.satir_toplami = "6391.65";
  o.vergiler = {{"0071", "2500.00"}, {"0015", "1482.17"}};
  // The percentages go with vergiler by position: the 0071 tax has none and the 0015 VAT has 20,
  // which then shows on both lines.
  o.vergi_yuzdeleri = {"", "20"};
  o.satirlar = {a, b};
  Fatura f = fatura(o);
  ASSERT_EQ(f.kalemler.size(), 2u);
  EXPECT_EQ(f.kalemler[0].net_kdv.metin(), "1159.46");
  EXPECT_EQ(f.kalemler[1].net_kdv.metin(), "322.71");
  EXPECT_EQ(f.kalemler[0].oran, "%20");
  EXPECT_EQ(f.yuklenilen_kdv.metin(), "1482.17");
  EXPECT_EQ(f.uyari, "");

  // The rounding rest goes to the line with the largest net; with two VAT
  // rates the lines show none.
  ornek::Satir c{"Muayene", "1", "C62", "10.00", "", ""};
  c.kdv_alt_toplami = false;
  o.satirlar = {c, c, c};
  o.haric = o.satir_toplami = "30.00";
  // 60.00 and 40.00 make 100.00 over three equal lines: 33.33 each leaves 0.01, and as all nets
  // tie the first line takes it.
  o.vergiler = {{"0015", "60.00"}, {"0015", "40.00"}};
  o.vergi_yuzdeleri = {"10", "20"};
  Fatura g = fatura(o);
  ASSERT_EQ(g.kalemler.size(), 3u);
  EXPECT_EQ(g.kalemler[0].net_kdv.metin(), "33.34");
  EXPECT_EQ(g.kalemler[1].net_kdv.metin(), "33.33");
  EXPECT_EQ(g.kalemler[2].net_kdv.metin(), "33.33");
  EXPECT_EQ(g.kalemler[0].oran, "");

  // An exempt invoice: no VAT, so none on its lines either.
  o.vergiler = {{"0015", "0.00"}};
  o.vergi_yuzdeleri = {"0"};
  Fatura m = fatura(o);
  EXPECT_EQ(m.kalemler[0].net_kdv.metin(), "0.00");
  EXPECT_EQ(m.yuklenilen_kdv.metin(), "0.00");
  // A stated rate of zero is shown as %0, which differs from the empty text for an unknown or
  // mixed rate.
  EXPECT_EQ(m.kalemler[0].oran, "%0");

  // One line with VAT of its own keeps the rule as built for the others.
  ornek::Satir kdvli{"Hizmet", "1", "C62", "10.00", "20", "2.00"};
  // As soon as one line has its own VAT, nothing is shared out. The line without VAT gets 20
  // percent of 10.00, which is 2.00, and both together match the invoice's 4.00.
  o.satirlar = {kdvli, c};
  o.haric = o.satir_toplami = "20.00";
  o.vergiler = {{"0015", "4.00"}};
  o.vergi_yuzdeleri = {"20"};
  Fatura k = fatura(o);
  EXPECT_EQ(k.kalemler[1].net_kdv.metin(), "2.00");
  EXPECT_EQ(k.kalemler[1].oran, "%20");
}

// ---- Envelopes and other documents

TEST(UblZarf, ZarftakiTekFaturaOkunur) {
  // An envelope around a single invoice must give the same result as the bare invoice, by both
  // ways of reading the document.
  ornek::Fatura o;
  o.no = "ZRF2025000000001";
  Fatura f = std::get<Fatura>(*oku(ornek::zarfla(o.xml()), false, kAlici));
  EXPECT_EQ(f.fatura_no, "ZRF2025000000001");
  EXPECT_EQ(f.tarih_iso, "2025-03-10");
  EXPECT_EQ(f.toplam_kdv.metin(), "200.00");
  EXPECT_EQ(f.karsi_vkn, kSatici);
  // The tree path reads it alike (a comment makes the document not plain).
  std::string yorumlu = ornek::zarfla(o.xml());
  yorumlu.insert(yorumlu.find("<ef:package>"), "<!-- zarf -->");
  Fatura t = std::get<Fatura>(*oku(yorumlu, false, kAlici));
  EXPECT_EQ(t.fatura_no, "ZRF2025000000001");
  EXPECT_EQ(t.toplam_kdv.metin(), "200.00");
}

TEST(UblZarf, FaturaOlmayanlarNedeniyleBirakilir) {
  ornek::Fatura o;
  // The credit note is the sample invoice with its root renamed, so its contents are those of a
  // readable invoice and the root alone makes the difference.
  std::string iade = o.xml();
  iade.replace(iade.find("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""),
               std::string("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"").size(),
               "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"");
  // The search runs from the end so that the root's closing tag is the one replaced; the 10 is the
  // length of that tag.
  iade.replace(iade.rfind("</Invoice>"), 10, "</CreditNote>");
  const std::string yanit =
      "<ApplicationResponse xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"><cbc:ID>Y1</cbc:ID>"
      "</ApplicationResponse>";
  struct Durum {
    const char* ad;
    std::string xml;
    const char* neden;
  } durumlar[] = {
      {"irsaliye", ornek::irsaliye(), "f.xml: fatura değil (e-İrsaliye); faturalar arasında sayılmadı."},
      {"uygulama yanıtı", yanit, "f.xml: fatura değil (uygulama yanıtı); faturalar arasında sayılmadı."},
      {"iade belgesi", iade, "f.xml: fatura değil (CreditNote); faturalar arasında sayılmadı."},
      {"başka kök", "<Fatura><ID>1</ID></Fatura>", "f.xml: fatura değil (Fatura); faturalar arasında sayılmadı."},
      {"zarfta irsaliye", ornek::zarfla(ornek::irsaliye()),
       "f.xml: fatura değil (e-İrsaliye); faturalar arasında sayılmadı."},
      {"boş zarf", ornek::zarfla(std::vector<std::string>{}), "f.xml: zarfın içinde tek bir fatura yok."},
      {"iki faturalı zarf", ornek::zarfla({o.xml(), o.xml()}), "f.xml: zarfın içinde tek bir fatura yok."},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The reason must be the same in both folders. The company number fits the direction each
    // time, so no party warning can take its place.
    for (bool satis : {false, true}) {
      HaricFatura h = haric(d.xml, satis, satis ? kSatici : kAlici);
      EXPECT_EQ(h.uyari, d.neden);
      EXPECT_EQ(h.fatura_no, "f.xml");
      // Unlike an invoice left out by a party check, another kind of document brings no summary,
      // since there are no invoice amounts to show.
      EXPECT_FALSE(h.ozet);
    }
  }
  // An invoice beside a despatch advice in one envelope is read.
  EXPECT_TRUE(std::holds_alternative<Fatura>(*oku(ornek::zarfla({ornek::irsaliye(), o.xml()}), false, kAlici)));
}

// Tests the short identity reading, which tells what a file is without giving its lines or
// amounts. It works on files, so the cases are written to a temporary folder first and their names
// appear in the reasons.
TEST(UblZarf, FaturaKimligi) {
  cikti::GeciciKlasor g;
  ornek::Fatura o;
  o.no = "ZRF2025000000002";
  struct Durum {
    const char* ad;
    std::string xml;
    // The two flags are independent: an empty envelope has zarf set and fatura not, and then tur
    // is empty because there is no single document to name.
    bool fatura, zarf;
    const char *tur, *neden;
  } durumlar[] = {
      {"duz.xml", o.xml(), true, false, "", ""},
      {"zarfli.xml", ornek::zarfla(o.xml()), true, true, "", ""},
      {"irsaliye.xml", ornek::irsaliye(), false, false, "e-İrsaliye",
       "irsaliye.xml: fatura değil (e-İrsaliye); faturalar arasında sayılmadı."},
      {"bos_zarf.xml", ornek::zarfla(std::vector<std::string>{}), false, true, "",
       "bos_zarf.xml: zarfın içinde tek bir fatura yok."},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto k = motor::fatura_kimligi_oku(g.yaz(d.ad, d.xml));
    ASSERT_TRUE(k) << k.hata();
    EXPECT_EQ(k->fatura, d.fatura);
    EXPECT_EQ(k->zarf, d.zarf);
    EXPECT_EQ(k->tur, d.tur);
    EXPECT_EQ(k->neden, d.neden);
    // Number, date and parties are filled in for invoices alone; the despatch advice has to leave
    // them empty.
    EXPECT_EQ(k->fatura_no, d.fatura ? "ZRF2025000000002" : "");
    EXPECT_EQ(k->tarih_iso, d.fatura ? "2025-03-10" : "");
    EXPECT_EQ(k->satici_vkn, d.fatura ? kSatici : "");
    EXPECT_EQ(k->alici_vkn, d.fatura ? kAlici : "");
  }
  // Here broken XML and a missing file are errors, whereas the full reader returns both as
  // left-out files. Callers must check the result before using it.
  EXPECT_FALSE(motor::fatura_kimligi_oku(g.yaz("bozuk.xml", "<Invoice>")));
  EXPECT_FALSE(motor::fatura_kimligi_oku(g.yol() / "yok.xml"));
}

}  // namespace
