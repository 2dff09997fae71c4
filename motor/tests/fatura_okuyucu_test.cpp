/*
 * Checks the path of an e-invoice XML from file to JSON view and to tax records, then the
 * extraction of an embedded stylesheet, the indented XML print, the path helpers and the search
 * for an invoice file by its number. Inputs are either fixtures below ORVANTA_TEST_VERI or small
 * documents that the helpers glue together and parse or write to a temporary folder. The tests
 * share constants and helpers but no mutable object, so they can run in any order. Most
 * expectations sit in tables whose failure message names the case.
 */
#include "fatura_okuyucu.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cikti_yardimci.hpp"
#include "ornek_fatura.hpp"

namespace {

using namespace motor;
using nlohmann::json;

// Other sample documents, such as those in "ubltr", lie beside this folder, so the tests reach
// them from ORVANTA_TEST_VERI and not from kVeri.
const std::filesystem::path kVeri = std::filesystem::path(ORVANTA_TEST_VERI) / "fatura_okuyucu";
// Not named .xml: the fixtures' .xml files must all be well-formed for the
// streaming reader's comparison with the tree reader.
const std::filesystem::path kDoctype = kVeri / "doctype_fatura.xml.in";

std::string dosya(const std::filesystem::path& p) { return cikti::dosya_oku(p); }

// Binary mode keeps the bytes as given, which the UTF-16 case needs, and an existing file is
// replaced. The stream closes when the function returns, so a caller can read, rename or remove
// the file at once.
void yaz(const std::filesystem::path& p, std::string_view icerik) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << icerik;
}

// The default namespace here is the Invoice one, so an element written without a prefix in a test
// body belongs to that namespace and not to none. The element stays open; fatura_metni adds the
// closing tag.
constexpr const char* kAcilis =
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">";

std::string fatura_metni(std::string_view govde) { return std::string(kAcilis) + std::string(govde) + "</Invoice>"; }

// For well-formed text. A failed parse is recorded as a test failure with the parser's message,
// and hata() is asked for only when there is an error.
XmlBelge ayristir(std::string_view metin) {
  Sonuc<XmlBelge> b = XmlBelge::ayristir(metin);
  EXPECT_TRUE(b.ok()) << (b.ok() ? "" : b.hata());
  return std::move(*b);
}

