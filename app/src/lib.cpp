#include "lib.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>
#include <atomic>

#include "gunluk.hpp"
#include "guncelleme.hpp"
#include "hesap.hpp"
#include "komutlar.hpp"
#include "platform/ana_dongu.hpp"
#include "platform/gecici_klasor.hpp"
#include "uygulama.hpp"
#include "platform/http.hpp"
#include "platform/json_dosya.hpp"
#include "platform/kopya_kilidi.hpp"
#include "platform/masaustu.hpp"
#include "veri.hpp"
#ifdef ORVANTA_TEST_DERLEMESI
#include "deneme_komutlari.hpp"
#include "platform/yerel_sunucu.hpp"
#endif

namespace orvanta {

namespace {

// Every call of a page goes here, once the setup step has given the shell.
void dagit(Uygulama& u, Cagri c, const std::string& pencere) {
  if (!komut::pencere_komutu_cagirabilir(pencere, c.ad)) {
    c.yanit.basarisiz("Bu pencere bu işlemi yapamaz.");
    return;
  }
#ifdef ORVANTA_TEST_DERLEMESI
  if (deneme::sunucu_cagrisini_kaydet(c)) return;
#endif
  komut::komut_isleyici(u, std::move(c));
}

struct Baglanti {
  std::shared_ptr<const platform::Yollar> yollar;
  KurulumBaglantilari kurulum;
  struct Ortak {
    std::unique_ptr<Uygulama> uygulama;
    std::atomic<bool> kuruldu{false};
  };
  std::shared_ptr<Ortak> ortak = std::make_shared<Ortak>();

