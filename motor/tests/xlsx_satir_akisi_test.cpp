// A portal workbook's first sheet read row by row as it unpacks: for every
// shape of sheet the rows must be those of the table made from the sheet
// read whole, and a damaged sheet must fail with the same message.
#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <vector>

#include "cikti_yardimci.hpp"
#include "fatura_durum.hpp"
#include "platform/xlsx_okuyucu.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

// Builds small .xlsx packages from raw sheet XML and reads them back in two ways, row by row
// (tablo_oku, xlsx_dosyasi_satirlari_oku) and whole (ic::butun_tablo_oku, xlsx_dosyasi_oku).
// Parcalar carries the XML fragments, kitap_yaz wraps them in the package's fixed parts, and the
// tests compare the tables, error texts, limits and import summaries that come out. Tests that
// loop write to the same path on each pass, so kitap_yaz has to replace the earlier workbook
// before the readers open it.
struct Parcalar {
  std::string sayfa = {};  // the rows, inside <sheetData>
  std::string dizeler = {};   // the <si> items; none: no shared strings part
  std::string bicimler = {};  // the <cellXfs> items; none: no styles part
  // Puts date1904 in workbook.xml. Day zero then lies 1462 days later, and the expected tables
  // show date cells moved by that much to the 1900 count: 45658 reads as 47120.
  bool tarih_1904 = false;
  // When false, the parts are stored as they are, so the reader gets their bytes without
  // inflating.
  bool sikistir = true;
};

// A workbook with one sheet as the test gives it, written with libzip.
void kitap_yaz(const fs::path& yol, const Parcalar& p) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string ri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The relationship to sharedStrings.xml is written only along with its part, while the one to
  // styles.xml is always there. A workbook with empty bicimler therefore names a styles part the
  // package does not hold, and must still read.
  std::vector<std::pair<std::string, std::string>> girdiler = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + ri + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + ri + "\">" +
                              (p.tarih_1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                              "<sheets><sheet name=\"Belgeler\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + ri + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
           (p.dizeler.empty() ? "" : "<Relationship Id=\"rId2\" Type=\"" + ri + "/sharedStrings\" Target=\"sharedStrings.xml\"/>") +
           "<Relationship Id=\"rId3\" Type=\"" + ri + "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"" +
                                       ns + "\"><dimension ref=\"A1\"/><sheetData>" + p.sayfa +
                                       "</sheetData><pageMargins left=\"0.7\"/></worksheet>"},
  };
  // Both optional parts go in before the loop below takes pointers into the strings. A later
  // push_back could reallocate the vector and move them.
  if (!p.dizeler.empty()) girdiler.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + p.dizeler + "</sst>"});
  if (!p.bicimler.empty())
    girdiler.push_back({"xl/styles.xml", "<styleSheet xmlns=\"" + ns +
                                             "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
                                             "</numFmts><cellXfs>" + p.bicimler + "</cellXfs></styleSheet>"});
  int e = 0;
  // ZIP_TRUNCATE drops the entries of an earlier workbook at this path. Without it they would
  // stay, and zip_file_add, called here without an overwrite flag, would refuse the names already
  // present.
  zip_t* z = zip_open(yol.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &e);
  // A failed ASSERT returns from kitap_yaz alone; the calling test goes on to its next statement.
  // The macro also needs this function to return void.
  ASSERT_NE(z, nullptr);
  for (const auto& [ad, icerik] : girdiler) {
    // libzip copies nothing before it writes: the texts live until zip_close.
    zip_source_t* k = zip_source_buffer(z, icerik.data(), icerik.size(), 0);
    // The returned index is what the compression call below needs; a negative value means the
    // entry was not added.
    const zip_int64_t i = zip_file_add(z, ad.c_str(), k, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0);
    if (!p.sikistir) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  // libzip writes the archive here, so errors in reading the sources or writing the file show up
  // at this call and not at the adds.
  ASSERT_EQ(zip_close(z), 0);
}

// Brackets make empty cells and the width of a row visible in a failure: a row of "1" and ""
// prints as [1][].
std::string satirlar_metni(const Tablo& t) {
  std::string s;
  for (const auto& satir : t) {
    for (const auto& h : satir) s += "[" + h + "]";
    s += "\n";
  }
  return s;
}

// One case of the table-driven test below; ad reaches the failure output through SCOPED_TRACE.
struct Bicim {
  const char* ad;
  Parcalar parcalar;
  // Covers the used area, with its first row and column moved to 0 and gaps filled with "". In the
  // second case cells lie in columns B to F and rows 3 to 9, which gives 7 rows of 5. Row 3, with
  // B3 and E3, becomes "1", "", "", "2", "". The empty cell B9 still stretches the area to row 9,
  // whereas rows without cells add nothing by themselves: a sheet of just those gives an empty
  // table.
  Tablo beklenen;
};