TEST(FaturaGorunumu, OrnekFaturaninButunAlanlari) {
  const json g = fatura_oku(kVeri / "sablonlu_fatura.xml");
  ASSERT_TRUE(g.is_object());
  ASSERT_FALSE(g.contains("hata")) << g.dump();
  // Counts the top-level keys, so a key that is added or dropped shows up even if the table below
  // does not list it.
  EXPECT_EQ(g.size(), 21u);
  // isaretci is a JSON pointer into the view: "/kalemler/0/ad" is the key "ad" of the first
  // element of "kalemler".
  struct Alan {
    const char* isaretci;
    json beklenen;
  };
  // Amounts and rates are expected as text exactly as written, so "50.00" keeps its decimals and a
  // value that is not there is an empty string. The figures fit together: 2000.00 + 400.00 tax -
  // 280.00 tevkifat = 2120.00 payable.
  const Alan alanlar[] = {
      {"/dosya", "sablonlu_fatura.xml"},
      // Blank currency falls back to TRY.
      {"/para", "TRY"},
      {"/no", "ORV2025000000123"},
      {"/tip", "TEVKIFAT"},
      {"/saat", "10:30:00"},
      // The prefix of the file ("b:") plays no part: namespaces are compared by URI.
      {"/profil", "TICARIFATURA"},
      {"/satici/vkn", "1111111111"},  // MERSISNO passed over, VKN trimmed
      {"/satici/adres", "Atatürk Cad., 12, Çankaya, Ankara, Türkiye"},
      {"/satici/web", "https://tedarikci.example"},
      {"/satici/vergi_dairesi", "Çankaya VD"},
      {"/alici/ad", "Ali"},           // person with a first name only
      {"/alici/vkn", "10000000146"},  // lower-case "vkn" is not a register
      {"/alici/adres", "İzmir, Türkiye"},
      {"/alici/eposta", ""},
      {"/kalemler/0/ad", "Kalıp işçiliği"},  // no Name: the description
      {"/kalemler/0/kod", "KLP-01"},
      {"/kalemler/0/birim", "C62"},
      // true is a charge, " false" not exactly false; the indicator split by a
      // comment still says false, so the third one is the first discount.
      {"/kalemler/0/iskonto", "50.00"},
      {"/kalemler/0/kdv_orani", "20"},
      {"/kalemler/0/kdv_tutari", "300.00"},
      {"/kalemler/0/diger_vergiler", "ÖTV 15.00"},
      {"/kalemler/1/miktar", "2.5"},
      {"/kalemler/1/birim", "KGM"},
      {"/kalemler/1/ad", "Demir <8mm>"},
      {"/kalemler/1/kdv_orani", ""},
      {"/kalemler/1/diger_vergiler", "Damga 1.00; Konaklama 2.00"},
      {"/vergiler", json::parse(R"([{"ad":"KDV","kod":"0015","matrah":"2000.00","oran":"20","tutar":"400.00"}])")},
      {"/irsaliye", json::array({"IRS2025000000007 (2025-03-13)", "IRS2025000000008 ()"})},
      {"/notlar", json::array({"Yalnız iki bin dört yüz TL", "A & B <ortak>"})},
      {"/odeme_notu", "30 gün vadeli"},
      {"/vade", "2025-04-14"},
      {"/iban", "TR000000000000000000000001"},
      {"/toplam/PayableAmount", "2120.00"},
      {"/toplam/AllowanceTotalAmount", ""},
      {"/sablon_var", true},
  };
  // at() throws when a pointer leads nowhere, so a missing key fails the test and cannot pass for
  // an empty value.
  for (const Alan& a : alanlar) EXPECT_EQ(g.at(json::json_pointer(a.isaretci)), a.beklenen) << a.isaretci;
  EXPECT_EQ(g["toplam"].size(), 7u);
  // Invoice level first, then the two inside the lines, in file order.
  ASSERT_EQ(g["tevkifat"].size(), 3u);
  // The amounts differ on purpose to prove the order. The two line entries add up to the invoice
  // one: 210.00 + 70.00 = 280.00.
  EXPECT_EQ(g["tevkifat"][0]["tutar"], "280.00");
  EXPECT_EQ(g["tevkifat"][1]["tutar"], "210.00");
  EXPECT_EQ(g["tevkifat"][2]["tutar"], "70.00");
  // Here the key is left out altogether, unlike the totals, where a missing amount stays as an
  // empty string.
  EXPECT_FALSE(g["tevkifat"][0].contains("matrah"));
  EXPECT_EQ(g["satici"].size(), 7u);
}

