/*
 * Decimal numbers made of a mantissa up to 2^96 - 1, a scale from 0 to 28 and a sign: reading,
 * writing, rounding, arithmetic and comparison. Text goes through cozumle, which chooses the
 * digits to keep by position and rounds from the text itself. Sums and products are first computed
 * exactly, in u128 where they fit and in U256 otherwise; sigdir then lowers the scale until the
 * mantissa fits. Division works digit by digit instead. Failures come back as a Sonuc with a
 * Turkish message, which the operators turn into an OndalikTasmasi exception.
 */
#include "platform/ondalik.hpp"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace motor {
namespace {

using u128 = unsigned __int128;
constexpr u128 kMaks = Ondalik::kEnBuyukMantis;
constexpr int kMaksOlcek = static_cast<int>(Ondalik::kEnBuyukOlcek);
// The largest mantissa has 29 digits; more significant digits never fit.
constexpr int kMaksBasamak = 29;

constexpr const char* kBos = "geçersiz ondalık sayı: boş metin";
constexpr const char* kTaninmayan = "geçersiz ondalık sayı: tanınmayan karakter";
constexpr const char* kCokAyirici = "geçersiz ondalık sayı: birden fazla ondalık ayırıcı";
constexpr const char* kRakamYok = "geçersiz ondalık sayı: rakam yok";
constexpr const char* kCokBuyuk = "geçersiz ondalık sayı: sayı çok büyük";
constexpr const char* kUs = "geçersiz ondalık sayı: geçersiz üs";
constexpr const char* kTasma = "ondalık sayı taşması: sonuç çok büyük";
constexpr const char* kSifiraBolme = "ondalık sayı: sıfıra bölünemez";
constexpr const char* kOlcekSiniri = "ondalık sayı: ölçek 28'den büyük olamaz";

// Powers of ten from 10^0 to 10^38, the largest one below 2^128, built at compile time.
struct Us10 {
  u128 d[39];
  constexpr Us10() : d() {
    d[0] = 1;
    for (int i = 1; i < 39; ++i) d[i] = d[i - 1] * 10;
  }
};
constexpr Us10 kUs10;
// Precondition: 0 <= n <= 38.
inline u128 us10(int n) { return kUs10.d[n]; }

// 2^126 / 10^n: below it a mantissa can be aligned by 10^n and summed in u128.
struct HizaliSinir {
  // One entry for each possible scale difference, 0 to 28. A mantissa strictly below d[n] stays
  // below 2^126 after alignment, so two such terms add up to less than 2^127.
  u128 d[29];
  constexpr HizaliSinir() : d() {
    for (int i = 0; i < 29; ++i) d[i] = (static_cast<u128>(1) << 126) / Us10().d[i];
  }
};
constexpr HizaliSinir kHizaliSinir;

// 256-bit unsigned magnitude for products and aligned sums; four 64-bit limbs, low first.
struct U256 {
  uint64_t w[4] = {0, 0, 0, 0};

