// The invoice window in a real display: the command opens "fatura-0" at its
// size with the real page, and the invoice's own template is drawn on screen;
// "Kapat" and Escape close the window, as its title-bar button does.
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

// Runs the invoice window on a virtual display in two tests. FaturaFirmasi prepares a company
// folder and saves its record, calisma describes the run, and each test adds two callbacks to it.
// The first, hazirla, keeps pointers to the shell and application and starts the save; the second,
// adim, is called repeatedly and returns false to keep waiting or true to end the run. Callbacks
// and test share local variables by reference, so the checks come after calistir returns.
constexpr const char* kBaslik = "Fatura TDR2025000000101";

// Pixels of the template's heading colour (#123456) on screen.
int baslik_rengi_sayisi(GtkWindow* w) {
  // All three channels must match exactly, so a blended pixel at the edge of a letter is not
  // counted.
  return sinama::nokta_say(w, 0, 0, 0, 0, [](int r, int g, int b) { return r == 0x12 && g == 0x34 && b == 0x56; });
}

// The test company with its invoice folder, in the run's Documents folder.
struct FaturaFirmasi {
  fs::path kok;
  // xml is known from the start, while id stays empty until the save is answered; the tests read
  // an empty id as "not ready yet".
  std::string xml, id;

  explicit FaturaFirmasi(const fs::path& klasor) : kok(klasor / "Belgeler" / "Firma") {
    fs::create_directories(kok);
    // The target folder already exists, so the fixture's contents land directly in it and the run
    // works on its own copy.
    fs::copy(fs::path(ORVANTA_KOK) / "tests/e2e/veri/fatura_firma", kok, fs::copy_options::recursive);
    xml = (kok / "1_Alis" / "TDR2025000000101.xml").string();
  }
  void kaydet(Uygulama& u) {
    nlohmann::json firma = {{"unvan", "KARAÇAM MAKİNE"}, {"vkn", "4810273659"},
                            {"alis_dir", (kok / "1_Alis").string()}, {"satis_dir", (kok / "2_Satis").string()},
                            {"edefter_dir", (kok / "3_eDefter").string()}};
    // The answer arrives later and writes through this, so the object must outlive the run. A
    // refused save leaves id empty and adim goes on waiting.
    sinama::komut(u, "firma_kaydet", {{"firma", firma}}, [this](Yanit y) {
      if (y.basarili) id = nlohmann::json::parse(y.json).value("id", "");
    });
  }
  // Call this only once id is filled; before that the request would carry an empty company id.
  nlohmann::json pencere_istegi() const {
    return {{"firmaId", id}, {"yol", xml}, {"faturaNo", "TDR2025000000101"}, {"tarih", ""}, {"not", ""}};
  }
};

sinama::PencereCalismasi calisma(const char* kimlik, const sinama::GeciciEv& ev, const test::GeciciKlasor& klasor) {
  sinama::PencereCalismasi c;
  c.kimlik = kimlik;
  c.ana = PencereIstegi{"main", "Orvanta", "fatura.html", 600, 400, 300, 200};
  c.webview_klasoru = ev.yol() + "/veri";
  c.klasor = klasor.yol();
  return c;
}

TEST(FaturaPenceresi, GercekPenceredeSablonlaAcilir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik(); !eksik.empty()) GTEST_SKIP() << eksik;
  test::GeciciKlasor klasor;
  FaturaFirmasi firma(klasor.yol());

  Uygulama* u = nullptr;
  Kabuk* kabuk = nullptr;
  bool istendi = false, acildi = false, cizildi = false, etiket = false;
  std::string acma_hatasi;
  int genislik = 0, yukseklik = 0;
  auto c = calisma("com.orvanta.deneme3", oturum.ev, klasor);
  c.hazirla = [&](Kabuk& k, Uygulama& uy) {
    u = &uy;
    kabuk = &k;
    firma.kaydet(uy);
  };
  // Waits until the template's heading is on screen, then records.
  c.adim = [&] {
    if (firma.id.empty()) return false;
    // adim runs many times, so the flag is raised before the command is sent and only one window
    // is asked for.
    if (!istendi) {
      istendi = true;
      sinama::komut(*u, "fatura_penceresi_ac", firma.pencere_istegi(), [&](Yanit y) {
        acildi = y.basarili;
        if (!y.basarili) acma_hatasi = y.json;
      });
    }
    // Waits while there is neither success nor an error. An error goes on to the lookup below,
    // finds no window and ends the run.
    if (!acildi && acma_hatasi.empty()) return false;
    GtkWindow* w = sinama::basligi(kBaslik);
    if (!w) return true;
    etiket = kabuk->pencere_var("fatura-0");
    gtk_window_get_size(w, &genislik, &yukseklik);
    // With 19 matching pixels the polling goes on, with 20 it ends. Label and size are read again
    // on each pass, so the last pass counts.
    cizildi = baslik_rengi_sayisi(w) >= 20;
    return cizildi;
  };
  auto s = sinama::calistir(std::move(c));
  EXPECT_EQ(s.kod, 0);
  EXPECT_FALSE(firma.id.empty());
  EXPECT_TRUE(acildi) << acma_hatasi;
  EXPECT_TRUE(cizildi) << "faturanın şablonu ekranda görünmedi";
  // The counter is process-wide; ctest runs each test in a process of its own.
  EXPECT_TRUE(etiket) << "pencere fatura-0 adıyla açılmadı";
  EXPECT_EQ(genislik, 1100);
  EXPECT_EQ(yukseklik, 780);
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

