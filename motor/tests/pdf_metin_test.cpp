// Page text: tokenizer, interpreter, page walk and the committed fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>

#include "pdf/icerik_okuyucu.hpp"
#include "pdf/yorumlayici.hpp"
#include "pdf_metin.hpp"
#include "pdf_yardimci.hpp"
#include "virgullu_yerel.hpp"

using namespace motor;
using pdf_yardimci::akis;
using pdf_yardimci::duz;

namespace {

// The font has no /Widths, so the gap sums in the tests below rest on the built-in Helvetica
// metrics.
const std::string kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

std::string veri(const std::string& ad) { return std::string(ORVANTA_TEST_VERI) + "/pdf/" + ad; }

// A failed read is recorded and gives a marker text, so the caller's comparison fails too and
// nothing is read from an empty result.
std::string metin(const std::string& yol) {
  auto m = pdf_metni(yol);
  EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.hata());
  return m.ok() ? *m : std::string("<hata>");
}

// Makes a one-page PDF around the content and reads it back. Extra objects are numbered from 5 on,
// which resource entries such as /Fm 5 0 R rely on.
std::string icerik_metni(const std::string& icerik, const std::string& kaynaklar = kHelvetica,
                         const std::vector<pdf_yardimci::Nesne>& ek = {}) {
  return metin(pdf_yardimci::sayfa_pdf(icerik, kaynaklar, ek));
}

// ---- Tokenizer -----------------------------------------------------------

Islenen islenen(std::string_view s) {
  // Reads just the first token of s. Any other kind than an operand fails the test and gives a
  // default operand, so std::get cannot throw.
  size_t i = 0;
  Oge o = sonraki_oge(s, i);
  EXPECT_TRUE(std::holds_alternative<Islenen>(o)) << s;
  return std::holds_alternative<Islenen>(o) ? std::get<Islenen>(o) : Islenen{};
}

TEST(IcerikOkuyucu, Metinler) {
  // An octal escape takes at most three digits, so \0053 is byte 5 followed by the character 3,
  // and \777 (511) keeps its low eight bits, FF. An unknown escape keeps its letter, and a
  // backslash before a line end joins the lines. In hex strings other characters are skipped and a
  // missing last digit counts as 0: ABC gives AB C0. Strings left open end with the data.
  struct D {
    const char* girdi;
    std::string baytlar;
  } durumlar[] = {
      {"(a\\)b)", "a)b"},
      {"(a(b)c)", "a(b)c"},
      {"(\\101\\60)", "A0"},
      {"(a\\\nb)", "ab"},
      {"(a\\\r\nb)", "ab"},
      {"(\\n\\r\\t\\b\\f\\q\\\\)", "\n\r\t\b\fq\\"},
      {"(\\0053)", "\x05" "3"},
      {"(\\777)", "\xff"},
      {"(kapanmayan", "kapanmayan"},
      {"(son\\", "son"},
      {"<48 65 6C6c 6F>", "Hello"},
      {"<ABC>", "\xab\xc0"},
      {"<4x1>", "A"},
      {"<41", "A"},
  };
  for (const D& d : durumlar) {
    Islenen o = islenen(d.girdi);
    EXPECT_EQ(o.tur, Islenen::Tur::Metin) << d.girdi;
    EXPECT_EQ(o.metin, d.baytlar) << d.girdi;
  }
}

