#include "platform/duzenli.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace motor;

namespace {

// "-" marks a group that took no part; nullopt of the whole list means no match.
std::optional<std::vector<std::string>> gruplar(const std::string& desen, const std::string& metin) {
  auto d = Duzenli::derle(desen);
  EXPECT_TRUE(d.ok()) << desen << ": " << (d.ok() ? "" : d.hata());
  if (!d) return std::nullopt;
  auto e = d->ara(metin);
  if (!e) return std::nullopt;
  std::vector<std::string> v;
  for (std::size_t i = 0; i < e->grup_sayisi(); ++i) {
    auto g = e->grup(i);
    v.push_back(g ? std::string(*g) : "-");
  }
  return v;
}

using G = std::vector<std::string>;

}  // namespace

TEST(Duzenli, AramaVeYakalamalar) {
  struct Durum {
    const char* desen;
    const char* metin;
    std::optional<G> beklenen;
  };
  const Durum durumlar[] = {
      // leftmost-first: the first alternative that matches wins, not the longest
      {"a|ab", "xab", G{"a"}},
      {"(ab|a)(c?)", "abc", G{"abc", "ab", "c"}},
      {"(x)?y", "y", G{"y", "-"}},
      // greedy and lazy
      {"<(.+)>", "<a><b>", G{"<a><b>", "a><b"}},
      {"<(.+?)>", "<a><b>", G{"<a>", "a"}},
      // "." stops at a line feed unless (?s)
      {"a.b", "a\nb", std::nullopt},
      {"(?s)a.b", "a\nb", G{"a\nb"}},
      {"(?s)Tecil\\s+(.*?)Bu", "Tecil\n1,00\n2,00\nBu", G{"Tecil\n1,00\n2,00\nBu", "1,00\n2,00\n"}},
      // (?m): ^ and $ at line boundaries; only LF ends a line
      {"^b$", "a\nb\nc", std::nullopt},
      {"(?m)^b$", "a\nb\nc", G{"b"}},
      {"(?m)^b$", "a\nb\r\n", std::nullopt},
      // (?i) folds Turkish letters that have a simple pair, keeps İ/ı apart from i/I
      {"(?i)şubat", "ŞUBAT 2025", G{"ŞUBAT"}},
      {"(?i)[ÖO]denecek", "ödenecek", G{"ödenecek"}},
      {"(?i)kasım", "KASIM", std::nullopt},
      {"(?i)i", "İ", std::nullopt},
      {"ay", "AY", std::nullopt},
      // Unicode classes
      {"a\\sb", "a\xC2\xA0" "b", G{"a\xC2\xA0" "b"}},
      {"\\d+", "x\xD9\xA3" "4", G{"\xD9\xA3" "4"}},
      {"\\bx", "çx", std::nullopt},
      {"\\b1015\\s*B\\b", "Kod 1015 B.", G{"1015 B"}},
      {"\\b1015\\s*B\\b", "Kod 1015 BA", std::nullopt},
      {"^.$", "ğ", G{"ğ"}},
      // look-ahead and look-behind
      {"\\d+(?= TL)", "5 adet 120 TL", G{"120"}},
      {"\\d+(?! TL)\\b", "120 TL 7 adet", G{"7"}},
      {"(?<=No: )\\w+", "Fatura No: ABC2025", G{"ABC2025"}},
      {"(?<!İ)ade", "İade ve Kade", G{"ade"}},
      {"(20\\d{2})", "ABC2024000000123", G{"2024", "2024"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(gruplar(d.desen, d.metin), d.beklenen) << d.desen;
}

TEST(Duzenli, KonumlarVeAdliGruplar) {
  auto d = Duzenli::derle("(?<yil>\\d{4})-(\\d{2})");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->yakalama_sayisi(), 2u);
  EXPECT_EQ(d->grup_no("yil"), 1u);
  EXPECT_EQ(d->grup_no("ay"), std::nullopt);
  const std::string metin = "Dönem: 2025-03";  // "ö" is two bytes
  auto e = d->ara(metin);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->baslangic(0), 8u);
  EXPECT_EQ(e->bitis(0), 15u);
  EXPECT_EQ(e->baslangic(2), 13u);
  EXPECT_EQ(e->grup(3), std::nullopt);
  EXPECT_EQ(e->baslangic(3), Eslesme::npos);
  // A start offset skips earlier matches; look-behind still sees the text before it.
  auto b = Duzenli::derle("(?<=a)b");
  ASSERT_TRUE(b.ok());
  auto eb = b->ara("abab", 2);
  ASSERT_TRUE(eb);
  EXPECT_EQ(eb->baslangic(0), 3u);
  EXPECT_FALSE(b->ara("ab", 3));
}

TEST(Duzenli, HepsiSoldanSagaCakismadan) {
  struct Durum {
    const char* desen;
    const char* metin;
    G beklenen;
  };
  const Durum durumlar[] = {
      {"\\d+,\\d{2}", "1,00 ve 22,50 ile 3,5", G{"1,00", "22,50"}},
      {"aa", "aaaaa", G{"aa", "aa"}},
      // empty matches advance by a whole character, never into the middle of one
      {"x*", "ğx", G{"", "x", ""}},
      {"a*", "baaa", G{"", "aaa", ""}},
      {"(?m)^", "a\nb\n", G{"", ""}},
      {"\\b[A-Z0-9]{3}\\d{13}\\b", "ABC2025000000001,XYZ2025000000002 ABC20250000000011",
       G{"ABC2025000000001", "XYZ2025000000002"}},
      {"q", "", G{}},
  };
  for (const auto& d : durumlar) {
    auto r = Duzenli::derle(d.desen);
    ASSERT_TRUE(r.ok()) << d.desen;
    G bulunan;
    for (const auto& e : r->hepsi(d.metin)) bulunan.emplace_back(e.metin());
    EXPECT_EQ(bulunan, d.beklenen) << d.desen << " / " << d.metin;
  }
  auto r = Duzenli::derle("\\d");
  ASSERT_TRUE(r.ok());
  int n = 0;
  r->her_eslesme("12345", [&](const Eslesme&) { return ++n < 2; });
  EXPECT_EQ(n, 2);
}

TEST(Duzenli, DerlemeHatasi) {
  auto d = Duzenli::derle("(ab");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), "düzenli ifade hatası '(ab': missing closing parenthesis");
  // Look-behind must have a fixed length.
  EXPECT_FALSE(Duzenli::derle("(?<=a+)b").ok());
  EXPECT_DEATH(Duzenli::yerlesik("[z-a]"), "düzenli ifade hatası '\\[z-a\\]': ");
}

