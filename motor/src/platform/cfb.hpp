#pragma once
// Compound files (the container of .xls): writing a file that holds one
// stream, and reading a named stream out of any version 3 or 4 file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor::cfb {

inline constexpr int32_t kBos = -1;          // free sector
inline constexpr int32_t kZincirSonu = -2;   // end of a chain
inline constexpr int32_t kFatSektoru = -3;
inline constexpr int32_t kDifatSektoru = -4;

inline constexpr uint8_t kGirdiBos = 0;
inline constexpr uint8_t kGirdiAkis = 2;
inline constexpr uint8_t kGirdiKok = 5;

// One 128-byte directory entry; the name is UTF-8 and at most 31 UTF-16
// units (longer names are cut there). An empty name makes an empty entry.
std::string dizin_girdisi(std::string_view ad, uint8_t tur, int32_t cocuk,
                          int32_t baslangic, uint32_t boyut);

// How many FAT and DIFAT sectors a file with `akis_sektoru` stream sectors and
// one directory sector needs.
struct Boyutlar {
  uint32_t akis_sektoru = 0;  // b
  uint32_t difat_sektoru = 0; // M
  uint32_t fat_sektoru = 0;   // S
};
Boyutlar boyutlandir(uint32_t akis_sektoru);

// The whole file: header, the stream padded with 1 to 4096 zero bytes to a
// multiple of 4096 (so it never lives in a mini stream), the DIFAT and FAT
// sectors and one directory sector with the root and the stream.
// `akis` is taken over to avoid a copy of a large stream.
std::string tek_akisli_dosya(std::string_view ad, std::string akis);

// ---- Reading ----

// The bytes of the stream `ad` (compared without regard to ASCII case) of a
// compound file held in memory. Turkish messages on damage.
Sonuc<std::string> akis_oku(std::string_view dosya, std::string_view ad);
// The names of the streams directly under the root.
Sonuc<std::vector<std::string>> akis_adlari(std::string_view dosya);

}  // namespace motor::cfb
