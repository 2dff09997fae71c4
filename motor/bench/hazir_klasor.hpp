#pragma once
// Generated inputs are kept under the temporary folder for later runs, and
// two benchmark processes may start at once. Each makes the folder under a
// name of its own and renames it into place, so no run reads half a folder
// or removes another's; outputs go to a folder of the process's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tezgah {

// A file of the engine's sources ("bench/yevmiye_uret.py").
inline std::filesystem::path kaynak_yolu(const char* goreli) { return std::filesystem::path(ORVANTA_MOTOR_KAYNAK) / goreli; }

// Raised when a generator writes other data: the folders of an older build
// keep their own name, so a run never reads another build's data.
inline constexpr const char* kVeriSurumu = "2";

// `temel_ad` (with the data version) under the temporary folder, made by
// uret(folder) when it is missing.
template <class Uret>
std::filesystem::path hazir_klasor(const std::string& temel_ad, Uret uret) {
  namespace fs = std::filesystem;
  const std::string ad = temel_ad + "-v" + kVeriSurumu;
  const fs::path kok = fs::temp_directory_path() / ad;
  if (fs::exists(kok / "hazir")) return kok;
  const fs::path yapim = fs::temp_directory_path() / (ad + ".yapiliyor-" + std::to_string(::getpid()));
  fs::remove_all(yapim);
  fs::create_directories(yapim);
  uret(yapim);
  std::ofstream(yapim / "hazir") << "1";
  std::error_code h;
  // A folder without its mark is half of one an older build left; a marked
  // one came from another process meanwhile (a rename is all or nothing).
  if (fs::exists(kok) && !fs::exists(kok / "hazir")) fs::remove_all(kok, h);
  fs::rename(yapim, kok, h);
  if (h) fs::remove_all(yapim);
  return kok;
}

// A folder of this process's own below `kok`, empty.
inline std::filesystem::path surec_klasoru(const std::filesystem::path& kok, const std::string& ad) {
  const std::filesystem::path k = kok / (ad + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(k);
  return k;
}

}  // namespace tezgah
