#pragma once
// The program's spine: start-up with the compiled-in configuration, the
// desktop shell's event loop, and the one-time setup step.
#include <chrono>
#include <functional>
#include <string>

#include "platform/kabuk.hpp"
#include "yapilandirma.hpp"

namespace orvanta {

using GunlukYazici = std::function<void(const std::string& duzey, const std::string& mesaj)>;

// What the setup step hands its work to; each part may be left empty.
struct KurulumBaglantilari {
  GunlukYazici gunluk;
  std::function<void()> panik_kancasi_kur;
  std::function<void(Kabuk&)> denetim_dongusu_baslat;
  bool one_getir = true;  // the bring-to-front thread at all
  std::chrono::milliseconds one_getir_ilk{700};
  std::chrono::milliseconds one_getir_ikinci{400};
};

// Registers Yonetici and Hesap (with the account's HTTP client), installs the
// panic hook, writes the start line, starts the update-check loop and the
// thread that brings "main" to the front. Never waits.
void kurulum(Kabuk& kabuk, const UygulamaBaglami& baglam, const KurulumBaglantilari& b);

// The bring-to-front thread's body: restore, show, on top, focus; later no
// longer on top. Requests that cannot be posted are skipped one by one.
void pencereyi_one_getir(Kabuk& kabuk, const std::string& etiket, std::chrono::milliseconds ilk,
                         std::chrono::milliseconds ikinci);

// Builds the configuration on a thread with an 8 MiB stack and waits for it.
UygulamaBaglami baglami_kur();

// run: the desktop program; returns the event loop's exit code.
int calistir(int argc, char** argv);

#ifdef ORVANTA_TEST_DERLEMESI
// `orvanta --yerel-sunucu PORT [--anahtar A]`: the interface for a browser.
int yerel_sunucu_ana(int argc, char** argv);
#endif

}  // namespace orvanta
