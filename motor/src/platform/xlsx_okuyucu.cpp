/*
 * Reads .xlsx workbooks into the same cell and sheet types the .xls reader uses. Kitap::ac opens
 * the archive and collects what any sheet needs: the sheet list, the shared strings, the formats
 * that show dates, and the date system. A sheet is then streamed through SayfaIsleyicisi, which
 * holds one row at a time and hands it to a callback. xlsx_oku gathers those rows into a whole
 * workbook, while xlsx_satirlari_oku passes the rows of one sheet on to its caller. One cell count
 * runs across the sheets walked from a Kitap and is held against the caller's limit.
 */
#include "platform/xlsx_okuyucu.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/dosya_oku.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xlsx_paketi.hpp"
#include "platform/xml_akis.hpp"

namespace motor {

namespace {

using xlsx_paketi::Arsiv;
using xlsx_paketi::bozuk;
using xlsx_paketi::cocuk;
using xlsx_paketi::cok_dize_metni;
using xlsx_paketi::cok_hucre_metni;
using xlsx_paketi::Iliski;
using xlsx_paketi::iliskiler;
using xlsx_paketi::tur_sonu;
using xlsx_paketi::xml_yukle;
using xlsx_paketi::xml_yuru;
using xlsx_paketi::yerel_ad;

// Both limits are counts, so valid 0-based indices lie below them, while the 1-based numbers in a
// file may equal them.
constexpr uint32_t kEnCokSatir = 1u << 20;  // 1,048,576 rows
constexpr uint32_t kEnCokSutun = 1u << 14;  // 16,384 columns (XFD)

// The value of a hex digit, or -1 for any other character.
int onaltilik(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Excel writes characters XML cannot hold as "_xHHHH_" (a carriage return is
// "_x000D_") and a literal "_x" as "_x005F_x".
void metin_ekle(std::string& hedef, std::string_view s) {
  // Most texts hold no escape and are copied whole.
  if (s.find("_x") == std::string_view::npos) {
    hedef.append(s);
    return;
  }
  for (size_t i = 0; i < s.size();) {
    // Each escape is decoded once and the result is not scanned again. In "_x005F_x000D_" the
    // first seven characters give "_", and the walk resumes at "x000D_", which is no longer an
    // escape and is copied as it stands.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      int d = 0;
      bool iyi = true;
      for (size_t j = 2; j < 6; ++j) {
        const int h = onaltilik(s[i + j]);
        if (h < 0) iyi = false;
        // With a digit of -1 this value is meaningless, but `iyi` is then false and it is not
        // used.
        d = d * 16 + h;
      }
      if (iyi) {
        // A surrogate pair spelled as two escapes.
        if (d >= 0xD800 && d <= 0xDBFF && i + 13 < s.size() && s[i + 7] == '_' && s[i + 8] == 'x' && s[i + 13] == '_') {
          int e = 0;
          bool iyi2 = true;
          for (size_t j = 9; j < 13; ++j) {
            const int h = onaltilik(s[i + j]);
            if (h < 0) iyi2 = false;
            e = e * 16 + h;
          }
          if (iyi2 && e >= 0xDC00 && e <= 0xDFFF) {
            // For "_xD83D__xDE00_" d is 0xD83D and e is 0xDE00: 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. Both escapes, 14 characters, are consumed together.
            const uint32_t c = 0x10000 + ((d - 0xD800) << 10) + (e - 0xDC00);
            utf8_ekle(hedef, c);
            i += 14;
            continue;
          }
        }
        utf8_ekle(hedef, static_cast<char32_t>(d));  // a lone half of a pair: U+FFFD
        i += 7;
        continue;
      }
    }
    hedef += s[i++];
  }
}

// The text of an element as the tree reader gave it: its first text node.
// Text before a child element is a node of its own, and white space alone
// is one only when it is the element's whole content.
class IlkMetin {
 public:
  void sifirla() {
    metin_.clear();
    bitti_ = cocuk_var_ = false;
  }
  // Appends, because one text may arrive in several pieces.
  void metin(std::string_view p) {
    if (!bitti_) metin_.append(p);
  }
  // A child ends the text node gathered so far. If that was only white space it is dropped and a
  // later text may still count; otherwise the result is fixed. "ab<x/>cd" gives "ab", while "
  // <x/>cd" gives "cd".
  void cocuk() {
    cocuk_var_ = true;
    if (bitti_ || metin_.empty()) return;
    if (bosluk_mu()) metin_.clear();
    else bitti_ = true;
  }
  // White space after a child is dropped here as well, since no further call may come to do it.
  // The view points into `metin_` and lasts until the next change.
  std::string_view sonuc() const { return !bitti_ && cocuk_var_ && bosluk_mu() ? std::string_view() : metin_; }

 private:
  bool bosluk_mu() const {
    return metin_.find_first_not_of(" \t\r\n") == std::string::npos;
  }
  std::string metin_;
  bool bitti_ = false, cocuk_var_ = false;
};

// The text of a string item (<si>, or a cell's <is>): its <t>, or its rich
// runs' first <t> joined; phonetic guides (<rPh>) are not part of the text.
// Fed the elements below the item, `derinlik` 1 for its children.
class DizeToplayici {
 public:
  void basla() {
    metin_.clear();
    tde_ = false;
    ilk_t_gecti_ = false;
  }
  // Depth 1 holds either a plain <t> or a run <r>, whose <t> sits at depth 2. Under any other
  // child, such as <rPh>, `run_` is false, so the <t> inside it is passed over.
  void baslangic(size_t derinlik, std::string_view ad) {
    if (tde_) t_.cocuk();
    if (derinlik == 1) {
      run_ = ad == "r";
      ilk_t_gecti_ = false;
      if (ad == "t") t_ac(derinlik);
    } else if (derinlik == 2 && run_ && ad == "t" && !ilk_t_gecti_) {
      ilk_t_gecti_ = true;
      t_ac(derinlik);
    }
  }
  void metin(size_t derinlik, std::string_view p) {
    // Only text directly inside the open <t> counts, not text of elements nested in it.
    if (tde_ && derinlik == t_derinligi_) t_.metin(p);
  }
  void diger(size_t derinlik) {
    if (tde_ && derinlik == t_derinligi_) t_.cocuk();
  }
  // `derinlik`: that of the element that ends.
  void bitis(size_t derinlik) {
    if (tde_ && derinlik == t_derinligi_) {
      // Escapes are decoded when the <t> ends, when its pieces are joined; decoding piece by piece
      // would miss an escape split between two of them.
      metin_ekle(metin_, t_.sonuc());
      tde_ = false;
    }
    if (derinlik == 1) run_ = false;
  }
  // Returned by reference so that a caller can move the text out; basla() clears it before the
  // next item.
  std::string& metin() { return metin_; }

 private:
  void t_ac(size_t derinlik) {
    tde_ = true;
    t_derinligi_ = derinlik;
    t_.sifirla();
  }
  std::string metin_;
  IlkMetin t_;
  bool tde_ = false, run_ = false, ilk_t_gecti_ = false;
  size_t t_derinligi_ = 0;
};

// The shared strings, kept once: their texts end to end and where each ends.
struct Dizeler {
  std::string metin;
  std::vector<size_t> sonlar;
  size_t size() const { return sonlar.size(); }
  // `i` must be below size(). For "ab", "" and "cde" `metin` is "abcde" and `sonlar` is 2, 2, 5,
  // so item 1 is empty and item 2 runs from 2 to 5. The view is valid while `metin` is unchanged.
  std::string_view operator[](size_t i) const {
    const size_t bas = i == 0 ? 0 : sonlar[i - 1];
    return std::string_view(metin).substr(bas, sonlar[i] - bas);
  }
};

// Streams the shared strings part instead of building a tree. Cells refer to strings by position,
// so each <si> adds an entry, even an empty one.
Sonuc<Dizeler> paylasilan_dizeler(const Arsiv& a, const std::string& ad, size_t en_fazla) {
  struct Isleyici {
    explicit Isleyici(size_t n) : en_fazla(n) {}
    Dizeler d;
    size_t en_fazla;
    size_t derinlik = 0;  // open elements; the root is 1
    bool si = false;
    DizeToplayici t;
    std::optional<Hata> hata;
    void baslangic(std::string_view yerel, std::string_view) {
      ++derinlik;
      if (derinlik == 2) {
        si = yerel == "si";
        if (si) {
          // Checked before the item is read, so exactly `en_fazla` strings are accepted and one
          // more stops the walk.
          if (d.size() >= en_fazla) hata = motor::hata(cok_dize_metni(en_fazla));
          t.basla();
        }
      } else if (si) {
        // The collector counts from the item: a child of <si> is at depth 3 here and 1 there.
        t.baslangic(derinlik - 2, yerel);
      }
    }
    void metin(std::string_view p) {
      if (si && derinlik > 2) t.metin(derinlik - 2, p);
    }
    void diger() {
      if (si && derinlik > 2) t.diger(derinlik - 2);
    }
    void bitis() {
      // The depth is still that of the closing element; it goes down only at the end of this
      // method.
      if (si && derinlik > 2) t.bitis(derinlik - 2);
      if (si && derinlik == 2) {
        d.metin += t.metin();
        d.sonlar.push_back(d.metin.size());
        si = false;
      }
      --derinlik;
    }
    bool dur() const { return hata.has_value(); }
  } o(en_fazla);
  if (Durum d = xml_yuru(a, ad, o); !d) return d.hata_al();
  // The handler's own error is kept apart from the walk's result and has to be asked for
  // separately.
  if (o.hata) return *o.hata;
  o.d.metin.shrink_to_fit();
  return std::move(o.d);
}

// Reads a number that must fill the whole text apart from white space around it: " 1.5 " is
// accepted, "1.5x" and an empty text are not.
bool sayi_oku(std::string_view s, double& d) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  // from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Which cell formats (by index) show a date or time.
Sonuc<std::vector<bool>> tarih_bicimleri(const Arsiv& a, const std::string& ad) {
  auto veri = a.oku(ad);
  if (!veri) return veri.hata_al();
  pugi::xml_document b;
  if (auto d = xml_yukle(b, *veri, ad); !d) return d.hata_al();
  // The workbook's own number formats, as pairs of id and format text.
  std::vector<std::pair<uint32_t, std::string>> ozel;
  for (pugi::xml_node n = cocuk(cocuk(b.document_element(), "numFmts"), "numFmt"); n; n = n.next_sibling())
    if (yerel_ad(n.name()) == "numFmt") ozel.emplace_back(n.attribute("numFmtId").as_uint(), n.attribute("formatCode").value());
  std::vector<bool> v;
  // Cells name their format by position in this list, so every <xf> must add exactly one entry,
  // whether it is a date or not.
  for (pugi::xml_node x = cocuk(cocuk(b.document_element(), "cellXfs"), "xf"); x; x = x.next_sibling()) {
    if (yerel_ad(x.name()) != "xf") continue;
    const uint32_t id = x.attribute("numFmtId").as_uint();
    std::string_view metin;
    // If an id is defined twice, the later definition wins. For an id without a definition the
    // text stays empty and the index alone has to decide.
    for (const auto& [i, m] : ozel)
      if (i == id) metin = m;
    v.push_back(id <= 0xFFFF && tarih_bicimi_mi(static_cast<uint16_t>(id), metin));
  }
  return v;
}

// An attribute as pugixml's as_uint reads it: white space, a sign, decimal
// or "0x" hexadecimal digits up to the first other character; a negative
// number is 0 and one too large the largest.
uint32_t isaretsiz_oku(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  bool eksi = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) eksi = s[i++] == '-';
  // 64 bits wide and cut back to the 32-bit maximum after each digit, so the next multiplication
  // cannot overflow however long the digits run. `tasti` remembers the cut. "12abc" gives 12,
  // "0x1F" gives 31 and "-3" gives 0.
  uint64_t v = 0;
  bool tasti = false;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    for (i += 2; i < s.size(); ++i) {
      const int h = onaltilik(s[i]);
      if (h < 0) break;
      v = v * 16 + static_cast<uint64_t>(h);
      if (v > UINT32_MAX) tasti = true, v = UINT32_MAX;
    }
  } else {
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      v = v * 10 + static_cast<uint64_t>(s[i] - '0');
      if (v > UINT32_MAX) tasti = true, v = UINT32_MAX;
    }
  }
  if (eksi) return 0;
  return tasti ? UINT32_MAX : static_cast<uint32_t>(v);
}