TEST(Duzenli, VazgecilenAramaEslesmeSayilir) {
  // Catastrophic backtracking hits the match limit and reads as no match.
  auto d = Duzenli::derle("^(a+)+$");
  ASSERT_TRUE(d.ok());
  EXPECT_FALSE(d->bulunur(std::string(40, 'a') + "b"));
  EXPECT_TRUE(d->bulunur(std::string(40, 'a')));
}

TEST(Duzenli, GecersizUtf8AramayiBozmaz) {
  auto d = Duzenli::derle("\\d+");
  ASSERT_TRUE(d.ok());
  const std::string metin = "a\xFF\xFE" "12\xC3";
  auto e = d->ara(metin);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->metin(), "12");
  EXPECT_EQ(d->hepsi(metin).size(), 1u);
  auto nokta = Duzenli::derle(".");
  ASSERT_TRUE(nokta.ok());
  EXPECT_EQ(nokta->hepsi("\xFF" "a\x80" "b").size(), 2u);
}

TEST(Duzenli, OnbellekAyniSonucuVerir) {
  auto a = Duzenli::onbellekten("k(\\d)");
  auto b = Duzenli::onbellekten("k(\\d)");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->ara("xk7")->grup_ya_da_bos(1), "7");
  EXPECT_EQ(b->ara("k8")->grup_ya_da_bos(1), "8");
  EXPECT_FALSE(Duzenli::onbellekten("(").ok());
  EXPECT_FALSE(Duzenli::onbellekten("(").ok());
}