TEST(IcerikOkuyucu, AdlarSayilarSozcukler) {
  EXPECT_EQ(islenen("/A#20B").metin, "/A B");
  // An escape needs two hex digits; a cut-off one stays in the name as written.
  EXPECT_EQ(islenen("/A#2").metin, "/A#2");
  EXPECT_EQ(islenen("/F1/F2").metin, "/F1");
  // The bytes C3 and A9 become one character each. Names are not decoded as UTF-8, which would
  // give é.
  EXPECT_EQ(islenen("/#c3#a9").metin, "/Ã©");
  struct S {
    const char* girdi;
    double deger;
  } sayilar[] = {{"12", 12}, {"-3.5", -3.5}, {".5", 0.5}, {"1e3", 1000}, {"+7", 7}, {"5.", 5}, {"-.25", -0.25}};
  for (const S& s : sayilar) {
    Islenen o = islenen(s.girdi);
    EXPECT_EQ(o.tur, Islenen::Tur::Sayi) << s.girdi;
    EXPECT_EQ(o.sayi, s.deger) << s.girdi;
  }
  // Words that only resemble numbers must come back whole as operators. A general number parser
  // might accept -inf or 0x10, or stop partway through 1.2.3 and leave the rest as a second token.
  for (const char* w : {"true", "null", "Tj", "-inf", "1.2.3", "+-1", "0x10", "T*", "'"}) {
    size_t i = 0;
    Oge o = sonraki_oge(w, i);
    ASSERT_TRUE(std::holds_alternative<IslecSozcugu>(o)) << w;
    EXPECT_EQ(std::get<IslecSozcugu>(o).sozcuk, w);
  }
  size_t i = 0;
  EXPECT_TRUE(std::holds_alternative<VeriSonu>(sonraki_oge("  % yorum\n  ", i)));
}

// A desktop locale with a decimal comma (the window's toolkit sets it on the
// process) changes no number of a page, out of the double's range included.
TEST(IcerikOkuyucu, SayilarVirgulluYereldeAyni) {
  virgullu_yerel::Kapsam yerel;
  if (!yerel.kuruldu()) GTEST_SKIP() << yerel.neden();
  const double sonsuz = std::numeric_limits<double>::infinity();
  // A conversion that follows the process locale would stop at the point and read -3.5 as -3. The
  // last three values lie outside the range of a double: the small one becomes 0, the large ones
  // infinity with their sign.
  struct S {
    const char* girdi;
    double deger;
  } sayilar[] = {{"-3.5", -3.5}, {"12.75", 12.75}, {"1.5e-400", 0}, {"2.5e400", sonsuz}, {"-2.5e400", -sonsuz}};
  for (const S& s : sayilar) {
    Islenen o = islenen(s.girdi);
    EXPECT_EQ(o.tur, Islenen::Tur::Sayi) << s.girdi;
    EXPECT_EQ(o.sayi, s.deger) << s.girdi;
  }
}

TEST(IcerikOkuyucu, DiziVeSozluk) {
  // The word Tj is no operand and is dropped from the array, which leaves five items. The first
  // closing bracket stands in a comment, so the one on the next line ends the array.
  Islenen d = islenen("[ (a) -120 Tj /N [1 [2]] (b) % ]\n]");
  ASSERT_EQ(d.tur, Islenen::Tur::Dizi);
  ASSERT_EQ(d.dizi.size(), 5u);
  EXPECT_EQ(d.dizi[0].metin, "a");
  EXPECT_EQ(d.dizi[1].sayi, -120);
  EXPECT_EQ(d.dizi[2].metin, "/N");
  EXPECT_EQ(d.dizi[3].tur, Islenen::Tur::Dizi);
  EXPECT_EQ(d.dizi[4].metin, "b");
  // The > inside the string must not count toward the end of the dictionary. The dictionary comes
  // back as a single empty operand, and reading 5 next shows that the position stopped right
  // behind it.
  std::string s = "<< /A << /B 1 >> /C (>) >> 5";
  size_t i = 0;
  Oge o = sonraki_oge(s, i);
  EXPECT_EQ(std::get<Islenen>(o).tur, Islenen::Tur::Bos);
  Oge sonraki = sonraki_oge(s, i);
  EXPECT_EQ(std::get<Islenen>(sonraki).sayi, 5);

  // Deep nesting is consumed without recursion.
  std::string derin(200000, '[');
  derin += std::string(200000, ']');
  i = 0;
  Oge dd = sonraki_oge(derin, i);
  EXPECT_EQ(std::get<Islenen>(dd).tur, Islenen::Tur::Dizi);
  // Reaching the end shows that the closing brackets were consumed together with the array and not
  // left over as further tokens.
  EXPECT_EQ(i, derin.size());
}

// ---- Interpreter ---------------------------------------------------------

