#pragma once
// The invoice's parties: their tax numbers and names, and whether the file
// belongs in the folder it was read from. For the reader's own modules
// (ubl_*) only.
#include <optional>
#include <string>
#include <vector>

#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {

// The first VKN or TCKN of the parties, as written.
std::string taraf_vkn(const std::vector<Dugum>& taraflar);

// Party name; with `yedekli` the person's name when the party has none.
std::string taraf_unvani(const std::vector<Dugum>& taraflar, bool yedekli);

// Whether the file belongs in the folder it was read from; the reason when
// it does not (naming the invoice by its number `no`), else the
// counterparty's tax number. `iade`: the invoice's type is a return.
struct TarafDenetimi {
  std::optional<std::string> neden;
  std::string karsi_vkn;
};

TarafDenetimi taraflari_denetle(const Okuyucu& o, const std::string& no, bool iade, bool satis_mi,
                                const std::string& firma_vkn);

}  // namespace motor::ubl_ic
