/*
 * Writes and reads BIFF records, the units of a type, a length and a body that make up an xls
 * stream, along with the strings and packed numbers inside them. Writers append little-endian
 * bytes to a string. Readers check bounds before each access: Okuyucu remembers an overrun in a
 * flag, KayitGezgini walks the records, and ParcaliMetinOkuyucu follows strings across CONTINUE
 * pieces. Text is UTF-8 outside and either one byte per character or UTF-16LE inside.
 */
#include "platform/biff.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/metin.hpp"
#include "platform/kutuphane_gunlugu.hpp"

namespace motor::biff {

namespace {

[[noreturn]] void ic_hata(const char* neden) {
  ic_denetim_hatasi(neden);
}

}  // namespace

void Yazici::u16(uint16_t v) {
  b_.push_back(static_cast<char>(v & 0xFF));
  b_.push_back(static_cast<char>(v >> 8));
}

void Yazici::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) b_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The bits are copied out and written by shifts, lowest byte first, so the output does not depend
// on the host's byte order.
void Yazici::f64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Assembling from single bytes allows unaligned addresses. The caller must make sure that two
// bytes are there.
uint16_t u16_oku(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t u32_oku(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint8_t Okuyucu::u8() {
  if (kalan() < 1) return tasti_ = true, 0;
  return static_cast<uint8_t>(k_[konum_++]);
}

uint16_t Okuyucu::u16() {
  // An overrun yields 0, sets the flag and jumps to the end, so later reads of one or more bytes
  // fail too. A caller can read a whole layout and check tasti() once.
  if (kalan() < 2) return tasti_ = true, konum_ = k_.size(), 0;
  const uint16_t v = u16_oku(k_.data() + konum_);
  konum_ += 2;
  return v;
}

uint32_t Okuyucu::u32() {
  if (kalan() < 4) return tasti_ = true, konum_ = k_.size(), 0;
  const uint32_t v = u32_oku(k_.data() + konum_);
  konum_ += 4;
  return v;
}

double Okuyucu::f64() {
  if (kalan() < 8) return tasti_ = true, konum_ = k_.size(), 0.0;
  double v;
  std::memcpy(&v, k_.data() + konum_, 8);  // the host is little-endian
  konum_ += 8;
  return v;
}

// On an overrun the view holds just the bytes left, with the flag set. It points into the source
// and copies nothing.
std::string_view Okuyucu::bayt(size_t n) {
  if (kalan() < n) {
    tasti_ = true;
    n = kalan();
  }
  auto v = k_.substr(konum_, n);
  konum_ += n;
  return v;
}

// Two digits make a byte: "1F" gives 1*16 + 15 = 31. An odd length or a bad digit ends in ic_hata
// instead of an error result, so callers must pass well-formed text.
std::string onaltilik_coz(std::string_view h) {
  auto deger = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (h.size() % 2 != 0) ic_hata("onaltılık metin tek sayıda hane");
  std::string s;
  s.reserve(h.size() / 2);
  for (size_t i = 0; i < h.size(); i += 2) {
    const int a = deger(h[i]), b = deger(h[i + 1]);
    if (a < 0 || b < 0) ic_hata("onaltılık metinde geçersiz hane");
    s.push_back(static_cast<char>(a * 16 + b));
  }
  return s;
}

// A body longer than kEnBuyukGovde goes on in CONTINUE records: 10 bytes over the limit give one
// full record and a CONTINUE of 10. An empty body still writes its four-byte header.
void kayit_ekle(std::string& hedef, uint16_t tur, std::string_view govde) {
  Yazici y(hedef);
  size_t ilk = std::min(govde.size(), kEnBuyukGovde);
  y.u16(tur);
  y.u16(static_cast<uint16_t>(ilk));
  y.bayt(govde.substr(0, ilk));
  for (size_t k = ilk; k < govde.size(); k += kEnBuyukGovde) {
    const size_t n = std::min(govde.size() - k, kEnBuyukGovde);
    y.u16(tur::CONTINUE);
    y.u16(static_cast<uint16_t>(n));
    y.bayt(govde.substr(k, n));
  }
}

std::string kayit_yaz(uint16_t tur, std::string_view govde) {
  std::string s;
  s.reserve(govde.size() + 4);
  kayit_ekle(s, tur, govde);
  return s;
}

// One flag covers the whole string, so a first pass looks for a character above U+00FF before
// anything is encoded. "é" alone is the byte E9, but a single "ş" (U+015F) makes the whole text
// two-byte, itself stored as 5F 01.
KodluMetin metin_kodla(std::string_view utf8) {
  KodluMetin m;
  bool genis = false;
  for (size_t i = 0; i < utf8.size();) {
    if (sonraki_karakter(utf8, i) > 0xFF) {
      genis = true;
      break;
    }
  }
  m.genis = genis;
  m.bayt.reserve(genis ? utf8.size() * 2 : utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = sonraki_karakter(utf8, i);
    ++m.karakter;
    if (!genis) {
      m.bayt.push_back(static_cast<char>(cp));
      ++m.sayi;
    } else if (cp < 0x10000) {
      m.bayt.push_back(static_cast<char>(cp & 0xFF));
      m.bayt.push_back(static_cast<char>(cp >> 8));
      ++m.sayi;
    } else {
      // Characters above U+FFFF become a surrogate pair: U+1F600 leaves v = F600, giving D83D and
      // DE00. That is one in karakter but two in sayi.
      const char32_t v = cp - 0x10000;
      const char32_t yuksek = 0xD800 + (v >> 10), alcak = 0xDC00 + (v & 0x3FF);
      m.bayt.push_back(static_cast<char>(yuksek & 0xFF));
      m.bayt.push_back(static_cast<char>(yuksek >> 8));
      m.bayt.push_back(static_cast<char>(alcak & 0xFF));
      m.bayt.push_back(static_cast<char>(alcak >> 8));
      m.sayi += 2;
    }
  }
  return m;
}

// The limits count characters; a text that is within them in characters but
// not in UTF-16 units (characters above U+FFFF) is refused as well, since its
// count field could not hold it.
Sonuc<std::string> kisa_unicode_metin(std::string_view utf8) {
  KodluMetin m = metin_kodla(utf8);
  if (m.karakter > 255 || m.sayi > 255) return hata("Metin 255 karakterden uzun");
  std::string s;
  s.reserve(m.bayt.size() + 2);
  // The count is a single byte here, which the check for 255 above guarantees to fit;
  // unicode_metin has the same layout with a two-byte count.
  s.push_back(static_cast<char>(m.sayi));
  s.push_back(static_cast<char>(m.genis ? 1 : 0));
  s.append(m.bayt);
  return s;
}

Sonuc<std::string> unicode_metin(std::string_view utf8) {
  KodluMetin m = metin_kodla(utf8);
  if (m.karakter > 32767 || m.sayi > 32767) return hata("Metin 32767 karakterden uzun");
  std::string s;
  s.reserve(m.bayt.size() + 3);
  Yazici y(s);
  y.u16(static_cast<uint16_t>(m.sayi));
  y.u8(m.genis ? 1 : 0);
  y.bayt(m.bayt);
  return s;
}

// Packs a number into 30 bits above two flags: 2 marks an integer, 1 a value stored times 100. So
// 5 becomes 5*4 + 2 = 22, and 1.25 becomes 125*4 + 3 = 503. On nullopt the caller has to store the
// full double.
std::optional<uint32_t> rk_kodla(double v) {
  constexpr double kSinir = 536870912.0;  // 2^29
  if (std::isnan(v)) return std::nullopt;
  if (v >= -kSinir && v < kSinir && std::trunc(v) == v) {
    const auto n = static_cast<int32_t>(v);
    return (static_cast<uint32_t>(n) << 2) + 2;
  }
  const double w = 100.0 * v;
  if (w >= -kSinir && w < kSinir) {
    const double r = std::nearbyint(w);  // the default mode: ties to even
    // Accepted only if dividing gives back exactly v: 1/3 rounds to 33, and 0.33 differs, so it is
    // refused.
    if (r / 100.0 == v) {
      const auto n = static_cast<int32_t>(r);
      return (static_cast<uint32_t>(n) << 2) + 3;
    }
  }
  return std::nullopt;
}

// The signed shift keeps negative integers negative. Without the integer flag, the upper 30 bits
// are the top of a double whose other bits are zero. 503 has both flags set: 503 >> 2 = 125, and
// 125 / 100 = 1.25.
double rk_coz(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t u = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &u, 8);
  }
  return (rk & 1) ? v / 100.0 : v;
}

