#pragma once
// What the rest of the program uses of the application shell (the desktop
// window or the browser transport): events to the pages, further windows,
// window requests, the shared state objects, dialogs, the opener and the
// stored sign-in. Every member may be called from any thread.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/cagri.hpp"
#include "platform/acici.hpp"
#include "platform/diyaloglar.hpp"
#include "platform/durumlar.hpp"
#include "platform/sir_deposu.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

struct PencereIstegi {
  std::string etiket;  // "fatura-3"
  std::string baslik;
  std::string sayfa;   // "fatura.html?f=...": an embedded page with its query
  int genislik = 1180, yukseklik = 760;
  int en_az_genislik = 900, en_az_yukseklik = 600;
};

// Carried out on the main thread in the order asked.
enum class PencereIslemi { kucultmeyi_kaldir, goster, ustte_tut, ustte_tutmayi_birak, odaklan };

// The command handler: gets every call of a page with the label of the
// window that made it.
using KomutIsleyici = std::function<void(Cagri cagri, const std::string& pencere)>;
// Asked on a window's close request; true keeps the window open.
using KapanisIsleyici = std::function<bool(const std::string& pencere)>;

class Kabuk {
 public:
  virtual ~Kabuk() = default;

  // To every window of the program; pages get it through their listeners.
  virtual void olay_gonder(const std::string& ad, const nlohmann::json& yuk) = 0;
  // Builds another window; fails with a Turkish text when the label is in use
  // or the page cannot be opened. Returns once the window exists.
  virtual motor::Durum pencere_ac(const PencereIstegi& istek) = 0;
  // false when no window has that label or the request could not be posted.
  virtual bool pencere_istegi(const std::string& etiket, PencereIslemi islem) = 0;
  virtual bool pencere_var(const std::string& etiket) = 0;
  virtual void kapanis_isleyici_ayarla(KapanisIsleyici isleyici) = 0;

  virtual Diyaloglar& diyaloglar() = 0;
  virtual Acici& acici() = 0;
  virtual SirDeposu& sir_deposu() = 0;
  DurumKayitlari& durumlar() { return durumlar_; }

  // An OlayGonderici bound to this shell, for the dispatcher and the tasks.
  OlayGonderici olay_gonderici() {
    return [this](const std::string& ad, const nlohmann::json& yuk) { olay_gonder(ad, yuk); };
  }

 private:
  DurumKayitlari durumlar_;
};

}  // namespace orvanta
