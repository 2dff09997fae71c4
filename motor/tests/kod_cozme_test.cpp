/*
 * Checks the decoders that turn raw bytes into UTF-8 text: strict and lossy UTF-8, strict UTF-16,
 * two single-byte code pages, encoding labels, byte order marks and Base64. Each test feeds a
 * local table of byte strings through the functions and compares whole results, so the tests share
 * no state and can run in any order. Strict decoders are checked by their full error text,
 * including the byte position, so rewording a message in the decoder breaks a test here.
 */
#include "platform/kod_cozme.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace motor;

TEST(KodCozme, Utf8DogrulamaVeKayipliCevirme) {
  struct Durum {
    std::string bayt;
    std::optional<std::size_t> hata_konumu;
    std::string kayipli;
  };
  // R is U+FFFD in UTF-8. One is expected for each maximal broken piece, not for each sequence: C0
  // can never start a character, so C0 AF gives two, while E2 82 is a good start cut short and
  // gives one.
  const std::string R = "\xEF\xBF\xBD";
  const Durum durumlar[] = {
      {"", std::nullopt, ""},
      {"düz ASCII ve Türkçe: ğüşiöçİı €", std::nullopt, "düz ASCII ve Türkçe: ğüşiöçİı €"},
      {"\xF0\x9F\x98\x80", std::nullopt, "\xF0\x9F\x98\x80"},  // outside the BMP
      {"abc\xFF" "d", 3, "abc" + R + "d"},
      {"\xC3", 0, R},                               // cut at the end
      {"\xC0\xAF", 0, R + R},                       // overlong "/"
      {"\xE0\x80\xAF", 0, R + R + R},               // overlong, three bytes
      {"\xED\xA0\x80", 0, R + R + R},               // surrogate D800
      {"\xF4\x90\x80\x80", 0, R + R + R + R},       // past U+10FFFF
      {"\xE2\x82" "x", 0, R + "x"},                 // cut sequence is one subpart
      {"\xF0\x9F\x98" "a", 0, R + "a"},
      {"12345678\x80" "9", 8, "12345678" + R + "9"},  // after the 8-byte fast path
      {"windows-1254 \xFD\xFE\xF0", 13, "windows-1254 " + R + R + R},
  };
  // hata_konumu is the byte offset where the broken sequence starts, not of the byte that proves
  // it broken: for E2 82 'x' it is 0, although 'x' stands at 2.
  for (const auto& d : durumlar) {
    EXPECT_EQ(utf8_hata_konumu(d.bayt), d.hata_konumu) << d.bayt;
    EXPECT_EQ(utf8_kayipli(d.bayt), d.kayipli) << d.bayt;
    EXPECT_TRUE(utf8_gecerli(utf8_kayipli(d.bayt)));
  }
  // C3 at offset 2 promises a continuation byte and '(' is not one, so the position named is that
  // of C3.
  EXPECT_EQ(utf8_dogrula("ab\xC3(").hata(), "geçersiz UTF-8 baytı (konum 2)");
  EXPECT_TRUE(utf8_dogrula("çalışma").ok());
}

TEST(KodCozme, Utf16Kati) {
  // "AĞ😀" in both byte orders.
  const std::string le("A\0\x1E\x01\x3D\xD8\x00\xDE", 8);
  // The length 8 must be given because the literals hold zero bytes, which would otherwise end the
  // string early. The emoji is the surrogate pair D83D DE00, so its four bytes are 3D D8 00 DE in
  // one order and D8 3D DE 00 in the other.
  const std::string be("\0A\x01\x1E\xD8\x3D\xDE\x00", 8);
  EXPECT_EQ(*utf16le_coz(le), "AĞ\xF0\x9F\x98\x80");
  EXPECT_EQ(*utf16be_coz(be), "AĞ\xF0\x9F\x98\x80");
  EXPECT_EQ(*utf16le_coz(""), "");

  struct Durum {
    std::string bayt;
    const char* hata;
  };
  // Positions count bytes, not 16-bit units: in the second row 'A' fills bytes 0 and 1, so the
  // lone high surrogate is reported at 2. A low surrogate with no high one before it fails too.
  const Durum bozuklar[] = {
      {std::string("A\0B", 3), "geçersiz UTF-16 metni: bayt sayısı tek (3)"},
      {std::string("A\0\x3D\xD8", 4), "geçersiz UTF-16 metni: eşi olmayan vekil birim (konum 2)"},
      {std::string("\x3D\xD8" "A\0", 4), "geçersiz UTF-16 metni: eşi olmayan vekil birim (konum 0)"},
      {std::string("\x00\xDE", 2), "geçersiz UTF-16 metni: eşi olmayan vekil birim (konum 0)"},
  };
  for (const auto& d : bozuklar) {
    auto r = utf16le_coz(d.bayt);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.hata(), d.hata);
  }
}

