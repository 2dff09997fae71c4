// The yearly plan screen in the program's real window on a virtual display,
// on the declaration check's test company: "Planı hazırla" draws the monthly
// table with its minimums and badges, "Tabloyu ve GİB listelerini hazırla"
// adds the chain columns (the year has no claim to list) through the real commands and
// their progress events, and the badges' colours are in a grab of the window.
// ORVANTA_PLAN_GORUNTUSU=<file.png> keeps the grab after the table run.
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

// Draws the plan screen for 2025 into the page once the shell has loaded,
// presses its two buttons in turn, each once the screen shows the previous
// answer, and tells what the screen shows. A failure box ends the wait too.
const char* const kBetik = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
await bekle(() => window.__ORVANTA__ && document.readyState === 'complete');
const { S } = await import('/js/durum.js');
const { ciz } = await import('/js/ekran_plan.js');
document.getElementById('kok').style.display = 'none';
const kap = document.body.appendChild(document.createElement('main'));
kap.className = 'icerik';
const firma = { id: firmaId };
Object.assign(S, { firma, firmalar: [firma], yil: 2025, ay: 3 });
ciz(kap, { S, git: () => {} });
const dugme = (ad) => [...kap.querySelectorAll('button')].find((b) => b.textContent.includes(ad));
const hata = () => kap.querySelector('.hata-kutu')?.textContent ?? '';
const metinler = (secici) => [...kap.querySelectorAll(secici)].map((e) => e.textContent);
const satirlar = () => [...kap.querySelectorAll('table.plan-tablosu tbody tr')]
  .map((tr) => [...tr.cells].map((td) => td.textContent));

// Toasts go away on their own: each is noted as it comes.
const bildirimler = [];
new MutationObserver((l) => l.forEach((m) => m.addedNodes.forEach((n) => {
  if (n.classList?.contains('toast')) bildirimler.push(n.textContent);
}))).observe(document.body, { childList: true, subtree: true });
dugme('Planı hazırla').click();
await bekle(() => (kap.querySelector('table.plan-tablosu') && !dugme('Planı hazırla').disabled) || hata());
const plan = { basliklar: metinler('table.plan-tablosu thead th'), satirlar: satirlar() };
if (!hata()) {
  dugme('Tabloyu ve GİB').click();
  // The year has no claim to list: the chain's columns tell the table is drawn.
  await bekle(() => (kap.querySelectorAll('table.plan-tablosu thead th').length > 5 && !dugme('Tabloyu ve GİB').disabled)
    || hata());
}
const rozetler = [...kap.querySelectorAll('table.plan-tablosu tbody td .rozet')].slice(0, 3);
if (rozetler[0]) rozetler[0].scrollIntoView({ block: 'center' });
await new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
const kutu = (e) => {
  const r = e.getBoundingClientRect();
  return [Math.floor(r.x), Math.floor(r.y), Math.ceil(r.width), Math.ceil(r.height)];
};
return JSON.stringify({
  hata: hata(), plan,
  basliklar: metinler('table.plan-tablosu thead th'), satirlar: satirlar(),
  rozetler: rozetler.map((r) => ({ sinif: r.className, kutu: kutu(r) })),
  talepler: metinler('section.plan-talepler tbody tr td:first-child'),
  gunluk: kap.querySelector('pre.gunluk')?.textContent ?? '',
  bildirim: bildirimler,
});
)JS";

// Pixels of a badge's background (within 1 % a channel) inside its box.
int zemin_noktasi(GtkWindow* w, const nlohmann::json& kutu, int r, int g, int b) {
  if (!kutu.is_array() || kutu.size() != 4 || kutu[2].get<int>() <= 0 || kutu[3].get<int>() <= 0) return 0;
  return sinama::nokta_say(w, kutu[0], kutu[1], kutu[2], kutu[3], [&](int x, int y, int z) {
    return std::abs(x - r) <= 3 && std::abs(y - g) <= 3 && std::abs(z - b) <= 3;
  });
}

