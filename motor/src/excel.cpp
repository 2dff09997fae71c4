/*
 * Writes two Excel workbooks: the list of invoices with incurred VAT, and the ledger
 * reconciliation report with a summary sheet and a detail sheet. Before opening its workbook, each
 * writer sees to the target folder and scans the texts to choose the writing mode; it then fills
 * the sheets from the top row down and saves as its last step. Errors travel as return values, so
 * the first failing step ends the writer with its message. Cell formats are plain values built
 * from one another, and those needed on many rows are prepared once per sheet. Amounts stay
 * decimals until they are turned into doubles for their cells.
 */
#include "excel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "beyanname_raporu.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "platform/xlsx.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// The first failing writer step ends the whole workbook with its message.
#define DENE(x)                        \
  do {                                 \
    if (auto d_ = (x); !d_) return d_; \
  } while (0)

// Excel's format code for amounts: 1234.5 shows with a thousands separator and two decimals. The
// cell itself still holds the plain number, so it can be summed.
constexpr std::string_view kTutarBicimi = "#,##0.00";

// ---- incurred-VAT list ----

constexpr std::string_view kYuklenilenBasliklari[] = {
    "Sıra No",
    "Alış Faturasının Tarihi",
    "Alış Faturasının Serisi",
    "Alış Faturasının Sıra No'su",
    "Satıcının Adı-Soyadı / Unvanı",
    "Satıcı VKN / TCKN",
    "Alınan Mal ve/veya Hizmetin Cinsi",
    "Alınan Mal ve/veya Hizmetin Miktarı",
    "KDV Hariç Tutarı",
    "KDV'si",
    "Bünyeye Giren KDV (Yüklenilen)",
};
// yuklenilen_kdv_listesi_yaz indexes each row up to this count without a bounds check, so
// yuklenilen_kdv_satirlari must give one cell per heading, in the same order. A new heading needs
// its cell there, and metin_sutunu_mu goes by position too.
constexpr size_t kYuklenilenSutun = std::size(kYuklenilenBasliklari);

// Date, series, sequence number and tax number are codes: Excel must not turn
// "0012" into 12 or a long number into 1.2E+15 when the user edits them.
bool metin_sutunu_mu(size_t c) { return c == 1 || c == 2 || c == 3 || c == 5; }

// ---- reconciliation report ----

XlsxBicimi duz_bicim() {
  // The base of the body cells on both report sheets: the bold, amount, centred and left-aligned
  // forms start from a copy of it, so a change here shows in all of them.
  XlsxBicimi b;
  b.boyut = 9;
  b.kenarlari_ciz(XlsxCizgi::Ince, 0xD9D9D9);
  return b;
}

XlsxBicimi kalin_bicim() {
  XlsxBicimi b = duz_bicim();
  b.kalin = true;
  return b;
}

XlsxBicimi rapor_basligi_bicimi() {
  XlsxBicimi b;
  b.boyut = 13;
  b.kalin = true;
  b.yazi_rengi = 0xFFFFFF;
  b.dolgu = 0x1F497D;
  b.yatay = XlsxYatay::Orta;
  b.dikey = XlsxDikey::Orta;
  return b;
}

// Starts from the shared kenarlik_bicimi, not from duz_bicim. Wrapping lets a heading longer than
// its column run onto a second line, for which detay_sayfasi_yaz makes the heading row taller.
XlsxBicimi sutun_basligi_bicimi() {
  XlsxBicimi b = kenarlik_bicimi();
  b.boyut = 10;
  b.kalin = true;
  b.yazi_rengi = 0xFFFFFF;
  b.dolgu = 0x1F497D;
  b.yatay = XlsxYatay::Orta;
  b.dikey = XlsxDikey::Orta;
  b.kaydir = true;
  return b;
}

// Takes the format by value, as ortali and sola_dayali do, so the caller's own stays as it was: a
// summary row uses one format for its text cells and this variant of it for its numbers.
XlsxBicimi tutar_hali(XlsxBicimi b) {
  b.sayi_bicimi = kTutarBicimi;
  b.yatay = XlsxYatay::Sag;
  b.dikey = XlsxDikey::Orta;
  return b;
}

XlsxBicimi ortali(XlsxBicimi b) {
  b.yatay = XlsxYatay::Orta;
  b.dikey = XlsxDikey::Orta;
  return b;
}

