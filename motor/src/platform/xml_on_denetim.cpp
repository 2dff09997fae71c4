#include "platform/xml_on_denetim.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/kod_cozme.hpp"
#include "platform/xml.hpp"
#include "platform/xml_akis.hpp"

namespace motor::xml_ic {
namespace {

using xml_akis::ic::ad_basi;
using xml_akis::ic::ad_karakteri;

// The reference that starts at t[i] ("&"): the reason it is refused, or
// nothing. A "&" that does not start a complete reference stays literal text,
// as the parser keeps it.
std::optional<std::string> basvuru_hatasi(std::string_view t, std::size_t i) {
  const std::size_t n = t.size();
  std::size_t j = i + 1;
  if (j < n && t[j] == '#') {
    ++j;
    const bool onaltilik = j < n && t[j] == 'x';
    if (onaltilik) ++j;
    unsigned long deger = 0;
    std::size_t basamak = 0;
    for (; j < n; ++j, ++basamak) {
      const int v = basvuru_basamagi(t[j], onaltilik);
      if (v < 0) break;
      deger = deger * (onaltilik ? 16 : 10) + v;
      if (deger > 0x10FFFF) deger = 0x110000;  // stays out of range, never wraps
    }
    if (basamak > 0 && j < n && t[j] == ';' && !xml_karakteri(deger)) return std::string("geçersiz karakter başvurusu");
    return std::nullopt;
  }
  if (j >= n || !ad_basi(static_cast<unsigned char>(t[j]))) return std::nullopt;
  while (j < n && ad_karakteri(static_cast<unsigned char>(t[j]))) ++j;
  if (j >= n || t[j] != ';') return std::nullopt;
  const std::string_view ad = t.substr(i + 1, j - i - 1);
  if (ad == "amp" || ad == "lt" || ad == "gt" || ad == "quot" || ad == "apos") return std::nullopt;
  // Only a document type could declare it, and those are refused.
  return "tanımsız varlık başvurusu '&" + std::string(ad) + ";'";
}

// What is refused before a tree is built: characters XML does not allow,
// references it cannot resolve, and documents larger or deeper than any
// invoice. Markup errors are left to the parser; the scan only has to find
// tags, comments, CDATA sections and processing instructions.
std::optional<AyristirmaHatasi> on_tara(std::string_view t) {
  const std::size_t n = t.size();
  if (auto k = xml_akis::ic::yasak_karakter_konumu(t)) return AyristirmaHatasi{"XML'in izin vermediği karakter", *k};
  // Each search is bounded by the text's end: a document without "&" costs
  // one pass, not one per text.
  auto metin_denetle = [&](std::size_t bas, std::size_t son) -> std::optional<AyristirmaHatasi> {
    const std::string_view metin = t.substr(0, son);
    for (std::size_t k = metin.find('&', bas); k != std::string_view::npos; k = metin.find('&', k + 1))
      if (auto h = basvuru_hatasi(metin, k)) return AyristirmaHatasi{*h, k};
    return std::nullopt;
  };
  std::size_t p = 0, derinlik = 0, oge = 0;
  for (;;) {
    const std::size_t q = t.find('<', p);
    if (auto h = metin_denetle(p, q == std::string_view::npos ? n : q)) return h;
    if (q == std::string_view::npos || q + 1 >= n) return std::nullopt;
    auto atla = [&](std::string_view bas, std::string_view son) -> std::size_t {
      if (t.compare(q, bas.size(), bas) != 0) return 0;
      const std::size_t k = t.find(son, q + bas.size());
      return k == std::string_view::npos ? n : k + son.size();
    };
    std::size_t sonra = atla("<!--", "-->");
    if (!sonra) sonra = atla("<![CDATA[", "]]>");
    if (!sonra) sonra = atla("<?", "?>");
    if (sonra) {
      p = sonra;
      continue;
    }
    if (t[q + 1] == '!') {
      if (t.compare(q, 9, "<!DOCTYPE") == 0)
        return AyristirmaHatasi{"belge türü bildirimi (DOCTYPE) kabul edilmiyor", q};
      return std::nullopt;  // the parser names what this is
    }
    // A tag runs to the first ">" outside a quoted value.
    std::size_t r = q + 1;
    char tirnak = 0;
    for (; r < n; ++r) {
      const char c = t[r];
      if (tirnak) {
        if (c == tirnak) tirnak = 0;
        else if (c == '&')
          if (auto h = basvuru_hatasi(t, r)) return AyristirmaHatasi{*h, r};
      } else if (c == '"' || c == '\'') {
        tirnak = c;
      } else if (c == '>') {
        break;
      }
    }
    if (r >= n) return std::nullopt;
    if (t[q + 1] == '/') {
      if (derinlik > 0) --derinlik;
    } else {
      if (++oge > kXmlEnCokOge) return AyristirmaHatasi{"XML çok büyük (en fazla 2.000.000 öğe); okunmadı.", std::nullopt};
      if (t[r - 1] != '/' && ++derinlik > kXmlEnCokDerinlik)
        return AyristirmaHatasi{"XML 1.000 düzeyden derin; okunmadı.", std::nullopt};
    }
    p = r + 1;
  }
}

// --- The quick pre-scan ------------------------------------------------------
//
// The checks before a parse are three passes over the whole document: UTF-8,
// the forbidden characters, then on_tara. Nearly every file passes them all,
// so one pass first answers only whether it would. A file it is not sure of
// (any fault, or markup at which on_tara stops looking) goes through the
// three passes, which name the reason: a file is refused alike, for the same
// reason, either way.
//
// Two forms: the block pass below, which looks at 64 bytes at a time through
// bit masks and needs no tag structure when a file has too few '<' to reach
// the depth limit (every invoice of a usual size), and the tag walk after it
// for the rest, which follows the markup as on_tara does. Both go a byte at
// a time: only documents read as a tree pass here (the invoice window, an
// invoice the plain index refuses), none in the refund run of the benchmark
// period, and SSE2 saved milliseconds per invoice (0.5 s on a 90 MB journal
// parsed as a tree, which no command does).

// The bytes a pass stops at: up to three markup characters, controls other
// than tab and line ends (forbidden), and every byte from 0x80 up (UTF-8
// sequences need a closer look).
struct Duraklar {
  unsigned char a, b, c;  // the markup characters; repeat one for fewer
  bool durur(unsigned char x) const {
    return x == a || x == b || x == c || x >= 0x80 || (x < 0x20 && x != '\t' && x != '\n' && x != '\r');
  }
};

// The first position from i on where the pass stops (n when none).
inline std::size_t ilk_durak(const unsigned char* b, std::size_t i, std::size_t n, Duraklar d) {
  for (; i < n; ++i)
    if (d.durur(b[i])) return i;
  return n;
}

// The byte at i is a control or from 0x80 up: where the next character
// starts, or nothing when XML or UTF-8 refuses this one.
inline std::optional<std::size_t> karakteri_gec(const unsigned char* b, std::size_t i, std::size_t n) {
  const unsigned char c = b[i];
  if (c < 0x80) {
    if (c == '\t' || c == '\n' || c == '\r') return i + 1;
    return std::nullopt;
  }
  if (c == 0xEF && i + 2 < n && b[i + 1] == 0xBF && (b[i + 2] == 0xBE || b[i + 2] == 0xBF)) return std::nullopt;
  const std::size_t u = utf8_dizi_uzunlugu(b + i, n - i);
  if (u == 0) return std::nullopt;
  return i + u;
}

// The tag walk: whether the three passes would find nothing in `t`, stopping
// at each markup character, control and byte from 0x80 up and passing over
// the rest; the number of start tags when they would.
std::optional<std::size_t> etiketleri_yuruyerek_tara(std::string_view t) {
  const auto* b = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  std::size_t i = 0, derinlik = 0, oge = 0;
  // Past a comment, CDATA section or instruction: only characters matter
  // until its end mark. One that is not closed ends the scan, as in on_tara.
  auto bolumu_gec = [&](std::size_t j, std::string_view son) -> std::optional<std::size_t> {
    const auto ilk = static_cast<unsigned char>(son[0]);
    for (;;) {
      j = ilk_durak(b, j, n, {ilk, ilk, ilk});
      if (j >= n) return n;
      if (b[j] == ilk) {
        if (t.compare(j, son.size(), son) == 0) return j + son.size();
        ++j;
        continue;
      }
      auto sonraki = karakteri_gec(b, j, n);
      if (!sonraki) return std::nullopt;
      j = *sonraki;
    }
  };
  for (;;) {
    i = ilk_durak(b, i, n, {'<', '&', '&'});
    if (i >= n) return oge;
    if (b[i] == '&') {
      if (basvuru_hatasi(t, i)) return std::nullopt;
      ++i;
      continue;
    }
    if (b[i] != '<') {
      auto sonraki = karakteri_gec(b, i, n);
      if (!sonraki) return std::nullopt;
      i = *sonraki;
      continue;
    }
    const std::size_t q = i;
    if (q + 1 >= n) return oge;
    std::optional<std::size_t> sonra;
    if (b[q + 1] == '!') {
      if (t.compare(q, 4, "<!--") == 0) sonra = bolumu_gec(q + 4, "-->");
      else if (t.compare(q, 9, "<![CDATA[") == 0) sonra = bolumu_gec(q + 9, "]]>");
      else return std::nullopt;  // a document type, or markup on_tara leaves to the parser
    } else if (b[q + 1] == '?') {
      sonra = bolumu_gec(q + 2, "?>");
    } else {
      // A tag, to the first ">" outside a quoted value.
      std::size_t r = q + 1;
      for (;;) {
        r = ilk_durak(b, r, n, {'>', '"', '\''});
        if (r >= n) return oge;  // not closed: on_tara stops here, the parser refuses it
        const unsigned char c = b[r];
        if (c == '>') break;
        if (c == '"' || c == '\'') {
          const unsigned char tirnak = c;
          for (++r;;) {
            r = ilk_durak(b, r, n, {tirnak, '&', '&'});
            if (r >= n) return oge;
            if (b[r] == tirnak) break;
            if (b[r] == '&') {
              if (basvuru_hatasi(t, r)) return std::nullopt;
              ++r;
              continue;
            }
            auto sonraki = karakteri_gec(b, r, n);
            if (!sonraki) return std::nullopt;
            r = *sonraki;
          }
          ++r;
          continue;
        }
        auto sonraki = karakteri_gec(b, r, n);
        if (!sonraki) return std::nullopt;
        r = *sonraki;
      }
      if (b[q + 1] == '/') {
        if (derinlik > 0) --derinlik;
      } else {
        if (++oge > kXmlEnCokOge) return std::nullopt;
        if (b[r - 1] != '/' && ++derinlik > kXmlEnCokDerinlik) return std::nullopt;
      }
      sonra = r + 1;
    }
    if (!sonra) return std::nullopt;
    i = *sonra;
  }
}


// The bytes of one 64-byte block the block pass looks at, bit k for byte k.
struct BlokMaskeleri {
  std::uint64_t acik = 0;       // '<'
  std::uint64_t bolu = 0;       // '/'
  std::uint64_t unlem = 0;      // '!'
  std::uint64_t ve = 0;         // '&'
  std::uint64_t denetim = 0;    // controls other than tab and line ends
  std::uint64_t yuksek = 0;     // 0x80 and up
  std::uint64_t devam = 0;      // 0x80 to 0xBF: UTF-8 continuation bytes
  std::uint64_t ikili_bas = 0;  // 0xC2 to 0xDF: lead of a two-byte sequence
};

inline BlokMaskeleri blok_maskeleri(const unsigned char* p) {
  BlokMaskeleri m;
  for (int k = 0; k < 64; ++k) {
    const unsigned char c = p[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (c == '<') m.acik |= bit;
    if (c == '/') m.bolu |= bit;
    if (c == '!') m.unlem |= bit;
    if (c == '&') m.ve |= bit;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') m.denetim |= bit;
    if (c >= 0x80) m.yuksek |= bit;
    if (c >= 0x80 && c <= 0xBF) m.devam |= bit;
    if (c >= 0xC2 && c <= 0xDF) m.ikili_bas |= bit;
  }
  return m;
}

inline std::size_t bit_sayisi(std::uint64_t x) { return static_cast<std::size_t>(__builtin_popcountll(x)); }
inline std::size_t ilk_bit(std::uint64_t x) { return static_cast<std::size_t>(__builtin_ctzll(x)); }

}  // namespace

// XML allows only these characters; the parser would turn "&#0;" into a cut text
// and "&#xD800;" into bytes that are not UTF-8.
bool xml_karakteri(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The block pass. UTF-8 made of ASCII and two-byte sequences (all of
// Turkish) is checked on the masks alone: each lead is followed by exactly
// one continuation byte and each continuation byte follows a lead. A block
// with any other byte from 0x80 up is checked a character at a time. The
// '&' references are all checked, wherever they stand, and every "<!" must
// open a comment or a CDATA section (it could be a document type): that is
// more than on_tara looks at, so a file cleared here is cleared there. The
// element and depth limits need no tag structure while the file holds at
// most 1,000 '<': on_tara counts a start tag at a '<' each, and nests no
// deeper than it counted. A file with more gets the tag walk.
static_assert(kXmlEnCokDerinlik <= kXmlEnCokOge);
std::optional<std::size_t> on_tarama_temiz(std::string_view t) {
  const auto* b = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  std::size_t acik_sayisi = 0, bitis_sayisi = 0;
  // UTF-8 is checked up to here, a character's first byte (or the lead of a
  // two-byte sequence on the last byte of the block before).
  std::size_t utf8_basi = 0;
  unsigned char son_blok[64];
  for (std::size_t i = 0; i < n; i += 64) {
    const unsigned char* p = b + i;
    const std::size_t boy = std::min<std::size_t>(64, n - i);
    if (boy < 64) {
      // Spaces are nothing the pass looks for.
      std::memset(son_blok, ' ', sizeof son_blok);
      std::memcpy(son_blok, p, boy);
      p = son_blok;
    }
    const BlokMaskeleri m = blok_maskeleri(p);
    if (m.denetim) return std::nullopt;

    // The continuation bytes of a sequence begun in the block before.
    const std::uint64_t onceden = utf8_basi > i ? (std::uint64_t{1} << (utf8_basi - i)) - 1 : 0;
    const std::uint64_t tasan = utf8_basi < i ? 1 : 0;
    if ((m.yuksek & ~m.devam & ~m.ikili_bas & ~onceden) == 0) {
      if ((m.devam & ~onceden) != (((m.ikili_bas << 1) | tasan) & ~onceden)) return std::nullopt;
      utf8_basi = (m.ikili_bas >> 63) ? i + 63 : i + 64;
    } else {
      std::size_t j = utf8_basi;
      while (j < i + boy) {
        if (b[j] < 0x80) {
          ++j;
          continue;
        }
        auto sonraki = karakteri_gec(b, j, n);
        if (!sonraki) return std::nullopt;
        j = *sonraki;
      }
      utf8_basi = j;
    }

    for (std::uint64_t v = m.ve; v; v &= v - 1)
      if (basvuru_hatasi(t, i + ilk_bit(v))) return std::nullopt;
    for (std::uint64_t v = m.unlem; v; v &= v - 1) {
      const std::size_t k = i + ilk_bit(v);
      if (k == 0 || b[k - 1] != '<') continue;
      if (t.compare(k - 1, 4, "<!--") != 0 && t.compare(k - 1, 9, "<![CDATA[") != 0) return std::nullopt;
    }
    const std::uint64_t sonraki_bolu = i + 64 < n && b[i + 64] == '/' ? std::uint64_t{1} << 63 : 0;
    acik_sayisi += bit_sayisi(m.acik);
    bitis_sayisi += bit_sayisi(m.acik & ((m.bolu >> 1) | sonraki_bolu));
  }
  // A two-byte lead on the very last byte has nothing after it.
  if (utf8_basi < n) return std::nullopt;
  if (acik_sayisi > kXmlEnCokDerinlik) return etiketleri_yuruyerek_tara(t);
  // The start tags, with the declaration and any comments: enough to
  // reserve the tree by.
  return acik_sayisi - bitis_sayisi;
}

// What is refused before anything is copied or built: bytes that are no
// UTF-8, then the scan above.
std::optional<AyristirmaHatasi> tam_once_denetle(std::string_view bayt) {
  if (auto k = utf8_hata_konumu(bayt))
    return AyristirmaHatasi{"UTF-8 değil: geçersiz UTF-8 baytı (konum " + std::to_string(*k) + ")",
                            std::nullopt};
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  if (auto h = on_tara(bayt.substr(bom))) {
    if (h->konum) *h->konum += bom;
    return h;
  }
  return std::nullopt;
}

// The quick pass clears nearly every file; the others get the full checks.
// A cleared file comes with its number of start tags (0 when not counted).
std::variant<std::size_t, AyristirmaHatasi> once_denetle(std::string_view bayt) {
  if (auto oge = on_tarama_temiz(bomlari_at(bayt))) return *oge;
  if (auto h = tam_once_denetle(bayt)) return *std::move(h);
  return std::size_t{0};
}

bool karakterler_gecerli(std::string_view t) {
  const auto* b = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n;) {
    if (b[i] >= 0x20 && b[i] < 0x80) {
      ++i;
      continue;
    }
    auto sonraki = karakteri_gec(b, i, n);
    if (!sonraki) return false;
    i = *sonraki;
  }
  return true;
}

bool hizli_on_tarama_temiz(std::string_view bayt) { return on_tarama_temiz(bomlari_at(bayt)).has_value(); }
std::optional<std::string> tam_on_denetim_nedeni(std::string_view bayt) {
  if (auto h = tam_once_denetle(bayt)) return h->neden;
  return std::nullopt;
}

}  // namespace motor::xml_ic
