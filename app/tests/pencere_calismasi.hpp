#pragma once
// One run of the program's desktop shell in a test's virtual display, with
// the application behind it built as the program builds it: the window tests
// give their window and their steps only. Beside it the asset table of a
// test's own pages.
#include <brotli/encode.h>
#include <glib.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "sanal_ekran.hpp"
#include "test_yardimci.hpp"
#include "guncelleme.hpp"
#include "komutlar.hpp"
#include "platform/acici.hpp"
#include "platform/ana_dongu.hpp"
#include "platform/gomulu.hpp"
#include "platform/masaustu.hpp"
#include "platform/ortam.hpp"
#include "uygulama.hpp"

namespace sinama {

// A private HOME, display and session bus for one window test; `eksik` names
// what could not be had (the test is then skipped), or is empty.
struct SanalOturum {
  GeciciEv ev;
  SanalEkran ekran;
  OturumVeriYolu yol;

  std::string eksik(std::initializer_list<const char*> araclar = {}) const {
    if (!ekran.hazir()) return "Xvfb başlatılamadı";
    if (!yol.hazir()) return "oturum veri yolu başlatılamadı";
    for (const char* a : araclar)
      if (!arac_var(a)) return std::string(a) + " yok";
    return "";
  }
};

// One of the engine's test companies (motor/tests/veri/<ad>) as a window test
// saves it: its folders absolute, its outputs under `klasor`/Ciktilar.
inline nlohmann::json deneme_firmasi(const std::string& ad, const std::filesystem::path& klasor) {
  const std::filesystem::path veri = std::filesystem::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / ad;
  nlohmann::json firma = nlohmann::json::parse(test::oku(veri / "firma.json"));
  for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
    firma[k] = (veri / firma[k].get<std::string>()).string();
  firma["cikti_dir"] = (klasor / "Ciktilar").string();
  return firma;
}

struct PencereCalismasi {
  std::string kimlik;             // the application id: one per test, so runs never meet
  orvanta::PencereIstegi ana;     // the main window and its page
  std::string webview_klasoru;    // the web view's storage (the test's HOME)
  std::filesystem::path klasor;   // the data and Documents folders of the run
  // Once the shell is up: the test stores its data and starts its commands.
  std::function<void(orvanta::Kabuk&, orvanta::Uygulama&)> hazirla;
  // Called every 100 ms on the main loop; the run ends when it answers true.
  std::function<bool()> adim;
  int sinir_saniye = 180;  // only a guard against a hang
};

struct CalismaSonucu {
  int kod = -1;
  bool bitti = false;  // the steps ended the run, not the guard
};

inline CalismaSonucu calistir(PencereCalismasi c) {
  struct Durum {
    PencereCalismasi* c;
    std::unique_ptr<orvanta::Uygulama> u;
    bool bitti = false, sure_doldu = false;
  } d{&c, nullptr};
  orvanta::MasaustuAyarlari a;
  a.kimlik = c.kimlik;
  a.ana_pencere = c.ana;
  a.varliklar = orvanta::gomulu_tablo();
  a.veri_klasoru = c.webview_klasoru;
  a.acici = std::make_shared<orvanta::SahteAcici>();
  auto kurulum = [&d](orvanta::Kabuk& k) {
    orvanta::Hizmetler h;
    h.yollar = std::make_shared<orvanta::platform::SabitYollar>(d.c->klasor / "veri", d.c->klasor / "Belgeler");
    h.acici = &k.acici();
    h.durumlar = &k.durumlar();
    h.olay = k.olay_gonderici();
    h.ana = [](std::function<void()> is) { orvanta::ana_donguye_gonder(std::move(is)); };
    h.kabuk = &k;
    d.u = std::make_unique<orvanta::Uygulama>(std::move(h));
    k.durumlar().kaydet(std::make_shared<orvanta::Yonetici>("0.1.7"));
    if (d.c->hazirla) d.c->hazirla(k, *d.u);
  };
  guint adimci = g_timeout_add(100, [](gpointer p) -> gboolean {
    auto& d = *static_cast<Durum*>(p);
    if (!d.u || !d.c->adim()) return G_SOURCE_CONTINUE;
    d.bitti = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, &d);
  guint sinir = g_timeout_add_seconds(c.sinir_saniye, [](gpointer p) -> gboolean {
    static_cast<Durum*>(p)->sure_doldu = true;
    g_application_quit(g_application_get_default());
    return G_SOURCE_REMOVE;
  }, &d);
  char ad[] = "app_tests";
  char* argv[] = {ad, nullptr};
  int kod = orvanta::masaustu_calistir(
      a, [&d](orvanta::Cagri k, const std::string&) { orvanta::komut::komut_isleyici(*d.u, std::move(k)); }, kurulum,
      1, argv);
  if (!d.sure_doldu) g_source_remove(sinir);
  if (!d.bitti) g_source_remove(adimci);
  d.u.reset();
  return {kod, d.bitti};
}

// One command through the dispatcher, answered on the main loop.
inline void komut(orvanta::Uygulama& u, const std::string& ad, nlohmann::json arg,
                  std::function<void(orvanta::Yanit)> cevap) {
  orvanta::Cagri c;
  c.ad = ad;
  c.arg = std::move(arg);
  c.yanit = orvanta::YanitKanali([cevap = std::move(cevap)](orvanta::Yanit y) {
    orvanta::ana_donguye_gonder([cevap, y] { cevap(y); });
  });
  orvanta::komut::komut_isleyici(u, std::move(c));
}

// A page a test serves in place of, or beside, the embedded interface, and
// its packed bytes once it is in a table.
struct TestSayfasi {
  std::string yol, icerik, sikisik;
};

// An asset table of `sayfalar`, packed as the build packs the interface,
// after the embedded interface when `gomulu_ile`; sorted by path, as the
// table is searched. The table points into `sayfalar`.
inline std::vector<orvanta::GomuluDosya> varlik_tablosu(std::vector<TestSayfasi>& sayfalar, bool gomulu_ile) {
  std::vector<orvanta::GomuluDosya> t;
  if (gomulu_ile) t.assign(orvanta::gomulu_tablo().begin(), orvanta::gomulu_tablo().end());
  for (auto& s : sayfalar) {
    size_t boyut = BrotliEncoderMaxCompressedSize(s.icerik.size());
    s.sikisik.resize(boyut);
    BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, s.icerik.size(),
                          reinterpret_cast<const uint8_t*>(s.icerik.data()), &boyut,
                          reinterpret_cast<uint8_t*>(s.sikisik.data()));
    s.sikisik.resize(boyut);
    t.push_back({s.yol.c_str(), reinterpret_cast<const unsigned char*>(s.sikisik.data()), s.sikisik.size(),
                 s.icerik.size()});
  }
  std::sort(t.begin(), t.end(), [](auto& a, auto& b) { return std::string(a.yol) < b.yol; });
  return t;
}

}  // namespace sinama
