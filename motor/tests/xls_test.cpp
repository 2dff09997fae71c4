// The .xls writer on the bytes: model rules, globals, worksheet records and
// the compound file. Reading back with real readers is in xls_okuyucu_test.
#include "xls.hpp"
#include "xls_kayitlari.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cikti_yardimci.hpp"
#include "platform/biff.hpp"
#include "platform/cfb.hpp"
#include "platform/sistem_hatasi.hpp"

namespace fs = std::filesystem;
using namespace motor;
namespace tur = motor::biff::tur;

namespace {

// Walks a record stream from start to end and collects its records in order. The walker's damage
// flag is checked only after the loop, because a broken record could also end the loop early and
// would otherwise look like a short stream. The returned records view akis, so the caller must
// keep those bytes alive.
std::vector<biff::Kayit> kayitlar(std::string_view akis) {
  std::vector<biff::Kayit> v;
  biff::KayitGezgini g(akis);
  while (auto k = g.sonraki()) v.push_back(*k);
  EXPECT_FALSE(g.bozuk());
  return v;
}

// Filters by record type and keeps stream order. The copies still view the same stream bytes as
// the records in v.
std::vector<biff::Kayit> turden(const std::vector<biff::Kayit>& v, uint16_t t) {
  std::vector<biff::Kayit> s;
  for (const auto& k : v)
    if (k.tur == t) s.push_back(k);
  return s;
}

// The records of the worksheet substream only (after the globals' EOF).
// The records view the stream's bytes, so the stream lives with them.
struct SayfaKayitlari : std::vector<biff::Kayit> {
  // The string sits on the heap so that its bytes keep their address when the struct is moved. A
  // short string held by value would carry its characters inside the object, and a move would
  // leave the records pointing at the old place.
  std::unique_ptr<std::string> akis;
};
SayfaKayitlari sayfa_kayitlari(const XlsKitabi& k) {
  SayfaKayitlari s;
  s.akis = std::make_unique<std::string>(sayfa_akisi(k));
  // Assigns only the vector base of the struct; akis has to be filled first because the records
  // are cut from it.
  static_cast<std::vector<biff::Kayit>&>(s) = kayitlar(*s.akis);
  return s;
}

// The loop variable is unsigned, so a byte such as 0xd0 gives the indexes 13 and 0 and the text
// "d0". A signed char would give a negative index there.
std::string hex(std::string_view b) {
  static const char* h = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s.push_back(h[c >> 4]);
    s.push_back(h[c & 15]);
  }
  return s;
}

// Reads at a byte offset with no bounds check here, so the caller must know that the body is long
// enough.
uint16_t u16(std::string_view b, size_t i) { return biff::u16_oku(b.data() + i); }
uint32_t u32(std::string_view b, size_t i) { return biff::u32_oku(b.data() + i); }
// The signed view makes the compound file's marker values readable: 0xFFFFFFFE compares as -2 and
// 0xFFFFFFFF as -1.
int32_t i32(std::string_view b, size_t i) { return static_cast<int32_t>(u32(b, i)); }

using cikti::GeciciKlasor;

std::string oku(const fs::path& p) { return cikti::dosya_oku(p); }

}  // namespace

// ---- Model ----

TEST(XlsModel, YeniKitapVarsayilanBicimiTasir) {
  XlsKitabi k = xls_kitabi_olustur("Sayfa1");
  ASSERT_EQ(k.xf_kayitlari.size(), 1u);
  EXPECT_EQ(k.xf_kayitlari[0].yazi_tipi_dizini, 6);
  EXPECT_EQ(k.xf_kayitlari[0].sayi_bicimi_dizini, 164);
  ASSERT_EQ(k.ozel_sayi_bicimleri.size(), 1u);
  EXPECT_EQ(k.ozel_sayi_bicimleri[0].metin, "General");
  EXPECT_EQ(k.sayi_bicimi_dizini.size(), 37u);
  std::vector<uint16_t> fontlar;
  for (const auto& f : k.yazi_tipleri) fontlar.push_back(f.dizin);
  // Index 4 is missing on purpose: BIFF font references skip it, so six fonts end at index 6, not
  // 5.
  EXPECT_EQ(fontlar, (std::vector<uint16_t>{0, 1, 2, 3, 5, 6}));

  auto akis = calisma_kitabi_akisi(k);
  ASSERT_TRUE(akis.ok());
  auto v = kayitlar(*akis);
  // Globals end at the first EOF.
  std::vector<biff::Kayit> genel;
  for (const auto& r : v) {
    genel.push_back(r);
    // The EOF record itself is kept, because it is pushed before the break.
    if (r.tur == tur::EOF_) break;
  }
  EXPECT_EQ(turden(genel, tur::FONT).size(), 6u);
  EXPECT_EQ(turden(genel, tur::FORMAT).size(), 1u);
  // The single stored format expands to 17 XF records, which is why the first format used by a
  // cell gets index 17 in the tests below.
  EXPECT_EQ(turden(genel, tur::XF).size(), 17u);
  auto sst = turden(genel, tur::SST);
  ASSERT_EQ(sst.size(), 1u);
  // A workbook without text still has an SST record: two 32-bit counts, both zero, and no strings.
  EXPECT_EQ(hex(sst[0].govde), "0000000000000000");
  EXPECT_TRUE(turden(genel, tur::CONTINUE).empty());
}

TEST(XlsModel, SinirlarVeMesajlari) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  struct Durum_ {
    uint32_t satir, sutun;
    const char* mesaj;  // "" = accepted
  } durumlar[] = {
      {65535, 0, ""},
      {0, 255, ""},
      {65536, 0, "Satır 65536 .xls sınırını aşıyor (en fazla 65536 satır)"},
      {0, 256, "Sütun 256 .xls sınırını aşıyor (en fazla 256 sütun)"},
      {5, 300, "Sütun 300 .xls sınırını aşıyor (en fazla 256 sütun)"},
  };
  // Rows and columns count from zero, so 65535 and 255 are the last accepted values and 65536 and
  // 256 the first refused ones.
  for (const auto& d : durumlar) {
    auto r = hucre_yaz(k, d.satir, d.sutun, HucreDegeri::sayi(1), s);
    EXPECT_EQ(r.ok() ? "" : r.hata(), std::string(d.mesaj)) << d.satir << "," << d.sutun;
  }
  // The failed write on row 5 still made its row record.
  EXPECT_GE(k.satir_konumu[5], 0);
  // Column widths and row heights go through the same limits and give the same messages as cell
  // writes.
  EXPECT_EQ(sutun_genisligi_ata(k, 256, 100).hata(), "Sütun 256 .xls sınırını aşıyor (en fazla 256 sütun)");
  EXPECT_EQ(satir_yuksekligi_ata(k, 70000, 300).hata(),
            "Satır 70000 .xls sınırını aşıyor (en fazla 65536 satır)");
  // Only one style exists in this workbook, so number 99 has nothing behind it and the write is
  // refused.
  EXPECT_EQ(hucre_yaz(k, 0, 0, HucreDegeri::sayi(1), 99).hata(), "Tanımsız hücre biçimi: 99");
}

