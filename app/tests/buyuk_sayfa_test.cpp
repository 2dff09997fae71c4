// Starting again with huge pages: the new process carries the wish, its own
// environment is the caller's again, and it starts only once.
#include "platform/buyuk_sayfa.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Declared at global scope so that it names the C library's variable; inside the unnamed namespace
// it would be a different one.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Names the variable that hands the report file's path to the child. When it is unset, as in an
// ordinary run, CocukSureci skips itself.
constexpr const char* kRapor = "ORVANTA_BUYUK_SAYFA_SINAMASI";

// Splits text in which each item ends with a zero byte, as in /proc's environ and cmdline:
// "a\0b\0" gives "a" and "b". Anything after the last zero byte is dropped.
std::vector<std::string> sifirla_bol(const std::string& s) {
  std::vector<std::string> v;
  std::string::size_type bas = 0;
  for (auto son = s.find('\0'); son != std::string::npos; bas = son + 1, son = s.find('\0', bas))
    v.push_back(s.substr(bas, son - bas));
  return v;
}

std::string dosya(const fs::path& p) {
  // Reads to the end of the stream instead of asking for a size, since files under /proc report a
  // size of zero. A file that cannot be opened gives an empty string.
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A variable of the environment the process was started with.
std::string baslangic_degeri(const char* ad) {
  for (const auto& s : sifirla_bol(dosya("/proc/self/environ")))
    if (s.rfind(std::string(ad) + "=", 0) == 0) return s.substr(std::strlen(ad) + 1);
  return "<yok>";
}

// Reads the live environment, so unlike baslangic_degeri it sees variables changed or removed
// since the process started.
std::string simdiki(const char* ad) {
  const char* d = std::getenv(ad);
  return d ? d : "<yok>";
}

bool istege_bagli_cekirdek() {
  // The kernel puts brackets around the active mode, as in "always [madvise] never". Under
  // "always", memory could get huge pages without asking, and the "kucuk" cases would prove
  // nothing.
  return dosya("/sys/kernel/mm/transparent_hugepage/enabled").find("[madvise]") != std::string::npos;
}

// kB of anonymous memory backed by huge pages after 64 MB are written.
long buyuk_sayfali_kb() {
  std::vector<char> alan(64 << 20);
  std::memset(alan.data(), 1, alan.size());
  std::istringstream s(dosya("/proc/self/smaps_rollup"));
  std::string satir;
  long kb = 0;
  while (std::getline(s, satir))
    if (satir.rfind("AnonHugePages:", 0) == 0) kb = std::strtol(satir.c_str() + 14, nullptr, 10);
  // Reading through a volatile after the measurement keeps the buffer and its writes from being
  // optimised away.
  volatile char c = alan[alan.size() / 2];
  (void)c;
  return kb;
}

}  // namespace

// Run only as the child of the test below: it reports each start and what the
// process sees once the call returns.
TEST(BuyukSayfa, CocukSureci) {
  const char* rapor = std::getenv(kRapor);
  if (!rapor) GTEST_SKIP() << "yalnızca BuyukSayfa.BirKezYenidenBaslar'ın başlattığı süreçte çalışır";
  // The marker says a start is the restarted one (glibc may rewrite the
  // tunables' own text in place).
  std::ofstream(rapor, std::ios::app) << "basladi " << baslangic_degeri("ORVANTA_ONCEKI_TUNABLES") << "\n";
  // A test body has no argv, so it is rebuilt from the process's own command line. That keeps the
  // gtest filter, which brings the restarted program back to this test.
  std::vector<std::string> arg = sifirla_bol(dosya("/proc/self/cmdline"));
  std::vector<char*> argv;
  for (auto& a : arg) argv.push_back(a.data());
  argv.push_back(nullptr);
  // On a restart control does not come back here, so the report gains a second "basladi" line but
  // only one "dondu". The stream above is a temporary, already closed and flushed by this point.
  motor::buyuk_sayfalarla_baslat(argv.data());
  std::ofstream(rapor, std::ios::app) << "dondu " << simdiki("GLIBC_TUNABLES") << " "
                                      << simdiki("ORVANTA_ONCEKI_TUNABLES") << " "
                                      << (buyuk_sayfali_kb() > 0 ? "buyuk" : "kucuk") << "\n";
}