// Fewer than four bytes left is a plain end, while a body reaching past the stream sets bozuk_ and
// stops all further reading. govde is a view, so the stream must outlive the record.
std::optional<Kayit> KayitGezgini::sonraki() {
  if (bozuk_ || konum_ + 4 > akis_.size()) return std::nullopt;
  Kayit k;
  k.konum = konum_;
  k.tur = u16_oku(akis_.data() + konum_);
  const uint16_t n = u16_oku(akis_.data() + konum_ + 2);
  if (konum_ + 4 + n > akis_.size()) {
    bozuk_ = true;
    return std::nullopt;
  }
  k.govde = akis_.substr(konum_ + 4, n);
  konum_ += 4 + n;
  return k;
}

// Looks at the type first and leaves the position alone when it is not CONTINUE, so the next
// sonraki still returns that record.
std::optional<Kayit> KayitGezgini::devam_al() {
  if (bozuk_ || konum_ + 4 > akis_.size()) return std::nullopt;
  if (u16_oku(akis_.data() + konum_) != tur::CONTINUE) return std::nullopt;
  return sonraki();
}

ParcaliMetinOkuyucu::ParcaliMetinOkuyucu(std::vector<std::string_view> parcalar)
    : p_(std::move(parcalar)) {}

// Empty pieces at the end do not count as data; the current piece is measured from k_.
bool ParcaliMetinOkuyucu::bitti() const {
  for (size_t i = i_; i < p_.size(); ++i) {
    if ((i == i_ ? p_[i].size() - k_ : p_[i].size()) > 0) return false;
  }
  return true;
}

