/*
 * Fatura holds the fields of one invoice as text, and xml() joins them from top to bottom into a
 * document. The defaults agree with each other: one line of 1000.00 net with 200.00 tax at 20
 * percent, and 1200.00 in total. Nothing is recalculated or escaped, so a test that changes one
 * amount must change the related ones itself if they are to agree. Clearing an optional or a list
 * leaves out the elements made from it. The free functions work on the finished text: doviz makes
 * a piece for ek, zarfla wraps documents in an envelope, and yaz stores a text on disk.
 */
#pragma once
// Builds small UBL-TR invoices for the tests: only the elements the reader
// looks at, with the usual prefixes (cac/cbc), so each test states just the
// fields it is about.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ornek {

// One invoice line. Amounts are text, so a test can also give forms that are not valid numbers.
struct Satir {
  std::string ad = "Hizmet";
  std::string miktar = "1";
  std::string birim = "C62";
  std::string net = "1000.00";
  std::string oran = "20";
  std::string kdv = "200.00";
  bool kdv_alt_toplami = true;  // false: no TaxTotal on the line
};

// One withholding subtotal. The default 700.00 is 70 percent of a tax of 1000.00, whereas the
// default invoice has a tax of 200.00 (70 percent would be 140.00), so a test that needs matching
// figures has to set them.
struct Tevkifat {
  std::string tutar = "700.00";
  std::string yuzde = "70";
  std::string kod = "603";
};

struct Fatura {
  std::string no = "ABC2025000000001";
  std::string ettn = "1b2c3d4e-0000-4000-8000-000000000001";
  std::string tarih = "2025-03-10";
  std::string tip = "SATIS";
  std::string satici_vkn = "1111111111";
  std::string satici_ad = "Tedarikçi A.Ş.";
  std::string alici_vkn = "2222222222";
  std::string alici_ad = "Firmamız Ltd.";
  // In these three amounts an unset optional drops the element, while an empty string still writes
  // the element with nothing in it.
  std::optional<std::string> haric = "1000.00";  // TaxExclusiveAmount
  std::optional<std::string> dahil = "1200.00";  // TaxInclusiveAmount
  std::optional<std::string> satir_toplami = "1000.00";
  std::vector<std::pair<std::string, std::string>> vergiler = {{"0015", "200.00"}};  // code, amount
  // Matched to vergiler by position. A shorter list or an empty entry leaves Percent out of that
  // subtotal.
  std::vector<std::string> vergi_yuzdeleri;  // Percent of each subtotal above, when given
  std::string vergi_ek;                      // extra XML inside the invoice's TaxTotal
  std::vector<Satir> satirlar = {Satir{}};
  std::optional<Tevkifat> tevkifat;
  std::vector<Tevkifat> ek_tevkifatlar;        // further subtotals of the same block
  std::optional<std::string> tevkifat_toplami;  // the block's own amount, when not the first subtotal's
  std::string ek;  // extra XML inside the root

