#pragma once
// Whether two files hold the same bytes, told without holding either in
// memory: which file a path names (device and inode, links followed), and a
// digest of a regular file's bytes (BLAKE2b, 256 bits) read in pieces.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace motor {

struct DosyaKimligi {
  std::uint64_t aygit = 0;
  std::uint64_t dugum = 0;
  bool operator==(const DosyaKimligi&) const = default;
};

// Nothing when the path's metadata cannot be read.
std::optional<DosyaKimligi> dosya_kimligi(const std::filesystem::path& yol);

using DosyaOzeti = std::array<unsigned char, 32>;

// Nothing for what is no regular file, cannot be read to its end, or is
// larger than `en_cok` bytes (no reader takes such a file as a document).
std::optional<DosyaOzeti> dosya_ozeti(const std::filesystem::path& yol, std::uint64_t en_cok);

}  // namespace motor
