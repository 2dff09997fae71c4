// Publishing generated files: a final name is never replaced, and a set's
// temporaries go with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cikti_yardimci.hpp"
#include "platform/cikti_yayini.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

TEST(CiktiYayini, VarOlanAdinUstuneYazmaz) {
  cikti::GeciciKlasor k;
  cikti::dosya_yaz(k.yol() / "a.gecici", "yeni");
  cikti::dosya_yaz(k.yol() / "a.txt", "kullanicinin");
  bool dolu = false;
  Durum d = yeni_ad_olarak_yayinla(k.yol() / "a.gecici", k.yol() / "a.txt", &dolu);
  ASSERT_FALSE(d.ok());
  EXPECT_TRUE(dolu);
  EXPECT_NE(d.hata().find("a.txt: "), std::string::npos) << d.hata();
  EXPECT_EQ(cikti::dosya_oku(k.yol() / "a.txt"), "kullanicinin");
  EXPECT_EQ(cikti::dosya_oku(k.yol() / "a.gecici"), "yeni");

  ASSERT_TRUE(yeni_ad_olarak_yayinla(k.yol() / "a.gecici", k.yol() / "b.txt", &dolu).ok());
  EXPECT_FALSE(dolu);
  EXPECT_EQ(cikti::dosya_oku(k.yol() / "b.txt"), "yeni");
  EXPECT_FALSE(fs::exists(k.yol() / "a.gecici"));
}

// A set given up half way (a writer failed) removes the temporaries of the
// files it never published and keeps the ones it did.
TEST(CiktiYayini, YayinlanmayanGecicilerSilinir) {
  cikti::GeciciKlasor k;
  fs::path bir, iki;
  {
    auto t = CiktiTakimi::ac([&](std::string_view ek) {
      return std::vector<fs::path>{k.yol() / ("bir" + std::string(ek) + ".txt"),
                                   k.yol() / ("iki" + std::string(ek) + ".txt")};
    });
    ASSERT_TRUE(t.ok()) << t.hata();
    EXPECT_EQ(t->ek(), "");
    cikti::dosya_yaz(t->gecici_yol(0), "1");
    cikti::dosya_yaz(t->gecici_yol(1), "2");
    ASSERT_TRUE(t->yayinla(0).ok());
    bir = t->yol(0);
  }
  EXPECT_EQ(cikti::klasor_icerigi(k.yol()), std::vector<std::string>{"bir.txt"});
  EXPECT_EQ(cikti::dosya_oku(bir), "1");
  // The next set of the same names starts at "_2", since "bir.txt" is taken.
  auto t = CiktiTakimi::ac([&](std::string_view ek) {
    return std::vector<fs::path>{k.yol() / ("bir" + std::string(ek) + ".txt"),
                                 k.yol() / ("iki" + std::string(ek) + ".txt")};
  });
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->ek(), "_2");
}

}  // namespace
