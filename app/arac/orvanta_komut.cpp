// orvanta_komut NAME 'JSON': runs one command through the program's own
// dispatcher, on the data folder of this environment (HOME, XDG_DATA_HOME),
// and prints its answer as JSON; a failure prints the Turkish text to stderr
// and exits 1. Events the command sends go to stderr as they come.
// orvanta_komut --liste prints the command table.
#include <cstdio>
#include <iostream>
#include <optional>

#include <asio.hpp>

#include "guncelleme.hpp"
#include "platform/buyuk_sayfa.hpp"
#include "gunluk.hpp"
#include "hesap.hpp"
#include "komutlar.hpp"
#include "yapilandirma.hpp"
#include "platform/acici.hpp"
#include "platform/json_dosya.hpp"
#include "platform/ortam.hpp"

namespace {

int kullanim() {
  std::cerr << "kullanım: orvanta_komut KOMUT 'JSON'\n       orvanta_komut --liste\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  motor::buyuk_sayfalarla_baslat(argv);
  if (argc == 2 && std::string(argv[1]) == "--liste") {
    for (const auto* k : komut::komut_tablosu().liste()) std::cout << komut::imza(*k) << "\n";
    return 0;
  }
  if (argc != 2 && argc != 3) return kullanim();
  std::string ad = argv[1];
  nlohmann::json arg = nlohmann::json::object();
  if (argc == 3) {
    auto j = motor::json_ayristir(argv[2]);
    if (!j) {
      std::cerr << "Argümanlar JSON olarak okunamadı.\n";
      return 2;
    }
    arg = std::move(*j);
  }

  asio::io_context ana;
  auto is = asio::make_work_guard(ana);
  auto acici = gio_acici();  // the desktop's own opener, never a shell
  auto yollar = platform::xdg_yollari(platform::sistem_ortami());
  panik_kancasi_kur(yollar);

  Hizmetler h;
  h.yollar = yollar;
  h.acici = acici.get();
  h.ana = [&ana](std::function<void()> f) { asio::post(ana, std::move(f)); };
  h.olay = [](const std::string& olay, const nlohmann::json& yuk) {
    std::cerr << "olay " << olay << ": " << motor::json_kisa_yaz(yuk) << std::endl;
  };
  Uygulama u(std::move(h));
  // Long commands hold the busy guard; no install can run beside this tool.
  const UygulamaBaglami baglam = uygulama_baglami();
  u.durum_kaydet(std::make_shared<Yonetici>(baglam.surum));
  // The account commands reach the configured backend; no sign-in is stored.
  u.durum_kaydet(std::make_shared<Hesap>(hesap_http_istemcisi(baglam.surum), baglam.arka_uc, nullptr));

  std::optional<Yanit> yanit;
  Cagri c;
  c.ad = ad;
  c.arg = std::move(arg);
  c.yanit = YanitKanali([&ana, &yanit, &is](Yanit y) {
    asio::post(ana, [&yanit, &is, y = std::move(y)] {
      yanit = y;
      is.reset();
    });
  });
  // The dispatcher runs on the main thread, as in the program.
  asio::post(ana, [&u, c = std::make_shared<Cagri>(std::move(c))]() mutable {
    komut::komut_isleyici(u, std::move(*c));
  });
  ana.run();

  if (!yanit) {
    std::cerr << "İşlem tamamlanamadı.\n";
    return 1;
  }
  if (yanit->basarili) {
    std::cout << yanit->json << "\n";
    return 0;
  }
  auto mesaj = motor::json_ayristir(yanit->json);
  std::cerr << (mesaj && mesaj->is_string() ? mesaj->get<std::string>() : yanit->json) << "\n";
  return 1;
}