  static U256 den(u128 v) {
    U256 r;
    r.w[0] = static_cast<uint64_t>(v);
    r.w[1] = static_cast<uint64_t>(v >> 64);
    return r;
  }
  bool u128e_sigar() const { return w[2] == 0 && w[3] == 0; }
  u128 u128_() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }
  bool sifir() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }

  // Returns false when the product does not fit in 256 bits.
  bool carp(uint64_t m) {
    // The high half of each product is carried into the next limb. x * m + elde cannot overflow
    // u128, since (2^64 - 1)^2 + 2^64 - 1 is below 2^128. A carry left after the top limb means
    // the product was cut.
    u128 elde = 0;
    for (auto& x : w) {
      u128 p = static_cast<u128>(x) * m + elde;
      x = static_cast<uint64_t>(p);
      elde = p >> 64;
    }
    return elde == 0;
  }
  // Divides in place from the top limb down and returns the remainder. kalan stays below b, so
  // every partial quotient fits 64 bits. Precondition: b is not zero.
  uint64_t bol(uint64_t b) {
    u128 kalan = 0;
    for (int i = 3; i >= 0; --i) {
      u128 cur = (kalan << 64) | w[i];
      w[i] = static_cast<uint64_t>(cur / b);
      kalan = cur % b;
    }
    return static_cast<uint64_t>(kalan);
  }
  // A carry out of the top limb is dropped, so the sum must fit 256 bits.
  void topla(const U256& b) {
    u128 elde = 0;
    for (int i = 0; i < 4; ++i) {
      u128 s = static_cast<u128>(w[i]) + b.w[i] + elde;
      w[i] = static_cast<uint64_t>(s);
      elde = s >> 64;
    }
  }
  void cikar(const U256& b) {  // *this >= b
    uint64_t odunc = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t x = w[i], y = b.w[i];
      uint64_t d = x - y - odunc;
      // The borrow is decided from the original limbs: with equal limbs, a borrow coming in causes
      // another one going out.
      odunc = (x < y || (x == y && odunc)) ? 1 : 0;
      w[i] = d;
    }
  }
  friend int kiyasla(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
  }
};

