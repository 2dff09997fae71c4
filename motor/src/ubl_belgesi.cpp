/*
 * Finds the invoice in a file's flat element list and words the reason when there is none. A root
 * named Invoice is taken at once, only a StandardBusinessDocument is searched inside, and any
 * other root is reported as a different document. `fatura_degil_nedeni` relies on the `zarf` and
 * `tur` that `ubl_belgesi` leaves behind.
 */
#include "ubl_belgesi.hpp"

#include "platform/metin.hpp"
#include "platform/xml.hpp"
#include "ubl_ad_alanlari.hpp"
#include "ubl_ogeleri.hpp"

namespace motor {
namespace {

constexpr std::string_view kUblBelgeOneki = kUblOneki;

// A UBL document's own namespace (Invoice-2, DespatchAdvice-2, ...), not one
// of its components' (CommonBasicComponents-2, ...).
bool ubl_belge_ad_alani_mi(std::string_view uri) {
  return uri.starts_with(kUblBelgeOneki) && !uri.substr(kUblBelgeOneki.size()).starts_with("Common");
}

std::string belge_turu(std::string_view yerel_ad) {
  if (yerel_ad == "DespatchAdvice") return "e-İrsaliye";
  if (yerel_ad == "ApplicationResponse") return "uygulama yanıtı";
  return std::string(yerel_ad);
}

}  // namespace

UblBelgesi ubl_belgesi(const std::vector<XmlOge>& ogeler, const std::vector<std::string_view>& ad_alanlari) {
  UblBelgesi b;
  if (ogeler.empty()) return b;
  const XmlOge& kok = ogeler.front();
  if (kok.yerel_ad == "Invoice") {
    b.fatura = 0;
    return b;
  }
  if (kok.yerel_ad != "StandardBusinessDocument") {
    b.belge_adi = std::string(kok.yerel_ad);
    b.tur = belge_turu(kok.yerel_ad);
    return b;
  }
  b.zarf = true;
  int fatura_sayisi = 0;
  std::string_view ilk_diger;
  // `son_alt` is the index of an element's last descendant, so jumping to it skips a whole
  // document: one at 5 ending at 40 makes 41 the next element looked at.
  for (int32_t i = 1; i <= kok.son_alt; ++i) {
    const XmlOge& e = ogeler[static_cast<std::size_t>(i)];
    const std::string_view uri = ad_alanlari[e.ad_alani];
    if (!ubl_belge_ad_alani_mi(uri)) continue;
    if (e.yerel_ad == "Invoice" && uri == ubl_ic::kNsKok) {
      if (++fatura_sayisi == 1) b.fatura = i;
    } else if (ilk_diger.empty()) {
      ilk_diger = e.yerel_ad;
    }
    // What a document holds belongs to it.
    i = e.son_alt;
  }
  // Two invoices leave `tur` empty, which gives the "no single invoice" reason; an envelope with
  // just a DespatchAdvice is named "e-İrsaliye" instead.
  if (fatura_sayisi != 1) {
    b.fatura = -1;
    if (fatura_sayisi == 0 && !ilk_diger.empty()) {
      b.belge_adi = std::string(ilk_diger);
      b.tur = belge_turu(ilk_diger);
    }
  }
  return b;
}

std::string fatura_degil_nedeni(const UblBelgesi& belge, std::string_view dosya_adi) {
  if (belge.zarf && belge.tur.empty()) return std::string(dosya_adi) + ": zarfın içinde tek bir fatura yok.";
  return std::string(dosya_adi) + ": fatura değil (" + belge.tur + "); faturalar arasında sayılmadı.";
}

}  // namespace motor
