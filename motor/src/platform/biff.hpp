#pragma once
// BIFF8 records, the byte-level pieces that the .xls writer and reader share:
// little-endian fields, record framing with CONTINUE, the two string forms
// and the RK number form. Knows nothing of workbooks or tax lists.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor::biff {

// The largest record body; longer data goes on in CONTINUE records.
inline constexpr size_t kEnBuyukGovde = 8224;

namespace tur {
inline constexpr uint16_t FORMULA = 0x0006;
inline constexpr uint16_t EOF_ = 0x000A;
inline constexpr uint16_t CALCCOUNT = 0x000C;
inline constexpr uint16_t CALCMODE = 0x000D;
inline constexpr uint16_t PRECISION = 0x000E;
inline constexpr uint16_t REFMODE = 0x000F;
inline constexpr uint16_t DELTA = 0x0010;
inline constexpr uint16_t ITERATION = 0x0011;
inline constexpr uint16_t PROTECT = 0x0012;
inline constexpr uint16_t PASSWORD = 0x0013;
inline constexpr uint16_t HEADER = 0x0014;
inline constexpr uint16_t FOOTER = 0x0015;
inline constexpr uint16_t WINDOWPROTECT = 0x0019;
inline constexpr uint16_t VERTICALPAGEBREAKS = 0x001A;
inline constexpr uint16_t HORIZONTALPAGEBREAKS = 0x001B;
inline constexpr uint16_t DATEMODE = 0x0022;
inline constexpr uint16_t LEFTMARGIN = 0x0026;
inline constexpr uint16_t RIGHTMARGIN = 0x0027;
inline constexpr uint16_t TOPMARGIN = 0x0028;
inline constexpr uint16_t BOTTOMMARGIN = 0x0029;
inline constexpr uint16_t PRINTHEADERS = 0x002A;
inline constexpr uint16_t PRINTGRIDLINES = 0x002B;
inline constexpr uint16_t FONT = 0x0031;
inline constexpr uint16_t CONTINUE = 0x003C;
inline constexpr uint16_t WINDOW1 = 0x003D;
inline constexpr uint16_t BACKUP = 0x0040;
inline constexpr uint16_t CODEPAGE = 0x0042;
inline constexpr uint16_t WRITEACCESS = 0x005C;
inline constexpr uint16_t SAVERECALC = 0x005F;
inline constexpr uint16_t OBJPROTECT = 0x0063;
inline constexpr uint16_t COLINFO = 0x007D;
inline constexpr uint16_t GUTS = 0x0080;
inline constexpr uint16_t WSBOOL = 0x0081;
inline constexpr uint16_t GRIDSET = 0x0082;
inline constexpr uint16_t HCENTER = 0x0083;
inline constexpr uint16_t VCENTER = 0x0084;
inline constexpr uint16_t BOUNDSHEET = 0x0085;
inline constexpr uint16_t HIDEOBJ = 0x008D;
inline constexpr uint16_t FNGROUPCOUNT = 0x009C;
inline constexpr uint16_t SETUP = 0x00A1;
inline constexpr uint16_t MULRK = 0x00BD;
inline constexpr uint16_t MULBLANK = 0x00BE;
inline constexpr uint16_t MMS = 0x00C1;
inline constexpr uint16_t BOOKBOOL = 0x00DA;
inline constexpr uint16_t SCENPROTECT = 0x00DD;
inline constexpr uint16_t XF = 0x00E0;
inline constexpr uint16_t INTERFACEHDR = 0x00E1;
inline constexpr uint16_t INTERFACEEND = 0x00E2;
inline constexpr uint16_t MERGEDCELLS = 0x00E5;
inline constexpr uint16_t SST = 0x00FC;
inline constexpr uint16_t LABELSST = 0x00FD;
inline constexpr uint16_t TABID = 0x013D;
inline constexpr uint16_t USESELFS = 0x0160;
inline constexpr uint16_t DSF = 0x0161;
inline constexpr uint16_t PROT4REV = 0x01AF;
inline constexpr uint16_t REFRESHALL = 0x01B7;
inline constexpr uint16_t PROT4REVPASS = 0x01BC;
inline constexpr uint16_t DIMENSIONS = 0x0200;
inline constexpr uint16_t BLANK = 0x0201;
inline constexpr uint16_t NUMBER = 0x0203;
inline constexpr uint16_t LABEL = 0x0204;
inline constexpr uint16_t BOOLERR = 0x0205;
inline constexpr uint16_t STRING = 0x0207;
inline constexpr uint16_t ROW = 0x0208;
inline constexpr uint16_t DEFAULTROWHEIGHT = 0x0225;
inline constexpr uint16_t WINDOW2 = 0x023E;
inline constexpr uint16_t RK = 0x027E;
inline constexpr uint16_t STYLE = 0x0293;
inline constexpr uint16_t FORMAT = 0x041E;
inline constexpr uint16_t BOF = 0x0809;
}  // namespace tur

