#pragma once
// The loopback stand-in backend (tests/sunucu/arka_uc.py) for one test suite:
// started with posix_spawn, its port read from its first output line, ended
// by its process id. Tests drive it through its /_test/ routes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/http.hpp"

extern char** environ;

namespace test {

inline constexpr const char* kDenemeAnahtari = "sb_publishable_deneme_anahtari_0123456789abcde";

class ArkaUcSunucusu {
 public:
  // `ek`: further arguments (--sertifika C --gizli-anahtar K).
  explicit ArkaUcSunucusu(std::vector<std::string> ek = {}, bool tls = false) : tls_(tls) {
    int boru[2];
    if (pipe(boru) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, boru[1], 1);
    posix_spawn_file_actions_addclose(&fa, boru[0]);
    std::vector<std::string> a = {"/usr/bin/python3", std::string(ORVANTA_KOK) + "/tests/sunucu/arka_uc.py", "--omur",
                                  "600"};
    a.insert(a.end(), ek.begin(), ek.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(boru[1]);
    FILE* f = fdopen(boru[0], "r");
    char satir[64] = {0};
    if (f && std::fgets(satir, sizeof satir, f)) port_ = std::atoi(satir);
    if (f) std::fclose(f);
    orvanta::HttpAyarlari h;
    h.yerel_http = true;
    h.sure_siniri = std::chrono::seconds(5);
    denetim_ = std::make_unique<orvanta::HttpIstemci>(h);
  }
  ~ArkaUcSunucusu() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ArkaUcSunucusu(const ArkaUcSunucusu&) = delete;
  ArkaUcSunucusu& operator=(const ArkaUcSunucusu&) = delete;

  bool hazir() const { return port_ > 0; }
  int port() const { return port_; }
  std::string adres() const { return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_); }

  // A test control: POST (or GET when `govde` is discarded) to /_test/…
  nlohmann::json kontrol(const std::string& yol, const nlohmann::json& govde = nlohmann::json::object()) const {
    orvanta::HttpIstegi i;
    i.adres = "http://127.0.0.1:" + std::to_string(port_) + yol;
    i.yontem = govde.is_discarded() ? "GET" : "POST";
    if (!govde.is_discarded()) i.govde = govde.dump();
    auto y = denetim_->gonder(i);
    if (!y) return nullptr;
    return nlohmann::json::parse(y->govde, nullptr, false);
  }
  void sifirla() const { kontrol("/_test/sifirla"); }
  nlohmann::json istekler() const { return kontrol("/_test/istekler", nlohmann::json::value_t::discarded); }
  std::size_t istek_sayisi(const std::string& yol = "") const {
    std::size_t n = 0;
    for (const auto& i : istekler())
      if (yol.empty() || i["yol"] == yol) ++n;
    return n;
  }
  // {path, status, body, delay_ms, close_without_response, times}
  void ariza(const nlohmann::json& a) const { kontrol("/_test/ariza", a); }
  std::string kullanici(const std::string& eposta, const std::string& parola, const nlohmann::json& ek = {}) const {
    nlohmann::json g = {{"email", eposta}, {"password", parola}};
    if (ek.is_object()) g.update(ek);
    return kontrol("/_test/kullanici", g).value("id", "");
  }

 private:
  bool tls_ = false;
  pid_t pid_ = 0;
  int port_ = 0;
  std::unique_ptr<orvanta::HttpIstemci> denetim_;
};

// `[[…[]…]]` with `n` levels.
inline std::string ic_ice(std::size_t n) { return std::string(n, '[') + std::string(n, ']'); }

// One answer of the stand-in (a fault on the path under test) and what the
// command must make of it.
struct YanitDurumu {
  const char* ad;
  nlohmann::json ariza;
  std::optional<std::string> mesaj;  // nothing: the command answers `deger`
  nlohmann::json deger;
};

// Answers too deep or too large to read, with a success status: a body that
// is not JSON, so null; only 1,000 levels are an answer like any other.
inline std::vector<YanitDurumu> okunamayan_basarili_yanitlar() {
  return {
      {"1.000 düzey", {{"status", 200}, {"body", ic_ice(1000)}}, std::nullopt, nlohmann::json::parse(ic_ice(1000))},
      {"30.000 düzey", {{"status", 200}, {"body", ic_ice(30000)}}, std::nullopt, nullptr},
      {"100.000 düzey", {{"status", 200}, {"body", ic_ice(100000)}}, std::nullopt, nullptr},
      {"1 GiB açılan gzip", {{"gzip_mib", 1024}}, std::nullopt, nullptr},
      {"sonu gelmeyen parçalı", {{"sonsuz", true}}, std::nullopt, nullptr},
  };
}

// Each case in turn: the fault on `yol`, the command (`cagir()` gives its
// answer, a test::Cevap), then the check.
template <class Cagri>
void yanit_durumlarini_dene(const ArkaUcSunucusu& s, const std::string& yol, const std::vector<YanitDurumu>& durumlar,
                            Cagri cagir) {
  for (const auto& d : durumlar) {
    nlohmann::json ariza = d.ariza;
    ariza["path"] = yol;
    s.ariza(ariza);
    auto c = cagir();
    s.ariza({{"temizle", true}});
    if (d.mesaj) {
      EXPECT_FALSE(c.basarili) << d.ad;
      EXPECT_EQ(c.mesaj(), *d.mesaj) << d.ad;
    } else {
      ASSERT_TRUE(c.basarili) << d.ad << ": " << c.mesaj();
      EXPECT_EQ(nlohmann::json::parse(c.json), d.deger) << d.ad;
    }
  }
}

}  // namespace test
