/*
 * Maps case, trims blanks and counts or cuts by character over UTF-8 text, with ICU supplying the
 * Unicode rules. Case mapping uses a byte loop for pure ASCII; other text is repaired if
 * ill-formed and then goes through a case map kept per thread. Trimming and counting step over
 * ASCII bytes directly and decode the rest with sonraki_karakter, except that trimming at the end
 * decodes backwards. The views returned point into the caller's text.
 */
#include "platform/metin.hpp"

#include "platform/kod_cozme.hpp"
#include "platform/kutuphane_gunlugu.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace motor {
namespace {

bool ascii_mi(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

struct CaseMapSil {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case map per thread: UCaseMap is not safe to share while mapping.
UCaseMap* kok_harita() {
  thread_local std::unique_ptr<UCaseMap, CaseMapSil> harita = [] {
    UErrorCode hata = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &hata);  // "" is the root locale
    if (U_FAILURE(hata) || m == nullptr) {
      ic_denetim_hatasi(std::string("ICU büyük/küçük harf eşlemesi açılamadı: ") + u_errorName(hata));
    }
    return std::unique_ptr<UCaseMap, CaseMapSil>(m);
  }();
  return harita.get();
}

using Esleme = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string harf_esle(std::string_view girdi, Esleme esle) {
  std::string onarilmis;
  // The mapping gets well-formed input only. After a repair girdi points into onarilmis, which
  // must therefore outlive the loop below.
  if (!utf8_gecerli_mi(girdi)) {
    onarilmis = utf8_onar(girdi);
    girdi = onarilmis;
  }
  if (girdi.empty()) return {};
  // Full mappings can grow the text (ß -> SS, ΐ -> three characters).
  std::string cikti(girdi.size() + 16, '\0');
  // On overflow ICU returns the full length it needs, so a second pass is enough. Ten ΐ take 20
  // bytes and get a buffer of 36, but map to 60 bytes; the second pass has exactly 60.
  for (int deneme = 0; deneme < 2; ++deneme) {
    UErrorCode hata = U_ZERO_ERROR;
    int32_t n = esle(kok_harita(), cikti.data(), static_cast<int32_t>(cikti.size()), girdi.data(),
                     static_cast<int32_t>(girdi.size()), &hata);
    if (hata == U_BUFFER_OVERFLOW_ERROR) {
      cikti.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    // A result that exactly fills the buffer gives only a warning about the missing terminator,
    // which U_FAILURE does not count as an error.
    if (U_FAILURE(hata)) {
      ic_denetim_hatasi(std::string("ICU harf eşlemesi başarısız: ") + u_errorName(hata));
    }
    cikti.resize(static_cast<std::size_t>(n));
    return cikti;
  }
  ic_denetim_hatasi("ICU harf eşlemesi için tampon yetmedi");
}

bool ascii_bosluk(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

std::string buyuk_harf(std::string_view metin) {
  // For ASCII the root locale gives the same result as this loop, so ICU is not needed.
  if (ascii_mi(metin)) {
    std::string s(metin);
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }
  return harf_esle(metin, ucasemap_utf8ToUpper);
}

std::string kucuk_harf(std::string_view metin) {
  if (ascii_mi(metin)) {
    std::string s(metin);
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  return harf_esle(metin, ucasemap_utf8ToLower);
}

bool bosluk_mu(char32_t c) {
  if (c < 0x80) return ascii_bosluk(static_cast<unsigned char>(c));
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool alfabetik_mi(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); }

bool harf_ya_da_rakam_mi(char32_t c) {
  if (alfabetik_mi(c)) return true;
  int t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

std::string_view bastan_kirp(std::string_view metin) {
  std::size_t i = 0;
  while (i < metin.size()) {
    unsigned char b = static_cast<unsigned char>(metin[i]);
    if (b < 0x80) {
      if (!ascii_bosluk(b)) break;
      ++i;
      continue;
    }
    // Decodes through a copy of the offset, so that i still marks the start of the character if it
    // is not a blank.
    std::size_t j = i;
    char32_t c = sonraki_karakter(metin, j);
    if (!bosluk_mu(c)) break;
    i = j;
  }
  return metin.substr(i);
}

std::string_view sondan_kirp(std::string_view metin) {
  std::size_t son = metin.size();
  while (son > 0) {
    unsigned char b = static_cast<unsigned char>(metin[son - 1]);
    if (b < 0x80) {
      if (!ascii_bosluk(b)) break;
      --son;
      continue;
    }
    // Step back to the lead byte of the last character, within its last four bytes
    // (ICU counts in int32_t).
    const std::size_t taban = son - std::min<std::size_t>(son, 4);
    int32_t bas = static_cast<int32_t>(son - taban);
    UChar32 c;
    // bas goes in as the window's length and comes out at the first byte of the last character.
    // With U+3000 (three bytes) ending a text of 10 bytes, taban is 6, bas goes from 4 to 1 and
    // son becomes 7. An ill-formed tail reads as U+FFFD, which is no blank, and ends the trimming.
    U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(metin.data() + taban), 0, bas, c);
    if (!bosluk_mu(static_cast<char32_t>(c))) break;
    son = taban + static_cast<std::size_t>(bas);
  }
  return metin.substr(0, son);
}

std::string_view kirp(std::string_view metin) { return sondan_kirp(bastan_kirp(metin)); }

std::string_view bom_at(std::string_view metin) {
  if (metin.size() >= 3 && metin.substr(0, 3) == "\xEF\xBB\xBF") return metin.substr(3);
  return metin;
}

char32_t sonraki_karakter(std::string_view metin, std::size_t& konum) {
  // ICU counts in int32_t; a character is at most four bytes, so it reads a window
  // and texts past 2 GiB stay right.
  const std::string_view pencere = metin.substr(konum, 4);
  const auto* s = reinterpret_cast<const uint8_t*>(pencere.data());
  int32_t i = 0;
  UChar32 c;
  U8_NEXT_OR_FFFD(s, i, static_cast<int32_t>(pencere.size()), c);
  // i is at least 1 even for an ill-formed sequence, so loops that run to metin.size() always end.
  konum += static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

bool utf8_gecerli_mi(std::string_view metin) { return utf8_gecerli(metin); }

std::string utf8_onar(std::string_view metin) { return utf8_kayipli(metin); }

void utf8_ekle(std::string& hedef, char32_t c) {
  // U8_APPEND_UNSAFE checks nothing, so bad values must be replaced before it; what remains fits
  // the four bytes of tampon.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kYerineKoyma;
  char tampon[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(tampon, n, static_cast<UChar32>(c));
  hedef.append(tampon, static_cast<std::size_t>(n));
}

std::size_t karakter_sayisi(std::string_view metin) {
  std::size_t adet = 0;
  for (std::size_t i = 0; i < metin.size();) {
    if (static_cast<unsigned char>(metin[i]) < 0x80)
      ++i;
    else
      sonraki_karakter(metin, i);
    ++adet;
  }
  return adet;
}

// Stops after n characters or at the end of the text, so the offset never passes size() and is
// valid for substr, which throws beyond it.
std::size_t karakter_konumu(std::string_view metin, std::size_t n) {
  std::size_t i = 0;
  for (; n > 0 && i < metin.size(); --n) {
    if (static_cast<unsigned char>(metin[i]) < 0x80)
      ++i;
    else
      sonraki_karakter(metin, i);
  }
  return i;
}

std::string_view ilk_karakterler(std::string_view metin, std::size_t n) {
  return metin.substr(0, karakter_konumu(metin, n));
}

std::string_view karakter_araligi(std::string_view metin, std::size_t bas, std::size_t adet) {
  // When bas lies past the end the offset is size(), and the result is an empty view.
  std::string_view kalan = metin.substr(karakter_konumu(metin, bas));
  return ilk_karakterler(kalan, adet);
}

}  // namespace motor
