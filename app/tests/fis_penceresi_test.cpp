// The receipts card's photo work in the program's own web view (WebKitGTK),
// where the browser tests cannot look: a large photo comes out as a JPEG of
// at most 1800 pixels, a small one keeps its size but is still JPEG, a file
// that is no image fails with the card's text, and the QR code's SVG loads as
// an image. The page is the embedded interface plus one test page.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "platform/ana_dongu.hpp"
#include "platform/masaustu.hpp"
#include "pencere_calismasi.hpp"
#include "sanal_ekran.hpp"

namespace orvanta {
namespace {

std::vector<sinama::TestSayfasi> sayfalar_ = {
    {"/fis_deneme.html", R"(<!doctype html><html><head><meta charset="utf-8">
<script src="/__kopru.js"></script></head><body>
<script type="module" src="/fis_deneme.js"></script></body></html>)", ""},
    {"/fis_deneme.js", R"(
const O = window.__ORVANTA__;
const s = {};
try {
  const { kucult, qrAdresi } = await import('/js/fis_arayuz.js');
  // A PNG drawn here, so a JPEG can only come from the reduction.
  const ciz = (g, y) => {
    const t = document.createElement('canvas');
    t.width = g;
    t.height = y;
    const c = t.getContext('2d');
    c.fillStyle = '#d0d8e0';
    c.fillRect(0, 0, g, y);
    c.fillStyle = '#203040';
    c.fillRect(g / 4, y / 4, g / 2, y / 8);
    return t.toDataURL('image/png').split(',')[1];
  };
  const olc = async (b64) => {
    const r = new Image();
    r.src = 'data:image/jpeg;base64,' + b64;
    await r.decode();
    return { bas: b64.slice(0, 4), boyut: [r.naturalWidth, r.naturalHeight] };
  };
  s.buyuk = await olc(await kucult(ciz(4000, 3000)));
  s.kucuk = await olc(await kucult(ciz(1200, 900)));
  try { await kucult(btoa('bu bir resim degil')); } catch (e) { s.bozuk = e.message; }
  const q = new Image();
  q.src = qrAdresi('https://orvanta.com.tr/telefon#ABCD2345');
  await q.decode();
  s.qr = q.naturalWidth > 0;
} catch (e) {
  s.hata = String(e);
}
await O.invoke('fis_bitti', s);
)", ""},
};

TEST(FisPenceresi, FotografKucultulurJpegOlurQrYuklenir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;

  auto tablo = sinama::varlik_tablosu(sayfalar_, true);
  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme4";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "fis_deneme.html", 800, 600, 400, 300};
  a.varliklar = tablo;
  a.veri_klasoru = oturum.ev.yol() + "/veri";
  a.acici = std::make_shared<SahteAcici>();

  std::mutex m;
  std::optional<nlohmann::json> sonuc;
  KomutIsleyici isleyici = [&](Cagri c, const std::string&) {
    if (c.ad == "fis_bitti") {
      {
        std::lock_guard k(m);
        sonuc = c.arg;
      }
      c.yanit.basarili(nullptr);
      ana_donguye_gonder([] { g_application_quit(g_application_get_default()); });
    } else {
      c.yanit.basarisiz("Bilinmeyen komut: " + c.ad);
    }
  };
  // A guard against a hang, ended as soon as the page reports: generous for a loaded machine.
  static bool sure_doldu = false;
  guint son = g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    sure_doldu = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(a, isleyici, [](Kabuk&) {}, 1, argv);
  if (!sure_doldu) g_source_remove(son);
  EXPECT_EQ(kod, 0);

  std::lock_guard k(m);
  ASSERT_TRUE(sonuc) << "sayfa bitmedi";
  const auto& s = *sonuc;
  ASSERT_FALSE(s.contains("hata")) << s["hata"];
  EXPECT_EQ(s["buyuk"], (nlohmann::json{{"bas", "/9j/"}, {"boyut", {1800, 1350}}}));
  EXPECT_EQ(s["kucuk"], (nlohmann::json{{"bas", "/9j/"}, {"boyut", {1200, 900}}}));
  EXPECT_EQ(s["bozuk"], "Görüntü açılamadı.");
  EXPECT_EQ(s["qr"], true);
}

}  // namespace
}  // namespace orvanta
