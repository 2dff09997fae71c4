#pragma once
// The interface files compiled into the executable, each one Brotli stream,
// and the way a request path finds its file.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta {

struct GomuluDosya {
  const char* yol;  // "/js/main.js": path inside the interface folder
  const unsigned char* veri;
  std::size_t boyut;       // compressed
  std::size_t acik_boyut;  // decompressed
};

// The table written at build time, sorted by path (byte order).
std::span<const GomuluDosya> gomulu_tablo();

struct BulunanDosya {
  std::string yol;  // the key that answered, e.g. "/index.html"
  std::string icerik;
};

// Looks a request path up: the path itself, then with ".html", then with
// "/index.html", last "/index.html". The first key present wins; an entry
// that does not decompress to its recorded size answers nothing.
std::optional<BulunanDosya> gomulu_bul(std::string_view istenen,
                                       std::span<const GomuluDosya> tablo = gomulu_tablo());

// MIME type answered for a key, by its extension.
std::string icerik_turu(std::string_view yol);

// Sent with every embedded answer: only the program's own scripts run, no
// remote origins; inline styles and data images serve the invoice template.
inline constexpr const char* kIcerikGuvenligi =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; object-src 'none'; base-uri 'none'";

}  // namespace orvanta