// What a sheet's cells need from the workbook. The members are references, so the strings and
// formats must outlive the walk.
struct KitapBilgisi {
  const Dizeler& dizeler;
  const std::vector<bool>& tarih_xf;
  bool tarih_1904;
};

// A sheet's walk (an xml_akis handler): each row element's cells, in file
// order, go to `al` as the row ends; the cells of one row only are held.
struct SayfaIsleyicisi {
  SayfaIsleyicisi(const KitapBilgisi& k, const XlsxSinirlari& s, size_t& t, const XlsxSatirAlici& a)
      : kb(k), sinir(s), toplam_hucre(t), al(a) {}
  const KitapBilgisi& kb;
  const XlsxSinirlari& sinir;
  // Belongs to the caller and runs on from sheet to sheet.
  size_t& toplam_hucre;
  const XlsxSatirAlici& al;
  // Elements open: 1 the root, 2 sheetData, 3 a row, 4 a cell, 5 its <v> or <is>.
  size_t derinlik = 0;
  // `veri_gecti` stays set after the first sheetData, so a second one is ignored; the others are
  // true only while the element is open.
  bool veri_gecti = false, veride = false, satirda = false, hucrede = false;
  // The `_gecti` flags let only the first <v> and the first <is> of a cell count; the `_var` flags
  // tell hucre_bitti which of them was there.
  bool v_de = false, v_gecti = false, is_de = false, is_gecti = false, v_var = false, is_var = false;
  std::optional<Hata> hata;
  // Set when `al` asks to stop; unlike `hata` this ends the walk as a success.
  bool durdu = false;
  // Both start at -1, so a first row or cell without a reference lands on 0.
  int64_t satir = -1, sutun = -1;
  std::vector<XlsOkunanHucre> hucreler;
  XlsOkunanHucre h;
  std::string t, s_niteligi;
  // `r_var` and `r_niteligi` serve rows and cells alike. This works because dur() uses the row's
  // reference before the first cell of the row begins.
  bool r_var = false, t_var = false, s_var = false;
  std::string r_niteligi;
  IlkMetin v;
  DizeToplayici is;

