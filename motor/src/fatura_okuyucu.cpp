/*
 * Turns an invoice XML file into a JSON view, prints XML as indented text, extracts the embedded
 * stylesheet and finds an invoice's file by its number. Field lookups go through yol_dugumleri and
 * yol_metni, which follow a path of direct children, so an absent field becomes an empty text
 * rather than an error. fatura_oku picks the invoice element with ubl_belgesi, possibly inside an
 * envelope, and gorunum builds the view from that element. The number lookup is separate: it keeps
 * a process-wide index per folder behind a mutex and parses again only the files whose size or
 * time stamp changed.
 */
#include "fatura_okuyucu.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "platform/dosya_oku.hpp"
#include "platform/okuma_payi.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace motor {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Copies the trimmed text into a string of its own, so the result does not depend on the lifetime
// of `s`.
std::string kirpik(std::string_view s) { return std::string(kirp(s)); }

// Declared ahead because gorunum needs it for "sablon_var", while the definition relies on
// yol_dugumleri further down.
std::optional<std::string> sablon_bul(XmlDugum kok);


// Path texts of the view, all from one start element.
std::string cbc(XmlDugum e, std::string_view ad) { return yol_metni(e, {{kUblCbc, ad}}); }

// Party data as flat texts. When no matching element exists the result is an empty object; when
// one exists each key is present, with an empty text for what the file lacks.
json taraf_nesnesi(XmlDugum kok, std::string_view taraf_adi) {
  XmlDugum taraf;
  for (XmlDugum e : kok.torun_elemanlar()) {
    // An element with the right name but no Party child is passed over, and the search goes on to
    // the next one.
    if (e.adli_mi(kUblCac, taraf_adi) && e.cocuk(kUblCac, "Party")) {
      taraf = e.cocuk(kUblCac, "Party");
      break;
    }
  }
  if (!taraf) return json::object();

  json t = json::object();
  std::string ad = yol_metni(taraf, {{kUblCac, "PartyName"}, {kUblCbc, "Name"}});
  // A party without a PartyName is shown as a person. The outer trim removes the joining space
  // when one half is missing: "" and "Kaya" give "Kaya".
  if (ad.empty()) {
    ad = kirpik(yol_metni(taraf, {{kUblCac, "Person"}, {kUblCbc, "FirstName"}}) + " " +
                yol_metni(taraf, {{kUblCac, "Person"}, {kUblCbc, "FamilyName"}}));
  }
  t["ad"] = ad;

  std::string vkn;
  for (XmlDugum id : yol_dugumleri(taraf, {{kUblCac, "PartyIdentification"}, {kUblCbc, "ID"}})) {
    auto sema = id.nitelik("schemeID");
    // A party can list several identifications; the first one under either of these schemes wins
    // and those under other schemes are ignored. With none, "vkn" stays empty.
    if (sema && (*sema == "VKN" || *sema == "TCKN")) {
      vkn = kirpik(id.metin());
      break;
    }
  }
  t["vkn"] = vkn;
  t["vergi_dairesi"] = yol_metni(taraf, {{kUblCac, "PartyTaxScheme"}, {kUblCac, "TaxScheme"}, {kUblCbc, "Name"}});

  std::string adres;
  // Joins only the parts that hold text, so a missing building number gives "Street, District,
  // City" with no doubled comma.
  auto adres_ekle = [&](std::string parca) {
    if (parca.empty()) return;
    if (!adres.empty()) adres += ", ";
    adres += parca;
  };
  for (std::string_view alan : {"StreetName", "BuildingNumber", "CitySubdivisionName", "CityName"})
    adres_ekle(yol_metni(taraf, {{kUblCac, "PostalAddress"}, {kUblCbc, alan}}));
  adres_ekle(yol_metni(taraf, {{kUblCac, "PostalAddress"}, {kUblCac, "Country"}, {kUblCbc, "Name"}}));
  t["adres"] = adres;
  t["telefon"] = yol_metni(taraf, {{kUblCac, "Contact"}, {kUblCbc, "Telephone"}});
  t["eposta"] = yol_metni(taraf, {{kUblCac, "Contact"}, {kUblCbc, "ElectronicMail"}});
  t["web"] = cbc(taraf, "WebsiteURI");
  return t;
}

