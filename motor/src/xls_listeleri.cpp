/*
 * Lays out the two tax lists on the workbook model and writes each as an .xls file. Both writers
 * take the same path: check the row count and the long texts, create the folder, then fill in
 * title, headers, data rows and totals, and hand the model to xls_dosyasi_yaz. The column tables
 * drive header texts and widths and also name the column in error messages. Rows and columns are
 * zero-based in the calls, and column 0 stays empty, so table entry 0 lands in column B. The first
 * failing step ends the writer with its error.
 */
#include "xls_listeleri.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "config.hpp"
#include "gib_xls.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// Data rows start on sheet row 5 (index 4), below the title and the header.
constexpr uint32_t kIlkVeriSatiri = 4;
// Zero-based like the row above, so the headers stand on sheet row 4.
constexpr uint32_t kBaslikSatiri = 3;

// The place in the table decides the column: entry i belongs to sheet column i + 1. Inserting an
// entry shifts the later headers, so the column numbers in the row writers and the totals must
// move with it.
struct Sutun {
  const char* baslik;
  uint16_t genislik;
};

// Fifteen entries, filling columns B to P.
constexpr Sutun kIndirilecekSutunlari[] = {
    {"Sıra No", 1133},
    {"Alış Faturasının Tarihi", 3218},
    {"Alış Faturasının Serisi", 2194},
    {"Alış Faturasının Sıra No'su", 2816},
    {"Satıcının Adı-Soyadı / Ünvanı", 4388},
    {"Satıcının Vergi Kimlik Numarası / TC Kimlik Numarası", 3766},
    {"Alınan Mal ve/veya Hizmetin Cinsi", 4352},
    {"Alınan Mal ve/veya Hizmetin Miktarı", 3035},
    {"Alınan Mal ve/veya Hizmetin KDV Hariç Tutarı", 3254},
    {"KDV'si", 2340},
    {"Tevkifatlı Faturanın Tevkifata Tabi Olmayan Ve Bu Dönemde İndirilen Kdv Tutarı", 3291},
    {"2 Nolu Beyannamede Ödenen Kdv Tutarı", 3840},
    {"Toplam İndirilen KDV Tutarı", 4022},
    {"GGB Tescil No'su (Alış İthalat İse)", 3657},
    {"Belgenin İndirim Hakkının Kullanıldığı KDV Dönemi", 2340},
};

// Twelve entries, filling columns B to M; the merged title spans the same twelve.
constexpr Sutun kSatisSutunlari[] = {
    {"Sıra No", 2816},
    {"Satış Faturasının Tarihi", 2852},
    {"Satış Faturasının Serisi", 2889},
    {"Satış Faturasının Sıra No'su", 3803},
    {"Alıcının Adı-Soyadı / Ünvanı", 2998},
    {"Alıcının Vergi Kimlik Numarası / TC Kimlik Numarası", 5595},
    {"Satılan Mal ve/veya Hizmetin Cinsi", 3986},
    {"Satılan Mal ve/veya Hizmetin Miktarı", 2340},
    {"Satılan Mal ve/veya Hizmetin KDV Hariç Tutarı", 2340},
    {"KDV'si", 2340},
    {"Yapılan Tevkifat Tutarı", 2230},
    {"İade Hakkı Doğuran İşlem Türü", 3500},
};

constexpr const char* kSatisBasligi =
    "KISMİ TEVKİFAT / \"İSTEĞE BAĞLI TAM TEVKİFAT UYGULAMASI\" KAPSAMINDA TEVKİFATLI "
    "SATIŞLARA İLİŞKİN SATIŞ FATURASI LİSTESİ";

// The formats of the data cells, registered once per list.
struct VeriBicimleri {
  // Handles returned by bicim_ekle, valid for the workbook they were registered in.
  StilNo metin, tutar, tarih, tamsayi;
};

// Called once before the row loop, so the data rows share four registrations instead of adding
// their own for each cell.
VeriBicimleri veri_bicimleri(XlsKitabi& k) {
  VeriBicimleri b;
  b.metin = bicim_ekle(k, liste_bicimi("@", false, false, 1));
  b.tutar = bicim_ekle(k, liste_bicimi("#,##0.00", false, false, 1));
  b.tarih = bicim_ekle(k, liste_bicimi("DD.MM.YYYY", false, false, 1));
  b.tamsayi = bicim_ekle(k, liste_bicimi("0", false, false, 1));
  return b;
}

