/*
 * Checks how account-191 lines are read out of e-ledger journals: which files a period selects,
 * which lines and totals come out, and which files are left out with a warning. Small builders
 * wrap XML from the inside out, an entry first and the journal around it. Most tests write such
 * journals to a temporary folder, call the reader on it and compare files, lines, totals and
 * warnings, where order counts as much as content. Two outcomes are kept apart: a bad amount on a
 * 191 line fails the call, while a file that cannot be read costs one warning and the other files
 * still count.
 */
#include "edefter.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/xml.hpp"
#include "cikti_yardimci.hpp"
#include "yetkisiz.hpp"

namespace fs = std::filesystem;
using namespace motor;

namespace {

// Fixture folder shared by the listing test and the three-file test. Both spell out its names, and
// the second its amounts, so a change to a file there has to be followed in both tables.
const std::string kDefter = std::string(ORVANTA_TEST_VERI) + "/edefter/defter";

using cikti::GeciciKlasor;

// A journal in the namespaces the Turkish e-ledger uses.
std::string yevmiye(const std::string& govde) {
  // `govde` is pasted in as raw XML, so it must already be escaped and well formed. The result
  // carries neither a taxpayer identifier nor document information; tests that need the reader to
  // fall back on the file name rely on that.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" "
         "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\" "
         "xmlns:gl-bus=\"http://www.xbrl.org/int/gl/bus/2006-10-25\"><gl-cor:accountingEntries>" +
         govde + "</gl-cor:accountingEntries></edefter:defter>\n";
}

// One entry with one account-191 line; `satir` goes inside the line.
std::string madde_191(const std::string& satir, const std::string& baslik = "") {
  // `baslik` becomes a child of the entry and stands before the line. `satir` comes after the
  // account with id 191, so an account given there is second in document order; the first-one-wins
  // cases below depend on this.
  return "<gl-cor:entryHeader>" + baslik +
         "<gl-cor:entryDetail><gl-cor:account><gl-cor:accountMainID>191</gl-cor:accountMainID></gl-cor:account>" +
         satir + "</gl-cor:entryDetail></gl-cor:entryHeader>";
}

// Works on the path text without touching the disk and keeps the input order, so callers check the
// sorting too. With root "/t", "/t/03/a.xml" becomes "03/a.xml".
std::vector<std::string> adlar(const std::vector<std::string>& yollar, const std::string& kok) {
  std::vector<std::string> r;
  for (const auto& y : yollar) r.push_back(fs::path(y).lexically_relative(kok).string());
  return r;
}

// A journal of March 2025 may lie in the month folder "03", in the period folder "202503", or in
// the ledger folder itself with 202503 in its name. The fixture has one of each kind.
TEST(DefterDosyalari, UcBicimdekiKlasorVeTuzaklar) {
  auto dosyalar = defter_dosyalari(kDefter, "2025", "03");
  // The list is sorted by full path, so "03/" comes before "202503/" and both come before
  // "firma-".
  EXPECT_EQ(adlar(dosyalar, kDefter),
            (std::vector<std::string>{"03/a-y-1.xml", "202503/b-Y-2.XML", "firma-202503-Y-000001.xml"}));
  EXPECT_EQ(defter_dosyalari(kDefter, "2025", "3"), dosyalar);  // the month is padded
  EXPECT_EQ(adlar(defter_dosyalari(kDefter, "2025", "04"), kDefter),
            (std::vector<std::string>{"04/d-y-4.xml", "firma-202504-Y-000001.xml"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(defter_dosyalari(kDefter + "/yok", "2025", "03").empty());
  // An unset folder is not the working directory.
  fs::path once = fs::current_path();
  // The working directory moves into the fixture, where an empty name read as "." would find the
  // March files. Only there does an empty result prove that "" is not resolved.
  fs::current_path(kDefter);
  EXPECT_TRUE(defter_dosyalari("", "2025", "03").empty());
  auto bos = defter_191_oku("", "2025", "03");
  // Put back before the assertion below: ASSERT_TRUE leaves the test when it fails, and later
  // tests would then run inside the fixture folder.
  fs::current_path(once);
  ASSERT_TRUE(bos);
  EXPECT_TRUE(bos->dosyalar.empty());
}

// Pins the name rules case by case. Letter case does not matter. In the ledger folder the period
// must come before "-y-" with at least four characters between that and ".xml"; inside a month or
// period folder a "y-" in the name is enough.
TEST(DefterDosyalari, AdKurallari) {
  GeciciKlasor d;
  struct Ad {
    const char* ad;
    bool listelenir;
  } durumlar[] = {
      {"firma-202503-Y-000001.xml", true},
      {"FIRMA-202503-Y-000002.XML", true},
      {"202503-y-.xml", true},  // exactly four characters after "-y-"
      {"firma-202503-K-000001.xml", false},
      {"firma-202503-YB-000001.xml", false},
      {"x-y-202503.xml", false},  // "-y-" before the period
      {"firma-202503-Y-000001.xml.bak", false},
      {"firma-202502-Y-000001.xml", false},
      {"firma-2025031-Y-000001.xml", true},  // the period only has to occur in the name
      {"03/herhangi-y-1.xml", true},         // any "y-" name inside the month folder
      {"03/notlar.xml", false},
      {"03/y-.xml", true},
      {"03/alt/ic-y-1.xml", false},  // sub-folders are not entered
      {"202503/Ek-Y-9.Xml", true},
  };
  // The content is no journal at all: listing goes by name and place and leaves the content to the
  // reader.
  for (const auto& a : durumlar) d.yaz(a.ad, "<a/>");
  // A folder whose name passes the name rules. It is missing from the expected list, so the
  // entry's kind is checked as well as its name.
  fs::create_directories(fs::path(d.yol()) / "klasor-202503-y-0001.xml");
  // The link is listed under its own name beside its target, so listing does not merge the two.
  fs::create_symlink(fs::path(d.yol()) / "firma-202503-Y-000001.xml", fs::path(d.yol()) / "bag-202503-y-0001.xml");
  std::vector<std::string> beklenen;
  for (const auto& a : durumlar)
    if (a.listelenir) beklenen.push_back((fs::path(d.yol()) / a.ad).string());
  beklenen.push_back((fs::path(d.yol()) / "bag-202503-y-0001.xml").string());  // links are followed
  // The table is in reading order, while the function returns paths in byte order, where "FIRMA"
  // comes before "firma".
  std::sort(beklenen.begin(), beklenen.end());
  EXPECT_EQ(defter_dosyalari(d.yol(), "2025", "03"), beklenen);

  // With an empty year the period folder is the month folder: each file once.
  auto bos_yil = defter_dosyalari(d.yol(), "", "3");
  // Only this path is counted, not the whole list compared: with the period shortened to "03",
  // names in the ledger folder such as "firma-202503-Y-000001.xml" contain it too.
  EXPECT_EQ(std::count(bos_yil.begin(), bos_yil.end(), (fs::path(d.yol()) / "03/y-.xml").string()), 1);

  // The function adds to a set owned by the caller, so a file met in two passes is held once. Of
  // the entries in "03", herhangi-y-1.xml and y-.xml fit; notlar.xml and the sub-folder alt do
  // not, which leaves 2.
  std::set<std::string> klasor;
  klasordeki_yevmiye_dosyalari(fs::path(d.yol()) / "03", klasor);
  EXPECT_EQ(klasor.size(), 2u);
}

TEST(Defter191, UcDosyadakiSatirlarVeToplamlar) {
  auto okuma = defter_191_oku(kDefter, "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  EXPECT_EQ(okuma->dosyalar.size(), 3u);
  EXPECT_TRUE(okuma->uyarilar.empty());
  // Rows follow the file order, then the order inside the file. An account belongs here when its
  // code begins with 191, so 1910 is taken as well as 191.02. The document key is a normalised
  // number: 000123 gives 123.
  struct Beklenen {
    const char *yev, *tarih, *aciklama, *satir, *kod, *ad, *bc, *tip, *no, *anahtar, *belge_tarihi, *satir_aciklama,
        *dosya, *tutar;
  } beklenen[] = {
      {"12", "2025-03-05", "Ofis malzemesi alışı", "2", "191", "İNDİRİLECEK KDV", "D", "invoice", "ABC2025000000123",
       "ABC2025000000123", "2025-03-04", "KDV & ÖTV yok", "a-y-1.xml", "200.00"},
      {"13", "2025-03-10", "Temizlik hizmeti (tevkifatlı)", "5", "191", "İNDİRİLECEK KDV", "D", "invoice",
       "XYZ2025000000045", "XYZ2025000000045", "2025-03-09", "", "a-y-1.xml", "36.00"},
      {"20", "2025-03-20", "Kargo gideri", "7", "191", "İNDİRİLECEK KDV", "D", "invoice", "000123", "123",
       "2025-03-19", "", "b-Y-2.XML", "10.01"},
      {"21", "2025-03-25", "Alış iadesi", "10", "191", "İNDİRİLECEK KDV", "C", "invoice", "IAD2025000000002",
       "IAD2025000000002", "", "", "b-Y-2.XML", "10.00"},
      {"30", "2025-03-28", "", "12", "191.02", "İNDİRİLECEK KDV", "D", "", "DEF2025000000007", "DEF2025000000007", "",
       "", "firma-202503-Y-000001.xml", "18.00"},
      {"30", "2025-03-28", "", "13", "1910", "DİĞER KDV", "D", "", "DEF2025000000007", "DEF2025000000007", "", "",
       "firma-202503-Y-000001.xml", "5.00"},
  };
  // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
  ASSERT_EQ(okuma->satirlar.size(), std::size(beklenen));
  for (size_t i = 0; i < std::size(beklenen); ++i) {
    const auto& s = okuma->satirlar[i];
    const auto& b = beklenen[i];
    // Adds the row number to a failure message, which would otherwise show just the two values.
    SCOPED_TRACE(i);
    EXPECT_EQ(s.yevmiye_no, b.yev);
    EXPECT_EQ(s.yevmiye_tarih, b.tarih);
    EXPECT_EQ(s.madde_aciklama, b.aciklama);
    EXPECT_EQ(s.satir_no, b.satir);
    EXPECT_EQ(s.hesap_kodu, b.kod);
    EXPECT_EQ(s.hesap_adi, b.ad);
    EXPECT_EQ(s.borc_alacak, b.bc);
    EXPECT_EQ(s.belge_tipi, b.tip);
    EXPECT_EQ(s.belge_no, b.no);
    EXPECT_EQ(s.belge_anahtari, b.anahtar);
    EXPECT_EQ(s.belge_tarihi, b.belge_tarihi);
    EXPECT_EQ(s.satir_aciklama, b.satir_aciklama);
    EXPECT_EQ(s.dosya_adi, b.dosya);
    // Compared as text, so the two decimals are part of the check: 36.00, not 36.
    EXPECT_EQ(s.tutar.metin(), b.tutar);
  }
  // Debit rows add up as 200.00 + 36.00 + 10.01 + 18.00 + 5.00 = 269.01. The credit row of 10.00
  // is kept out of that sum and not subtracted from it.
  EXPECT_EQ(okuma->borc_toplami.metin(), "269.01");
  EXPECT_EQ(okuma->alacak_toplami.metin(), "10.00");
}

// Each row isolates one rule for turning XML into a field. For account code and name the first
// fitting value in document order wins; for amount, document number and entry number the last
// non-empty one does. A document number must be a direct child of its line, and its text ends at
// the first child node, so a leading comment leaves it empty. Elements match by local name,
// whatever the namespace.
TEST(Defter191, SatirKurallari) {
  struct Durum {
    const char* ad;
    // One whole entry holding exactly one 191 line; the loop asserts that count before it looks at
    // the field.
    std::string madde;
    const char* alan;  // field checked
    // Text after normalisation. Amounts round half away from zero: -25.505 becomes -25.51, where
    // rounding half to even would give -25.50. A missing or empty side code counts as D, but one
    // made of blanks stays empty, and an unknown code such as X is kept as it is.
    const char* deger;
  } durumlar[] = {
      {"ana hesap önce", madde_191("<gl-cor:account><gl-cor:accountSub><gl-cor:accountSubID>191.01.001</gl-cor:accountSubID></gl-cor:accountSub></gl-cor:account>"),
       "hesap_kodu", "191"},
      {"açıklamasız hesap", madde_191(""), "hesap_adi", "İNDİRİLECEK KDV"},
      {"ilk dolu açıklama", madde_191("<gl-cor:account><gl-cor:accountMainDescription> </gl-cor:accountMainDescription>"
                                      "<gl-cor:accountSubDescription>Alt</gl-cor:accountSubDescription></gl-cor:account>"),
       "hesap_adi", "Alt"},
      {"tutarsız", madde_191(""), "tutar", "0.00"},
      {"eksi yuvarlama", madde_191("<gl-cor:amount>-25.505</gl-cor:amount>"), "tutar", "-25.51"},
      {"son tutar", madde_191("<gl-cor:amount>1</gl-cor:amount><gl-cor:amount>2</gl-cor:amount>"), "tutar", "2.00"},
      {"küçük c", madde_191("<gl-cor:debitCreditCode>c</gl-cor:debitCreditCode>"), "borc_alacak", "C"},
      {"debit", madde_191("<gl-cor:debitCreditCode> debit </gl-cor:debitCreditCode>"), "borc_alacak", "D"},
      {"Credit", madde_191("<gl-cor:debitCreditCode>Credit</gl-cor:debitCreditCode>"), "borc_alacak", "C"},
      {"taraf yok", madde_191(""), "borc_alacak", "D"},
      {"boş taraf", madde_191("<gl-cor:debitCreditCode/>"), "borc_alacak", "D"},
      {"boşluk taraf", madde_191("<gl-cor:debitCreditCode>  </gl-cor:debitCreditCode>"), "borc_alacak", ""},
      {"X", madde_191("<gl-cor:debitCreditCode>X</gl-cor:debitCreditCode>"), "borc_alacak", "X"},
      {"iki belge no", madde_191("<gl-cor:documentNumber>A1</gl-cor:documentNumber><gl-cor:documentNumber>B2</gl-cor:documentNumber>"),
       "belge_no", "B2"},
      {"yorumla başlayan", madde_191("<gl-cor:documentNumber><!-- x -->A1</gl-cor:documentNumber>"), "belge_no", ""},
      {"CDATA", madde_191("<gl-cor:documentNumber><![CDATA[ AB-12 ]]></gl-cor:documentNumber>"), "belge_anahtari", "AB12"},
      {"torun belge no okunmaz", madde_191("<gl-cor:x><gl-cor:documentNumber>A1</gl-cor:documentNumber></gl-cor:x>"),
       "belge_no", ""},
      {"iki madde no", madde_191("", "<gl-cor:entryNumber>1</gl-cor:entryNumber><gl-cor:entryNumber/><gl-cor:entryNumber>2</gl-cor:entryNumber>"),
       "yevmiye_no", "2"},
      {"madde no satırdan sonra",
       "<gl-cor:entryHeader><gl-cor:entryDetail><gl-cor:account><gl-cor:accountMainID>191</gl-cor:accountMainID>"
       "</gl-cor:account></gl-cor:entryDetail><gl-cor:entryNumber>7</gl-cor:entryNumber></gl-cor:entryHeader>",
       "yevmiye_no", "7"},
      {"başka ad alanı", "<x:entryHeader xmlns:x='urn:x'><x:entryNumber>5</x:entryNumber><x:entryDetail><x:accountSubID>191.9</x:accountSubID>"
       "</x:entryDetail></x:entryHeader>", "hesap_kodu", "191.9"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // A new folder for every row, so that the month holds just this row's journal and
    // `satirlar[0]` is its line.
    GeciciKlasor g;
    g.yaz("03/a-y-0001.xml", yevmiye(d.madde));
    auto okuma = defter_191_oku(g.yol(), "2025", "03");
    ASSERT_TRUE(okuma) << okuma.hata();
    ASSERT_EQ(okuma->satirlar.size(), 1u);
    const auto& s = okuma->satirlar[0];
    std::string alan = d.alan;
    // The last branch takes whatever name is left, so a row with a field not listed here would be
    // compared with the entry number. A new field needs its own branch.
    std::string deger = alan == "hesap_kodu" ? s.hesap_kodu
                        : alan == "hesap_adi" ? s.hesap_adi
                        : alan == "tutar" ? s.tutar.metin()
                        : alan == "borc_alacak" ? s.borc_alacak
                        : alan == "belge_no" ? s.belge_no
                        : alan == "belge_anahtari" ? s.belge_anahtari
                                                   : s.yevmiye_no;
    EXPECT_EQ(deger, d.deger);
  }
}

// The three 191 entries differ in side code: X, credit and none. The fourth entry has ids 19 and
// 320.191, which shows that the code must start with 191; being a shorter prefix or containing 191
// further on is not enough.
TEST(Defter191, HesapVeToplamlar) {
  GeciciKlasor g;
  g.yaz("03/a-y-0001.xml",
        yevmiye(madde_191("<gl-cor:amount>10</gl-cor:amount><gl-cor:debitCreditCode>X</gl-cor:debitCreditCode>") +
                madde_191("<gl-cor:amount>5</gl-cor:amount><gl-cor:debitCreditCode>credit</gl-cor:debitCreditCode>") +
                madde_191("<gl-cor:amount>2.5</gl-cor:amount>") +
                "<gl-cor:entryHeader><gl-cor:entryDetail><gl-cor:accountMainID>19</gl-cor:accountMainID>"
                "<gl-cor:accountSubID>320.191</gl-cor:accountSubID><gl-cor:amount>99</gl-cor:amount>"
                "</gl-cor:entryDetail></gl-cor:entryHeader>"));
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  ASSERT_EQ(okuma->satirlar.size(), 3u);  // 19 and 320.191 are not account 191
  // The line without a side code counts as debit, 2.50, and "credit" gives 5.00. The 10 with side
  // X is listed as a line but enters neither total.
  EXPECT_EQ(okuma->borc_toplami.metin(), "2.50");
  EXPECT_EQ(okuma->alacak_toplami.metin(), "5.00");

  // A month without journals is a success with zero totals, so callers can't take a failed result
  // to mean "nothing there".
  auto bos = defter_191_oku(g.yol(), "2025", "05");
  ASSERT_TRUE(bos);
  EXPECT_TRUE(bos->dosyalar.empty());
  EXPECT_TRUE(bos->satirlar.empty());
  EXPECT_EQ(bos->borc_toplami.metin(), "0.00");
  EXPECT_EQ(bos->alacak_toplami.metin(), "0.00");
}

TEST(Defter191, IcIceSatirlarBaslangicSirasiyla) {
  GeciciKlasor g;
  // The inner line stands before the outer line's own amount and is closed first. Lines emitted at
  // their closing tag would therefore come out in the wrong order.
  g.yaz("03/a-y-0001.xml",
        yevmiye("<gl-cor:entryHeader><gl-cor:entryNumber>1</gl-cor:entryNumber>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>1</gl-cor:lineNumber>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>2</gl-cor:lineNumber>"
                "<gl-cor:accountMainID>191.05</gl-cor:accountMainID><gl-cor:amount>3</gl-cor:amount></gl-cor:entryDetail>"
                "<gl-cor:amount>4</gl-cor:amount></gl-cor:entryDetail></gl-cor:entryHeader>"));
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  ASSERT_EQ(okuma->satirlar.size(), 2u);
  // The outer line starts first and owns the inner line's account as a descendant.
  EXPECT_EQ(okuma->satirlar[0].satir_no, "1");
  EXPECT_EQ(okuma->satirlar[0].hesap_kodu, "191.05");
  // The outer line's own amount, 4, and not the 3 of the line inside it: account ids are searched
  // among descendants, amounts among direct children.
  EXPECT_EQ(okuma->satirlar[0].tutar.metin(), "4.00");
  EXPECT_EQ(okuma->satirlar[0].yevmiye_no, "1");
  EXPECT_EQ(okuma->satirlar[1].satir_no, "2");
  EXPECT_EQ(okuma->satirlar[1].yevmiye_no, "");  // its parent is the outer line
  // 4 + 3 = 7: each nested amount is counted once, for the line it belongs to.
  EXPECT_EQ(okuma->borc_toplami.metin(), "7.00");
}

// The bad amount is in the last of three files, after two good ones. The call still fails as a
// whole and does not return a total that lacks a line.
TEST(Defter191, BozukTutarCagriyiDosyaAdiylaDurdurur) {
  GeciciKlasor g;
  g.yaz("03/a-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>1</gl-cor:amount>")));
  g.yaz("03/b-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>2</gl-cor:amount>")));
  // Turkish notation, with a dot for thousands and a comma for decimals. It is refused, not
  // guessed at; amounts here use a decimal dot.
  std::string ucuncu = g.yaz("03/c-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>1.234,50</gl-cor:amount>")));
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_FALSE(okuma);
  EXPECT_TRUE(okuma.hata().starts_with(ucuncu + ": ")) << okuma.hata();
  // Only demands that some reason follows "path: ", so the wording of the number error can change
  // without breaking this test.
  EXPECT_GT(okuma.hata().size(), ucuncu.size() + 2);

