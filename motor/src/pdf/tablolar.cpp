/*
 * Parses the JSON document compiled into the program into lookup tables for encodings, glyph names
 * and core font widths. pdf_tablolari does this on first use and then hands out the same read-only
 * object. A document that cannot be parsed, or that lacks a required part, ends the program
 * through olumcul, so callers need no error path.
 */
#include "pdf/tablolar.hpp"

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/kutuphane_gunlugu.hpp"

namespace motor {

extern const std::string_view kPdfTablolariJson;

namespace {

[[noreturn]] void olumcul(const std::string& mesaj) {
  ic_denetim_hatasi(mesaj);
}

}  // namespace

PdfTablolari pdf_tablolari_yukle(std::string_view json) {
  nlohmann::json belge;
  try {
    belge = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    olumcul(std::string("pdf_tablolari.json bozuk: ") + e.what());
  }
  PdfTablolari t;
  try {
    // at() throws on a missing key, so an absent table is handled like broken JSON by the catch
    // below.
    for (const auto& [ad, dizi] : belge.at("charset_encoding").items()) {
      std::vector<std::string> liste;
      for (const auto& s : dizi) liste.push_back(s.get<std::string>());
      t.charset_encoding.emplace(ad, std::move(liste));
    }
    const auto& glifler = belge.at("adobe_glyphs");
    t.adobe_glyphs.reserve(glifler.size());
    for (const auto& [ad, metin] : glifler.items()) t.adobe_glyphs.emplace(ad, metin.get<std::string>());
    for (const auto& [ad, yt] : belge.at("core_font_metrics").items()) {
      CekirdekYaziTipi c;
      c.flags = 32;
      if (yt.is_object() && yt.contains("descriptor")) {
        const auto& d = yt["descriptor"];
        if (d.is_object() && d.contains("flags") && d["flags"].is_number_integer()) {
          const auto& f = d["flags"];
          if (f.is_number_unsigned()) {
            uint64_t u = f.get<uint64_t>();
            // An unsigned value too large for int64_t leaves the default of 32 in place and does
            // not turn negative.
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) c.flags = static_cast<int64_t>(u);
          } else {
            c.flags = f.get<int64_t>();
          }
        }
      }
      // The widths object is required, but an entry in it that is not a number counts as 0.
      for (const auto& [glif, g] : yt.at("widths").items())
        c.widths[glif] = g.is_number() ? g.get<double>() : 0.0;
      t.core_font_metrics.emplace(ad, std::move(c));
    }
  } catch (const nlohmann::json::exception& e) {
    olumcul(std::string("pdf_tablolari.json bozuk: ") + e.what());
  }
  return t;
}

PdfTablolari pdf_tablolari_yukle() { return pdf_tablolari_yukle(kPdfTablolariJson); }

const PdfTablolari& pdf_tablolari() {
  // A function-local static is initialised once even under concurrent first use.
  static const PdfTablolari tablolar = pdf_tablolari_yukle();
  return tablolar;
}

// Returns a copy, because callers change single entries of their table while the shared one must
// stay as loaded.
std::vector<std::string> standart_kodlama() {
  const auto& ce = pdf_tablolari().charset_encoding;
  auto it = ce.find("/StandardEncoding");
  if (it == ce.end()) olumcul("pdf_tablolari.json: /StandardEncoding yok");
  return it->second;
}

}  // namespace motor