// Headers get a format registration each: the template carries one per column.
template <size_t N>
Durum basliklari_yaz(XlsKitabi& k, const Sutun (&sutunlar)[N]) {
  // Counts from 1 because column A is left free; the table index is therefore c - 1.
  for (uint32_t c = 1; c <= N; ++c) {
    const StilNo s = bicim_ekle(k, liste_bicimi("General", true, true, 1));
    if (auto d = hucre_yaz(k, kBaslikSatiri, c, HucreDegeri::metin(sutunlar[c - 1].baslik), s); !d)
      return d;
    if (auto d = sutun_genisligi_ata(k, c, sutunlar[c - 1].genislik); !d) return d;
  }
  return {};
}

Durum tarih_yaz(XlsKitabi& k, uint32_t satir, uint32_t sutun, std::string_view metin,
                const VeriBicimleri& b) {
  // A date that cannot be parsed does not fail the list: the cell gets an empty text in the text
  // format instead.
  if (const auto t = liste_tarihi_ayristir(metin))
    return hucre_yaz(k, satir, sutun, HucreDegeri::tarih(t->yil, t->ay, t->gun), b.tarih);
  return hucre_yaz(k, satir, sutun, HucreDegeri::metin(""), b.metin);
}

// Works for columns 0 to 25 alone, as it makes a single letter: 9 gives "J". The totals reach
// column 13, which is "N".
std::string sutun_harfi(uint32_t sutun) { return std::string(1, static_cast<char>('A' + sutun)); }

// "TOPLAM" under the quantity column, then a SUM over the data rows of each
// amount column; an empty list gets plain zeros, since SUM(J5:J4) would be
// a range turned upside down.
Durum toplamlari_yaz(XlsKitabi& k, size_t adet, uint32_t ilk_sutun, uint32_t son_sutun) {
  // This is the zero-based index of the totals row and, at the same time, the one-based number of
  // the last data row. Three rows take indexes 4 to 6, so satir is 7: the totals go to sheet row 8
  // and column J gets SUM(J5:J7).
  const uint32_t satir = static_cast<uint32_t>(adet) + kIlkVeriSatiri;
  const StilNo etiket = bicim_ekle(k, liste_bicimi("@", true, false, 1));
  // Column 8 is I, directly left of the first summed column.
  if (auto d = hucre_yaz(k, satir, 8, HucreDegeri::metin("TOPLAM"), etiket); !d) return d;
  for (uint32_t c = ilk_sutun; c <= son_sutun; ++c) {
    const StilNo s = bicim_ekle(k, liste_bicimi("#,##0.00", true, false, 1));
    const std::string x = sutun_harfi(c);
    const HucreDegeri deger =
        adet == 0 ? HucreDegeri::sayi(0)
                  : HucreDegeri::formul("SUM(" + x + "5:" + x + std::to_string(satir) + ")");
    if (auto d = hucre_yaz(k, satir, c, deger, s); !d) return d;
  }
  return {};
}

// Writes the cells of one data row left to right and stops at the first failure.
class SatirYazici {
 public:
  SatirYazici(XlsKitabi& k, uint32_t satir) : k_(k), satir_(satir) {}
  SatirYazici& yaz(uint32_t sutun, const HucreDegeri& d, StilNo s) {
    // After a failure the later calls in the chain do nothing, so the first error is the one kept.
    // Their arguments are still evaluated.
    if (durum_) durum_ = hucre_yaz(k_, satir_, sutun, d, s);
    return *this;
  }
  SatirYazici& tarih(uint32_t sutun, std::string_view metin, const VeriBicimleri& b) {
    if (durum_) durum_ = tarih_yaz(k_, satir_, sutun, metin, b);
    return *this;
  }
  Durum sonuc() const { return durum_; }

 private:
  // A reference to the caller's workbook, so the writer must not outlive it; it is made anew for
  // each row.
  XlsKitabi& k_;
  uint32_t satir_;
  // Starts out as success, which lets the first write through.
  Durum durum_;
};

HucreDegeri metin(std::string_view m) { return HucreDegeri::metin(std::string(m)); }

