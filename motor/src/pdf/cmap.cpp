/*
 * Turns the text of a ToUnicode CMap into a map from codes to UTF-8 text, plus a list of the
 * mapped codes. cmap_ayristir first has cmap_hazirla rewrite the text so that section operators
 * stand on their own lines and hexadecimal strings become bare words. It then walks the result
 * line by line, with flags that tell which section it is in. Unreadable tokens are skipped without
 * an error, so a damaged CMap still yields the mappings that can be read.
 */
#include "pdf/cmap.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pdf/ortak.hpp"
#include "platform/metin.hpp"

namespace motor {

using pdf::onaltilik_deger;
using pdf::onaltilik_mi;
using pdf::pdf_boslugu;

void KodHaritasi::ekle(uint32_t kod, std::string metin) {
  // The index is taken before the push, so a new code points at the slot emplace_back is about to
  // fill. Entries are not removed or reordered, which keeps the stored indexes right.
  auto [it, yeni] = yer_.try_emplace(kod, girdiler_.size());
  if (yeni)
    girdiler_.emplace_back(kod, std::move(metin));
  else
    girdiler_[it->second].second = std::move(metin);
}

// The pointer leads into the entry vector, so a later ekle that adds a code can invalidate it.
// Null means the code is unmapped, while a pointer to an empty string means it is mapped to
// nothing.
const std::string* KodHaritasi::bul(uint32_t kod) const {
  auto it = yer_.find(kod);
  return it == yer_.end() ? nullptr : &girdiler_[it->second].second;
}

namespace cmap {

std::string bayt_degistir(std::string_view metin, std::string_view aranan, std::string_view yerine) {
  // An empty pattern would be found at i again and again without moving it, and the loop would not
  // end.
  if (aranan.empty()) return std::string(metin);
  std::string r;
  r.reserve(metin.size());
  size_t i = 0;
  while (true) {
    size_t j = metin.find(aranan, i);
    if (j == std::string_view::npos) break;
    r.append(metin, i, j - i);
    r.append(yerine);
    i = j + aranan.size();
  }
  r.append(metin.substr(i));
  return r;
}

std::string utf16be_coz(std::string_view b) {
  std::string r;
  size_t n = b.size() / 2;
  auto birim = [&](size_t i) {
    return static_cast<uint32_t>((static_cast<uint8_t>(b[2 * i]) << 8) | static_cast<uint8_t>(b[2 * i + 1]));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = birim(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < n) {
        uint32_t v = birim(i + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i steps over the
          // low half just used.
          utf8_ekle(r, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          ++i;
          continue;
        }
      }
      // Only the high half is replaced; the unit after it is read on its own in the next round.
      utf8_ekle(r, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8_ekle(r, 0xFFFD);
    } else {
      utf8_ekle(r, u);
    }
  }
  return r;
}

std::optional<uint32_t> onaltilik_kod(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (unsigned char c : s) {
    if (!onaltilik_mi(c)) return std::nullopt;
    v = v * 16 + static_cast<uint64_t>(onaltilik_deger(c));
    // Testing after each digit keeps v under 2^36, so the 64-bit sum cannot wrap however long the
    // string is. Leading zeros do not count against the limit.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace cmap

using cmap::bayt_degistir;
using cmap::onaltilik_kod;
using cmap::utf16be_coz;

namespace {

std::string onaltilik_baytlar(std::string_view s) {
  std::string r;
  // Digits are taken two by two: an odd last one is dropped, and a pair with a non-hexadecimal
  // character is left out whole.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned char a = s[i], b = s[i + 1];
    if (onaltilik_mi(a) && onaltilik_mi(b))
      r.push_back(static_cast<char>(onaltilik_deger(a) * 16 + onaltilik_deger(b)));
  }
  return r;
}

// Runs of separators yield no empty pieces. The pieces are views into s, which must outlive them.
std::vector<std::string_view> bol(std::string_view s, bool (*ayirici)(unsigned char)) {
  std::vector<std::string_view> r;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ayirici(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !ayirici(s[j])) ++j;
    if (j > i) r.push_back(s.substr(i, j - i));
    i = j;
  }
  return r;
}

bool bosluk_karakteri(unsigned char c) { return c == ' '; }

// A range's destination may be padded to any width; beyond this the text of
// each code would be huge, and no real CMap writes one.
constexpr size_t kAzamiHedefUzunlugu = 64;

}  // namespace

std::string cmap_hazirla(std::string_view cmap) {
  size_t bas = 0, son = cmap.size();
  while (bas < son && pdf_boslugu(cmap[bas])) ++bas;
  while (son > bas && pdf_boslugu(cmap[son - 1])) --son;
  std::string s(cmap.substr(bas, son - bas));
  s = bayt_degistir(s, "beginbfchar", "\nbeginbfchar\n");
  s = bayt_degistir(s, "endbfchar", "\nendbfchar\n");
  s = bayt_degistir(s, "beginbfrange", "\nbeginbfrange\n");
  s = bayt_degistir(s, "endbfrange", "\nendbfrange\n");
  // Dictionary brackets have to go before the split at '<' below, which would otherwise take them
  // for the start of hexadecimal strings.
  s = bayt_degistir(s, "<<", "\n{\n");
  s = bayt_degistir(s, ">>", "\n}\n");

  std::string r;
  r.reserve(s.size() + s.size() / 4);
  size_t i = 0;
  bool ilk = true;
  while (true) {
    // Each piece after the first begins just behind a '<', so what precedes its '>' is the inside
    // of a hexadecimal string. "<00 41>" comes out as the single word 0041.
    size_t j = s.find('<', i);
    std::string_view parca = std::string_view(s).substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!ilk) r.push_back(' ');
    ilk = false;
    size_t k = parca.find('>');
    if (k == std::string_view::npos) {
      r.append(parca);
    } else if (k == 0) {
      // An empty string "<>" becomes a lone dot, so it still counts as a token and the pairs after
      // it do not shift. cmap_ayristir reads the dot as empty text.
      r.append(". ");
      r.append(parca.substr(1));
    } else {
      for (char c : parca.substr(0, k))
        if (c != ' ') r.push_back(c);
      r.push_back(' ');
      r.append(parca.substr(k + 1));
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  r = bayt_degistir(r, "[", " [ ");
  // The line break after "]" ends the entry, so a range written behind an array on the same line
  // is read as a line of its own.
  r = bayt_degistir(r, "]", " ]\n ");
  for (char& c : r)
    if (c == '\r') c = '\n';
  return r;
}

void cmap_ayristir(std::string_view cmap, KodHaritasi& to_unicode, std::vector<uint32_t>& kodlar) {
  std::string hazir = cmap_hazirla(cmap);
  bool aralik = false, tekil = false;
  // An array of destinations may run over several lines. This flag and sonraki_kod carry its state
  // from one line to the next.
  bool dizi_acik = false;
  uint64_t sonraki_kod = 0;
  uint64_t yurunen = 0;

  // Array items go to consecutive codes: "<0010> <0011> [<0041> <0042>]" maps 0x10 to A and 0x11
  // to B.
  auto dizi_hedefleri = [&](const std::vector<std::string_view>& simgeler, size_t bas) {
    for (size_t i = bas; i < simgeler.size(); ++i) {
      if (simgeler[i] == "]") {
        dizi_acik = false;
        return;
      }
      // The counter is 64 bits wide, so an array running past the last 32-bit code stops adding
      // entries and does not wrap round to code 0.
      if (sonraki_kod <= 0xFFFFFFFFull) {
        to_unicode.ekle(static_cast<uint32_t>(sonraki_kod), utf16be_coz(onaltilik_baytlar(simgeler[i])));
        kodlar.push_back(static_cast<uint32_t>(sonraki_kod));
      }
      ++sonraki_kod;
    }
  };

  size_t i = 0;
  while (i <= hazir.size()) {
    size_t j = hazir.find('\n', i);
    if (j == std::string::npos) j = hazir.size();
    std::string_view satir_g = std::string_view(hazir).substr(i, j - i);
    i = j + 1;
    while (!satir_g.empty() && (satir_g.front() == ' ' || satir_g.front() == '\t')) satir_g.remove_prefix(1);
    while (!satir_g.empty() && (satir_g.back() == ' ' || satir_g.back() == '\t')) satir_g.remove_suffix(1);
    if (satir_g.empty() || satir_g[0] == '%') continue;
    std::string satir(satir_g);
    for (char& c : satir)
      if (c == '\t') c = ' ';

    if (satir.find("beginbfrange") != std::string::npos) {
      aralik = true;
    } else if (satir.find("endbfrange") != std::string::npos) {
      aralik = false;
    } else if (satir.find("beginbfchar") != std::string::npos) {
      tekil = true;
    } else if (satir.find("endbfchar") != std::string::npos) {
      tekil = false;
    } else if (aralik) {
      auto simgeler = bol(satir, [](unsigned char c) { return pdf_boslugu(c); });
      if (dizi_acik) {
        dizi_hedefleri(simgeler, 0);
        continue;
      }
      if (simgeler.size() < 3) continue;
      auto a = onaltilik_kod(simgeler[0]);
      auto b = onaltilik_kod(simgeler[1]);
      if (!a || !b) continue;
      if (simgeler[2] == "[") {
        dizi_acik = true;
        sonraki_kod = *a;
        dizi_hedefleri(simgeler, 3);
        continue;
      }
      auto c = onaltilik_kod(simgeler[2]);
      if (!c || *b < *a) continue;
      // The subtraction is done in 64 bits because the full range 0 to FFFFFFFF holds 2^32 codes,
      // which would be 0 in 32 bits. A range over a limit is dropped whole and is not charged to
      // yurunen.
      uint64_t adet = uint64_t{*b} - *a + 1;
      if (adet > kAzamiAralikKodu || yurunen + adet > kAzamiToplamAralikKodu) continue;
      if (simgeler[2].size() > kAzamiHedefUzunlugu) continue;
      yurunen += adet;
      // Leading zeros lost in the number are put back, as utf16be_coz needs full four-digit units:
      // <0041> plus 1 is 42, padded to 0042, which is B.
      size_t genislik = std::max<size_t>(simgeler[2].size(), 4);
      for (uint64_t k = 0; k < adet; ++k) {
        uint64_t hedef = uint64_t{*c} + k;
        char tampon[32];
        // The sum of a 32-bit start and an offset under 65536 has at most nine hexadecimal digits,
        // so the buffer is large enough.
        auto [p, ec] = std::to_chars(tampon, tampon + sizeof tampon, hedef, 16);
        std::string hex(tampon, p);
        for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (hex.size() < genislik) hex.insert(0, genislik - hex.size(), '0');
        uint32_t kod = static_cast<uint32_t>(*a + k);
        to_unicode.ekle(kod, utf16be_coz(onaltilik_baytlar(hex)));
        kodlar.push_back(kod);
      }
    } else if (tekil) {
      auto simgeler = bol(satir, bosluk_karakteri);
      for (size_t k = 0; k + 1 < simgeler.size(); k += 2) {
        std::string_view hedef = simgeler[k + 1];
        std::string metin;
        // More than three digits are read as UTF-16BE. A shorter target has its byte taken as a
        // code point, so <41> is A.
        if (hedef == ".") {
        } else if (hedef.size() > 3) {
          metin = utf16be_coz(onaltilik_baytlar(hedef));
        } else {
          for (unsigned char ch : onaltilik_baytlar(hedef)) utf8_ekle(metin, ch);
        }
        auto kod = onaltilik_kod(simgeler[k]);
        // A bad code costs only its own pair; the other pairs on the line are still read.
        if (!kod) continue;
        to_unicode.ekle(*kod, std::move(metin));
        kodlar.push_back(*kod);
      }
    }
  }
}

}  // namespace motor