std::string vergi_turu(XmlDugum alt_toplam) {
  return yol_metni(alt_toplam, {{kUblCac, "TaxCategory"}, {kUblCac, "TaxScheme"}, {kUblCbc, "TaxTypeCode"}});
}
std::string vergi_adi(XmlDugum alt_toplam) {
  return yol_metni(alt_toplam, {{kUblCac, "TaxCategory"}, {kUblCac, "TaxScheme"}, {kUblCbc, "Name"}});
}

// Every text inside, joined: the indicator must say exactly "false".
bool iskonto_mu(XmlDugum allowance) {
  for (XmlDugum g : allowance.elemanlar())
    if (g.adli_mi(kUblCbc, "ChargeIndicator") && g.tum_metin() == "false") return true;
  // A missing indicator or one reading "true" ends here, which keeps surcharges out of the line's
  // "iskonto".
  return false;
}

// Compared as text with TaxTypeCode, so the leading zeros count.
constexpr std::string_view kKdvTuru = "0015";

// One invoice line as texts exactly as the file writes them: amounts are neither parsed nor
// rounded here.
json kalem_nesnesi(XmlDugum kalem) {
  json k = json::object();
  k["no"] = cbc(kalem, "ID");
  k["kod"] = yol_metni(kalem, {{kUblCac, "Item"}, {kUblCac, "SellersItemIdentification"}, {kUblCbc, "ID"}});
  std::string ad = yol_metni(kalem, {{kUblCac, "Item"}, {kUblCbc, "Name"}});
  if (ad.empty()) ad = yol_metni(kalem, {{kUblCac, "Item"}, {kUblCbc, "Description"}});
  k["ad"] = ad;

  XmlDugum miktar = kalem.cocuk(kUblCbc, "InvoicedQuantity");
  k["miktar"] = miktar ? kirpik(miktar.metin()) : std::string();
  auto birim = miktar ? miktar.nitelik("unitCode") : std::nullopt;
  k["birim"] = birim ? std::string(*birim) : std::string();
  k["birim_fiyat"] = yol_metni(kalem, {{kUblCac, "Price"}, {kUblCbc, "PriceAmount"}});

  std::string iskonto;
  for (XmlDugum a : kalem.elemanlar()) {
    // Only the first discount of the line is shown; further ones are not added to it.
    if (a.adli_mi(kUblCac, "AllowanceCharge") && iskonto_mu(a)) {
      iskonto = cbc(a, "Amount");
      break;
    }
  }
  k["iskonto"] = iskonto;

  std::string kdv_orani, kdv_tutari, diger;
  bool kdv_bulundu = false;
  for (XmlDugum alt : yol_dugumleri(kalem, {{kUblCac, "TaxTotal"}, {kUblCac, "TaxSubtotal"}})) {
    // The first subtotal with this code fills the two KDV fields. Later ones with the same code
    // are skipped by the `continue`, so they do not show up among the other taxes either.
    if (vergi_turu(alt) == kKdvTuru) {
      if (!kdv_bulundu) {
        kdv_bulundu = true;
        kdv_orani = cbc(alt, "Percent");
        kdv_tutari = cbc(alt, "TaxAmount");
      }
      continue;
    }
    // Other taxes become one text, name and amount each: "A" with 10.00 and "B" with 5.00 give "A
    // 10.00; B 5.00".
    if (!diger.empty()) diger += "; ";
    diger += vergi_adi(alt) + " " + cbc(alt, "TaxAmount");
  }
  k["kdv_orani"] = kdv_orani;
  k["kdv_tutari"] = kdv_tutari;
  k["diger_vergiler"] = diger;
  k["tutar"] = cbc(kalem, "LineExtensionAmount");
  return k;
}

// With `matrahli` false the "matrah" key is left out altogether instead of being empty; gorunum
// uses that form for withholding entries.
json vergi_nesnesi(XmlDugum alt, bool matrahli) {
  json v = json::object();
  v["ad"] = vergi_adi(alt);
  v["kod"] = vergi_turu(alt);
  v["oran"] = cbc(alt, "Percent");
  if (matrahli) v["matrah"] = cbc(alt, "TaxableAmount");
  v["tutar"] = cbc(alt, "TaxAmount");
  return v;
}