  void baslangic(std::string_view yerel, std::string_view) {
    ++derinlik;
    // Elements below depth 5 matter only as parts of <v> or <is>; a child inside <v> ends its
    // first text node.
    if (hucrede && derinlik > 5) {
      if (v_de) v.cocuk();
      if (is_de) is.baslangic(derinlik - 5, yerel);
      return;
    }
    if (hucrede && derinlik == 5) {
      if (v_de) v.cocuk();
      if (yerel == "v" && !v_gecti) {
        v_gecti = v_de = v_var = true;
        v.sifirla();
      } else if (yerel == "is" && !is_gecti) {
        is_gecti = is_de = is_var = true;
        is.basla();
      }
      return;
    }
    // Each level is accepted only inside the right parent, so an element called "row" or "c"
    // elsewhere in the sheet is not taken for data.
    if (derinlik == 2 && !veri_gecti && yerel == "sheetData") {
      veri_gecti = veride = true;
    } else if (derinlik == 3 && veride && yerel == "row") {
      satirda = true;
      r_var = false;
      hucreler.clear();
    } else if (derinlik == 4 && satirda && yerel == "c") {
      hucrede = true;
      r_var = t_var = s_var = false;
      v_gecti = is_gecti = v_var = is_var = false;
      t.clear();
    }
    // The work on a row or cell start waits until its attributes have come in; dur() then does it
    // once.
    satir_basi_bekliyor = derinlik == 3 && satirda;
    hucre_basi_bekliyor = derinlik == 4 && hucrede;
  }
  bool satir_basi_bekliyor = false, hucre_basi_bekliyor = false;

