#include "platform/buyuk_sayfa.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace motor {
namespace {

constexpr const char* kIstek = "glibc.malloc.hugetlb=1";
// Carries the caller's own GLIBC_TUNABLES across the restart ("-" for none).
constexpr const char* kOnceki = "ORVANTA_ONCEKI_TUNABLES";

bool bellek_denetleyicisi_var() {
  if (ic::denetleyicili_derleme()) return true;
  // Valgrind preloads its own core; a restart would leave it behind.
  const char* on = std::getenv("LD_PRELOAD");
  return on && std::strstr(on, "vgpreload");
}

// "always" needs no wish and "never" grants none.
bool cekirdek_istege_bagli() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string satir;
  return std::getline(f, satir) && satir.find("[madvise]") != std::string::npos;
}

}  // namespace

bool ic::denetleyicili_derleme() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  return true;
#endif
#endif
  return false;
}

void buyuk_sayfalarla_baslat(char** argv) {
  if (const char* onceki = std::getenv(kOnceki)) {
    if (std::strcmp(onceki, "-") == 0)
      ::unsetenv("GLIBC_TUNABLES");
    else
      ::setenv("GLIBC_TUNABLES", onceki, 1);
    ::unsetenv(kOnceki);
    return;
  }
  if (const char* k = std::getenv("ORVANTA_BUYUK_SAYFA"); k && std::strcmp(k, "0") == 0) return;
  const char* ayarlar = std::getenv("GLIBC_TUNABLES");
  if (ayarlar && std::strstr(ayarlar, "glibc.malloc.hugetlb")) return;
  if (bellek_denetleyicisi_var() || !cekirdek_istege_bagli()) return;
  char yol[4096];
  const ssize_t n = ::readlink("/proc/self/exe", yol, sizeof yol - 1);
  if (n <= 0) return;
  yol[n] = '\0';
  const std::string eski = ayarlar ? ayarlar : "";
  const std::string yeni = eski.empty() ? kIstek : eski + ":" + kIstek;
  ::setenv(kOnceki, eski.empty() ? "-" : eski.c_str(), 1);
  ::setenv("GLIBC_TUNABLES", yeni.c_str(), 1);
  ::execv(yol, argv);
  // Could not start again: go on as we are, with the environment as it was.
  ::unsetenv(kOnceki);
  if (eski.empty())
    ::unsetenv("GLIBC_TUNABLES");
  else
    ::setenv("GLIBC_TUNABLES", eski.c_str(), 1);
}

}  // namespace motor
