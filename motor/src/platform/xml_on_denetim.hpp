#pragma once
// The checks an XML document passes before it is parsed: bytes that are
// UTF-8, characters XML allows, references it can resolve, no document
// type, and no more elements or levels than any invoice or ledger holds.
// They come in two forms: one quick pass that only clears a file, and the
// full checks that name the reason. A file the quick pass is unsure of goes
// through the full checks, so every file is refused alike, for the same
// reason, either way; the fuzz target holds the first to the second.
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

// The value of one digit of a character reference (hexadecimal or decimal),
// or -1 when d is none.
inline int basvuru_basamagi(char d, bool onaltilik) {
  if (d >= '0' && d <= '9') return d - '0';
  if (onaltilik && d >= 'a' && d <= 'f') return d - 'a' + 10;
  if (onaltilik && d >= 'A' && d <= 'F') return d - 'A' + 10;
  return -1;
}

// Whether every character of t is UTF-8 that XML allows: no control other
// than tab and line ends, no U+FFFE or U+FFFF.
bool karakterler_gecerli(std::string_view t);

// The quick pass over a document without its byte-order marks: its number
// of start tags (0 when not counted) when it clears it, nothing when it is
// unsure.
std::optional<std::size_t> on_tarama_temiz(std::string_view bomsuz);

// The full checks of the bytes as read (byte-order marks included): the
// reason a document is refused, with its offset, or nothing.
std::optional<AyristirmaHatasi> tam_once_denetle(std::string_view bayt);

// The quick pass, then the full checks for what it did not clear: the
// number of start tags to reserve the tree by, or the reason.
std::variant<std::size_t, AyristirmaHatasi> once_denetle(std::string_view bayt);

bool hizli_on_tarama_temiz(std::string_view bayt);
std::optional<std::string> tam_on_denetim_nedeni(std::string_view bayt);

}  // namespace motor::xml_ic
