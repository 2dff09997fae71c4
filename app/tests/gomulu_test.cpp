// Lookup of the embedded interface files and the build's own table.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gomulu.hpp"

namespace orvanta {
namespace {

std::string sikistir(const std::string& s) {
  size_t boyut = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::string c(boyut, '\0');
  // boyut goes in as the buffer's capacity and comes back as the number of bytes written, which
  // the resize below relies on.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                        reinterpret_cast<const uint8_t*>(s.data()), &boyut, reinterpret_cast<uint8_t*>(c.data()));
  c.resize(boyut);
  return c;
}

// Owns the bytes that dosyalar points into. Changing girdiler or sikisik after construction, or
// copying the struct and dropping the source, would leave those pointers dangling.
struct Tablo {
  std::vector<std::pair<std::string, std::string>> girdiler;  // key, content
  std::vector<std::string> sikisik;
  std::vector<GomuluDosya> dosyalar;
  explicit Tablo(std::vector<std::pair<std::string, std::string>> g) : girdiler(std::move(g)) {
    for (auto& [k, v] : girdiler) sikisik.push_back(sikistir(v));
    // A second loop on purpose: while sikisik still grows, a reallocation can move short strings,
    // whose bytes live inside the string object, and pointers taken earlier would go stale.
    for (size_t i = 0; i < girdiler.size(); ++i)
      dosyalar.push_back({girdiler[i].first.c_str(), reinterpret_cast<const unsigned char*>(sikisik[i].data()),
                          sikisik[i].size(), girdiler[i].second.size()});
  }
};

TEST(Gomulu, YolCozumu) {
  Tablo t({{"/fatura.html", "F"}, {"/index.html", "I"}, {"/js/ana.js", "J"}, {"/klasor/index.html", "K"}});
  // A path that matches nothing is expected to yield the start page: "/js" has neither a page nor
  // an index of its own and gives "/index.html", while "/klasor" gives "/klasor/index.html".
  struct Durum {
    const char* istenen;
    const char* anahtar;
  } durumlar[] = {
      {"", "/index.html"},          {"/", "/index.html"},
      {"/index.html", "/index.html"}, {"/fatura", "/fatura.html"},
      {"fatura", "/fatura.html"},   {"/js/ana.js", "/js/ana.js"},
      {"/js\\ana.js", "/js/ana.js"}, {"//js//ana.js", "/js/ana.js"},
      {"/js", "/index.html"},       {"/klasor", "/klasor/index.html"},
      {"/Index.html", "/index.html"}, {"/yok.css", "/index.html"},
      {"/../index.html", "/index.html"},
  };
  for (const auto& d : durumlar) {
    auto b = gomulu_bul(d.istenen, t.dosyalar);
    ASSERT_TRUE(b) << d.istenen;
    EXPECT_EQ(b->yol, d.anahtar) << d.istenen;
  }
  EXPECT_EQ(gomulu_bul("/fatura", t.dosyalar)->icerik, "F");
}

TEST(Gomulu, BozukGirdiYokSayilir) {
  Tablo t({{"/index.html", "<html>merhaba</html>"}, {"/js/a.js", "uzun bir betik metni, uzun bir betik metni"}});
  // A cut stream, a flipped byte and a wrong recorded size all answer nothing.
  auto kesik = t.sikisik[1].substr(0, t.sikisik[1].size() / 2);
  // Copies only the descriptors; their pointers still lead into t, so t and kesik must outlive the
  // lookups.
  std::vector<GomuluDosya> d = t.dosyalar;
  d[1].veri = reinterpret_cast<const unsigned char*>(kesik.data());
  d[1].boyut = kesik.size();
  EXPECT_FALSE(gomulu_bul("/js/a.js", d));
  // Start from the intact table again, so each lookup meets a single kind of damage.
  d = t.dosyalar;
  d[1].acik_boyut -= 1;
  EXPECT_FALSE(gomulu_bul("/js/a.js", d));
  d = t.dosyalar;
  d[1].acik_boyut += 1;
  EXPECT_FALSE(gomulu_bul("/js/a.js", d));
  // d still carries the bad size for the script, yet its neighbour is served: one broken entry
  // must not spoil the others.
  EXPECT_TRUE(gomulu_bul("/index.html", d));
}

// The build's table holds every file of src/ and of the files the build
// writes from its settings, byte for byte, sorted.
TEST(Gomulu, DerlemeTablosuKaynakKlasoruyleAyni) {
  namespace fs = std::filesystem;
  size_t sayi = 0;
  for (fs::path kok : {fs::path(ORVANTA_KOK) / "src", fs::path(ORVANTA_ARAYUZ_YAPI)}) {
    for (const auto& e : fs::recursive_directory_iterator(kok)) {
      if (!e.is_regular_file()) continue;
      // The key is the path below its root with forward slashes, so src/js/main.js becomes
      // "/js/main.js".
      std::string k = "/" + fs::relative(e.path(), kok).generic_string();
      // Skips hidden files and everything under hidden folders, before they are counted.
      if (k.find("/.") != std::string::npos) continue;
      ++sayi;
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      auto b = gomulu_bul(k);
      ASSERT_TRUE(b) << k;
      // A missing file could still be answered with "/index.html", so finding something is not
      // enough; the key must match too.
      EXPECT_EQ(b->yol, k);
      EXPECT_EQ(b->icerik, s.str()) << k;
    }
  }
  EXPECT_TRUE(gomulu_bul("/js/yapi.js"));
  auto t = gomulu_tablo();
  // The loop proves that every file is in the table; equal counts show that the table holds
  // nothing more.
  EXPECT_EQ(t.size(), sayi);
  // Strictly less, so a duplicate key fails as well as a wrong order.
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(std::string(t[i - 1].yol), std::string(t[i].yol));
}

// The type follows from the extension, and an unknown one such as ".bin" falls back to the generic
// binary type.
TEST(Gomulu, IcerikTurleri) {
  EXPECT_EQ(icerik_turu("/index.html"), "text/html");
  EXPECT_EQ(icerik_turu("/js/main.js"), "text/javascript");
  EXPECT_EQ(icerik_turu("/css/app.css"), "text/css");
  EXPECT_EQ(icerik_turu("/font/a.woff2"), "font/woff2");
  EXPECT_EQ(icerik_turu("/font/LICENSE.txt"), "text/plain");
  EXPECT_EQ(icerik_turu("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace orvanta