XlsxBicimi sola_dayali(XlsxBicimi b) {
  b.yatay = XlsxYatay::Sol;
  b.dikey = XlsxDikey::Orta;
  return b;
}

// Excel stores numbers as doubles. Differences are taken and compared as Ondalik before this
// point, so binary rounding does not enter them.
double sayi(const Ondalik& d) { return d.ondaliga(); }

// The system's text alone would not say which report could not be written.
Durum klasoru_hazirla(const std::filesystem::path& yol) {
  if (auto d = ust_klasoru_olustur(yol); !d) return hata(utf8_onar(yol.native()) + ": " + d.hata());
  return {};
}

// A cell of the summary table: empty, text or number.
using OzetHucresi = std::variant<std::monostate, std::string, double>;

// One row of the upper summary table: `kalin` picks the bold or the plain format for the whole
// row, and the five cells go to columns 0 to 4.
struct OzetSatiri {
  bool kalin;
  OzetHucresi hucreler[5];
};

// Holds a reference and views, not copies: the MutabakatSonucu it is filled from must outlive it.
// That holds in ozet_sayfasi_yaz, where the array is a local.
struct Kategori {
  std::string_view baslik;
  uint64_t adet;
  const Ondalik& tutar;
  std::string_view aciklama;
  XlsxRenk renk;
};

struct DetaySutunu {
  std::string_view baslik;
  double genislik;
};

// The position here is the sheet column. detay_sayfasi_yaz writes its cells by fixed numbers 0 to
// 12, so moving, adding or removing an entry means changing those numbers as well.
constexpr DetaySutunu kDetaySutunlari[] = {
    {"S.No", 6},
    {"Durum", 16},
    {"Fatura / Belge No", 20},
    {"Belge Tarihi", 13},
    {"Cari Unvan", 35},
    {"Cari VKN/TCKN", 16},
    {"XML Matrah", 15},
    {"XML KDV", 15},
    {"Defter 191 KDV", 15},
    {"Fark (XML-Defter)", 15},
    {"Yevmiye No", 14},
    {"Hesap Kodu", 15},
    {"Açıklama / Mutabakat Notu", 45},
};

// The tints of the detail rows: ignored, matched, amounts differ, not in the
// ledger, no XML (the rest).
constexpr XlsxRenk kSatirRenkleri[] = {0xE0E0E0, 0xE2EFDA, 0xFFF2CC, 0xFCE4D6, 0xDDEBF7};

// An index into kSatirRenkleri, and so into DetayBicimleri::durumlar, which has the same length.
// The ignored mark is tested first: an ignored row whose amounts differ gives 0, not 2.
std::size_t satir_rengi(const MutabakatSatiri& s) {
  if (s.yok_sayildi) return 0;
  switch (s.durum) {
    case MutabakatDurumu::TamEslesti: return 1;
    case MutabakatDurumu::TutarFarki: return 2;
    case MutabakatDurumu::DefterdeYok: return 3;
    case MutabakatDurumu::XmlYok: break;
  }
  return 4;
}

