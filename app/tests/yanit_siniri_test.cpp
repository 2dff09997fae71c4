// Oversized backend answers through the real dispatcher (orvanta_komut):
// a gzip answer that unpacks to 1 GiB and a plain 20 MiB one are cut at the
// limit with "Sunucu yanıtı çok büyük.", and the process's peak memory stays
// near that of an ordinary refused sign-in.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arka_uc_sunucusu.hpp"
#include "test_yardimci.hpp"

extern char** environ;

namespace {

struct Kosu {
  int kod = -1;
  std::string hata;
  long tepe_kb = 0;  // peak resident memory
};

Kosu giris_dene(const test::ArkaUcSunucusu& s, const std::filesystem::path& ev) {
  int boru[2];
  if (pipe(boru) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, boru[1], 2);
  posix_spawn_file_actions_addclose(&fa, boru[0]);
  std::vector<std::string> a = {ORVANTA_KOMUT_EXE, "giris_yap", R"({"eposta":"a@ornek.com","parola":"parola-123"})"};
  std::vector<std::string> o = {"HOME=" + ev.string(), "PATH=/usr/bin:/bin", "ORVANTA_ARKA_UC_ADRESI=" + s.adres(),
                                std::string("ORVANTA_ARKA_UC_ANAHTARI=") + test::kDenemeAnahtari};
  std::vector<char*> argv, envp;
  for (auto& x : a) argv.push_back(x.data());
  for (auto& x : o) envp.push_back(x.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  int r = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(boru[1]);
  Kosu k;
  if (r != 0) {
    close(boru[0]);
    return k;
  }
  char tampon[4096];
  for (ssize_t n; (n = read(boru[0], tampon, sizeof tampon)) > 0;) k.hata.append(tampon, static_cast<size_t>(n));
  close(boru[0]);
  int durum = 0;
  rusage kullanim{};
  wait4(pid, &durum, 0, &kullanim);
  k.kod = WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
  k.tepe_kb = kullanim.ru_maxrss;
  while (!k.hata.empty() && k.hata.back() == '\n') k.hata.pop_back();
  return k;
}

TEST(YanitSiniri, BuyukYanitlarKesilirBellekSinirliKalir) {
  test::ArkaUcSunucusu s;
  ASSERT_TRUE(s.hazir());
  test::GeciciKlasor ev;
  // The yardstick: the same command refused in a few bytes.
  s.ariza({{"path", "/auth/v1/token"}, {"status", 400}, {"body", R"({"error_code":"invalid_credentials"})"}});
  Kosu olagan = giris_dene(s, ev.yol());
  ASSERT_EQ(olagan.kod, 1) << olagan.hata;
  EXPECT_EQ(olagan.hata, "E-posta ya da parola hatalı.");
  s.ariza({{"temizle", true}});

  const std::pair<const char*, nlohmann::json> kYanitlar[] = {
      {"1 GiB açılan gzip", {{"path", "/auth/v1/token"}, {"gzip_mib", 1024}}},
      {"20 MiB düz", {{"path", "/auth/v1/token"}, {"buyuk_mib", 20}}},
  };
  for (const auto& [ad, ariza] : kYanitlar) {
    s.ariza(ariza);
    Kosu k = giris_dene(s, ev.yol());
    s.ariza({{"temizle", true}});
    EXPECT_EQ(k.kod, 1) << ad;
    EXPECT_EQ(k.hata, "Sunucu yanıtı çok büyük.") << ad;
    EXPECT_LT(k.tepe_kb - olagan.tepe_kb, 50 * 1024) << ad << ": " << k.tepe_kb << " KiB, olağan " << olagan.tepe_kb;
  }
}

}  // namespace
