#pragma once
// Everything the element index (platform/xml_dizini) says about a document,
// and what pugixml's tree says of the same bytes: a second reader, written
// without the engine's walk, that the tests and the fuzz target hold the
// index to. Its namespaces come from the declarations found by walking up
// the ancestors, its texts as pugixml keeps them.
#include <pugixml.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kod_cozme.hpp"
#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"

namespace dizin_agac {

// One line per element: name, namespace, links, its whole text when it is
// one, its attributes, its leading texts and every text below it.
inline std::string oge_satiri(const motor::XmlOge& o, std::string_view uri) {
  std::ostringstream s;
  s << o.yerel_ad << " {" << uri << "} ilk=" << o.ilk_cocuk << " sonraki=" << o.sonraki << " son=" << o.son_alt
    << " metin=";
  if (o.yalniz_metin) s << '[' << o.yalniz_metin << ']';
  else s << "yok";
  return s.str();
}

template <class Nitelikler>
std::string nitelik_satiri(const Nitelikler& v) {
  std::string s;
  for (const motor::XmlNitelik& n : v) s += " " + std::string(n.ad) + "|" + std::string(n.yerel_ad) + "=" + std::string(n.deger);
  return s;
}

inline std::vector<std::string> dizin_satirlari(const motor::XmlDizini& d) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < d.ogeler().size(); ++i) {
    const motor::XmlOge& o = d.ogeler()[i];
    const auto ilk = d.ilk_metin(i);
    v.push_back(oge_satiri(o, d.ad_alanlari().at(o.ad_alani)) + nitelik_satiri(d.nitelikler(i)) + " ilk=" +
                (ilk ? "[" + *ilk + "]" : "yok") + " tum=[" + d.tum_metin(i) + "]");
  }
  return v;
}

inline bool metin_mi(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

inline std::string_view yerel(std::string_view ad) {
  const auto k = ad.find(':');
  return k == std::string_view::npos ? ad : ad.substr(k + 1);
}

inline bool bildirim_mi(std::string_view ad) { return ad == "xmlns" || ad.starts_with("xmlns:"); }

// The URI the element's prefix is bound to where it stands.
inline std::string ad_alani(pugi::xml_node e) {
  const std::string_view ad = e.name();
  const auto k = ad.find(':');
  const std::string onek(k == std::string_view::npos ? std::string_view() : ad.substr(0, k));
  if (onek == "xml") return std::string(motor::kXmlAdAlani);
  const std::string bildirim = onek.empty() ? "xmlns" : "xmlns:" + onek;
  for (pugi::xml_node a = e; a && a.type() == pugi::node_element; a = a.parent())
    if (pugi::xml_attribute x = a.attribute(bildirim.c_str())) return x.value();
  return {};
}

// Every text below `e`, the leading one pugixml keeps in the element first.
inline void metinleri_ekle(pugi::xml_node e, std::string& s) {
  s += e.value();
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (metin_mi(c)) s += c.value();
    else if (c.type() == pugi::node_element) metinleri_ekle(c, s);
  }
}

inline int alt_oge_sayisi(pugi::xml_node e) {
  int n = 0;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) n += 1 + alt_oge_sayisi(c);
  return n;
}

// The lines dizin_satirlari gives, from pugixml's tree of the same bytes
// (leading byte-order marks skipped); nothing when pugixml refuses them.
inline std::optional<std::vector<std::string>> agac_satirlari(std::string_view bayt) {
  // White space between elements dropped unless it is an element's whole
  // content, leading text kept in its element, as the index keeps them.
  constexpr unsigned kSecenekler = pugi::parse_default | pugi::parse_pi | pugi::parse_comments |
                                   pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;
  pugi::xml_document belge;
  const std::string_view govde = motor::bomlari_at(bayt);
  if (!belge.load_buffer(govde.data(), govde.size(), kSecenekler, pugi::encoding_utf8)) return std::nullopt;
  std::vector<pugi::xml_node> ogeler;
  std::unordered_map<pugi::xml_node_struct*, int> no;
  std::vector<pugi::xml_node> yigin{belge};
  while (!yigin.empty()) {
    const pugi::xml_node n = yigin.back();
    yigin.pop_back();
    if (n.type() == pugi::node_element) {
      no[n.internal_object()] = static_cast<int>(ogeler.size());
      ogeler.push_back(n);
    }
    std::vector<pugi::xml_node> cocuklar;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) cocuklar.push_back(c);
    yigin.insert(yigin.end(), cocuklar.rbegin(), cocuklar.rend());
  }
  auto numara = [&](pugi::xml_node n) { return n ? no.at(n.internal_object()) : -1; };
  auto eleman = [](pugi::xml_node c) {
    while (c && c.type() != pugi::node_element) c = c.next_sibling();
    return c;
  };
  std::vector<std::string> v;
  for (std::size_t i = 0; i < ogeler.size(); ++i) {
    const pugi::xml_node e = ogeler[i];
    const int son = static_cast<int>(i) + alt_oge_sayisi(e);
    const std::string onde = e.value();
    const pugi::xml_node ilk = e.first_child();
    // The element's first child as a reader sees it: its leading text, when pugixml kept it inside.
    const bool metinle_baslar = !onde.empty() || (ilk && metin_mi(ilk));
    const char* yalniz = nullptr;
    if (!ilk) yalniz = e.value();
    else if (onde.empty() && ilk.type() == pugi::node_pcdata && !ilk.next_sibling()) yalniz = ilk.value();
    std::string ilk_metin = onde;
    for (pugi::xml_node c = ilk; c && metin_mi(c); c = c.next_sibling()) ilk_metin += c.value();
    std::string tum;
    metinleri_ekle(e, tum);
    std::vector<motor::XmlNitelik> nitelikler;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
      if (!bildirim_mi(a.name())) nitelikler.push_back({a.name(), yerel(a.name()), a.value()});
    const motor::XmlOge o{yerel(e.name()), 0, numara(eleman(e.first_child())), numara(eleman(e.next_sibling())), son,
                          yalniz};
    v.push_back(oge_satiri(o, ad_alani(e)) + nitelik_satiri(nitelikler) + " ilk=" +
                (metinle_baslar ? "[" + ilk_metin + "]" : "yok") + " tum=[" + tum + "]");
  }
  return v;
}

}  // namespace dizin_agac