// Two kinds of refusal are told apart: a readable document of the wrong kind is answered with the
// name of its root element, and one that cannot be read with a common prefix and the cause. Either
// way the result is an object with the single key "hata".
TEST(FaturaGorunumu, HataNesneleri) {
  cikti::GeciciKlasor k;
  // UTF-16 with its byte-order mark: not UTF-8, so not read.
  std::string utf16 = "\xFF\xFE";
  // Puts a zero byte after each ASCII character, which is little-endian UTF-16 and agrees with the
  // mark FF FE: 10 characters become 20 bytes.
  for (char c : std::string("<Invoice/>")) utf16 += std::string{c, '\0'};
  yaz(k.yol() / "utf16.xml", utf16);
  // The last end tag lacks its ">", so it runs into the "</Invoice>" that fatura_metni appends and
  // the document is not well-formed.
  yaz(k.yol() / "bozuk.xml", fatura_metni("<cbc:ID>1</cbc:ID"));

  const json iade = fatura_oku(kVeri / "iade_notu.xml");
  EXPECT_EQ(iade, json({{"hata", "Bu dosya bir e-Fatura (Invoice) değil: CreditNote"}}));
  EXPECT_EQ(fatura_oku(std::filesystem::path(ORVANTA_TEST_VERI) / "ubltr/source_resource_xml_irsaliye_temel_ornek.xml"),
            json({{"hata", "Bu dosya bir e-Fatura (Invoice) değil: DespatchAdvice"}}));
  // An invoice in its sender envelope is shown as that invoice; an envelope
  // that holds another document or not exactly one invoice is not.
  ornek::Fatura o;
  yaz(k.yol() / "zarf.xml", ornek::zarfla(o.xml()));
  const json zarfli = fatura_oku(k.yol() / "zarf.xml");
  EXPECT_EQ(zarfli["no"], "ABC2025000000001");
  EXPECT_EQ(zarfli["tarih"], "2025-03-10");
  EXPECT_EQ(zarfli["satici"]["vkn"], "1111111111");
  EXPECT_EQ(zarfli["vergiler"].size(), 1u);
  yaz(k.yol() / "zarf_irsaliye.xml", ornek::zarfla(ornek::irsaliye()));
  EXPECT_EQ(fatura_oku(k.yol() / "zarf_irsaliye.xml"),
            json({{"hata", "Bu dosya bir e-Fatura (Invoice) değil: DespatchAdvice"}}));
  // Both invoices are the same and valid on their own, so their number in the envelope is what
  // causes the refusal.
  yaz(k.yol() / "zarf_iki.xml", ornek::zarfla({o.xml(), o.xml()}));
  EXPECT_EQ(fatura_oku(k.yol() / "zarf_iki.xml"), json({{"hata", "zarf_iki.xml: zarfın içinde tek bir fatura yok."}}));
  // The last path was never written: a missing file gives the same kind of error as unreadable
  // content, not an exception.
  for (auto yol : {kDoctype, k.yol() / "utf16.xml", k.yol() / "bozuk.xml", k.yol() / "yok.xml"}) {
    const json h = fatura_oku(yol);
    ASSERT_EQ(h.size(), 1u) << yol;
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The
    // cause after the prefix is left open because it differs per file.
    EXPECT_EQ(h["hata"].get<std::string>().rfind("XML okunamadı: ", 0), 0u) << h.dump();
  }
  // The entity of the refused DOCTYPE never reaches any view.
  EXPECT_EQ(fatura_oku(kDoctype).dump().find("genişletilmemeli"), std::string::npos);
}

// Without the UBL namespaces no field matches, yet this is no error: the view keeps its 21 keys.
// Parties become empty objects, lines an empty array and each of the seven totals an empty string,
// so a consumer can rely on the keys being there.
TEST(FaturaGorunumu, AdAlanisizFaturaBosGorunum) {
  const json g = fatura_oku(kVeri / "ad_alansiz.xml");
  ASSERT_FALSE(g.contains("hata"));
  EXPECT_EQ(g.size(), 21u);
  EXPECT_EQ(g["para"], "TRY");
  EXPECT_EQ(g["no"], "");
  EXPECT_EQ(g["satici"], json::object());
  EXPECT_EQ(g["alici"], json::object());
  EXPECT_EQ(g["kalemler"], json::array());
  EXPECT_EQ(g["sablon_var"], false);
  ASSERT_EQ(g["toplam"].size(), 7u);
  for (const auto& [ad, deger] : g["toplam"].items()) EXPECT_EQ(deger, "") << ad;
}

TEST(FaturaGorunumu, OnbellekDosyayiBirKezOkur) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "f.xml";
  yaz(yol, fatura_metni("<cbc:ID>A1</cbc:ID>"));
  FaturaGorunumOnbellegi onbellek;
  EXPECT_EQ(fatura_oku_onbellekli(onbellek, yol)["no"], "A1");
  std::filesystem::remove(yol);
  // Gone from the disk, still answered from the cache; a fresh cache reads again.
  EXPECT_EQ(fatura_oku_onbellekli(onbellek, yol)["no"], "A1");
  FaturaGorunumOnbellegi ikinci;
  EXPECT_TRUE(fatura_oku_onbellekli(ikinci, yol).contains("hata"));
  EXPECT_TRUE(fatura_oku_onbellekli(ikinci, yol).contains("hata"));
  // A failed read takes a place in the cache too, and asking again for the same path does not add
  // a second one.
  EXPECT_EQ(ikinci.size(), 1u);
}