TEST(IcerikYorumu, SatirVeBoslukKararlari) {
  // Helvetica "Hello" is 2.278 em; at 12 pt that and half a space make 29.004.
  struct D {
    // Td moves from the start of the current line, not from the end of the shown text, so the
    // whole width of Hello enters the sum: 27.336 for the word plus 1.668 for half a space. A move
    // of 29.1 therefore gives a blank and 28.9 none.
    const char* icerik;
    const char* beklenen;
  } durumlar[] = {
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj 100 0 Td (World) Tj ET", "Hello World"},
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj 29.1 0 Td (World) Tj ET", "Hello World"},
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj 28.9 0 Td (World) Tj ET", "HelloWorld"},
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj 0 -20 Td (World) Tj ET", "Hello\nWorld"},
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj 0 -9 Td (World) Tj ET", "HelloWorld"},
      // A leftward move never gives a blank.
      {"BT /F1 12 Tf 50 700 Td (Hello) Tj -200 0 Td (World) Tj ET", "HelloWorld"},
      // Raised text stays on the line and widens the band.
      {"BT /F1 12 Tf 50 700 Td (x) Tj 20 5 Td (2) Tj 20 -5 Td (y) Tj ET", "x 2 y"},
      {"BT /F1 12 Tf 0 700 Td (a) Tj 0 -20 TD (b) Tj T* (c) Tj ET", "a\nb\nc"},
      {"BT /F1 12 Tf 14 TL 0 700 Td (a) Tj (b) ' ET", "a\nb"},
      {"BT /F1 12 Tf 14 TL 0 700 Td (a) Tj 1 2 (b) \" ET", "a\nb"},
      {"BT /F1 12 Tf 14 TL 0 700 Td (a) Tj 1 (b) \" ET", "a"},
      {"BT /F1 12 Tf 1 0 0 1 100 700 Tm (a) Tj 1 0 0 1 100 700 Tm (b) Tj ET", "ab"},
      {"BT /F1 12 Tf 1 0 0 1 100 700 Tm (a) Tj 1 0 0 1 100 Tm (b) Tj ET", "a\nb"},
      {"BT /F1 12 Tf 1 0 0 1 100 700 Tm (a) Tj 1 0 0 1 100 /X Tm (b) Tj ET", "a\nb"},
      {"1 0 0 1 0 500 cm BT /F1 12 Tf 0 200 Td (a) Tj ET 1 0 0 1 0 0 cm BT 0 200 Td (b) Tj ET", "ab"},
      // Vertical text: the line runs down the page.
      {"BT /F1 12 Tf 0 1 -1 0 300 100 Tm (a) Tj 0 1 -1 0 300 130 Tm (b) Tj ET", "a b"},
      {"", ""},
  };
  // TD also sets the leading, so the T* after 0 -20 TD goes down another 20. The second cm
  // multiplies the matrix already in force: both texts land at 700, where a replaced matrix would
  // put b at 200 on a new line. A quote operator with a missing operand shows nothing. A Tm with a
  // missing or wrong operand does not keep the old position, so b starts a new line there, while
  // the complete Tm to the same spot gives ab.
  for (const D& d : durumlar) EXPECT_EQ(icerik_metni(d.icerik), d.beklenen) << d.icerik;
}

TEST(IcerikYorumu, TjAraliklari) {
  // Space width 250: blank from a gap of 118.75 on.
  const std::string kaynak =
      "<< /Font << /F1 << /Type /Font /Subtype /TrueType /FirstChar 32 /Widths [ 250 ] >> >> >>";
  // The size of the adjustment counts, not its sign: 120 parts the letters just as -120 does. A
  // gap before the first text gives no blank, two gaps in a row give one, and a text that already
  // ends in a blank gets no second. With no font set the limit lies between 470 and 480, since no
  // width of 250 applies. TJ with a plain string instead of an array shows nothing.
  struct D {
    const char* icerik;
    const char* beklenen;
  } durumlar[] = {
      {"BT /F1 10 Tf [(A) -120 (B)] TJ ET", "A B"},
      {"BT /F1 10 Tf [(A) -100 (B)] TJ ET", "AB"},
      {"BT /F1 10 Tf [(A) 120 (B)] TJ ET", "A B"},
      {"BT /F1 10 Tf [-500 (A) -500 -500 (B)] TJ ET", "A B"},
      {"BT /F1 10 Tf [(A ) -500 (B)] TJ ET", "A B"},
      {"BT [(A) -480 (B)] TJ ET", "A B"},
      {"BT [(A) -470 (B)] TJ ET", "AB"},
      {"BT /F1 10 Tf (A) TJ ET", ""},
  };
  for (const D& d : durumlar) EXPECT_EQ(icerik_metni(d.icerik, kaynak), d.beklenen) << d.icerik;
}