Durum ozet_sayfasi_yaz(XlsxSayfasi& s, const MutabakatSonucu& m) {
  const std::string donem = m.yil + " / " + m.ay;
  DENE(s.birlestir(0, 0, 0, 4, "E-DEFTER 191 İNDİRİLECEK KDV MUTABAKAT VE UYGUNLUK RAPORU (" + donem + ")",
                   rapor_basligi_bicimi()));
  DENE(s.satir_yuksekligi_piksel(0, 43));

  // Invoices minus ledger debits, so a positive total means more VAT on the invoices than in the
  // ledger: 1000.00 against 900.00 gives 100.00. The subtraction can fail, and then the sheet ends
  // with that error.
  auto fark = m.toplam_xml_kdv.cikar(m.toplam_defter_borc);
  if (!fark) return fark.hata_al();
  // Counts in the upper table are texts such as "12 Adet"; the category rows further down write
  // theirs as numbers.
  auto adet = [](uint64_t n) { return std::to_string(n) + " Adet"; };
  const std::monostate bos;
  // Empty cells are listed too, because they are written as formatted blanks: without them the
  // borders would break off after a row's last value. The last entry is the heading of the
  // category rows that follow.
  const OzetSatiri tablo[] = {
      {true, {std::string("Dönem"), donem, bos, bos, bos}},
      {true,
       {std::string("Genel Mutabakat Durumu"),
        std::string(m.tam_uyumlu_mu ? "TAM UYUMLU" : "FARKLILIKLAR TESPİT EDİLDİ"), bos, bos, bos}},
      {false,
       {std::string("Alış XML Faturaları Toplamı"), adet(m.toplam_xml_adet), sayi(m.toplam_xml_kdv),
        std::string("TL (XML İndirilecek KDV)"), bos}},
      {false,
       {std::string("E-Defter 191 Borç Kayıtları Toplamı"), adet(m.toplam_defter_adet), sayi(m.toplam_defter_borc),
        std::string("TL (Resmi Defter 191 Borç)"), bos}},
      {true, {std::string("Toplam Fark (XML KDV - Defter Borç)"), bos, sayi(*fark), std::string("TL"), bos}},
      {false,
       {std::string("Görmezden Gelinen Belgeler (özet dışı)"), adet(m.yok_sayilan_adet), bos,
        std::string("Kullanıcı tarafından işaretlendi (şahsi gider vb.)"), bos}},
      {false, {bos, bos, bos, bos, bos}},
      {true,
       {std::string("Kategori / Durum"), std::string("Fatura Adedi"), std::string("KDV Tutarı (TL)"),
        std::string("Açıklama / Yasal Kural"), bos}},
  };
  // Rows count from 0. The title takes row 0 and row 1 stays empty; the eight table rows then fill
  // 2 to 9, and `satir` carries on so that the four categories land on 10 to 13.
  uint32_t satir = 2;
  for (const OzetSatiri& t : tablo) {
    const XlsxBicimi bicim = t.kalin ? kalin_bicim() : duz_bicim();
    for (uint16_t c = 0; c < 5; ++c) {
      const OzetHucresi& h = t.hucreler[c];
      if (const auto* t = std::get_if<std::string>(&h))
        DENE(s.metin_veya_bos_yaz(satir, c, *t, bicim));
      else if (const auto* d = std::get_if<double>(&h))
        DENE(s.sayi_yaz(satir, c, *d, tutar_hali(bicim)));
      else
        DENE(s.bos_yaz(satir, c, bicim));
    }
    ++satir;
  }

  // The tints repeat entries 1 to 4 of kSatirRenkleri, so that a category has the colour of its
  // status cells on the detail sheet. Change both together.
  const Kategori kategoriler[] = {
      {"Tam Eşleşen Faturalar", m.tam_eslesen_adet, m.tam_eslesen_kdv,
       "XML ve Defter 191 tutarları kuruşu kuruşuna uyuşuyor.", 0xE2EFDA},
      {"Tutar Farkı Olan Faturalar", m.tutar_farki_adet, m.toplam_fark,
       "Fatura no eşleşti ancak KDV tutarı defterle farklı (Örn: ÖİV, fon, kısmi indirim).", 0xFFF2CC},
      {"Defterde Olmayan Faturalar (Sadece XML)", m.defterde_olmayan_adet, m.defterde_olmayan_kdv,
       "DİKKAT: Deftere kaydedilmeyen faturalar GİB iade listesine konulamaz!", 0xFCE4D6},
      {"XML'i Olmayan Kayıtlar (Sadece Defter)", m.xml_olmayan_adet, m.xml_olmayan_kdv,
       "Defterde 191 kaydı var fakat XML klasöründe faturası bulunamadı (Fiş, makbuz vb.).", 0xDDEBF7},
  };
  for (const Kategori& k : kategoriler) {
    XlsxBicimi bicim = kalin_bicim();
    bicim.dolgu = k.renk;
    DENE(s.satir_yuksekligi_piksel(satir, 32));
    DENE(s.metin_yaz(satir, 0, k.baslik, bicim));
    DENE(s.sayi_yaz(satir, 1, static_cast<double>(k.adet), ortali(bicim)));
    DENE(s.sayi_yaz(satir, 2, sayi(k.tutar), tutar_hali(bicim)));
    DENE(s.metin_yaz(satir, 3, k.aciklama, bicim));
    ++satir;
  }

  constexpr double kGenislikler[] = {32, 16, 22, 55, 15};
  for (uint16_t c = 0; c < 5; ++c) DENE(s.sutun_genisligi(c, kGenislikler[c]));
  return {};
}