// Appends little-endian fields to a byte buffer.
class Yazici {
 public:
  explicit Yazici(std::string& hedef) : b_(hedef) {}
  void u8(uint8_t v) { b_.push_back(static_cast<char>(v)); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void f64(double v);
  void bayt(std::string_view v) { b_.append(v); }
  size_t boyut() const { return b_.size(); }

 private:
  std::string& b_;
};

// Reads little-endian fields from a byte range; a read past the end sets
// `tasti` and returns 0, so a damaged record never reads outside its body.
class Okuyucu {
 public:
  explicit Okuyucu(std::string_view kaynak) : k_(kaynak) {}
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  double f64();
  std::string_view bayt(size_t n);
  size_t kalan() const { return k_.size() - konum_; }
  size_t konum() const { return konum_; }
  bool tasti() const { return tasti_; }

 private:
  std::string_view k_;
  size_t konum_ = 0;
  bool tasti_ = false;
};

uint16_t u16_oku(const void* p);
uint32_t u32_oku(const void* p);

// Two hex digits per byte; the fixed bodies of the writer are held this way.
// A malformed text is a programming error and ends the process.
std::string onaltilik_coz(std::string_view onaltilik);

// Appends the framed record: type, length, body; a body longer than
// kEnBuyukGovde is cut into CONTINUE records.
void kayit_ekle(std::string& hedef, uint16_t tur, std::string_view govde);
std::string kayit_yaz(uint16_t tur, std::string_view govde);

// A text in the BIFF8 character encoding: one byte per character when every
// character is at most U+00FF (flag 0), else UTF-16LE units (flag 1).
struct KodluMetin {
  bool genis = false;       // the option flag: UTF-16
  uint32_t sayi = 0;        // the count field: characters, or UTF-16 units
  uint32_t karakter = 0;    // code points, for the length limits
  std::string bayt;         // the character bytes
};
// Invalid UTF-8 bytes become U+FFFD.
KodluMetin metin_kodla(std::string_view utf8);

// Short string (count u8, flag, characters): font and sheet names.
// More than 255 characters: "Metin 255 karakterden uzun".
Sonuc<std::string> kisa_unicode_metin(std::string_view utf8);
// Long string (count u16, flag, characters): formats and shared texts.
// More than 32767 characters: "Metin 32767 karakterden uzun".
Sonuc<std::string> unicode_metin(std::string_view utf8);

// RK: the 30-bit integer form, or the integer form divided by 100. None when
// the number needs all 64 bits (NUMBER record instead).
std::optional<uint32_t> rk_kodla(double v);
double rk_coz(uint32_t rk);

// ---- Reading ----

// One record of a stream: type and body (a view into the stream).
struct Kayit {
  uint16_t tur = 0;
  std::string_view govde;
  size_t konum = 0;  // offset of the record's header in the stream
};

// Walks the records of a stream. A record whose body runs past the end
// stops the walk with `bozuk` set.
class KayitGezgini {
 public:
  explicit KayitGezgini(std::string_view akis) : akis_(akis) {}
  // The next record, or none at the end of the stream (or at damage).
  std::optional<Kayit> sonraki();
  // The next record when it is a CONTINUE, consuming it; else none.
  std::optional<Kayit> devam_al();
  bool bozuk() const { return bozuk_; }
  size_t konum() const { return konum_; }
  void konuma_git(size_t k) { konum_ = k; }

 private:
  std::string_view akis_;
  size_t konum_ = 0;
  bool bozuk_ = false;
};

// Reads long strings whose bytes may go on in CONTINUE records, as SST does:
// a string cut at a record boundary repeats its option flag in the next piece.
class ParcaliMetinOkuyucu {
 public:
  // The pieces: the record body (after any fixed fields) and the bodies of
  // the CONTINUE records that follow it.
  explicit ParcaliMetinOkuyucu(std::vector<std::string_view> parcalar);
  // One BIFF8 long string (rich text runs and phonetic data skipped), as UTF-8;
  // none when the pieces end early.
  std::optional<std::string> unicode_metin_oku();
  std::optional<uint32_t> u32();
  bool bitti() const;

 private:
  bool bayt_al(size_t n, std::string& hedef);
  bool atla(size_t n);
  bool parca_ilerlet();
  std::vector<std::string_view> p_;
  size_t i_ = 0;   // current piece
  size_t k_ = 0;   // offset in it
};

// A string body at the start of `kaynak` (count of `sayi_genisligi` bytes,
// flag, characters; rich text and phonetic parts skipped) as UTF-8.
// `tuketilen` gets the bytes read. None when the body is short.
std::optional<std::string> metin_oku(std::string_view kaynak, int sayi_genisligi,
                                     size_t* tuketilen = nullptr);

// Characters of a BIFF8 string to UTF-8: Latin-1 bytes or UTF-16LE units
// (a lone surrogate becomes U+FFFD).
std::string latin1_utf8(std::string_view b);
std::string utf16le_utf8(std::string_view b);

}  // namespace motor::biff
