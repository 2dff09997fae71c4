#pragma once
// The stored sign-in: one secret under service "Orvanta", account "oturum",
// kept by the desktop's secret service. Without a secret service nothing is
// stored: the secret never falls back to a clear-text file.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/sonuc.hpp"

namespace orvanta {

class SirDeposu {
 public:
  virtual ~SirDeposu() = default;
  // Blocking (a keyring may prompt): call from a worker, not the main thread.
  virtual motor::Sonuc<std::optional<std::string>> oku() = 0;
  virtual motor::Durum yaz(const std::string& sir) = 0;
  virtual motor::Durum sil() = 0;
};

// libsecret, schema "com.orvanta.desktop.Oturum" {service, account}.
std::unique_ptr<SirDeposu> libsecret_deposu();

// Memory only, for tests and the browser transport.
class BellekSirDeposu : public SirDeposu {
 public:
  motor::Sonuc<std::optional<std::string>> oku() override;
  motor::Durum yaz(const std::string& sir) override;
  motor::Durum sil() override;

 private:
  std::mutex m_;
  std::optional<std::string> sir_;
};

}  // namespace orvanta
