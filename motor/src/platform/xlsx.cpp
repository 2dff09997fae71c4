/*
 * Builds .xlsx workbooks through libxlsxwriter and puts each one under its final name only after
 * it is finished. Opening a workbook reserves a temporary file and creates an XlsxKitabiIci, which
 * its sheets reach through a plain pointer. Each sheet write cleans its text, takes a library
 * format from the workbook's cache, and goes either to the library or, in row-by-row mode, to that
 * sheet's XlsxSatirlari. Result codes from both routes meet in one place, where they become a
 * logged line and a Turkish message. Saving ends the rows, closes the library's workbook, puts the
 * rows in, flushes and renames, in that order.
 */
#include "platform/xlsx.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>
#include <system_error>

#include "platform/dosya_yaz.hpp"
#include "platform/gecici_klasor.hpp"
#include "platform/kutuphane_gunlugu.hpp"
#include "platform/metin.hpp"
#include "platform/noktali_sayilar.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xlsx_satirlari.hpp"

namespace motor {

// The state one workbook shares with its sheets. The destructor undoes whatever is still pending:
// a `kitap` that is not null has not been closed yet, and a `gecici` that is not empty names a
// file still to be removed unless `kaydedildi` is set.
struct XlsxKitabiIci {
  std::filesystem::path yol;
  std::string yol_metni;  // for messages
  std::string gecici;     // the file the library writes, renamed over `yol`
  std::string klasor;     // the folder of `yol`
  std::string kutuphane_gecicisi;  // the library's own temporary files: never the user's folder
  lxw_workbook* kitap = nullptr;
  // Owned by `kitap`, so these pointers die with it and are not freed one by one.
  std::map<XlsxBicimi, lxw_format*> bicimler;
  bool satir_sirasiyla = false;
  // Counts the sheets in both modes and gives each XlsxSatirlari its 1-based number.
  std::size_t sayfa_sayisi = 0;
  std::vector<std::unique_ptr<XlsxSatirlari>> satirli_sayfalar;  // row by row: every sheet, in order
  bool kaydedildi = false;

  ~XlsxKitabiIci() {
    if (kitap) lxw_workbook_free(kitap);
    if (!kaydedildi && !gecici.empty()) ::unlink(gecici.c_str());
  }

