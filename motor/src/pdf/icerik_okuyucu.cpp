/*
 * Splits a PDF content stream into numbers, names, strings, arrays and operator words, one item
 * per call. IcerikOkuyucu::oge skips blanks and comments, assembles arrays itself and leaves other
 * items to tekil_oge, which picks a reader by the first byte. The readers move the caller's offset
 * past what they consume, so calling again with the same offset carries on until VeriSonu is
 * returned. Strings, dictionaries and arrays left open end with the data.
 */
#include "pdf/icerik_okuyucu.hpp"

#include <charconv>
#include <cstdlib>

#include "pdf/ortak.hpp"
#include "platform/metin.hpp"
#include "platform/noktali_sayilar.hpp"

namespace motor {

using pdf::onaltilik_deger;
using pdf::onaltilik_mi;
using pdf::pdf_boslugu;

namespace {

// These bytes end a name, number or word even without a blank, so "/F1[" splits before the
// bracket.
bool sinirlayici(unsigned char c) {
  return pdf_boslugu(c) || c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' ||
         c == ']' || c == '{' || c == '}';
}

void bosluk_atla(std::string_view s, size_t& i) {
  while (i < s.size()) {
    unsigned char c = s[i];
    if (pdf_boslugu(c)) {
      ++i;
    } else if (c == '%') {
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    } else {
      break;
    }
  }
}

// Balanced parentheses belong to the text and only the outer pair is dropped: "(a(b)c)" gives
// a(b)c.
std::string duz_metin_oku(std::string_view s, size_t& i) {
  // s[i] == '('
  ++i;
  std::string r;
  int derinlik = 1;
  while (i < s.size()) {
    unsigned char c = s[i++];
    if (c == '\\') {
      if (i >= s.size()) break;
      unsigned char e = s[i++];
      switch (e) {
        case 'n': r.push_back('\n'); break;
        case 'r': r.push_back('\r'); break;
        case 't': r.push_back('\t'); break;
        case 'b': r.push_back('\b'); break;
        case 'f': r.push_back('\f'); break;
        case '\r':
          // A backslash at a line end joins the lines and adds nothing to the text. CR LF counts
          // as one line end.
          if (i < s.size() && s[i] == '\n') ++i;
          break;
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            // Up to three octal digits form one byte: \101 runs 1, 8, 65 and gives A. Values above
            // 255 keep their low eight bits.
            for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
            r.push_back(static_cast<char>(v & 0xFF));
          } else {
            r.push_back(static_cast<char>(e));
          }
      }
    } else if (c == '(') {
      ++derinlik;
      r.push_back('(');
    } else if (c == ')') {
      if (--derinlik == 0) break;
      r.push_back(')');
    } else {
      r.push_back(static_cast<char>(c));
    }
  }
  return r;
}

std::string onaltilik_metin_oku(std::string_view s, size_t& i) {
  // s[i] == '<'
  ++i;
  std::string r;
  // Holds the first digit of a pair until the second arrives, -1 when none is waiting. Blanks
  // between the two digits therefore do no harm.
  int yarim = -1;
  while (i < s.size()) {
    unsigned char c = s[i++];
    if (c == '>') break;
    if (!onaltilik_mi(c)) continue;
    if (yarim < 0) {
      yarim = onaltilik_deger(c);
    } else {
      r.push_back(static_cast<char>(yarim * 16 + onaltilik_deger(c)));
      yarim = -1;
    }
  }
  // An odd last digit counts as if a 0 followed: <414> gives the bytes 41 and 40.
  if (yarim >= 0) r.push_back(static_cast<char>(yarim * 16));
  return r;
}

void sozluk_atla(std::string_view s, size_t& i) {
  // s[i..] == "<<"
  i += 2;
  int derinlik = 1;
  while (i < s.size()) {
    if (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '<') {
      ++derinlik;
      i += 2;
    } else if (s[i] == '>' && i + 1 < s.size() && s[i + 1] == '>') {
      i += 2;
      if (--derinlik == 0) return;
    } else {
      ++i;
    }
  }
}

std::string ad_oku(std::string_view s, size_t& i) {
  // s[i] == '/'
  ++i;
  std::string r = "/";
  while (i < s.size() && !sinirlayici(s[i])) {
    unsigned char c = s[i];
    // "/A#20B" becomes "/A B". A '#' without two hexadecimal digits behind it stays as written.
    if (c == '#' && i + 2 < s.size() && onaltilik_mi(s[i + 1]) && onaltilik_mi(s[i + 2])) {
      utf8_ekle(r, static_cast<uint32_t>(onaltilik_deger(s[i + 1]) * 16 + onaltilik_deger(s[i + 2])));
      i += 3;
    } else {
      utf8_ekle(r, c);
      ++i;
    }
  }
  return r;
}

bool sayi_coz(std::string_view w, double& d) {
  if (w.empty()) return false;
  unsigned char ilk = w[0];
  if (!((ilk >= '0' && ilk <= '9') || ilk == '+' || ilk == '-' || ilk == '.')) return false;
  std::string_view g = w;
  if (g[0] == '+') {
    g.remove_prefix(1);
    // from_chars takes no leading plus, so it is removed above; "+-5" must not turn into -5 that
    // way.
    if (g.empty() || g[0] == '+' || g[0] == '-') return false;
  }
  // from_chars would take "-inf" and "nan"; only decimal forms are numbers.
  for (unsigned char c : g)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  auto [p, ec] = std::from_chars(g.data(), g.data() + g.size(), d, std::chars_format::general);
  // The whole word has to be consumed, so "1.2.3" is not a number and comes out as an operator
  // word.
  if (p != g.data() + g.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    const NoktaliSayilar noktali;  // "1.5e-400" is 0 here, not 1 under a comma locale
    // from_chars leaves d unchanged when the value is out of range, so strtod supplies it: 1e999
    // becomes infinity.
    d = std::strtod(std::string(g).c_str(), nullptr);
    return true;
  }
  return ec == std::errc();
}

}  // namespace

