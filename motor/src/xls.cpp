/*
 * Builds a one-sheet BIFF8 workbook in memory. xls_kitabi_olustur must come first, because it
 * sizes the row and column position tables that the other calls index. A caller then registers
 * formats with bicim_ekle and passes the ids to hucre_yaz or birlesik_yaz. Each write finds or
 * creates its row, turns the format into an XF on first use, encodes the value and inserts the
 * cell in column order. All state lives in the XlsKitabi, including the shared texts and the exact
 * amounts that cells refer to by position. Limits, unknown formats, bad formulas and double writes
 * come back as errors.
 */
#include "xls.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/biff.hpp"
#include "platform/metin.hpp"

namespace motor {

namespace {

using biff::Yazici;
namespace tur = biff::tur;

// Rows and columns are zero-based, so these last positions allow 65536 rows and 256 columns. The
// position tables are sized from the same two constants.
constexpr uint32_t kEnBuyukSatir = 65535;
constexpr uint32_t kEnBuyukSutun = 255;
constexpr uint32_t kEnBuyukXf = 4094;
// The first record in xf_kayitlari gets this number, so a record's XF is its position plus 16.
constexpr uint16_t kIlkHucreXf = 16;

// The formats every BIFF8 reader knows by index; they get no FORMAT record.
constexpr std::pair<uint16_t, const char*> kYerlesikBicimler[] = {
    {0, "general"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"$\"#,##0_);(\"$\"#,##0)"},
    {6, "\"$\"#,##0_);[Red](\"$\"#,##0)"},
    {7, "\"$\"#,##0.00_);(\"$\"#,##0.00)"},
    {8, "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "M/D/YY"},
    {15, "D-MMM-YY"},
    {16, "D-MMM"},
    {17, "MMM-YY"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "M/D/YY h:mm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {41, "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
    {42, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {43, "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"?\?_);_(@_)"},
    {44, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

std::string satir_mesaji(uint32_t satir) {
  return "Satır " + std::to_string(satir) + " .xls sınırını aşıyor (en fazla 65536 satır)";
}

std::string sutun_mesaji(uint32_t sutun) {
  return "Sütun " + std::to_string(sutun) + " .xls sınırını aşıyor (en fazla 256 sütun)";
}

Hata iki_kez(uint32_t satir, uint32_t sutun) {
  return hata("Hücre iki kez yazılıyor: satır " + std::to_string(satir) + ", sütun " +
              std::to_string(sutun));
}

XlsYaziTipi yazi_tipi_of(uint16_t dizin, const HucreBicimi& b) {
  XlsYaziTipi f;
  f.dizin = dizin;
  f.yazi_tipi = b.yazi_tipi;
  f.yazi_yuksekligi = b.yazi_yuksekligi;
  f.yazi_rengi = b.yazi_rengi;
  f.yazi_konumu = b.yazi_konumu;
  f.kalin = b.kalin;
  f.italik = b.italik;
  f.ustu_cizili = b.ustu_cizili;
  f.dis_hatli = b.dis_hatli;
  f.golgeli = b.golgeli;
  f.alti_cizili = b.alti_cizili;
  f.yazi_ailesi = b.yazi_ailesi;
  f.karakter_kumesi = b.karakter_kumesi;
  return f;
}

// Materialises a format: its number format, a font of its own and an XF.
Sonuc<uint16_t> xf_kaydi_ekle(XlsKitabi& k, const HucreBicimi& b) {
  uint16_t bicim_dizini;
  // The lookup is by exact text, case included: the default "General" does not match the built-in
  // "general" and gets an index of its own.
  if (auto it = k.sayi_bicimi_dizini.find(b.sayi_bicimi); it != k.sayi_bicimi_dizini.end()) {
    bicim_dizini = it->second;
  } else {
    // The size is taken before the insertion. With the 36 built-in formats in the map the first
    // custom index is 36 + 128 = 164, and each new text takes the next one.
    bicim_dizini = static_cast<uint16_t>(k.sayi_bicimi_dizini.size() + 128);
    k.sayi_bicimi_dizini.emplace(b.sayi_bicimi, bicim_dizini);
    k.ozel_sayi_bicimleri.push_back({bicim_dizini, b.sayi_bicimi});
  }
  // Fonts are not shared between formats. Numbering goes on from 5, so the default cell format
  // created with the workbook has font 6.
  k.son_yazi_tipi_dizini = static_cast<uint16_t>(k.son_yazi_tipi_dizini + 1);
  k.yazi_tipleri.push_back(yazi_tipi_of(k.son_yazi_tipi_dizini, b));
  k.xf_kayitlari.push_back({k.son_yazi_tipi_dizini, bicim_dizini, b});
  const size_t xf = kIlkHucreXf + k.xf_kayitlari.size() - 1;
  // With numbers running from 16 to 4094, 4079 records fit, the default one included.
  if (xf > kEnBuyukXf) return hata("4094'ten fazla stil");
  return static_cast<uint16_t>(xf);
}

// Widens both the row's column range and the workbook's. The first column of a row sets both of
// its ends, since the initial zeros do not stand for a column yet.
void sutun_sinirlarini_guncelle(XlsKitabi& k, XlsSatiri& s, uint16_t sutun) {
  if (!s.sutun_var || sutun < s.ilk_sutun) s.ilk_sutun = sutun;
  if (!s.sutun_var || sutun > s.son_sutun) s.son_sutun = sutun;
  s.sutun_var = true;
  k.ilk_sutun = std::min(k.ilk_sutun, sutun);
  k.son_sutun = std::max(k.son_sutun, sutun);
}

bool dolu_mu(XlsSatiri& s, uint16_t sutun) {
  auto it = hucre_bul(s, sutun);
  return it != s.hucreler.end() && it->first == sutun;
}

Durum hucre_ekle(XlsSatiri& s, uint16_t sutun, XlsHucresi h) {
  // One search serves both purposes: it finds a cell already at this column, which is refused, or
  // the place where inserting keeps the row sorted. Filling left to right makes that place the
  // end, so nothing has to move.
  auto it = hucre_bul(s, sutun);
  if (it != s.hucreler.end() && it->first == sutun) return iki_kez(s.satir, sutun);
  s.hucreler.insert(it, {sutun, std::move(h)});
  return {};
}

// The stored form of a value; the text table and the exact values grow here.
Sonuc<XlsHucresi> hucre_kodla(XlsKitabi& k, const HucreDegeri& d, uint16_t xf) {
  XlsHucresi h;
  h.xf = xf;
  if (auto* m = std::get_if<HucreDegeri::Metin>(&d.v)) {
    // Empty text is stored as a blank cell and leaves the shared text table and its count
    // untouched.
    if (m->metin.empty()) {
      h.deger = XlsHucresi::Bos{};
    } else {
      h.deger = XlsHucresi::MetinDizini{paylasilan_metin_ekle(k.paylasilan_metinler, m->metin)};
    }
  } else if (auto* s = std::get_if<HucreDegeri::Sayi>(&d.v)) {
    h.deger = XlsHucresi::Sayi{s->deger};
  } else if (auto* t = std::get_if<HucreDegeri::Tarih>(&d.v)) {
    // A date is stored as a plain serial number; it shows as a date only if the cell's number
    // format is a date format.
    h.deger = XlsHucresi::Sayi{excel_tarih_seri(t->yil, t->ay, t->gun, t->saat, t->dakika, t->saniye)};
  } else if (std::holds_alternative<HucreDegeri::Bos>(d.v)) {
    h.deger = XlsHucresi::Bos{};
  } else if (auto* f = std::get_if<HucreDegeri::Formul>(&d.v)) {
    auto bayt = formul_derle(f->metin);
    if (!bayt) return bayt.hata_al();
    h.deger = XlsHucresi::Formul{std::move(*bayt)};
  } else {
    const auto& tu = std::get<HucreDegeri::Tutar>(d.v);
    // The exact decimal goes into the workbook's list and the cell keeps its position there beside
    // the float. Entries must not be removed or reordered, or cells would point at other amounts.
    k.tam_degerler.push_back(tu.deger);
    h.deger = XlsHucresi::Sayi{tu.deger.ondaliga(), static_cast<uint32_t>(k.tam_degerler.size() - 1)};
  }
  return h;
}

}  // namespace

XlsKitabi xls_kitabi_olustur(std::string sayfa_adi) {
  XlsKitabi k;
  k.sayfa_adi = std::move(sayfa_adi);
  // The map runs from format text to index, so a caller's format that matches a built-in text
  // reuses its index and adds no custom format.
  for (const auto& [dizin, metin] : kYerlesikBicimler) k.sayi_bicimi_dizini.emplace(metin, dizin);
  const HucreBicimi varsayilan;
  // Index 4 is left out because BIFF font numbering skips it.
  for (uint16_t d : {0, 1, 2, 3, 5}) k.yazi_tipleri.push_back(yazi_tipi_of(d, varsayilan));
  k.son_yazi_tipi_dizini = 5;
  (void)xf_kaydi_ekle(k, varsayilan);  // XF 16 always fits
  // -1 marks a row or column without a record. With one entry for every valid number, a range
  // check is all a lookup needs before indexing.
  k.satir_konumu.assign(kEnBuyukSatir + 1, -1);
  k.sutun_konumu.assign(kEnBuyukSutun + 1, -1);
  return k;
}

StilNo bicim_ekle(XlsKitabi& k, HucreBicimi bicim) {
  // Nothing is built yet: the XF, its font and its number format come with the first cell that
  // uses the id. The two vectors must grow together, as the id indexes both.
  k.bicimler.push_back(std::move(bicim));
  k.bicim_onbellegi.push_back({});
  return static_cast<StilNo>(k.bicimler.size() - 1);
}

Sonuc<XlsSatiri*> satir_bilgisi(XlsKitabi& k, uint32_t satir) {
  if (satir > kEnBuyukSatir) return hata(satir_mesaji(satir));
  // The pointer leads into `satirlar`, so creating another row may move the records and leave it
  // dangling; use it before asking for a new row.
  if (k.satir_konumu[satir] >= 0) return &k.satirlar[k.satir_konumu[satir]];
  k.satir_konumu[satir] = static_cast<int32_t>(k.satirlar.size());
  XlsSatiri& s = k.satirlar.emplace_back();
  s.satir = static_cast<uint16_t>(satir);
  k.son_satir = std::max(k.son_satir, satir);
  k.ilk_satir = std::min(k.ilk_satir, satir);
  return &s;
}

Sonuc<XlsSutunu*> sutun_bilgisi(XlsKitabi& k, uint32_t sutun) {
  if (sutun > kEnBuyukSutun) return hata(sutun_mesaji(sutun));
  // As with rows, the returned pointer holds only until another column record is added.
  if (k.sutun_konumu[sutun] >= 0) return &k.sutunlar[k.sutun_konumu[sutun]];
  k.sutun_konumu[sutun] = static_cast<int16_t>(k.sutunlar.size());
  XlsSutunu& s = k.sutunlar.emplace_back();
  s.sutun = static_cast<uint16_t>(sutun);
  return &s;
}

Sonuc<uint16_t> xf_indeksi(XlsKitabi& k, StilNo stil) {
  // Style ids come only from bicim_ekle; any other is the caller's mistake,
  // refused rather than read out of bounds.
  if (stil >= k.bicimler.size()) return hata("Tanımsız hücre biçimi: " + std::to_string(stil));
  // One id gives one XF however many cells use it, which keeps the count within the limit.
  if (k.bicim_onbellegi[stil].yapildi) return k.bicim_onbellegi[stil].xf;
  auto xf = xf_kaydi_ekle(k, k.bicimler[stil]);
  if (!xf) return xf;
  k.bicim_onbellegi[stil] = {true, *xf};
  return xf;
}

uint32_t paylasilan_metin_ekle(PaylasilanMetinler& p, std::string_view metin) {
  // Counts writes, not distinct texts: storing "A", "B", "A" returns 0, 1, 0 and leaves a total of
  // 3 with two texts kept.
  ++p.toplam;
  if (auto it = p.dizin.find(metin); it != p.dizin.end()) return it->second;
  const auto dizin = static_cast<uint32_t>(p.metinler.size());
  p.metinler.emplace_back(metin);
  // The key must view the stored copy, not `metin`, whose characters belong to the caller.
  // Appending to a deque leaves its existing strings in place, so earlier keys stay valid.
  p.dizin.emplace(p.metinler.back(), dizin);
  return dizin;
}

double excel_tarih_seri(int64_t yil, int64_t ay, int64_t gun, int64_t saat, int64_t dakika,
                        int64_t saniye) {
  // Division rounding down, where C++ rounds toward zero: -1 / 400 must give -1 here so that `yoe`
  // stays within 0 to 399 for negative years too.
  auto taban_bol = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  // The year is counted from March, so a leap day falls at its end. January and February become
  // months 10 and 11 of the year before.
  int64_t y = yil, m = ay - 3;
  if (ay == 1 || ay == 2) {
    m = ay + 9;
    y = yil - 1;
  }
  const int64_t era = taban_bol(y, 400);
  const int64_t yoe = y - 400 * era;
  // Whole 400-year blocks, then years with their leap days, then the days before the month, then
  // the day. The last constant sets the origin: 1 January 1900 sums to 693902 and gives serial 1.
  const int64_t gunler = 146097 * era + 365 * yoe + taban_bol(yoe, 4) - taban_bol(yoe, 100) +
                         taban_bol(153 * m + 2, 5) + gun - 693901;
  double seri = static_cast<double>(gunler) +
                static_cast<double>(3600 * saat + 60 * dakika + saniye) / 86400.0;
  // The 1900 date system counts a 29 February 1900 that never was.
  if (seri > 59) seri += 1;
  return seri;
}

std::optional<HucreAdresi> hucre_adresi_ayristir(std::string_view a) {
  size_t i = 0;
  uint32_t sutun = 0;
  while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
    // Clearing this bit turns a lower-case ASCII letter into its capital.
    const char c = static_cast<char>(a[i] & ~0x20);
    // Base 26 with digits from 1 to 26: "AA" is 1 * 26 + 1 = 27, which is returned as column 26.
    // Checking the limit inside the loop also stops a long run of letters before it can overflow.
    sutun = sutun * 26 + static_cast<uint32_t>(c - 'A' + 1);
    if (sutun > 256) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == a.size()) return std::nullopt;
  uint32_t satir = 0;
  const size_t rakam_basi = i;
  while (i < a.size() && a[i] >= '0' && a[i] <= '9') {
    satir = satir * 10 + static_cast<uint32_t>(a[i] - '0');
    if (satir > 65536) return std::nullopt;
    ++i;
  }
  // The whole text must be used up, so "A1B" is refused, as is row 0. "B3" gives row 2, column 1.
  if (i == rakam_basi || i != a.size() || satir < 1 || sutun < 1) return std::nullopt;
  return HucreAdresi{satir - 1, sutun - 1};
}

Sonuc<std::vector<uint8_t>> formul_derle(std::string_view formul) {
  const std::string_view f = kirp(formul);
  auto desteklenmez = [&] { return hata("Desteklenmeyen formül: " + std::string(formul)); };
  // Accepts a single form, SUM over one range, in capitals. The checks also leave at least five
  // characters, so the size - 5 below cannot wrap around.
  if (f.size() <= 4 || f.substr(0, 4) != "SUM(" || f.back() != ')') return desteklenmez();
  const std::string_view ic = f.substr(4, f.size() - 5);
  const size_t iki_nokta = ic.find(':');
  if (iki_nokta == std::string_view::npos) return desteklenmez();
  const std::string_view sol = ic.substr(0, iki_nokta), sag = ic.substr(iki_nokta + 1);
  const auto a = hucre_adresi_ayristir(sol);
  if (!a) return hata("Geçersiz hücre: " + std::string(sol));
  const auto b = hucre_adresi_ayristir(sag);
  if (!b) return hata("Geçersiz hücre: " + std::string(sag));
  std::string s;
  Yazici y(s);
  // Length of the tokens that follow: 9 bytes for the area (a type byte and four 16-bit fields)
  // and 4 for the SUM. It must change with them.
  y.u16(13);
  y.u8(0x25);  // area, relative row and column
  y.u16(static_cast<uint16_t>(a->satir));
  y.u16(static_cast<uint16_t>(b->satir));
  // The two top bits mark row and column as relative; the column sits in the low byte.
  // "SUM(C2:C10)" writes rows 1 and 9 and the value 0xC002 twice.
  y.u16(static_cast<uint16_t>(a->sutun | 0xC000));
  y.u16(static_cast<uint16_t>(b->sutun | 0xC000));
  // The explicit length is needed because the literal contains zero bytes, where a view made from
  // the bare pointer would end.
  y.bayt(std::string_view("\x19\x10\x00\x00", 4));  // SUM of one argument
  return std::vector<uint8_t>(s.begin(), s.end());
}

Durum hucre_yaz(XlsKitabi& k, uint32_t satir, uint32_t sutun, const HucreDegeri& deger, StilNo stil) {
  auto s = satir_bilgisi(k, satir);
  if (!s) return s.hata_al();
  // Checked before the casts to 16 bits below, which would otherwise turn column 65537 into column
  // 1.
  if (sutun > kEnBuyukSutun) return hata(sutun_mesaji(sutun));
  sutun_sinirlarini_guncelle(k, **s, static_cast<uint16_t>(sutun));
  auto xf = xf_indeksi(k, stil);
  if (!xf) return xf.hata_al();
  // The row record stays where it is while the cell is encoded; only
  // satirlar can move, and nothing here appends to it.
  auto h = hucre_kodla(k, deger, *xf);
  if (!h) return h.hata_al();
  return hucre_ekle(**s, static_cast<uint16_t>(sutun), std::move(*h));
}

Durum sutun_genisligi_ata(XlsKitabi& k, uint32_t sutun, uint16_t genislik) {
  auto s = sutun_bilgisi(k, sutun);
  if (!s) return s.hata_al();
  (*s)->genislik = genislik;
  return {};
}

Durum satir_yuksekligi_ata(XlsKitabi& k, uint32_t satir, uint16_t yukseklik) {
  // A height can be set before or without any cell: the row is created here and its column range
  // stays unset.
  auto s = satir_bilgisi(k, satir);
  if (!s) return s.hata_al();
  (*s)->yukseklik = yukseklik;
  (*s)->ozel_yukseklik = true;
  return {};
}

Durum birlesik_yaz(XlsKitabi& k, uint32_t satir, uint32_t ilk, uint32_t son,
                   const HucreDegeri& deger, StilNo stil) {
  if (son > kEnBuyukSutun) return hata(sutun_mesaji(son));
  // A merged range needs at least two columns, so equal ends are refused as well.
  if (ilk >= son) {
    return hata("Birleşik alan geçersiz: sütun " + std::to_string(ilk) + " - " + std::to_string(son));
  }
  if (auto d = hucre_yaz(k, satir, ilk, deger, stil); !d) return d;
  // hucre_yaz has succeeded, so the row exists and the format's XF is in the cache; both can be
  // read directly.
  XlsSatiri& s = k.satirlar[k.satir_konumu[satir]];
  sutun_sinirlarini_guncelle(k, s, static_cast<uint16_t>(ilk + 1));
  sutun_sinirlarini_guncelle(k, s, static_cast<uint16_t>(son));
  const uint16_t xf = k.bicim_onbellegi[stil].xf;
  // The whole rest of the range is checked before a blank goes in, so the insertions below cannot
  // meet an occupied column and their results can be dropped.
  for (uint32_t c = ilk + 1; c <= son; ++c) {
    if (dolu_mu(s, static_cast<uint16_t>(c))) return iki_kez(satir, c);
  }
  (void)hucre_ekle(s, static_cast<uint16_t>(ilk + 1),
                   {xf, XlsHucresi::BosAralik{static_cast<uint16_t>(ilk + 1), static_cast<uint16_t>(son)}});
  // For columns 2 to 5 the value sits at 2, one blank run for 3 to 5 is stored at 3, and 4 and 5
  // get placeholders. Without these a later write inside the range would not be caught as a double
  // write.
  for (uint32_t c = ilk + 2; c <= son; ++c)
    (void)hucre_ekle(s, static_cast<uint16_t>(c), {xf, XlsHucresi::Kaplanmis{}});
  k.birlesik_alanlar.push_back({static_cast<uint16_t>(satir), static_cast<uint16_t>(satir),
                                static_cast<uint16_t>(ilk), static_cast<uint16_t>(son)});
  return {};
}

}  // namespace motor