// The formats of the detail rows, made once for the sheet.
struct DetayBicimleri {
  XlsxHazirBicim orta, sol, tutar, kalin_tutar;
  XlsxHazirBicim durumlar[std::size(kSatirRenkleri)];  // the status cell in each row tint
};

// Pairs each target field with its format, so that one loop prepares all nine (four general ones
// and one per tint) and one check handles failure. The pointers lead into the local `d`, which
// must stay in place until the loop is done.
Sonuc<DetayBicimleri> detay_bicimleri(XlsxSayfasi& s) {
  DetayBicimleri d;
  XlsxBicimi kalin_tutar = tutar_hali(duz_bicim());
  kalin_tutar.kalin = true;
  std::vector<std::pair<XlsxHazirBicim*, XlsxBicimi>> liste = {
      {&d.orta, ortali(duz_bicim())},
      {&d.sol, sola_dayali(duz_bicim())},
      {&d.tutar, tutar_hali(duz_bicim())},
      {&d.kalin_tutar, kalin_tutar},
  };
  for (std::size_t i = 0; i < std::size(kSatirRenkleri); ++i) {
    XlsxBicimi durum = ortali(kalin_bicim());
    durum.dolgu = kSatirRenkleri[i];
    liste.emplace_back(&d.durumlar[i], durum);
  }
  for (const auto& [hedef, bicim] : liste) {
    auto h = s.hazirla(bicim);
    if (!h) return h.hata_al();
    *hedef = *h;
  }
  return d;
}

Durum detay_sayfasi_yaz(XlsxSayfasi& s, const MutabakatSonucu& m) {
  const XlsxBicimi baslik = sutun_basligi_bicimi();
  for (uint16_t c = 0; c < std::size(kDetaySutunlari); ++c) {
    DENE(s.metin_yaz(0, c, kDetaySutunlari[c].baslik, baslik));
    DENE(s.sutun_genisligi(c, kDetaySutunlari[c].genislik));
  }
  DENE(s.satir_yuksekligi_piksel(0, 37));

  auto bicimler = detay_bicimleri(s);
  if (!bicimler) return bicimler.hata_al();
  const XlsxHazirBicim& orta = bicimler->orta;
  const XlsxHazirBicim& sol = bicimler->sol;
  const XlsxHazirBicim& tutar = bicimler->tutar;
  const XlsxHazirBicim& kalin_tutar = bicimler->kalin_tutar;
  // Differences up to two kuruş are rounding between invoice lines and the ledger.
  static const Ondalik kTolerans = *Ondalik::oku("0.02");

  // Both the sheet row and the number printed in the first column: with the heading on row 0, the
  // first record is on row 1 and is numbered 1. With no records the sheet has only its headings.
  uint32_t satir = 1;
  for (const MutabakatSatiri& r : m.satirlar) {
    const XlsxHazirBicim& durum = bicimler->durumlar[satir_rengi(r)];
    // Kept in a named string because `not_metni` below is only a view and is read at the end of
    // the row. A row that is not ignored leaves this empty and shows its own note without a copy.
    const std::string yok_notu =
        r.yok_sayildi ? "[Görmezden gelindi - neden: " + r.yok_neden + "] " + r.aciklama : std::string();
    const std::string_view not_metni = r.yok_sayildi ? std::string_view(yok_notu) : r.aciklama.gorunum();
    DENE(s.satir_yuksekligi_piksel(satir, 27));
    DENE(s.sayi_yaz(satir, 0, static_cast<double>(satir), orta));
    const std::string_view etiket = r.yok_sayildi ? std::string_view("GÖRMEZDEN GELİNDİ") : r.durum_etiketi.gorunum();
    DENE(s.metin_veya_bos_yaz(satir, 1, etiket, durum));
    DENE(s.metin_veya_bos_yaz(satir, 2, r.fatura_no, orta));
    DENE(s.metin_veya_bos_yaz(satir, 3, r.fatura_tarihi, orta));
    DENE(s.metin_veya_bos_yaz(satir, 4, metni_sadelestir(r.cari_unvan, 255), sol));
    DENE(s.metin_veya_bos_yaz(satir, 5, r.cari_vkn, orta));
    DENE(s.sayi_yaz(satir, 6, sayi(r.xml_matrah), tutar));
    DENE(s.sayi_yaz(satir, 7, sayi(r.xml_kdv), tutar));
    DENE(s.sayi_yaz(satir, 8, sayi(r.defter_kdv), tutar));
    // The sign does not matter and the limit itself is tolerated: 0.02 and -0.02 stay plain, 0.03
    // and -0.03 turn bold.
    DENE(s.sayi_yaz(satir, 9, sayi(r.fark), r.fark.mutlak() > kTolerans ? kalin_tutar : tutar));
    DENE(s.metin_veya_bos_yaz(satir, 10, r.yevmiye_no, orta));
    DENE(s.metin_veya_bos_yaz(satir, 11, r.hesap_kodu, orta));
    DENE(s.metin_veya_bos_yaz(satir, 12, not_metni, sol));
    ++satir;
  }
  return {};
}

}  // namespace

