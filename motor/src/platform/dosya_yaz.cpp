#include "platform/dosya_yaz.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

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

int gecici_dosya_ac(const std::filesystem::path& klasor, GeciciDosya& cikti, unsigned kip) {
  static std::atomic<unsigned> sayac{0};
  for (int deneme = 0; deneme < 100; ++deneme) {
    std::filesystem::path yol =
        klasor / (".orvanta-" + std::to_string(::getpid()) + "-" + std::to_string(sayac++) + ".gecici");
    int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kip);
    if (fd >= 0) {
      cikti.fd = fd;
      cikti.yol = std::move(yol);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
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
  static std::atomic<unsigned> sayac{0};
  std::string gecici;
  int fd = -1;
  for (int deneme = 0; deneme < 100 && fd < 0; ++deneme) {
    gecici = yol + "." + std::to_string(::getpid()) + "-" + std::to_string(sayac++) + ".gecici";
    fd = ::open(gecici.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return hata(yol + ": " + sistem_hatasi_metni(errno));
  auto vazgec = [&](const std::string& metin) {
    ::close(fd);
    ::unlink(gecici.c_str());
    return hata(yol + ": " + metin);
  };
  if (auto d = tamamini_yaz(fd, veri); !d) return vazgec(d.hata());
  if (::fsync(fd) != 0) return vazgec(sistem_hatasi_metni(errno));
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(gecici.c_str());
    return hata(yol + ": " + sistem_hatasi_metni(e));
  }
  if (::rename(gecici.c_str(), yol.c_str()) != 0) {
    const int e = errno;
    ::unlink(gecici.c_str());
    return hata(yol + ": " + sistem_hatasi_metni(e));
  }
  // Make the rename itself durable.
  const size_t bolu = yol.rfind('/');
  const std::string klasor = bolu == std::string::npos ? "." : (bolu == 0 ? "/" : yol.substr(0, bolu));
  if (int d = ::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace motor
