// Accrual slips: the folder read, amounts, periods from the text and from the
// file name, the expected-period filter and the month names.
#include "tahakkuk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "beyanname_pdf.hpp"

using namespace motor;
namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder beside the other temporary files; gecici_yol is used only
// for its parent directory. Removing the folder first keeps PDFs of an earlier run out of the
// reading. Two tests must not share a name, or one would wipe the other's slips.
fs::path klasor(const std::string& ad) {
  fs::path k = fs::path(pdf_yardimci::gecici_yol("klasor")).parent_path() / ("tahakkuk_" + ad);
  fs::remove_all(k);
  fs::create_directories(k);
  return k;
}

// Builds a PDF from the lines and moves it into the folder under the wanted name. fs::rename does
// not copy across file systems, so the generated file and the folder have to lie on the same one.
void fis_koy(const fs::path& k, const std::string& ad, const std::vector<std::string>& satirlar) {
  fs::rename(beyanname_pdf::form_pdf({satirlar}), k / ad);
}

// An empty donem_satiri leaves the period line out, which makes the reader fall back on the file
// name. The accrual date is fixed in April while most callers give March as the period, so a
// reader that mistook the date for the period would be noticed.
std::vector<std::string> ornek_fis(const std::string& donem_satiri, const std::string& tutar_satiri) {
  std::vector<std::string> s = {"TAHAKKUK FİŞİ", "Tahakkuk Fiş No:\t123456", "Tahakkuk Tarihi:\t26.04.2025"};
  if (!donem_satiri.empty()) s.push_back(donem_satiri);
  s.push_back("Vergi Türü\t4017 KDV TEVKİFATI");
  s.push_back(tutar_satiri);
  return s;
}

// An empty optional means no period is expected: the filter is off, and slips without a readable
// period are taken as well.
const std::optional<std::pair<std::string, std::string>> kDonemsiz;

TEST(Tahakkuk, FisOkunur) {
  fs::path k = klasor("ornek");
  fis_koy(k, "fis.pdf", ornek_fis("Vergilendirme Dönemi:\t03/2025", "Ödenecek Net Tutar\t1.234,56"));
  // The title is passed with a double space and a tab on purpose; the slip must carry it with each
  // run of white space reduced to one space. Number and title come from these arguments, as the
  // sample slip has no line for either.
  auto okuma = tahakkuk_fislerini_oku(k.string(), "1234567890", "ÖRNEK  YAPI\tA.Ş.",
                                      std::pair{std::string("2025"), std::string("03")});
  EXPECT_TRUE(okuma.uyarilar.empty());
  ASSERT_EQ(okuma.fisler.size(), 1u);
  const TahakkukFisi& f = okuma.fisler[0];
  EXPECT_EQ(f.dosya_adi, "fis.pdf");
  EXPECT_EQ(f.dosya_yolu, (k / "fis.pdf").string());
  EXPECT_EQ(f.fis_no, "123456");
  EXPECT_EQ(f.tarih, "26.04.2025");
  EXPECT_EQ(f.vkn, "1234567890");
  EXPECT_EQ(f.unvan, "ÖRNEK YAPI A.Ş.");
  EXPECT_EQ(f.donem, "2025-03");
  EXPECT_EQ(f.tutar.metin(), "1234.56");
}

TEST(Tahakkuk, GercekAracinBaskisi) {
  fs::path k = klasor("gercek");
  // The copy gets a name without a period, so the 2025-03 expected below can only come from the
  // text of the PDF.
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/beyanname/tahakkuk_2025_03.pdf", k / "tahakkuk.pdf");
  auto okuma =
      tahakkuk_fislerini_oku(k.string(), "1234567890", "ÖRNEK A.Ş.", std::pair{std::string("2025"), std::string("03")});
  EXPECT_TRUE(okuma.uyarilar.empty());
  ASSERT_EQ(okuma.fisler.size(), 1u);
  EXPECT_EQ(okuma.fisler[0].fis_no, "2025041512345");
  EXPECT_EQ(okuma.fisler[0].tarih, "26.04.2025");
  EXPECT_EQ(okuma.fisler[0].donem, "2025-03");
  EXPECT_EQ(okuma.fisler[0].tutar.metin(), "1900.00");
}

