#pragma once
// Synthetic form print-outs for the declaration and slip tests, written at
// test time: a Type0 font whose two-byte codes are the characters' own code
// points (a ToUnicode range maps them back), every glyph 500 units wide and
// the blank 250, at 10 points. A line is written as cells:
//   "\t" between two cells leaves a gap, so the text shows one blank;
//   "|"  puts the next cell exactly where the previous one ends, so the two
//        runs come out glued, as the forms' table cells do.
// Each cell is its own Tm + Tj run, as the portal's print-outs place them.
#include <string>
#include <vector>

#include "pdf_yardimci.hpp"

namespace beyanname_pdf {

inline std::u32string u32(const std::string& s) {
  std::u32string r;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t k = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int j = 1; j < n && i + j < s.size(); ++j) k = (k << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
    r += k;
    i += n;
  }
  return r;
}

// Width in points at size 10.
inline double genislik(const std::u32string& s) {
  double w = 0;
  for (char32_t c : s) w += c == U' ' ? 2.5 : 5.0;
  return w;
}

inline std::string onaltilik(const std::u32string& s) {
  std::string r = "<";
  char t[8];
  for (char32_t c : s) {
    std::snprintf(t, sizeof t, "%04X", static_cast<unsigned>(c));
    r += t;
  }
  return r + ">";
}

inline std::string sayfa_icerigi(const std::vector<std::string>& satirlar) {
  std::string icerik = "BT /F1 10 Tf\n";
  double y = 770;
  for (const std::string& satir : satirlar) {
    double x = 40;
    std::u32string hucre;
    auto yaz = [&]() {
      if (!hucre.empty()) {
        icerik += "1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm " + onaltilik(hucre) + " Tj\n";
        x += genislik(hucre);
      }
      hucre.clear();
    };
    for (char32_t c : u32(satir)) {
      if (c == U'\t' || c == U'|') {
        yaz();
        if (c == U'\t') x += 12;
        continue;
      }
      hucre += c;
    }
    yaz();
    y -= 14;
  }
  return icerik + "ET";
}

// One page per list of lines.
inline std::string form_pdf(const std::vector<std::vector<std::string>>& sayfalar, const std::string& ad = "form.pdf") {
  using pdf_yardimci::akis;
  using pdf_yardimci::duz;
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
      "2 beginbfrange\n<0020> <00FF> <0020>\n<0100> <024F> <0100>\nendbfrange\n"
      "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  std::string kidler;
  for (std::size_t i = 0; i < sayfalar.size(); ++i) kidler += std::to_string(5 + 2 * i) + " 0 R ";
  std::vector<pdf_yardimci::Nesne> n = {
      duz("<< /Type /Catalog /Pages 2 0 R >>"),
      duz("<< /Type /Pages /Kids [" + kidler + "] /Count " + std::to_string(sayfalar.size()) + " >>"),
      duz("<< /Type /Font /Subtype /Type0 /BaseFont /Form /Encoding /Identity-H /DescendantFonts [ << /Type /Font "
          "/Subtype /CIDFontType2 /BaseFont /Form /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
          "/Supplement 0 >> /DW 500 /W [ 32 [ 250 ] ] >> ] /ToUnicode 4 0 R >>"),
      akis("", cmap),
  };
  for (std::size_t i = 0; i < sayfalar.size(); ++i) {
    n.push_back(duz("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(6 + 2 * i) +
                    " 0 R /Resources << /Font << /F1 3 0 R >> >> >>"));
    n.push_back(akis("", sayfa_icerigi(sayfalar[i])));
  }
  return pdf_yardimci::pdf_yaz(n, ad);
}

// The text the page reader should give for the same lines.
inline std::string duz_metin(const std::vector<std::string>& satirlar) {
  std::string r;
  for (const std::string& s : satirlar) {
    if (!r.empty()) r += '\n';
    for (char c : s) {
      if (c == '\t')
        r += ' ';
      else if (c != '|')
        r += c;
    }
  }
  return r;
}

}  // namespace beyanname_pdf
