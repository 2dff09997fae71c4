/*
 * Builds a worksheet's rows as markup in memory and later splices them into a saved workbook
 * package with libzip. The cell calls (text, number, blank, height, merge) check bounds, then move
 * to their row; moving on turns the finished row into markup, and once the buffer passes 256 KiB
 * it goes to an unlinked temporary file. Rows must therefore come in ascending order, while cells
 * within the current row may come in any order. After the last row is finished and the library has
 * saved its file, the splice cuts each sheet's markup around its empty row element and feeds head,
 * file, buffer and tail to libzip as one stream. The row objects must stay alive and unchanged
 * until that splice returns, since libzip pulls the bytes while closing the package.
 */
#include "platform/xlsx_satirlari.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/dosya_yaz.hpp"

namespace motor {

namespace {

void sayi_ekle(std::string& h, uint64_t n) {
  // The longest uint64_t has 20 digits, so to_chars cannot run out of room and its error code
  // needs no look.
  char b[24];
  h.append(b, std::to_chars(b, b + sizeof b, n).ptr);
}

// printf's "%.16G", which the library writes numbers and heights with.
void ondalik_ekle(std::string& h, double v) {
  // Sixteen significant digits with sign, point and exponent stay well under 40 characters.
  char b[40];
  char* son = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 16).ptr;
  // to_chars gives a lower-case exponent, while the G form has an upper-case one: 1e+20 becomes
  // 1E+20. The result does not depend on the locale, so the decimal sign is a point.
  for (char* p = b; p < son; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  h.append(b, son);
}

// Takes zero-based indices and appends a name such as AB1. Column letters have no zero digit,
// hence the s - 1 at each step: column 27 gives s = 28, then B (27 % 26 = 1), s = 1, then A, so AB
// once reversed. Four letters are enough for any uint16_t column.
void hucre_adi_ekle(std::string& h, uint32_t satir, uint16_t sutun) {
  char harfler[4];
  int n = 0;
  for (uint32_t s = static_cast<uint32_t>(sutun) + 1; s > 0; s = (s - 1) / 26)
    harfler[n++] = static_cast<char>('A' + (s - 1) % 26);
  while (n > 0) h.push_back(harfler[--n]);
  sayi_ekle(h, static_cast<uint64_t>(satir) + 1);
}

// A range of one cell is named without a colon, C6 rather than C6:C6.
std::string aralik_adi(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun) {
  std::string r;
  hucre_adi_ekle(r, ilk_satir, ilk_sutun);
  if (ilk_satir == son_satir && ilk_sutun == son_sutun) return r;
  r.push_back(':');
  hucre_adi_ekle(r, son_satir, son_sutun);
  return r;
}

// The library writes control characters other than tab and line feed as
// "_xHHHH_", and escapes &, < and > in cell text.
bool ozel(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == '&' || c == '<' || c == '>'; }

// Copies the runs between special characters in one append each; `bas` is where the pending run
// starts. For a, carriage return, b it appends a, then _x000D_, then b from bas = 2. Bytes of 0x80
// and above pass through, so UTF-8 sequences stay whole.
void metni_ekle(std::string& h, std::string_view m) {
  const auto* p = reinterpret_cast<const unsigned char*>(m.data());
  const std::size_t n = m.size();
  std::size_t bas = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (!ozel(c)) continue;
    h.append(m.data() + bas, i - bas);
    bas = i + 1;
    if (c == '&') {
      h += "&amp;";
    } else if (c == '<') {
      h += "&lt;";
    } else if (c == '>') {
      h += "&gt;";
    } else {
      // A control character reaching this branch is below 0x20, so the first two of the four hex
      // digits are zeros and two more describe it fully.
      static constexpr char kOnalti[] = "0123456789ABCDEF";
      h += "_x00";
      h.push_back(kOnalti[c >> 4]);
      h.push_back(kOnalti[c & 0xF]);
      h.push_back('_');
    }
  }
  // The run after the last special character, or the whole text if there was none.
  h.append(m.data() + bas, n - bas);
}

// Leading or trailing white space, as the library tests it once control
// characters are escaped.
bool kenar_boslugu(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Excel's limit for the text of a cell, in characters, which the library checks.
constexpr std::size_t kEnUzunMetin = 32767;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// ş counts once.
std::size_t utf8_karakter_sayisi(std::string_view m) {
  std::size_t n = 0;
  for (unsigned char c : m) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

XlsxSatirlari::~XlsxSatirlari() {
  // The file has already lost its name, so closing both descriptors also frees its disk space.
  if (dosya_ >= 0) ::close(dosya_);
  if (okuma_ >= 0) ::close(okuma_);
}

// Moves the buffered markup to the temporary file, which is created at the first flush; a sheet
// that stays small never makes one. After an error nothing more is written, but the buffer is
// still emptied, so memory stays bounded and yazma_hatasi() tells that rows are missing.
void XlsxSatirlari::dosyaya_aktar() {
  if (yazma_hatasi_ == 0 && dosya_ < 0) {
    GeciciDosya g;
    if (int e = gecici_dosya_ac(klasor_, g)) {
      yazma_hatasi_ = e;
    } else {
      // Opened for writing only; the rows are read back through a second descriptor.
      okuma_ = ::open(g.yol.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      // errno is taken before unlink can overwrite it. The writing descriptor is kept even when
      // this open fails, so that the destructor closes it.
      if (okuma_ < 0) yazma_hatasi_ = errno;
      dosya_ = g.fd;
      ::unlink(g.yol.c_str());  // gone with the descriptors, whatever happens
    }
  }
  for (std::size_t yazilan = 0; yazma_hatasi_ == 0 && yazilan < xml_.size();) {
    const ssize_t n = ::write(dosya_, xml_.data() + yazilan, xml_.size() - yazilan);
    // An interrupted write has moved no bytes and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so it is recorded as a full disk; trying again could
      // loop forever.
      yazma_hatasi_ = n < 0 ? errno : ENOSPC;
      break;
    }
    yazilan += static_cast<std::size_t>(n);
    // Counts the bytes really written, also after a short write, because the splice uses this
    // number as the length of the file piece.
    dosyadaki_ += static_cast<uint64_t>(n);
  }
  xml_.clear();
}

// Checks the position, then widens the sheet's bounds. The bounds change only when the position
// passes, and they stay widened if the caller refuses the cell afterwards, as `metin` does with
// text that is too long.
lxw_error XlsxSatirlari::boyutu_denetle(uint32_t satir, uint16_t sutun) {
  if (satir >= LXW_ROW_MAX || sutun >= LXW_COL_MAX) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
  // A row once left is written out.
  if (satir < satir_) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
  ilk_satir_ = std::min(ilk_satir_, satir);
  son_satir_ = std::max(son_satir_, satir);
  ilk_sutun_ = std::min(ilk_sutun_, sutun);
  son_sutun_ = std::max(son_sutun_, sutun);
  return LXW_NO_ERROR;
}

// Finishes the current row when another one starts. Callers run boyutu_denetle first, which has
// refused rows above the current one, so this only goes forward.
void XlsxSatirlari::satira_gec(uint32_t satir) {
  if (satir == satir_) return;
  satiri_bitir();
  satir_ = satir;
}

// Gives the column's slot, reset for a new value, so a second write to a cell of the current row
// replaces the first. clear() normally keeps the string's capacity for later rows. The reference
// holds until the next call that grows the vector.
XlsxSatirlari::Hucre& XlsxSatirlari::hucre(uint16_t sutun, Tur tur, lxw_format* bicim) {
  if (hucreler_.size() <= sutun) hucreler_.resize(static_cast<std::size_t>(sutun) + 1);
  Hucre& h = hucreler_[sutun];
  h.tur = tur;
  h.bicim = bicim;
  h.koru = false;
  h.deger.clear();
  veri_var_ = true;
  return h;
}

lxw_error XlsxSatirlari::metin(uint32_t satir, uint16_t sutun, std::string_view m, lxw_format* bicim) {
  // Empty text becomes a formatted blank, or nothing at all without a format; in the latter case
  // the position is not checked either.
  if (m.empty()) return bicim ? bos(satir, sutun, bicim) : LXW_NO_ERROR;
  if (lxw_error e = boyutu_denetle(satir, sutun)) return e;
  // Tested before satira_gec, so a refused text leaves the current row open and its cells
  // untouched.
  if (utf8_karakter_sayisi(m) > kEnUzunMetin) return LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED;
  satira_gec(satir);
  Hucre& h = hucre(sutun, Tur::Metin, bicim);
  metni_ekle(h.deger, m);
  // Tested on the raw text; without the preserve mark, readers may drop white space at the edges.
  h.koru = kenar_boslugu(m.front()) || kenar_boslugu(m.back());
  return LXW_NO_ERROR;
}

lxw_error XlsxSatirlari::sayi(uint32_t satir, uint16_t sutun, double v, lxw_format* bicim) {
  if (lxw_error e = boyutu_denetle(satir, sutun)) return e;
  satira_gec(satir);
  ondalik_ekle(hucre(sutun, Tur::Sayi, bicim).deger, v);
  return LXW_NO_ERROR;
}

lxw_error XlsxSatirlari::bos(uint32_t satir, uint16_t sutun, lxw_format* bicim) {
  // A blank cell without a format is nothing at all.
  if (!bicim) return LXW_NO_ERROR;
  if (lxw_error e = boyutu_denetle(satir, sutun)) return e;
  satira_gec(satir);
  hucre(sutun, Tur::Bos, bicim);
  return LXW_NO_ERROR;
}

lxw_error XlsxSatirlari::yukseklik(uint32_t satir, double punto) {
  // A height has no column of its own, so the first used column is passed, which leaves the column
  // bounds as they are. Before any cell exists that value is LXW_COL_MAX and would be refused, so
  // column 0 is passed and counts as used.
  if (lxw_error e = boyutu_denetle(satir, ilk_sutun_ != LXW_COL_MAX ? ilk_sutun_ : 0)) return e;
  satira_gec(satir);
  gizli_ = punto == 0;  // a row of no height is a hidden one
  // A hidden row keeps the default height, so satiri_bitir writes the hidden mark for it without a
  // height.
  yukseklik_ = gizli_ ? LXW_DEF_ROW_HEIGHT : punto;
  satir_degisti_ = true;
  return LXW_NO_ERROR;
}

lxw_error XlsxSatirlari::birlestir(uint32_t ilk_satir, uint16_t ilk_sutun, uint32_t son_satir, uint16_t son_sutun,
                                   std::string_view m, lxw_format* bicim) {
  // A merge needs at least two cells.
  if (ilk_satir == son_satir && ilk_sutun == son_sutun) return LXW_ERROR_PARAMETER_VALIDATION;
  // The corners may come in either order; from here on the first is top left and the last bottom
  // right.
  if (ilk_satir > son_satir) std::swap(ilk_satir, son_satir);
  if (ilk_sutun > son_sutun) std::swap(ilk_sutun, son_sutun);
  // The last corner is the one checked for the range; the results of the cell calls below are
  // dropped.
  if (lxw_error e = boyutu_denetle(son_satir, son_sutun)) return e;
  birlesikler_.push_back(aralik_adi(ilk_satir, ilk_sutun, son_satir, son_sutun));
  // The library pads the range with blanks in the format and answers for
  // the range alone.
  metin(ilk_satir, ilk_sutun, m, bicim);
  // Goes row by row, since a row once left cannot be reopened. With a format, a merge of A1:B3
  // leaves row 3 as the current one, so other cells of rows 1 and 2 have to be written before it.
  for (uint32_t r = ilk_satir; r <= son_satir; ++r)
    for (uint32_t c = ilk_sutun; c <= son_sutun; ++c)
      if (r != ilk_satir || c != ilk_sutun) bos(r, static_cast<uint16_t>(c), bicim);
  return LXW_NO_ERROR;
}

// Turns the current row into markup and clears its state. A row without cells or a height change
// leaves no trace, and a second call in a row does nothing, because the flags are already cleared.
void XlsxSatirlari::satiri_bitir() {
  if (!satir_degisti_ && !veri_var_) return;
  std::string& x = xml_;
  x += "<row r=\"";
  sayi_ekle(x, static_cast<uint64_t>(satir_) + 1);
  x.push_back('"');
  // The default height is left out; any other is written as custom.
  if (yukseklik_ != LXW_DEF_ROW_HEIGHT) {
    x += " ht=\"";
    ondalik_ekle(x, yukseklik_);
    x += "\" customHeight=\"1\"";
  }
  if (gizli_) x += " hidden=\"1\"";
  // A row with just a height or the hidden mark has no cells and is closed at once.
  if (!veri_var_) {
    x += "/>";
  } else {
    x.push_back('>');
    for (std::size_t c = 0; c < hucreler_.size(); ++c) {
      Hucre& h = hucreler_[c];
      // Slots left over from wider rows, and columns skipped in this one, are marked Yok.
      if (h.tur == Tur::Yok) continue;
      x += "<c r=\"";
      hucre_adi_ekle(x, satir_, static_cast<uint16_t>(c));
      x.push_back('"');
      // The library numbers its formats as their first cells are written out.
      if (const int32_t s = h.bicim ? lxw_format_get_xf_index(h.bicim) : 0) {
        // Index 0 is the default format and is not written, the same as for a cell without a
        // format.
        x += " s=\"";
        sayi_ekle(x, static_cast<uint64_t>(s));
        x.push_back('"');
      }
      switch (h.tur) {
        case Tur::Sayi:
          x += "><v>";
          x += h.deger;
          x += "</v></c>";
          break;
        case Tur::Metin:
          // The text sits in the cell itself, so no shared string table has to be kept.
          x += h.koru ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
          x += h.deger;
          x += "</t></is></c>";
          break;
        // Blank cells land here: position and format, no value.
        default:
          x += "/>";
          break;
      }
      // Marks the slot as unused for the next row while its string stays for reuse.
      h.tur = Tur::Yok;
    }
    x += "</row>";
  }
  yukseklik_ = LXW_DEF_ROW_HEIGHT;
  satir_degisti_ = veri_var_ = gizli_ = false;
  // Looked at between rows, so the buffer can pass 256 KiB by up to one row's markup before it is
  // flushed.
  if (xml_.size() >= (std::size_t{1} << 18)) dosyaya_aktar();
}

// Gives an empty string when nothing was merged, so the caller can join it in without a test. The
// ranges stand in the order of the calls.
std::string XlsxSatirlari::birlesik_ogesi() const {
  if (birlesikler_.empty()) return {};
  std::string r = "<mergeCells count=\"";
  sayi_ekle(r, birlesikler_.size());
  r += "\">";
  for (const std::string& a : birlesikler_) r += "<mergeCell ref=\"" + a + "\"/>";
  r += "</mergeCells>";
  return r;
}

// ---- putting the rows into the package ----

namespace {

// A sheet's markup in pieces (the library's head, the rows in the file and
// in memory, the library's tail), read by libzip without joining them.
struct Parcalar {
  std::string bas;
  // Not owned: the sheet's rows must outlive the zip source that reads them.
  const XlsxSatirlari* sayfa = nullptr;
  std::string son;
  // The read position: the piece number from 0 to 3, with 4 meaning the end, and the offset within
  // that piece.
  int parca = 0;
  uint64_t konum = 0;
  // errno of a failed read, kept until libzip asks for it with ZIP_SOURCE_ERROR.
  int hata = 0;

  uint64_t parca_boyu(int i) const {
    return i == 0 ? bas.size() : i == 1 ? sayfa->dosyadaki() : i == 2 ? sayfa->kalan().size() : son.size();
  }
  // This total is reported to libzip before reading, so no piece may change its size afterwards.
  uint64_t boyut() const { return parca_boyu(0) + parca_boyu(1) + parca_boyu(2) + parca_boyu(3); }
  // Up to `n` bytes of piece `parca` from `konum`; -1 on a read error.
  int64_t oku(char* hedef, uint64_t n) {
    if (parca == 1) {
      ssize_t r;
      // pread takes its offset from `konum` and leaves the descriptor's own position alone, so
      // reading can start over from any point.
      do r = ::pread(sayfa->dosya(), hedef, n, static_cast<off_t>(konum));
      while (r < 0 && errno == EINTR);
      // End of file here means the file is shorter than the bytes counted while writing, which is
      // an error and not a normal end. A short read is fine, as the caller asks again for the
      // rest.
      if (r <= 0) hata = r < 0 ? errno : EIO;
      return r <= 0 ? -1 : r;
    }
    const std::string_view m = parca == 0 ? std::string_view(bas) : parca == 2 ? std::string_view(sayfa->kalan())
                                                                               : std::string_view(son);
    // Has no bounds test of its own; the caller limits `n` to what is left of the piece.
    std::memcpy(hedef, m.data() + konum, n);
    return static_cast<int64_t>(n);
  }
};

// The callback through which libzip pulls a sheet's markup, with `kullanici` pointing to its
// Parcalar.
zip_int64_t parcalari_oku(void* kullanici, void* veri, zip_uint64_t uzunluk, zip_source_cmd_t komut) {
  auto* p = static_cast<Parcalar*>(kullanici);
  switch (komut) {
    case ZIP_SOURCE_OPEN:
      // Starting from zero at each open lets the source be read more than once.
      p->parca = p->konum = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      auto* hedef = static_cast<char*>(veri);
      zip_uint64_t yazilan = 0;
      // Fills the buffer across piece borders. With pieces of 900, 0, 5000 and 300 bytes, a
      // request for 4096 takes 900 and 3196; the next gets 1804 and 300, so 2104; the one after
      // returns 0, the end.
      while (yazilan < uzunluk && p->parca < 4) {
        const uint64_t n = std::min<uint64_t>(p->parca_boyu(p->parca) - p->konum, uzunluk - yazilan);
        if (n > 0) {
          const int64_t r = p->oku(hedef + yazilan, n);
          if (r < 0) return -1;
          yazilan += static_cast<zip_uint64_t>(r);
          p->konum += static_cast<uint64_t>(r);
        }
        // Also steps over empty pieces, such as the file piece of a sheet that was never flushed.
        if (p->konum == p->parca_boyu(p->parca)) {
          ++p->parca;
          p->konum = 0;
        }
      }
      return static_cast<zip_int64_t>(yazilan);
    }
    // Nothing to release: the Parcalar belongs to satirlari_yerlestir.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(veri);
      zip_stat_init(st);
      st->size = p->boyut();
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
      auto* e = static_cast<int*>(veri);
      // libzip expects two ints, its own error code and then the system's errno.
      e[0] = p->hata ? ZIP_ER_READ : 0;
      e[1] = p->hata;
      return 2 * sizeof(int);
    }
    case ZIP_SOURCE_SUPPORTS:
      // Seeking is not among the commands, so the source is read from front to back. The -1 ends
      // the argument list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      return -1;
  }
}

// Reads one entry whole into `icerik`, replacing what it held. Returns nothing on success and the
// reason on failure.
std::optional<std::string> parcayi_oku(zip_t* z, zip_uint64_t no, std::string& icerik) {
  zip_stat_t st;
  // The reason is copied into a string, because libzip's text belongs to the archive, which the
  // caller then discards.
  if (zip_stat_index(z, no, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::string(zip_strerror(z));
  zip_file_t* f = zip_fopen_index(z, no, 0);
  if (!f) return std::string(zip_strerror(z));
  icerik.resize(st.size);
  const zip_int64_t n = zip_fread(f, icerik.data(), st.size);
  zip_fclose(f);
  if (n != static_cast<zip_int64_t>(st.size)) return std::string("kısa okuma");
  return std::nullopt;
}

// "C6000" or "A1:C6000" as the library writes a sheet's bounds.
bool hucre_adini_oku(std::string_view a, uint32_t& satir, uint16_t& sutun) {
  std::size_t i = 0;
  uint32_t s = 0, r = 0;
  for (; i < a.size() && a[i] >= 'A' && a[i] <= 'Z'; ++i) s = s * 26 + static_cast<uint32_t>(a[i] - 'A' + 1);
  const std::size_t harf = i;
  for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i) r = r * 10 + static_cast<uint32_t>(a[i] - '0');
  if (harf == 0 || harf == i || i != a.size() || s == 0 || s > LXW_COL_MAX || r == 0 || r > LXW_ROW_MAX)
    return false;
  satir = r - 1;
  sutun = static_cast<uint16_t>(s - 1);
  return true;
}

bool araligi_oku(std::string_view a, XlsxSatirlari::Boyutlar& b) {
  const std::size_t iki = a.find(':');
  if (!hucre_adini_oku(a.substr(0, iki), b.ilk_satir, b.ilk_sutun)) return false;
  // A single cell is both the first and the last corner.
  if (iki == std::string_view::npos) {
    b.son_satir = b.ilk_satir;
    b.son_sutun = b.ilk_sutun;
    return true;
  }
  return hucre_adini_oku(a.substr(iki + 1), b.son_satir, b.son_sutun);
}

// Splits the library's markup of a sheet without cells around its rows.
// The bounds it wrote (a filter's range counts there) widen to take in the
// rows', as the library's own would have.
bool sayfayi_bol(const std::string& xml, const XlsxSatirlari& s, Parcalar& p) {
  static constexpr std::string_view kBoyut = "<dimension ref=\"";
  static constexpr std::string_view kBos = "<sheetData/>";
  static constexpr std::string_view kAcik = "<sheetData></sheetData>";
  static constexpr std::string_view kSuzgec = "<autoFilter ";
  const std::size_t b = xml.find(kBoyut);
  if (b == std::string::npos) return false;
  const std::size_t b_son = xml.find("\"/>", b + kBoyut.size());
  // The library writes one of two forms for a sheet without cells. The open form is taken to mean
  // that it has row bounds of its own, the short one that it has none.
  std::size_t v = xml.find(kAcik);
  const bool kutuphanede_var = v != std::string::npos;
  if (!kutuphanede_var) v = xml.find(kBos);
  // The bounds must stand before the rows, as the head is cut in that order below.
  if (b_son == std::string::npos || v == std::string::npos || v < b_son) return false;
  const std::size_t v_son = v + (kutuphanede_var ? kAcik.size() : kBos.size());

  XlsxSatirlari::Boyutlar d = s.boyutlar();
  XlsxSatirlari::Boyutlar k{};
  const std::string_view ref = std::string_view(xml).substr(b + kBoyut.size(), b_son - b - kBoyut.size());
  if (!araligi_oku(ref, k)) return false;
  // With the short form the row numbers in the reference are not real bounds and are left out,
  // while its columns still count unless it is the plain A1 of an empty sheet. Rows at B3:D10 with
  // a library reference of A1:F1 in the short form give A3:F10.
  if (kutuphanede_var) {
    d.ilk_satir = std::min(d.ilk_satir, k.ilk_satir);
    d.son_satir = std::max(d.son_satir, k.son_satir);
  }
  if (kutuphanede_var || ref != "A1") {
    d.ilk_sutun = std::min(d.ilk_sutun, k.ilk_sutun);
    d.son_sutun = std::max(d.son_sutun, k.son_sutun);
  }
  p.bas = xml.substr(0, b + kBoyut.size()) + aralik_adi(d.ilk_satir, d.ilk_sutun, d.son_satir, d.son_sutun) +
          xml.substr(b_son, v - b_son) + "<sheetData>";
  // The merged ranges follow the sheet's filter, if it has one.
  std::size_t sonra = v_son;
  if (xml.compare(sonra, kSuzgec.size(), kSuzgec) == 0) {
    const std::size_t kapanis = xml.find("/>", sonra);
    if (kapanis == std::string::npos) return false;
    sonra = kapanis + 2;
  }
  // The tail closes the rows, then keeps the filter, adds the merged ranges and goes on with the
  // rest of the library's markup.
  p.son = "</sheetData>" + xml.substr(v_son, sonra - v_son) + s.birlesik_ogesi() + xml.substr(sonra);
  p.sayfa = &s;
  return true;
}

}  // namespace

std::optional<std::string> satirlari_yerlestir(const std::string& yol,
                                               const std::vector<std::unique_ptr<XlsxSatirlari>>& sayfalar) {
  // With no cells or heights anywhere, the package stays as the library saved it and is not even
  // opened.
  if (std::all_of(sayfalar.begin(), sayfalar.end(), [](const auto& s) { return s->bos_mu(); })) return std::nullopt;
  int kod = 0;
  zip_t* z = zip_open(yol.c_str(), 0, &kod);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, kod);
    std::string neden = zip_error_strerror(&e);
    zip_error_fini(&e);
    return "kitap yeniden açılamadı: " + neden;
  }
  // Gives up without changing the package. The reason is taken by value, so text owned by the
  // archive is copied before zip_discard frees it.
  auto vazgec = [z](std::string neden) -> std::optional<std::string> {
    zip_discard(z);
    return neden;
  };
  // Kept until the package is written: libzip reads the pieces as it closes.
  std::vector<std::unique_ptr<Parcalar>> parcalar;
  std::string xml;
  for (const auto& s : sayfalar) {
    if (s->bos_mu()) continue;
    const std::string ad = "xl/worksheets/sheet" + std::to_string(s->sayfa_no()) + ".xml";
    const zip_int64_t no = zip_name_locate(z, ad.c_str(), ZIP_FL_ENC_RAW);
    if (no < 0) return vazgec(ad + " bulunamadı");
    if (auto hata = parcayi_oku(z, static_cast<zip_uint64_t>(no), xml)) return vazgec(ad + ": " + *hata);
    // On the heap, because libzip keeps the raw pointer: moving the owner into the vector, or the
    // vector growing, does not change the address.
    auto p = std::make_unique<Parcalar>();
    if (!sayfayi_bol(xml, *s, *p)) return vazgec(ad + " beklenen biçimde değil");
    zip_source_t* kaynak = zip_source_function(z, parcalari_oku, p.get());
    if (!kaynak) return vazgec(zip_strerror(z));
    // Added anew rather than replaced: libzip keeps a replaced entry's
    // method and then compresses it at the best level, the slowest.
    if (zip_delete(z, static_cast<zip_uint64_t>(no)) != 0) {
      // Until zip_file_add succeeds the source is still ours to free; afterwards the archive owns
      // it.
      zip_source_free(kaynak);
      return vazgec(zip_strerror(z));
    }
    // The old entry was deleted just before, so the same name can be added again.
    const zip_int64_t yeni = zip_file_add(z, ad.c_str(), kaynak, ZIP_FL_ENC_UTF_8);
    if (yeni < 0) {
      zip_source_free(kaynak);
      return vazgec(zip_strerror(z));
    }
    if (zip_set_file_compression(z, static_cast<zip_uint64_t>(yeni), ZIP_CM_DEFLATE, 1) != 0)
      return vazgec(zip_strerror(z));
    parcalar.push_back(std::move(p));
  }
  // Here the pieces are really read, compressed and written, so a read error from the temporary
  // file shows up at this point. A failed close leaves the archive open, and it still has to be
  // discarded.
  if (zip_close(z) != 0) return vazgec(zip_strerror(z));
  return std::nullopt;
}

}  // namespace motor
