#include "platform/dosya_yaz.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace {

Durum tamamini_yaz(int fd, std::string_view b) {
  if (int e = hepsini_yaz(fd, b)) return hata(sistem_hatasi_metni(e));
  return {};
}

}  // namespace

int hepsini_yaz(int fd, std::string_view b) {
  while (!b.empty()) {
    const ssize_t n = ::write(fd, b.data(), b.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    b.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

// When process `pid` started, in clock ticks since boot: the 22nd field of
// /proc/PID/stat, counted after the ")" that ends the command name (which
// may hold spaces and parentheses itself). 0 when it cannot be read.
unsigned long long baslangic_zamani(pid_t pid) {
  char yol[48];
  std::snprintf(yol, sizeof yol, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(yol, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char b[1024];
  ssize_t n;
  do {
    n = ::read(fd, b, sizeof b - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return 0;
  const std::string_view v(b, static_cast<std::size_t>(n));
  std::size_t i = v.rfind(')');
  if (i == std::string_view::npos) return 0;
  ++i;
  // Fields 3 to 21 come before it.
  for (int alan = 3; alan <= 22; ++alan) {
    while (i < v.size() && v[i] == ' ') ++i;
    const std::size_t bas = i;
    while (i < v.size() && v[i] != ' ') ++i;
    if (alan == 22) {
      unsigned long long t = 0;
      auto [p, h] = std::from_chars(v.data() + bas, v.data() + i, t);
      return h == std::errc() && p == v.data() + i ? t : 0;
    }
  }
  return 0;
}

// This process's own start time; read again after a fork.
unsigned long long kendi_baslangicim() {
  static std::atomic<pid_t> kimin{0};
  static std::atomic<unsigned long long> zaman{0};
  const pid_t ben = ::getpid();
  if (kimin.load() != ben) {
    zaman.store(baslangic_zamani(ben));
    kimin.store(ben);
  }
  return zaman.load();
}

struct Sahip {
  pid_t pid = 0;
  unsigned long long baslangic = 0;  // 0: a name of earlier versions, the pid alone
};

bool rakamlar_mi(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer of a name of `gecici_ad`'s form with the suffix `son`, or a pid
// of 0. A ".XXXXXX" after ".gecici" is the temporary libzip makes beside an
// archive it rewrites (the .xlsx sheets are put into a package of such a
// name): ours too.
Sahip gecici_sahibi(std::string_view ad, std::string_view son = ".gecici") {
  constexpr std::string_view bas = ".orvanta-";
  if (son == ".gecici" && !ad.ends_with(son) && ad.size() > 7 && ad[ad.size() - 7] == '.' &&
      std::all_of(ad.end() - 6, ad.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    ad.remove_suffix(7);
  if (ad.size() <= bas.size() + son.size() || !ad.starts_with(bas) || !ad.ends_with(son)) return {};
  ad = ad.substr(bas.size(), ad.size() - bas.size() - son.size());
  std::string_view alanlar[3];
  std::size_t adet = 0;
  for (;;) {
    const auto tire = ad.find('-');
    if (adet == 3) return {};
    alanlar[adet++] = ad.substr(0, tire);
    if (tire == std::string_view::npos) break;
    ad.remove_prefix(tire + 1);
  }
  if (adet < 2) return {};
  for (std::size_t i = 0; i < adet; ++i)
    if (!rakamlar_mi(alanlar[i])) return {};
  Sahip s;
  if (alanlar[0].size() > 9) return {};
  std::from_chars(alanlar[0].data(), alanlar[0].data() + alanlar[0].size(), s.pid);
  if (adet == 3) {
    auto [p, h] = std::from_chars(alanlar[1].data(), alanlar[1].data() + alanlar[1].size(), s.baslangic);
    if (h != std::errc() || s.baslangic == 0) return {};
  }
  return s;
}

bool olu_mu(const Sahip& s) {
  if (s.pid <= 0) return false;
  if (s.pid == ::getpid()) return s.baslangic != 0 && s.baslangic != kendi_baslangicim();
  // A live process of any user may be writing it.
  if (::kill(s.pid, 0) != 0 && errno == ESRCH) return true;
  if (s.baslangic == 0) return false;
  const unsigned long long simdiki = baslangic_zamani(s.pid);
  return simdiki != 0 && simdiki != s.baslangic;
}

}  // namespace

std::filesystem::path gecici_ad(const std::filesystem::path& klasor, std::string_view son) {
  static std::atomic<unsigned> sayac{0};
  std::string ad = ".orvanta-" + std::to_string(::getpid()) + "-";
  if (const unsigned long long b = kendi_baslangicim()) ad += std::to_string(b) + "-";
  ad += std::to_string(sayac++);
  ad += son;
  return klasor / ad;
}

int gecici_dosya_ac(const std::filesystem::path& klasor, GeciciDosya& cikti, unsigned kip) {
  olu_gecicileri_bir_kez_sil(klasor);
  for (int deneme = 0; deneme < 100; ++deneme) {
    std::filesystem::path yol = gecici_ad(klasor);
    int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kip);
    if (fd >= 0) {
      cikti.fd = fd;
      cikti.yol = std::move(yol);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

bool gecici_ad_mi(std::string_view ad) { return gecici_sahibi(ad).pid > 0 || gecici_sahibi(ad, ".yayin").pid > 0; }

bool olu_surecin_adi_mi(std::string_view ad, std::string_view son) { return olu_mu(gecici_sahibi(ad, son)); }

void olu_gecicileri_bir_kez_sil(const std::filesystem::path& klasor) {
  // Once per folder and process: an intake of thousands of files into one
  // folder must not read that folder once per file. A writer killed later
  // is a case for the next run. The set stays small (the folders one run
  // writes into); past its bound it starts over, which costs only a scan.
  static std::mutex kilit;
  static std::set<std::string> taranan;
  {
    std::lock_guard k(kilit);
    if (taranan.size() > 4096) taranan.clear();
    if (!taranan.insert(klasor.lexically_normal().string()).second) return;
  }
  eski_gecicileri_sil(klasor);
}

void eski_gecicileri_sil(const std::filesystem::path& klasor) {
  DIR* d = ::opendir(klasor.empty() ? "." : klasor.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d))
    if (olu_mu(gecici_sahibi(e->d_name))) ::unlinkat(::dirfd(d), e->d_name, 0);
  ::closedir(d);
}

Durum ust_klasoru_olustur(const std::filesystem::path& yol) {
  const std::filesystem::path ust = yol.parent_path();
  if (ust.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(ust, ec);
  if (ec) return hata(sistem_hatasi_metni(ec));
  return {};
}

Durum dosyayi_degistir(const std::filesystem::path& hedef, std::string_view veri) {
  const std::string yol = hedef.string();
  const std::filesystem::path klasor = hedef.parent_path().empty() ? std::filesystem::path(".") : hedef.parent_path();
  GeciciDosya g;
  if (int e = gecici_dosya_ac(klasor, g, 0666)) return hata(yol + ": " + sistem_hatasi_metni(e));
  auto vazgec = [&](const std::string& metin) {
    if (g.fd >= 0) ::close(g.fd);
    ::unlink(g.yol.c_str());
    return hata(yol + ": " + metin);
  };
  if (auto d = tamamini_yaz(g.fd, veri); !d) return vazgec(d.hata());
  if (::fsync(g.fd) != 0) return vazgec(sistem_hatasi_metni(errno));
  const int fd = std::exchange(g.fd, -1);
  if (::close(fd) != 0) return vazgec(sistem_hatasi_metni(errno));
  if (::rename(g.yol.c_str(), yol.c_str()) != 0) return vazgec(sistem_hatasi_metni(errno));
  // Make the rename itself durable.
  if (int d = ::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace motor
