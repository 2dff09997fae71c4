/*
 * Reads an Excel 97-2003 workbook held in memory into sheets of typed cells. The workbook stream
 * is taken out of its compound file, and its global records (formats, styles, shared texts, sheet
 * list) are gathered first. The styles that show dates are worked out from those, and then the
 * listed sheets are read from their stated positions. The order matters because cells refer to
 * shared texts and styles by index. A running cell count spans the sheets to limit memory, and an
 * error in the globals or in a sheet ends the whole read.
 */
#include "platform/xls_okuyucu.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/biff.hpp"
#include "platform/cfb.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace {

namespace tur = biff::tur;

constexpr uint16_t kFILEPASS = 0x002F;
constexpr uint16_t kRSTRING = 0x00D6;
constexpr uint16_t kSHRFMLA = 0x04BC;
constexpr uint16_t kARRAY = 0x0221;
constexpr uint16_t kTABLE = 0x0236;
// Days from 1900-01-00 (with the phantom 29 February) to 1904-01-01.
constexpr double k1904Farki = 1462;
// Memory guards against hostile files: a cell costs some 60 bytes here, and
// blank-cell records can list one cell per two bytes of the file.
constexpr size_t kEnCokHucre = 5'000'000;

Hata bozuk(const std::string& neden) { return hata(".xls dosyası bozuk: " + neden); }

// The workbook-wide tables. genel_oku fills all but tarih_xf, which xls_oku derives afterwards;
// the sheet readers then use them without changing them.
struct Genel {
  bool tarih_1904 = false;
  std::unordered_map<uint16_t, std::string> bicimler;  // FORMAT index -> text
  std::vector<uint16_t> xf_bicimi;                    // XF -> format index
  std::vector<std::string> metinler;                  // SST
  struct Sayfa {
    // Byte offset of the sheet's BOF record within the workbook stream, not within the file.
    uint32_t konum;
    std::string ad;
    bool gizli;
  };
  std::vector<Sayfa> sayfalar;
  std::vector<bool> tarih_xf;  // XF -> shows a date
};

// The record body plus the CONTINUE records that follow it.
std::vector<std::string_view> parcalar(biff::KayitGezgini& g, std::string_view ilk) {
  // The pieces stay separate because a text cut by a record border goes on in the CONTINUE record
  // with a fresh flag byte, so the text reader must know where each border lies.
  std::vector<std::string_view> p{ilk};
  while (auto d = g.devam_al()) p.push_back(d->govde);
  return p;
}