  void nitelik(std::string_view ad, std::string_view deger) {
    // Values are copied because they are used after this call. If an attribute is repeated, the
    // first one counts.
    if (satir_basi_bekliyor && derinlik == 3) {
      if (ad == "r" && !r_var) {
        r_var = true;
        r_niteligi.assign(deger);
      }
    } else if (hucre_basi_bekliyor && derinlik == 4) {
      if (ad == "r" && !r_var) {
        r_var = true;
        r_niteligi.assign(deger);
      } else if (ad == "t" && !t_var) {
        t_var = true;
        t.assign(deger);
      } else if (ad == "s" && !s_var) {
        s_var = true;
        s_niteligi.assign(deger);
      }
    }
  }

  // The start tag's attributes are all in once the walk asks whether to stop.
  bool dur() {
    if (satir_basi_bekliyor) {
      satir_basi_bekliyor = false;
      satir_basi();
    } else if (hucre_basi_bekliyor) {
      hucre_basi_bekliyor = false;
      hucre_basi();
    }
    return hata.has_value() || durdu;
  }

  // Places the row: r="5" gives `satir` 4, and a row without a number follows the one before it.
  // Numbers may go backwards; xlsx_oku sorts afterwards.
  void satir_basi() {
    // Row and cell references are optional: without them the position counts on.
    if (r_var) {
      uint32_t n = 0;
      const std::string_view s(r_niteligi);
      auto p = std::from_chars(s.data(), s.data() + s.size(), n);
      if (p.ec != std::errc() || p.ptr != s.data() + s.size() || n == 0 || n > kEnCokSatir) {
        hata = bozuk("geçersiz satır numarası '" + std::string(s) + "'");
        return;
      }
      satir = static_cast<int64_t>(n) - 1;
    } else {
      ++satir;
    }
    // A numbered row has passed its check already, so this catches counting on past the last row.
    if (satir >= kEnCokSatir) {
      hata = bozuk("satır sayısı sınırı aşıldı");
      return;
    }
    // The next cell without a reference starts again at column 0.
    sutun = -1;
  }