// Reading the tax records never fails on a view of the wrong shape. An error object, a non-object
// or a "vergiler" that is not an array gives an empty list.
TEST(FaturaGorunumu, VergiKayitlari) {
  EXPECT_TRUE(fatura_vergilerini_oku(json({{"hata", "x"}})).empty());
  EXPECT_TRUE(fatura_vergilerini_oku(json::array()).empty());
  EXPECT_TRUE(fatura_vergilerini_oku(json({{"vergiler", "yok"}})).empty());
  const auto v = fatura_vergilerini_oku(
      json::parse(R"({"vergiler":[{"ad":"KDV","kod":"0015","matrah":"100","tutar":"20"}, 5, {"oran": 20}]})"));
  // Unusable entries are kept as blank records and not skipped, so record i still belongs to entry
  // i of the view.
  ASSERT_EQ(v.size(), 3u);
  // The fields are in the order code, rate, base, amount. The entry has no "oran", so the second
  // is empty, and its "ad" is not carried over.
  EXPECT_EQ(v[0], (FaturaVergisi{"0015", "", "100", "20"}));
  EXPECT_EQ(v[1], FaturaVergisi{});
  EXPECT_EQ(v[2], FaturaVergisi{});  // a number is not a text
  EXPECT_EQ(fatura_vergilerini_oku(fatura_oku(kVeri / "sablonlu_fatura.xml")),
            (std::vector<FaturaVergisi>{{"0015", "20", "2000.00", "400.00"}}));
}

// Builds one attachment. An empty dosya_adi or tur leaves the attribute or element out instead of
// writing it blank, which lets a case test its absence. The arguments go in unescaped, so they
// must be valid XML text.
std::string ek(std::string_view dosya_adi, std::string_view tur, std::string_view base64) {
  std::string s = "<cac:AdditionalDocumentReference><cbc:ID>x</cbc:ID>";
  if (!tur.empty()) s += "<cbc:DocumentType>" + std::string(tur) + "</cbc:DocumentType>";
  s += "<cac:Attachment><cbc:EmbeddedDocumentBinaryObject";
  if (!dosya_adi.empty()) s += " filename=\"" + std::string(dosya_adi) + "\"";
  s += ">" + std::string(base64) + "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>";
  return s + "</cac:AdditionalDocumentReference>";
}

TEST(GomuluSablon, HangiEkSablondur) {
  // "PHg+" is "<x>", "PHk+" is "<y>"; "PHg" lacks its padding.
  struct Durum {
    const char* ad;
    std::string govde;
    std::optional<std::string> beklenen;
  };
  // Decoding is strict about form but lenient about white space, NBSP included. In "PHl=" three
  // characters carry 18 bits for two bytes; "l" stands for 37, binary 100101, and its last two
  // bits, 01, belong to no byte. As they are not zero, the text is refused.
  const Durum durumlar[] = {
      {"buyuk harfli uzanti", ek("F.XSLT", "", "PHg+"), "<x>"},
      {"xsl uzantisi", ek("f.xsl", "", "PHg+"), "<x>"},
      {"belge turu, dosya adi yok", ek("", " xslt ", "PHg+"), "<x>"},
      {"sablon olmayan ek gecilir", ek("fatura.pdf", "PDF", "PHk+") + ek("f.xslt", "", "PHg+"), "<x>"},
      {"bos ek gecilir", ek("f.xslt", "", "  ") + ek("g.xslt", "", "PHk+"), "<y>"},
      {"satir kirilimli ve NBSP'li base64", ek("f.xslt", "", "PH\n g\xC2\xA0+"), "<x>"},
      // The first template that qualifies decides, even when it cannot be decoded.
      {"dolgusuz ilk sablon", ek("f.xslt", "", "PHg") + ek("g.xslt", "", "PHk+"), std::nullopt},
      {"sifir olmayan kalan bitler", ek("f.xslt", "", "PHg+PHl="), std::nullopt},
      {"ek yok", "<cbc:ID>1</cbc:ID>", std::nullopt},
      // Deep in the tree still counts: the whole document is searched.
      {"satir icinde", "<cac:InvoiceLine>" + ek("f.xslt", "", "PHk+") + "</cac:InvoiceLine>", "<y>"},
  };
  for (const Durum& d : durumlar) {
    const XmlBelge b = ayristir(fatura_metni(d.govde));
    EXPECT_EQ(gomulu_sablon(b), d.beklenen) << d.ad;
  }
}

