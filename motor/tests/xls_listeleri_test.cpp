// The tax-office lists read back with xlrd (cells, formats, widths, merged
// title) and the BIFF records of their totals decoded, plus the list dates.
#include <gtest/gtest.h>

#include <cstdint>

#include <nlohmann/json.hpp>

#include "cikti_yardimci.hpp"
#include "gib_xls.hpp"
#include "xls_listeleri.hpp"

namespace fs = std::filesystem;
using namespace motor;
using nlohmann::json;

namespace {

// Shorthand for decimal literals. The parse result is dereferenced without a check, so pass only
// text that Ondalik::oku accepts.
Ondalik d(const char* m) { return *Ondalik::oku(m); }

// Every cell with its type, value, number format and font; widths, heights,
// merged ranges; and each FORMULA record's SUM range decoded from its tokens.
const char* kOkumaBetigi = R"PY(
import json, struct, sys, xlrd, olefile
yol = sys.argv[1]
b = xlrd.open_workbook(yol, formatting_info=True)
s = b.sheet_by_index(0)
hucreler = {}
for r in range(s.nrows):
    for c in range(s.ncols):
        h = s.cell(r, c)
        xf = b.xf_list[h.xf_index]
        f = b.font_list[xf.font_index]
        if h.ctype == 0 and r > 0 and xf.format_key == 0:
            continue
        ad = xlrd.cellname(r, c)
        hucreler[ad] = {"tur": h.ctype, "deger": h.value,
                        "bicim": b.format_map[xf.format_key].format_str,
                        "kalin": f.bold, "yazi": f.name, "kenar": xf.border.left_line_style}
akis = olefile.OleFileIO(yol).openstream("Workbook").read()
formuller = {}
i = 0
while i + 4 <= len(akis):
    tur, uz = struct.unpack_from("<HH", akis, i)
    g = akis[i + 4:i + 4 + uz]
    if tur == 0x0006:
        r, c = struct.unpack_from("<HH", g, 0)
        t = g[22:]
        if t[0] in (0x25, 0x45, 0x65):
            r1, r2, c1, c2 = struct.unpack_from("<HHHH", t, 1)
            a = "%s%d:%s%d" % (xlrd.colname(c1 & 0xFF), r1 + 1, xlrd.colname(c2 & 0xFF), r2 + 1)
        else:
            a = "?"
        formuller[xlrd.cellname(r, c)] = a
    i += 4 + uz
print(json.dumps({"ad": s.name, "hucreler": hucreler, "birlesik": [list(m) for m in s.merged_cells],
                  "genislik": {str(k): v.width for k, v in s.colinfo_map.items()},
                  "yukseklik": {str(k): v.height for k, v in s.rowinfo_map.items()},
                  "ozel_yukseklik": {str(k): v.has_default_height == 0 for k, v in s.rowinfo_map.items()},
                  "formuller": formuller, "satir_sayisi": s.nrows}))
)PY";

// Writes the script into the test's folder and runs it on the workbook. Standard error is merged
// into the output and the whole output is parsed, so a traceback or a single stray warning line
// makes the parse throw; the raw text then goes into a non-fatal failure and the caller gets an
// empty object. Both paths stand in single quotes for the shell, so neither may contain one.
json oku(const cikti::GeciciKlasor& k, const fs::path& dosya) {
  const fs::path betik = k.yol() / "oku.py";
  cikti::dosya_yaz(betik, kOkumaBetigi);
  const std::string c =
      cikti::komut_ciktisi("/usr/bin/python3 '" + betik.string() + "' '" + dosya.string() + "' 2>&1");
  try {
    return json::parse(c);
  } catch (const std::exception&) {
    ADD_FAILURE() << "python çıktısı: " << c;
    return json::object();
  }
}

// Gives a cell as text for short comparisons. Strings come back as they are, other values in their
// JSON form, so 1 reads "1.0" and 1000.10 reads "1000.1". "<yok>" means the script listed no such
// cell, which keeps it apart from a blank cell, whose value is "".
std::string metin(const json& j, const char* hucre) {
  const auto& h = j["hucreler"];
  if (!h.contains(hucre)) return "<yok>";
  return h[hucre]["deger"].is_string() ? h[hucre]["deger"].get<std::string>() : h[hucre]["deger"].dump();
}