// Shapes the tree reader took, with the table it gave for each.
TEST(XlsxSatirAkisi, HerBicimdeButunOkumaylaAyniSatirlar) {
  // Indices 0 to 4. Item 2 joins the first text of each run and leaves out the second <t> and the
  // phonetic rPh, giving "İptal Edildi". In item 3 _x000D_ stands for a CR, and _x005F_ for an
  // underscore, so the rest stays the literal _x0041_ and does not become "A". The empty <si/>
  // still takes index 4.
  const std::string dizeler =
      "<si><t>Fatura No</t></si><si><t xml:space=\"preserve\"> Durum </t></si>"
      "<si><r><rPr><b/></rPr><t>İptal</t></r><r><t xml:space=\"preserve\"> Edildi</t><t>yok sayılır</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh></si>"
      "<si><t>satır_x000D_\nsonu _x005F_x0041_</t></si><si/>";
  // Rows come out by number, not by place in the XML: 3, 1, 2 reads as 1, 2, 3. A row or cell
  // without a reference follows the one before it, so the bare <c> after C6 is D6. In the types
  // case the s attribute picks an <xf>: 1 and 2 are date formats, 0 is not. " 0x1" counts as 1, so
  // the value 1 becomes 1 + 1462 = 1463, while -1 and 99999999999 leave their numbers unshifted.
  const Bicim bicimler[] = {
      {"paylaşılan ve satır içi dizeler, zengin metin",
       {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>ABC2025000000017</t></is></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><r><t>A</t></r><r><rPr/><t>&amp;B</t></r><rPh><t>x</t></rPh></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\" t=\"s\"><v>4</v></c><c r=\"C3\" t=\"inlineStr\"/></row>",
        dizeler},
       {{"Fatura No", " Durum ", ""}, {"ABC2025000000017", "İptal Edildi", "A&B"}, {"satır\r\nsonu _x0041_", "", ""}}},
      {"boşluklu başvurular, boş ve başvurusuz satırlar",
       {"<row r=\"3\" spans=\"2:5\"><c r=\"B3\"><v>1</v></c><c r=\"E3\"><v>2</v></c></row>"
        "<row r=\"4\"/><row r=\"5\"></row>"
        "<row><c r=\"C6\"><v>3</v></c><c><v>4</v></c><c r=\"F6\" t=\"str\"><v>son</v></c></row>"
        "<row r=\"9\"><c r=\"B9\"/></row>"},
       {{"1", "", "", "2", ""}, {"", "", "", "", ""}, {"", "", "", "", ""}, {"", "3", "4", "", "son"},
        {"", "", "", "", ""}, {"", "", "", "", ""}, {"", "", "", "", ""}}},
      {"geri giden satır: bütün okunur",
       {"<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"1\"><c r=\"B1\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"},
       {{"", "1"}, {"2", ""}, {"3", ""}}},
      {"aynı satır iki kez: hücreleri birleşir, sonraki kazanır",
       {"<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
        "<row r=\"1\"><c r=\"B1\"><v>5</v></c><c r=\"C1\"><v>6</v></c></row>"},
       {{"1", "5", "6"}}},
      {"satır içinde geri giden hücre, aynı yerde iki hücre",
       {"<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>9</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><v>4</v></c></row>"},
       {{"9", "", "3"}, {"", "4", ""}}},
      {"sonraki satırda daha soldaki sütun: bütün okunur",
       {"<row r=\"1\"><c r=\"C1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"},
       {{"", "", "1"}, {"2", "", ""}}},
      {"türler: tarih, 1904, mantıksal, hata, formül, boş önbellek",
       {"<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45658</v></c><c r=\"B1\" s=\"2\"><v>45658.5</v></c>"
        "<c r=\"C1\" s=\"0\"><v> +1.50 </v></c><c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"b\"><v>0</v></c>"
        "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G1\" t=\"str\"><f>A1&amp;B1</f><v>x</v></c>"
        "<c r=\"H1\"><f>1+1</f><v></v></c><c r=\"I1\" s=\" 0x1\"><v>1</v></c><c r=\"J1\" s=\"-1\"><v>-42</v></c>"
        "<c r=\"K1\" t=\"d\"><v>2025-01-01T00:00:00</v></c><c r=\"L1\" s=\"99999999999\"><v>12345</v></c></row>",
        "", "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>", true},
       {{"47120", "47120.5", "1.5", "true", "false", "#DIV/0!", "x", "", "1463", "-42", "2025-01-01T00:00:00",
         "12345"}}},
      {"önekli adlar, yorumlar, CDATA ve başvurular",
       {"<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r=\"1\"><!-- yorum -->"
        "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t><![CDATA[<Çağ>]]></x:t></x:is></x:c>"
        "<x:c r=\"B1\"><x:v>&#x31;&#50;</x:v></x:c><?pi x?></x:row>"},
       {{"<Çağ>", "12"}}},
      {"boş sayfa", {""}, {}},
      {"yalnız boş satırlar", {"<row r=\"1\"/><row r=\"2\" ht=\"15\"></row>"}, {}},
      {"sıkıştırmasız", {"<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>", "", "", false, false}, {{"a"}}},
  };
  cikti::GeciciKlasor k;
  for (const Bicim& b : bicimler) {
    SCOPED_TRACE(b.ad);
    const fs::path yol = k.yol() / "disa_aktarim.xlsx";
    kitap_yaz(yol, b.parcalar);
    auto akis = tablo_oku(yol);
    auto butun = ic::butun_tablo_oku(yol);
    ASSERT_TRUE(akis.ok()) << akis.hata();
    ASSERT_TRUE(butun.ok()) << butun.hata();
    // Both checks matter: comparing the two readers alone would pass if they went wrong in the
    // same way, and the text form alone cannot tell a cell holding "][" from two cells.
    EXPECT_EQ(satirlar_metni(*akis), satirlar_metni(b.beklenen));
    EXPECT_EQ(*akis, *butun);
  }
}

