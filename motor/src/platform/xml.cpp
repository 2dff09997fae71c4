#include "platform/xml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <variant>

#include "platform/dosya_oku.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xml_akis.hpp"
#include "platform/xml_on_denetim.hpp"

namespace motor {

struct XmlAgaci {
  std::string tampon;  // parsed in place; node names and values point into it
  pugi::xml_document belge;
  // The flat index of the elements and, beside it, the node of each.
  std::vector<XmlOge> ogeler;
  std::vector<pugi::xml_node_struct*> dugumler;
  std::vector<std::string_view> urilar{std::string_view()};

  // Readers mostly walk the elements in document order: the entry after the
  // last one found is tried before the search.
  mutable std::atomic<std::size_t> sonraki_tahmin{0};

  // The namespace of the element `d` whose name starts at `ad`. Names lie in
  // the buffer in document order, so the index is sorted by them.
  std::string_view ad_alani(pugi::xml_node_struct* d, const char* ad) const {
    std::size_t t = sonraki_tahmin.load(std::memory_order_relaxed);
    if (t >= dugumler.size() || dugumler[t] != d) {
      auto it = std::lower_bound(ogeler.begin(), ogeler.end(), ad, [](const XmlOge& o, const char* b) {
        return std::less<const char*>()(o.yerel_ad.data(), b);
      });
      t = static_cast<std::size_t>(it - ogeler.begin());
      if (t >= dugumler.size() || dugumler[t] != d) return {};
    }
    sonraki_tahmin.store(t + 1, std::memory_order_relaxed);
    return urilar[ogeler[t].ad_alani];
  }
};

namespace {

using pugi::xml_node;
using pugi::xml_node_struct;
using xml_ic::AyristirmaHatasi;

// Whitespace-only text between elements is dropped (it is indentation, and a node
// per indentation run would double the memory of a large journal). Leading text is
// kept inside its element (parse_embed_pcdata) for the same reason; XmlDugum still
// shows it as the first child.
// White space that is an element's only content is kept: the invoice reader
// reads such an element as empty text, not as a missing one.
constexpr unsigned kAyristirmaSecenekleri = pugi::parse_default | pugi::parse_pi |
                                            pugi::parse_comments | pugi::parse_doctype |
                                            pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;

xml_node N(xml_node_struct* d) { return xml_node(d); }

std::string_view sv(const char* s) { return std::string_view(s); }

bool eleman(xml_node n) { return n.type() == pugi::node_element; }

// The first element from c on among its siblings. An empty node's type is
// node_null: one call per node answers both questions.
xml_node eleman_ya_da_sonraki(xml_node c) {
  for (;; c = c.next_sibling()) {
    const pugi::xml_node_type t = c.type();
    if (t == pugi::node_element) return c;
    if (t == pugi::node_null) return xml_node();
  }
}

xml_node ilk_eleman(xml_node n) { return eleman_ya_da_sonraki(n.first_child()); }
xml_node sonraki_eleman(xml_node n) { return eleman_ya_da_sonraki(n.next_sibling()); }

std::string_view onek_of(std::string_view ad) {
  auto i = ad.find(':');
  return i == std::string_view::npos ? std::string_view() : ad.substr(0, i);
}

std::string_view yerel_of(std::string_view ad) {
  auto i = ad.find(':');
  return i == std::string_view::npos ? ad : ad.substr(i + 1);
}

// "xmlns" or "xmlns:p": a declaration, not an attribute. Gives the prefix.
std::optional<std::string_view> bildirim_oneki(std::string_view ad) {
  if (!ad.starts_with("xmlns")) return std::nullopt;
  if (ad.size() == 5) return std::string_view();
  if (ad[5] == ':') return ad.substr(6);
  return std::nullopt;
}


const char* durum_nedeni(pugi::xml_parse_status s) {
  switch (s) {
    case pugi::status_out_of_memory: return "bellek yetersiz";
    case pugi::status_unrecognized_tag: return "tanınmayan etiket";
    case pugi::status_bad_pi: return "hatalı işleme talimatı ya da XML bildirimi";
    case pugi::status_bad_comment: return "hatalı yorum";
    case pugi::status_bad_cdata: return "hatalı CDATA bölümü";
    case pugi::status_bad_doctype: return "hatalı belge türü bildirimi";
    case pugi::status_bad_pcdata: return "hatalı metin";
    case pugi::status_bad_start_element: return "hatalı başlangıç etiketi";
    case pugi::status_bad_attribute: return "hatalı nitelik";
    case pugi::status_bad_end_element: return "hatalı bitiş etiketi";
    case pugi::status_end_element_mismatch: return "bitiş etiketi başlangıç etiketiyle eşleşmiyor";
    case pugi::status_no_document_element: return "belgede kök eleman yok";
    default: return "XML ayrıştırılamadı";
  }
}


// What pugixml leaves to us beside the root: one root element and nothing
// but comments and processing instructions beside it, no document type.
std::optional<AyristirmaHatasi> kok_duzeyini_denetle(const XmlAgaci& agac) {
  const char* tampon = agac.tampon.data();
  auto konum = [&](const char* p) { return static_cast<std::size_t>(p - tampon); };
  int kok_sayisi = 0;
  for (xml_node c = agac.belge.first_child(); c; c = c.next_sibling()) {
    switch (c.type()) {
      case pugi::node_doctype:
      {
        // The node holds only the declaration's content; point at its "<!".
        std::size_t k = konum(c.value());
        while (k > 0 && tampon[k] != '<') --k;
        return AyristirmaHatasi{"belge türü bildirimi (DOCTYPE) kabul edilmiyor", k};
      }
      case pugi::node_element:
        if (++kok_sayisi > 1)
          return AyristirmaHatasi{"birden fazla kök eleman", konum(c.name()) - 1};
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return AyristirmaHatasi{"kök elemanın dışında metin", konum(c.value())};
      default:
        break;
    }
  }
  return std::nullopt;
}

// The bindings in scope, innermost last, each with the number of its URI
// in `agac.urilar`: a document declares a handful, mostly at its root, so
// a look-up walks a few entries and hashes nothing per element.
struct Kapsam {
  std::string_view onek;
  std::string_view uri;
  std::uint32_t no;
};

// The open elements, outermost first: where each one's bindings begin in
// `kapsam`, its number in the index and that of its last child so far.
struct AcikOge {
  std::size_t kapsam_basi;
  std::int32_t no;
  std::int32_t son_cocuk;
};

// Scratch storage of the walk, kept by the thread from one document to the
// next: it holds views into this document only while the check runs.
thread_local std::vector<Kapsam> t_kapsam;
thread_local std::vector<std::string_view> t_adlar;
thread_local std::vector<AcikOge> t_aciklar;

// The element walk of the check: every prefix bound, no attribute twice,
// and each element's namespace, children and last descendant noted in the
// index of `agac`. Element and attribute names point into `tampon`.
struct YapiDenetimi {
  explicit YapiDenetimi(XmlAgaci& a) : agac(a), tampon(a.tampon.data()) {
    kapsam.clear();
    aciklar.clear();
    agac.ogeler.clear();
    agac.dugumler.clear();
  }
  // A hostile file must not leave the thread holding its size.
  ~YapiDenetimi() {
    constexpr std::size_t kEnCok = 1024;
    if (kapsam.capacity() > kEnCok) std::vector<Kapsam>().swap(kapsam);
    if (adlar.capacity() > kEnCok) std::vector<std::string_view>().swap(adlar);
    if (aciklar.capacity() > kEnCok) std::vector<AcikOge>().swap(aciklar);
  }
  YapiDenetimi(const YapiDenetimi&) = delete;
  YapiDenetimi& operator=(const YapiDenetimi&) = delete;

