// The first sign-in on a desktop whose keyring does not exist yet, in the
// program's real window: the desktop's keyring daemon asks for a password of
// the new keyring, and the user takes half a minute to think of one. The
// sign-in completes when the prompt is answered, the session is stored and
// the log says so; a dismissed prompt still signs in, and the page and the
// log say that the session could not be kept. Freed memory is scribbled over
// meanwhile, so an answer that touched what the web view had let go of
// would bring the program down here, not just now and then.
#include <malloc.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "arka_uc_sunucusu.hpp"
#include "gtk_pencere.hpp"
#include "hesap.hpp"
#include "pencere_calismasi.hpp"
#include "platform/sir_deposu.hpp"
#include "test_yardimci.hpp"

namespace orvanta {
namespace {

using Saat = std::chrono::steady_clock;

// The prompter's window (gcr-prompter), or "" while there is none.
std::string istem_penceresi() {
  FILE* f = popen("xdotool search --onlyvisible --class gcr-prompter 2>/dev/null", "r");
  if (!f) return "";
  std::string s = sinama::satir_oku(f);
  pclose(f);
  return s;
}

std::string gunluk_metni(const std::filesystem::path& veri) {
  std::ifstream f(veri / "gunluk" / "orvanta.log");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Each script waits in the page for the state it names and answers it.
const char* const kGirisFormu = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 50)); };
const form = () => document.querySelector('form.giris-form[data-gorunum="giris"]');
await bekle(() => form() && form().elements.eposta);
form().elements.eposta.value = eposta;
form().elements.parola.value = parola;
form().requestSubmit();
return 'gönderildi';
)JS";
const char* const kIcerde = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 50)); };
await bekle(() => document.querySelector('nav.menu a') && document.querySelector('#icerik h1'));
const not = [...document.querySelectorAll('#toast-alani .toast')].map((t) => t.textContent).join(' | ');
return document.querySelector('#icerik h1').textContent + (not ? ' || ' + not : '');
)JS";
const char* const kCikis = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 50)); };
(await import('/js/main.js')).cikis();
await bekle(() => document.querySelector('form.giris-form[data-gorunum="giris"]'));
return 'çıkıldı';
)JS";

enum class Cevap { devam, iptal };

struct Tur {
  const char* ne;
  Cevap cevap;
  std::chrono::seconds bekleme;  // how long the prompt stays open
};

