/*
 * Checks the decimal type Ondalik against a table of computed results and against hand-written
 * edge cases. The table test takes tab-separated rows, runs the operation named in the first
 * column and compares texts, so scale and trailing zeros count as well as the value. D turns
 * literals into numbers for the tests, and sonuc_metni folds a failed result into the word HATA,
 * so that an expected error can stand in the table like any other result. The remaining tests pin
 * error messages, scale and sign rules, the functions that return an error against the operators
 * that throw, and the text length limit.
 */
#include "platform/ondalik.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace motor;

namespace {

// A text that does not parse marks the test as failed but still yields a default value, so the
// caller goes on without dereferencing a failed result.
Ondalik D(std::string_view s) {
  auto r = Ondalik::oku(s);
  if (!r.ok()) ADD_FAILURE() << s << ": " << r.hata();
  return r.ok() ? *r : Ondalik();
}

std::string sonuc_metni(const Sonuc<Ondalik>& r) { return r.ok() ? r->metin() : "HATA"; }

// getline yields no field after a trailing tab, so a row with empty last columns comes out short.
// Padding to four keeps p[0] to p[3] valid for the caller: "kes", tab, "5" becomes kes, 5 and two
// empty texts.
std::vector<std::string> parcala(const std::string& satir) {
  std::vector<std::string> p;
  std::string parca;
  std::istringstream ss(satir);
  while (std::getline(ss, parca, '\t')) p.push_back(parca);
  while (p.size() < 4) p.emplace_back();
  return p;
}

}  // namespace

// Every line of the table was computed by Python's decimal module (uret.py).
TEST(Ondalik, PythonDecimalTablosu) {
  std::ifstream f(std::string(ORVANTA_TEST_VERI) + "/ondalik/tablo.tsv");
  ASSERT_TRUE(f) << "tablo.tsv yok";
  std::string satir;
  int adet = 0, hatali = 0;
  while (std::getline(f, satir)) {
    if (satir.empty() || satir[0] == '#') continue;
    auto p = parcala(satir);
    const std::string &islem = p[0], &a = p[1], &b = p[2], &beklenen = p[3];
    std::string gercek;
    if (islem == "oku") {
      gercek = sonuc_metni(Ondalik::oku(a));
    } else if (islem == "bilimsel") {
      gercek = sonuc_metni(Ondalik::bilimsel_oku(a));
    } else if (islem == "topla") {
      gercek = sonuc_metni(D(a).topla(D(b)));
    } else if (islem == "cikar") {
      gercek = sonuc_metni(D(a).cikar(D(b)));
    } else if (islem == "carp") {
      gercek = sonuc_metni(D(a).carp(D(b)));
    } else if (islem == "bol") {
      gercek = sonuc_metni(D(a).bol(D(b)));
    } else if (islem == "karsilastir") {
      auto k = D(a) <=> D(b);
      gercek = k < 0 ? "-1" : (k > 0 ? "1" : "0");
      // Equality must agree with the ordering. A disagreement replaces the result with a text that
      // is none of -1, 0 and 1, so it shows up as an ordinary mismatch.
      if ((D(a) == D(b)) != (gercek == "0")) gercek = "== tutarsız";
    } else if (islem == "yuvarla_cift") {
      gercek = D(a).yuvarla(std::stoul(b), Yuvarlama::YarimCift).metin();
    } else if (islem == "yuvarla_uzak") {
      gercek = D(a).yuvarla(std::stoul(b), Yuvarlama::YarimSifirdanUzak).metin();
    } else if (islem == "olcek") {
      gercek = sonuc_metni(D(a).olcek_ayarla(std::stoul(b)));
    } else if (islem == "sadelestir") {
      gercek = D(a).sadelestir().metin();
    } else if (islem == "kes") {
      gercek = std::to_string(D(a).tamsayiya_kes());
    } else {
      FAIL() << "bilinmeyen işlem: " << islem;
    }
    ++adet;
    // The counter rises only on a mismatch, because && stops early. It keeps counting past 40,
    // where the printing stops, so the check after the loop still sees the full number.
    if (gercek != beklenen && ++hatali <= 40)
      ADD_FAILURE() << islem << "(" << a << ", " << b << ") = " << gercek << ", beklenen " << beklenen;
  }
  // Without this lower bound an empty or cut-off table would pass.
  EXPECT_GT(adet, 5000);
  EXPECT_EQ(hatali, 0);
}

