#pragma once
// Exact decimal number: sign, 96-bit unsigned mantissa, scale 0..28. The value
// keeps its scale ("2.500" has scale 3). Amounts never pass through floating
// point. Never allocates.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

enum class Yuvarlama {
  YarimCift,        // half to even (banker's)
  YarimSifirdanUzak  // half away from zero
};

class Ondalik {
 public:
  static constexpr uint32_t kEnBuyukOlcek = 28;

  constexpr Ondalik() = default;  // 0, scale 0
  static Ondalik tam(int64_t n);   // integer value, scale 0

  // Plain text form: optional sign, digits, optional "." and fraction digits.
  // Also accepted: "+", ".5", "5." (decimals as XML writes them); digit
  // groups such as "1_000" are not, a mis-keyed amount must not read.
  // Digits past scale 28 or past 96 bits are rounded half to even.
  static Sonuc<Ondalik> oku(std::string_view metin);
  // Scientific form: a plain mantissa, "e"/"E", an optionally signed integer
  // exponent (not below -28). Without an exponent it reads the plain form.
  static Sonuc<Ondalik> bilimsel_oku(std::string_view metin);
  // The same (scientific with `bilimsel`), rounded once to exactly n places
  // from the digits as written, however many: whether any non-zero digit
  // follows the first dropped one still counts. A value that does not fit
  // at n places is an error.
  static Sonuc<Ondalik> yuvarlayarak_oku(std::string_view metin, uint32_t n, Yuvarlama kip, bool bilimsel = false);

  // "-"?digits["." + exactly olcek() digits]; never "-0".
  std::string metin() const;

  uint32_t olcek() const { return olcek_; }
  bool sifir_mi() const { return (alt_ | ust_) == 0; }
  bool negatif_mi() const { return negatif_ && !sifir_mi(); }

  // Rounds to n places (n <= 28) and sets the scale to exactly n.
  Ondalik yuvarla(uint32_t n, Yuvarlama kip) const;
  // Sets the scale to n without changing the value when n >= scale (error on
  // overflow); rounds half to even when n < scale.
  Sonuc<Ondalik> olcek_ayarla(uint32_t n) const;
  // Strips trailing fraction zeros (2.50 -> 2.5).
  Ondalik sadelestir() const;
  Ondalik mutlak() const;
  Ondalik operator-() const;

  // Checked arithmetic: overflow is an error, never a wrap.
  Sonuc<Ondalik> topla(const Ondalik& b) const;
  Sonuc<Ondalik> cikar(const Ondalik& b) const;
  Sonuc<Ondalik> carp(const Ondalik& b) const;
  Sonuc<Ondalik> bol(const Ondalik& b) const;  // division by zero is an error

  // Convenience operators for amounts that cannot realistically overflow;
  // on overflow (or division by zero) they throw OndalikTasmasi, which the
  // command boundary turns into the Turkish message.
  Ondalik operator+(const Ondalik& b) const;
  Ondalik operator-(const Ondalik& b) const;
  Ondalik operator*(const Ondalik& b) const;
  Ondalik operator/(const Ondalik& b) const;
  Ondalik& operator+=(const Ondalik& b) { return *this = *this + b; }
  Ondalik& operator-=(const Ondalik& b) { return *this = *this - b; }

  // Compare by value, regardless of scale (1000.00 == 1000).
  friend bool operator==(const Ondalik& a, const Ondalik& b);
  friend std::strong_ordering operator<=>(const Ondalik& a, const Ondalik& b);

  // Truncates toward zero (18.9 -> 18); out of the int64 range gives 0.
  int64_t tamsayiya_kes() const;
  // Through the text form and strtod; for display and ratios only.
  double ondaliga() const;

  // Raw parts, for writers that need them.
  unsigned __int128 mantis() const { return static_cast<unsigned __int128>(ust_) << 64 | alt_; }

  // 2^96 - 1, the largest mantissa.
  static constexpr unsigned __int128 kEnBuyukMantis = (static_cast<unsigned __int128>(1) << 96) - 1;
  // Builds a value from its parts; a mantissa above 2^96 - 1 or a scale above 28 is an error.
  static Sonuc<Ondalik> parcalardan(unsigned __int128 mantis, uint32_t olcek, bool negatif);

  // Room for the longest text form ("-" + 29 digits + "."), without a terminator.
  static constexpr std::size_t kEnUzunMetin = 32;
  // Writes metin() into `tampon` (at least kEnUzunMetin bytes) and returns its length;
  // for hot paths that must not allocate.
  std::size_t yaz(char* tampon) const;

 private:
  // Callers guarantee mantis <= kEnBuyukMantis and olcek <= 28.
  static Ondalik yap(unsigned __int128 mantis, uint32_t olcek, bool negatif) {
    Ondalik d;
    d.alt_ = static_cast<uint64_t>(mantis);
    d.ust_ = static_cast<uint32_t>(mantis >> 64);
    d.olcek_ = static_cast<uint8_t>(olcek);
    d.negatif_ = negatif && mantis != 0;
    return d;
  }

  // The 96-bit mantissa in two parts, not one 128-bit field: sixteen bytes
  // a value instead of thirty-two, and records hold many of them.
  uint64_t alt_ = 0;
  uint32_t ust_ = 0;
  uint8_t olcek_ = 0;
  bool negatif_ = false;
};

struct OndalikTasmasi {
  std::string mesaj;  // Turkish
};

}  // namespace motor
