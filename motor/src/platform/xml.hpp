#pragma once
// XML documents read by element, as the invoice window and the lookup by
// number read them. The engine's one XML walk (platform/xml_akis) checks a
// document and indexes it (platform/xml_dizini); an element here is a
// handle into that index, with its namespace resolved from the bindings in
// scope, its attributes and its texts. No tree is built: no reader needs
// the comments, instructions or the order of texts among elements.
//
// Handles are valid while their XmlBelge lives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

// The namespace the "xml" prefix is bound to without a declaration.
inline constexpr std::string_view kXmlAdAlani = "http://www.w3.org/XML/1998/namespace";

// An attribute; namespace declarations are never listed as attributes.
struct XmlNitelik {
  std::string_view ad;       // as written, "xml:lang"
  std::string_view yerel_ad; // "lang"
  std::string_view deger;
};

// What a document may hold: no invoice or ledger comes near these, and the
// readers keep something for every element and every open level.
inline constexpr std::size_t kXmlEnCokOge = 2'000'000;
inline constexpr std::size_t kXmlEnCokDerinlik = 1'000;

// One element of a document's flat index, in document order (the root
// first). Readers that look up many elements by name walk this: the name is
// already split and the namespace already resolved. Descendants of element
// i are i+1 .. son_alt.
struct XmlOge {
  // "ID" of "cbc:ID", in the document's bytes: "cbc:" and "<" go before it.
  std::string_view yerel_ad;
  std::uint32_t ad_alani;     // its URI's number in ad_alanlari(); 0 for none
  std::int32_t ilk_cocuk;     // first child element, or -1
  std::int32_t sonraki;       // next sibling element, or -1
  std::int32_t son_alt;       // last descendant, or itself
  // The whole content when the element holds one text and nothing else
  // ("" when it holds nothing); null when it has child nodes.
  const char* yalniz_metin;
};

class XmlDizini;
class XmlAralik;

// An element of a document; an empty handle answers every question with
// nothing.
class XmlDugum {
 public:
  XmlDugum() = default;
  explicit operator bool() const { return dizin_ != nullptr; }
  bool operator==(const XmlDugum&) const = default;

  // The name as written ("cbc:ID").
  std::string_view ad() const;
  // The name without its prefix ("ID").
  std::string_view yerel_ad() const;
  // Its namespace URI, empty when it is in no namespace.
  std::string_view ad_alani() const;
  // In exactly this namespace with exactly this local name. An element in no
  // namespace never matches a non-empty URI.
  bool adli_mi(std::string_view uri, std::string_view yerel_ad) const;

  // Its leading text and CDATA joined, untrimmed; empty when it starts with
  // an element, a comment or a processing instruction. White space between
  // elements is dropped unless it is the element's only content.
  std::string metin() const;
  // Every text and CDATA below it in document order, joined.
  std::string tum_metin() const;

  // Child elements, and every element below it, in document order.
  XmlAralik elemanlar() const;
  XmlAralik torun_elemanlar() const;
  // The first child / element below with the namespace and local name.
  XmlDugum cocuk(std::string_view uri, std::string_view yerel_ad) const;
  XmlDugum torun(std::string_view uri, std::string_view yerel_ad) const;

  // Value of the first attribute with this local name (its prefix ignored).
  std::optional<std::string_view> nitelik(std::string_view yerel_ad) const;
  // Attributes in document order.
  std::span<const XmlNitelik> nitelikler() const;

 private:
  friend class XmlBelge;
  friend class XmlAralik;
  XmlDugum(const XmlDizini* dizin, std::int32_t no) : dizin_(no < 0 ? nullptr : dizin), no_(no < 0 ? -1 : no) {}
  const XmlOge& oge() const;
  const XmlDizini* dizin_ = nullptr;
  std::int32_t no_ = -1;
};

// A forward range of elements; for (XmlDugum d : e.elemanlar()) ...
class XmlAralik {
 public:
  class iterator {
   public:
    using value_type = XmlDugum;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    XmlDugum operator*() const { return XmlDugum(dizin_, no_); }
    iterator& operator++();
    iterator operator++(int) {
      iterator k = *this;
      ++*this;
      return k;
    }
    bool operator==(const iterator& o) const { return no_ == o.no_; }

   private:
    friend class XmlDugum;
    iterator(const XmlDizini* dizin, std::int32_t no, std::int32_t son) : dizin_(dizin), no_(no), son_(son) {}
    const XmlDizini* dizin_ = nullptr;
    std::int32_t no_ = -1;
    std::int32_t son_ = -1;  // the last element of a walk below; -1: a walk over siblings
  };

  iterator begin() const { return bas_; }
  iterator end() const { return iterator(); }

 private:
  friend class XmlDugum;
  explicit XmlAralik(iterator bas) : bas_(bas) {}
  iterator bas_;
};

class XmlBelge {
 public:
  // Reads UTF-8 bytes. Leading byte-order marks are skipped, however many.
  // A document is refused as the journals and the invoice intake refuse it:
  // "UTF-8 değil: ...", "XML çok büyük (en fazla 2.000.000 öğe); okunmadı.",
  // "XML 1.000 düzeyden derin; okunmadı." or the reason with its place,
  // "XML hatası (satır 3, sütun 5): kapanış etiketi açık elemanla
  // eşleşmiyor: b". Refused besides what XML refuses: a document type
  // declaration, an unbound prefix, an undefined entity.
  static Sonuc<XmlBelge> ayristir(std::string_view bayt);
  // Reads the whole file (a regular file only, at most 256 MB), then as
  // ayristir. A read failure gives the reader's text ("Böyle bir dosya ya da
  // dizin yok (os error 2)", "normal bir dosya değil ...").
  static Sonuc<XmlBelge> dosyadan(const std::filesystem::path& yol);

  XmlBelge(XmlBelge&&) noexcept;
  XmlBelge& operator=(XmlBelge&&) noexcept;
  ~XmlBelge();

  // The root element.
  XmlDugum kok() const { return oge_dugumu(0); }
  // Every element in document order.
  const std::vector<XmlOge>& ogeler() const;
  // The namespace URIs of the elements by number; number 0 is no namespace.
  const std::vector<std::string_view>& ad_alanlari() const;
  // Element i of ogeler().
  XmlDugum oge_dugumu(std::size_t i) const { return XmlDugum(dizin_.get(), static_cast<std::int32_t>(i)); }

 private:
  explicit XmlBelge(std::unique_ptr<XmlDizini> dizin);
  // Held apart, so that handles keep pointing at it when the document moves.
  std::unique_ptr<XmlDizini> dizin_;
};

}  // namespace motor