// The data rows the sheet has room for: 65,536 rows, of which the title, the
// header and the totals take five.
constexpr size_t kEnFazlaVeriSatiri = 65531;

constexpr const char* kIndirilecekListesi = "İndirilecek KDV listesi";
constexpr const char* kSatisListesi = "Tevkifatlı satış faturaları listesi";



// The format holds a cell text of at most 32,767 characters (UTF-16 units):
// a longer one is named with its row, invoice and column before anything is
// built, instead of the bare limit at the end.
template <size_t N>
Durum metin_siniri(const char* liste, size_t sira, std::string_view fatura_no, const Sutun (&sutunlar)[N],
                   std::initializer_list<std::pair<uint32_t, std::string_view>> metinler) {
  // The pair holds the sheet column and the text for it. The column is one-based against the
  // table, hence sutun - 1 when the message looks up the header.
  for (const auto& [sutun, m] : metinler) {
    if (m.size() <= 32767) continue;  // a UTF-16 unit takes at least one byte
    size_t birim = 0;
    // A character above U+FFFF takes a surrogate pair, so 20,000 such characters count as 40,000
    // units and are refused.
    for (char32_t c : Karakterler(m)) birim += c > 0xFFFF ? 2 : 1;
    if (birim <= 32767) continue;
    // The invoice number is cut to 40 characters, so an overlong one cannot swell the message.
    return hata(std::string(liste) + ": " + std::to_string(sira) + ". satırdaki " +
                std::string(ilk_karakterler(fatura_no, 40)) + " faturasının " + sutunlar[sutun - 1].baslik +
                " metni 32.767 karakterden uzun.");
  }
  return {};
}

}  // namespace

// Both lists take their cell formats from here, so a change shows in titles, headers, data and
// totals alike.
HucreBicimi liste_bicimi(std::string sayi_bicimi, bool kalin, bool baslik, uint8_t kenarlik) {
  HucreBicimi b;
  b.sayi_bicimi = std::move(sayi_bicimi);
  b.yazi_tipi = "Calibri";
  // Font height is in twentieths of a point: 200 is 10 points.
  b.yazi_yuksekligi = 200;
  b.yazi_rengi = 0x7FFF;
  // A header is bold whatever `kalin` says.
  b.kalin = (kalin || baslik) ? 1 : 0;
  b.karakter_kumesi = 1;
  b.kilitli = 1;
  // Horizontal 2 is centre and 0 lets the value type decide; vertical 1 is centre and 2 is bottom.
  b.yatay_hizalama = baslik ? 2 : 0;
  b.dikey_hizalama = baslik ? 1 : 2;
  b.metni_kaydir = baslik ? 1 : 0;
  b.sol_kenarlik = b.sag_kenarlik = b.ust_kenarlik = b.alt_kenarlik = kenarlik;
  b.sol_kenarlik_rengi = b.sag_kenarlik_rengi = b.ust_kenarlik_rengi = b.alt_kenarlik_rengi =
      b.capraz_kenarlik_rengi = 64;
  // Pattern 1 is a solid fill drawn in the foreground colour; pattern 0 draws no fill, so the
  // colours below then have no effect.
  b.dolgu_deseni = baslik ? 1 : 0;
  b.dolgu_on_rengi = baslik ? 22 : 64;
  b.dolgu_arka_rengi = 65;
  return b;
}

std::optional<int64_t> donem_sayisi(std::string_view yil, std::string_view ay) {
  const auto y = isaretli_tamsayi_oku(yil);
  const auto a = isaretli_tamsayi_oku(ay);
  if (!y || !a) return std::nullopt;
  // A year too large for the period number gives a blank cell, never a wrapped one.
  int64_t yuz_kat = 0, donem = 0;
  // The builtins return true when the result does not fit. The product is tested first, so the sum
  // is formed just from a valid yuz_kat.
  if (__builtin_mul_overflow(*y, int64_t{100}, &yuz_kat) || __builtin_add_overflow(yuz_kat, *a, &donem))
    return std::nullopt;
  return donem;
}

