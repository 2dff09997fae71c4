// The command bridge in a real window: a test page calls commands and gets
// their answers and an event, answers carry the content-security policy,
// inline scripts and outside links are refused, and every call comes with
// the label of the window that made it.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "komutlar.hpp"
#include "platform/ana_dongu.hpp"
#include "platform/masaustu.hpp"
#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "sanal_ekran.hpp"

namespace orvanta {
namespace {

std::vector<sinama::TestSayfasi> sayfalar_ = {
    {"/index.html", R"(<!doctype html><html><head><meta charset="utf-8">
<script src="/__kopru.js"></script>
<script>window.satirici = 1;</script>
</head><body><a id="dis" href="https://example.invalid/">dış</a>
<script type="module" src="/deneme.js"></script></body></html>)", ""},
    {"/deneme.js", R"(
const O = window.__ORVANTA__;
const s = {};
const olay = new Promise((tamam) => O.listen('deneme-olay', tamam));
s.cevap = await O.invoke('yanki', { metin: 'Çağrı ığüşöç', n: 5 });
try { await O.invoke('bozuk', {}); } catch (e) { s.hata = e; }
s.olay = await olay;
const r = await fetch('/deneme.js');
s.csp = r.headers.get('content-security-policy');
s.satirici = window.satirici === 1;
document.getElementById('dis').click();
location.href = 'https://example.invalid/yol';
// Asked once the view has decided on the address: a move would be under way.
s.karar = await O.invoke('karar_bekle', { adres: 'https://example.invalid/yol' });
s.yer = location.href;
s.pencere = await O.invoke('fatura_ac', {}).then(() => 'açıldı', (e) => e);
await O.invoke('ana_bitti', s);
)", ""},
    {"/yabanci.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body>
<script type="module" src="/yabanci.js"></script></body></html>)", ""},
    {"/yabanci.js", R"(
// Leaves the program's pages; the test then calls the handler from there.
location.href = 'about:blank';
)", ""},
    {"/fatura.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body>
<script type="module" src="/fatura.js"></script></body></html>)", ""},
    {"/fatura.js", R"(
const O = window.__ORVANTA__;
const s = { yer: location.search };
try { await O.invoke('yanki', {}); s.yanki = 'geçti'; } catch (e) { s.yanki = e; }
s.ayar = await O.invoke('ayar_oku', {});
await O.invoke('gunluk_yaz', { mesaj: JSON.stringify(s) });
)", ""},
};

// The addresses the views' navigation decisions were about, each noted once the
// decision is made: the program's handler decides within the signal's
// emission, and an idle callback the hook adds runs only after it.
struct Kararlar {
  std::mutex m;
  std::vector<std::string> adresler;

  bool bekle(const std::string& adres) {
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < son) {
      {
        std::lock_guard k(m);
        if (std::find(adresler.begin(), adresler.end(), adres) != adresler.end()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

gboolean karar_kancasi(GSignalInvocationHint*, guint n, const GValue* d, gpointer p) {
  if (n < 3 || static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&d[2])) == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return TRUE;
  auto* karar = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&d[1]));
  const char* u = webkit_uri_request_get_uri(
      webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(karar)));
  auto* not_ = new std::pair<std::shared_ptr<Kararlar>, std::string>(*static_cast<std::shared_ptr<Kararlar>*>(p),
                                                                     u ? u : "");
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer v) -> gboolean {
        auto* n = static_cast<std::pair<std::shared_ptr<Kararlar>, std::string>*>(v);
        std::lock_guard k(n->first->m);
        n->first->adresler.push_back(n->second);
        return G_SOURCE_REMOVE;
      },
      not_, [](gpointer v) { delete static_cast<std::pair<std::shared_ptr<Kararlar>, std::string>*>(v); });
  return TRUE;
}