TEST(Tahakkuk, GercekAracinBaskisiTabloBuyukHarf) {
  // Printed by Chromium: labels in capitals with "İ", laid out as a table
  // without colons, the accrual date on the line after the period. The
  // March slip stays March: the March run takes it, the April run does not.
  fs::path k = klasor("tablo");
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/beyanname/tahakkuk_tablo_2025_03.pdf", k / "fis.pdf");
  auto mart = tahakkuk_fislerini_oku(k.string(), "1", "X", std::pair{std::string("2025"), std::string("03")});
  // The streamed uyarilar[0] is evaluated only when the expectation fails, which means the list
  // has an element, so the index stays in range.
  EXPECT_TRUE(mart.uyarilar.empty()) << mart.uyarilar[0];
  ASSERT_EQ(mart.fisler.size(), 1u);
  EXPECT_EQ(mart.fisler[0].fis_no, "2025041512399");
  EXPECT_EQ(mart.fisler[0].tarih, "26.04.2025");
  EXPECT_EQ(mart.fisler[0].donem, "2025-03");
  EXPECT_EQ(mart.fisler[0].tutar.metin(), "1900.00");
  auto nisan = tahakkuk_fislerini_oku(k.string(), "1", "X", std::pair{std::string("2025"), std::string("04")});
  // A slip whose period is readable but different is no error: it yields neither a slip nor a
  // warning.
  EXPECT_TRUE(nisan.fisler.empty());
  EXPECT_TRUE(nisan.uyarilar.empty());
}

