/*
 * Finds the embedded file for a request path, decompresses it, and gives the MIME type for a
 * path's extension. Each candidate path is normalised to a key with a leading slash and looked up
 * by binary search, so the table must stay in strcmp order. The first key present settles the
 * answer: if its stream fails to decompress, no later candidate is tried.
 */
#include "platform/gomulu.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace orvanta {

namespace {

// Both separators split parts; empty parts vanish, so "js//a.js" and
// "js\a.js" reach "/js/a.js".
std::string anahtar(std::string_view yol) {
  std::string k;
  size_t i = 0;
  while (i <= yol.size()) {
    size_t j = yol.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = yol.size();
    if (j > i) {
      k += '/';
      k.append(yol.substr(i, j - i));
    }
    i = j + 1;
  }
  // An empty path, or one made only of separators, becomes "/".
  return k.empty() ? std::string("/") : k;
}

const GomuluDosya* ara(std::span<const GomuluDosya> tablo, const std::string& k) {
  auto it = std::lower_bound(tablo.begin(), tablo.end(), k, [](const GomuluDosya& d, const std::string& s) {
    return std::strcmp(d.yol, s.c_str()) < 0;
  });
  // lower_bound gives the first entry not below the key, which may be a different path or the end.
  if (it != tablo.end() && k == it->yol) return &*it;
  return nullptr;
}

}  // namespace

std::optional<BulunanDosya> gomulu_bul(std::string_view istenen, std::span<const GomuluDosya> tablo) {
  std::string yol;
  if (istenen.empty()) {
    yol = "index.html";
  } else {
    yol = std::string(istenen.substr(istenen[0] == '/' ? 1 : 0));
  }
  // "yardim" tries "/yardim", "/yardim.html", "/yardim/index.html" and then "/index.html", so an
  // unknown path gets the start page.
  const std::string denemeler[] = {yol, yol + ".html", yol + "/index.html", "index.html"};
  for (const auto& d : denemeler) {
    const GomuluDosya* g = ara(tablo, anahtar(d));
    if (!g) continue;
    BulunanDosya b;
    b.yol = g->yol;
    b.icerik.resize(g->acik_boyut);
    // Goes in as the buffer's capacity and comes back as the bytes written, which exposes a stream
    // shorter than recorded.
    size_t boyut = g->acik_boyut;
    auto r = BrotliDecoderDecompress(g->boyut, g->veri, &boyut, reinterpret_cast<uint8_t*>(b.icerik.data()));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || boyut != g->acik_boyut) return std::nullopt;
    return b;
  }
  return std::nullopt;
}

std::string icerik_turu(std::string_view yol) {
  static const struct {
    const char* uzanti;
    const char* tur;
  } turler[] = {
      {".html", "text/html"},       {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".css", "text/css"},         {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},        {".jpg", "image/jpeg"},      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},     {".woff", "font/woff"},      {".txt", "text/plain"},
      {".xsl", "application/xml"},  {".xml", "application/xml"},
  };
  for (const auto& t : turler) {
    std::string_view u = t.uzanti;
    // The comparison is case-sensitive: "a.PNG" falls through to the generic type.
    if (yol.size() >= u.size() && yol.substr(yol.size() - u.size()) == u) return t.tur;
  }
  return "application/octet-stream";
}

}  // namespace orvanta