// A sheet far larger than a piece of the unpacking: cells, texts, references
// and line ends cut at every place a piece can end, read as written.
TEST(XlsxSatirAkisi, ParcaSinirlariArasindakiHucreler) {
  Parcalar p;
  Tablo beklenen;
  // Used for one row, i == 7000, so that a single text has to be put together from several pieces.
  const std::string uzun(300'000, 'u');  // longer than a piece alone
  for (int i = 0; i < 12'000; ++i) {
    const std::string n = std::to_string(i + 1);
    // The padding of 0 to 36 characters varies the row length, so piece ends fall at different
    // places within the markup. Multi-byte letters, an ampersand and a CR LF are there to be cut
    // as well.
    std::string metin = "Şirket " + n + " & Ortakları\r\n" + std::string(static_cast<size_t>(i % 37), 'x');
    if (i == 7'000) metin = uzun;
    std::string xml = metin;
    // Escapes one ampersand: find returns the first, and once that one reads &amp; the loop ends.
    // This is enough because metin has one at most; a second would stay raw and make the sheet
    // invalid XML.
    for (size_t k; (k = xml.find('&')) != std::string::npos && xml.compare(k, 5, "&amp;") != 0;) xml.replace(k, 1, "&amp;");
    p.sayfa += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n +
               "\" t=\"inlineStr\"><is><t>" + xml + "</t></is></c></row>";
    // The reader turns CR LF into LF, as XML does.
    std::string okunan = metin;
    if (auto k = okunan.find("\r\n"); k != std::string::npos) okunan.replace(k, 2, "\n");
    // Column B is never written, yet the table has it as "" because A and C are in use.
    beklenen.push_back({n, "", okunan});
  }
  cikti::GeciciKlasor k;
  for (bool sikistir : {true, false}) {
    p.sikistir = sikistir;
    const fs::path yol = k.yol() / "buyuk.xlsx";
    kitap_yaz(yol, p);
    auto akis = tablo_oku(yol);
    ASSERT_TRUE(akis.ok()) << akis.hata();
    // Compared as a bool, so a mismatch does not print the tables with their 300,000-character
    // cell.
    EXPECT_TRUE(*akis == beklenen);
    // Row by row, one row element each.
    size_t satir_sayisi = 0;
    // Row numbers arrive counted from 0, so r="1" comes as 0. The vector holds the cells present
    // in the XML, without padding: 2 here, where the table has 3 columns.
    auto o = xlsx_dosyasi_satirlari_oku(yol, [&](uint32_t r, std::vector<XlsOkunanHucre>& h) {
      EXPECT_EQ(r, satir_sayisi);
      EXPECT_EQ(h.size(), 2u);
      ++satir_sayisi;
      return true;
    });
    ASSERT_TRUE(o.ok()) << o.hata();
    EXPECT_EQ(satir_sayisi, 12'000u);
  }
}

// Damaged sheets fail alike row by row and whole, with the reader's message,
// however far the rows had gone.
TEST(XlsxSatirAkisi, BozukSayfalarAyniMesajla) {
  std::string cok_satir;
  for (int i = 1; i <= 5000; ++i) cok_satir += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
  const struct {
    const char* ad;
    std::string sayfa;
    std::string mesaj;
  } durumlar[] = {
      {"satır numarası", "<row r=\"0\"><c><v>1</v></c></row>", ".xlsx dosyası bozuk: geçersiz satır numarası '0'"},
      {"satır numarası sınırda", "<row r=\"1048577\"/>", ".xlsx dosyası bozuk: geçersiz satır numarası '1048577'"},
      {"başvurusuz satır sınırı aşar", "<row r=\"1048576\"/><row/>", ".xlsx dosyası bozuk: satır sayısı sınırı aşıldı"},
      {"hücre başvurusu", "<row><c r=\"A0\"><v>1</v></c></row>", ".xlsx dosyası bozuk: geçersiz hücre başvurusu 'A0'"},
      {"sütun sınırı", "<row><c r=\"XFD1\"/><c/></row>", ".xlsx dosyası bozuk: sütun sayısı sınırı aşıldı"},
      {"dize dizini", "<row><c t=\"s\"><v>0</v></c></row>", ".xlsx dosyası bozuk: paylaşılan dize dizini geçersiz '0'"},
      {"sayı", cok_satir + "<row><c><v>1,5</v></c></row>", ".xlsx dosyası bozuk: geçersiz sayı '1,5'"},
      {"kapanmayan eleman", cok_satir + "<row><c>",
       ".xlsx dosyası bozuk: 'xl/worksheets/sheet1.xml' XML olarak okunamadı: XML hatası (satır 2, sütun "},
      {"belge türü", "", ".xlsx dosyası bozuk: 'xl/worksheets/sheet1.xml' belge türü bildirimi içeriyor"},
      {"alan çok büyük", "<row r=\"1\"><c r=\"A1\"/></row><row r=\"1048576\"><c r=\"K1048576\"/></row>",
       "Çalışma sayfasının kullanılan alanı çok büyük (1048576 satır, 11 sütun)"},
  };
  cikti::GeciciKlasor k;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const fs::path yol = k.yol() / "bozuk.xlsx";
    Parcalar p{d.sayfa};
    kitap_yaz(yol, p);
    // This case has an empty sayfa, so kitap_yaz first makes a sound workbook, whose sheet part is
    // then replaced.
    if (std::string(d.ad) == "belge türü") {
      // The declaration goes before the root, where no row can carry it.
      zip_t* z = zip_open(yol.c_str(), 0, nullptr);
      ASSERT_NE(z, nullptr);
      static const std::string xml = "<!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet><sheetData/></worksheet>";
      // ZIP_FL_OVERWRITE replaces the entry of that name; without it the add would fail because
      // the name exists.
      zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_buffer(z, xml.data(), xml.size(), 0), ZIP_FL_OVERWRITE);
      ASSERT_EQ(zip_close(z), 0);
    }
    auto akis = tablo_oku(yol);
    auto butun = ic::butun_tablo_oku(yol);
    ASSERT_FALSE(akis.ok());
    ASSERT_FALSE(butun.ok());
    EXPECT_EQ(akis.hata(), butun.hata());
    // rfind with position 0 can match only at the start, so this tests for a prefix. The full
    // texts of the two readers were compared just above.
    EXPECT_EQ(akis.hata().rfind(d.mesaj, 0), 0u) << akis.hata();
    // The import stores nothing.
    FaturaDurumlari depo;
    // The import must hand on the reader's message unchanged, with nothing put before or after it.
    auto s = portal_ice_aktar(depo, yol);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.hata(), akis.hata());
  }
}

