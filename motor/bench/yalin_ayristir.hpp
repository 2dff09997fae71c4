#pragma once
// The baseline of the run benchmarks: pugixml alone parsing the same XML
// files, with the options the engine's readers use.
#include <filesystem>
#include <vector>

#include <pugixml.hpp>

namespace tezgah {

// True when every file parsed.
inline bool yalin_ayristir(const std::vector<std::filesystem::path>& dosyalar) {
  std::size_t n = 0;
  for (const std::filesystem::path& p : dosyalar) {
    pugi::xml_document doc;
    n += doc.load_file(p.c_str(), pugi::parse_default | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi,
                       pugi::encoding_utf8)
             ? 1
             : 0;
  }
  return n == dosyalar.size();
}

}  // namespace tezgah
