#pragma once
// The engine tests' shared helpers: a temporary folder and TMPDIR override,
// whole-file reads and running a reader program on what was written.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

namespace cikti {

// A fresh folder under `kok` (the system's temporary folder unless told),
// removed with all it holds at the end of scope. Owner rights come back on it
// first, so a test that took them away still leaves nothing behind.
class GeciciKlasor {
 public:
  explicit GeciciKlasor(const std::filesystem::path& kok = std::filesystem::temp_directory_path()) {
    std::string sablon = (kok / "orvanta_test_XXXXXX").string();
    if (::mkdtemp(sablon.data())) yol_ = sablon;
  }
  ~GeciciKlasor() {
    if (yol_.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(yol_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(yol_, ec);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }

  // Writes `icerik` to `ad` under the folder (sub-folders made as needed).
  std::filesystem::path yaz(const std::string& ad, const std::string& icerik) const {
    const std::filesystem::path p = yol_ / ad;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary) << icerik;
    return p;
  }

 private:
  std::filesystem::path yol_;
};

// TMPDIR pointed at `yol` for the test's length, so that what a run leaves
// in the system's temporary folder lands where the test can count it.
class GeciciTmpdir {
 public:
  explicit GeciciTmpdir(const std::filesystem::path& yol) {
    if (const char* e = std::getenv("TMPDIR")) eski_ = e;
    ::setenv("TMPDIR", yol.c_str(), 1);
  }
  ~GeciciTmpdir() {
    if (eski_) ::setenv("TMPDIR", eski_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  GeciciTmpdir(const GeciciTmpdir&) = delete;
  GeciciTmpdir& operator=(const GeciciTmpdir&) = delete;

 private:
  std::optional<std::string> eski_;
};

inline std::string dosya_oku(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void dosya_yaz(const std::filesystem::path& p, const std::string& icerik) {
  std::ofstream(p, std::ios::binary) << icerik;
}

inline std::string komut_ciktisi(const std::string& komut) {
  std::string c;
  FILE* p = ::popen(komut.c_str(), "r");
  if (!p) return c;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) c.append(b, n);
  ::pclose(p);
  return c;
}

// LibreOffice headless with its own profile under `profil`, so parallel runs
// never hand over to each other. Its launcher sometimes misses the exit of
// the office process on a loaded machine and waits for ever: the time limit
// kills it too (-k), and one more try follows a run that gave no output.
// A fresh profile takes its locale from the environment, and with it the
// number form of "as shown" exports and the text filter's encoding: the
// office gets one fixed locale, whatever the shell running the tests has.
inline void libreoffice(const std::filesystem::path& profil, const std::string& argumanlar,
                        const std::filesystem::path& beklenen) {
  const std::string komut = "env LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout -k 10 180 soffice "
                            "--headless -env:UserInstallation=file://" +
                            profil.string() + " " + argumanlar + " >/dev/null 2>&1";
  for (int deneme = 0; deneme < 2; ++deneme) {
    komut_ciktisi(komut);
    std::error_code ec;
    if (std::filesystem::exists(beklenen, ec)) return;
  }
}

// The developer tool, built beside the test program.
inline std::filesystem::path motor_arac_yolu() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "motor_arac";
}

// Names left in the folder, to catch stray temporary files.
inline std::vector<std::string> klasor_icerigi(const std::filesystem::path& k) {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(k)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

// The temporary files a writer left in a folder (names ending in ".gecici"), sorted.
inline std::vector<std::string> geciciler(const std::filesystem::path& k) {
  std::vector<std::string> r;
  for (const std::string& ad : klasor_icerigi(k))
    if (ad.size() > 7 && ad.ends_with(".gecici")) r.push_back(ad);
  return r;
}

// What a child run by `bekcili_cocukta` gave: its answer once it ended, or
// nothing when it had to be killed (or died without answering), and its
// peak resident memory.
struct CocukSonucu {
  std::optional<std::string> cevap;
  long long tepe_bellek = 0;  // bytes
};

// Runs `is` in a forked child and waits, at most `saniye`, for it to end: a
// call that would wait for ever (a FIFO under a file's name) is killed and
// fails its test instead of hanging the suite. The child's answer is the
// text `is` returns.
inline CocukSonucu bekcili_cocukta(const std::function<std::string()>& is, int saniye = 60) {
  CocukSonucu r;
  int boru[2];
  if (::pipe(boru) != 0) return r;
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::close(boru[0]);
    const std::string cevap = is();
    std::size_t yazilan = 0;
    while (yazilan < cevap.size()) {
      const ssize_t n = ::write(boru[1], cevap.data() + yazilan, cevap.size() - yazilan);
      if (n <= 0) ::_exit(2);
      yazilan += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(boru[1]);
  std::string cevap;
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(saniye);
  bool bitti = false;
  for (;;) {
    const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now());
    if (kalan.count() <= 0) break;
    pollfd p{boru[0], POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(kalan.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char b[4096];
    const ssize_t okunan = ::read(boru[0], b, sizeof b);
    if (okunan < 0 && errno == EINTR) continue;
    if (okunan <= 0) {
      bitti = true;
      break;
    }
    cevap.append(b, static_cast<std::size_t>(okunan));
  }
  ::close(boru[0]);
  if (!bitti) ::kill(pid, SIGKILL);
  int durum = 0;
  rusage ru{};
  while (::wait4(pid, &durum, 0, &ru) < 0 && errno == EINTR) {
  }
  r.tepe_bellek = static_cast<long long>(ru.ru_maxrss) * 1024;
  if (bitti && WIFEXITED(durum) && WEXITSTATUS(durum) == 0) r.cevap = std::move(cevap);
  return r;
}

}  // namespace cikti