  XmlAgaci& agac;
  const char* tampon;
  std::vector<Kapsam>& kapsam = t_kapsam;
  std::vector<std::string_view>& adlar = t_adlar;
  std::vector<AcikOge>& aciklar = t_aciklar;
  // A handful of URIs are searched in a row; a table is built only for a
  // document that declares many.
  static constexpr std::size_t kSiraylaAranan = 8;
  std::unordered_map<std::string_view, std::uint32_t> uri_nolari;
  // Elements in a row mostly share their prefix: the last answer of `coz`
  // stands while no binding came or went.
  std::uint64_t kapsam_surumu = 0, son_surum = ~std::uint64_t{0};
  std::string_view son_onek;
  std::optional<std::uint32_t> son_cevap;

  std::size_t konum(const char* p) const { return static_cast<std::size_t>(p - tampon); }

  std::uint32_t uri_no(std::string_view uri) {
    std::vector<std::string_view>& u = agac.urilar;
    if (uri_nolari.empty()) {
      for (std::size_t k = 0; k < u.size(); ++k)
        if (u[k] == uri) return static_cast<std::uint32_t>(k);
      if (u.size() < kSiraylaAranan) {
        u.push_back(uri);
        return static_cast<std::uint32_t>(u.size() - 1);
      }
      for (std::size_t k = 0; k < u.size(); ++k) uri_nolari.emplace(u[k], static_cast<std::uint32_t>(k));
    }
    auto [yer, yeni] = uri_nolari.try_emplace(uri, static_cast<std::uint32_t>(u.size()));
    if (yeni) u.push_back(uri);
    return yer->second;
  }