// The length a value counts for when column widths are chosen. A zero number counts as 0, so a
// column of zeros is as wide as its heading asks.
std::size_t gorunen_uzunluk(const ListeHucresi& deger) {
  if (const auto* m = std::get_if<std::string>(&deger)) return karakter_sayisi(*m);
  char b[64];
  if (const auto* n = std::get_if<int64_t>(&deger)) {
    if (*n == 0) return 0;
    return static_cast<std::size_t>(std::to_chars(b, b + sizeof b, *n).ptr - b);
  }
  const double v = std::get<double>(deger);
  if (v == 0) return 0;
  const double a = std::fabs(v);
  // Very large and very small values are measured in scientific form: 1e16 counts as "1e+16", five
  // characters. This also keeps the fixed form below within the 64-byte buffer, which a value like
  // 1e300 would overrun. Infinity and NaN come out as short words.
  if (!std::isfinite(v) || a >= 1e16 || a < 1e-4)
    return static_cast<std::size_t>(std::to_chars(b, b + sizeof b, v, std::chars_format::scientific).ptr - b);
  char* son = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed).ptr;
  const auto n = static_cast<std::size_t>(son - b);
  return std::find(b, son, '.') == son ? n + 2 : n;  // measured as "1234.0"
}

// Keeps the invoices whose incurred VAT is above zero, in the order given. The sequence number
// grows only for kept ones, so amounts of 10.00, 0.00 and 5.00 give two rows numbered 1 and 2
// without a gap.
std::vector<std::vector<ListeHucresi>> yuklenilen_kdv_satirlari(const std::vector<Fatura>& faturalar) {
  std::vector<std::vector<ListeHucresi>> satirlar;
  const Ondalik sifir;
  int64_t sira = 0;
  for (const Fatura& f : faturalar) {
    if (!(f.yuklenilen_kdv > sifir)) continue;
    // The cell types matter to the writer: the integer gets the plain bordered format, the doubles
    // get the amount format, and the strings are written as text.
    satirlar.push_back({
        ++sira,
        f.tarih_gib,
        f.seri,
        f.sira_no,
        metni_sadelestir(f.karsi_unvan, 100),
        f.karsi_vkn,
        metni_sadelestir(f.aciklama_ozet, 100),
        metni_sadelestir(f.miktar_ozet, 50),
        sayi(f.matrah),
        sayi(f.toplam_kdv),
        sayi(f.yuklenilen_kdv),
    });
  }
  return satirlar;
}

