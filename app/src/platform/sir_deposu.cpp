#include "platform/sir_deposu.hpp"

#include <libsecret/secret.h>

namespace orvanta {

namespace {

const SecretSchema* sema() {
  static const SecretSchema s = {
      "com.orvanta.desktop.Oturum",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

constexpr const char* kHizmet = "Orvanta";
constexpr const char* kHesap = "oturum";

class LibsecretDeposu : public SirDeposu {
 public:
  motor::Sonuc<std::optional<std::string>> oku() override {
    GError* e = nullptr;
    gchar* p = secret_password_lookup_sync(sema(), nullptr, &e, "service", kHizmet, "account", kHesap, nullptr);
    if (e) {
      g_error_free(e);
      return motor::hata("Kayıtlı oturum okunamadı: anahtar deposuna ulaşılamadı.");
    }
    if (!p) return std::optional<std::string>{};
    std::string s = p;
    secret_password_free(p);
    return std::optional<std::string>{std::move(s)};
  }

  // May wait as long as the desktop's prompt stays open (a keyring to make
  // or unlock); the library runs its own loop on this thread meanwhile.
  motor::Durum yaz(const std::string& sir) override {
    GError* e = nullptr;
    gboolean ok = secret_password_store_sync(sema(), SECRET_COLLECTION_DEFAULT, "Orvanta", sir.c_str(), nullptr, &e,
                                             "service", kHizmet, "account", kHesap, nullptr);
    // The library's reason, for the log only: it never holds the secret.
    std::string neden = e && e->message ? e->message : "";
    if (e) g_error_free(e);
    if (ok) return {};
    if (neden.empty()) return motor::hata("Oturum kaydedilemedi: anahtar deposu isteği kapatıldı.");
    return motor::hata("Oturum kaydedilemedi: anahtar deposuna ulaşılamadı (" + neden + ").");
  }

  motor::Durum sil() override {
    GError* e = nullptr;
    secret_password_clear_sync(sema(), nullptr, &e, "service", kHizmet, "account", kHesap, nullptr);
    if (e) {
      g_error_free(e);
      return motor::hata("Kayıtlı oturum silinemedi: anahtar deposuna ulaşılamadı.");
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<SirDeposu> libsecret_deposu() { return std::make_unique<LibsecretDeposu>(); }

}  // namespace orvanta