TEST(Tahakkuk, FisKlasoruBaskilari) {
  // One folder of slips as they come printed, read in the March run.
  struct D {
    const char* ad;
    std::vector<std::string> satirlar;
    const char* fis_no;  // nullptr: not taken
    // An empty string, unlike nullptr, stands for a slip that is taken although its date was not
    // found.
    const char* tarih;
    const char* tutar;
  } durumlar[] = {
      // A table without colons: the period is on the label's own line, the
      // next line holds the accrual date of April.
      {"a_tablo.pdf",
       {"TAHAKKUK FİŞİ", "Tahakkuk Fiş No	100", "Vergilendirme Dönemi	03/2025", "Tahakkuk Tarihi	26.04.2025",
        "Ödenecek Net Tutar	1.000,00"},
       "100", "26.04.2025", "1000.00"},
      {"b_buyuk_i.pdf",
       {"TAHAKKUK FİŞ NO: 200", "TAHAKKUK TARİHİ: 27.04.2025", "VERGİLENDİRME DÖNEMİ: MART 2025",
        "ÖDENECEK NET TUTAR: 2.000,00"},
       "200", "27.04.2025", "2000.00"},
      {"c_ascii_i.pdf",
       {"TAHAKKUK FIS NO: 300", "TAHAKKUK TARIHI: 28.04.2025", "VERGILENDIRME DONEMI: 2025 MART",
        "ODENECEK NET TUTAR: 3.000,00"},
       "300", "28.04.2025", "3000.00"},
      {"d_tarihsiz.pdf", {"Tahakkuk Fiş No: 400", "Dönem: 03/2025", "Toplam: 4,00"}, "400", "", "4.00"},
      {"e_hatali_tutar.pdf",
       {"Tahakkuk Fiş No: 500", "Tahakkuk Tarihi: 26.04.2025", "Dönem: 03/2025", "Ödenecek Net Tutar: 1.234.56"},
       nullptr, nullptr, nullptr},
      {"f_binlik.pdf",
       {"Tahakkuk Fiş No: 600", "Tahakkuk Tarihi: 26.04.2025", "Dönem: 03/2025", "Ödenecek Net Tutar: 12.500"},
       "600", "26.04.2025", "12500.00"},
      // The KDV-2 declaration kept beside the slips: no slip, and no fault.
      {"g_kdv2.pdf",
       {"(Vergi Sorumluları İçin)", "2025	Mart	Vergi Dairesi	X",
        "10.000,00	20	5/10	1.000,00	Yapım işleri	[KDVGUT-(I/C-2.1.3.2.1)]", "Genel TOPLAM	10.000,00	1.000,00"},
       nullptr, nullptr, nullptr},
      // April's slip in the same layout stays out of March.
      {"h_nisan.pdf",
       {"Tahakkuk Fiş No	700", "Vergilendirme Dönemi	04/2025", "Tahakkuk Tarihi	26.05.2025", "Toplam	7,00"},
       nullptr, nullptr, nullptr},
  };
  fs::path k = klasor("baskilar");
  for (const D& d : durumlar) fis_koy(k, d.ad, d.satirlar);
  auto okuma = tahakkuk_fislerini_oku(k.string(), "1", "X", std::pair{std::string("2025"), std::string("03")});
  // Counts the slips taken so far. The reader returns them in file name order, so the rows above
  // must stay sorted by name for row and slip to match; rows without a fis_no do not advance it.
  std::size_t i = 0;
  for (const D& d : durumlar) {
    if (!d.fis_no) continue;
    // ASSERT rather than EXPECT, because the next line indexes with i and must not run when slips
    // are missing.
    ASSERT_LT(i, okuma.fisler.size()) << d.ad;
    const TahakkukFisi& f = okuma.fisler[i++];
    EXPECT_EQ(f.dosya_adi, d.ad);
    EXPECT_EQ(f.fis_no, d.fis_no) << d.ad;
    EXPECT_EQ(f.tarih, d.tarih) << d.ad;
    EXPECT_EQ(f.donem, "2025-03") << d.ad;
    EXPECT_EQ(f.tutar.metin(), d.tutar) << d.ad;
  }
  // The loop notices missing slips only; this catches extra ones, such as April's slip slipping
  // into March.
  EXPECT_EQ(i, okuma.fisler.size());
  // d is taken and still warns about its date, while e is rejected because its last group, "56",
  // has two digits and so is no thousands group. The declaration in g and the April slip in h
  // leave no message.
  EXPECT_EQ(okuma.uyarilar, (std::vector<std::string>{
                                "[PDF HATASI] d_tarihsiz.pdf: Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı.",
                                "[PDF HATASI] e_hatali_tutar.pdf: PDF okuma hatası: Geçersiz tutar: 1.234.56",
                            }));

  // The April run takes April's slip only; the KDV-2 stays silent there too.
  auto nisan = tahakkuk_fislerini_oku(k.string(), "1", "X", std::pair{std::string("2025"), std::string("04")});
  ASSERT_EQ(nisan.fisler.size(), 1u);
  EXPECT_EQ(nisan.fisler[0].fis_no, "700");
  // The date warning of d is gone, since that slip belongs to March. The amount error of e comes
  // back although its text also says March: an unreadable amount is reported whichever month is
  // asked for.
  EXPECT_EQ(nisan.uyarilar, std::vector<std::string>{
                                "[PDF HATASI] e_hatali_tutar.pdf: PDF okuma hatası: Geçersiz tutar: 1.234.56"});
}

TEST(Tahakkuk, Tutarlar) {
  // Slip amounts are Turkish money text: one "." before exactly three
  // digits is a thousands mark.
  struct D {
    // A dot before two digits is the decimal mark, so "1234.56" stays 1234.56 while "12.500"
    // becomes 12500.00. More than two decimals are rounded with halves going up: "1,235" gives
    // 1.24 and "0,005" gives 0.01, but "0,004" gives 0.00.
    const char* metin;
    const char* tutar;  // nullptr: the warning below
    // The message shows the amount after its commas were turned into dots, hence "1,234,56" is
    // reported as 1.234.56.
    const char* uyari;
  } durumlar[] = {
      {"1.234,56", "1234.56", nullptr},
      {"1234,5", "1234.50", nullptr},
      {"1234.56", "1234.56", nullptr},
      {"12.500", "12500.00", nullptr},
      {"1.234", "1234.00", nullptr},
      {"1.234.567", "1234567.00", nullptr},
      {"1,235", "1.24", nullptr},
      {"0,005", "0.01", nullptr},
      {"1,234,56", nullptr, "[PDF HATASI] fis_2025_03.pdf: PDF okuma hatası: Geçersiz tutar: 1.234.56"},
      // Nothing to pay is a normal month (a KDV-1 carrying VAT forward), not an unreadable slip.
      {"0,00", "0.00", nullptr},
      {"0,004", "0.00", nullptr},
      {"0", "0.00", nullptr},
  };
  fs::path k = klasor("tutarlar");
  for (const D& d : durumlar) {
    // The same file name serves each row, so the previous slip is removed and the folder holds
    // exactly one file per reading.
    fs::remove(k / "fis_2025_03.pdf");
    // No period line is written; the name fis_2025_03.pdf supplies the period instead.
    fis_koy(k, "fis_2025_03.pdf", ornek_fis("", std::string("Ödenecek Net Tutar:\t") + d.metin));
    auto okuma = tahakkuk_fislerini_oku(k.string(), "", "", kDonemsiz);
    if (d.tutar) {
      ASSERT_EQ(okuma.fisler.size(), 1u) << d.metin;
      EXPECT_EQ(okuma.fisler[0].tutar.metin(), d.tutar) << d.metin;
      EXPECT_TRUE(okuma.uyarilar.empty()) << d.metin;
    } else {
      EXPECT_TRUE(okuma.fisler.empty()) << d.metin;
      EXPECT_EQ(okuma.uyarilar, std::vector<std::string>{d.uyari}) << d.metin;
    }
  }
}

