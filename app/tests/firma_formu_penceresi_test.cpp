// The companies form with unsaved edits in the program's real window on a
// virtual display: closing the window asks before the edits are lost,
// Escape keeps the window and the edits, and Enter saves them, after which
// the window closes itself.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "test_yardimci.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// Opens the company's form in the page, beside the shell, and types two
// settings into it without saving.
const char* const kFormuAc = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
await bekle(() => window.__ORVANTA__ && document.readyState === 'complete' && window.__kapatmadanOnce);
const { S } = await import('/js/durum.js');
const { ciz } = await import('/js/ekran_firmalar.js');
document.getElementById('kok').style.display = 'none';
const kap = document.body.appendChild(document.createElement('main'));
kap.className = 'icerik';
S.acilacakFirma = firmaId;
await ciz(kap, { S, git: () => {}, yenileDurum: async () => {} });
await bekle(() => kap.querySelector('textarea[name="riskli_vkn_str"]'));
kap.querySelector('textarea[name="riskli_vkn_str"]').value = '1112223334, 5556667778';
kap.querySelector('input[name="mahsup_tutari"]').value = '12500';
return 'hazir';
)JS";

// What the page shows: the question's text and buttons, the focused
// button, and the two fields.
const char* const kDurum = R"JS(
const m = document.querySelector('.modal');
return JSON.stringify({
  soru: m ? m.querySelector('.modal-govde').textContent : '',
  dugmeler: m ? [...m.querySelectorAll('.modal-alt button')].map((b) => b.textContent) : [],
  odak: document.activeElement ? document.activeElement.textContent : '',
  riskli: document.querySelector('textarea[name="riskli_vkn_str"]')?.value ?? null,
  mahsup: document.querySelector('input[name="mahsup_tutari"]')?.value ?? null,
});
)JS";

TEST(FirmaFormuPenceresi, KapatirkenSorarEscapeKalirEnterKaydeder) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik({"xdotool"}); !eksik.empty()) GTEST_SKIP() << eksik;

  test::GeciciKlasor klasor;
  std::string firma_id;
  sinama::FirmaBetigi form(kFormuAc);
  enum Asama { formu_bekle, ilk_soru, sonra_kalan, ikinci_soru, kapanis } asama = formu_bekle;
  bool soruluyor = false;  // a state question is on its way
  nlohmann::json ilk, kalan;
  bool kapandi = false;
  int kalan_adim = 0;

  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme-firma-formu";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  c.sinir_saniye = 240;
  c.hazirla = [&](Kabuk&, Uygulama& u) {
    nlohmann::json f = {{"unvan", "Mimar Ofisi"}, {"vkn", "3690011407"}};
    sinama::komut(u, "firma_kaydet", {{"firma", f}}, [&](Yanit y) {
      if (y.basarili) firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
  };
  // Each step waits for what the previous one caused: the state is asked of
  // the page again on the next tick until it holds.
  auto sor = [&](GtkWindow* w, std::function<void(nlohmann::json)> cevap) {
    if (soruluyor) return;
    soruluyor = true;
    sinama::betik(sinama::gorunumu(w), kDurum, nullptr, [&, cevap](std::string m) {
      soruluyor = false;
      auto j = nlohmann::json::parse(m, nullptr, false);
      if (j.is_object()) cevap(std::move(j));
    });
  };
  const std::string kSoru = "Kaydedilmemiş değişiklikler var. Kaydetmeden çıkılsın mı?";
  c.adim = [&] {
    if (asama == formu_bekle) {
      GtkWindow* w = form.adim(firma_id);
      if (!w) return false;
      g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) { *static_cast<bool*>(p) = true; }),
                       &kapandi);
      // As the title bar's close button does.
      gtk_window_close(w);
      asama = ilk_soru;
      return false;
    }
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || kapandi) return true;
    if (asama == ilk_soru) {
      sor(w, [&, w](nlohmann::json j) {
        if (j["soru"] != kSoru || asama != ilk_soru) return;
        ilk = j;
        sinama::tus_bas(w, "Escape");
        asama = sonra_kalan;
      });
    } else if (asama == sonra_kalan) {
      sor(w, [&, w](nlohmann::json j) {
        if (j["soru"] != "" || asama != sonra_kalan) return;
        kalan = j;
        gtk_window_close(w);
        asama = ikinci_soru;
      });
    } else if (asama == ikinci_soru) {
      sor(w, [&, w](nlohmann::json j) {
        if (j["soru"] != kSoru || asama != ikinci_soru) return;
        sinama::tus_bas(w, "Return");
        asama = kapanis;
      });
    } else if (++kalan_adim > 1200) {
      return true;  // the window did not close after the save: reported below
    }
    return false;
  };
  auto calisma = sinama::calistir(std::move(c));
  EXPECT_EQ(calisma.kod, 0);
  ASSERT_FALSE(firma_id.empty());
  ASSERT_EQ(asama, kapanis) << "soru gelmedi; ilk: " << ilk << " kalan: " << kalan;
  EXPECT_EQ(ilk["dugmeler"], nlohmann::json::array({"Vazgeç", "Kaydetme", "Kaydet"})) << ilk;
  EXPECT_EQ(ilk["odak"], "Kaydet") << ilk;
  // Escape kept the window and every edit.
  EXPECT_EQ(kalan["riskli"], "1112223334, 5556667778") << kalan;
  EXPECT_EQ(kalan["mahsup"], "12500") << kalan;
  EXPECT_TRUE(kapandi) << "pencere kaydedince kapanmadı";
  // Enter saved them before the window went.
  const auto kayit = nlohmann::json::parse(
      test::oku(klasor.yol() / "veri" / "firmalar" / firma_id / "firma.json"), nullptr, false);
  ASSERT_TRUE(kayit.is_object());
  EXPECT_EQ(kayit.value("riskli_vkn_str", ""), "1112223334, 5556667778") << kayit;
  EXPECT_EQ(kayit.value("mahsup_tutari", ""), "12500") << kayit;
}

}  // namespace
}  // namespace orvanta