namespace {

// At the limit the last data row has index 65,534 and the totals take 65,535, the last row of the
// sheet. One more invoice would push the totals off it.
Durum satir_siniri(const char* liste, size_t adet) {
  if (adet <= kEnFazlaVeriSatiri) return {};
  return hata(std::string(liste) + " .xls biçiminde en fazla 65.531 fatura satırı alabilir; bu dönemde " +
              adet_metni(adet) + " satır var.");
}

}  // namespace

// Exposed apart from the writer, so a caller can test a count before it has a file to write; the
// writer runs the same check first.
Durum indirilecek_listesi_siniri(size_t adet) { return satir_siniri(kIndirilecekListesi, adet); }
Durum tevkifatli_satis_listesi_siniri(size_t adet) { return satir_siniri(kSatisListesi, adet); }

Durum indirilecek_kdv_listesi_yaz(std::span<const IndirilecekSatir> satirlar,
                                  const std::filesystem::path& yol, std::string_view yil,
                                  std::string_view ay) {
  if (auto d = indirilecek_listesi_siniri(satirlar.size()); !d) return d;
  for (size_t i = 0; i < satirlar.size(); ++i) {
    const IndirilecekSatir& r = satirlar[i];
    // The identity number goes into its cell uncut, so its length is tested here. The row's own
    // series is tested when it will be used, that is when the row brings a sequence number; an
    // empty view stands in otherwise.
    if (auto d = metin_siniri(kIndirilecekListesi, i + 1, r.fatura_no, kIndirilecekSutunlari,
                              {{3, r.sira_no.empty() ? std::string_view() : std::string_view(r.seri)}, {6, r.vkn}});
        !d)
      return d;
  }
  // Comes after the checks, so a refused list leaves no new folder behind.
  if (auto d = ust_klasoru_olustur(yol); !d) return d;
  XlsKitabi k = xls_kitabi_olustur("İndirilecek KDV Listesi");

  const StilNo baslik = bicim_ekle(k, liste_bicimi("General", true, false, 0));
  // Row 1 and column 7 are cell H2.
  if (auto d = hucre_yaz(k, 1, 7, HucreDegeri::metin("İNDİRİLECEK KDV LİSTESİ"), baslik); !d) return d;
  if (auto d = basliklari_yaz(k, kIndirilecekSutunlari); !d) return d;
  if (auto d = satir_yuksekligi_ata(k, kBaslikSatiri, 1100); !d) return d;
  if (auto d = sutun_genisligi_ata(k, 0, 1609); !d) return d;
  const VeriBicimleri b = veri_bicimleri(k);
  // Worked out once, since the period is the same for each row.
  const std::optional<int64_t> donem = donem_sayisi(yil, ay);

  uint32_t satir = kIlkVeriSatiri;
  // `i` and `satir` advance together: entry 0 goes to index 4, which is sheet row 5, and shows
  // sequence number 1.
  for (size_t i = 0; i < satirlar.size(); ++i, ++satir) {
    const IndirilecekSatir& s = satirlar[i];
    // A row that brings its own sequence number keeps its series, even an
    // empty one; otherwise both come from the document number.
    SeriSira ss = s.sira_no.empty() ? fatura_no_bol(s.fatura_no, s.belge_kodu)
                                    : SeriSira{s.seri, s.sira_no};
    SatirYazici y(k, satir);
    // Column numbers follow kIndirilecekSutunlari, one-based. An absent optional amount becomes an
    // empty text in the amount format rather than 0; the cell looks blank and adds nothing to the
    // SUM below it.
    y.yaz(1, HucreDegeri::sayi(static_cast<double>(i + 1)), b.tamsayi)
        .tarih(2, s.tarih, b)
        .yaz(3, metin(ss.seri), b.metin)
        .yaz(4, metin(ilk_karakterler(ss.sira_no, 20)), b.metin)
        .yaz(5, metin(metni_sadelestir(s.unvan, 100)), b.metin)
        .yaz(6, metin(s.vkn), b.metin)
        .yaz(7, metin(metni_sadelestir(s.mal_hizmet, 100)), b.metin)
        .yaz(8, metin(metni_sadelestir(s.miktar, 50)), b.metin)
        .yaz(9, HucreDegeri::tutar(s.matrah), b.tutar)
        .yaz(10, HucreDegeri::tutar(s.kdv), b.tutar)
        .yaz(11, s.k ? HucreDegeri::tutar(*s.k) : HucreDegeri::metin(""), b.tutar)
        .yaz(12, s.l ? HucreDegeri::tutar(*s.l) : HucreDegeri::metin(""), b.tutar)
        .yaz(13, HucreDegeri::tutar(s.m), b.tutar)
        .yaz(14, HucreDegeri::metin(""), b.metin)
        .yaz(15, donem ? HucreDegeri::sayi(static_cast<double>(*donem)) : HucreDegeri::metin(""),
             b.tamsayi);
    // Checked once per row, as the chain has kept the first error.
    if (auto d = y.sonuc(); !d) return d;
  }
  // Columns 9 to 13 are the five amounts, J to N; the document and period columns after them are
  // not summed.
  if (auto d = toplamlari_yaz(k, satirlar.size(), 9, 13); !d) return d;
  // Up to here the list exists in memory alone, so an earlier error leaves the file at `yol` as it
  // was.
  return xls_dosyasi_yaz(k, yol);
}