TEST(Ondalik, OkumaHatalariTurkce) {
  struct Durum {
    const char* metin;
    const char* hata;
  };
  // The last text is 2^96, one above the largest mantissa, so it fails on size and not on form.
  const Durum durumlar[] = {
      {"", "geçersiz ondalık sayı: boş metin"},
      {"1,5", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"12a.5", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1234.56tl", "geçersiz ondalık sayı: tanınmayan karakter"},
      {" 7", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1 000", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"_1", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1_", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1__0", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1_.5", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"-_1", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1_000", "geçersiz ondalık sayı: tanınmayan karakter"},  // digit groups were read once; XML has none
      {"--1", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"\xD9\xA3", "geçersiz ondalık sayı: tanınmayan karakter"},  // Arabic-Indic three
      {"1e2", "geçersiz ondalık sayı: tanınmayan karakter"},    // plain form has no exponent
      {"1.234.56", "geçersiz ondalık sayı: birden fazla ondalık ayırıcı"},
      {"-", "geçersiz ondalık sayı: rakam yok"},
      {".", "geçersiz ondalık sayı: rakam yok"},
      {"79228162514264337593543950336", "geçersiz ondalık sayı: sayı çok büyük"},
  };
  for (const auto& d : durumlar) {
    auto r = Ondalik::oku(d.metin);
    ASSERT_FALSE(r.ok()) << d.metin;
    EXPECT_EQ(r.hata(), d.hata) << d.metin;
  }
  // The limits work on the result: 1e30 is above 2^96 - 1 (about 7.9e28), and 1e-29 needs 29
  // decimals where 28 are allowed. 0e-29 is refused although its value is zero, and an exponent of
  // eleven digits must be reported as too large, not wrap around.
  const Durum bilimsel[] = {
      {"1e", "geçersiz ondalık sayı: geçersiz üs"},
      {"1e+", "geçersiz ondalık sayı: geçersiz üs"},
      {"1e2.5", "geçersiz ondalık sayı: geçersiz üs"},
      {"1e2x", "geçersiz ondalık sayı: geçersiz üs"},
      {"1ee2", "geçersiz ondalık sayı: geçersiz üs"},
      {"e2", "geçersiz ondalık sayı: rakam yok"},
      {"1,5e2", "geçersiz ondalık sayı: tanınmayan karakter"},
      {"1e30", "geçersiz ondalık sayı: sayı çok büyük"},
      {"1e-29", "geçersiz ondalık sayı: geçersiz üs"},
      {"0e-29", "geçersiz ondalık sayı: geçersiz üs"},
      {"1e99999999999", "geçersiz ondalık sayı: sayı çok büyük"},
  };
  for (const auto& d : bilimsel) {
    auto r = Ondalik::bilimsel_oku(d.metin);
    ASSERT_FALSE(r.ok()) << d.metin;
    EXPECT_EQ(r.hata(), d.hata) << d.metin;
  }
  EXPECT_EQ(Ondalik::bilimsel_oku("2.50")->metin(), "2.50");  // the exponent is optional
}

TEST(Ondalik, OlcekVeIsaretKorunur) {
  EXPECT_EQ(D("2.500").olcek(), 3u);
  EXPECT_EQ(D("2.500").metin(), "2.500");
  // Equality goes by value, so scales 2 and 0 compare equal although their texts differ.
  EXPECT_EQ(D("1000.00"), D("1000"));
  EXPECT_EQ(D("-0.00"), D("0"));
  EXPECT_FALSE(D("-0.00").negatif_mi());
  EXPECT_EQ((-D("0")).metin(), "0");
  EXPECT_EQ((-D("0.0")).metin(), "0.0");
  EXPECT_EQ(D("-1.5").mutlak().metin(), "1.5");
  EXPECT_EQ((D("1.5") - D("1.5")).metin(), "0.0");
  EXPECT_EQ((D("-1.5") * D("0")).metin(), "0.0");
  EXPECT_EQ(Ondalik::tam(-42).metin(), "-42");
  // INT64_MIN has no positive counterpart in int64_t, so its magnitude cannot be had by negating
  // it in that type.
  EXPECT_EQ(Ondalik::tam(INT64_MIN).metin(), "-9223372036854775808");
  EXPECT_EQ(Ondalik().metin(), "0");
  EXPECT_EQ(D("0.1").ondaliga(), 0.1);
  EXPECT_EQ(D("-1234.5").ondaliga(), -1234.5);
  EXPECT_EQ(D("12.34").mantis(), static_cast<unsigned __int128>(1234));
}

TEST(Ondalik, TasmaHataDonerOperatorFirlatir) {
  // This is 2^96 - 1 at scale 0. One more decimal place would need ten times the mantissa, which
  // is why olcek_ayarla(1) fails below.
  const Ondalik ust = D("79228162514264337593543950335");
  EXPECT_FALSE(ust.topla(D("1")).ok());
  EXPECT_FALSE(ust.carp(D("1.1")).ok());
  EXPECT_FALSE(D("1").bol(D("0")).ok());
  EXPECT_FALSE(D("1").bol(D("0.000")).ok());
  EXPECT_FALSE(ust.olcek_ayarla(1).ok());
  EXPECT_FALSE(D("1").olcek_ayarla(29).ok());
  EXPECT_FALSE(Ondalik::parcalardan(Ondalik::kEnBuyukMantis + 1, 0, false).ok());
  EXPECT_FALSE(Ondalik::parcalardan(1, 29, false).ok());
  EXPECT_EQ(Ondalik::parcalardan(5, 1, true)->metin(), "-0.5");
  EXPECT_THROW(ust + D("1"), OndalikTasmasi);
  EXPECT_THROW(ust * D("2"), OndalikTasmasi);
  EXPECT_THROW(D("1") / D("0"), OndalikTasmasi);
  try {
    (void)(ust + ust);
  } catch (const OndalikTasmasi& e) {
    EXPECT_EQ(e.mesaj, "ondalık sayı taşması: sonuç çok büyük");
  }
  // The fraction gives way before the integer part overflows.
  EXPECT_EQ((ust + D("0.4")).metin(), "79228162514264337593543950335");
  // 1.10 + 2.205 is 3.305, and taking off 0.005 leaves 3.300: the larger scale stays and the zeros
  // are not trimmed.
  Ondalik t = D("1.10");
  t += D("2.205");
  t -= D("0.005");
  EXPECT_EQ(t.metin(), "3.300");
}

TEST(Ondalik, MetinUzunluguSiniri) {
  // The first two texts are the long case: sign, one digit, point and 28 decimals make 31
  // characters. The string below is built from the returned length, so no terminator is relied on.
  char tampon[Ondalik::kEnUzunMetin];
  for (const char* s : {"-7.9228162514264337593543950335", "-0.0000000000000000000000000001",
                        "-79228162514264337593543950335"}) {
    size_t n = D(s).yaz(tampon);
    EXPECT_LE(n, Ondalik::kEnUzunMetin);
    EXPECT_EQ(std::string(tampon, n), s);
  }
}