// Adds four 64 by 64 bit partial products by column. orta sums three values below 2^64, so it fits
// u128 easily, and what exceeds its low limb moves on into ust.
U256 carp128(u128 a, u128 b) {
  uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
  u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
  U256 r;
  r.w[0] = static_cast<uint64_t>(p00);
  u128 orta = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  r.w[1] = static_cast<uint64_t>(orta);
  u128 ust = (orta >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<uint64_t>(p11);
  r.w[2] = static_cast<uint64_t>(ust);
  r.w[3] = static_cast<uint64_t>((ust >> 64) + (p11 >> 64));
  return r;
}

// v * 10^n; false when it leaves 256 bits.
bool us10_carp(U256& v, int n) {
  while (n > 0) {
    // 10^19 is the largest power of ten in a uint64_t, so a factor of 10^28 is applied as 10^19
    // and then 10^9.
    int k = n > 19 ? 19 : n;
    if (!v.carp(static_cast<uint64_t>(us10(k)))) return false;
    n -= k;
  }
  return true;
}

// v / 10^n rounded half to even, on the whole dropped part.
U256 yuvarlayarak_bol(U256 v, int n) {
  // Remembers whether an earlier chunk dropped anything, because the last remainder alone can look
  // like an exact half. For v = 25 * 10^19 + 1 and n = 20 the first division leaves 25 with
  // remainder 1; the second gives 2 with remainder 5, a tie that artik correctly turns into 3.
  bool artik = false;
  while (n > 19) {
    artik |= v.bol(static_cast<uint64_t>(us10(19))) != 0;
    n -= 19;
  }
  if (n == 0) return v;
  uint64_t bolen = static_cast<uint64_t>(us10(n));
  uint64_t kalan = v.bol(bolen);
  uint64_t yarim = bolen / 2;
  if (kalan > yarim || (kalan == yarim && (artik || (v.w[0] & 1)))) {
    U256 bir = U256::den(1);
    v.topla(bir);
  }
  return v;
}

// Brings v * 10^-olcek into range (mantissa <= 2^96 - 1, scale <= 28) by
// lowering the scale with one half-even rounding; false when even scale 0
// does not fit.
bool sigdir(const U256& v, int olcek, u128& mantis, uint32_t& yeni_olcek) {
  if (olcek <= kMaksOlcek && v.u128e_sigar() && v.u128_() <= kMaks) {
    mantis = v.u128_();
    yeni_olcek = static_cast<uint32_t>(olcek);
    return true;
  }
  // Each try divides the untouched v, so no digit is rounded twice, and the first k that fits
  // drops the fewest digits. 2^96 at scale 1 fails the test above by one; k = 1 gives
  // 7922816251426433759354395034 at scale 0. With olcek 0 the loop does not run and the value is
  // too large.
  for (int k = olcek > kMaksOlcek ? olcek - kMaksOlcek : 1; k <= olcek; ++k) {
    U256 q = yuvarlayarak_bol(v, k);
    if (q.u128e_sigar() && q.u128_() <= kMaks) {
      mantis = q.u128_();
      yeni_olcek = static_cast<uint32_t>(olcek - k);
      return true;
    }
  }
  return false;
}

// Magnitude comparison of m1 * 10^-s1 and m2 * 10^-s2, without widening.
int buyukluk_kiyasla(u128 m1, uint32_t s1, u128 m2, uint32_t s2) {
  if (s1 == s2) return m1 < m2 ? -1 : (m1 > m2 ? 1 : 0);
  bool takas = s1 < s2;
  if (takas) {
    std::swap(m1, m2);
    std::swap(s1, s2);
  }
  // m1 has the larger scale: compare m1 / 10^d with m2, then the remainder.
  u128 p = us10(static_cast<int>(s1 - s2));
  // Dividing m1 avoids scaling m2 up, which could leave u128. For 1.25 against 1.2, m1 = 125, m2 =
  // 12 and p = 10: q equals m2, and the remainder 5 makes the first one larger.
  u128 q = m1 / p, r = m1 % p;
  int sonuc = q < m2 ? -1 : (q > m2 ? 1 : (r != 0 ? 1 : 0));
  return takas ? -sonuc : sonuc;
}

size_t u128_yaz(u128 v, char* tampon) {  // digits without leading zeros; "0" for 0
  char ters[40];
  size_t n = 0;
  // Splits off blocks of 19 digits, so that single digits are taken with 64-bit divisions. Such a
  // block keeps its leading zeros, because higher digits still follow from v.
  while (v > std::numeric_limits<uint64_t>::max()) {
    uint64_t parca = static_cast<uint64_t>(v % 10000000000000000000ull);
    v /= 10000000000000000000ull;
    for (int i = 0; i < 19; ++i) {
      ters[n++] = static_cast<char>('0' + parca % 10);
      parca /= 10;
    }
  }
  uint64_t k = static_cast<uint64_t>(v);
  do {
    ters[n++] = static_cast<char>('0' + k % 10);
    k /= 10;
  } while (k != 0);
  for (size_t i = 0; i < n; ++i) tampon[i] = ters[n - 1 - i];
  return n;
}

// The digits of a text mantissa: integer digits t[ib, ib+I), fraction digits t[fb, fb+F).
struct Basamaklar {
  std::string_view t;
  size_t ib, I, fb, F;

  // Counts digits as if the point were not there. In "12.345" ib = 0, I = 2, fb = 3 and F = 3, so
  // at(3) reads t[4], the digit 4.
  char at(size_t i) const { return i < I ? t[ib + i] : t[fb + i - I]; }
  // Value of digits [a, b) (b - a <= 29).
  u128 deger(size_t a, size_t b) const {
    // Digits gather in the 64-bit parca and move into m 19 at a time. A shorter last group shifts
    // m by 10^adet: 29 digits go in as 19 and then 10.
    u128 m = 0;
    uint64_t parca = 0;
    int adet = 0;
    auto ekle = [&](char c) {
      parca = parca * 10 + static_cast<uint64_t>(c - '0');
      if (++adet == 19) {
        m = m * static_cast<u128>(10000000000000000000ull) + parca;
        parca = 0;
        adet = 0;
      }
    };
    for (size_t i = a; i < b && i < I; ++i) ekle(t[ib + i]);
    for (size_t i = a > I ? a : I; i < b; ++i) ekle(t[fb + i - I]);
    return adet ? m * us10(adet) + parca : m;
  }
  bool sifir_disi_var(size_t a, size_t b) const {
    // An empty range gives false, as when the rounding digit is the last digit of the text.
    for (size_t i = a; i < b; ++i)
      if (at(i) != '0') return true;
    return false;
  }
};

// With `hedef` (a scale and a mode) the digits past that scale are rounded
// once, from the text: rounding first to what the type keeps and then to
// the scale would round twice (97598.694999...9 to .695, then to .70).
struct Hedef {
  int64_t olcek;
  Yuvarlama kip;
};

// Scans sign, digits, point and (with bilimsel) exponent first, then takes one of three ways: a
// zero, an integer without fraction digits, or a fraction that may need rounding. Blanks and
// grouping marks are refused as unknown characters.
Sonuc<Ondalik> cozumle(std::string_view t, bool bilimsel, std::optional<Hedef> hedef = std::nullopt) {
  if (t.empty()) return hata(kBos);
  size_t i = 0;
  bool negatif = false;
  if (t[0] == '-' || t[0] == '+') {
    negatif = t[0] == '-';
    i = 1;
  }
  Basamaklar b{t, i, 0, 0, 0};
  bool nokta = false;
  size_t us_bas = std::string_view::npos;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      if (nokta)
        ++b.F;
      else
        ++b.I;
    } else if (c == '.') {
      if (nokta) return hata(kCokAyirici);
      nokta = true;
      b.fb = i + 1;
    } else if (bilimsel && (c == 'e' || c == 'E')) {
      us_bas = i + 1;
      break;
    } else {
      return hata(kTaninmayan);
    }
  }
  // One side of the point may be empty: "5." and ".5" pass, while "." and "-" do not.
  if (b.I + b.F == 0) return hata(kRakamYok);

  int64_t us = 0;
  if (us_bas != std::string_view::npos) {
    size_t j = us_bas;
    bool us_negatif = false;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) us_negatif = t[j++] == '-';
    if (j == t.size()) return hata(kUs);
    for (; j < t.size(); ++j) {
      if (t[j] < '0' || t[j] > '9') return hata(kUs);
      // Beyond a million the outcome no longer changes (zero or overflow).
      if (us < 1000000) us = us * 10 + (t[j] - '0');
    }
    if (us_negatif) us = -us;
    // Below 10^-28 nothing of the value would be left to keep.
    if (us < -kMaksOlcek) return hata(kUs);
  }

  const int64_t N = static_cast<int64_t>(b.I + b.F);
  // Leading zeros are skipped, or they would use up the limit of 29 digits without adding value.
  int64_t z = 0;
  while (z < N && b.at(static_cast<size_t>(z)) == '0') ++z;
  // The scale that keeps every digit of the text. "1.25e1" has F = 2 and us = 1, so the scale is 1
  // and the value 12.5.
  const int64_t olcek_ideal = static_cast<int64_t>(b.F) - us;

  if (z == N) {  // zero keeps its scale, within the range
    int64_t s = olcek_ideal < 0 ? 0 : (olcek_ideal > kMaksOlcek ? kMaksOlcek : olcek_ideal);
    return Ondalik::parcalardan(0, static_cast<uint32_t>(s), negatif);
  }
  if (olcek_ideal <= 0) {
    // The value is an integer here. Both limits are checked first, so that deger and us10 stay
    // within u128. "12e3" gives olcek_ideal = -3, m = 12 and carpan = 3, hence 12000.
    if (N - z > kMaksBasamak || -olcek_ideal > kMaksBasamak) return hata(kCokBuyuk);
    u128 m = b.deger(static_cast<size_t>(z), static_cast<size_t>(N));
    if (m > kMaks) return hata(kCokBuyuk);
    int carpan = static_cast<int>(-olcek_ideal);
    if (carpan > 0) {
      // Tested by division, since the product itself could pass 2^128.
      if (m > kMaks / us10(carpan)) return hata(kCokBuyuk);
      m *= us10(carpan);
    }
    return Ondalik::parcalardan(m, 0, negatif);
  }
  // Fraction digits past scale 28, or past 96 bits, are rounded half to even;
  // those past a lower target scale, to it in its mode instead.
  int64_t olcek = olcek_ideal > kMaksOlcek ? kMaksOlcek : olcek_ideal;
  Yuvarlama kip = Yuvarlama::YarimCift;
  // A target at or above the scale already chosen changes nothing here; yuvarlayarak_oku adds the
  // missing zeros afterwards.
  if (hedef && hedef->olcek < olcek) {
    olcek = hedef->olcek;
    kip = hedef->kip;
  }
  // "12.3456" at target scale 2 has N = 6 and olcek_ideal = 4, so k = 4: 1234 is kept, the next
  // digit 5 is followed by a 6, and the result is 12.35. k can be negative: "5e-3" at scale 0
  // gives -2, where the first dropped place is a zero and nothing is rounded up.
  int64_t k = N - (olcek_ideal - olcek);  // digits kept
  if (k - z > kMaksBasamak) {
    olcek -= (k - z - kMaksBasamak);
    k = z + kMaksBasamak;
  }
  // 29 digits can still exceed kMaks. Each further pass gives up one more digit and rounds again
  // from the text, not from the rounded m. When the scale would fall below 0, the integer part
  // itself does not fit.
  while (olcek >= 0) {
    u128 m = 0;
    if (k > z) m = b.deger(static_cast<size_t>(z), static_cast<size_t>(k));
    if (k >= 0 && k < N) {
      int yuvarlama = b.at(static_cast<size_t>(k)) - '0';
      bool artik = b.sifir_disi_var(static_cast<size_t>(k + 1), static_cast<size_t>(N));
      // Half away from zero needs only the first dropped digit. Half to even also needs the digits
      // behind it, to tell a true tie from a value just above it.
      if (kip == Yuvarlama::YarimSifirdanUzak ? yuvarlama >= 5
                                               : (yuvarlama > 5 || (yuvarlama == 5 && (artik || (m & 1)))))
        ++m;
    }
    if (m <= kMaks) return Ondalik::parcalardan(m, static_cast<uint32_t>(olcek), negatif);
    --olcek;
    --k;
  }
  return hata(kCokBuyuk);
}

}  // namespace

