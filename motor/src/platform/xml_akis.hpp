#pragma once
// Streaming XML reader: walks a whole document once and reports elements,
// character data and other children to a handler, without building a tree.
// E-ledger journals reach 200 MB; a tree of one costs about three times its
// size, the walk costs nothing beyond the bytes themselves.
//
// It is the engine's one XML check, and the element index (platform/
// xml_dizini) is built from its events, so a file is skipped or read alike
// everywhere: XML 1.0 with namespaces, every prefix bound, no document type
// declaration, no undefined entity, no character XML does not allow, raw or
// as a reference, and no more than kXmlEnCokDerinlik open levels (no ledger
// nests so deep, and the handlers keep something for every open element).
// Text outside the root is dropped. References are resolved and CR LF and
// lone CR read as LF. The caller checks UTF-8 beforehand.
//
// Handler (any type with these members):
//   void baslangic(std::string_view yerel_ad, std::string_view ad_alani);  // element start; ad_alani empty: none
//   void metin(std::string_view parca);  // character data (text, CDATA, references), maybe in pieces
//   void diger();                        // comment or processing instruction inside an element
//   void bitis();                        // element end
// and, when it has them:
//   void nitelik(std::string_view ad, std::string_view deger);  // after baslangic, each attribute but
//                                        // the namespace declarations: qualified name, value resolved
//   bool dur();                          // true: stop the walk here (the handler keeps its reason)
//   void metin_sonu(MetinTuru t);        // after the pieces of one run of text or one CDATA section
//
// `oku_parcali` walks a document that comes in pieces (a part unpacked from
// a zip as it is read): a piece of markup or text is looked at only once it
// is whole, so the walk accepts and refuses exactly what `oku` does on the
// same bytes, and holds only the longest such piece at a time.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metin.hpp"
#include "platform/sonuc.hpp"
#include "platform/xml.hpp"