  // The URI number of a prefix, or nothing when it is not bound.
  std::optional<std::uint32_t> coz(std::string_view onek) {
    if (son_surum == kapsam_surumu && onek == son_onek) return son_cevap;
    std::optional<std::uint32_t> cevap;
    if (onek == "xml") {
      cevap = uri_no(kXmlAdAlani);
    } else {
      for (std::size_t k = kapsam.size(); k-- > 0;)
        if (kapsam[k].onek == onek) {
          cevap = kapsam[k].no;
          break;
        }
      if (!cevap && onek.empty()) cevap = 0;
    }
    son_surum = kapsam_surumu;
    son_onek = onek;
    son_cevap = cevap;
    return cevap;
  }

  AyristirmaHatasi onek_hatasi(std::string_view onek, const char* yer) const {
    return AyristirmaHatasi{"tanımlanmamış ad alanı öneki '" + std::string(onek) + "'", konum(yer)};
  }

  // Closes the innermost open element: its last descendant is known, its
  // bindings go out of scope.
  void kapat() {
    const AcikOge biten = aciklar.back();
    aciklar.pop_back();
    agac.ogeler[static_cast<std::size_t>(biten.no)].son_alt = static_cast<std::int32_t>(agac.ogeler.size()) - 1;
    if (kapsam.size() != biten.kapsam_basi) {
      kapsam.resize(biten.kapsam_basi);
      ++kapsam_surumu;
    }
  }

  // The element's namespace declarations come into scope and its attribute
  // names are noted (none twice); `onekli_nitelik` says whether any is prefixed.
  std::optional<AyristirmaHatasi> bildirimleri_oku(xml_node n, bool& onekli_nitelik) {
    adlar.clear();
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
      adlar.push_back(sv(a.name()));
      auto onek = bildirim_oneki(adlar.back());
      if (!onek) {
        onekli_nitelik = onekli_nitelik || adlar.back().find(':') != std::string_view::npos;
        continue;
      }
      std::string_view uri = sv(a.value());
      if (adlar.back().size() == 6) return AyristirmaHatasi{"ad alanı öneki boş", konum(a.name())};
      if (!onek->empty() && uri.empty()) {
        std::string neden = "'";
        neden.append(*onek).append("' öneki boş ad alanına bağlanamaz");
        return AyristirmaHatasi{std::move(neden), konum(a.name())};
      }
      kapsam.push_back({*onek, uri, uri_no(uri)});
      ++kapsam_surumu;
    }
    if (adlar.size() > 1)
      if (auto k = xml_akis::ic::tekrarlanan_ad(adlar))
        return AyristirmaHatasi{"nitelik iki kez yazılmış '" + std::string(adlar[*k]) + "'", konum(adlar[*k].data())};
    return std::nullopt;
  }