  void hucre_basi() {
    if (r_var) {
      uint32_t rs = 0, rc = 0;
      if (!hucre_basvurusu_coz(r_niteligi, rs, rc)) {
        hata = bozuk("geçersiz hücre başvurusu '" + r_niteligi + "'");
        return;
      }
      // Only the column comes from the cell's reference; the row is the one set by the enclosing
      // row element.
      sutun = rc;
    } else {
      ++sutun;
    }
    if (sutun >= kEnCokSutun) {
      hata = bozuk("sütun sayısı sınırı aşıldı");
      return;
    }
    // Blank cells count too. Exactly `hucre_sayisi` cells are allowed, and the next one fails.
    if (++toplam_hucre > sinir.hucre_sayisi) hata = motor::hata(cok_hucre_metni(sinir.hucre_sayisi));
  }

  void metin(std::string_view p) {
    if (v_de && derinlik == 5) v.metin(p);
    else if (is_de && derinlik > 5) is.metin(derinlik - 5, p);
  }
  void diger() {
    if (v_de && derinlik == 5) v.cocuk();
    else if (is_de && derinlik > 5) is.diger(derinlik - 5);
  }

  // Tested from the innermost level outwards, with `derinlik` still that of the closing element.
  void bitis() {
    if (hucrede && derinlik > 5) {
      if (is_de) is.bitis(derinlik - 5);
    } else if (hucrede && derinlik == 5) {
      v_de = is_de = false;
    } else if (derinlik == 4 && hucrede) {
      hucrede = false;
      hucre_bitti();
    } else if (derinlik == 3 && satirda) {
      satirda = false;
      // Rows without cells are not reported. The vector goes out by reference, so the receiver may
      // move cells from it; the next row clears it.
      if (!hucreler.empty() && !al(static_cast<uint32_t>(satir), hucreler)) durdu = true;
    } else if (derinlik == 2 && veride) {
      veride = false;
    }
    --derinlik;
  }

