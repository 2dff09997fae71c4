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

// The value of one digit of a character reference (hexadecimal or decimal),
// or -1 when d is none.
int basvuru_basamagi(char d, bool onaltilik) {
  if (d >= '0' && d <= '9') return d - '0';
  if (onaltilik && d >= 'a' && d <= 'f') return d - 'a' + 10;
  if (onaltilik && d >= 'A' && d <= 'F') return d - 'A' + 10;
  return -1;
}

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
// tags, comments, CDATA sections and processing instructions. `oge` counts
// the start tags it passed, enough to reserve the tree by.
std::optional<AyristirmaHatasi> on_tara(std::string_view t, std::size_t& oge) {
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
  std::size_t p = 0, derinlik = 0;
  oge = 0;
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

}  // namespace

// XML allows only these characters; the parser would turn "&#0;" into a cut text
// and "&#xD800;" into bytes that are not UTF-8.
bool xml_karakteri(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What is refused before anything is copied or built: bytes that are no
// UTF-8, then the scan above.
std::variant<std::size_t, AyristirmaHatasi> once_denetle(std::string_view bayt) {
  if (auto k = utf8_hata_konumu(bayt))
    return AyristirmaHatasi{"UTF-8 değil: geçersiz UTF-8 baytı (konum " + std::to_string(*k) + ")",
                            std::nullopt};
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  std::size_t oge = 0;
  if (auto h = on_tara(bayt.substr(bom), oge)) {
    if (h->konum) *h->konum += bom;
    return *std::move(h);
  }
  return oge;
}

std::optional<std::string> tam_on_denetim_nedeni(std::string_view bayt) {
  const auto on = once_denetle(bayt);
  if (const auto* h = std::get_if<AyristirmaHatasi>(&on)) return h->neden;
  return std::nullopt;
}

}  // namespace motor::xml_ic