TEST(IcerikYorumu, DurumYigini) {
  // In Symbol the code of a is alpha, so the output tells which of the two fonts was in force.
  const std::string iki =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
      "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >>";
  // A Q with nothing saved is ignored, and F2 stays selected.
  EXPECT_EQ(icerik_metni("BT /F2 12 Tf Q (a) Tj ET", iki), "α");
  // Q brings back the font that was set before q, so the second a is shown in Helvetica.
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf q /F2 12 Tf (a) Tj Q (a) Tj ET", iki), "αa");
  // A font name not in the resources shows replacement characters.
  EXPECT_EQ(icerik_metni("BT /F9 12 Tf (ab) Tj ET", iki), "\xef\xbf\xbd\xef\xbf\xbd");
  // Before any Tf the WinAnsi table applies.
  EXPECT_EQ(icerik_metni("BT (\\374) Tj ET", iki), "ü");
}

TEST(IcerikYorumu, SatirIciResimAtlanir) {
  // The image data holds an EI inside a longer word and unbalanced parentheses. Only an EI that
  // stands alone ends the data; reading the bytes as tokens would open a string and swallow the
  // text behind it.
  EXPECT_EQ(icerik_metni("BI /W 1 /H 1 /BPC 8 /CS /G ID (Tj xEIx ( EI BT /F1 12 Tf (ok) Tj ET"), "ok");
  // Without an EI the rest of the stream belongs to the image, and the text shown before it is
  // kept.
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf (a) Tj ET BI /W 1 ID xx"), "a");
}

TEST(IcerikYorumu, SagdanSolaYazi) {
  // Identity-H without ToUnicode: the codes are the characters.
  const std::string kaynak = "<< /Font << /F1 << /Type /Font /Subtype /Type0 /Encoding /Identity-H >> >> >>";
  // Right-to-left characters come out in the reverse of their order in the stream. In the cases
  // below digits join such a run, so alef 1 2 gives 2 1 alef, while Latin letters end it and
  // follow in their own order.
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf <05D005D105D2> Tj ET", kaynak), "גבא");
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf <05D000310032> Tj ET", kaynak), "21א");
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf <05D005D100410042> Tj ET", kaynak), "בא" "AB");
}

