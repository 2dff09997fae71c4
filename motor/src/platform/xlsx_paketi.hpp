#pragma once
// The package of an Office Open XML workbook: a zip of XML parts that name
// each other through relationships. A part is unpacked within the limits of
// XlsxSinirlari and counted as it unpacks, so that a bomb is refused before
// anything is built of it; its XML is walked as it unpacks or, for the few
// small parts read as a tree, parsed with pugixml.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/kod_cozme.hpp"
#include "platform/sonuc.hpp"
#include "platform/xlsx_okuyucu.hpp"
#include "platform/xml_akis.hpp"

namespace motor::xlsx_paketi {

// ".xlsx dosyası bozuk: <neden>"
Hata bozuk(const std::string& neden);
std::string cok_hucre_metni(size_t n);
std::string cok_dize_metni(size_t n);

struct ZipKapat {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct DosyaKapat {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Counts what a part's tree would hold, on the raw bytes as they unpack:
// element starts, "=" signs (an upper bound of the attributes) and, by local
// name, cells (<c>) and shared strings (<si>).
struct OgeSayaci {
  // Bytes after a "<" enough for any cell or string tag's name with a prefix.
  static constexpr size_t kAdPayi = 64;

  size_t oge = 0, nitelik = 0, hucre = 0, dize = 0;

  // Counts in s[bas, son); gives where the next count starts.
  size_t say(std::string_view s, size_t bas, size_t son);
};

class Arsiv;

// A part unpacked piece by piece, counted as it unpacks (see Arsiv::oku):
// `ekle` appends the next piece, false at the end. A piece keeps back the
// last bytes of what is unpacked, so that a tag's name is counted whole.
class ParcaAkisi {
 public:
  static Sonuc<ParcaAkisi> ac(const Arsiv& a, const std::string& ad);

  Sonuc<bool> ekle(std::string& hedef);
  uint64_t boyut_tahmini() const { return tahmin_; }

 private:
  ParcaAkisi(zip_file_t* f, const XlsxSinirlari& s, const std::string& ad, uint64_t tahmin)
      : f_(f), s_(s), ad_(ad), tahmin_(tahmin) {
    oge_siniri_ = 3 * s_.hucre_sayisi + 500'000;
    nitelik_siniri_ = 4 * s_.hucre_sayisi + 1'000'000;
  }
  Hata cok_buyuk() const;

  std::unique_ptr<zip_file_t, DosyaKapat> f_;
  XlsxSinirlari s_;
  std::string ad_;
  uint64_t tahmin_;
  size_t oge_siniri_, nitelik_siniri_;
  std::string v_;        // unpacked and not yet given, the bytes kept back included
  size_t taranan_ = 0;   // in v_, where the next count starts
  uint64_t toplam_ = 0;  // bytes unpacked
  bool bitti_ = false;
  OgeSayaci sayac_;
};

class Arsiv {
 public:
  // The zip in `dosya` (which must outlive it), or why it is no workbook.
  static Sonuc<std::unique_ptr<Arsiv>> ac(std::string_view dosya, const XlsxSinirlari& s);

  bool var(const std::string& ad) const { return bul(ad) >= 0; }

  // A part's bytes, at most the size limit, whatever the directory claims.
  // Every part is XML, and a tree costs 64 bytes per node and 40 per
  // attribute: a part stops as soon as it holds more cells, strings,
  // elements or attributes than its limits, so a bomb of empty elements is
  // refused after a fraction of it is unpacked, before any tree is built.
  Sonuc<std::string> oku(const std::string& ad) const;

 private:
  Arsiv(zip_t* z, const XlsxSinirlari& s) : z_(z), s_(s) {}
  friend class ParcaAkisi;
  zip_int64_t bul(const std::string& ad) const;
  std::unique_ptr<zip_t, ZipKapat> z_;
  XlsxSinirlari s_;
};

// The XML of a part as a tree, parsed in `veri`; a document type declaration
// is refused, since a workbook never needs one and it is the door to entity
// tricks.
Durum xml_yukle(pugi::xml_document& belge, std::string& veri, const std::string& ad);

// A name without its prefix, and the first child element of that local name.
std::string_view yerel_ad(const char* ad);
pugi::xml_node cocuk(pugi::xml_node n, std::string_view ad);

struct Iliski {
  std::string kimlik, tur, hedef;  // hedef: the part's name in the package
};

// The relationships of a part; none when the .rels part is missing.
Sonuc<std::vector<Iliski>> iliskiler(const Arsiv& a, const std::string& parca);

// Whether a relationship's type ends with `son` ("/sharedStrings").
bool tur_sonu(std::string_view tur, std::string_view son);

// A part's XML walked as it unpacks (xml_akis handler). A part in UTF-16
// (which no known writer makes, but the tree reader took) is unpacked whole
// and walked as UTF-8; a UTF-8 byte-order mark is passed over.
template <class Isleyici>
Durum xml_yuru(const Arsiv& a, const std::string& ad, Isleyici& o) {
  auto akis = ParcaAkisi::ac(a, ad);
  if (!akis) return akis.hata_al();
  std::string bas;
  bool son = false;
  while (!son && bas.size() < 4) {
    auto e = akis->ekle(bas);
    if (!e) return e.hata_al();
    son = !*e;
  }
  auto xml_hatasi = [&](const Durum& d) -> Durum {
    if (d.hata().find("(DOCTYPE)") != std::string::npos) return bozuk("'" + ad + "' belge türü bildirimi içeriyor");
    // The walk's own reasons (the handler's) come as they are.
    if (d.hata().rfind("XML hatası", 0) != 0 && d.hata() != xml_akis::kCokDerin) return d;
    return bozuk("'" + ad + "' XML olarak okunamadı: " + d.hata());
  };
  const bool le = bas.rfind("\xFF\xFE", 0) == 0 || bas.rfind(std::string_view("<\0?\0", 4), 0) == 0;
  const bool be = bas.rfind("\xFE\xFF", 0) == 0 || bas.rfind(std::string_view("\0<\0?", 4), 0) == 0;
  if (le || be) {
    while (!son) {
      auto e = akis->ekle(bas);
      if (!e) return e.hata_al();
      son = !*e;
    }
    std::string_view g(bas);
    if (g.rfind("\xFF\xFE", 0) == 0 || g.rfind("\xFE\xFF", 0) == 0) g.remove_prefix(2);
    auto m = le ? utf16le_coz(g) : utf16be_coz(g);
    if (!m) return bozuk("'" + ad + "' XML olarak okunamadı: " + m.hata());
    std::string().swap(bas);
    if (Durum d = xml_akis::oku(std::string_view(*m), o); !d) return xml_hatasi(d);
    return {};
  }
  if (bas.rfind("\xEF\xBB\xBF", 0) == 0) bas.erase(0, 3);
  struct Kaynak {
    ParcaAkisi& akis;
    std::string ilk;
    bool son;
    Sonuc<bool> ekle(std::string& hedef) {
      if (!ilk.empty()) {
        hedef += ilk;
        std::string().swap(ilk);
        return true;
      }
      if (son) return false;
      return akis.ekle(hedef);
    }
  } kaynak{*akis, std::move(bas), son};
  if (Durum d = xml_akis::oku_parcali(kaynak, o); !d) return xml_hatasi(d);
  return {};
}

}  // namespace motor::xlsx_paketi
