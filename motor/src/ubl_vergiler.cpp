/*
 * Sorts the invoice's tax subtotals into VAT, withholding and others, and reads amounts and rates
 * from them. vergi_turu tells the kind by tax code, and yuzde_metni finds the percent for the
 * readers here and in the withholding code. fatura_kdvsini_oku and tek_kdv_orani work on an
 * Invoice root only, while belge_vergileri takes any document element.
 */
#include "ubl_vergiler.hpp"

namespace motor::ubl_ic {

// VAT wins when a subtotal carries both codes, so the walk goes on after a 9015 and stops only at
// a 0015.
VergiTuru vergi_turu(Dugum st) {
  bool tevkifat = false;
  bool kdv = false;
  yol_gez(st, {{kNsCacId, "TaxCategory"}, {kNsCacId, "TaxScheme"}, {kNsCbcId, "TaxTypeCode"}}, [&](Dugum kod) {
    kdv = tum_metin_esit(kod, "0015");
    if (!kdv && !tevkifat) tevkifat = tum_metin_esit(kod, "9015");
    return kdv;
  });
  return kdv ? VergiTuru::kdv : tevkifat ? VergiTuru::tevkifat : VergiTuru::baska;
}

// The tax category's percent comes first; the subtotal's own is used when that is missing or
// empty.
std::string yuzde_metni(Dugum st, std::string_view varsayilan) {
  std::string m = metni(ilk_yol(st, {{kNsCacId, "TaxCategory"}, {kNsCbcId, "Percent"}}), "");
  return m.empty() ? metni(cocuk(st, kNsCbcId, "Percent"), varsayilan) : m;
}

Sonuc<FaturaKdvsi> fatura_kdvsini_oku(const Okuyucu& o, const Kur& kur) {
  FaturaKdvsi k;
  const Dugum b = o.baslik;
  if (!b) return k;
  bool kdv_var = false;
  std::optional<Hata> hata_;
  const bool alt_var = vergi_alt_toplamlari(b, [&](Dugum st, VergiTuru tur) {
    if (tur == VergiTuru::tevkifat) k.tevkifat_var = true;
    if (tur != VergiTuru::kdv) return false;
    kdv_var = true;
    auto t = tl_tutar(kur, cocuk(st, kNsCbcId, "TaxAmount"), "0");
    if (!t) hata_ = t.hata_al();
    else k.kdv += *t;
    return !t;
  });
  if (hata_) return *hata_;
  // The first TaxTotal amount stands in only when no 0015 subtotal was met and the walk itself
  // returned false.
  if (!kdv_var && !alt_var) {
    auto t = tl_tutar(kur, ilk_yol(b, {{kNsCacId, "TaxTotal"}, {kNsCbcId, "TaxAmount"}}), "0");
    if (!t) return t.hata_al();
    k.kdv = *t;
  }
  return k;
}

std::optional<Ondalik> tek_kdv_orani(const Okuyucu& o) {
  std::optional<Ondalik> oran;
  bool birden_cok = false;
  if (o.baslik)
    vergi_alt_toplamlari(o.baslik, [&](Dugum st, VergiTuru tur) {
      if (tur != VergiTuru::kdv) return false;
      auto r = ondalik_oku(yuzde_metni(st, ""));
      // Subtotals without a readable percent are passed over: 18 and a blank still give 18, while
      // 18 and 8 give no rate.
      if (!r) return false;
      if (oran && *oran != *r) birden_cok = true;
      oran = *r;
      return birden_cok;
    });
  return birden_cok ? std::nullopt : oran;
}

// The values stay text as written, with no conversion to TL and no check that they are numbers.
std::vector<FaturaVergisi> belge_vergileri(const Okuyucu& o) {
  std::vector<FaturaVergisi> v;
  yol_gez(o.kok, {{kNsCacId, "TaxTotal"}, {kNsCacId, "TaxSubtotal"}}, [&](Dugum st) {
    FaturaVergisi k;
    k.kod = metni(ilk_yol(st, {{kNsCacId, "TaxCategory"}, {kNsCacId, "TaxScheme"}, {kNsCbcId, "TaxTypeCode"}}), "");
    k.oran = metni(cocuk(st, kNsCbcId, "Percent"), "");
    k.matrah = metni(cocuk(st, kNsCbcId, "TaxableAmount"), "");
    k.tutar = metni(cocuk(st, kNsCbcId, "TaxAmount"), "");
    v.push_back(std::move(k));
    return false;
  });
  return v;
}

}  // namespace motor::ubl_ic
