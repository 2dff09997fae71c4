#include "utils.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/metin.hpp"

using namespace motor;

namespace {
Ondalik D(std::string_view s) { return *Ondalik::oku(s); }
}  // namespace

TEST(Utils, FaturaNoAnahtari) {
  struct Durum {
    std::string girdi, anahtar;
  };
  const Durum durumlar[] = {
      {"", ""},
      {"000", "0"},
      {" 00 12-3 ", "123"},
      {"ABC-000123", "ABC000123"},
      {" - -  -", ""},
      {"abc ıi", "ABCII"},            // dotted and dotless capitals are one letter in a key
      {"012\t3", "012\t3"},           // a tab inside is kept, so the key is not all digits
      {"0\u00A012", "0\u00A012"},     // so is a no-break space
      {"\u00A0 0042\u3000", "42"},    // trimming removes Unicode white space at the ends
      {"gib2025000000001", "GIB2025000000001"},  // a ledger's lower case meets the invoice's number
      {"GİB2025000000001", "GIB2025000000001"},
      {"straße-1", "STRASSE1"},
      {"٠١٢", "٠١٢"},                  // non-ASCII digits are not digits here
  };
  for (const auto& d : durumlar) EXPECT_EQ(fatura_no_anahtari(d.girdi), d.anahtar) << d.girdi;
}

