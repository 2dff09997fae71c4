#pragma once
// What the build fixes for the program: identity, the main window, the
// update service and the embedded interface. Nothing of it is read from a
// file at run time.
#include <span>
#include <string>

#include "hesap.hpp"
#include "platform/gomulu.hpp"
#include "platform/kabuk.hpp"

namespace orvanta {

inline constexpr const char* kUrunAdi = "Orvanta";
inline constexpr const char* kSurum = "0.1.7";
inline constexpr const char* kKimlik = "com.orvanta.desktop";

struct GuncellemeAyari {
  std::string uc_nokta;      // "https://<server>/latest.json"
  std::string acik_anahtar;  // Base64 of the minisign public-key file
};

struct UygulamaBaglami {
  std::string urun_adi;
  std::string surum;
  std::string kimlik;
  PencereIstegi ana_pencere;
  GuncellemeAyari guncelleme;
  ArkaUcAyari arka_uc;  // test builds: ORVANTA_ARKA_UC_ADRESI / _ANAHTARI override
  std::span<const GomuluDosya> varliklar;
  std::string aciklama;  // package description
};

UygulamaBaglami uygulama_baglami();

}  // namespace orvanta
