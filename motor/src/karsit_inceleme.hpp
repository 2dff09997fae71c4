#pragma once
// Counter-examination (karşıt inceleme): which suppliers the refund report
// must or should examine. This part holds the company's own settings, kept in
// `kit_ayarlari.json` in its data folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"

namespace motor {

// Entries are kept exactly as the user gave them: tax numbers compare as
// stored, so nothing here trims, de-duplicates or checks them.
struct KitAyarlari {
  std::vector<std::string> muaf_vkn;        // exempt suppliers; wins over zorunlu_vkn
  std::vector<std::string> zorunlu_vkn;     // always examined
  std::vector<std::string> ek_muaf_kelime;  // extra title words that make a supplier exempt
};

inline constexpr const char* kKitAyarlariDosyasi = "kit_ayarlari.json";

// The strings of the array under `anahtar`, in order; other elements are
// skipped. Anything but an object holding an array there gives an empty list.
std::vector<std::string> json_metin_listesi(const nlohmann::json& deger, std::string_view anahtar);

// The file text: {"ek_muaf_kelime", "muaf_vkn", "zorunlu_vkn"} pretty-printed.
std::string kit_ayarlari_metni(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                               const std::vector<std::string>& ek_muaf_kelime);

// Replaces the file whole through the atomic write, so a crash never leaves
// half a settings file. The company's folder is not created: settings of a
// company that is gone must not bring its folder back.
Durum kit_ayarlarini_yaz(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                         const std::vector<std::string>& ek_muaf_kelime, const std::filesystem::path& yol);

// Never fails: a missing, unreadable or damaged file gives three empty lists.
KitAyarlari kit_ayarlari_yukle(const std::filesystem::path& yol);

}  // namespace motor
