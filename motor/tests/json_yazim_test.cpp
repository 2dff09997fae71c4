// The atomic store write against what real use does to it: writers killed
// at random points, two processes saving one store, a file system that
// fills up, and target names near the file system's limit.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "cikti_yardimci.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace fs = std::filesystem;
using motor::json_yaz_atomik;
using nlohmann::json;

namespace {

// The loops below test the order of the steps, not the disk: in memory
// (/dev/shm) when there is one, every flush is cheap and the loops finish in
// a few seconds on a loaded machine.
fs::path kok_klasor() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

using cikti::GeciciKlasor;

using cikti::geciciler;

std::string kayit(int surec, int sira, size_t dolgu) {
  return motor::json_guzel_yaz(json{{"surec", surec}, {"sira", sira}, {"dolgu", std::string(dolgu, 'x')}});
}

// Memory shared with forked children: plain counters and one failure text.
struct Ortak {
  std::atomic<int> kayit[2];
  std::atomic<int> son_onaylanan[2];
  std::atomic<int> hata_sayisi;
  std::atomic<int> geri_donus;  // an older save of a process came back after a newer one
  char ilk_hata[512];
};

Ortak* ortak_bellek() {
  void* p = ::mmap(nullptr, sizeof(Ortak), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  return new (p) Ortak{};
}

void hata_kaydet(Ortak* o, const std::string& m) {
  if (o->hata_sayisi.fetch_add(1) == 0) std::snprintf(o->ilk_hata, sizeof o->ilk_hata, "%s", m.c_str());
}

// Waits for a child with a bound that only guards against a hang.
int cocugu_bekle(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return st;
}

}  // namespace

TEST(JsonYazim, OldurulenYaziciHedefiVeYedegiBozmaz) {
  GeciciKlasor k(kok_klasor());
  const fs::path hedef = k.yol() / "firma.json";
  const fs::path yedek = k.yol() / "firma.bak";
  ASSERT_TRUE(json_yaz_atomik(hedef, kayit(0, 0, 10)).ok());
  ASSERT_TRUE(json_yaz_atomik(hedef, kayit(0, 1, 10)).ok());
  Ortak* o = ortak_bellek();
  ASSERT_NE(o, nullptr);

  // Large enough that a kill often lands inside a write or the backup step.
  const std::string icerikler[] = {kayit(0, 2, 16 * 1024), kayit(0, 3, 16 * 1024 + 977), kayit(0, 4, 20 * 1024)};
  std::mt19937 rastgele(12345);
  constexpr int kOldurme = 100;
  int bozuk = 0;
  for (int n = 0; n < kOldurme; ++n) {
    const int once = o->kayit[0].load();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) {
        if (!json_yaz_atomik(hedef, icerikler[i % 3]).ok()) ::_exit(3);
        o->kayit[0].fetch_add(1);
      }
    }
    // Once the child is past its first save it is somewhere in its loop;
    // the kill then falls at a random point of a later save.
    while (o->kayit[0].load() == once) {
      int st = 0;
      if (::waitpid(pid, &st, WNOHANG) == pid) FAIL() << "the writer ended by itself: " << st;
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rastgele() % 2000));
    ::kill(pid, SIGKILL);
    cocugu_bekle(pid);
    if (!motor::json_dosyasi_oku(hedef) || !motor::json_dosyasi_oku(yedek)) ++bozuk;
  }
  EXPECT_EQ(bozuk, 0) << "of " << kOldurme << " kills";

  // The next save removes what the killed writers left. On a busy machine a
  // killed writer's process id may already belong to a new process, whose
  // file is rightly kept: only files of ids that are gone count.
  ASSERT_TRUE(json_yaz_atomik(hedef, kayit(0, -1, 10)).ok());
  std::vector<std::string> kalan = geciciler(k.yol());
  std::erase_if(kalan, [](const std::string& ad) {
    const pid_t sahip = static_cast<pid_t>(std::atoll(ad.c_str() + std::strlen(".orvanta-")));
    return sahip > 0 && ::kill(sahip, 0) == 0;
  });
  EXPECT_EQ(kalan, std::vector<std::string>{});
  EXPECT_EQ((*motor::json_dosyasi_oku(hedef))["sira"], -1);
  ::munmap(o, sizeof(Ortak));
}

