/*
 * Checks the Unicode text helpers: case mapping, character classes, trimming, UTF-8 repair, and
 * counting or slicing by character. Inputs are byte strings that may be ill-formed, and the
 * helpers differ in what they do with a bad byte: case mapping and repair replace it with U+FFFD,
 * while trimming and slicing hand it back unchanged. The tests keep no shared state.
 */
#include "platform/metin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace motor;

TEST(Metin, KokYereldeHarfDonusumu) {
  struct Durum {
    std::string girdi, buyuk, kucuk;
  };
  // Mapping follows the root locale, not Turkish: both ı and i become I, so upper case cannot be
  // undone. The length can change as well, since ß becomes SS and the ligature ﬁ becomes FI;
  // callers cannot reuse offsets from the input.
  const Durum durumlar[] = {
      {"", "", ""},
      {"abc XYZ 09", "ABC XYZ 09", "abc xyz 09"},
      {"straße ıi", "STRASSE II", "straße ıi"},
      {"İstanbul", "İSTANBUL", "i\xCC\x87stanbul"},  // root lower keeps the dot as U+0307
      {"çöüğş ÇÖÜĞŞ", "ÇÖÜĞŞ ÇÖÜĞŞ", "çöüğş çöüğş"},
      {"é ǆ ﬁ", "É Ǆ FI", "é ǆ ﬁ"},
      {"Ωmega σ", "ΩMEGA Σ", "ωmega σ"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(buyuk_harf(d.girdi), d.buyuk) << d.girdi;
    EXPECT_EQ(kucuk_harf(d.girdi), d.kucuk) << d.girdi;
  }
  // Ill-formed bytes are mapped as U+FFFD, never passed through.
  EXPECT_EQ(buyuk_harf("a\xFF" "b"), "A\xEF\xBF\xBD" "B");
}

TEST(Metin, BoslukVeHarfOzellikleri) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                     U'\u2007', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(bosluk_mu(c)) << std::hex << static_cast<uint32_t>(c);
  // The zero width space, U+FEFF and the control U+001F are not white space here, though the
  // no-break spaces above are.
  for (char32_t c : {U'a', U'0', U'\u200B', U'\uFEFF', U'\u001F', U'-', U'_'})
    EXPECT_FALSE(bosluk_mu(c)) << std::hex << static_cast<uint32_t>(c);
  // U+0345 is a combining mark that Unicode still counts as alphabetic; the Arabic digit U+0663 in
  // the next loop is not.
  for (char32_t c : {U'a', U'Z', U'ı', U'İ', U'ş', U'ß', U'Ω', U'\u0345', U'中'}) EXPECT_TRUE(alfabetik_mi(c));
  for (char32_t c : {U'1', U' ', U'-', U'\u0663', U'€'}) EXPECT_FALSE(alfabetik_mi(c));
}

