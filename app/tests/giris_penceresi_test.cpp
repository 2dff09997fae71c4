// The sign-in screen in the program's real window on a virtual display,
// walked with the keyboard as a user does: e-mail, Tab, password, Enter signs
// in (it does not open the password reset), and Tab goes e-mail, password,
// "Giriş yap", then "Parolamı unuttum".
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk_pencere.hpp"
#include "guncelleme.hpp"
#include "komutlar.hpp"
#include "platform/ana_dongu.hpp"
#include "platform/masaustu.hpp"
#include "platform/ortam.hpp"
#include "sanal_ekran.hpp"
#include "test_yardimci.hpp"
#include "uygulama.hpp"

namespace orvanta {
namespace {

// Every script waits in the page for the state its step causes and answers
// it; `onceki` is what the page showed before the step.
const char* const kBekle = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
const odak = () => { const a = document.activeElement; return (a && (a.name || a.textContent.trim())) || ''; };
const form = () => document.querySelector('form.giris-form');
)JS";

const std::string kHazir = std::string(kBekle) + R"JS(
await bekle(() => form() && form().dataset.gorunum === 'giris' && odak() === 'eposta');
return odak();
)JS";
const std::string kOdakDegisti = std::string(kBekle) + R"JS(
await bekle(() => odak() !== onceki);
return odak();
)JS";
const std::string kYazildi = std::string(kBekle) + R"JS(
await bekle(() => document.activeElement && document.activeElement.value === onceki);
return odak();
)JS";
// The boxes already there (the signed-out reason) are marked first, so the
// answer of the submit is a box of its own.
const std::string kIsaretle = std::string(kBekle) + R"JS(
for (const k of document.querySelectorAll('.hata-kutu')) k.dataset.eski = '1';
return odak();
)JS";
const std::string kGonderildi = std::string(kBekle) + R"JS(
await bekle(() => form().dataset.gorunum !== 'giris' ||
  [...form().querySelectorAll('.hata-kutu')].some((k) => !k.dataset.eski));
return form().dataset.gorunum;
)JS";
const std::string kEpostayaDon = std::string(kBekle) + R"JS(
form().elements.eposta.focus();
return odak();
)JS";

struct Adim {
  const char* ne;
  std::function<bool(GtkWindow*)> eylem;  // null: only the script
  const std::string* betik;
  const char* onceki;
  const char* beklenen;
};

struct Durum {
  std::unique_ptr<Uygulama> u;
  std::vector<Adim> adimlar;
  size_t adim = 0;
  bool bekleniyor = false, bitti = false;
  std::vector<std::string> gorulen;
};

