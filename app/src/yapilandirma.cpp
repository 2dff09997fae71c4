#include "yapilandirma.hpp"

#ifndef ORVANTA_GUNCELLEME_SUNUCUSU
#define ORVANTA_GUNCELLEME_SUNUCUSU "guncelleme.orvanta.com.tr"
#endif
#ifndef ORVANTA_GUNCELLEME_ANAHTARI
#define ORVANTA_GUNCELLEME_ANAHTARI ""
#endif

namespace orvanta {

UygulamaBaglami uygulama_baglami() {
  UygulamaBaglami b;
  b.urun_adi = kUrunAdi;
  b.surum = kSurum;
  b.kimlik = kKimlik;
  b.ana_pencere = PencereIstegi{"main", kUrunAdi, "index.html", 1180, 760, 900, 600};
  b.guncelleme.uc_nokta = std::string("https://") + ORVANTA_GUNCELLEME_SUNUCUSU + "/latest.json";
  b.guncelleme.acik_anahtar = ORVANTA_GUNCELLEME_ANAHTARI;
  b.varliklar = gomulu_tablo();
  b.aciklama = "Orvanta masaustu uygulamasi";
  return b;
}

}  // namespace orvanta
