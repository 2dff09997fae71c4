#include "platform/gecici_klasor.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/dosya_yaz.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSurecKlasoruSonu = ".klasor";

fs::path sistem_gecici_klasoru() {
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  return ec || p.empty() ? fs::path("/tmp") : p;
}

fs::path ortak_kok() { return sistem_gecici_klasoru() / ("orvanta-" + std::to_string(::geteuid())); }

// The shared folder only when it is a real folder of this user: in a
// folder everyone writes to, another user could have put a link or a folder
// of theirs under the name. Its mode is made 0700 again if it drifted.
bool ozel_klasor_mu(const fs::path& k) {
  struct stat st;
  if (::lstat(k.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(k.c_str(), 0700) == 0;
}

struct SurecKlasoru {
  std::mutex m;
  pid_t sahip = 0;
  fs::path yol;
};

SurecKlasoru& surec_klasoru() {
  static SurecKlasoru s;
  return s;
}

}  // namespace

void olu_surec_klasorlerini_sil() {
  const fs::path kok = ortak_kok();
  if (!ozel_klasor_mu(kok)) return;
  DIR* d = ::opendir(kok.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!olu_surecin_adi_mi(e->d_name, kSurecKlasoruSonu)) continue;
    std::error_code ec;
    fs::remove_all(kok / e->d_name, ec);  // never follows a link
  }
  ::closedir(d);
}

Sonuc<fs::path> surec_gecici_klasoru() {
  SurecKlasoru& s = surec_klasoru();
  std::lock_guard<std::mutex> kilit(s.m);
  // A cleaner of the system's folder may have taken it away meanwhile.
  struct stat st;
  if (s.sahip == ::getpid() && !s.yol.empty() && ::lstat(s.yol.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return s.yol;
  const fs::path kok = ortak_kok();
  if (::mkdir(kok.c_str(), 0700) != 0 && errno != EEXIST) return hata(yollu_sistem_hatasi_metni(kok, errno));
  fs::path yol;
  if (ozel_klasor_mu(kok)) {
    olu_surec_klasorlerini_sil();
    for (int deneme = 0; deneme < 100 && yol.empty(); ++deneme) {
      fs::path aday = gecici_ad(kok, kSurecKlasoruSonu);
      if (::mkdir(aday.c_str(), 0700) == 0) yol = std::move(aday);
      else if (errno != EEXIST) return hata(yollu_sistem_hatasi_metni(aday, errno));
    }
  } else {
    std::string sablon = (sistem_gecici_klasoru() / ("orvanta-" + std::to_string(::geteuid()) + "-XXXXXX")).string();
    if (!::mkdtemp(sablon.data())) return hata(yollu_sistem_hatasi_metni(sablon, errno));
    yol = sablon;
  }
  if (yol.empty()) return hata(yollu_sistem_hatasi_metni(kok, EEXIST));
  s.sahip = ::getpid();
  s.yol = yol;
  return yol;
}

}  // namespace motor