// Builds the whole view from the invoice element `kok`; `yol` only supplies the path and file name
// shown. The texts are copied into the JSON, so the view outlives the XML tree.
json gorunum(XmlDugum kok, const fs::path& yol) {
  json g = json::object();
  // File names are raw bytes on Linux, and nlohmann's dump throws by default on invalid UTF-8, so
  // both names are converted first.
  g["yol"] = utf8_kayipli(yol.native());
  g["dosya"] = utf8_kayipli(yol.filename().native());
  g["para"] = yol_metni(kok, {{kUblCbc, "DocumentCurrencyCode"}}, "TRY");
  g["no"] = cbc(kok, "ID");
  g["ettn"] = cbc(kok, "UUID");
  g["tarih"] = cbc(kok, "IssueDate");
  g["saat"] = cbc(kok, "IssueTime");
  g["tip"] = cbc(kok, "InvoiceTypeCode");
  g["profil"] = cbc(kok, "ProfileID");
  g["satici"] = taraf_nesnesi(kok, "AccountingSupplierParty");
  g["alici"] = taraf_nesnesi(kok, "AccountingCustomerParty");

  json kalemler = json::array(), tevkifat = json::array(), irsaliye = json::array();
  // One walk over all descendants collects three lists, each in document order.
  for (XmlDugum e : kok.torun_elemanlar()) {
    if (e.adli_mi(kUblCac, "InvoiceLine")) {
      kalemler.push_back(kalem_nesnesi(e));
    } else if (e.adli_mi(kUblCac, "WithholdingTaxTotal")) {
      for (XmlDugum alt : e.elemanlar())
        if (alt.adli_mi(kUblCac, "TaxSubtotal")) tevkifat.push_back(vergi_nesnesi(alt, false));
    } else if (e.adli_mi(kUblCac, "DespatchDocumentReference")) {
      irsaliye.push_back(cbc(e, "ID") + " (" + cbc(e, "IssueDate") + ")");
    }
  }
  g["kalemler"] = std::move(kalemler);
  g["tevkifat"] = std::move(tevkifat);
  g["irsaliye"] = std::move(irsaliye);

  json vergiler = json::array();
  // A path of direct children from the invoice element, so this holds the document's own tax
  // totals; the TaxTotal elements inside invoice lines are not reached and do not appear twice.
  for (XmlDugum alt : yol_dugumleri(kok, {{kUblCac, "TaxTotal"}, {kUblCac, "TaxSubtotal"}}))
    vergiler.push_back(vergi_nesnesi(alt, true));
  g["vergiler"] = std::move(vergiler);

  json toplam = json::object();
  for (std::string_view ad : {"LineExtensionAmount", "AllowanceTotalAmount", "ChargeTotalAmount", "TaxExclusiveAmount",
                              "TaxInclusiveAmount", "PayableRoundingAmount", "PayableAmount"})
    toplam[std::string(ad)] = yol_metni(kok, {{kUblCac, "LegalMonetaryTotal"}, {kUblCbc, ad}});
  g["toplam"] = std::move(toplam);

  json notlar = json::array();
  for (XmlDugum n : kok.elemanlar()) {
    if (!n.adli_mi(kUblCbc, "Note")) continue;
    std::string metin = kirpik(n.metin());
    if (!metin.empty()) notlar.push_back(std::move(metin));
  }
  g["notlar"] = std::move(notlar);
  g["odeme_notu"] = yol_metni(kok, {{kUblCac, "PaymentTerms"}, {kUblCbc, "Note"}});
  g["vade"] = yol_metni(kok, {{kUblCac, "PaymentMeans"}, {kUblCbc, "PaymentDueDate"}});
  g["iban"] = yol_metni(kok, {{kUblCac, "PaymentMeans"}, {kUblCac, "PayeeFinancialAccount"}, {kUblCbc, "ID"}});
  g["sablon_var"] = sablon_bul(kok).has_value();
  return g;
}

// An error view carries "hata" and none of the keys of a normal view, which is how the two can be
// told apart.
json hata_nesnesi(std::string mesaj) {
  json h = json::object();
  h["hata"] = utf8_kayipli(mesaj);
  return h;
}

// The length test must come first: with a shorter `s` the unsigned subtraction would wrap around
// and substr would throw.
bool sonu_mu(std::string_view s, std::string_view son) {
  return s.size() >= son.size() && s.substr(s.size() - son.size()) == son;
}

