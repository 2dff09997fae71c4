/*
 * Writes the worksheet substream: settings first, then column widths, used range, page setup, the
 * rows with their cells, merged areas and the end mark. For each row sayfa_akisi writes a ROW
 * record and lets hucreleri_yaz add the cells, joining neighbouring numbers or blanks into one
 * record. Formula cells need a cached result, which FormulHesabi works out from the same model.
 * One calculator serves the whole sheet, so a result computed once is reused by later formulas.
 */
#include "xls_kayitlari.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/biff.hpp"

namespace motor {

namespace {
using biff::Yazici;
namespace tur = biff::tur;
}  // namespace

namespace {

// Evaluates SUM formulas for their cached results: amounts add exactly as
// decimals, other numbers through their shortest decimal text, so the total
// a reader shows without recalculating equals the one a recalculation gives.
class FormulHesabi {
 public:
  // Keeps a reference, so the workbook must outlive the calculator and stay unchanged while
  // results are remembered.
  explicit FormulHesabi(const XlsKitabi& k) : k_(k) {}

  double deger(uint32_t satir, uint32_t sutun) {
    const Toplam t = hucre(satir, sutun);
    return t.tam_mi ? t.tam.ondaliga() : t.kaba;
  }

 private:
  // A running sum kept twice: `tam` is the exact decimal, valid while `tam_mi` holds, and `kaba`
  // is the plain double sum to fall back on. The default is an exact zero.
  struct Toplam {
    Ondalik tam;
    bool tam_mi = true;
    double kaba = 0;
  };

  static std::optional<Ondalik> ondaliga_cevir(double v) {
    // Infinity and NaN have no decimal form, so the sum falls back to doubles.
    if (!std::isfinite(v)) return std::nullopt;
    char b[64];
    // Gives the shortest text that reads back to the same double, so 0.1 enters the sum as exactly
    // 0.1 and not as its long binary expansion.
    auto r = std::to_chars(b, b + sizeof b, v);
    const std::string_view s(b, static_cast<size_t>(r.ptr - b));
    auto o = Ondalik::oku(s);
    // to_chars picks the scientific form when it is shorter, as in "1e+30", which needs the second
    // reader.
    if (!o) o = Ondalik::bilimsel_oku(s);
    if (!o) return std::nullopt;
    return *o;
  }

  static void ekle(Toplam& t, const Toplam& e) {
    // Added before the early returns, so the double sum is complete whenever the exact one is
    // given up.
    t.kaba += e.kaba;
    if (!t.tam_mi || !e.tam_mi) {
      t.tam_mi = false;
      return;
    }
    // No result means the exact sum could not be formed; from then on the total stays inexact.
    auto s = t.tam.topla(e.tam);
    if (!s) {
      t.tam_mi = false;
      return;
    }
    t.tam = *s;
  }

  Toplam sayi(const XlsHucresi::Sayi& s) {
    Toplam t;
    t.kaba = s.deger;
    // An amount carries an index into tam_degerler, and its exact value is preferred to the
    // double.
    if (s.tam != XlsHucresi::kTamYok) {
      t.tam = k_.tam_degerler[s.tam];
    } else if (auto o = ondaliga_cevir(s.deger)) {
      t.tam = *o;
    } else {
      t.tam_mi = false;
    }
    return t;
  }

  // The value of a formula cell; a formula met again while it is being
  // computed is a circular reference and counts as 0, as spreadsheet programs show it.
  Toplam hucre(uint32_t satir, uint32_t sutun) {
    // Row and column share one key, so columns must stay below 256: row 7, column 9 gives 7 * 256
    // + 9 = 1801.
    const uint32_t anahtar = (satir << 8) | sutun;
    if (auto it = bellek_.find(anahtar); it != bellek_.end()) {
      if (it->second.hesaplaniyor) return {};
      return it->second.t;
    }
    // Marked before the area is evaluated, so a formula that leads back here meets the mark and
    // gets 0 instead of recursing without end.
    bellek_[anahtar].hesaplaniyor = true;
    Toplam t;
    // Maps a row number to its place in `satirlar`, negative when the row has no record. The row
    // must lie inside satir_konumu, as the index is not checked.
    const int32_t konum = k_.satir_konumu[satir];
    if (konum >= 0) {
      const XlsSatiri& s = k_.satirlar[konum];
      auto it = hucre_bul(s, static_cast<uint16_t>(sutun));
      // hucre_bul may stop at a later column, so the column is compared; a missing cell or one
      // without a formula counts as 0.
      if (it != s.hucreler.end() && it->first == sutun) {
        if (auto* f = std::get_if<XlsHucresi::Formul>(&it->second.deger)) t = alan(*f);
      }
    }
    auto& g = bellek_[anahtar];
    g.hesaplaniyor = false;
    g.t = t;
    return t;
  }

