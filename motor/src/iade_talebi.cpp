#include "iade_talebi.hpp"

#include <exception>
#include <string>
#include <vector>

#include "edefter.hpp"
#include "iade_faturalari.hpp"
#include "talep_zinciri.hpp"
#include "utils.hpp"

namespace motor::iade_ic {

namespace {

// `red` is the VAT of set-aside purchases the ledger still deducts: it is
// carried forward on no valid document, so it is taken out first, as the
// refund request table does.
Talep kdv1_ile_sinirla(const IadeDonemi& d, const Ondalik& tevkifat, const BeyannameOkumasi& kdv1ler,
                       const Ondalik& red, Uyarilar& uyarilar) {
  Talep t{tevkifat, std::nullopt};
  if (auto kdv1 = donemin_kdv1_beyannamesi(kdv1ler, d.donem.yil_sayi, d.donem.ay_sayi))
    t.kdv1_devreden = sonraki_doneme_devreden(*kdv1, red);
  if (!t.kdv1_devreden) {
    // Without a refund there is nothing the declaration could cap.
    if (sifirdan_buyuk(tevkifat))
      uyarilar.push_back("[KDV-1 YOK] " + d.donem.yil + "/" + d.donem.ay +
                         ": dönemin KDV-1 beyannamesi bulunamadı; talep, beyannamede sonraki döneme devreden "
                         "KDV'yi aşamaz.");
    return t;
  }
  if (*t.kdv1_devreden < tevkifat) {
    t.iade = *t.kdv1_devreden;
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "İade " + tl_metni(tevkifat) +
                       " TL ama indirimle giderilemeyen (devreden) KDV " + tl_metni(*t.kdv1_devreden) +
                       " TL; talep devreden ile sınırlandı.");
    if (!red.sifir_mi())
      uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "Reddedilen/iptal faturaların KDV'si (" +
                         tl_metni(red) + " TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).");
  }
  return t;
}

// What an earlier month of the chain claimed is found as its own run finds
// it: its withheld sales of the chosen code after the portal statuses, and
// the VAT of set-aside purchases its ledger still books. The journal is read
// only for a month that has such purchases, and a month whose figures do not
// read counts as claiming nothing, as in the request table.
ZincirAyi onceki_ayin_tutarlari(const IadeGirdisi& girdi, const IadeDonemi& d, OncekiAy& o,
                                const FaturaDurumlari* durumlar, YilOkumasi* yil) {
  ZincirAyi z;
  z.iade_hesap = sifir_tl();
  z.red = sifir_tl();
  Uyarilar yok;
  if (auto satislar = satislari_al(std::move(o.satis), durumlar, yok)) {
    for (const Fatura& f : tevkifatli_satislari_ayir(std::move(satislar->faturalar), d.secili_kod).tevkifatli)
      z.iade_hesap += f.tevkif_edilen_kdv;
  }
  if (!o.alis) return z;
  auto alislar = alislari_al(std::move(*o.alis), durumlar, yok);
  if (!alislar || alislar->iptal.empty()) return z;
  // The intake's journal is read in place; one read here is kept for the call.
  std::optional<Sonuc<Defter191Okumasi>> okunan;
  const Defter191Okumasi* defter = nullptr;
  try {
    if (yil) {
      const DefterAyi& ay = yil->defterler[o.ay - 1];
      if (!ay.istisna && ay.okuma && *ay.okuma) defter = &**ay.okuma;
    } else {
      const FaturaDonemi f = ay_filtresi(d, o.ay);
      okunan.emplace(defter_191_oku(girdi.edefter_dir.string(), f.yil, f.ay, d.firma_vkn));
      if (*okunan) defter = &**okunan;
    }
  } catch (const std::exception&) {
    defter = nullptr;
  }
  if (!defter) return z;
  for (const DefterdekiIptalAlis& a : defterdeki_iptal_alislar(alislar->iptal, *defter)) z.red += a.tutar;
  return z;
}

}  // namespace

// by its declaration alone, as far as there is one.
Talep zincirle_sinirla(const IadeGirdisi& girdi, const IadeDonemi& d, const Ondalik& tevkifat, const Ondalik& red,
                       FaturaOkumalari& okumalar, const BeyannameOkumasi& kdv1_okumasi,
                       const FaturaDurumlari* durumlar, YilOkumasi* yil, Uyarilar& uyarilar) {
  const unsigned ay = static_cast<unsigned>(d.donem.ay_sayi);
  const auto kdv1ler = kdv1_donemleri(kdv1_okumasi);
  if (!d.donem_filtresi || !zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, ay)))
    return kdv1_ile_sinirla(d, tevkifat, kdv1_okumasi, red, uyarilar);
  std::vector<ZincirAyi> aylar(ay);
  for (unsigned k = 1; k <= ay; ++k) {
    aylar[k - 1].kdv1 = ayin_kdv1i(kdv1ler, d.donem.yil_sayi, k);
    aylar[k - 1].iade_hesap = sifir_tl();
    aylar[k - 1].red = sifir_tl();
  }
  for (OncekiAy& o : okumalar.onceki) {
    const Beyanname* kdv1 = aylar[o.ay - 1].kdv1;
    aylar[o.ay - 1] = onceki_ayin_tutarlari(girdi, d, o, durumlar, yil);
    aylar[o.ay - 1].kdv1 = kdv1;
  }
  aylar[ay - 1].iade_hesap = tevkifat;
  aylar[ay - 1].red = red;
  const std::vector<IadeTablosuSatiri> zincir = talep_zinciri(d.donem.yil_sayi, aylar);
  const IadeTablosuSatiri& r = zincir.back();
  Talep t{r.talep, r.out_oncesi};
  if (r.talep < tevkifat) {
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "İade " + tl_metni(tevkifat) +
                       " TL ama indirimle giderilemeyen (devreden) KDV " + tl_metni(r.out_oncesi) +
                       " TL; talep devreden ile sınırlandı.");
    if (!red.sifir_mi())
      uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "Reddedilen/iptal faturaların KDV'si (" +
                         tl_metni(red) + " TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).");
  }
  if (r.devreden_yeni != r.devreden_beyan) {
    // One line, with the months whose claims took the carried-forward VAT.
    std::string satir = devreden_farki_metni(r);
    std::string onceki;
    for (std::size_t i = *zincir_baslangici(zincir, ay) - 1; i + 1 < zincir.size(); ++i)
      if (zincir[i].talep > sifir_tl())
        onceki += (onceki.empty() ? "" : ", ") + zincir[i].donem.substr(0, 4) + "/" + zincir[i].donem.substr(5) +
                  " " + tl_metni(zincir[i].talep) + " TL";
    if (!onceki.empty()) {
      satir.pop_back();
      satir += "; önceki dönemlerin talepleri: " + onceki + ".";
    }
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + satir);
  }
  return t;
}

}  // namespace motor::iade_ic