// Removes whitespace anywhere in the text, not just at the ends, since base64 in XML is often
// broken into lines. It steps by character, so a multi-byte space is dropped whole.
std::string bosluksuz(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (auto it = Karakterler(s).begin(), son = Karakterler(s).end(); it != son; ++it)
    if (!bosluk_mu(*it)) r.append(s.substr(it.konum(), it.uzunluk()));
  return r;
}

// The name as the file writes it: the namespace is bound under that prefix at
// the element, so it is the one binding in scope that names it for sure, and
// it costs no walk over the ancestors.
std::string basili_ad(XmlDugum e) { return std::string(e.ad()); }

// Longest attachment text, in bytes after trimming, that xml_goster prints in full: 120 is still
// printed, 121 is replaced by a short note.
constexpr std::size_t kEkSiniri = 120;

}  // namespace

// Widens level by level: each step replaces the current set with its matching direct children, so
// the result keeps document order across several parents. Two TaxTotal elements with two
// TaxSubtotal children each give four nodes. A null start gives an empty list, and an empty path
// gives the start itself.
std::vector<XmlDugum> yol_dugumleri(XmlDugum bas, XmlYolu adimlar) {
  std::vector<XmlDugum> simdiki;
  if (!bas) return simdiki;
  simdiki.push_back(bas);
  for (const XmlAdim& adim : adimlar) {
    std::vector<XmlDugum> sonraki;
    for (XmlDugum d : simdiki)
      for (XmlDugum c : d.elemanlar())
        if (c.adli_mi(adim.uri, adim.yerel_ad)) sonraki.push_back(c);
    simdiki = std::move(sonraki);
    if (simdiki.empty()) break;
  }
  return simdiki;
}

std::string yol_metni(XmlDugum bas, XmlYolu adimlar, std::string_view varsayilan) {
  const std::vector<XmlDugum> dugumler = yol_dugumleri(bas, adimlar);
  // The default covers both a missing element and one that is blank after trimming. Only the first
  // match counts: if it is blank, a later one with text is not consulted.
  if (dugumler.empty()) return std::string(varsayilan);
  std::string metin = kirpik(dugumler.front().metin());
  return metin.empty() ? std::string(varsayilan) : metin;
}

// Failures come back as an error view rather than an exception: unreadable XML, a document that is
// no invoice, and running out of memory while parsing or building the view.
json fatura_oku(const fs::path& yol) {
  // The tree and the view are held until the view is made.
  const OkumaPayi pay(yol);
  try {
    Sonuc<XmlBelge> belge = XmlBelge::dosyadan(yol);
    if (!belge) return hata_nesnesi("XML okunamadı: " + belge.hata());
    const UblBelgesi ubl = ubl_belgesi(belge->ogeler(), belge->ad_alanlari());
    // A negative index means no invoice was found. An envelope with an empty `tur` gets its reason
    // from fatura_degil_nedeni; anything else is reported under its document name.
    if (ubl.fatura < 0) {
      if (ubl.zarf && ubl.tur.empty())
        return hata_nesnesi(fatura_degil_nedeni(ubl, utf8_kayipli(yol.filename().native())));
      // Inside an envelope too, the document's own name.
      return hata_nesnesi("Bu dosya bir e-Fatura (Invoice) değil: " + ubl.belge_adi);
    }
    return gorunum(belge->oge_dugumu(static_cast<std::size_t>(ubl.fatura)), yol);
  } catch (const std::bad_alloc&) {
    return hata_nesnesi("XML okunamadı: bellek yetersiz");
  }
}

// The path text is the key, and an entry is kept whatever the outcome: an error view is cached
// too, and a later change to the file is not seen until the entry is removed. The reference points
// into `onbellek` and is valid only as long as that entry.
const json& fatura_oku_onbellekli(FaturaGorunumOnbellegi& onbellek, const fs::path& yol) {
  auto it = onbellek.find(yol.native());
  if (it == onbellek.end()) it = onbellek.emplace(yol.native(), fatura_oku(yol)).first;
  return it->second;
}