  KomutIsleyici isleyici() const {
    return [o = ortak](Cagri c, const std::string& pencere) {
      dagit(*o->uygulama, std::move(c), pencere);
    };
  }
  std::function<void(Kabuk&)> kur(const UygulamaBaglami& baglam) const {
    return [this, &baglam](Kabuk& k) {
      Hizmetler h;
      h.yollar = yollar;
      h.acici = &k.acici();
      h.durumlar = &k.durumlar();
      h.olay = k.olay_gonderici();
      h.ana = [](std::function<void()> is) { ana_donguye_gonder(std::move(is)); };
      h.kabuk = &k;
      ortak->uygulama = std::make_unique<Uygulama>(std::move(h));
      orvanta::kurulum(k, baglam, this->kurulum);
      ortak->kuruldu.store(true);
#ifdef ORVANTA_TEST_DERLEMESI
      acilis_komutu(*ortak);
#endif
    };
  }
  // Work under the busy guard (a refund run, a kit, an invoice window's job).
  bool is_suruyor() const {
    auto y = ortak->uygulama ? ortak->uygulama->durum<Yonetici>() : nullptr;
    return y && y->is_sayaci.load() > 0;
  }

#ifdef ORVANTA_TEST_DERLEMESI
  // ORVANTA_DENEME_ACILIS_KOMUTU='{"ad": …, "arg": {…}}': one command run as
  // the page would call it, for window tests that cannot click. Its answer
  // goes to the log.
  static void acilis_komutu(Ortak& o) {
    const char* m = std::getenv("ORVANTA_DENEME_ACILIS_KOMUTU");
    if (!m || !*m) return;
    auto j = motor::json_ayristir(m).value_or(nullptr);
    if (!j.is_object() || !j.contains("ad") || !j["ad"].is_string()) return;
    Cagri c;
    c.ad = j["ad"].get<std::string>();
    if (j.contains("arg") && j["arg"].is_object()) c.arg = j["arg"];
    auto y = o.uygulama->yollar_paylasimi();
    c.yanit = YanitKanali([y, ad = c.ad](Yanit r) {
      gunluge_yaz(*y, "BILGI", "Deneme komutu " + ad + (r.basarili ? " bitti" : " başarısız: " + r.json));
    });
    dagit(*o.uygulama, std::move(c), "main");
  }
#endif
};

// The data folder private before the web view creates anything in it, and
// the lock file that keeps a second process off it when there is no session
// bus to hand over through.
bool ilk_kopya_mi(const platform::Yollar& yollar, const std::vector<std::string>& argumanlar) {
  auto v = yollar.uygulama_veri_klasoru();
  if (!v) return true;
  if (platform::ozel_veri_klasoru(*v) != 0) return true;
  if (platform::kopya_kilidi_al(*v) != platform::KopyaKilidi::baskasinda) return true;
  std::string m = "Program zaten çalışıyor.";
  if (!argumanlar.empty()) {
    m += " Açılmayan dosya:";
    for (const auto& a : argumanlar) m += " " + a;
  }
  gunluge_yaz(yollar, "BILGI", m);
  return false;
}

Baglanti baglanti_kur() {
  Baglanti b;
  b.yollar = platform::xdg_yollari(platform::sistem_ortami());
  b.kurulum.gunluk = [y = b.yollar](const std::string& d, const std::string& m) { gunluge_yaz(*y, d, m); };
  b.kurulum.panik_kancasi_kur = [y = b.yollar] { panik_kancasi_kur(y); };
  b.kurulum.denetim_dongusu_baslat = [o = b.ortak](Kabuk& k) {
    if (o->uygulama) guncellemeyi_baslat(*o->uygulama, k);
  };
#ifdef ORVANTA_TEST_DERLEMESI
  // The window test minimises the window itself; the start-up bring-to-front
  // (checked on its own) would undo that at a moment no test chooses.
  if (std::getenv("ORVANTA_DENEME_ONE_GETIRMESIZ")) b.kurulum.one_getir = false;
#endif
  return b;
}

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
  kabuk.durumlar().kaydet(std::make_shared<Hesap>(hesap_http_istemcisi(surum), baglam.arka_uc, &kabuk.sir_deposu()));
  if (b.panik_kancasi_kur) b.panik_kancasi_kur();
  if (b.gunluk) b.gunluk("BILGI", "Uygulama açıldı, sürüm " + surum);
  // What a killed run left in the program's temporary folder.
  motor::olu_surec_klasorlerini_sil();
  if (b.denetim_dongusu_baslat) b.denetim_dongusu_baslat(kabuk);
  if (b.one_getir && kabuk.pencere_var("main")) {
    std::thread([&kabuk, ilk = b.one_getir_ilk, ikinci = b.one_getir_ikinci] {
      sinyal_yigini_kur();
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
        sinyal_yigini_kur();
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
  static const Baglanti b = baglanti_kur();
  MasaustuAyarlari a;
  a.kimlik = baglam.kimlik;
  a.ana_pencere = baglam.ana_pencere;
  a.varliklar = baglam.varliklar;
  if (auto v = b.yollar->uygulama_veri_klasoru()) a.veri_klasoru = v->string();
  a.gunluk = b.kurulum.gunluk;
  a.is_suruyor = [] { return b.is_suruyor(); };
  a.ilk_kopya = [](const std::vector<std::string>& argumanlar) { return ilk_kopya_mi(*b.yollar, argumanlar); };
  int kod = masaustu_calistir(a, b.isleyici(), b.kur(baglam), argc, argv);
  if (!b.ortak->kuruldu.load()) return kod;
  gunluge_yaz(*b.yollar, "BILGI", "Uygulama kapandı");
  // Not exit(): the update check may still wait on the network in the pool,
  // which static destructors would join; nothing is left to write.
  std::fflush(nullptr);
  std::_Exit(kod);
}

#ifdef ORVANTA_TEST_DERLEMESI
int yerel_sunucu_ana(int argc, char** argv) {
  YerelSunucuAyarlari a;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--anahtar" && i + 1 < argc) {
      a.anahtar = argv[++i];
    } else {
      char* son = nullptr;
      long p = std::strtol(argv[i], &son, 10);
      if (!son || *son || p < 0 || p > 65535) {
        std::fprintf(stderr, "kullanım: orvanta --yerel-sunucu PORT [--anahtar ANAHTAR]\n");
        return 2;
      }
      a.port = static_cast<int>(p);
    }
  }
  static const UygulamaBaglami baglam = baglami_kur();
  static Baglanti b = baglanti_kur();
  b.kurulum.one_getir_ilk = b.kurulum.one_getir_ikinci = std::chrono::milliseconds(0);
  // Browser tests that drive the update status with their own events ask for
  // no periodic check: its events (20 to 60 s after the start) would replace
  // theirs at a moment no test chooses.
  if (std::getenv("ORVANTA_DENEME_DENETIMSIZ")) b.kurulum.denetim_dongusu_baslat = nullptr;
  return yerel_sunucu_calistir(a, b.isleyici(), b.kur(baglam));
}
#endif

}  // namespace orvanta
