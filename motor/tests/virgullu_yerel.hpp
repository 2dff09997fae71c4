#pragma once
// A locale whose numbers have a comma, as a Turkish desktop's, for the scope
// of a test: the window's toolkit sets the desktop's locale on the whole
// process, and printf, strtod and tolower follow it. tr_TR.UTF-8 where the
// machine has it; else one made with localedef from a few lines (its numbers
// only) in a folder of its own. A machine with neither skips the test:
//
//   virgullu_yerel::Kapsam y;
//   if (!y.kuruldu()) GTEST_SKIP() << y.neden();
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

extern char** environ;

namespace virgullu_yerel {

class Kapsam {
 public:
  Kapsam() : onceki_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* ad : {"tr_TR.UTF-8", "tr_TR.utf8"})
      if (std::setlocale(LC_ALL, ad) && virgullu()) return;
    std::setlocale(LC_ALL, onceki_.c_str());
    if (!olustur()) return;
    // glibc reads LOCPATH as it loads a locale; once loaded it needs it no more.
    const char* eski = std::getenv("LOCPATH");
    const std::string eski_yol = eski ? eski : "";
    ::setenv("LOCPATH", klasor_.c_str(), 1);
    const bool oldu = std::setlocale(LC_NUMERIC, "virgul") != nullptr;
    if (eski)
      ::setenv("LOCPATH", eski_yol.c_str(), 1);
    else
      ::unsetenv("LOCPATH");
    if (oldu && virgullu()) return;
    std::setlocale(LC_ALL, onceki_.c_str());
    neden_ = "virgüllü yerel ayar kurulamadı";
  }
  ~Kapsam() {
    std::setlocale(LC_ALL, onceki_.c_str());
    if (klasor_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(klasor_, ec);
  }
  Kapsam(const Kapsam&) = delete;
  Kapsam& operator=(const Kapsam&) = delete;

  bool kuruldu() const { return neden_.empty(); }
  const std::string& neden() const { return neden_; }

 private:
  static bool virgullu() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

  bool olustur() {
    std::string sablon = (std::filesystem::temp_directory_path() / "virgullu_yerel_XXXXXX").string();
    if (!::mkdtemp(sablon.data())) {
      neden_ = "geçici klasör açılamadı";
      return false;
    }
    klasor_ = sablon;
    // Its own character map too: a minimal Debian has localedef, but not the
    // sources of the locales package.
    const std::string kaynak = klasor_ + "/virgul.src", harita = klasor_ + "/ascii.cm";
    std::ofstream(kaynak) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    {
      std::ofstream h(harita);
      h << "<code_set_name> ASCII\n<comment_char> %\n<escape_char> /\n<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
      static constexpr char kOnalti[] = "0123456789ABCDEF";
      for (int i = 0; i < 128; ++i)
        h << "<U00" << kOnalti[i >> 4] << kOnalti[i & 15] << "> /x" << kOnalti[i >> 4] << kOnalti[i & 15] << "\n";
      h << "END CHARMAP\n";
    }
    const std::string hedef = klasor_ + "/virgul";
    // The missing categories are warnings, and -c writes the locale anyway.
    const char* argv[] = {"localedef", "-c", "--no-warnings=ascii", "-i", kaynak.c_str(), "-f",
                          harita.c_str(), hedef.c_str(), nullptr};
    posix_spawn_file_actions_t eylem;
    posix_spawn_file_actions_init(&eylem);
    posix_spawn_file_actions_addopen(&eylem, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&eylem, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = ::posix_spawnp(&pid, "localedef", &eylem, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&eylem);
    int durum = 0;
    if (r != 0 || ::waitpid(pid, &durum, 0) != pid || !std::filesystem::exists(hedef + "/LC_NUMERIC")) {
      neden_ = "tr_TR.UTF-8 yok, localedef de virgüllü bir yerel ayar yapamadı";
      return false;
    }
    return true;
  }

  std::string onceki_;
  std::string klasor_;
  std::string neden_;
};

}  // namespace virgullu_yerel
