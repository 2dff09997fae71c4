// The compiled-in PDF tables and ToUnicode CMap parsing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "pdf/cmap.hpp"
#include "pdf/tablolar.hpp"
#include "pdf/yazi_tipi.hpp"

namespace motor {
// A const at namespace scope is local to its source file unless declared extern, so this
// declaration is what ties the name to the compiled-in text.
extern const std::string_view kPdfTablolariJson;
}

using namespace motor;
using motor::cmap::bayt_degistir;
using motor::cmap::onaltilik_kod;
using motor::cmap::utf16be_coz;

namespace {

std::string u8(const char* s) { return std::string(s); }

TEST(PdfTablolari, DerlenmisBelgeVeriDosyasininAynisi) {
  // Binary mode matters because the comparison is byte for byte. A file that cannot be opened
  // leaves the stream empty and fails the comparison below.
  std::ifstream f(std::string(ORVANTA_KOK) + "/motor/veri/pdf_tablolari.json", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  // The length is pinned as well, so a deliberate change to the JSON needs this number updated.
  EXPECT_EQ(kPdfTablolariJson.size(), 491250u);
  EXPECT_EQ(kPdfTablolariJson, ss.str());
}

TEST(PdfTablolari, KodlamalarGliflerVeCekirdekYaziTipleri) {
  const PdfTablolari& t = pdf_tablolari();
  ASSERT_EQ(t.charset_encoding.size(), 6u);
  const auto& win = t.charset_encoding.at("/WinAnsiEncoding");
  ASSERT_EQ(win.size(), 256u);
  EXPECT_EQ(win[0x80], u8("€"));
  // Byte 0x81 has no character in WinAnsi; the table maps it to the code point of the same number,
  // U+0081, which is C2 81 in UTF-8.
  EXPECT_EQ(win[0x81], u8("\xc2\x81"));
  const auto& std_ = t.charset_encoding.at("/StandardEncoding");
  // StandardEncoding departs from ASCII here: 0x27 and 0x60 are the curly quotes, not the straight
  // apostrophe and the grave accent.
  EXPECT_EQ(std_[0x27], u8("’"));
  EXPECT_EQ(std_[0x60], u8("‘"));
  EXPECT_EQ(standart_kodlama(), std_);

  EXPECT_EQ(t.adobe_glyphs.size(), 17404u);
  EXPECT_EQ(t.adobe_glyphs.at("/ffi"), u8("ﬃ"));
  EXPECT_EQ(t.adobe_glyphs.at("/a65"), "A");
  EXPECT_EQ(t.adobe_glyphs.at("/.notdef"), u8("□"));

  ASSERT_EQ(t.core_font_metrics.size(), 26u);
  const auto& ab = t.core_font_metrics.at("Arial,Bold");
  const auto& hb = t.core_font_metrics.at("Helvetica-Bold");
  EXPECT_EQ(ab.widths, hb.widths);
  EXPECT_EQ(ab.flags, 32);
  EXPECT_EQ(hb.flags, 32);
  EXPECT_EQ(t.core_font_metrics.at("CourierNew").flags, 33);
  EXPECT_EQ(t.core_font_metrics.at("Helvetica").widths.at(" "), 278);
}

TEST(PdfTablolari, BayraklarTamsayiDegilseVarsayilan) {
  std::string json(kPdfTablolariJson);
  // Courier's descriptor carries "flags":33 first among the 33s.
  size_t k = json.find("\"flags\":33");
  ASSERT_NE(k, std::string::npos);
  // The search text is ten characters long, and only its first occurrence is replaced. 33.0 equals
  // 33 in value but is not written as an integer, so Courier falls back to 32, while Courier-Bold
  // keeps its 33 and shows that the other entries are untouched. The test depends on Courier
  // coming first in the JSON.
  json.replace(k, 10, "\"flags\":33.0");
  PdfTablolari t = pdf_tablolari_yukle(json);
  EXPECT_EQ(t.core_font_metrics.at("Courier").flags, 32);
  EXPECT_EQ(t.core_font_metrics.at("Courier-Bold").flags, 33);
}

TEST(PdfTablolari, IkiIsParcacigiAyniKumeyiGorur) {
  // Both pointers are read only after the joins. Equal addresses mean that the threads share one
  // set of tables and that neither built its own.
  const PdfTablolari* a = nullptr;
  const PdfTablolari* b = nullptr;
  std::thread t1([&] { a = &pdf_tablolari(); });
  std::thread t2([&] { b = &pdf_tablolari(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
}

TEST(PdfTablolariDeathTest, BozukBelgeProgramiDurdurur) {
  // The threadsafe style runs the test binary afresh for the dying child instead of continuing in
  // a plain fork, which matters in a program that also starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(pdf_tablolari_yukle("{\"charset_encoding\": ["), "pdf_tablolari.json bozuk: ");
}

// ---- CMaps ---------------------------------------------------------------

struct CmapDurumu {
  // Becomes part of the test name, so it must be unique and made of letters, digits and
  // underscores.
  const char* ad;
  std::string cmap;
  std::vector<std::pair<uint32_t, std::string>> beklenen;  // in insertion order
  // Codes in the order they were mapped, repeats included. In iki_kez_eslenen code 1 is mapped
  // twice: this list is 1, 2, 1, while the map keeps one entry for it, at its first position with
  // its last target.
  std::vector<uint32_t> kodlar;
};

class CmapAyristir : public testing::TestWithParam<CmapDurumu> {};

TEST_P(CmapAyristir, Haritalar) {
  const CmapDurumu& d = GetParam();
  KodHaritasi h;
  std::vector<uint32_t> kodlar;
  cmap_ayristir(d.cmap, h, kodlar);
  EXPECT_EQ(h.girdiler(), d.beklenen);
  EXPECT_EQ(kodlar, d.kodlar);
}

// The length is passed because a target of <0000> is one zero byte, at which a plain C string
// would end.
std::string s(const char* p, size_t n) { return std::string(p, n); }

// In bes_haneli_hedef the second target is FFFF + 1 = 10000, five hex digits; the first four give
// U+1000 (E1 80 80), not U+10000. A one-byte target <41> reads as A in a bfchar but as empty text
// inside a bfrange array. Malformed or short entries are dropped and reading goes on with the next
// one.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, CmapAyristir,
    testing::Values(
        CmapDurumu{"kimlik", "beginbfrange\n<0000> <0001> <0000>\nendbfrange", {{0, s("\0", 1)}, {1, "\x01"}}, {0, 1}},
        CmapDurumu{"tek_satir", "1 beginbfchar <0003> <0020> endbfchar", {{3, " "}}, {3}},
        CmapDurumu{"aralik", "beginbfrange\n<0041> <0043> <0061>\nendbfrange", {{0x41, "a"}, {0x42, "b"}, {0x43, "c"}},
                   {0x41, 0x42, 0x43}},
        CmapDurumu{"iki_satirlik_dizi", "beginbfrange\n<0010> <0012> [<0041> <0042>\n<0043> ]\nendbfrange",
                   {{0x10, "A"}, {0x11, "B"}, {0x12, "C"}}, {0x10, 0x11, 0x12}},
        CmapDurumu{"vekil_cifti", "beginbfrange\n<0001> <0001> <D83DDE00>\nendbfrange", {{1, "😀"}}, {1}},
        CmapDurumu{"bes_haneli_hedef", "beginbfrange\n<0001> <0002> <FFFF>\nendbfrange",
                   {{1, "\xef\xbf\xbf"}, {2, "\xe1\x80\x80"}}, {1, 2}},
        CmapDurumu{"tekil_bicimler", "beginbfchar\n<20> <0020>\n<21> <41>\n<22> <>\nendbfchar",
                   {{0x20, " "}, {0x21, "A"}, {0x22, ""}}, {0x20, 0x21, 0x22}},
        CmapDurumu{"tek_kalan_yok_sayilir", "beginbfchar\n<41> <00E9> <42>\nendbfchar", {{0x41, "é"}}, {0x41}},
        CmapDurumu{"bozuk_kod_ve_kisa_satir",
                   "beginbfrange\n<00G1> <0002> <0041>\n<0001> <0002>\n<0005> <0005> <0042>\nendbfrange",
                   {{5, "B"}}, {5}},
        CmapDurumu{"iki_kez_eslenen", "beginbfchar\n<01> <0041>\n<02> <0042>\n<01> <0043>\nendbfchar",
                   {{1, "C"}, {2, "B"}}, {1, 2, 1}},
        CmapDurumu{"yorum_ve_bolum_disi",
                   "%!PS\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n<0041> <0042>\n"
                   "beginbfchar\n% <0001> <0041>\n<0002> <0042>\nendbfchar",
                   {{2, "B"}}, {2}},
        CmapDurumu{"kisa_dizi_hedefi", "beginbfrange\n<0001> <0002> [<41> <0042>]\nendbfrange", {{1, ""}, {2, "B"}},
                   {1, 2}},
        CmapDurumu{"sozluk_ve_bosluk", "\r\n<< /Registry (Adobe) >> beginbfchar <00 41> <00 5A> endbfchar\r\n",
                   {{0x41, "Z"}}, {0x41}},
        // Crafted ranges: ignored rather than walked code by code.
        CmapDurumu{"dev_aralik", "beginbfrange\n<0000> <FFFFFFFF> <0000>\n<0007> <0007> <0041>\nendbfrange",
                   {{7, "A"}}, {7}}),
    [](const testing::TestParamInfo<CmapDurumu>& i) { return std::string(i.param.ad); });

TEST(CmapAyristir, TamIkiBaytlikAralikOkunurToplamSinirliKalir) {
  KodHaritasi h;
  std::vector<uint32_t> kodlar;
  cmap_ayristir("beginbfrange\n<0000> <FFFF> <0000>\nendbfrange", h, kodlar);
  EXPECT_EQ(h.size(), 65536u);
  ASSERT_NE(h.bul(0x015F), nullptr);
  EXPECT_EQ(*h.bul(0x015F), "ş");

  // Many full ranges: the total walked stays bounded.
  std::string cok = "beginbfrange\n";
  // Eight ranges of 65536 codes would add 524288 entries to the code list, since it keeps repeats.
  // The map cannot show this, because it holds each code once, so the limit is checked on the
  // list.
  for (int i = 0; i < 8; ++i) cok += "<0000> <FFFF> <0000>\n";
  cok += "endbfrange";
  KodHaritasi h2;
  std::vector<uint32_t> k2;
  cmap_ayristir(cok, h2, k2);
  EXPECT_EQ(h2.size(), 65536u);
  EXPECT_LE(k2.size(), kAzamiToplamAralikKodu);
}

TEST(CmapHazirla, OnaltilikMetinlerSimgeOlur) {
  EXPECT_EQ(cmap_hazirla("<00 41>"), " 0041 ");
  // The empty string turns into a dot so that it still counts as a token; otherwise a pair such as
  // <22> <> would lose its target.
  EXPECT_EQ(cmap_hazirla("<>"), " . ");
  EXPECT_EQ(bayt_degistir("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(bayt_degistir("abcabc", "bc", ""), "aa");
}

TEST(CmapYardimcilari, OnaltilikKodVeUtf16) {
  EXPECT_EQ(onaltilik_kod("+1f"), 0x1Fu);
  EXPECT_EQ(onaltilik_kod("FFFFFFFF"), 0xFFFFFFFFu);
  // The limit is on the value, not on the number of digits: sixteen digits with leading zeros
  // pass, while 100000000, one above the 32-bit maximum, gives no result.
  EXPECT_EQ(onaltilik_kod("00000000FFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_FALSE(onaltilik_kod("100000000"));
  EXPECT_FALSE(onaltilik_kod(""));
  EXPECT_FALSE(onaltilik_kod("+"));
  EXPECT_FALSE(onaltilik_kod("-1"));
  EXPECT_FALSE(onaltilik_kod("1g"));
  // D83D is a high surrogate with no low one after it, so it becomes U+FFFD and 0042 is still read
  // as B; the odd last byte is dropped. The expected literal is split because B would otherwise be
  // taken into the hex escape.
  EXPECT_EQ(utf16be_coz(std::string("\x00\x41\xd8\x3d\x00\x42\x00", 7)), "A\xef\xbf\xbd" "B");
  EXPECT_EQ(utf16be_coz(std::string("\xdc\x00\xd8\x3d\xde\x00", 6)), "\xef\xbf\xbd😀");
}

}  // namespace