  // The element goes into the index, as the next child of the open one.
  std::optional<AyristirmaHatasi> dizine_ekle(xml_node n) {
    const char* ad = n.name();
    const std::string_view tam = ad;
    const std::size_t iki_nokta = tam.find(':');
    const std::string_view onek = iki_nokta == std::string_view::npos ? std::string_view() : tam.substr(0, iki_nokta);
    auto uri = coz(onek);
    if (!uri) return onek_hatasi(onek, ad - 1);
    const std::size_t yerel_bas = iki_nokta == std::string_view::npos ? 0 : iki_nokta + 1;
    const auto no = static_cast<std::int32_t>(agac.ogeler.size());
    // Leading text lives in the element itself (parse_embed_pcdata).
    agac.ogeler.push_back({tam.substr(yerel_bas), *uri, -1, -1, no, n.value()});
    agac.dugumler.push_back(n.internal_object());
    if (!aciklar.empty()) {
      AcikOge& ust = aciklar.back();
      if (ust.son_cocuk < 0) agac.ogeler[static_cast<std::size_t>(ust.no)].ilk_cocuk = no;
      else agac.ogeler[static_cast<std::size_t>(ust.son_cocuk)].sonraki = no;
      ust.son_cocuk = no;
    }
    return std::nullopt;
  }

  std::optional<AyristirmaHatasi> onekli_nitelikleri_denetle(xml_node n) {
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
      std::string_view an = sv(a.name());
      if (bildirim_oneki(an)) continue;
      if (auto o = onek_of(an); !o.empty() && !coz(o)) return onek_hatasi(o, a.name());
    }
    return std::nullopt;
  }

  // Every node once, in document order, with its depth (0 for the root).
  std::optional<AyristirmaHatasi> ziyaret(xml_node n, int derinlik) {
    // The open elements are exactly the ancestors of this node.
    while (aciklar.size() > static_cast<std::size_t>(derinlik)) kapat();
    if (!aciklar.empty()) agac.ogeler[static_cast<std::size_t>(aciklar.back().no)].yalniz_metin = nullptr;
    if (n.type() != pugi::node_element) return std::nullopt;
    const std::size_t kapsam_basi = kapsam.size();
    bool onekli_nitelik = false;
    if (auto h = bildirimleri_oku(n, onekli_nitelik)) return h;
    const auto no = static_cast<std::int32_t>(agac.ogeler.size());
    if (auto h = dizine_ekle(n)) return h;
    if (onekli_nitelik)
      if (auto h = onekli_nitelikleri_denetle(n)) return h;
    aciklar.push_back({kapsam_basi, no, -1});
    return std::nullopt;
  }
};

// Checks what pugixml leaves to us and notes each element's namespace in
// `agac`. Prefixes resolve through the bindings in scope, so deep nesting
// costs nothing per level.
std::optional<AyristirmaHatasi> yapi_denetle(XmlAgaci& agac) {
  if (auto h = kok_duzeyini_denetle(agac)) return h;
  YapiDenetimi d(agac);
  // The library's own walk: one call per node instead of one per step.
  struct Gezgin : pugi::xml_tree_walker {
    YapiDenetimi& d;
    std::optional<AyristirmaHatasi> h;
    explicit Gezgin(YapiDenetimi& d_) : d(d_) {}
    bool for_each(xml_node& n) override {
      h = d.ziyaret(n, depth());
      return !h;
    }
  } gezgin(d);
  agac.belge.traverse(gezgin);
  if (gezgin.h) return gezgin.h;
  while (!d.aciklar.empty()) d.kapat();
  return std::nullopt;
}

