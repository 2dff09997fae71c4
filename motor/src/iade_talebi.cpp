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

// The capped claim's lines, as the chain's table words them.
void sinirlandi_uyarilari(const Ondalik& tevkifat, const Ondalik& devreden, const Ondalik& red,
                          Uyarilar& uyarilar) {
  uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + talep_sinirlandi_metni(tevkifat, devreden));
  if (!red.sifir_mi()) uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + reddedilen_kdv_metni(red));
}

// `red` is the VAT of set-aside purchases the ledger still deducts: it is
// carried forward on no valid document, so it is taken out first, as the
// refund request table does.
Talep kdv1_ile_sinirla(const IadeDonemi& d, const Ondalik& tevkifat, const Kdv1Donemleri& kdv1ler,
                       const Ondalik& red, Uyarilar& uyarilar) {
  Talep t{tevkifat, std::nullopt};
  if (const Beyanname* kdv1 = ayin_kdv1i(kdv1ler, d.donem.yil_sayi, static_cast<unsigned>(d.donem.ay_sayi)))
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
    sinirlandi_uyarilari(tevkifat, *t.kdv1_devreden, red, uyarilar);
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

// "2025/01 1.000,00 TL, 2025/02 …": the claims of the chain's months before
// `ay`, from where its run starts; empty when none of them claimed.
std::string onceki_talepler_metni(const std::vector<IadeTablosuSatiri>& zincir, unsigned ay) {
  std::string onceki;
  for (std::size_t i = *zincir_baslangici(zincir, ay) - 1; i + 1 < zincir.size(); ++i)
    if (zincir[i].talep > sifir_tl())
      onceki += (onceki.empty() ? "" : ", ") + zincir[i].donem.substr(0, 4) + "/" + zincir[i].donem.substr(5) +
                " " + tl_metni(zincir[i].talep) + " TL";
  return onceki;
}

}  // namespace

Talep zincirle_sinirla(const IadeGirdisi& girdi, const IadeDonemi& d, const Ondalik& tevkifat, const Ondalik& red,
                       FaturaOkumalari& okumalar, const FaturaDurumlari* durumlar, YilOkumasi* yil,
                       Uyarilar& uyarilar) {
  const unsigned ay = static_cast<unsigned>(d.donem.ay_sayi);
  const Kdv1Donemleri& kdv1ler = okumalar.kdv1ler;
  if (!d.donem_filtresi || !zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, ay)))
    return kdv1_ile_sinirla(d, tevkifat, kdv1ler, red, uyarilar);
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
  if (r.talep < tevkifat) sinirlandi_uyarilari(tevkifat, r.out_oncesi, red, uyarilar);
  if (r.devreden_yeni != r.devreden_beyan) {
    // One line, with the months whose claims took the carried-forward VAT.
    std::string satir = devreden_farki_metni(r);
    if (const std::string onceki = onceki_talepler_metni(zincir, ay); !onceki.empty()) {
      satir.pop_back();
      satir += "; önceki dönemlerin talepleri: " + onceki + ".";
    }
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + satir);
  }
  return Talep{r.talep, r.out_oncesi};
}

}  // namespace motor::iade_ic