  // An amount on another account does not matter to this reader.
  GeciciKlasor h;
  // The text "abc" could not be read as a number, yet the call succeeds because the line's account
  // is 320.
  h.yaz("03/a-y-0001.xml", yevmiye("<gl-cor:entryHeader><gl-cor:entryDetail><gl-cor:accountMainID>320</gl-cor:accountMainID>"
                                   "<gl-cor:amount>abc</gl-cor:amount></gl-cor:entryDetail></gl-cor:entryHeader>"));
  EXPECT_TRUE(defter_191_oku(h.yol(), "2025", "03"));
}

// Five files, each with another kind of content: plain, doubled byte order mark, wrong encoding,
// cut short, and with a DOCTYPE. The first two are read and the other three each give one warning.
TEST(Defter191, OkunamayanDosyaUyariOlur) {
  GeciciKlasor g;
  g.yaz("03/a-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>7</gl-cor:amount>")));
  // Two UTF-8 byte order marks in a row are skipped, and the amount of 1 is counted.
  std::string bomlu = g.yaz("03/b-y-0001.xml", "\xEF\xBB\xBF\xEF\xBB\xBF" + yevmiye(madde_191("<gl-cor:amount>1</gl-cor:amount>")));
  // windows-1254 "ÖDEME" in a comment: not UTF-8.
  std::string tr = g.yaz("03/c-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>3</gl-cor:amount><gl-cor:detailComment>\xD6\x44\x45ME</gl-cor:detailComment>")));
  // The first 300 bytes end inside the entry, with elements still open, so the parser meets the
  // end of the file too early.
  std::string bozuk = g.yaz("03/d-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>4</gl-cor:amount>")).substr(0, 300));
  std::string dtd = g.yaz("03/e-y-0001.xml", "<!DOCTYPE defter [<!ENTITY x \"191\">]>" + yevmiye(madde_191("<gl-cor:amount>5</gl-cor:amount>")));
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  EXPECT_EQ(okuma->dosyalar.size(), 5u);  // unreadable files stay listed
  ASSERT_EQ(okuma->satirlar.size(), 2u);
  // 7 from the plain file and 1 from the one with byte order marks; nothing of the three refused
  // files leaks into the total.
  EXPECT_EQ(okuma->borc_toplami.metin(), "8.00");
  // Warnings follow the path order of the files: c, d, then e.
  ASSERT_EQ(okuma->uyarilar.size(), 3u);
  EXPECT_TRUE(okuma->uyarilar[0].starts_with("[E-DEFTER OKUNAMADI] " + tr + ": geçersiz UTF-8 baytı (konum "))
      << okuma->uyarilar[0];
  EXPECT_TRUE(okuma->uyarilar[1].starts_with("[E-DEFTER OKUNAMADI] " + bozuk + ": XML hatası (satır ")) << okuma->uyarilar[1];
  EXPECT_EQ(okuma->uyarilar[2], "[E-DEFTER OKUNAMADI] " + dtd + ": XML hatası (satır 1, sütun 1): belge türü bildirimi (DOCTYPE) kabul edilmiyor");
  // A line carries the bare file name, while warnings give the full path.
  EXPECT_EQ(okuma->satirlar[1].dosya_adi, fs::path(bomlu).filename());
}

