#pragma once
// For the tests that replay what the fuzz targets once failed on: every file
// under <kok>/<target>/ goes through that target's entry point again and
// must pass cleanly (under the sanitizer build, without a report).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace motor_fuzz {

struct Hedef {
  const char* ad;
  int (*girdi)(const uint8_t*, size_t);
};

// Gives how many inputs were replayed.
inline size_t bulgulari_tekrarla(const std::filesystem::path& kok, std::initializer_list<Hedef> hedefler) {
  namespace fs = std::filesystem;
  size_t adet = 0;
  for (const fs::directory_entry& d : fs::directory_iterator(kok)) {
    if (!d.is_directory()) continue;
    const std::string ad = d.path().filename().string();
    const Hedef* hedef = nullptr;
    for (const Hedef& h : hedefler)
      if (ad == h.ad) hedef = &h;
    EXPECT_NE(hedef, nullptr) << "bilinmeyen hedef klasörü: " << ad;
    if (!hedef) continue;
    for (const fs::directory_entry& f : fs::directory_iterator(d.path())) {
      SCOPED_TRACE(f.path().string());
      std::ifstream in(f.path(), std::ios::binary);
      const std::string veri((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(hedef->girdi(reinterpret_cast<const uint8_t*>(veri.data()), veri.size()), 0);
      ++adet;
    }
  }
  return adet;
}

}  // namespace motor_fuzz