Durum genel_oku(std::string_view akis, Genel& gn) {
  biff::KayitGezgini g(akis);
  auto bof = g.sonraki();
  // The length test covers the two 16-bit reads below: the version, then the kind of substream.
  if (!bof || bof->tur != tur::BOF || bof->govde.size() < 4)
    return hata("Dosya bir .xls çalışma kitabı değil");
  if (biff::u16_oku(bof->govde.data()) != 0x0600)
    return hata("Desteklenmeyen .xls sürümü (Excel 97 öncesi biçim)");
  if (biff::u16_oku(bof->govde.data() + 2) != 0x0005) return bozuk("çalışma kitabı başlığı yok");
  for (;;) {
    auto k = g.sonraki();
    if (!k) {
      if (g.bozuk()) return bozuk("kayıt dosyanın sonunu aşıyor");
      return {};  // no EOF: take what was read
    }
    biff::Okuyucu o(k->govde);
    switch (k->tur) {
      case tur::EOF_:
        return {};
      case kFILEPASS:
        return hata("Dosya parolayla korunuyor; açılamıyor");
      case tur::DATEMODE:
        gn.tarih_1904 = o.u16() == 1;
        break;
      case tur::FORMAT: {
        const uint16_t dizin = o.u16();
        // substr throws when its start lies past the end, so a body shorter than two bytes is
        // turned into an empty view.
        auto m = biff::metin_oku(k->govde.substr(std::min<size_t>(2, k->govde.size())), 2);
        if (m) gn.bicimler[dizin] = std::move(*m);
        break;
      }
      case tur::XF:
        o.u16();
        // XF records carry no number; their order is the index that cells use. Each one must add
        // an entry, or later cells would take a neighbour's style.
        gn.xf_bicimi.push_back(o.u16());
        break;
      case tur::BOUNDSHEET: {
        Genel::Sayfa s;
        s.konum = o.u32();
        const uint8_t gorunum = o.u8();
        const uint8_t tip = o.u8();
        // Past this check the body has at least 4 + 1 + 1 = 6 bytes, so the substr(6) below cannot
        // throw.
        if (o.tasti()) return bozuk("sayfa kaydı kısa");
        auto ad = biff::metin_oku(k->govde.substr(6), 1);
        s.ad = ad ? *ad : std::string();
        // The low two bits hold the visibility; hidden and "very hidden" sheets both count as
        // hidden.
        s.gizli = (gorunum & 3) != 0;
        // Only worksheets are kept; chart and macro sheets have another type.
        if (tip == 0) gn.sayfalar.push_back(std::move(s));
        break;
      }
      case tur::SST: {
        o.u32();  // every use, repeats included
        const uint32_t benzersiz = o.u32();
        if (o.tasti()) return bozuk("metin tablosu kısa");
        auto p = parcalar(g, k->govde);
        // Drops the two counters already read, so that the first piece starts at the first text.
        p[0] = p[0].substr(8);
        biff::ParcaliMetinOkuyucu mo(std::move(p));
        // The count comes from the file: never trust it for a reservation.
        gn.metinler.reserve(std::min<uint32_t>(benzersiz, 1u << 16));
        for (uint32_t i = 0; i < benzersiz; ++i) {
          auto m = mo.unicode_metin_oku();
          // A text that cannot be read ends the table, since the start of the next one is unknown.
          // Cells that point past the end get an empty text.
          if (!m) break;
          gn.metinler.push_back(std::move(*m));
        }
        break;
      }
      default:
        break;
    }
  }
}

// Reads one sheet into the result object of the caller. The counter belongs to the caller too and
// grows only when a sheet has been read through, so during the read the total is the counter plus
// this sheet's cells.
class SayfaOkuyucu {
 public:
  SayfaOkuyucu(const Genel& gn, XlsOkunanSayfa& s, size_t* toplam) : gn_(gn), s_(s), toplam_(toplam) {}

  Durum oku(std::string_view akis, uint32_t konum) {
    if (konum >= akis.size()) return bozuk("sayfa konumu dosyanın dışında");
    biff::KayitGezgini g(akis);
    g.konuma_git(konum);
    auto bof = g.sonraki();
    if (!bof || bof->tur != tur::BOF) return bozuk("sayfa başlığı yok");
    // The sheet's own BOF is already consumed, so its EOF brings the depth to 0 and ends the loop.
    // Records deeper than 1 belong to an embedded part and are not taken as cells.
    int derinlik = 1;
    while (derinlik > 0) {
      auto k = g.sonraki();
      if (!k) {
        if (g.bozuk()) return bozuk("kayıt dosyanın sonunu aşıyor");
        // A sheet without its EOF record keeps the cells read so far.
        break;
      }
      if (k->tur == tur::BOF) {
        ++derinlik;  // an embedded chart: skip to its EOF
        continue;
      }
      if (k->tur == tur::EOF_) {
        --derinlik;
        continue;
      }
      if (derinlik == 1) kayit(g, *k);
      // Tested after every record, so the limit is passed by at most the cells of one record.
      if (*toplam_ + s_.hucreler.size() > kEnCokHucre)
        return hata("Çalışma kitabında çok fazla hücre var (en fazla 5.000.000)");
    }
    *toplam_ += s_.hucreler.size();
    bitir();
    return {};
  }

 private:
  void sayi_ekle(uint32_t r, uint32_t c, uint16_t xf, double v) {
    XlsOkunanHucre h = yeni(r, c, xf);
    // Dates are stored as plain numbers; only the cell's style tells them apart. A style index
    // outside the table leaves the cell a number.
    if (xf < gn_.tarih_xf.size() && gn_.tarih_xf[xf]) {
      h.tur = XlsHucreTuru::Tarih;
      // Dates leave here in the 1900 count whatever the workbook uses: a stored 0 in a 1904
      // workbook becomes 1462, which is 1904-01-01. Plain numbers are not shifted.
      h.sayi = gn_.tarih_1904 ? v + k1904Farki : v;
    } else {
      h.tur = XlsHucreTuru::Sayi;
      h.sayi = v;
    }
    s_.hucreler.push_back(std::move(h));
  }

