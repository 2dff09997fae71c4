#pragma once
// Whether two files hold the same bytes, told without holding either in
// memory: which file a path names (device and inode, links followed) with
// its size and status-change time, and a digest of a regular file's bytes (BLAKE2b,
// 256 bits) read in pieces.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace motor {

struct DosyaIzi {
  std::uint64_t aygit = 0;
  std::uint64_t dugum = 0;
  std::uint64_t boyut = 0;
  // Last change of the file or its metadata, ns since 1970: unlike the
  // modification time a copy cannot set it back, so an unchanged value
  // means unchanged bytes.
  std::int64_t degisim_ns = 0;
  // Two paths of one file (a link, the same folder reached twice).
  bool ayni_dosya(const DosyaIzi& o) const { return aygit == o.aygit && dugum == o.dugum; }
  // Still the file that was read, with the bytes it had.
  bool ayni_durumda(const DosyaIzi& o) const {
    return ayni_dosya(o) && boyut == o.boyut && degisim_ns == o.degisim_ns;
  }
};

// Nothing when the path's metadata cannot be read.
std::optional<DosyaIzi> dosya_izi(const std::filesystem::path& yol);
// The trace of metadata already read (a folder's entries read relative to it).
DosyaIzi dosya_izi(const struct stat& st);

using DosyaOzeti = std::array<unsigned char, 32>;

// Nothing for what is no regular file, cannot be read to its end, or is
// larger than `en_cok` bytes (no reader takes such a file as a document).
std::optional<DosyaOzeti> dosya_ozeti(const std::filesystem::path& yol, std::uint64_t en_cok);

}  // namespace motor