TEST(Utils, TrBuyukHarf) {
  struct Durum {
    std::string girdi, buyuk;
  };
  const Durum durumlar[] = {
      {"", ""},
      {"istanbul ılık", "İSTANBUL ILIK"},
      {"straße", "STRASSE"},
      {"çöüğş", "ÇÖÜĞŞ"},
      {"İI", "İI"},
      {"é x1", "É X1"},
      {"iı", "İI"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tr_buyuk_harf(d.girdi), d.buyuk) << d.girdi;
}

TEST(Utils, OndalikVeTutarOku) {
  struct Durum {
    std::string girdi, ondalik, tutar;  // "!" + message for an error
  };
  const std::string tanimsiz = "!geçersiz ondalık sayı: tanınmayan karakter";
  const Durum durumlar[] = {
      {"2.500", "2.500", "2.50"},
      {" 7 ", "7", "7.00"},
      {"", "!geçersiz ondalık sayı: boş metin", "0.00"},
      {"   ", "!geçersiz ondalık sayı: boş metin", "0.00"},
      {"1,5", tanimsiz, tanimsiz},
      {"1e2", "100", "100.00"},
      {"1.5E3", "1500", "1500.00"},
      {"12e-2", "0.12", "0.12"},
      {"1e", "!geçersiz ondalık sayı: geçersiz üs", "!geçersiz ondalık sayı: geçersiz üs"},
      {"1.005", "1.005", "1.01"},
      {"-1.005", "-1.005", "-1.01"},
      {"2.344", "2.344", "2.34"},
      {"-25.505", "-25.505", "-25.51"},
      {"1.5", "1.5", "1.50"},
      {"12", "12", "12.00"},
      {"1.234.56", "!geçersiz ondalık sayı: birden fazla ondalık ayırıcı",
       "!geçersiz ondalık sayı: birden fazla ondalık ayırıcı"},
      {"79228162514264337593543950335", "79228162514264337593543950335", "!ondalık sayı taşması: sonuç çok büyük"},
  };
  auto goster = [](const Sonuc<Ondalik>& r) { return r.ok() ? r->metin() : "!" + r.hata(); };
  for (const auto& d : durumlar) {
    EXPECT_EQ(goster(ondalik_oku(d.girdi)), d.ondalik) << d.girdi;
    EXPECT_EQ(goster(tutar_oku(d.girdi)), d.tutar) << d.girdi;
  }
  EXPECT_EQ(tutar_oku("")->olcek(), 2u);
}

// A text with more digits than the decimal type keeps (past 28 places, or a
// mantissa past 2^96) is rounded once, from its digits: rounding first to what
// fits and then to two places moved 97598.6949...9 up to .70.
TEST(Utils, TutarOkuUzunRakamlarTekYuvarlama) {
  struct Durum {
    const char* girdi;
    const char* tutar;
  };
  const Durum durumlar[] = {
      {"97598.694999999999999999999999", "97598.69"},
      {"-380569035.204999999999999999999999", "-380569035.20"},
      {"0.0049999999999999999999999999999", "0.00"},
      {"-0.0049999999999999999999999999999", "0.00"},
      {"0.00500000000000000000000000000000", "0.01"},
      {"-2.12500000000000000000000000000001", "-2.13"},
      {"1.00499999999999999999999999999999999999999999", "1.00"},
      {"9.7598694999999999999999999999e4", "97598.69"},
      {"3804.1249999999999999999999999999E-1", "380.41"},
      {"79228162514264337593543950.3349999", "79228162514264337593543950.33"},
      {"792281625142643375935439503.36", "!ondalık sayı taşması: sonuç çok büyük"},
  };
  for (const Durum& d : durumlar) {
    auto r = tutar_oku(d.girdi);
    EXPECT_EQ(r.ok() ? r->metin() : "!" + r.hata(), d.tutar) << d.girdi;
  }
}

// Half away from zero at two places depends on the third decimal alone, so
// the text itself is the reference: cents from the digits up to the second
// decimal, one more when the third is 5 or above. Texts of every length
// (up to 26 integer and 40 decimal digits, the trailing ones often all 9s
// or 0s, where a first rounding to what the type keeps would carry over).
TEST(Utils, TutarOkuMetnindenYuvarlamaylaAyni) {
  std::uint64_t tohum = 0x9E3779B97F4A7C15ull;
  auto sayi = [&](std::uint64_t n) {
    tohum ^= tohum << 13;
    tohum ^= tohum >> 7;
    tohum ^= tohum << 17;
    return tohum % n;
  };
  for (int deneme = 0; deneme < 20000; ++deneme) {
    const bool eksi = sayi(2);
    std::string tam, kesir;
    const auto tam_uzunluk = 1 + sayi(26), kesir_uzunluk = sayi(41);
    for (std::uint64_t i = 0; i < tam_uzunluk; ++i) tam += static_cast<char>('0' + sayi(10));
    const char dolgu = "09"[sayi(2)];
    const auto rastgele = sayi(kesir_uzunluk + 1);
    for (std::uint64_t i = 0; i < kesir_uzunluk; ++i)
      kesir += i < rastgele ? static_cast<char>('0' + sayi(10)) : dolgu;
    const std::string metin = (eksi ? "-" : "") + tam + (kesir.empty() ? "" : "." + kesir);

    unsigned __int128 kurus = 0;
    for (char c : tam) kurus = kurus * 10 + static_cast<unsigned>(c - '0');
    const std::string uc = (kesir + "000").substr(0, 3);
    kurus = kurus * 100 + static_cast<unsigned>((uc[0] - '0') * 10 + (uc[1] - '0'));
    if (uc[2] >= '5') ++kurus;
    std::string rakamlar;
    for (unsigned __int128 k = kurus; k > 0; k /= 10) rakamlar.insert(rakamlar.begin(), static_cast<char>('0' + k % 10));
    while (rakamlar.size() < 3) rakamlar.insert(rakamlar.begin(), '0');
    const std::string beklenen = (eksi && kurus != 0 ? "-" : "") + rakamlar.substr(0, rakamlar.size() - 2) + "." +
                                 rakamlar.substr(rakamlar.size() - 2);

    auto r = tutar_oku(metin);
    ASSERT_TRUE(r.ok()) << metin << ": " << r.hata();
    ASSERT_EQ(r->metin(), beklenen) << metin;
  }
}

// Every form of an amount gives what parsing and rounding to two places
// give, scale and sign included.
TEST(Utils, TutarOkuGenelOkumaylaAyni) {
  const char* girdiler[] = {
      "0", "-0", "0.0", "-0.00", "00012.30", "1234.56", "-1234.5", "7", " 42.1 ", "12.", ".5", "-.5", "+3.25",
      "1.005", "-", ".", "1.2.3", "1a", "99999999999999999", "99999999999999999.99", "999999999999999.99",
      "9999999999999999.9", "123456789012345678", "0.001", "1e2", "-12.345", "5,00", "\xc2\xa0" "12.50",
  };
  auto genel = [](std::string_view s) -> Sonuc<Ondalik> {
    if (kirp(s).empty()) return *Ondalik::parcalardan(0, 2, false);
    auto d = ondalik_oku(s);
    if (!d) return d;
    return d->yuvarla(2, Yuvarlama::YarimSifirdanUzak).olcek_ayarla(2);
  };
  auto goster = [](const Sonuc<Ondalik>& r) {
    if (!r) return "!" + r.hata();
    return r->metin() + " olcek " + std::to_string(r->olcek()) + (r->negatif_mi() ? " eksi" : "");
  };
  for (const char* g : girdiler) EXPECT_EQ(goster(tutar_oku(g)), goster(genel(g))) << g;
}

TEST(Utils, TlMetni) {
  struct Durum {
    std::string tutar, metin;
  };
  const Durum durumlar[] = {
      {"0", "0,00"},
      {"0.00", "0,00"},
      {"-0.000", "0,00"},
      {"-0.004", "0,00"},
      {"-0.005", "0,00"},  // ties to the even 0.00
      {"999.995", "1.000,00"},
      {"1234.5", "1.234,50"},
      {"-1000", "-1.000,00"},
      {"-1234567.8", "-1.234.567,80"},
      {"-1234.565", "-1.234,56"},
      {"0.125", "0,12"},
      {"0.135", "0,14"},
      {"2.345", "2,34"},
      {"2000", "2.000,00"},
      {"100", "100,00"},
      {"0.5", "0,50"},
      {"123456", "123.456,00"},
      {"79228162514264337593543950335", "79.228.162.514.264.337.593.543.950.335,00"},
      {"7922816251426433759354395033.5", "7.922.816.251.426.433.759.354.395.033,50"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tl_metni(D(d.tutar)), d.metin) << d.tutar;
}

// Rates and quantities in a sentence: the value's own digits, a decimal comma, no groups.
TEST(Utils, VirgulluMetin) {
  const std::pair<const char*, const char*> durumlar[] = {
      {"100.0", "100,0"}, {"33.3", "33,3"}, {"4.5", "4,5"}, {"100", "100"}, {"1234.50", "1234,50"}, {"-0.5", "-0,5"}};
  for (const auto& [deger, metin] : durumlar) EXPECT_EQ(virgullu_metin(D(deger)), metin) << deger;
}

TEST(Utils, TlTutarOku) {
  struct Durum {
    std::string girdi, sonuc;  // "" no amount, "!" + message for an error
  };
  const Durum durumlar[] = {
      {" 1.234,56 TL ", "1234.56"},
      {"1.234", "1234"},
      {"1.23", "1.23"},
      {"1.2345", "1.2345"},
      {"1.5", "1.5"},
      {"1.234.567", "1234567"},
      // Dots that do not each set off three digits are no thousands marks.
      {"1.234.56", "!Geçersiz tutar: 1.234.56"},
      {"12.34.567", "!Geçersiz tutar: 12.34.567"},
      {"1.234.5678", "!Geçersiz tutar: 1.234.5678"},
      {"-12.500.000", "-12500000"},
      {"1,234.56", "1.23456"},
      {"TL", ""},
      {"", ""},
      {"  TL  ", ""},
      {"12a,5", "!Geçersiz tutar: 12a.5"},
      {"1.234,56 tl", "!Geçersiz tutar: 1234.56tl"},
      {"TL1 000TL", "1000"},
      {"TTLL", "!Geçersiz tutar: TL"},  // one pass: the inner TL goes, the outer letters meet
      {"-1.234,5", "-1234.5"},
      {"1.500,00", "1500.00"},
      {"1,5e2", "150"},
      {"\u00A01.234,56\u00A0", "1234.56"},
      {"1\u00A0234", "!Geçersiz tutar: 1\u00A0234"},
  };
  for (const auto& d : durumlar) {
    auto r = tl_tutar_oku(d.girdi);
    std::string gercek = !r.ok() ? "!" + r.hata() : (r->has_value() ? (*r)->metin() : "");
    EXPECT_EQ(gercek, d.sonuc) << d.girdi;
  }
}

TEST(Utils, MetniSadelestir) {
  struct Durum {
    std::string girdi;
    std::size_t uzunluk;
    std::string sonuc;
  };
  const Durum durumlar[] = {
      {" a\t\nb ", 3, "a b"},
      {" a\t\nb ", 100, "a b"},
      {" a\t\nb ", 2, "a "},
      {"çok uzun", 3, "çok"},
      {"çok uzun", 0, ""},
      {" \u00A0\u2003 ", 10, ""},
      {"x\u2028y\u3000\u3000z", 10, "x y z"},
      {"a\u200Bb", 10, "a\u200Bb"},
      {"ağ\xFF", 10, "ağ\xEF\xBF\xBD"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(metni_sadelestir(d.girdi, d.uzunluk), d.sonuc) << d.girdi;
}

TEST(Utils, FaturaNoBol) {
  struct Durum {
    std::string numara, belge_kodu, seri, sira_no;
  };
  const Durum durumlar[] = {
      {"abc2025000000123", "01", "", "ABC2025000000123"},
      {"AB12025000000123X", "01", "AB1", "2025000000123X"},
      {"A12", "01", "A", "12"},
      {"ABCDEFGHIJKL123", "01", "ABCDEFGHIJ", "123"},
      {"123", "01", "", "123"},
      {"AB-12", "01", "", "AB-12"},
      {"ABC", "01", "", "ABC"},
      {"ABC123", "08", "", "ABC123"},
      {"", "01", "", ""},
      {"   ", "01", "", ""},
      {" şık123 ", "01", "ŞIK", "123"},
      {"ÇĞİÖŞÜ9", "01", "ÇĞİÖŞÜ", "9"},
      {"AB_2025000000123", "01", "AB_", "2025000000123"},  // 16 characters, not the e-invoice form
      {"ABC20250000001234567", "01", "ABC", "2025000000123456"},
      {"ABC2025000000123", "99", "", "ABC2025000000123"},
      {"ABCDEFGHIJKLMNOPQRS", "05", "", "ABCDEFGHIJKLMNOP"},
      {"ÇÇÇ2025000000123", "01", "ÇÇÇ", "2025000000123"},
      {"1", "1", "", "1"},
  };
  for (const auto& d : durumlar) {
    auto r = fatura_no_bol(d.numara, d.belge_kodu);
    EXPECT_EQ(r.seri, d.seri) << d.numara << " " << d.belge_kodu;
    EXPECT_EQ(r.sira_no, d.sira_no) << d.numara << " " << d.belge_kodu;
  }
}

TEST(Utils, GibTarihi) {
  struct Durum {
    std::string girdi, sonuc;
  };
  const Durum durumlar[] = {
      {"", ""},
      {"2024-02-29", "29.02.2024"},
      {"2023-02-29", "2023-02-29"},
      {"2024-13-01", "2024-13-01"},
      {" 2025-01-05 ", "05.01.2025"},
      {"0999-01-01", "01.01.0999"},
      {"2025-3-5", "05.03.2025"},
      {"2025-03-15T10:20:00", "15.03.2025"},
      {"2025-03-15 10:20", "15.03.2025"},
      {"15.03.2025", "15.03.2025"},
      {"2025-02-30", "2025-02-30"},
      {"2000-02-29", "29.02.2000"},
      {"1900-02-29", "1900-02-29"},
      {"2025-04-31", "2025-04-31"},
      {"2025-00-10", "2025-00-10"},
      {"2025-01-00", "2025-01-00"},
      {"2025-01", "2025-01"},
      {"2025-01-01-", "01.01.2025"},  // only the first ten characters count
      {"2025-1-1-1", "2025-1-1-1"},   // four pieces
      {"25-01-01", "25-01-01"},
      {"2025-001-1", "2025-001-1"},
      {"2025-3-5T1", "2025-3-5T1"},
      {"   ", ""},
  };
  for (const auto& d : durumlar) EXPECT_EQ(gib_tarihi(d.girdi), d.sonuc) << d.girdi;
}
