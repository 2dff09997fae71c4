#pragma once
// The files under a path, depth-first in the order the system lists each
// folder, links followed, with what the listing saw of each (size, time).
// A walk never fails: an entry that cannot be read adds nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace motor {

struct AgactakiDosya {
  std::filesystem::path yol;
  std::uint64_t boyut = 0;
  std::int64_t zaman = 0;  // modification time, seconds since 1970; 0 before it
  // Which file it is and when it or its metadata last changed (ns since
  // 1970), for the readers that tell files apart without reading them.
  std::uint64_t aygit = 0;
  std::uint64_t dugum = 0;
  std::int64_t degisim_ns = 0;
};

// Appends the regular files at and under `yol`: a path that is a file itself
// is taken whatever `derinlik`; folders are opened while their depth is at
// most `en_derin`. A folder already on the way down from the start is not
// entered again, so links back up the tree end at once. Temporary files of
// our own writers (".orvanta-PID-N.gecici") are passed over. Stops adding
// once `liste` holds `sinir` files and gives the number found past that.
// With `baglantilar` false, a link below `yol` is neither file nor folder: a
// walk that must stay inside its folder (a company's receipts) is not led
// out of it.
std::size_t dosya_agacini_topla(const std::filesystem::path& yol, int derinlik, int en_derin, std::size_t sinir,
                                std::vector<AgactakiDosya>& liste, bool baglantilar = true);

}  // namespace motor
