#pragma once
// XML trees on pugixml with a namespace layer of our own. pugixml knows only raw
// qualified names; here every element has its namespace URI, resolved from the
// xmlns bindings in scope, and a prefix without a binding fails the parse.
// Document type declarations are refused: no entity expansion, nothing fetched.
//
// Nodes are small handles into their document and valid while the XmlBelge lives.
#include <cstddef>
#include <cstdint>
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
class XmlDizini;
// A parsed document: its bytes, its tree and the namespace of each element.
struct XmlAgaci;

// What a document may hold before it is parsed at all: a tree costs about
// eighty bytes per element, and the readers walk it without recursion, but
// no invoice comes near these.
inline constexpr std::size_t kXmlEnCokOge = 2'000'000;
inline constexpr std::size_t kXmlEnCokDerinlik = 1'000;

class XmlDugum {
 public:
  XmlDugum() = default;
  explicit operator bool() const { return d_ != nullptr; }
  // The same node; every missing node is the same, whatever tree it came from.
  bool operator==(const XmlDugum& o) const { return d_ == o.d_ && (!d_ || gomulu_ == o.gomulu_); }

  XmlTur tur() const;
  bool eleman_mi() const;

  // Element: the name as written ("cbc:ID"); processing instruction: its target.
  std::string_view ad() const;
  // Element: the part before ":" ("cbc"), empty without one.
  std::string_view onek() const;
  // Element: the name without its prefix ("ID").
  std::string_view yerel_ad() const;
  // Element: its namespace URI, empty when it is in no namespace. Resolved
  // once for every element when the document is parsed.
  std::string_view ad_alani() const;
  // Element in exactly this namespace with exactly this local name. An element in
  // no namespace never matches a non-empty URI.
  bool adli_mi(std::string_view uri, std::string_view yerel_ad) const;

  // Text, CDATA and comment: their content; processing instruction: its data.
  std::string_view deger() const;
  // Element: its leading text and CDATA children joined, untrimmed; empty when it
  // starts with an element, a comment or a processing instruction. Text that is
  // only white space is dropped by the parser unless it is the element's only
  // content. Other nodes: their content.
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
  // Walks every ancestor: for one element, not for each of a whole tree.
  std::vector<XmlBaglama> baglamalar() const;

  // Byte offset of the node's name (or content) in the text after its leading
  // byte-order marks, when the node has one.
  std::optional<std::size_t> konum() const;

 private:
  friend class XmlBelge;
  friend class XmlAralik;
  XmlDugum(pugi::xml_node_struct* d, bool gomulu, const XmlAgaci* agac) : d_(d), agac_(agac), gomulu_(gomulu) {}
  XmlDugum yeni(pugi::xml_node_struct* d, bool gomulu = false) const {
    return d ? XmlDugum(d, gomulu, agac_) : XmlDugum();
  }
  pugi::xml_node_struct* d_ = nullptr;
  const XmlAgaci* agac_ = nullptr;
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

// One element of a document's flat index, in document order (the root
// first). Readers that look up many elements by name walk this instead of
// the tree: the name is already split and the namespace already resolved.
// Descendants of element i are i+1 .. son_alt.
struct XmlOge {
  std::string_view yerel_ad;  // "ID" of "cbc:ID"
  std::uint32_t ad_alani;     // its URI's number in XmlBelge::ad_alanlari(); 0 for none
  std::int32_t ilk_cocuk;     // first child element, or -1
  std::int32_t sonraki;       // next sibling element, or -1
  std::int32_t son_alt;       // last descendant, or itself
  // The whole content when the element holds one text and nothing else
  // ("" when it holds nothing); null when it has child nodes.
  const char* yalniz_metin;
};

class XmlBelge {
 public:
  // Parses UTF-8 bytes. Leading byte-order marks are skipped, however many.
  // The engine's one XML walk checks the document and indexes its elements
  // (XmlDizini) before pugixml builds the tree, so a document is refused
  // with the walk's reasons, as the journals and the invoice intake refuse
  // it: "UTF-8 değil: ...", "XML çok büyük (en fazla 2.000.000 öğe);
  // okunmadı.", "XML 1.000 düzeyden derin; okunmadı." or the reason with
  // its place, "XML hatası (satır 3, sütun 5): kapanış etiketi açık
  // elemanla eşleşmiyor: b". Refused besides what XML refuses: a document
  // type declaration, an unbound prefix, an undefined entity.
  static Sonuc<XmlBelge> ayristir(std::string_view bayt);
  // Reads the whole file (a regular file only, at most 256 MB), then as
  // ayristir. A read failure gives the reader's text ("Böyle bir dosya ya da
  // dizin yok (os error 2)", "normal bir dosya değil ..."). The tree is parsed
  // in the bytes as read, so the file is held once in memory.
  static Sonuc<XmlBelge> dosyadan(const std::filesystem::path& yol);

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

  // Every element in document order, built once while the document is checked.
  const std::vector<XmlOge>& ogeler() const;
  // The namespace URIs of the elements by number; number 0 is no namespace.
  const std::vector<std::string_view>& ad_alanlari() const;
  // The node of element i of ogeler().
  XmlDugum oge_dugumu(std::size_t i) const;

 private:
  explicit XmlBelge(std::unique_ptr<XmlAgaci> ic);
  // The tree of a document the walk took, parsed in the index's own bytes.
  static Sonuc<XmlBelge> agaci_kur(XmlDizini dizin);
  std::unique_ptr<XmlAgaci> ic_;
};

}  // namespace motor