  lxw_format* bicim(const XlsxBicimi& b);
};

namespace {

// The library's texts are English; the user reads these, the log the original.
std::string lxw_nedeni(lxw_error e) {
  // The result is a fragment without a full stop, because callers put it after "Excel dosyası
  // yazılamadı: " and may add a cell or a system reason behind it. A code with no text of its own
  // keeps its number, so the message can still be matched to the log.
  switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "bellek yetersiz";
    case LXW_ERROR_CREATING_XLSX_FILE:
      return "Excel dosyası oluşturulamadı; klasöre yazma izni olmayabilir ya da dosya başka bir programda "
             "açık olabilir";
    case LXW_ERROR_CREATING_TMPFILE:
      return "geçici dosya oluşturulamadı";
    case LXW_ERROR_READING_TMPFILE:
      return "geçici dosya okunamadı";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return "Excel dosyasının sıkıştırılmış içeriği yazılamadı";
    case LXW_ERROR_FEATURE_NOT_SUPPORTED:
      return "istenen özellik desteklenmiyor";
    case LXW_ERROR_NULL_PARAMETER_IGNORED:
    case LXW_ERROR_PARAMETER_VALIDATION:
      return "geçersiz değer";
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
      return "sayfa adı 31 karakterden uzun";
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
      return "sayfa adında kullanılamayan bir karakter var ([ ] : * ? / \\)";
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
      return "sayfa adı kesme işaretiyle başlayamaz ya da bitemez";
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
      return "bu adda bir sayfa zaten var";
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
      return "metin çok uzun";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return "hücre metni Excel'in 32.767 karakter sınırını aşıyor";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
      return "hücre Excel'in satır ya da sütun sınırlarının dışında";
    default:
      return "Excel kitabı yazılamadı (hata kodu " + std::to_string(static_cast<int>(e)) + ")";
  }
}

// libxlsxwriter answers with codes; its own few lines on stderr cannot be
// caught, so the wrapper takes the paths that print (names, the file) first.
void gunlukle(const std::string& yol, const std::string& ne, lxw_error e) {
  kutuphane_iletisi("xlsx: " + yol + ": " + ne + ": " + lxw_strerror(e) + " (" + std::to_string(static_cast<int>(e)) +
                    ")");
}

// libxlsxwriter reads 0 as "no colour"; black has its own value.
lxw_color_t lxw_rengi(XlsxRenk r) {
  return r == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(r & 0xFFFFFF);
}

// The setters come in as function pointers so that one helper serves the four sides. Without a
// colour the colour setter is not called, which leaves the reader's automatic colour.
void kenar_ata(lxw_format* f, const XlsxKenar& k, void (*cizgi)(lxw_format*, uint8_t),
               void (*renk)(lxw_format*, lxw_color_t)) {
  if (k.cizgi == XlsxCizgi::Yok) return;
  cizgi(f, LXW_BORDER_THIN);
  if (k.renk) renk(f, lxw_rengi(*k.renk));
}

// XML 1.0 has no place for these: one of them in a cell and readers refuse
// the whole workbook. They become U+FFFD, as undecodable bytes do.
bool xml_disi(char32_t c) {
  return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Repairs the UTF-8 first, then looks for characters XML cannot hold, and rebuilds the text only
// if one is found. A zero byte is replaced as well, so the c_str() calls further down do not cut a
// text short.
std::string gecerli_metin(std::string_view s) {
  // Invalid UTF-8 would make the whole workbook unreadable for Excel.
  std::string g = utf8_onar(s);  // valid text comes back as is
  bool temiz = true;
  for (size_t i = 0; i < g.size() && temiz; ++i) {
    const unsigned char b = static_cast<unsigned char>(g[i]);
    // The scan works on bytes to avoid decoding ordinary text. U+FFFE is EF BF BE and U+FFFF is EF
    // BF BF; masking the last byte with 0xFE gives BE for both, so one comparison finds either.
    if ((b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) ||
        (b == 0xEF && i + 2 < g.size() && static_cast<unsigned char>(g[i + 1]) == 0xBF &&
         (static_cast<unsigned char>(g[i + 2]) & 0xFE) == 0xBE))
      temiz = false;
  }
  if (temiz) return g;
  std::string r;
  // A control character of one byte grows to the three bytes of U+FFFD; the 8 spare bytes cover
  // four of those before the string has to grow.
  r.reserve(g.size() + 8);
  for (char32_t c : Karakterler(g)) utf8_ekle(r, xml_disi(c) ? U'\uFFFD' : c);
  return r;
}

bool onaltilik(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the seven characters from `i` have the form "_xHHHH_", with hex digits in either case.
// `i` must lie inside the text; a run cut off by the end does not count.
bool kacis_dizisi_basi(std::string_view g, size_t i) {
  return g[i] == '_' && i + 6 < g.size() && g[i + 1] == 'x' && onaltilik(g[i + 2]) && onaltilik(g[i + 3]) &&
         onaltilik(g[i + 4]) && onaltilik(g[i + 5]) && g[i + 6] == '_';
}

// A cell text as readers give it back: they read "_xHHHH_" as the character
// HHHH, so a text that holds such a run literally gets its "_" written as
// "_x005F_", the escaped underscore.
std::string hucre_metni(std::string_view s) {
  std::string g = gecerli_metin(s);
  if (g.find("_x") == std::string::npos) return g;
  std::string r;
  r.reserve(g.size() + 16);
  for (size_t i = 0; i < g.size(); ++i) {
    // Only the opening underscore is escaped: "_x000D_" becomes "_x005F_x000D_", which readers
    // turn back into "_" followed by the plain "x000D_". In "_x0041_x0042_" the middle underscore
    // also opens a run, and since each position is tested it is escaped too.
    if (kacis_dizisi_basi(g, i)) r += "_x005F";
    r += g[i];
  }
  return r;
}

}  // namespace

bool xlsx_kacis_dizisi_var(std::string_view metin) {
  // The search goes on from i + 1 rather than from behind the run, because the closing underscore
  // of one candidate can open the next.
  for (size_t i = metin.find("_x"); i != std::string_view::npos; i = metin.find("_x", i + 1))
    if (kacis_dizisi_basi(metin, i)) return true;
  return false;
}

// Returns the library format for a value, making it on first use. Equal values share one library
// format, so a sheet with thousands of like cells adds a single format to the workbook. Null means
// the library could not allocate one; nothing is cached then, and a later call tries again.
lxw_format* XlsxKitabiIci::bicim(const XlsxBicimi& b) {
  if (auto it = bicimler.find(b); it != bicimler.end()) return it->second;
  lxw_format* f = workbook_add_format(kitap);
  if (!f) return nullptr;
  // Font, size and number format are set only where they differ from the defaults in XlsxBicimi,
  // which are the library's own. If a default changes there, the comparison here must change with
  // it.
  if (b.yazi_tipi != "Calibri") format_set_font_name(f, gecerli_metin(b.yazi_tipi).c_str());
  if (b.boyut != 11) format_set_font_size(f, b.boyut);
  if (b.kalin) format_set_bold(f);
  if (b.yazi_rengi) format_set_font_color(f, lxw_rengi(*b.yazi_rengi));
  if (b.dolgu) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, lxw_rengi(*b.dolgu));
  }
  kenar_ata(f, b.sol, format_set_left, format_set_left_color);
  kenar_ata(f, b.sag, format_set_right, format_set_right_color);
  kenar_ata(f, b.ust, format_set_top, format_set_top_color);
  kenar_ata(f, b.alt, format_set_bottom, format_set_bottom_color);
  switch (b.yatay) {
    case XlsxYatay::Varsayilan:
      break;
    case XlsxYatay::Sol:
      format_set_align(f, LXW_ALIGN_LEFT);
      break;
    case XlsxYatay::Orta:
      format_set_align(f, LXW_ALIGN_CENTER);
      break;
    case XlsxYatay::Sag:
      format_set_align(f, LXW_ALIGN_RIGHT);
      break;
  }
  switch (b.dikey) {
    case XlsxDikey::Varsayilan:
      break;
    case XlsxDikey::Ust:
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      break;
    case XlsxDikey::Orta:
      format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
      break;
    case XlsxDikey::Alt:
      format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
      break;
  }
  if (b.kaydir) format_set_text_wrap(f);
  if (b.sayi_bicimi != "General") format_set_num_format(f, gecerli_metin(b.sayi_bicimi).c_str());
  bicimler.emplace(b, f);
  return f;
}

