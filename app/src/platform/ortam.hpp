#pragma once
// The environment values and known folders the program reads, behind small
// interfaces so tests can hand in their own (GLib caches the real ones).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sonuc.hpp"

namespace orvanta::platform {

class Ortam {
 public:
  virtual ~Ortam() = default;
  // The variable's value; nullopt when it is not set.
  virtual std::optional<std::string> deger(const std::string& ad) const = 0;
};

// The process environment.
std::shared_ptr<const Ortam> sistem_ortami();

// The computer's and the user's names for the device fingerprint. Linux sets
// neither COMPUTERNAME nor USERNAME: without them the host name and the login
// name stand in, so installations do not all send the same fingerprint.
std::optional<std::string> bilgisayar_adi(const Ortam& ortam);
std::optional<std::string> kullanici_adi(const Ortam& ortam);

// A fixed set of values, for tests and tools.
class SabitOrtam : public Ortam {
 public:
  SabitOrtam() = default;
  explicit SabitOrtam(std::map<std::string, std::string> d) : d_(std::move(d)) {}
  void ata(const std::string& ad, std::string deger) { d_[ad] = std::move(deger); }
  std::optional<std::string> deger(const std::string& ad) const override;

 private:
  std::map<std::string, std::string> d_;
};

class Yollar {
 public:
  virtual ~Yollar() = default;
  // The program's own folder for its data (not created here).
  virtual motor::Sonuc<std::filesystem::path> uygulama_veri_klasoru() const = 0;
  // The user's Documents folder.
  virtual motor::Sonuc<std::filesystem::path> belgeler_klasoru() const = 0;
  // The user's Downloads folder, where the screens' lists are saved.
  virtual motor::Sonuc<std::filesystem::path> indirilenler_klasoru() const = 0;
};

// The application identifier, which names the data folder.
inline constexpr const char* kUygulamaKimligi = "com.orvanta.desktop";

// The XDG rules over an environment: data under $XDG_DATA_HOME (an absolute
// path) or $HOME/.local/share, joined with the identifier; Documents from
// XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents;
// Downloads likewise from XDG_DOWNLOAD_DIR, else $HOME/Downloads.
std::shared_ptr<const Yollar> xdg_yollari(std::shared_ptr<const Ortam> ortam);

// Where a new file named `ad` goes in `klasor` without replacing one: the
// name itself, else "stem (1).ext", "stem (2).ext" and on up to 999; nullopt
// when all of them are taken.
std::optional<std::filesystem::path> yeni_dosya_yolu(const std::filesystem::path& klasor, const std::string& ad);

// Fixed folders, for tests.
class SabitYollar : public Yollar {
 public:
  explicit SabitYollar(std::filesystem::path veri, std::filesystem::path belgeler = {},
                       std::filesystem::path indirilenler = {})
      : veri_(std::move(veri)), belgeler_(std::move(belgeler)), indirilenler_(std::move(indirilenler)) {}
  motor::Sonuc<std::filesystem::path> uygulama_veri_klasoru() const override;
  motor::Sonuc<std::filesystem::path> belgeler_klasoru() const override;
  motor::Sonuc<std::filesystem::path> indirilenler_klasoru() const override;

 private:
  std::filesystem::path veri_, belgeler_, indirilenler_;
};

}  // namespace orvanta::platform
