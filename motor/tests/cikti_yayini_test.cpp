// Publishing generated files: a final name is never replaced, and a set's
// temporaries go with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cikti_yardimci.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/dosya_yaz.hpp"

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

namespace {

// A process id that was in use a moment ago and is gone now.
pid_t olu_pid() {
  pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  return p;
}

std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(klasor)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

bool sahibinin_gecicisi_var(const fs::path& klasor, pid_t p) {
  const std::string bas = ".orvanta-" + std::to_string(p) + "-";
  for (const auto& e : fs::directory_iterator(klasor))
    if (e.path().filename().string().rfind(bas, 0) == 0) return true;
  return false;
}

}  // namespace

// Every writer that publishes under a temporary name clears what killed
// writers left in its folder when it next writes there; a live process's
// temporary (pid 1 never ends) and other names stay.
TEST(CiktiYayini, OluYazarlarinGecicileriSonrakiYazimdaGider) {
  using Yazar = std::function<Durum(const fs::path&)>;
  const std::pair<const char*, Yazar> kYazarlar[] = {
      {"dosyayi_degistir", [](const fs::path& k) { return dosyayi_degistir(k / "liste.xls", "x"); }},
      {"çıktı takımı",
       [](const fs::path& k) -> Durum {
         auto t = CiktiTakimi::ac([&](std::string_view ek) {
           return std::vector<fs::path>{k / ("tablo" + std::string(ek) + ".xlsx")};
         });
         if (!t) return t.hata_al();
         cikti::dosya_yaz(t->gecici_yol(0), "x");
         return t->yayinla(0);
       }},
      {"geçici dosya",
       [](const fs::path& k) -> Durum {
         GeciciDosya g;
         if (int e = gecici_dosya_ac(k, g)) return hata(std::to_string(e));
         ::close(g.fd);
         return yeni_ad_olarak_yayinla(g.yol, k / "belge.pdf");
       }},
  };
  const pid_t olu = olu_pid();
  const std::string olunun = ".orvanta-" + std::to_string(olu);
  for (const auto& [ad, yaz] : kYazarlar) {
    cikti::GeciciKlasor k;
    for (const std::string& n : {olunun + "-0.gecici", olunun + "-17.gecici", std::string(".orvanta-1-0.gecici"),
                                 std::string("kullanici.gecici")})
      cikti::dosya_yaz(k.yol() / n, std::string(1000, 'x'));
    ASSERT_TRUE(yaz(k.yol()).ok()) << ad;
    auto v = adlar(k.yol());
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(olunun + "-", 0) == 0; }), 0)
        << ad;
    EXPECT_TRUE(fs::exists(k.yol() / ".orvanta-1-0.gecici")) << ad;
    EXPECT_TRUE(fs::exists(k.yol() / "kullanici.gecici")) << ad;
  }
}

// A writer killed with SIGKILL in the middle of its 8 MB: its temporary stays
// behind until the next write in that folder, by another process.
TEST(CiktiYayini, OldurulenYazarinGecicisiSilinir) {
  cikti::GeciciKlasor k;
  const std::string veri(8u << 20, 'v');
  pid_t cocuk = -1;
  for (int deneme = 0; deneme < 20; ++deneme) {
    cocuk = ::fork();
    ASSERT_GE(cocuk, 0);
    if (cocuk == 0) {
      for (;;) (void)dosyayi_degistir(k.yol() / "liste.xls", veri);
    }
    // Killed once a temporary of its own is there, whatever it is doing then.
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sahibinin_gecicisi_var(k.yol(), cocuk) && std::chrono::steady_clock::now() < son)
      std::this_thread::yield();
    ::kill(cocuk, SIGKILL);
    ::waitpid(cocuk, nullptr, 0);
    if (sahibinin_gecicisi_var(k.yol(), cocuk)) break;
  }
  ASSERT_TRUE(sahibinin_gecicisi_var(k.yol(), cocuk)) << "öldürülen yazar geçici bırakmadı";
  ASSERT_TRUE(dosyayi_degistir(k.yol() / "liste.xls", "yeni").ok());
  EXPECT_FALSE(sahibinin_gecicisi_var(k.yol(), cocuk));
  EXPECT_EQ(cikti::dosya_oku(k.yol() / "liste.xls"), "yeni");
}
