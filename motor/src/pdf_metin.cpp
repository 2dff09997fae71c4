#include "pdf_metin.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/metin.hpp"

namespace motor {

extern const std::string_view kPdfTablolariJson;

namespace {

// ---- Small text helpers ----------------------------------------------------

std::string utf8(uint32_t cp) {
  std::string s;
  utf8_ekle(s, cp);
  return s;
}

// Code points of UTF-8 bytes; invalid sequences become U+FFFD.
std::u32string kod_noktalari(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (char32_t c : Karakterler(s)) r.push_back(c);
  return r;
}

// "/" + s, built in place (g++ 12 warns falsely on operator+ here).
std::string egik_cizgili(const std::string& s) {
  std::string r;
  r.reserve(s.size() + 1);
  r.push_back('/');
  r.append(s);
  return r;
}

// A name read from a font dictionary, as text with its "/".
std::string ad_metni(const PdfNesne& n) {
  std::string ad = n.ad();
  std::string_view govde = ad;
  if (!govde.empty() && govde[0] == '/') govde.remove_prefix(1);
  return egik_cizgili(utf8_onar(govde));
}

bool pdf_boslugu(unsigned char c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool onaltilik_mi(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int onaltilik_deger(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

[[noreturn]] void olumcul(const std::string& mesaj) {
  std::cerr << "HATA " << mesaj << '\n';
  std::abort();
}

}  // namespace

// ---- Tables ----------------------------------------------------------------

PdfTablolari pdf_tablolari_yukle(std::string_view json) {
  nlohmann::json belge;
  try {
    belge = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    olumcul(std::string("pdf_tablolari.json bozuk: ") + e.what());
  }
  PdfTablolari t;
  try {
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
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) c.flags = static_cast<int64_t>(u);
          } else {
            c.flags = f.get<int64_t>();
          }
        }
      }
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

std::vector<std::string> standart_kodlama() {
  const auto& ce = pdf_tablolari().charset_encoding;
  auto it = ce.find("/StandardEncoding");
  if (it == ce.end()) olumcul("pdf_tablolari.json: /StandardEncoding yok");
  return it->second;
}

// ---- CMaps -----------------------------------------------------------------

void KodHaritasi::ekle(uint32_t kod, std::string metin) {
  auto [it, yeni] = yer_.try_emplace(kod, girdiler_.size());
  if (yeni)
    girdiler_.emplace_back(kod, std::move(metin));
  else
    girdiler_[it->second].second = std::move(metin);
}

const std::string* KodHaritasi::bul(uint32_t kod) const {
  auto it = yer_.find(kod);
  return it == yer_.end() ? nullptr : &girdiler_[it->second].second;
}

namespace cmap {

std::string bayt_degistir(std::string_view metin, std::string_view aranan, std::string_view yerine) {
  if (aranan.empty()) return std::string(metin);
  std::string r;
  r.reserve(metin.size());
  size_t i = 0;
  while (true) {
    size_t j = metin.find(aranan, i);
    if (j == std::string_view::npos) break;
    r.append(metin, i, j - i);
    r.append(yerine);
    i = j + aranan.size();
  }
  r.append(metin.substr(i));
  return r;
}

}  // namespace cmap

using cmap::bayt_degistir;
using cmap::onaltilik_kod;
using cmap::utf16be_coz;

std::string cmap_hazirla(std::string_view cmap) {
  size_t bas = 0, son = cmap.size();
  while (bas < son && pdf_boslugu(cmap[bas])) ++bas;
  while (son > bas && pdf_boslugu(cmap[son - 1])) --son;
  std::string s(cmap.substr(bas, son - bas));
  s = bayt_degistir(s, "beginbfchar", "\nbeginbfchar\n");
  s = bayt_degistir(s, "endbfchar", "\nendbfchar\n");
  s = bayt_degistir(s, "beginbfrange", "\nbeginbfrange\n");
  s = bayt_degistir(s, "endbfrange", "\nendbfrange\n");
  s = bayt_degistir(s, "<<", "\n{\n");
  s = bayt_degistir(s, ">>", "\n}\n");

  std::string r;
  r.reserve(s.size() + s.size() / 4);
  size_t i = 0;
  bool ilk = true;
  while (true) {
    size_t j = s.find('<', i);
    std::string_view parca = std::string_view(s).substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!ilk) r.push_back(' ');
    ilk = false;
    size_t k = parca.find('>');
    if (k == std::string_view::npos) {
      r.append(parca);
    } else if (k == 0) {
      r.append(". ");
      r.append(parca.substr(1));
    } else {
      for (char c : parca.substr(0, k))
        if (c != ' ') r.push_back(c);
      r.push_back(' ');
      r.append(parca.substr(k + 1));
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  r = bayt_degistir(r, "[", " [ ");
  r = bayt_degistir(r, "]", " ]\n ");
  for (char& c : r)
    if (c == '\r') c = '\n';
  return r;
}

namespace cmap {

std::string utf16be_coz(std::string_view b) {
  std::string r;
  size_t n = b.size() / 2;
  auto birim = [&](size_t i) {
    return static_cast<uint32_t>((static_cast<uint8_t>(b[2 * i]) << 8) | static_cast<uint8_t>(b[2 * i + 1]));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = birim(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < n) {
        uint32_t v = birim(i + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          utf8_ekle(r, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          ++i;
          continue;
        }
      }
      utf8_ekle(r, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8_ekle(r, 0xFFFD);
    } else {
      utf8_ekle(r, u);
    }
  }
  return r;
}

std::optional<uint32_t> onaltilik_kod(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (unsigned char c : s) {
    if (!onaltilik_mi(c)) return std::nullopt;
    v = v * 16 + static_cast<uint64_t>(onaltilik_deger(c));
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace cmap

namespace {

std::string onaltilik_baytlar(std::string_view s) {
  std::string r;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned char a = s[i], b = s[i + 1];
    if (onaltilik_mi(a) && onaltilik_mi(b))
      r.push_back(static_cast<char>(onaltilik_deger(a) * 16 + onaltilik_deger(b)));
  }
  return r;
}

std::vector<std::string_view> bol(std::string_view s, bool (*ayirici)(unsigned char)) {
  std::vector<std::string_view> r;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ayirici(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !ayirici(s[j])) ++j;
    if (j > i) r.push_back(s.substr(i, j - i));
    i = j;
  }
  return r;
}

bool bosluk_karakteri(unsigned char c) { return c == ' '; }

// A range's destination may be padded to any width; beyond this the text of
// each code would be huge, and no real CMap writes one.
constexpr size_t kAzamiHedefUzunlugu = 64;

}  // namespace

void cmap_ayristir(std::string_view cmap, KodHaritasi& to_unicode, std::vector<uint32_t>& kodlar) {
  std::string hazir = cmap_hazirla(cmap);
  bool aralik = false, tekil = false;
  bool dizi_acik = false;
  uint64_t sonraki_kod = 0;
  uint64_t yurunen = 0;

  auto dizi_hedefleri = [&](const std::vector<std::string_view>& simgeler, size_t bas) {
    for (size_t i = bas; i < simgeler.size(); ++i) {
      if (simgeler[i] == "]") {
        dizi_acik = false;
        return;
      }
      if (sonraki_kod <= 0xFFFFFFFFull) {
        to_unicode.ekle(static_cast<uint32_t>(sonraki_kod), utf16be_coz(onaltilik_baytlar(simgeler[i])));
        kodlar.push_back(static_cast<uint32_t>(sonraki_kod));
      }
      ++sonraki_kod;
    }
  };

  size_t i = 0;
  while (i <= hazir.size()) {
    size_t j = hazir.find('\n', i);
    if (j == std::string::npos) j = hazir.size();
    std::string_view satir_g = std::string_view(hazir).substr(i, j - i);
    i = j + 1;
    while (!satir_g.empty() && (satir_g.front() == ' ' || satir_g.front() == '\t')) satir_g.remove_prefix(1);
    while (!satir_g.empty() && (satir_g.back() == ' ' || satir_g.back() == '\t')) satir_g.remove_suffix(1);
    if (satir_g.empty() || satir_g[0] == '%') continue;
    std::string satir(satir_g);
    for (char& c : satir)
      if (c == '\t') c = ' ';

    if (satir.find("beginbfrange") != std::string::npos) {
      aralik = true;
    } else if (satir.find("endbfrange") != std::string::npos) {
      aralik = false;
    } else if (satir.find("beginbfchar") != std::string::npos) {
      tekil = true;
    } else if (satir.find("endbfchar") != std::string::npos) {
      tekil = false;
    } else if (aralik) {
      auto simgeler = bol(satir, [](unsigned char c) { return pdf_boslugu(c); });
      if (dizi_acik) {
        dizi_hedefleri(simgeler, 0);
        continue;
      }
      if (simgeler.size() < 3) continue;
      auto a = onaltilik_kod(simgeler[0]);
      auto b = onaltilik_kod(simgeler[1]);
      if (!a || !b) continue;
      if (simgeler[2] == "[") {
        dizi_acik = true;
        sonraki_kod = *a;
        dizi_hedefleri(simgeler, 3);
        continue;
      }
      auto c = onaltilik_kod(simgeler[2]);
      if (!c || *b < *a) continue;
      uint64_t adet = uint64_t{*b} - *a + 1;
      if (adet > kAzamiAralikKodu || yurunen + adet > kAzamiToplamAralikKodu) continue;
      if (simgeler[2].size() > kAzamiHedefUzunlugu) continue;
      yurunen += adet;
      size_t genislik = std::max<size_t>(simgeler[2].size(), 4);
      for (uint64_t k = 0; k < adet; ++k) {
        uint64_t hedef = uint64_t{*c} + k;
        char tampon[32];
        auto [p, ec] = std::to_chars(tampon, tampon + sizeof tampon, hedef, 16);
        std::string hex(tampon, p);
        for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (hex.size() < genislik) hex.insert(0, genislik - hex.size(), '0');
        uint32_t kod = static_cast<uint32_t>(*a + k);
        to_unicode.ekle(kod, utf16be_coz(onaltilik_baytlar(hex)));
        kodlar.push_back(kod);
      }
    } else if (tekil) {
      auto simgeler = bol(satir, bosluk_karakteri);
      for (size_t k = 0; k + 1 < simgeler.size(); k += 2) {
        std::string_view hedef = simgeler[k + 1];
        std::string metin;
        if (hedef == ".") {
        } else if (hedef.size() > 3) {
          metin = utf16be_coz(onaltilik_baytlar(hedef));
        } else {
          for (unsigned char ch : onaltilik_baytlar(hedef)) utf8_ekle(metin, ch);
        }
        auto kod = onaltilik_kod(simgeler[k]);
        if (!kod) continue;
        to_unicode.ekle(*kod, std::move(metin));
        kodlar.push_back(*kod);
      }
    }
  }
}

// ---- Fonts -----------------------------------------------------------------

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

// The value of a font-dictionary entry that must be a dictionary; a stream
// answers with its dictionary.
std::optional<PdfNesne> sozluk_degeri(const PdfNesne& n) {
  PdfTuru t = n.tur();
  if (t == PdfTuru::Sozluk) return n;
  if (t == PdfTuru::Akis) return n.sozluk();
  return std::nullopt;
}

std::vector<std::string> tablo_kopyasi(const std::string& ad, bool& bulundu) {
  const auto& ce = pdf_tablolari().charset_encoding;
  auto it = ce.find(ad);
  bulundu = it != ce.end();
  return bulundu ? it->second : std::vector<std::string>{};
}

bool iceriyor(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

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
          i += 3;
          continue;
        }
      }
    }
    ++i;
  }
}

}  // namespace

