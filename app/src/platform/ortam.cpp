/*
 * Answers where the program keeps its data, where the user's folders are, and what the machine and
 * the user are called. XdgYollari reads variables through the Ortam it is given, never straight
 * from the process, so a SabitOrtam can drive the same rules; when HOME does not help, it asks the
 * password database. User folders come from user-dirs.dirs first and a default under the home
 * folder second. Nothing here creates a folder or a file.
 */
#include "platform/ortam.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

class SistemOrtami : public Ortam {
 public:
  // An empty variable comes back as an empty string, not nullopt; callers that need more check it
  // themselves, as mutlak_deger does.
  std::optional<std::string> deger(const std::string& ad) const override {
    const char* d = std::getenv(ad.c_str());
    if (!d) return std::nullopt;
    return std::string(d);
  }
};

// Shared by XdgYollari and SabitYollar, so both report an unknown folder in the same words.
const char* kVeriYok = "Uygulama veri klasörü belirlenemedi: ev klasörü bilinmiyor.";
const char* kBelgelerYok = "Belgeler klasörü belirlenemedi: ev klasörü bilinmiyor.";
const char* kIndirilenlerYok = "İndirilenler klasörü belirlenemedi: ev klasörü bilinmiyor.";

class XdgYollari : public Yollar {
 public:
  explicit XdgYollari(std::shared_ptr<const Ortam> o) : o_(std::move(o)) {}

  motor::Sonuc<fs::path> uygulama_veri_klasoru() const override {
    // XDG_DATA_HOME=/srv/veri gives /srv/veri/com.orvanta.desktop, and the home folder is then not
    // needed at all.
    if (auto x = mutlak_deger("XDG_DATA_HOME")) return *x / kUygulamaKimligi;
    auto ev = ev_klasoru();
    if (!ev) return motor::hata(kVeriYok);
    return *ev / ".local" / "share" / kUygulamaKimligi;
  }

  motor::Sonuc<fs::path> belgeler_klasoru() const override {
    return kullanici_klasoru_bul("XDG_DOCUMENTS_DIR", "Documents", kBelgelerYok);
  }

  motor::Sonuc<fs::path> indirilenler_klasoru() const override {
    return kullanici_klasoru_bul("XDG_DOWNLOAD_DIR", "Downloads", kIndirilenlerYok);
  }

 private:
  // The folder named in $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/{varsayilan}.
  motor::Sonuc<fs::path> kullanici_klasoru_bul(const std::string& anahtar, const char* varsayilan,
                                               const char* yok) const {
    // A missing home is no failure yet: user-dirs.dirs may still name an absolute path. Only the
    // default below needs it.
    auto ev = ev_klasoru();
    fs::path ayar;
    if (auto x = mutlak_deger("XDG_CONFIG_HOME")) ayar = *x;
    else if (ev) ayar = *ev / ".config";
    if (!ayar.empty()) {
      if (auto b = kullanici_klasoru(ayar / "user-dirs.dirs", anahtar, ev)) return *b;
    }
    if (!ev) return motor::hata(yok);
    return *ev / varsayilan;
  }

  std::optional<fs::path> mutlak_deger(const std::string& ad) const {
    auto d = o_->deger(ad);
    if (!d || d->empty() || (*d)[0] != '/') return std::nullopt;  // relative values are ignored
    return fs::path(*d);
  }

  std::optional<fs::path> ev_klasoru() const {
    if (auto h = mutlak_deger("HOME")) return h;
    struct passwd pw, *sonuc = nullptr;
    char tampon[4096];
    // A return of 0 with a null result means the user has no entry, so both are checked. pw_dir
    // points into tampon and is copied into the path before the buffer goes away.
    if (::getpwuid_r(::getuid(), &pw, tampon, sizeof tampon, &sonuc) == 0 && sonuc && pw.pw_dir &&
        pw.pw_dir[0] == '/')
      return fs::path(pw.pw_dir);
    return std::nullopt;
  }

