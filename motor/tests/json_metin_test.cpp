#include "platform/json_metin.hpp"

#include <gtest/gtest.h>

using motor::json_guzel_yaz;
using nlohmann::json;

TEST(JsonMetin, SayiBicimleri) {
  struct Durum {
    double d;
    const char* beklenen;
  } durumlar[] = {
      {1.5, "1.5"},
      {1234.0, "1234.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e-5, "0.00001"},
      {1.234e-5, "0.00001234"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {123456789.125, "123456789.125"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {1e300 * 1e300, "null"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(motor::json_sayi_metni(d.d), d.beklenen) << d.beklenen;
}

TEST(JsonMetin, TamsayilarDuzYazilir) {
  json j = json::array({0, -1, INT64_MIN, UINT64_MAX, json::parse("18446744073709551615")});
  EXPECT_EQ(motor::json_kisa_yaz(j),
            "[0,-1,-9223372036854775808,18446744073709551615,18446744073709551615]");
}

TEST(JsonMetin, GuzelBicim) {
  EXPECT_EQ(json_guzel_yaz(json::object()), "{}");
  EXPECT_EQ(json_guzel_yaz(json::array()), "[]");
  EXPECT_EQ(json_guzel_yaz(json(nullptr)), "null");
  // Members in byte order whatever order they arrived in.
  json j = json::parse(R"({"b":1,"a":[true,null]})");
  EXPECT_EQ(json_guzel_yaz(j), "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}");
  json ic = json::parse(R"({"yil":2025,"tema":"koyu","ay":3,"x":{"Z":[],"a":{},"ç":1.0}})");
  EXPECT_EQ(json_guzel_yaz(ic),
            "{\n  \"ay\": 3,\n  \"tema\": \"koyu\",\n  \"x\": {\n    \"Z\": [],\n    \"a\": {},\n"
            "    \"ç\": 1.0\n  },\n  \"yil\": 2025\n}");
}

TEST(JsonMetin, KayitSirasiKorunur) {
  nlohmann::ordered_json k;
  k["unvan"] = "Ş";
  k["id"] = "f1";
  EXPECT_EQ(json_guzel_yaz(k), "{\n  \"unvan\": \"Ş\",\n  \"id\": \"f1\"\n}");
}

TEST(JsonMetin, MetinKacislari) {
  // Only the quote, the backslash and control characters are escaped.
  json j = std::string("ş/\t\"\\\b\f\n\r\x01\x1f\x7f İı");
  EXPECT_EQ(json_guzel_yaz(j), "\"ş/\\t\\\"\\\\\\b\\f\\n\\r\\u0001\\u001f\x7f İı\"");
  // Ill-formed UTF-8 from a file name cannot make the writer fail.
  json bozuk = std::string("a\xff" "b\xc3");
  EXPECT_EQ(motor::json_kisa_yaz(bozuk), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}

// Plain ASCII is copied in runs; every byte, alone, at a run's start, middle
// and end and beside multi-byte letters, must come out as nlohmann's own
// writer, the plain version, escapes it.
TEST(JsonMetin, DuzMetinParcalariKutuphaneIleAyni) {
  for (int b = 0; b < 0x80; ++b) {
    const std::string c(1, static_cast<char>(b));
    for (const std::string& m : {c, c + "abc", "abc" + c, "ab" + c + "cd", "ş" + c + "İ", c + c + "ı" + c}) {
      const json j = m;
      EXPECT_EQ(motor::json_kisa_yaz(j), j.dump()) << b;
    }
  }
}

TEST(JsonMetin, DerinDegerYigitiTasirmaz) {
  // nlohmann's parser and destructor keep their own stacks; the writer must
  // too, or a value 100,000 deep ends the program.
  struct Durum {
    std::size_t derinlik;
    char ac, kapa;
  } durumlar[] = {{1000, '[', ']'}, {30000, '[', ']'}, {100000, '[', ']'}, {100000, '{', '}'}};
  for (const auto& d : durumlar) {
    std::string metin;
    for (std::size_t i = 0; i < d.derinlik; ++i) metin += d.ac == '[' ? "[" : "{\"a\":";
    metin += "1";
    for (std::size_t i = 0; i < d.derinlik; ++i) metin += d.kapa;
    json j = json::parse(metin);
    EXPECT_EQ(motor::json_kisa_yaz(j), metin) << d.derinlik;
    // Indented, the text grows with the square of the depth: a store never
    // holds more than 1,000 levels.
    if (d.derinlik <= 1000) {
      EXPECT_EQ(json_guzel_yaz(j), j.dump(2)) << d.derinlik;
    }
  }
  // The indented form of a mixed value matches line by line.
  json karisik = json::parse(R"({"a":[1,[2,{"b":[]}],{}],"c":{"d":[null,"x"]}})");
  EXPECT_EQ(json_guzel_yaz(karisik), karisik.dump(2));
}