TEST(XlsModel, HucreIkiKezYazilamaz) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  ASSERT_TRUE(hucre_yaz(k, 4, 1, HucreDegeri::metin("a"), s).ok());
  // The kind of value does not matter: a number over a text is refused just like a text over a
  // text.
  EXPECT_EQ(hucre_yaz(k, 4, 1, HucreDegeri::sayi(2), s).hata(), "Hücre iki kez yazılıyor: satır 4, sütun 1");
  ASSERT_TRUE(birlesik_yaz(k, 1, 1, 12, HucreDegeri::metin("Başlık"), s).ok());
  // A merge occupies each of its columns, not just the first. Column 7 lies inside it, and column
  // 2 below is where its run of blanks is kept.
  EXPECT_EQ(hucre_yaz(k, 1, 7, HucreDegeri::sayi(2), s).hata(), "Hücre iki kez yazılıyor: satır 1, sütun 7");
  EXPECT_EQ(hucre_yaz(k, 1, 2, HucreDegeri::sayi(2), s).hata(), "Hücre iki kez yazılıyor: satır 1, sütun 2");
  // A merge over a taken cell fails and records no range.
  ASSERT_TRUE(hucre_yaz(k, 8, 5, HucreDegeri::sayi(2), s).ok());
  EXPECT_EQ(birlesik_yaz(k, 8, 3, 6, HucreDegeri::metin("x"), s).hata(),
            "Hücre iki kez yazılıyor: satır 8, sütun 5");
  // Only the range of the successful merge on row 1 is stored.
  EXPECT_EQ(k.birlesik_alanlar.size(), 1u);
}

TEST(XlsModel, PaylasilanMetinlerVeBosMetin) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  for (uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(hucre_yaz(k, 0, c, HucreDegeri::metin("Aynı"), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 1, 0, HucreDegeri::metin(""), s).ok());
  // Three cells share one stored text, while the running total counts each use, giving 1 and 3.
  // The empty text adds to neither, because it turns into a blank cell.
  EXPECT_EQ(k.paylasilan_metinler.metinler.size(), 1u);
  EXPECT_EQ(k.paylasilan_metinler.toplam, 3u);
  const auto& h = k.satirlar[k.satir_konumu[1]].hucreler;
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<XlsHucresi::Bos>(h[0].second.deger));
  // The blank still carries its format: 17, the first index after the 17 fixed XF records.
  EXPECT_EQ(h[0].second.xf, 17);
}

// Adding a format only hands out a style number; the XF record is made the first time the style is
// used. Here the styles are added as a, b, t, g but used as t, a, b, g, and the indexes follow the
// order of use.
TEST(XlsModel, BicimlerIlkKullanimdaXfAlir) {
  XlsKitabi k = xls_kitabi_olustur("S");
  HucreBicimi tarih;
  tarih.sayi_bicimi = "DD.MM.YYYY";
  HucreBicimi metin;
  metin.sayi_bicimi = "@";
  const StilNo a = bicim_ekle(k, metin), b = bicim_ekle(k, metin), t = bicim_ekle(k, tarih),
               g = bicim_ekle(k, {});
  // Equal formats are not merged: each call gives a new number, and later each number gets its own
  // XF.
  EXPECT_NE(a, b);
  EXPECT_EQ(*xf_indeksi(k, t), 17);
  EXPECT_EQ(*xf_indeksi(k, a), 18);
  EXPECT_EQ(*xf_indeksi(k, b), 19);
  EXPECT_EQ(*xf_indeksi(k, g), 20);
  EXPECT_EQ(*xf_indeksi(k, a), 18);  // made once
  // Element 0 is the default format, so XF index 17 is element 1. The date pattern is not built in
  // and takes the next custom number after 164, while "@" maps to the built-in 49.
  EXPECT_EQ(k.xf_kayitlari[1].sayi_bicimi_dizini, 165);  // DD.MM.YYYY
  EXPECT_EQ(k.xf_kayitlari[2].sayi_bicimi_dizini, 49);   // @
  EXPECT_EQ(k.xf_kayitlari[4].sayi_bicimi_dizini, 164);  // General
  std::vector<uint16_t> fontlar;
  for (size_t i = 1; i < k.xf_kayitlari.size(); ++i) fontlar.push_back(k.xf_kayitlari[i].yazi_tipi_dizini);
  // Each used format also gets its own font entry, even where the fonts are equal, so the indexes
  // run on from the default font 6.
  EXPECT_EQ(fontlar, (std::vector<uint16_t>{7, 8, 9, 10}));
}

TEST(XlsModel, StilSiniri) {
  XlsKitabi k = xls_kitabi_olustur("S");
  // Indexes start at 17, so 4078 styles reach 17 + 4077 = 4094, the last one allowed.
  for (int i = 0; i < 4078; ++i) {
    auto x = xf_indeksi(k, bicim_ekle(k, {}));
    ASSERT_TRUE(x.ok()) << i;
    if (i == 4077) {
      EXPECT_EQ(*x, 4094);
    }
  }
  const StilNo fazla = bicim_ekle(k, {});
  // The limit applies on use, not on adding: bicim_ekle still returns a number, and the cell write
  // reports the error when it asks for the XF.
  EXPECT_EQ(hucre_yaz(k, 0, 0, HucreDegeri::sayi(1), fazla).hata(), "4094'ten fazla stil");
}

TEST(XlsModel, TarihSerisi) {
  struct {
    int64_t y, a, g, sa, dk, sn;
    double seri;
  } durumlar[] = {
      {1900, 1, 1, 0, 0, 0, 1},        {1900, 2, 28, 0, 0, 0, 59},     {1900, 3, 1, 0, 0, 0, 61},
      {1900, 3, 1, 12, 0, 0, 61.5},    {2025, 3, 5, 0, 0, 0, 45721},   {2024, 2, 29, 0, 0, 0, 45351},
      {2000, 1, 1, 6, 0, 0, 36526.25}, {1899, 12, 31, 0, 0, 0, 0},
  };
  // Serials count days from 1 January 1900 as 1, with the time as a fraction: 6 hours is 0.25. The
  // step from 59 on 28 February to 61 on 1 March 1900 is right, because Excel gives serial 60 to a
  // 29 February that did not exist.
  for (const auto& d : durumlar) {
    EXPECT_DOUBLE_EQ(excel_tarih_seri(d.y, d.a, d.g, d.sa, d.dk, d.sn), d.seri) << d.y << "-" << d.a << "-" << d.g;
  }
}

