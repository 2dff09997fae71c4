// The invoice window in a real display: the command opens "fatura-0" at its
// size with the real page, and the invoice's own template is drawn on screen;
// "Kapat" and Escape close the window, as its title-bar button does.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>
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

// Answers the centre of the page's "Kapat" button once every answer of the
// page has arrived.
const char* const kKapatDugmesi = R"JS(
const bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 20)); };
await bekle(() => window.__faturaSayfasi && document.readyState === 'complete');
await window.__faturaSayfasi.hazir;
const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Kapat');
if (!b) return 'yok';
const r = b.getBoundingClientRect();
return JSON.stringify([Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]);
)JS";

enum class Kapatma { dugme, escape };

struct KapatmaVakasi {
  const char* ad;
  Kapatma nasil;
};

struct KapatmaDurumu {
  std::unique_ptr<Uygulama> u;
  Kabuk* kabuk = nullptr;
  std::string firma_id, yol_xml, hata;
  std::vector<KapatmaVakasi> vakalar;
  size_t vaka = 0;
  enum { acilacak, aciliyor, hazirlaniyor, bekleniyor, eylem, kapaniyor, bitti } asama = acilacak;
  std::string dugme;
  std::vector<bool> kapandi;
  bool ana_acik = false;
};

TEST(FaturaPenceresi, KapatVeEscapePencereyiKapatir) {
  sinama::GeciciEv ev;
  sinama::SanalEkran ekran;
  if (!ekran.hazir()) GTEST_SKIP() << "Xvfb başlatılamadı";
  sinama::OturumVeriYolu yol;
  if (!yol.hazir()) GTEST_SKIP() << "oturum veri yolu başlatılamadı";
  if (!sinama::arac_var("xdotool")) GTEST_SKIP() << "xdotool yok";

  test::GeciciKlasor klasor;
  fs::path kok = klasor.yol() / "Belgeler" / "Firma";
  fs::create_directories(kok);
  fs::copy(fs::path(ORVANTA_KOK) / "tests/e2e/veri/fatura_firma", kok, fs::copy_options::recursive);

  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme5";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "fatura.html", 600, 400, 300, 200};
  a.varliklar = gomulu_tablo();
  a.veri_klasoru = ev.yol() + "/veri";
  a.acici = std::make_shared<SahteAcici>();

  KapatmaDurumu d;
  d.yol_xml = (kok / "1_Alis" / "TDR2025000000101.xml").string();
  d.vakalar = {{"Kapat düğmesi", Kapatma::dugme}, {"Escape tuşu", Kapatma::escape}};
  d.kapandi.assign(d.vakalar.size(), false);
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
    Cagri c;
    c.ad = "firma_kaydet";
    c.arg = {{"firma", firma}};
    c.yanit = YanitKanali([&d](Yanit y) {
      if (y.basarili) d.firma_id = nlohmann::json::parse(y.json).value("id", "");
    });
    komut::komut_isleyici(*d.u, std::move(c));
  };
  // Each case opens a window, waits for its page, closes it as the user
  // would and waits for the window to go; every step waits for its state.
  guint adimlar = g_timeout_add(100, [](gpointer p) -> gboolean {
    auto& d = *static_cast<KapatmaDurumu*>(p);
    const std::string etiket = "fatura-" + std::to_string(d.vaka);
    auto son = [&d] {
      d.ana_acik = d.kabuk->pencere_var("main");
      d.asama = KapatmaDurumu::bitti;
      g_application_quit(g_application_get_default());
      return G_SOURCE_REMOVE;
    };
    switch (d.asama) {
      case KapatmaDurumu::acilacak: {
        if (d.firma_id.empty()) return G_SOURCE_CONTINUE;
        d.asama = KapatmaDurumu::aciliyor;
        Cagri c;
        c.ad = "fatura_penceresi_ac";
        c.arg = {{"firmaId", d.firma_id}, {"yol", d.yol_xml}, {"faturaNo", "TDR2025000000101"}, {"tarih", ""},
                 {"not", ""}};
        c.yanit = YanitKanali([&d](Yanit y) {
          ana_donguye_gonder([&d, y] {
            if (y.basarili) d.asama = KapatmaDurumu::hazirlaniyor;
            else d.hata = y.json;
          });
        });
        komut::komut_isleyici(*d.u, std::move(c));
        return G_SOURCE_CONTINUE;
      }
      case KapatmaDurumu::aciliyor:
        return d.hata.empty() ? G_SOURCE_CONTINUE : son();
      case KapatmaDurumu::hazirlaniyor: {
        GtkWindow* w = sinama::basligi("Fatura TDR2025000000101");
        if (!w || !d.kabuk->pencere_var(etiket) || webkit_web_view_is_loading(sinama::gorunumu(w)))
          return G_SOURCE_CONTINUE;
        d.asama = KapatmaDurumu::bekleniyor;
        sinama::betik(sinama::gorunumu(w), kKapatDugmesi, nullptr, [&d](std::string c) {
          d.dugme = std::move(c);
          d.asama = KapatmaDurumu::eylem;
        });
        return G_SOURCE_CONTINUE;
      }
      case KapatmaDurumu::bekleniyor:
        return G_SOURCE_CONTINUE;
      case KapatmaDurumu::eylem: {
        GtkWindow* w = sinama::basligi("Fatura TDR2025000000101");
        auto xy = nlohmann::json::parse(d.dugme, nullptr, false);
        if (!w || !xy.is_array() || xy.size() != 2) {
          d.hata = "Kapat düğmesi bulunamadı: " + d.dugme;
          return son();
        }
        const bool gitti = d.vakalar[d.vaka].nasil == Kapatma::dugme
                               ? sinama::tikla(w, xy[0].get<int>(), xy[1].get<int>())
                               : sinama::tus_bas(w, "Escape");
        if (!gitti) {
          d.hata = "olay gönderilemedi";
          return son();
        }
        d.asama = KapatmaDurumu::kapaniyor;
        return G_SOURCE_CONTINUE;
      }
      case KapatmaDurumu::kapaniyor:
        if (d.kabuk->pencere_var(etiket)) return G_SOURCE_CONTINUE;
        d.kapandi[d.vaka] = true;
        if (++d.vaka == d.vakalar.size()) return son();
        d.asama = KapatmaDurumu::acilacak;
        return G_SOURCE_CONTINUE;
      case KapatmaDurumu::bitti:
        break;
    }
    return G_SOURCE_REMOVE;
  }, &d);
  // A guard against a hang, ended as soon as the state comes.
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
  if (d.asama != KapatmaDurumu::bitti) g_source_remove(adimlar);
  EXPECT_EQ(kod, 0);
  EXPECT_EQ(d.hata, "");
  for (size_t i = 0; i < d.vakalar.size(); ++i)
    EXPECT_TRUE(d.kapandi[i]) << d.vakalar[i].ad << " fatura penceresini kapatmadı";
  if (d.asama == KapatmaDurumu::bitti) EXPECT_TRUE(d.ana_acik) << "ana pencere de kapandı";
  d.u.reset();
}

}  // namespace
}  // namespace orvanta
