#include "platform/json_metin.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace motor {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is ill-formed;
// `bozuk` then gets the length of the maximal ill-formed subpart to skip.
size_t utf8_uzunluk(std::string_view s, size_t i, size_t& bozuk) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bozuk = 1;
  if (c < 0x80) return 1;
  size_t n;
  unsigned char alt = 0x80, ust = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) alt = 0xA0;
    if (c == 0xED) ust = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) alt = 0x90;
    if (c == 0xF4) ust = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) {
      bozuk = k;
      return 0;
    }
    unsigned char d = b(i + k);
    unsigned char a = k == 1 ? alt : 0x80, u = k == 1 ? ust : 0xBF;
    if (d < a || d > u) {
      bozuk = k;
      return 0;
    }
  }
  return n;
}

void metin_yaz(std::string& o, std::string_view s) {
  static const char kOnaltilik[] = "0123456789abcdef";
  o.push_back('"');
  for (size_t i = 0; i < s.size();) {
    // Printable ASCII, nearly all of a store's text, goes over in runs: the
    // 14 MB store of a 100,000-row portal import took some 20 ms byte by
    // byte, 5 ms so.
    size_t j = i;
    // Unsigned: where char is unsigned a byte of 0x80 or more would pass
    // as plain text and skip the UTF-8 check below.
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++j;
    }
    if (j > i) {
      o.append(s.data() + i, j - i);
      i = j;
      continue;
    }
    size_t bozuk;
    size_t n = utf8_uzunluk(s, i, bozuk);
    if (n == 0) {
      o += "\xEF\xBF\xBD";
      i += bozuk;
      continue;
    }
    if (n > 1) {
      o.append(s.substr(i, n));
      i += n;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i++]);
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\b': o += "\\b"; break;
      case '\t': o += "\\t"; break;
      case '\n': o += "\\n"; break;
      case '\f': o += "\\f"; break;
      case '\r': o += "\\r"; break;
      default:
        if (c < 0x20) {
          o += "\\u00";
          o.push_back(kOnaltilik[c >> 4]);
          o.push_back(kOnaltilik[c & 15]);
        } else {
          o.push_back(static_cast<char>(c));
        }
    }
  }
  o.push_back('"');
}

template <class J>
void deger_yaz(std::string& o, const J& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      o += j.template get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
      o += std::to_string(j.template get<int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      o += std::to_string(j.template get<uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      o += json_sayi_metni(j.template get<double>());
      return;
    case nlohmann::json::value_t::string:
      metin_yaz(o, j.template get_ref<const std::string&>());
      return;
    default:  // null, discarded, binary
      o += "null";
      return;
  }
}

// With a stack of its own instead of one call per level: a value nested
// 100,000 deep (an outside answer, a command argument) must not end the
// program on the thread's stack.
template <class J>
void yaz(std::string& o, const J& kok, int girinti) {
  struct Duzey {
    const J* kap;
    typename J::const_iterator it;
  };
  std::vector<Duzey> yigin;
  auto satir = [&](std::size_t d) {
    if (girinti < 0) return;
    o.push_back('\n');
    o.append(static_cast<size_t>(girinti) * d, ' ');
  };
  // Writes one value; a non-empty array or object opens a level instead.
  auto ac = [&](const J& j) {
    if ((j.is_array() || j.is_object()) && !j.empty()) {
      o.push_back(j.is_array() ? '[' : '{');
      yigin.push_back({&j, j.cbegin()});
    } else if (j.is_array()) {
      o += "[]";
    } else if (j.is_object()) {
      o += "{}";
    } else {
      deger_yaz(o, j);
    }
  };
  ac(kok);
  while (!yigin.empty()) {
    Duzey& d = yigin.back();
    if (d.it == d.kap->cend()) {
      const bool dizi = d.kap->is_array();
      yigin.pop_back();
      satir(yigin.size());
      o.push_back(dizi ? ']' : '}');
      continue;
    }
    if (d.it != d.kap->cbegin()) o.push_back(',');
    satir(yigin.size());
    if (d.kap->is_object()) {
      metin_yaz(o, d.it.key());
      o += girinti < 0 ? ":" : ": ";
    }
    const J& e = *d.it;
    ++d.it;  // before `ac`, which may grow the stack and move `d`
    ac(e);
  }
}

}  // namespace

std::string json_sayi_metni(double d) {
  if (!std::isfinite(d)) return "null";
  std::string o;
  if (std::signbit(d)) {
    o.push_back('-');
    d = -d;
  }
  if (d == 0) return o + "0.0";
  // Shortest round-trip digits come from to_chars; the layout is ours.
  char tampon[64];
  auto r = std::to_chars(tampon, tampon + sizeof tampon, d, std::chars_format::scientific);
  std::string_view bilimsel(tampon, static_cast<size_t>(r.ptr - tampon));
  size_t e = bilimsel.find('e');
  std::string basamak;
  for (char c : bilimsel.substr(0, e))
    if (c != '.') basamak.push_back(c);
  int us = std::atoi(std::string(bilimsel.substr(e + 1)).c_str());
  int uzunluk = static_cast<int>(basamak.size());
  // value = basamak * 10^k, with 10^(kk-1) <= value < 10^kk
  int k = us - (uzunluk - 1);
  int kk = uzunluk + k;
  if (k >= 0 && kk <= 16) {
    o += basamak;
    o.append(static_cast<size_t>(k), '0');
    o += ".0";
  } else if (kk > 0 && kk <= 16) {
    o += basamak.substr(0, static_cast<size_t>(kk));
    o.push_back('.');
    o += basamak.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    o += "0.";
    o.append(static_cast<size_t>(-kk), '0');
    o += basamak;
  } else {
    o.push_back(basamak[0]);
    if (uzunluk > 1) {
      o.push_back('.');
      o += basamak.substr(1);
    }
    o.push_back('e');
    o += std::to_string(kk - 1);
  }
  return o;
}

std::string json_guzel_yaz(const nlohmann::json& deger) {
  std::string o;
  yaz(o, deger, 2);
  return o;
}
std::string json_guzel_yaz(const nlohmann::ordered_json& deger) {
  std::string o;
  yaz(o, deger, 2);
  return o;
}
void json_metni_ekle(std::string& hedef, std::string_view metin) { metin_yaz(hedef, metin); }

std::string json_kisa_yaz(const nlohmann::json& deger) {
  std::string o;
  yaz(o, deger, -1);
  return o;
}
std::string json_kisa_yaz(const nlohmann::ordered_json& deger) {
  std::string o;
  yaz(o, deger, -1);
  return o;
}

}  // namespace motor
