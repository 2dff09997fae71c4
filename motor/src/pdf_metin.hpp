#pragma once
// Text of PDF files, page by page, in reading order: the compiled-in text
// tables, ToUnicode CMaps, font decoding, the content-stream tokenizer and
// the interpreter that places line breaks and blanks.
//
// Entry points for readers of declarations and slips:
//   pdf_sayfalari(path) -> one text per page, in page order, or "{path}: {cause}"
//   pdf_metni(path)     -> the page texts joined with "\n"
// Lines end with "\n"; blanks between words are single spaces placed by the
// glyph widths. A damaged page gives an empty text, never an error; only a
// file that cannot be loaded at all fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pdf_nesne.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// ---- Page text -------------------------------------------------------------

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol);
Sonuc<std::string> pdf_metni(const std::string& yol);

// ---- Compiled-in tables ----------------------------------------------------

struct CekirdekYaziTipi {
  std::unordered_map<std::string, double> widths;  // glyph text -> width
  int64_t flags = 32;
};

struct PdfTablolari {
  std::unordered_map<std::string, std::vector<std::string>> charset_encoding;
  std::unordered_map<std::string, std::string> adobe_glyphs;
  std::unordered_map<std::string, CekirdekYaziTipi> core_font_metrics;
};

// Shared, read-only; loaded once on first use (thread-safe).
const PdfTablolari& pdf_tablolari();
// Parses the compiled-in document; a broken document ends the program.
PdfTablolari pdf_tablolari_yukle();
PdfTablolari pdf_tablolari_yukle(std::string_view json);
std::vector<std::string> standart_kodlama();

// ---- ToUnicode CMaps -------------------------------------------------------

// Code -> text, in insertion order; re-inserting a code replaces the text in place.
class KodHaritasi {
 public:
  void ekle(uint32_t kod, std::string metin);
  const std::string* bul(uint32_t kod) const;
  size_t size() const { return girdiler_.size(); }
  bool empty() const { return girdiler_.empty(); }
  const std::vector<std::pair<uint32_t, std::string>>& girdiler() const { return girdiler_; }

 private:
  std::vector<std::pair<uint32_t, std::string>> girdiler_;
  std::unordered_map<uint32_t, size_t> yer_;
};

// Ranges are walked code by code; a crafted CMap could ask for four billion
// codes per line. Longer ranges are ignored, and so is every range once a
// CMap has walked this many codes in all.
inline constexpr uint64_t kAzamiAralikKodu = 65536;
inline constexpr uint64_t kAzamiToplamAralikKodu = 1u << 18;
// A ToUnicode stream is read up to this size.
inline constexpr size_t kAzamiCmapBoyutu = size_t{8} << 20;

// The CMap reader's own lenient helpers, apart from the strict text decoders
// of platform/kod_cozme.
namespace cmap {
std::string bayt_degistir(std::string_view metin, std::string_view aranan, std::string_view yerine);
// Pairs as big-endian units, an odd last byte dropped, unpaired surrogates
// become U+FFFD; never fails. Result in UTF-8.
std::string utf16be_coz(std::string_view baytlar);
std::optional<uint32_t> onaltilik_kod(std::string_view simge);
}  // namespace cmap

std::string cmap_hazirla(std::string_view cmap);
void cmap_ayristir(std::string_view cmap, KodHaritasi& to_unicode, std::vector<uint32_t>& kodlar);

// ---- Fonts -----------------------------------------------------------------

struct Kodlama {
  bool utf16be = false;             // two-byte big-endian codes
  std::vector<std::string> tablo;   // else: 256 texts (UTF-8) indexed by byte
};

struct YaziTipiCozucu {
  KodHaritasi to_unicode;
  Kodlama kodlama;
  std::unordered_map<uint32_t, double> genislikler;
  double varsayilan_genislik = 500.0;
  double bosluk_genisligi = 200.0;
  uint32_t bosluk_kodu = 32;
};

struct CozulmusMetin {
  std::vector<std::string> parcalar;  // one per character, UTF-8
  double genislik = 0.0;              // thousandths of text space
};

YaziTipiCozucu yazi_tipi_cozucu(PdfBelgesi& belge, const PdfNesne& yazi_tipi);
CozulmusMetin metni_coz(const YaziTipiCozucu& c, std::string_view baytlar);
double metin_genisligi(const YaziTipiCozucu& c, std::string_view metin);
std::string glif_metni(std::string_view ad);

// ---- Content streams -------------------------------------------------------

struct Islenen {
  enum class Tur { Sayi, Ad, Metin, Dizi, Bos };
  Tur tur = Tur::Bos;
  double sayi = 0.0;
  std::string metin;  // a name's text (UTF-8, with "/") or a string's bytes
  std::vector<Islenen> dizi;
};

struct IslecSozcugu {
  std::string sozcuk;
};
struct VeriSonu {};
using Oge = std::variant<Islenen, IslecSozcugu, VeriSonu>;

// Reads the next operand or operator word at `konum` and moves past it.
Oge sonraki_oge(std::string_view icerik, size_t& konum);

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

std::string icerik_akisini_yorumla(PdfBelgesi& belge, const PdfNesne& kaynaklar, std::string_view icerik,
                                   unsigned derinlik);

}  // namespace motor
