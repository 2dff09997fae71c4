/*
 * Wraps single stat, unlink, rmdir and rename calls as yes/no answers or a Durum with the system's
 * text, and writes a flushed temporary file that its caller then owns.
 */
#include "platform/dosya_islemleri.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dosya_yaz.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

bool yol_var_mi(const std::filesystem::path& yol) {
  struct stat st;
  // A stat that fails for some other reason, such as a parent folder that may not be searched,
  // also answers false.
  return ::stat(yol.c_str(), &st) == 0;
}

bool klasor_var_mi(const std::filesystem::path& yol) {
  struct stat st;
  return ::stat(yol.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ad_alinmis_mi(const std::filesystem::path& yol) {
  struct stat st;
  return ::lstat(yol.c_str(), &st) == 0;
}

Sonuc<std::filesystem::path> gecici_dosyaya_yaz(const std::filesystem::path& klasor, std::string_view veri,
                                                unsigned kip) {
  GeciciDosya g;
  if (int e = gecici_dosya_ac(klasor, g, kip)) return hata(sistem_hatasi_metni(e));
  int e = hepsini_yaz(g.fd, veri);
  // The first error is kept: after a failed write the fsync is skipped, and a failing close does
  // not replace e, yet close still runs so the descriptor is released.
  if (!e && ::fsync(g.fd) != 0) e = errno;
  if (::close(g.fd) != 0 && !e) e = errno;
  if (e) {
    ::unlink(g.yol.c_str());
    return hata(sistem_hatasi_metni(e));
  }
  return g.yol;
}

Durum dosya_sil(const std::filesystem::path& yol) {
  if (::unlink(yol.c_str()) != 0) return hata(son_sistem_hatasi_metni());
  return {};
}

Durum bos_klasoru_sil(const std::filesystem::path& yol) {
  if (::rmdir(yol.c_str()) != 0) return hata(son_sistem_hatasi_metni());
  return {};
}

Durum yeniden_adlandir(const std::filesystem::path& eski, const std::filesystem::path& yeni) {
  if (std::rename(eski.c_str(), yeni.c_str()) != 0) return hata(son_sistem_hatasi_metni());
  return {};
}

}  // namespace motor
