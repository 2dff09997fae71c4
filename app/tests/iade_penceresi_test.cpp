// The refund screen in the program's real window at 1024×768 on a virtual
// display, beside the shell's side panel: after a run of the test company's
// March 2025, the deductible-VAT list shows its key column "M (indirilecek)"
// inside the window, its header seen where it stands, and the shade that
// tells more columns lie beneath it shows in a grab in both themes: darker
// than the rows in the light theme, lighter in the dark one.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "test_yardimci.hpp"

namespace orvanta {
namespace {

// The screen in the shell's layout (side panel, content area), the run, the
// list's tab; then the key column's header and the strips either side of the
// shade's edge, with the texts made transparent so that only backgrounds and
// the shade are compared.
const char* const kBetik = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
await bekle(() => window.__ORVANTA__ && document.readyState === 'complete');
const { S } = await import('/js/durum.js');
const { Api } = await import('/js/api.js');
const { ciz } = await import('/js/ekran_iade.js');
document.getElementById('kok').style.display = 'none';
const uygulama = document.body.appendChild(document.createElement('div'));
uygulama.className = 'uygulama';
uygulama.append(Object.assign(document.createElement('aside'), { className: 'yan' }));
const alan = uygulama.appendChild(document.createElement('div'));
alan.className = 'ana-alan';
const kap = alan.appendChild(document.createElement('main'));
kap.className = 'icerik';
S.firma = (await Api.firmalar()).find((f) => f.id === firmaId);
Object.assign(S, { firmalar: [S.firma], yil: 2025, ay: 3 });
await ciz(kap, { S, git: () => {}, donemSecici: () => {} });
[...kap.querySelectorAll('button')].find((b) => b.textContent === 'Listeleri hazırla').click();
await bekle(() => kap.querySelector('.band') || kap.querySelector('.sonuc-alani .hata-kutu'));
const hata = kap.querySelector('.sonuc-alani .hata-kutu')?.textContent ?? '';
if (!hata) {
  [...kap.querySelectorAll('button.sekme')].find((b) => b.textContent.startsWith('İndirilecek KDV listesi')).click();
  await bekle(() => kap.querySelector('.sekme-alani tbody tr'));
}
const th = [...kap.querySelectorAll('.sekme-alani th')].find((t) => t.textContent === 'M (indirilecek)');
const kutu = (e) => { const r = e.getBoundingClientRect(); return [Math.floor(r.left), Math.floor(r.top), Math.ceil(r.width), Math.ceil(r.height)]; };
let baslik = null, gorulen = '', serit = null, cerceve = '';
if (th) {
  th.scrollIntoView({ block: 'center' });
  await new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
  baslik = kutu(th);
  const r = th.getBoundingClientRect();
  gorulen = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.textContent ?? '';
  const satir = kap.querySelector('.sekme-alani tbody tr').getBoundingClientRect();
  // Just inside the shade, and far enough left of it to be the row's own colour.
  serit = { golge: [Math.floor(r.left) - 7, Math.floor(satir.top) + 2, 4, Math.floor(satir.height) - 4],
            satir: [Math.floor(r.left) - 70, Math.floor(satir.top) + 2, 4, Math.floor(satir.height) - 4] };
  cerceve = th.closest('.tablo-cerceve').className;
}
return JSON.stringify({ hata, pencere: [innerWidth, innerHeight], baslik, gorulen, serit, cerceve,
  ilkM: kap.querySelector('.sekme-alani tbody tr td:last-child')?.textContent ?? '' });
)JS";

// The texts out of the way, in the theme asked for; answers when painted.
const char* const kTema = R"JS(
let stil = document.getElementById('deneme-metinsiz');
if (!stil) {
  stil = document.head.appendChild(document.createElement('style'));
  stil.id = 'deneme-metinsiz';
  stil.textContent = '.sekme-alani td, .sekme-alani th { color: transparent !important; }';
}
document.documentElement.setAttribute('data-tema', tema);
await new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
return tema;
)JS";

struct Renk {
  double r = 0, g = 0, b = 0;
  double parlaklik() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// The mean colour of an area of the window.
Renk ortalama(GtkWindow* w, const nlohmann::json& k) {
  Renk t;
  int n = 0;
  sinama::nokta_say(w, k[0], k[1], k[2], k[3], [&](int r, int g, int b) {
    t.r += r;
    t.g += g;
    t.b += b;
    ++n;
    return true;
  });
  if (n > 0) t = {t.r / n, t.g / n, t.b / n};
  return t;
}

TEST(IadePenceresi, AnahtarSutunVeKenarGolgesi1024) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;

