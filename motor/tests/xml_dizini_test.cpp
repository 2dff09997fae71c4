#include "platform/xml_dizini.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dizin_agac_karsilastir.hpp"
#include "platform/xml.hpp"

using namespace motor;

namespace {

// The index says of every element what pugixml's tree says: names, links,
// the attributes, the whole text, the leading texts and all texts below.
void agacla_ayni(const std::string& metin) {
  SCOPED_TRACE(metin);
  std::string bayt = metin;
  auto dizin = XmlDizini::oku(bayt);
  ASSERT_TRUE(dizin.ok()) << dizin.hata();
  const auto agac = dizin_agac::agac_satirlari(metin);
  ASSERT_TRUE(agac);
  EXPECT_EQ(dizin_agac::dizin_satirlari(*dizin), *agac);
}

TEST(XmlDizini, AgaclaAyniDiziniVerir) {
  const std::string belgeler[] = {
      "<a/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b/><c><d/></c><e/></a>\n",
      "\xEF\xBB\xBF<a x='1' y=\"iki\"><b>metin</b></a>",
      // Bindings undone and rebound below, a default namespace taken away.
      "<p:a xmlns:p=\"urn:1\" xmlns=\"urn:2\"><b><p:c xmlns:p=\"urn:3\"><p:d/></p:c><p:e/></b>"
      "<f xmlns=\"\"><g/></f></p:a>",
      // White space alone, nothing, indentation between elements dropped.
      "<a>\n  <b> </b>\n  <c></c>\n  <d>\r\n</d>\n</a>",
      // References and line ends decoded as the parser does.
      "<a><b>1 &amp; 2 &lt;3&gt; &quot;&apos;</b><c>&#304;&#x130;&#x1F600;</c><d>x\r\ny\rz</d></a>",
      // Attributes: prefixed, the xml one, a declaration among them, references and line ends.
      "<a xmlns:q=\"urn:q\" q:n=\"1\" xml:lang=\"tr\" m=\"\"><q:b q:k=\"v\" k=\"w\">t</q:b></a>",
      "<a x=\"&amp;\" y=\"1\n2\" z=\"1&#9;2\" w=\"a\r\nb\rc\" v=\"&lt;&#x130;\"/>",
      // Turkish text and attribute values, a character above the first plane.
      "<a ad=\"Şişli İĞÜ\"><b>KARAÇAM ÖZ ŞİRKETİ</b><c>\xF0\x9F\x98\x80 \xC2\x85</c></a>",
      // Names with digits, dots, dashes; an attribute named like a declaration; names beyond ASCII.
      "<a-b.c_1 xmlnsx=\"1\"><_d9/></a-b.c_1>", "<ç/>", "<a></a >",
      // Comments, instructions and CDATA inside and around the root.
      "<!--o--><a><!--yorum--></a>", "<a><?t x?></a>", "<a><![CDATA[x]]></a>", "<a><![CDATA[]]></a>",
      "<a><![CDATA[ a &amp; \r\n]]>b<![CDATA[c]]><d/>e</a>", "<a>  <![CDATA[x]]>  </a>", "<a>x<!--c-->y</a>",
      "<a> <!--c--> </a>", "<a><b/> </a>",
      // An empty CDATA section after white space alone, before an end tag or more white space.
      "<a> <![CDATA[]]></a>", "<a>\n<![CDATA[]]> </a>", "<a> <![CDATA[]]>x</a>", "<a> <![CDATA[]]><b/> <![CDATA[]]></a>",
      "<a>&#x20;</a><!---->", "<a>&#32;<b/></a>",
      // Mixed content: a lone text before an element, texts between and after.
      "<a>x<b/></a>", "<a><b/>x</a>", "<a> x <b>y</b> z <c/> </a>", "<a>x<b>y<c>z</c></b>w</a>",
      // Declarations of unusual names and bindings, text outside the root.
      "<a:b:c xmlns:a=\"u\"/>", "<xml:a/>", "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
      "<?xml version=\"1.0\x7F\"?><a/>", "x<a/>", "<a/>x",
      // An invoice-like document: a default namespace and two prefixed ones.
      "<Invoice xmlns=\"urn:ornek:fatura\" xmlns:cac=\"urn:ornek:toplu\" xmlns:cbc=\"urn:ornek:temel\">"
      "<cbc:ID>ABC2025000000001</cbc:ID><cac:InvoiceLine><cbc:InvoicedQuantity unitCode=\"KGM\">2.5"
      "</cbc:InvoicedQuantity></cac:InvoiceLine><cbc:Note> <!-- not --> ilk <![CDATA[ikinci]]></cbc:Note></Invoice>",
  };
  for (const std::string& metin : belgeler) agacla_ayni(metin);
}

// An element's content is the order of its pieces: every run of up to four
// of them, in an element alone and in one followed by a sibling text, reads
// as the tree reads it. White space waiting to be kept or dropped meets here
// each piece that may end it (an empty CDATA section once took it as its own).
TEST(XmlDizini, IcerikParcalarininHerDizilisiAgaclaAyni) {
  const std::string parcalar[] = {" ", "x", "\r\n", "&#32;", "<![CDATA[]]>", "<![CDATA[ ]]>", "<!---->", "<?p?>", "<b/>"};
  constexpr std::size_t kSayi = std::size(parcalar);
  std::size_t belge = 0;
  for (std::size_t uzunluk = 0; uzunluk <= 4; ++uzunluk) {
    std::size_t tum = 1;
    for (std::size_t k = 0; k < uzunluk; ++k) tum *= kSayi;
    for (std::size_t no = 0; no < tum; ++no) {
      std::string icerik;
      for (std::size_t k = 0, kalan = no; k < uzunluk; ++k, kalan /= kSayi) icerik += parcalar[kalan % kSayi];
      for (const std::string& metin : {"<a>" + icerik + "</a>", "<r><a>" + icerik + "</a>" + icerik + "</r>"}) {
        std::string bayt = metin;
        auto dizin = XmlDizini::oku(bayt);
        ASSERT_TRUE(dizin.ok()) << metin << ": " << dizin.hata();
        const auto agac = dizin_agac::agac_satirlari(metin);
        ASSERT_TRUE(agac) << metin;
        ASSERT_EQ(dizin_agac::dizin_satirlari(*dizin), *agac) << metin;
        ++belge;
      }
    }
  }
  EXPECT_EQ(belge, 2u * (1 + 9 + 81 + 729 + 6561));
}

// An index keeps its own texts and values, whatever is read after it, and
// a refused document leaves its bytes to the caller as they were.
TEST(XmlDizini, ArdArdaOkunanDizinlerBirbirineDokunmaz) {
  auto oku = [](const std::string& metin) {
    std::string bayt = metin;
    auto d = XmlDizini::oku(bayt);
    if (d) EXPECT_TRUE(bayt.empty());
    else EXPECT_EQ(bayt, metin);
    return d;
  };
  auto metinler = [](const XmlDizini& d) {
    std::string s;
    for (const XmlOge& o : d.ogeler()) s += std::string(o.yerel_ad) + "=" + (o.yalniz_metin ? o.yalniz_metin : "-") + ";";
    for (std::size_t i = 0; i < d.ogeler().size(); ++i)
      for (const XmlNitelik& n : d.nitelikler(i)) s += std::string(n.ad) + ":" + std::string(n.deger) + ";";
    return s;
  };
  { ASSERT_TRUE(oku("<a x=\"1\"><b>ilk belge, uzunca bir metin</b></a>").ok()); }
  EXPECT_FALSE(oku("<a><b></a>").ok());
  auto ikinci = oku("<p xmlns:q=\"urn:q\"><q:r q:k=\"v&amp;\">iki</q:r><s>&amp;</s></p>");
  ASSERT_TRUE(ikinci.ok());
  EXPECT_FALSE(oku("<a>\x01</a>").ok());
  auto ucuncu = oku("<t><u>üç</u><!--c--></t>");
  ASSERT_TRUE(ucuncu.ok());
  EXPECT_EQ(metinler(*ikinci), "p=-;r=iki;s=&;q:k:v&;");
  EXPECT_EQ(ikinci->ad_alanlari().size(), 2u);
  EXPECT_EQ(metinler(*ucuncu), "t=-;u=üç;");
  EXPECT_EQ(ucuncu->ad_alanlari().size(), 1u);
}

// What the index refuses, a document read by element refuses with the same
// reason, and the bytes stay as they were.
TEST(XmlDizini, ReddettiginiBelgeDeAyniNedenleReddeder) {
  std::vector<std::string> belgeler = {
      "<a>", "<a></b>", "<a/><b/>", "<p:a/>", "<a x=\"1\" x=\"2\"/>", "<a xmlns:p=\"\"/>", "<a>&nbsp;</a>",
      "<a>&#0;</a>", "<a>&#xD800;</a>", "<a q:x=\"1\"/>", "<!DOCTYPE a><a/>", "", "<a x=1/>", "<a x=\"1\"y=\"2\"/>",
      "<a><![CDATA[x</a>", "<a><!-- x</a>", "<![CDATA[x]]><a/>", "<a xmlns:xml=\"u\"><xml:b/></a>",
      // Characters XML does not allow, or bytes that are no UTF-8: in a
      // text, an attribute value, between elements.
      "<a>x\x01y</a>", "<a>\xC3</a>", "<a>\xC0\xAF</a>", "<a>\xED\xA0\x80</a>", "<a>\xEF\xBF\xBE</a>",
      "<a>\xEF\xBF\xBF</a>", "<a x=\"\x1F\"/>", "<a x=\"\xFF\"/>", "<a x=\"\xEF\xBF\xBE\"/>", "<a>\x0B<b/></a>",
      "<a/>\x0C", std::string("<a>x\x00y</a>", 11)};
  std::string derin;
  for (int i = 0; i < 1001; ++i) derin += "<a>";
  for (int i = 0; i < 1001; ++i) derin += "</a>";
  belgeler.push_back(derin);
  for (const std::string& metin : belgeler) {
    SCOPED_TRACE(metin.substr(0, 40));
    const auto agac = XmlBelge::ayristir(metin);
    ASSERT_FALSE(agac.ok());
    std::string bayt = metin;
    const auto dizin = XmlDizini::oku(bayt);
    ASSERT_FALSE(dizin.ok());
    EXPECT_EQ(dizin.hata(), agac.hata());
    EXPECT_EQ(bayt, metin);
  }
}

// Where the walk and the tree once read a document apart, the stricter reading
// holds in both: a reference in an attribute value that no character or
// entity stands for is refused, CR LF in a value is one line end, so one
// space, a processing instruction needs a name for its target, and an XML
// declaration inside an element (which the tree passes over without a node)
// is refused.
TEST(XmlDizini, OkuyucularinAyristigiBelgelerdeKatiOkumaGecerli) {
  struct Durum {
    const char* metin;
    const char* deger;  // the value of x; null: refused
  };
  const Durum durumlar[] = {
      {"<a x=\"&#0;\"/>", nullptr},
      {"<a x=\"&#xD800;\"/>", nullptr},
      {"<a x=\"&bilinmeyen;\"/>", nullptr},
      {"<a x=\"1\r\n2\"/>", "1 2"},
      {"<a x=\"1\r\r\n2\"/>", "1  2"},
      // A processing instruction's target must be a name.
      {"<?--> v?><a x=\"1\"/>", nullptr},
      {"<a x=\"1\"><?p\"q?></a>", nullptr},
      {"<a x=\"1\"><?p q?></a>", "1"},
      {"<a x=\"1\"><?xml?>y</a>", nullptr},
      {"<a x=\"1\">y<?XmL v?>z</a>", nullptr},
      {"<a x=\"1\"><b/><?xml?> </a>", nullptr},
      {"<a x=\"1\"><?xml-stylesheet href=\"s\"?>y</a>", "1"},
      {"<?xml version=\"1.0\"?><a x=\"1\"/><?xml?>", "1"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    std::string bayt = d.metin;
    const auto dizin = XmlDizini::oku(bayt);
    const auto agac = XmlBelge::ayristir(d.metin);
    EXPECT_EQ(dizin.ok(), d.deger != nullptr);
    EXPECT_EQ(agac.ok(), d.deger != nullptr);
    if (!d.deger) continue;
    EXPECT_EQ(dizin->nitelik(0, "x"), std::optional<std::string_view>(d.deger));
    EXPECT_EQ(agac->kok().nitelik("x"), std::optional<std::string_view>(d.deger));
  }
}

// Every XML file of the test data the index takes reads alike through the
// index and pugixml's tree.
TEST(XmlDizini, DeneyVerisiAgaclaAyniOkunur) {
  std::size_t dosya = 0;
  for (const auto& g : std::filesystem::recursive_directory_iterator(ORVANTA_TEST_VERI)) {
    if (!g.is_regular_file() || g.path().extension() != ".xml") continue;
    std::ifstream in(g.path(), std::ios::binary);
    const std::string icerik((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bayt = icerik;
    if (!XmlDizini::oku(bayt).ok()) continue;
    ++dosya;
    agacla_ayni(icerik);
  }
  EXPECT_GT(dosya, 20u);
}

}  // namespace