TEST(Metin, Kirpma) {
  struct Durum {
    std::string girdi, kirpik, bastan, sondan;
  };
  // Trimming stops at the first character that is not white space, and that includes a byte order
  // mark or a broken byte such as FF, both of which are kept.
  const Durum durumlar[] = {
      {"", "", "", ""},
      {"  \t\r\n", "", "", ""},
      {" a b ", "a b", "a b ", " a b"},
      {"\u00A0\u3000x\u2029\u0085", "x", "x\u2029\u0085", "\u00A0\u3000x"},
      {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},  // ZWSP is not white space
      {"\xEF\xBB\xBFx ", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx ", "\xEF\xBB\xBFx"},
      {" \xFF ", "\xFF", "\xFF ", " \xFF"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(kirp(d.girdi), d.kirpik);
    EXPECT_EQ(bastan_kirp(d.girdi), d.bastan);
    EXPECT_EQ(sondan_kirp(d.girdi), d.sondan);
  }
  EXPECT_EQ(bom_at("\xEF\xBB\xBF" "abc"), "abc");
  EXPECT_EQ(bom_at("abc"), "abc");
  EXPECT_EQ(bom_at("\xEF\xBB"), "\xEF\xBB");
}

TEST(Metin, Utf8GecerlilikVeOnarma) {
  struct Durum {
    std::string girdi;
    bool gecerli;
    std::string onarilmis;
  };
  const std::string R = "\xEF\xBF\xBD";
  const Durum durumlar[] = {
      {"", true, ""},
      {"ağaç €𝄞", true, "ağaç €𝄞"},
      {"\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},
      {"a\x80" "b", false, "a" + R + "b"},
      {"\xC3", false, R},                                 // truncated two-byte form
      {"\xC0\xAF", false, R + R},                         // overlong "/"
      {"\xED\xA0\x80", false, R + R + R},                 // surrogate D800
      {"\xF4\x90\x80\x80", false, R + R + R + R},         // above U+10FFFF
      {"\xE2\x82" "x", false, R + "x"},                   // maximal subpart: one U+FFFD
      {"\xF0\x9F\x98", false, R},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(utf8_gecerli_mi(d.girdi), d.gecerli) << d.onarilmis;
    EXPECT_EQ(utf8_onar(d.girdi), d.onarilmis);
    // Repaired text must pass the validity check, so it can go to code that needs well-formed
    // UTF-8.
    EXPECT_TRUE(utf8_gecerli_mi(utf8_onar(d.girdi)));
  }
}

TEST(Metin, KarakterSaymaVeKesme) {
  // Thirteen bytes but nine characters: ç takes two, 𝄞 four, and the broken byte FF counts as one
  // character.
  const std::string s = "çok\xFFuzun𝄞";  // ç o k FFFD u z u n 𝄞
  EXPECT_EQ(karakter_sayisi(s), 9u);
  EXPECT_EQ(karakter_sayisi(""), 0u);
  EXPECT_EQ(ilk_karakterler(s, 3), "çok");
  EXPECT_EQ(ilk_karakterler(s, 0), "");
  EXPECT_EQ(ilk_karakterler(s, 100), s);
  // Arguments are a start and a count, both in characters. Only one character is left from 8, so
  // the count of 5 is cut down; a start past the end gives an empty string.
  EXPECT_EQ(karakter_araligi(s, 8, 5), "𝄞");
  EXPECT_EQ(karakter_araligi(s, 3, 2), "\xFFu");
  EXPECT_EQ(karakter_araligi(s, 20, 2), "");
  EXPECT_EQ(karakter_konumu(s, 1), 2u);

  std::vector<char32_t> kodlar;
  std::vector<std::size_t> uzunluklar;
  Karakterler k(s);
  for (auto it = k.begin(); it != k.end(); ++it) {
    kodlar.push_back(*it);
    // uzunluk is the number of source bytes read, not the size of the character when written: FF
    // yields U+FFFD with length 1, though U+FFFD takes three bytes. The lengths therefore add up
    // to the 13 bytes of s.
    uzunluklar.push_back(it.uzunluk());
  }
  EXPECT_EQ(kodlar, (std::vector<char32_t>{U'ç', U'o', U'k', kYerineKoyma, U'u', U'z', U'u', U'n', U'𝄞'}));
  EXPECT_EQ(uzunluklar, (std::vector<std::size_t>{2, 1, 1, 1, 1, 1, 1, 1, 4}));

  std::string yeniden;
  for (char32_t c : Karakterler("ağ€𝄞")) utf8_ekle(yeniden, c);
  EXPECT_EQ(yeniden, "ağ€𝄞");
  std::string kotu;
  // A surrogate and a value above U+10FFFF have no UTF-8 form, so each is appended as U+FFFD and
  // the output stays well formed.
  utf8_ekle(kotu, 0xD800);
  utf8_ekle(kotu, 0x110000);
  EXPECT_EQ(kotu, "\xEF\xBF\xBD\xEF\xBF\xBD");
}
