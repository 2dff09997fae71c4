// The sign-in screen in the program's real window on a virtual display,
// walked with the keyboard as a user does: e-mail, Tab, password, Enter signs
// in (it does not open the password reset), and Tab goes e-mail, password,
// "Giriş yap", then "Parolamı unuttum".
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "test_yardimci.hpp"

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

TEST(GirisPenceresi, KlavyeIleGirisYapilir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik({"xdotool"}); !eksik.empty()) GTEST_SKIP() << eksik;
  test::GeciciKlasor klasor;

  const std::vector<Adim> adimlar = {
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
  size_t adim = 0;
  bool bekleniyor = false;
  std::vector<std::string> gorulen;
  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme6";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  // One step at a time: its keys, then the page's answer to them.
  c.adim = [&] {
    if (bekleniyor) return false;
    if (adim == adimlar.size()) return true;
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || webkit_web_view_is_loading(sinama::gorunumu(w))) return false;
    const Adim& a = adimlar[adim];
    if (a.eylem && !a.eylem(w)) {
      gorulen.push_back("olay gönderilemedi");
      return true;
    }
    bekleniyor = true;
    GVariantDict arg;
    g_variant_dict_init(&arg, nullptr);
    g_variant_dict_insert(&arg, "onceki", "s", a.onceki);
    sinama::betik(sinama::gorunumu(w), a.betik->c_str(), g_variant_dict_end(&arg), [&](std::string cevap) {
      gorulen.push_back(std::move(cevap));
      ++adim;
      bekleniyor = false;
    });
    return false;
  };
  auto s = sinama::calistir(std::move(c));
  EXPECT_EQ(s.kod, 0);
  EXPECT_TRUE(s.bitti && adim == adimlar.size())
      << "adım " << adim << " (" << (adim < adimlar.size() ? adimlar[adim].ne : "") << ") gelmedi";
  for (size_t i = 0; i < adimlar.size() && i < gorulen.size(); ++i)
    EXPECT_EQ(gorulen[i], adimlar[i].beklenen) << adimlar[i].ne;
}

}  // namespace
}  // namespace orvanta