TEST(Defter191, IzinsizDosyaUyariOlur) {
  yetkisiz::Surec surec;  // under root, the rest runs as nobody
  // The parent process leaves here. Root may read a file whatever its mode bits say, so the checks
  // below would see no failure if run with root's rights.
  if (surec.ebeveyn()) return;
  GeciciKlasor g;
  std::string yol = g.yaz("03/a-y-0001.xml", yevmiye(madde_191("")));
  fs::permissions(yol, fs::perms::none);
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma);
  ASSERT_EQ(okuma->uyarilar.size(), 1u);
  EXPECT_TRUE(okuma->uyarilar[0].starts_with("[E-DEFTER OKUNAMADI] " + yol + ": ")) << okuma->uyarilar[0];
  // 13 is EACCES, permission denied; the system's error number has to reach the user in the
  // warning.
  EXPECT_NE(okuma->uyarilar[0].find("(os error 13)"), std::string::npos);
  // Access is given back so that the closed folder is the one fault left in the second half.
  fs::permissions(yol, fs::perms::owner_all);

  // A month folder that cannot be listed hides all of its journals.
  fs::path ay = fs::path(g.yol()) / "03";
  fs::permissions(ay, fs::perms::none);
  auto klasor = defter_191_oku(g.yol(), "2025", "03");
  // Reopened before the assertions, since a failing ASSERT returns at once and would leave a
  // folder behind that cannot be entered.
  fs::permissions(ay, fs::perms::owner_all);
  ASSERT_TRUE(klasor);
  // One warning for the folder, not one for each journal in it: the names inside are unknown when
  // it cannot be listed.
  ASSERT_EQ(klasor->uyarilar.size(), 1u);
  EXPECT_EQ(klasor->uyarilar[0].rfind("[E-DEFTER OKUNAMADI] " + ay.string() + ": klasör listelenemedi: ", 0), 0u)
      << klasor->uyarilar[0];
}

}  // namespace