// Column letters are a base 26 without a zero, hence the n - 1 in both steps. For column 27, n is
// 28: 27 % 26 gives 'B', then n becomes 27 / 26 = 1 and gives 'A', so the name begins with "AB".
// The row is widened before 1 is added, so the largest uint32_t does not wrap to 0.
std::string xlsx_hucre_adi(uint32_t satir, uint16_t sutun) {
  std::string harfler;
  for (uint32_t n = static_cast<uint32_t>(sutun) + 1; n > 0; n = (n - 1) / 26)
    harfler.insert(harfler.begin(), static_cast<char>('A' + (n - 1) % 26));
  return harfler + std::to_string(static_cast<uint64_t>(satir) + 1);
}

// ---- worksheet ----

Durum XlsxSayfasi::sonuc(int kod, const char* islem, uint32_t satir, uint16_t sutun) const {
  // Turns a result code into a Durum for every cell operation. The code is a plain int in the
  // signature because the header does not include the library; the row writer's codes are read as
  // the same lxw_error values.
  if (kod == LXW_NO_ERROR) return {};
  const auto e = static_cast<lxw_error>(kod);
  const std::string hucre = xlsx_hucre_adi(satir, sutun);
  gunlukle(kitap_->yol_metni, std::string(islem) + " " + ad_ + "!" + hucre, e);
  // Within Excel's limits, the cell can only be out of range for lying in a row already left.
  const bool gecilmis = e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE && kitap_->satir_sirasiyla &&
                        satir < LXW_ROW_MAX && sutun < LXW_COL_MAX;
  return hata(kitap_->yol_metni + ": Excel dosyası yazılamadı: " +
              (gecilmis ? std::string("satır sırasıyla yazılan sayfada geride kalmış bir satıra yazılamaz")
                        : lxw_nedeni(e)) +
              " (" + ad_ + " sayfası, " + hucre + " hücresi)");
}

// These macros turn the header's void pointers back into library types. BICIM relies on the
// parameter being called `bicim` and being an XlsxHazirBicim.
#define SAYFA static_cast<lxw_worksheet*>(sayfa_)
#define BICIM static_cast<lxw_format*>(bicim.bicim_)

// The returned handle holds a bare pointer into this workbook's cache. Failure has no cell to name
// yet, so the message carries the file only.
Sonuc<XlsxHazirBicim> XlsxSayfasi::hazirla(const XlsxBicimi& bicim) {
  lxw_format* f = kitap_->bicim(bicim);
  if (!f) return hata(kitap_->yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(LXW_ERROR_MEMORY_MALLOC_FAILED));
  XlsxHazirBicim h;
  h.bicim_ = f;
  return h;
}