Durum yuklenilen_kdv_listesi_yaz(const std::vector<Fatura>& faturalar, const std::filesystem::path& yol) {
  const auto satirlar = yuklenilen_kdv_satirlari(faturalar);
  DENE(klasoru_hazirla(yol));
  // Row by row unless a text would read back otherwise from its own cell.
  bool kacisli = false;
  // Looks through the texts before the workbook is opened, because the writing mode is an argument
  // of opening it. The headings are constants and are not checked.
  for (const auto& satir : satirlar)
    for (const ListeHucresi& h : satir)
      if (const auto* m = std::get_if<std::string>(&h)) kacisli = kacisli || xlsx_kacis_dizisi_var(*m);
  auto kitap = XlsxKitabi::ac(yol, kacisli ? XlsxYazim::Serbest : XlsxYazim::SatirSirasiyla);
  if (!kitap) return kitap.hata_al();
  auto sayfa = kitap->sayfa_ekle("Yuklenilen_KDV");
  if (!sayfa) return sayfa.hata_al();
  XlsxSayfasi& s = *sayfa;

  const XlsxBicimi baslik = baslik_bicimi();
  XlsxBicimi metin_degeri = kenarlik_bicimi();
  metin_degeri.sayi_bicimi = "@";
  XlsxBicimi tutar_degeri = kenarlik_bicimi();
  tutar_degeri.sayi_bicimi = kTutarBicimi;
  auto kenarlik = s.hazirla(kenarlik_bicimi());
  if (!kenarlik) return kenarlik.hata_al();
  auto metin = s.hazirla(metin_degeri);
  if (!metin) return metin.hata_al();
  auto tutar = s.hazirla(tutar_degeri);
  if (!tutar) return tutar.hata_al();

  // The longest content of each column so far. It starts from the heading, so a list without
  // invoices still gets columns wide enough for its titles.
  size_t uzunluk[kYuklenilenSutun];
  for (uint16_t c = 0; c < kYuklenilenSutun; ++c) {
    DENE(s.metin_yaz(0, c, kYuklenilenBasliklari[c], baslik));
    uzunluk[c] = karakter_sayisi(kYuklenilenBasliklari[c]);
  }
  uint32_t r = 1;
  for (const auto& satir : satirlar) {
    for (uint16_t c = 0; c < kYuklenilenSutun; ++c) {
      const ListeHucresi& h = satir[c];
      uzunluk[c] = std::max(uzunluk[c], gorunen_uzunluk(h));
      // The code columns are decided by position first, and only the others by the type of their
      // value.
      const XlsxHazirBicim& b =
          metin_sutunu_mu(c) ? *metin : (std::holds_alternative<double>(h) ? *tutar : *kenarlik);
      if (const auto* m = std::get_if<std::string>(&h))
        DENE(s.metin_veya_bos_yaz(r, c, *m, b));
      else if (const auto* n = std::get_if<int64_t>(&h))
        DENE(s.sayi_yaz(r, c, static_cast<double>(*n), b));
      else
        DENE(s.sayi_yaz(r, c, std::get<double>(h), b));
    }
    ++r;
  }
  // Done after the rows, when the longest contents are known. The 4 extra characters leave room
  // for what the measure omits, such as thousands separators: 1234.5 counts as 6 but shows as
  // eight characters. The cap keeps long names from stretching the sheet: "Sıra No" alone gives
  // 11, a text of 100 characters gives 42.
  for (uint16_t c = 0; c < kYuklenilenSutun; ++c)
    DENE(s.sutun_genisligi(c, static_cast<double>(std::min<size_t>(uzunluk[c] + 4, 42))));
  return kitap->kaydet();
}

Durum mutabakat_raporu_yaz(const MutabakatSonucu& sonuc, const std::filesystem::path& yol) {
  DENE(klasoru_hazirla(yol));
  // Row by row unless a text would read back otherwise from its own cell;
  // the summary's texts are the period's digits and the program's own.
  bool kacisli = false;
  // The fields are checked as stored, even where the detail sheet replaces or shortens them, such
  // as the status label of an ignored row. A text field added to the detail sheet belongs in this
  // list too.
  for (const MutabakatSatiri& r : sonuc.satirlar)
    for (std::string_view m : {r.durum_etiketi.gorunum(), std::string_view(r.fatura_no),
                               std::string_view(r.fatura_tarihi), std::string_view(r.cari_unvan),
                               std::string_view(r.cari_vkn), std::string_view(r.yevmiye_no),
                               std::string_view(r.hesap_kodu), r.aciklama.gorunum(), std::string_view(r.yok_neden)})
      kacisli = kacisli || xlsx_kacis_dizisi_var(m);
  auto kitap = XlsxKitabi::ac(yol, kacisli ? XlsxYazim::Serbest : XlsxYazim::SatirSirasiyla);
  if (!kitap) return kitap.hata_al();
  auto ozet = kitap->sayfa_ekle("Mutabakat Özeti");
  if (!ozet) return ozet.hata_al();
  DENE(ozet_sayfasi_yaz(*ozet, sonuc));
  // Added only once the summary is complete, so the sheets are filled one after the other and the
  // summary is the first tab.
  auto detay = kitap->sayfa_ekle("Detaylı Karşılaştırma");
  if (!detay) return detay.hata_al();
  DENE(detay_sayfasi_yaz(*detay, sonuc));
  return kitap->kaydet();
}

}  // namespace motor