// The reason with the line and column of the offset in the original bytes, or
// with the bare offset when they are gone.
std::string konumlu(const AyristirmaHatasi& h, std::optional<std::string_view> ozgun_) {
  if (!h.konum) return h.neden;
  if (!ozgun_) return h.neden + " (konum " + std::to_string(*h.konum) + ")";
  const std::string_view ozgun = *ozgun_;
  const std::size_t k = std::min(*h.konum, ozgun.size());
  std::size_t satir = 1, satir_basi = 0;
  for (std::size_t i = 0; i < k; ++i)
    if (ozgun[i] == '\n') {
      ++satir;
      satir_basi = i + 1;
    }
  std::size_t sutun = 1;
  for (std::size_t i = satir_basi; i < k; ++i)
    if ((static_cast<unsigned char>(ozgun[i]) & 0xC0) != 0x80) ++sutun;
  return h.neden + " (satır " + std::to_string(satir) + ", sütun " + std::to_string(sutun) + ")";
}

}  // namespace

// --- XmlDugum ------------------------------------------------------------------

XmlTur XmlDugum::tur() const {
  if (!d_) return XmlTur::yok;
  if (gomulu_) return XmlTur::metin;
  switch (N(d_).type()) {
    case pugi::node_document: return XmlTur::belge;
    case pugi::node_element: return XmlTur::eleman;
    case pugi::node_pcdata: return XmlTur::metin;
    case pugi::node_cdata: return XmlTur::cdata;
    case pugi::node_comment: return XmlTur::yorum;
    case pugi::node_pi: return XmlTur::talimat;
    default: return XmlTur::yok;
  }
}

bool XmlDugum::eleman_mi() const { return d_ && !gomulu_ && eleman(N(d_)); }

std::string_view XmlDugum::ad() const {
  if (!d_ || gomulu_) return {};
  return sv(N(d_).name());
}

std::string_view XmlDugum::onek() const { return eleman_mi() ? onek_of(ad()) : std::string_view(); }
std::string_view XmlDugum::yerel_ad() const { return eleman_mi() ? yerel_of(ad()) : std::string_view(); }

std::string_view XmlDugum::ad_alani() const {
  if (!eleman_mi()) return {};
  if (agac_) return agac_->ad_alani(d_, N(d_).name());
  const std::string_view onek = this->onek();
  if (onek == "xml") return kXmlAdAlani;
  for (xml_node e = N(d_); e && eleman(e); e = e.parent())
    for (auto a = e.first_attribute(); a; a = a.next_attribute())
      if (auto b = bildirim_oneki(sv(a.name())); b && *b == onek) return sv(a.value());
  return {};
}

bool XmlDugum::adli_mi(std::string_view uri, std::string_view yerel_ad) const {
  return eleman_mi() && this->yerel_ad() == yerel_ad && ad_alani() == uri;
}

std::string_view XmlDugum::deger() const {
  if (!d_) return {};
  if (gomulu_) return sv(N(d_).value());
  if (eleman(N(d_))) return {};
  return sv(N(d_).value());
}

std::string XmlDugum::metin() const {
  if (!eleman_mi()) return std::string(deger());
  xml_node e = N(d_);
  std::string s(e.value());
  for (xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) break;
    s += c.value();
  }
  return s;
}

XmlDugum XmlDugum::ust() const {
  if (!d_) return {};
  if (gomulu_) return yeni(d_, false);
  return yeni(N(d_).parent().internal_object(), false);
}

XmlDugum XmlDugum::ilk_cocuk() const {
  if (!d_ || gomulu_) return {};
  xml_node n = N(d_);
  if (eleman(n) && *n.value()) return yeni(d_, true);
  return yeni(n.first_child().internal_object(), false);
}

XmlDugum XmlDugum::sonraki_kardes() const {
  if (!d_) return {};
  if (gomulu_) return yeni(N(d_).first_child().internal_object(), false);
  return yeni(N(d_).next_sibling().internal_object(), false);
}

XmlAralik XmlDugum::cocuklar() const { return XmlAralik(*this, XmlAralik::Tur::cocuk); }
XmlAralik XmlDugum::elemanlar() const { return XmlAralik(*this, XmlAralik::Tur::eleman); }
XmlAralik XmlDugum::torunlar() const { return XmlAralik(*this, XmlAralik::Tur::torun); }
XmlAralik XmlDugum::torun_elemanlar() const {
  return XmlAralik(*this, XmlAralik::Tur::torun_eleman);
}

