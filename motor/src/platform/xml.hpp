#pragma once
// XML trees on pugixml with a namespace layer of our own. pugixml knows only raw
// qualified names; here every element has its namespace URI, resolved from the
// xmlns bindings in scope, and a prefix without a binding fails the parse.
// Document type declarations are refused: no entity expansion, nothing fetched.
//
// Nodes are small handles into their document and valid while the XmlBelge lives.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace pugi {
struct xml_node_struct;
}

namespace motor {

// The namespace the "xml" prefix is bound to without a declaration.
inline constexpr std::string_view kXmlAdAlani = "http://www.w3.org/XML/1998/namespace";

// `yok` is the kind of an empty handle.
enum class XmlTur { yok, belge, eleman, metin, cdata, yorum, talimat };

// A namespace binding in scope: prefix ("" for the default namespace) and URI.
struct XmlBaglama {
  std::string_view onek;
  std::string_view uri;
  bool operator==(const XmlBaglama&) const = default;
};

// An attribute; namespace declarations are never listed as attributes.
struct XmlNitelik {
  std::string_view ad;       // as written, "xml:lang"
  std::string_view yerel_ad; // "lang"
  std::string_view deger;
};

class XmlAralik;

class XmlDugum {
 public:
  XmlDugum() = default;
  explicit operator bool() const { return d_ != nullptr; }
  bool operator==(const XmlDugum&) const = default;

  XmlTur tur() const;
  bool eleman_mi() const;

  // Element: the name as written ("cbc:ID"); processing instruction: its target.
  std::string_view ad() const;
  // Element: the part before ":" ("cbc"), empty without one.
  std::string_view onek() const;
  // Element: the name without its prefix ("ID").
  std::string_view yerel_ad() const;
  // Element: its namespace URI, empty when it is in no namespace.
  std::string_view ad_alani() const;
  // Element in exactly this namespace with exactly this local name. An element in
  // no namespace never matches a non-empty URI.
  bool adli_mi(std::string_view uri, std::string_view yerel_ad) const;

  // Text, CDATA and comment: their content; processing instruction: its data.
  std::string_view deger() const;
  // Element: its leading text and CDATA children joined, untrimmed; empty when it
  // starts with an element, a comment or a processing instruction. Text that is
  // only white space is dropped by the parser. Other nodes: their content.
  std::string metin() const;

  // Parent: an element, or the document node for the root element.
  XmlDugum ust() const;
  XmlDugum ilk_cocuk() const;
  XmlDugum sonraki_kardes() const;

  // Child nodes of every kind, in document order.
  XmlAralik cocuklar() const;
  // Child elements only.
  XmlAralik elemanlar() const;
  // Every node below this one, in document order (not the node itself).
  XmlAralik torunlar() const;
  // Every element below this one, in document order.
  XmlAralik torun_elemanlar() const;

  // First child element with the namespace and local name / the local name alone.
  XmlDugum cocuk(std::string_view uri, std::string_view yerel_ad) const;
  XmlDugum yerel_cocuk(std::string_view yerel_ad) const;
  // First element below, in document order, with the namespace and local name /
  // the local name alone.
  XmlDugum torun(std::string_view uri, std::string_view yerel_ad) const;
  XmlDugum yerel_torun(std::string_view yerel_ad) const;

  // Value of the first attribute with this local name (its prefix ignored).
  std::optional<std::string_view> nitelik(std::string_view yerel_ad) const;
  // Attributes in document order.
  std::vector<XmlNitelik> nitelikler() const;
  // Bindings in scope at an element: its own declarations first, then those of
  // each ancestor outwards, each prefix once (an inner one hides an outer), the
  // implicit "xml" binding last. A default namespace undone by xmlns="" is absent.
  std::vector<XmlBaglama> baglamalar() const;

  // Byte offset of the node's name (or content) in the text after its leading
  // byte-order marks, when the node has one.
  std::optional<std::size_t> konum() const;

 private:
  friend class XmlBelge;
  friend class XmlAralik;
  XmlDugum(pugi::xml_node_struct* d, bool gomulu) : d_(d), gomulu_(gomulu) {}
  pugi::xml_node_struct* d_ = nullptr;
  // The element's leading text, which the parser keeps inside the element itself
  // to save a node per text; it is still seen as the element's first child.
  bool gomulu_ = false;
};

// A forward range of nodes; for (XmlDugum d : e.elemanlar()) ...
class XmlAralik {
 public:
  enum class Tur { cocuk, eleman, torun, torun_eleman };

  class iterator {
   public:
    using value_type = XmlDugum;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    XmlDugum operator*() const { return n_; }
    iterator& operator++();
    iterator operator++(int) {
      iterator k = *this;
      ++*this;
      return k;
    }
    bool operator==(const iterator& o) const { return n_ == o.n_; }

   private:
    friend class XmlAralik;
    iterator(XmlDugum n, XmlDugum kok, Tur tur) : n_(n), kok_(kok), tur_(tur) {}
    XmlDugum n_, kok_;
    Tur tur_ = Tur::cocuk;
  };

  iterator begin() const;
  iterator end() const { return iterator(); }

 private:
  friend class XmlDugum;
  friend class XmlBelge;
  XmlAralik(XmlDugum kok, Tur tur) : kok_(kok), tur_(tur) {}
  XmlDugum kok_;
  Tur tur_;
};

class XmlBelge {
 public:
  // Parses UTF-8 bytes. Leading byte-order marks are skipped, however many.
  // Errors are Turkish: "UTF-8 değil: ..." for bytes that are not UTF-8, else the
  // parser's reason with the line and column, for example
  // "bitiş etiketi başlangıç etiketiyle eşleşmiyor (satır 3, sütun 5)".
  static Sonuc<XmlBelge> ayristir(std::string_view bayt);
  // Reads the whole file, then as ayristir. A read failure gives the system's text
  // of the error ("Böyle bir dosya ya da dizin yok (os error 2)"). The bytes are
  // parsed in place, so the file is held once in memory.
  static Sonuc<XmlBelge> dosyadan(const std::filesystem::path& yol);

  struct Ic;  // the parsed tree and the bytes it points into

  XmlBelge(XmlBelge&&) noexcept;
  XmlBelge& operator=(XmlBelge&&) noexcept;
  ~XmlBelge();

  // The document node: parent of the root element and of top-level comments and
  // processing instructions.
  XmlDugum belge() const;
  // The root element.
  XmlDugum kok() const;
  // Every node of the document in document order.
  XmlAralik dugumler() const { return belge().torunlar(); }

 private:
  explicit XmlBelge(std::unique_ptr<Ic> ic);
  std::unique_ptr<Ic> ic_;
};

}  // namespace motor