namespace {

// `n` entryDetail lines each inside the one before, each with its own
// account-191 id and amount; `ic` goes into the innermost.
std::string ic_ice_satirlar(size_t n, const std::string& ic = "") {
  std::string s;
  for (size_t i = 1; i <= n; ++i)
    s += "<gl-cor:entryDetail><gl-cor:lineNumber>" + std::to_string(i) + "</gl-cor:lineNumber><gl-cor:accountMainID>191." +
         std::to_string(i) + "</gl-cor:accountMainID><gl-cor:amount>1</gl-cor:amount>";
  s += ic;
  for (size_t i = 0; i < n; ++i) s += "</gl-cor:entryDetail>";
  return s;
}

// `n` elements each inside the one before, as a hostile journal nests them.
std::string ic_ice(size_t n) {
  // Opens `n` elements and then closes them all, giving well-formed XML: 2 yields
  // "<a><a></a></a>". Depth is thus the one thing a reader can object to.
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "<a>";
  for (size_t i = 0; i < n; ++i) s += "</a>";
  return s;
}

}  // namespace

TEST(Defter191, IcIceSatirlardaHesapVeAdIlkSiraylaGelir) {
  GeciciKlasor g;
  // The outer line's own id is 320, so it takes the middle line's 191.01,
  // with its own name A; the middle line takes the innermost line's name;
  // the 191 id and the name after the inner lines change nothing.
  g.yaz("03/a-y-0001.xml",
        yevmiye("<gl-cor:entryHeader><gl-cor:entryNumber>7</gl-cor:entryNumber>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>1</gl-cor:lineNumber><gl-cor:accountMainID>320</gl-cor:accountMainID>"
                "<gl-cor:accountMainDescription>A</gl-cor:accountMainDescription>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>2</gl-cor:lineNumber><gl-cor:accountSubID>191.01</gl-cor:accountSubID>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>3</gl-cor:lineNumber><gl-cor:accountMainID>191.02</gl-cor:accountMainID>"
                "<gl-cor:accountSubDescription>C</gl-cor:accountSubDescription></gl-cor:entryDetail>"
                "</gl-cor:entryDetail><gl-cor:accountMainID>191.99</gl-cor:accountMainID>"
                "<gl-cor:accountMainDescription>D</gl-cor:accountMainDescription></gl-cor:entryDetail>"
                "<gl-cor:entryDetail><gl-cor:lineNumber>4</gl-cor:lineNumber><gl-cor:accountMainID>191.04</gl-cor:accountMainID>"
                "</gl-cor:entryDetail></gl-cor:entryHeader>"));
  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  std::vector<std::string> gorulen;
  // Number, code and name are joined into one text per line, so a single comparison checks order
  // and content and a failure prints the whole list.
  for (const auto& s : okuma->satirlar) gorulen.push_back(s.satir_no + " " + s.hesap_kodu + " " + s.hesap_adi);
  EXPECT_EQ(gorulen, (std::vector<std::string>{"1 191.01 A", "2 191.01 C", "3 191.02 C", "4 191.04 İNDİRİLECEK KDV"}));
}