namespace {

// Building with its cost (ToUnicode bytes read / 8), for the page budget.
YaziTipiCozucu cozucu_kur(const PdfNesne& yt, uint64_t& maliyet) {
  const PdfTablolari& tablolar = pdf_tablolari();
  YaziTipiCozucu c;

  PdfNesne alt_tur = yt.anahtar("Subtype");
  std::string tur = alt_tur.tur() == PdfTuru::Ad ? ad_metni(alt_tur) : "Unknown";
  PdfNesne taban = yt.anahtar("BaseFont");
  bool taban_ad = taban.tur() == PdfTuru::Ad;
  std::string taban_adi = taban_ad ? ad_metni(taban) : "Unknown";
  std::string taban_yazi_tipi_adi = "Unknown";
  if (taban_ad) {
    size_t k = taban_adi.find_first_not_of('/');
    taban_yazi_tipi_adi = k == std::string::npos ? std::string() : taban_adi.substr(k);
  }

  // Encoding.
  PdfNesne kod = yt.anahtar("Encoding");
  PdfTuru kod_turu = kod.tur();
  bool bulundu = false;
  if (kod_turu == PdfTuru::Yok) {
    if (taban_ad) c.kodlama.tablo = tablo_kopyasi(taban_adi, bulundu);
    if (!bulundu) c.kodlama.tablo = standart_kodlama();
  } else if (kod_turu == PdfTuru::Ad) {
    std::string ad = ad_metni(kod);
    c.kodlama.tablo = tablo_kopyasi(ad, bulundu);
    if (!bulundu) {
      if (ad == "/Identity-H" || ad == "/Identity-V" || iceriyor(ad, "-UCS2-") ||
          (ad.rfind("/Uni", 0) == 0 && iceriyor(ad, "UTF16")) || tur == "/Type0")
        c.kodlama.utf16be = true;
      else
        c.kodlama.tablo = standart_kodlama();
    }
  } else if (kod_turu == PdfTuru::Sozluk) {
    PdfNesne taban_kod = kod.anahtar("BaseEncoding");
    if (taban_kod.tur() == PdfTuru::Ad) c.kodlama.tablo = tablo_kopyasi(ad_metni(taban_kod), bulundu);
    if (!bulundu) c.kodlama.tablo = standart_kodlama();
    PdfNesne farklar = kod.anahtar("Differences");
    if (farklar.tur() == PdfTuru::Dizi) {
      int64_t konum = 0;
      size_t n = farklar.dizi_boyu();
      for (size_t i = 0; i < n; ++i) {
        PdfNesne e = farklar.dizi_ogesi(i);
        PdfTuru et = e.tur();
        if (et == PdfTuru::Tamsayi) {
          int64_t v = e.tamsayi();
          konum = v > 0 ? v : 0;
        } else if (et == PdfTuru::Ad) {
          if (konum < 256 && static_cast<size_t>(konum) < c.kodlama.tablo.size())
            c.kodlama.tablo[static_cast<size_t>(konum)] = glif_metni(ad_metni(e));
          if (konum < std::numeric_limits<int64_t>::max()) ++konum;
        }
      }
    }
  } else {
    c.kodlama.tablo = standart_kodlama();
  }

  // ToUnicode.
  PdfNesne tu = yt.anahtar("ToUnicode");
  std::vector<uint32_t> kodlar;
  PdfTuru tu_turu = tu.tur();
  if (tu_turu == PdfTuru::Akis) {
    std::string cmap = tu.veri();
    maliyet += cmap.size() / 8;
    // Real ToUnicode CMaps are a few hundred kilobytes; the parser keeps
    // several copies of its input and one entry per mapping.
    if (cmap.size() > kAzamiCmapBoyutu) cmap.resize(kAzamiCmapBoyutu);
    cmap_ayristir(cmap, c.to_unicode, kodlar);
  } else if (tu_turu != PdfTuru::Yok) {
    cmap_ayristir("beginbfrange\n<0000> <0001> <0000>\nendbfrange", c.to_unicode, kodlar);
  }
  if (!c.kodlama.utf16be)
    for (uint32_t k : kodlar)
      if (k < 256 && k < c.kodlama.tablo.size()) c.kodlama.tablo[k] = utf8(k);

  // Widths.
  std::optional<double> eksik_genislik;
  int64_t bayraklar = 32;
  auto tanimlayici_bayraklari = [&](const PdfNesne& sahip, bool eksik_de) {
    if (auto fd = sozluk_degeri(sahip.anahtar("FontDescriptor"))) {
      if (eksik_de) {
        PdfNesne mw = fd->anahtar("MissingWidth");
        if (mw.sayi_mi()) eksik_genislik = mw.sayi();
      }
      PdfNesne f = fd->anahtar("Flags");
      bayraklar = f.sayi_mi() ? f.tamsayi() : 32;
    }
  };
  if (tur == "/Type1" || tur == "/MMType1" || tur == "/TrueType" || tur == "/Type3") {
    PdfNesne w = yt.anahtar("Widths");
    PdfTuru wt = w.tur();
    if (wt == PdfTuru::Dizi) {
      PdfNesne fc = yt.anahtar("FirstChar");
      int64_t ilk = fc.sayi_mi() ? fc.tamsayi() : 0;
      if (ilk >= 0 && ilk < 256) {
        size_t n = std::min<size_t>(w.dizi_boyu(), static_cast<size_t>(256 - ilk));
        for (size_t k = 0; k < n; ++k) {
          PdfNesne g = w.dizi_ogesi(k);
          double d = g.sayi_mi() ? static_cast<double>(g.tamsayi()) : 0.0;
          c.genislikler[static_cast<uint32_t>(ilk + static_cast<int64_t>(k))] = d;
        }
      }
    } else if (wt == PdfTuru::Yok) {
      auto it = tablolar.core_font_metrics.find(taban_yazi_tipi_adi);
      if (it != tablolar.core_font_metrics.end()) {
        bayraklar = it->second.flags;
        if (!c.kodlama.utf16be) {
          for (size_t k = 0; k < 256 && k < c.kodlama.tablo.size(); ++k) {
            auto g = it->second.widths.find(c.kodlama.tablo[k]);
            if (g != it->second.widths.end()) c.genislikler[static_cast<uint32_t>(k)] = g->second;
          }
        }
      }
    }
    tanimlayici_bayraklari(yt, true);
  } else {
    PdfNesne torunlar = yt.anahtar("DescendantFonts");
    if (torunlar.tur() == PdfTuru::Dizi) {
      uint64_t yurunen = 0;
      size_t n = torunlar.dizi_boyu();
      for (size_t i = 0; i < n; ++i) {
        auto d = sozluk_degeri(torunlar.dizi_ogesi(i));
        if (!d) continue;
        PdfNesne w = d->anahtar("W");
        if (w.tur() == PdfTuru::Dizi) w_dizisi_oku(w, c.genislikler, yurunen);
        PdfNesne dw = d->anahtar("DW");
        if (dw.sayi_mi()) eksik_genislik = dw.sayi();
        tanimlayici_bayraklari(*d, false);
      }
    }
  }

  // Space.
  bool bosluk_bulundu = false;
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

  auto bosluk = c.genislikler.find(c.bosluk_kodu);
  if (eksik_genislik && *eksik_genislik != 0.0) {
    c.varsayilan_genislik = *eksik_genislik;
  } else if (c.genislikler.empty()) {
    c.varsayilan_genislik = 500.0;
  } else if (bosluk != c.genislikler.end() && bosluk->second != 0.0) {
    c.varsayilan_genislik = (bayraklar & 1) ? bosluk->second : std::trunc(2.0 * bosluk->second);
  } else {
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
  c.bosluk_genisligi = (bosluk != c.genislikler.end() && bosluk->second != 0.0) ? bosluk->second : 200.0;
  return c;
}

}  // namespace

YaziTipiCozucu yazi_tipi_cozucu(PdfBelgesi& /*belge*/, const PdfNesne& yazi_tipi) {
  uint64_t maliyet = 0;
  return cozucu_kur(yazi_tipi, maliyet);
}

namespace {

double kod_genisligi(const YaziTipiCozucu& c, uint32_t kod) {
  if (kod == c.bosluk_kodu) return c.bosluk_genisligi;
  auto it = c.genislikler.find(kod);
  return it != c.genislikler.end() ? it->second : c.varsayilan_genislik;
}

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
    r.parcalar.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
      uint32_t kod = (static_cast<uint32_t>(static_cast<uint8_t>(b[2 * i])) << 8) | static_cast<uint8_t>(b[2 * i + 1]);
      r.genislik += kod_genisligi(c, kod);
      parca_ekle(c, r.parcalar, (kod >= 0xD800 && kod <= 0xDFFF) ? 0xFFFD : kod);
    }
    if (b.size() % 2) parca_ekle(c, r.parcalar, 0xFFFD);
    return r;
  }
  r.parcalar.reserve(b.size());
  for (unsigned char bayt : b) {
    r.genislik += kod_genisligi(c, bayt);
    const std::string& m = bayt < c.kodlama.tablo.size() ? c.kodlama.tablo[bayt] : std::string();
    if (m.size() == 1) {
      parca_ekle(c, r.parcalar, static_cast<unsigned char>(m[0]));
    } else {
      for (char32_t cp : kod_noktalari(m)) parca_ekle(c, r.parcalar, cp);
    }
  }
  return r;
}

