#pragma once
// The checks an XML document passes before it is parsed: bytes that are
// UTF-8, characters XML allows, references it can resolve, no document
// type, and no more elements or levels than any invoice or ledger holds.
// A quick pass that only cleared a file, with SSE2, once went before them:
// only documents read as a tree are checked here, none in the benchmark
// period's refund run, and it saved 0.08 ms of a 300 KB invoice's checks
// (0.10 ms against 0.18 ms); without SSE2 it took 0.53 ms.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace motor::xml_ic {

struct AyristirmaHatasi {
  std::string neden;
  std::optional<std::size_t> konum;  // byte offset in the original bytes
};

// A character XML allows, raw or as a reference.
bool xml_karakteri(unsigned long c);

// The checks of the bytes as read (byte-order marks included): the number
// of start tags to reserve the tree by, or the reason a document is refused,
// with its offset.
std::variant<std::size_t, AyristirmaHatasi> once_denetle(std::string_view bayt);

// The reason alone, or nothing.
std::optional<std::string> tam_on_denetim_nedeni(std::string_view bayt);

}  // namespace motor::xml_ic