TEST(Defter191, BinDuzeydenDerinYevmiyeOkunmazDigerleriOkunur) {
  GeciciKlasor g;
  // The deepest journal still read: the root, the entries and the header take
  // three levels, each line one, its values one more.
  const size_t satir = kXmlEnCokDerinlik - 4;
  // If the limit is 1000, `satir` is 996 and the depth is 3 + 996 + 1 = 1000, exactly at the limit
  // and still read.
  g.yaz("03/a-y-0001.xml", yevmiye("<gl-cor:entryHeader>" + ic_ice_satirlar(satir) + "</gl-cor:entryHeader>"));
  // One more line puts its values a single level past the limit. Together with the file above it
  // pins the boundary from both sides.
  std::string bir_fazla =
      g.yaz("03/b-y-0001.xml", yevmiye("<gl-cor:entryHeader>" + ic_ice_satirlar(satir + 1) + "</gl-cor:entryHeader>"));
  // Far beyond the limit; it must end in the same warning and not exhaust the call stack.
  std::string elli_bin = g.yaz("03/c-y-0001.xml", yevmiye("<gl-cor:entryHeader>" + ic_ice(50000) + "</gl-cor:entryHeader>"));
  fs::path kopya = fs::path(g.yol()) / "03" / "d-y-0001.xml";
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/dusmanca/edefter_derin_15k/03/f-y-0001.xml", kopya);
  g.yaz("03/e-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>5</gl-cor:amount>")));

  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  EXPECT_EQ(okuma->dosyalar.size(), 5u);
  // All `satir` lines of the first file plus the one line of the last. The three files that are
  // too deep contribute no lines, not even those above the limit.
  ASSERT_EQ(okuma->satirlar.size(), satir + 1);
  EXPECT_EQ(okuma->satirlar[satir - 1].hesap_kodu, "191." + std::to_string(satir));
  EXPECT_EQ(okuma->satirlar[satir - 1].satir_no, std::to_string(satir));
  // Each nested line has the amount 1 and the last file adds 5, hence `satir` + 5.
  EXPECT_EQ(okuma->borc_toplami.metin(), std::to_string(satir + 5) + ".00");
  const std::string neden = ": XML 1.000 düzeyden derin; okunmadı.";
  EXPECT_EQ(okuma->uyarilar, (std::vector<std::string>{"[E-DEFTER OKUNAMADI] " + bir_fazla + neden,
                                                       "[E-DEFTER OKUNAMADI] " + elli_bin + neden,
                                                       "[E-DEFTER OKUNAMADI] " + kopya.string() + neden}));
}

