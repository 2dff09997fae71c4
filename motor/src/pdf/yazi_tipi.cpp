/*
 * Builds from a font dictionary what is needed to turn a string shown in that font into text and a
 * width, and then does so. yazi_tipi_cozucu works in a fixed order: the encoding table, then the
 * ToUnicode map, which overwrites table entries, then the widths, which may look glyphs up in that
 * table, and last the space and the default width. metni_coz and metin_genisligi only read the
 * finished YaziTipiCozucu.
 */
#include "pdf/yazi_tipi.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "pdf/ortak.hpp"
#include "pdf/tablolar.hpp"

namespace motor {

using pdf::ad_metni;
using pdf::kod_noktalari;
using pdf::sozluk_degeri;
using pdf::utf8;
using cmap::onaltilik_kod;

// The glyph list comes first, the numeric forms after it: "/uni0041" gives A. A name that fits
// neither, such as "/union", whose rest is not hexadecimal, comes back unchanged with its slash.
std::string glif_metni(std::string_view ad) {
  const auto& glifler = pdf_tablolari().adobe_glyphs;
  auto it = glifler.find(std::string(ad));
  if (it != glifler.end()) return it->second;
  // "/uniXXXX" or "/uXXXX[XX]": the whole rest is one hexadecimal number.
  std::string_view kalan;
  if (ad.substr(0, 4) == "/uni")
    kalan = ad.substr(4);
  else if (ad.substr(0, 2) == "/u")
    kalan = ad.substr(2);
  else
    return std::string(ad);
  if (auto v = onaltilik_kod(kalan))
    if (*v <= 0x10FFFF && !(*v >= 0xD800 && *v <= 0xDFFF)) return utf8(*v);
  return std::string(ad);
}

namespace {

// bulundu tells a missing table from one that is present but empty. The result is a copy that the
// caller may edit.
std::vector<std::string> tablo_kopyasi(const std::string& ad, bool& bulundu) {
  const auto& ce = pdf_tablolari().charset_encoding;
  auto it = ce.find(ad);
  bulundu = it != ce.end();
  return bulundu ? it->second : std::vector<std::string>{};
}

bool iceriyor(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Reads the two forms of a W array, a start code with a list and a first and last code with one
// width. [1 [500 600] 10 12 250] gives 1 the width 500, 2 the width 600, and 10 to 12 the width
// 250.
void w_dizisi_oku(const PdfNesne& w, std::unordered_map<uint32_t, double>& genislikler, uint64_t& yurunen) {
  size_t n = w.dizi_boyu();
  size_t i = 0;
  while (i < n) {
    PdfNesne e = w.dizi_ogesi(i);
    if (!e.sayi_mi()) {
      ++i;
      continue;
    }
    int64_t c = e.tamsayi();
    if (i + 1 < n) {
      PdfNesne s = w.dizi_ogesi(i + 1);
      if (s.tur() == PdfTuru::Dizi) {
        size_t m = s.dizi_boyu();
        // A list is bounded by its own length, so unlike a range it is not charged to yurunen.
        for (size_t k = 0; k < m; ++k) {
          PdfNesne g = s.dizi_ogesi(k);
          genislikler[static_cast<uint32_t>(static_cast<uint64_t>(c) + k)] = g.sayi_mi() ? g.sayi() : 0.0;
        }
        i += 2;
        continue;
      }
      if (s.sayi_mi() && i + 2 < n) {
        PdfNesne g = w.dizi_ogesi(i + 2);
        if (g.sayi_mi()) {
          int64_t c2 = s.tamsayi();
          double gen = g.sayi();
          if (c2 >= c) {
            // Same bound as for CMap ranges: a crafted W must not walk 2^32 codes.
            uint64_t adet = static_cast<uint64_t>(c2) - static_cast<uint64_t>(c) + 1;
            if (adet <= kAzamiAralikKodu && yurunen + adet <= kAzamiToplamAralikKodu) {
              yurunen += adet;
              for (uint64_t k = 0; k < adet; ++k)
                genislikler[static_cast<uint32_t>(static_cast<uint64_t>(c) + k)] = gen;
            }
          }
          // A reversed or oversized range sets no widths, but its three items are still consumed,
          // so reading goes on at the next entry.
          i += 3;
          continue;
        }
      }
    }
    // Neither form fits here. Moving on by a single item lets reading resume at the next number.
    ++i;
  }
}

// What the font dictionary says of itself, as the steps below read it.
struct YaziTipiAdi {
  std::string tur;                  // "/Type1", "/Type0", ...; "Unknown" without a name
  bool taban_ad = false;            // /BaseFont is a name
  std::string taban_adi;            // "/Helvetica"; "Unknown" without a name
  std::string taban_yazi_tipi_adi;  // "Helvetica", the key of the core font widths
};

YaziTipiAdi yazi_tipi_adi(const PdfNesne& yt) {
  YaziTipiAdi a;
  PdfNesne alt_tur = yt.anahtar("Subtype");
  a.tur = alt_tur.tur() == PdfTuru::Ad ? ad_metni(alt_tur) : "Unknown";
  PdfNesne taban = yt.anahtar("BaseFont");
  a.taban_ad = taban.tur() == PdfTuru::Ad;
  a.taban_adi = a.taban_ad ? ad_metni(taban) : "Unknown";
  a.taban_yazi_tipi_adi = "Unknown";
  if (a.taban_ad) {
    // The core font widths are keyed without the slash. A name of slashes alone gives an empty
    // key.
    size_t k = a.taban_adi.find_first_not_of('/');
    a.taban_yazi_tipi_adi = k == std::string::npos ? std::string() : a.taban_adi.substr(k);
  }
  return a;
}

// A number sets the position and each name after it fills the next slot: [65 /B /C] puts B at 65
// and C at 66. Names past the end of the table are skipped but still move the position.
void farklari_uygula(const PdfNesne& farklar, Kodlama& kodlama) {
  int64_t konum = 0;
  size_t n = farklar.dizi_boyu();
  for (size_t i = 0; i < n; ++i) {
    PdfNesne e = farklar.dizi_ogesi(i);
    PdfTuru et = e.tur();
    if (et == PdfTuru::Tamsayi) {
      int64_t v = e.tamsayi();
      // Negative positions count as 0, which keeps the cast to size_t below in range.
      konum = v > 0 ? v : 0;
    } else if (et == PdfTuru::Ad) {
      if (konum < 256 && static_cast<size_t>(konum) < kodlama.tablo.size())
        kodlama.tablo[static_cast<size_t>(konum)] = glif_metni(ad_metni(e));
      if (konum < std::numeric_limits<int64_t>::max()) ++konum;
    }
  }
}

Kodlama kodlama_oku(const PdfNesne& yt, const YaziTipiAdi& a) {
  Kodlama k;
  PdfNesne kod = yt.anahtar("Encoding");
  PdfTuru kod_turu = kod.tur();
  bool bulundu = false;
  if (kod_turu == PdfTuru::Yok) {
    // Without an encoding entry, a table filed under the font's own name is tried before the
    // standard one.
    if (a.taban_ad) k.tablo = tablo_kopyasi(a.taban_adi, bulundu);
    if (!bulundu) k.tablo = standart_kodlama();
  } else if (kod_turu == PdfTuru::Ad) {
    std::string ad = ad_metni(kod);
    k.tablo = tablo_kopyasi(ad, bulundu);
    if (!bulundu) {
      // No table exists under this name, so it decides between two-byte codes and the standard
      // table. With utf16be set the table stays empty, and the later steps check the flag before
      // using it.
      if (ad == "/Identity-H" || ad == "/Identity-V" || iceriyor(ad, "-UCS2-") ||
          (ad.rfind("/Uni", 0) == 0 && iceriyor(ad, "UTF16")) || a.tur == "/Type0")
        k.utf16be = true;
      else
        k.tablo = standart_kodlama();
    }
  } else if (kod_turu == PdfTuru::Sozluk) {
    PdfNesne taban_kod = kod.anahtar("BaseEncoding");
    // The differences are laid over a base table, so that table has to be in place before
    // farklari_uygula runs.
    if (taban_kod.tur() == PdfTuru::Ad) k.tablo = tablo_kopyasi(ad_metni(taban_kod), bulundu);
    if (!bulundu) k.tablo = standart_kodlama();
    PdfNesne farklar = kod.anahtar("Differences");
    if (farklar.tur() == PdfTuru::Dizi) farklari_uygula(farklar, k);
  } else {
    k.tablo = standart_kodlama();
  }
  return k;
}

// A code the CMap maps stands for itself in a single-byte table.
void to_unicode_oku(const PdfNesne& yt, YaziTipiCozucu& c, uint64_t& maliyet) {
  PdfNesne tu = yt.anahtar("ToUnicode");
  std::vector<uint32_t> kodlar;
  PdfTuru tu_turu = tu.tur();
  if (tu_turu == PdfTuru::Akis) {
    std::string cmap = tu.veri();
    // The cost is charged on the full size, before the cut below: 80000 bytes add 10000.
    maliyet += cmap.size() / 8;
    // Real ToUnicode CMaps are a few hundred kilobytes; the parser keeps
    // several copies of its input and one entry per mapping.
    if (cmap.size() > kAzamiCmapBoyutu) cmap.resize(kAzamiCmapBoyutu);
    cmap_ayristir(cmap, c.to_unicode, kodlar);
  } else if (tu_turu != PdfTuru::Yok) {
    // An entry of another kind, such as a name, is treated as an identity map. Codes 0 and 1 are
    // mapped to themselves here, and parca_ekle leaves the others unchanged because it finds no
    // mapping for them.
    cmap_ayristir("beginbfrange\n<0000> <0001> <0000>\nendbfrange", c.to_unicode, kodlar);
  }
  // metni_coz goes from byte to table text and from there to the map, so the table must give back
  // the code itself. If the CMap maps 3 to H, slot 3 becomes U+0003, which parca_ekle then turns
  // into H.
  if (!c.kodlama.utf16be)
    for (uint32_t k : kodlar)
      if (k < 256 && k < c.kodlama.tablo.size()) c.kodlama.tablo[k] = utf8(k);
}

// What the widths leave for the default width: the font's own missing width
// and its descriptor's flags.
struct GenislikIpuclari {
  // Left empty when the font gives no number, which bosluk_ve_varsayilan treats like a width of 0.
  std::optional<double> eksik_genislik;
  int64_t bayraklar = 32;
};

GenislikIpuclari genislikleri_oku(const PdfNesne& yt, const YaziTipiAdi& a, YaziTipiCozucu& c) {
  const PdfTablolari& tablolar = pdf_tablolari();
  GenislikIpuclari ip;
  auto tanimlayici_bayraklari = [&](const PdfNesne& sahip, bool eksik_de) {
    if (auto fd = sozluk_degeri(sahip.anahtar("FontDescriptor"))) {
      if (eksik_de) {
        PdfNesne mw = fd->anahtar("MissingWidth");
        if (mw.sayi_mi()) ip.eksik_genislik = mw.sayi();
      }
      PdfNesne f = fd->anahtar("Flags");
      // A descriptor without numeric flags sets 32, even over a value taken from the core font
      // tables.
      ip.bayraklar = f.sayi_mi() ? f.tamsayi() : 32;
    }
  };
  const std::string& tur = a.tur;
  if (tur == "/Type1" || tur == "/MMType1" || tur == "/TrueType" || tur == "/Type3") {
    PdfNesne w = yt.anahtar("Widths");
    PdfTuru wt = w.tur();
    if (wt == PdfTuru::Dizi) {
      PdfNesne fc = yt.anahtar("FirstChar");
      int64_t ilk = fc.sayi_mi() ? fc.tamsayi() : 0;
      if (ilk >= 0 && ilk < 256) {
        // Stops at code 255: with a first code of 32, at most 224 widths are used.
        size_t n = std::min<size_t>(w.dizi_boyu(), static_cast<size_t>(256 - ilk));
        for (size_t k = 0; k < n; ++k) {
          PdfNesne g = w.dizi_ogesi(k);
          double d = g.sayi_mi() ? static_cast<double>(g.tamsayi()) : 0.0;
          c.genislikler[static_cast<uint32_t>(ilk + static_cast<int64_t>(k))] = d;
        }
      }
    } else if (wt == PdfTuru::Yok) {
      // The built-in widths serve only a font without a Widths entry. One of a wrong type gets
      // neither source.
      auto it = tablolar.core_font_metrics.find(a.taban_yazi_tipi_adi);
      if (it != tablolar.core_font_metrics.end()) {
        ip.bayraklar = it->second.flags;
        if (!c.kodlama.utf16be) {
          for (size_t k = 0; k < 256 && k < c.kodlama.tablo.size(); ++k) {
            // Core widths are keyed by glyph text, so this goes through the table as the encoding
            // and ToUnicode steps left it.
            auto g = it->second.widths.find(c.kodlama.tablo[k]);
            if (g != it->second.widths.end()) c.genislikler[static_cast<uint32_t>(k)] = g->second;
          }
        }
      }
    }
    // Comes after the core font lookup so that the font's own descriptor has the last word on the
    // flags.
    tanimlayici_bayraklari(yt, true);
  } else {
    PdfNesne torunlar = yt.anahtar("DescendantFonts");
    if (torunlar.tur() == PdfTuru::Dizi) {
      // Shared by all descendants, so together they stay within one total of range codes.
      uint64_t yurunen = 0;
      size_t n = torunlar.dizi_boyu();
      for (size_t i = 0; i < n; ++i) {
        auto d = sozluk_degeri(torunlar.dizi_ogesi(i));
        if (!d) continue;
        PdfNesne w = d->anahtar("W");
        if (w.tur() == PdfTuru::Dizi) w_dizisi_oku(w, c.genislikler, yurunen);
        PdfNesne dw = d->anahtar("DW");
        if (dw.sayi_mi()) ip.eksik_genislik = dw.sayi();
        // MissingWidth is not read here, so it cannot replace the DW value just stored. With
        // several descendants, the last one to give a DW wins.
        tanimlayici_bayraklari(*d, false);
      }
    }
  }
  return ip;
}

// The space's code and width, and the width of a code the font does not list.
void bosluk_ve_varsayilan(YaziTipiCozucu& c, const GenislikIpuclari& ip) {
  bool bosluk_bulundu = false;
  // The ToUnicode map is asked first, in insertion order, then the table, and code 32 is the last
  // resort.
  for (const auto& [k, m] : c.to_unicode.girdiler()) {
    if (m == " ") {
      c.bosluk_kodu = k;
      bosluk_bulundu = true;
      break;
    }
  }
  if (!bosluk_bulundu && !c.kodlama.utf16be) {
    for (size_t k = 0; k < c.kodlama.tablo.size(); ++k) {
      if (c.kodlama.tablo[k] == " ") {
        c.bosluk_kodu = static_cast<uint32_t>(k);
        bosluk_bulundu = true;
        break;
      }
    }
  }
  if (!bosluk_bulundu) c.bosluk_kodu = 32;

  // Looked up only now, because the steps above settle which code is the space.
  auto bosluk = c.genislikler.find(c.bosluk_kodu);
  if (ip.eksik_genislik && *ip.eksik_genislik != 0.0) {
    c.varsayilan_genislik = *ip.eksik_genislik;
  } else if (c.genislikler.empty()) {
    c.varsayilan_genislik = 500.0;
  } else if (bosluk != c.genislikler.end() && bosluk->second != 0.0) {
    // The lowest flag bit marks a fixed-pitch font, where the space is as wide as the other
    // glyphs. Otherwise twice the space is the estimate: 278 gives 556.
    c.varsayilan_genislik = (ip.bayraklar & 1) ? bosluk->second : std::trunc(2.0 * bosluk->second);
  } else {
    // With no usable space, the mean of the positive widths is taken and rounded down: 500, 601
    // and 0 give 550. Zero widths would only drag the mean down.
    double toplam = 0.0;
    size_t adet = 0;
    for (const auto& [k, g] : c.genislikler) {
      if (g > 0.0) {
        toplam += g;
        ++adet;
      }
    }
    c.varsayilan_genislik = adet ? std::floor(toplam / static_cast<double>(adet)) : 500.0;
  }
  // A missing or zero space width becomes 200, so the space has a width even where the font states
  // none.
  c.bosluk_genisligi = (bosluk != c.genislikler.end() && bosluk->second != 0.0) ? bosluk->second : 200.0;
}

}  // namespace

YaziTipiCozucu yazi_tipi_cozucu(const PdfNesne& yt, uint64_t& maliyet) {
  YaziTipiCozucu c;
  const YaziTipiAdi a = yazi_tipi_adi(yt);
  c.kodlama = kodlama_oku(yt, a);
  to_unicode_oku(yt, c, maliyet);
  // The inner call fills c.genislikler and returns the hints before bosluk_ve_varsayilan starts,
  // which reads both.
  bosluk_ve_varsayilan(c, genislikleri_oku(yt, a, c));
  return c;
}

YaziTipiCozucu yazi_tipi_cozucu(PdfBelgesi& /*belge*/, const PdfNesne& yazi_tipi) {
  // This form is for callers that do not track the cost; the sum is dropped.
  uint64_t maliyet = 0;
  return yazi_tipi_cozucu(yazi_tipi, maliyet);
}

namespace {

double kod_genisligi(const YaziTipiCozucu& c, uint32_t kod) {
  // The space has to be tested before the map, which may hold 0 for it where bosluk_genisligi
  // holds the fallback.
  if (kod == c.bosluk_kodu) return c.bosluk_genisligi;
  auto it = c.genislikler.find(kod);
  return it != c.genislikler.end() ? it->second : c.varsayilan_genislik;
}

// Adds the mapped text of the code as one piece, even when it has several characters or none. An
// unmapped code stands for its own character.
void parca_ekle(const YaziTipiCozucu& c, std::vector<std::string>& parcalar, uint32_t cp) {
  if (!c.to_unicode.empty()) {
    if (const std::string* m = c.to_unicode.bul(cp)) {
      parcalar.push_back(*m);
      return;
    }
  }
  parcalar.push_back(utf8(cp));
}

}  // namespace

CozulmusMetin metni_coz(const YaziTipiCozucu& c, std::string_view b) {
  CozulmusMetin r;
  if (c.kodlama.utf16be) {
    size_t n = b.size() / 2;
    // The extra slot is for the piece that an odd last byte adds below.
    r.parcalar.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
      uint32_t kod = (static_cast<uint32_t>(static_cast<uint8_t>(b[2 * i])) << 8) | static_cast<uint8_t>(b[2 * i + 1]);
      r.genislik += kod_genisligi(c, kod);
      // A surrogate cannot stand alone in UTF-8, so it is replaced before the lookup. Its width
      // was already taken from the original code.
      parca_ekle(c, r.parcalar, (kod >= 0xD800 && kod <= 0xDFFF) ? 0xFFFD : kod);
    }
    // Half a code adds a replacement piece but no width.
    if (b.size() % 2) parca_ekle(c, r.parcalar, 0xFFFD);
    return r;
  }
  r.parcalar.reserve(b.size());
  for (unsigned char bayt : b) {
    r.genislik += kod_genisligi(c, bayt);
    // A byte beyond the table gives empty text, so it adds width but no piece.
    const std::string& m = bayt < c.kodlama.tablo.size() ? c.kodlama.tablo[bayt] : std::string();
    if (m.size() == 1) {
      parca_ekle(c, r.parcalar, static_cast<unsigned char>(m[0]));
    } else {
      // An entry of several characters gives one piece for each of them, while its width was
      // counted once for the byte.
      for (char32_t cp : kod_noktalari(m)) parca_ekle(c, r.parcalar, cp);
    }
  }
  return r;
}

// The code points of the text are used directly as font codes; the ToUnicode map is not searched
// backwards. Codes without a width of their own count with the default.
double metin_genisligi(const YaziTipiCozucu& c, std::string_view metin) {
  double g = 0.0;
  for (char32_t cp : kod_noktalari(metin)) g += kod_genisligi(c, cp);
  return g;
}

}  // namespace motor
