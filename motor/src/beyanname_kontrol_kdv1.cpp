// The frame of the KDV-1 checks of one period: its shared values, the order
// of the check groups, and its own first three steps (presence of the
// declaration, the note on the file taken, the filing time). The groups of
// sales and of purchases live in source files of their own.
#include <utility>

#include "beyanname_kontrol_adimlari.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kSureDayanagi = "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)";

// Step 1. Without a KDV-1 no other group can run; data of the period makes
// the absence a finding and a missing-file line.
bool kdv1_var_mi(Kdv1Baglami& b) {
  if (b.donem_sonucu.kdv1) return true;
  const bool veri = !b.satislar.empty() || !b.alislar.empty() || (b.defter && !b.defter->dosyalar.empty());
  if (!veri) return false;
  const std::string donem_adi = std::string(b.ay_adi) + " " + std::to_string(b.yil);
  Bulgu f = b.bulgu("UYARI", "KDV-1 beyannamesi bulunamadı");
  f.aciklama = donem_adi + " dönemi için fatura/defter verisi var ama KDV-1 dosyası yok. '" +
               std::string(b.kdv1_klasoru) + "' klasörüne ekleyin.";
  f.dayanak = kSureDayanagi;
  b.ekle(std::move(f));
  b.sonuc.eksik_dosyalar.push_back("KDV-1 (" + donem_adi + "): dönemde fatura/defter verisi var ama KDV-1 dosyası yok");
  return false;
}

// Step 2.
void dosya_notu(Kdv1Baglami& b) {
  Bulgu f = b.bulgu("BILGI", "KDV-1 dosyası okundu (dikkate alınan en son beyanname)");
  f.aciklama = b.kdv1.dosya_yolu + " | onay " + (b.onay ? zaman_yaz("%d.%m.%Y %H:%M", *b.onay) : std::string());
  if (!b.kdv1.duzeltme_nedeni.empty()) f.aciklama += " | DÜZELTME: " + b.kdv1.duzeltme_nedeni;
  const std::vector<Beyanname>& digerleri = b.donem_sonucu.kdv1_tumu;
  if (!digerleri.empty()) {
    f.aciklama += " | dikkate alınmayan " + std::to_string(digerleri.size()) + " beyanname: ";
    for (std::size_t i = 0; i < digerleri.size(); ++i)
      f.aciklama += (i ? ", " : "") + std::string(ilk_karakterler(digerleri[i].dosya_yolu, 30));
  }
  b.ekle(std::move(f));
}

// Step 3. A correction is filed after the period by nature, so only an
// original declaration is judged by its approval date.
void verilis_zamani(Kdv1Baglami& b) {
  if (!b.onay || !b.kdv1.duzeltme_nedeni.empty()) return;
  const Tarih onay_gunu = b.onay->tarih;
  const std::string ayrinti =
      "Vade " + tarih_yaz("%d.%m.%Y", b.vade) + ", onay " + tarih_yaz("%d.%m.%Y", onay_gunu) + ".";
  if (onay_gunu > b.vade) {
    Bulgu f = b.bulgu("UYARI", "KDV-1 süresinden " + std::to_string(gun_farki(b.vade, onay_gunu)) +
                                   " gün sonra verilmiş");
    f.aciklama = ayrinti;
    f.dayanak = std::string(kSureDayanagi) + "; 213 s. VUK m.355 (özel usulsüzlük cezası)";
    b.ekle(std::move(f));
  } else {
    Bulgu f = b.bulgu("UYGUN", "KDV-1 süresinde verilmiş");
    f.aciklama = ayrinti;
    f.dayanak = kSureDayanagi;
    b.ekle(std::move(f));
  }
}

}  // namespace

Bulgu Kdv1Baglami::bulgu(std::string_view seviye, std::string baslik) const {
  return bulgu_olustur(donem_sonucu.donem, "KDV1", seviye, std::move(baslik));
}

void Kdv1Baglami::ekle(Bulgu bulgu) { donem_sonucu.bulgular.push_back(std::move(bulgu)); }

void kdv1_kontrolleri(const Kdv1Girdisi& girdi) {
  Kdv1Baglami b{girdi};
  const DonemSonucu& donem_sonucu = girdi.donem_sonucu;
  const DonemParcalari p = donem_ayristir(donem_sonucu.donem);
  b.yil = p.yil;
  b.ay = p.ay;
  b.ay_adi = p.ay >= 1 && p.ay <= 12 ? ay_adlari[p.ay] : std::string_view();
  b.vade = kdv1_vadesi(donem_sonucu.donem);
  b.beyan_kdv = sifir_tl();
  b.xml_alis_kdv = b.beyan_kdv;

  if (!kdv1_var_mi(b)) return;
  b.kdv1 = beyanname_kopyala(*donem_sonucu.kdv1);
  b.onay = onay_zamani_oku(b.kdv1.onay_zamani);
  dosya_notu(b);
  verilis_zamani(b);

  for (const Fatura& f : girdi.satislar)
    (f.tevkif_edilen_kdv > Ondalik() ? b.tevkifatli_satislar : b.tevkifatsiz_satislar).push_back(&f);
  kdv1_kismi_tevkifat_toplami(b);
  kdv1_tevkifat_bildirimi(b);
  kdv1_tevkifatsiz_satislar(b);
  kdv1_hesaplanan_kdv(b);
  kdv1_iadeler(b);
  kdv1_yurtici_alim_defter(b);
  kdv1_alis_mutabakati(b);
  kdv1_reddedilen_indirimler(b);
  kdv1_indirimler_devreden(b);
  kdv1_sonuc_blogu(b);
}

}  // namespace motor
