#pragma once
// The application handle that every command receives: the platform services
// of the transport, the shared state objects and the asynchronous runtime.
// Commands know nothing of windows; they reach the shell only through this.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "calisma.hpp"
#include "platform/cagri.hpp"
#include "platform/acici.hpp"
#include "platform/durumlar.hpp"
#include "platform/ortam.hpp"

namespace orvanta {
class Kabuk;
}

namespace orvanta {

using Saat = std::function<std::chrono::system_clock::time_point()>;

struct Hizmetler {
  std::shared_ptr<const platform::Yollar> yollar;  // required
  std::shared_ptr<const platform::Ortam> ortam;    // default: the process environment
  Acici* acici = nullptr;                          // owned by the transport
  DurumKayitlari* durumlar = nullptr;              // default: the handle's own registry
  OlayGonderici olay;                              // default: events are dropped
  AnaYurutucu ana;                                 // required for commands that need the main thread
  Saat saat;                                       // default: the system clock
  CalismaAyari calisma;                            // pool sizes
  Kabuk* kabuk = nullptr;                          // windows, dialogs, stored sign-in; owned by the transport
};

class Uygulama {
 public:
  explicit Uygulama(Hizmetler h);
  ~Uygulama();  // stops the runtime; tasks still running are abandoned
  Uygulama(const Uygulama&) = delete;
  Uygulama& operator=(const Uygulama&) = delete;

  const platform::Yollar& yollar() const { return *h_.yollar; }
  std::shared_ptr<const platform::Yollar> yollar_paylasimi() const { return h_.yollar; }
  const platform::Ortam& ortam() const { return *h_.ortam; }
  // The system opener; a command that needs it fails in Turkish without one.
  Acici* acici() const { return h_.acici; }
  // The shell (further windows, dialogs, the stored sign-in); nullptr in
  // tools and tests without one.
  Kabuk* kabuk() const { return h_.kabuk; }
  std::chrono::system_clock::time_point simdi() const { return h_.saat(); }

  // To every window; failures are ignored, as every caller does.
  void olay_gonder(const std::string& ad, const nlohmann::json& yuk) const;
  // Runs `is` on the main thread, behind what is already queued there.
  void ana_is_parcaciginda(std::function<void()> is) const;
  const AnaYurutucu& ana() const { return h_.ana; }

  // One line of the program's log.
  void gunluk(std::string_view duzey, std::string_view mesaj) const;

  // Shared state objects (Yonetici, Hesap) by type, registered by the setup step.
  DurumKayitlari& durumlar() const { return *h_.durumlar; }
  template <class T>
  void durum_kaydet(std::shared_ptr<T> d) const { durumlar().kaydet<T>(std::move(d)); }
  template <class T>
  std::shared_ptr<T> durum() const { return durumlar().bul<T>(); }

  // Created at first use.
  CalismaZamani& calisma();

 private:
  Hizmetler h_;
  std::unique_ptr<DurumKayitlari> kendi_durumlari_;
  std::once_flag calisma_bayragi_;
  std::unique_ptr<CalismaZamani> calisma_;
};

}  // namespace orvanta