  XlsOkunanHucre yeni(uint32_t r, uint32_t c, uint16_t xf) {
    XlsOkunanHucre h;
    h.satir = r;
    h.sutun = c;
    h.xf = xf;
    return h;
  }

  void metin_ekle(uint32_t r, uint32_t c, uint16_t xf, std::string m) {
    XlsOkunanHucre h = yeni(r, c, xf);
    h.tur = XlsHucreTuru::Metin;
    h.metin = std::move(m);
    s_.hucreler.push_back(std::move(h));
  }

  // Turns one record into zero or more cells. A record too short for its fixed fields is passed
  // over without failing the sheet.
  void kayit(biff::KayitGezgini& g, const biff::Kayit& k) {
    biff::Okuyucu o(k.govde);
    switch (k.tur) {
      case tur::LABELSST: {
        // Declarators in one declaration are evaluated from left to right, so the fields are read
        // in file order.
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        const uint32_t i = o.u32();
        if (o.tasti()) return;
        metin_ekle(r, c, xf, i < gn_.metinler.size() ? gn_.metinler[i] : std::string());
        break;
      }
      case tur::LABEL:
      case kRSTRING: {
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        if (o.tasti()) return;
        // This also moves the walker past the CONTINUE records, so the main loop does not meet
        // them again.
        auto p = parcalar(g, k.govde);
        p[0] = p[0].substr(6);
        biff::ParcaliMetinOkuyucu mo(std::move(p));
        auto m = mo.unicode_metin_oku();
        metin_ekle(r, c, xf, m ? *m : std::string());
        break;
      }
      case tur::RK: {
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        const uint32_t rk = o.u32();
        if (!o.tasti()) sayi_ekle(r, c, xf, biff::rk_coz(rk));
        break;
      }
      case tur::MULRK: {
        const uint16_t r = o.u16(), c = o.u16();
        // An entry takes 6 bytes and the record ends with a 2-byte last column, hence 8. An
        // 18-byte body has 14, then 8, then 2 bytes left, which gives two cells at c and c + 1.
        for (uint32_t i = 0; o.kalan() >= 8; ++i) {
          // Read in its own statement, because the order in which function arguments are evaluated
          // is not fixed.
          const uint16_t xf = o.u16();
          sayi_ekle(r, c + i, xf, biff::rk_coz(o.u32()));
        }
        break;
      }
      case tur::NUMBER: {
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        const double v = o.f64();
        if (!o.tasti()) sayi_ekle(r, c, xf, v);
        break;
      }
      case tur::BOOLERR: {
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        const uint8_t deger = o.u8(), hata_mi = o.u8();
        if (o.tasti()) return;
        XlsOkunanHucre h = yeni(r, c, xf);
        if (hata_mi) {
          h.tur = XlsHucreTuru::Hata;
          h.metin = xls_hata_metni(deger);
        } else {
          h.tur = XlsHucreTuru::Mantiksal;
          h.mantik = deger != 0;
        }
        s_.hucreler.push_back(std::move(h));
        break;
      }
      case tur::BLANK: {
        const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
        if (!o.tasti()) s_.hucreler.push_back(yeni(r, c, xf));
        break;
      }
      case tur::MULBLANK: {
        const uint16_t r = o.u16(), c = o.u16();
        // The same with 2-byte entries before the 2-byte last column: a 12-byte body leaves 8, 6,
        // 4, then 2 bytes, so three cells.
        for (uint32_t i = 0; o.kalan() >= 4; ++i) s_.hucreler.push_back(yeni(r, c + i, o.u16()));
        break;
      }
      case tur::FORMULA:
        formul(g, k);
        break;
      default:
        break;
    }
  }