  std::string xml() const {
    // The root binds the default, cac and cbc namespaces. Text put into ek or vergi_ek can use
    // these prefixes and has to declare any other itself.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n";
    s += "  <cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\n";
    s += "  <cbc:ID>" + no + "</cbc:ID>\n";
    s += "  <cbc:UUID>" + ettn + "</cbc:UUID>\n";
    s += "  <cbc:IssueDate>" + tarih + "</cbc:IssueDate>\n";
    s += "  <cbc:InvoiceTypeCode>" + tip + "</cbc:InvoiceTypeCode>\n";
    s += taraf("AccountingSupplierParty", satici_vkn, satici_ad);
    s += taraf("AccountingCustomerParty", alici_vkn, alici_ad);
    // ek_tevkifatlar counts only when tevkifat is set; on its own it writes nothing.
    if (tevkifat) {
      // The block amount defaults to that of the first subtotal, not to the sum. With subtotals of
      // 700.00 and 300.00 it says 700.00 unless tevkifat_toplami is given as 1000.00.
      s += "  <cac:WithholdingTaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">" +
           tevkifat_toplami.value_or(tevkifat->tutar) + "</cbc:TaxAmount>\n";
      std::vector<Tevkifat> altlar = {*tevkifat};
      altlar.insert(altlar.end(), ek_tevkifatlar.begin(), ek_tevkifatlar.end());
      for (const Tevkifat& t : altlar)
        s += "    <cac:TaxSubtotal>\n      <cbc:TaxAmount currencyID=\"TRY\">" + t.tutar +
             "</cbc:TaxAmount>\n      <cbc:Percent>" + t.yuzde +
             "</cbc:Percent>\n      <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV TEVKİFAT</cbc:Name>"
             "<cbc:TaxTypeCode>" + t.kod + "</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>\n"
             "    </cac:TaxSubtotal>\n";
      s += "  </cac:WithholdingTaxTotal>\n";
    }
    if (!vergiler.empty()) {
      // The total repeats the first tax only: taxes of 200.00 and 50.00 still give 200.00 here.
      s += "  <cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">" + vergiler[0].second + "</cbc:TaxAmount>\n";
      for (std::size_t i = 0; i < vergiler.size(); ++i) {
        const auto& [kod, tutar] = vergiler[i];
        const std::string yuzde = i < vergi_yuzdeleri.size() && !vergi_yuzdeleri[i].empty()
                                      ? "<cbc:Percent>" + vergi_yuzdeleri[i] + "</cbc:Percent>"
                                      : std::string();
        s += "    <cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + tutar + "</cbc:TaxAmount>" + yuzde +
             "<cac:TaxCategory><cac:TaxScheme><cbc:TaxTypeCode>" + kod +
             "</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>\n";
      }
      s += vergi_ek;
      s += "  </cac:TaxTotal>\n";
    }
    // Written even when all three amounts are unset, which leaves an empty element.
    s += "  <cac:LegalMonetaryTotal>\n";
    if (satir_toplami) s += "    <cbc:LineExtensionAmount currencyID=\"TRY\">" + *satir_toplami + "</cbc:LineExtensionAmount>\n";
    if (haric) s += "    <cbc:TaxExclusiveAmount currencyID=\"TRY\">" + *haric + "</cbc:TaxExclusiveAmount>\n";
    if (dahil) s += "    <cbc:TaxInclusiveAmount currencyID=\"TRY\">" + *dahil + "</cbc:TaxInclusiveAmount>\n";
    s += "  </cac:LegalMonetaryTotal>\n";
    int i = 0;
    for (const Satir& r : satirlar) {
      // Line numbers come from the position in satirlar, starting at 1.
      s += "  <cac:InvoiceLine>\n    <cbc:ID>" + std::to_string(++i) + "</cbc:ID>\n";
      s += "    <cbc:InvoicedQuantity unitCode=\"" + r.birim + "\">" + r.miktar + "</cbc:InvoicedQuantity>\n";
      s += "    <cbc:LineExtensionAmount currencyID=\"TRY\">" + r.net + "</cbc:LineExtensionAmount>\n";
      // When this is false, kdv and oran have no effect on the document.
      if (r.kdv_alt_toplami)
        s += "    <cac:TaxTotal><cbc:TaxAmount>" + r.kdv + "</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxAmount>" + r.kdv +
             "</cbc:TaxAmount><cbc:Percent>" + r.oran +
             "</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:TaxTypeCode>0015</cbc:TaxTypeCode>"
             "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n";
      s += "    <cac:Item><cbc:Name>" + r.ad + "</cbc:Name></cac:Item>\n  </cac:InvoiceLine>\n";
    }
    s += ek;
    s += "</Invoice>\n";
    return s;
  }

