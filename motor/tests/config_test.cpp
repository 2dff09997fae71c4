/*
 * Checks the withholding code tables and the lookups built on them. The first test walks both code
 * lists for their structure and compares them with the rate history and the operation codes. The
 * tests after it feed single lookups with inputs and expected results, edge cases included. The
 * last one builds the option texts and parses each back to its code, which ties the list to the
 * parser. The tests share no state and can run in any order.
 */
#include "config.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace motor;

TEST(Config, TablolarinYapisi) {
  for (std::size_t i = 0; i < kismi_tevkifat_kodlari.size(); ++i) {
    const auto& k = kismi_tevkifat_kodlari[i];
    // Position fixes the code: index 0 must hold 601 and index 26 must hold 627. A row inserted in
    // the middle shifts the later ones and fails here.
    EXPECT_EQ(k.kod, std::to_string(601 + i));
    EXPECT_FALSE(k.ad.empty());
    // For "9/10" the size is 4, so substr(1) leaves "/10".
    EXPECT_EQ(k.oran.substr(k.oran.size() - 3), "/10") << k.kod;
    // 607 is the one row that must have no basis text.
    if (k.kod == "607")
      EXPECT_TRUE(k.dayanak.empty());
    else
      EXPECT_EQ(k.dayanak.substr(0, 4), "I/C-") << k.kod;
  }
  for (std::size_t i = 0; i < tam_tevkifat_kodlari.size(); ++i) {
    EXPECT_EQ(tam_tevkifat_kodlari[i].kod, std::to_string(801 + i));
    EXPECT_FALSE(tam_tevkifat_kodlari[i].ad.empty());
  }
  // The last ratio of each history is the one in force today.
  for (const auto& g : tevkifat_oran_gecmisi) {
    const TevkifatKodu* k = kismi_tevkifat_satiri(g.kod);
    // A missing row or an empty history ends the test here, because the next lines dereference k
    // and call back().
    ASSERT_NE(k, nullptr) << g.kod;
    ASSERT_FALSE(g.donemler.empty());
    EXPECT_EQ(g.donemler.back().oran, k->oran) << g.kod;
    for (std::size_t i = 1; i < g.donemler.size(); ++i)
      EXPECT_LT(g.donemler[i - 1].baslangic, g.donemler[i].baslangic);
  }
  // Every code has its own operation code, in the ranges of the lists.
  std::set<std::string_view> islemler;
  for (const auto& k : kismi_tevkifat_kodlari) {
    auto i = islem_turu_kodu(k.kod);
    // The comparison is by text, which agrees with numeric order for three-digit codes. An empty
    // result, the answer for an unknown code, sorts below "409" and fails.
    EXPECT_TRUE(i >= "409" && i <= "448") << k.kod << " " << i;
    islemler.insert(i);
  }
  for (const auto& k : tam_tevkifat_kodlari) {
    auto i = islem_turu_kodu(k.kod);
    EXPECT_TRUE(i >= "901" && i <= "925") << k.kod << " " << i;
    islemler.insert(i);
  }
  // 27 partial and 25 full codes make 52 insertions, so a smaller set means that two codes share
  // an operation code.
  EXPECT_EQ(islemler.size(), 52u);
  // Spot checks of titles where the two lists differ.
  EXPECT_EQ(tam_tevkifat_kodlari[17].ad, "Bakır, Çinko, Alüminyum ve Kurşun Ürünlerinin Teslimi");
  EXPECT_EQ(kismi_tevkifat_kodlari[18].ad, "Bakır, Çinko ve Alüminyum Ürünlerinin Teslimi");
  EXPECT_EQ(kismi_tevkifat_kodlari[10].ad, "Spor Kulüplerinin Yayın, Reklâm ve İsim Hakkı Gelirlerine Konu İşlemleri");
}

