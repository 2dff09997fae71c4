/*
 * Builds the XML text of a synthetic invoice from its number, direction, date and withholding
 * flag, with no randomness or stored state, so the same arguments give the same bytes in each run.
 * Amounts are worked out as whole kuruş and turned into decimal text only while being written. The
 * invoice function derives base, VAT and withheld part first, then appends header, the two
 * parties, tax totals, monetary total and lines, sharing one base so that the lines add up to the
 * total.
 */
#pragma once
// Generated UBL-TR invoices for the benchmarks: the elements the readers look
// at, in the layout and size of real ones.
#include <cstdio>
#include <string>

namespace tezgah {

// The refund benchmark also passes this value to the engine as the company's own number, so
// invoices and run agree on which party is the company.
inline constexpr const char* kFirmaVkn = "2222222222";

// Splits kuruş into lira and two padded digits: 17919 becomes "179.19" and 5 becomes "0.05". The
// amount must not be negative, since the remainder would carry its own sign.
inline std::string kurus(long n) {
  char b[32];
  std::snprintf(b, sizeof b, "%ld.%02ld", n / 100, n % 100);
  return b;
}

// The arguments are pasted in unescaped, so they must already be valid XML text; `ad` names both
// the opening and the closing tag.
inline std::string taraf(const char* ad, const std::string& vkn, const std::string& unvan) {
  return std::string("  <cac:") + ad + ">\n    <cac:Party>\n      <cac:PartyIdentification><cbc:ID schemeID=\"VKN\">" +
         vkn + "</cbc:ID></cac:PartyIdentification>\n      <cac:PartyName><cbc:Name>" + unvan +
         "</cbc:Name></cac:PartyName>\n      <cac:PostalAddress><cbc:StreetName>Cumhuriyet Cad.</cbc:StreetName>"
         "<cbc:CityName>Ankara</cbc:CityName><cac:Country><cbc:Name>Türkiye</cbc:Name></cac:Country>"
         "</cac:PostalAddress>\n    </cac:Party>\n  </cac:" + ad + ">\n";
}

// Invoice "ABC2025{no:09}" (a purchase) or "SAT2025{no:09}" (a sale) of the
// company kFirmaVkn, dated `tarih`: base 10000 + (no * 7919) % 9000000 kuruş
// for a purchase (what yevmiye_uret.py books for the same number, so most
// purchases reconcile), 500000 + (no * 104729) % 5000000 for a sale, a fifth
// of it as VAT, and when `tevkifatli` seven tenths of that withheld under 603.
inline std::string fatura_xml(int no, bool satis, const char* tarih, bool tevkifatli) {
  // The long factors keep the product out of int, which a sale would overflow from number 20506
  // on. Purchase 2 gets 10000 + 15838 = 25838 kuruş.
  const long matrah = satis ? 500000 + (no * 104729L) % 5000000 : 10000 + (no * 7919L) % 9000000;
  const long kdv = matrah / 5;
  // Division drops the fraction: a VAT of 17838 withholds 12486. The 70 percent written below must
  // change together with this ratio.
  const long tevkif = tevkifatli ? kdv * 7 / 10 : 0;
  char numara[32];
  std::snprintf(numara, sizeof numara, satis ? "SAT2025%09d" : "ABC2025%09d", no);
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
      "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
      "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>\n"
      "  <cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\n";
  s += std::string("  <cbc:ID>") + numara + "</cbc:ID>\n";
  // Separate bases keep a purchase and a sale of the same number from sharing an identifier.
  s += "  <cbc:UUID>" + std::to_string(satis ? 300000 + no : 100000 + no) + "-aaaa-4bbb-8ccc-000000000000</cbc:UUID>\n";
  s += std::string("  <cbc:IssueDate>") + tarih + "</cbc:IssueDate>\n";
  s += std::string("  <cbc:InvoiceTypeCode>") + (tevkifatli ? "TEVKIFAT" : "SATIS") + "</cbc:InvoiceTypeCode>\n";
  // Counterparties repeat every 300 numbers, so invoices 1 and 301 carry the same one.
  const std::string karsi_vkn = std::to_string(1000000000 + no % 300), karsi = "Cari " + std::to_string(no % 300);
  s += satis ? taraf("AccountingSupplierParty", kFirmaVkn, "Firmamız Ltd. Şti.") +
                   taraf("AccountingCustomerParty", karsi_vkn, karsi)
             : taraf("AccountingSupplierParty", karsi_vkn, karsi) +
                   taraf("AccountingCustomerParty", kFirmaVkn, "Firmamız Ltd. Şti.");
  if (tevkifatli)
    s += "  <cac:WithholdingTaxTotal><cbc:TaxAmount currencyID=\"TRY\">" + kurus(tevkif) +
         "</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + kurus(tevkif) +
         "</cbc:TaxAmount><cbc:Percent>70</cbc:Percent><cac:TaxCategory><cac:TaxScheme>"
         "<cbc:TaxTypeCode>603</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>"
         "</cac:WithholdingTaxTotal>\n";
  s += "  <cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">" + kurus(kdv) +
       "</cbc:TaxAmount>\n    <cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + kurus(kdv) +
       "</cbc:TaxAmount><cbc:Percent>20</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name>"
       "<cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>\n"
       "  </cac:TaxTotal>\n";
  // Only the payable amount is reduced by the withheld VAT; the inclusive amount keeps the full
  // VAT.
  s += "  <cac:LegalMonetaryTotal>\n    <cbc:LineExtensionAmount currencyID=\"TRY\">" + kurus(matrah) +
       "</cbc:LineExtensionAmount>\n    <cbc:TaxExclusiveAmount currencyID=\"TRY\">" + kurus(matrah) +
       "</cbc:TaxExclusiveAmount>\n    <cbc:TaxInclusiveAmount currencyID=\"TRY\">" + kurus(matrah + kdv) +
       "</cbc:TaxInclusiveAmount>\n    <cbc:PayableAmount currencyID=\"TRY\">" + kurus(matrah + kdv - tevkif) +
       "</cbc:PayableAmount>\n  </cac:LegalMonetaryTotal>\n";
  const int kalem = 2 + no % 3;
  long kalan = matrah;
  for (int n = 0; n < kalem; ++n) {
    // The last line takes whatever is left, so rounding never loses a kuruş: 25838 over four lines
    // gives 6459 three times, then 6461.
    const long net = n + 1 == kalem ? kalan : matrah / kalem;
    kalan -= net;
    // VAT is truncated per line, so the lines may sum to slightly less than the invoice's VAT:
    // 5165 against 5167 for purchase 2.
    s += "  <cac:InvoiceLine>\n    <cbc:ID>" + std::to_string(n + 1) +
         "</cbc:ID>\n    <cbc:InvoicedQuantity unitCode=\"C62\">" + std::to_string(1 + n) +
         "</cbc:InvoicedQuantity>\n    <cbc:LineExtensionAmount currencyID=\"TRY\">" + kurus(net) +
         "</cbc:LineExtensionAmount>\n    <cac:TaxTotal><cbc:TaxAmount currencyID=\"TRY\">" + kurus(net / 5) +
         "</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + kurus(net / 5) +
         "</cbc:TaxAmount><cbc:Percent>20</cbc:Percent><cac:TaxCategory><cac:TaxScheme>"
         "<cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
         "    <cac:Item><cbc:Name>Kalem " + std::to_string(no) + "-" + std::to_string(n) +
         "</cbc:Name></cac:Item>\n  </cac:InvoiceLine>\n";
  }
  return s + "</Invoice>\n";
}

}  // namespace tezgah
