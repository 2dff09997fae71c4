// The folder picker of the real window, as a company's folder field opens
// it: it starts in the field's folder, or in Documents when that folder is
// not there (never in the empty "Recent" view), and a path typed into it
// and Enter choose that folder; Escape chooses nothing.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtk_pencere.hpp"
#include "pencere_calismasi.hpp"
#include "test_yardimci.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// Asks for the picker and keeps the promise of its answer in the page.
const char* const kIste = R"JS(
window.__klasor = (await import('/js/api.js')).Api.klasorSec('Alış faturaları', baslangic)
  .then((y) => String(y), (e) => 'hata: ' + e.message);
return 'istendi';
)JS";
const char* const kCevap = "return await window.__klasor;";

std::string gercek(const fs::path& p) {
  std::error_code ec;
  auto r = fs::canonical(p, ec);
  return ec ? p.string() : r.string();
}

struct Durum {
  const char* ne;
  std::string baslangic;       // what the field holds
  std::string acilan;          // the folder the picker must show first
  std::string yazilan;         // typed, then Enter; empty: Escape
  std::string cevap;           // what the page gets
};

TEST(KlasorSeciciPenceresi, AlaninKlasorundeAcilirYazilanYoluAlir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik({"xdotool"}); !eksik.empty()) GTEST_SKIP() << eksik;
  test::GeciciKlasor klasor;
  const fs::path belgeler = klasor.yol() / "Belgeler";
  const fs::path alan = belgeler / "Orvanta" / "Firmalar" / "Deneme" / "1_Alis_Faturalari";
  const fs::path hedef = klasor.yol() / "baska-yer" / "alislar 2025";
  fs::create_directories(alan);
  fs::create_directories(hedef);

  const std::vector<Durum> durumlar = {
      {"alanın klasörü, yazılan yol", alan.string(), gercek(alan), hedef.string(), hedef.string()},
      {"olmayan klasör: Belgeler, Escape", (alan / "yok").string(), gercek(belgeler), "", "null"},
  };
  size_t i = 0;
  enum class Adim { iste, acildi, yaz, cevap, sonraki } adim = Adim::iste;
  bool bekleniyor = false;
  std::vector<std::string> acilan, cevaplar;

  sinama::PencereCalismasi c;
  c.kimlik = "com.orvanta.deneme-klasor";
  c.ana = PencereIstegi{"main", "Orvanta", "index.html", 1024, 768, 900, 600};
  c.webview_klasoru = oturum.ev.yol() + "/veri";
  c.klasor = klasor.yol();
  c.adim = [&] {
    if (bekleniyor) return false;
    if (i == durumlar.size()) return true;
    GtkWindow* w = sinama::basligi("Orvanta");
    if (!w || webkit_web_view_is_loading(sinama::gorunumu(w))) return false;
    const Durum& d = durumlar[i];
    switch (adim) {
      case Adim::iste: {
        GVariantDict a;
        g_variant_dict_init(&a, nullptr);
        g_variant_dict_insert(&a, "baslangic", "s", d.baslangic.c_str());
        bekleniyor = true;
        sinama::betik(sinama::gorunumu(w), kIste, g_variant_dict_end(&a), [&](std::string) {
          bekleniyor = false;
          adim = Adim::acildi;
        });
        return false;
      }
      case Adim::acildi: {
        // The picker's own window, in this process: its folder as GTK holds it.
        GtkWindow* s = sinama::basligi("Alış faturaları");
        if (!s || !GTK_IS_FILE_CHOOSER(s) || !gtk_widget_get_mapped(GTK_WIDGET(s))) return false;
        // The chooser loads its folder once it is shown.
        gchar* k = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(s));
        if (!k) return false;
        acilan.push_back(gercek(k));
        g_free(k);
        adim = Adim::yaz;
        return false;
      }
      case Adim::yaz: {
        GtkWindow* s = sinama::basligi("Alış faturaları");
        if (!s) return false;
        bool ok = d.yazilan.empty() ? sinama::tus_bas(s, "Escape")
                                    : sinama::yaz(s, d.yazilan) && sinama::tus_bas(s, "Return");
        if (!ok) {
          cevaplar.push_back("tuşlar gönderilemedi");
          return true;
        }
        adim = Adim::cevap;
        return false;
      }
      case Adim::cevap:
        bekleniyor = true;
        sinama::betik(sinama::gorunumu(w), kCevap, nullptr, [&](std::string m) {
          cevaplar.push_back(std::move(m));
          bekleniyor = false;
          adim = Adim::sonraki;
        });
        return false;
      case Adim::sonraki:
        ++i;
        adim = Adim::iste;
        return false;
    }
    return false;
  };
  auto s = sinama::calistir(std::move(c));
  EXPECT_EQ(s.kod, 0);
  ASSERT_TRUE(s.bitti) << "durum " << i << " bitmedi";
  ASSERT_EQ(acilan.size(), durumlar.size());
  ASSERT_EQ(cevaplar.size(), durumlar.size());
  for (size_t j = 0; j < durumlar.size(); ++j) {
    EXPECT_EQ(acilan[j], durumlar[j].acilan) << durumlar[j].ne;
    EXPECT_EQ(cevaplar[j], durumlar[j].cevap) << durumlar[j].ne;
  }
}

}  // namespace
}  // namespace orvanta