TEST(Kopru, SayfaKomutCagirirCevapVeOlayAlir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;

  auto tablo = sinama::varlik_tablosu(sayfalar_, false);
  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "index.html", 800, 600, 400, 300};
  a.varliklar = tablo;
  a.veri_klasoru = oturum.ev.yol() + "/veri";
  auto acici = std::make_shared<SahteAcici>();
  a.acici = acici;

  Kabuk* kabuk = nullptr;
  auto kararlar = std::make_shared<Kararlar>();
  guint karar_sinyali = 0;
  gulong kanca = 0;
  std::mutex m;
  std::map<std::string, nlohmann::json> sonuclar;
  std::vector<std::pair<std::string, std::string>> cagrilar;  // window, command
  auto bitir_mi = [&] {
    if (sonuclar.count("ana") && sonuclar.count("fatura"))
      ana_donguye_gonder([] { g_application_quit(g_application_get_default()); });
  };
  KomutIsleyici isleyici = [&](Cagri c, const std::string& pencere) {
    std::lock_guard k(m);
    cagrilar.emplace_back(pencere, c.ad);
    // The bridge hands every call on with its window's label; the program's
    // rule decides, as its dispatcher does.
    if (!komut::pencere_komutu_cagirabilir(pencere, c.ad)) {
      c.yanit.basarisiz("Bu pencere bu işlemi yapamaz.");
      return;
    }
    if (c.ad == "yanki") {
      // Answered from another thread, then an event follows the answer.
      std::thread([c = std::move(c), kabuk]() mutable {
        nlohmann::json arg = c.arg;
        c.yanit.basarili(arg);
        kabuk->olay_gonder("deneme-olay", {{"satir", "[ADIM] ilerleme ğ"}});
      }).detach();
    } else if (c.ad == "fatura_ac") {
      std::thread([c = std::move(c), kabuk]() mutable {
        auto d = kabuk->pencere_ac({"fatura-1", "Fatura", "fatura.html?y=%2Ftmp%2Fa.xml", 700, 500, 400, 300});
        if (d) c.yanit.basarili(nullptr); else c.yanit.basarisiz(d.hata());
      }).detach();
    } else if (c.ad == "karar_bekle") {
      // Waits off the main loop, where the decision is made.
      std::thread([c = std::move(c), kararlar]() mutable {
        c.yanit.basarili(kararlar->bekle(c.arg.value("adres", "")));
      }).detach();
    } else if (c.ad == "ayar_oku") {
      c.yanit.basarili({{"tema", "acik"}});
    } else if (c.ad == "gunluk_yaz") {
      sonuclar["fatura"] = nlohmann::json::parse(c.arg.value("mesaj", "{}"));
      c.yanit.basarili(nullptr);
      bitir_mi();
    } else if (c.ad == "ana_bitti") {
      sonuclar["ana"] = c.arg;
      c.yanit.basarili(nullptr);
      bitir_mi();
    } else {
      c.yanit.basarisiz("Bilinmeyen komut: " + c.ad);
    }
  };
  // A guard against a hang, ended as soon as the state comes: generous for a loaded machine.
  g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(a, isleyici, [&](Kabuk& k) {
    kabuk = &k;
    // Set up with the shell, before the page can ask for anything.
    karar_sinyali = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    kanca = g_signal_add_emission_hook(karar_sinyali, 0, karar_kancasi, &kararlar, nullptr);
  }, 1, argv);
  if (kanca) g_signal_remove_emission_hook(karar_sinyali, kanca);
  EXPECT_EQ(kod, 0);

  std::lock_guard k(m);
  ASSERT_TRUE(sonuclar.count("ana")) << "ana sayfa bitmedi";
  const auto& s = sonuclar["ana"];
  EXPECT_EQ(s["cevap"], (nlohmann::json{{"metin", "Çağrı ığüşöç"}, {"n", 5}}));
  EXPECT_EQ(s["hata"], "Bilinmeyen komut: bozuk");
  EXPECT_EQ(s["olay"], (nlohmann::json{{"satir", "[ADIM] ilerleme ğ"}}));
  EXPECT_EQ(s["csp"], kIcerikGuvenligi);
  EXPECT_EQ(s["satirici"], false) << "satır içi betik çalışmamalı";
  EXPECT_EQ(s["karar"], true) << "görünüm dış adres için karar vermedi";
  EXPECT_EQ(s["yer"], "orvanta://localhost/index.html") << "dış bağlantı görünümü taşımamalı";
  EXPECT_EQ(s["pencere"], "açıldı");
  // Whatever went outside went to the system opener, never into the view.
  for (const auto& k : acici->kayitlar()) EXPECT_EQ(k.rfind("ac:https://example.invalid/", 0), 0u) << k;

  ASSERT_TRUE(sonuclar.count("fatura")) << "fatura penceresi bitmedi";
  const auto& f = sonuclar["fatura"];
  EXPECT_EQ(f["yer"], "?y=%2Ftmp%2Fa.xml");
  EXPECT_EQ(f["yanki"], "Bu pencere bu işlemi yapamaz.");
  EXPECT_EQ(f["ayar"], (nlohmann::json{{"tema", "acik"}}));
  bool etiketli = false;
  for (const auto& [pencere, komut] : cagrilar) etiketli |= pencere == "fatura-1" && komut == "yanki";
  EXPECT_TRUE(etiketli) << "fatura penceresinin çağrısı kendi etiketiyle gelmedi";
}

using sinama::basligi;

