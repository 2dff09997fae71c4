#include "yapilandirma.hpp"

#ifndef ORVANTA_GUNCELLEME_SUNUCUSU
#define ORVANTA_GUNCELLEME_SUNUCUSU "guncelleme.orvanta.com.tr"
#endif
#ifndef ORVANTA_GUNCELLEME_ANAHTARI
#define ORVANTA_GUNCELLEME_ANAHTARI ""
#endif

// The office backend. The key is publishable, but it is still a setting of
// the build, given with -D at release time.
#ifndef ORVANTA_ARKA_UC_ADRESI
#define ORVANTA_ARKA_UC_ADRESI "https://api.orvanta.com.tr"
#endif
#ifndef ORVANTA_ARKA_UC_ANAHTARI
#define ORVANTA_ARKA_UC_ANAHTARI ""
#endif

#include <cstdlib>

namespace orvanta {

UygulamaBaglami uygulama_baglami() {
  UygulamaBaglami b;
  b.urun_adi = kUrunAdi;
  b.surum = kSurum;
  b.kimlik = kKimlik;
  b.ana_pencere = PencereIstegi{"main", kUrunAdi, "index.html", 1180, 760, 900, 600};
  b.guncelleme.uc_nokta = std::string("https://") + ORVANTA_GUNCELLEME_SUNUCUSU + "/latest.json";
  b.guncelleme.acik_anahtar = ORVANTA_GUNCELLEME_ANAHTARI;
  b.arka_uc.taban_adres = ORVANTA_ARKA_UC_ADRESI;
  b.arka_uc.anahtar = ORVANTA_ARKA_UC_ANAHTARI;
#ifdef ORVANTA_TEST_DERLEMESI
  // Test builds may be pointed at the loopback stand-in.
  if (const char* a = std::getenv("ORVANTA_ARKA_UC_ADRESI")) b.arka_uc.taban_adres = a;
  if (const char* a = std::getenv("ORVANTA_ARKA_UC_ANAHTARI")) b.arka_uc.anahtar = a;
#endif
  b.varliklar = gomulu_tablo();
  b.aciklama = "Orvanta masaustu uygulamasi";
  return b;
}

}  // namespace orvanta