Durum tevkifatli_satis_listesi_yaz(std::span<const Fatura> faturalar,
                                   const std::filesystem::path& yol) {
  if (auto d = tevkifatli_satis_listesi_siniri(faturalar.size()); !d) return d;
  // The buyer's identity number is the invoice field written without a length limit, so it is the
  // one measured. Row numbers in the message start at 1.
  for (size_t i = 0; i < faturalar.size(); ++i)
    if (auto d = metin_siniri(kSatisListesi, i + 1, faturalar[i].fatura_no, kSatisSutunlari, {{6, faturalar[i].karsi_vkn}});
        !d)
      return d;
  if (auto d = ust_klasoru_olustur(yol); !d) return d;
  XlsKitabi k = xls_kitabi_olustur("Tablo");

  const StilNo baslik = bicim_ekle(k, liste_bicimi("General", true, false, 0));
  // One cell merged over columns 1 to 12 of row 1, as wide as the table.
  if (auto d = birlesik_yaz(k, 1, 1, 12, HucreDegeri::metin(kSatisBasligi), baslik); !d) return d;
  if (auto d = basliklari_yaz(k, kSatisSutunlari); !d) return d;
  if (auto d = satir_yuksekligi_ata(k, kBaslikSatiri, 900); !d) return d;
  const VeriBicimleri b = veri_bicimleri(k);

  uint32_t satir = kIlkVeriSatiri;
  for (size_t i = 0; i < faturalar.size(); ++i, ++satir) {
    const Fatura& f = faturalar[i];
    // Sales are e-invoices: their number is split by the e-invoice rule,
    // whatever series the invoice itself carries.
    const SeriSira ss = fatura_no_bol(f.fatura_no, "01");
    const std::string_view islem = islem_turu_kodu(f.tevkifat_kodu);
    SatirYazici y(k, satir);
    // Column numbers follow kSatisSutunlari. The text columns for name, goods and quantity are
    // shortened on the way in, and the amounts go in through HucreDegeri::tutar.
    y.yaz(1, HucreDegeri::sayi(static_cast<double>(i + 1)), b.tamsayi)
        .tarih(2, f.tarih_gib, b)
        .yaz(3, metin(ss.seri), b.metin)
        .yaz(4, metin(ilk_karakterler(ss.sira_no, 20)), b.metin)
        .yaz(5, metin(metni_sadelestir(f.karsi_unvan, 100)), b.metin)
        .yaz(6, metin(f.karsi_vkn), b.metin)
        .yaz(7, metin(metni_sadelestir(f.aciklama_ozet, 100)), b.metin)
        .yaz(8, metin(metni_sadelestir(f.miktar_ozet, 50)), b.metin)
        .yaz(9, HucreDegeri::tutar(f.matrah), b.tutar)
        .yaz(10, HucreDegeri::tutar(f.toplam_kdv), b.tutar)
        .yaz(11, HucreDegeri::tutar(f.tevkif_edilen_kdv), b.tutar)
        .yaz(12, metin(islem), b.metin);
    if (auto d = y.sonuc(); !d) return d;
  }
  // Sums columns 9 to 11, J to L; column 12 holds a code and gets no total.
  if (auto d = toplamlari_yaz(k, faturalar.size(), 9, 11); !d) return d;
  return xls_dosyasi_yaz(k, yol);
}

}  // namespace motor