TEST(AnahtarlikPenceresi, YavasCevaplananIstemdeGirisTamamlanir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik({"xdotool", "gnome-keyring-daemon", "/usr/libexec/gcr-prompter"}); !eksik.empty())
    GTEST_SKIP() << eksik;
  // No login keyring: the first write makes the daemon ask for a new one.
  if (std::system("gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gnome-keyring başlatılamadı";
  test::ArkaUcSunucusu sunucu;
  ASSERT_TRUE(sunucu.hazir());
  sunucu.kullanici("ali@ornek.com", "gizli-parola", {{"buro", "Deneme Bürosu"}});
  test::GeciciKlasor klasor;
  mallopt(M_PERTURB, 0xa5);

  // Dismissed first, past the ten seconds after which the web view renews
  // the context of its script replies; then answered after half a minute.
  const Tur turlar[] = {{"iptal", Cevap::iptal, std::chrono::seconds(12)},
                        {"devam", Cevap::devam, std::chrono::seconds(30)}};
  size_t tur = 0;
  enum class Adim { giris, istem, bekle, cevap, icerde, cikis, bitti } adim = Adim::giris;
  bool bekleniyor = false;
  std::string istem;
  Saat::time_point acildi;
  std::vector<std::string> gorulen;

  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme-anahtarlik";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1024, 768, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  c.sinir_saniye = 240;
  c.hazirla = [&](Kabuk& k, Uygulama&) {
    HttpAyarlari h;
    h.yerel_http = true;
    k.durumlar().kaydet(std::make_shared<Hesap>(std::make_shared<HttpIstemci>(h),
                                                ArkaUcAyari{sunucu.adres(), test::kDenemeAnahtari}, &k.sir_deposu()));
  };
  auto betik = [&](GtkWindow* w, const char* govde, GVariant* arg) {
    bekleniyor = true;
    sinama::betik(sinama::gorunumu(w), govde, arg, [&](std::string m) {
      gorulen.push_back(std::move(m));
      bekleniyor = false;
      adim = static_cast<Adim>(static_cast<int>(adim) + 1);
    });
  };
  c.adim = [&] {
    if (bekleniyor) return false;
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || webkit_web_view_is_loading(sinama::gorunumu(w))) return false;
    const Tur& t = turlar[tur];
    switch (adim) {
      case Adim::giris: {
        GVariantDict d;
        g_variant_dict_init(&d, nullptr);
        g_variant_dict_insert(&d, "eposta", "s", "ali@ornek.com");
        g_variant_dict_insert(&d, "parola", "s", "gizli-parola");
        betik(w, kGirisFormu, g_variant_dict_end(&d));
        return false;
      }
      case Adim::istem:
        istem = istem_penceresi();
        if (istem.empty()) return false;
        acildi = Saat::now();
        adim = Adim::bekle;
        return false;
      case Adim::bekle:
        // The user thinking of a password: the one wait this test is about.
        if (Saat::now() - acildi < t.bekleme) return false;
        adim = Adim::cevap;
        return false;
      case Adim::cevap: {
        const std::string odak = "windowfocus --sync " + istem + " ";
        bool ok = t.cevap == Cevap::devam
                      ? sinama::xdotool(odak + "type --delay 20 'anahtarlik-parolasi'") &&
                            sinama::xdotool(odak + "key --clearmodifiers Tab") &&
                            sinama::xdotool(odak + "type --delay 20 'anahtarlik-parolasi'") &&
                            sinama::xdotool(odak + "key --clearmodifiers Return")
                      // Password, confirmation, then the "Cancel" button.
                      : sinama::xdotool(odak + "key --clearmodifiers Tab Tab space");
        if (!ok) {
          gorulen.push_back(std::string(t.ne) + ": istem cevaplanamadı");
          return true;
        }
        adim = Adim::icerde;
        return false;
      }
      case Adim::icerde:
        betik(w, kIcerde, nullptr);
        return false;
      case Adim::cikis:
        if (tur + 1 == std::size(turlar)) return true;
        betik(w, kCikis, nullptr);
        return false;
      case Adim::bitti:
        ++tur;
        adim = Adim::giris;
        return false;
    }
    return false;
  };
  auto s = sinama::calistir(std::move(c));
  mallopt(M_PERTURB, 0);
  EXPECT_EQ(s.kod, 0);
  ASSERT_TRUE(s.bitti) << "tur " << tur << ", adım " << static_cast<int>(adim) << " gelmedi";
  ASSERT_EQ(gorulen.size(), 5u);
  // Dismissed: signed in all the same, told that the session was not kept.
  EXPECT_EQ(gorulen[1], std::string("KDV tevkifat iadesi || ") + kOturumSaklanamadiMetni);
  EXPECT_EQ(gorulen[2], "çıkıldı");
  // Answered after 30 s: signed in, nothing to say.
  EXPECT_EQ(gorulen[4], "KDV tevkifat iadesi");

  const std::string gunluk = gunluk_metni(klasor.yol() / "veri");
  EXPECT_NE(gunluk.find(" UYARI Oturum kaydedilemedi: "), std::string::npos) << gunluk;
  EXPECT_NE(gunluk.find(" BILGI Oturum anahtar deposuna kaydedildi ("), std::string::npos) << gunluk;
  EXPECT_EQ(gunluk.find("gizli-parola"), std::string::npos);
  // What is stored is the session of the second sign-in, in the new keyring.
  auto okunan = libsecret_deposu()->oku();
  ASSERT_TRUE(okunan && *okunan) << (okunan ? "boş" : okunan.hata());
  auto saklanan = saklanani_coz(**okunan);
  ASSERT_TRUE(saklanan);
  EXPECT_FALSE(saklanan->yenileme.empty());
  EXPECT_EQ(saklanan->eposta, "ali@ornek.com");
}

}  // namespace
}  // namespace orvanta
