#include "platform/xml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>

#include "platform/dosya_oku.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xml_dizini.hpp"

namespace motor {

struct XmlAgaci {
  // The walk's check and element index. The tree is parsed in place in the
  // index's bytes, so that its names lie where the index's names do. The
  // parser rewrites only texts and the values with references or line ends
  // there, of which the index keeps copies of its own.
  XmlDizini dizin;
  pugi::xml_document belge;
  std::vector<pugi::xml_node_struct*> dugumler;  // the node of each element of the index

  explicit XmlAgaci(XmlDizini d) : dizin(std::move(d)) {}

  // Readers mostly walk the elements in document order: the entry after the
  // last one found is tried before the search.
  mutable std::atomic<std::size_t> sonraki_tahmin{0};

  // The namespace of the element `d` whose name starts at `ad`. Names lie in
  // the buffer in document order, so the index is sorted by them.
  std::string_view ad_alani(pugi::xml_node_struct* d, const char* ad) const {
    const std::vector<XmlOge>& ogeler = dizin.ogeler();
    std::size_t t = sonraki_tahmin.load(std::memory_order_relaxed);
    if (t >= dugumler.size() || dugumler[t] != d) {
      auto it = std::lower_bound(ogeler.begin(), ogeler.end(), ad, [](const XmlOge& o, const char* b) {
        return std::less<const char*>()(o.yerel_ad.data(), b);
      });
      t = static_cast<std::size_t>(it - ogeler.begin());
      if (t >= dugumler.size() || dugumler[t] != d) return {};
    }
    sonraki_tahmin.store(t + 1, std::memory_order_relaxed);
    return dizin.ad_alanlari()[ogeler[t].ad_alani];
  }
};

namespace {

using pugi::xml_node;
using pugi::xml_node_struct;

// Whitespace-only text between elements is dropped (it is indentation, and a node
// per indentation run would double the memory of a large journal). Leading text is
// kept inside its element (parse_embed_pcdata) for the same reason; XmlDugum still
// shows it as the first child.
// White space that is an element's only content is kept: the invoice reader
// reads such an element as empty text, not as a missing one.
constexpr unsigned kAyristirmaSecenekleri = pugi::parse_default | pugi::parse_pi |
                                            pugi::parse_comments |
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
  return agac_->ad_alani(d_, N(d_).name());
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

const std::vector<XmlOge>& XmlBelge::ogeler() const { return ic_->dizin.ogeler(); }
const std::vector<std::string_view>& XmlBelge::ad_alanlari() const { return ic_->dizin.ad_alanlari(); }
XmlDugum XmlBelge::oge_dugumu(std::size_t i) const { return XmlDugum(ic_->dugumler[i], false, ic_.get()); }

XmlDugum XmlBelge::kok() const {
  return XmlDugum(ilk_eleman(ic_->belge).internal_object(), false, ic_.get());
}

Sonuc<XmlBelge> XmlBelge::agaci_kur(XmlDizini dizin) {
  auto ic = std::make_unique<XmlAgaci>(std::move(dizin));
  std::string& bayt = ic->dizin.baytlar();
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  const auto r = ic->belge.load_buffer_inplace(bayt.data() + bom, bayt.size() - bom, kAyristirmaSecenekleri,
                                               pugi::encoding_utf8);
  if (r.status == pugi::status_out_of_memory) return hata("XML okunamadı: bellek yetersiz");
  // Element i of the tree is element i of the index, its name where the
  // index's name ends: checked, since both lookups depend on it.
  const std::vector<XmlOge>& ogeler = ic->dizin.ogeler();
  ic->dugumler.reserve(ogeler.size());
  bool ayni = static_cast<bool>(r);
  for (xml_node e = ilk_eleman(ic->belge); ayni && e;) {
    const std::size_t i = ic->dugumler.size();
    const std::string_view ad = e.name();
    ayni = i < ogeler.size() && ogeler[i].yerel_ad.data() + ogeler[i].yerel_ad.size() == ad.data() + ad.size();
    ic->dugumler.push_back(e.internal_object());
    xml_node sonraki = ilk_eleman(e);
    for (xml_node n = e; !sonraki && n; n = n.parent()) sonraki = sonraki_eleman(n);
    e = sonraki;
  }
  // The walk and the parser read one grammar; should they still part, the
  // file is refused rather than read by halves.
  if (!ayni || ic->dugumler.size() != ogeler.size()) return hata("XML ayrıştırılamadı: okuyucular belgeyi farklı okudu");
  return XmlBelge(std::move(ic));
}

Sonuc<XmlBelge> XmlBelge::ayristir(std::string_view bayt) {
  std::string kopya(bayt);
  auto dizin = XmlDizini::oku(kopya);
  if (!dizin) return dizin.hata_al();
  return agaci_kur(*std::move(dizin));
}

Sonuc<XmlBelge> XmlBelge::dosyadan(const std::filesystem::path& yol) {
  auto bayt = duzenli_dosya_oku(yol);
  if (!bayt) return bayt.hata_al();
  auto dizin = XmlDizini::oku(*bayt);
  if (!dizin) return dizin.hata_al();
  return agaci_kur(*std::move(dizin));
}

}  // namespace motor
