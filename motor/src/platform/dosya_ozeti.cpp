/*
 * Turns file metadata into a comparable trace and hashes a regular file's content through a 64 KiB
 * buffer, so memory use does not grow with the file. Failures come back as an empty optional
 * without a reason.
 */
#include "platform/dosya_ozeti.hpp"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dosya_oku.hpp"

namespace motor {

DosyaIzi dosya_izi(const struct stat& st) {
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. A negative size is
  // stored as 0.
  return DosyaIzi{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0,
                  static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::optional<DosyaIzi> dosya_izi(const std::filesystem::path& yol) {
  struct stat st {};
  if (::stat(yol.c_str(), &st) != 0) return std::nullopt;
  return dosya_izi(st);
}

std::optional<DosyaOzeti> dosya_ozeti(const std::filesystem::path& yol, std::uint64_t en_cok) {
  // sodium_init only picks the fastest code for the processor; the digest
  // is the same without it.
  static const int hazir = sodium_init();
  (void)hazir;
  auto d = duzenli_dosya_ac(yol);
  // The size from fstat refuses a large file before any byte is read; the running count below
  // covers growth after that.
  if (!d || d->st.st_size < 0 || static_cast<std::uint64_t>(d->st.st_size) > en_cok) return std::nullopt;
  crypto_generichash_state durum;
  DosyaOzeti ozet{};
  // No key is used, so equal bytes give equal digests in different runs too.
  if (crypto_generichash_init(&durum, nullptr, 0, ozet.size()) != 0) return std::nullopt;
  std::vector<unsigned char> parca(64 << 10);
  std::uint64_t okunan = 0;
  for (;;) {
    const ssize_t n = ::read(d->fd, parca.data(), parca.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    okunan += static_cast<std::uint64_t>(n);
    // A file that grows while it is read is no longer the one measured.
    if (okunan > en_cok) return std::nullopt;
    crypto_generichash_update(&durum, parca.data(), static_cast<unsigned long long>(n));
  }
  crypto_generichash_final(&durum, ozet.data(), ozet.size());
  return ozet;
}

}  // namespace motor
