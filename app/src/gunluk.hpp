#pragma once
// The log: gunluk/orvanta.log in the data folder, one line per event, written
// at once by its caller and closed again, so the user can copy or delete it
// while the program runs. Logging never fails towards its caller.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ortam.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

// A log larger than this is moved to orvanta.log.1 before the next line.
inline constexpr std::uintmax_t kGunlukDonmeSiniri = 2097152;
inline constexpr size_t kGunlukMesajSiniri = 1500;  // characters, not bytes

// The log folder, created with its parents when missing.
motor::Sonuc<std::filesystem::path> gunluk_klasoru(const platform::Yollar& yollar);
// gunluk_klasoru + "orvanta.log".
motor::Sonuc<std::filesystem::path> gunluk_dosyasi(const platform::Yollar& yollar);

// Appends one line ("2025-03-14 09:05:07 BILGI mesaj"), rotating first when
// the file is over the limit. Writers in this process take turns.
void gunluge_yaz(const platform::Yollar& yollar, std::string_view duzey, std::string_view mesaj);

// The message as it goes into a line: line breaks become spaces, ill-formed
// UTF-8 becomes U+FFFD, cut after 1500 characters.
std::string gunluk_mesaji(std::string_view mesaj);
// One whole line with its line feed, for the given local time.
std::string gunluk_satiri(const std::tm& yerel, std::string_view duzey, std::string_view mesaj);

// The last `adet` lines of orvanta.log, oldest first, without line ends; an
// ill-formed byte shows as U+FFFD instead of hiding the whole log. Empty when
// the log cannot be found or read.
std::vector<std::string> son_gunluk_satirlari(const platform::Yollar& yollar, size_t adet = 120);

// Installs the fault hook: from now on a failed internal check, an exception
// that nothing caught, and a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) write the "HATA … [ÇÖKME]" line to this log before the process
// ends. Before this, faults go to stderr only.
// It also points the engine's library messages at this log
// (kutuphane_gunlugunu_bagla).
void panik_kancasi_kur(std::shared_ptr<const platform::Yollar> yollar);

// From now on the messages of the libraries the engine wraps (qpdf,
// libxlsxwriter) are "HATA" lines of this log instead of text on stderr.
void kutuphane_gunlugunu_bagla(std::shared_ptr<const platform::Yollar> yollar);

// Gives the calling thread an alternate signal stack, so a stack overflow
// still gets its crash line. Every thread the program starts calls it first.
void sinyal_yigini_kur();

#ifdef ORVANTA_TEST_DERLEMESI
// Runs the calling thread past the end of its stack: the crash the signal
// stacks are there for, on purpose, for the tests of the crash line.
[[noreturn]] void yigin_tasir();
#endif

// A failed internal check (an impossible state): logged, then the process ends.
[[noreturn]] void ic_hata(std::string_view mesaj,
                          std::source_location yer = std::source_location::current());
inline void denetle(bool kosul, std::string_view mesaj,
                    std::source_location yer = std::source_location::current()) {
  if (!kosul) ic_hata(mesaj, yer);
}

}  // namespace orvanta
