#pragma once
// The account's shared state, as the setup step creates it: signed out,
// holding the shared HTTP client, no tokens. The stored sign-in is read
// later, by the account's own start.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http.hpp"

namespace orvanta {

struct HesapDurumu {
  bool giris = false;
  bool profil_var = false;
  std::string eposta;
  std::string kullanici;
  bool cevrimici = false;
  std::string mesaj;
};

struct GirisOturumu {
  std::string erisim_anahtari;
  std::string yenileme_anahtari;
  long long bitis = 0;  // UNIX seconds
};

class Hesap {
 public:
  explicit Hesap(std::shared_ptr<HttpIstemci> http) : http_(std::move(http)) {}

  HttpIstemci& http() const { return *http_; }
  std::shared_ptr<HttpIstemci> http_paylasimi() const { return http_; }

  HesapDurumu durum() const {
    std::lock_guard k(kilit_);
    return durum_;
  }
  template <class F>
  void durumu_degistir(F f) {
    std::lock_guard k(kilit_);
    f(durum_);
  }

  // Held across a whole refresh, so two tasks never use one refresh token.
  std::mutex oturum_kilidi;
  std::optional<GirisOturumu> oturum;

 private:
  std::shared_ptr<HttpIstemci> http_;
  mutable std::mutex kilit_;
  HesapDurumu durum_;
};

}  // namespace orvanta
