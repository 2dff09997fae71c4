#pragma once
// Unicode text over UTF-8 std::string, on ICU. Case mapping is the root
// locale's (no Turkish rule here: utils builds that on top). A "character" is
// a Unicode scalar value. Functions taking text accept any bytes: ill-formed
// UTF-8 sequences read as U+FFFD wherever characters are counted or mapped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace motor {

inline constexpr char32_t kYerineKoyma = 0xFFFD;  // U+FFFD REPLACEMENT CHARACTER

// Full case mapping in the root locale: "straße ıi" -> "STRASSE II",
// "İ" -> "i̇" (i + U+0307).
std::string buyuk_harf(std::string_view metin);
std::string kucuk_harf(std::string_view metin);

// Unicode properties. White_Space does not include U+200B or U+FEFF.
bool bosluk_mu(char32_t c);
bool alfabetik_mi(char32_t c);
// Alphabetic, or a number of any script (decimal digits, letter numbers,
// other numbers such as "²").
bool harf_ya_da_rakam_mi(char32_t c);

// White_Space trimming; the result points into the argument.
std::string_view kirp(std::string_view metin);
std::string_view bastan_kirp(std::string_view metin);
std::string_view sondan_kirp(std::string_view metin);
// Drops one leading UTF-8 byte order mark (EF BB BF), which is not White_Space;
// bomlari_at drops them all.
std::string_view bom_at(std::string_view metin);

// UTF-8 validity (no surrogates, no overlongs, nothing above U+10FFFF).
// Same as utf8_gecerli in kod_cozme.hpp.
bool utf8_gecerli_mi(std::string_view metin);
// Each maximal ill-formed subsequence becomes one U+FFFD; valid text comes back as is.
// Same as utf8_kayipli in kod_cozme.hpp.
std::string utf8_onar(std::string_view metin);

// Decodes the character at byte offset `konum` and moves `konum` past it;
// an ill-formed sequence gives U+FFFD. Precondition: konum < metin.size().
char32_t sonraki_karakter(std::string_view metin, std::size_t& konum);
// Appends the UTF-8 form of c (a surrogate or out-of-range value as U+FFFD).
void utf8_ekle(std::string& hedef, char32_t c);

// Counting and cutting by characters, not bytes.
std::size_t karakter_sayisi(std::string_view metin);
// Byte offset where character number `n` (0-based) begins; size() past the end.
std::size_t karakter_konumu(std::string_view metin, std::size_t n);
// The first n characters (the whole text when it is shorter).
std::string_view ilk_karakterler(std::string_view metin, std::size_t n);
// Characters [bas, bas + adet) (clipped to the text).
std::string_view karakter_araligi(std::string_view metin, std::size_t bas, std::size_t adet);

// Iterates the characters of a text: for (char32_t c : Karakterler(s)) ...
class Karakterler {
 public:
  explicit Karakterler(std::string_view metin) : metin_(metin) {}
  class Yineleyici {
   public:
    Yineleyici(std::string_view m, std::size_t k) : m_(m), k_(k) { oku(); }
    char32_t operator*() const { return c_; }
    // Byte offset and byte length of the current character.
    std::size_t konum() const { return k_; }
    std::size_t uzunluk() const { return sonraki_ - k_; }
    Yineleyici& operator++() {
      k_ = sonraki_;
      oku();
      return *this;
    }
    bool operator==(const Yineleyici& o) const { return k_ == o.k_; }

   private:
    void oku() {
      sonraki_ = k_;
      if (k_ < m_.size()) c_ = sonraki_karakter(m_, sonraki_);
    }
    std::string_view m_;
    std::size_t k_;
    std::size_t sonraki_ = 0;
    char32_t c_ = 0;
  };
  Yineleyici begin() const { return {metin_, 0}; }
  Yineleyici end() const { return {metin_, metin_.size()}; }

 private:
  std::string_view metin_;
};

}  // namespace motor
