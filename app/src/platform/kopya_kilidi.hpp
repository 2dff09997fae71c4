#pragma once
// The second line of the single-instance guard, for a desktop without a
// session bus: "orvanta.kilit" in the data folder, held with flock for the
// life of the process. A file of its own, apart from the stores' write locks.
#include <filesystem>

namespace orvanta::platform {

inline constexpr const char* kKopyaKilidiAdi = "orvanta.kilit";

enum class KopyaKilidi { alindi, baskasinda, alinamadi };

// Takes the lock in `veri_klasoru` and keeps it until kopya_kilidini_birak or
// the end of the process. `alinamadi`: the file could not be opened (the
// program starts all the same, as without this guard).
KopyaKilidi kopya_kilidi_al(const std::filesystem::path& veri_klasoru);

// Lets the lock go, for a new program started in this one's place.
void kopya_kilidini_birak();

// Creates the data folder 0700, and narrows it to 0700 when it exists with
// wider rights (the web view would otherwise have made it 0755). 0 or errno.
int ozel_veri_klasoru(const std::filesystem::path& veri_klasoru);

}  // namespace orvanta::platform