  // Stores the saved result of a formula, not the formula. The 8-byte result is either a double
  // or, when its last two bytes are both FF, a tagged value with its kind in byte 0 and its
  // content in byte 2.
  void formul(biff::KayitGezgini& g, const biff::Kayit& k) {
    biff::Okuyucu o(k.govde);
    const uint16_t r = o.u16(), c = o.u16(), xf = o.u16();
    const std::string_view sonuc = o.bayt(8);
    if (o.tasti()) return;
    const auto* b = reinterpret_cast<const unsigned char*>(sonuc.data());
    // A double with these top bytes would be a NaN, so an ordinary number is never mistaken for a
    // tagged value.
    if (b[6] != 0xFF || b[7] != 0xFF) {
      double v;
      std::memcpy(&v, b, 8);
      sayi_ekle(r, c, xf, v);
      return;
    }
    XlsOkunanHucre h = yeni(r, c, xf);
    switch (b[0]) {
      case 0: {  // a text: in the STRING record that follows
        h.tur = XlsHucreTuru::Metin;
        // The place right after the FORMULA record, kept in case no STRING record turns up.
        const size_t geri = g.konum();
        while (auto s = g.sonraki()) {
          // Shared, array and table formula records may stand between a formula and its text.
          if (s->tur == kSHRFMLA || s->tur == kARRAY || s->tur == kTABLE) continue;
          if (s->tur == tur::STRING) {
            biff::ParcaliMetinOkuyucu mo(parcalar(g, s->govde));
            if (auto m = mo.unicode_metin_oku()) h.metin = std::move(*m);
          } else {
            // The record belongs to someone else, so it is handed back to the main loop. Formula
            // records skipped on the way are met again there and ignored.
            g.konuma_git(geri);
          }
          break;
        }
        break;
      }
      case 1:
        h.tur = XlsHucreTuru::Mantiksal;
        h.mantik = b[2] != 0;
        break;
      case 2:
        h.tur = XlsHucreTuru::Hata;
        h.metin = xls_hata_metni(b[2]);
        break;
      default:  // an empty text
        h.tur = XlsHucreTuru::Metin;
        break;
    }
    s_.hucreler.push_back(std::move(h));
  }

  // Orders the cells; of a cell written twice the later record wins.
  void bitir() {
    auto& h = s_.hucreler;
    // Stability is what lets the later record win: equal cells keep their file order, and the pass
    // below overwrites the earlier one. If a cell holds 5 and then 7, the 7 stays.
    std::stable_sort(h.begin(), h.end(), [](const XlsOkunanHucre& a, const XlsOkunanHucre& b) {
      return a.satir != b.satir ? a.satir < b.satir : a.sutun < b.sutun;
    });
    std::vector<XlsOkunanHucre> tek;
    tek.reserve(h.size());
    for (auto& x : h) {
      if (!tek.empty() && tek.back().satir == x.satir && tek.back().sutun == x.sutun) {
        tek.back() = std::move(x);
      } else {
        tek.push_back(std::move(x));
      }
    }
    h = std::move(tek);
    s_.bos = h.empty();
    if (s_.bos) return;
    // The rows come from the two ends because the order is by row first; columns are mixed across
    // rows and need the full pass below. Blank cells count towards the bounds.
    s_.ilk_satir = h.front().satir;
    s_.son_satir = h.back().satir;
    s_.ilk_sutun = UINT32_MAX;
    s_.son_sutun = 0;
    for (const auto& x : h) {
      s_.ilk_sutun = std::min(s_.ilk_sutun, x.sutun);
      s_.son_sutun = std::max(s_.son_sutun, x.sutun);
    }
  }

  const Genel& gn_;
  XlsOkunanSayfa& s_;
  size_t* toplam_;  // cells of the sheets before this one
};

}  // namespace

std::string xls_hata_metni(uint8_t kod) {
  switch (kod) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#GETTING_DATA";
    // An unlisted code still gives an error cell instead of failing the sheet.
    default: return "#N/A";
  }
}

