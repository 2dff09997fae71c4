/*
 * Copies a regular file through a temporary file in the target's folder, which takes the target's
 * name as the last step. The order matters: bytes, mode, times, flush, optional size check, close,
 * publish. Failures before publishing share one clean-up, and the result's flag separates trouble
 * on the target's side from trouble with the source.
 */
#include "platform/dosya_kopyala.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/cikti_yayini.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace {

KopyaSonucu kopya_hatasi(int e) { return {Kopya::hata, sistem_hatasi_metni(e)}; }
KopyaSonucu hedef_hatasi(int e) { return {Kopya::hata, sistem_hatasi_metni(e), true}; }

}  // namespace

KopyaSonucu ustune_yazmadan_kopyala(const std::filesystem::path& kaynak, const std::filesystem::path& hedef,
                                    bool boyut_denetle) {
  auto ac = duzenli_dosya_ac(kaynak);
  if (!ac) return {Kopya::hata, ac.hata()};
  const int k = ac->fd;
  const struct stat& st = ac->st;
  GeciciDosya g;
  if (int e = gecici_dosya_ac(hedef.parent_path(), g)) return hedef_hatasi(e);
  auto vazgec = [&](KopyaSonucu s) {
    if (g.fd >= 0) ::close(g.fd);
    ::unlink(g.yol.c_str());
    return s;
  };
  // One 256 KiB buffer per thread, kept between calls, so copying many files does not allocate it
  // anew for each.
  static thread_local std::string tampon(1 << 18, '\0');
  for (;;) {
    ssize_t r = ::read(k, tampon.data(), tampon.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return vazgec(kopya_hatasi(errno));
    if (r == 0) break;
    if (int e = hepsini_yaz(g.fd, std::string_view(tampon.data(), static_cast<std::size_t>(r))))
      return vazgec(hedef_hatasi(e));
  }
  // A source of mode 0755 gives 0755 & 0666 = 0644; fchmod, unlike open's mode, is not cut by the
  // umask.
  if (::fchmod(g.fd, st.st_mode & 0666) != 0) return vazgec(hedef_hatasi(errno));
  // The times are set after the last write, because a later write would move the modification time
  // again.
  const struct timespec zamanlar[2] = {st.st_atim, st.st_mtim};
  if (::futimens(g.fd, zamanlar) != 0) return vazgec(hedef_hatasi(errno));
  if (::fsync(g.fd) != 0) return vazgec(hedef_hatasi(errno));
  if (boyut_denetle) {
    struct stat ks, hs;
    // The source is looked up by path again, not through k, so a file put in its place meanwhile
    // is noticed if its size differs.
    if (::stat(kaynak.c_str(), &ks) != 0 || ::fstat(g.fd, &hs) != 0 || ks.st_size != hs.st_size)
      return vazgec({Kopya::dogrulanamadi, {}});
  }
  const int kapanis = ::close(g.fd);
  const int kapanis_hatasi = errno;
  // With fd at -1, vazgec still unlinks the name but does not close the same number twice.
  g.fd = -1;
  if (kapanis != 0) return vazgec(hedef_hatasi(kapanis_hatasi));
  bool dolu = false;
  Durum d = yeni_ad_olarak_yayinla(g.yol, hedef, &dolu);
  if (d) return {Kopya::kopyalandi, {}};
  ::unlink(g.yol.c_str());
  if (dolu) return {Kopya::zaten_var, {}};
  // The publish step names the target; the caller's lines name the source.
  std::string metin = d.hata();
  const std::string on = utf8_onar(hedef.native()) + ": ";
  if (metin.rfind(on, 0) == 0) metin.erase(0, on.size());
  return {Kopya::hata, std::move(metin), true};
}

}  // namespace motor
