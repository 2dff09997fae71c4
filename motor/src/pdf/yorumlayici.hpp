#pragma once
// The content interpreter: runs a page's or a form's operators and places
// the text they show, with line breaks where the baseline moves and blanks
// where the glyph widths leave a gap. Work is paid for from budgets so that a
// crafted file cannot take the machine.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "pdf/yazi_tipi.hpp"
#include "platform/pdf_nesne.hpp"

namespace motor {

// Work allowed for one page (tokens read, string bytes shown, font entries
// built, forms entered). A form that draws itself k times per level costs
// k^8; the budget ends such a page early instead of taking the machine.
// Real pages use a few thousand.
inline constexpr uint64_t kSayfaIslemButcesi = 2'000'000;
inline constexpr uint64_t kBelgeIslemButcesi = 200'000'000;
// Content bytes one document may decode and read in all: every decode and
// every reading of a page's or a form's content counts, so a few kilobytes
// of Flate shown on many pages cannot make gigabytes of work. The pages
// after the budget is spent read as empty.
inline constexpr uint64_t kBelgeBaytButcesi = uint64_t{256} << 20;

using CozucuP = std::shared_ptr<const YaziTipiCozucu>;
using NesneKimligi = std::pair<int, int>;

// What the pages of one document share: decoders and decoded streams are
// pure functions of their objects, so an indirect font or stream met again
// (a form drawn many times, a content stream shared by many pages) is built
// once.
struct BelgeOrtaklari {
  std::map<NesneKimligi, CozucuP> cozuculer;
  std::map<NesneKimligi, std::shared_ptr<const std::string>> akislar;
  uint64_t bayt_butcesi = kBelgeBaytButcesi;
};

// What one page's interpretation shares across its forms.
struct YorumBaglami {
  uint64_t butce;
  BelgeOrtaklari& ortak;

  // The byte budget decides whether a content is begun; what has been paid
  // for is read to the end of the page budget.
  bool bitti() const { return butce == 0; }
  bool baytlar_bitti() const { return ortak.bayt_butcesi == 0; }
  void harca(uint64_t n) { butce = n >= butce ? 0 : butce - n; }
  void bayt_harca(uint64_t n) { ortak.bayt_butcesi = n >= ortak.bayt_butcesi ? 0 : ortak.bayt_butcesi - n; }

  // A stream's decoded bytes (its stored bytes when decoding fails); every
  // decode counts against the document.
  std::shared_ptr<const std::string> akis_verisi(const PdfNesne& akis);
};

// The text of one content with the resources it draws with, at form depth
// `derinlik`, paid for from `b`.
std::string icerik_yorumla(YorumBaglami& b, const PdfNesne& kaynaklar, std::string_view icerik, unsigned derinlik);

// One content with a fresh page budget, for the tests and the fuzz target.
std::string icerik_akisini_yorumla(PdfBelgesi& belge, const PdfNesne& kaynaklar, std::string_view icerik,
                                   unsigned derinlik);

}  // namespace motor