TEST(GomuluSablon, OrnekFaturaninSablonuAynenCikar) {
  Sonuc<XmlBelge> b = XmlBelge::dosyadan(kVeri / "sablonlu_fatura.xml");
  ASSERT_TRUE(b.ok());
  // Compared byte for byte, so a changed line ending or a lost final newline in the extracted
  // template would fail here.
  EXPECT_EQ(gomulu_sablon(*b), dosya(kVeri / "sablon.xslt"));
  // A public integrator sample with its own template of about 300 KB.
  Sonuc<XmlBelge> ornek = XmlBelge::dosyadan(std::filesystem::path(ORVANTA_TEST_VERI) / "ubltr/tevkifat_fatura_ornek.xml");
  ASSERT_TRUE(ornek.ok());
  auto s = gomulu_sablon(*ornek);
  ASSERT_TRUE(s.has_value());
  EXPECT_NE(s->find("xsl:stylesheet"), std::string::npos);
}

TEST(XmlGoster, Yazim) {
  struct Durum {
    const char* ad;
    std::string xml;
    std::string beklenen;
  };
  // The limit lies between these two lengths. In the 121 case the line breaks around the data make
  // the text 123 characters long, but the notice says 121, so outer white space is not counted.
  // The element is recognised by its local name: it is shortened under "urn:q" as well.
  const std::string b120(120, 'A'), b121(121, 'A');
  // Namespace declarations are not printed, while elements keep the prefix the file gave them.
  // Text beside a child element is dropped, and so is text that follows a comment, which leaves
  // "<a/>".
  const Durum durumlar[] = {
      {"dosyanin onekleri", fatura_metni("<cbc:ID>1</cbc:ID><cac:X><cbc:Y a=\"1\"/></cac:X>"),
       "<Invoice>\n  <cbc:ID>1</cbc:ID>\n  <cac:X>\n    <cbc:Y a=\"1\"/>\n  </cac:X>\n</Invoice>\n"},
      {"120 karakter tam", "<a><EmbeddedDocumentBinaryObject>" + b120 + "</EmbeddedDocumentBinaryObject></a>",
       "<a>\n  <EmbeddedDocumentBinaryObject>" + b120 + "</EmbeddedDocumentBinaryObject>\n</a>\n"},
      {"121 karakter kisalir",
       "<a xmlns:q=\"urn:q\"><q:EmbeddedDocumentBinaryObject>\n" + b121 + "\n</q:EmbeddedDocumentBinaryObject></a>",
       "<a>\n  <q:EmbeddedDocumentBinaryObject>[... base64 ek, 121 karakter, gösterimde kısaltıldı ...]"
       "</q:EmbeddedDocumentBinaryObject>\n</a>\n"},
      {"metinden sonra eleman", "<a>metin<b>x</b></a>", "<a>\n  <b>x</b>\n</a>\n"},
      {"yorumdan sonra metin", "<a><!-- y -->metin</a>", "<a/>\n"},
      {"kacis, tirnaklar kalir", "<a t='&quot;x&apos; &lt;&amp;'>\"1 &lt; 2 &amp;&amp; 3 &gt; 2\"</a>",
       "<a t=\"\"x' &lt;&amp;\">\"1 &lt; 2 &amp;&amp; 3 &gt; 2\"</a>\n"},
      {"nitelik oneki basilmaz, xml oneki", "<a xmlns:p=\"urn:p\" p:n=\"1\"><xml:b/></a>", "<a n=\"1\">\n  <xml:b/>\n</a>\n"},
      {"ic varsayilan ad alani", "<p:a xmlns:p=\"urn:p\"><b xmlns=\"urn:p\"/></p:a>", "<p:a>\n  <b/>\n</p:a>\n"},
      {"cdata", "<a><![CDATA[x<y]]></a>", "<a>x&lt;y</a>\n"},
  };
  for (const Durum& d : durumlar) {
    const XmlBelge b = ayristir(d.xml);
    // xml_goster appends to its target, so each case needs a fresh string.
    std::string cikti;
    xml_goster(cikti, b.kok(), 0);
    EXPECT_EQ(cikti, d.beklenen) << d.ad;
  }
  // Depth sets the indent of the first line.
  const XmlBelge b = ayristir("<a>1</a>");
  std::string cikti = "önce\n";
  // What the string already holds must stay in front, and depth 2 at two spaces a level gives four
  // spaces.
  xml_goster(cikti, b.kok(), 2);
  EXPECT_EQ(cikti, "önce\n    <a>1</a>\n");
}

