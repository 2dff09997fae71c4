#pragma once
// The text tables compiled into the engine: the named single-byte encodings,
// the Adobe glyph list and the widths of the fourteen core fonts.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace motor {

struct CekirdekYaziTipi {
  std::unordered_map<std::string, double> widths;  // glyph text -> width
  int64_t flags = 32;
};

struct PdfTablolari {
  std::unordered_map<std::string, std::vector<std::string>> charset_encoding;
  std::unordered_map<std::string, std::string> adobe_glyphs;
  std::unordered_map<std::string, CekirdekYaziTipi> core_font_metrics;
};

// Shared, read-only; loaded once on first use (thread-safe).
const PdfTablolari& pdf_tablolari();
// Parses the compiled-in document; a broken document ends the program.
PdfTablolari pdf_tablolari_yukle();
PdfTablolari pdf_tablolari_yukle(std::string_view json);
std::vector<std::string> standart_kodlama();

}  // namespace motor