TEST(Tahakkuk, TutarEtiketleriVeEksikler) {
  struct D {
    // The label decides which amount wins, not its place on the slip: "Ödenecek Net Tutar" comes
    // before "Ödenecek KDV", and that before "Toplam". In the first row 9,00 is taken though 5,00
    // and 7,00 stand above it. "Genel Toplam" does not replace "Toplam", and a bare "Tutar" is no
    // amount label.
    std::vector<std::string> satirlar;
    const char* tutar;
    const char* uyari;
  } durumlar[] = {
      {{"Tahakkuk Fiş No: 1", "Toplam 5,00", "Ödenecek KDV 7,00", "Ödenecek Net Tutar 9,00"}, "9.00", nullptr},
      {{"Tahakkuk Fiş No: 1", "Toplam 5,00", "ODENECEK KDV: 7,00"}, "7.00", nullptr},
      {{"Tahakkuk Fiş No: 1", "Toplam: 5,00", "Genel Toplam 900,00"}, "5.00", nullptr},
      {{"TAHAKKUK FIS NO - 42", "Ödenecek Net Tutar 1,00"}, "1.00", nullptr},
      {{"Ödenecek Net Tutar 1,00"}, nullptr, "[PDF HATASI] f.pdf: Tahakkuk Fiş No veya Tutar bulunamadı."},
      {{"Tahakkuk Fiş No: 1", "Tutar 1,00"}, nullptr, "[PDF HATASI] f.pdf: Tahakkuk Fiş No veya Tutar bulunamadı."},
  };
  fs::path k = klasor("etiketler");
  for (const D& d : durumlar) {
    fs::remove(k / "f.pdf");
    fis_koy(k, "f.pdf", d.satirlar);
    auto okuma = tahakkuk_fislerini_oku(k.string(), "", "", kDonemsiz);
    if (d.tutar) {
      // Rows with an amount have at least two lines, so satirlar[1] exists here; the row with a
      // single line goes to the other branch. Warnings are not checked in this branch because
      // these slips have no date line, which brings a warning of its own.
      ASSERT_EQ(okuma.fisler.size(), 1u) << d.satirlar[1];
      EXPECT_EQ(okuma.fisler[0].tutar.metin(), d.tutar) << d.satirlar[1];
    } else {
      // A slip without number or amount gives this one warning only, with no second one about the
      // missing date.
      EXPECT_EQ(okuma.uyarilar, std::vector<std::string>{d.uyari});
    }
  }
}

