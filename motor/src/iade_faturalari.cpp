/*
 * Turns a folder's invoice reading into the sales and purchases a refund claims on. Both take the
 * same path: a failed reading is passed back, portal statuses set invoices aside, then duplicates
 * are dropped, with warnings gathered in that order. The sales are then split by withholding and
 * code, which also fixes the last sale date.
 */
#include "iade_faturalari.hpp"

#include <utility>

#include "iade_pipeline.hpp"
#include "utils.hpp"

namespace motor::iade_ic {

namespace {

// Sums of all the sales the statuses leave, added exactly from 0.00.
Ondalik matrah_toplami(const std::vector<Fatura>& satislar) {
  Ondalik t = sifir_tl();
  for (const Fatura& f : satislar) t += f.matrah;
  return t;
}

Ondalik kdv_toplami(const std::vector<Fatura>& satislar) {
  Ondalik t = sifir_tl();
  for (const Fatura& f : satislar) t += f.toplam_kdv;
  return t;
}

// One folder's invoices with the portal statuses applied.
Sonuc<DurumAyrimi> durumlari_uygula(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar,
                                    Uyarilar& uyarilar) {
  if (!okuma) return okuma.hata_al();
  uyarilari_ekle(uyarilar, okuma->uyarilar);
  DurumAyrimi ayrim = portal_durumlarini_uygula(std::move(okuma->faturalar), durumlar);
  for (const Fatura& f : ayrim.iptal) uyarilar.push_back(f.uyari);
  return ayrim;
}

}  // namespace

Sonuc<Satislar> satislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar) {
  auto ayrim = durumlari_uygula(std::move(okuma), durumlar, uyarilar);
  if (!ayrim) return ayrim.hata_al();
  Satislar s;
  ayrim->faturalar = mukerrer_faturalari_ayikla(std::move(ayrim->faturalar), uyarilar);
  // Count and sums are taken after the duplicates are gone and before the list is moved away.
  s.adet = ayrim->faturalar.size();
  s.matrah = matrah_toplami(ayrim->faturalar);
  s.kdv = kdv_toplami(ayrim->faturalar);
  s.faturalar = std::move(ayrim->faturalar);
  return s;
}

Sonuc<Alislar> alislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar) {
  auto ayrim = durumlari_uygula(std::move(okuma), durumlar, uyarilar);
  if (!ayrim) return ayrim.hata_al();
  Alislar a;
  a.faturalar = mukerrer_faturalari_ayikla(std::move(ayrim->faturalar), uyarilar);
  a.iptal = std::move(ayrim->iptal);
  return a;
}

SatisAyrimi tevkifatli_satislari_ayir(std::vector<Fatura> satislar, const std::string& secili_kod) {
  SatisAyrimi a;
  a.tevkifatsiz_matrah = sifir_tl();
  a.tevkifatsiz_kdv = sifir_tl();
  // The withheld sales stay in the same vector, moved down over the others.
  std::size_t kalan = 0;
  for (std::size_t i = 0; i < satislar.size(); ++i) {
    Fatura& f = satislar[i];
    // A withheld tax of zero or less counts as none.
    if (!sifirdan_buyuk(f.tevkif_edilen_kdv)) {
      ++a.tevkifatsiz_adet;
      a.tevkifatsiz_matrah += f.matrah;
      a.tevkifatsiz_kdv += f.toplam_kdv;
      continue;
    }
    // A sale without a code is kept under any choice: with 624 chosen, an empty code stays and 627
    // is reported instead.
    if (secili_kod == "TÜMÜ" || f.tevkifat_kodu.empty() || f.tevkifat_kodu == secili_kod) {
      // With sales 0 and 2 kept, sale 2 moves to place 1 and the erase below cuts from 2. The test
      // avoids moving an invoice onto itself.
      if (kalan != i) satislar[kalan] = std::move(f);
      ++kalan;
    } else {
      a.farkli_kodlular.push_back({f.fatura_no, f.tevkifat_kodu, secili_kod});
    }
  }
  satislar.erase(satislar.begin() + static_cast<std::ptrdiff_t>(kalan), satislar.end());
  a.tevkifatli = std::move(satislar);
  // ISO dates order correctly as text, so the greatest string is the latest date.
  for (const Fatura& f : a.tevkifatli)
    if (f.tarih_iso > a.son_satis_tarihi) a.son_satis_tarihi = f.tarih_iso;
  // No four-digit-year ISO date is later, so with no withheld sale this sets no real limit.
  if (a.tevkifatli.empty()) a.son_satis_tarihi = "9999-12-31";
  return a;
}

}  // namespace motor::iade_ic
