#pragma once
// Helpers of the output-file writer tests: a temporary folder, whole-file
// reads and running a reader program on what was written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

namespace cikti {

class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::string sablon = (std::filesystem::temp_directory_path() / "cikti_XXXXXX").string();
    if (::mkdtemp(sablon.data())) yol_ = sablon;
  }
  ~GeciciKlasor() {
    std::error_code ec;
    std::filesystem::remove_all(yol_, ec);
  }
  const std::filesystem::path& yol() const { return yol_; }

 private:
  std::filesystem::path yol_;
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

}  // namespace cikti