  test::GeciciKlasor klasor;
  const nlohmann::json firma = sinama::deneme_firmasi("iade_firma", klasor.yol());

  std::string firma_id;
  sinama::FirmaBetigi betik(kBetik);
  nlohmann::json sonuc;
  int metin_noktasi = -1;
  // The shade against the row, per theme: {light, dark} brightness differences.
  double fark[2] = {0, 0};
  int asama = 0;
  bool tema_istendi = false, tema_hazir = false;
  std::chrono::steady_clock::time_point sinir{};
  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme-iade";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1024, 768, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  c.sinir_saniye = 300;
  c.hazirla = [&](Kabuk&, Uygulama& u) {
    sinama::komut(u, "firma_kaydet", {{"firma", firma}}, [&](Yanit y) {
      if (y.basarili) firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
  };
  // Each step waits for what the previous one caused; the window may show
  // its paint a little after the page is laid out, so a grab is looked at
  // again on later ticks until it shows what is asked or a bound passes.
  c.adim = [&] {
    GtkWindow* w = betik.adim(firma_id);
    if (!w) return false;
    if (asama == 0) {
      sonuc = nlohmann::json::parse(betik.sonuc, nullptr, false);
      if (!sonuc.is_object() || !sonuc["baslik"].is_array()) return true;
      // The header's own text, dark on its light ground in the light theme.
      metin_noktasi = sinama::nokta_say(w, sonuc["baslik"][0], sonuc["baslik"][1], sonuc["baslik"][2],
                                        sonuc["baslik"][3], [](int r, int g, int b) { return r + g + b < 300; });
      const auto simdi = std::chrono::steady_clock::now();
      if (sinir == std::chrono::steady_clock::time_point{}) sinir = simdi + std::chrono::seconds(90);
      if (metin_noktasi < 10 && simdi < sinir) return false;
      asama = 1;
      sinir = {};
    }
    const int tema = asama - 1;  // 0 light, 1 dark
    if (!tema_istendi) {
      tema_istendi = true;
      tema_hazir = false;
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&b, "{sv}", "tema", g_variant_new_string(tema == 0 ? "acik" : "koyu"));
      sinama::betik(sinama::gorunumu(w), kTema, g_variant_builder_end(&b), [&](std::string) { tema_hazir = true; });
      return false;
    }
    if (!tema_hazir) return false;
    const Renk golge = ortalama(w, sonuc["serit"]["golge"]);
    const Renk satir = ortalama(w, sonuc["serit"]["satir"]);
    fark[tema] = golge.parlaklik() - satir.parlaklik();
    const bool gorundu = tema == 0 ? fark[0] < -12 : fark[1] > 12;
    const auto simdi = std::chrono::steady_clock::now();
    if (sinir == std::chrono::steady_clock::time_point{}) sinir = simdi + std::chrono::seconds(60);
    if (!gorundu && simdi < sinir) return false;
    if (tema == 1) return true;
    asama = 2;
    sinir = {};
    tema_istendi = false;
    return false;
  };
  auto calisma = sinama::calistir(std::move(c));
  EXPECT_EQ(calisma.kod, 0);
  ASSERT_TRUE(calisma.bitti) << "ekran çizilmedi";
  ASSERT_TRUE(sonuc.is_object()) << betik.sonuc;
  EXPECT_EQ(sonuc["hata"], "") << betik.sonuc;
  ASSERT_TRUE(sonuc["baslik"].is_array()) << betik.sonuc;
  const int pencere = sonuc["pencere"][0];
  const int sol = sonuc["baslik"][0], genislik = sonuc["baslik"][2];
  EXPECT_EQ(pencere, 1024) << betik.sonuc;
  EXPECT_GE(sol, 216) << betik.sonuc;  // right of the side panel
  EXPECT_LE(sol + genislik, pencere) << betik.sonuc;
  EXPECT_EQ(sonuc["gorulen"], "M (indirilecek)") << betik.sonuc;
  EXPECT_NE(sonuc["ilkM"], "") << betik.sonuc;
  EXPECT_NE(sonuc["cerceve"].get<std::string>().find("sag-var"), std::string::npos) << betik.sonuc;
  EXPECT_GE(metin_noktasi, 10) << betik.sonuc;
  EXPECT_LT(fark[0], -12) << "açık tema: gölge satırdan koyu değil";
  EXPECT_GT(fark[1], 12) << "koyu tema: gölge satırdan açık değil";
}

}  // namespace
}  // namespace orvanta
