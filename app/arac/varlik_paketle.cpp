// varlik_paketle KLASOR... CIKTI.cpp
// Compresses every file of the interface folders (the sources, then the files
// the build writes from its settings) with Brotli and writes them as a C++
// table sorted by path, so the program carries its pages inside itself and
// looks them up without touching the disk.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Girdi {
  std::string yol;  // "/js/main.js"
  std::string acik;
  std::string sikisik;
};

std::string oku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  if (!f && !f.eof()) throw std::runtime_error("okunamadı: " + p.string());
  return s.str();
}

BrotliEncoderMode kip(const std::string& yol) {
  auto uzanti = fs::path(yol).extension().string();
  if (uzanti == ".woff2" || uzanti == ".woff" || uzanti == ".ttf") return BROTLI_MODE_FONT;
  if (uzanti == ".png" || uzanti == ".jpg" || uzanti == ".ico") return BROTLI_MODE_GENERIC;
  return BROTLI_MODE_TEXT;
}

std::string sikistir(const std::string& acik, BrotliEncoderMode m) {
  size_t boyut = BrotliEncoderMaxCompressedSize(acik.size());
  if (boyut == 0) boyut = acik.size() + 1024;
  std::string cikti(boyut, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, m, acik.size(),
                             reinterpret_cast<const uint8_t*>(acik.data()), &boyut,
                             reinterpret_cast<uint8_t*>(cikti.data())))
    throw std::runtime_error("Brotli sıkıştırması başarısız");
  cikti.resize(boyut);
  return cikti;
}

// Paths go into a C string literal: keep only characters that need no escape.
bool yol_uygun(const std::string& yol) {
  return std::all_of(yol.begin(), yol.end(), [](unsigned char c) {
    return c >= 0x20 && c != '"' && c != '\\' && c != '?';
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "kullanım: varlik_paketle KLASOR... CIKTI.cpp\n";
    return 2;
  }
  try {
    std::vector<Girdi> girdiler;
    for (int k = 1; k + 1 < argc; ++k) {
      fs::path kok = argv[k];
      for (const auto& e : fs::recursive_directory_iterator(kok)) {
        if (!e.is_regular_file()) continue;
        auto goreli = fs::relative(e.path(), kok).generic_string();
        if (goreli.empty() || goreli[0] == '.' || goreli.find("/.") != std::string::npos) continue;
        Girdi g;
        g.yol = "/" + goreli;
        if (!yol_uygun(g.yol)) throw std::runtime_error("desteklenmeyen dosya adı: " + g.yol);
        g.acik = oku(e.path());
        g.sikisik = sikistir(g.acik, kip(g.yol));
        girdiler.push_back(std::move(g));
      }
    }
    std::sort(girdiler.begin(), girdiler.end(),
              [](const Girdi& a, const Girdi& b) { return a.yol < b.yol; });
    for (size_t i = 1; i < girdiler.size(); ++i)
      if (girdiler[i].yol == girdiler[i - 1].yol) throw std::runtime_error("iki kez: " + girdiler[i].yol);

    std::ostringstream o;
    o << "// Written by varlik_paketle from the interface folder; do not edit.\n"
         "#include \"platform/gomulu.hpp\"\n\nnamespace orvanta {\nnamespace {\n";
    for (size_t i = 0; i < girdiler.size(); ++i) {
      o << "const unsigned char v" << i << "[] = {";
      const auto& s = girdiler[i].sikisik;
      for (size_t j = 0; j < s.size(); ++j) {
        if (j % 24 == 0) o << "\n";
        o << static_cast<unsigned>(static_cast<unsigned char>(s[j])) << ",";
      }
      o << "};\n";
    }
    o << "const GomuluDosya tablo[] = {\n";
    for (size_t i = 0; i < girdiler.size(); ++i)
      o << "  {\"" << girdiler[i].yol << "\", v" << i << ", " << girdiler[i].sikisik.size() << ", "
        << girdiler[i].acik.size() << "},\n";
    if (girdiler.empty()) o << "  {\"\", nullptr, 0, 0},\n";
    o << "};\n}  // namespace\n\nstd::span<const GomuluDosya> gomulu_tablo() {\n"
      << "  return {tablo, " << girdiler.size() << "};\n}\n\n}  // namespace orvanta\n";

    // Rewrite only on change, so an untouched interface does not relink.
    fs::path cikti = argv[argc - 1];
    std::string yeni = o.str();
    if (fs::exists(cikti) && oku(cikti) == yeni) return 0;
    std::ofstream f(cikti, std::ios::binary | std::ios::trunc);
    f << yeni;
    if (!f) throw std::runtime_error("yazılamadı: " + cikti.string());
  } catch (const std::exception& e) {
    std::cerr << "varlik_paketle: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