TEST(IcerikYorumu, FormlarVeResimler) {
  const std::string kaynak =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
      "/XObject << /Fm 5 0 R /Im 6 0 R >> >>";
  // The position in this list sets the object number: the form is 5 and the image 6, as named in
  // the resources above.
  std::vector<pdf_yardimci::Nesne> ek = {
      akis("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "BT /F1 12 Tf (ic) Tj ET"),
      akis("/Type /XObject /Subtype /Image /Width 1 /Height 1", "x")};
  // Both texts sit at the same place and would otherwise read ab, so the line feed comes from
  // drawing the image.
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf (a) Tj ET /Im Do BT (b) Tj ET", kaynak, ek), "a\nb");
  // The form's text starts on a new line, but what the page shows after the form follows it
  // directly.
  EXPECT_EQ(icerik_metni("BT /F1 12 Tf (a) Tj /Fm Do (b) Tj ET", kaynak, ek), "a\nicb");
  // A name that is not in the resources adds nothing, not even a line feed.
  EXPECT_EQ(icerik_metni("/Yok Do BT /F1 12 Tf (a) Tj ET", kaynak, ek), "a");
  // The image after the form only ends the text with a line feed.
  EXPECT_EQ(metin(veri("form.pdf")), "sayfa\nform\nform\nform\nform\nform\nform\nform\nform\n");
}

TEST(IcerikYorumu, KendiniCizenFormButceyleBiter) {
  // 40 calls on each of eight levels would be 40^8 forms.
  auto m = pdf_sayfalari(veri("form-bomba.pdf"));
  // Running out of the budget is no error: the page is returned with the text gathered so far,
  // which must begin as usual and stay below 1 MiB.
  ASSERT_TRUE(m.ok());
  ASSERT_EQ(m->size(), 1u);
  EXPECT_EQ((*m)[0].rfind("sayfa\nform\n", 0), 0u);
  EXPECT_LT((*m)[0].size(), size_t{1} << 20);
}

// ---- Pages ---------------------------------------------------------------

TEST(PdfSayfalari, SayfaAgaciVeKaynakKalitimi) {
  // The middle page yields no text but keeps its place, which is why two line feeds stand between
  // the others.
  EXPECT_EQ(metin(veri("kaynaksiz.pdf")), "first\n\nthird");
  // A catalog without /Pages reads as an empty document and not as a failure.
  auto katalogsuz = pdf_yardimci::pdf_yaz({duz("<< /Type /Catalog >>")});
  EXPECT_EQ(metin(katalogsuz), "");

  // Resources on the 31st ancestor are found, on the 32nd not.
  for (int ata : {31, 32}) {
    std::vector<pdf_yardimci::Nesne> n = {duz("<< /Type /Catalog /Pages 2 0 R >>")};
    // Builds a chain of page nodes in which only the topmost, object 2, has resources, so the page
    // has to climb all of it to find the font. For 31 ancestors the nodes are objects 2 to 32, the
    // page is 33 and its content 34; references must follow the order in which objects are added.
    for (int k = 0; k < ata; ++k) {
      int no = 2 + k;
      std::string ust = k == 0 ? "" : " /Parent " + std::to_string(no - 1) + " 0 R";
      std::string kaynak = k == 0 ? " /Resources " + kHelvetica : "";
      n.push_back(duz("<< /Type /Pages /Kids [" + std::to_string(no + 1) + " 0 R] /Count 1" + ust + kaynak + " >>"));
    }
    int sayfa = 2 + ata;
    n.push_back(duz("<< /Type /Page /Parent " + std::to_string(sayfa - 1) + " 0 R /Contents " +
                    std::to_string(sayfa + 1) + " 0 R >>"));
    n.push_back(akis("", "BT /F1 12 Tf (derin) Tj ET"));
    // Past the limit the page is still read, but without the inherited resources its text comes
    // out empty.
    EXPECT_EQ(metin(pdf_yardimci::pdf_yaz(n)), ata == 31 ? "derin" : "") << ata;
  }
}

TEST(PdfSayfalari, IcerikAkislari) {
  std::vector<pdf_yardimci::Nesne> n = {
      duz("<< /Type /Catalog /Pages 2 0 R >>"),
      duz("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>"),
      duz("<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R 9 0 R] /Resources " + kHelvetica + " >>"),
      akis("", "BT /F1 12 Tf 0 700 Td (A) Tj 0 -2"),
      akis("", "0 Td (B) Tj ET"),
      duz("<< /Type /Page /Parent 2 0 R /Resources " + kHelvetica + " >>"),
  };
  // Joined without a separator the operands would read 0 -20 Td, a move that starts a new line at
  // this size. The second page has no /Contents and must still give an entry, so that positions in
  // the result match page numbers.
  auto s = pdf_sayfalari(pdf_yardimci::pdf_yaz(n));
  ASSERT_TRUE(s.ok());
  // The streams are joined with a line feed: "-2" and "0" stay two numbers
  // (a small move, no new line), and the missing third stream adds nothing.
  EXPECT_EQ(*s, (std::vector<std::string>{"AB", ""}));
}

TEST(PdfSayfalari, SayfalarinOrtakAkislari) {
  // Pages 3 and 5 show the same stream, page 7 shows it after its own, and
  // every page draws the same form: each page reads as if its streams were
  // its own.
  const std::string kaynak =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /Fm 11 0 R >> >>";
  // Objects are numbered by position from 1. The empty dictionary near the end fills number 10, so
  // that the form becomes 11 as the resources say; inserting an object would shift every later
  // reference.
  std::vector<pdf_yardimci::Nesne> n = {
      duz("<< /Type /Catalog /Pages 2 0 R >>"),
      duz("<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R] /Count 4 >>"),
      duz("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + kaynak + " >>"),
      akis("", "BT /F1 12 Tf 0 700 Td (Ortak) Tj ET /Fm Do"),
      duz("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + kaynak + " >>"),
      akis("", "BT /F1 12 Tf 0 700 Td (Bir) Tj ET"),
      duz("<< /Type /Page /Parent 2 0 R /Contents [8 0 R 4 0 R] /Resources " + kaynak + " >>"),
      akis("", "BT /F1 12 Tf 0 750 Td (Kendi) Tj ET"),
      duz("<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources " + kaynak + " >>"),
      duz("<< >>"),
      akis("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "BT /F1 12 Tf (form) Tj ET"),
  };
  auto s = pdf_sayfalari(pdf_yardimci::pdf_yaz(n));
  ASSERT_TRUE(s.ok());
  // Kendi stands at 750 and Ortak at 700, hence the line break between them. The last page shows
  // stream 6, which does not draw the form, so its text is Bir alone.
  EXPECT_EQ(*s, (std::vector<std::string>{"Ortak\nform", "Ortak\nform", "Kendi\nOrtak\nform", "Bir"}));
}

TEST(PdfSayfalari, OrtakAkisBelgeButcesiyleBiter) {
  // 200 pages show one stream of 60 MB (a short text, then blanks): it is
  // decoded once, and each reading counts against the document, so the
  // first pages read and the rest are left empty.
  auto s = pdf_sayfalari(std::string(ORVANTA_TEST_VERI) + "/dusmanca/pdf_200sayfa_60mb.pdf");
  ASSERT_TRUE(s.ok()) << s.hata();
  ASSERT_EQ(s->size(), 200u);
  EXPECT_EQ(s->front(), "X");
  EXPECT_EQ(s->back(), "");
  // Counts the unbroken run of pages that were read from the start.
  size_t okunan = 0;
  while (okunan < s->size() && (*s)[okunan] == "X") ++okunan;
  // The whole division gives how many complete readings of 60 MB fit into the document budget;
  // more pages than that would mean that a reading was not charged.
  EXPECT_LE(okunan, kBelgeBaytButcesi / 60'000'000);
  // Once a page has been left empty, no later one may have text.
  for (size_t i = okunan; i < s->size(); ++i) EXPECT_EQ((*s)[i], "") << i;
}

TEST(PdfSayfalari, ElYazimiBelgeler) {
  // The first three files must give the same text although they are stored differently, and the
  // AES one has to open without a password being passed.
  struct D {
    const char* dosya;
    const char* beklenen;
  } durumlar[] = {
      {"helvetica.pdf", "Hello World\nHello\nWorld"},
      {"helvetica-nesne-akisi.pdf", "Hello World\nHello\nWorld"},
      {"helvetica-aes.pdf", "Hello World\nHello\nWorld"},
      {"farklar.pdf", "Şubat ığüşöç\nŞ /g17\nαβγ"},
      {"truetype.pdf", "Vergi Sorumluları İçin\nŞubat ığüşöç"},
      {"type0.pdf", "Vergi Sorumluları İçin\nŞubat ığüşöç"},
      {"bfrange-bomba.pdf", "AB"},
      // Flate over plain text and cut-off Flate: read from what can be had.
      {"bozuk-akis.pdf", "Ham\nKesik"},
      {"genel/simple1.pdf", "Hello World\nHello World\nHello World\nH e l l o  W o r l d"},
      {"genel/sampleOneByteIdentityEncode.pdf", "abc"},
      {"genel/encryption_base.pdf", "Secret!\n"},
  };
  for (const D& d : durumlar) EXPECT_EQ(metin(veri(d.dosya)), d.beklenen) << d.dosya;

  // For the larger documents only a few passages are looked for, so the rest of their text can
  // change without failing the test.
  std::string fatura = metin(veri("genel/contrib_issue-625-identity-cmap.pdf"));
  EXPECT_NE(fatura.find("91-504 Łódź\n"), std::string::npos);
  EXPECT_NE(fatura.find("Wirtualna Polska Media Spółka Akcyjna\n"), std::string::npos);
  std::string zen = metin(veri("genel/zen_of_python_corrupted.pdf"));
  EXPECT_NE(zen.find("Beautiful is better than ugly.\nExplicit is better than implicit.\n"), std::string::npos);
}

TEST(PdfSayfalari, OkunamayanDosyalar) {
  for (const char* ad : {"yok.pdf", "pdf-degil.pdf", "kesik.pdf", "helvetica-parolali.pdf",
                         "genel/encryption_aes-256-r6.pdf"}) {
    std::string yol = veri(ad);
    auto m = pdf_metni(yol);
    ASSERT_FALSE(m.ok()) << ad;
    // The message begins with the path as it was passed in, so a caller handling many files can
    // show it unchanged.
    EXPECT_EQ(m.hata().rfind(yol + ": ", 0), 0u) << m.hata();
  }
  auto p = pdf_metni(veri("helvetica-parolali.pdf"));
  // The password case has to be recognizable from its message and not look like a damaged file.
  EXPECT_NE(p.hata().find("parola"), std::string::npos) << p.hata();
}

}  // namespace

namespace {

// Reduces a text to what two extractors can be expected to share: runs of blanks become one,
// blanks at both ends go, and empty lines are dropped. A line "  a   b " becomes "a b". A form
// feed ends a line as well, because pdftotext puts one after each page.
std::vector<std::string> duzgun_satirlar(const std::string& m) {
  std::vector<std::string> r;
  std::string satir;
  auto bitir = [&] {
    std::string t;
    for (char c : satir) {
      if (c == ' ' && (t.empty() || t.back() == ' ')) continue;
      t += c;
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) r.push_back(t);
    satir.clear();
  };
  for (char c : m) {
    if (c == '\n' || c == '\f')
      bitir();
    else
      satir += c;
  }
  // The last line may have no line feed behind it and would be lost without this call.
  bitir();
  return r;
}

// Gives the tool's output, or nothing when it cannot be run or reports an error. The path is put
// between single quotes for the shell, so it must not contain one itself.
std::optional<std::string> pdftotext(const std::string& yol) {
  std::string komut = "pdftotext -q -enc UTF-8 '" + yol + "' - 2>/dev/null";
  FILE* p = popen(komut.c_str(), "r");
  if (!p) return std::nullopt;
  std::string cikti;
  char tampon[4096];
  size_t n;
  while ((n = fread(tampon, 1, sizeof tampon, p)) > 0) cikti.append(tampon, n);
  // popen starts a shell and so succeeds even when the tool is not installed; that shows only
  // here, in the exit status. The output has been read to its end before this, so the tool is not
  // cut off while writing.
  if (pclose(p) != 0) return std::nullopt;
  return cikti;
}

TEST(PdfSayfalari, GercekAraclarinBelgeleri) {
  // The three texts cover Turkish letters and a number with grouped digits, which each of these
  // producers may encode with its own font subset.
  for (const char* ad : {"libreoffice.pdf", "chromium.pdf", "ghostscript.pdf"}) {
    std::string m = metin(veri(std::string("gercek/") + ad));
    EXPECT_NE(m.find("Vergi Sorumluları İçin\n"), std::string::npos) << ad << "\n" << m;
    EXPECT_NE(m.find("Şubat ığüşöç"), std::string::npos) << ad << "\n" << m;
    EXPECT_NE(m.find("Matrah 1.234.567,89 TL"), std::string::npos) << ad << "\n" << m;
  }
}

TEST(PdfSayfalari, PdftotextIleAyniSatirlar) {
  for (const char* ad : {"gercek/libreoffice.pdf", "gercek/chromium.pdf", "gercek/ghostscript.pdf",
                         "gercek/uzun-10.pdf", "truetype.pdf", "type0.pdf"}) {
    auto beklenen = pdftotext(veri(ad));
    // Not having the tool is no failure of the reader, so the test is skipped.
    if (!beklenen) GTEST_SKIP() << "pdftotext yok";
    auto sayfalar = pdf_sayfalari(veri(ad));
    ASSERT_TRUE(sayfalar.ok());
    std::string hepsi;
    // The line feed keeps the last line of a page from running into the first line of the next;
    // extra empty lines do no harm, since duzgun_satirlar drops them.
    for (const auto& s : *sayfalar) hepsi += s + "\n";
    EXPECT_EQ(duzgun_satirlar(hepsi), duzgun_satirlar(*beklenen)) << ad;
  }
  auto uzun = pdf_sayfalari(veri("gercek/uzun-50.pdf"));
  ASSERT_TRUE(uzun.ok());
  EXPECT_EQ(uzun->size(), 50u);
}

}  // namespace
