/*
 * Gives read access to a parsed XML document through light nodes, each of which is a pointer to
 * the shared index and an element number. XmlBelge parses the bytes and owns the index; the nodes
 * and ranges look everything up there, so they must not outlive it. A node without an index stands
 * for "not found" and answers with empty values, which lets lookups be chained without a test at
 * each step.
 */
#include "platform/xml.hpp"

#include "platform/dosya_oku.hpp"
#include "platform/xml_dizini.hpp"

namespace motor {

// --- XmlDugum ------------------------------------------------------------------

const XmlOge& XmlDugum::oge() const { return dizin_->ogeler()[static_cast<std::size_t>(no_)]; }

// The local name is a view into the document's text, so the prefix can be found by walking back:
// for a:b the view grows from b to a:b. This works only while that text stays in place before the
// view.
std::string_view XmlDugum::ad() const {
  if (!dizin_) return {};
  const std::string_view yerel = oge().yerel_ad;
  const char* bas = yerel.data();
  while (bas[-1] != '<') --bas;  // back over "prefix:" to the tag's "<"
  return {bas, static_cast<std::size_t>(yerel.data() + yerel.size() - bas)};
}

std::string_view XmlDugum::yerel_ad() const { return dizin_ ? oge().yerel_ad : std::string_view(); }

std::string_view XmlDugum::ad_alani() const { return dizin_ ? dizin_->ad_alanlari()[oge().ad_alani] : std::string_view(); }

// Compares the local name and the namespace address; the prefix used in the document plays no
// part.
bool XmlDugum::adli_mi(std::string_view uri, std::string_view yerel_ad) const {
  return dizin_ && oge().yerel_ad == yerel_ad && ad_alani() == uri;
}

std::string XmlDugum::metin() const {
  if (!dizin_) return {};
  return dizin_->ilk_metin(static_cast<std::size_t>(no_)).value_or(std::string());
}

std::string XmlDugum::tum_metin() const { return dizin_ ? dizin_->tum_metin(static_cast<std::size_t>(no_)) : std::string(); }

XmlAralik XmlDugum::elemanlar() const {
  if (!dizin_) return XmlAralik(XmlAralik::iterator());
  // An end of -1 puts the iterator in sibling mode, starting from the first child.
  return XmlAralik(XmlAralik::iterator(dizin_, oge().ilk_cocuk, -1));
}

XmlAralik XmlDugum::torun_elemanlar() const {
  // An element without descendants needs this test, as number no_ + 1 would already lie outside
  // it.
  if (!dizin_ || oge().son_alt == no_) return XmlAralik(XmlAralik::iterator());
  // Descendants have consecutive numbers up to son_alt: for element 4 with son_alt 9 the range
  // runs over 5 to 9.
  return XmlAralik(XmlAralik::iterator(dizin_, no_ + 1, oge().son_alt));
}

XmlDugum XmlDugum::cocuk(std::string_view uri, std::string_view yerel_ad) const {
  for (XmlDugum c : elemanlar())
    if (c.adli_mi(uri, yerel_ad)) return c;
  return {};
}

// Finds the first match in document order at any depth, the element itself not included.
XmlDugum XmlDugum::torun(std::string_view uri, std::string_view yerel_ad) const {
  for (XmlDugum c : torun_elemanlar())
    if (c.adli_mi(uri, yerel_ad)) return c;
  return {};
}

std::optional<std::string_view> XmlDugum::nitelik(std::string_view yerel_ad) const {
  if (!dizin_) return std::nullopt;
  return dizin_->nitelik(static_cast<std::size_t>(no_), yerel_ad);
}

std::span<const XmlNitelik> XmlDugum::nitelikler() const {
  if (!dizin_) return {};
  return dizin_->nitelikler(static_cast<std::size_t>(no_));
}

// In sibling mode follows the links of the index; in descendant mode counts up and turns to -1
// after the last number.
XmlAralik::iterator& XmlAralik::iterator::operator++() {
  if (son_ < 0) no_ = dizin_->ogeler()[static_cast<std::size_t>(no_)].sonraki;
  else no_ = no_ < son_ ? no_ + 1 : -1;
  return *this;
}

// --- XmlBelge ------------------------------------------------------------------

XmlBelge::XmlBelge(std::unique_ptr<XmlDizini> dizin) : dizin_(std::move(dizin)) {}
// Defaulted here, where XmlDizini is a complete type, as unique_ptr needs that to delete it. A
// move hands over the pointer, so the index keeps its address.
XmlBelge::XmlBelge(XmlBelge&&) noexcept = default;
XmlBelge& XmlBelge::operator=(XmlBelge&&) noexcept = default;
XmlBelge::~XmlBelge() = default;

const std::vector<XmlOge>& XmlBelge::ogeler() const { return dizin_->ogeler(); }
const std::vector<std::string_view>& XmlBelge::ad_alanlari() const { return dizin_->ad_alanlari(); }

Sonuc<XmlBelge> XmlBelge::ayristir(std::string_view bayt) {
  // The caller's bytes are just a view, so the parser gets a string of its own.
  std::string kopya(bayt);
  auto dizin = XmlDizini::oku(kopya);
  if (!dizin) return dizin.hata_al();
  return XmlBelge(std::make_unique<XmlDizini>(*std::move(dizin)));
}

// A read error and a parse error both go back to the caller as they came.
Sonuc<XmlBelge> XmlBelge::dosyadan(const std::filesystem::path& yol) {
  auto bayt = duzenli_dosya_oku(yol);
  if (!bayt) return bayt.hata_al();
  auto dizin = XmlDizini::oku(*bayt);
  if (!dizin) return dizin.hata_al();
  return XmlBelge(std::make_unique<XmlDizini>(*std::move(dizin)));
}

}  // namespace motor