TEST(KodCozme, Windows1254TumBaytlarCozulur) {
  struct Durum {
    unsigned char bayt;
    const char* metin;
  };
  // Bytes the code page leaves undefined, such as 0x81 and 0x8D, become the control character of
  // the same number (U+0081 is C2 81) instead of an error.
  const Durum durumlar[] = {
      {0x41, "A"},       {0x80, "€"},       {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"},
      {0x8E, "\xC2\x8E"}, {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"},
      {0x9E, "\xC2\x9E"}, {0x9F, "Ÿ"},       {0x8A, "Š"},       {0xA0, "\xC2\xA0"},
      {0xC7, "Ç"},       {0xD0, "Ğ"},       {0xD6, "Ö"},       {0xDC, "Ü"},
      {0xDD, "İ"},       {0xDE, "Ş"},       {0xE7, "ç"},       {0xF0, "ğ"},
      {0xFD, "ı"},       {0xFE, "ş"},       {0xFF, "ÿ"},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(windows1254_coz(std::string(1, static_cast<char>(d.bayt))), d.metin) << int(d.bayt);
  EXPECT_EQ(windows1254_coz("\xDD\x70tal Edildi;Reddedildi;Onayland\xFD"),
            "İptal Edildi;Reddedildi;Onaylandı");
  // Runs all 256 byte values through at once, so a table entry that yields ill-formed UTF-8 shows
  // up even if it has no row above.
  std::string hepsi;
  for (int b = 0; b < 256; ++b) hepsi.push_back(static_cast<char>(b));
  EXPECT_TRUE(utf8_gecerli(windows1254_coz(hepsi)));
  // The same two bytes are İ and ı in Windows-1254, so the two code pages must not be swapped for
  // each other.
  EXPECT_EQ(latin1_coz("\xDD\xFD"), "Ýý");
}

TEST(KodCozme, EtiketVeBom) {
  struct Durum {
    const char* etiket;
    std::optional<Kodlama> k;
  };
  // Case and surrounding spaces do not matter. A bare "utf-16" means little endian, and ISO-8859-9
  // and latin5 share the Windows-1254 decoder. Unknown and empty labels give no value rather than
  // a default.
  const Durum durumlar[] = {
      {"UTF-8", Kodlama::utf8},         {" utf8 ", Kodlama::utf8},
      {"utf-16", Kodlama::utf16le},     {"UTF-16LE", Kodlama::utf16le},
      {"utf-16be", Kodlama::utf16be},   {"Windows-1254", Kodlama::windows1254},
      {"ISO-8859-9", Kodlama::windows1254}, {"latin5", Kodlama::windows1254},
      {"iso-8859-1", Kodlama::latin1},  {"ebcdic", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(kodlama_bul(d.etiket), d.k) << d.etiket;

  // kod_coz picks the decoder by label, so byte FE is a letter under cp1254 and an error under
  // utf-8; an unknown label is an error that repeats the label.
  EXPECT_EQ(*kod_coz("\xFE", "cp1254"), "ş");
  EXPECT_EQ(kod_coz("\xFE", "utf-8").hata(), "geçersiz UTF-8 baytı (konum 0)");
  EXPECT_EQ(kod_coz("x", "koi8").hata(), "bilinmeyen kodlama: koi8");

  EXPECT_EQ(bom_bul("\xEF\xBB\xBFx")->kodlama, Kodlama::utf8);
  EXPECT_EQ(bom_bul("\xEF\xBB\xBFx")->uzunluk, 3u);
  EXPECT_EQ(bom_bul("\xFF\xFEx")->kodlama, Kodlama::utf16le);
  EXPECT_EQ(bom_bul("\xFE\xFFx")->kodlama, Kodlama::utf16be);
  // Two of the three UTF-8 mark bytes do not count as a mark.
  EXPECT_FALSE(bom_bul("\xEF\xBB"));
  // Repeated marks at the start are all removed, while one inside the text, as in the next check,
  // is content and stays.
  EXPECT_EQ(bomlari_at("\xEF\xBB\xBF\xEF\xBB\xBF<a/>"), "<a/>");
  EXPECT_EQ(bomlari_at("<a>\xEF\xBB\xBF</a>"), "<a>\xEF\xBB\xBF</a>");
}

TEST(KodCozme, Base64Kati) {
  struct Durum {
    const char* metin;
    std::optional<std::string> bayt;
  };
  const Durum durumlar[] = {
      {"", ""},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QQ==", "A"},
      {"QU\r\nJD\t", "ABC"},
      {" QUJDRA== ", "ABCD"},
      {"AP8=", std::string("\0\xFF", 2)},
      {"+/+/", "\xFB\xFF\xBF"},
      {"QUI", std::nullopt},      // padding missing
      {"QUJ=", std::nullopt},     // non-zero trailing bits
      {"QQ=", std::nullopt},
      {"QUI=x", std::nullopt},    // text after the padding
      {"QUI==", std::nullopt},
      {"QU-_", std::nullopt},     // URL alphabet
      {"QUJ\xC2\xA0" "D", std::nullopt},  // no-break space is not skipped here
  };
  for (const auto& d : durumlar) {
    auto r = base64_coz(d.metin);
    if (d.bayt) {
      ASSERT_TRUE(r.ok()) << d.metin;
      EXPECT_EQ(*r, *d.bayt) << d.metin;
    } else {
      ASSERT_FALSE(r.ok()) << d.metin;
      EXPECT_EQ(r.hata(), "geçersiz Base64 metni");
    }
  }
  // Encoding gives the padded standard form, which decodes back.
  for (std::string bayt : {std::string(), std::string("A"), std::string("AB"), std::string("ABC"),
                           std::string("\0\xFF\xFB\xFF\xBF", 5)}) {
    // The lengths 0, 1, 2, 3 and 5 reach every padding case; five bytes, for instance, give eight
    // characters ending in one '='.
    std::string metin = base64_yaz(bayt);
    EXPECT_EQ(metin.size() % 4, 0u);
    EXPECT_EQ(*base64_coz(metin), bayt);
  }
  EXPECT_EQ(base64_yaz("\xFB\xFF\xBF"), "+/+/");
  EXPECT_EQ(base64_yaz("A"), "QQ==");
}
