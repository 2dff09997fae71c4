#include "platform/xml.hpp"

#include <gtest/gtest.h>

#include "dizin_agac_karsilastir.hpp"
#include "platform/xml_dizini.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace motor;

namespace {

constexpr std::string_view kInv = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kCac =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
constexpr std::string_view kCbc =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

XmlBelge ayristir(std::string_view s) {
  auto r = XmlBelge::ayristir(s);
  EXPECT_TRUE(r.ok()) << s << ": " << (r.ok() ? "" : r.hata());
  if (!r) std::abort();
  return *std::move(r);
}

// The local names of a range of elements, in order.
std::vector<std::string> dok(XmlAralik aralik) {
  std::vector<std::string> v;
  for (XmlDugum d : aralik) v.push_back(std::string(d.yerel_ad()));
  return v;
}

// The first element by local name alone, whatever its namespace.
XmlDugum yerel_cocuk(XmlDugum e, std::string_view ad) {
  for (XmlDugum c : e.elemanlar())
    if (c.yerel_ad() == ad) return c;
  return {};
}

XmlDugum yerel_torun(XmlDugum e, std::string_view ad) {
  for (XmlDugum c : e.torun_elemanlar())
    if (c.yerel_ad() == ad) return c;
  return {};
}

using V = std::vector<std::string>;

}  // namespace

// Why a document is refused, or nothing.
std::optional<std::string> red_nedeni(std::string_view xml) {
  auto r = XmlBelge::ayristir(xml);
  if (r) return std::nullopt;
  return r.hata();
}

TEST(Xml, AdAlanlariKapsamdanCozulur) {
  const std::string metin = R"(<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
         xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
         xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:ID>ABC2025000000001</cbc:ID>
  <cac:AccountingSupplierParty>
    <cac:Party xmlns:cbc="urn:baska">
      <cbc:ID>gizli</cbc:ID>
      <b:ID xmlns:b="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">1234567890</b:ID>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <Note xmlns="">ad alansız</Note>
  <x:Note xmlns:x="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xml:lang="tr">not</x:Note>
</Invoice>)";
  XmlBelge b = ayristir(metin);
  XmlDugum kok = b.kok();
  EXPECT_EQ(kok.ad(), "Invoice");
  EXPECT_EQ(kok.ad_alani(), kInv);
  EXPECT_TRUE(kok.adli_mi(kInv, "Invoice"));

  XmlDugum id = kok.cocuk(kCbc, "ID");
  EXPECT_EQ(id.metin(), "ABC2025000000001");
  EXPECT_EQ(id.ad(), "cbc:ID");
  EXPECT_EQ(id.yerel_ad(), "ID");

  // The inner cbc prefix points elsewhere; the other prefix b names the real one.
  XmlDugum parti = kok.cocuk(kCac, "AccountingSupplierParty").cocuk(kCac, "Party");
  ASSERT_TRUE(parti);
  EXPECT_EQ(yerel_cocuk(parti, "ID").ad_alani(), "urn:baska");
  EXPECT_EQ(parti.cocuk(kCbc, "ID").metin(), "1234567890");
  EXPECT_EQ(parti.cocuk(kCbc, "ID").ad(), "b:ID");
  // Document order: the header's ID comes before the party's.
  EXPECT_EQ(kok.torun(kCbc, "ID").metin(), "ABC2025000000001");
  EXPECT_EQ(yerel_torun(parti, "ID").metin(), "gizli");

  // xmlns="" takes an element out of every namespace; it never matches a URI.
  XmlDugum not1 = yerel_cocuk(kok, "Note");
  EXPECT_EQ(not1.ad_alani(), "");
  EXPECT_FALSE(not1.adli_mi(kInv, "Note"));
  EXPECT_TRUE(not1.adli_mi("", "Note"));
  EXPECT_EQ(kok.cocuk(kInv, "Note").metin(), "not");
  EXPECT_EQ(kok.cocuk(kInv, "Note").nitelik("lang"), "tr");

  // "xml" is bound without a declaration.
  XmlBelge x = ayristir("<xml:a/>");
  EXPECT_EQ(x.kok().ad_alani(), kXmlAdAlani);
}

