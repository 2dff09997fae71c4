/*
 * Turns bytes in one of five encodings into UTF-8 text, checks and repairs UTF-8, and converts
 * Base64 both ways. A label goes through `kodlama_bul` to a `Kodlama`, and `kod_coz` hands the
 * bytes to that encoding's decoder; `bom_bul` finds an encoding from the leading bytes instead.
 * The strict check, the lossy repair and the exported length test share one sequence scanner, so
 * they agree on what is well-formed. UTF-8 and UTF-16 input can be refused with a position in
 * bytes, while the two single-byte decoders accept every byte.
 */
#include "platform/kod_cozme.hpp"

#include <sodium.h>

#include <cstdint>
#include <cstring>

#include "platform/metin.hpp"

namespace motor {
namespace {

// windows-1254 bytes 0x80 to 0xFF.
constexpr char16_t kWindows1254[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

constexpr std::string_view kYerineGecen = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed sequence at p, or 0; then `bozuk` gets the number of bytes
// that form the maximal ill-formed subpart when it is 0 (at least 1).
std::size_t dizi_uzunlugu(const unsigned char* p, std::size_t kalan, std::size_t& bozuk) {
  // Read without a look at `kalan`, so callers must have at least one byte left.
  const unsigned char b = p[0];
  std::size_t n;
  // These bounds hold for the second byte alone; later ones may be anything from 0x80 to 0xBF. The
  // narrowing below is what rejects ED A0 80, an encoded surrogate, already at its second byte.
  unsigned char alt = 0x80, ust = 0xBF;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) alt = 0xA0;       // overlong
    else if (b == 0xED) ust = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) alt = 0x90;       // overlong
    else if (b == 0xF4) ust = 0x8F;  // past U+10FFFF
  } else {
    // Reached by stray continuation bytes 0x80 to 0xBF, by 0xC0 and 0xC1, which could only start
    // overlong forms, and by 0xF5 to 0xFF.
    bozuk = 1;
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (k >= kalan) {
      // The text ends inside the sequence: the k bytes seen so far were a valid beginning and
      // count as one ill-formed part.
      bozuk = k;
      return 0;
    }
    const unsigned char c = p[k];
    const unsigned char a = k == 1 ? alt : 0x80, u = k == 1 ? ust : 0xBF;
    if (c < a || c > u) {
      // The offending byte is not counted, since it may start a character of its own. In E2 82 41
      // the check fails at k = 2, so two bytes are skipped and the 'A' survives.
      bozuk = k;
      return 0;
    }
  }
  return n;
}

// Whether the eight bytes at p are all ASCII, by testing their top bits at once. The mask is the
// same for every byte, so byte order does not matter, and memcpy allows p to be unaligned. The
// caller must have eight bytes left.
bool ascii_sekiz(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return (v & 0x8080808080808080ULL) == 0;
}

// Decodes UTF-16 strictly: an odd byte count or an unpaired surrogate refuses the whole text. A
// leading byte-order mark is not removed here; it is decoded as U+FEFF like any other unit.
Sonuc<std::string> utf16_coz(std::string_view bayt, bool buyuk_sonda) {
  if (bayt.size() % 2 != 0)
    return hata("geçersiz UTF-16 metni: bayt sayısı tek (" + std::to_string(bayt.size()) + ")");
  const auto* p = reinterpret_cast<const unsigned char*>(bayt.data());
  // `i` is a byte offset, not a unit index, and so is the position in the error text.
  auto birim = [&](std::size_t i) -> char16_t {
    return buyuk_sonda ? static_cast<char16_t>((p[i] << 8) | p[i + 1])
                       : static_cast<char16_t>((p[i + 1] << 8) | p[i]);
  };
  auto vekil_hatasi = [](std::size_t i) {
    return hata("geçersiz UTF-16 metni: eşi olmayan vekil birim (konum " + std::to_string(i) + ")");
  };
  std::string s;
  s.reserve(bayt.size());
  for (std::size_t i = 0; i < bayt.size(); i += 2) {
    char16_t u = birim(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The size is even, so this one test guarantees both bytes of the next unit.
      if (i + 2 < bayt.size()) {
        char16_t v = birim(i + 2);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x10000 and 0x200 gives U+1F600.
          utf8_ekle(s, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00));
          // Passes over the low half; the loop's own step passes over the high one.
          i += 2;
          continue;
        }
      }
      return vekil_hatasi(i);
    }
    // A low half that belongs to a pair was consumed above, so one met here has no partner.
    if (u >= 0xDC00 && u <= 0xDFFF)
      return vekil_hatasi(i);
    utf8_ekle(s, u);
  }
  return s;
}