XmlDugum XmlDugum::cocuk(std::string_view uri, std::string_view yerel_ad) const {
  for (XmlDugum c : elemanlar())
    if (c.adli_mi(uri, yerel_ad)) return c;
  return {};
}

XmlDugum XmlDugum::yerel_cocuk(std::string_view yerel_ad) const {
  for (XmlDugum c : elemanlar())
    if (c.yerel_ad() == yerel_ad) return c;
  return {};
}

XmlDugum XmlDugum::torun(std::string_view uri, std::string_view yerel_ad) const {
  for (XmlDugum c : torun_elemanlar())
    if (c.adli_mi(uri, yerel_ad)) return c;
  return {};
}

XmlDugum XmlDugum::yerel_torun(std::string_view yerel_ad) const {
  for (XmlDugum c : torun_elemanlar())
    if (c.yerel_ad() == yerel_ad) return c;
  return {};
}

std::optional<std::string_view> XmlDugum::nitelik(std::string_view yerel_ad) const {
  if (!eleman_mi()) return std::nullopt;
  for (auto a = N(d_).first_attribute(); a; a = a.next_attribute()) {
    std::string_view an = sv(a.name());
    if (!bildirim_oneki(an) && yerel_of(an) == yerel_ad) return sv(a.value());
  }
  return std::nullopt;
}

std::vector<XmlNitelik> XmlDugum::nitelikler() const {
  std::vector<XmlNitelik> v;
  if (!eleman_mi()) return v;
  for (auto a = N(d_).first_attribute(); a; a = a.next_attribute()) {
    std::string_view an = sv(a.name());
    if (!bildirim_oneki(an)) v.push_back({an, yerel_of(an), sv(a.value())});
  }
  return v;
}

std::vector<XmlBaglama> XmlDugum::baglamalar() const {
  std::vector<XmlBaglama> v;
  if (!eleman_mi()) return v;
  std::vector<std::string_view> gorulen;
  for (xml_node e = N(d_); e && eleman(e); e = e.parent())
    for (auto a = e.first_attribute(); a; a = a.next_attribute()) {
      auto onek = bildirim_oneki(sv(a.name()));
      if (!onek || *onek == "xml") continue;
      bool gizli = false;
      for (auto g : gorulen) gizli = gizli || g == *onek;
      if (gizli) continue;
      gorulen.push_back(*onek);
      if (!sv(a.value()).empty()) v.push_back({*onek, sv(a.value())});
    }
  v.push_back({"xml", kXmlAdAlani});
  return v;
}

std::optional<std::size_t> XmlDugum::konum() const {
  if (!d_ || gomulu_) return std::nullopt;
  auto k = N(d_).offset_debug();
  if (k < 0) return std::nullopt;
  return static_cast<std::size_t>(k);
}

// --- XmlAralik -----------------------------------------------------------------

XmlAralik::iterator XmlAralik::begin() const {
  if (!kok_) return end();
  switch (tur_) {
    case Tur::cocuk:
    case Tur::torun:
      return iterator(kok_.ilk_cocuk(), kok_, tur_);
    case Tur::eleman:
    case Tur::torun_eleman:
      if (kok_.gomulu_) return end();
      return iterator(kok_.yeni(ilk_eleman(N(kok_.d_)).internal_object(), false), kok_, tur_);
  }
  return end();
}

