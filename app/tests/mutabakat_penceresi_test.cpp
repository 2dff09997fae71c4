// The reconciliation screen in the program's real window on a virtual
// display: its pictographs (⚠, ✓, ⛔, 🙈 …) are SVG drawings, no text on
// screen carries one bare (it would be an empty box without an emoji font),
// and a drawing's strokes are in a grab of the window.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

namespace fs = std::filesystem;

// Draws the screen for the test company's March 2025 into the page, once the
// shell has loaded, and answers what the screen shows.
const char* const kBetik = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
await bekle(() => window.__ORVANTA__ && document.readyState === 'complete');
const { S } = await import('/js/durum.js');
const { SIMGELER } = await import('/js/yardimci.js');
const { ciz } = await import('/js/ekran_mutabakat.js');
document.getElementById('kok').style.display = 'none';
const kap = document.body.appendChild(document.createElement('main'));
kap.className = 'icerik';
Object.assign(S, { firma: { id: firmaId }, yil: 2025, ay: 3 });
ciz(kap, { S, git: () => {}, donemSecici: () => {} });
await bekle(() => kap.querySelector('table.mutabakat') || kap.querySelector('.hata-kutu'));
const ciplak = [];
const yuru = document.createTreeWalker(kap, NodeFilter.SHOW_TEXT);
for (let n = yuru.nextNode(); n; n = yuru.nextNode())
  if (!n.parentElement.closest('.simge-k') && Object.keys(SIMGELER).some((k) => n.data.includes(k))) ciplak.push(n.data);
const ilk = kap.querySelector('.mut-kartlar svg.simge-cizim');
const r = ilk ? ilk.getBoundingClientRect() : { x: 0, y: 0, width: 0, height: 0 };
await new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
return JSON.stringify({
  hata: kap.querySelector('.hata-kutu')?.textContent ?? '',
  ciplak, cizim: kap.querySelectorAll('svg.simge-cizim').length, renk: ilk ? getComputedStyle(ilk).color : '',
  kutu: [Math.floor(r.x), Math.floor(r.y), Math.ceil(r.width), Math.ceil(r.height)],
});
)JS";

struct Durum {
  std::unique_ptr<Uygulama> u;
  std::string firma_id, sonuc;
  bool istendi = false, bitti = false;
  int cizgi_noktasi = -1;
  std::chrono::steady_clock::time_point cizim_sonu{};
};

void cagir(Durum& d, const std::string& ad, nlohmann::json arg, std::function<void(Yanit)> cevap) {
  Cagri c;
  c.ad = ad;
  c.arg = std::move(arg);
  c.yanit = YanitKanali(std::move(cevap));
  komut::komut_isleyici(*d.u, std::move(c));
}

// Pixels of the drawing's colour (within a small distance, for smoothing)
// inside its box.
int renkli_nokta(GtkWindow* w, const int kutu[4], int r, int g, int b) {
  if (kutu[2] <= 0 || kutu[3] <= 0) return 0;
  return sinama::nokta_say(w, kutu[0], kutu[1], kutu[2], kutu[3], [&](int x, int y, int z) {
    return std::abs(x - r) + std::abs(y - g) + std::abs(z - b) < 90;
  });
}

TEST(MutabakatPenceresi, SimgelerGercekPenceredeCizimdir) {
  sinama::GeciciEv ev;
  sinama::SanalEkran ekran;
  if (!ekran.hazir()) GTEST_SKIP() << "Xvfb başlatılamadı";
  sinama::OturumVeriYolu yol;
  if (!yol.hazir()) GTEST_SKIP() << "oturum veri yolu başlatılamadı";

  test::GeciciKlasor klasor;
  const fs::path veri = fs::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / "iade_firma";
  nlohmann::json firma = nlohmann::json::parse(test::oku(veri / "firma.json"));
  for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
    firma[k] = (veri / firma[k].get<std::string>()).string();
  firma["cikti_dir"] = (klasor.yol() / "Ciktilar").string();

  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme4";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  a.varliklar = gomulu_tablo();
  a.veri_klasoru = ev.yol() + "/veri";
  a.acici = std::make_shared<SahteAcici>();

  Durum d;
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
    cagir(d, "firma_kaydet", {{"firma", firma}}, [&d](Yanit y) {
      if (y.basarili) d.firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
  };
  // Each step waits for what the previous one caused; a slow machine only
  // makes the test slower.
  g_timeout_add(100, [](gpointer p) -> gboolean {
    Durum& d = *static_cast<Durum*>(p);
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || d.firma_id.empty()) return G_SOURCE_CONTINUE;
    auto* v = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(w)));
    if (!d.istendi) {
      if (webkit_web_view_is_loading(v)) return G_SOURCE_CONTINUE;
      d.istendi = true;
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&b, "{sv}", "firmaId", g_variant_new_string(d.firma_id.c_str()));
      webkit_web_view_call_async_javascript_function(
          v, kBetik, -1, g_variant_builder_end(&b), nullptr, nullptr, nullptr,
          [](GObject* o, GAsyncResult* r, gpointer p) {
            GError* e = nullptr;
            JSCValue* c = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(o), r, &e);
            auto& d = *static_cast<Durum*>(p);
            d.sonuc = c && jsc_value_is_string(c) ? jsc_value_to_string(c) : std::string("hata: ") + (e ? e->message : "?");
            if (c) g_object_unref(c);
            if (e) g_error_free(e);
          },
          &d);
      return G_SOURCE_CONTINUE;
    }
    if (d.sonuc.empty()) return G_SOURCE_CONTINUE;
    auto j = nlohmann::json::parse(d.sonuc, nullptr, false);
    if (j.is_object() && j["kutu"].is_array() && j["kutu"].size() == 4) {
      const int kutu[4] = {j["kutu"][0], j["kutu"][1], j["kutu"][2], j["kutu"][3]};
      // The warning drawing of "FARKLILIK VAR ⚠" takes the error colour.
      d.cizgi_noktasi = renkli_nokta(w, kutu, 0xB3, 0x26, 0x1E);
      // The page may be laid out before the window shows its paint: look
      // again on later ticks until the drawing is there or a bound passes.
      const auto simdi = std::chrono::steady_clock::now();
      if (d.cizim_sonu == std::chrono::steady_clock::time_point{}) d.cizim_sonu = simdi + std::chrono::seconds(90);
      if (d.cizgi_noktasi < 5 && simdi < d.cizim_sonu) return G_SOURCE_CONTINUE;
    }
    d.bitti = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, &d);
  // Only a guard against a hang.
  guint son = g_timeout_add_seconds(240, [](gpointer) -> gboolean {
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(
      a, [&d](Cagri c, const std::string&) { komut::komut_isleyici(*d.u, std::move(c)); }, kurulum, 1, argv);
  if (d.bitti) g_source_remove(son);
  EXPECT_EQ(kod, 0);
  ASSERT_TRUE(d.bitti) << "ekran çizilmedi";
  auto j = nlohmann::json::parse(d.sonuc, nullptr, false);
  ASSERT_TRUE(j.is_object()) << d.sonuc;
  EXPECT_EQ(j["hata"], "") << d.sonuc;
  EXPECT_EQ(j["ciplak"], nlohmann::json::array()) << d.sonuc;
  EXPECT_GE(j["cizim"].get<int>(), 5) << d.sonuc;
  EXPECT_EQ(j["renk"], "rgb(179, 38, 30)") << d.sonuc;
  EXPECT_GE(d.cizgi_noktasi, 5) << d.sonuc;
  d.u.reset();
}

}  // namespace
}  // namespace orvanta