// The input is taken as plain text, so an entity in it is escaped again. Text must therefore pass
// through here once only. Quotes stay as they are.
TEST(XmlGoster, Kacis) {
  EXPECT_EQ(xml_kacis("a<b&c>d\"e'f"), "a&lt;b&amp;c&gt;d\"e'f");
  EXPECT_EQ(xml_kacis("&amp;"), "&amp;amp;");
  EXPECT_EQ(xml_kacis(""), "");
}

TEST(XmlYolu, MetinVeDugumler) {
  const XmlBelge b = ayristir(fatura_metni(
      "<cac:P><cbc:N>  bir </cbc:N></cac:P><cac:P><cbc:N>iki</cbc:N><cbc:N>üç</cbc:N></cac:P>"
      "<P><N>ad alansız</N></P><cac:B><cbc:N><!-- y -->sonra</cbc:N></cac:B>"));
  const XmlDugum kok = b.kok();
  // The path starts with the children of the given node, so Invoice itself is not a step. Each
  // matching parent is followed: one N from the first P and two from the second make three, in
  // document order.
  auto dugumler = yol_dugumleri(kok, {{kUblCac, "P"}, {kUblCbc, "N"}});
  ASSERT_EQ(dugumler.size(), 3u);
  EXPECT_EQ(dugumler[0].metin(), "  bir ");
  EXPECT_EQ(dugumler[2].metin(), "üç");
  // yol_metni takes the first match and trims it, whereas metin() above returned the same text
  // with its spaces.
  EXPECT_EQ(yol_metni(kok, {{kUblCac, "P"}, {kUblCbc, "N"}}), "bir");
  EXPECT_EQ(yol_metni(kok, {{kUblCac, "Q"}}, "yok"), "yok");
  // The element exists, but its text comes after a comment and is not seen, so the fallback is
  // used just as for a missing element.
  EXPECT_EQ(yol_metni(kok, {{kUblCac, "B"}, {kUblCbc, "N"}}, "boş"), "boş");
  // The unprefixed P and N take the root's default namespace, so steps with an empty URI do not
  // match them.
  EXPECT_TRUE(yol_dugumleri(kok, {{"", "P"}, {"", "N"}}).empty());
}

// --- Lookup by number ---------------------------------------------------------

std::string numarali(std::string_view no) { return fatura_metni("<cbc:ID>" + std::string(no) + "</cbc:ID>"); }

// Numbers are compared by a key that ignores hyphens, spaces and leading zeros: "000123", "0123"
// and "123" are one invoice. Where several files share a key, the order of the folders decides
// first and then the file name.
TEST(FaturaDosyasiBul, AnahtarSiraVeSecim) {
  cikti::GeciciKlasor alis, satis;
  // Written before A.xml with the same key, so that answering A.xml shows the order of names at
  // work and not the order of creation.
  yaz(alis.yol() / "B.xml", numarali("123"));
  yaz(alis.yol() / "A.xml", numarali("000123"));
  yaz(alis.yol() / "9.xml", numarali("N-7"));
  yaz(alis.yol() / "10.xml", numarali("N7"));
  yaz(alis.yol() / "k.XML", numarali("ABC2024000001"));
  yaz(alis.yol() / "yedek.xml.bak", numarali("BAK1"));
  // For std::filesystem a name that is just ".xml" has no extension, so it does not count as an
  // XML file.
  yaz(alis.yol() / ".xml", numarali("GIZLI1"));
  yaz(alis.yol() / "bozuk.xml", "<Invoice><cbc:ID>BOZUK1");
  yaz(alis.yol() / "doctype.xml", "<!DOCTYPE a []>" + numarali("DT1"));
  yaz(alis.yol() / "irsaliye.xml",
      "<DespatchAdvice xmlns:c=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
      "<c:ID>IRS1</c:ID></DespatchAdvice>");
  yaz(alis.yol() / "zarf.xml", ornek::zarfla(numarali("ZRF1")));
  // A directory with the name of an invoice file must be passed over without disturbing the
  // search. The next one holds a valid invoice, which shows that subfolders are not searched.
  std::filesystem::create_directory(alis.yol() / "y.xml");
  std::filesystem::create_directory(alis.yol() / "alt");
  yaz(alis.yol() / "alt" / "ic.xml", numarali("IC1"));
  yaz(satis.yol() / "s.xml", numarali("123"));
  yaz(satis.yol() / "s2.xml", numarali("SAT1"));

  const std::vector<std::string> klasorler = {alis.yol().string(), satis.yol().string()};
  struct Durum {
    const char* no;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"123", (alis.yol() / "A.xml").string()},     // first folder, first name
      {"0123", (alis.yol() / "A.xml").string()},
      {"N7", (alis.yol() / "10.xml").string()},     // "10.xml" sorts before "9.xml"
      {"ABC-2024 000001", (alis.yol() / "k.XML").string()},
      {"SAT1", (satis.yol() / "s2.xml").string()},  // second folder when the first lacks it
      {"IRS1", ""},  // a despatch advice is no invoice
      {"ZRF1", (alis.yol() / "zarf.xml").string()},  // an invoice in its envelope
      {"BAK1", ""}, {"GIZLI1", ""}, {"BOZUK1", ""}, {"DT1", ""}, {"IC1", ""},
      {"", ""}, {"   ", ""}, {"--", ""},
  };
  // The answer is the folder as passed in, joined with the file name. An empty string means
  // nothing was found, also for a number such as "--" that has no characters left once the
  // separators are gone.
  for (const Durum& d : durumlar) EXPECT_EQ(fatura_dosyasi_bul(klasorler, d.no), d.beklenen) << d.no;
}