Durum XlsxSayfasi::metin_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxHazirBicim& bicim) {
  // A text is never read as a formula: "=..." stays text.
  const std::string m = hucre_metni(metin);
  // `satirlar_` is set only in row-by-row mode. Both routes get the same cleaned and escaped text,
  // so a cell's content does not depend on the mode.
  return sonuc(satirlar_ ? satirlar_->metin(satir, sutun, m, BICIM)
                         : worksheet_write_string(SAYFA, satir, sutun, m.c_str(), BICIM),
               "metin", satir, sutun);
}

Durum XlsxSayfasi::sayi_yaz(uint32_t satir, uint16_t sutun, double sayi, const XlsxHazirBicim& bicim) {
  return sonuc(satirlar_ ? satirlar_->sayi(satir, sutun, sayi, BICIM)
                         : worksheet_write_number(SAYFA, satir, sutun, sayi, BICIM),
               "sayı", satir, sutun);
}

Durum XlsxSayfasi::bos_yaz(uint32_t satir, uint16_t sutun, const XlsxHazirBicim& bicim) {
  return sonuc(satirlar_ ? satirlar_->bos(satir, sutun, BICIM) : worksheet_write_blank(SAYFA, satir, sutun, BICIM),
               "boş hücre", satir, sutun);
}

Durum XlsxSayfasi::metin_veya_bos_yaz(uint32_t satir, uint16_t sutun, std::string_view metin,
                                      const XlsxHazirBicim& bicim) {
  // The test is on the caller's text, before any cleaning.
  return metin.empty() ? bos_yaz(satir, sutun, bicim) : metin_yaz(satir, sutun, metin, bicim);
}

Durum XlsxSayfasi::metin_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxBicimi& bicim) {
  auto h = hazirla(bicim);
  // Built again through sonuc() instead of passing on hazirla's error, so that the message names
  // the sheet and the cell.
  if (!h) return sonuc(LXW_ERROR_MEMORY_MALLOC_FAILED, "biçim", satir, sutun);
  return metin_yaz(satir, sutun, metin, *h);
}

Durum XlsxSayfasi::sayi_yaz(uint32_t satir, uint16_t sutun, double sayi, const XlsxBicimi& bicim) {
  auto h = hazirla(bicim);
  if (!h) return sonuc(LXW_ERROR_MEMORY_MALLOC_FAILED, "biçim", satir, sutun);
  return sayi_yaz(satir, sutun, sayi, *h);
}

Durum XlsxSayfasi::bos_yaz(uint32_t satir, uint16_t sutun, const XlsxBicimi& bicim) {
  auto h = hazirla(bicim);
  if (!h) return sonuc(LXW_ERROR_MEMORY_MALLOC_FAILED, "biçim", satir, sutun);
  return bos_yaz(satir, sutun, *h);
}

Durum XlsxSayfasi::metin_veya_bos_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxBicimi& bicim) {
  return metin.empty() ? bos_yaz(satir, sutun, bicim) : metin_yaz(satir, sutun, metin, bicim);
}

Durum XlsxSayfasi::birlestir(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun,
                             std::string_view metin, const XlsxBicimi& bicim) {
  // Takes the format straight from the cache, which it shares with hazirla, so no handle is
  // needed. A failure is reported at the top left cell of the range.
  lxw_format* f = kitap_->bicim(bicim);
  if (!f) return sonuc(LXW_ERROR_MEMORY_MALLOC_FAILED, "biçim", ilk_satir, ilk_sutun);
  const std::string m = hucre_metni(metin);
  return sonuc(satirlar_ ? satirlar_->birlestir(ilk_satir, ilk_sutun, son_satir, son_sutun, m, f)
                         : worksheet_merge_range(SAYFA, ilk_satir, ilk_sutun, son_satir, son_sutun, m.c_str(), f),
               "birleştirme", ilk_satir, ilk_sutun);
}

Durum XlsxSayfasi::sutun_genisligi(uint16_t sutun, double karakter) {
  // The library adds Excel's cell padding itself, so Excel shows `karakter`.
  return sonuc(worksheet_set_column(SAYFA, sutun, sutun, karakter, nullptr), "sütun genişliği", 0, sutun);
}

Durum XlsxSayfasi::satir_yuksekligi_piksel(uint32_t satir, uint32_t piksel) {
  // The library's own conversion of pixels to points.
  return sonuc(satirlar_ ? satirlar_->yukseklik(satir, 0.75 * static_cast<double>(piksel))
                         : worksheet_set_row_pixels(SAYFA, satir, piksel, nullptr),
               "satır yüksekliği", satir, 0);
}