TEST(Config, SeciliTevkifatKodu) {
  struct Durum {
    std::string secim, kod;
  };
  // The code is what stands before the first " - " of the trimmed text, trimmed again: "a  - b -
  // c" gives "a". A dash without spaces does not separate, and blank text, a no-break space
  // included, falls back to 601.
  const Durum durumlar[] = {
      {"  612 - Temizlik Hizmeti  ", "612"},
      {"612", "612"},
      {"612-Temizlik Hizmeti", "612-Temizlik Hizmeti"},
      {"", "601"},
      {" \t\u00A0", "601"},
      {"TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)", "TÜMÜ"},
      {" - başlıksız", "- başlıksız"},  // trimmed first, so no separator is left
      {"a  - b - c", "a"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(secili_tevkifat_kodu(d.secim), d.kod) << d.secim;
}

TEST(Config, IslemTuruKodu) {
  struct Durum {
    std::string kod, islem;
  };
  // Outer spaces are dropped, but the code must match in full: "60" and "6010" give an empty
  // result, not a near match.
  const Durum durumlar[] = {
      {" 620 ", "409"}, {"619", "419"}, {"825", "925"}, {"601", "410"}, {"627", "448"}, {"801", "902"},
      {"602", "416"},   {"628", ""},    {"6010", ""},   {"60", ""},     {"", ""},       {"700", ""},
  };
  for (const auto& d : durumlar) EXPECT_EQ(islem_turu_kodu(d.kod), d.islem) << d.kod;
}

TEST(Config, GecerliTevkifatOrani) {
  struct Durum {
    std::string kod, tarih;
    OranDurumu durum;
    std::string oran;
  };
  const auto G = OranDurumu::Gecerli, Y = OranDurumu::YururlukteDegil, T = OranDurumu::Tanimsiz;
  // An empty date takes the latest ratio. Otherwise the last period that has started by then
  // counts: 627 gives 4/10 on 2022-10-31 and 5/10 a day later. A known code before its first
  // period is YururlukteDegil, an unknown code Tanimsiz.
  const Durum durumlar[] = {
      {"601", "2021-02-28", G, "3/10"},
      {"601", "2021-03-01", G, "4/10"},
      {"601", "", G, "4/10"},
      {"627", "2022-04-30", Y, ""},
      {"627", "2022-10-31", G, "4/10"},
      {"627", "2022-11-01", G, "5/10"},
      {"624", "2020-12-31", Y, ""},
      {"624", "", G, "2/10"},
      {"624", "2021-03-01T00:00:00", G, "2/10"},  // longer text after the same prefix is later
      {"624", "2021-03", Y, ""},                  // a prefix is the smaller text
      {"602", "1800-01-01", G, "9/10"},
      {"602", "", G, "9/10"},
      {"807", "2020-01-01", G, "10/10"},
      {"628", "2024-01-01", T, ""},
      {"700", "", T, ""},
      {" 601", "2024-01-01", T, ""},  // exact comparison, no trimming
  };
  for (const auto& d : durumlar) {
    auto r = gecerli_tevkifat_orani(d.kod, d.tarih);
    EXPECT_EQ(r.durum, d.durum) << d.kod << " " << d.tarih;
    EXPECT_EQ(r.oran, d.oran) << d.kod << " " << d.tarih;
  }
}

TEST(Config, KismiSatirVeBolum) {
  ASSERT_NE(kismi_tevkifat_satiri("607"), nullptr);
  EXPECT_TRUE(kismi_tevkifat_satiri("607")->dayanak.empty());
  EXPECT_EQ(tevkifat_bolumu("607"), "");
  EXPECT_EQ(tevkifat_bolumu("601"), "2.1.3.2.1");
  EXPECT_EQ(tevkifat_bolumu("624"), "2.1.3.2.11");
  EXPECT_EQ(tevkifat_bolumu("801"), "");
  EXPECT_EQ(kismi_tevkifat_satiri("801"), nullptr);
  EXPECT_EQ(kismi_tevkifat_satiri("601 "), nullptr);
  EXPECT_EQ(kismi_tevkifat_satiri("612")->oran, "9/10");
}

TEST(Config, TevkifatSecenekleri) {
  auto s = tevkifat_secenekleri_olustur();
  ASSERT_EQ(s.size(), 53u);
  EXPECT_EQ(s[0], "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)");
  EXPECT_EQ(s[1],
            "601 - Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri");
  EXPECT_EQ(s[27], "627 - Demir-Çelik Ürünlerinin Teslimi");
  EXPECT_EQ(s[28],
            "801 - Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri");
  EXPECT_EQ(s[52], "825 - Demir-Çelik Ürünlerinin Teslimi");
  // Each option reads back as its own code.
  EXPECT_EQ(secili_tevkifat_kodu(s[0]), "TÜMÜ");
  for (std::size_t i = 1; i < s.size(); ++i) {
    // Index 0 is the all-codes option, so i = 27 gives 627 and i = 28 gives 800 + 28 - 27 = 801.
    std::string beklenen = i <= 27 ? std::to_string(600 + i) : std::to_string(800 + i - 27);
    EXPECT_EQ(secili_tevkifat_kodu(s[i]), beklenen);
  }
}
