#include "platform/dosya_yaz.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <cerrno>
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

std::filesystem::path gecici_ad(const std::filesystem::path& klasor) {
  static std::atomic<unsigned> sayac{0};
  return klasor / (".orvanta-" + std::to_string(::getpid()) + "-" + std::to_string(sayac++) + ".gecici");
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

namespace {

// The process id in a name of `gecici_ad`'s form, or 0. A ".XXXXXX" after
// it is the temporary libzip makes beside an archive it rewrites (the .xlsx
// sheets are put into a package of such a name): ours too.
pid_t gecici_sahibi(std::string_view ad) {
  constexpr std::string_view bas = ".orvanta-", son = ".gecici";
  if (!ad.ends_with(son) && ad.size() > 7 && ad[ad.size() - 7] == '.' &&
      std::all_of(ad.end() - 6, ad.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    ad.remove_suffix(7);
  if (ad.size() <= bas.size() + son.size() || ad.substr(0, bas.size()) != bas ||
      ad.substr(ad.size() - son.size()) != son)
    return 0;
  ad = ad.substr(bas.size(), ad.size() - bas.size() - son.size());
  const auto tire = ad.find('-');
  if (tire == std::string_view::npos || tire == 0 || tire + 1 == ad.size()) return 0;
  long long pid = 0;
  for (char c : ad.substr(0, tire)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : ad.substr(tire + 1))
    if (c < '0' || c > '9') return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

bool gecici_ad_mi(std::string_view ad) { return gecici_sahibi(ad) > 0; }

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
  const pid_t ben = ::getpid();
  while (const dirent* e = ::readdir(d)) {
    const pid_t sahip = gecici_sahibi(e->d_name);
    if (sahip <= 0 || sahip == ben) continue;
    // Only a process that is gone: a live one (of any user) may be writing it.
    if (::kill(sahip, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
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