double metin_genisligi(const YaziTipiCozucu& c, std::string_view metin) {
  double g = 0.0;
  for (char32_t cp : kod_noktalari(metin)) g += kod_genisligi(c, cp);
  return g;
}

// ---- Tokenizer -------------------------------------------------------------

namespace {

bool sinirlayici(unsigned char c) {
  return pdf_boslugu(c) || c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' ||
         c == ']' || c == '{' || c == '}';
}

void bosluk_atla(std::string_view s, size_t& i) {
  while (i < s.size()) {
    unsigned char c = s[i];
    if (pdf_boslugu(c)) {
      ++i;
    } else if (c == '%') {
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    } else {
      break;
    }
  }
}

std::string duz_metin_oku(std::string_view s, size_t& i) {
  // s[i] == '('
  ++i;
  std::string r;
  int derinlik = 1;
  while (i < s.size()) {
    unsigned char c = s[i++];
    if (c == '\\') {
      if (i >= s.size()) break;
      unsigned char e = s[i++];
      switch (e) {
        case 'n': r.push_back('\n'); break;
        case 'r': r.push_back('\r'); break;
        case 't': r.push_back('\t'); break;
        case 'b': r.push_back('\b'); break;
        case 'f': r.push_back('\f'); break;
        case '\r':
          if (i < s.size() && s[i] == '\n') ++i;
          break;
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
            r.push_back(static_cast<char>(v & 0xFF));
          } else {
            r.push_back(static_cast<char>(e));
          }
      }
    } else if (c == '(') {
      ++derinlik;
      r.push_back('(');
    } else if (c == ')') {
      if (--derinlik == 0) break;
      r.push_back(')');
    } else {
      r.push_back(static_cast<char>(c));
    }
  }
  return r;
}

