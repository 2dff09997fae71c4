// The invoice window in a real display: the command opens "fatura-0" at its
// size with the real page, and the invoice's own template is drawn on screen.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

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

// Pixels of the template's heading colour (#123456) on screen.
int baslik_rengi_sayisi(GtkWindow* w) {
  return sinama::nokta_say(w, 0, 0, 0, 0, [](int r, int g, int b) { return r == 0x12 && g == 0x34 && b == 0x56; });
}

struct Durum {
  std::unique_ptr<Uygulama> u;
  Kabuk* kabuk = nullptr;
  std::string firma_id, acma_hatasi;
  bool acildi = false, cizildi = false, bitti = false;
  bool etiket = false;
  int genislik = 0, yukseklik = 0;
};

void cagir(Durum& d, const std::string& ad, nlohmann::json arg, std::function<void(Yanit)> cevap) {
  Cagri c;
  c.ad = ad;
  c.arg = std::move(arg);
  c.yanit = YanitKanali(std::move(cevap));
  komut::komut_isleyici(*d.u, std::move(c));
}

TEST(FaturaPenceresi, GercekPenceredeSablonlaAcilir) {
  sinama::GeciciEv ev;
  sinama::SanalEkran ekran;
  if (!ekran.hazir()) GTEST_SKIP() << "Xvfb başlatılamadı";
  sinama::OturumVeriYolu yol;
  if (!yol.hazir()) GTEST_SKIP() << "oturum veri yolu başlatılamadı";

  test::GeciciKlasor klasor;
  fs::path kok = klasor.yol() / "Belgeler" / "Firma";
  fs::create_directories(kok);
  fs::copy(fs::path(ORVANTA_KOK) / "tests/e2e/veri/fatura_firma", kok, fs::copy_options::recursive);
  const std::string yol_xml = (kok / "1_Alis" / "TDR2025000000101.xml").string();

  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme3";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "fatura.html", 600, 400, 300, 200};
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
    d.kabuk = &k;
    k.durumlar().kaydet(std::make_shared<Yonetici>("0.1.7"));
    nlohmann::json firma = {{"unvan", "KARAÇAM MAKİNE"}, {"vkn", "4810273659"},
                            {"alis_dir", (kok / "1_Alis").string()}, {"satis_dir", (kok / "2_Satis").string()},
                            {"edefter_dir", (kok / "3_eDefter").string()}};
    cagir(d, "firma_kaydet", {{"firma", firma}}, [&d](Yanit y) {
      if (y.basarili) d.firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
    cagir(d, "fatura_penceresi_ac",
          {{"firmaId", d.firma_id}, {"yol", yol_xml}, {"faturaNo", "TDR2025000000101"}, {"tarih", ""}, {"not", ""}},
          [&d](Yanit y) {
            ana_donguye_gonder([&d, y] {
              d.acildi = y.basarili;
              if (!y.basarili) d.acma_hatasi = y.json;
            });
          });
  };
  // Waits until the template's heading is on screen, then records and closes.
  guint bekleyen = g_timeout_add(100, [](gpointer p) -> gboolean {
    Durum& d = *static_cast<Durum*>(p);
    if (!d.acildi && d.acma_hatasi.empty()) return G_SOURCE_CONTINUE;
    GtkWindow* w = sinama::basligi("Fatura TDR2025000000101");
    if (!w) {
      d.bitti = true;
      g_application_quit(g_application_get_default());
      return G_SOURCE_REMOVE;
    }
    d.etiket = d.kabuk->pencere_var("fatura-0");
    gtk_window_get_size(w, &d.genislik, &d.yukseklik);
    if (baslik_rengi_sayisi(w) < 20) return G_SOURCE_CONTINUE;
    d.cizildi = true;
    d.bitti = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, &d);
  static bool sure_doldu = false;
  // A guard against a hang, ended as soon as the state comes: generous for a loaded machine.
  guint son = g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    sure_doldu = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(
      a, [&d](Cagri c, const std::string&) { komut::komut_isleyici(*d.u, std::move(c)); }, kurulum, 1, argv);
  if (!sure_doldu) g_source_remove(son);
  if (!d.bitti) g_source_remove(bekleyen);
  EXPECT_EQ(kod, 0);
  EXPECT_FALSE(d.firma_id.empty());
  EXPECT_TRUE(d.acildi) << d.acma_hatasi;
  EXPECT_TRUE(d.cizildi) << "faturanın şablonu ekranda görünmedi";
  // The counter is process-wide; ctest runs each test in a process of its own.
  EXPECT_TRUE(d.etiket) << "pencere fatura-0 adıyla açılmadı";
  EXPECT_EQ(d.genislik, 1100);
  EXPECT_EQ(d.yukseklik, 780);
  d.u.reset();
}

}  // namespace
}  // namespace orvanta