TEST(Tahakkuk, KlasorSirasiVarsayilanlarVeBozukDosya) {
  fs::path k = klasor("sira");
  // Created out of order so that the sorting shows. Names are compared by byte: "B" comes before
  // "a", and "x.pdf" before "x1.pdf" because "." is lower than "1".
  for (const char* ad : {"x1.pdf", "a.pdf", "x.pdf", "B.pdf"}) fis_koy(k, ad, {"Tahakkuk Fiş No: 7", "Toplam 1,00"});
  // A file that has the .pdf ending but is no PDF must cost one warning and not stop the reading
  // of x.pdf and x1.pdf after it.
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/pdf/pdf-degil.pdf", k / "c.pdf");
  // Holds the text of a valid slip, yet must be ignored because of its ending. The temporary
  // stream is closed at the end of the statement, before the folder is read.
  std::ofstream(k / "d.txt") << "Tahakkuk Fiş No: 7 Toplam 1,00";

  // Longer than the 100 characters a title may have; the slip must carry the first 100.
  const std::string uzun(150, 'A');
  auto okuma = tahakkuk_fislerini_oku(k.string(), "", uzun, kDonemsiz);
  std::vector<std::string> adlar;
  for (const auto& f : okuma.fisler) adlar.push_back(f.dosya_adi);
  EXPECT_EQ(adlar, (std::vector<std::string>{"B.pdf", "a.pdf", "x.pdf", "x1.pdf"}));
  // Each slip lacks its date: taken with the date empty and a word each.
  ASSERT_EQ(okuma.uyarilar.size(), 5u);
  EXPECT_EQ(okuma.uyarilar[0], "[PDF HATASI] B.pdf: Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı.");
  // rfind with position 0 tests for a prefix only, as the rest of the message depends on the PDF
  // reader. Index 2 is c.pdf, which sorts after B.pdf and a.pdf.
  EXPECT_EQ(okuma.uyarilar[2].rfind("[PDF HATASI] c.pdf: PDF okuma hatası: ", 0), 0u) << okuma.uyarilar[2];
  EXPECT_EQ(okuma.uyarilar[4], "[PDF HATASI] x1.pdf: Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı.");

  const TahakkukFisi& f = okuma.fisler[0];
  // An empty tax number is replaced by this default, just as an empty title is replaced further
  // down.
  EXPECT_EQ(f.vkn, "1111111111");
  EXPECT_EQ(f.unvan, std::string(100, 'A'));
  EXPECT_EQ(f.donem, "");  // accepted: no period was asked for
  EXPECT_EQ(f.tarih, "");

  EXPECT_EQ(tahakkuk_fislerini_oku(k.string(), "1", "", kDonemsiz).fisler[0].unvan, "KENDİ ŞİRKETİMİZ");
  // A folder that does not exist counts as one without slips: no exception and no warning.
  auto yok = tahakkuk_fislerini_oku((k / "yok").string(), "", "", std::pair{std::string("2025"), std::string("3")});
  EXPECT_TRUE(yok.fisler.empty());
  EXPECT_TRUE(yok.uyarilar.empty());
}

TEST(Tahakkuk, BeklenenDonem) {
  fs::path k = klasor("donem");
  fis_koy(k, "a_mart.pdf", ornek_fis("Dönem: 2025/03", "Toplam 10,00"));
  fis_koy(k, "b_subat.pdf", ornek_fis("Dönem: 2025/02", "Toplam 20,00"));
  fis_koy(k, "c_fis.pdf", ornek_fis("", "Toplam 30,00"));
  // The label is there but neither its own line nor the next one holds a period, so 2025_03 in the
  // file name decides and the slip counts for March.
  fis_koy(k, "d_2025_03.pdf", ornek_fis("Dönem", "Toplam 40,00"));
  fis_koy(k, "e_mart_ikinci.pdf", ornek_fis("Vergilendirme Dönemi: Mart 2025", "Toplam 50,00"));

  // The month may come without its leading zero.
  auto okuma = tahakkuk_fislerini_oku(k.string(), "1", "X", std::pair{std::string("2025"), std::string("3")});
  std::vector<std::string> tutarlar;
  for (const auto& f : okuma.fisler) tutarlar.push_back(f.tutar.metin());
  // 20.00 is missing as February's slip, silently; 30.00 is missing because neither text nor name
  // gives a period, and that one is reported.
  EXPECT_EQ(tutarlar, (std::vector<std::string>{"10.00", "40.00", "50.00"}));
  EXPECT_EQ(okuma.uyarilar, std::vector<std::string>{
                                "[PDF DÖNEM BELİRSİZ] c_fis.pdf: vergilendirme dönemi okunamadı, 2025-03 döneminde "
                                "dikkate alınmadı (dosya adına 2025_01 gibi dönem ekleyin)."});

  // Without an expected period the same five files are all taken, and c_fis.pdf no longer causes a
  // warning.
  auto hepsi = tahakkuk_fislerini_oku(k.string(), "1", "X", kDonemsiz);
  EXPECT_EQ(hepsi.fisler.size(), 5u);
  EXPECT_TRUE(hepsi.uyarilar.empty());
}

