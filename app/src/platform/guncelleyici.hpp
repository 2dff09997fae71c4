#pragma once
// The updater service: versions, the signed manifest, the capped download,
// the minisign signature check (libsodium) and replacing the running
// executable. No state of its own; the update manager drives it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace orvanta::guncelleyici {

inline constexpr const char* kPlatform = "linux-x86_64";
inline constexpr std::uint64_t kPaketSiniri = 300ull << 20;
inline constexpr std::uint64_t kBildirimSiniri = 1ull << 20;

// major.minor.patch with an optional pre-release ("1.2.3-beta.1"); digits
// only in the three numbers, no build part.
bool surum_gecerli(std::string_view s);
// <0, 0, >0; a pre-release is lower than its release. Both must be valid.
int surum_karsilastir(std::string_view a, std::string_view b);

struct Bildirim {
  std::string surum;
  std::optional<std::string> notlar;
  std::string adres;  // the package
  std::string imza;   // Base64 of the whole signature file
};
// The manifest's fields, the package at the top level or under
// platforms["linux-x86_64"].
motor::Sonuc<Bildirim> bildirim_coz(std::string_view govde);

// Verifies `veri` against a minisign signature with the public key (Base64
// of the key file), both forms (whole file and BLAKE2b prehash); the trusted
// comment must name `surum` as "surum:{surum}" and, when it names a
// platform, ours.
motor::Durum imza_dogrula(std::string_view veri, std::string_view imza_b64, std::string_view anahtar_b64,
                          std::string_view surum);

struct IndirmeAyari {
  bool yerel_http = false;  // honoured only in test builds, loopback only
  std::string ca_dosyasi;
  std::string kullanici_araci;
  std::uint64_t sinir = kPaketSiniri;
  // A connection that brings nothing for this long is given up.
  std::chrono::milliseconds sure_siniri{20000};
  // The whole download ends by this deadline, so a server that trickles a
  // few bytes a second cannot hold a check for ever. With `asgari_hiz` (bytes
  // per second) the deadline grows to size / asgari_hiz, the size being the
  // announced one or, without one, `sinir`.
  std::chrono::milliseconds toplam_sure{60000};
  std::uint64_t asgari_hiz = 0;
  // Gets the library's own (English) text of a failed transfer.
  std::function<void(const std::string&)> gunluk;
};
inline constexpr const char* kSureDolduMetni = "Güncelleme indirilemedi: süre doldu.";
// GET of one address into memory: https only, at most 3 redirects (https
// only), refused when the announced or the received length passes the
// limit, status 200 only, ended at its deadline with kSureDolduMetni.
// Transfer failures read "Güncelleme sunucusuna ulaşılamadı: " and the
// short name of the failure.
motor::Sonuc<std::string> indir(const std::string& adres, const IndirmeAyari& ayar);

// The running executable.
std::filesystem::path calisan_program();
// Writes the bytes beside `program` (exclusive create), flushes, makes it
// executable and renames it over `program`.
motor::Durum programi_degistir(const std::filesystem::path& program, std::string_view bayt);
// Starts the program directly, without a shell.
motor::Durum programi_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar);
// Gives up the single-instance name on the session bus, so the new process
// does not hand over to this one.
void tek_ornek_adini_birak(const std::string& kimlik);

}  // namespace orvanta::guncelleyici
