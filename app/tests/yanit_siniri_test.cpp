// Oversized and deeply nested backend answers through the real dispatcher
// (orvanta_komut): a gzip answer that unpacks to 1 GiB, a plain 20 MiB one
// and an endless chunked one are cut at the limit and read as a body that is
// not JSON, never as a lost connection; the process's peak memory stays near
// that of an ordinary refused sign-in. An answer nested 100,000 deep is no
// JSON either, and the process lives to say so.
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

  struct Durum {
    const char* ad;
    nlohmann::json ariza;
    const char* mesaj;
  };
  const Durum kYanitlar[] = {
      {"1 GiB açılan gzip", {{"gzip_mib", 1024}}, "Giriş yanıtı geçersiz."},
      {"20 MiB düz", {{"buyuk_mib", 20}}, "Giriş yanıtı geçersiz."},
      {"sonu gelmeyen parçalı", {{"sonsuz", true}}, "Giriş yanıtı geçersiz."},
      // A refusal too large to read has no reason to show.
      {"1 GiB açılan gzip, 400", {{"gzip_mib", 1024}, {"status", 400}}, "İstek tamamlanamadı."},
      {"sonu gelmeyen parçalı, 503", {{"sonsuz", true}, {"status", 503}},
       "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
  };
  for (const auto& d : kYanitlar) {
    nlohmann::json ariza = d.ariza;
    ariza["path"] = "/auth/v1/token";
    s.ariza(ariza);
    Kosu k = giris_dene(s, ev.yol());
    s.ariza({{"temizle", true}});
    EXPECT_EQ(k.kod, 1) << d.ad;
    EXPECT_EQ(k.hata, d.mesaj) << d.ad;
    EXPECT_LT(k.tepe_kb - olagan.tepe_kb, 50 * 1024) << d.ad << ": " << k.tepe_kb << " KiB, olağan " << olagan.tepe_kb;
  }
}

TEST(YanitSiniri, DerinYanitJsonSayilmaz) {
  test::ArkaUcSunucusu s;
  ASSERT_TRUE(s.hazir());
  test::GeciciKlasor ev;
  // A real token answer of the stand-in, with one member nested deep: up to
  // 1,000 levels in all it is an answer like any other.
  s.kullanici("a@ornek.com", "parola-123", {{"buro", "Büro"}});
  orvanta::HttpAyarlari ha;
  ha.yerel_http = true;
  orvanta::HttpIstemci http(ha);
  orvanta::HttpIstegi i;
  i.adres = s.adres() + "/auth/v1/token?grant_type=password";
  i.basliklar = {{"apikey", test::kDenemeAnahtari}, {"Content-Type", "application/json"}};
  i.govde = R"({"email":"a@ornek.com","password":"parola-123"})";
  auto jeton = http.gonder(i);
  ASSERT_TRUE(jeton.ok() && jeton->durum == 200) << (jeton.ok() ? jeton->govde : jeton.hata());
  const std::string jeton_metni = jeton->govde.substr(0, jeton->govde.rfind('}'));

  struct Durum {
    std::size_t derinlik;
    int durum;
    int kod;
    const char* mesaj;  // the message of a failed sign-in
  };
  const Durum kDurumlar[] = {
      {1000, 200, 0, ""},
      {30000, 200, 1, "Giriş yanıtı geçersiz."},
      {100000, 200, 1, "Giriş yanıtı geçersiz."},
      {1000, 400, 1, "E-posta ya da parola hatalı."},
      {100000, 400, 1, "İstek tamamlanamadı."},
  };
  for (const auto& d : kDurumlar) {
    std::string govde = d.durum == 200 ? jeton_metni + R"(,"ek":)" + test::ic_ice(d.derinlik - 1) + "}"
                                       : R"({"error_code":"invalid_credentials","ek":)" + test::ic_ice(d.derinlik - 1) + "}";
    s.ariza({{"path", "/auth/v1/token"}, {"status", d.durum}, {"body", govde}, {"times", 1}});
    Kosu k = giris_dene(s, ev.yol());
    s.ariza({{"temizle", true}});
    EXPECT_EQ(k.kod, d.kod) << d.derinlik << " " << d.durum << ": " << k.hata;
    if (d.kod != 0) EXPECT_EQ(k.hata, d.mesaj) << d.derinlik << " " << d.durum;
  }
}

}  // namespace