// Takes the taxes back out of a view made by gorunum. An error view has no "vergiler" and gives an
// empty list.
std::vector<FaturaVergisi> fatura_vergilerini_oku(const json& gorunum) {
  std::vector<FaturaVergisi> r;
  if (!gorunum.is_object()) return r;
  auto v = gorunum.find("vergiler");
  if (v == gorunum.end() || !v->is_array()) return r;
  for (const json& e : *v) {
    FaturaVergisi k;
    // An element that is no object still adds a blank record, so record i always belongs to array
    // element i. Missing or non-text fields keep their defaults.
    if (e.is_object()) {
      auto al = [&](const char* ad, std::string& hedef) {
        auto m = e.find(ad);
        if (m != e.end() && m->is_string()) hedef = m->get<std::string>();
      };
      al("kod", k.kod);
      al("oran", k.oran);
      al("matrah", k.matrah);
      al("tutar", k.tutar);
    }
    r.push_back(std::move(k));
  }
  return r;
}

std::optional<std::string> gomulu_sablon(const XmlBelge& belge) {
  const UblBelgesi ubl = ubl_belgesi(belge.ogeler(), belge.ad_alanlari());
  // Without an invoice the search starts at the document's root, so other document types can yield
  // their stylesheet as well.
  return sablon_bul(ubl.fatura < 0 ? belge.kok() : belge.oge_dugumu(static_cast<std::size_t>(ubl.fatura)));
}

namespace {

std::optional<std::string> sablon_bul(XmlDugum kok) {
  if (!kok) return std::nullopt;
  // The two optional layers mean different things. An empty outer one says this reference is no
  // stylesheet and the search continues; a filled outer one with nothing inside says it is a
  // stylesheet whose base64 does not decode, and the search ends with no result.
  auto dene = [](XmlDugum ref) -> std::optional<std::optional<std::string>> {
    auto ekler = yol_dugumleri(ref, {{kUblCac, "Attachment"}, {kUblCbc, "EmbeddedDocumentBinaryObject"}});
    if (ekler.empty()) return std::nullopt;
    const std::string metin = ekler.front().metin();
    if (kirp(metin).empty()) return std::nullopt;
    auto ad = ekler.front().nitelik("filename");
    const std::string kucuk = ad ? kucuk_harf(*ad) : std::string();
    // Either sign is enough: the file name's ending in any case, or a DocumentType of "XSLT" in
    // any case. A reference without a file name can therefore still qualify.
    const bool sablon = sonu_mu(kucuk, ".xslt") || sonu_mu(kucuk, ".xsl") ||
                        buyuk_harf(cbc(ref, "DocumentType")) == "XSLT";
    if (!sablon) return std::nullopt;
    Sonuc<std::string> bayt = base64_coz(bosluksuz(metin));
    if (!bayt) return std::optional<std::string>();
    return std::optional<std::string>(std::move(*bayt));
  };
  // The root element first, then every element below it, in document order.
  if (kok.adli_mi(kUblCac, "AdditionalDocumentReference"))
    if (auto s = dene(kok)) return *s;
  for (XmlDugum e : kok.torun_elemanlar())
    if (e.adli_mi(kUblCac, "AdditionalDocumentReference"))
      if (auto s = dene(e)) return *s;
  return std::nullopt;
}

}  // namespace

