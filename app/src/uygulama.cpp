/*
 * Fills the gaps in the services it is given, then passes commands' requests on to them; only the
 * path service has no default.
 */
#include "uygulama.hpp"

#include "gunluk.hpp"

namespace orvanta {

Uygulama::Uygulama(Hizmetler h) : h_(std::move(h)) {
  denetle(h_.yollar != nullptr, "uygulama yol hizmeti olmadan kuruldu");
  if (!h_.ortam) h_.ortam = platform::sistem_ortami();
  if (!h_.durumlar) {
    // Owned here, while `h_.durumlar` stays a plain pointer to whichever registry is used.
    kendi_durumlari_ = std::make_unique<DurumKayitlari>();
    h_.durumlar = kendi_durumlari_.get();
  }
  if (!h_.saat) h_.saat = [] { return std::chrono::system_clock::now(); };
}

// The runtime goes first, while the services and registry still exist.
Uygulama::~Uygulama() { calisma_.reset(); }

void Uygulama::olay_gonder(const std::string& ad, const nlohmann::json& yuk) const {
  if (!h_.olay) return;
  try {
    h_.olay(ad, yuk);
  } catch (...) {
    // A window that cannot be reached is no failure of the sender.
  }
}

void Uygulama::ana_is_parcaciginda(std::function<void()> is) const {
  denetle(static_cast<bool>(h_.ana), "ana iş parçacığına iş gönderilemiyor: yürütücü yok");
  h_.ana(std::move(is));
}

void Uygulama::gunluk(std::string_view duzey, std::string_view mesaj) const {
  gunluge_yaz(*h_.yollar, duzey, mesaj);
}

CalismaZamani& Uygulama::calisma() {
  // Threads racing for the first use wait here and share one runtime.
  std::call_once(calisma_bayragi_, [this] { calisma_ = std::make_unique<CalismaZamani>(h_.calisma); });
  return *calisma_;
}

}  // namespace orvanta