// The compiled form is a 2-byte length and then that many bytes. For J5:J20 the length is 0x0d =
// 13: nine bytes for the area and four for the sum. Rows are stored from zero as 4 and 19, and
// column J is 9 with the relative bits 0xC000, so its bytes are 09 c0.
TEST(XlsModel, FormulDerleme) {
  const std::string j5j20 = "0d00250400130009c009c0191000" "00";
  struct {
    const char* formul;
    const char* sonuc;  // hex bytes, or the message
  } durumlar[] = {
      {"SUM(J5:J20)", "0d00250400130009c009c019100000"},
      {"  SUM(j5:j20)\t", "0d00250400130009c009c019100000"},
      {"\u00a0SUM(J5:J20)\u3000", "0d00250400130009c009c019100000"},
      {"SUM(A1:IV65536)", "0d00250000ffff00c0ffc019100000"},
      {"SUM(J20:J5)", "0d00251300040009c009c019100000"},
      {"SUM(J5)", "Desteklenmeyen formül: SUM(J5)"},
      {"sum(J5:J20)", "Desteklenmeyen formül: sum(J5:J20)"},
      {"SUM()", "Desteklenmeyen formül: SUM()"},
      {"SUM(J5:J20", "Desteklenmeyen formül: SUM(J5:J20"},
      {"SUM(J5:J0)", "Geçersiz hücre: J0"},
      {"SUM(IW1:A2)", "Geçersiz hücre: IW1"},
      {"SUM($A$1:A2)", "Geçersiz hücre: $A$1"},
      {"SUM(A1:A65537)", "Geçersiz hücre: A65537"},
      {"SUM(A1: A2)", "Geçersiz hücre:  A2"},
  };
  (void)j5j20;
  // Outer white space is dropped, including the no-break and ideographic spaces, but inside the
  // brackets it is part of the cell name and fails. Cell names may be lower case, SUM may not. A
  // reversed range such as J20:J5 keeps its order, so row 19 is stored before row 4.
  for (const auto& d : durumlar) {
    auto r = formul_derle(d.formul);
    // Success and failure are folded into one string, so a formula that compiles when it should
    // fail shows its bytes in the failure output.
    const std::string g = r.ok() ? hex(std::string(r->begin(), r->end())) : r.hata();
    EXPECT_EQ(g, d.sonuc) << d.formul;
  }
}

TEST(XlsModel, BirlesikYazim) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  ASSERT_TRUE(birlesik_yaz(k, 1, 1, 12, HucreDegeri::metin("Başlık"), s).ok());
  const XlsSatiri& r = k.satirlar[k.satir_konumu[1]];
  // The merge of columns 1 to 12 makes twelve entries: the value, one blank run for columns 2 to
  // 12, and ten placeholders. The run lets the writer emit a single record, and the placeholders
  // keep later writes out of the covered columns.
  ASSERT_EQ(r.hucreler.size(), 12u);
  EXPECT_TRUE(std::holds_alternative<XlsHucresi::MetinDizini>(r.hucreler[0].second.deger));
  const auto* aralik = std::get_if<XlsHucresi::BosAralik>(&r.hucreler[1].second.deger);
  ASSERT_NE(aralik, nullptr);
  EXPECT_EQ(r.hucreler[1].first, 2);
  EXPECT_EQ(aralik->ilk, 2);
  EXPECT_EQ(aralik->son, 12);
  for (size_t i = 2; i < 12; ++i)
    EXPECT_TRUE(std::holds_alternative<XlsHucresi::Kaplanmis>(r.hucreler[i].second.deger));
  // The row's column bounds cover the whole merge, not just the cell with the value.
  EXPECT_EQ(r.ilk_sutun, 1);
  EXPECT_EQ(r.son_sutun, 12);
  ASSERT_EQ(k.birlesik_alanlar.size(), 1u);
  const auto& b = k.birlesik_alanlar[0];
  EXPECT_EQ((std::vector<int>{b.ilk_satir, b.son_satir, b.ilk_sutun, b.son_sutun}),
            (std::vector<int>{1, 1, 1, 12}));
  // A merge needs at least two columns, so a range from column 4 to column 4 is refused.
  EXPECT_FALSE(birlesik_yaz(k, 3, 4, 4, HucreDegeri::metin("x"), s).ok());
  EXPECT_EQ(birlesik_yaz(k, 3, 4, 256, HucreDegeri::metin("x"), s).hata(),
            "Sütun 256 .xls sınırını aşıyor (en fazla 256 sütun)");
}

// ---- Strings and globals ----

TEST(XlsMetin, KodlamaVeSinirlar) {
  struct {
    const char* metin;
    const char* hex;
  } durumlar[] = {
      {"ÇÖÜçöü", "060000c7d6dce7f6fc"},
      {"ğ", "0100011f01"},
      {"Aş", "02000141005f01"},
      {"ABCDEFGHIJKLMNOP", "10000041424344454647484950414b4c4d4e4f50"},
      {"😀", "0200013dd800de"},
  };
  for (const auto& d : durumlar) {
    auto r = biff::unicode_metin(d.metin);
    ASSERT_TRUE(r.ok());
    if (std::string(d.metin) == "ABCDEFGHIJKLMNOP") {
      // 19 bytes are the 3-byte head and 16 one-byte characters.
      EXPECT_EQ(r->size(), 19u);
      EXPECT_EQ(hex(r->substr(0, 3)), "100000");
    } else {
      EXPECT_EQ(hex(*r), d.hex) << d.metin;
    }
  }
  EXPECT_TRUE(biff::kisa_unicode_metin(std::string(255, 'a')).ok());
  EXPECT_EQ(biff::kisa_unicode_metin(std::string(256, 'a')).hata(), "Metin 255 karakterden uzun");
  // 255 times ş takes 510 bytes in UTF-8 and still passes, so the limit is not measured on the
  // UTF-8 input.
  std::string ş255;
  for (int i = 0; i < 255; ++i) ş255 += "ş";
  EXPECT_TRUE(biff::kisa_unicode_metin(ş255).ok());
  EXPECT_TRUE(biff::unicode_metin(std::string(32767, 'a')).ok());
  EXPECT_EQ(biff::unicode_metin(std::string(32768, 'a')).hata(), "Metin 32767 karakterden uzun");

  // The limits reach the file writer's caller unchanged.
  XlsKitabi k = xls_kitabi_olustur(std::string(256, 'x'));
  // Creating the workbook accepts the long sheet name; the length is checked only when the stream
  // is built. The font name and the cell text below behave the same way.
  EXPECT_EQ(calisma_kitabi_akisi(k).hata(), "Metin 255 karakterden uzun");
  XlsKitabi k2 = xls_kitabi_olustur("S");
  HucreBicimi f;
  f.yazi_tipi = std::string(256, 'F');
  ASSERT_TRUE(hucre_yaz(k2, 0, 0, HucreDegeri::sayi(1), bicim_ekle(k2, f)).ok());
  EXPECT_EQ(calisma_kitabi_akisi(k2).hata(), "Metin 255 karakterden uzun");
  XlsKitabi k3 = xls_kitabi_olustur("S");
  ASSERT_TRUE(hucre_yaz(k3, 0, 0, HucreDegeri::metin(std::string(32768, 'm')), bicim_ekle(k3, {})).ok());
  GeciciKlasor g;
  EXPECT_EQ(xls_dosyasi_yaz(k3, (g.yol() / "a.xls").string()).hata(), "Metin 32767 karakterden uzun");
  // The failure comes before anything is left under the target name.
  EXPECT_FALSE(fs::exists(g.yol() / "a.xls"));
}

