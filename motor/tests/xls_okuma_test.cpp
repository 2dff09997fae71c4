// Our .xls reader on files of our own writer and of other programs' writers
// (fixtures in veri/xls, made by uret.sh), and on damaged files.
#include "platform/xls_okuyucu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/biff.hpp"
#include "platform/cfb.hpp"
#include "xls.hpp"
#include "xls_kayitlari.hpp"

using namespace motor;

namespace {

// The folder comes from a macro set by the build. The closing slash lets the tests simply append a
// file name.
const std::string kVeri = std::string(ORVANTA_TEST_VERI) + "/xls/";

// Linear search for a cell, by row and column counted from zero. The pointer goes into s.hucreler,
// so it is valid only while the sheet lives unchanged; null means the reader listed no such cell.
const XlsOkunanHucre* hucre(const XlsOkunanSayfa& s, uint32_t r, uint32_t c) {
  for (const auto& h : s.hucreler)
    if (h.satir == r && h.sutun == c) return &h;
  return nullptr;
}

// The cell as one comparable text: type letter and value.
std::string goster(const XlsOkunanSayfa& s, uint32_t r, uint32_t c) {
  const XlsOkunanHucre* h = hucre(s, r, c);
  // "-" is a cell missing from the list, "B" one that is present but blank, and "M:" an empty
  // text. The tests rely on telling the three apart.
  if (!h) return "-";
  switch (h->tur) {
    case XlsHucreTuru::Bos: return "B";
    case XlsHucreTuru::Metin: return "M:" + h->metin;
    case XlsHucreTuru::Sayi: return "S:" + sayi_metni(h->sayi);
    // A date shows its serial number under its own letter, so a date mistaken for a number fails
    // even though the value is equal.
    case XlsHucreTuru::Tarih: return "T:" + sayi_metni(h->sayi);
    case XlsHucreTuru::Mantiksal: return h->mantik ? "L:true" : "L:false";
    case XlsHucreTuru::Hata: return "H:" + h->metin;
  }
  return "?";
}

// Builds a small workbook file from raw records, for input our writer would not produce. Each
// record gets its header from kayit_ekle, but nothing checks that the sequence makes sense.
std::string tek_kayitli_dosya(std::initializer_list<std::pair<uint16_t, std::string>> kayitlar) {
  std::string akis;
  for (const auto& [t, g] : kayitlar) biff::kayit_ekle(akis, t, g);
  return cfb::tek_akisli_dosya("Workbook", akis);
}

}  // namespace

