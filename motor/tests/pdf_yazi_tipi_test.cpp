// Building font decoders from font dictionaries and decoding strings.
#include <gtest/gtest.h>

#include "pdf/tablolar.hpp"
#include "pdf/yazi_tipi.hpp"
#include "pdf_yardimci.hpp"

using namespace motor;
using pdf_yardimci::akis;
using pdf_yardimci::duz;

namespace {

// Keeps the open document beside the decoder built from it, so a test holds both for as long as it
// queries the decoder.
struct Belge {
  std::unique_ptr<PdfBelgesi> b;
  YaziTipiCozucu c;
};

// Object 1 of the written document is the font.
Belge cozucu(const std::string& yazi_tipi, const std::vector<pdf_yardimci::Nesne>& ek = {}) {
  // The font takes object 1, so the objects in `ek` are numbered from 2; that is why the
  // dictionaries below refer to their streams as `2 0 R`.
  auto belge = PdfBelgesi::ac(pdf_yardimci::yazi_tipi_pdf(yazi_tipi, ek));
  EXPECT_TRUE(belge.ok()) << (belge.ok() ? "" : belge.hata());
  // The document moves into `r` before the font is looked up, so the decoder is built through
  // `r.b`, which owns the document from here on.
  Belge r{std::move(*belge), {}};
  r.c = yazi_tipi_cozucu(*r.b, r.b->nesne(1, 0));
  return r;
}

// Drops the width that `metni_coz` also returns, for tests that compare only the text pieces.
std::vector<std::string> parcalar(const YaziTipiCozucu& c, std::string_view b) { return metni_coz(c, b).parcalar; }

TEST(YaziTipiCozucu, CekirdekYaziTipiGenislikleri) {
  {
    // The dictionary has no /Widths, so the expected numbers come from the built-in metrics found
    // by the /BaseFont name.
    auto b = cozucu("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>");
    EXPECT_FALSE(b.c.kodlama.utf16be);
    EXPECT_EQ(b.c.kodlama.tablo, standart_kodlama());
    EXPECT_EQ(b.c.bosluk_kodu, 32u);
    EXPECT_EQ(b.c.bosluk_genisligi, 278);
    EXPECT_EQ(b.c.varsayilan_genislik, 556);
    EXPECT_EQ(b.c.genislikler.at('A'), 722);
  }
  {
    // With a subset prefix the name no longer selects the built-in metrics: no widths at all, 500
    // as the default and 200 for the space.
    auto b = cozucu("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,Bold >>");
    EXPECT_TRUE(b.c.genislikler.empty());
    EXPECT_EQ(b.c.varsayilan_genislik, 500);
    EXPECT_EQ(b.c.bosluk_genisligi, 200);
  }
  {
    auto b = cozucu("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    EXPECT_EQ(b.c.varsayilan_genislik, 600);
  }
  {
    // The same font as above plus a descriptor without /MissingWidth: the expected default is
    // 1200, twice the 600 it has without one.
    auto b = cozucu("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FontDescriptor << /Type /FontDescriptor >> >>");
    EXPECT_EQ(b.c.varsayilan_genislik, 1200);
  }
  {
    // Symbol without an encoding uses its own built-in one.
    auto b = cozucu("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    EXPECT_EQ(parcalar(b.c, "a"), std::vector<std::string>{"α"});
  }
}

TEST(YaziTipiCozucu, KodlamaAdlari) {
  // /GBK-EUC-H stands under both subtypes because there the subtype decides: two bytes per code
  // for /Type0, one for /Type1. The UTF16 and UCS2 names give two bytes even under /Type1.
  struct D {
    const char* tur;
    const char* kodlama;
    bool utf16;
  } durumlar[] = {
      {"/Type0", "/Identity-H", true},      {"/Type0", "/Identity-V", true},
      {"/Type1", "/UniGB-UTF16-H", true},   {"/Type1", "/UniJIS-UCS2-H", true},
      {"/Type1", "/GBK-EUC-H", false},      {"/Type0", "/GBK-EUC-H", true},
      {"/Type1", "/MacRomanEncoding", false},
  };
  for (const D& d : durumlar) {
    auto b = cozucu(std::string("<< /Type /Font /Subtype ") + d.tur + " /BaseFont /X /Encoding " + d.kodlama + " >>");
    EXPECT_EQ(b.c.kodlama.utf16be, d.utf16) << d.tur << " " << d.kodlama;
    // A one-byte font with an encoding name that has no table falls back to the standard one;
    // /MacRomanEncoding has its own and is checked below.
    if (!d.utf16 && std::string(d.kodlama) == "/GBK-EUC-H") {
      EXPECT_EQ(b.c.kodlama.tablo, standart_kodlama());
    }
  }
  auto mac = cozucu("<< /Type /Font /Subtype /Type1 /Encoding /MacRomanEncoding >>");
  EXPECT_EQ(mac.c.kodlama.tablo[0xDB], "€");

  // An embedded CMap as encoding: decoded one byte at a time.
  auto gomulu = cozucu("<< /Type /Font /Subtype /Type0 /Encoding 2 0 R >>", {akis("", "begincmap endcmap")});
  EXPECT_FALSE(gomulu.c.kodlama.utf16be);
  EXPECT_EQ(gomulu.c.kodlama.tablo, standart_kodlama());

  auto id = cozucu("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
  // The length is passed because the codes contain zero bytes, at which a plain literal would end.
  auto m = metni_coz(id.c, std::string("\x00\x41\x00\x20", 4));
  EXPECT_EQ(m.parcalar, (std::vector<std::string>{"A", " "}));
  // No widths are given, so "A" counts the default 500 and the space its own 200.
  EXPECT_EQ(m.genislik, 500 + 200);
  auto tek = metni_coz(id.c, std::string("\x00\x41\x42", 3));
  // The third byte has no partner: it becomes U+FFFD and adds nothing to the width, which stays at
  // the 500 of "A".
  EXPECT_EQ(tek.parcalar, (std::vector<std::string>{"A", "\xef\xbf\xbd"}));
  EXPECT_EQ(tek.genislik, 500);
  // A reference to a missing object is an encoding of the wrong kind.
  auto kayip = cozucu("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding 9 0 R >>");
  // The standard table, not the built-in one that /Symbol gets when /Encoding is absent.
  EXPECT_EQ(kayip.c.kodlama.tablo, standart_kodlama());
}

TEST(YaziTipiCozucu, FarklarVeGlifAdlari) {
  auto b = cozucu(
      "<< /Type /Font /Subtype /Type1 /Encoding << /Differences [ 0 /A 255 /B /C 10 2.5 /D -5 /E ] >> >>");
  // /E after -5 lands on code 0 and replaces the /A placed there first. The 2.5 does not move the
  // position, so /D stays at 10, and /C, which would follow 255, leaves /B in place.
  EXPECT_EQ(b.c.kodlama.tablo[0], "E");
  EXPECT_EQ(b.c.kodlama.tablo[10], "D");
  EXPECT_EQ(b.c.kodlama.tablo[255], "B");

  // Names that give no single valid character come back unchanged, slash included: a surrogate
  // (D800), bad hex, or two code units in one name.
  struct D {
    const char* ad;
    const char* metin;
  } durumlar[] = {
      {"/uni0041", "A"},      {"/u1F600", "😀"},        {"/uniD800", "/uniD800"}, {"/uniXYZ", "/uniXYZ"},
      {"/u+41", "A"},         {"/u-41", "/u-41"},       {"/g12", "/g12"},         {"/uni00410042", "/uni00410042"},
      {"/Scedilla", "Ş"},     {"/dotlessi", "ı"},       {"/ff", "ﬀ"},             {"/uni015f", "ş"},
  };
  for (const D& d : durumlar) EXPECT_EQ(glif_metni(d.ad), d.metin) << d.ad;

  auto g = cozucu("<< /Type /Font /Subtype /Type1 /Encoding << /Differences [ 65 /g17 ] >> >>");
  // An unresolved glyph name is kept as text, and decoding one byte then yields one piece per
  // character of "/g17".
  EXPECT_EQ(parcalar(g.c, "A"), (std::vector<std::string>{"/", "g", "1", "7"}));
}

TEST(YaziTipiCozucu, BasitYaziTipiGenislikleri) {
  auto b = cozucu("<< /Type /Font /Subtype /TrueType /FirstChar 250 /Widths [ 1 2 3 4 5 556.7 7 8 ] >>");
  // Eight widths from 250 would reach code 257; only 250 to 255 are kept, and the sixth value,
  // 556.7, is cut to 556.
  EXPECT_EQ(b.c.genislikler.size(), 6u);
  EXPECT_EQ(b.c.genislikler.at(255), 556);
  EXPECT_EQ(b.c.genislikler.count(256), 0u);
  auto eksi = cozucu("<< /Type /Font /Subtype /TrueType /FirstChar -1 /Widths [ 1 2 ] >>");
  EXPECT_TRUE(eksi.c.genislikler.empty());
  auto sifir = cozucu("<< /Type /Font /Subtype /Type1 /FirstChar 32 /Widths [ 0 -5 0 ] >>");
  // None of the widths is positive, so there is nothing to average and the fixed 500 and 200
  // apply, even though code 32 is listed with 0.
  EXPECT_EQ(sifir.c.varsayilan_genislik, 500);
  EXPECT_EQ(sifir.c.bosluk_genisligi, 200);
  auto eksik = cozucu(
      "<< /Type /Font /Subtype /Type1 /FirstChar 32 /Widths [ 250 600 ] /FontDescriptor << /MissingWidth 333 >> >>");
  // /MissingWidth wins over the average of the listed widths, which would be 425.
  EXPECT_EQ(eksik.c.varsayilan_genislik, 333);
  auto ortalama = cozucu("<< /Type /Font /Subtype /Type1 /FirstChar 65 /Widths [ 500 601 ] >>");
  // (500 + 601) / 2 is 550.5, cut to 550.
  EXPECT_EQ(ortalama.c.varsayilan_genislik, 550);
}

TEST(YaziTipiCozucu, TorunYaziTipiW) {
  auto b = cozucu(
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [ << /W [ 1 [ 500 600 ] 10 12 700 /X 20 ] "
      "/DW 1000 >> ] >>");
  // Both /W forms are read: `1 [ 500 600 ]` gives consecutive codes from 1, `10 12 700` one width
  // to 10 through 12, both ends included. The malformed tail `/X 20` adds nothing.
  EXPECT_EQ(b.c.genislikler,
            (std::unordered_map<uint32_t, double>{{1, 500}, {2, 600}, {10, 700}, {11, 700}, {12, 700}}));
  EXPECT_EQ(b.c.varsayilan_genislik, 1000);
  // A range over the whole code space is ignored, not walked.
  auto dev = cozucu(
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [ << /W [ 0 4294967295 500 3 [ 9 ] ] >> ] "
      ">>");
  // Reading goes on after the ignored range, so the entry for code 3 still counts.
  EXPECT_EQ(dev.c.genislikler, (std::unordered_map<uint32_t, double>{{3, 9}}));
}

TEST(YaziTipiCozucu, ToUnicodeBoslukVeTekBaytlikKodlar) {
  auto b = cozucu("<< /Type /Font /Subtype /Type1 /FirstChar 3 /Widths [ 111 ] /ToUnicode 2 0 R >>",
                  {akis("", "1 beginbfchar\n<03> <0020>\n<41> <005A>\nendbfchar")});
  // The space is found through /ToUnicode, which maps code 3 to U+0020, so its width is the 111
  // listed for code 3 and not that of code 32.
  EXPECT_EQ(b.c.bosluk_kodu, 3u);
  EXPECT_EQ(b.c.bosluk_genisligi, 111);
  // The literal is split because "\x03A" would be read as one longer hex escape.
  auto m = metni_coz(b.c, "\x03" "A");
  EXPECT_EQ(m.parcalar, (std::vector<std::string>{" ", "Z"}));
  EXPECT_EQ(m.genislik, 111 + b.c.varsayilan_genislik);

  // A ToUnicode that is not a stream stands for codes 0 and 1 only.
  auto ad = cozucu("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode /Identity-H >>");
  EXPECT_EQ(ad.c.to_unicode.size(), 2u);
}

TEST(YaziTipiCozucu, DevToUnicodeAraligiSinirli) {
  auto b = cozucu("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 2 0 R >>",
                  {akis("", "1 beginbfrange\n<0000> <FFFFFFFF> <0000>\nendbfrange")});
  // The range names 2^32 codes; the bound keeps the map, and the time to fill it, from growing
  // with what the file claims.
  EXPECT_LE(b.c.to_unicode.size(), 65536u);
}

}  // namespace