TEST(XlsGenel, KayitSirasiXfVeSayfaKonumu) {
  XlsKitabi k = xls_kitabi_olustur("Tablo");
  HucreBicimi b;
  b.kalin = 1;
  b.yatay_hizalama = 2;
  b.dikey_hizalama = 1;
  b.metni_kaydir = 1;
  b.sol_kenarlik = b.sag_kenarlik = b.ust_kenarlik = b.alt_kenarlik = 1;
  b.sol_kenarlik_rengi = 8;
  b.dolgu_deseni = 1;
  b.dolgu_on_rengi = 22;
  ASSERT_TRUE(hucre_yaz(k, 0, 0, HucreDegeri::metin("x"), bicim_ekle(k, b)).ok());
  auto akis = calisma_kitabi_akisi(k);
  ASSERT_TRUE(akis.ok());
  auto v = kayitlar(*akis);
  std::vector<uint16_t> turler;
  for (const auto& r : v) {
    // Runs of one record type collapse to a single entry, so the list checks the order of the
    // blocks without depending on how many FONT or XF records there are.
    if (turler.empty() || turler.back() != r.tur) turler.push_back(r.tur);
    if (r.tur == tur::EOF_) break;
  }
  const std::vector<uint16_t> beklenen = {
      tur::BOF,     tur::INTERFACEHDR, tur::MMS,      tur::INTERFACEEND, tur::WRITEACCESS, tur::CODEPAGE,
      tur::DSF,     tur::TABID,        tur::FNGROUPCOUNT, tur::WINDOWPROTECT, tur::PROTECT, tur::OBJPROTECT,
      tur::PASSWORD, tur::PROT4REV,    tur::PROT4REVPASS, tur::BACKUP,   tur::HIDEOBJ,     tur::WINDOW1,
      tur::DATEMODE, tur::PRECISION,   tur::REFRESHALL, tur::BOOKBOOL,   tur::FONT,        tur::FORMAT,
      tur::XF,      tur::STYLE,        tur::USESELFS,   tur::BOUNDSHEET, tur::SST,         tur::EOF_};
  EXPECT_EQ(turler, beklenen);
  auto wa = turden(v, tur::WRITEACCESS);
  // The user name field has a fixed width: 4 letters and 108 spaces make 112 bytes.
  EXPECT_EQ(wa[0].govde, "None" + std::string(108, ' '));

  auto xf = turden(v, tur::XF);
  // 17 records come from the default format and one from the cell's own format, which is therefore
  // the last.
  ASSERT_EQ(xf.size(), 18u);
  // Style XFs from the default format: font 6, format 164, 0xFFF5, 0xF4.
  EXPECT_EQ(hex(xf[0].govde), "0600a400f5ff200000f40000000000000000c020");
  EXPECT_EQ(hex(xf[16].govde), "0600a4000100200000f80000000000000000c020");
  // Bold centred wrapped, thin borders, left colour 8, solid fill 22.
  EXPECT_EQ(hex(xf[17].govde), "0700a40001001a0000f811110820402000049620");
  auto font = turden(v, tur::FONT);
  // Array position 6 is font index 7, because index 4 is skipped. Its height c8 00 is 200
  // twentieths of a point, or 10 points, and its weight bc 02 is 700, bold.
  EXPECT_EQ(hex(font[6].govde), "c8000100ff7fbc020000000001000500417269616c");

  auto bs = turden(v, tur::BOUNDSHEET)[0];
  // The first four bytes of BOUNDSHEET are the offset of the sheet's BOF from the start of the
  // stream. It must match the bytes really written before the sheet, since readers jump straight
  // to it.
  const uint32_t konum = u32(bs.govde, 0);
  EXPECT_EQ(u16(*akis, konum), tur::BOF);
  // Skips the 4-byte record head to reach the version 0x0600 and the substream type 0x0010, a
  // worksheet.
  EXPECT_EQ(hex(akis->substr(konum + 4, 4)), "00061000");
  EXPECT_EQ(hex(bs.govde.substr(4)), "000005005461626c6f");
}

// Splits the SST and its CONTINUE records back into texts with the reader's
// piece logic and checks the framing rules on the way.
TEST(XlsGenel, SstDevamKayitlari) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  // The long one-byte string first: it fills the SST body to the last byte.
  std::vector<std::string> metinler{std::string(9000, 'a')};
  // The ı in "Satır" lies outside Latin-1, so all 700 texts are stored as UTF-16. The changing
  // tail length moves the string boundaries around within the records.
  for (int i = 0; i < 700; ++i) {
    std::string m = "Satır " + std::to_string(i) + (i % 3 == 0 ? " ığüşöç" : " abcdef") + std::string(i % 17, 'x');
    metinler.push_back(m);
  }
  std::string genis;
  // 9000 two-byte characters are 18000 bytes, more than two full bodies of 8224, so this text has
  // to be split more than once.
  for (int i = 0; i < 9000; ++i) genis += "ş";
  metinler.push_back(genis);  // UTF-16 across three records
  for (size_t i = 0; i < metinler.size(); ++i)
    ASSERT_TRUE(hucre_yaz(k, static_cast<uint32_t>(i), 0, HucreDegeri::metin(metinler[i]), s).ok());
  // A repeated text raises the total count but not the unique count: 703 uses of 1 + 700 + 1 = 702
  // texts.
  ASSERT_TRUE(hucre_yaz(k, 0, 1, HucreDegeri::metin(metinler[0]), s).ok());

  auto sst = sst_yaz(k.paylasilan_metinler);
  ASSERT_TRUE(sst.ok());
  auto v = kayitlar(*sst);
  ASSERT_GE(v.size(), 4u);
  EXPECT_EQ(v[0].tur, tur::SST);
  // The first body is exactly full: 8 bytes of counts, a 3-byte head and 8213 of the 9000 letters.
  EXPECT_EQ(v[0].govde.size(), 8224u);
  EXPECT_EQ(u32(v[0].govde, 0), 703u);
  EXPECT_EQ(u32(v[0].govde, 4), 702u);
  std::vector<std::string_view> parcalar;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(v[i].tur, tur::CONTINUE);
    }
    EXPECT_LE(v[i].govde.size(), 8224u);
    // Drops the two counts from the first record, so the pieces hold string data only.
    parcalar.push_back(i == 0 ? v[i].govde.substr(8) : v[i].govde);
  }
  // The long one-byte string continues with 0x00, the UTF-16 one with 0x01.
  bool sifir = false, bir = false;
  // A record that starts with a whole string begins with its length instead of a flag byte. The
  // loop therefore only asks that both flag values turn up somewhere, not that each record starts
  // with one.
  for (size_t i = 1; i < v.size(); ++i) {
    const auto ilk = static_cast<uint8_t>(v[i].govde[0]);
    sifir |= ilk == 0x00;
    bir |= ilk == 0x01;
  }
  EXPECT_TRUE(sifir);
  EXPECT_TRUE(bir);
  biff::ParcaliMetinOkuyucu o(parcalar);
  for (size_t i = 0; i < metinler.size(); ++i) {
    auto m = o.unicode_metin_oku();
    ASSERT_TRUE(m.has_value()) << i;
    ASSERT_EQ(*m, metinler[i]) << i;
  }
  // No bytes may be left over after the last text; padding or a surplus flag byte would show here.
  EXPECT_TRUE(o.bitti());
}