Ondalik Ondalik::tam(int64_t n) {
  // Adding 1 before the negation keeps INT64_MIN in range, whose magnitude 2^63 does not fit
  // int64_t.
  u128 m = n < 0 ? static_cast<u128>(-(n + 1)) + 1 : static_cast<u128>(n);
  return yap(m, 0, n < 0);
}

Sonuc<Ondalik> Ondalik::parcalardan(unsigned __int128 mantis, uint32_t olcek, bool negatif) {
  if (mantis > kMaks) return hata(kTasma);
  if (olcek > kEnBuyukOlcek) return hata(kOlcekSiniri);
  return yap(mantis, olcek, negatif);
}

Sonuc<Ondalik> Ondalik::oku(std::string_view metin) { return cozumle(metin, false); }
Sonuc<Ondalik> Ondalik::bilimsel_oku(std::string_view metin) { return cozumle(metin, true); }

// The target goes into the parse so that the text is rounded there. For a nonzero value
// olcek_ayarla then only adds zeros ("1.5" at scale 3 becomes 1.500) and fails if the longer
// mantissa does not fit. A zero with a larger scale is brought down to n by it.
Sonuc<Ondalik> Ondalik::yuvarlayarak_oku(std::string_view metin, uint32_t n, Yuvarlama kip, bool bilimsel) {
  if (n > kEnBuyukOlcek) return hata(kOlcekSiniri);
  auto d = cozumle(metin, bilimsel, Hedef{static_cast<int64_t>(n), kip});
  if (!d) return d;
  return d->olcek_ayarla(n);
}