  // Makes the finished cell from the type attribute `t` and the collected text. inlineStr comes
  // first because its text is in <is> and it needs no <v>; for the other types a missing or empty
  // value gives a blank cell.
  void hucre_bitti() {
    h = XlsOkunanHucre{};
    h.satir = static_cast<uint32_t>(satir);
    h.sutun = static_cast<uint32_t>(sutun);
    const std::string_view vm = v_var ? v.sonuc() : std::string_view();
    if (t == "inlineStr") {
      h.tur = XlsHucreTuru::Metin;
      if (is_var) h.metin = std::move(is.metin());
    } else if (!v_var || vm.empty()) {
      // Script-made workbooks leave a formula's cached value empty.
      h.tur = XlsHucreTuru::Bos;
    } else if (t == "s") {
      double d = 0;
      // The index is read as a number and must be whole and in range: with 10 strings "9" is
      // accepted, while "10" and "2.5" are rejected as damage.
      if (!sayi_oku(vm, d) || d < 0 || d >= static_cast<double>(kb.dizeler.size()) ||
          d != static_cast<double>(static_cast<size_t>(d))) {
        hata = bozuk("paylaşılan dize dizini geçersiz '" + std::string(vm) + "'");
        return;
      }
      h.tur = XlsHucreTuru::Metin;
      h.metin = kb.dizeler[static_cast<size_t>(d)];
    } else if (t == "str" || t == "d") {
      h.tur = XlsHucreTuru::Metin;
      metin_ekle(h.metin, vm);
    } else if (t == "b") {
      h.tur = XlsHucreTuru::Mantiksal;
      h.mantik = vm == "1" || vm == "true";
    } else if (t == "e") {
      h.tur = XlsHucreTuru::Hata;
      h.metin = vm;
    } else {
      if (!sayi_oku(vm, h.sayi)) {
        hata = bozuk("geçersiz sayı '" + std::string(vm) + "'");
        return;
      }
      h.tur = XlsHucreTuru::Sayi;
      // Dates come back as serials of the 1900 system whatever the file
      // counts from, as the .xls reader gives them.
      const uint32_t xf = s_var ? isaretsiz_oku(s_niteligi) : 0;
      if (xf < kb.tarih_xf.size() && kb.tarih_xf[xf]) {
        h.tur = XlsHucreTuru::Tarih;
        h.xf = static_cast<uint16_t>(std::min<uint32_t>(xf, 0xFFFF));
        // Day 0 of the 1904 system is serial 1462 in the 1900 system.
        if (kb.tarih_1904) h.sayi += 1462;
      }
    }
    hucreler.push_back(std::move(h));
  }
};

// Walks a sheet's rows as they unpack.
Durum sayfa_satirlari(const Arsiv& a, const std::string& ad, const KitapBilgisi& kb, const XlsxSinirlari& sinir,
                      size_t& toplam_hucre, const XlsxSatirAlici& al) {
  // A new handler for each sheet, so position and flags start afresh and only the cell total
  // carries over. A stop requested by `al` returns success.
  SayfaIsleyicisi o(kb, sinir, toplam_hucre, al);
  if (Durum d = xml_yuru(a, ad, o); !d) return d;
  if (o.hata) return *o.hata;
  return {};
}

// An opened workbook: its sheets' names and parts, the shared strings and
// which formats are dates, ready for any sheet to be walked.
class Kitap {
 public:
  static Sonuc<std::unique_ptr<Kitap>> ac(std::string_view dosya, const XlsxSinirlari& sinir);

  struct SayfaYeri {
    std::string ad, parca;
  };
  const std::vector<SayfaYeri>& yerler() const { return yerler_; }
  bool tarih_1904() const { return tarih_1904_; }
  // `i` must be below yerler().size(). Not const, because the walk adds to `toplam_hucre_`.
  Durum satirlar(size_t i, const XlsxSatirAlici& al) {
    const KitapBilgisi kb{dizeler_, tarih_xf_, tarih_1904_};
    return sayfa_satirlari(*arsiv_, yerler_[i].parca, kb, sinir_, toplam_hucre_, al);
  }

 private:
  explicit Kitap(const XlsxSinirlari& s) : sinir_(s) {}
  XlsxSinirlari sinir_;
  std::unique_ptr<Arsiv> arsiv_;
  std::vector<SayfaYeri> yerler_;
  Dizeler dizeler_;
  std::vector<bool> tarih_xf_;
  bool tarih_1904_ = false;
  size_t toplam_hucre_ = 0;  // over all sheets walked
};

