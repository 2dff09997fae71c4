#include "karsit_inceleme.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cikti_yardimci.hpp"
#include "ornek_fatura.hpp"

namespace {

using namespace motor;

std::string dosya(const std::filesystem::path& p) { return cikti::dosya_oku(p); }

void yaz(const std::filesystem::path& p, std::string_view icerik) { std::ofstream(p, std::ios::binary) << icerik; }

TEST(KitAyarlari, DosyaBicimi) {
  EXPECT_EQ(kit_ayarlari_metni({}, {}, {}),
            "{\n  \"ek_muaf_kelime\": [],\n  \"muaf_vkn\": [],\n  \"zorunlu_vkn\": []\n}");
  EXPECT_EQ(kit_ayarlari_metni({"1234567890", "Ş"}, {}, {"BANKA"}),
            "{\n  \"ek_muaf_kelime\": [\n    \"BANKA\"\n  ],\n  \"muaf_vkn\": [\n    \"1234567890\",\n    \"Ş\"\n  ],\n"
            "  \"zorunlu_vkn\": []\n}");
}

TEST(KitAyarlari, YazVeGeriOkuOldugu) {
  ornek::GeciciKlasor k;
  const auto yol = k.yol / kKitAyarlariDosyasi;
  const std::vector<std::string> muaf{" 1234567890 ", "1234567890", ""};
  ASSERT_TRUE(kit_ayarlarini_yaz(muaf, {"9876543210"}, {"a", "a"}, yol).ok());
  KitAyarlari a = kit_ayarlari_yukle(yol);
  EXPECT_EQ(a.muaf_vkn, muaf);
  EXPECT_EQ(a.zorunlu_vkn, std::vector<std::string>{"9876543210"});
  EXPECT_EQ(a.ek_muaf_kelime, (std::vector<std::string>{"a", "a"}));
  // Rewriting goes through a temporary file: none is left beside the store.
  ASSERT_TRUE(kit_ayarlarini_yaz({}, {}, {}, yol).ok());
  EXPECT_FALSE(std::filesystem::exists(k.yol / "kit_ayarlari.gecici"));
  EXPECT_TRUE(kit_ayarlari_yukle(yol).muaf_vkn.empty());
}

TEST(KitAyarlari, KlasoruOlmayanFirmayaYazilmaz) {
  ornek::GeciciKlasor k;
  const auto yol = k.yol / "yok" / kKitAyarlariDosyasi;
  auto d = kit_ayarlarini_yaz({"1"}, {}, {}, yol);
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.hata().find("(os error 2)"), std::string::npos) << d.hata();
  EXPECT_FALSE(std::filesystem::exists(k.yol / "yok"));
}

TEST(KitAyarlari, OkunamayanDosyaBosListeler) {
  ornek::GeciciKlasor k;
  const auto yol = k.yol / kKitAyarlariDosyasi;
  for (const char* icerik : {"", "{", "[\"1\"]", "{\"muaf_vkn\": \"123\"}", "\xEF\xBB\xBF{\"muaf_vkn\":[\"1\"]}"}) {
    yaz(yol, icerik);
    KitAyarlari a = kit_ayarlari_yukle(yol);
    EXPECT_TRUE(a.muaf_vkn.empty() && a.zorunlu_vkn.empty() && a.ek_muaf_kelime.empty()) << icerik;
  }
  yaz(yol, R"({"muaf_vkn": "123", "zorunlu_vkn": ["1", 5, null, "2"], "ek_muaf_kelime": ["x"]})");
  KitAyarlari a = kit_ayarlari_yukle(yol);
  EXPECT_TRUE(a.muaf_vkn.empty());
  EXPECT_EQ(a.zorunlu_vkn, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(a.ek_muaf_kelime, std::vector<std::string>{"x"});
  EXPECT_TRUE(kit_ayarlari_yukle(k.yol / "hic.json").muaf_vkn.empty());
}

TEST(KitAyarlari, JsonMetinListesi) {
  struct Durum {
    const char* json;
    std::vector<std::string> beklenen;
  };
  const Durum durumlar[] = {
      {R"({"l": ["a", 1, true, null, [], {}, " b "]})", {"a", " b "}},
      {R"({"l": []})", {}},
      {R"({"l": "a"})", {}},
      {R"({"m": ["a"]})", {}},
      {R"(["a"])", {}},
      {R"("l")", {}},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(json_metin_listesi(nlohmann::json::parse(d.json), "l"), d.beklenen) << d.json;
}

}  // namespace