TEST(GirisPenceresi, KlavyeIleGirisYapilir) {
  sinama::GeciciEv ev;
  sinama::SanalEkran ekran;
  if (!ekran.hazir()) GTEST_SKIP() << "Xvfb başlatılamadı";
  sinama::OturumVeriYolu yol;
  if (!yol.hazir()) GTEST_SKIP() << "oturum veri yolu başlatılamadı";
  if (!sinama::arac_var("xdotool")) GTEST_SKIP() << "xdotool yok";
  test::GeciciKlasor klasor;

  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme6";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  a.varliklar = gomulu_tablo();
  a.veri_klasoru = ev.yol() + "/veri";
  a.acici = std::make_shared<SahteAcici>();

  Durum d;
  d.adimlar = {
      {"açılış", nullptr, &kHazir, "", "eposta"},
      {"e-posta yazılır", [](GtkWindow* w) { return sinama::yaz(w, "ali@ornek.com"); }, &kYazildi, "ali@ornek.com",
       "eposta"},
      {"Tab e-postadan", [](GtkWindow* w) { return sinama::tus_bas(w, "Tab"); }, &kOdakDegisti, "eposta", "parola"},
      {"parola yazılır", [](GtkWindow* w) { return sinama::yaz(w, "gizli-parola"); }, &kYazildi, "gizli-parola",
       "parola"},
      {"eski iletiler", nullptr, &kIsaretle, "", "parola"},
      {"Enter parolada", [](GtkWindow* w) { return sinama::tus_bas(w, "Return"); }, &kGonderildi, "", "giris"},
      {"e-postaya dönülür", nullptr, &kEpostayaDon, "", "eposta"},
      {"Tab e-postadan", [](GtkWindow* w) { return sinama::tus_bas(w, "Tab"); }, &kOdakDegisti, "eposta", "parola"},
      {"Tab paroladan", [](GtkWindow* w) { return sinama::tus_bas(w, "Tab"); }, &kOdakDegisti, "parola", "Giriş yap"},
      {"Tab düğmeden", [](GtkWindow* w) { return sinama::tus_bas(w, "Tab"); }, &kOdakDegisti, "Giriş yap",
       "Parolamı unuttum"},
  };
  auto kurulum = [&](Kabuk& k) {
    Hizmetler h;
    h.yollar = std::make_shared<platform::SabitYollar>(klasor.yol() / "veri", klasor.yol() / "Belgeler");
    h.acici = &k.acici();
    h.durumlar = &k.durumlar();
    h.olay = k.olay_gonderici();
    h.ana = [](std::function<void()> is) { ana_donguye_gonder(std::move(is)); };
    h.kabuk = &k;
    d.u = std::make_unique<Uygulama>(std::move(h));
    k.durumlar().kaydet(std::make_shared<Yonetici>("0.1.7"));
  };
  // One step at a time: its keys, then the page's answer to them.
  guint adimci = g_timeout_add(100, [](gpointer p) -> gboolean {
    auto& d = *static_cast<Durum*>(p);
    if (d.bekleniyor) return G_SOURCE_CONTINUE;
    if (d.adim == d.adimlar.size()) {
      d.bitti = true;
      g_application_quit(g_application_get_default());
      return G_SOURCE_REMOVE;
    }
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || webkit_web_view_is_loading(sinama::gorunumu(w))) return G_SOURCE_CONTINUE;
    const Adim& a = d.adimlar[d.adim];
    if (a.eylem && !a.eylem(w)) {
      d.gorulen.push_back("olay gönderilemedi");
      d.adim = d.adimlar.size();
      return G_SOURCE_CONTINUE;
    }
    d.bekleniyor = true;
    GVariantDict arg;
    g_variant_dict_init(&arg, nullptr);
    g_variant_dict_insert(&arg, "onceki", "s", a.onceki);
    sinama::betik(sinama::gorunumu(w), a.betik->c_str(), g_variant_dict_end(&arg), [&d](std::string c) {
      d.gorulen.push_back(std::move(c));
      ++d.adim;
      d.bekleniyor = false;
    });
    return G_SOURCE_CONTINUE;
  }, &d);
  // Only a guard against a hang; a loaded machine makes the walk slower.
  static bool sure_doldu = false;
  guint sinir = g_timeout_add_seconds(180, [](gpointer) -> gboolean {
    sure_doldu = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(
      a, [&d](Cagri c, const std::string&) { komut::komut_isleyici(*d.u, std::move(c)); }, kurulum, 1, argv);
  if (!sure_doldu) g_source_remove(sinir);
  if (!d.bitti) g_source_remove(adimci);
  EXPECT_EQ(kod, 0);
  EXPECT_TRUE(d.bitti) << "adım " << d.adim << " (" << (d.adim < d.adimlar.size() ? d.adimlar[d.adim].ne : "") << ") gelmedi";
  for (size_t i = 0; i < d.adimlar.size() && i < d.gorulen.size(); ++i)
    EXPECT_EQ(d.gorulen[i], d.adimlar[i].beklenen) << d.adimlar[i].ne;
  d.u.reset();
}

}  // namespace
}  // namespace orvanta