// A header never starts a record apart from its first character: a string
// whose head does not fit moves whole to the next record.
TEST(XlsGenel, SstBasligiBolunmez) {
  for (size_t dolgu = 8208; dolgu <= 8216; ++dolgu) {
    PaylasilanMetinler p;
    // The counts take 8 bytes and the string head 3, so dolgu - 11 letters bring the body to
    // exactly dolgu bytes.
    paylasilan_metin_ekle(p, std::string(dolgu - 8 - 3, 'a'));  // fills the first piece to `dolgu`
    paylasilan_metin_ekle(p, "ığ");
    auto sst = sst_yaz(p);
    ASSERT_TRUE(sst.ok());
    auto v = kayitlar(*sst);
    // Room left in the first record. The second text takes 3 + 2 * 2 = 7 bytes, of which the head
    // and first character, 5 bytes, must stay together.
    const size_t yer = 8224 - dolgu;
    if (yer < 5) {
      ASSERT_EQ(v.size(), 2u) << dolgu;
      EXPECT_EQ(v[0].govde.size(), dolgu);
      EXPECT_EQ(hex(v[1].govde), "02000131011f01");
    } else {
      // Head and as many whole units as fit; the rest goes on after a 0x01.
      EXPECT_EQ(v[0].govde.size(), dolgu + std::min<size_t>(7, 5 + ((yer - 5) & ~size_t{1})));
    }
  }
}

// ---- Worksheet records ----

TEST(XlsSayfa, RkBicimi) {
  struct {
    double v;
    std::optional<uint32_t> rk;
  } durumlar[] = {
      {1, 6},
      {2, 10},
      {3, 14},
      {-1, 0xFFFFFFFEu},
      {12.34, 4939},
      {0.001, std::nullopt},
      {1e10, std::nullopt},
      {536870911, (536870911u << 2) + 2},
      {536870912, std::nullopt},
      {-536870912, (static_cast<uint32_t>(-536870912) << 2) + 2},
      {5368709.11, (536870911u << 2) + 3},
      {0.1, 43},
      {std::nan(""), std::nullopt},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(biff::rk_kodla(d.v), d.rk) << d.v;
    if (d.rk) {
      // Decoding must return the identical double, not a near one, or a cell would change its
      // value by being stored compactly.
      EXPECT_EQ(biff::rk_coz(*d.rk), d.v) << d.v;
    }
  }
}

TEST(XlsSayfa, HucreKayitlariGruplanir) {
  XlsKitabi k = xls_kitabi_olustur("S");
  HucreBicimi b2;
  b2.kalin = 1;
  const StilNo s = bicim_ekle(k, {}), s2 = bicim_ekle(k, b2), s3 = bicim_ekle(k, {});
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
  // the test.
  auto yaz = [&](uint32_t r, uint32_t c, HucreDegeri d, StilNo st) { ASSERT_TRUE(hucre_yaz(k, r, c, d, st).ok()); };
  // Row 0: 1 2 3 in B C D -> one MULRK.
  yaz(0, 1, HucreDegeri::sayi(1), s);
  yaz(0, 2, HucreDegeri::sayi(2), s);
  yaz(0, 3, HucreDegeri::sayi(3), s);
  // Row 1: B C E -> MULRK + RK.
  yaz(1, 4, HucreDegeri::sayi(3), s);
  // The cells of this row are written out of column order, E first. The records still come out by
  // column: B and C as one MULRK, then E alone because D is empty.
  yaz(1, 1, HucreDegeri::sayi(1), s);
  yaz(1, 2, HucreDegeri::sayi(2), s);
  // Row 2: RK NUMBER RK.
  yaz(2, 0, HucreDegeri::sayi(1), s);
  // 0.001 has no RK form, so it becomes a NUMBER and cuts the run. Its neighbours are left single
  // and use plain RK records.
  yaz(2, 1, HucreDegeri::sayi(0.001), s);
  yaz(2, 2, HucreDegeri::sayi(2), s);
  // Row 3: three blanks with three formats, then a lone blank.
  yaz(3, 0, HucreDegeri::bos(), s);
  // A change of format does not end a run of blanks, because MULBLANK stores an XF for each cell:
  // 17, 18 and 19 here. The gap before column 5 does end it.
  yaz(3, 1, HucreDegeri::metin(""), s2);
  yaz(3, 2, HucreDegeri::bos(), s3);
  yaz(3, 5, HucreDegeri::bos(), s);
  // Row 4: only a height.
  ASSERT_TRUE(satir_yuksekligi_ata(k, 4, 400).ok());

  auto v = sayfa_kayitlari(k);
  std::vector<std::string> gorulen;
  // Only row and cell records are kept, in stream order, so the comparison also proves that each
  // ROW comes directly before its own cells.
  for (const auto& r : v) {
    switch (r.tur) {
      case tur::ROW: gorulen.push_back("ROW " + hex(r.govde)); break;
      case tur::RK: gorulen.push_back("RK " + hex(r.govde)); break;
      case tur::MULRK: gorulen.push_back("MULRK " + hex(r.govde)); break;
      case tur::NUMBER: gorulen.push_back("NUMBER " + hex(r.govde)); break;
      case tur::BLANK: gorulen.push_back("BLANK " + hex(r.govde)); break;
      case tur::MULBLANK: gorulen.push_back("MULBLANK " + hex(r.govde)); break;
      default: break;
    }
  }
  const std::vector<std::string> beklenen = {
      "ROW 000001000400ff00000000000001" "0f00",
      "MULRK 000001001100060000001100" "0a00000011000e0000000300",
      "ROW 010001000500ff00000000000001" "0f00",
      "MULRK 010001001100060000001100" "0a0000000200",
      "RK 0100040011000e000000",
      "ROW 020000000300ff00000000000001" "0f00",
      "RK 0200000011000600" "0000",
      "NUMBER 020001001100fca9f1d24d62503f",
      "RK 0200020011000a000000",
      "ROW 030000000600ff00000000000001" "0f00",
      "MULBLANK 03000000110012001300" "0200",
      "BLANK 030005001100",
      "ROW 0400000001009001000000004001" "0f00",
  };
  EXPECT_EQ(gorulen, beklenen);
}