Durum XlsxSayfasi::bolmeleri_dondur(uint32_t satir, uint16_t sutun) {
  // The limits are checked here since the library call reports nothing; a position outside them
  // would otherwise look like success.
  if (satir >= LXW_ROW_MAX || sutun >= LXW_COL_MAX)
    return sonuc(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, "bölme dondurma", satir, sutun);
  worksheet_freeze_panes(SAYFA, satir, sutun);  // the library gives no result here
  return {};
}

Durum XlsxSayfasi::otomatik_suzgec(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun) {
  return sonuc(worksheet_autofilter(SAYFA, ilk_satir, ilk_sutun, son_satir, son_sutun), "süzgeç", ilk_satir,
               ilk_sutun);
}

#undef BICIM
#undef SAYFA

// ---- workbook ----

XlsxKitabi::XlsxKitabi(std::unique_ptr<XlsxKitabiIci> ic) : ic_(std::move(ic)) {}
// Defaulted here, where XlsxKitabiIci is a complete type, as the unique_ptr needs for destruction.
// A move hands over the heap object without relocating it, so the pointer held by existing sheets
// stays valid.
XlsxKitabi::XlsxKitabi(XlsxKitabi&&) noexcept = default;
XlsxKitabi& XlsxKitabi::operator=(XlsxKitabi&&) noexcept = default;
XlsxKitabi::~XlsxKitabi() = default;

// Prepares everything a workbook needs before the first sheet. Each early return drops `ic`, whose
// destructor removes what had been set up by then.
Sonuc<XlsxKitabi> XlsxKitabi::ac(const std::filesystem::path& yol, XlsxYazim yazim) {
  auto ic = std::make_unique<XlsxKitabiIci>();
  ic->yol = yol;
  ic->yol_metni = utf8_onar(yol.native());
  const std::filesystem::path ust = yol.parent_path();
  // A bare name such as "rapor.xlsx" has no parent, so the current folder is used. The temporary
  // file has to be in the same folder as the target because rename() cannot cross file systems.
  ic->klasor = ust.empty() ? std::string(".") : ust.native();

  // Taking the name with O_EXCL keeps two writers from sharing one temporary
  // file, and shows at once when the folder cannot be written.
  GeciciDosya g;
  // `gecici` is still empty on this return, so the destructor has nothing to unlink.
  if (int e = gecici_dosya_ac(ic->klasor, g, 0666)) return hata(ic->yol_metni + ": " + sistem_hatasi_metni(e));
  ::close(g.fd);
  ic->gecici = g.yol.native();

  // The library makes its temporary files and unlinks them at once; a kill
  // in between must not leave one in the user's folder.
  auto gecici = surec_gecici_klasoru();
  if (!gecici) {
    ::unlink(ic->gecici.c_str());
    // Emptied so that the destructor does not unlink the same name a second time.
    ic->gecici.clear();
    return hata(ic->yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(LXW_ERROR_CREATING_TMPFILE) + " (" +
                gecici.hata() + ")");
  }
  ic->kutuphane_gecicisi = gecici->native();
  lxw_workbook_options secenek{};
  // The string belongs to `ic`, not to this function, so the pointer outlives the call and the
  // buffer stays put when the XlsxKitabi is moved.
  secenek.tmpdir = ic->kutuphane_gecicisi.data();
  ic->satir_sirasiyla = yazim == XlsxYazim::SatirSirasiyla;
  secenek.constant_memory = ic->satir_sirasiyla ? LXW_TRUE : LXW_FALSE;
  ic->kitap = workbook_new_opt(ic->gecici.c_str(), &secenek);
  if (!ic->kitap) {
    gunlukle(ic->yol_metni, "kitap", LXW_ERROR_MEMORY_MALLOC_FAILED);
    return hata(ic->yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(LXW_ERROR_MEMORY_MALLOC_FAILED));
  }
  return XlsxKitabi(std::move(ic));
}

