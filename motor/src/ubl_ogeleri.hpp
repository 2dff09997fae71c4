#pragma once
// The invoice reader's element lookups, for its own modules (ubl_*) only.
//
// Every lookup runs on the document's flat pre-order element index
// (platform/xml_dizini), which the invoice window and the lookup by number
// read by too, so a file is refused or read alike by all of them. Descendants of element i are i+1 .. son_alt.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/metin.hpp"
#include "platform/xml_dizini.hpp"
#include "ubl_ad_alanlari.hpp"

namespace motor::ubl_ic {

inline constexpr std::string_view kNsKok = kUblKok;

// The namespaces the reader asks for, as small numbers so that a lookup
// compares one integer instead of a 70-byte URI.
enum Ns : uint8_t { kNsBaska = 0, kNsKokId, kNsCacId, kNsCbcId };

Ns ns_kimligi(std::string_view uri);

// The document's element index with the namespace of each URI number it
// uses: a handful per document, looked up once.
struct Agac {
  const XmlDizini* dizin = nullptr;
  const XmlOge* v = nullptr;
  std::size_t adet = 0;
  std::vector<Ns> ns;

  void kur(const XmlDizini& d) {
    dizin = &d;
    v = d.ogeler().data();
    adet = d.ogeler().size();
    ns.clear();
    for (std::string_view uri : d.ad_alanlari()) ns.push_back(ns_kimligi(uri));
  }
};

// An element of the index, or none (i < 0).
struct Dugum {
  const Agac* a = nullptr;
  int32_t i = -1;
  explicit operator bool() const { return i >= 0; }
  const XmlOge& b() const { return a->v[static_cast<size_t>(i)]; }
  Ns ns() const { return a->ns[b().ad_alani]; }
  std::string_view yerel() const { return b().yerel_ad; }
};

inline bool eslesir(Dugum d, Ns ns, std::string_view ad) { return d.ns() == ns && d.yerel() == ad; }

inline Dugum cocuk(Dugum n, Ns ns, std::string_view ad) {
  if (!n) return {};
  for (int32_t j = n.b().ilk_cocuk; j >= 0; j = n.a->v[j].sonraki)
    if (eslesir(Dugum{n.a, j}, ns, ad)) return {n.a, j};
  return {};
}

// Calls f on every element below n in document order; f returns true to stop.
template <class F>
void altlari_gez(Dugum n, F&& f) {
  if (!n) return;
  for (int32_t j = n.i + 1; j <= n.b().son_alt; ++j)
    if (f(Dugum{n.a, j})) return;
}

// The first element below kok with that local name, in any namespace.
Dugum yerel_alt_oge(Dugum kok, std::string_view ad);

using Adim = std::pair<Ns, std::string_view>;

// Walks a path in document order: each step takes the matching children of
// every element reached so far (nested loops keep document order). `f`
// gets each element of the last step and returns true to stop.
template <class F>
bool yol_gez(Dugum n, const Adim* adim, const Adim* son, F&& f) {
  if (adim == son) return f(n);
  for (int32_t j = n.b().ilk_cocuk; j >= 0; j = n.a->v[j].sonraki)
    if (eslesir(Dugum{n.a, j}, adim->first, adim->second) && yol_gez(Dugum{n.a, j}, adim + 1, son, f)) return true;
  return false;
}

template <class F>
void yol_gez(Dugum n, std::initializer_list<Adim> adimlar, F&& f) {
  if (n) yol_gez(n, adimlar.begin(), adimlar.end(), f);
}

// The first element of a path.
Dugum ilk_yol(Dugum n, std::initializer_list<Adim> adimlar);

// The first child's text (adjacent text and CDATA joined), trimmed; the
// default when the element is missing or starts with something else.
std::string metni(Dugum d, std::string_view varsayilan);

// All text below the element in document order.
std::string tum_metin(Dugum d);

// Whether all the text below the element is exactly `beklenen`.
bool tum_metin_esit(Dugum d, std::string_view beklenen);

std::optional<std::string_view> nitelik_bul(Dugum d, std::string_view yerel);

inline std::string_view nitelik(Dugum d, std::string_view yerel) {
  return nitelik_bul(d, yerel).value_or(std::string_view());
}

// The aggregates that the reader looks for anywhere below the root, in
// document order.
struct Okuyucu {
  explicit Okuyucu(Agac& a) : agac(a) {}
  Agac& agac;
  Dugum kok;     // document element
  Dugum baslik;  // kok when it is a UBL Invoice
  std::vector<Dugum> toplamlar;  // LegalMonetaryTotal
  std::vector<Dugum> saticilar;  // AccountingSupplierParty
  std::vector<Dugum> alicilar;   // AccountingCustomerParty
  std::vector<Dugum> satirlar;   // InvoiceLine
  Dugum tevkifat;                // first WithholdingTaxTotal

  void dizinle();
};

// The first of the monetary totals' fields with that name.
Dugum ilk_toplam_alani(const Okuyucu& o, std::string_view alan);

}  // namespace motor::ubl_ic
