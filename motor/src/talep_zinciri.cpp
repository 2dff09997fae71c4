#include "talep_zinciri.hpp"

#include "beyanname_kontrol.hpp"
#include "utils.hpp"

namespace motor {

namespace {

IadeTablosuSatiri bos_satir(int32_t yil, unsigned ay, const ZincirAyi& girdi) {
  IadeTablosuSatiri r;
  for (Ondalik* t : {&r.iade_hesap, &r.talep, &r.mahsup, &r.nakden, &r.liste_toplam, &r.red, &r.hesaplanan,
                     &r.devreden_beyan, &r.devreden_yeni, &r.yurtici_beyan, &r.satis_iade, &r.indirim_beyan,
                     &r.indirim_yeni, &r.odenecek, &r.out_oncesi, &r.out_sonrasi})
    *t = sifir_tl();
  r.donem = donem_metni(yil, ay);
  r.iade_hesap = girdi.iade_hesap;
  r.red = girdi.red;
  return r;
}

// A KDV-1 whose carried-forward line does not read cannot carry the chain,
// but what it leaves over after its VAT still caps the month's claim, as the
// refund run caps it; without its deductions or its VAT nothing caps it.
void kendi_kdv1iyle_sinirla(IadeTablosuSatiri& r, const Beyanname* kdv1) {
  if (!kdv1) return;
  const std::optional<Ondalik> devreden = sonraki_doneme_devreden(*kdv1, r.red);
  if (!devreden) return;
  r.yalniz_kdv1 = true;
  r.hesaplanan = *kdv1->toplam_kdv;
  r.indirim_beyan = *kdv1->indirimler_toplami;
  r.indirim_yeni = r.indirim_beyan - r.red;
  if (r.indirim_yeni < r.hesaplanan) r.odenecek = r.hesaplanan - r.indirim_yeni;
  r.out_oncesi = *devreden;
  r.talep = r.out_oncesi < r.iade_hesap ? r.out_oncesi : r.iade_hesap;
  r.out_sonrasi = r.out_oncesi - r.talep;
  if (r.talep < r.iade_hesap) r.aciklama.push_back(talep_sinirlandi_metni(r.iade_hesap, r.out_oncesi));
}

}  // namespace

bool zincire_uygun(const Beyanname* kdv1) {
  return kdv1 && kdv1->indirimler_toplami && kdv1->toplam_kdv && kdv1->devreden;
}

std::string devreden_farki_metni(const IadeTablosuSatiri& r) {
  return "Önceki dönemden devreden " + tl_metni(r.devreden_beyan) + " TL yerine " + tl_metni(r.devreden_yeni) +
         " TL (önceki düzeltme/iade etkisi).";
}

std::string talep_sinirlandi_metni(const Ondalik& iade, const Ondalik& devreden) {
  return "İade " + tl_metni(iade) + " TL ama indirimle giderilemeyen (devreden) KDV " + tl_metni(devreden) +
         " TL; talep devreden ile sınırlandı.";
}

std::string reddedilen_kdv_metni(const Ondalik& red) {
  return "Reddedilen/iptal faturaların KDV'si (" + tl_metni(red) +
         " TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).";
}

std::vector<IadeTablosuSatiri> talep_zinciri(int32_t yil, std::span<const ZincirAyi> aylar) {
  std::vector<IadeTablosuSatiri> satirlar;
  Ondalik devir = sifir_tl();
  // Whether the month before was computed, and whether any month was: a
  // month with a KDV-1 after a gap (or first of all) starts the chain from
  // what it declares it brought in.
  bool onceki_hesaplandi = false;
  bool basladi = false;
  for (unsigned ay = 1; ay <= aylar.size() && ay <= 12; ++ay) {
    const ZincirAyi& g = aylar[ay - 1];
    IadeTablosuSatiri r = bos_satir(yil, ay, g);
    if (!zincire_uygun(g.kdv1)) {
      if (onceki_hesaplandi)
        r.aciklama.push_back("KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.");
      else
        r.aciklama.push_back(basladi ? "Zincir kesildi." : "KDV-1 bulunamadı/okunamadı.");
      kendi_kdv1iyle_sinirla(r, g.kdv1);
      onceki_hesaplandi = false;
      satirlar.push_back(std::move(r));
      continue;
    }
    const Beyanname& kdv1 = *g.kdv1;
    r.indirim_beyan = *kdv1.indirimler_toplami;
    r.hesaplanan = *kdv1.toplam_kdv;
    r.devreden_beyan = *kdv1.devreden;
    r.devreden_yeni = onceki_hesaplandi ? devir : r.devreden_beyan;
    r.indirim_yeni = ((r.indirim_beyan - r.devreden_beyan) + r.devreden_yeni) - r.red;
    const Ondalik fark = r.indirim_yeni - r.hesaplanan;
    if (fark.negatif_mi()) {
      r.out_oncesi = sifir_tl();
      r.odenecek = r.hesaplanan - r.indirim_yeni;
    } else {
      r.out_oncesi = fark;
      r.odenecek = sifir_tl();
    }
    // The tax office refunds no more than is carried forward.
    r.talep = r.out_oncesi < r.iade_hesap ? r.out_oncesi : r.iade_hesap;
    if (r.talep < r.iade_hesap) r.aciklama.push_back(talep_sinirlandi_metni(r.iade_hesap, r.out_oncesi));
    r.veri = true;
    r.yurtici_beyan = kdv1.yurtici_alim_kdv ? *kdv1.yurtici_alim_kdv : sifir_tl();
    r.satis_iade = kdv1.satis_iade_kdv ? *kdv1.satis_iade_kdv : sifir_tl();
    r.out_sonrasi = r.out_oncesi - r.talep;
    if (!r.red.sifir_mi()) r.aciklama.push_back(reddedilen_kdv_metni(r.red));
    if (r.devreden_yeni != r.devreden_beyan) r.aciklama.push_back(devreden_farki_metni(r));
    if (r.odenecek > sifir_tl())
      r.aciklama.push_back("Bu dönemde ödenecek KDV çıkıyor: " + tl_metni(r.odenecek) + " TL.");
    // January starts the year as it always did; a later start is named, so
    // that nobody takes the missing months for months without a refund.
    if (!onceki_hesaplandi && ay > 1) {
      if (basladi)
        r.aciklama.push_back("Zincir " + std::string(ay_adlari[ay]) + " ayından yeniden başlar; " +
                             std::string(ay_adlari[ay - 1]) + " ayı için KDV-1 yok.");
      else
        r.aciklama.push_back("Zincir " + std::string(ay_adlari[ay]) +
                             " ayından başlar; önceki aylar için KDV-1 yok.");
    }
    devir = r.out_sonrasi;
    onceki_hesaplandi = true;
    basladi = true;
    satirlar.push_back(std::move(r));
  }
  return satirlar;
}

std::optional<unsigned> zincir_baslangici(std::span<const IadeTablosuSatiri> satirlar, unsigned ay) {
  if (ay < 1 || ay > satirlar.size() || !satirlar[ay - 1].veri) return std::nullopt;
  unsigned bas = ay;
  while (bas > 1 && satirlar[bas - 2].veri) --bas;
  return bas;
}

}  // namespace motor
