#include "platform/json_dosya.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cikti_yardimci.hpp"
#include "platform/json_metin.hpp"

namespace fs = std::filesystem;
using motor::json_yaz_atomik;
using nlohmann::json;

namespace {

using cikti::GeciciKlasor;

std::string oku(const fs::path& p) { return cikti::dosya_oku(p); }

using cikti::geciciler;
void yaz(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

}  // namespace

TEST(JsonDosya, UzantiDegisir) {
  EXPECT_EQ(motor::uzanti_degistir("/a/ayarlar.json", "gecici"), fs::path("/a/ayarlar.gecici"));
  EXPECT_EQ(motor::uzanti_degistir("/a/x.y.json", "bak"), fs::path("/a/x.y.bak"));
  EXPECT_EQ(motor::uzanti_degistir("/a/ayarlar", "bak"), fs::path("/a/ayarlar.bak"));
}

TEST(JsonDosya, IlkVeIkinciYazim) {
  GeciciKlasor k;
  fs::path veri = k.yol() / "yeni" / "alt";
  fs::path hedef = veri / "ayarlar.json";
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"a\": 1}").ok());
  EXPECT_EQ(oku(hedef), "{\"a\": 1}");
  EXPECT_FALSE(fs::exists(veri / "ayarlar.gecici"));
  EXPECT_FALSE(fs::exists(veri / "ayarlar.bak"));
  struct stat st;
  ASSERT_EQ(::stat(hedef.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(veri.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_TRUE(json_yaz_atomik(hedef, "[2]").ok());
  EXPECT_EQ(oku(hedef), "[2]");
  EXPECT_EQ(oku(veri / "ayarlar.bak"), "{\"a\": 1}");
  EXPECT_FALSE(fs::exists(veri / "ayarlar.gecici"));
}

TEST(JsonDosya, BozukHedefIyiYedegiEzmez) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "oturum.json";
  yaz(hedef, "{\"ekran\": \"iade\", \"y");  // cut off by another program
  yaz(k.yol() / "oturum.bak", "{\"ekran\": \"plan\"}");

  auto j = motor::json_yedekli_oku(hedef);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["ekran"], "plan");

  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"ekran\": \"kit\"}").ok());
  EXPECT_EQ(oku(k.yol() / "oturum.bak"), "{\"ekran\": \"plan\"}");
  EXPECT_EQ((*motor::json_yedekli_oku(hedef))["ekran"], "kit");
}

TEST(JsonDosya, DenetimeUymayanHedefYedeklenmez) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "firma.json";
  yaz(hedef, "[1]");
  yaz(k.yol() / "firma.bak", "{\"id\": \"f1\"}");
  motor::JsonDenetimi nesne = [](const json& j) { return j.is_object(); };
  EXPECT_EQ((*motor::json_yedekli_oku(hedef, nesne))["id"], "f1");
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"id\": \"f2\"}", nesne).ok());
  EXPECT_EQ(oku(k.yol() / "firma.bak"), "{\"id\": \"f1\"}");
}

TEST(JsonDosya, OkumaKurali) {
  GeciciKlasor k;
  struct Durum {
    const char* icerik;
    bool kullanilir;
  } durumlar[] = {
      {"{}", true},
      {"  [1, 2]\n\t", true},
      {"null", true},
      {"", false},
      {"{\"a\":1,}", false},
      {"{} x", false},
      {"// not\n{}", false},
      {"\xEF\xBB\xBF{}", true},  // a text editor's byte-order mark is passed over
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"\"\xff\"", false},
  };
  fs::path p = k.yol() / "x.json";
  for (const auto& d : durumlar) {
    yaz(p, d.icerik);
    EXPECT_EQ(motor::json_dosyasi_oku(p).has_value(), d.kullanilir) << d.icerik;
  }
  EXPECT_FALSE(motor::json_yedekli_oku(k.yol() / "yok.json").has_value());

  // Nesting that would crash the writer of the answer is refused; brackets
  // inside strings do not count.
  auto ic_ice = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(motor::json_ayristir(ic_ice(1000)).has_value());
  EXPECT_FALSE(motor::json_ayristir(ic_ice(1001)).has_value());
  EXPECT_FALSE(motor::json_ayristir(ic_ice(100000)).has_value());
  EXPECT_TRUE(motor::json_ayristir("[\"" + std::string(5000, '[') + "\\\"\"]").has_value());
  auto h = motor::json_nedenli_ayristir(ic_ice(100000));
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata(), "JSON 1.000 düzeyden derin");
  // The store readers fall back to the backup, as for any unparsable file.
  yaz(p, ic_ice(100000));
  yaz(motor::uzanti_degistir(p, "bak"), "{\"yedek\": 1}");
  auto y = motor::json_yedekli_oku(p);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ((*y)["yedek"], 1);
}

TEST(JsonDosya, HedefYerindeKlasorVarsa) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "ayarlar.json";
  fs::create_directory(hedef);
  auto d = json_yaz_atomik(hedef, "{}");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), hedef.string() + ": Bir dizin (os error 21)");
  // A failed write removes its own temporary file; the target is unchanged.
  EXPECT_EQ(geciciler(k.yol()), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(hedef));
}

TEST(JsonDosya, UstKlasorDosyaIse) {
  GeciciKlasor k;
  yaz(k.yol() / "dosya", "x");
  auto d = json_yaz_atomik(k.yol() / "dosya" / "ayarlar.json", "{}");
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.hata().find("(os error 20)"), std::string::npos) << d.hata();
  EXPECT_EQ(d.hata().find(k.yol().string()), std::string::npos);  // the system text alone
}

TEST(JsonDosya, GeciciAdindakiBaglantiIzlenmez) {
  GeciciKlasor k;
  fs::path baska = k.yol() / "baska.txt";
  yaz(baska, "dokunulmamali");
  fs::create_symlink(baska, k.yol() / "ayarlar.gecici");
  ASSERT_TRUE(json_yaz_atomik(k.yol() / "ayarlar.json", "{}").ok());
  EXPECT_EQ(oku(baska), "dokunulmamali");
  EXPECT_EQ(oku(k.yol() / "ayarlar.json"), "{}");
}

TEST(JsonDosya, AyniHedefeEszamanliYazimlarKarismaz) {
  // Without the per-target lock, two writers share one temporary name and one
  // can rename the other's half-written file into place.
  GeciciKlasor k;
  fs::path hedef = k.yol() / "durum.json";
  std::vector<std::thread> is;
  std::atomic<int> hatalar{0};
  for (int t = 0; t < 4; ++t) {
    is.emplace_back([&, t] {
      std::string veri = motor::json_kisa_yaz(json{{"t", t}, {"dolgu", std::string(20000, 'a' + t)}});
      for (int i = 0; i < 25; ++i)
        if (!json_yaz_atomik(hedef, veri).ok()) ++hatalar;
    });
  }
  for (auto& t : is) t.join();
  EXPECT_EQ(hatalar, 0);
  auto son = motor::json_dosyasi_oku(hedef);
  ASSERT_TRUE(son);
  auto yedek = motor::json_dosyasi_oku(k.yol() / "durum.bak");
  ASSERT_TRUE(yedek);
  EXPECT_EQ((*son)["dolgu"].get<std::string>().size(), 20000u);
}