  // Puts a MERSISNO identification ahead of the VKN one, so a reader has to choose by schemeID;
  // taking the first ID would give 0000. The name goes in unescaped, so a bare ampersand would
  // make the XML ill-formed.
  static std::string taraf(const std::string& ad, const std::string& vkn, const std::string& unvan) {
    return "  <cac:" + ad + "><cac:Party><cac:PartyIdentification><cbc:ID schemeID=\"MERSISNO\">0000</cbc:ID>"
           "</cac:PartyIdentification><cac:PartyIdentification><cbc:ID schemeID=\"VKN\">" + vkn +
           "</cbc:ID></cac:PartyIdentification><cac:PartyName><cbc:Name>" + unvan +
           "</cbc:Name></cac:PartyName></cac:Party></cac:" + ad + ">\n";
  }
};

// Binary mode keeps the bytes as given, with no line-end translation. An existing file is
// replaced, and the temporary stream is closed by the end of the statement, so the file can be
// read right after the call.
inline void yaz(const std::filesystem::path& p, const std::string& icerik) {
  std::ofstream(p, std::ios::binary) << icerik;
}

}  // namespace ornek

namespace ornek {

// The currency elements of an invoice in another currency, for Fatura::ek.
inline std::string doviz(const std::string& para, const std::string& kur) {
  // The amounts that xml() writes keep currencyID TRY whatever para is; only the elements made
  // here name the other currency.
  std::string s = "  <cbc:DocumentCurrencyCode>" + para + "</cbc:DocumentCurrencyCode>\n";
  // An empty kur gives a document with a currency but no rate. Otherwise the rate runs from para
  // to TRY: USD with 35.50 means 35.50 TRY for one USD.
  if (!kur.empty())
    s += "  <cac:PricingExchangeRate><cbc:SourceCurrencyCode>" + para +
         "</cbc:SourceCurrencyCode><cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode><cbc:CalculationRate>" + kur +
         "</cbc:CalculationRate></cac:PricingExchangeRate>\n";
  return s;
}

// A document (its XML declaration dropped) inside a sender envelope, as the
// integrators deliver them; several documents when given several.
inline std::string zarfla(const std::vector<std::string>& belgeler) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<sh:StandardBusinessDocument xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\" "
      "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\">\n"
      "  <sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0</sh:HeaderVersion>"
      "<sh:DocumentIdentification><sh:Standard>UBL-TR</sh:Standard><sh:Type>SENDERENVELOPE</sh:Type>"
      "<sh:InstanceIdentifier>ZARF-0001</sh:InstanceIdentifier></sh:DocumentIdentification>"
      "</sh:StandardBusinessDocumentHeader>\n  <ef:package><Elements><ElementType>INVOICE</ElementType><ElementCount>" +
      std::to_string(belgeler.size()) + "</ElementCount><ElementList>\n";
  // Taken by value, since the declaration is cut from the copy and the caller's documents stay as
  // they are.
  for (std::string b : belgeler) {
    // XML allows a declaration only at the very start, so one left inside the envelope would make
    // the whole ill-formed. The rfind at position 0 is a starts-with test; a document without a
    // declaration goes in whole.
    if (b.rfind("<?xml", 0) == 0) b.erase(0, b.find("?>") + 2);
    s += b;
  }
  s += "</ElementList></Elements></ef:package>\n</sh:StandardBusinessDocument>\n";
  return s;
}
// The vector is spelled out so that the call picks the other overload and not this one again.
inline std::string zarfla(const std::string& belge) { return zarfla(std::vector<std::string>{belge}); }

// A despatch advice: a UBL document with its own number, lines and parties.
inline std::string irsaliye(const std::string& no = "IRS2025000000001") {
  // The root element is DespatchAdvice, and the single line has a quantity but no amounts or
  // taxes. Only the number can be chosen; the date and the line are fixed.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<DespatchAdvice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2\" "
         "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
         "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
         "  <cbc:ID>" + no + "</cbc:ID>\n  <cbc:IssueDate>2025-03-10</cbc:IssueDate>\n"
         "  <cac:DespatchLine><cbc:ID>1</cbc:ID><cbc:DeliveredQuantity unitCode=\"C62\">5</cbc:DeliveredQuantity>"
         "<cac:Item><cbc:Name>Vida</cbc:Name></cac:Item></cac:DespatchLine>\n</DespatchAdvice>\n";
}

}  // namespace ornek