TEST(Tahakkuk, Donemler) {
  struct D {
    const char* metin;
    // Consulted only when the text gives no period: "Dönem: 13/2025" has no such month, so
    // tahakkuk_2025_01.pdf leads to 2025-01, and with an empty name the result is empty.
    const char* dosya_adi;
    const char* donem;
  } durumlar[] = {
      {"Dönem: 2025/03", "", "2025-03"},
      {"Vergilendirme Dönemi: 03/2025", "", "2025-03"},
      {"Dönem: Mart 2025", "", "2025-03"},
      {"DÖNEM: 2025 MART", "", "2025-03"},
      {"Dönem: 202503", "", "2025-03"},
      {"Dönem\n\n2025/03", "", "2025-03"},
      {"Donem: 2025-11 aylık", "", "2025-11"},
      // The label's own line first, with or without a colon; the next line
      // only when that line holds no period.
      {"Donem - 2025-11", "", "2025-11"},
      {"Vergilendirme Dönemi: Şubat-2025", "", "2025-02"},
      {"Dönem 03/2025\nyok", "", "2025-03"},
      {"Vergilendirme Dönemi 03/2025\nTahakkuk Tarihi 26.04.2025", "", "2025-03"},
      {"VERGİLENDİRME DÖNEMİ      03/2025\nTAHAKKUK TARİHİ 26.04.2025", "", "2025-03"},
      {"Dönem: Aylık\n2025/03", "", "2025-03"},
      {"Vergilendirme Dönemi\tVergi Türü\n03/2025\t4017", "", "2025-03"},
      {"Dönem: Aylık\nyok", "fis_2025_02.pdf", "2025-02"},
      {"Dönem: 13/2025", "", ""},
      {"Dönem: 13/2025", "tahakkuk_2025_01.pdf", "2025-01"},
      {"", "tahakkuk_2025_01.pdf", "2025-01"},
      {"", "202501.pdf", "2025-01"},
      {"", "Ocak2025.pdf", "2025-01"},
      {"", "fis.pdf", ""},
      {"", "", ""},
      {"", ".2025_04", "2025-04"},
      {"", "2025_05.pdf.pdf", "2025-05"},
  };
  for (const D& d : durumlar)
    EXPECT_EQ(tahakkuk_donemi(d.metin, d.dosya_adi), d.donem) << d.metin << " / " << d.dosya_adi;

  // Rows for metinden_donem, which looks for a period without needing a label. A numeric month
  // needs exactly two digits, so "2025.1" and "2025_010" give nothing, and "112/2025" must not be
  // read as 12/2025. A month name has to be whole: "ekimx 2025" fails, while "2024eylül" works
  // without a separator.
  struct M {
    const char* metin;
    const char* donem;
  } metinler[] = {
      {"2025 / 12", "2025-12"},
      {"2025.1", ""},
      {"2025_010", ""},
      {"1/2025", ""},
      {"112/2025", ""},
      {"05 2030", "2030-05"},
      {"AĞUSTOS/2024", "2024-08"},
      {"2024eylül", "2024-09"},
      {"1999/03", ""},
      {"20250", ""},
      {"Aralık 2025", "2025-12"},
      {"ekimx 2025", ""},
      // Capitals with and without the dot on the i.
      {"NİSAN 2025", "2025-04"},
      {"NISAN 2025", "2025-04"},
      {"2025 HAZİRAN", "2025-06"},
      {"2025/KASIM", "2025-11"},
      {"EKİM-2025", "2025-10"},
      {"ARALIK2025", "2025-12"},
  };
  for (const M& m : metinler) EXPECT_EQ(metinden_donem(m.metin), m.donem) << m.metin;
}

