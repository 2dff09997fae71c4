#pragma once
// .xlsx workbooks on libxlsxwriter. Formats are plain values that callers copy
// and change; the library's formats belong to one workbook, so each value is
// turned into one of them on first use and cached. Texts are always written as
// text cells, never as formulas. The file appears under its own name only once
// it is complete: the library writes a temporary file beside it, which is
// renamed into place on success and removed on any failure. The library's
// own scratch files go to the program's temporary folder (gecici_klasor.hpp).
#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

// 24-bit RGB, 0xRRGGBB.
using XlsxRenk = uint32_t;

enum class XlsxCizgi : uint8_t { Yok, Ince };
enum class XlsxYatay : uint8_t { Varsayilan, Sol, Orta, Sag };
enum class XlsxDikey : uint8_t { Varsayilan, Ust, Orta, Alt };

struct XlsxKenar {
  XlsxCizgi cizgi = XlsxCizgi::Yok;
  std::optional<XlsxRenk> renk;  // none: the reader's automatic colour
  auto operator<=>(const XlsxKenar&) const = default;
};

// One cell format. The defaults are the library's: Calibri 11, black, no
// fill, no border, General, bottom vertical alignment, no wrap.
struct XlsxBicimi {
  std::string yazi_tipi = "Calibri";
  double boyut = 11;  // points
  bool kalin = false;
  std::optional<XlsxRenk> yazi_rengi;
  std::optional<XlsxRenk> dolgu;  // solid fill
  XlsxKenar sol, sag, ust, alt;
  XlsxYatay yatay = XlsxYatay::Varsayilan;
  XlsxDikey dikey = XlsxDikey::Varsayilan;
  bool kaydir = false;
  std::string sayi_bicimi = "General";

  // Every side thin in one colour.
  void kenarlari_ciz(XlsxCizgi cizgi, std::optional<XlsxRenk> renk) { sol = sag = ust = alt = {cizgi, renk}; }
  auto operator<=>(const XlsxBicimi&) const = default;
};

struct XlsxKitabiIci;
class XlsxSatirlari;

// A format made once in its workbook (`XlsxSayfasi::hazirla`): a busy sheet
// writes with it without looking the format value up for every cell. Valid
// while the workbook lives, in that workbook only.
class XlsxHazirBicim {
 private:
  friend class XlsxSayfasi;
  void* bicim_ = nullptr;  // lxw_format
};

// How a workbook is held until it is saved. `SatirSirasiyla` keeps only the
// row being written: every sheet is written from its first row to its last,
// a row is finished once a later one is begun, texts are stored in their
// cells rather than in the shared table, and merged cells stay within one row.
// Its rows are put into markup by our own code, as the library would write
// them, and compressed at the fastest level (platform/xlsx_satirlari).
enum class XlsxYazim : uint8_t { Serbest, SatirSirasiyla };

// Whether a text holds a literal "_xHHHH_" run. Written escaped, such a text
// is read back as written from the shared table by every reader, but from a
// cell of its own (the row-by-row way) some readers give the escape back
// instead; a workbook with such a text is better written `Serbest`.
bool xlsx_kacis_dizisi_var(std::string_view metin);

// A worksheet of an open workbook; valid while the workbook lives. Rows and
// columns count from 0. Failures are Turkish and name the file and the cell.
class XlsxSayfasi {
 public:
  Sonuc<XlsxHazirBicim> hazirla(const XlsxBicimi& bicim);

  Durum metin_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxBicimi& bicim);
  Durum sayi_yaz(uint32_t satir, uint16_t sutun, double sayi, const XlsxBicimi& bicim);
  // A cell with no value that still shows its format (borders, fill).
  Durum bos_yaz(uint32_t satir, uint16_t sutun, const XlsxBicimi& bicim);
  // Text, or a blank cell with the format when the text is empty.
  Durum metin_veya_bos_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxBicimi& bicim);

  Durum metin_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxHazirBicim& bicim);
  Durum sayi_yaz(uint32_t satir, uint16_t sutun, double sayi, const XlsxHazirBicim& bicim);
  Durum bos_yaz(uint32_t satir, uint16_t sutun, const XlsxHazirBicim& bicim);
  Durum metin_veya_bos_yaz(uint32_t satir, uint16_t sutun, std::string_view metin, const XlsxHazirBicim& bicim);
  Durum birlestir(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun,
                  std::string_view metin, const XlsxBicimi& bicim);
  // Width as Excel shows it, in characters.
  Durum sutun_genisligi(uint16_t sutun, double karakter);
  // Height in screen pixels (points = pixels * 0.75).
  Durum satir_yuksekligi_piksel(uint32_t satir, uint32_t piksel);
  // Rows above `satir` and columns left of `sutun` stay in view while scrolling.
  Durum bolmeleri_dondur(uint32_t satir, uint16_t sutun);
  // A filter button on each column of the first row of the rectangle.
  Durum otomatik_suzgec(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun);

 private:
  friend class XlsxKitabi;
  XlsxSayfasi(XlsxKitabiIci* kitap, void* sayfa, XlsxSatirlari* satirlar, std::string ad)
      : kitap_(kitap), sayfa_(sayfa), satirlar_(satirlar), ad_(std::move(ad)) {}
  Durum sonuc(int hata_kodu, const char* islem, uint32_t satir, uint16_t sutun) const;

  XlsxKitabiIci* kitap_;
  void* sayfa_;                // lxw_worksheet
  XlsxSatirlari* satirlar_;    // the rows, when written row by row
  std::string ad_;
};

// A workbook being built in memory for `yol`. Destroyed without `kaydet`, it
// leaves nothing on disk.
class XlsxKitabi {
 public:
  // Reserves the temporary file beside `yol`; the folder must exist.
  static Sonuc<XlsxKitabi> ac(const std::filesystem::path& yol, XlsxYazim yazim = XlsxYazim::Serbest);

  XlsxKitabi(XlsxKitabi&&) noexcept;
  XlsxKitabi& operator=(XlsxKitabi&&) noexcept;
  ~XlsxKitabi();

  Sonuc<XlsxSayfasi> sayfa_ekle(std::string_view ad);
  // Writes the whole workbook and renames it over `yol`. Only once.
  Durum kaydet();

 private:
  explicit XlsxKitabi(std::unique_ptr<XlsxKitabiIci> ic);
  std::unique_ptr<XlsxKitabiIci> ic_;
};

// Excel's column letters for a 0-based column and the cell name ("E2").
std::string xlsx_hucre_adi(uint32_t satir, uint16_t sutun);

}  // namespace motor