std::string onaltilik_metin_oku(std::string_view s, size_t& i) {
  // s[i] == '<'
  ++i;
  std::string r;
  int yarim = -1;
  while (i < s.size()) {
    unsigned char c = s[i++];
    if (c == '>') break;
    if (!onaltilik_mi(c)) continue;
    if (yarim < 0) {
      yarim = onaltilik_deger(c);
    } else {
      r.push_back(static_cast<char>(yarim * 16 + onaltilik_deger(c)));
      yarim = -1;
    }
  }
  if (yarim >= 0) r.push_back(static_cast<char>(yarim * 16));
  return r;
}

void sozluk_atla(std::string_view s, size_t& i) {
  // s[i..] == "<<"
  i += 2;
  int derinlik = 1;
  while (i < s.size()) {
    if (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '<') {
      ++derinlik;
      i += 2;
    } else if (s[i] == '>' && i + 1 < s.size() && s[i + 1] == '>') {
      i += 2;
      if (--derinlik == 0) return;
    } else {
      ++i;
    }
  }
}

std::string ad_oku(std::string_view s, size_t& i) {
  // s[i] == '/'
  ++i;
  std::string r = "/";
  while (i < s.size() && !sinirlayici(s[i])) {
    unsigned char c = s[i];
    if (c == '#' && i + 2 < s.size() && onaltilik_mi(s[i + 1]) && onaltilik_mi(s[i + 2])) {
      utf8_ekle(r, static_cast<uint32_t>(onaltilik_deger(s[i + 1]) * 16 + onaltilik_deger(s[i + 2])));
      i += 3;
    } else {
      utf8_ekle(r, c);
      ++i;
    }
  }
  return r;
}

bool sayi_coz(std::string_view w, double& d) {
  if (w.empty()) return false;
  unsigned char ilk = w[0];
  if (!((ilk >= '0' && ilk <= '9') || ilk == '+' || ilk == '-' || ilk == '.')) return false;
  std::string_view g = w;
  if (g[0] == '+') {
    g.remove_prefix(1);
    if (g.empty() || g[0] == '+' || g[0] == '-') return false;
  }
  // from_chars would take "-inf" and "nan"; only decimal forms are numbers.
  for (unsigned char c : g)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  auto [p, ec] = std::from_chars(g.data(), g.data() + g.size(), d, std::chars_format::general);
  if (p != g.data() + g.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    d = std::strtod(std::string(g).c_str(), nullptr);
    return true;
  }
  return ec == std::errc();
}

struct Okuyucu {
  std::string_view s;
  uint64_t* butce = nullptr;  // counts tokens; may be null

  void say() {
    if (butce && *butce > 0) --*butce;
  }

  // Skips a nested array, whose items no operator ever reads.
  void ic_dizi_atla(size_t& i) {
    ++i;
    size_t derinlik = 1;
    while (true) {
      bosluk_atla(s, i);
      if (i >= s.size()) return;
      unsigned char c = s[i];
      if (c == ']') {
        ++i;
        if (--derinlik == 0) return;
      } else if (c == '[') {
        ++i;
        ++derinlik;
      } else {
        tekil_oge(i);
      }
      say();
    }
  }

