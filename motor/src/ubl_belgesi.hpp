#pragma once
// What an XML file of an invoice folder holds: an invoice, an invoice in its
// sender envelope, or another document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace motor {

struct XmlOge;

// Where a file's invoice stands, told from its element index (XmlBelge's or
// XmlDizini's ogeler()): the root when it is an Invoice, or the one UBL
// Invoice inside a sender envelope (StandardBusinessDocument). Every reader
// of invoices goes by this, so an enveloped invoice is read as that invoice
// and another document (a despatch advice, an application response, a
// credit note, any other root) never as one.
struct UblBelgesi {
  std::int32_t fatura = -1;  // the invoice's element; -1 when the file holds none
  bool zarf = false;         // a sender envelope
  // Without an invoice: the document's local name ("DespatchAdvice"; in an
  // envelope the first document it holds) and its kind in Turkish where
  // known ("e-İrsaliye", "uygulama yanıtı", else that name). Both empty for an
  // envelope with none or several invoices and nothing else.
  std::string belge_adi;
  std::string tur;
};
UblBelgesi ubl_belgesi(const std::vector<XmlOge>& ogeler, const std::vector<std::string_view>& ad_alanlari);

// Why a file without an invoice is left out: "{}: zarfın içinde tek bir
// fatura yok." or "{}: fatura değil ({}); faturalar arasında sayılmadı."
std::string fatura_degil_nedeni(const UblBelgesi& belge, std::string_view dosya_adi);

}  // namespace motor