  // One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Belgeler". Only an
  // absolute path or one under $HOME counts; "$HOME/" alone means unset.
  static std::optional<fs::path> kullanici_klasoru(const fs::path& dosya, const std::string& ad,
                                                   const std::optional<fs::path>& ev) {
    std::ifstream f(dosya);
    std::string satir;
    std::optional<fs::path> bulunan;
    // Unusable lines are skipped, and a later usable one replaces an earlier one. A file that
    // cannot be opened yields no lines and so nullopt.
    while (std::getline(f, satir)) {
      size_t i = satir.find_first_not_of(" \t");
      if (i == std::string::npos || satir[i] == '#') continue;
      if (satir.compare(i, ad.size(), ad) != 0) continue;
      size_t esit = satir.find('=', i + ad.size());
      // Only blanks may stand between the name and "="; this keeps a longer name with the same
      // beginning from matching.
      if (esit == std::string::npos || satir.find_first_not_of(" \t", i + ad.size()) != esit) continue;
      std::string d = satir.substr(esit + 1);
      while (!d.empty() && (d.back() == ' ' || d.back() == '\t' || d.back() == '\r')) d.pop_back();
      if (d.size() < 2 || d.front() != '"' || d.back() != '"') continue;
      d = d.substr(1, d.size() - 2);
      if (d.rfind("$HOME", 0) == 0) {
        std::string kalan = d.substr(5);
        // The rest must begin with "/", which also turns away names such as $HOMEX.
        if (!ev || kalan.empty() || kalan == "/" || kalan[0] != '/') continue;
        // The leading slash is cut because joining an absolute path would discard the home folder:
        // /home/u and "/Belgeler" give /home/u/Belgeler.
        bulunan = *ev / kalan.substr(1);
      } else if (!d.empty() && d[0] == '/') {
        bulunan = fs::path(d);
      }
    }
    return bulunan;
  }

  std::shared_ptr<const Ortam> o_;
};

}  // namespace

std::shared_ptr<const Ortam> sistem_ortami() {
  static auto o = std::make_shared<const SistemOrtami>();
  return o;
}

std::optional<std::string> bilgisayar_adi(const Ortam& ortam) {
  if (auto d = ortam.deger("COMPUTERNAME")) return d;
  // Zero-filled and passed one byte short, so the name ends in a null even if it was cut.
  char ad[256] = {};
  if (::gethostname(ad, sizeof ad - 1) == 0 && ad[0]) return std::string(ad);
  return std::nullopt;
}

std::optional<std::string> kullanici_adi(const Ortam& ortam) {
  if (auto d = ortam.deger("USERNAME")) return d;
  struct passwd pw, *sonuc = nullptr;
  char tampon[4096];
  if (::getpwuid_r(::getuid(), &pw, tampon, sizeof tampon, &sonuc) == 0 && sonuc && pw.pw_name && pw.pw_name[0])
    return std::string(pw.pw_name);
  // USER comes last, after the password database has given no name.
  return ortam.deger("USER");
}

std::optional<std::string> SabitOrtam::deger(const std::string& ad) const {
  auto it = d_.find(ad);
  if (it == d_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const Yollar> xdg_yollari(std::shared_ptr<const Ortam> ortam) {
  return std::make_shared<const XdgYollari>(std::move(ortam));
}

std::optional<fs::path> yeni_dosya_yolu(const fs::path& klasor, const std::string& ad) {
  const fs::path p(ad);
  fs::path hedef = klasor / p;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as taken too. With rapor.pdf
  // present the next try is "rapor (1).pdf"; a status error is not not_found and also moves on.
  for (int i = 1; fs::symlink_status(hedef, ec).type() != fs::file_type::not_found; ++i) {
    if (i > 999) return std::nullopt;
    hedef = klasor / (p.stem().string() + " (" + std::to_string(i) + ")" + p.extension().string());
  }
  return hedef;
}

motor::Sonuc<fs::path> SabitYollar::uygulama_veri_klasoru() const {
  if (veri_.empty()) return motor::hata(kVeriYok);
  return veri_;
}
motor::Sonuc<fs::path> SabitYollar::belgeler_klasoru() const {
  if (belgeler_.empty()) return motor::hata(kBelgelerYok);
  return belgeler_;
}
motor::Sonuc<fs::path> SabitYollar::indirilenler_klasoru() const {
  if (indirilenler_.empty()) return motor::hata(kIndirilenlerYok);
  return indirilenler_;
}

}  // namespace orvanta::platform