namespace motor::xml_akis {

inline constexpr std::string_view kCokDerin = "XML 1.000 düzeyden derin; okunmadı.";
// The namespace of the declarations themselves, which no prefix is bound to.
inline constexpr std::string_view kXmlnsAdAlani = "http://www.w3.org/2000/xmlns/";

// What a run of character data was: text, text of white space alone as
// written (the index keeps it only as an element's whole content), or CDATA.
enum class MetinTuru { metin, bosluk, cdata };

namespace ic {

struct Baglama {
  std::string_view onek;  // "" for the default namespace
  std::string_view uri;   // "" un-declares the default namespace
};

struct Acik {
  std::string_view ad;  // qualified name as written
  size_t baglama_sayisi;
};

// What went before the bytes at hand in a walk in pieces: the line breaks,
// and the characters after the last of them.
struct Oncesi {
  size_t satir = 0, sutun = 0;
};
Oncesi ilerle(Oncesi o, std::string_view bayt);
// Builds "XML hatası (satır 3, sütun 7): ..." for the byte offset of `belge`.
Hata hata_olustur(std::string_view belge, size_t konum, std::string_view neden, Oncesi oncesi = {});
// Resolves "&...;" at s[p] (s[p] == '&'): the text it stands for and its length.
// Unterminated references stand for themselves ("&"); a named one other than
// the five of XML is undefined (only a document type could declare it).
struct Cozum {
  std::string_view metin;
  size_t uzunluk;
  bool gecersiz;
  bool tanimsiz = false;
};
Cozum referans_coz(std::string_view s, size_t p, std::string& tampon);
// Offset of the first character XML does not allow written as it is: a
// control character other than tab and line ends, U+FFFE or U+FFFF.
std::optional<size_t> yasak_karakter_konumu(std::string_view s);
// Offset of the second occurrence of a name given twice, or nothing.
std::optional<size_t> tekrarlanan_ad(const std::vector<std::string_view>& adlar);
// Decodes an attribute value (references, white space normalised as XML says).
std::string nitelik_degeri(std::string_view ham);

inline bool bosluk(unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
inline constexpr bool ad_basi(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
// Looked up rather than tested: every name of a journal passes through here byte by byte.
inline constexpr std::array<bool, 256> kAdKarakterleri = [] {
  std::array<bool, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    t[c] = ad_basi(b) || (b >= '0' && b <= '9') || b == '-' || b == '.';
  }
  return t;
}();
inline bool ad_karakteri(unsigned char c) { return kAdKarakterleri[c]; }

// The whole document at once.
struct TekParca {
  static constexpr bool kParcali = false;
};

// `ekle(tampon)` appends the next piece to `tampon` and gives false at the
// end (a Sonuc<bool>; a failure ends the walk with its message).
template <class Kaynak>
struct Parcali {
  static constexpr bool kParcali = true;
  Kaynak& kaynak;
};

template <class Isleyici>
inline constexpr bool kNitelikIster = requires(Isleyici& o, std::string_view a) { o.nitelik(a, a); };
template <class Isleyici>
inline constexpr bool kMetinSonuIster = requires(Isleyici& o) { o.metin_sonu(MetinTuru::metin); };
template <class Isleyici>
inline constexpr bool kDurabilir = requires(Isleyici& o) { { o.dur() } -> std::convertible_to<bool>; };

inline bool cozulecek_mi(std::string_view d) {
  for (char c : d)
    if (c == '&' || c == '\t' || c == '\n' || c == '\r') return true;
  return false;
}

// One walk of one document: the bytes at hand, the open elements and the
// namespace bindings in scope. Each kind of markup has its own step; a step
// sets `durdu` when the handler asks to stop.
template <class Isleyici, class Girdi>
struct Yuruyus {
  static constexpr bool kParcali = Girdi::kParcali;
  struct Nitelik {
    std::string_view ad, deger;
  };

  // Room for what a usual document opens at once, asked for once rather
  // than grown by doubling in each of tens of thousands of invoices.
  Yuruyus(std::string_view belge, Girdi g, Isleyici& isleyici)
      : girdi(g), o(isleyici), son(!kParcali), s(belge.data()), n(belge.size()) {
    acik.reserve(16);
    baglamalar.reserve(16);
    nitelik_adlari.reserve(16);
    nitelikler.reserve(16);
  }

  Girdi girdi;
  Isleyici& o;
  // A walk in pieces keeps the bytes not yet walked in `parcalar`; the names
  // of the open elements and prefixes move to `adlar` when those before them go.
  std::string parcalar, adlar;
  bool son;
  Oncesi oncesi;
  size_t denetlenen = 0;
  const char* s;
  size_t n;
  size_t p = 0;
  std::vector<Acik> acik;
  std::vector<Baglama> baglamalar;
  // URIs that are not the bytes as written: decoded, or of a walk in pieces,
  // whose bytes go. Kept whole, so that the views of the bindings hold.
  std::vector<std::unique_ptr<std::string>> sahipli_urilar;
  std::string tampon;
  bool kok_bitti = false, kok_var = false, durdu = false;
  std::vector<std::string_view> nitelik_adlari;
  std::vector<Nitelik> nitelikler;

  // Where the name or the white space from i ends. Counted in a local, not
  // in `p`: a byte read may alias any member, so `p` would be stored anew
  // before each byte of every name (a tenth of a journal's walk).
  size_t ad_sonu(size_t i) const {
    while (i < n && ad_karakteri(static_cast<unsigned char>(s[i]))) ++i;
    return i;
  }
  size_t bosluk_sonu(size_t i) const {
    while (i < n && bosluk(static_cast<unsigned char>(s[i]))) ++i;
    return i;
  }

  Durum hatali(size_t k, std::string_view neden) const {
    return hata_olustur(std::string_view(s, n), k, neden, oncesi);
  }

  // The reference at j that `c` refuses, in text or in a value alike.
  Durum basvuru_hatasi(size_t j, const Cozum& c) const {
    if (c.gecersiz) return hatali(j, "geçersiz karakter başvurusu");
    return hatali(j, "tanımsız varlık başvurusu '" + std::string(s + j, c.uzunluk) + "'");
  }

  // Reports an element's end or start to the handler and asks it whether to stop.
  void bitti_bildir() {
    o.bitis();
    if constexpr (kDurabilir<Isleyici>) durdu = o.dur();
    if (acik.empty()) kok_bitti = true;
  }

  // Prefix -> namespace URI, from the innermost binding out; "xml" is bound
  // by XML itself. A document declares a handful, mostly at its root.
  std::string_view coz(std::string_view onek, bool* bulundu) {
    for (size_t i = baglamalar.size(); i-- > 0;)
      if (baglamalar[i].onek == onek) {
        *bulundu = true;
        return baglamalar[i].uri;
      }
    *bulundu = onek.empty() || onek == "xml";
    return onek == "xml" ? kXmlAdAlani : std::string_view();
  }

  // Drops the bytes before `tut` and appends the next piece, or as many as
  // double the bytes kept: a piece of markup or text that is not yet whole
  // is looked at again, and a long one would otherwise be scanned once for
  // every piece it spans.
  Durum doldur(size_t tut) {
    if constexpr (kParcali) {
      adlari_tasi();
      oncesi = ilerle(oncesi, std::string_view(parcalar.data(), tut));
      parcalar.erase(0, tut);
      denetlenen -= std::min(denetlenen, tut);
      const size_t hedef = 2 * parcalar.size();
      do {
        auto e = girdi.kaynak.ekle(parcalar);
        if (!e) return e.hata_al();
        if (!*e) son = true;
      } while (!son && parcalar.size() < hedef);
      s = parcalar.data();
      n = parcalar.size();
      // Whole characters only: a character split between pieces is looked at again.
      const size_t bas = denetlenen - std::min<size_t>(denetlenen, 2);
      if (auto y = yasak_karakter_konumu(std::string_view(s + bas, n - bas)))
        return hatali(bas + *y, "XML'in izin vermediği karakter");
      denetlenen = n;
    } else {
      (void)tut;
    }
    return {};
  }

  // The names of the open elements and prefixes point into the bytes about
  // to go: they move to `adlar` first.
  void adlari_tasi() {
    std::string yeni;
    for (const Acik& a : acik) yeni += a.ad;
    for (const Baglama& b : baglamalar) yeni += b.onek;
    adlar.swap(yeni);  // a short text lives inside its object: the views are made after the swap
    size_t k = 0;
    for (Acik& a : acik) {
      a.ad = std::string_view(adlar.data() + k, a.ad.size());
      k += a.ad.size();
    }
    for (Baglama& b : baglamalar) {
      b.onek = std::string_view(adlar.data() + k, b.onek.size());
      k += b.onek.size();
    }
  }

  // Whether the markup at s[q] == '<' is whole in the bytes at hand.
  bool butun_mu(size_t q) const {
    if (son) return true;
    if (q + 1 >= n) return false;
    const char c = s[q + 1];
    if (c == '!') {
      if (n - q < 9) return false;  // "<![CDATA[" and "<!DOCTYPE" are told apart by then
      if (std::memcmp(s + q, "<!--", 4) == 0) return memmem(s + q + 4, n - q - 4, "-->", 3) != nullptr;
      if (std::memcmp(s + q, "<![CDATA[", 9) == 0) return memmem(s + q + 9, n - q - 9, "]]>", 3) != nullptr;
      return true;
    }
    if (c == '?') return memmem(s + q + 2, n - q - 2, "?>", 2) != nullptr;
    char tirnak = 0;
    for (size_t i = q + 1; i < n; ++i) {
      const char d = s[i];
      if (tirnak) {
        if (d == tirnak) tirnak = 0;
      } else if (d == '"' || d == '\'') {
        tirnak = d;
      } else if (d == '>') {
        return true;
      }
    }
    return false;
  }

  // Character data between markup, inside an element.
  Durum metin_bildir(size_t bas, size_t bit) {
    if (Durum d = metin_parcalari(bas, bit); !d) return d;
    if constexpr (kMetinSonuIster<Isleyici>) {
      bool bos = true;
      for (size_t i = bas; i < bit && bos; ++i) bos = bosluk(static_cast<unsigned char>(s[i]));
      o.metin_sonu(bos ? MetinTuru::bosluk : MetinTuru::metin);
    }
    return {};
  }

  Durum metin_parcalari(size_t bas, size_t bit) {
    size_t i = bas;
    while (i < bit) {
      size_t j = i;
      while (j < bit && s[j] != '&' && s[j] != '\r') ++j;
      if (j > i) o.metin(std::string_view(s + i, j - i));
      if (j == bit) break;
      if (s[j] == '\r') {
        o.metin("\n");
        j += (j + 1 < bit && s[j + 1] == '\n') ? 2 : 1;
      } else {
        Cozum c = referans_coz(std::string_view(s, bit), j, tampon);
        if (c.gecersiz || c.tanimsiz) return basvuru_hatasi(j, c);
        o.metin(c.metin);
        j += c.uzunluk;
      }
      i = j;
    }
    return {};
  }

  // CDATA keeps references as written, but line ends are still normalised.
  void cdata_bildir(size_t bas, size_t bit) {
    size_t i = bas;
    while (i < bit) {
      size_t j = i;
      while (j < bit && s[j] != '\r') ++j;
      if (j > i) o.metin(std::string_view(s + i, j - i));
      if (j == bit) break;
      o.metin("\n");
      j += (j + 1 < bit && s[j + 1] == '\n') ? 2 : 1;
      i = j;
    }
  }

  // "</name>" at q.
  Durum bitis_etiketi(size_t q) {
    size_t ad_bas = ++p;
    // The end tag almost always names the open element: compared with it
    // at once, its name is not scanned byte by byte. Over the benchmark
    // period's 70,000 invoices the index takes about 0.1 s less (0.68 s to
    // 0.57 s) of an intake of about 1.6 s.
    if (!acik.empty()) {
      const std::string_view acik_ad = acik.back().ad;
      const size_t k = ad_bas + acik_ad.size();
      if (k < n && std::memcmp(s + ad_bas, acik_ad.data(), acik_ad.size()) == 0 && s[k] == '>') {
        baglamalar.resize(acik.back().baglama_sayisi);
        acik.pop_back();
        p = k + 1;
        bitti_bildir();
        return {};
      }
    }
    p = ad_sonu(p);
    std::string_view ad(s + ad_bas, p - ad_bas);
    p = bosluk_sonu(p);
    if (p >= n || s[p] != '>') return hatali(q, "kapanış etiketi bozuk");
    if (acik.empty() || acik.back().ad != ad)
      return hatali(q, acik.empty() ? "açılmamış eleman kapatılıyor"
                                    : "kapanış etiketi açık elemanla eşleşmiyor: " + std::string(acik.back().ad));
    baglamalar.resize(acik.back().baglama_sayisi);
    acik.pop_back();
    ++p;
    bitti_bildir();
    return {};
  }

  // "<!" at q: a comment or a CDATA section; a document type is refused.
  Durum unlemli(size_t q) {
    const std::string_view gorunen(s, n);
    if (gorunen.substr(p, 3) == "!--") {
      const char* bit = static_cast<const char*>(memmem(s + p + 3, n - p - 3, "-->", 3));
      if (!bit) return hatali(q, "yorum kapanmamış");
      p = static_cast<size_t>(bit - s) + 3;
      if (!acik.empty()) o.diger();
    } else if (gorunen.substr(p, 8) == "![CDATA[") {
      if (acik.empty()) return hatali(q, "kök elemanın dışında CDATA");
      const char* bit = static_cast<const char*>(memmem(s + p + 8, n - p - 8, "]]>", 3));
      if (!bit) return hatali(q, "CDATA bölümü kapanmamış");
      cdata_bildir(p + 8, static_cast<size_t>(bit - s));
      if constexpr (kMetinSonuIster<Isleyici>) o.metin_sonu(MetinTuru::cdata);
      p = static_cast<size_t>(bit - s) + 3;
    } else if (gorunen.substr(p, 8) == "!DOCTYPE") {
      return hatali(q, "belge türü bildirimi (DOCTYPE) kabul edilmiyor");
    } else {
      return hatali(q, "tanınmayan biçimlendirme");
    }
    return {};
  }

  // "<?" at q.
  Durum talimat(size_t q) {
    const char* bit = static_cast<const char*>(memmem(s + p + 1, n - p - 1, "?>", 2));
    if (!bit) return hatali(q, "işleme talimatı kapanmamış");
    // Its target is a name, followed by white space or its end; an XML
    // declaration's pseudo-attributes are not looked into.
    const size_t hedef = p + 1, sonu = static_cast<size_t>(bit - s);
    const size_t ad_bitti = ad_sonu(hedef);
    if (hedef >= sonu || !ad_basi(static_cast<unsigned char>(s[hedef])))
      return hatali(q, "işleme talimatının hedefi bozuk");
    const bool bildirim = ad_bitti - hedef == 3 && (s[hedef] | ' ') == 'x' && (s[hedef + 1] | ' ') == 'm' &&
                          (s[hedef + 2] | ' ') == 'l';
    if (!bildirim && ad_bitti != sonu && !bosluk(static_cast<unsigned char>(s[ad_bitti])))
      return hatali(q, "işleme talimatının hedefi bozuk");
    // XML allows its declaration only at the start: inside an element a
    // reader that passes over it and one that counts it as a child (pugixml,
    // the index) read the element's texts apart.
    if (bildirim && !acik.empty()) return hatali(q, "XML bildirimi bir elemanın içinde olamaz");
    p = sonu + 2;
    if (!acik.empty()) o.diger();
    return {};
  }

  // A reference in a value is refused as in text: the value would lose it.
  Durum nitelik_basvurulari(size_t bas, size_t bit) {
    for (const void* v; (v = std::memchr(s + bas, '&', bit - bas));) {
      const size_t j = static_cast<size_t>(static_cast<const char*>(v) - s);
      Cozum c = referans_coz(std::string_view(s, bit), j, tampon);
      if (c.gecersiz || c.tanimsiz) return basvuru_hatasi(j, c);
      bas = j + c.uzunluk;
    }
    return {};
  }

  // A namespace declaration's value: the bytes themselves when nothing in
  // them needs decoding (an invoice declares ten, each a malloc otherwise).
  std::string_view uri_tut(std::string_view ham) {
    if (!kParcali && !cozulecek_mi(ham)) return ham;
    sahipli_urilar.push_back(std::make_unique<std::string>(nitelik_degeri(ham)));
    return *sahipli_urilar.back();
  }

  // One attribute at p of the start tag at q; a namespace declaration is
  // bound at once, the others are kept for the handler.
  Durum nitelik_oku(bool& onekli) {
    size_t na = p;
    p = ad_sonu(p);
    std::string_view nitelik(s + na, p - na);
    nitelik_adlari.push_back(nitelik);
    p = bosluk_sonu(p);
    if (p >= n || s[p] != '=') return hatali(na, "nitelik değeri eksik");
    ++p;
    p = bosluk_sonu(p);
    if (p >= n || (s[p] != '"' && s[p] != '\'')) return hatali(na, "nitelik değeri tırnaksız");
    char tirnak = s[p++];
    const void* kapanis = std::memchr(s + p, tirnak, n - p);
    if (!kapanis) return hatali(na, "nitelik değeri kapanmamış");
    size_t ds = static_cast<size_t>(static_cast<const char*>(kapanis) - s);
    std::string_view deger(s + p, ds - p);
    if (Durum d = nitelik_basvurulari(p, ds); !d) return d;
    p = ds + 1;
    if (nitelik.starts_with("xmlns") && (nitelik.size() == 5 || nitelik[5] == ':')) {
      if (nitelik.size() == 5) {
        baglamalar.push_back({std::string_view(), uri_tut(deger)});
      } else if (nitelik.size() == 6) {
        return hatali(na, "ad alanı öneki boş");
      } else {
        baglamalar.push_back({nitelik.substr(6), uri_tut(deger)});
        if (baglamalar.back().uri.empty()) return hatali(na, "ad alanı öneki boş URI'ye bağlanamaz");
      }
      // "xml" and "xmlns" are bound by XML itself, to names no other prefix
      // may take: a reader would otherwise put xml:lang in a namespace of
      // the document's choosing.
      const Baglama& b = baglamalar.back();
      if (b.onek == "xmlns" || b.uri == kXmlnsAdAlani)
        return hatali(na, "xmlns öneki ya da ad alanı bağlanamaz");
      if ((b.onek == "xml") != (b.uri == kXmlAdAlani))
        return hatali(na, "xml öneki yalnız kendi ad alanına bağlanır");
    } else {
      if (nitelik.find(':') != std::string_view::npos) onekli = true;
      if constexpr (kNitelikIster<Isleyici>) nitelikler.push_back({nitelik, deger});
    }
    return {};
  }

  // The attributes of the start tag at q, p just past its name, up to and
  // with its closing ">" or "/>".
  Durum nitelikleri_oku(size_t q, bool& bos, bool& onekli) {
    for (;;) {
      size_t b = p;
      p = bosluk_sonu(p);
      if (p >= n) return hatali(q, "başlangıç etiketi kapanmamış");
      if (s[p] == '>') {
        ++p;
        return {};
      }
      if (s[p] == '/') {
        if (p + 1 >= n || s[p + 1] != '>') return hatali(p, "başlangıç etiketi bozuk");
        p += 2;
        bos = true;
        return {};
      }
      if (b == p || !ad_basi(static_cast<unsigned char>(s[p]))) return hatali(p, "nitelik bozuk");
      if (Durum d = nitelik_oku(onekli); !d) return d;
      if (p < n && !bosluk(static_cast<unsigned char>(s[p])) && s[p] != '>' && s[p] != '/')
        return hatali(p, "nitelikler arasında boşluk yok");
    }
  }

  // Prefixed attributes must be bound too, by the declarations of the
  // whole tag: looked at once the tag is read, only in the rare tags that
  // have them.
  Durum onekli_nitelikleri_denetle() {
    for (std::string_view nitelik : nitelik_adlari) {
      const size_t iki = nitelik.find(':');
      if (iki == std::string_view::npos || nitelik.substr(0, iki) == "xmlns") continue;
      bool bulundu = false;
      coz(nitelik.substr(0, iki), &bulundu);
      if (!bulundu || iki == 0)
        return hatali(static_cast<size_t>(nitelik.data() - s),
                      "tanımsız ad alanı öneki: " + std::string(nitelik.substr(0, iki)));
    }
    return {};
  }

  // "<name ...>" or "<name .../>" at q.
  Durum baslangic_etiketi(size_t q, char c) {
    if (kok_bitti) return hatali(q, "birden fazla kök eleman");
    if (!ad_basi(static_cast<unsigned char>(c))) return hatali(q, "eleman adı bozuk");
    size_t ad_bas = p;
    p = ad_sonu(p);
    std::string_view ad(s + ad_bas, p - ad_bas);
    size_t onceki_baglama = baglamalar.size();
    bool bos = false;
    bool ad_alani_nitelikleri = false;
    nitelik_adlari.clear();
    nitelikler.clear();
    if (Durum d = nitelikleri_oku(q, bos, ad_alani_nitelikleri); !d) return d;
    if (nitelik_adlari.size() > 1)
      if (auto k = tekrarlanan_ad(nitelik_adlari))
        return hatali(static_cast<size_t>(nitelik_adlari[*k].data() - s),
                      "nitelik iki kez yazılmış '" + std::string(nitelik_adlari[*k]) + "'");
    if (ad_alani_nitelikleri)
      if (Durum d = onekli_nitelikleri_denetle(); !d) return d;
    std::string_view yerel = ad, ad_alani;
    size_t iki = ad.find(':');
    bool bulundu = false;
    if (iki == std::string_view::npos) {
      ad_alani = coz(std::string_view(), &bulundu);
    } else {
      ad_alani = coz(ad.substr(0, iki), &bulundu);
      yerel = ad.substr(iki + 1);
      if (!bulundu || iki == 0 || yerel.empty())
        return hatali(q, "tanımsız ad alanı öneki: " + std::string(ad.substr(0, iki)));
    }
    kok_var = true;
    o.baslangic(yerel, ad_alani);
    if constexpr (kNitelikIster<Isleyici>) {
      for (const Nitelik& a : nitelikler) {
        if (cozulecek_mi(a.deger)) o.nitelik(a.ad, nitelik_degeri(a.deger));
        else o.nitelik(a.ad, a.deger);
      }
    }
    if constexpr (kDurabilir<Isleyici>)
      if ((durdu = o.dur())) return {};
    if (bos) {
      baglamalar.resize(onceki_baglama);
      bitti_bildir();
      return {};
    }
    // An empty element opens no level.
    if (acik.size() >= kXmlEnCokDerinlik) return hata(std::string(kCokDerin));
    acik.push_back({ad, onceki_baglama});
    return {};
  }

  // The markup at q (s[q] == '<'), p just past the "<".
  Durum isaretleme(size_t q) {
    const char c = s[p];
    if (c == '/') return bitis_etiketi(q);
    if (c == '!') return unlemli(q);
    if (c == '?') return talimat(q);
    return baslangic_etiketi(q, c);
  }

  Durum yuru() {
    if constexpr (!kParcali) {
      if (auto k = yasak_karakter_konumu(std::string_view(s, n))) return hatali(*k, "XML'in izin vermediği karakter");
    } else {
      if (Durum d = doldur(0); !d) return d;
    }
    for (;;) {
      if (p >= n) {
        if (son) break;
        if (Durum d = doldur(p); !d) return d;
        p = 0;
        continue;
      }
      const void* lt = std::memchr(s + p, '<', n - p);
      size_t q = lt ? static_cast<size_t>(static_cast<const char*>(lt) - s) : n;
      if constexpr (kParcali) {
        // Text is reported whole, its references and line ends with it.
        if (!son && (q >= n || !butun_mu(q))) {
          if (Durum d = doldur(p); !d) return d;
          p = 0;
          continue;
        }
      }
      // Text outside the root element is dropped.
      if (q > p && !acik.empty()) {
        if (Durum d = metin_bildir(p, q); !d) return d;
      }
      if (q >= n) break;
      p = q + 1;
      if (p >= n) return hatali(q, "beklenmeyen dosya sonu");
      if (Durum d = isaretleme(q); !d) return d;
      if (durdu) return {};
    }
    if (!acik.empty()) return hatali(n, "beklenmeyen dosya sonu: <" + std::string(acik.back().ad) + "> kapanmamış");
    if (!kok_var) return hatali(n, "belgede kök eleman yok");
    return {};
  }
};

template <class Isleyici, class Girdi>
Durum yuru(std::string_view belge, Girdi girdi, Isleyici& o) {
  Yuruyus<Isleyici, Girdi> y(belge, girdi, o);
  return y.yuru();
}
}  // namespace ic

// Walks `belge` (UTF-8 without byte-order marks) and reports it to `o`.
// On a malformed document the walk stops with a Turkish message; what was
// reported up to then is left to the handler to drop.
template <class Isleyici>
Durum oku(std::string_view belge, Isleyici& o) {
  return ic::yuru(belge, ic::TekParca{}, o);
}

// The same walk over the pieces `kaynak.ekle` gives (see above).
template <class Kaynak, class Isleyici>
Durum oku_parcali(Kaynak& kaynak, Isleyici& o) {
  return ic::yuru(std::string_view(), ic::Parcali<Kaynak>{kaynak}, o);
}

}  // namespace motor::xml_akis
