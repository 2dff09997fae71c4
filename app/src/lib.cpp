#include "lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "gunluk.hpp"
#include "guncelleme.hpp"
#include "hesap.hpp"
#include "platform/http.hpp"
#include "platform/masaustu.hpp"

namespace orvanta {

namespace {

void komut_yok(Cagri c, const std::string&) { c.yanit.basarisiz("Bilinmeyen komut: " + c.ad); }

}  // namespace

void pencereyi_one_getir(Kabuk& kabuk, const std::string& etiket, std::chrono::milliseconds ilk,
                         std::chrono::milliseconds ikinci) {
  std::this_thread::sleep_for(ilk);
  kabuk.pencere_istegi(etiket, PencereIslemi::kucultmeyi_kaldir);
  kabuk.pencere_istegi(etiket, PencereIslemi::goster);
  kabuk.pencere_istegi(etiket, PencereIslemi::ustte_tut);
  kabuk.pencere_istegi(etiket, PencereIslemi::odaklan);
  std::this_thread::sleep_for(ikinci);
  kabuk.pencere_istegi(etiket, PencereIslemi::ustte_tutmayi_birak);
}

void kurulum(Kabuk& kabuk, const UygulamaBaglami& baglam, const KurulumBaglantilari& b) {
  const std::string surum = baglam.surum;
  kabuk.durumlar().kaydet(std::make_shared<Yonetici>(surum));
  kabuk.durumlar().kaydet(std::make_shared<Hesap>(hesap_http_istemcisi(surum)));
  if (b.panik_kancasi_kur) b.panik_kancasi_kur();
  if (b.gunluk) b.gunluk("BILGI", "Uygulama açıldı, sürüm " + surum);
  if (b.denetim_dongusu_baslat) b.denetim_dongusu_baslat(kabuk);
  if (kabuk.pencere_var("main")) {
    std::thread([&kabuk, ilk = b.one_getir_ilk, ikinci = b.one_getir_ikinci] {
      pencereyi_one_getir(kabuk, "main", ilk, ikinci);
    }).detach();
  }
}

UygulamaBaglami baglami_kur() {
  struct Is {
    UygulamaBaglami baglam;
  } is;
  pthread_attr_t oz;
  pthread_attr_init(&oz);
  pthread_attr_setstacksize(&oz, 8u << 20);
  pthread_t t;
  int r = pthread_create(
      &t, &oz,
      [](void* p) -> void* {
        static_cast<Is*>(p)->baglam = uygulama_baglami();
        return nullptr;
      },
      &is);
  pthread_attr_destroy(&oz);
  if (r != 0) {
    std::fprintf(stderr, "8 MiB yığınlı iş parçacığı başlatılamadı: %s\n", std::strerror(r));
    std::abort();
  }
  pthread_join(t, nullptr);
  return is.baglam;
}

int calistir(int argc, char** argv) {
  static const UygulamaBaglami baglam = baglami_kur();
  MasaustuAyarlari a;
  a.kimlik = baglam.kimlik;
  a.ana_pencere = baglam.ana_pencere;
  a.varliklar = baglam.varliklar;
  std::shared_ptr<const platform::Yollar> yollar = platform::xdg_yollari(platform::sistem_ortami());
  if (auto v = yollar->uygulama_veri_klasoru()) a.veri_klasoru = v->string();
  KurulumBaglantilari b;
  b.gunluk = [yollar](const std::string& d, const std::string& m) { gunluge_yaz(*yollar, d, m); };
  b.panik_kancasi_kur = [yollar] { panik_kancasi_kur(yollar); };
  return masaustu_calistir(a, komut_yok, [b](Kabuk& k) { kurulum(k, baglam, b); }, argc, argv);
}

}  // namespace orvanta