TEST(Tahakkuk, AyNumarasi) {
  struct D {
    const char* ad;
    // 0 means no month. The whole string must be the name, so "Mart " with its trailing space and
    // the shortened "Mar" both give 0. Dotted and dotless i count as the same letter, which lets
    // "NISAN", "nısan" and "ARALİK" match.
    unsigned no;
  } durumlar[] = {
      {"Şubat", 2}, {"ŞUBAT", 2}, {"subat", 2},  {"şubat", 2},   {"AĞUSTOS", 8}, {"Mayıs", 5},
      {"MAYIS", 5}, {"EYLÜL", 9}, {"Kasım", 11}, {"ARALIK", 12}, {"OCAK", 1},    {"NİSAN", 4},
      {"Nisan", 4}, {"nısan", 4}, {"ekim", 10},  {"Mart ", 0},   {"Mar", 0},     {"", 0},
      {"NISAN", 4}, {"HAZİRAN", 6}, {"HAZIRAN", 6}, {"EKİM", 10}, {"KASIM", 11}, {"kasım", 11},
      {"aralık", 12}, {"ARALİK", 12}, {"MAYİS", 5},
  };
  for (const D& d : durumlar) EXPECT_EQ(ay_numarasi(d.ad), d.no) << d.ad;
}

}  // namespace

TEST(Tahakkuk, BaskaVergiKimlikNumarasininFisiAlinmaz) {
  fs::path k = klasor("baska_vkn");
  auto fis = [](const std::string& vkn_satiri, const std::string& tutar) {
    std::vector<std::string> s = ornek_fis("Vergilendirme Dönemi:\t03/2025", "Ödenecek Net Tutar\t" + tutar);
    // Goes in right after the heading; an empty vkn_satiri leaves a slip that names no taxpayer.
    if (!vkn_satiri.empty()) s.insert(s.begin() + 1, vkn_satiri);
    return s;
  };
  fis_koy(k, "a_kendi.pdf", fis("Vergi Kimlik No:\t1234567890", "100,00"));
  fis_koy(k, "b_baska.pdf", fis("Vergi Kimlik No:\t9998887776", "200,00"));
  fis_koy(k, "c_numarasiz.pdf", fis("", "300,00"));
  // An 11-digit personal number is compared in the same way as the 10-digit tax number, as the
  // second row below shows.
  fis_koy(k, "d_tckn.pdf", fis("T.C. Kimlik No:\t12345678901", "400,00"));
  const auto mart = std::pair{std::string("2025"), std::string("03")};

  struct Durum {
    const char* vkn;
    std::vector<std::string> fisler;
    std::vector<std::string> uyarilar;
  };
  const std::string baska = "b_baska.pdf: beyanname başka bir vergi kimlik numarasına (9998887776) ait; dönem "
                            "eşleştirmesine alınmadı.";
  const std::string tckn = "d_tckn.pdf: beyanname başka bir vergi kimlik numarasına (12345678901) ait; dönem "
                           "eşleştirmesine alınmadı.";
  // A slip that names no number is accepted for each company, so c_numarasiz.pdf appears in every
  // row. The warnings quote the number found on the slip, not the company's own, and follow file
  // name order.
  const Durum durumlar[] = {
      {"1234567890", {"a_kendi.pdf", "c_numarasiz.pdf"}, {baska, tckn}},
      {"12345678901", {"c_numarasiz.pdf", "d_tckn.pdf"},
       {"a_kendi.pdf: beyanname başka bir vergi kimlik numarasına (1234567890) ait; dönem eşleştirmesine alınmadı.",
        baska}},
      // No number of the company: every slip counts, as before.
      {"", {"a_kendi.pdf", "b_baska.pdf", "c_numarasiz.pdf", "d_tckn.pdf"}, {}},
  };
  for (const auto& d : durumlar) {
    const TahakkukOkumasi okuma = tahakkuk_fislerini_oku(k.string(), d.vkn, "X", mart);
    std::vector<std::string> adlar;
    for (const TahakkukFisi& f : okuma.fisler) adlar.push_back(f.dosya_adi);
    EXPECT_EQ(adlar, d.fisler) << d.vkn;
    EXPECT_EQ(okuma.uyarilar, d.uyarilar) << d.vkn;
  }
  // A slip of another period is dropped without a word, whoever it belongs to.
  const TahakkukOkumasi nisan =
      tahakkuk_fislerini_oku(k.string(), "1234567890", "X", std::pair{std::string("2025"), std::string("04")});
  // b_baska.pdf and d_tckn.pdf would give warnings in March; here the different period drops them
  // before their number matters.
  EXPECT_TRUE(nisan.fisler.empty());
  EXPECT_TRUE(nisan.uyarilar.empty());
}

