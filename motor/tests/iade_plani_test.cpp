/*
 * Tests the yearly refund plan from the bottom up: the yearly limits and monthly minimums, the
 * grouping of months that rests on them, the ordering and candidate rules behind the grouping, and
 * the text lines printed from the finished groups. Month amounts go in as short literals. The
 * grouping table reduces its result to one compact string per case, while the other tests compare
 * full Turkish sentences and line positions. Rewording a note or adding a line to the plan
 * therefore breaks expectations here even when the figures are unchanged.
 */
#include "iade_plani.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace motor;

namespace {

// The text has to be a readable decimal, because the result of the read is dereferenced without a
// check.
Ondalik D(std::string_view s) { return *Ondalik::oku(s); }

AylikIade aylik(std::initializer_list<std::pair<const char*, const char*>> l) {
  AylikIade m;
  for (auto [ay, t] : l) m.emplace(ay, D(t));
  return m;
}

// "01+02=2300.00 | 03=2500.00" with a short note tag: Y (reached), E (short), T (alone).
std::string ozet(const std::vector<DonemGrubu>& g) {
  std::string s;
  for (const auto& d : g) {
    if (!s.empty()) s += " | ";
    for (std::size_t i = 0; i < d.aylar.size(); ++i) s += (i ? "+" : "") + d.aylar[i];
    // The amount is compared as text, so its scale counts: a month given as 2500 must be expected
    // as 2500, not 2500.00.
    s += "=" + d.toplam.metin();
    // The tag comes from the first words of the note; a note with neither opening counts as T, so
    // a reworded opening shows up as a wrong tag.
    s += d.not_metni.rfind("En yakın", 0) == 0 ? " Y" : d.not_metni.rfind("Toplam", 0) == 0 ? " E" : " T";
  }
  return s;
}

}  // namespace

TEST(IadePlani, SinirVeAsgariTarihlere) {
  struct Durum {
    int yil;
    std::string sinir;
  };
  const Durum durumlar[] = {{2021, "5000"}, {2022, "10000"}, {2023, "10000"}, {2024, "50000"}, {2025, "50000"}};
  for (const auto& d : durumlar) EXPECT_EQ(yillik_nakden_siniri(d.yil), D(d.sinir)) << d.yil;
  EXPECT_EQ(aylik_asgari_tutar(2025, "03"), D("2000"));
  EXPECT_EQ(aylik_asgari_tutar(2025, "04"), D("10000"));
  // Year and month are judged together: December 2024 keeps the old minimum although 12 is after
  // 04, and January 2026 has the new one although 01 is before it.
  EXPECT_EQ(aylik_asgari_tutar(2024, "12"), D("2000"));
  EXPECT_EQ(aylik_asgari_tutar(2026, "01"), D("10000"));
}