// Reads the parts in order of need: the package relationships lead to the workbook part, and that
// part's own relationships lead to the sheets, strings and styles. Any error on the way gives up
// the whole workbook.
Sonuc<std::unique_ptr<Kitap>> Kitap::ac(std::string_view dosya, const XlsxSinirlari& sinir) {
  auto arsiv = Arsiv::ac(dosya, sinir);
  if (!arsiv) return arsiv.hata_al();
  std::unique_ptr<Kitap> kitap_p(new Kitap(sinir));
  Kitap& k = *kitap_p;
  k.arsiv_ = *std::move(arsiv);
  const Arsiv& a = *k.arsiv_;

  // The main part is named by the package relationships; older writers are
  // trusted to use the usual name when those are missing.
  std::string kitap_adi = "xl/workbook.xml";
  auto kok_iliskileri = iliskiler(a, "");
  if (!kok_iliskileri) return kok_iliskileri.hata_al();
  for (const Iliski& i : *kok_iliskileri)
    if (tur_sonu(i.tur, "/officeDocument")) {
      kitap_adi = i.hedef;
      break;
    }
  if (!a.var(kitap_adi)) return hata("Dosya bir .xlsx çalışma kitabı değil (çalışma kitabı bölümü yok)");
  auto kitap_iliskileri = iliskiler(a, kitap_adi);
  if (!kitap_iliskileri) return kitap_iliskileri.hata_al();

  auto kitap_veri = a.oku(kitap_adi);
  if (!kitap_veri) return kitap_veri.hata_al();
  pugi::xml_document kitap;
  if (auto d = xml_yukle(kitap, *kitap_veri, kitap_adi); !d) return d.hata_al();

  pugi::xml_node sayfalar = cocuk(kitap.document_element(), "sheets");
  for (pugi::xml_node s = sayfalar.first_child(); s; s = s.next_sibling()) {
    if (s.type() != pugi::node_element || yerel_ad(s.name()) != "sheet") continue;
    std::string kimlik;
    for (pugi::xml_attribute at = s.first_attribute(); at; at = at.next_attribute()) {
      const std::string_view n = at.name();
      // The relationship id is recognised by the end of its name, so any namespace prefix works;
      // "sheetId" has no colon and does not match.
      if (n.size() > 3 && n.substr(n.size() - 3) == ":id") kimlik = at.value();
    }
    std::string parca;
    for (const Iliski& i : *kitap_iliskileri)
      if (i.kimlik == kimlik) parca = i.hedef;
    // A sheet whose part cannot be found fails the whole read instead of dropping out of the list
    // unnoticed, which would also shift the indices of the sheets after it.
    if (parca.empty()) return bozuk("'" + std::string(s.attribute("name").value()) + "' sayfasının bölümü bulunamadı");
    k.yerler_.push_back({s.attribute("name").value(), parca});
  }

  // A workbook without shared strings leaves `dizeler_` empty, and a cell that refers to one is
  // then reported as damaged.
  for (const Iliski& i : *kitap_iliskileri)
    if (tur_sonu(i.tur, "/sharedStrings")) {
      auto d = paylasilan_dizeler(a, i.hedef, sinir.hucre_sayisi);
      if (!d) return d.hata_al();
      k.dizeler_ = std::move(*d);
      break;
    }

  for (const Iliski& i : *kitap_iliskileri)
    if (tur_sonu(i.tur, "/styles") && a.var(i.hedef)) {
      auto t = tarih_bicimleri(a, i.hedef);
      if (!t) return t.hata_al();
      k.tarih_xf_ = std::move(*t);
      break;
    }

  // An absent attribute reads as an empty text, which means the 1900 system.
  const std::string_view d1904 = cocuk(kitap.document_element(), "workbookPr").attribute("date1904").value();
  k.tarih_1904_ = d1904 == "1" || d1904 == "true";
  return kitap_p;
}

}  // namespace

// Reads "B7" or "$B$7" as row 6, column 1. Letters and digits must both be present and fill the
// whole text; on failure the outputs are left as they were.
bool hucre_basvurusu_coz(std::string_view r, uint32_t& satir, uint32_t& sutun) {
  size_t i = 0;
  uint64_t c = 0;
  if (i < r.size() && r[i] == '$') ++i;
  const size_t harf_bas = i;
  while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z'))) {
    // Letters form a base 26 in which A is 1; the OR with 0x20 makes them lower case. "XFD" gives
    // 24, 630, 16384, the last column allowed. Checking the limit after every letter also keeps a
    // long run from overflowing.
    c = c * 26 + static_cast<uint64_t>((r[i] | 0x20) - 'a' + 1);
    if (c > kEnCokSutun) return false;
    ++i;
  }
  if (i == harf_bas) return false;
  if (i < r.size() && r[i] == '$') ++i;
  uint64_t s = 0;
  const size_t rakam_bas = i;
  while (i < r.size() && r[i] >= '0' && r[i] <= '9') {
    s = s * 10 + static_cast<uint64_t>(r[i] - '0');
    if (s > kEnCokSatir) return false;
    ++i;
  }
  // Row 0 is refused because s - 1 would wrap.
  if (i == rakam_bas || i != r.size() || s == 0) return false;
  satir = static_cast<uint32_t>(s - 1);
  sutun = static_cast<uint32_t>(c - 1);
  return true;
}

