#pragma once
// Turning bytes into UTF-8 text: validation of UTF-8, strict UTF-16, the Turkish
// single-byte windows-1254 and ISO-8859-1, byte-order marks, and strict Base64.
// Error texts are Turkish and name the byte offset of the first bad input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

enum class Kodlama { utf8, utf16le, utf16be, windows1254, latin1 };

// --- UTF-8 ---------------------------------------------------------------------
// Offset of the first byte that is not part of a well-formed sequence (overlong
// forms, surrogates, values past U+10FFFF and cut sequences are malformed).
std::optional<std::size_t> utf8_hata_konumu(std::string_view bayt);
inline bool utf8_gecerli(std::string_view bayt) { return !utf8_hata_konumu(bayt).has_value(); }
// Length of the well-formed sequence that starts at p (1 for ASCII), or 0;
// `kalan` bytes may be read.
std::size_t utf8_dizi_uzunlugu(const unsigned char* p, std::size_t kalan);
// Nothing, or "geçersiz UTF-8 baytı (konum {n})".
Durum utf8_dogrula(std::string_view bayt);
// Every malformed part becomes U+FFFD, one per maximal ill-formed subpart (the
// Unicode recommendation that browsers and ICU follow). Linux file names are
// bytes: every path goes through this before JSON or the screen.
std::string utf8_kayipli(std::string_view bayt);
// The text without its leading U+FEFF characters, however many.
std::string_view bomlari_at(std::string_view metin);

// --- UTF-16 (strict: an odd length or an unpaired surrogate is an error) ---------
Sonuc<std::string> utf16le_coz(std::string_view bayt);
Sonuc<std::string> utf16be_coz(std::string_view bayt);

// --- Single-byte encodings (every byte has a character; never fail) -------------
// windows-1254 by the WHATWG table: the seven bytes the code page leaves undefined
// (0x81 0x8D 0x8E 0x8F 0x90 0x9D 0x9E) become U+0081 and so on, as in browsers,
// instead of failing the whole file as iconv does.
std::string windows1254_coz(std::string_view bayt);
// Each byte the character with the same code point.
std::string latin1_coz(std::string_view bayt);

// --- By label and by byte-order mark -------------------------------------------
// Encoding labels as browsers know them, ASCII case and surrounding blanks ignored:
// "utf-8", "utf8", "utf-16le", "utf-16", "utf-16be", "windows-1254", "cp1254",
// "iso-8859-9", "latin5", ...; "iso-8859-1"/"latin1" give true ISO-8859-1 here.
std::optional<Kodlama> kodlama_bul(std::string_view etiket);
// Strict decoding of the bytes as they stand (a byte-order mark is not removed).
Sonuc<std::string> kod_coz(std::string_view bayt, Kodlama kodlama);
// Same by label; an unknown label gives "bilinmeyen kodlama: {etiket}".
Sonuc<std::string> kod_coz(std::string_view bayt, std::string_view etiket);

struct BomBilgisi {
  Kodlama kodlama;
  std::size_t uzunluk;  // bytes of the mark
};
// The byte-order mark at the start of the bytes: EF BB BF, FF FE or FE FF.
std::optional<BomBilgisi> bom_bul(std::string_view bayt);

// --- Base64 --------------------------------------------------------------------
// Standard alphabet with "+" and "/", "=" padding required and canonical (non-zero
// trailing bits refused); blanks, tabs, CR and LF are skipped. Error:
// "geçersiz Base64 metni".
Sonuc<std::string> base64_coz(std::string_view metin);
// The same alphabet, with "=" padding.
std::string base64_yaz(std::string_view bayt);

}  // namespace motor
