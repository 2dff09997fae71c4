#pragma once
// The engine tests' shared helpers: a temporary folder and TMPDIR override,
// whole-file reads and running a reader program on what was written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
inline void libreoffice(const std::filesystem::path& profil, const std::string& argumanlar,
                        const std::filesystem::path& beklenen) {
  const std::string komut = "timeout -k 10 180 soffice --headless -env:UserInstallation=file://" +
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

}  // namespace cikti
