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

namespace {

// Where the child of the kill test stops: before publishing its file k, or,
// with k the set's size, as the finished set goes.
std::size_t durdurma_noktasi = 0;

void durdur(std::size_t yayinlanan) {
  if (yayinlanan == durdurma_noktasi) ::_exit(0);
}

std::vector<fs::path> alti_dosya(const fs::path& klasor, const std::string& damga, std::string_view ek) {
  std::vector<fs::path> v;
  for (const char* ad : {"1_Liste", "2_Liste", "3_Liste", "4_Dilekce", "5_Rapor", "6_Mutabakat"})
    v.push_back(klasor / (std::string(ad) + "_" + damga + std::string(ek) + ".xls"));
  return v;
}

std::size_t gorunenler(const fs::path& klasor, const std::string& damga) {
  std::size_t n = 0;
  for (const fs::path& y : alti_dosya(klasor, damga, ""))
    if (fs::exists(y)) ++n;
  return n;
}

}  // namespace

// A run stopped at each step of publishing a set of six (a kill there: no
// destructor runs) leaves a part of the set under its names; the next set
// opened in that folder removes that part and names it, and keeps a set that
// was whole. Never does a part stay looking like a finished set.
TEST(CiktiYayini, OldurulenYayinYarimTakimBirakmaz) {
  cikti::GeciciKlasor k;
  for (std::size_t nokta = 0; nokta <= 6; ++nokta) {
    SCOPED_TRACE(nokta);
    const std::string damga = "2025031" + std::to_string(nokta);
    durdurma_noktasi = nokta;
    const pid_t p = ::fork();
    ASSERT_GE(p, 0);
    if (p == 0) {
      ic::yayin_kancasi = durdur;
      {
        auto t = CiktiTakimi::ac([&](std::string_view ek) { return alti_dosya(k.yol(), damga, ek); });
        if (!t) ::_exit(2);
        for (std::size_t i = 0; i < t->adet(); ++i) cikti::dosya_yaz(t->gecici_yol(i), "dosya " + std::to_string(i));
        for (std::size_t i = 0; i < t->adet(); ++i)
          if (!t->yayinla(i)) ::_exit(3);
      }  // the last point stops the child as the set goes
      ::_exit(4);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(p, &st, 0), p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    ASSERT_EQ(gorunenler(k.yol(), damga), nokta);

    auto sonraki = CiktiTakimi::ac([&](std::string_view ek) { return alti_dosya(k.yol(), "sonraki", ek); });
    ASSERT_TRUE(sonraki.ok()) << sonraki.hata();
    const bool butun = nokta == 6;
    EXPECT_EQ(gorunenler(k.yol(), damga), butun ? 6u : 0u);
    std::vector<std::string> silinen;
    for (const fs::path& y : sonraki->yarim_kalanlar()) silinen.push_back(y.filename().string());
    std::vector<std::string> beklenen;
    if (!butun)
      for (std::size_t i = 0; i < nokta; ++i) beklenen.push_back(alti_dosya(k.yol(), damga, "")[i].filename().string());
    EXPECT_EQ(silinen, beklenen);
    auto metin = yarim_kalanlar_metni(sonraki->yarim_kalanlar());
    EXPECT_EQ(metin.has_value(), !beklenen.empty());
    if (metin && nokta == 2)
      EXPECT_EQ(*metin, "[YARIM KALAN ÇIKTI] Önceki bir çalışma dosyalarını yazarken kesilmiş; tamamlanmamış 2 dosya "
                        "silindi: 1_Liste_20250312.xls, 2_Liste_20250312.xls");
    for (const std::string& ad : cikti::klasor_icerigi(k.yol())) EXPECT_FALSE(ad.ends_with(".yayin")) << ad;
    for (const fs::path& y : alti_dosya(k.yol(), damga, "")) fs::remove(y);
  }
}

// A user's file that took a name of the dead set afterwards is not the set's
// file (another inode), and stays.
TEST(CiktiYayini, YarimTakimTemizligiBaskaDosyayaDokunmaz) {
  cikti::GeciciKlasor k;
  durdurma_noktasi = 2;
  const pid_t p = ::fork();
  ASSERT_GE(p, 0);
  if (p == 0) {
    ic::yayin_kancasi = durdur;
    auto t = CiktiTakimi::ac([&](std::string_view ek) { return alti_dosya(k.yol(), "a", ek); });
    for (std::size_t i = 0; i < t->adet(); ++i) cikti::dosya_yaz(t->gecici_yol(i), "x");
    for (std::size_t i = 0; i < t->adet(); ++i) (void)t->yayinla(i);
    ::_exit(4);
  }
  ASSERT_EQ(::waitpid(p, nullptr, 0), p);
  // Made while the set's file is still there, so it cannot get that inode.
  const fs::path ikinci = alti_dosya(k.yol(), "a", "")[1];
  cikti::dosya_yaz(k.yol() / "kullanici.xls", "kullanicinin");
  fs::rename(k.yol() / "kullanici.xls", ikinci);
  auto sonraki = CiktiTakimi::ac([&](std::string_view ek) { return alti_dosya(k.yol(), "b", ek); });
  ASSERT_TRUE(sonraki.ok());
  ASSERT_EQ(sonraki->yarim_kalanlar().size(), 1u);
  EXPECT_EQ(sonraki->yarim_kalanlar()[0], alti_dosya(k.yol(), "a", "")[0]);
  EXPECT_EQ(cikti::dosya_oku(ikinci), "kullanicinin");
}

// A writer's failure names the file the user will look for, not the
// temporary it was writing.
TEST(CiktiYayini, HataMetniSonAdiSoyler) {
  cikti::GeciciKlasor k;
  auto t = CiktiTakimi::ac([&](std::string_view ek) {
    return std::vector<fs::path>{k.yol() / ("Tablo" + std::string(ek) + ".xlsx")};
  });
  ASSERT_TRUE(t.ok());
  const std::string gecici = t->gecici_yol(0).string();
  EXPECT_EQ(t->kullanici_metni(0, gecici + ": Aygıtta boş yer kalmadı (os error 28)"),
            (k.yol() / "Tablo.xlsx").string() + ": Aygıtta boş yer kalmadı (os error 28)");
  EXPECT_EQ(t->kullanici_metni(0, "başka bir metin"), "başka bir metin");
}
