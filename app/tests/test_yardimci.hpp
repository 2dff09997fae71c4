#pragma once
// Small helpers shared by the application-layer tests.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::string sablon = (std::filesystem::temp_directory_path() / "orvanta_test_XXXXXX").string();
    yol_ = ::mkdtemp(sablon.data());
  }
  ~GeciciKlasor() {
    std::error_code ec;
    std::filesystem::remove_all(yol_, ec);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const std::filesystem::path& yol() const { return yol_; }

 private:
  std::filesystem::path yol_;
};

inline std::string oku(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void yaz(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// A temporary as a writer killed in the middle leaves it, in `klasor`: named
// by a process id that was in use a moment ago and is gone now.
inline std::filesystem::path olu_yazarin_gecicisi(const std::filesystem::path& klasor) {
  pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  auto yol = klasor / (".orvanta-" + std::to_string(p) + "-0.gecici");
  yaz(yol, std::string(4096, 'y'));
  return yol;
}

}  // namespace test