  Toplam alan(const XlsHucresi::Formul& f) {
    Toplam t;
    // Two length bytes, one token byte and eight address bytes make 11. A formula that does not
    // start with an area token counts as 0.
    if (f.bayt.size() < 11 || f.bayt[2] != 0x25) return t;
    auto u16 = [&](size_t i) { return static_cast<uint32_t>(f.bayt[i] | (f.bayt[i + 1] << 8)); };
    // Rows come first, then columns, whose high bits hold reference flags and are masked off.
    // SUM(J5:J7) reads as rows 4 to 6 and column 9.
    uint32_t r1 = u16(3), r2 = u16(5), c1 = u16(7) & 0xFF, c2 = u16(9) & 0xFF;
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    // Visit the row numbers of the area or the row records, whichever are
    // fewer, so neither a long area on a short sheet nor many short sums on
    // a long sheet cost more than the cells they cover.
    std::vector<const XlsSatiri*> satirlar;
    if (r2 - r1 + 1 <= k_.satirlar.size()) {
      for (uint32_t r = r1; r <= r2; ++r)
        if (k_.satir_konumu[r] >= 0) satirlar.push_back(&k_.satirlar[k_.satir_konumu[r]]);
    } else {
      for (const XlsSatiri& s : k_.satirlar)
        if (s.satir >= r1 && s.satir <= r2) satirlar.push_back(&s);
    }
    for (const XlsSatiri* sp : satirlar) {
      const XlsSatiri& s = *sp;
      // Starts at the first cell at or after c1 and walks in column order to c2. Texts and blanks
      // add nothing; a formula cell is evaluated through hucre first.
      for (auto it = hucre_bul(s, static_cast<uint16_t>(c1)); it != s.hucreler.end() && it->first <= c2;
           ++it) {
        if (auto* n = std::get_if<XlsHucresi::Sayi>(&it->second.deger)) {
          ekle(t, sayi(*n));
        } else if (std::holds_alternative<XlsHucresi::Formul>(it->second.deger)) {
          ekle(t, hucre(s.satir, it->first));
        }
      }
    }
    return t;
  }