TEST(XlsOkuma, KendiYazdigimizKitap) {
  XlsKitabi k = xls_kitabi_olustur("Liste İÇ");
  HucreBicimi tarih;
  tarih.sayi_bicimi = "DD.MM.YYYY";
  const StilNo s = bicim_ekle(k, {}), st = bicim_ekle(k, tarih);
  // 9,000 characters with "ş" among them need two bytes each. These 18,000 bytes exceed the 8,224
  // a BIFF record may hold, so the text must be joined again across records.
  std::string uzun;
  for (int i = 0; i < 9000; ++i) uzun += i % 2 ? "ş" : "a";
  ASSERT_TRUE(birlesik_yaz(k, 0, 0, 3, HucreDegeri::metin("Başlık"), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 1, 0, HucreDegeri::sayi(1), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 1, 1, HucreDegeri::sayi(12.34), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 1, 2, HucreDegeri::sayi(0.001), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 1, 3, HucreDegeri::tarih(2025, 1, 1, 12, 0, 0), st).ok());
  ASSERT_TRUE(hucre_yaz(k, 2, 0, HucreDegeri::tutar(*Ondalik::oku("0.10")), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 2, 1, HucreDegeri::tutar(*Ondalik::oku("0.20")), s).ok());
  // Row index 2 is sheet row 3, so this sums the two cells just written. The stored result must
  // read as 0.3, where plain double addition of 0.1 and 0.2 gives 0.30000000000000004.
  ASSERT_TRUE(hucre_yaz(k, 2, 2, HucreDegeri::formul("SUM(A3:B3)"), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 3, 0, HucreDegeri::metin(uzun), s).ok());
  // Fills rows 4 to 603, so the last one is "satır 599 ğ" at row 603.
  for (uint32_t i = 0; i < 600; ++i)
    ASSERT_TRUE(hucre_yaz(k, 4 + i, 1, HucreDegeri::metin("satır " + std::to_string(i) + " ğ"), s).ok());
  const std::string dosya = cfb::tek_akisli_dosya("Workbook", *calisma_kitabi_akisi(k));

  auto kitap = xls_oku(dosya);
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  ASSERT_EQ(kitap->sayfalar.size(), 1u);
  const XlsOkunanSayfa& sy = kitap->sayfalar[0];
  EXPECT_EQ(sy.ad, "Liste İÇ");
  EXPECT_FALSE(kitap->tarih_1904);
  // Columns 1 and 3 of row 0 are the blank fillers of the merged title. Row 5 has a text in column
  // 1 only, so its column 0 must be absent, not blank.
  struct {
    uint32_t r, c;
    std::string beklenen;
  } durumlar[] = {
      {0, 0, "M:Başlık"}, {0, 1, "B"},        {0, 3, "B"},           {1, 0, "S:1"},
      {1, 1, "S:12.34"},  {1, 2, "S:0.001"},  {1, 3, "T:45658.5"},   {2, 2, "S:0.3"},
      {3, 0, "M:" + uzun}, {603, 1, "M:satır 599 ğ"}, {5, 0, "-"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(goster(sy, d.r, d.c), d.beklenen) << d.r << "," << d.c;
  EXPECT_EQ(sy.ilk_satir, 0u);
  // The last row and column are inclusive indices, not counts.
  EXPECT_EQ(sy.son_satir, 603u);
  EXPECT_EQ(sy.ilk_sutun, 0u);
  EXPECT_EQ(sy.son_sutun, 3u);
}

TEST(XlsOkuma, XlwtTurleri) {
  auto kitap = xls_dosyasi_oku(kVeri + "xlwt_turler.xls");
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  ASSERT_EQ(kitap->sayfalar.size(), 2u);
  const XlsOkunanSayfa& s = kitap->sayfalar[0];
  EXPECT_EQ(s.ad, "Türler");
  EXPECT_TRUE(kitap->sayfalar[1].gizli);
  EXPECT_FALSE(s.gizli);
  struct {
    uint32_t r, c;
    const char* beklenen;
  } durumlar[] = {
      {0, 0, "M:Metin İĞÜŞÖÇ ığüşöç"},
      {0, 1, "S:12345"},
      {0, 2, "S:0.1"},
      {0, 3, "S:-7"},
      {1, 0, "T:45658"},
      {1, 1, "T:45658.5"},
      {1, 2, "L:true"},
      {1, 3, "L:false"},
      {2, 0, "H:#DIV/0!"},
      {2, 1, "H:#N/A"},
      {2, 2, "H:#VALUE!"},
      {3, 5, "B"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(goster(s, d.r, d.c), d.beklenen) << d.r << "," << d.c;
  // A number of the order of 1e300 is written out without an exponent: 301 digits after the "S:".
  // Only the first digit is compared, as a double does not hold that many digits exactly.
  const std::string buyuk = goster(s, 0, 4);
  EXPECT_EQ(buyuk.substr(0, 3), "S:1");
  EXPECT_EQ(buyuk.size(), 2u + 301);
}

// The 1904 date system starts 1,462 days later, so a stored 44196 must be reported as 45658. The
// plain number 5 beside it must not be shifted.
TEST(XlsOkuma, Tarih1904SistemiCevrilir) {
  auto kitap = xls_dosyasi_oku(kVeri + "xlwt_1904.xls");
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  EXPECT_TRUE(kitap->tarih_1904);
  EXPECT_EQ(goster(kitap->sayfalar[0], 0, 0), "T:45658");
  EXPECT_EQ(goster(kitap->sayfalar[0], 0, 1), "S:5");
}

TEST(XlsOkuma, LibreOfficeFormulSonuclariVeUzunMetinler) {
  auto kitap = xls_dosyasi_oku(kVeri + "lo_formul.xls");
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  ASSERT_GE(kitap->sayfalar.size(), 2u);
  const XlsOkunanSayfa& f = kitap->sayfalar[0];
  EXPECT_EQ(f.ad, "Formüller");
  struct {
    uint32_t r, c;
    const char* beklenen;
  } durumlar[] = {
      {0, 1, "M:5-metin-ğüş"}, {1, 1, "L:true"}, {2, 1, "H:#DIV/0!"},
      {3, 1, "S:12"},          {4, 1, "H:#N/A"}, {5, 1, "M:"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(goster(f, d.r, d.c), d.beklenen) << d.r << "," << d.c;
  const XlsOkunanSayfa& u = kitap->sayfalar[1];
  for (uint32_t i = 0; i < 400; ++i) {
    std::string beklenen;
    // Lengths run through 1 to 300 in steps of 7, wrapping round: i = 42 gives 295 letters, i = 43
    // gives 2. Record ends thus fall at many different places within the texts. "ç" fits in one
    // byte and "ş" does not, so neighbouring texts can differ in character width.
    for (uint32_t n = 0; n < i * 7 % 300 + 1; ++n) beklenen += i % 2 ? "ş" : "ç";
    beklenen += std::to_string(i);
    ASSERT_EQ(goster(u, i, 0), "M:" + beklenen) << i;
  }
  std::string g;
  // 20,000 two-byte letters take 40,000 bytes, at least five records; the same count of "a" below
  // can be stored in one byte each.
  for (int i = 0; i < 20000; ++i) g += "ğ";
  EXPECT_EQ(goster(u, 400, 0), "M:" + g);
  EXPECT_EQ(goster(u, 401, 0), "M:" + std::string(20000, 'a'));
}

TEST(XlsOkuma, OkunamayanDosyalar) {
  const std::string bof_genel = biff::onaltilik_coz("00060500bb0dcc070000000006000000");
  struct {
    // Each damaged or foreign file must give its own message, compared in full since it is what
    // the user reads. The cases go from no compound file at all, through one without a usable
    // stream, to a workbook whose sheet position points outside it.
    std::string ad, dosya, mesaj;
  } durumlar[] = {
      {"boş", "", "Dosya bir .xls çalışma kitabı değil"},
      {"metin", "Fatura No;Durum\r\n", "Dosya bir .xls çalışma kitabı değil"},
      {"parolalı",
       tek_kayitli_dosya({{biff::tur::BOF, bof_genel}, {0x002F, std::string(54, '\x01')}, {biff::tur::EOF_, ""}}),
       "Dosya parolayla korunuyor; açılamıyor"},
      {"BIFF5",
       tek_kayitli_dosya({{biff::tur::BOF, biff::onaltilik_coz("00050500bb0dcc07")}, {biff::tur::EOF_, ""}}),
       "Desteklenmeyen .xls sürümü (Excel 97 öncesi biçim)"},
      {"eski ad", cfb::tek_akisli_dosya("Book", bof_genel), "Desteklenmeyen .xls sürümü (Excel 97 öncesi biçim)"},
      {"başka akış", cfb::tek_akisli_dosya("WordDocument", "x"), "Dosyada \"Workbook\" akışı yok"},
      {"sayfa dışarıda",
       tek_kayitli_dosya({{biff::tur::BOF, bof_genel},
                          {biff::tur::BOUNDSHEET, biff::onaltilik_coz("ffffff00000001004100")},
                          {biff::tur::EOF_, ""}}),
       ".xls dosyası bozuk: sayfa konumu dosyanın dışında"},
  };
  for (const auto& d : durumlar) {
    auto r = xls_oku(d.dosya);
    ASSERT_FALSE(r.ok()) << d.ad;
    EXPECT_EQ(r.hata(), d.mesaj) << d.ad;
  }
  // A record longer than the rest of the (padded) stream.
  std::string akis;
  biff::kayit_ekle(akis, biff::tur::BOF, bof_genel);
  // The explicit length 4 is needed because the literal contains zero bytes, at which the string
  // would otherwise end. The header announces 8,192 bytes and only a few follow.
  akis += std::string("\x31\x00\x00\x20", 4) + "kısa";
  EXPECT_EQ(xls_oku(cfb::tek_akisli_dosya("Workbook", akis)).hata(), ".xls dosyası bozuk: kayıt dosyanın sonunu aşıyor");
  EXPECT_FALSE(xls_dosyasi_oku("/yok/boyle.xls").ok());
  // Blank-cell records that would list millions of cells stop at the limit.
  std::string cok;
  biff::kayit_ekle(cok, biff::tur::BOF, bof_genel);
  biff::kayit_ekle(cok, biff::tur::BOUNDSHEET, biff::onaltilik_coz("00000000000001004100"));
  biff::kayit_ekle(cok, biff::tur::EOF_, "");
  // The sheet begins where the stream ends at this moment: 20 bytes of BOF, 14 of BOUNDSHEET and 4
  // of EOF make 38. Take the size before the sheet's own BOF is added.
  const uint32_t sayfa = static_cast<uint32_t>(cok.size());
  // Skips the first record (4 + 16 bytes) and the header of the second (4) to reach the sheet
  // position at the start of its data. Two bytes are enough for a position below 65,536.
  cok[4 + 16 + 4] = static_cast<char>(sayfa & 0xFF);
  cok[4 + 16 + 5] = static_cast<char>(sayfa >> 8);
  biff::kayit_ekle(cok, biff::tur::BOF, biff::onaltilik_coz("00061000bb0dcc070000000006000000"));
  // Row and first column, 4,000 two-byte formats, then the last column. 1,300 such records list
  // 5,200,000 cells, over the limit of 5,000,000. All repeat the same positions, so the limit has
  // to count listed cells, not distinct ones.
  std::string mulblank = std::string(4, '\0') + std::string(2 * 4000, '\x0f') + std::string(2, '\0');
  for (int i = 0; i < 1300; ++i) biff::kayit_ekle(cok, biff::tur::MULBLANK, mulblank);
  biff::kayit_ekle(cok, biff::tur::EOF_, "");
  EXPECT_EQ(xls_oku(cfb::tek_akisli_dosya("Workbook", cok)).hata(),
            "Çalışma kitabında çok fazla hücre var (en fazla 5.000.000)");
}

TEST(XlsOkuma, TarihBicimiVeSayiMetni) {
  // Built-in formats are known by their index alone, hence the empty texts; from 164 on the text
  // decides. Letters that are not date codes must not mislead: quoted text, the "d" in [Red] and
  // the escaped "\d". Brackets cannot simply be skipped, though, as [h] is elapsed time.
  struct {
    uint16_t dizin;
    const char* metin;
    bool tarih;
  } bicimler[] = {
      {14, "", true},          {22, "", true},          {45, "", true},         {1, "", false},
      {4, "", false},          {49, "", false},         {164, "DD.MM.YYYY", true}, {165, "General", false},
      {166, "#,##0.00", false}, {167, "\"gün\" 0", false}, {168, "[Red]0.00", false}, {169, "[h]:mm", true},
      {170, "0.00E+00", false}, {171, "yyyy-mm-dd hh:mm", true}, {172, "\\d0", false}, {173, "@", false},
  };
  for (const auto& b : bicimler) EXPECT_EQ(tarih_bicimi_mi(b.dizin, b.metin), b.tarih) << b.metin;

  // Numbers come out in plain decimal notation with no more digits than needed: 0.1 without binary
  // noise, 1e16 and -2.5e-7 without an exponent, and negative zero without its sign.
  struct {
    double v;
    const char* metin;
  } sayilar[] = {
      {12345.0, "12345"}, {0.1, "0.1"}, {-7, "-7"}, {45658.5, "45658.5"}, {-0.0, "0"},
      {1e16, "10000000000000000"}, {-2.5e-7, "-0.00000025"}, {1234.5678, "1234.5678"},
  };
  for (const auto& s : sayilar) EXPECT_EQ(sayi_metni(s.v), s.metin) << s.v;
  EXPECT_EQ(xls_hata_metni(0x07), "#DIV/0!");
  EXPECT_EQ(xls_hata_metni(0x1D), "#NAME?");
  EXPECT_EQ(xls_hata_metni(0x24), "#NUM!");
  EXPECT_EQ(xls_hata_metni(0x17), "#REF!");
  EXPECT_EQ(xls_hata_metni(0x00), "#NULL!");
}
