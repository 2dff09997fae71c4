#pragma once
// ToUnicode CMaps: the table a font carries from its codes to the text they
// stand for, read leniently as the files in the wild write it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace motor {

// Code -> text, in insertion order; re-inserting a code replaces the text in place.
class KodHaritasi {
 public:
  void ekle(uint32_t kod, std::string metin);
  const std::string* bul(uint32_t kod) const;
  size_t size() const { return girdiler_.size(); }
  bool empty() const { return girdiler_.empty(); }
  const std::vector<std::pair<uint32_t, std::string>>& girdiler() const { return girdiler_; }

 private:
  std::vector<std::pair<uint32_t, std::string>> girdiler_;
  std::unordered_map<uint32_t, size_t> yer_;
};

// Ranges are walked code by code; a crafted CMap could ask for four billion
// codes per line. Longer ranges are ignored, and so is every range once a
// CMap has walked this many codes in all.
inline constexpr uint64_t kAzamiAralikKodu = 65536;
inline constexpr uint64_t kAzamiToplamAralikKodu = 1u << 18;
// A ToUnicode stream is read up to this size.
inline constexpr size_t kAzamiCmapBoyutu = size_t{8} << 20;

// The CMap reader's own lenient helpers, apart from the strict text decoders
// of platform/kod_cozme.
namespace cmap {
std::string bayt_degistir(std::string_view metin, std::string_view aranan, std::string_view yerine);
// Pairs as big-endian units, an odd last byte dropped, unpaired surrogates
// become U+FFFD; never fails. Result in UTF-8.
std::string utf16be_coz(std::string_view baytlar);
std::optional<uint32_t> onaltilik_kod(std::string_view simge);
}  // namespace cmap

// The CMap's text laid out for the line-by-line reader: its operators and
// brackets on lines of their own, hexadecimal strings without their blanks.
std::string cmap_hazirla(std::string_view cmap);
// Adds every mapping to `to_unicode` and every mapped code, in CMap order,
// to `kodlar`.
void cmap_ayristir(std::string_view cmap, KodHaritasi& to_unicode, std::vector<uint32_t>& kodlar);

}  // namespace motor