Sonuc<XlsOkunanKitap> xlsx_oku(std::string_view dosya, size_t en_fazla_sayfa, const XlsxSinirlari& sinir) {
  auto k = Kitap::ac(dosya, sinir);
  if (!k) return k.hata_al();
  Kitap& kitap = **k;
  XlsOkunanKitap sonuc;
  sonuc.tarih_1904 = kitap.tarih_1904();
  for (size_t i = 0; i < kitap.yerler().size(); ++i) {
    XlsOkunanSayfa sayfa;
    sayfa.ad = kitap.yerler()[i].ad;
    // Sheets from `en_fazla_sayfa` on are listed by name only, with no cells and `bos` left true.
    if (i < en_fazla_sayfa) {
      auto d = kitap.satirlar(i, [&](uint32_t, std::vector<XlsOkunanHucre>& hucreler) {
        // The cells are moved out, which the walk allows because it clears the row before the next
        // one.
        for (XlsOkunanHucre& h : hucreler) sayfa.hucreler.push_back(std::move(h));
        return true;
      });
      if (!d) return d.hata_al();
      // Cells in row-then-column order, as the .xls reader gives them.
      auto once = [](const XlsOkunanHucre& x, const XlsOkunanHucre& y) {
        return x.satir != y.satir ? x.satir < y.satir : x.sutun < y.sutun;
      };
      // Files are usually in order already, so the sort is skipped where it can be. It is stable:
      // two cells with the same position keep their file order.
      if (!std::is_sorted(sayfa.hucreler.begin(), sayfa.hucreler.end(), once))
        std::stable_sort(sayfa.hucreler.begin(), sayfa.hucreler.end(), once);
      for (const XlsOkunanHucre& h : sayfa.hucreler) {
        // The first cell sets all four edges, since 0 as a starting value would pull the first row
        // and column down to 0. The order is by row, so the column edges need a look at each cell.
        if (sayfa.bos) {
          sayfa.bos = false;
          sayfa.ilk_satir = sayfa.son_satir = h.satir;
          sayfa.ilk_sutun = sayfa.son_sutun = h.sutun;
        }
        sayfa.ilk_satir = std::min(sayfa.ilk_satir, h.satir);
        sayfa.son_satir = std::max(sayfa.son_satir, h.satir);
        sayfa.ilk_sutun = std::min(sayfa.ilk_sutun, h.sutun);
        sayfa.son_sutun = std::max(sayfa.son_sutun, h.sutun);
      }
    }
    sonuc.sayfalar.push_back(std::move(sayfa));
  }
  return sonuc;
}

Sonuc<XlsOkunanKitap> xlsx_dosyasi_oku(const std::filesystem::path& yol, size_t en_fazla_sayfa,
                                       const XlsxSinirlari& sinir) {
  // A zip's own size is not bounded by its parts' limit, but a workbook this
  // big is no portal export.
  auto v = duzenli_dosya_oku(yol, sinir.parca_boyutu * 4);
  // Errors met before parsing get the path in front; those from xlsx_oku are passed on as they
  // are.
  if (!v) return hata(yol.string() + ": " + v.hata());
  return xlsx_oku(*v, en_fazla_sayfa, sinir);
}

Sonuc<bool> xlsx_satirlari_oku(std::string_view dosya, const XlsxSatirAlici& al, size_t sayfa,
                               const XlsxSinirlari& sinir) {
  auto k = Kitap::ac(dosya, sinir);
  if (!k) return k.hata_al();
  // False means only that the workbook has no such sheet. A walk that `al` stopped early still
  // returns true.
  if (sayfa >= (*k)->yerler().size()) return false;
  if (auto d = (*k)->satirlar(sayfa, al); !d) return d.hata_al();
  return true;
}

Sonuc<bool> xlsx_dosyasi_satirlari_oku(const std::filesystem::path& yol, const XlsxSatirAlici& al, size_t sayfa,
                                       const XlsxSinirlari& sinir) {
  // The same size limit as for whole workbooks. `v` holds the file's bytes until the walk has
  // ended, as only a view of them is passed on.
  auto v = duzenli_dosya_oku(yol, sinir.parca_boyutu * 4);
  if (!v) return hata(yol.string() + ": " + v.hata());
  return xlsx_satirlari_oku(*v, al, sayfa, sinir);
}

}  // namespace motor