  // `hesaplaniyor` is true while the formula is being worked out; afterwards `t` holds its
  // remembered result.
  struct Girdi {
    bool hesaplaniyor = false;
    Toplam t;
  };
  const XlsKitabi& k_;
  std::unordered_map<uint32_t, Girdi> bellek_;
};

void hucreleri_yaz(std::string& a, const XlsSatiri& s, FormulHesabi& hesap) {
  // Cells without the places held by merged ranges.
  std::vector<const std::pair<uint16_t, XlsHucresi>*> h;
  h.reserve(s.hucreler.size());
  for (const auto& e : s.hucreler)
    if (!std::holds_alternative<XlsHucresi::Kaplanmis>(e.second.deger)) h.push_back(&e);
  std::string g;
  // True when the next kept cell sits in the very next column. A gap, also one left by a dropped
  // merged place, ends a run, since the joined records give just the first and last column.
  auto komsu = [&](size_t i) { return i + 1 < h.size() && h[i + 1]->first == h[i]->first + 1; };
  for (size_t i = 0; i < h.size();) {
    const uint16_t sutun = h[i]->first;
    const XlsHucresi& c = h[i]->second;
    g.clear();
    Yazici y(g);
    y.u16(s.satir);
    y.u16(sutun);
    if (auto* m = std::get_if<XlsHucresi::MetinDizini>(&c.deger)) {
      y.u16(c.xf);
      y.u32(m->dizin);
      biff::kayit_ekle(a, tur::LABELSST, g);
      ++i;
    } else if (auto* n = std::get_if<XlsHucresi::Sayi>(&c.deger)) {
      const auto rk = biff::rk_kodla(n->deger);
      // A number without an RK form is written as a full eight-byte double in a record of its own.
      if (!rk) {
        y.u16(c.xf);
        y.f64(n->deger);
        biff::kayit_ekle(a, tur::NUMBER, g);
        ++i;
        continue;
      }
      size_t j = i;
      std::vector<uint32_t> rkler{*rk};
      // Extends the run while the next column also holds a number with an RK form.
      while (komsu(j)) {
        auto* sonraki = std::get_if<XlsHucresi::Sayi>(&h[j + 1]->second.deger);
        if (!sonraki) break;
        auto r = biff::rk_kodla(sonraki->deger);
        if (!r) break;
        rkler.push_back(*r);
        ++j;
      }
      if (j == i) {
        y.u16(c.xf);
        y.u32(*rk);
        biff::kayit_ekle(a, tur::RK, g);
      } else {
        // Each cell adds its own format and value, and the last column closes the record: numbers
        // in J to L give 9, three pairs, then 11.
        for (size_t t = i; t <= j; ++t) {
          y.u16(h[t]->second.xf);
          y.u32(rkler[t - i]);
        }
        y.u16(h[j]->first);
        biff::kayit_ekle(a, tur::MULRK, g);
      }
      i = j + 1;
    } else if (std::holds_alternative<XlsHucresi::Bos>(c.deger)) {
      size_t j = i;
      while (komsu(j) && std::holds_alternative<XlsHucresi::Bos>(h[j + 1]->second.deger)) ++j;
      if (j == i) {
        y.u16(c.xf);
        biff::kayit_ekle(a, tur::BLANK, g);
      } else {
        for (size_t t = i; t <= j; ++t) y.u16(h[t]->second.xf);
        y.u16(h[j]->first);
        biff::kayit_ekle(a, tur::MULBLANK, g);
      }
      i = j + 1;
    } else if (auto* b = std::get_if<XlsHucresi::BosAralik>(&c.deger)) {
      // Starts the body again because the range brings its own first column.
      g.clear();
      y.u16(s.satir);
      y.u16(b->ilk);
      // The counter is wider than the 16-bit columns, so it cannot wrap before passing `son`.
      for (uint32_t t = b->ilk; t <= b->son; ++t) y.u16(c.xf);
      y.u16(b->son);
      biff::kayit_ekle(a, tur::MULBLANK, g);
      ++i;
    } else {
      const auto& f = std::get<XlsHucresi::Formul>(c.deger);
      y.u16(c.xf);
      // The computed total is cached, so readers that do not recalculate
      // show it instead of an empty cell.
      y.f64(hesap.deger(s.satir, sutun));
      y.u16(0);
      y.u32(0);
      // The stored bytes begin with the token length, so they follow the fixed fields as they are.
      y.bayt(std::string_view(reinterpret_cast<const char*>(f.bayt.data()), f.bayt.size()));
      biff::kayit_ekle(a, tur::FORMULA, g);
      ++i;
    }
  }
}

}  // namespace

double formul_sonucu(const XlsKitabi& k, uint32_t satir, uint32_t sutun) {
  // A new calculator for each call, so no result carries over between calls.
  FormulHesabi h(k);
  return h.deger(satir, sutun);
}

std::string sayfa_akisi(const XlsKitabi& k) {
  std::string a;
  a.reserve(256 + k.satirlar.size() * 20 + k.tam_degerler.size() * 16);
  auto kayit = [&](uint16_t t, std::string_view govde) { biff::kayit_ekle(a, t, govde); };
  auto sabit = [&](uint16_t t, std::string_view hex) { kayit(t, biff::onaltilik_coz(hex)); };
  auto ondalikli = [&](uint16_t t, double v) {
    std::string g;
    Yazici(g).f64(v);
    kayit(t, g);
  };
  std::string g;
  sabit(tur::BOF, "00061000bb0dcc070000000006000000");
  sabit(tur::CALCMODE, "0100");
  sabit(tur::CALCCOUNT, "6400");
  sabit(tur::REFMODE, "0100");
  sabit(tur::ITERATION, "0000");
  ondalikli(tur::DELTA, 0.001);
  sabit(tur::SAVERECALC, "0000");
  {
    g.clear();
    Yazici y(g);
    y.u16(0);
    y.u16(0);
    y.u16(k.satirlar.empty() ? 0 : 1);
    y.u16(k.sutunlar.empty() ? 0 : 1);
    kayit(tur::GUTS, g);
  }
  sabit(tur::DEFAULTROWHEIGHT, "0000ff00");
  // Fit to page: the deductible list is wider than an A4 sheet.
  sabit(tur::WSBOOL, "010d");
  for (const XlsSutunu& s : k.sutunlar) {
    g.clear();
    Yazici y(g);
    // First and last column are the same, as each width gets its own record.
    y.u16(s.sutun);
    y.u16(s.sutun);
    y.u16(s.genislik);
    y.u16(15);
    y.u16(0);
    y.u16(0);
    kayit(tur::COLINFO, g);
  }
  {
    g.clear();
    Yazici y(g);
    // A first index above the last means that no cell was used; the range is then written as
    // zeros.
    if (k.ilk_satir > k.son_satir || k.ilk_sutun > k.son_sutun) {
      y.u32(0);
      y.u32(0);
      y.u16(0);
      y.u16(0);
    } else {
      y.u32(k.ilk_satir);
      // The end is exclusive: rows 1 to 7 are written as 1 and 8. Rows take 32 bits here and
      // columns 16.
      y.u32(k.son_satir + 1);
      y.u16(k.ilk_sutun);
      y.u16(static_cast<uint16_t>(k.son_sutun + 1));
    }
    y.u16(0);
    kayit(tur::DIMENSIONS, g);
  }
  sabit(tur::PRINTHEADERS, "0000");
  sabit(tur::PRINTGRIDLINES, "0000");
  sabit(tur::GRIDSET, "0100");
  sabit(tur::HORIZONTALPAGEBREAKS, "0000");
  sabit(tur::VERTICALPAGEBREAKS, "0000");
  sabit(tur::HEADER, "0200002650");
  sabit(tur::FOOTER, "0200002646");
  sabit(tur::HCENTER, "0100");
  sabit(tur::VCENTER, "0000");
  ondalikli(tur::LEFTMARGIN, 0.3);
  ondalikli(tur::RIGHTMARGIN, 0.3);
  ondalikli(tur::TOPMARGIN, 0.61);
  ondalikli(tur::BOTTOMMARGIN, 0.37);
  {
    // A4, one page wide and as many tall as the rows need, landscape.
    g = biff::onaltilik_coz("0900640001000100000081002c012c01");
    // The writer appends to the 16 bytes already in `g`; two margins of 8 bytes and a 2-byte copy
    // count bring the body to 34.
    Yazici y(g);
    y.f64(0.1);
    y.f64(0.1);
    y.u16(1);
    kayit(tur::SETUP, g);
  }
  sabit(tur::PROTECT, "0000");
  sabit(tur::SCENPROTECT, "0000");
  sabit(tur::WINDOWPROTECT, "0000");
  sabit(tur::OBJPROTECT, "0000");
  sabit(tur::PASSWORD, "0000");
  FormulHesabi hesap(k);
  for (const XlsSatiri& s : k.satirlar) {
    g.clear();
    Yazici y(g);
    y.u16(s.satir);
    y.u16(s.ilk_sutun);
    // Exclusive end again, one past the last used column.
    y.u16(static_cast<uint16_t>(s.son_sutun + 1));
    y.u16(s.yukseklik & 0x7FFF);
    y.u32(0);
    y.u16(s.ozel_yukseklik ? 0x0140 : 0x0100);
    y.u16(15);
    kayit(tur::ROW, g);
    hucreleri_yaz(a, s, hesap);
  }
  for (size_t son = k.birlesik_alanlar.size(); son > 0;) {
    // A record body holds at most 8,224 bytes: 2 + 1027 * 8 = 8,218 fits, while one more area
    // would need 8,226. The list is taken from its end, so 1,500 areas give a record of 1,027 and
    // one of 473; with none, no record is written.
    const size_t n = std::min<size_t>(son, 1027);
    g.clear();
    Yazici y(g);
    y.u16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const BirlesikAlan& b = k.birlesik_alanlar[son - 1 - i];
      y.u16(b.ilk_satir);
      y.u16(b.son_satir);
      y.u16(b.ilk_sutun);
      y.u16(b.son_sutun);
    }
    kayit(tur::MERGEDCELLS, g);
    son -= n;
  }
  sabit(tur::WINDOW2, "b60200000000400000000000000000000000");
  kayit(tur::EOF_, "");
  return a;
}

}  // namespace motor
