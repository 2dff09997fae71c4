#pragma once
// The desktop shell: GTK 3 windows with WebKitGTK views showing the embedded
// interface from the "orvanta" URI scheme, the command bridge, events, drops,
// the close veto and the single-instance guard (GtkApplication).
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gomulu.hpp"
#include "platform/kabuk.hpp"

namespace orvanta {

struct MasaustuAyarlari {
  std::string kimlik;          // "com.orvanta.desktop": key of the single-instance guard
  PencereIstegi ana_pencere;   // the window "main"
  std::span<const GomuluDosya> varliklar;
  std::string veri_klasoru;    // the web view keeps its storage below it
  // Left empty, the desktop's own services serve (tests put stand-ins here).
  std::shared_ptr<Diyaloglar> diyaloglar;
  std::shared_ptr<Acici> acici;
  std::shared_ptr<SirDeposu> sir_deposu;
  // Asked in the first instance before any window or web context exists:
  // false ends this start with code 0 (another process has the data folder).
  std::function<bool(const std::vector<std::string>& argumanlar)> ilk_kopya;
  // Asked when the last window has closed: while it answers true the process
  // stays, without a window, and a second launch opens "main" again.
  std::function<bool()> is_suruyor;
  std::function<void(const std::string& duzey, const std::string& mesaj)> gunluk;
};

// Runs the event loop and returns its exit code: 0 when the last window has
// closed and no work is under way, and for a second launch, which hands over
// to the running instance.
// `kurulum` runs once, on the main thread, after the window "main" exists.
// A shell that cannot start prints "Orvanta başlatılamadı: …" and ends the
// process with code 1.
int masaustu_calistir(const MasaustuAyarlari& ayarlar, KomutIsleyici komutlar,
                      std::function<void(Kabuk&)> kurulum, int argc, char** argv);

// The local paths of a dropped text/uri-list; other URIs are left out.
std::vector<std::string> birakilan_yollar(const std::vector<std::string>& uriler);

// Whether a navigation may stay in the view: the program's own pages and the
// frames they build; everything else is refused (web addresses go to the
// system opener).
bool gezinmeye_izin(const std::string& uri);

// What the program says when GTK finds no display, given the DISPLAY and
// WAYLAND_DISPLAY of its environment (null when unset): what is missing and
// what to do, as a console user who started it outside a desktop needs.
std::string ekran_yok_mesaji(const char* display, const char* wayland_display);

}  // namespace orvanta