// A purchase row with fixed amounts; callers vary only the series, sequence number, invoice number
// and date. The name carries a run of spaces, a newline and a tab on purpose, so that F5 can show
// them folded into single spaces, and the tax number starts with a zero that a numeric cell would
// lose. k and l stay unset here, which gives the blank L and M cells of row 6.
IndirilecekSatir satir(const char* seri, const char* sira, const char* no, const char* tarih) {
  IndirilecekSatir s;
  s.belge_kodu = "01";
  s.seri = seri;
  s.sira_no = sira;
  s.fatura_no = no;
  s.tarih = tarih;
  s.unvan = "Öztürk   İnşaat\n\tLtd. Şti.";
  s.vkn = "0123456789";
  s.mal_hizmet = "Çimento";
  s.miktar = "5 Ton";
  s.matrah = d("1000.10");
  s.kdv = d("200.02");
  s.m = d("60.01");
  return s;
}

// The local Durum hides motor::Durum, which the using directive would otherwise bring in.
TEST(ListeTarihi, OkunanVeOkunmayanBicimler) {
  struct Durum {
    const char* metin;
    std::optional<ListeTarihi> beklenen;
  };
  const ListeTarihi mart5{2025, 3, 5};
  // Leap years follow the full Gregorian rule: 2000 divides by 400 and has a 29 February, 1900
  // divides by 100 only and has none. Trimming has to come before the cut to 10 characters: cut
  // first, "  05.03.2025 " would leave "05.03.20", a two-digit year like the rejected "25.03.25".
  // The same cut is what drops the time from "2025-03-05T10:11:12".
  const Durum durumlar[] = {
      {"05.03.2025", mart5},         {"5.3.2025", mart5},
      {"2025-03-05", mart5},         {"2025-03-05T10:11:12", mart5},
      {"05/03/2025", mart5},         {"  05.03.2025 ", mart5},
      {"29.02.2024", ListeTarihi{2024, 2, 29}},
      {"29.02.2000", ListeTarihi{2000, 2, 29}},
      {"29.02.1900", std::nullopt},  {"31.02.2025", std::nullopt},
      {"05/13/2025", std::nullopt},  {"2025-3-5-1", std::nullopt},
      {"25.03.25", std::nullopt},    {"", std::nullopt},
      {"00.03.2025", std::nullopt},  {"05.03.20250", mart5},  // only the first 10 characters count
      {"a5.03.2025", std::nullopt},  {"-.03.2025", std::nullopt},
      {"2025-03-5", mart5},          {"31.04.2025", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(liste_tarihi_ayristir(d.metin), d.beklenen) << d.metin;
  // The text runs year, month, day, so the order {2, 1, 0} takes the day from the last part and
  // the year from the first.
  EXPECT_EQ(noktali_tarih_ayristir("2025.03.05", '.', {2, 1, 0}), mart5);
}

TEST(ListeTarihi, DonemSayisi) {
  struct Durum {
    const char* yil;
    const char* ay;
    std::optional<int64_t> beklenen;
  };
  // The period is year * 100 + month: 2025 and 3 give 202503, with or without the leading zero.
  // Both steps can overflow, not just the product: 92233720368547758 * 100 still fits, and adding
  // 8 to it passes INT64_MAX by one. A year of twenty nines is already too long for 64 bits when
  // it is read.
  const Durum durumlar[] = {
      {"2025", "03", 202503}, {"2025", "3", 202503},  {"2025", "", std::nullopt},
      {"2025", "Mart", std::nullopt}, {"+2025", "12", 202512}, {"", "03", std::nullopt},
      {"2025", "-", std::nullopt}, {"99999999999999999999", "1", std::nullopt},
      // At the edge of the 64-bit range: the largest and smallest that fit,
      // then the ones that would wrap, which give the blank cell.
      {"92233720368547757", "7", 9223372036854775707}, {"-92233720368547758", "-8", INT64_MIN},
      {"92233720368547757", "1000", std::nullopt}, {"92233720368547758", "8", std::nullopt},
      {"-92233720368547758", "-9", std::nullopt},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(donem_sayisi(d.yil, d.ay), d.beklenen) << d.yil << "/" << d.ay;
}

TEST(ListeBicimi, BaslikVeVeriBicimleri) {
  // The expected numbers are BIFF codes: horizontal 2 is centred and 0 general, vertical 1 is
  // centred and 2 bottom, fill pattern 1 is solid and 0 none. Colour 64 is the automatic colour,
  // which goes with no fill.
  const HucreBicimi b = liste_bicimi("General", true, true, 1);
  EXPECT_EQ(b.yazi_tipi, "Calibri");
  EXPECT_EQ(b.kalin, 1);
  EXPECT_EQ(b.yatay_hizalama, 2);
  EXPECT_EQ(b.dikey_hizalama, 1);
  EXPECT_EQ(b.metni_kaydir, 1);
  EXPECT_EQ(b.dolgu_deseni, 1);
  EXPECT_EQ(b.dolgu_on_rengi, 22);
  EXPECT_EQ(b.alt_kenarlik, 1);
  const HucreBicimi m = liste_bicimi("@", false, false, 1);
  EXPECT_EQ(m.sayi_bicimi, "@");
  EXPECT_EQ(m.kalin, 0);
  EXPECT_EQ(m.yatay_hizalama, 0);
  EXPECT_EQ(m.dikey_hizalama, 2);
  EXPECT_EQ(m.dolgu_deseni, 0);
  EXPECT_EQ(m.dolgu_on_rengi, 64);
  EXPECT_EQ(m.sol_kenarlik, 1);
  // The last argument alone decides the border: bold stays on here, and 0 still gives no line.
  EXPECT_EQ(liste_bicimi("General", true, false, 0).sol_kenarlik, 0);
}

// Three rows take the three ways to fill the series and number columns, then the file is checked
// through xlrd. Cell names count rows from 1, while the keys of "yukseklik" and "genislik" count
// from 0, so row "3" is sheet row 4 and column "15" is P.
TEST(IndirilecekListesi, XlrdIleSatirlarVeToplamlar) {
  cikti::GeciciKlasor k;
  std::vector<IndirilecekSatir> s;
  // Its own sequence number keeps its own (empty) series.
  s.push_back(satir("", "1234567890123456789012345", "XYZ2025000000001", "05.03.2025"));
  s.back().k = d("60.01");
  s.back().l = d("140.01");
  // No sequence number: both columns from the invoice number.
  s.push_back(satir("A", "", "ABC2025000000123", "2025-03-31"));
  // The accrual row: code 08 never splits, the first 16 characters.
  s.push_back(satir("", "", "TAHAKKUK-2025-03-0001", "31.02.2025"));
  s.back().belge_kodu = "08";
  s.back().vkn = "1111111111";
  // Neither "alt" nor "klasor" exists yet, so the writer has to create the whole path.
  const fs::path yol = k.yol() / "alt" / "klasor" / "1_Indirilecek_KDV.xls";
  ASSERT_TRUE(indirilecek_kdv_listesi_yaz(s, yol, "2025", "03").ok());
  // The finished list must be the only entry, with no temporary file left beside it.
  EXPECT_EQ(cikti::klasor_icerigi(yol.parent_path()), std::vector<std::string>{"1_Indirilecek_KDV.xls"});

  const json j = oku(k, yol);
  EXPECT_EQ(j["ad"], "İndirilecek KDV Listesi");
  EXPECT_EQ(metin(j, "H2"), "İNDİRİLECEK KDV LİSTESİ");
  EXPECT_TRUE(j["hucreler"]["H2"]["kalin"].get<int>());
  const char* basliklar[][2] = {
      {"B4", "Sıra No"},
      {"C4", "Alış Faturasının Tarihi"},
      {"F4", "Satıcının Adı-Soyadı / Ünvanı"},
      {"L4", "Tevkifatlı Faturanın Tevkifata Tabi Olmayan Ve Bu Dönemde İndirilen Kdv Tutarı"},
      {"M4", "2 Nolu Beyannamede Ödenen Kdv Tutarı"},
      {"P4", "Belgenin İndirim Hakkının Kullanıldığı KDV Dönemi"},
  };
  for (const auto& b : basliklar) {
    EXPECT_EQ(metin(j, b[0]), b[1]);
    EXPECT_EQ(j["hucreler"][b[0]]["yazi"], "Calibri");
  }
  // Heights are in twentieths of a point, so 1100 is 55 points. The next check matters as well: a
  // height not marked as custom may be recalculated by the program that opens the file.
  EXPECT_EQ(j["yukseklik"]["3"], 1100);
  EXPECT_TRUE(j["ozel_yukseklik"]["3"].get<bool>());
  // Widths are in 1/256 of a character: 1609 is about 6.3 characters.
  EXPECT_EQ(j["genislik"]["0"], 1609);
  EXPECT_EQ(j["genislik"]["1"], 1133);
  EXPECT_EQ(j["genislik"]["15"], 2340);

  // Row 5.
  EXPECT_EQ(metin(j, "B5"), "1.0");
  EXPECT_EQ(j["hucreler"]["C5"]["tur"], 3);  // a date through its format
  EXPECT_EQ(j["hucreler"]["C5"]["bicim"], "DD.MM.YYYY");
  // 45658 is 1 January 2025; 31 + 28 + 4 days later gives 45721, 5 March.
  EXPECT_EQ(metin(j, "C5"), "45721.0");
  EXPECT_EQ(metin(j, "D5"), "");
  EXPECT_EQ(metin(j, "E5"), "12345678901234567890");
  EXPECT_EQ(metin(j, "F5"), "Öztürk İnşaat Ltd. Şti.");
  // Kept as text, or the leading zero would be gone.
  EXPECT_EQ(metin(j, "G5"), "0123456789");
  EXPECT_EQ(metin(j, "J5"), "1000.1");
  EXPECT_EQ(j["hucreler"]["J5"]["bicim"], "#,##0.00");
  // The unlike amounts show which field lands where: L takes k, M takes l and N takes m. L and N
  // are both 60.01, so those two values alone would not reveal a swap between them.
  EXPECT_EQ(metin(j, "L5"), "60.01");
  EXPECT_EQ(metin(j, "M5"), "140.01");
  EXPECT_EQ(metin(j, "N5"), "60.01");
  EXPECT_EQ(j["hucreler"]["O5"]["bicim"], "@");
  // The period is a real number with format "0", not text, so it can be sorted and filtered as a
  // number.
  EXPECT_EQ(metin(j, "P5"), "202503.0");
  EXPECT_EQ(j["hucreler"]["P5"]["bicim"], "0");
  // Row 6: split from the number; no k or l gives blanks that keep the amount format.
  EXPECT_EQ(metin(j, "D6"), "");
  EXPECT_EQ(metin(j, "E6"), "ABC2025000000123");
  // Type 6 is xlrd's blank cell: a record with a format but no value. A cell that was never
  // written would be type 0.
  EXPECT_EQ(j["hucreler"]["L6"]["tur"], 6);
  EXPECT_EQ(j["hucreler"]["L6"]["bicim"], "#,##0.00");
  EXPECT_EQ(j["hucreler"]["M6"]["tur"], 6);
  // Row 7: the accrual row, and a day February does not have.
  EXPECT_EQ(metin(j, "E7"), "TAHAKKUK-2025-03");
  // An unreadable date does not fail the list. Its cell stays blank and takes the text format in
  // place of the date format, as someone will type into it by hand.
  EXPECT_EQ(j["hucreler"]["C7"]["tur"], 6);
  EXPECT_EQ(j["hucreler"]["C7"]["bicim"], "@");
  EXPECT_EQ(metin(j, "G7"), "1111111111");

  // Totals row 8.
  EXPECT_EQ(metin(j, "I8"), "TOPLAM");
  EXPECT_TRUE(j["hucreler"]["I8"]["kalin"].get<int>());
  // Data starts on sheet row 5, under the headings of row 4, and three rows end at 7. The whole
  // map is compared, so a formula in a further column, or a range one row short, fails here.
  const json beklenen = {{"J8", "J5:J7"}, {"K8", "K5:K7"}, {"L8", "L5:L7"}, {"M8", "M5:M7"}, {"N8", "N5:N7"}};
  EXPECT_EQ(j["formuller"], beklenen);
  // xlrd does not calculate; it returns the result stored with the formula. The writer must
  // therefore have summed 3 * 1000.10 itself.
  EXPECT_EQ(metin(j, "J8"), "3000.3");
  // Only the first row has k, so the blanks of L6 and L7 count as nothing.
  EXPECT_EQ(metin(j, "L8"), "60.01");
  EXPECT_EQ(j["satir_sayisi"], 8);
}

TEST(IndirilecekListesi, BosListeSifirlarVeFormulsuz) {
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "bos.xls";
  // "Mart" is no valid month, yet the call succeeds: the period goes into data rows and there are
  // none.
  ASSERT_TRUE(indirilecek_kdv_listesi_yaz({}, yol, "2025", "Mart").ok());
  const json j = oku(k, yol);
  EXPECT_EQ(metin(j, "H2"), "İNDİRİLECEK KDV LİSTESİ");
  EXPECT_EQ(metin(j, "B4"), "Sıra No");
  EXPECT_EQ(metin(j, "I5"), "TOPLAM");
  // With no data rows there is no range to sum, so the totals are plain numeric zeros (type 2)
  // directly under the headings.
  for (const char* h : {"J5", "K5", "L5", "M5", "N5"}) {
    EXPECT_EQ(metin(j, h), "0.0") << h;
    EXPECT_EQ(j["hucreler"][h]["tur"], 2) << h;
  }
  EXPECT_TRUE(j["formuller"].empty());
  EXPECT_EQ(j["satir_sayisi"], 5);
}

TEST(IndirilecekListesi, DonemGecersizseBosHucre) {
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "l.xls";
  std::vector<IndirilecekSatir> s{satir("", "", "ABC2025000000123", "05.03.2025")};
  // An empty month leaves the period cell blank but keeps its number format; the row itself is
  // still written. With a single row the sum range starts and ends on the same cell, J5:J5.
  ASSERT_TRUE(indirilecek_kdv_listesi_yaz(s, yol, "2025", "").ok());
  const json j = oku(k, yol);
  EXPECT_EQ(j["hucreler"]["P5"]["tur"], 6);
  EXPECT_EQ(j["hucreler"]["P5"]["bicim"], "0");
  EXPECT_EQ(j["formuller"]["J6"], "J5:J5");
}

TEST(Listeler, KlasorAcilamazsaHataVeDosyaYok) {
  cikti::GeciciKlasor k;
  // A regular file stands where a folder is needed, so creating the path fails whatever rights the
  // test runs with, root included.
  const fs::path engel = k.yol() / "dosya";
  cikti::dosya_yaz(engel, "x");
  const fs::path yol = engel / "alt" / "liste.xls";
  const Durum d1 = indirilecek_kdv_listesi_yaz({}, yol, "2025", "03");
  ASSERT_FALSE(d1.ok());
  EXPECT_NE(d1.hata().find("os error"), std::string::npos) << d1.hata();
  const Durum d3 = tevkifatli_satis_listesi_yaz({}, yol);
  ASSERT_FALSE(d3.ok());
  EXPECT_FALSE(fs::exists(yol));
}

TEST(Listeler, VarOlanDosyaninYerineYazar) {
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "liste.xls";
  cikti::dosya_yaz(yol, "eski");
  ASSERT_TRUE(tevkifatli_satis_listesi_yaz({}, yol).ok());
  // The first four bytes of the compound file signature show that the old text was replaced and
  // not appended to.
  EXPECT_EQ(cikti::dosya_oku(yol).substr(0, 4), std::string("\xD0\xCF\x11\xE0"));
  EXPECT_EQ(cikti::klasor_icerigi(k.yol()), std::vector<std::string>{"liste.xls"});
}

// A sales invoice whose series and sequence number would show up as "YOK" if the list ever read
// them. The double space and the newline in the name test the same folding as in satir().
Fatura satis(const char* no, const char* tarih, const char* kod) {
  Fatura f;
  f.satis_mi = true;
  f.fatura_no = no;
  f.seri = "YOK";  // never used: sales split by the e-invoice rule
  f.sira_no = "YOK";
  f.tarih_gib = tarih;
  f.karsi_unvan = "Çağdaş  Gıda\nA.Ş.";
  f.karsi_vkn = "9876543210";
  f.aciklama_ozet = "Temizlik hizmeti";
  f.miktar_ozet = "1 Ay";
  f.tevkifat_kodu = kod;
  f.matrah = d("10000.00");
  f.toplam_kdv = d("2000.00");
  f.tevkif_edilen_kdv = d("1800.00");
  return f;
}

// Limits of the format: rows on a sheet and UTF-16 units in a cell. The order matters for the
// first half: the refused lists come first, so that the missing file proves nothing was written
// before the row check.
TEST(Listeler, SatirSiniriVeUzunMetinAnlasilirBildirilir) {
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "l.xls";
  // 65,531 data rows fill the sheet up to its last row with the totals.
  std::vector<IndirilecekSatir> cok(65532, satir("", "", "ABC2025000000123", "05.03.2025"));
  // From here on, d is this result and hides the helper d() for the rest of the test.
  auto d = indirilecek_kdv_listesi_yaz(cok, yol, "2025", "03");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), "İndirilecek KDV listesi .xls biçiminde en fazla 65.531 fatura satırı alabilir; bu dönemde "
                      "65.532 satır var.");
  std::vector<Fatura> satislar(70000, satis("SAT2025000000001", "05.03.2025", "603"));
  EXPECT_EQ(tevkifatli_satis_listesi_yaz(satislar, yol).hata(),
            "Tevkifatlı satış faturaları listesi .xls biçiminde en fazla 65.531 fatura satırı alabilir; bu dönemde "
            "70.000 satır var.");
  EXPECT_FALSE(fs::exists(yol));
  cok.pop_back();
  ASSERT_TRUE(indirilecek_kdv_listesi_yaz(cok, yol, "2025", "03").ok());
  // xlrd opens the full sheet: its last row, 65,536, holds the totals of all 65,531.
  EXPECT_EQ(cikti::komut_ciktisi("/usr/bin/python3 -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1])."
                                 "sheet_by_index(0); print(s.nrows, s.cell_value(65535, 8), s.cell_value(65535, 9))\" '" +
                                 yol.string() + "' 2>&1"),
            "65536 TOPLAM 65537553.1\n");

  // A text the format cannot hold is named by list, row, invoice and column.
  std::vector<IndirilecekSatir> s{satir("", "", "ABC2025000000123", "05.03.2025"),
                                  satir("", "", "XYZ2025000000002", "05.03.2025")};
  // One character over the limit, in ASCII so that characters and UTF-16 units are the same count.
  // The "2." in the message is the place in the list, not the sheet row, which would be 6.
  s[1].vkn = std::string(32768, '1');
  EXPECT_EQ(indirilecek_kdv_listesi_yaz(s, k.yol() / "u.xls", "2025", "03").hata(),
            "İndirilecek KDV listesi: 2. satırdaki XYZ2025000000002 faturasının Satıcının Vergi Kimlik Numarası / TC "
            "Kimlik Numarası metni 32.767 karakterden uzun.");
  // Exactly at the limit must still be written.
  s[1].vkn = std::string(32767, '1');
  EXPECT_TRUE(indirilecek_kdv_listesi_yaz(s, k.yol() / "u.xls", "2025", "03").ok());
  // Characters above U+FFFF take two units of the limit.
  std::string emoji;
  // 16,384 emoji are 32,768 UTF-16 units, one over the limit. Counting code points would let them
  // through.
  for (int i = 0; i < 16384; ++i) emoji += "\xF0\x9F\x98\x80";
  std::vector<Fatura> f{satis("SAT2025000000001", "05.03.2025", "603")};
  f[0].karsi_vkn = emoji;
  EXPECT_EQ(tevkifatli_satis_listesi_yaz(f, k.yol() / "t.xls").hata(),
            "Tevkifatlı satış faturaları listesi: 1. satırdaki SAT2025000000001 faturasının Alıcının Vergi Kimlik "
            "Numarası / TC Kimlik Numarası metni 32.767 karakterden uzun.");
  EXPECT_FALSE(fs::exists(k.yol() / "t.xls"));
}

TEST(TevkifatliSatisListesi, XlrdIleTabloBaslikVeToplamlar) {
  cikti::GeciciKlasor k;
  // The code has spaces around it and must come out as 409 in M5: it is trimmed first and then
  // translated, not copied. The second invoice has no code and an impossible date.
  std::vector<Fatura> f{satis("GIB2025000000042", "05.03.2025", " 620 "),
                        satis("AB123", "31.02.2025", "")};
  // A one-kuruş amount beside 1800.00 shows that the total keeps its last decimal: 1800.01.
  f[1].tevkif_edilen_kdv = d("0.01");
  const fs::path yol = k.yol() / "3_Tevkifatli_Satis.xls";
  ASSERT_TRUE(tevkifatli_satis_listesi_yaz(f, yol).ok());
  const json j = oku(k, yol);
  EXPECT_EQ(j["ad"], "Tablo");
  EXPECT_EQ(metin(j, "B2"),
            "KISMİ TEVKİFAT / \"İSTEĞE BAĞLI TAM TEVKİFAT UYGULAMASI\" KAPSAMINDA TEVKİFATLI "
            "SATIŞLARA İLİŞKİN SATIŞ FATURASI LİSTESİ");
  // xlrd gives ranges as first row, end row, first column, end column, with both ends exclusive:
  // this is row 2 from B to M.
  EXPECT_EQ(j["birlesik"], json::parse("[[1, 2, 1, 13]]"));
  EXPECT_EQ(metin(j, "B4"), "Sıra No");
  EXPECT_EQ(metin(j, "G4"), "Alıcının Vergi Kimlik Numarası / TC Kimlik Numarası");
  EXPECT_EQ(metin(j, "M4"), "İade Hakkı Doğuran İşlem Türü");
  EXPECT_EQ(j["yukseklik"]["3"], 900);
  // Column A has no width of its own in this list, unlike in the purchase list.
  EXPECT_FALSE(j["genislik"].contains("0"));
  EXPECT_EQ(j["genislik"]["6"], 5595);

  EXPECT_EQ(metin(j, "C5"), "45721.0");
  EXPECT_EQ(metin(j, "D5"), "");
  EXPECT_EQ(metin(j, "E5"), "GIB2025000000042");
  EXPECT_EQ(metin(j, "F5"), "Çağdaş Gıda A.Ş.");
  EXPECT_EQ(metin(j, "L5"), "1800.0");
  EXPECT_EQ(metin(j, "M5"), "409");
  EXPECT_EQ(j["hucreler"]["M5"]["bicim"], "@");
  // A short number splits into letters and digits; no code, no date.
  EXPECT_EQ(metin(j, "D6"), "AB");
  EXPECT_EQ(metin(j, "E6"), "123");
  EXPECT_EQ(j["hucreler"]["C6"]["tur"], 6);
  EXPECT_EQ(j["hucreler"]["C6"]["bicim"], "@");
  EXPECT_EQ(j["hucreler"]["M6"]["tur"], 6);
  EXPECT_EQ(j["hucreler"]["M6"]["bicim"], "@");

  EXPECT_EQ(metin(j, "I7"), "TOPLAM");
  // Only three amount columns here, so exactly three formulas; two rows of data put them on row 7.
  const json beklenen = {{"J7", "J5:J6"}, {"K7", "K5:K6"}, {"L7", "L5:L6"}};
  EXPECT_EQ(j["formuller"], beklenen);
  EXPECT_EQ(metin(j, "L7"), "1800.01");
}

TEST(TevkifatliSatisListesi, BosListe) {
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "bos.xls";
  // Without invoices the title, its merged range and the headings must still be there, with zero
  // totals on row 5.
  ASSERT_TRUE(tevkifatli_satis_listesi_yaz({}, yol).ok());
  const json j = oku(k, yol);
  EXPECT_EQ(j["birlesik"], json::parse("[[1, 2, 1, 13]]"));
  EXPECT_EQ(metin(j, "M4"), "İade Hakkı Doğuran İşlem Türü");
  EXPECT_EQ(metin(j, "I5"), "TOPLAM");
  for (const char* h : {"J5", "K5", "L5"}) EXPECT_EQ(metin(j, h), "0.0") << h;
  EXPECT_TRUE(j["formuller"].empty());
}

}  // namespace