// Trims ASCII white space and lowers A to Z only, independent of the locale, so that 'I' becomes
// 'i' under a Turkish one too.
std::string kucuk_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' ||
                        s.front() == '\r' || s.front() == '\f'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                        s.back() == '\r' || s.back() == '\f'))
    s.remove_suffix(1);
  std::string k(s);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

}  // namespace

// Gives the offset where the first ill-formed sequence starts, not that of the byte that broke it:
// for 61 E2 41 it is 1. Empty input is well-formed.
std::optional<std::size_t> utf8_hata_konumu(std::string_view bayt) {
  const auto* p = reinterpret_cast<const unsigned char*>(bayt.data());
  const std::size_t n = bayt.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight bytes at a time while they are ASCII; a block with any other byte, or a shorter tail,
    // goes through the single steps below.
    if (i + 8 <= n && ascii_sekiz(p + i)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t bozuk = 0;
    std::size_t u = dizi_uzunlugu(p + i, n - i, bozuk);
    if (u == 0) return i;
    i += u;
  }
  return std::nullopt;
}

std::size_t utf8_dizi_uzunlugu(const unsigned char* p, std::size_t kalan) {
  std::size_t bozuk = 0;
  return dizi_uzunlugu(p, kalan, bozuk);
}

Durum utf8_dogrula(std::string_view bayt) {
  if (auto k = utf8_hata_konumu(bayt))
    return hata("geçersiz UTF-8 baytı (konum " + std::to_string(*k) + ")");
  return {};
}

std::string utf8_kayipli(std::string_view bayt) {
  auto ilk = utf8_hata_konumu(bayt);
  if (!ilk) return std::string(bayt);
  const auto* p = reinterpret_cast<const unsigned char*>(bayt.data());
  const std::size_t n = bayt.size();
  // Everything before the first error has already been checked and is copied in one piece.
  std::string s(bayt.substr(0, *ilk));
  s.reserve(n + 16);
  std::size_t i = *ilk;
  while (i < n) {
    if (p[i] < 0x80) {
      s.push_back(static_cast<char>(p[i++]));
      continue;
    }
    std::size_t bozuk = 0;
    std::size_t u = dizi_uzunlugu(p + i, n - i, bozuk);
    if (u == 0) {
      s.append(kYerineGecen);
      // `bozuk` is at least 1, so the loop advances on every ill-formed part, and each part yields
      // one U+FFFD.
      i += bozuk;
    } else {
      s.append(bayt.substr(i, u));
      i += u;
    }
  }
  return s;
}

// Drops every leading mark, not just one. The result is a view into the caller's bytes.
std::string_view bomlari_at(std::string_view metin) {
  while (metin.starts_with("\xEF\xBB\xBF")) metin.remove_prefix(3);
  return metin;
}

Sonuc<std::string> utf16le_coz(std::string_view bayt) { return utf16_coz(bayt, false); }
Sonuc<std::string> utf16be_coz(std::string_view bayt) { return utf16_coz(bayt, true); }

std::string windows1254_coz(std::string_view bayt) {
  std::string s;
  // Room for a quarter of the bytes growing by one; the string still grows past it where needed,
  // as 0x80 becomes the three bytes of U+20AC.
  s.reserve(bayt.size() + bayt.size() / 4);
  for (unsigned char b : bayt) {
    if (b < 0x80) s.push_back(static_cast<char>(b));
    else utf8_ekle(s, kWindows1254[b - 0x80]);
  }
  return s;
}

std::string latin1_coz(std::string_view bayt) {
  std::string s;
  s.reserve(bayt.size() + bayt.size() / 4);
  // Each byte value is its own code point here, so no table is needed; 0xE7 gives U+00E7.
  for (unsigned char b : bayt) utf8_ekle(s, b);
  return s;
}

