#pragma once
// Everything the element index (platform/xml_dizini) says about a document,
// and what the tree (platform/xml) says about the same: the tests and the
// fuzz target hold the two to each other.
#include <sstream>
#include <string>
#include <vector>

#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"

namespace dizin_agac {

inline bool metin_mi(motor::XmlDugum n) { return n.tur() == motor::XmlTur::metin || n.tur() == motor::XmlTur::cdata; }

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

// The leading texts and all texts as the tree's nodes give them.
inline std::vector<std::string> agac_satirlari(const motor::XmlBelge& b) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < b.ogeler().size(); ++i) {
    const motor::XmlDugum e = b.oge_dugumu(i);
    const motor::XmlDugum c = e.ilk_cocuk();
    // The tree's index is the walk's: its name and its only text are the
    // tree's own here, so that the two readers are held to each other.
    motor::XmlOge o = b.ogeler()[i];
    o.yerel_ad = e.yerel_ad();
    o.yalniz_metin = !c ? "" : c.tur() == motor::XmlTur::metin && !c.sonraki_kardes() ? c.deger().data() : nullptr;
    std::string tum;
    for (motor::XmlDugum n : e.torunlar())
      if (metin_mi(n)) tum += n.deger();
    v.push_back(oge_satiri(o, e.ad_alani()) + nitelik_satiri(e.nitelikler()) + " ilk=" +
                (c && metin_mi(c) ? "[" + e.metin() + "]" : "yok") + " tum=[" + tum + "]");
  }
  return v;
}

}  // namespace dizin_agac