TEST(JsonYazim, IkiSurecAyniFirmayiKaydeder) {
  GeciciKlasor k(kok_klasor());
  const fs::path hedef = k.yol() / "firma.json";
  Ortak* o = ortak_bellek();
  ASSERT_NE(o, nullptr);
  constexpr int kKayit = 200;
  pid_t cocuklar[2];
  for (int p = 0; p < 2; ++p) {
    cocuklar[p] = ::fork();
    ASSERT_GE(cocuklar[p], 0);
    if (cocuklar[p] != 0) continue;
    for (int i = 1; i <= kKayit; ++i) {
      // The second process saves its last one only after the first is done,
      // so "the save acknowledged last" is one save, not a race of two.
      if (p == 1 && i == kKayit)
        while (o->son_onaylanan[0].load() != kKayit) std::this_thread::yield();
      auto d = json_yaz_atomik(hedef, kayit(p, i, 4000 + 37 * i));
      if (!d) {
        hata_kaydet(o, d.hata());
        continue;
      }
      o->son_onaylanan[p].store(i);
      auto j = motor::json_dosyasi_oku(hedef);
      if (!j) {
        hata_kaydet(o, "kaydedilen dosya okunamadı");
        continue;
      }
      // The other process may have saved since; this one's older saves never come back.
      if ((*j)["surec"] == p && (*j)["sira"].get<int>() < i) o->geri_donus.fetch_add(1);
    }
    ::_exit(0);
  }
  for (pid_t c : cocuklar) {
    const int st = cocugu_bekle(c);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  EXPECT_EQ(o->hata_sayisi.load(), 0) << o->ilk_hata;
  EXPECT_EQ(std::strstr(o->ilk_hata, "(os error 2)"), nullptr);
  EXPECT_EQ(std::strstr(o->ilk_hata, "(os error 17)"), nullptr);
  EXPECT_EQ(o->geri_donus.load(), 0);
  EXPECT_EQ(o->son_onaylanan[0].load(), kKayit);
  EXPECT_EQ(o->son_onaylanan[1].load(), kKayit);
  EXPECT_EQ(cikti::dosya_oku(hedef), kayit(1, kKayit, 4000 + 37 * kKayit));
  EXPECT_TRUE(motor::json_dosyasi_oku(k.yol() / "firma.bak"));
  EXPECT_EQ(geciciler(k.yol()), std::vector<std::string>{});
  ::munmap(o, sizeof(Ortak));
}

namespace {

// A save on a small file system that fills up, at `kok`.
void dolan_diskte_kaydet(const fs::path& kok) {
  const fs::path hedef = kok / "firma.json";
  const std::string v1 = kayit(0, 1, 20000), v2 = kayit(0, 2, 20000), v3 = kayit(0, 3, 20000);
  ASSERT_TRUE(json_yaz_atomik(hedef, v1).ok());
  ASSERT_TRUE(json_yaz_atomik(hedef, v2).ok());

  // Fill the file system to the last block.
  const fs::path dolgu = kok / "dolgu";
  {
    std::ofstream f(dolgu, std::ios::binary);
    const std::string blok(4096, 'd');
    while (f.write(blok.data(), blok.size())) f.flush();
  }
  auto d = json_yaz_atomik(hedef, v3);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), hedef.string() + ": " + motor::sistem_hatasi_metni(ENOSPC));
  EXPECT_EQ(cikti::dosya_oku(hedef), v2);
  EXPECT_EQ(cikti::dosya_oku(kok / "firma.bak"), v1);
  EXPECT_EQ(geciciler(kok), std::vector<std::string>{});

  // Room for the new file but not for a second copy of the old one: the save
  // succeeds and the backup is the previous target, whole.
  const auto boyut = fs::file_size(dolgu);
  fs::resize_file(dolgu, boyut - 6 * 4096);
  ASSERT_TRUE(json_yaz_atomik(hedef, v3).ok());
  EXPECT_EQ(cikti::dosya_oku(hedef), v3);
  EXPECT_EQ(cikti::dosya_oku(kok / "firma.bak"), v2);
  EXPECT_EQ(geciciler(kok), std::vector<std::string>{});
}