TEST(XlsSayfa, BirlesikBaslikVeMergedcells) {
  XlsKitabi k = xls_kitabi_olustur("Tablo");
  const StilNo s = bicim_ekle(k, {});
  ASSERT_TRUE(birlesik_yaz(k, 1, 1, 12, HucreDegeri::metin("Başlık"), s).ok());
  auto v = sayfa_kayitlari(k);
  auto lsst = turden(v, tur::LABELSST);
  ASSERT_EQ(lsst.size(), 1u);
  EXPECT_EQ(hex(lsst[0].govde), "01000100110000000000");
  auto mb = turden(v, tur::MULBLANK);
  ASSERT_EQ(mb.size(), 1u);
  // Row, first column and last column take 6 bytes, and each of the 11 covered cells adds a 2-byte
  // XF. The last column therefore sits at 4 + 2 * 11 = 26.
  EXPECT_EQ(mb[0].govde.size(), 2u * 11 + 6);
  EXPECT_EQ(u16(mb[0].govde, 2), 2);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(u16(mb[0].govde, 4 + 2 * i), 17);
  EXPECT_EQ(u16(mb[0].govde, 26), 12);
  auto mc = turden(v, tur::MERGEDCELLS);
  ASSERT_EQ(mc.size(), 1u);
  EXPECT_EQ(hex(mc[0].govde), "010001000100" "01000c00");
  auto dim = turden(v, tur::DIMENSIONS);
  // The end values are one past the last used row and column: row 1 gives 1 and 2, columns 1 to 12
  // give 1 and 13.
  EXPECT_EQ(hex(dim[0].govde), "0100000002000000" "01000d000000");

  // No ranges, no record; 1028 ranges, two records, last ranges first.
  XlsKitabi bos = xls_kitabi_olustur("S");
  EXPECT_TRUE(turden(sayfa_kayitlari(bos), tur::MERGEDCELLS).empty());
  XlsKitabi cok = xls_kitabi_olustur("S");
  const StilNo c = bicim_ekle(cok, {});
  // A range takes 8 bytes after the 2-byte count, so 1027 ranges make 8218 bytes and one more
  // would pass the 8224 limit. The 1028th range has to go into a second record.
  for (uint32_t r = 0; r < 1028; ++r) ASSERT_TRUE(birlesik_yaz(cok, r, 0, 1, HucreDegeri::bos(), c).ok());
  // Kept in a named variable because mc2 views its bytes; a temporary would be gone after the
  // statement.
  auto cok_kayitlari = sayfa_kayitlari(cok);
  auto mc2 = turden(cok_kayitlari, tur::MERGEDCELLS);
  ASSERT_EQ(mc2.size(), 2u);
  EXPECT_EQ(mc2[0].govde.size(), 8218u);
  EXPECT_EQ(u16(mc2[0].govde, 0), 1027);
  EXPECT_EQ(u16(mc2[0].govde, 2), 1027);  // the last range first
  // The last slot of the first record holds row 1, so the ranges run downwards from 1027 and only
  // row 0 is left for the second record.
  EXPECT_EQ(u16(mc2[0].govde, 2 + 8 * 1026), 1);
  EXPECT_EQ(hex(mc2[1].govde), "0100" "0000000000000100");
}

TEST(XlsSayfa, SabitKayitlarVeBoyutlar) {
  XlsKitabi k = xls_kitabi_olustur("S");
  ASSERT_TRUE(satir_yuksekligi_ata(k, 3, 300).ok());
  auto v = sayfa_kayitlari(k);
  // A row that has only a height does not count as used area, so all 14 bytes stay zero.
  EXPECT_EQ(hex(turden(v, tur::DIMENSIONS)[0].govde), std::string(28, '0'));
  EXPECT_EQ(hex(turden(v, tur::GUTS)[0].govde), "0000000001000000");
  EXPECT_TRUE(turden(v, tur::COLINFO).empty());
  EXPECT_EQ(v.front().tur, tur::BOF);
  EXPECT_EQ(v.back().tur, tur::EOF_);
  EXPECT_EQ(v[v.size() - 2].tur, tur::WINDOW2);
  auto setup = turden(v, tur::SETUP)[0];
  // A4 (9), fit one page wide and any number tall (1, 0), landscape (0x0081).
  EXPECT_EQ(hex(setup.govde), "0900640001000100000081002c012c01" "9a9999999999b93f" "9a9999999999b93f" "0100");
  EXPECT_EQ(hex(turden(v, tur::WSBOOL)[0].govde), "010d");  // fit to page
  double sol;
  // Copied with memcpy because the body is a view into the stream and may not be aligned for a
  // double.
  std::memcpy(&sol, turden(v, tur::TOPMARGIN)[0].govde.data(), 8);
  EXPECT_EQ(sol, 0.61);

  ASSERT_TRUE(sutun_genisligi_ata(k, 7, 5000).ok());
  ASSERT_TRUE(sutun_genisligi_ata(k, 2, 100).ok());
  // The second width for column 7 replaces the first: 5100 is 0x13ec. The column keeps its place,
  // so the records follow the order of first setting, 7 before 2, not the column order.
  ASSERT_TRUE(sutun_genisligi_ata(k, 7, 5100).ok());
  auto kayit = sayfa_kayitlari(k);
  auto ci = turden(kayit, tur::COLINFO);
  ASSERT_EQ(ci.size(), 2u);
  EXPECT_EQ(hex(ci[0].govde), "07000700ec130f0000000000");
  EXPECT_EQ(hex(ci[1].govde), "0200020064000f0000000000");
}

