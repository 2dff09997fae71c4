#pragma once
// The rows of a worksheet written row by row, put into markup here exactly
// as libxlsxwriter writes them in its constant-memory mode: the same cells,
// escapes, heights and bounds, the same checks and codes, and the library's
// format indices taken in the order the library takes them (as each row is
// finished, a sheet's last row when the workbook is saved). The library gets
// none of these cells; its workbook is saved with the sheet empty, and
// `satirlari_yerlestir` puts the rows into the saved package. The library
// deflates at zlib's default level only, and the sheets are nearly the whole
// package: put in afterwards at the fastest level, they read exactly as
// before at a third of the compression time. Measured: the writing of the
// benchmark period's refund run (its lists of 38,334 rows) takes 1.0 s
// instead of 2.4 s of a 3.2 s run, a 38,000-row list 0.20 s instead of
// 0.47 s. A test compares the package with the library's own writing of the
// same calls, part by part, so that a new library cannot change it unseen.
#include <xlsxwriter.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace motor {

class XlsxSatirlari {
 public:
  // Rows beyond a few hundred kilobytes wait in a nameless temporary file in
  // `klasor` rather than in memory: two large lists written at once would
  // otherwise hold their whole markup.
  XlsxSatirlari(std::size_t sayfa_no, std::string klasor) : sayfa_no_(sayfa_no), klasor_(std::move(klasor)) {}
  ~XlsxSatirlari();
  XlsxSatirlari(const XlsxSatirlari&) = delete;
  XlsxSatirlari& operator=(const XlsxSatirlari&) = delete;

  // As worksheet_write_string, _number and _blank, worksheet_set_row and
  // worksheet_merge_range of the library. `metin` is the cell's text as the
  // library would be given it.
  lxw_error metin(uint32_t satir, uint16_t sutun, std::string_view metin, lxw_format* bicim);
  lxw_error sayi(uint32_t satir, uint16_t sutun, double sayi, lxw_format* bicim);
  lxw_error bos(uint32_t satir, uint16_t sutun, lxw_format* bicim);
  lxw_error yukseklik(uint32_t satir, double punto);
  lxw_error birlestir(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun,
                      std::string_view metin, lxw_format* bicim);

  // Finishes the last row; before the library saves the workbook.
  void bitir() { satiri_bitir(); }

  std::size_t sayfa_no() const { return sayfa_no_; }  // 1 for xl/worksheets/sheet1.xml
  bool bos_mu() const { return ilk_satir_ == LXW_ROW_MAX && ilk_sutun_ == LXW_COL_MAX; }
  // The cells' bounds as the library keeps them (an unset first row or
  // column is LXW_ROW_MAX or LXW_COL_MAX), and the merged ranges' element
  // the library would write.
  struct Boyutlar {
    uint32_t ilk_satir, son_satir;
    uint16_t ilk_sutun, son_sutun;
  };
  Boyutlar boyutlar() const { return {ilk_satir_, son_satir_, ilk_sutun_, son_sutun_}; }
  std::string birlesik_ogesi() const;
  // The rows: the first `dosyadaki` bytes in the file `dosya`, the rest in `kalan`.
  int dosya() const { return okuma_; }
  uint64_t dosyadaki() const { return dosyadaki_; }
  const std::string& kalan() const { return xml_; }
  // errno of the first failed write to the file, or 0.
  int yazma_hatasi() const { return yazma_hatasi_; }

 private:
  enum class Tur : uint8_t { Yok, Sayi, Metin, Bos };
  struct Hucre {
    Tur tur = Tur::Yok;
    bool koru = false;  // xml:space="preserve"
    lxw_format* bicim = nullptr;
    std::string deger;  // the number as written, or the escaped text
  };

  lxw_error boyutu_denetle(uint32_t satir, uint16_t sutun);
  void satira_gec(uint32_t satir);
  Hucre& hucre(uint16_t sutun, Tur tur, lxw_format* bicim);
  void satiri_bitir();
  void dosyaya_aktar();

  std::size_t sayfa_no_;
  std::string klasor_;
  std::string xml_;
  int dosya_ = -1, okuma_ = -1;
  uint64_t dosyadaki_ = 0;
  int yazma_hatasi_ = 0;
  uint32_t satir_ = 0;  // the row being written; the library starts at the first
  bool satir_degisti_ = false, veri_var_ = false, gizli_ = false;
  double yukseklik_ = LXW_DEF_ROW_HEIGHT;
  std::vector<Hucre> hucreler_;  // by column, kept from row to row for their buffers
  uint32_t ilk_satir_ = LXW_ROW_MAX, son_satir_ = 0;
  uint16_t ilk_sutun_ = LXW_COL_MAX, son_sutun_ = 0;
  std::vector<std::string> birlesikler_;
};

// Puts each sheet's rows into the package the library saved at `yol`,
// deflated at the fastest level; the other parts are copied as they are.
// A Turkish reason on failure.
std::optional<std::string> satirlari_yerlestir(const std::string& yol,
                                               const std::vector<std::unique_ptr<XlsxSatirlari>>& sayfalar);

}  // namespace motor