// Decides whether a number format shows a date or time. Known built-in indexes answer at once;
// otherwise the text is searched for a date letter that is really part of the format. "dd.mm.yyyy"
// is a date, while "#,##0.00" and "General" are not.
bool tarih_bicimi_mi(uint16_t dizin, std::string_view metin) {
  if ((dizin >= 14 && dizin <= 22) || (dizin >= 27 && dizin <= 36) || (dizin >= 45 && dizin <= 47) ||
      (dizin >= 50 && dizin <= 58))
    return true;
  // Indexes below 164 are built in and may come without a text; the date ones among them were
  // caught above.
  if (dizin < 164 && metin.empty()) return false;
  // Date letters outside quoted text, escapes, fills and [colour] brackets;
  // [h], [m] and [s] are elapsed-time parts.
  for (size_t i = 0; i < metin.size(); ++i) {
    const char c = metin[i];
    if (c == '"') {
      const size_t son = metin.find('"', i + 1);
      if (son == std::string_view::npos) return false;
      i = son;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after these three is shown, used as a width or repeated, so its letter has
      // no date meaning.
      ++i;
    } else if (c == '[') {
      const size_t son = metin.find(']', i + 1);
      if (son == std::string_view::npos) return false;
      const std::string_view ic = metin.substr(i + 1, son - i - 1);
      // One letter repeated is an elapsed time, such as [h] or [mm]. "[Magenta]" also starts with
      // an M but holds other letters, so it is skipped as a colour.
      if (!ic.empty() && (ic[0] == 'h' || ic[0] == 'H' || ic[0] == 'm' || ic[0] == 'M' || ic[0] == 's' ||
                          ic[0] == 'S') &&
          ic.find_first_not_of(ic.substr(0, 1)) == std::string_view::npos)
        return true;
      i = son;
    } else {
      switch (c) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
          return true;
        default:
          break;
      }
    }
  }
  return false;
}

std::string sayi_metni(double v) {
  // Fixed notation needs up to 309 digits for the largest double and somewhat over 340 characters
  // for the smallest ones, so 400 is enough and the result code need not be tested.
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
  std::string s(b, r.ptr);
  // Negative zero would otherwise show its sign.
  if (s == "-0") s = "0";
  return s;
}

Sonuc<XlsOkunanKitap> xls_oku(std::string_view dosya) {
  auto akis = cfb::akis_oku(dosya, "Workbook");
  if (!akis) {
    // Excel 5 and 95 name their stream "Book", so such a file gets the version message instead of
    // a general one.
    if (cfb::akis_oku(dosya, "Book").ok()) return hata("Desteklenmeyen .xls sürümü (Excel 97 öncesi biçim)");
    if (dosya.size() < 8 || std::memcmp(dosya.data(), "\xd0\xcf\x11\xe0", 4) != 0)
      return hata("Dosya bir .xls çalışma kitabı değil");
    return akis.hata_al();
  }
  Genel gn;
  if (auto d = genel_oku(*akis, gn); !d) return d.hata_al();
  // Styles and formats are joined only after all globals are read, so the order of their records
  // does not matter.
  gn.tarih_xf.resize(gn.xf_bicimi.size());
  for (size_t i = 0; i < gn.xf_bicimi.size(); ++i) {
    const uint16_t b = gn.xf_bicimi[i];
    auto it = gn.bicimler.find(b);
    gn.tarih_xf[i] = tarih_bicimi_mi(b, it == gn.bicimler.end() ? std::string_view() : it->second);
  }
  XlsOkunanKitap k;
  k.tarih_1904 = gn.tarih_1904;
  size_t toplam = 0;
  for (const auto& s : gn.sayfalar) {
    XlsOkunanSayfa sayfa;
    sayfa.ad = s.ad;
    sayfa.gizli = s.gizli;
    SayfaOkuyucu so(gn, sayfa, &toplam);
    if (auto d = so.oku(*akis, s.konum); !d) return d.hata_al();
    k.sayfalar.push_back(std::move(sayfa));
  }
  return k;
}

Sonuc<XlsOkunanKitap> xls_dosyasi_oku(const std::filesystem::path& yol) {
  auto v = duzenli_dosya_oku(yol, kEnBuyukDosya);
  // Only a failed read puts the path in front; messages from xls_oku are returned as they are.
  if (!v) return hata(yol.string() + ": " + v.hata());
  return xls_oku(*v);
}

}  // namespace motor