// The calls pass no cache object, so anything remembered from an earlier lookup of the folder must
// not outlive a change on the disk. The steps build on each other and their order matters.
TEST(FaturaDosyasiBul, SonradanEklenenVeSilinenDosya) {
  cikti::GeciciKlasor k;
  const std::filesystem::path klasor = k.yol() / "1_Alis_Faturalari";
  const std::vector<std::string> klasorler = {klasor.string()};
  // Not there yet: nothing, and it is looked at again once it exists.
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "A1"), "");
  std::filesystem::create_directory(klasor);
  yaz(klasor / "a.xml", numarali("A1"));
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "A1"), (klasor / "a.xml").string());

  // Filed after the first lookup of the folder.
  yaz(klasor / "b.xml", numarali("B1"));
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "B1"), (klasor / "b.xml").string());

  // Deleted: never answered; the other copy of the number takes its place.
  yaz(klasor / "c.xml", numarali("A1"));
  // c.xml already holds the same number at this point, so the lookup has to move on to it and not
  // report that nothing is there.
  std::filesystem::remove(klasor / "a.xml");
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "A1"), (klasor / "c.xml").string());
  std::filesystem::remove(klasor / "c.xml");
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "A1"), "");

  // Replaced under the same name by a file with another number.
  yaz(klasor / "b.tmp", numarali("B2"));
  // The rename replaces b.xml, and the folder lists the same single name as before. Comparing
  // names alone would miss the change and still answer for B1.
  std::filesystem::rename(klasor / "b.tmp", klasor / "b.xml");
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "B2"), (klasor / "b.xml").string());
  EXPECT_EQ(fatura_dosyasi_bul(klasorler, "B1"), "");
}

// The folder is new, so its very first lookup happens in several threads at once, each asking for
// a different number.
TEST(FaturaDosyasiBul, AyniAndaAramalar) {
  cikti::GeciciKlasor k;
  for (int i = 0; i < 20; ++i) yaz(k.yol() / ("f" + std::to_string(i) + ".xml"), numarali("N" + std::to_string(i)));
  const std::vector<std::string> klasorler = {k.yol().string()};
  std::vector<std::thread> isler;
  // Sized before the threads start, so the vector never reallocates and each thread writes its own
  // element without a lock.
  std::vector<std::string> sonuclar(8);
  // t is captured by value because the loop goes on changing it while the threads run.
  for (int t = 0; t < 8; ++t)
    isler.emplace_back([&, t] { sonuclar[t] = fatura_dosyasi_bul(klasorler, "N" + std::to_string(t)); });
  // Joining all threads first makes their writes visible here, so the results can be read without
  // further synchronisation.
  for (auto& i : isler) i.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(sonuclar[t], (k.yol() / ("f" + std::to_string(t) + ".xml")).string());
}

}  // namespace