bool ParcaliMetinOkuyucu::parca_ilerlet() {
  if (i_ + 1 >= p_.size()) return false;
  ++i_;
  k_ = 0;
  return true;
}

// Plain bytes (headers, run data): they may cross a piece boundary without a
// flag byte.
bool ParcaliMetinOkuyucu::bayt_al(size_t n, std::string& hedef) {
  // On failure the position has already moved and hedef keeps the bytes found so far.
  while (n > 0) {
    if (i_ >= p_.size()) return false;
    if (k_ >= p_[i_].size()) {
      if (!parca_ilerlet()) return false;
      continue;
    }
    const size_t al = std::min(n, p_[i_].size() - k_);
    hedef.append(p_[i_].substr(k_, al));
    k_ += al;
    n -= al;
  }
  return true;
}

bool ParcaliMetinOkuyucu::atla(size_t n) {
  std::string cop;
  return bayt_al(n, cop);
}

std::optional<uint32_t> ParcaliMetinOkuyucu::u32() {
  std::string b;
  if (!bayt_al(4, b)) return std::nullopt;
  return u32_oku(b.data());
}

// The layout is a two-byte count, the flag byte, the optional sizes of run and phonetic data, the
// characters, then that data.
std::optional<std::string> ParcaliMetinOkuyucu::unicode_metin_oku() {
  std::string bas;
  if (!bayt_al(3, bas)) return std::nullopt;
  const uint16_t sayi = u16_oku(bas.data());
  uint8_t bayrak = static_cast<uint8_t>(bas[2]);
  uint16_t zengin = 0;
  uint32_t fonetik = 0;
  // The order is fixed: the run count, if flagged, comes before the phonetic size.
  if (bayrak & 0x08) {
    std::string b;
    if (!bayt_al(2, b)) return std::nullopt;
    zengin = u16_oku(b.data());
  }
  if (bayrak & 0x04) {
    std::string b;
    if (!bayt_al(4, b)) return std::nullopt;
    fonetik = u32_oku(b.data());
  }
  std::string sonuc;
  uint32_t kalan = sayi;
  while (kalan > 0) {
    if (i_ >= p_.size()) return std::nullopt;
    if (k_ >= p_[i_].size()) {
      // The characters go on in the next piece, which starts with the flag
      // byte again: the encoding may change there.
      if (!parca_ilerlet() || p_[i_].empty()) return std::nullopt;
      // Suppose 10 characters are due and 6 fit as single bytes: if the next piece starts with
      // flag 1, the other 4 take 8 bytes after it.
      bayrak = static_cast<uint8_t>(p_[i_][0]);
      k_ = 1;
      continue;
    }
    const size_t birim = (bayrak & 0x01) ? 2 : 1;
    const size_t eldeki = (p_[i_].size() - k_) / birim;
    if (eldeki == 0) return std::nullopt;  // a unit cut between pieces
    const size_t al = std::min<size_t>(kalan, eldeki);
    const auto parca = p_[i_].substr(k_, al * birim);
    sonuc += birim == 2 ? utf16le_utf8(parca) : latin1_utf8(parca);
    k_ += al * birim;
    kalan -= static_cast<uint32_t>(al);
  }
  // Formatting runs take 4 bytes each. Both blocks must be passed over even though they are
  // unused, or the next string would start in the wrong place.
  if (!atla(4u * zengin) || !atla(fonetik)) return std::nullopt;
  return sonuc;
}

std::optional<std::string> metin_oku(std::string_view kaynak, int sayi_genisligi,
                                     size_t* tuketilen) {
  Okuyucu o(kaynak);
  const uint32_t sayi = sayi_genisligi == 1 ? o.u8() : o.u16();
  const uint8_t bayrak = o.u8();
  uint16_t zengin = 0;
  uint32_t fonetik = 0;
  if (bayrak & 0x08) zengin = o.u16();
  if (bayrak & 0x04) fonetik = o.u32();
  const size_t birim = (bayrak & 0x01) ? 2 : 1;
  auto b = o.bayt(sayi * birim);
  o.bayt(4u * zengin);
  o.bayt(fonetik);
  // This one check covers all the reads above; tuketilen is written only on success.
  if (o.tasti()) return std::nullopt;
  if (tuketilen) *tuketilen = o.konum();
  return birim == 2 ? utf16le_utf8(b) : latin1_utf8(b);
}

std::string latin1_utf8(std::string_view b) {
  std::string s;
  s.reserve(b.size() * 2);
  // Latin-1 byte values equal their code points, so each byte can be encoded directly.
  for (unsigned char c : b) utf8_ekle(s, c);
  return s;
}

// Joins surrogate pairs, so D83D DE00 becomes U+1F600, and turns a lone half into U+FFFD. An odd
// last byte is ignored.
std::string utf16le_utf8(std::string_view b) {
  std::string s;
  s.reserve(b.size() * 2);
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t u = u16_oku(b.data() + i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      const char32_t d = u16_oku(b.data() + i + 2);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        utf8_ekle(s, 0x10000 + ((u - 0xD800) << 10) + (d - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    utf8_ekle(s, u);
  }
  return s;
}

}  // namespace motor::biff
