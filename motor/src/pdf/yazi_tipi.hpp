#pragma once
// Fonts: how the bytes a page shows become text and how wide they are, from
// the font's encoding, its ToUnicode CMap and its glyph widths.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/cmap.hpp"
#include "platform/pdf_nesne.hpp"

namespace motor {

struct Kodlama {
  bool utf16be = false;             // two-byte big-endian codes
  std::vector<std::string> tablo;   // else: 256 texts (UTF-8) indexed by byte
};

struct YaziTipiCozucu {
  KodHaritasi to_unicode;
  Kodlama kodlama;
  std::unordered_map<uint32_t, double> genislikler;
  double varsayilan_genislik = 500.0;
  double bosluk_genisligi = 200.0;
  uint32_t bosluk_kodu = 32;
};

struct CozulmusMetin {
  std::vector<std::string> parcalar;  // one per character, UTF-8
  double genislik = 0.0;              // thousandths of text space
};

YaziTipiCozucu yazi_tipi_cozucu(PdfBelgesi& belge, const PdfNesne& yazi_tipi);
// The same, adding its cost (ToUnicode bytes read / 8) to `maliyet` for the
// page budget.
YaziTipiCozucu yazi_tipi_cozucu(const PdfNesne& yazi_tipi, uint64_t& maliyet);
CozulmusMetin metni_coz(const YaziTipiCozucu& c, std::string_view baytlar);
double metin_genisligi(const YaziTipiCozucu& c, std::string_view metin);
std::string glif_metni(std::string_view ad);

}  // namespace motor