XmlAralik::iterator& XmlAralik::iterator::operator++() {
  switch (tur_) {
    case Tur::cocuk:
      n_ = n_.sonraki_kardes();
      break;
    case Tur::eleman:
      n_ = n_.yeni(sonraki_eleman(N(n_.d_)).internal_object(), false);
      break;
    case Tur::torun: {
      if (XmlDugum c = n_.ilk_cocuk()) {
        n_ = c;
        break;
      }
      XmlDugum n = n_;
      n_ = XmlDugum();
      while (n && n != kok_) {
        if (XmlDugum s = n.sonraki_kardes()) {
          n_ = s;
          break;
        }
        n = n.ust();
      }
      break;
    }
    case Tur::torun_eleman: {
      xml_node n = N(n_.d_);
      if (xml_node c = ilk_eleman(n)) {
        n_ = kok_.yeni(c.internal_object(), false);
        break;
      }
      const xml_node kok = N(kok_.d_);
      n_ = XmlDugum();
      while (n && n != kok) {
        if (xml_node s = sonraki_eleman(n)) {
          n_ = kok_.yeni(s.internal_object(), false);
          break;
        }
        n = n.parent();
      }
      break;
    }
  }
  return *this;
}

// --- XmlBelge ------------------------------------------------------------------

XmlBelge::XmlBelge(std::unique_ptr<XmlAgaci> ic) : ic_(std::move(ic)) {}
XmlBelge::XmlBelge(XmlBelge&&) noexcept = default;
XmlBelge& XmlBelge::operator=(XmlBelge&&) noexcept = default;
XmlBelge::~XmlBelge() = default;

XmlDugum XmlBelge::belge() const { return XmlDugum(ic_->belge.internal_object(), false, ic_.get()); }

const std::vector<XmlOge>& XmlBelge::ogeler() const { return ic_->ogeler; }
const std::vector<std::string_view>& XmlBelge::ad_alanlari() const { return ic_->urilar; }
XmlDugum XmlBelge::oge_dugumu(std::size_t i) const { return XmlDugum(ic_->dugumler[i], false, ic_.get()); }

XmlDugum XmlBelge::kok() const {
  return XmlDugum(ilk_eleman(ic_->belge).internal_object(), false, ic_.get());
}

namespace {

using xml_ic::once_denetle;

// Parses bytes that passed once_denetle, with `oge` elements expected.
std::variant<std::unique_ptr<XmlAgaci>, AyristirmaHatasi> yerinde_ayristir(std::string bayt, std::size_t oge) {
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  auto ic = std::make_unique<XmlAgaci>();
  ic->ogeler.reserve(oge);
  ic->dugumler.reserve(oge);
  ic->tampon = std::move(bayt);
  char* bas = ic->tampon.data() + bom;
  auto r = ic->belge.load_buffer_inplace(bas, ic->tampon.size() - bom, kAyristirmaSecenekleri,
                                         pugi::encoding_utf8);
  if (!r) return AyristirmaHatasi{durum_nedeni(r.status), bom + static_cast<std::size_t>(r.offset)};
  if (auto h = yapi_denetle(*ic)) return *h;
  return ic;
}

}  // namespace

Sonuc<XmlBelge> XmlBelge::ayristir(std::string_view bayt) {
  const auto on = once_denetle(bayt);
  if (auto* h = std::get_if<AyristirmaHatasi>(&on)) return hata(konumlu(*h, bayt));
  auto r = yerinde_ayristir(std::string(bayt), std::get<0>(on));
  if (auto* h = std::get_if<AyristirmaHatasi>(&r)) return hata(konumlu(*h, bayt));
  return XmlBelge(std::move(std::get<0>(r)));
}

Sonuc<XmlBelge> XmlBelge::dosyadan(const std::filesystem::path& yol) {
  auto bayt = duzenli_dosya_oku(yol);
  if (!bayt) return bayt.hata_al();
  const auto on = once_denetle(*bayt);
  if (auto* h = std::get_if<AyristirmaHatasi>(&on)) return hata(konumlu(*h, *bayt));
  auto r = yerinde_ayristir(*std::move(bayt), std::get<0>(on));
  if (auto* h = std::get_if<AyristirmaHatasi>(&r)) {
    // The parse changed the bytes in place; the line and column come from a
    // fresh read, which costs only on this path.
    auto ozgun = duzenli_dosya_oku(yol);
    return hata(konumlu(*h, ozgun ? std::optional<std::string_view>(*ozgun) : std::nullopt));
  }
  return XmlBelge(std::move(std::get<0>(r)));
}

}  // namespace motor