namespace {

// A journal that names its taxpayer in the context, as the e-ledger does.
std::string kimlikli_yevmiye(const std::string& kimlik, const std::string& govde, const std::string& on_ek = "") {
  // `on_ek` goes in front of the context and pushes the identifier further into the file, which
  // lets a test place it inside or outside the searched part.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
         "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\"><xbrli:xbrl>" +
         on_ek + "<xbrli:context id=\"journal_context\"><xbrli:entity><xbrli:identifier scheme=\"http://www.gib.gov.tr\">" +
         kimlik + "</xbrli:identifier></xbrli:entity></xbrli:context><gl-cor:accountingEntries>" + govde +
         "</gl-cor:accountingEntries></xbrli:xbrl></edefter:defter>\n";
}

// The identifier in the context comes first, and the file name is the fallback. A number needs 10
// or 11 digits: "12345" in the context is passed over for the name, and a run of 14 digits in a
// name is not cut down to 10.
TEST(YevmiyeVkn, KimlikSonraDosyaAdi) {
  GeciciKlasor g;
  const std::string satir = madde_191("<gl-cor:amount>1</gl-cor:amount>");
  // The identifier is looked for where the context stands, in the first 64 KB.
  const std::string uzun_on_ek = "<!--" + std::string(100 << 10, 'x') + "-->";
  // 40 KB of comment keeps the identifier within the first 64 KB; the 100 KB variant pushes it
  // out, and the number then comes from the file name.
  const std::string yakin_on_ek = "<!--" + std::string(40 << 10, 'x') + "-->";
  struct Durum {
    const char* ad;
    std::string icerik;
    const char* vkn;
  } durumlar[] = {
      {"9876543210-202503-Y-000001.xml", kimlikli_yevmiye(" 1234567890 ", satir), "1234567890"},
      {"a-y-1.xml", kimlikli_yevmiye("12345678901", satir), "12345678901"},  // a person's number
      {"9876543210-202503-Y-000002.xml", yevmiye(satir), "9876543210"},       // no identifier: the name
      {"9876543210-202503-Y-000003.xml", kimlikli_yevmiye("12345", satir), "9876543210"},  // no tax number in it
      {"202503-Y-000001.xml", yevmiye(satir), ""},  // the period's digits are no taxpayer
      {"98765432109876-y-1.xml", yevmiye(satir), ""},
      {"b-y-1.xml", kimlikli_yevmiye("1234567890", satir, yakin_on_ek), "1234567890"},
      {"9876543210-y-uzak.xml", kimlikli_yevmiye("1234567890", satir, uzun_on_ek), "9876543210"},
      {"d-y-1.xml", kimlikli_yevmiye("", satir), ""},  // an empty identifier reads no number
      {"9876543210-y-bozuk.xml", "<defter><identifier>1234567890", "9876543210"},  // not XML: the name
      {"c-y-1.xml", "\xEF\xBB\xBF" + kimlikli_yevmiye("1234567890", satir), "1234567890"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    EXPECT_EQ(yevmiye_vkn(g.yaz(d.ad, d.icerik).string()), d.vkn);
  }
  // The file does not exist. Nothing can be read from it, yet its name still yields the number and
  // no error is raised.
  EXPECT_EQ(yevmiye_vkn((g.yol() / "9876543210-yok.xml").string()), "9876543210");
}

// With a company number given, journals whose taxpayer number differs are left out with a warning.
// One without a number cannot be shown to belong to someone else, so it is read.
TEST(Defter191, BaskaMukellefinYevmiyesiOkunmaz) {
  GeciciKlasor g;
  g.yaz("03/a-y-0001.xml", kimlikli_yevmiye("1111111111", madde_191("<gl-cor:amount>7</gl-cor:amount>")));
  g.yaz("03/b-y-0001.xml", kimlikli_yevmiye("2222222222", madde_191("<gl-cor:amount>5</gl-cor:amount>")));
  // No identifier inside, so the number that rules this journal out comes from its file name.
  g.yaz("03/3333333333-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>3</gl-cor:amount>")));
  // A bad amount in a journal that is not read stops nothing.
  g.yaz("03/c-y-0001.xml", kimlikli_yevmiye("2222222222", madde_191("<gl-cor:amount>1,5</gl-cor:amount>")));
  g.yaz("03/d-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>2</gl-cor:amount>")));  // no number: read

  // Spaces in the company number are ignored: " 111 111 1111 " matches 1111111111.
  auto okuma = defter_191_oku(g.yol(), "2025", "03", " 111 111 1111 ");
  ASSERT_TRUE(okuma) << okuma.hata();
  // Journals of another taxpayer drop out of `dosyalar`, unlike unreadable files, which stay
  // listed.
  EXPECT_EQ(adlar(okuma->dosyalar, g.yol()), (std::vector<std::string>{"03/a-y-0001.xml", "03/d-y-0001.xml"}));
  EXPECT_EQ(okuma->borc_toplami.metin(), "9.00");
  EXPECT_EQ(okuma->uyarilar, (std::vector<std::string>{
                                 "3333333333-y-0001.xml: e-Defter başka bir vergi kimlik numarasına (3333333333) ait; okunmadı.",
                                 "b-y-0001.xml: e-Defter başka bir vergi kimlik numarasına (2222222222) ait; okunmadı.",
                                 "c-y-0001.xml: e-Defter başka bir vergi kimlik numarasına (2222222222) ait; okunmadı.",
                             }));
  // Without a company number, or with one that is no tax number, nothing is compared.
  for (const char* vkn : {"", "12345"}) {
    // Without a comparison this journal would be read and its amount "1,5" would fail the call, so
    // it is removed first. In the second round it is already gone, and fs::remove then simply
    // returns false.
    fs::remove(g.yol() / "03" / "c-y-0001.xml");
    auto hepsi = defter_191_oku(g.yol(), "2025", "03", vkn);
    ASSERT_TRUE(hepsi) << hepsi.hata();
    // All four remaining journals count: 7 + 5 + 3 + 2 = 17.
    EXPECT_EQ(hepsi->borc_toplami.metin(), "17.00") << vkn;
    EXPECT_TRUE(hepsi->uyarilar.empty());
  }
}

