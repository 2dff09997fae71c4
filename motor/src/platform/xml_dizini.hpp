#pragma once
// The flat element index of a plain XML document, built in one pass over
// its bytes without a tree. Nearly every e-invoice is plain: elements,
// attributes and text, nothing else inside the root. For those the tree
// (platform/xml) is half the cost of reading the invoice and tells nothing
// the index does not.
//
// Plain means: an optional XML declaration at the very start, one root
// element and only white space around it; inside it no comment, processing
// instruction or CDATA section, and no element that holds both text and
// elements (white space between elements is not text); names of ASCII
// letters, digits and "_-." with at most one ':' between two names, no
// prefix "xml" or "xmlns" on an element; attribute values without
// references, '<', '>', tabs or line breaks; text references only the five
// of XML and numeric ones; end tags written as "</name>"; every character
// one XML allows, in UTF-8, which the walk checks where it reads it, so that
// a plain file is read once.
//
// A document that is not plain, or is not well formed, gets no index: the
// caller reads it through XmlBelge, which accepts or refuses it and names the
// reason. So a file is accepted or refused alike either way, and for a plain
// one the index says what XmlBelge::ogeler() says (the fuzz target and the
// tests hold the two to each other).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml.hpp"

namespace motor {

class XmlDizini {
 public:
  // Takes the bytes (UTF-8, leading byte-order marks skipped) when the
  // document is plain, leaving `bayt` empty with storage of its own to reuse;
  // otherwise leaves them as they were and gives nothing.
  static std::optional<XmlDizini> oku(std::string& bayt);

  XmlDizini(XmlDizini&&) noexcept;
  XmlDizini& operator=(XmlDizini&&) noexcept;
  ~XmlDizini();

  // Every element in document order, as XmlBelge::ogeler() gives them. An
  // element that holds elements has no text of its own (yalniz_metin null).
  const std::vector<XmlOge>& ogeler() const;
  // The namespace URIs by number; number 0 is no namespace.
  const std::vector<std::string_view>& ad_alanlari() const;
  // Element i's attributes in document order, namespace declarations left out.
  std::span<const XmlNitelik> nitelikler(std::size_t i) const;
  // Value of element i's first attribute with this local name.
  std::optional<std::string_view> nitelik(std::size_t i, std::string_view yerel_ad) const;

 private:
  struct Ic;
  explicit XmlDizini(std::unique_ptr<Ic> ic);
  // The thread's spare index, which the next document takes over.
  static std::unique_ptr<Ic>& yedek();
  std::unique_ptr<Ic> ic_;
};

}  // namespace motor