std::string xml_kacis(std::string_view metin) {
  std::string r;
  r.reserve(metin.size());
  // Each input character is replaced once, so text that already reads "&lt;" becomes "&amp;lt;"
  // and shows as written. UTF-8 sequences pass through, as none of their bytes equals these ASCII
  // characters.
  for (char c : metin) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

// Appends to `cikti`, whose existing content counts towards `en_cok`. The limit is tested before
// each step, so the text can run past it by one entry and can stop with elements still open.
void xml_goster(std::string& cikti, XmlDugum kok, std::size_t kok_derinligi, std::size_t en_cok) {
  if (!kok) return;
  // An explicit stack: a crafted file nested a few hundred thousand levels
  // deep must not overflow the call stack of the command's worker.
  struct Adim {
    // Either an element to print or, with `kapanis` set, a pending end tag; the latter has a null
    // `e` and needs only `ad` and the depth.
    XmlDugum e;
    std::size_t derinlik;
    bool kapanis;
    std::string ad;
  };
  std::vector<Adim> yigin;
  yigin.push_back({kok, kok_derinligi, false, {}});
  std::vector<XmlDugum> cocuklar;
  // Indentation grows with the depth: the printout stops at the caller's
  // limit instead of being built whole and cut afterwards.
  while (!yigin.empty() && cikti.size() < en_cok) {
    Adim a = std::move(yigin.back());
    yigin.pop_back();
    const std::string girinti(2 * a.derinlik, ' ');
    if (a.kapanis) {
      cikti += girinti + "</" + a.ad + ">\n";
      continue;
    }
    const XmlDugum e = a.e;
    const std::string ad = basili_ad(e);
    std::string nitelikler;
    for (const XmlNitelik& n : e.nitelikler()) {
      nitelikler += ' ';
      nitelikler += n.yerel_ad;
      nitelikler += "=\"";
      nitelikler += xml_kacis(n.deger);
      nitelikler += '"';
    }
    cocuklar.clear();
    for (XmlDugum c : e.elemanlar()) cocuklar.push_back(c);
    if (!cocuklar.empty()) {
      cikti += girinti + "<" + ad + nitelikler + ">\n";
      // The end tag goes on the stack before the children, so it comes off after all of them and
      // their descendants. The children go on in reverse so that they come off in document order.
      // Text of an element that has child elements is not printed.
      yigin.push_back({{}, a.derinlik, true, ad});
      for (auto it = cocuklar.rbegin(); it != cocuklar.rend(); ++it) yigin.push_back({*it, a.derinlik + 1, false, {}});
      continue;
    }
    const std::string metin = kirpik(e.metin());
    if (metin.empty()) {
      cikti += girinti + "<" + ad + nitelikler + "/>\n";
      continue;
    }
    std::string icerik;
    // The size given in the note is that of the trimmed base64 text, not of the decoded
    // attachment.
    if (e.yerel_ad() == "EmbeddedDocumentBinaryObject" && metin.size() > kEkSiniri)
      icerik = "[... base64 ek, " + std::to_string(metin.size()) + " karakter, gösterimde kısaltıldı ...]";
    else
      icerik = xml_kacis(metin);
    cikti += girinti + "<" + ad + nitelikler + ">" + icerik + "</" + ad + ">\n";
  }
}

// --- Lookup by number ---------------------------------------------------------

std::vector<fs::path> klasor_yollari(const fs::path& klasor) {
  // A folder that cannot be listed gives the same empty list as one with nothing in it.
  std::vector<fs::path> r;
  if (auto girdiler = klasor_girdileri(klasor))
    for (KlasorGirdisi& g : *girdiler) r.push_back(std::move(g.yol));
  return r;
}

namespace {

bool xml_uzantili_mi(const std::string& ad) {
  const auto nokta = ad.rfind('.');
  // A name that only starts with a dot, such as ".xml", has no extension. "a.XML" passes and
  // "a.xml.bak" does not.
  if (nokta == std::string::npos || nokta == 0) return false;
  std::string uz = ad.substr(nokta + 1);
  for (char& c : uz) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return uz == "xml";
}

// What was read from one file, plus the size and time stamp that decide whether it is still
// current. A file without a usable number is recorded as well, so it is not parsed again while
// unchanged.
struct DosyaIzi {
  fs::file_time_type zaman;
  std::uintmax_t boyut = 0;
  std::string anahtar;  // empty: no usable number
};

// Index of one folder. `zaman` and `adlar` are compared with the folder's present state to decide
// on a rebuild.
struct KlasorDizini {
  fs::file_time_type zaman;
  std::vector<std::string> adlar;                         // XML names, byte order
  std::unordered_map<std::string, fs::path> yollar;       // number key -> file
  std::unordered_map<std::string, DosyaIzi> dosyalar;     // name -> what it held
};

// Guards fatura_dizini and everything in it. fatura_dosyasi_bul holds it for the whole search,
// parsing included, so simultaneous lookups wait for one another.
std::mutex dizin_kilidi;
std::unordered_map<std::string, KlasorDizini>& fatura_dizini() {
  // Allocated once and never destroyed, so a lookup still running at process exit does not meet a
  // destroyed map.
  static auto* d = new std::unordered_map<std::string, KlasorDizini>();
  return *d;
}

// The key of the invoice's number, in the form fatura_no_anahtari gives; the lookup passes its
// argument through the same function, so both sides match. Empty when the file cannot be parsed,
// is no invoice or has no ID.
std::string dosya_numarasi(const fs::path& yol) {
  Sonuc<XmlBelge> belge = XmlBelge::dosyadan(yol);
  if (!belge) return {};
  // A despatch advice or a response carries a number too; it is no invoice.
  const UblBelgesi ubl = ubl_belgesi(belge->ogeler(), belge->ad_alanlari());
  if (ubl.fatura < 0) return {};
  XmlDugum kok = belge->oge_dugumu(static_cast<std::size_t>(ubl.fatura));
  XmlDugum id = kok.adli_mi(kUblCbc, "ID") ? kok : kok.torun(kUblCbc, "ID");
  if (!id) return {};
  return fatura_no_anahtari(kirp(id.metin()));
}

// Rebuilds the index from the current names; files whose size and time stamp
// are unchanged keep what was read from them, so only new or changed files are
// parsed again.
void dizini_kur(KlasorDizini& d, const fs::path& klasor, fs::file_time_type zaman, std::vector<std::string> adlar,
                bool hepsini_oku) {
  std::unordered_map<std::string, DosyaIzi> eski = std::move(d.dosyalar);
  // A moved-from map is valid but its content is unspecified, so it is cleared before being filled
  // again.
  d.dosyalar.clear();
  d.yollar.clear();
  d.zaman = zaman;
  d.adlar = std::move(adlar);
  for (const std::string& ad : d.adlar) {
    const fs::path yol = klasor / ad;
    std::error_code ec;
    if (!fs::is_regular_file(yol, ec)) continue;
    DosyaIzi iz;
    iz.boyut = fs::file_size(yol, ec);
    if (ec) continue;
    iz.zaman = fs::last_write_time(yol, ec);
    if (ec) continue;
    auto e = eski.find(ad);
    // Both size and stamp must match for the old key to be reused; `hepsini_oku` bypasses this and
    // parses each file.
    if (!hepsini_oku && e != eski.end() && e->second.boyut == iz.boyut && e->second.zaman == iz.zaman)
      iz.anahtar = e->second.anahtar;
    else
      iz.anahtar = dosya_numarasi(yol);
    // emplace does not overwrite, so when two files carry the same number the first name in byte
    // order is kept. This has to come before the next line, which moves `iz` away.
    if (!iz.anahtar.empty()) d.yollar.emplace(iz.anahtar, yol);
    d.dosyalar.emplace(ad, std::move(iz));
  }
}

}  // namespace

// Searches the folders in the order given and returns the first match as a path text; an empty
// text means the number has no usable key or no folder holds it.
std::string fatura_dosyasi_bul(const std::vector<std::string>& klasorler, std::string_view fatura_no) {
  const std::string anahtar = fatura_no_anahtari(fatura_no);
  if (anahtar.empty()) return {};
  std::lock_guard<std::mutex> kilit(dizin_kilidi);
  for (const std::string& klasor_metni : klasorler) {
    const fs::path klasor(klasor_metni);
    std::error_code ec;
    if (!fs::is_directory(klasor, ec)) continue;
    // The stamp is taken before the listing. A file added between the two leaves an older stamp in
    // the index, so the next lookup sees a difference and rebuilds.
    const fs::file_time_type zaman = fs::last_write_time(klasor, ec);
    std::vector<std::string> adlar;
    for (const fs::path& p : klasor_yollari(klasor)) {
      std::string ad = p.filename().native();
      if (xml_uzantili_mi(ad)) adlar.push_back(std::move(ad));
    }
    // Directory order is not fixed; sorting makes the comparison with the stored names meaningful
    // and settles which of two files with one number wins.
    std::sort(adlar.begin(), adlar.end());

    auto [it, yeni] = fatura_dizini().try_emplace(klasor_metni);
    KlasorDizini& d = it->second;
    // `adlar` is passed as a copy because the second rebuild below may need it again.
    if (yeni || d.zaman != zaman || d.adlar != adlar) dizini_kur(d, klasor, zaman, adlar, false);

    auto bulunan = d.yollar.find(anahtar);
    if (bulunan == d.yollar.end()) continue;
    // A file replaced in place keeps the folder's stamp; read everything again
    // rather than answer a path that is gone.
    if (!fs::is_regular_file(bulunan->second, ec)) {
      dizini_kur(d, klasor, zaman, adlar, true);
      // The rebuild cleared `yollar`, which invalidated the earlier iterator, so the key must be
      // looked up anew.
      bulunan = d.yollar.find(anahtar);
      if (bulunan == d.yollar.end()) continue;
    }
    return utf8_kayipli(bulunan->second.native());
  }
  return {};
}

}  // namespace motor