// Returns the length and writes no terminator.
std::size_t Ondalik::yaz(char* tampon) const {
  char rakam[40];
  size_t n = u128_yaz(mantis(), rakam);
  size_t p = 0;
  if (negatif_mi()) tampon[p++] = '-';
  if (olcek_ == 0) {
    std::memcpy(tampon + p, rakam, n);
    return p + n;
  }
  // No integer digits: mantissa 5 at scale 3 has n = 1, so "0.", two zeros and "5" give 0.005.
  if (n <= olcek_) {
    tampon[p++] = '0';
    tampon[p++] = '.';
    for (size_t i = n; i < olcek_; ++i) tampon[p++] = '0';
    std::memcpy(tampon + p, rakam, n);
    return p + n;
  }
  size_t tam_kisim = n - olcek_;
  std::memcpy(tampon + p, rakam, tam_kisim);
  p += tam_kisim;
  tampon[p++] = '.';
  std::memcpy(tampon + p, rakam + tam_kisim, olcek_);
  return p + olcek_;
}

std::string Ondalik::metin() const {
  char tampon[kEnUzunMetin];
  return std::string(tampon, yaz(tampon));
}

// Never fails: n above 28 counts as 28, and a widening may stop short of n. olcek_ayarla gives
// exactly scale n or an error.
Ondalik Ondalik::yuvarla(uint32_t n, Yuvarlama kip) const {
  if (n > kEnBuyukOlcek) n = kEnBuyukOlcek;
  if (n >= olcek_) {
    // Widening cannot lose value; near the top of the range the scale stops
    // where the mantissa still fits.
    uint32_t hedef = olcek_;
    u128 m = mantis();
    while (hedef < n && m <= kMaks / 10) {
      m *= 10;
      ++hedef;
    }
    return yap(m, hedef, negatif_);
  }
  u128 bolen = us10(static_cast<int>(olcek_ - n));
  // 2.345 at scale 2 has bolen = 10, q = 234 and r = 5, a tie: YarimCift keeps the even 2.34, the
  // other mode gives 2.35. The divisor is at least 10, so q + 1 cannot leave the range.
  u128 q = mantis() / bolen, r = mantis() % bolen, yarim = bolen / 2;
  bool yukari = kip == Yuvarlama::YarimCift ? (r > yarim || (r == yarim && (q & 1)))  // bolen is even
                                            : r >= yarim;
  return yap(q + (yukari ? 1 : 0), n, negatif_);
}