TEST(Xml, NitelikliYerelAdlaOkunurBildirimlerNitelikDegildir) {
  XmlBelge b = ayristir(
      R"(<r xmlns="urn:v" xmlns:p="urn:p" p:tip="1" currencyID="TRY" tip="2" p:yok="3"/>)");
  XmlDugum r = b.kok();
  EXPECT_EQ(r.nitelik("currencyID"), "TRY");
  EXPECT_EQ(r.nitelik("tip"), "1");  // the first by local name, prefix ignored
  EXPECT_EQ(r.nitelik("xmlns"), std::nullopt);
  EXPECT_EQ(r.nitelik("p"), std::nullopt);
  EXPECT_EQ(r.nitelik("eksik"), std::nullopt);
  V adlar;
  for (const auto& n : r.nitelikler())
    adlar.push_back(std::string(n.ad) + "|" + std::string(n.yerel_ad) + "=" + std::string(n.deger));
  EXPECT_EQ(adlar, (V{"p:tip|tip=1", "currencyID|currencyID=TRY", "tip|tip=2", "p:yok|yok=3"}));
}

TEST(Xml, ElemanMetniBastakiMetinVeCdataBirlesimi) {
  struct Durum {
    const char* xml;
    const char* metin;
  };
  const Durum durumlar[] = {
      {"<a>x</a>", "x"},
      {"<a>  x  </a>", "  x  "},
      {"<a>x<![CDATA[<y>&]]>z<b/>w</a>", "x<y>&z"},
      {"<a><![CDATA[c]]>x</a>", "cx"},
      {"<a><![CDATA[c]]><![CDATA[d]]></a>", "cd"},
      {"<a><!--k-->x</a>", ""},
      {"<a><?p v?>x</a>", ""},
      {"<a><b>x</b>y</a>", ""},
      {"<a/>", ""},
      // White space that is the whole content stays: the invoice reader reads it as empty text.
      {"<a>   </a>", "   "},
      {"<a>&lt;&amp;&gt;&quot;&apos;&#x131;&#305;</a>", "<&>\"'ıı"},
      {"<a>&bilinmeyen</a>", "&bilinmeyen"},
      {"<a><![CDATA[&#0;&amp;]]></a>", "&#0;&amp;"},
      {"<a>x\r\ny</a>", "x\ny"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(ayristir(d.xml).kok().metin(), d.metin) << d.xml;
}

// Elements in document order, whatever lies between them; an empty handle
// answers every question with nothing.
TEST(Xml, ElemanlarVeTorunlarBelgeSirasinda) {
  XmlBelge b = ayristir(
      "<?xml version='1.0'?><!--bas--><?islem veri?>"
      "<a>t1<!--c--><?pi d?><b k='1'>ic<c/></b>t2<![CDATA[cd]]><d><e/></d></a><!--son-->");
  XmlDugum a = b.kok();
  EXPECT_EQ(dok(a.elemanlar()), (V{"b", "d"}));
  EXPECT_EQ(dok(a.torun_elemanlar()), (V{"b", "c", "d", "e"}));
  XmlDugum bb = a.cocuk("", "b");
  EXPECT_EQ(bb, b.oge_dugumu(1));
  EXPECT_EQ(dok(bb.torun_elemanlar()), V{"c"});
  EXPECT_EQ(dok(bb.cocuk("", "c").elemanlar()), V{});
  EXPECT_EQ(dok(bb.cocuk("", "c").torun_elemanlar()), V{});
  EXPECT_EQ(a.torun("", "e"), b.oge_dugumu(4));
  EXPECT_EQ(a.metin(), "t1");
  EXPECT_EQ(a.tum_metin(), "t1ict2cd");
  EXPECT_EQ(bb.metin(), "ic");
  EXPECT_EQ(bb.nitelik("k"), "1");

  const XmlDugum yok = a.cocuk("", "z");
  EXPECT_FALSE(yok);
  EXPECT_EQ(yok, XmlDugum());
  EXPECT_EQ(yok.ad(), "");
  EXPECT_EQ(yok.ad_alani(), "");
  EXPECT_FALSE(yok.adli_mi("", ""));
  EXPECT_EQ(yok.metin(), "");
  EXPECT_EQ(yok.tum_metin(), "");
  EXPECT_EQ(dok(yok.elemanlar()), V{});
  EXPECT_EQ(dok(yok.torun_elemanlar()), V{});
  EXPECT_FALSE(yok.cocuk("", "b"));
  EXPECT_EQ(yok.nitelik("k"), std::nullopt);
  EXPECT_TRUE(yok.nitelikler().empty());
}

TEST(Xml, BozukBelgelerTurkceHataVerir) {
  struct Durum {
    std::string xml;
    const char* hata;
  };
  const Durum durumlar[] = {
      {"", "XML hatası (satır 1, sütun 1): belgede kök eleman yok"},
      {"<!-- yalnız yorum -->", "XML hatası (satır 1, sütun 22): belgede kök eleman yok"},
      {"<a>\n  <b>\n</a>", "XML hatası (satır 3, sütun 1): kapanış etiketi açık elemanla eşleşmiyor: b"},
      {"<a x=1/>", "XML hatası (satır 1, sütun 4): nitelik değeri tırnaksız"},
      {"<a/><b/>", "XML hatası (satır 1, sütun 5): birden fazla kök eleman"},
      {"<a/><![CDATA[x]]>", "XML hatası (satır 1, sütun 5): kök elemanın dışında CDATA"},
      {"<a>\xC3\x28</a>", "UTF-8 değil: geçersiz UTF-8 baytı (konum 3)"},
      {"<a>&#0;</a>", "XML hatası (satır 1, sütun 4): geçersiz karakter başvurusu"},
      {"<a v='&#xD800;'/>", "XML hatası (satır 1, sütun 7): geçersiz karakter başvurusu"},
      {"<a>&#x110000;</a>", "XML hatası (satır 1, sütun 4): geçersiz karakter başvurusu"},
      {"<a>&#99999999999999999999999;</a>", "XML hatası (satır 1, sütun 4): geçersiz karakter başvurusu"},
      {"<a><![CDATA[&#0;]]><!--&#0;--><?p &#0;?>&#x131;&#9;&#13;</a>", ""},
      {"<a><![CDATA[&#0;]]>&#0;</a>", "XML hatası (satır 1, sütun 20): geçersiz karakter başvurusu"},
      // Namespaces: a prefix must be bound where it is used.
      {"<r>\n <cbc:ID>1</cbc:ID>\n</r>", "XML hatası (satır 2, sütun 2): tanımsız ad alanı öneki: cbc"},
      {"<r xmlns:a='u'><a:x/></r><!---->", ""},
      {"<r><a:x xmlns:b='u'/></r>", "XML hatası (satır 1, sütun 4): tanımsız ad alanı öneki: a"},
      {"<r><x xmlns:a='u'/><a:y/></r>", "XML hatası (satır 1, sütun 20): tanımsız ad alanı öneki: a"},
      {"<r ğ:n='1'/>", "XML hatası (satır 1, sütun 4): tanımsız ad alanı öneki: ğ"},
      {"<r p:n='1' xmlns:p='u'/>", ""},
      {"<r xmlns:p=''/>", "XML hatası (satır 1, sütun 4): ad alanı öneki boş URI'ye bağlanamaz"},
      {"<xmlns:r/>", "XML hatası (satır 1, sütun 1): tanımsız ad alanı öneki: xmlns"},
      // A document type declaration is refused, with or without entities.
      {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
       "XML hatası (satır 1, sütun 1): belge türü bildirimi (DOCTYPE) kabul edilmiyor"},
      {"<?xml version='1.0'?>\n<!DOCTYPE r SYSTEM 'http://example.invalid/r.dtd'>\n<r/>",
       "XML hatası (satır 2, sütun 1): belge türü bildirimi (DOCTYPE) kabul edilmiyor"},
      {"<r><!DOCTYPE r></r>", "XML hatası (satır 1, sütun 4): belge türü bildirimi (DOCTYPE) kabul edilmiyor"},
      // Refused as the invoice intake refuses them.
      {"<a>&bilinmeyen;</a>", "XML hatası (satır 1, sütun 4): tanımsız varlık başvurusu '&bilinmeyen;'"},
      {"<a v='&nbsp;'/>", "XML hatası (satır 1, sütun 7): tanımsız varlık başvurusu '&nbsp;'"},
      {"<a>&amp x; &#; &1x;</a>", ""},
      {"<a x='1' y='2' x='3'/>", "XML hatası (satır 1, sütun 16): nitelik iki kez yazılmış 'x'"},
      {"<a p:x='1' xmlns:p='u' p:x='2'/>", "XML hatası (satır 1, sütun 24): nitelik iki kez yazılmış 'p:x'"},
      {"<a>\x01</a>", "XML hatası (satır 1, sütun 4): XML'in izin vermediği karakter"},
      {"<a>\xEF\xBF\xBE</a>", "XML hatası (satır 1, sütun 4): XML'in izin vermediği karakter"},
      {"<a>\t\r\n</a>", ""},
  };
  for (const auto& d : durumlar) {
    auto r = XmlBelge::ayristir(d.xml);
    if (*d.hata == '\0') {
      EXPECT_TRUE(r.ok()) << d.xml << ": " << (r.ok() ? "" : r.hata());
    } else {
      ASSERT_FALSE(r.ok()) << d.xml;
      EXPECT_EQ(r.hata(), d.hata) << d.xml;
    }
  }
}

// The depth limit holds whatever the nesting is made of: a self-closed
// element does not nest, an end tag closes one level, a ">" inside a quoted
// value ends nothing. (The element limit is held by the folder intake's test.)
TEST(Xml, DerinlikSiniri) {
  std::string derin;
  for (int i = 0; i < 1000; ++i) derin += "<a x='>'><b/>";
  for (int i = 0; i < 1000; ++i) derin += "</a>";
  EXPECT_TRUE(XmlBelge::ayristir(derin).ok());
  auto h = XmlBelge::ayristir("<r>" + derin + "</r>");
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata(), "XML 1.000 düzeyden derin; okunmadı.");
}

// A fault of the bytes or of a reference is named alike wherever it stands:
// at every offset across the first 64-byte blocks, after ASCII and after
// Turkish text, inside an element and at the very end of the bytes (where
// a clean part leaves only the open element to refuse).
TEST(Xml, BaytVeBasvuruHatalariHerKonumdaAyniNedenle) {
  struct Durum {
    std::string parca;
    const char* neden;  // nullptr: nothing
  };
  const char* yasak = "XML'in izin vermediği karakter";
  const char* utf8 = "UTF-8 değil: geçersiz UTF-8 baytı";
  const Durum durumlar[] = {
      {"metin", nullptr},
      {std::string("\x01", 1), yasak},
      {std::string("\0", 1), yasak},
      {"\x1F", yasak},
      {"\t\r\n\x7F", nullptr},
      {"\xC3\xA7\xC4\x9F\xC4\xB1", nullptr},
      {"\xC2\x80\xDF\xBF", nullptr},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD", nullptr},
      {"\xC3", utf8},
      {"\xA7", utf8},
      {"\xC3\xA7\xA7", utf8},
      {"\xC3\xC3\xA7", utf8},
      {"\xC0\xAF", utf8},
      {"\xC1\xBF", utf8},
      {"\xE0\x80\xAF", utf8},
      {"\xF0\x80\x80\xAF", utf8},
      {"\xED\xA0\x80", utf8},
      {"\xF4\x90\x80\x80", utf8},
      {"\xF5\x80\x80\x80", utf8},
      {"\xE2\x82", utf8},
      {"\xEF\xBF\xBE", yasak},
      {"\xEF\xBF\xBF", yasak},
      {"&amp;&lt;&#x131;&#9; & &1x;", nullptr},
      {"&#0;", "geçersiz karakter başvurusu"},
      {"&yok;", "tanımsız varlık başvurusu '&yok;'"},
      {"<b/>", nullptr},
      {"<b x='>' y=\"/\"></b>", nullptr},
      {"<b x='&#0;'/>", "geçersiz karakter başvurusu"},
      {"<!-- - --><![CDATA[<]]><?p?>", nullptr},
      // What the scan passes over: comments, CDATA sections and instructions.
      {"<!-- <!DOCTYPE &#0; -->", nullptr},
      {"<![CDATA[<!DOCTYPE &#0;]]>", nullptr},
      {"<?p &#0;?>", nullptr},
      {"<!DOCTYPE a>", "belge türü bildirimi (DOCTYPE) kabul edilmiyor"},
  };
  int denenen = 0;
  for (const auto& d : durumlar)
    for (bool turkce : {false, true})
      for (bool sonda : {false, true})
        for (std::size_t k = 0; k < 200; ++k) {
          std::string xml = "<a>";
          if (turkce)
            for (std::size_t j = 0; j < k / 2; ++j) xml += "\xC4\x9F";
          xml.append(turkce ? k % 2 : k, 'x');
          xml += d.parca;
          if (!sonda) xml += "</a>";
          const auto tam = red_nedeni(xml);
          const std::string ne = d.parca + " @" + std::to_string(k) + (turkce ? " türkçe" : "") + (sonda ? " sonda" : "");
          const char* neden = d.neden ? d.neden : sonda ? "<a> kapanmamış" : nullptr;
          if (neden) {
            EXPECT_TRUE(tam && tam->find(neden) != std::string::npos) << ne << ": " << tam.value_or("temiz");
          } else {
            EXPECT_FALSE(tam) << ne << ": " << *tam;
          }
          ++denenen;
        }
  EXPECT_EQ(denenen, static_cast<int>(std::size(durumlar)) * 800);
}

// The limits of size and depth, on both sides of each, with '>' and '</'
// inside values and comments that do not count.
TEST(Xml, BoyutVeDerinlikSinirlarinda) {
  auto tekrar = [](std::string_view s, std::size_t n) {
    std::string t;
    t.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) t += s;
    return t;
  };
  const char* derin = "XML 1.000 düzeyden derin; okunmadı.";
  const char* buyuk = "XML çok büyük (en fazla 2.000.000 öğe); okunmadı.";
  struct Durum {
    std::string xml;
    const char* neden;
  };
  const Durum durumlar[] = {
      {tekrar("<a>", 500) + tekrar("</a>", 500), nullptr},
      {tekrar("<a>", 1001), derin},
      {tekrar("<a>", 1000) + tekrar("</a>", 1000), nullptr},
      {tekrar("<a>", 1001) + tekrar("</a>", 1001), derin},
      {tekrar("<a>", 999) + "<b/>" + tekrar("</a>", 999), nullptr},
      {"<r>" + tekrar("<a x='>'/>", 2000) + "</r>", nullptr},
      {"<r>" + tekrar("<a x='</b>'>", 1000) + "</r>", derin},
      {"<r>" + tekrar("<!-- </a> -->", 2000) + tekrar("<a>", 999) + tekrar("</a>", 999) + "</r>", nullptr},
      {"<r>" + tekrar("<b/>", 1'999'999) + "</r>", nullptr},
      {"<r>" + tekrar("<b/>", 2'000'000) + "</r>", buyuk},
  };
  for (const auto& d : durumlar) {
    const auto tam = red_nedeni(d.xml);
    const std::string ne = d.xml.substr(0, 40) + "... (" + std::to_string(d.xml.size()) + " bayt)";
    if (d.neden) {
      EXPECT_EQ(tam.value_or("temiz"), d.neden) << ne;
    } else {
      EXPECT_FALSE(tam) << ne << ": " << *tam;
    }
  }
}