  Oge tekil_oge(size_t& i) {
    unsigned char c = s[i];
    Islenen r;
    switch (c) {
      case '(':
        r.tur = Islenen::Tur::Metin;
        r.metin = duz_metin_oku(s, i);
        return r;
      case '<':
        if (i + 1 < s.size() && s[i + 1] == '<') {
          sozluk_atla(s, i);
          return r;
        }
        r.tur = Islenen::Tur::Metin;
        r.metin = onaltilik_metin_oku(s, i);
        return r;
      case ')':
      case '>':
      case ']':
      case '{':
      case '}':
        ++i;
        return r;
      case '/':
        r.tur = Islenen::Tur::Ad;
        r.metin = ad_oku(s, i);
        return r;
      default: {
        size_t j = i;
        while (j < s.size() && !sinirlayici(s[j])) ++j;
        if (j == i) ++j;  // never empty here; guards progress all the same
        std::string_view w = s.substr(i, j - i);
        i = j;
        double d;
        if (utf8_gecerli_mi(w) && sayi_coz(w, d)) {
          r.tur = Islenen::Tur::Sayi;
          r.sayi = d;
          return r;
        }
        return IslecSozcugu{std::string(w)};
      }
    }
  }

  Oge oge(size_t& i) {
    bosluk_atla(s, i);
    if (i >= s.size()) return VeriSonu{};
    say();
    if (s[i] != '[') return tekil_oge(i);
    ++i;
    Islenen dizi;
    dizi.tur = Islenen::Tur::Dizi;
    while (true) {
      bosluk_atla(s, i);
      if (i >= s.size()) break;
      if (s[i] == ']') {
        ++i;
        break;
      }
      if (butce && *butce == 0) {
        i = s.size();
        break;
      }
      say();
      if (s[i] == '[') {
        ic_dizi_atla(i);
        Islenen ic;
        ic.tur = Islenen::Tur::Dizi;
        dizi.dizi.push_back(std::move(ic));
        continue;
      }
      Oge o = tekil_oge(i);
      if (auto* is = std::get_if<Islenen>(&o)) dizi.dizi.push_back(std::move(*is));
    }
    return dizi;
  }
};

}  // namespace

Oge sonraki_oge(std::string_view icerik, size_t& konum) {
  Okuyucu o{icerik, nullptr};
  return o.oge(konum);
}

// ---- Interpreter -----------------------------------------------------------