TEST(PlanPenceresi, PlanVeTabloGercekPenceredeCizilir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;

  test::GeciciKlasor klasor;
  const fs::path veri = fs::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / "kontrol_firma";
  nlohmann::json firma = sinama::deneme_firmasi("kontrol_firma", klasor.yol());
  firma["vkn"] = "4810273659";

  std::string firma_id;
  sinama::FirmaBetigi betik(kBetik);
  int bekliyor_noktasi = -1, dikkat_noktasi = -1;
  std::chrono::steady_clock::time_point cizim_sonu{};
  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme5";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1180, 760, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  // Only a guard against a hang: the two runs read the test year 25 times.
  c.sinir_saniye = 600;
  c.hazirla = [&](Kabuk&, Uygulama& u) {
    sinama::komut(u, "firma_kaydet", {{"firma", firma}}, [&](Yanit y) {
      if (!y.basarili) return;
      const std::string id = nlohmann::json::parse(y.json).value("id", "");
      // The company's invoice statuses, as the browser test of the screen has them.
      std::error_code ec;
      fs::copy_file(veri / "fatura_durumlari.json", klasor.yol() / "veri" / "firmalar" / id / "fatura_durumlari.json", ec);
      firma_id = id;
    });
  };
  // Each step waits for what the previous one caused; a slow machine only
  // makes the test slower.
  c.adim = [&] {
    GtkWindow* w = betik.adim(firma_id);
    if (!w) return false;
    auto j = nlohmann::json::parse(betik.sonuc, nullptr, false);
    if (j.is_object() && j["rozetler"].is_array() && j["rozetler"].size() == 3) {
      // January's KDV-1 leaves nothing to claim; March has no KDV-1 to cap its claim.
      bekliyor_noktasi = zemin_noktasi(w, j["rozetler"][0]["kutu"], 0xEE, 0xF1, 0xF4);
      dikkat_noktasi = zemin_noktasi(w, j["rozetler"][2]["kutu"], 0xFF, 0xF3, 0xD6);
      // The page may be laid out before the window shows its paint: look
      // again on later ticks until both badges are there or a bound passes.
      const auto simdi = std::chrono::steady_clock::now();
      if (cizim_sonu == std::chrono::steady_clock::time_point{}) cizim_sonu = simdi + std::chrono::seconds(90);
      if ((bekliyor_noktasi < 40 || dikkat_noktasi < 40) && simdi < cizim_sonu) return false;
      if (const char* yol = std::getenv("ORVANTA_PLAN_GORUNTUSU"); yol && *yol) {
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
        if (GdkPixbuf* p = gdk_pixbuf_get_from_window(g, 0, 0, gdk_window_get_width(g), gdk_window_get_height(g))) {
          gdk_pixbuf_save(p, yol, "png", nullptr, nullptr);
          g_object_unref(p);
        }
      }
    }
    return true;
  };
  auto calisma = sinama::calistir(std::move(c));
  EXPECT_EQ(calisma.kod, 0);
  ASSERT_TRUE(calisma.bitti) << "ekran çizilmedi";
  const std::string& sonuc = betik.sonuc;
  auto j = nlohmann::json::parse(sonuc, nullptr, false);
  ASSERT_TRUE(j.is_object()) << sonuc;
  ASSERT_EQ(j["hata"], "") << sonuc;

  using nlohmann::json;
  // The plan: five columns, twelve months and the total, the minimum of each month.
  EXPECT_EQ(j["plan"]["basliklar"],
            json({"Dönem", "İade (tevkif KDV)", "Asgari", "Durum", "Birlikte değerlendirilen"}));
  const json& plan = j["plan"]["satirlar"];
  ASSERT_EQ(plan.size(), 13u) << sonuc;
  for (int ay = 0; ay < 12; ++ay) EXPECT_EQ(plan[ay][2], ay < 3 ? "2.000,00" : "10.000,00") << ay + 1;
  // January's KDV-1 leaves VAT to pay: of its 700,00 withheld nothing can be claimed.
  EXPECT_EQ(plan[0], json({"Ocak", "0,00 (tevkif edilen 700,00)", "2.000,00", "İade yok", ""}));
  EXPECT_EQ(plan[2], json({"Mart", "9.750,00", "2.000,00", "KDV-1 yok", ""}));
  EXPECT_EQ(plan[12], json({"Toplam", "9.750,00", "", "", ""}));

  // After the table run: the nine chain columns, the claims, the progress lines, the toast.
  const json& b = j["basliklar"];
  ASSERT_EQ(b.size(), 14u) << sonuc;
  EXPECT_EQ(b[5], "Hesaplanan KDV");
  EXPECT_EQ(b[13], "Açıklama");
  const json& s = j["satirlar"];
  ASSERT_EQ(s.size(), 13u) << sonuc;
  EXPECT_EQ(s[0][5], "2.300,00");
  EXPECT_EQ(s[2][5], "KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.");
  EXPECT_EQ(j["talepler"], json::array()) << sonuc;
  const std::string gunluk = j["gunluk"];
  EXPECT_EQ(gunluk.rfind("[İADE TABLOSU] 2025/01 hesaplanıyor...", 0), 0u) << gunluk;
  EXPECT_NE(gunluk.find("[İADE TABLOSU] KDV-1 beyannameleri okunuyor..."), std::string::npos) << gunluk;
  bool bildirildi = false;
  for (const auto& t : j["bildirim"]) bildirildi |= t == "Tablo ve GİB listeleri çıktı klasörüne yazıldı.";
  EXPECT_TRUE(bildirildi) << sonuc;
  const fs::path talepler = klasor.yol() / "Ciktilar" / "iade_talepleri_2025";
  std::size_t kitaplar = 0;
  for (const auto& e : fs::directory_iterator(talepler))
    kitaplar += e.path().filename().string().starts_with("Iade_Talepli_KDV1_Tablosu_2025_");
  EXPECT_EQ(kitaplar, 1u);

  // What the user sees: the badges painted in their colours.
  ASSERT_EQ(j["rozetler"].size(), 3u) << sonuc;
  EXPECT_EQ(j["rozetler"][0]["sinif"], "rozet r-bekliyor");
  EXPECT_EQ(j["rozetler"][2]["sinif"], "rozet r-dikkat");
  EXPECT_GE(bekliyor_noktasi, 40) << sonuc;
  EXPECT_GE(dikkat_noktasi, 40) << sonuc;
}

}  // namespace
}  // namespace orvanta