Sonuc<Ondalik> Ondalik::olcek_ayarla(uint32_t n) const {
  if (n > kEnBuyukOlcek) return hata(kOlcekSiniri);
  if (n < olcek_) return yuvarla(n, Yuvarlama::YarimCift);
  u128 p = us10(static_cast<int>(n - olcek_));
  // The check precedes the multiplication, which could otherwise wrap around in u128.
  if (mantis() > kMaks / p) return hata(kTasma);
  return yap(mantis() * p, n, negatif_);
}

// Equal values end up with equal parts: 1.500 and 1.50 both become 1.5, and every zero becomes
// plain 0 without a sign.
Ondalik Ondalik::sadelestir() const {
  u128 m = mantis();
  uint32_t s = olcek_;
  if (m == 0) return yap(0, 0, false);
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  return yap(m, s, negatif_);
}

Ondalik Ondalik::mutlak() const { return yap(mantis(), olcek_, false); }
Ondalik Ondalik::operator-() const { return yap(mantis(), olcek_, !negatif_); }

namespace {

// Brings both magnitudes to the larger scale. Equal signs add; different signs subtract the
// smaller magnitude from the larger, whose sign the result takes. For 1.5 and -0.25, s = 2, a =
// 150 and b = 25, so r = 125 and the sum is 1.25.
Sonuc<Ondalik> isaretli_topla(u128 m1, uint32_t s1, bool n1, u128 m2, uint32_t s2, bool n2) {
  uint32_t s = s1 > s2 ? s1 : s2;
  u128 p1 = us10(static_cast<int>(s - s1)), p2 = us10(static_cast<int>(s - s2));
  // Common case: both aligned magnitudes stay below 2^126, so u128 holds the sum.
  if (m1 < kHizaliSinir.d[s - s1] && m2 < kHizaliSinir.d[s - s2]) {
    u128 a = m1 * p1, b = m2 * p2, r;
    bool neg;
    if (n1 == n2) {
      r = a + b;
      neg = n1;
    } else if (a >= b) {
      r = a - b;
      neg = n1;
    } else {
      r = b - a;
      neg = n2;
    }
    if (r <= kMaks) return Ondalik::parcalardan(r, s, neg);
    u128 m;
    uint32_t yeni;
    if (!sigdir(U256::den(r), static_cast<int>(s), m, yeni)) return hata(kTasma);
    return Ondalik::parcalardan(m, yeni, neg);
  }
  // A mantissa below 2^96 times at most 10^28 stays below 2^190, so the alignment cannot fail and
  // the sum cannot carry out of 256 bits.
  U256 a = U256::den(m1), b = U256::den(m2);
  us10_carp(a, static_cast<int>(s - s1));
  us10_carp(b, static_cast<int>(s - s2));
  bool neg;
  if (n1 == n2) {
    a.topla(b);
    neg = n1;
  } else if (kiyasla(a, b) >= 0) {
    a.cikar(b);
    neg = n1;
  } else {
    b.cikar(a);
    a = b;
    neg = n2;
  }
  u128 m;
  uint32_t yeni;
  if (!sigdir(a, static_cast<int>(s), m, yeni)) return hata(kTasma);
  return Ondalik::parcalardan(m, yeni, neg);
}

}  // namespace