namespace {

struct Matris {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// m x n in the PDF sense (row vectors).
Matris carp(const Matris& m, const Matris& n) {
  return Matris{m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
                m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

using CozucuP = std::shared_ptr<const YaziTipiCozucu>;

const CozucuP& ilk_cozucu() {
  static const CozucuP c = [] {
    auto y = std::make_shared<YaziTipiCozucu>();
    const auto& ce = pdf_tablolari().charset_encoding;
    auto it = ce.find("/WinAnsiEncoding");
    y->kodlama.tablo = it != ce.end() ? it->second : std::vector<std::string>(256);
    y->varsayilan_genislik = 500.0;
    y->bosluk_genisligi = 250.0;
    y->bosluk_kodu = 32;
    return CozucuP(std::move(y));
  }();
  return c;
}

const CozucuP& bilinmeyen_yazi_tipi_cozucu() {
  static const CozucuP c = [] {
    auto y = std::make_shared<YaziTipiCozucu>();
    y->kodlama.tablo.assign(256, utf8(0xFFFD));
    y->varsayilan_genislik = 500.0;
    y->bosluk_genisligi = 250.0;
    y->bosluk_kodu = 32;
    return CozucuP(std::move(y));
  }();
  return c;
}

struct Bant {
  double alt, ust;
  bool yatay;
};

struct KaydedilenDurum {
  CozucuP cozucu;
  Matris donusum;
  double yazi_boyutu;
  double satir_araligi;
};

using NesneKimligi = std::pair<int, int>;

// What the pages of one document share: decoders and decoded streams are
// pure functions of their objects, so an indirect font or stream met again
// (a form drawn many times, a content stream shared by many pages) is built
// once.
struct BelgeOrtaklari {
  std::map<NesneKimligi, CozucuP> cozuculer;
  std::map<NesneKimligi, std::shared_ptr<const std::string>> akislar;
  uint64_t bayt_butcesi = kBelgeBaytButcesi;
};

// What one page's interpretation shares across its forms.
struct Baglam {
  uint64_t butce;
  BelgeOrtaklari& ortak;

  // The byte budget decides whether a content is begun; what has been paid
  // for is read to the end of the page budget.
  bool bitti() const { return butce == 0; }
  bool baytlar_bitti() const { return ortak.bayt_butcesi == 0; }
  void harca(uint64_t n) { butce = n >= butce ? 0 : butce - n; }
  void bayt_harca(uint64_t n) { ortak.bayt_butcesi = n >= ortak.bayt_butcesi ? 0 : ortak.bayt_butcesi - n; }

  // A stream's decoded bytes (its stored bytes when decoding fails); every
  // decode counts against the document.
  std::shared_ptr<const std::string> akis_verisi(const PdfNesne& akis) {
    const NesneKimligi kimlik = akis.kimlik();
    if (kimlik.first != 0) {
      auto it = ortak.akislar.find(kimlik);
      if (it != ortak.akislar.end()) return it->second;
    }
    auto veri = std::make_shared<const std::string>(akis.veri());
    bayt_harca(veri->size());
    if (kimlik.first != 0) ortak.akislar[kimlik] = veri;
    return veri;
  }
};

std::optional<PdfNesne> kaynak_sozlugu(const PdfNesne& n) { return sozluk_degeri(n); }

std::optional<std::string> alt_tur_adi(const PdfNesne& n) {
  if (n.tur() != PdfTuru::Ad) return std::nullopt;
  return ad_metni(n);
}

bool sag_dan_sola(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool harf_mi(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c));
}

// Decodes one UTF-8 piece that is exactly one character.
std::optional<char32_t> tek_karakter(const std::string& p) {
  if (p.empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t c = sonraki_karakter(p, i);
  if (i != p.size()) return std::nullopt;
  return c;
}

// Last code point of a UTF-8 text (only the kinds the line rule asks about).
std::optional<char32_t> son_kod(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // ICU counts in int32_t; the last character lies within the last four bytes.
  const std::size_t taban = s.size() - std::min<std::size_t>(s.size(), 4);
  int32_t i = static_cast<int32_t>(s.size() - taban);
  UChar32 c;
  U8_PREV(reinterpret_cast<const uint8_t*>(s.data() + taban), 0, i, c);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

class Yorumlayici {
 public:
  Yorumlayici(Baglam& b, const PdfNesne& kaynaklar, unsigned derinlik)
      : b_(b), kaynaklar_(kaynaklar), derinlik_(derinlik) {}

  std::string calistir(std::string_view icerik) {
    yazi_tiplerini_kur();
    cozucu_ = ilk_cozucu();
    Okuyucu ok{icerik, &b_.butce};
    std::vector<Islenen> islenenler;
    size_t bekleyen = 0;
    size_t i = 0;
    while (!b_.bitti()) {
      Oge o = ok.oge(i);
      if (std::holds_alternative<VeriSonu>(o)) break;
      if (auto* is = std::get_if<Islenen>(&o)) {
        // Operators read at most the first six operands; the rest of a long
        // run would only cost memory.
        if (islenenler.size() < kTutulanIslenen) islenenler.push_back(std::move(*is));
        ++bekleyen;
        continue;
      }
      const std::string& sozcuk = std::get<IslecSozcugu>(o).sozcuk;
      if (sozcuk == "BI") {
        islenenler.clear();
        bekleyen = 0;
        resmi_atla(icerik, i);
        continue;
      }
      islem(sozcuk, islenenler, bekleyen);
      islenenler.clear();
      bekleyen = 0;
    }
    return std::move(sayfa_metni_) + satir_;
  }

 private:
  static constexpr size_t kTutulanIslenen = 8;
  // Entering a form costs its resources' lookups and a fresh state.
  static constexpr uint64_t kFormBedeli = 256;

  void yazi_tiplerini_kur() {
    auto fontlar = kaynak_sozlugu(kaynaklar_.anahtar("Font"));
    if (!fontlar) return;
    for (const std::string& anahtar : fontlar->anahtarlar()) {
      if (b_.bitti()) return;
      PdfNesne deger = fontlar->anahtar(anahtar);
      auto sozluk = sozluk_degeri(deger);
      if (!sozluk) continue;
      auto kimlik = deger.kimlik();
      CozucuP c;
      if (kimlik.first != 0) {
        auto it = b_.ortak.cozuculer.find(kimlik);
        if (it != b_.ortak.cozuculer.end()) c = it->second;
      }
      if (!c) {
        uint64_t maliyet = 0;
        auto y = std::make_shared<YaziTipiCozucu>(cozucu_kur(*sozluk, maliyet));
        b_.harca(16 + maliyet + y->to_unicode.size() + y->genislikler.size());
        c = std::move(y);
        if (kimlik.first != 0) b_.ortak.cozuculer[kimlik] = c;
      }
      b_.harca(1);
      yazi_tipleri_[egik_cizgili(utf8_onar(anahtar))] = std::move(c);
    }
  }

  static void resmi_atla(std::string_view s, size_t& i) {
    size_t j = i;
    while (true) {
      j = s.find("EI", j);
      if (j == std::string_view::npos) {
        i = s.size();
        return;
      }
      bool once = j == 0 || pdf_boslugu(s[j - 1]);
      bool sonra = j + 2 >= s.size() || pdf_boslugu(s[j + 2]);
      if (once && sonra) {
        i = j + 2;
        return;
      }
      ++j;
    }
  }

  static std::optional<Matris> sayilari_al6(const std::vector<Islenen>& o) {
    if (o.size() < 6) return std::nullopt;
    for (size_t k = 0; k < 6; ++k)
      if (o[k].tur != Islenen::Tur::Sayi) return std::nullopt;
    return Matris{o[0].sayi, o[1].sayi, o[2].sayi, o[3].sayi, o[4].sayi, o[5].sayi};
  }

  static bool sayi(const std::vector<Islenen>& o, size_t k) {
    return k < o.size() && o[k].tur == Islenen::Tur::Sayi;
  }

  void satiri_ver() {
    sayfa_metni_ += satir_;
    satir_.clear();
  }

  void hareket() {
    double x = biriken_genislik_ / 1000.0;
    biriken_genislik_ = 0.0;
    satir_denetimi(x);
  }

  std::optional<char32_t> son_karakter() const {
    if (!satir_.empty()) return son_kod(satir_);
    return son_kod(sayfa_metni_);
  }

  void satir_denetimi(double x) {
    Matris m = carp(metin_matrisi_, donusum_);
    Matris p = carp(onceki_metin_matrisi_, onceki_donusum_);
    bool yatay = std::fabs(m.d) > 0.000001;
    double k = yatay ? m.f : m.e;
    double ilerleme = yatay ? m.e - p.e : m.f - p.f;
    double uzaklik;
    if (bant_ && bant_->yatay == yatay) {
      if (k >= bant_->alt && k <= bant_->ust)
        uzaklik = 0.0;
      else
        uzaklik = std::min(std::fabs(k - bant_->alt), std::fabs(k - bant_->ust));
    } else {
      uzaklik = yatay ? std::fabs(m.f - p.f) : std::fabs(m.e - p.e);
    }
    double yukseklik = std::sqrt(m.c * m.c + m.d * m.d) * yazi_boyutu_;
    double onceki_yukseklik = std::sqrt(p.c * p.c + p.d * p.d) * son_yazi_boyutu_;
    if (uzaklik > 0.8 * std::min(yukseklik, onceki_yukseklik)) {
      auto sk = son_karakter();
      if (sk && *sk != U'\n') {
        sayfa_metni_ += satir_;
        sayfa_metni_ += '\n';
        satir_.clear();
      }
      bant_ = Bant{k, k, yatay};
    } else {
      auto sk = son_karakter();
      if (ilerleme >= std::sqrt(p.a * p.a + p.b * p.b) * (x + yazi_boyutu_ * bosluk_olcusu_ / 1000.0) && sk &&
          *sk != U' ')
        satir_ += ' ';
      sk = son_karakter();
      if (bant_ && bant_->yatay == yatay && sk && *sk != U'\n') {
        bant_->alt = std::min(bant_->alt, k);
        bant_->ust = std::max(bant_->ust, k);
      } else {
        bant_ = Bant{k, k, yatay};
      }
    }
    onceki_donusum_ = donusum_;
    onceki_metin_matrisi_ = metin_matrisi_;
  }

  void metin_goster(std::string_view baytlar, bool metin_olarak) {
    double w;
    if (metin_olarak) {
      std::string m = utf8_onar(baytlar);
      satir_ += m;
      w = metin_genisligi(*cozucu_, m);
    } else {
      // One piece per byte: a string of hundreds of megabytes would become
      // billions of pieces, so shown bytes count against the budget.
      if (baytlar.size() > b_.butce) baytlar = baytlar.substr(0, b_.butce);
      b_.harca(baytlar.size());
      CozulmusMetin cm = metni_coz(*cozucu_, baytlar);
      w = cm.genislik;
      std::string ayrilan;
      for (std::string& parca : cm.parcalar) {
        auto ch = tek_karakter(parca);
        if (ch && harf_mi(*ch)) {
          if (sag_dan_sola(*ch)) {
            if (!sagdan_sola_) {
              sagdan_sola_ = true;
              ayrilan += satir_;
              satir_.clear();
            }
            satir_.insert(0, parca);
          } else {
            if (sagdan_sola_) {
              sagdan_sola_ = false;
              ayrilan += satir_;
              satir_.clear();
            }
            satir_ += parca;
          }
        } else if (sagdan_sola_) {
          satir_.insert(0, parca);
        } else {
          satir_ += parca;
        }
      }
      sayfa_metni_ += ayrilan;
    }
    biriken_genislik_ += w * yazi_boyutu_;
    son_yazi_boyutu_ = yazi_boyutu_;
  }

  void tj(const std::vector<Islenen>& o) {
    if (!o.empty() && o[0].tur == Islenen::Tur::Metin) metin_goster(o[0].metin, false);
    satir_denetimi(0.0);
  }

  void t_yildiz() {
    metin_matrisi_.e -= satir_araligi_ * metin_matrisi_.c;
    metin_matrisi_.f -= satir_araligi_ * metin_matrisi_.d;
    hareket();
  }

  void td(const std::vector<Islenen>& o) {
    double tx = sayi(o, 0) ? o[0].sayi : 0.0;
    double ty = sayi(o, 1) ? o[1].sayi : 0.0;
    Matris& t = metin_matrisi_;
    double e = t.e + tx * t.a + ty * t.c;
    double f = t.f + tx * t.b + ty * t.d;
    t.e = e;
    t.f = f;
    hareket();
  }

  void islem(const std::string& s, std::vector<Islenen>& o, size_t adet) {
    if (s.empty()) return;
    switch (s[0]) {
      case 'q':
        if (s == "q") yigin_.push_back(KaydedilenDurum{cozucu_, donusum_, yazi_boyutu_, satir_araligi_});
        return;
      case 'Q':
        if (s != "Q") return;
        if (yigin_.empty()) {
          donusum_ = Matris{};
        } else {
          KaydedilenDurum k = std::move(yigin_.back());
          yigin_.pop_back();
          cozucu_ = std::move(k.cozucu);
          donusum_ = k.donusum;
          yazi_boyutu_ = k.yazi_boyutu;
          satir_araligi_ = k.satir_araligi;
        }
        return;
      default: break;
    }
    if (s == "BT") {
      satiri_ver();
      metin_matrisi_ = Matris{};
    } else if (s == "ET") {
      satiri_ver();
    } else if (s == "cm") {
      satiri_ver();
      if (auto m = sayilari_al6(o))
        donusum_ = carp(*m, donusum_);
      else
        donusum_ = Matris{};
    } else if (s == "Tf") {
      satiri_ver();
      auto it = !o.empty() && o[0].tur == Islenen::Tur::Ad ? yazi_tipleri_.find(o[0].metin) : yazi_tipleri_.end();
      cozucu_ = it != yazi_tipleri_.end() ? it->second : bilinmeyen_yazi_tipi_cozucu();
      bosluk_olcusu_ = cozucu_->bosluk_genisligi * 0.5;
      if (sayi(o, 1)) yazi_boyutu_ = o[1].sayi;
    } else if (s == "TL") {
      satir_araligi_ = sayi(o, 0) ? o[0].sayi : 0.0;
    } else if (s == "Td") {
      td(o);
    } else if (s == "TD") {
      if (adet >= 2) {
        if (sayi(o, 1)) satir_araligi_ = -o[1].sayi;
        td(o);
      }
    } else if (s == "T*") {
      t_yildiz();
    } else if (s == "Tm") {
      if (auto m = sayilari_al6(o))
        metin_matrisi_ = *m;
      else
        metin_matrisi_ = Matris{};
      hareket();
    } else if (s == "Tj") {
      tj(o);
    } else if (s == "TJ") {
      if (o.empty() || o[0].tur != Islenen::Tur::Dizi) return;
      for (const Islenen& e : o[0].dizi) {
        if (e.tur == Islenen::Tur::Metin) {
          metin_goster(e.metin, false);
          satir_denetimi(0.0);
        } else if (e.tur == Islenen::Tur::Sayi && std::fabs(e.sayi) >= 0.95 * bosluk_olcusu_ && !satir_.empty() &&
                   satir_.back() != ' ') {
          metin_goster(" ", true);
          satir_denetimi(0.0);
        }
      }
    } else if (s == "'") {
      t_yildiz();
      tj(o);
    } else if (s == "\"") {
      if (adet >= 3) {
        t_yildiz();
        std::vector<Islenen> kalan(o.begin() + std::min<size_t>(2, o.size()), o.end());
        tj(kalan);
      }
    } else if (s == "Do") {
      if (derinlik_ <= 7 && adet >= 1) form(o[0]);
    }
  }

  void form(const Islenen& ad) {
    satiri_ver();
    if (!sayfa_metni_.empty() && sayfa_metni_.back() != '\n') sayfa_metni_ += '\n';
    if (ad.tur == Islenen::Tur::Ad) {
      if (auto xo = kaynak_sozlugu(kaynaklar_.anahtar("XObject"))) {
        size_t k = ad.metin.find_first_not_of('/');
        std::string anahtar = k == std::string::npos ? std::string() : ad.metin.substr(k);
        PdfNesne akis = xo->anahtar(anahtar);
        if (akis.tur() == PdfTuru::Akis) {
          PdfNesne sozluk = akis.sozluk();
          auto alt = alt_tur_adi(sozluk.anahtar("Subtype"));
          if (!(alt && *alt == "/Image")) {
            b_.harca(kFormBedeli);
            if (!b_.bitti() && !b_.baytlar_bitti()) {
              std::shared_ptr<const std::string> icerik = b_.akis_verisi(akis);
              // Each entry reads the whole content again.
              b_.bayt_harca(icerik->size());
              auto kaynak = kaynak_sozlugu(sozluk.anahtar("Resources"));
              Yorumlayici ic(b_, kaynak ? *kaynak : kaynaklar_, derinlik_ + 1);
              sayfa_metni_ += ic.calistir(*icerik);
            }
          }
        }
      }
    }
    satir_.clear();
  }

  Baglam& b_;
  PdfNesne kaynaklar_;
  unsigned derinlik_;

  std::string satir_;
  std::string sayfa_metni_;
  CozucuP cozucu_;
  std::unordered_map<std::string, CozucuP> yazi_tipleri_;
  Matris donusum_, metin_matrisi_, onceki_donusum_, onceki_metin_matrisi_;
  double yazi_boyutu_ = 12.0;
  double satir_araligi_ = 0.0;
  double bosluk_olcusu_ = 500.0;
  double biriken_genislik_ = 0.0;
  double son_yazi_boyutu_ = 0.0;
  std::optional<Bant> bant_;
  bool sagdan_sola_ = false;
  std::vector<KaydedilenDurum> yigin_;
};

// The content streams of a page: one array item or the value itself.
std::vector<PdfNesne> icerik_akislari(const PdfNesne& sayfa) {
  std::vector<PdfNesne> akislar;
  PdfNesne icerik = sayfa.anahtar("Contents");
  if (icerik.tur() == PdfTuru::Dizi) {
    size_t n = icerik.dizi_boyu();
    for (size_t i = 0; i < n; ++i) {
      PdfNesne o = icerik.dizi_ogesi(i);
      if (o.tur() == PdfTuru::Akis) akislar.push_back(std::move(o));
    }
  } else if (icerik.tur() == PdfTuru::Akis) {
    akislar.push_back(std::move(icerik));
  }
  return akislar;
}

// Every stream of a page ends on a line feed so that two streams never run
// into one another; the page's total is capped like a single stream.
void icerik_ekle(std::string& tampon, const std::string& v) {
  if (tampon.size() < PdfBelgesi::kAzamiCozulmusBoyut) {
    size_t yer = PdfBelgesi::kAzamiCozulmusBoyut - tampon.size();
    tampon.append(v, 0, std::min(yer, v.size()));
  }
  if (tampon.empty() || tampon.back() != '\n') tampon.push_back('\n');
}

std::optional<PdfNesne> sayfa_kaynaklari(const PdfNesne& sayfa) {
  PdfNesne s = sayfa;
  for (int adim = 0; adim < 32; ++adim) {
    PdfNesne r = s.anahtar("Resources");
    if (r.var_mi()) return kaynak_sozlugu(r);
    PdfNesne ust = s.anahtar("Parent");
    auto us = sozluk_degeri(ust);
    if (!us) return std::nullopt;
    s = *us;
  }
  return std::nullopt;
}

std::string sayfa_metni(const PdfNesne& sayfa, const std::vector<PdfNesne>& akislar, BelgeOrtaklari& ortak,
                        uint64_t& belge_butcesi) {
  if (sayfa.tur() != PdfTuru::Sozluk || belge_butcesi == 0 || ortak.bayt_butcesi == 0) return {};
  auto kaynaklar = sayfa_kaynaklari(sayfa);
  if (!kaynaklar) return {};
  const uint64_t butce = std::min(kSayfaIslemButcesi, belge_butcesi);
  Baglam b{butce, ortak};
  // One stream is read where it lies; several are joined.
  std::shared_ptr<const std::string> icerik;
  if (akislar.size() == 1) {
    icerik = b.akis_verisi(akislar[0]);
  } else {
    auto tampon = std::make_shared<std::string>();
    for (const PdfNesne& a : akislar) icerik_ekle(*tampon, *b.akis_verisi(a));
    icerik = std::move(tampon);
  }
  // Reading a content costs its bytes each time, so one stream shown on
  // many pages is paid for on every page.
  std::string_view okunan = *icerik;
  if (okunan.size() > ortak.bayt_butcesi) okunan = okunan.substr(0, ortak.bayt_butcesi);
  b.bayt_harca(okunan.size());
  Yorumlayici y(b, *kaynaklar, 0);
  std::string metin = y.calistir(okunan);
  belge_butcesi -= butce - b.butce;
  return metin;
}

}  // namespace

std::string icerik_akisini_yorumla(PdfBelgesi& /*belge*/, const PdfNesne& kaynaklar, std::string_view icerik,
                                   unsigned derinlik) {
  BelgeOrtaklari ortak;
  Baglam b{kSayfaIslemButcesi, ortak};
  Yorumlayici y(b, kaynaklar, derinlik);
  return y.calistir(icerik);
}

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol) {
  auto belge = PdfBelgesi::ac(yol);
  if (!belge) return belge.hata_al();
  PdfBelgesi& d = **belge;
  const std::vector<PdfNesne> sayfalar = d.sayfalar();

  // A stream that later pages read again stays decoded until its last page;
  // the others are dropped as soon as their page is read.
  std::map<NesneKimligi, size_t> kalan_okuma;
  std::vector<std::vector<PdfNesne>> sayfa_akislari;
  for (const PdfNesne& sayfa : sayfalar) {
    sayfa_akislari.push_back(sayfa.tur() == PdfTuru::Sozluk ? icerik_akislari(sayfa) : std::vector<PdfNesne>{});
    for (const PdfNesne& a : sayfa_akislari.back())
      if (a.kimlik().first != 0) ++kalan_okuma[a.kimlik()];
  }

  std::vector<std::string> metinler;
  BelgeOrtaklari ortak;
  uint64_t belge_butcesi = kBelgeIslemButcesi;
  for (size_t s = 0; s < sayfalar.size(); ++s) {
    metinler.push_back(sayfa_metni(sayfalar[s], sayfa_akislari[s], ortak, belge_butcesi));
    for (const PdfNesne& a : sayfa_akislari[s]) {
      auto k = a.kimlik();
      if (k.first != 0 && --kalan_okuma[k] == 0) ortak.akislar.erase(k);
    }
    if (ortak.bayt_butcesi == 0) ortak.akislar.clear();
  }
  return metinler;
}

Sonuc<std::string> pdf_metni(const std::string& yol) {
  auto sayfalar = pdf_sayfalari(yol);
  if (!sayfalar) return sayfalar.hata_al();
  std::string r;
  for (size_t i = 0; i < sayfalar->size(); ++i) {
    if (i) r += '\n';
    r += (*sayfalar)[i];
  }
  return r;
}

}  // namespace motor
