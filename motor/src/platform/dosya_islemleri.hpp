#pragma once
// Small operations on single files and names that the application's stores
// use, each with the system's Turkish text on failure: whether a name is
// there, a finished temporary file, removing and renaming.
#include <filesystem>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

// Whether something is at `yol`, links followed (a broken link is nothing).
bool yol_var_mi(const std::filesystem::path& yol);
// Whether `yol` is a folder, links followed.
bool klasor_var_mi(const std::filesystem::path& yol);
// Whether the name is taken by an entry of any kind, a broken link included.
bool ad_alinmis_mi(const std::filesystem::path& yol);

// `veri` in a new temporary file of this process in `klasor` (the name of
// gecici_ad), flushed and closed; its path, or the system's text. Nothing is
// left on failure.
Sonuc<std::filesystem::path> gecici_dosyaya_yaz(const std::filesystem::path& klasor, std::string_view veri,
                                                unsigned kip = 0644);

// Removes one file; the system's text on failure.
Durum dosya_sil(const std::filesystem::path& yol);
// Removes a folder only when it is empty; the system's text otherwise.
Durum bos_klasoru_sil(const std::filesystem::path& yol);
// Renames within one file system, replacing `yeni`; the system's text on failure.
Durum yeniden_adlandir(const std::filesystem::path& eski, const std::filesystem::path& yeni);

}  // namespace motor