// The cached result of SUM is the exact decimal total of the amounts, so a
// reader that does not recalculate shows 0.30, not 0.30000000000000004.
TEST(XlsSayfa, FormulOnbellekSonucu) {
  XlsKitabi k = xls_kitabi_olustur("S");
  const StilNo s = bicim_ekle(k, {});
  const char* tutarlar[] = {"0.10", "0.20", "1234567.89", "-0.19"};
  for (uint32_t i = 0; i < 4; ++i)
    ASSERT_TRUE(hucre_yaz(k, 4 + i, 9, HucreDegeri::tutar(*Ondalik::oku(tutarlar[i])), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 8, 8, HucreDegeri::metin("TOPLAM"), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 8, 9, HucreDegeri::formul("SUM(J5:J8)"), s).ok());
  // Plain floats add through their shortest text: 0.1 + 0.2 -> 0.3.
  ASSERT_TRUE(hucre_yaz(k, 4, 10, HucreDegeri::sayi(0.1), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 5, 10, HucreDegeri::sayi(0.2), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 6, 10, HucreDegeri::metin("yazı sayılmaz"), s).ok());
  ASSERT_TRUE(hucre_yaz(k, 8, 10, HucreDegeri::formul("SUM(K5:K8)"), s).ok());
  // A sum over sums, and one over itself (circular: 0 from itself).
  ASSERT_TRUE(hucre_yaz(k, 9, 9, HucreDegeri::formul("SUM(J9:K9)"), s).ok());
  // This formula is in J11 and sums J10:J11, so it includes itself. It counts itself as 0 and
  // gives the value of J10, 1234568.3.
  ASSERT_TRUE(hucre_yaz(k, 10, 9, HucreDegeri::formul("SUM(J10:J11)"), s).ok());
  // An empty area.
  ASSERT_TRUE(hucre_yaz(k, 11, 9, HucreDegeri::formul("SUM(A100:B200)"), s).ok());

  // Exact comparison is intended here; a tolerance would hide the rounding noise that the decimal
  // sum removes.
  EXPECT_EQ(formul_sonucu(k, 8, 9), 1234568.0);
  EXPECT_EQ(formul_sonucu(k, 8, 10), 0.3);
  EXPECT_EQ(formul_sonucu(k, 9, 9), 1234568.3);
  EXPECT_EQ(formul_sonucu(k, 10, 9), 1234568.3);
  EXPECT_EQ(formul_sonucu(k, 11, 9), 0.0);

  auto kayit = sayfa_kayitlari(k);
  auto f = turden(kayit, tur::FORMULA);
  ASSERT_EQ(f.size(), 5u);
  // 35 bytes are row, column and XF (6), the cached result (8), flags (2), a reserved field (4)
  // and the compiled formula with its length (15). The cached double thus starts at offset 6.
  EXPECT_EQ(f[0].govde.size(), 35u);
  double onbellek;
  std::memcpy(&onbellek, f[0].govde.data() + 6, 8);
  EXPECT_EQ(onbellek, 1234568.0);
  EXPECT_EQ(hex(f[0].govde.substr(14)), "0000" "00000000" "0d00250400070009c009c019100000");
}

// ---- Compound file ----

TEST(XlsCfb, KucukDosyaninDuzeni) {
  const std::string dosya = cfb::tek_akisli_dosya("Workbook", std::string(3000, 'w'));
  // The 3000 bytes are padded to 4096, or 8 sectors. With the header, one FAT sector and one
  // directory sector that makes 11 * 512 = 5632.
  ASSERT_EQ(dosya.size(), 5632u);
  EXPECT_EQ(hex(dosya.substr(0, 8)), "d0cf11e0a1b11ae1");
  EXPECT_EQ(hex(dosya.substr(24, 10)), "3e000300feff09000600");
  EXPECT_EQ(u32(dosya, 44), 1u);   // FAT sectors
  EXPECT_EQ(u32(dosya, 48), 9u);   // directory
  // Streams shorter than this cutoff belong in the mini stream. Padding to at least 4096 keeps the
  // workbook in normal sectors, so no mini FAT is needed and its start is -2.
  EXPECT_EQ(u32(dosya, 56), 4096u);
  EXPECT_EQ(i32(dosya, 60), -2);
  EXPECT_EQ(i32(dosya, 68), -2);   // no DIFAT sector
  EXPECT_EQ(u32(dosya, 72), 0u);
  EXPECT_EQ(u32(dosya, 76), 8u);
  for (int i = 1; i < 109; ++i) EXPECT_EQ(i32(dosya, 76 + 4 * i), -1);
  // Stream, then 1096 zero bytes.
  EXPECT_EQ(dosya.substr(512, 3000), std::string(3000, 'w'));
  EXPECT_EQ(dosya.substr(3512, 1096), std::string(1096, '\0'));
  const size_t fat = 512 + 8 * 512;
  // Each stream sector points to the next one and sector 7 ends the chain with -2. Sector 8 is
  // marked -3 as the FAT itself, and sector 9 is the directory, a chain of one.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(i32(dosya, fat + 4 * i), i + 1);
  EXPECT_EQ(i32(dosya, fat + 28), -2);
  EXPECT_EQ(i32(dosya, fat + 32), -3);
  EXPECT_EQ(i32(dosya, fat + 36), -2);
  for (int i = 10; i < 128; ++i) EXPECT_EQ(i32(dosya, fat + 4 * i), -1);
  const std::string_view dizin = std::string_view(dosya).substr(fat + 512);
  // Name lengths are in bytes of UTF-16 and include the terminator: (10 + 1) * 2 = 22, and 18 for
  // "Workbook" below.
  EXPECT_EQ(u16(dizin, 64), 22);  // "Root Entry"
  EXPECT_EQ(dizin[66], 5);
  EXPECT_EQ(i32(dizin, 76), 1);
  EXPECT_EQ(i32(dizin, 116), -2);
  EXPECT_EQ(u16(dizin, 128 + 64), 18);  // "Workbook"
  EXPECT_EQ(dizin[128 + 66], 2);
  EXPECT_EQ(i32(dizin, 128 + 116), 0);
  // The directory records the padded size, not 3000, so reading back returns 4096 bytes and the
  // caller compares only the front part.
  EXPECT_EQ(u32(dizin, 128 + 120), 4096u);
  EXPECT_EQ(u16(dizin, 256 + 64), 0);
  EXPECT_EQ(i32(dizin, 256 + 116), -2);
  EXPECT_EQ(cfb::dizin_girdisi("Workbook", 2, -1, 0, 4096), std::string(dizin.substr(128, 128)));

  // The stream is found although the name is in lower case.
  auto geri = cfb::akis_oku(dosya, "workbook");
  ASSERT_TRUE(geri.ok()) << geri.hata();
  EXPECT_EQ(geri->size(), 4096u);
  EXPECT_EQ(geri->substr(0, 3000), std::string(3000, 'w'));

  // A stream of a whole multiple of 4096 still gets 4096 bytes of padding.
  const std::string tam = cfb::tek_akisli_dosya("Workbook", std::string(4096, 'w'));
  // 8192 bytes fill sectors 0 to 15, the FAT is sector 16 and the directory 17.
  EXPECT_EQ(u32(tam, 48), 17u);
  EXPECT_EQ(tam.size(), 512u + 16 * 512 + 2 * 512);
}

