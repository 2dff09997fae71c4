#pragma once
// What the fuzz targets share: the readers that take a path get the input
// through a file of the process's own under /dev/shm (or TMPDIR), gone again
// when the input is done. libFuzzer ends with _Exit, so nothing left for an
// exit handler would ever be removed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace motor_fuzz {

inline const std::filesystem::path& is_klasoru() {
  static const std::filesystem::path yol = [] {
    std::filesystem::path kok = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return kok / ("orvanta_fuzz_" + std::to_string(::getpid()));
  }();
  return yol;
}

// Removes the work folder at the end of one input: the first line of every
// target that writes files.
struct GirdiTemizligi {
  GirdiTemizligi() = default;
  GirdiTemizligi(const GirdiTemizligi&) = delete;
  GirdiTemizligi& operator=(const GirdiTemizligi&) = delete;
  ~GirdiTemizligi() {
    std::error_code ec;
    std::filesystem::remove_all(is_klasoru(), ec);
  }
};

// Writes the bytes to `ad` (a relative path) under the work folder.
inline std::filesystem::path dosyaya_yaz(std::string_view veri, const std::string& ad) {
  std::filesystem::path yol = is_klasoru() / ad;
  std::filesystem::create_directories(yol.parent_path());
  FILE* f = std::fopen(yol.c_str(), "wb");
  if (!f) std::abort();
  if (!veri.empty() && std::fwrite(veri.data(), 1, veri.size(), f) != veri.size()) std::abort();
  std::fclose(f);
  return yol;
}

inline std::string_view metin(const uint8_t* veri, size_t boyut) {
  return {reinterpret_cast<const char*>(veri), boyut};
}

}  // namespace motor_fuzz