Sonuc<Ondalik> Ondalik::topla(const Ondalik& b) const {
  return isaretli_topla(mantis(), olcek_, negatif_mi(), b.mantis(), b.olcek_, b.negatif_mi());
}

Sonuc<Ondalik> Ondalik::cikar(const Ondalik& b) const {
  // Adds b with its sign turned; a zero b is passed as non-negative.
  return isaretli_topla(mantis(), olcek_, negatif_mi(), b.mantis(), b.olcek_, !b.negatif_mi() && b.mantis() != 0);
}

Sonuc<Ondalik> Ondalik::carp(const Ondalik& b) const {
  bool neg = negatif_mi() != b.negatif_mi();
  // The exact product has the sum of the scales, up to 56. Two factors of scale 20 give 40, from
  // which sigdir drops at least 12 digits.
  int s = static_cast<int>(olcek_ + b.olcek_);
  U256 p;
  if ((mantis() >> 64) == 0 && (b.mantis() >> 64) == 0) {
    u128 r = mantis() * b.mantis();  // two 64-bit factors always fit
    if (r <= kMaks && s <= kMaksOlcek) return parcalardan(r, static_cast<uint32_t>(s), neg);
    p = U256::den(r);
  } else {
    p = carp128(mantis(), b.mantis());
  }
  u128 m;
  uint32_t yeni;
  if (!sigdir(p, s, m, yeni)) return hata(kTasma);
  return parcalardan(m, yeni, neg);
}