// Three files with the same bytes must add their 7 just once. The copy kept is the one in the
// month folder, which is also first in path order.
TEST(Defter191, IkiYerdekiAyniYevmiyeBirKezOkunur) {
  GeciciKlasor g;
  const std::string defter = yevmiye(madde_191("<gl-cor:amount>7</gl-cor:amount>"));
  // Filed into the month folder beside the one in the ledger folder itself.
  g.yaz("firma-202503-Y-000001.xml", defter);
  g.yaz("03/firma-202503-Y-000001.xml", defter);
  // The same bytes under another name in the period folder.
  g.yaz("202503/kopya-y-0001.xml", defter);
  // Same size, other bytes: another journal.
  g.yaz("03/b-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>8</gl-cor:amount>")));

  auto okuma = defter_191_oku(g.yol(), "2025", "03");
  ASSERT_TRUE(okuma) << okuma.hata();
  EXPECT_EQ(adlar(okuma->dosyalar, g.yol()),
            (std::vector<std::string>{"03/b-y-0001.xml", "03/firma-202503-Y-000001.xml"}));
  // 7 once plus 8 from the other journal. Counting the copies too would give 29.
  EXPECT_EQ(okuma->borc_toplami.metin(), "15.00");
  const std::string okunan = (g.yol() / "03" / "firma-202503-Y-000001.xml").string();
  // One warning for each copy left out, naming the file that was read and the folder where the
  // copy lies.
  EXPECT_EQ(okuma->uyarilar,
            (std::vector<std::string>{
                "[E-DEFTER İKİ KEZ] " + okunan + ": aynı yevmiye dosyası " + (g.yol() / "202503").string() +
                    " içinde de var; bir kez okundu.",
                "[E-DEFTER İKİ KEZ] " + okunan + ": aynı yevmiye dosyası " + g.yol().string() +
                    " içinde de var; bir kez okundu.",
            }));
}

// A journal with the header the e-ledger rules ask for: the taxpayer in the
// context, the part in the document information's uniqueID.
std::string baslikli_yevmiye(const std::string& vkn, const std::string& benzersiz, const std::string& govde) {
  // A `benzersiz` of "YEV202503000001" stands for period 202503 and part 000001. Together with
  // `vkn` this identifies the part, whatever the file is called.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
         "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\"><xbrli:xbrl><xbrli:context id=\"c\"><xbrli:entity>"
         "<xbrli:identifier scheme=\"http://www.gib.gov.tr\">" +
         vkn +
         "</xbrli:identifier></xbrli:entity></xbrli:context><gl-cor:accountingEntries><gl-cor:documentInfo>"
         "<gl-cor:entriesType>journal</gl-cor:entriesType><gl-cor:uniqueID>" +
         benzersiz + "</gl-cor:uniqueID></gl-cor:documentInfo>" + govde +
         "</gl-cor:accountingEntries></xbrli:xbrl></edefter:defter>\n";
}

