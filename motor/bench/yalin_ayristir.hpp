#pragma once
// The baseline of the run benchmarks: pugixml alone parsing the same XML
// files on one thread. By default with pugixml's own node-per-text layout and
// the document types, comments and instructions kept; the intake's baseline
// passes the invoice reader's options (leading text kept inside its element),
// which build fewer nodes.
#include <filesystem>
#include <vector>

#include <pugixml.hpp>

namespace tezgah {

inline constexpr unsigned kYalinSecenekler =
    pugi::parse_default | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi;
// What the engine's tree (platform/xml) asks pugixml for.
inline constexpr unsigned kOkuyucuSecenekleri = kYalinSecenekler | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;

// True when every file parsed.
inline bool yalin_ayristir(const std::vector<std::filesystem::path>& dosyalar,
                           unsigned secenekler = kYalinSecenekler) {
  std::size_t n = 0;
  for (const std::filesystem::path& p : dosyalar) {
    pugi::xml_document doc;
    n += doc.load_file(p.c_str(), secenekler, pugi::encoding_utf8) ? 1 : 0;
  }
  return n == dosyalar.size();
}

}  // namespace tezgah
