/*
 * Keeps one process-wide descriptor whose flock marks the running copy, and prepares the private
 * folder that holds the lock file.
 */
#include "platform/kopya_kilidi.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/json_dosya.hpp"

namespace orvanta::platform {

namespace {
std::atomic<int> kilit_fd{-1};
}  // namespace

KopyaKilidi kopya_kilidi_al(const std::filesystem::path& veri_klasoru) {
  if (kilit_fd.load() >= 0) return KopyaKilidi::alindi;
  const auto yol = veri_klasoru / kKopyaKilidiAdi;
  // A descriptor inherited across exec would keep the flock held after this process closes its
  // own, hence O_CLOEXEC.
  int fd = ::open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return KopyaKilidi::alinamadi;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? KopyaKilidi::baskasinda : KopyaKilidi::alinamadi;
  }
  kilit_fd.store(fd);
  return KopyaKilidi::alindi;
}

void kopya_kilidini_birak() {
  // The exchange makes a repeated call harmless.
  int fd = kilit_fd.exchange(-1);
  if (fd >= 0) ::close(fd);
}

int ozel_veri_klasoru(const std::filesystem::path& veri_klasoru) {
  if (int e = motor::ozel_klasor_olustur(veri_klasoru)) return e;
  struct stat st;
  if (::lstat(veri_klasoru.c_str(), &st) != 0) return errno;
  // Mode 0755 masked with 077 leaves 055, so it is narrowed; a symlink is left alone.
  if (S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0 && ::chmod(veri_klasoru.c_str(), 0700) != 0) return errno;
  return 0;
}

}  // namespace orvanta::platform