// A close request can be refused; the process lives on while any window is
// open, and ends with 0 when the last one closes.
TEST(Pencere, KapanisEngeliVeSonPencere) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;
  auto tablo = sinama::varlik_tablosu(sayfalar_, false);
  MasaustuAyarlari a;
  a.kimlik = "com.orvanta.deneme2";
  a.ana_pencere = PencereIstegi{"main", "Orvanta", "index.html", 800, 600, 400, 300};
  a.varliklar = tablo;
  a.veri_klasoru = oturum.ev.yol() + "/veri";
  a.acici = std::make_shared<SahteAcici>();

  struct Durum {
    Kabuk* kabuk = nullptr;
    int istek = 0;
    std::vector<std::string> adimlar;
    std::string yabanci;              // the handler's answer on a foreign page
    std::vector<std::string> cagrilar;  // calls that reached the dispatcher
  } d;
  auto kurulum = [&d](Kabuk& k) {
    d.kabuk = &k;
    k.kapanis_isleyici_ayarla([&d](const std::string& p) {
      d.adimlar.push_back("istek " + p);
      return p == "main" && d.istek++ == 0;  // the first close of main is refused
    });
    auto r = k.pencere_ac({"fatura-1", "Fatura 1", "fatura.html", 600, 400, 300, 200});
    d.adimlar.push_back(r ? "fatura açıldı" : r.hata());
    auto tekrar = k.pencere_ac({"fatura-1", "Fatura 1", "fatura.html", 600, 400, 300, 200});
    d.adimlar.push_back(tekrar ? "ikinci kez açıldı" : tekrar.hata());
    auto yok = k.pencere_ac({"fatura-2", "Fatura 2", "yok.html", 600, 400, 300, 200});
    d.adimlar.push_back(yok ? "yok açıldı" : yok.hata());
    (void)k.pencere_ac({"yabanci", "Yabancı", "yabanci.html", 600, 400, 300, 200});
  };
  // Each step waits for what the previous one caused, so a slow machine only
  // makes the test slower.
  struct Akis {
    Durum* d;
    int adim = 0;
    bool cagrildi = false;
  } akis{&d};
  g_timeout_add(30, [](gpointer p) -> gboolean {
    auto* a = static_cast<Akis*>(p);
    Durum& d = *a->d;
    if (!d.kabuk) return G_SOURCE_CONTINUE;
    switch (a->adim) {
      case 0: {  // the foreign page has left the program's pages: call from there
        WebKitWebView* v = sinama::gorunumu(basligi("Yabancı"));
        if (g_strcmp0(webkit_web_view_get_uri(v), "about:blank") != 0 || webkit_web_view_is_loading(v))
          return G_SOURCE_CONTINUE;
        // The answer's frame comes as the reason of the promise (never as a
        // script value, see the bridge).
        sinama::betik(v, "return await window.webkit.messageHandlers.orvanta.postMessage({ad: 'yanki', arg: {}})"
                         ".then((v) => 'değer: ' + v, (e) => e.message);",
                      nullptr, [&d](std::string s) { d.yabanci = std::move(s); });
        a->adim = 1;
        return G_SOURCE_CONTINUE;
      }
      case 1:  // answered: ask main to close, which is refused
        if (d.yabanci.empty()) return G_SOURCE_CONTINUE;
        gtk_window_close(basligi("Orvanta"));
        a->adim = 2;
        return G_SOURCE_CONTINUE;
      case 2:  // refused: main is still there; ask again
        if (d.istek < 1) return G_SOURCE_CONTINUE;
        d.adimlar.push_back(d.kabuk->pencere_var("main") ? "main açık" : "main kapandı");
        gtk_window_close(basligi("Orvanta"));
        a->adim = 3;
        return G_SOURCE_CONTINUE;
      case 3:  // main is gone, the invoice window keeps the program running
        if (d.kabuk->pencere_var("main")) return G_SOURCE_CONTINUE;
        d.adimlar.push_back("main kapandı");
        d.adimlar.push_back(d.kabuk->pencere_var("fatura-1") ? "fatura açık" : "fatura kapandı");
        gtk_window_close(basligi("Yabancı"));
        gtk_window_close(basligi("Fatura 1"));
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_REMOVE;
  }, &akis);
  // A guard against a hang, ended as soon as the state comes: generous for a loaded machine.
  guint son = g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, nullptr);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = masaustu_calistir(
      a,
      [&d](Cagri c, const std::string& p) {
        d.cagrilar.push_back(p + " " + c.ad);
        c.yanit.basarisiz("yok");
      },
      kurulum, 1, argv);
  g_source_remove(son);
  EXPECT_EQ(kod, 0);
  EXPECT_EQ(d.adimlar, (std::vector<std::string>{
                           "fatura açıldı", "Bu adla açık bir pencere zaten var: fatura-1",
                           "Pencerenin sayfası bulunamadı: yok.html", "istek main", "main açık", "istek main",
                           "main kapandı", "fatura açık", "istek yabanci", "istek fatura-1"}));
  EXPECT_EQ(d.yabanci, R"({"ok":false,"e":"Bu sayfa uygulamanın komutlarını çağıramaz."})");
  for (const auto& c : d.cagrilar) EXPECT_NE(c.rfind("yabanci", 0), 0u) << "yabancı sayfa dağıtıcıya ulaştı: " << c;
}

}  // namespace
}  // namespace orvanta