// The guards of the whole reading hold row by row: the cell and string
// counts and the part size, counted as the part unpacks.
TEST(XlsxSatirAkisi, SinirlarSatirSatirOkumadaDa) {
  std::string sayfa, dizeler;
  // Makes 80 cells in 40 rows, half of them pointing at the two shared strings.
  for (int i = 0; i < 40; ++i) {
    sayfa += "<row><c t=\"s\"><v>" + std::to_string(i % 2) + "</v></c><c><v>1</v></c></row>";
  }
  // The second string is 3 MiB unpacked but deflates to very little, so a limit on the packed size
  // would not catch it.
  dizeler = "<si><t>a</t></si><si><t>" + std::string(3 << 20, 'b') + "</t></si>";
  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "sinir.xlsx";
  kitap_yaz(yol, Parcalar{sayfa, dizeler});
  auto hic = [](uint32_t, std::vector<XlsOkunanHucre>&) { return true; };
  XlsxSinirlari hucre;
  // 80 cells exceed 50, while the two shared strings stay below it, so the cell count is what
  // fails.
  hucre.hucre_sayisi = 50;
  auto h = xlsx_dosyasi_satirlari_oku(yol, hic, 0, hucre);
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata(), "Çalışma kitabında çok fazla hücre var (en fazla 50)");
  XlsxSinirlari dize;
  // The same field also bounds the shared strings. Two exceed 1, and the message speaks of texts,
  // not cells, though the sheet is over the limit too: the strings are checked first.
  dize.hucre_sayisi = 1;
  auto d = xlsx_dosyasi_satirlari_oku(yol, hic, 0, dize);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), "Çalışma kitabında çok fazla metin var (en fazla 1)");
  XlsxSinirlari boyut;
  // 1 << 20 is 1 MiB. The sheet part is a few kilobytes, so sharedStrings.xml is the part that
  // breaks the limit.
  boyut.parca_boyutu = 1 << 20;
  auto b = xlsx_dosyasi_satirlari_oku(yol, hic, 0, boyut);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.hata(), ".xlsx dosyasının 'xl/sharedStrings.xml' bölümü çok büyük (en fazla 1 MiB)");
  // The whole reader must refuse the same three limits; here the failure is checked, not its text.
  for (const XlsxSinirlari& s : {hucre, dize, boyut}) {
    auto w = xlsx_dosyasi_oku(yol, 1, s);
    ASSERT_FALSE(w.ok());
  }
  // Control: the same file reads under the default limits, so the failures above come from the
  // limits set.
  EXPECT_TRUE(xlsx_dosyasi_satirlari_oku(yol, hic).ok());
  // A callee that says stop ends the reading, as a success.
  size_t satir = 0;
  // Returns true for rows 1 and 2 and false for row 3, so the count stops at 3 of the 40 rows.
  auto dur = xlsx_dosyasi_satirlari_oku(yol, [&](uint32_t, std::vector<XlsOkunanHucre>&) { return ++satir < 3; });
  ASSERT_TRUE(dur.ok()) << dur.hata();
  EXPECT_EQ(satir, 3u);
}

}  // namespace