bool yaz_dosyaya(const char* yol, const std::string& metin) {
  std::ofstream f(yol);
  return static_cast<bool>(f << metin << std::flush);
}

// Makes this process root of a user and mount namespace of its own, where an
// ordinary user may mount a tmpfs. Only a single-threaded process may.
bool kendi_ad_alanina_gec() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return yaz_dosyaya("/proc/self/setgroups", "deny") &&
         yaz_dosyaya("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         yaz_dosyaya("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

// As root the small file system is mounted here; otherwise a child mounts it
// in a namespace of its own, so the test runs without root too. The child's
// failures are printed as they happen; its exit status carries them here.
TEST(JsonYazim, DolanDiskteYedekSaglamKalir) {
  GeciciKlasor k;
  const fs::path kok = k.yol() / "kucuk";
  fs::create_directory(kok);
  if (::geteuid() == 0) {
    if (::mount("tmpfs", kok.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "tmpfs bağlanamadı: " << std::strerror(errno);
    struct Ayir {
      fs::path yol;
      ~Ayir() { ::umount2(yol.c_str(), MNT_DETACH); }
    } ayir{kok};
    dolan_diskte_kaydet(kok);
    return;
  }
  constexpr int kBaglanamadi = 77;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!kendi_ad_alanina_gec() || ::mount("tmpfs", kok.c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(kBaglanamadi);
    dolan_diskte_kaydet(kok);
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  const int st = cocugu_bekle(pid);
  if (WIFEXITED(st) && WEXITSTATUS(st) == kBaglanamadi)
    GTEST_SKIP() << "küçük bir tmpfs bağlanamadı (root değil, kullanıcı ad alanı da yok)";
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "alt süreç: " << st;
}

TEST(JsonYazim, AdiSinirdakiHedefKaydedilir) {
  GeciciKlasor k;
  const std::string ad = std::string(245, 'a') + ".json";  // 250 bytes; 255 is the limit
  const fs::path hedef = k.yol() / ad;
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"n\": 1}").ok());
  auto d = json_yaz_atomik(hedef, "{\"n\": 2}");
  ASSERT_TRUE(d.ok()) << d.hata();
  EXPECT_EQ(cikti::dosya_oku(hedef), "{\"n\": 2}");
  EXPECT_EQ(cikti::dosya_oku(k.yol() / (std::string(245, 'a') + ".bak")), "{\"n\": 1}");
  EXPECT_EQ(geciciler(k.yol()), std::vector<std::string>{});

  // The engine's other whole-file writer takes the same short names.
  const fs::path cikti = k.yol() / (std::string(250, 'b') + ".txt");
  ASSERT_TRUE(motor::dosyayi_degistir(cikti, "x").ok());
  EXPECT_EQ(cikti::dosya_oku(cikti), "x");
}

namespace {

// The id of a process that is surely gone: a child that has been reaped.
pid_t olmus_surec() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  if (p > 0) cocugu_bekle(p);
  return p;
}

}  // namespace

TEST(JsonYazim, OlmusSureclerinGecicileriSilinir) {
  GeciciKlasor k;
  const pid_t olu = olmus_surec();
  ASSERT_GT(olu, 0);
  const std::string olunun = ".orvanta-" + std::to_string(olu) + "-4.gecici";
  const std::string benim = ".orvanta-" + std::to_string(::getpid()) + "-999999.gecici";
  const std::string kimsenin = "rapor.gecici";  // not of our form: the user's, say
  for (const std::string& a : {olunun, benim, kimsenin, std::string("ayarlar.gecici")})
    std::ofstream(k.yol() / a) << "yarim";
  ASSERT_TRUE(json_yaz_atomik(k.yol() / "ayarlar.json", "{}").ok());
  // Our own may be another thread's write in progress; the fixed name of
  // earlier versions is this target's own leftover.
  EXPECT_EQ(geciciler(k.yol()), (std::vector<std::string>{benim, kimsenin}));
  EXPECT_TRUE(fs::exists(k.yol() / "ayarlar.json.kilit"));
}

// The temporary libzip makes beside a package it rewrites carries the
// package's temporary name and six characters more.
TEST(JsonYazim, OlmusSureclerinZipGecicileriDeSilinir) {
  GeciciKlasor k;
  const pid_t olu = olmus_surec();
  ASSERT_GT(olu, 0);
  const std::string olunun = ".orvanta-" + std::to_string(olu) + "-7.gecici.aB3xZ9";
  const std::string benim = ".orvanta-" + std::to_string(::getpid()) + "-999998.gecici.Qw12Er";
  const std::string baska = ".orvanta-" + std::to_string(olu) + "-7.gecici.yedek";  // not libzip's form
  for (const std::string& a : {olunun, benim, baska}) std::ofstream(k.yol() / a) << "yarim";
  EXPECT_TRUE(motor::gecici_ad_mi(olunun));
  EXPECT_FALSE(motor::gecici_ad_mi(baska));
  motor::eski_gecicileri_sil(k.yol());
  EXPECT_FALSE(fs::exists(k.yol() / olunun));
  EXPECT_TRUE(fs::exists(k.yol() / benim));
  EXPECT_TRUE(fs::exists(k.yol() / baska));
}

namespace {

// The start time of `pid` as the kernel gives it (field 22 of its stat).
std::string baslangic_zamani(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream alanlar(s.substr(s.rfind(')') + 2));
  std::string a;
  for (int i = 3; i <= 22; ++i) alanlar >> a;
  return a;
}

}  // namespace

// A pid in a temporary's name may belong to a new process by now: the name
// carries its writer's start time too, and a live pid with another start
// time is a dead writer. Names of earlier versions (the pid alone) keep the
// old rule.
TEST(JsonYazim, YenidenKullanilanPidinGecicisiSilinir) {
  const std::string bir = baslangic_zamani(1), ben = baslangic_zamani(::getpid());
  ASSERT_FALSE(bir.empty());
  const std::string kendi_adim = motor::gecici_ad("/x").filename().string();
  EXPECT_EQ(kendi_adim.rfind(".orvanta-" + std::to_string(::getpid()) + "-" + ben + "-", 0), 0u) << kendi_adim;
  struct Ad {
    std::string ad;
    bool kalir;
  };
  const Ad kAdlar[] = {
      {".orvanta-1-" + bir + "-3.gecici", true},                                    // pid 1, its own start
      {".orvanta-1-99999999999-3.gecici", false},                                    // pid 1 reused
      {".orvanta-1-3.gecici", true},                                                 // earlier form, live pid
      {".orvanta-" + std::to_string(::getpid()) + "-" + ben + "-999999.gecici", true},  // this process
      {".orvanta-" + std::to_string(::getpid()) + "-12345-999999.gecici", false},    // an earlier owner of this pid
      {".orvanta-1-" + bir + "-3.gecici.aB3xZ9", true},                             // libzip's, of pid 1
      {".orvanta-1-99999999999-3.gecici.aB3xZ9", false},
      {".orvanta-1-2-3-4.gecici", true},                                            // not our form
  };
  GeciciKlasor k;
  for (const Ad& a : kAdlar) std::ofstream(k.yol() / a.ad) << "yarim";
  motor::eski_gecicileri_sil(k.yol());
  for (const Ad& a : kAdlar) EXPECT_EQ(fs::exists(k.yol() / a.ad), a.kalir) << a.ad;
  EXPECT_FALSE(motor::gecici_ad_mi(".orvanta-1-2-3-4.gecici"));
  EXPECT_TRUE(motor::gecici_ad_mi(".orvanta-1-" + bir + "-0.yayin"));
}