// A journal downloaded twice is one part: by the taxpayer, period and part
// number of its header, else of its standard file name without the copy
// suffix. The newer file is read, once; other parts of the month are read.
TEST(Defter191, BirYevmiyeParcasiBirKezOkunur) {
  struct Dosya {
    std::string ad;
    std::string benzersiz;  // the header's uniqueID; empty: a journal without a header
    // Two copies usually get different amounts, 7 and 8, so their bytes differ and the check for
    // identical files cannot merge them. The total then tells which one was read: 7, 8, or 15 for
    // both.
    int tutar;
    int yas;  // seconds before now of its modification time
  };
  // The part number is compared as a number: the name ending in "Y-1 (1)" matches a header with
  // part 000001. When two files have the same time, the one without a copy suffix wins. Names such
  // as "a-y-0001 (1).xml" hold no period or taxpayer, so they are not paired.
  struct Durum {
    const char* ad;
    std::vector<Dosya> dosyalar;
    // In path order, where "000001 (1).xml" comes before "000001.xml" because a space sorts before
    // a dot.
    std::vector<std::string> okunanlar;
    std::string borc;
    std::vector<std::pair<std::string, std::string>> tekrarlar;  // read, left out
  } durumlar[] = {
      {"yeniden indirilen kopya okunur",
       {{"6150348921-202503-Y-000001.xml", "", 7, 100}, {"6150348921-202503-Y-000001 (1).xml", "", 8, 10}},
       {"6150348921-202503-Y-000001 (1).xml"}, "8.00",
       {{"6150348921-202503-Y-000001 (1).xml", "6150348921-202503-Y-000001.xml"}}},
      {"eski kopya okunmaz",
       {{"6150348921-202503-Y-000001.xml", "", 7, 10}, {"6150348921-202503-Y-000001 (2).XML", "", 8, 100}},
       {"6150348921-202503-Y-000001.xml"}, "7.00",
       {{"6150348921-202503-Y-000001.xml", "6150348921-202503-Y-000001 (2).XML"}}},
      {"aynı anda: kopya eki olmayan",
       {{"6150348921-202503-Y-000001 (1).xml", "", 8, 50}, {"6150348921-202503-Y-000001.xml", "", 7, 50}},
       {"6150348921-202503-Y-000001.xml"}, "7.00",
       {{"6150348921-202503-Y-000001.xml", "6150348921-202503-Y-000001 (1).xml"}}},
      {"ay klasörüne de konmuş eski indirme",
       {{"03/6150348921-202503-Y-000001.xml", "", 7, 300}, {"6150348921-202503-Y-000001.xml", "", 7, 200},
        {"6150348921-202503-Y-000001 (1).xml", "", 8, 10}},
       {"6150348921-202503-Y-000001 (1).xml"}, "8.00",
       {{"6150348921-202503-Y-000001 (1).xml", "03/6150348921-202503-Y-000001.xml"},
        {"6150348921-202503-Y-000001 (1).xml", "6150348921-202503-Y-000001.xml"}}},
      {"ayın iki parçası",
       {{"6150348921-202503-Y-000001.xml", "", 7, 100}, {"6150348921-202503-Y-000002.xml", "", 8, 10}},
       {"6150348921-202503-Y-000001.xml", "6150348921-202503-Y-000002.xml"}, "15.00", {}},
      {"başlık adı başka olanı tanır",
       {{"03/mart-yevmiye-y-0001.xml", "YEV202503000001", 8, 10},
        {"6150348921-202503-Y-000001.xml", "YEV202503000001", 7, 100}},
       {"03/mart-yevmiye-y-0001.xml"}, "8.00", {{"03/mart-yevmiye-y-0001.xml", "6150348921-202503-Y-000001.xml"}}},
      {"başlık addan önce gelir",
       {{"6150348921-202503-Y-000001.xml", "YEV202503000001", 7, 100},
        {"6150348921-202503-Y-000001 (1).xml", "YEV202503000002", 8, 10}},
       {"6150348921-202503-Y-000001 (1).xml", "6150348921-202503-Y-000001.xml"}, "15.00", {}},
      {"başlıksız dosya adıyla başlıklıya eşlenir",
       {{"6150348921-202503-Y-000001.xml", "YEV202503000001", 7, 100},
        {"6150348921-202503-Y-1 (1).xml", "", 8, 10}},
       {"6150348921-202503-Y-1 (1).xml"}, "8.00", {{"6150348921-202503-Y-1 (1).xml", "6150348921-202503-Y-000001.xml"}}},
      {"standart adı olmayan başlıksızlar ayrı",
       {{"03/a-y-0001.xml", "", 7, 100}, {"03/a-y-0001 (1).xml", "", 8, 10}},
       {"03/a-y-0001 (1).xml", "03/a-y-0001.xml"}, "15.00", {}},
  };
  // Taken once for the whole table: two files with the same `yas` then get exactly the same time,
  // as the tie case needs.
  const auto simdi = fs::file_time_type::clock::now();
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GeciciKlasor g;
    for (const Dosya& f : d.dosyalar) {
      const std::string madde = madde_191("<gl-cor:amount>" + std::to_string(f.tutar) + "</gl-cor:amount>");
      const fs::path p = g.yaz(f.ad, f.benzersiz.empty() ? yevmiye(madde) : baslikli_yevmiye("6150348921", f.benzersiz, madde));
      // Has to follow the write, which itself sets the modification time to the present.
      fs::last_write_time(p, simdi - std::chrono::seconds(f.yas));
    }
    // The same taxpayer as in the headers and standard names, so no file drops out for belonging
    // to someone else and only the repeat rule is at work.
    auto okuma = defter_191_oku(g.yol(), "2025", "03", "6150348921");
    ASSERT_TRUE(okuma) << okuma.hata();
    EXPECT_EQ(adlar(okuma->dosyalar, g.yol()), d.okunanlar);
    EXPECT_EQ(okuma->borc_toplami.metin(), d.borc);
    std::vector<std::string> uyarilar;
    for (const auto& [okunan, atlanan] : d.tekrarlar)
      uyarilar.push_back("[E-DEFTER İKİ KEZ] " + (g.yol() / okunan).string() + ": aynı yevmiye parçası " +
                         (g.yol() / atlanan).string() + " olarak da var; bir kez okundu.");
    // Comparing the whole list also proves that cases without repeats, such as two parts of one
    // month, give no warning.
    EXPECT_EQ(okuma->uyarilar, uyarilar);
  }
}

}  // namespace

// A journal past any real month (a sparse 3 GiB file) is left out with the
// reason, unread, and the month's other journals still count; the reader's
// memory stays that of a small month.
TEST(Defter191, CokBuyukYevmiyeOkunmadanAtlanir) {
  GeciciKlasor g;
  g.yaz("03/a-y-0001.xml", yevmiye(madde_191("<gl-cor:amount>7</gl-cor:amount>")));
  // Starts as a small valid journal without entries, so that the first run measures the reader on
  // the same two paths before the file grows.
  const std::string buyuk = g.yaz("03/b-y-0001.xml", yevmiye(""));
  // Puts the total and the warnings into one text, so one comparison covers both. A failed call
  // gives a text starting with "hata: ", which cannot match the expected one.
  auto oku = [&] {
    auto okuma = defter_191_oku(g.yol().string(), "2025", "03");
    if (!okuma) return "hata: " + okuma.hata();
    std::string r = okuma->borc_toplami.metin();
    for (const std::string& u : okuma->uyarilar) r += "\n" + u;
    return r;
  };
  // The baseline must be measured before the file is enlarged, as it is subtracted from the second
  // run's peak.
  auto olagan = cikti::bekcili_cocukta(oku);
  ASSERT_TRUE(olagan.cevap);
  // The suffix matters: 3 shifted left by 30 is 3,221,225,472, which does not fit a 32-bit int.
  // The added range reads as zero bytes.
  fs::resize_file(buyuk, 3ull << 30);
  auto c = cikti::bekcili_cocukta(oku);
  ASSERT_TRUE(c.cevap);
  EXPECT_EQ(*c.cevap, "7.00\n[E-DEFTER OKUNAMADI] " + buyuk + ": dosya çok büyük (en fazla 1024 MB)");
  // Comparing the two peaks cancels out the memory the process uses anyway. The 64 MB allowed is
  // far below the file's 3 GiB, so a reader that loaded the file before refusing it would fail
  // here.
  EXPECT_LT(c.tepe_bellek - olagan.tepe_bellek, 64ll << 20) << c.tepe_bellek << " bayt, olağan " << olagan.tepe_bellek;
}