TEST(Xml, BastakiBomlarAtlanir) {
  auto r = XmlBelge::ayristir("\xEF\xBB\xBF\xEF\xBB\xBF<a>x</a>");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kok().metin(), "x");
  auto h = XmlBelge::ayristir("\xEF\xBB\xBF\n<a>");
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata(), "XML hatası (satır 2, sütun 4): beklenmeyen dosya sonu: <a> kapanmamış");
  // UTF-16 is not UTF-8.
  auto u = XmlBelge::ayristir(std::string("\xFF\xFE<\0a\0/\0>\0", 10));
  ASSERT_FALSE(u.ok());
  EXPECT_TRUE(u.hata().starts_with("UTF-8 değil: ")) << u.hata();
}

TEST(Xml, DosyadanOkuma) {
  auto yok = XmlBelge::dosyadan("/yok/boyle/bir/dosya.xml");
  ASSERT_FALSE(yok.ok());
  EXPECT_EQ(yok.hata(), "Böyle bir dosya ya da dizin yok (os error 2)");

  const auto klasor = std::filesystem::temp_directory_path() /
                      ("orvanta-xml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(klasor);
  const auto yol = klasor / "f.xml";
  {
    // Escapes and CR LF take fewer bytes once read; the error's place is still the file's.
    std::ofstream f(yol, std::ios::binary);
    f << "<r>\r\n<a>&amp;&amp;&amp;\r\n\r\n\r\n</a>\r\n<b></c>\r\n</r>";
  }
  auto bozuk = XmlBelge::dosyadan(yol);
  ASSERT_FALSE(bozuk.ok());
  EXPECT_EQ(bozuk.hata(), "XML hatası (satır 6, sütun 4): kapanış etiketi açık elemanla eşleşmiyor: b");
  {
    std::ofstream f(yol, std::ios::binary);
    f << "\xEF\xBB\xBF<r xmlns:g='urn:g'><g:entryDetail><g:amount>12.50</g:amount>"
         "</g:entryDetail></r>";
  }
  auto iyi = XmlBelge::dosyadan(yol);
  ASSERT_TRUE(iyi.ok()) << iyi.hata();
  EXPECT_EQ(yerel_torun(iyi->kok(), "amount").metin(), "12.50");
  EXPECT_EQ(yerel_torun(iyi->kok(), "amount").ad_alani(), "urn:g");
  std::filesystem::remove_all(klasor);
}

// The flat element index is what the invoice reader walks: each entry must
// say what pugixml's tree says of its element (name, namespace, first
// child, next sibling, last descendant, texts), whatever else lies between
// the elements; and the document's handles walk the same entries.
TEST(Xml, DuzOgeDiziniAgaclaAyniSeyiSoyler) {
  const std::string_view belgeler[] = {
      "<a/>",
      "<a><b/><c><d/></c><e/></a>",
      // Comments, instructions, CDATA and text between and inside elements.
      "<!--o--><?t x?><a>x<!--y--><b>1</b>z<![CDATA[w]]><c/><?p q?></a><!--s-->",
      // Bindings undone and rebound below, a default namespace taken away.
      "<p:a xmlns:p=\"urn:1\" xmlns=\"urn:2\"><b><p:c xmlns:p=\"urn:3\"><p:d/></p:c><p:e/></b>"
      "<f xmlns=\"\"><g/></f><xml:h/></p:a>",
      // Names longer than a word, and one that ends right at the last byte.
      "<uzun:BirAdSekizBaytiAsar xmlns:uzun=\"urn:u\"><uzun:KisaAd/><Y:Z xmlns:Y=\"urn:y\"/></uzun:BirAdSekizBaytiAsar>",
      "<abcdefghijklmnopqrstuvwxyz><b/></abcdefghijklmnopqrstuvwxyz>",
      // Text alone, white space alone, text then CDATA, text then an element.
      "<a><b>metin</b><c> </c><d>x<![CDATA[y]]></d><e>x<f/>z</e><g><![CDATA[c]]></g><h></h></a>",
  };
  for (std::string_view metin : belgeler) {
    SCOPED_TRACE(std::string(metin));
    std::string bayt(metin);
    auto dizin = XmlDizini::oku(bayt);
    ASSERT_TRUE(dizin.ok()) << dizin.hata();
    EXPECT_EQ(dizin_agac::dizin_satirlari(*dizin), dizin_agac::agac_satirlari(metin));
    XmlBelge b = ayristir(metin);
    std::vector<XmlDugum> sira{b.kok()};
    for (XmlDugum d : b.kok().torun_elemanlar()) sira.push_back(d);
    ASSERT_EQ(sira.size(), b.ogeler().size());
    for (std::size_t i = 0; i < sira.size(); ++i) {
      EXPECT_EQ(sira[i], b.oge_dugumu(i));
      EXPECT_EQ(sira[i].yerel_ad(), b.ogeler()[i].yerel_ad);
      std::vector<std::string> cocuklar;
      for (std::int32_t k = b.ogeler()[i].ilk_cocuk; k >= 0; k = b.ogeler()[k].sonraki)
        cocuklar.push_back(std::string(b.ogeler()[k].yerel_ad));
      EXPECT_EQ(dok(sira[i].elemanlar()), cocuklar) << i;
    }
  }
}