namespace {

// An import whose sheet must be read again from the top counts each row once.
TEST(XlsxSatirAkisi, YenidenOkunanSayfaBirKezSayilir) {
  // Fills columns B and C and leaves A free, so that a later cell in A lies left of the columns
  // seen so far.
  auto satir = [](int r, const std::string& no, const std::string& durum) {
    const std::string n = std::to_string(r);
    return "<row r=\"" + n + "\"><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + no + "</t></is></c><c r=\"C" + n +
           "\" t=\"inlineStr\"><is><t>" + durum + "</t></is></c></row>";
  };
  const std::string baslik = satir(2, "Fatura No", "Durum");
  const std::string a = satir(3, "ABC2025000000001", "İptal Edildi"), b = satir(4, "ABC2025000000002", "Reddedildi"),
                    c = satir(5, "ABC2025000000003", "Onaylandı");
  cikti::GeciciKlasor k;
  std::vector<std::string> ozetler;
  // In order; a row that goes back after two were taken; a cell left of the columns so far.
  for (const std::string& sayfa : {baslik + a + b + c, baslik + a + c + b,
                                   baslik + a + b + c + "<row r=\"9\"><c r=\"A9\"/></row>"}) {
    const fs::path yol = k.yol() / "disa_aktarim.xlsx";
    kitap_yaz(yol, Parcalar{sayfa});
    // A new store for each sheet, so records from one pass cannot hide or add to those of the
    // next.
    FaturaDurumlari depo;
    auto s = portal_ice_aktar(depo, yol);
    ASSERT_TRUE(s.ok()) << s.hata();
    ozetler.push_back(s->mesaj);
    // The cancelled and the rejected invoice are stored; the approved one is counted in the
    // summary but needs no record.
    ASSERT_EQ(depo.kayitlar.size(), 2u);
    EXPECT_EQ(depo.kayitlar[0].fatura_no, "ABC2025000000001");
  }
  EXPECT_EQ(ozetler[0], "3 fatura okundu: 1 iptal, 1 reddedilmiş, 0 itiraz, 0 diğer durum, 1 onaylı/normal (kayıt gerekmedi).");
  // Rows taken before the restart must not stay in the counts: keeping a and c and then reading
  // the three again would report 5 invoices instead of 3.
  EXPECT_EQ(ozetler[1], ozetler[0]);
  EXPECT_EQ(ozetler[2], ozetler[0]);
}

}  // namespace