Sonuc<Ondalik> Ondalik::bol(const Ondalik& b) const {
  if (b.mantis() == 0) return hata(kSifiraBolme);
  bool neg = negatif_mi() != b.negatif_mi();
  const u128 d = b.mantis();
  // For 1 / 8 q starts at 0 with r = 1; three steps make q 1, 12 and 125 while s rises to 3 and r
  // reaches 0, giving 0.125.
  u128 q = mantis() / d, r = mantis() % d;
  // Negative when the divisor has the larger scale. 5 / 0.25 divides 5 by 25 with s = -2, and the
  // two steps up to scale 0 give 2 and then 20. They are needed even once r is 0, because they put
  // in the zeros.
  int s = static_cast<int>(olcek_) - static_cast<int>(b.olcek_);
  // Long division one digit at a time: remainders stay below 2^96, so r * 10 fits.
  while (s < 0) {
    u128 r10 = r * 10;
    q = q * 10 + r10 / d;
    r = r10 % d;
    ++s;
    if (q > kMaks) return hata(kTasma);
  }
  // An exact quotient stops at its smallest scale; an inexact one runs on to
  // scale 28 or to the last digit that fits.
  while (r != 0 && s < kMaksOlcek) {
    u128 r10 = r * 10;
    u128 yq = q * 10 + r10 / d;
    if (yq > kMaks) break;
    q = yq;
    r = r10 % d;
    ++s;
  }
  if (r != 0) {
    // Compares twice the remainder with d, so an odd divisor needs no half. r is below 2^96 and
    // the doubling fits.
    u128 iki_r = r * 2;
    if (iki_r > d || (iki_r == d && (q & 1))) ++q;
    if (q > kMaks) {
      // Rounded past the top: drop one more digit; the dropped part is above a half.
      if (s == 0) return hata(kTasma);
      // q was exactly kMaks before the increment, so the digits are taken back from there: the
      // last digit 5 plus the remainder is above a half, and the shortened quotient goes up.
      u128 onceki = q - 1;
      u128 son = onceki % 10;
      q = onceki / 10;
      if (son >= 5) ++q;
      --s;
    }
  }
  return parcalardan(q, static_cast<uint32_t>(s), neg);
}

namespace {
// Division by zero also arrives as OndalikTasmasi, told apart only by its text. Code that must
// handle a failure as a value calls topla, cikar, carp or bol instead.
Ondalik ya_da_firlat(Sonuc<Ondalik> s) {
  if (!s.ok()) throw OndalikTasmasi{s.hata()};
  return *s;
}
}  // namespace

Ondalik Ondalik::operator+(const Ondalik& b) const { return ya_da_firlat(topla(b)); }
Ondalik Ondalik::operator-(const Ondalik& b) const { return ya_da_firlat(cikar(b)); }
Ondalik Ondalik::operator*(const Ondalik& b) const { return ya_da_firlat(carp(b)); }
Ondalik Ondalik::operator/(const Ondalik& b) const { return ya_da_firlat(bol(b)); }

// Equality is by value, not by parts: 1.0 equals 1.00.
bool operator==(const Ondalik& a, const Ondalik& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Ondalik& a, const Ondalik& b) {
  bool na = a.negatif_mi(), nb = b.negatif_mi();
  // Comes before the sign test, so that zeros are equal whatever their signs and scales.
  if (a.mantis() == 0 && b.mantis() == 0) return std::strong_ordering::equal;
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  int k = buyukluk_kiyasla(a.mantis(), a.olcek_, b.mantis(), b.olcek_);
  // Among negative numbers the larger magnitude is the smaller value.
  if (na) k = -k;
  return k < 0 ? std::strong_ordering::less : (k > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// Cuts the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. A value outside the range of
// int64_t gives 0, the same as a true zero.
int64_t Ondalik::tamsayiya_kes() const {
  u128 q = mantis() / us10(static_cast<int>(olcek_));
  constexpr u128 kSinir = static_cast<u128>(1) << 63;
  if (negatif_mi()) {
    if (q > kSinir) return 0;
    // -2^63 is returned directly, because 2^63 has no int64_t form that could be negated.
    return q == kSinir ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(q);
  }
  if (q >= kSinir) return 0;
  return static_cast<int64_t>(q);
}

double Ondalik::ondaliga() const {
  // from_chars instead of strtod: the same reading, but deaf to LC_NUMERIC.
  char tampon[kEnUzunMetin];
  size_t n = yaz(tampon);
  double d = 0;
  std::from_chars(tampon, tampon + n, d);
  return d;
}

}  // namespace motor
