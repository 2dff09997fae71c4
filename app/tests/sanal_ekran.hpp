#pragma once
// A private X display (Xvfb) and session bus for tests that need a real
// window or the secret service; both are ended by their process ids.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sinama {

inline bool arac_var(const char* ad) {
  std::string k = std::string("command -v ") + ad + " >/dev/null 2>&1";
  return std::system(k.c_str()) == 0;
}

inline std::string satir_oku(FILE* f) {
  char tampon[512];
  if (!std::fgets(tampon, sizeof tampon, f)) return "";
  std::string s = tampon;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

class GeciciEv {
 public:
  GeciciEv() {
    std::string sablon = (std::filesystem::temp_directory_path() / "orvanta-evXXXXXX").string();
    kok_ = mkdtemp(sablon.data());
    setenv("HOME", kok_.c_str(), 1);
    setenv("XDG_DATA_HOME", (kok_ + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (kok_ + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (kok_ + "/.config").c_str(), 1);
    std::filesystem::create_directories(kok_ + "/run");
    std::filesystem::permissions(kok_ + "/run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (kok_ + "/run").c_str(), 1);
  }
  ~GeciciEv() {
    std::error_code ec;
    std::filesystem::remove_all(kok_, ec);
  }
  const std::string& yol() const { return kok_; }

 private:
  std::string kok_;
};

class OturumVeriYolu {
 public:
  OturumVeriYolu() {
    if (!arac_var("dbus-launch")) return;
    FILE* f = popen("dbus-launch --sh-syntax 2>/dev/null", "r");
    if (!f) return;
    for (std::string s; !(s = satir_oku(f)).empty();) {
      auto al = [&](const std::string& ad) -> std::string {
        if (s.rfind(ad + "='", 0) == 0) return s.substr(ad.size() + 2, s.find("';") - ad.size() - 2);
        if (s.rfind(ad + "=", 0) == 0) return s.substr(ad.size() + 1, s.find(';') - ad.size() - 1);
        return "";
      };
      if (auto a = al("DBUS_SESSION_BUS_ADDRESS"); !a.empty()) adres_ = a;
      if (auto p = al("DBUS_SESSION_BUS_PID"); !p.empty()) pid_ = std::atoi(p.c_str());
    }
    pclose(f);
    if (!adres_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", adres_.c_str(), 1);
  }
  ~OturumVeriYolu() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  bool hazir() const { return !adres_.empty() && pid_ > 0; }

 private:
  std::string adres_;
  pid_t pid_ = 0;
};

class SanalEkran {
 public:
  // Display numbers start from a point of this process's own, far from the
  // ones xvfb-run picks, so parallel tests do not race for one number. No
  // reset: a server resets when its last client leaves (dbus-launch is one),
  // and refuses connections meanwhile.
  SanalEkran() {
    if (!arac_var("Xvfb")) return;
    for (int n = 300 + getpid() % 600, son = n + 20; n < son && ekran_.empty(); ++n) {
      std::string yuva = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(yuva) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      std::string k = "Xvfb :" + std::to_string(n) +
                      " -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null & echo $!";
      FILE* f = popen(k.c_str(), "r");
      if (!f) return;
      pid_t pid = std::atoi(satir_oku(f).c_str());
      std::string ekran = satir_oku(f);  // written once the server accepts clients
      pclose(f);
      if (pid > 0 && ekran == std::to_string(n) && kill(pid, 0) == 0) {
        pid_ = pid;
        ekran_ = ":" + ekran;
        setenv("DISPLAY", ekran_.c_str(), 1);
      } else if (pid > 0) {
        kill(pid, SIGTERM);
      }
    }
  }
  ~SanalEkran() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  bool hazir() const { return !ekran_.empty(); }

 private:
  pid_t pid_ = 0;
  std::string ekran_;
};

}  // namespace sinama
