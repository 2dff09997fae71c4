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
#include <string>

#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "test_yardimci.hpp"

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

// Pixels of the drawing's colour (within a small distance, for smoothing)
// inside its box.
int renkli_nokta(GtkWindow* w, const int kutu[4], int r, int g, int b) {
  if (kutu[2] <= 0 || kutu[3] <= 0) return 0;
  return sinama::nokta_say(w, kutu[0], kutu[1], kutu[2], kutu[3], [&](int x, int y, int z) {
    return std::abs(x - r) + std::abs(y - g) + std::abs(z - b) < 90;
  });
}

TEST(MutabakatPenceresi, SimgelerGercekPenceredeCizimdir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;

  test::GeciciKlasor klasor;
  const nlohmann::json firma = sinama::deneme_firmasi("iade_firma", klasor.yol());

  std::string firma_id;
  sinama::FirmaBetigi betik(kBetik);
  int cizgi_noktasi = -1;
  std::chrono::steady_clock::time_point cizim_sonu{};
  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme4";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  c.sinir_saniye = 240;
  c.hazirla = [&](Kabuk&, Uygulama& u) {
    sinama::komut(u, "firma_kaydet", {{"firma", firma}}, [&](Yanit y) {
      if (y.basarili) firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
  };
  // Each step waits for what the previous one caused; a slow machine only
  // makes the test slower.
  c.adim = [&] {
    GtkWindow* w = betik.adim(firma_id);
    if (!w) return false;
    auto j = nlohmann::json::parse(betik.sonuc, nullptr, false);
    if (j.is_object() && j["kutu"].is_array() && j["kutu"].size() == 4) {
      const int kutu[4] = {j["kutu"][0], j["kutu"][1], j["kutu"][2], j["kutu"][3]};
      // The warning drawing of "FARKLILIK VAR ⚠" takes the error colour.
      cizgi_noktasi = renkli_nokta(w, kutu, 0xB3, 0x26, 0x1E);
      // The page may be laid out before the window shows its paint: look
      // again on later ticks until the drawing is there or a bound passes.
      const auto simdi = std::chrono::steady_clock::now();
      if (cizim_sonu == std::chrono::steady_clock::time_point{}) cizim_sonu = simdi + std::chrono::seconds(90);
      if (cizgi_noktasi < 5 && simdi < cizim_sonu) return false;
    }
    return true;
  };
  auto calisma = sinama::calistir(std::move(c));
  EXPECT_EQ(calisma.kod, 0);
  ASSERT_TRUE(calisma.bitti) << "ekran çizilmedi";
  const std::string& sonuc = betik.sonuc;
  auto j = nlohmann::json::parse(sonuc, nullptr, false);
  ASSERT_TRUE(j.is_object()) << sonuc;
  EXPECT_EQ(j["hata"], "") << sonuc;
  EXPECT_EQ(j["ciplak"], nlohmann::json::array()) << sonuc;
  EXPECT_GE(j["cizim"].get<int>(), 5) << sonuc;
  EXPECT_EQ(j["renk"], "rgb(179, 38, 30)") << sonuc;
  EXPECT_GE(cizgi_noktasi, 5) << sonuc;
}

}  // namespace
}  // namespace orvanta