// Slips with nothing to pay are left out with what could not be read of them
// (period, date); the warnings of the slips that stay, of other companies'
// slips and of files that are no slips stay, in their order.
TEST(Tahakkuk, OdenecegiOlmayanFisUyarilariylaBirakilir) {
  fs::path k = klasor("sifir");
  auto fis = [](const std::string& tarih, const std::string& donem, const std::string& tutar) {
    std::vector<std::string> s = {"TAHAKKUK FİŞİ", "Tahakkuk Fiş No:\t123456"};
    if (!tarih.empty()) s.push_back("Tahakkuk Tarihi:\t" + tarih);
    if (!donem.empty()) s.push_back("Vergilendirme Dönemi:\t" + donem);
    s.push_back("Ödenecek Net Tutar\t" + tutar);
    return s;
  };
  fis_koy(k, "a_tarihsiz.pdf", fis("", "03/2025", "0,00"));
  fis_koy(k, "b_odenecek_tarihsiz.pdf", fis("", "03/2025", "10,00"));
  fis_koy(k, "c_donemsiz.pdf", fis("26.04.2025", "", "0,00"));
  fis_koy(k, "d_donemsiz.pdf", fis("26.04.2025", "", "5,00"));
  fis_koy(k, "e_sifir.pdf", fis("26.04.2025", "03/2025", "0,00"));
  // Nothing to pay and no date, but another company's number: its warning has to survive, since
  // only the company's own zero slips are cleared away.
  auto baska = fis("", "03/2025", "0,00");
  baska.insert(baska.begin() + 1, "Vergi Kimlik No:\t9998887776");
  fis_koy(k, "f_baska.pdf", baska);
  fis_koy(k, "g_fis_degil.pdf", {"Bir yazı"});
  // "0,004" is rounded to 0.00, so this slip counts as having nothing to pay.
  fis_koy(k, "h_tarihsiz.pdf", fis("", "03/2025", "0,004"));

  TahakkukOkumasi okuma =
      tahakkuk_fislerini_oku(k.string(), "1234567890", "X", std::pair{std::string("2025"), std::string("03")});
  // a, b, e and h are taken. c and d lack a period, f belongs to another company and g is no slip.
  ASSERT_EQ(okuma.fisler.size(), 4u);
  // Three missing dates (a, b, h), two missing periods (c, d), one foreign number (f) and one file
  // that is no slip (g).
  ASSERT_EQ(okuma.uyarilar.size(), 7u);
  // Changes okuma in place, from four slips to one and from seven warnings to four. The warnings
  // of a, c and h go. c never was among fisler, so comparing warnings with the slips removed there
  // would not be enough; d, just as unreadable but with 5,00 to pay, keeps its warning.
  odenecegi_olmayanlari_birak(okuma);
  std::vector<std::string> adlar;
  for (const TahakkukFisi& f : okuma.fisler) adlar.push_back(f.dosya_adi);
  EXPECT_EQ(adlar, std::vector<std::string>{"b_odenecek_tarihsiz.pdf"});
  EXPECT_EQ(okuma.uyarilar,
            (std::vector<std::string>{
                "[PDF HATASI] b_odenecek_tarihsiz.pdf: Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı.",
                "[PDF DÖNEM BELİRSİZ] d_donemsiz.pdf: vergilendirme dönemi okunamadı, 2025-03 döneminde dikkate "
                "alınmadı (dosya adına 2025_01 gibi dönem ekleyin).",
                "f_baska.pdf: beyanname başka bir vergi kimlik numarasına (9998887776) ait; dönem eşleştirmesine "
                "alınmadı.",
                "[PDF HATASI] g_fis_degil.pdf: Tahakkuk Fiş No veya Tutar bulunamadı."}));
}