void IcerikOkuyucu::say() {
  // Stops at zero, since an unsigned counter would wrap to a huge budget.
  if (butce && *butce > 0) --*butce;
}

// Skips a nested array, whose items no operator ever reads.
void IcerikOkuyucu::ic_dizi_atla(size_t& i) {
  ++i;
  // Depth is counted and not recursed into, so deep nesting uses no extra stack.
  size_t derinlik = 1;
  while (true) {
    bosluk_atla(s, i);
    if (i >= s.size()) return;
    unsigned char c = s[i];
    if (c == ']') {
      ++i;
      if (--derinlik == 0) return;
    } else if (c == '[') {
      ++i;
      ++derinlik;
    } else {
      tekil_oge(i);
    }
    say();
  }
}

// Needs i inside the data and moves it forward by at least one byte, which the loops calling it
// rely on to finish.
Oge IcerikOkuyucu::tekil_oge(size_t& i) {
  unsigned char c = s[i];
  Islenen r;
  switch (c) {
    case '(':
      r.tur = Islenen::Tur::Metin;
      r.metin = duz_metin_oku(s, i);
      return r;
    case '<':
      if (i + 1 < s.size() && s[i + 1] == '<') {
        sozluk_atla(s, i);
        // A dictionary yields an empty operand of kind Bos, as do the stray closing marks below.
        return r;
      }
      r.tur = Islenen::Tur::Metin;
      r.metin = onaltilik_metin_oku(s, i);
      return r;
    case ')':
    case '>':
    case ']':
    case '{':
    case '}':
      ++i;
      return r;
    case '/':
      r.tur = Islenen::Tur::Ad;
      r.metin = ad_oku(s, i);
      return r;
    default: {
      size_t j = i;
      while (j < s.size() && !sinirlayici(s[j])) ++j;
      if (j == i) ++j;  // never empty here; guards progress all the same
      std::string_view w = s.substr(i, j - i);
      i = j;
      double d;
      if (utf8_gecerli_mi(w) && sayi_coz(w, d)) {
        r.tur = Islenen::Tur::Sayi;
        r.sayi = d;
        return r;
      }
      return IslecSozcugu{std::string(w)};
    }
  }
}

Oge IcerikOkuyucu::oge(size_t& i) {
  bosluk_atla(s, i);
  if (i >= s.size()) return VeriSonu{};
  say();
  if (s[i] != '[') return tekil_oge(i);
  ++i;
  Islenen dizi;
  dizi.tur = Islenen::Tur::Dizi;
  while (true) {
    bosluk_atla(s, i);
    if (i >= s.size()) break;
    if (s[i] == ']') {
      ++i;
      break;
    }
    if (butce && *butce == 0) {
      // A spent budget moves the offset to the end of the data, so the array closes with what it
      // has and the next call returns VeriSonu.
      i = s.size();
      break;
    }
    say();
    if (s[i] == '[') {
      ic_dizi_atla(i);
      // An inner array is kept as an empty one, so the items after it hold their positions.
      Islenen ic;
      ic.tur = Islenen::Tur::Dizi;
      dizi.dizi.push_back(std::move(ic));
      continue;
    }
    Oge o = tekil_oge(i);
    // Operator words inside an array are dropped; only operands are stored.
    if (auto* is = std::get_if<Islenen>(&o)) dizi.dizi.push_back(std::move(*is));
  }
  return dizi;
}

Oge sonraki_oge(std::string_view icerik, size_t& konum) {
  IcerikOkuyucu o{icerik, nullptr};
  return o.oge(konum);
}

}  // namespace motor