TEST(IadePlani, GruplamaTablosu) {
  struct Durum {
    const char* ad;
    int yil;
    AylikIade aylik;
    std::string beklenen;
  };
  // A month below its minimum opens a group and takes the nearest month, again and again, until
  // the minimum is reached. With 5000, 2500, 1000 and 200 in months 01, 03, 06 and 08, June takes
  // August (1200, still short), then March (3700, enough), and January stays alone. In the April
  // 2025 case April's 10,000 governs the group, so 8500 is short although it passes March's own
  // 2,000.
  const Durum durumlar[] = {
      {"boş", 2025, {}, ""},
      {"sıfır ve eksi", 2025, aylik({{"01", "0"}, {"02", "-5"}}), ""},
      {"tam asgaride tek", 2025, aylik({{"03", "2000.00"}, {"04", "10000.00"}}), "03=2000.00 T | 04=10000.00 T"},
      {"bir kuruş altında, aday yok", 2025, aylik({{"03", "1999.99"}}), "03=1999.99 E"},
      {"eşit uzaklıkta sonraki ay", 2024, aylik({{"05", "2500"}, {"06", "1000"}, {"07", "2500"}}),
       "05=2500 T | 06+07=3500 Y"},
      {"yeterli ay komşu gruba girer", 2024, aylik({{"01", "1000"}, {"02", "5000"}}), "01+02=6000 Y"},
      {"gruba alınan ay grup açmaz", 2024, aylik({{"01", "1000"}, {"02", "500"}, {"03", "900"}}), "01+02+03=2400 Y"},
      {"en yakın, uzaktaki değil (açgözlü)", 2024, aylik({{"01", "1000"}, {"02", "100"}, {"09", "5000"}}),
       "01+02+09=6100 Y"},
      {"sonraki asgari altı ay da aday", 2024,
       aylik({{"01", "5000"}, {"03", "2500"}, {"06", "1000"}, {"08", "200"}}), "01=5000 T | 03+06+08=3700 Y"},
      {"nisan 2025 grubu 10.000 asgariyi korur", 2025, aylik({{"03", "2500"}, {"04", "6000"}}), "03+04=8500 E"},
      {"sıralama ilk aya göre", 2024, aylik({{"01", "2500"}, {"02", "1000"}, {"03", "1500"}, {"05", "3000"}}),
       "01=2500 T | 02+03=2500 Y | 05=3000 T"},
      {"sıfır ay hiçbir grupta değil", 2024, aylik({{"01", "1000"}, {"02", "0.00"}, {"03", "1500"}}),
       "01+03=2500 Y"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(ozet(donemleri_grupla(d.aylik, d.yil)), d.beklenen) << d.ad;
  }
}

TEST(IadePlani, SinirdaAdayKabulu) {
  // Limit 10,000 for 2023: 1,500 + 8,500 is exactly the limit; 8,500.01 passes it.
  auto tam = donemleri_grupla(aylik({{"01", "1500.00"}, {"02", "8500.00"}}), 2023);
  // An assertion rather than an expectation: the next lines index the first group, which must
  // exist.
  ASSERT_EQ(tam.size(), 1u);
  EXPECT_EQ(tam[0].aylar, (std::vector<std::string>{"01", "02"}));
  EXPECT_EQ(tam[0].not_metni,
            "En yakın aylarla birlikte değerlendirilir: toplam 10.000,00 TL asgari tutarı (2.000,00 TL) geçiyor ve "
            "nakden belgesiz sınırı (10.000,00 TL) aşmıyor.");
  auto asan = donemleri_grupla(aylik({{"01", "1500.00"}, {"02", "8500.01"}}), 2023);
  // The sum would be 10,000.01, one kuruş over, so January stays short and February, enough by
  // itself, forms its own group.
  ASSERT_EQ(asan.size(), 2u);
  EXPECT_EQ(asan[0].aylar, (std::vector<std::string>{"01"}));
  EXPECT_EQ(asan[0].not_metni,
            "Toplam 1.500,00 TL, asgari tutara (2.000,00 TL) ulaşmıyor ve 10.000,00 TL sınırını aşmayacak uygun ay "
            "yok: izleyen dönemlerin iadesiyle birlikte değerlendirilmesi beklenmeli.");
  EXPECT_EQ(asan[1].not_metni, "Tek başına değerlendirilir.");
  // A given limit replaces the year's.
  auto verilen = donemleri_grupla(aylik({{"01", "1500.00"}, {"02", "8500.01"}}), 2023, D("20000"));
  // 10,000.01 fits under 20,000, so the pair that was split above joins.
  EXPECT_EQ(verilen.size(), 1u);
}

// The comparison answers whether the first month comes strictly before the second, by distance to
// the closest member of the group, with ties going to the later month.
TEST(IadePlani, YakinlikKarsilastir) {
  const std::vector<std::string> g{"03", "06"};
  EXPECT_TRUE(yakinlik_karsilastir(g, "07", "01"));   // 1 from 06 against 2 from 03
  EXPECT_FALSE(yakinlik_karsilastir(g, "01", "07"));
  EXPECT_TRUE(yakinlik_karsilastir(g, "05", "04"));   // both 1 away: the later month
  // A month never comes before itself, even when its text is no number; a strict ordering needs
  // this.
  EXPECT_FALSE(yakinlik_karsilastir(g, "05", "05"));
  EXPECT_FALSE(yakinlik_karsilastir(g, "x", "x"));
  EXPECT_TRUE(yakinlik_karsilastir({}, "02", "01"));  // empty group: every distance 0
  // The sign is accepted: 4 is 1 away from 03, while 01 is 2 away. Read as 0, it would lose.
  EXPECT_TRUE(yakinlik_karsilastir(g, "+04", "01"));
  EXPECT_TRUE(yakinlik_karsilastir(g, "04", "99999999999"));  // overflow reads as 0
  auto a = aylik({{"01", "100"}, {"02", "900"}, {"03", "100"}, {"04", "0"}});
  // April is missing because its amount is zero, not because it reaches the minimum.
  EXPECT_EQ(asgari_alti_aylar(a, 2024), (std::vector<std::string>{"01", "02", "03"}));
  // 100 + 900 is exactly the limit of 1000, so February fits. March and January would fit too, but
  // the two lists passed in exclude them.
  EXPECT_EQ(aday_aylar(a, {"03"}, {"01"}, D("100"), D("1000")), (std::vector<std::string>{"02"}));
  // One kuruş less and February no longer fits; March does with 100 + 100, now that the first list
  // is empty.
  EXPECT_EQ(aday_aylar(a, {}, {"01"}, D("100"), D("999.99")), (std::vector<std::string>{"03"}));
}

TEST(IadePlaniMetni, BosYil) {
  auto s = iade_plani_metni(2025, {}, {});
  const std::vector<std::string> beklenen{
      "İADE DEĞERLENDİRME PLANI — 2025 (devreden KDV ile sınırlanan talep esas; asgari talep tutarı 01.04.2025'ten itibaren "
      "10.000 TL, öncesi 2.000 TL)",
      "",
      "",
      "BİRLİKTE DEĞERLENDİRİLECEK DÖNEM GRUPLARI (her dönem kendi beyannamesinde ayrı iade gösterir):",
      "  İade doğuran dönem yok.",
      "",
      "Not: İade alacakları her vergilendirme dönemi için AYRI talep edilir; birden fazla dönem kümülatif toplam "
      "olarak talep edilemez (KDV GUT I/C-2.1.5.3). Asgari tutarın altındaki dönemin iadesi kendi beyannamesinde "
      "gösterilir; vergi dairesi onu izleyen dönem(ler)in talebiyle birlikte değerlendirir (GUT IV/A3-1.7). "
      "Teminat/VİR/YMM sınırları her dönemin kendi toplam iadesine göre değerlendirilir. Birlikte "
      "değerlendirilecek dönem seçimi vergi dairesiyle teyit edilmelidir."};
  EXPECT_EQ(s, beklenen);
  // An extra list that is present but empty adds no heading, just like no list.
  EXPECT_EQ(iade_plani_metni(2025, {}, {}, std::vector<std::string>{}), beklenen);
}

TEST(IadePlaniMetni, AySatirlariVeGruplar) {
  auto a = aylik({{"01", "1500.00"}, {"02", "800.00"}, {"03", "2000.00"}, {"04", "9999.99"}, {"05", "10000.00"},
                  {"06", "0.00"}, {"07", "-12.50"}, {"08", "10000000000.00"}, {"09", "0"}, {"10", "0"},
                  {"11", "0"}, {"12", "0"}});
  auto g = donemleri_grupla(a, 2025);
  auto s = iade_plani_metni(2025, a, g);
  // Title and blank, twelve months, blank and group heading, the groups, blank and closing note.
  // Month m is thus at index m + 1, and the groups start at 16.
  ASSERT_EQ(s.size(), 2 + 12 + 2 + g.size() + 2);
  EXPECT_EQ(s[2], "  2025/01:         1.500,00 TL   asgari (2.000,00 TL) altında");
  EXPECT_EQ(s[4], "  2025/03:         2.000,00 TL   tek başına yeterli");
  EXPECT_EQ(s[5], "  2025/04:         9.999,99 TL   asgari (10.000,00 TL) altında");
  EXPECT_EQ(s[6], "  2025/05:        10.000,00 TL   tek başına yeterli");
  // Zero and negative months keep their line but get a dash instead of a verdict.
  EXPECT_EQ(s[7], "  2025/06:             0,00 TL   —");
  EXPECT_EQ(s[8], "  2025/07:           -12,50 TL   —");
  EXPECT_EQ(s[9], "  2025/08: 10.000.000.000,00 TL   tek başına yeterli");
  EXPECT_EQ(s[15], "BİRLİKTE DEĞERLENDİRİLECEK DÖNEM GRUPLARI (her dönem kendi beyannamesinde ayrı iade gösterir):");
  EXPECT_EQ(s[16],
            "  1. Dönemler: 2025/01, 2025/02  | toplam 2.300,00 TL  | En yakın aylarla birlikte değerlendirilir: "
            "toplam 2.300,00 TL asgari tutarı (2.000,00 TL) geçiyor ve nakden belgesiz sınırı (50.000,00 TL) "
            "aşmıyor.");
  // March stands alone because April, one kuruş short, has neighbours at equal distance and takes
  // the later one, May.
  EXPECT_EQ(s[17].rfind("  2. Dönemler: 2025/03  | toplam 2.000,00 TL  | Tek başına değerlendirilir.", 0), 0u);
}

TEST(IadePlaniMetni, EkSatirlarVeGrupSirasi) {
  // Groups built by hand, one of them without months, show that the printer numbers them in the
  // order given and neither sorts nor drops any.
  std::vector<DonemGrubu> g{{{"05"}, D("100"), "b"}, {{}, D("1"), "a"}};
  auto s = iade_plani_metni(2024, aylik({{"05", "100"}}), g, std::vector<std::string>{"x", "y"});
  // Just the one month passed in gets a line, so the groups start at 5; the extra lines add their
  // own blank, heading and two rows before the closing blank and note.
  ASSERT_EQ(s.size(), 13u);
  EXPECT_EQ(s[5], "  1. Dönemler: 2024/05  | toplam 100,00 TL  | b");
  EXPECT_EQ(s[6], "  2. Dönemler:   | toplam 1,00 TL  | a");
  EXPECT_EQ(s[7], "");
  EXPECT_EQ(s[8],
            "AYLIK İADE USULÜ (nakden belgesiz sınır 50.000 TL; YMM raporu limiti 1.300.000 TL, tam tasdik yoksa aşan "
            "kısım mahsuben veya VİR):");
  EXPECT_EQ(s[9], "x");
  EXPECT_EQ(s[10], "y");
  EXPECT_EQ(s[11], "");
}