// Matches the trimmed, lowercased label exactly. Plain "utf-16" means little-endian, and the
// iso-8859-9 names share the windows-1254 table, while iso-8859-1 keeps a decoder of its own.
std::optional<Kodlama> kodlama_bul(std::string_view etiket) {
  struct Etiket {
    const char* ad;
    Kodlama k;
  };
  static constexpr Etiket kEtiketler[] = {
      {"utf-8", Kodlama::utf8},
      {"utf8", Kodlama::utf8},
      {"unicode-1-1-utf-8", Kodlama::utf8},
      {"unicode11utf8", Kodlama::utf8},
      {"unicode20utf8", Kodlama::utf8},
      {"x-unicode20utf8", Kodlama::utf8},
      {"utf-16le", Kodlama::utf16le},
      {"utf-16", Kodlama::utf16le},
      {"ucs-2", Kodlama::utf16le},
      {"unicode", Kodlama::utf16le},
      {"csunicode", Kodlama::utf16le},
      {"iso-10646-ucs-2", Kodlama::utf16le},
      {"unicodefeff", Kodlama::utf16le},
      {"utf-16be", Kodlama::utf16be},
      {"unicodefffe", Kodlama::utf16be},
      {"windows-1254", Kodlama::windows1254},
      {"cp1254", Kodlama::windows1254},
      {"x-cp1254", Kodlama::windows1254},
      {"iso-8859-9", Kodlama::windows1254},
      {"iso8859-9", Kodlama::windows1254},
      {"iso88599", Kodlama::windows1254},
      {"iso_8859-9", Kodlama::windows1254},
      {"iso_8859-9:1989", Kodlama::windows1254},
      {"iso-ir-148", Kodlama::windows1254},
      {"csisolatin5", Kodlama::windows1254},
      {"latin5", Kodlama::windows1254},
      {"l5", Kodlama::windows1254},
      {"iso-8859-1", Kodlama::latin1},
      {"iso8859-1", Kodlama::latin1},
      {"iso88591", Kodlama::latin1},
      {"iso_8859-1", Kodlama::latin1},
      {"latin1", Kodlama::latin1},
      {"l1", Kodlama::latin1},
  };
  const std::string k = kucuk_ascii(etiket);
  for (const auto& e : kEtiketler)
    if (k == e.ad) return e.k;
  return std::nullopt;
}

Sonuc<std::string> kod_coz(std::string_view bayt, Kodlama kodlama) {
  switch (kodlama) {
    case Kodlama::utf8:
      // UTF-8 input is only checked and comes back unchanged, a leading byte-order mark included.
      if (auto d = utf8_dogrula(bayt); !d) return d.hata_al();
      return std::string(bayt);
    case Kodlama::utf16le:
      return utf16le_coz(bayt);
    case Kodlama::utf16be:
      return utf16be_coz(bayt);
    case Kodlama::windows1254:
      return windows1254_coz(bayt);
    case Kodlama::latin1:
      return latin1_coz(bayt);
  }
  // Reached only by a value outside the enumerators.
  return hata("bilinmeyen kodlama");
}

Sonuc<std::string> kod_coz(std::string_view bayt, std::string_view etiket) {
  auto k = kodlama_bul(etiket);
  // The label may itself hold broken bytes, so it is repaired before it enters the message.
  if (!k) return hata("bilinmeyen kodlama: " + utf8_kayipli(etiket));
  return kod_coz(bayt, *k);
}

// The second member is the mark's length in bytes, which the caller needs to skip it; nothing is
// removed here.
std::optional<BomBilgisi> bom_bul(std::string_view bayt) {
  if (bayt.starts_with("\xEF\xBB\xBF")) return BomBilgisi{Kodlama::utf8, 3};
  if (bayt.starts_with("\xFF\xFE")) return BomBilgisi{Kodlama::utf16le, 2};
  if (bayt.starts_with("\xFE\xFF")) return BomBilgisi{Kodlama::utf16be, 2};
  return std::nullopt;
}

Sonuc<std::string> base64_coz(std::string_view metin) {
  static const int hazir = sodium_init();  // thread-safe, and a no-op after the first
  (void)hazir;
  // An upper bound for any length, as up to three leftover characters give at most two bytes.
  // "TWE=" gets 6 bytes of room and fills 2.
  std::string cikti(metin.size() / 4 * 3 + 3, '\0');
  std::size_t uzunluk = 0;
  // No end pointer: with one, trailing garbage after valid padding is accepted.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(cikti.data()), cikti.size(),
                        metin.data(), metin.size(), " \t\r\n", &uzunluk, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return hata("geçersiz Base64 metni");
  // White space and padding take up input but give no bytes, so the true length is known only now.
  cikti.resize(uzunluk);
  return cikti;
}

std::string base64_yaz(std::string_view bayt) {
  static const int hazir = sodium_init();
  (void)hazir;
  // The encoded length counts a closing NUL: two bytes need 5, and an empty input 1.
  std::string cikti(sodium_base64_encoded_len(bayt.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(cikti.data(), cikti.size(), reinterpret_cast<const unsigned char*>(bayt.data()), bayt.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  cikti.resize(cikti.size() - 1);  // the terminating NUL
  return cikti;
}

}  // namespace motor