// The name is cleaned first, and the cleaned form is what gets validated, written and shown in
// messages.
Sonuc<XlsxSayfasi> XlsxKitabi::sayfa_ekle(std::string_view ad) {
  const std::string a = gecerli_metin(ad);
  // `kitap` is null once kaydet has closed the workbook.
  if (!ic_->kitap) return hata(ic_->yol_metni + ": Excel kitabı kapatılmış");
  if (lxw_error e = workbook_validate_sheet_name(ic_->kitap, a.c_str()); e != LXW_NO_ERROR) {
    gunlukle(ic_->yol_metni, "sayfa " + a, e);
    return hata(ic_->yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(e) + " (\"" + a + "\")");
  }
  lxw_worksheet* s = workbook_add_worksheet(ic_->kitap, a.c_str());
  if (!s) {
    gunlukle(ic_->yol_metni, "sayfa " + a, LXW_ERROR_MEMORY_MALLOC_FAILED);
    return hata(ic_->yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(LXW_ERROR_MEMORY_MALLOC_FAILED));
  }
  XlsxSatirlari* satirlar = nullptr;
  if (ic_->satir_sirasiyla) {
    // Held by unique_ptr so that the address given to the sheet survives growth of the vector. The
    // sheet number is read before the counter goes up: the first sheet gets 1.
    ic_->satirli_sayfalar.push_back(std::make_unique<XlsxSatirlari>(ic_->sayfa_sayisi + 1, ic_->klasor));
    satirlar = ic_->satirli_sayfalar.back().get();
  }
  ++ic_->sayfa_sayisi;
  return XlsxSayfasi(ic_.get(), s, satirlar, a);
}

// Each step needs the one before it: the rows are ended before the close, put into the file the
// close has written, and only a flushed file is renamed. A failure before the rename removes the
// temporary file and leaves whatever was at `yol` untouched.
Durum XlsxKitabi::kaydet() {
  XlsxKitabiIci& ic = *ic_;
  if (!ic.kitap) return hata(ic.yol_metni + ": Excel kitabı zaten kapatılmış");
  // The message arrives finished, so the unlink here cannot change the errno it was made from.
  auto vazgec = [&ic](std::string mesaj) {
    ::unlink(ic.gecici.c_str());
    ic.gecici.clear();
    return hata(std::move(mesaj));
  };
  // The library numbers formats as it writes each sheet's last row out.
  for (const auto& s : ic.satirli_sayfalar) s->bitir();
  lxw_error e;
  int sistem;
  {
    // Widths, heights, margins and the cells the library holds are written
    // here, with printf.
    const NoktaliSayilar noktali;
    // Cleared so that a value left by an earlier call is not reported as the cause of a failed
    // close.
    errno = 0;
    e = workbook_close(ic.kitap);  // frees the workbook, success or not
    // Copied inside the block, before the destructor of `noktali` or later calls can change errno.
    sistem = errno;
  }
  // Keeps the destructor from freeing the workbook again and makes a second kaydet fail with a
  // message.
  ic.kitap = nullptr;
  if (e != LXW_NO_ERROR) {
    gunlukle(ic.yol_metni, "kaydetme", e);
    std::string m = ic.yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(e);
    // Only these two codes concern the opening of a file; for the others errno may be unrelated.
    if ((e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE) && sistem != 0)
      m += " (" + sistem_hatasi_metni(sistem) + ")";
    return vazgec(std::move(m));
  }
  for (const auto& s : ic.satirli_sayfalar)
    if (int hn = s->yazma_hatasi()) return vazgec(ic.yol_metni + ": " + sistem_hatasi_metni(hn));
  // Runs after the write errors have been checked, so rows that are known to be incomplete are not
  // put in. In `Serbest` mode the list is empty.
  if (auto neden = satirlari_yerlestir(ic.gecici, ic.satirli_sayfalar)) {
    kutuphane_iletisi("xlsx: " + ic.yol_metni + ": satırlar yerleştirilemedi: " + *neden);
    return vazgec(ic.yol_metni + ": Excel dosyası yazılamadı: " + lxw_nedeni(LXW_ERROR_ZIP_FILE_ADD));
  }
  // The library does not flush to disk; a report said to be written must survive a power cut.
  const int fd = ::open(ic.gecici.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // Saved before close(), which may set errno itself.
    const int hn = errno;
    if (fd >= 0) ::close(fd);
    return vazgec(ic.yol_metni + ": " + sistem_hatasi_metni(hn));
  }
  ::close(fd);
  if (::rename(ic.gecici.c_str(), ic.yol.c_str()) != 0) return vazgec(ic.yol_metni + ": " + sistem_hatasi_metni(errno));
  // Set only after the rename, when the temporary name no longer exists and the destructor must
  // not touch it.
  ic.kaydedildi = true;
  // Flushing the folder makes the rename itself durable. Its result is not checked because the
  // finished file is already in place.
  if (int d = ::open(ic.klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace motor
