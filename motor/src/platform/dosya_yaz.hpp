#pragma once
// Whole-file writes for the engine's output files (lists, petition, reports):
// the bytes go to a temporary file beside the target, are flushed and renamed
// into place, so a reader never sees half a file and a failed write leaves the
// previous file as it was.
#include <filesystem>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

// Creates the parent folder of `yol` with its missing parents; a path without
// a parent is fine. On failure the system's error text.
Durum ust_klasoru_olustur(const std::filesystem::path& yol);

// Replaces the file at `yol` with `veri`. On failure "{yol}: {system error}".
Durum dosyayi_degistir(const std::filesystem::path& yol, std::string_view veri);

// A new file of this process in `klasor`, named ".orvanta-{pid}-{n}.gecici",
// created exclusively with `kip`, open for writing. Gives 0 or the errno.
struct GeciciDosya {
  int fd = -1;
  std::filesystem::path yol;
};
int gecici_dosya_ac(const std::filesystem::path& klasor, GeciciDosya& cikti, unsigned kip = 0600);

// Writes all of `veri` to `fd`, retrying interrupted writes; 0 or the errno.
int hepsini_yaz(int fd, std::string_view veri);

}  // namespace motor