TEST(BuyukSayfa, BirKezYenidenBaslar) {
  if (motor::ic::denetleyicili_derleme()) GTEST_SKIP() << "bellek denetleyicisi altında yeniden başlatılmaz";
  if (!istege_bagli_cekirdek()) GTEST_SKIP() << "çekirdeğin büyük sayfaları 'madvise' kipinde değil";
  struct Durum {
    const char* ad;
    std::vector<std::string> ortam;  // added to the caller's, GLIBC_TUNABLES taken out first
    std::string beklenen;
  };
  // A restart shows as two "basladi" lines. The second prints the marker: "-" when the caller had
  // no tunables, otherwise their text. By "dondu" the caller's value is back and the marker is
  // gone. A hugetlb tunable already present, or ORVANTA_BUYUK_SAYFA=0, prevents the restart.
  const Durum durumlar[] = {
      {"ayarsız", {}, "basladi <yok>\nbasladi -\ndondu <yok> <yok> buyuk\n"},
      {"kendi ayarıyla",
       {"GLIBC_TUNABLES=glibc.malloc.arena_max=2"},
       "basladi <yok>\nbasladi glibc.malloc.arena_max=2\ndondu glibc.malloc.arena_max=2 <yok> buyuk\n"},
      {"istek zaten var",
       {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"},
       "basladi <yok>\ndondu glibc.malloc.hugetlb=0 <yok> kucuk\n"},
      {"kapalı", {"ORVANTA_BUYUK_SAYFA=0"}, "basladi <yok>\ndondu <yok> <yok> kucuk\n"},
  };
  // mkdtemp replaces the X characters in place, so this must be a writable array.
  char dizin_kalibi[] = "/tmp/buyuk_sayfa_XXXXXX";
  ASSERT_NE(::mkdtemp(dizin_kalibi), nullptr);
  const fs::path dizin = dizin_kalibi;
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  int sira = 0;
  for (const auto& d : durumlar) {
    const fs::path rapor = dizin / std::to_string(sira++);
    std::vector<std::string> ortam;
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      // Both variables are dropped so that settings from the developer's shell cannot change a
      // case.
      if (s.rfind("GLIBC_TUNABLES=", 0) == 0 || s.rfind("ORVANTA_BUYUK_SAYFA=", 0) == 0) continue;
      ortam.push_back(std::move(s));
    }
    ortam.push_back(std::string(kRapor) + "=" + rapor.string());
    for (const auto& o : d.ortam) ortam.push_back(o);
    std::vector<char*> envp;
    // Pointers are taken only once ortam is complete, since a later push_back could move the
    // strings they point to.
    for (auto& o : ortam) envp.push_back(o.data());
    envp.push_back(nullptr);
    std::string ad = exe.string(), suzgec = "--gtest_filter=BuyukSayfa.CocukSureci";
    char* argv[] = {ad.data(), suzgec.data(), nullptr};
    posix_spawn_file_actions_t eylem;
    posix_spawn_file_actions_init(&eylem);
    posix_spawn_file_actions_addopen(&eylem, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, ad.c_str(), &eylem, nullptr, argv, envp.data()), 0) << d.ad;
    posix_spawn_file_actions_destroy(&eylem);
    int durum = 0;
    ASSERT_EQ(::waitpid(pid, &durum, 0), pid);
    EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0) << d.ad;
    // A skipped gtest run also exits with 0, so the report's exact text is what proves the child
    // did its work.
    EXPECT_EQ(dosya(rapor), d.beklenen) << d.ad;
  }
  fs::remove_all(dizin);
}