TEST(FaturaPenceresi, KapatVeEscapePencereyiKapatir) {
  sinama::SanalOturum oturum;
  if (auto eksik = oturum.eksik({"xdotool"}); !eksik.empty()) GTEST_SKIP() << eksik;
  test::GeciciKlasor klasor;
  FaturaFirmasi firma(klasor.yol());

  const std::vector<KapatmaVakasi> vakalar = {{"Kapat düğmesi", Kapatma::dugme}, {"Escape tuşu", Kapatma::escape}};
  std::vector<bool> kapandi(vakalar.size(), false);
  // The steps run in the order listed and then start again for the next case. The command's answer
  // moves aciliyor on and the script's answer moves bekleniyor on; adim itself moves the others.
  enum { acilacak, aciliyor, hazirlaniyor, bekleniyor, eylem, kapaniyor } asama = acilacak;
  size_t vaka = 0;
  std::string dugme, hata;
  bool ana_acik = false;
  Uygulama* u = nullptr;
  Kabuk* kabuk = nullptr;
  auto c = calisma("com.orvanta.deneme5", oturum.ev, klasor);
  c.hazirla = [&](Kabuk& k, Uygulama& uy) {
    u = &uy;
    kabuk = &k;
    firma.kaydet(uy);
  };
  // Each case opens a window, waits for its page, closes it as the user
  // would and waits for the window to go; every step waits for its state.
  c.adim = [&] {
    // Each case opens one window, so the case number is also the window's number: "fatura-0", then
    // "fatura-1".
    const std::string etiket = "fatura-" + std::to_string(vaka);
    GtkWindow* w = sinama::basligi(kBaslik);
    switch (asama) {
      case acilacak:
        if (firma.id.empty()) return false;
        // Set before the command is sent, so that an answer arriving at once is not overwritten.
        asama = aciliyor;
        sinama::komut(*u, "fatura_penceresi_ac", firma.pencere_istegi(), [&](Yanit y) {
          if (y.basarili) asama = hazirlaniyor;
          else hata = y.json;
        });
        return false;
      case aciliyor:
        return !hata.empty();
      case hazirlaniyor:
        if (!w || !kabuk->pencere_var(etiket) || webkit_web_view_is_loading(sinama::gorunumu(w))) return false;
        asama = bekleniyor;
        sinama::betik(sinama::gorunumu(w), kKapatDugmesi, nullptr, [&](std::string c) {
          dugme = std::move(c);
          asama = eylem;
        });
        return false;
      case bekleniyor:
        return false;
      case eylem: {
        // Parsing does not throw here: the script's "yok" is no JSON, fails the array check and is
        // reported with its text.
        auto xy = nlohmann::json::parse(dugme, nullptr, false);
        if (!w || !xy.is_array() || xy.size() != 2) {
          hata = "Kapat düğmesi bulunamadı: " + dugme;
          return true;
        }
        const bool gitti = vakalar[vaka].nasil == Kapatma::dugme
                               ? sinama::tikla(w, xy[0].get<int>(), xy[1].get<int>())
                               : sinama::tus_bas(w, "Escape");
        if (!gitti) hata = "olay gönderilemedi";
        asama = kapaniyor;
        return !gitti;
      }
      case kapaniyor:
        if (kabuk->pencere_var(etiket)) return false;
        kapandi[vaka] = true;
        asama = acilacak;
        // The main window is looked up after the last case, while the run is still going.
        if (++vaka < vakalar.size()) return false;
        ana_acik = kabuk->pencere_var("main");
        return true;
    }
    return true;
  };
  auto s = sinama::calistir(std::move(c));
  EXPECT_EQ(s.kod, 0);
  EXPECT_EQ(hata, "");
  for (size_t i = 0; i < vakalar.size(); ++i)
    EXPECT_TRUE(kapandi[i]) << vakalar[i].ad << " fatura penceresini kapatmadı";
  // ana_acik is set only when both cases finished; checking it after an early end would report a
  // second, misleading failure.
  if (vaka == vakalar.size()) {
    EXPECT_TRUE(ana_acik) << "ana pencere de kapandı";
  }
}

}  // namespace
}  // namespace orvanta
