#pragma once
// The flat element index of an XML document, built from the events of the
// engine's one XML walk (platform/xml_akis) without a tree. The invoice
// reader looks up every field by name in it; a tree of pugixml costs
// twice as much and tells it nothing more.
//
// It is what XmlBelge reads a document by; of every element it says what
// pugixml's tree of the same bytes says: its texts as the tree keeps them
// (leading text inside its element, white space between elements dropped
// unless it is an element's whole content, CDATA as its own text) and the
// same attributes. The fuzz target and the tests hold the two to each other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"
#include "platform/xml.hpp"

namespace motor {

class XmlDizini {
 public:
  // Takes the bytes (UTF-8, leading byte-order marks skipped), leaving
  // `bayt` empty. A refused document
  // leaves them as they were and gives the walk's reason, with its line
  // ("XML hatası (satır 3): ..."); bytes that are no UTF-8 give "UTF-8
  // değil: geçersiz UTF-8 baytı (konum N)" and a document of more elements
  // than kXmlEnCokOge "XML çok büyük (en fazla 2.000.000 öğe); okunmadı.".
  static Sonuc<XmlDizini> oku(std::string& bayt);

  XmlDizini(XmlDizini&&) noexcept;
  XmlDizini& operator=(XmlDizini&&) noexcept;
  ~XmlDizini();

  // Every element in document order, as XmlBelge::ogeler() gives them.
  const std::vector<XmlOge>& ogeler() const;
  // The namespace URIs by number; number 0 is no namespace.
  const std::vector<std::string_view>& ad_alanlari() const;
  // Element i's attributes in document order, namespace declarations left out.
  std::span<const XmlNitelik> nitelikler(std::size_t i) const;
  // Value of element i's first attribute with this local name.
  std::optional<std::string_view> nitelik(std::size_t i, std::string_view yerel_ad) const;
  // Element i's leading texts (text and CDATA before any other child)
  // joined; nothing when it is empty or starts with another node.
  std::optional<std::string> ilk_metin(std::size_t i) const;
  // Every text below element i in document order, joined.
  std::string tum_metin(std::size_t i) const;
  bool tum_metin_esit(std::size_t i, std::string_view beklenen) const;

  struct Ic;

 private:
  explicit XmlDizini(std::unique_ptr<Ic> ic);
  std::unique_ptr<Ic> ic_;
};

}  // namespace motor