TEST(XlsCfb, FatVeDifatBoyutlari) {
  struct {
    uint32_t b, S, M;
  } durumlar[] = {
      {8, 1, 0},         {126, 1, 0},        {127, 2, 0},         {13840, 109, 0},
      {13848, 110, 1},   {30000, 237, 2},    {200000, 1575, 12},
  };
  // The FAT must also cover itself, the DIFAT and the directory, so its size depends on its own
  // result. 126 stream sectors plus one FAT and one directory sector make exactly 128 entries; 127
  // need a second FAT sector. The header lists 109 FAT sectors and each DIFAT sector 127 more, so
  // 1575 need 1466 / 127, rounded up to 12.
  for (const auto& d : durumlar) {
    const auto z = cfb::boyutlandir(d.b);
    EXPECT_EQ(z.fat_sektoru, d.S) << d.b;
    EXPECT_EQ(z.difat_sektoru, d.M) << d.b;
    // Every sector of the file has a FAT entry.
    EXPECT_LE(d.b + z.difat_sektoru + z.fat_sektoru + 1, 128 * z.fat_sektoru);
  }
}

TEST(XlsCfb, DifatSektoru) {
  // 13848 padded sectors: 110 FAT sectors, the 110th listed in a DIFAT sector.
  const size_t akis_boyu = 13848 * 512 - 100;
  std::string akis(akis_boyu, '\0');
  // The marks are 997 bytes apart, which does not line up with 512-byte sectors, so swapped or
  // lost sectors change the content that is compared.
  for (size_t i = 0; i < akis.size(); i += 997) akis[i] = static_cast<char>(i / 997);
  // The copy has to be made before akis is moved into the writer.
  const std::string beklenen = akis;
  const std::string dosya = cfb::tek_akisli_dosya("Workbook", std::move(akis));
  const uint32_t b = 13848;
  EXPECT_EQ(dosya.size(), 512u * (1 + b + 1 + 110 + 1));
  EXPECT_EQ(u32(dosya, 44), 110u);
  // The order in the file is stream, DIFAT, FAT sectors, directory. With b stream sectors the
  // DIFAT is sector b, the FAT starts at b + 1 and the directory follows 110 sectors later.
  EXPECT_EQ(u32(dosya, 48), b + 1 + 110);
  EXPECT_EQ(u32(dosya, 68), b);
  EXPECT_EQ(u32(dosya, 72), 1u);
  EXPECT_EQ(u32(dosya, 76), b + 1);
  EXPECT_EQ(u32(dosya, 76 + 4 * 108), b + 1 + 108);
  const std::string_view difat = std::string_view(dosya).substr(512 + size_t{b} * 512, 512);
  EXPECT_EQ(u32(difat, 0), b + 1 + 109);
  for (int i = 1; i < 127; ++i) EXPECT_EQ(i32(difat, 4 * i), -1);
  // The last of the 128 slots is not a FAT entry but the link to the next DIFAT sector; -2 ends
  // that chain.
  EXPECT_EQ(i32(difat, 4 * 127), -2);
  const size_t fat = 512 + (size_t{b} + 1) * 512;
  // The FAT sectors lie next to each other, so entry n is simply at fat + 4 * n. The entries
  // checked are the stream's end, the DIFAT mark -4, the first and last FAT sector, the directory
  // and the first free entry.
  EXPECT_EQ(i32(dosya, fat + 4 * (b - 1)), -2);
  EXPECT_EQ(i32(dosya, fat + 4 * b), -4);
  EXPECT_EQ(i32(dosya, fat + 4 * (b + 1)), -3);
  EXPECT_EQ(i32(dosya, fat + 4 * (b + 110)), -3);
  EXPECT_EQ(i32(dosya, fat + 4 * (b + 111)), -2);
  EXPECT_EQ(i32(dosya, fat + 4 * (b + 112)), -1);

  auto geri = cfb::akis_oku(dosya, "Workbook");
  ASSERT_TRUE(geri.ok()) << geri.hata();
  EXPECT_EQ(geri->substr(0, akis_boyu), beklenen);
  EXPECT_EQ(*cfb::akis_adlari(dosya), std::vector<std::string>{"Workbook"});
}

TEST(XlsCfb, BozukDosyalarOkunmaz) {
  const std::string iyi = cfb::tek_akisli_dosya("Workbook", std::string(5000, 'x'));
  EXPECT_EQ(cfb::akis_oku("merhaba", "Workbook").hata(), "Dosya bir bileşik belge (OLE) değil");
  // The header survives the cut, but the FAT it points to, at sector 16, is gone.
  std::string kisa = iyi.substr(0, 2000);
  EXPECT_FALSE(cfb::akis_oku(kisa, "Workbook").ok());
  std::string dongu = iyi;
  // Make the stream chain loop back on itself.
  const size_t fat = 512 + 16 * 512;
  // Entry 3 now points to sector 0 instead of 4, so the chain runs 0, 1, 2, 3, 0 and would never
  // end unless the loop is detected.
  dongu[fat + 4 * 3] = 0;
  dongu[fat + 4 * 3 + 1] = dongu[fat + 4 * 3 + 2] = dongu[fat + 4 * 3 + 3] = 0;
  auto r = cfb::akis_oku(dongu, "Workbook");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.hata(), "Bileşik dosya bozuk: sektör zinciri");
  EXPECT_EQ(cfb::akis_oku(iyi, "Book").hata(), "Dosyada \"Book\" akışı yok");
}

TEST(XlsDosya, GeciciAdlaYazilir) {
  GeciciKlasor g;
  XlsKitabi k = xls_kitabi_olustur("S");
  ASSERT_TRUE(hucre_yaz(k, 0, 0, HucreDegeri::metin("ilk"), bicim_ekle(k, {})).ok());
  const fs::path hedef = g.yol() / "liste.xls";
  ASSERT_TRUE(xls_dosyasi_yaz(k, hedef.string()).ok());
  const std::string ilk = oku(hedef);
  EXPECT_EQ(ilk.substr(0, 8), std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8));
  // Replacing an existing file.
  ASSERT_TRUE(hucre_yaz(k, 1, 0, HucreDegeri::metin("ikinci"), 0).ok());
  ASSERT_TRUE(xls_dosyasi_yaz(k, hedef.string()).ok());
  // The second save has one more row, so equal bytes would mean that the old file was still there.
  EXPECT_NE(oku(hedef), ilk);

  // A folder that does not exist.
  const std::string yok = (g.yol() / "yok" / "liste.xls").string();
  EXPECT_EQ(xls_dosyasi_yaz(k, yok).hata(), yok + ": " + sistem_hatasi_metni(ENOENT));
  // A target that cannot be replaced (a folder): the temporary file is gone.
  fs::create_directory(g.yol() / "klasor.xls");
  const std::string klasor = (g.yol() / "klasor.xls").string();
  auto r = xls_dosyasi_yaz(k, klasor);
  ASSERT_FALSE(r.ok());
  // Only the path prefix is compared, because the system's text for a folder in the way can differ
  // between platforms.
  EXPECT_EQ(r.hata().rfind(klasor + ": ", 0), 0u) << r.hata();
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(g.yol())) adlar.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted first. A temporary file left
  // behind would show up as a third name.
  std::sort(adlar.begin(), adlar.end());
  EXPECT_EQ(adlar, (std::vector<std::string>{"klasor.xls", "liste.xls"}));
}
