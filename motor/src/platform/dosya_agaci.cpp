#include "platform/dosya_agaci.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/dosya_ozeti.hpp"
#include "platform/dosya_yaz.hpp"

namespace motor {

namespace {

struct Yuruyus {
  std::vector<AgactakiDosya>& liste;
  std::size_t sinir;
  int en_derin;
  int stat_bayragi;  // 0, or AT_SYMLINK_NOFOLLOW when links are not followed
  std::size_t fazla = 0;                         // files seen after the list was full
  std::vector<std::pair<dev_t, ino_t>> yol = {};  // the folders open from the start down to the current one
};

void ekle(Yuruyus& y, const std::filesystem::path& p, const struct stat& st) {
  if (y.liste.size() >= y.sinir) {
    ++y.fazla;
    return;
  }
  AgactakiDosya d;
  d.yol = p;
  d.boyut = static_cast<std::uint64_t>(st.st_size);
  d.zaman = st.st_mtim.tv_sec < 0 ? 0 : st.st_mtim.tv_sec;
  const DosyaIzi iz = dosya_izi(st);
  d.aygit = iz.aygit;
  d.dugum = iz.dugum;
  d.degisim_ns = iz.degisim_ns;
  y.liste.push_back(std::move(d));
}

// The open folder `fd` (taken over) at `derinlik`, entries in listing order;
// each entry's metadata is read relative to the folder, links followed or not.
void klasoru_yuru(Yuruyus& y, const std::filesystem::path& p, int fd, int derinlik, const struct stat& st) {
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  y.yol.emplace_back(st.st_dev, st.st_ino);
  while (dirent* e = ::readdir(d)) {
    std::string_view ad = e->d_name;
    // A copy or a save cut short leaves its temporary file: never content.
    if (ad == "." || ad == ".." || gecici_ad_mi(ad)) continue;
    struct stat es;
    if (::fstatat(::dirfd(d), e->d_name, &es, y.stat_bayragi) != 0) continue;
    if (S_ISREG(es.st_mode)) {
      ekle(y, p / ad, es);
      continue;
    }
    if (!S_ISDIR(es.st_mode) || derinlik + 1 > y.en_derin) continue;
    if (std::find(y.yol.begin(), y.yol.end(), std::pair<dev_t, ino_t>{es.st_dev, es.st_ino}) != y.yol.end()) continue;
    // O_NOFOLLOW: a folder swapped for a link after the look is not entered.
    int alt = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (y.stat_bayragi ? O_NOFOLLOW : 0));
    if (alt >= 0) klasoru_yuru(y, p / ad, alt, derinlik + 1, es);
  }
  y.yol.pop_back();
  ::closedir(d);
}

}  // namespace

std::size_t dosya_agacini_topla(const std::filesystem::path& yol, int derinlik, int en_derin, std::size_t sinir,
                                std::vector<AgactakiDosya>& liste, bool baglantilar) {
  Yuruyus y{liste, sinir, en_derin, baglantilar ? 0 : AT_SYMLINK_NOFOLLOW};
  struct stat st;
  if (::stat(yol.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) {
    ekle(y, yol, st);
    return y.fazla;
  }
  if (derinlik > en_derin || !S_ISDIR(st.st_mode)) return 0;
  int fd = ::open(yol.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) klasoru_yuru(y, yol, fd, derinlik, st);
  return y.fazla;
}

}  // namespace motor
