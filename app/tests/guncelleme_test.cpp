// The update manager against a loopback update server: packages signed at
// test time with keys made by the minisign tool, installed over a program in
// a temporary folder; every wait on a virtual clock.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sodium.h>

#include "guncelleme.hpp"
#include "komut_yardimci.hpp"
#include "platform/guncelleyici.hpp"
#include "yetkisiz.hpp"

// Runs the update commands by name, as the program's own pages would, and judges them by what they
// leave behind: the status, the events, the files on disk and the exit code. The fixture starts a
// local server that serves a folder, so a test publishes by writing a signed package, its manifest
// and a policy there before it asks for a check. A check that ends in "hazir" holds a package, and
// only then can an install succeed; the manager's wait and exit hooks write into fixture members
// that the tests poll. The tests after the fixture's need no server: they call the pure functions,
// or put a package and phase into the manager by hand, and two fork processes to imitate installs
// that died.
extern char** environ;

namespace fs = std::filesystem;
using namespace orvanta;

namespace {

// Standard base64 with padding, used for both the public key and the signatures, which the manager
// takes as encoded text of the whole minisign file.
std::string b64(const std::string& s) {
  // sodium_init returns 1 when it has already run, so calling it each time is fine; only a
  // negative result is a failure.
  if (sodium_init() < 0) std::abort();
  std::string o(sodium_base64_ENCODED_LEN(s.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(o.data(), o.size(), reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The macro's length counts the terminating zero: 3 bytes give a buffer of 5, cut here to the 4
  // characters of text.
  o.resize(std::strlen(o.c_str()));
  return o;
}

// Returns the raw status of std::system, which is 0 only when the command ran and succeeded. The
// text reaches the shell as it is, so a caller must quote whatever holds a space, as yayinla does
// with the trusted comment.
int kabuk(const std::string& k) { return std::system((k + " >/dev/null 2>&1").c_str()); }

// Owns the server process from construction to destruction. A failed start leaves `port` at 0
// instead of throwing, so the user must check the port before using adres().
class Sunucu {
 public:
  // The child's standard output is the write end of a pipe, and the first line it prints is the
  // port it listens on. Reading that line also makes the constructor wait until the server has got
  // that far.
  explicit Sunucu(const fs::path& kok) {
    int boru[2];
    if (pipe(boru) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, boru[1], 1);
    posix_spawn_file_actions_addclose(&fa, boru[0]);
    std::vector<std::string> a = {"/usr/bin/python3", std::string(ORVANTA_KOK) + "/tests/sunucu/guncelleme_sunucusu.py",
                                  "--kok", kok.string(), "--omur", "600"};
    // argv points into the strings of `a`, so `a` must be complete before the pointers are taken
    // and stay unchanged until the spawn; growing the vector could move the strings.
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    // After a failed spawn the value of pid is unspecified; 0 tells the destructor that there is
    // nothing to stop.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end before reading. Otherwise a server that dies without
    // printing would leave the pipe open, and fgets would wait for ever instead of seeing the end
    // of the stream.
    close(boru[1]);
    FILE* f = fdopen(boru[0], "r");
    char satir[32] = {0};
    // A line "45123\n" gives port 45123; no line, or one that is not a number, leaves 0. Closing
    // the stream closes the read end of the pipe too.
    if (f && std::fgets(satir, sizeof satir, f)) port = std::atoi(satir);
    if (f) std::fclose(f);
  }
  ~Sunucu() {
    // kill with pid 0 would signal the whole process group, the test itself included. The wait
    // afterwards reaps the child, so the server is gone before its folder is.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port); }
  pid_t pid = 0;
  int port = 0;
};

// The package most tests install. When started it writes "yeni" to a file beside itself, which
// proves that the new program was not just copied but run.
const std::string kBetik = "#!/bin/sh\necho yeni > \"$(dirname \"$0\")/calisti\"\n";

class Guncelleme : public ::testing::Test {
 protected:
  // The order matters: the server needs its folder, and the settings need the server's port and
  // the public key. A failed ASSERT here ends the setup, and the test body is then not run.
  void SetUp() override {
    kok = o.klasor.yol() / "sunucu";
    fs::create_directories(kok / "paket");
    anahtarlar = o.klasor.yol() / "anahtar";
    fs::create_directories(anahtarlar);
    // -W makes keys without a password, so that signing later asks for nothing. Key "a" is the one
    // given to the manager; "b" signs equally well but is unknown to it.
    ASSERT_EQ(kabuk("minisign -G -W -f -p " + (anahtarlar / "a.pub").string() + " -s " + (anahtarlar / "a.key").string()), 0);
    ASSERT_EQ(kabuk("minisign -G -W -f -p " + (anahtarlar / "b.pub").string() + " -s " + (anahtarlar / "b.key").string()), 0);
    sunucu = std::make_unique<Sunucu>(kok);
    ASSERT_GT(sunucu->port, 0);

    kurulu = o.klasor.yol() / "kur" / "orvanta";
    fs::create_directories(kurulu.parent_path());
    test::yaz(kurulu, "#!/bin/sh\nexit 0\n");
    fs::permissions(kurulu, fs::perms::owner_all);

    GuncellemeAyarlari a;
    a.indirme_tabani = sunucu->adres();
    a.arka_uc_adresi = sunucu->adres();
    a.arka_uc_anahtari = "deneme-anahtari";
    a.acik_anahtar = b64(test::oku(anahtarlar / "a.pub"));
    // The test server speaks plain http. Even with this set, an http address outside the loopback
    // is expected to be refused; see the 0.2.8 row of the table below.
    a.yerel_http = true;
    a.program = kurulu;
    // Generous: the loopback policy answer is slow to come on a loaded machine.
    a.politika_suresi = std::chrono::seconds(30);
    // Replaces the manager's waits: it returns at once, so a countdown or a long wait takes no
    // real time. Waits of exactly two seconds are counted apart, because they are the ones made
    // while guarded work holds an install back, and the hook ends that work after a set number of
    // them.
    a.bekle = [this](std::chrono::milliseconds d) -> asio::awaitable<void> {
      beklemeler.fetch_add(1);
      if (d == std::chrono::seconds(2)) {
        // The counter is raised first and compared for equality, so the guard is dropped once, at
        // the chosen wait. With the default of -1 the comparison is never true and the guard
        // stays.
        if (++iki_saniye == serbest_birak_sonra && koruma) koruma.reset();
      }
      co_return;
    };
    // Records the code instead of ending the process, so the test can go on and look at the
    // result.
    a.cikis = [this](int k) { cikis_kodu = k; };
    y = std::make_shared<Yonetici>("0.1.7", a);
    o.u->durum_kaydet(y);
  }

  // The runtime goes first: a task that is still finishing may use the
  // members below.
  void TearDown() override { o.u.reset(); }

  // Package at /paket/{ad}, manifest for `surum`, signature by key `anahtar`
  // with the trusted comment `yorum`.
  void yayinla(const std::string& surum, const std::string& bayt, const std::string& anahtar = "a",
               std::string yorum = "", bool eski_bicim = false, std::string bildirim_surumu = "") {
    // By default the signed comment agrees with the package, for 0.2.0 "surum:0.2.0
    // platform:linux-x86_64". Tests pass their own text to sign a package correctly but for
    // another version or system.
    if (yorum.empty()) yorum = "surum:" + surum + " platform:linux-x86_64";
    if (bildirim_surumu.empty()) bildirim_surumu = surum;
    fs::path p = kok / "paket" / ("orvanta-" + surum);
    test::yaz(p, bayt);
    // -l selects minisign's older signature form, and -t sets the comment that the signature
    // covers. A failed ASSERT returns from this helper only, so the calling test still runs on.
    ASSERT_EQ(kabuk("minisign -S " + std::string(eski_bicim ? "-l " : "") + "-s " +
                    (anahtarlar / (anahtar + ".key")).string() + " -m " + p.string() + " -x " + p.string() +
                    ".minisig -t '" + yorum + "'"),
              0);
    // Only the version field takes `bildirim_surumu`; the folder, the file name and the address
    // keep `surum`. With 0.2.4 and 0.2.5 the manifest is thus found under 0.2.4 but speaks of
    // 0.2.5.
    nlohmann::json m = {{"version", bildirim_surumu},
                        {"notes", "notlar"},
                        {"platforms",
                         {{"linux-x86_64",
                           {{"url", sunucu->adres() + "/paket/orvanta-" + surum},
                            {"signature", b64(test::oku(p.string() + ".minisig"))}}}}}};
    fs::create_directories(kok / "surumler" / surum);
    test::yaz(kok / "surumler" / surum / "latest.json", m.dump());
  }
  // A good package whose manifest points elsewhere.
  void bildirimi_degistir(const std::string& surum, const std::string& adres) {
    // Publishing a valid package first leaves the address as the only thing wrong, so an error
    // can't come from the signature or the version.
    yayinla(surum, kBetik);
    auto yol = kok / "surumler" / surum / "latest.json";
    auto m = nlohmann::json::parse(test::oku(yol));
    m["platforms"]["linux-x86_64"]["url"] = adres;
    test::yaz(yol, m.dump());
  }
  // Takes the text as it stands rather than a JSON object, because some tests need a policy with a
  // repeated key or an oversized field. It holds from the next check on.
  void politika(const std::string& govde) { test::yaz(kok / "politika.json", govde); }

  std::string asama() { return std::string(asama_metni(y->durum().asama)); }

  // Declared first and so destroyed last: the paths below lie in its folder, and the server
  // reading them has been stopped by then.
  test::Ortam o;
  fs::path kok, anahtarlar, kurulu;
  std::unique_ptr<Sunucu> sunucu;
  std::shared_ptr<Yonetici> y;
  // Atomic because the wait hook raises them from the manager's tasks, which can still be running
  // after a command has returned.
  std::atomic<int> beklemeler{0}, iki_saniye{0};
  int serbest_birak_sonra = -1;
  std::optional<IsKorumasi> koruma;
  // Empty until the manager asks to exit. The polling loops test whether a value is present, not
  // whether the code is zero, so exit code 0 ends them too.
  std::optional<int> cikis_kodu;
};


TEST_F(Guncelleme, IyiPaketHazirOlurVeProgramiDegistirir) {
  // The status before any check: optional fields null, the file not yet written.
  auto ilk = o.calistir("guncelleme_durumu");
  EXPECT_EQ(ilk.json,
            "{\"asama\":\"bos\",\"mevcut_surum\":\"0.1.7\",\"hedef_surum\":null,\"notlar\":null,\"zorunlu\":false,"
            "\"engelle\":false,\"son_tarih\":null,\"hata\":null,\"son_denetim\":null,\"kapanista_kur\":false,"
            "\"ertelendi\":false,\"kalan_saniye\":null}");
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0","notlar":"Yeni","zorunlu":true})");
  // The data folder gets one of each thing the backup must treat differently: a company file to
  // copy, and a nested backup folder, a temporary file and a link to leave out. The link points at
  // "/", so a backup that followed it would start copying the whole file system.
  fs::create_directories(o.veri() / "firmalar" / "f1" / "yedekler");
  test::yaz(o.veri() / "firmalar" / "f1" / "firma.json", "{}");
  test::yaz(o.veri() / "firmalar" / "f1" / "firma.gecici", "{");
  fs::create_symlink("/", o.veri() / "kok_baglantisi");

  auto c = o.calistir("guncelleme_denetle");
  ASSERT_TRUE(c.basarili) << c.json;
  auto j = nlohmann::json::parse(c.json);
  EXPECT_EQ(j["asama"], "hazir") << c.json;
  EXPECT_EQ(j["hedef_surum"], "0.2.0");
  // The manifest's notes say "notlar" and the policy's "Yeni"; the different texts show that the
  // policy's win.
  EXPECT_EQ(j["notlar"], "Yeni");
  EXPECT_EQ(j["zorunlu"], true);
  EXPECT_TRUE(y->paket_var());
  // The file is written indented, with a space after the colon, while the command's answer is
  // compact; the text searched for must have that space.
  auto dosya = test::oku(o.veri() / "guncelleme_durumu.json");
  EXPECT_NE(dosya.find("\"asama\": \"hazir\""), std::string::npos);
  // The request carried the key and the body the backend expects.
  auto istekler = test::oku(kok / "istekler.log");
  // The expected text stops at the opening quote of the device value, which differs from machine
  // to machine.
  EXPECT_NE(istekler.find("deneme-anahtari {\"p_mevcut\":\"0.1.7\",\"p_kanal\":\"kararli\",\"p_cihaz\":\""),
            std::string::npos)
      << istekler;

  auto k = o.calistir("guncelleme_kur");
  ASSERT_TRUE(k.basarili) << k.json;
  EXPECT_EQ(cikis_kodu, 0);
  EXPECT_EQ(test::oku(kurulu), kBetik);
  // The download carries bytes only, no file mode, so the install itself has to make the new
  // program executable.
  EXPECT_TRUE((fs::status(kurulu).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // The file is there before the script's line is in it: wait for the line.
  for (int i = 0; i < 6000 && test::oku(kurulu.parent_path() / "calisti") != "yeni\n"; ++i) usleep(10000);
  EXPECT_EQ(test::oku(kurulu.parent_path() / "calisti"), "yeni\n");
  // Nothing left beside the program.
  int dosyalar = 0;
  // Two regular files are right: the program and the "calisti" it wrote. A staged copy left behind
  // would make three.
  for (auto& g : fs::directory_iterator(kurulu.parent_path())) dosyalar += g.is_regular_file();
  EXPECT_EQ(dosyalar, 2);

  auto yedekler = yedek_klasorleri(o.veri() / "yedekler");
  ASSERT_EQ(yedekler.size(), 1u);
  auto yedek = yedekler[0];
  // The backup is named after the version being replaced, not after the one being installed.
  EXPECT_TRUE(yedek.filename().string().ends_with("_guncelleme_v0.1.7"));
  EXPECT_TRUE(fs::exists(yedek / "firmalar" / "f1" / "firma.json"));
  EXPECT_TRUE(fs::exists(yedek / "guncelleme_durumu.json"));
  EXPECT_FALSE(fs::exists(yedek / "firmalar" / "f1" / "firma.gecici"));
  EXPECT_FALSE(fs::exists(yedek / "firmalar" / "f1" / "yedekler"));
  // symlink_status looks at the link itself, so even a copied link that leads nowhere would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(yedek / "kok_baglantisi")));
  std::lock_guard l(o.ana.kilit());
  EXPECT_NE(std::find(o.olaylar.begin(), o.olaylar.end(), "kaydet-simdi null"), o.olaylar.end());
}

// A server that trickles the manifest or the package a few bytes a second
// holds no check for ever: the download is dropped at its deadline, and the
// next check runs and completes.
TEST_F(Guncelleme, DamlayanIndirmeSuresindeBirakilir) {
  GuncellemeAyarlari a = y->ayar();
  // The manifest and the package have separate deadlines, and the loop slows one of them at a
  // time, so both are shortened.
  a.bildirim_suresi = std::chrono::milliseconds(1500);
  a.paket_suresi = std::chrono::milliseconds(1500);
  y->ayarla(a);
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  for (const fs::path& yavas : {kok / "surumler" / "0.2.0" / "latest.json.damla", kok / "paket" / "orvanta-0.2.0.damla"}) {
    SCOPED_TRACE(yavas.string());
    // An empty file with ".damla" added to the served file's name is the server's switch for
    // trickling. It is removed at the end of each round, so the second round can get past the
    // manifest and the check after the loop can complete.
    test::yaz(yavas, "");
    auto j = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
    EXPECT_EQ(j["asama"], "hata");
    EXPECT_EQ(j["hata"], "Güncelleme indirilemedi: süre doldu.");
    EXPECT_FALSE(y->paket_var());
    fs::remove(yavas);
  }
  auto j = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(j["asama"], "hazir") << j.dump();
  EXPECT_TRUE(y->paket_var());
}

// The transfer's own failures reach the status in Turkish only.
TEST_F(Guncelleme, AktarimHatalariTurkce) {
  // The policy comes from the backend address, which stays good; only the download base is broken
  // below, so the check gets as far as the transfer.
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  GuncellemeAyarlari a = y->ayar();
  // Nothing is expected to listen on port 1 of the loopback, so the connection is refused, and
  // names under .invalid are reserved never to resolve. Both failures come about without reaching
  // an outside server.
  const std::pair<std::string, const char*> kDurumlar[] = {
      {"http://127.0.0.1:1", "Güncelleme sunucusuna ulaşılamadı: bağlantı kurulamadı."},
      {"https://orvanta-yok.invalid", "Güncelleme sunucusuna ulaşılamadı: sunucu adı çözülemedi."},
  };
  for (const auto& [taban, beklenen] : kDurumlar) {
    a.indirme_tabani = taban;
    y->ayarla(a);
    auto j = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
    EXPECT_EQ(j["asama"], "hata") << taban;
    EXPECT_EQ(j["hata"], beklenen) << taban;
  }
  // A policy answer that is far too large is cut off, not read whole; with
  // no earlier policy kept to stand in, the check says so.
  a.indirme_tabani = sunucu->adres();
  y->ayarla(a);
  fs::remove(o.veri() / "guncelleme_politika.json");
  // 9u << 20 is 9437184 bytes of "a" inside a closed string. The JSON is well formed, so only its
  // size can be the reason for refusing it.
  politika(R"({"guncelleme":false,"notlar":")" + std::string(9u << 20, 'a') + R"("})");
  auto j = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  // A failed policy request leaves the phase at "bos" with an error text beside it; the phase
  // "hata" is for a failure after an update was offered.
  EXPECT_EQ(j["asama"], "bos");
  EXPECT_EQ(j["hata"], "Sunucu yanıtı çok büyük.");
}

// Each row breaks one thing, and the error must name that very thing. Rows that publish use a
// version of their own, so nothing left by an earlier row can satisfy or spoil a later one.
TEST_F(Guncelleme, GuvenilmeyenPaketlerHataylaBiter) {
  struct Durum {
    const char* ad;
    std::function<void()> hazirla;
    const char* hedef;
    const char* beklenen;
  };
  std::vector<Durum> durumlar = {
      {"değiştirilmiş paket",
       [&] {
         yayinla("0.2.0", kBetik);
         // Written over the file after signing: one byte more under the same name, with the
         // signature and manifest untouched.
         test::yaz(kok / "paket" / "orvanta-0.2.0", kBetik + "#");
       },
       "0.2.0", "imzası doğrulanamadı"},
      {"yabancı anahtar", [&] { yayinla("0.2.1", kBetik, "b"); }, "0.2.1", "tanınmayan bir anahtar"},
      {"imzada başka sürüm",
       [&] { yayinla("0.2.2", kBetik, "a", "surum:0.1.9 platform:linux-x86_64"); }, "0.2.2", "beklenen sürüm değil"},
      {"imzada sürüm yok", [&] { yayinla("0.2.3", kBetik, "a", "zaman:1"); }, "0.2.3", "sürümünü belirtmiyor"},
      // Another system's build of the same version may be signed alike.
      {"imzada platform yok", [&] { yayinla("0.2.9", kBetik, "a", "surum:0.2.9"); }, "0.2.9",
       "hangi sistem için olduğunu belirtmiyor"},
      {"imzada başka platform", [&] { yayinla("0.2.11", kBetik, "a", "surum:0.2.11 platform:windows-x86_64"); },
       "0.2.11", "bu sistem için değil"},
      {"bildirimde başka sürüm", [&] { yayinla("0.2.4", kBetik, "a", "", false, "0.2.5"); }, "0.2.4",
       "bildirimindeki sürüm"},
      {"çok büyük paket", [&] { bildirimi_degistir("0.2.6", sunucu->adres() + "/buyuk"); }, "0.2.6",
       "boyutu aşıyor"},
      {"düz http'ye yönlendirme", [&] { bildirimi_degistir("0.2.7", sunucu->adres() + "/yonlendir"); }, "0.2.7",
       "güvenli olmayan"},
      {"https olmayan paket adresi", [&] { bildirimi_degistir("0.2.8", "http://192.0.2.1/paket"); }, "0.2.8",
       "https gerekli"},
      {"yol içeren hedef", [] {}, "../x", "sürümü geçersiz"},
      {"boş hedef", [] {}, "", "sürümü geçersiz"},
      {"bildirim yok", [] {}, "0.3.0", "404"},
  };
  for (auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    d.hazirla();
    // Built and dumped as JSON, so that a target such as "../x" reaches the manager exactly as the
    // row has it.
    politika(nlohmann::json({{"guncelleme", true}, {"hedef_surum", d.hedef}}).dump());
    auto c = o.calistir("guncelleme_denetle");
    auto j = nlohmann::json::parse(c.json);
    EXPECT_EQ(j["asama"], "hata");
    EXPECT_NE(j["hata"].get<std::string>().find(d.beklenen), std::string::npos) << j["hata"];
    EXPECT_FALSE(y->paket_var());
    // Asking for the install after each failed check shows that no way is left to install what was
    // refused; after the loop the program must still hold the bytes from SetUp.
    auto k = o.calistir("guncelleme_kur");
    EXPECT_EQ(k.mesaj(), "Kurulmaya hazır bir güncelleme yok.");
  }
  EXPECT_EQ(test::oku(kurulu), "#!/bin/sh\nexit 0\n");
  EXPECT_FALSE(cikis_kodu);
}

TEST_F(Guncelleme, EskiImzaBicimiVeEskiSurum) {
  // The whole-file signature form is accepted too; a manifest no newer than
  // the running program offers nothing.
  yayinla("0.1.7", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.1.7"})");
  auto c = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(c["asama"], "bos");
  EXPECT_EQ(c["hedef_surum"], "0.1.7");
  // 0.1.10 is newer than the running 0.1.7 only when the parts are compared as numbers; as text it
  // would sort before it and nothing would be offered.
  yayinla("0.1.10", kBetik, "a", "", true);
  politika(R"({"guncelleme":true,"hedef_surum":"0.1.10"})");
  c = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(c["asama"], "hazir") << c.dump();
}

TEST_F(Guncelleme, MesgulKorumaKurulumuReddeder) {
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  ASSERT_EQ(nlohmann::json::parse(o.calistir("guncelleme_denetle").json)["asama"], "hazir");
  {
    // The counter has two sources: guards held in the program and is_basladi/is_bitti pairs from a
    // page. The guard makes it 1, the command 2, is_bitti takes it back to 1, and leaving the
    // block to 0.
    auto g = is_korumasi_al(*o.u);
    ASSERT_TRUE(g);
    EXPECT_EQ(y->is_sayaci.load(), 1u);
    auto k = o.calistir("guncelleme_kur");
    EXPECT_FALSE(k.basarili);
    EXPECT_EQ(k.mesaj(), "Devam eden bir işlem var; bitince güncelleme kurulabilir.");
    // A refusal for busy work changes nothing: the update stays ready and its package kept, so the
    // same install can be asked for again.
    EXPECT_EQ(asama(), "hazir");
    EXPECT_TRUE(y->paket_var());
    EXPECT_TRUE(o.calistir("is_basladi").basarili);
    EXPECT_EQ(y->is_sayaci.load(), 2u);
    EXPECT_TRUE(o.calistir("is_bitti").basarili);
  }
  EXPECT_EQ(y->is_sayaci.load(), 0u);
  // An is_bitti without a matching start must leave the counter at 0. If it went below zero, later
  // work would be miscounted.
  EXPECT_EQ(o.calistir("is_bitti").json, "null");
  EXPECT_EQ(y->is_sayaci.load(), 0u);
  // Once an install has begun, new guarded work is refused.
  y->kurulum_suruyor = true;
  EXPECT_FALSE(is_korumasi_al(*o.u));
  EXPECT_EQ(o.calistir("is_basladi").mesaj(), kKurulumSuruyorMetni);
  EXPECT_EQ(y->is_sayaci.load(), 0u);
}

TEST_F(Guncelleme, ZorunluGuncellemeIsiBekleyipKurulur) {
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0","engelle":true})");
  // The guard is kept in the fixture rather than in a local, so that the wait hook can release it
  // while the install is waiting.
  koruma.emplace(*is_korumasi_al(*o.u));
  serbest_birak_sonra = 400;  // 800 s of work: longer than the old cap
  // True here because no check has run yet and the blocking policy is still unknown; after the
  // check the same command answers false.
  EXPECT_EQ(o.calistir("calisma_izni").json, "true");
  // The virtual clock runs the countdown at once, so the answer may already
  // show the install.
  auto asama = nlohmann::json::parse(o.calistir("guncelleme_denetle").json)["asama"];
  EXPECT_TRUE(asama == "hazir" || asama == "kuruluyor") << asama;
  EXPECT_EQ(o.calistir("guncelleme_ertele").mesaj(), "Zorunlu güncelleme ertelenemez.");
  EXPECT_EQ(o.calistir("calisma_izni").json, "false");
  // The check's answer does not wait for the countdown and the install, so the exit is polled for,
  // up to 6000 times 10 ms, about a minute.
  for (int i = 0; i < 6000 && !cikis_kodu; ++i) usleep(10000);
  EXPECT_EQ(cikis_kodu, 0);
  // Fewer than 400 two-second waits would mean that the install went ahead while the guard was
  // still held.
  EXPECT_GE(iki_saniye.load(), 400);
  EXPECT_EQ(test::oku(kurulu), kBetik);
  std::lock_guard l(o.ana.kilit());
  std::vector<long long> sayim;
  for (auto& e : o.olaylar)
    if (e.rfind("guncelleme-durumu ", 0) == 0) {
      // The event's name and the space after it are 18 characters; the rest is the status as JSON.
      auto j = nlohmann::json::parse(e.substr(18));
      // The status may be sent more than once within a second, so a repeated value is counted
      // once, and a null, sent while no countdown runs, is skipped. What remains must be 15
      // entries from 15 down to 1, without a 0.
      if (j["kalan_saniye"].is_number() && (sayim.empty() || sayim.back() != j["kalan_saniye"]))
        sayim.push_back(j["kalan_saniye"]);
    }
  ASSERT_EQ(sayim.size(), 15u);
  EXPECT_EQ(sayim.front(), 15);
  EXPECT_EQ(sayim.back(), 1);
}

TEST_F(Guncelleme, YazilamayanKlasordePaketSaklanir) {
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  ASSERT_EQ(nlohmann::json::parse(o.calistir("guncelleme_denetle").json)["asama"], "hazir");
  auto a = y->ayar();
  // Moved to a folder that doesn't exist only after the check has succeeded, so the failure
  // belongs to the install alone.
  a.program = o.klasor.yol() / "olmayan" / "orvanta";
  y->ayarla(a);
  auto k = o.calistir("guncelleme_kur");
  EXPECT_NE(k.mesaj().find("Program klasörüne yazılamıyor"), std::string::npos) << k.mesaj();
  EXPECT_EQ(y->durum().asama, GuncellemeAsamasi::hata);
  EXPECT_EQ(y->durum().hata, k.mesaj());
  // The package outlives the failure, and the flag below is lowered again; otherwise
  // is_korumasi_al would go on refusing new work.
  EXPECT_TRUE(y->paket_var());
  EXPECT_FALSE(y->kurulum_suruyor.load());
  EXPECT_FALSE(cikis_kodu);
}

TEST_F(Guncelleme, EsZamanliKorumalarSayaciGeriGetirir) {
  std::vector<std::thread> t;
  for (int i = 0; i < 8; ++i)
    t.emplace_back([&] {
      for (int j = 0; j < 2000; ++j) {
        auto g = is_korumasi_al(*o.u);
        // The thread holds its own guard here, so the counter is at least 1 before the decrement.
        // Without the guard the decrement could meet 0 and be dropped while the increment still
        // counted, and the final sum would drift above zero.
        if (j % 3 == 0) sayaci_azalt(*y), sayaci_artir(*y);
      }
    });
  for (auto& x : t) x.join();
  EXPECT_EQ(y->is_sayaci.load(), 0u);
  // A body that fails while holding the guard still lowers the counter.
  try {
    // The exception is thrown with the guard alive; unwinding destroys it, which is what must
    // lower the counter.
    auto g = is_korumasi_al(*o.u);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(y->is_sayaci.load(), 0u);
}

TEST_F(Guncelleme, OncekiCalismaninDurumDosyasiOkunmaz) {
  fs::create_directories(o.veri());
  // Claims a ready, blocking update. Were it believed, the status would show a package this
  // manager does not hold.
  test::yaz(o.veri() / "guncelleme_durumu.json", R"({"asama":"hazir","engelle":true})");
  auto d = nlohmann::json::parse(o.calistir("guncelleme_durumu").json);
  EXPECT_EQ(d["asama"], "bos");
  EXPECT_EQ(d["engelle"], false);
  // Switching on and off again leaves the status as it was but makes the manager write it,
  // replacing the planted file.
  o.calistir("guncelleme_kapanista_kur", {{"ac", true}});
  o.calistir("guncelleme_kapanista_kur", {{"ac", false}});
  auto dosya = test::oku(o.veri() / "guncelleme_durumu.json");
  // The first 36 characters run up to the end of the second field's name, which pins the two-space
  // indent and the order of the fields.
  EXPECT_EQ(dosya.substr(0, 36), "{\n  \"asama\": \"bos\",\n  \"mevcut_surum\"");
  EXPECT_NE(dosya.find("\"kapanista_kur\": false"), std::string::npos);
  EXPECT_NE(dosya.back(), '\n');
}

TEST_F(Guncelleme, HazirGuncellemePolitikaylaYenilenir) {
  yayinla("0.2.0", kBetik);
  // The bytes differ from those of 0.2.0, so the installed program shows at the end which package
  // was used.
  yayinla("0.2.1", kBetik + "#2\n");
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  // Sets ertelendi, which must be false again once the target has changed.
  o.calistir("guncelleme_ertele");
  ASSERT_EQ(nlohmann::json::parse(o.calistir("guncelleme_denetle").json)["asama"], "hazir");
  // Another target: the package is dropped, the flags cleared, the new one fetched.
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.1"})");
  auto cv = o.calistir("guncelleme_denetle");
  ASSERT_TRUE(cv.basarili) << cv.json;
  auto c = nlohmann::json::parse(cv.json);
  EXPECT_EQ(c["asama"], "hazir");
  EXPECT_EQ(c["hedef_surum"], "0.2.1");
  EXPECT_EQ(c["ertelendi"], false);
  {
    std::lock_guard l(o.ana.kilit());
    std::vector<std::string> asamalar;
    for (auto& e : o.olaylar)
      if (e.rfind("guncelleme-durumu ", 0) == 0)
        asamalar.push_back(nlohmann::json::parse(e.substr(18))["asama"].get<std::string>());
    // The last four phases belong to the second check. The leading "bos" is the old package being
    // dropped before the new target is looked for.
    std::vector<std::string> son(asamalar.end() - 4, asamalar.end());
    EXPECT_EQ(son, (std::vector<std::string>{"bos", "denetleniyor", "indiriliyor", "hazir"}));
  }
  // The same target turning blocking starts the countdown.
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.1","engelle":true})");
  cv = o.calistir("guncelleme_denetle");
  ASSERT_TRUE(cv.basarili) << cv.json;
  c = nlohmann::json::parse(cv.json);
  EXPECT_EQ(c["engelle"], true);
  for (int i = 0; i < 6000 && !cikis_kodu; ++i) usleep(10000);
  EXPECT_EQ(cikis_kodu, 0);
  EXPECT_EQ(test::oku(kurulu), kBetik + "#2\n");
}

TEST_F(Guncelleme, KapanistaKurVeBayraklar) {
  EXPECT_EQ(o.calistir("guncelleme_ertele").json, "null");
  EXPECT_TRUE(y->durum().ertelendi);
  // The command needs its `ac` argument; without it the call fails instead of assuming a value.
  EXPECT_FALSE(o.calistir("guncelleme_kapanista_kur").basarili);
  o.calistir("guncelleme_kapanista_kur", {{"ac", true}});
  EXPECT_FALSE(kapanis_olayi(*o.u, "main"));  // nothing ready: the window closes
  yayinla("0.2.0", kBetik);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  o.calistir("guncelleme_denetle");
  // True means the close is held back and the install takes over, ending in the exit hook. A
  // window other than "main" sets it off as well.
  EXPECT_TRUE(kapanis_olayi(*o.u, "fatura-1"));
  for (int i = 0; i < 6000 && !cikis_kodu; ++i) usleep(10000);
  EXPECT_EQ(cikis_kodu, 0);
}

TEST_F(Guncelleme, PolitikaHatasiVeOnbellek) {
  // While this file exists the server answers policy requests with the status written in it;
  // removing it brings back the normal answer.
  test::yaz(kok / "politika_durum", "503");
  politika(R"({"guncelleme":true})");
  auto c = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(c["asama"], "bos");
  EXPECT_EQ(c["hata"], "politika sunucusu 503 Service Unavailable döndürdü");
  // A cached offer stands in while the backend fails.
  test::yaz(o.veri() / "guncelleme_politika.json", R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  yayinla("0.2.0", kBetik);
  c = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(c["asama"], "hazir");
  fs::remove(kok / "politika_durum");
  // The repeated key makes the policy unreadable. A parser that kept the last value would read
  // false and withdraw the ready update.
  politika(R"({"guncelleme":true,"guncelleme":false})");
  c = nlohmann::json::parse(o.calistir("guncelleme_denetle").json);
  EXPECT_EQ(c["asama"], "hazir");  // unreadable policy with a ready update: nothing changes
}

TEST_F(Guncelleme, GercekProgramKurulur) {
  // The real executable as the package, installed over a stand-in and
  // started: without a port it prints its usage and ends with code 2.
  std::string bayt = test::oku(ORVANTA_EXE);
  // Catches an executable that could not be read, which would otherwise be published as an empty
  // package.
  ASSERT_GT(bayt.size(), 1000u);
  auto a = y->ayar();
  a.baslatma_argumanlari = {"--yerel-sunucu", "x"};
  // The policy answer too is slow to come on a loaded machine.
  a.politika_suresi = std::chrono::seconds(60);
  y->ayarla(a);
  yayinla("0.2.0", bayt);
  politika(R"({"guncelleme":true,"hedef_surum":"0.2.0"})");
  // Checking, downloading and installing the whole debug executable takes
  // longer than the dispatcher helper's usual wait on a loaded machine.
  const auto sure = std::chrono::seconds(180);
  auto denetim = nlohmann::json::parse(o.calistir("guncelleme_denetle", nlohmann::json::object(), nullptr, sure).json);
  ASSERT_EQ(denetim["asama"], "hazir") << denetim.dump();
  ASSERT_TRUE(o.calistir("guncelleme_kur", nlohmann::json::object(), nullptr, sure).basarili);
  EXPECT_EQ(test::oku(kurulu), bayt);
  // Starting a large debug build takes long on a loaded machine: the wait
  // ends when the program does, only the bound is generous.
  int kod = -1;
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (kod < 0 && std::chrono::steady_clock::now() < son) {
    int st = 0;
    // The test doesn't know the pid of the started program, so it waits for any child. The server
    // is excluded by pid, and other children are told apart by their exit code; the loop sleeps
    // only when none has ended.
    pid_t p = waitpid(-1, &st, WNOHANG);
    // Other children of this process (earlier stand-ins) may end first.
    if (p > 0 && p != sunucu->pid && WIFEXITED(st) && WEXITSTATUS(st) == 2) kod = 2;
    else if (p <= 0) usleep(10000);
  }
  EXPECT_EQ(kod, 2);
}

TEST(GuncellemeAraligi, OrtamDegeriVeTohum) {
  struct D {
    std::optional<std::string> deger;
    std::uint64_t aralik, ilk, sonraki;
  };
  const std::uint64_t t = 123456700;
  // Columns: the text given, the interval, the first wait and the next one for seed `t`. Text that
  // isn't a plain number, is below 10 or doesn't fit 64 bits falls back to 14400: "9", " 60" and
  // 18446744073709551616 do, while "10", "+60" and 18446744073709551615 are taken. The next wait
  // is capped at 946080000 however long the interval.
  const D tablo[] = {
      {std::nullopt, 14400, 40, 14800}, {"", 14400, 40, 14800},       {"abc", 14400, 40, 14800},
      {"-5", 14400, 40, 14800},         {"9", 14400, 40, 14800},        {"18446744073709551616", 14400, 40, 14800},
      {"10", 10, 5, 10},                {"+60", 60, 5, 60},             {"14400", 14400, 40, 14800},
      {"999999999999", 999999999999, 5, 946080000}, {" 60", 14400, 40, 14800},
      {"18446744073709551615", 18446744073709551615ull, 5, 946080000},
  };
  for (const auto& d : tablo) {
    SCOPED_TRACE(d.deger.value_or("(yok)"));
    auto a = denetim_araligi(d.deger);
    EXPECT_EQ(a, d.aralik);
    EXPECT_EQ(ilk_bekleme(a, t), d.ilk);
    EXPECT_EQ(sonraki_bekleme(a, t), d.sonraki);
  }
  // The seed spreads the waits so that machines don't all ask at once. The first waits fit 20 +
  // seed mod 40: seed 0 gives 20, 39 gives 59, and 123456700 leaves 20 and so gives 40. For the
  // next wait seed 0 gives 900 less than the interval.
  EXPECT_EQ(ilk_bekleme(14400, 0), 20u);
  EXPECT_EQ(ilk_bekleme(14400, 39), 59u);
  EXPECT_EQ(sonraki_bekleme(14400, 0), 13500u);
  // FNV-1a 64 of "ABC|" and of "|", as Python computes them.
  EXPECT_EQ(cihaz_izi("ABC", std::nullopt), "939fc88ba58d2695");
  EXPECT_EQ(cihaz_izi(std::nullopt, std::nullopt), "af63f14c8602103b");
  // Without COMPUTERNAME and USERNAME (always, on Linux) the host and login
  // names stand in; set, the variables keep their place.
  char konak[256] = {};
  // The last byte is left out of the size and stays zero, so a host name that fills the buffer is
  // still terminated.
  ASSERT_EQ(gethostname(konak, sizeof konak - 1), 0);
  platform::SabitOrtam bos;
  EXPECT_EQ(platform::bilgisayar_adi(bos), std::string(konak));
  ASSERT_TRUE(platform::kullanici_adi(bos));
  EXPECT_FALSE(platform::kullanici_adi(bos)->empty());
  // This value is the mark of "|", with both names missing. Machines without names would all share
  // it, which is why the fallback names must lead to another.
  EXPECT_NE(cihaz_izi(platform::bilgisayar_adi(bos), platform::kullanici_adi(bos)), "af63f14c8602103b");
  platform::SabitOrtam windows({{"COMPUTERNAME", "ABC"}, {"USERNAME", "ayse"}});
  EXPECT_EQ(platform::bilgisayar_adi(windows), "ABC");
  EXPECT_EQ(platform::kullanici_adi(windows), "ayse");
}

TEST(GuncellemeYedegi, EskiYedeklerBudanir) {
  test::Ortam o;
  auto y = std::make_shared<Yonetici>("0.1.7");
  o.u->durum_kaydet(y);
  fs::path yd = o.veri() / "yedekler";
  // Makes stamps from 20250101 to 20250112; the padding zero keeps the names the same length, so
  // that they sort by date.
  for (int i = 0; i < 12; ++i) fs::create_directories(yd / ("202501" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "-120000_guncelleme_v0.1.6"));
  fs::create_directories(yd / "elle_alinan");
  test::yaz(yd / "not.txt", "x");
  // Backup and pruning run inside the install: a package that fails its
  // signature check after the backup leaves the result in place.
  y->paketi_koy(IndirilenPaket{"0.2.0", "", "x"});
  // The phase is set by hand because no check has run, and an install is refused unless an update
  // is ready.
  y->durumu_degistir([](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::hazir; });
  auto k = o.calistir("guncelleme_kur");
  EXPECT_FALSE(k.basarili);
  EXPECT_EQ(y->durum().asama, GuncellemeAsamasi::hata);
  std::vector<std::string> kalan;
  for (auto& p : yedek_klasorleri(yd)) kalan.push_back(p.filename().string());
  std::sort(kalan.begin(), kalan.end());
  // Twelve old backups and the new one make 13 stamped folders; keeping 10 drops the first three,
  // so 20250104 is now the oldest. Digits sort before letters, which puts the folder made by hand
  // last.
  ASSERT_EQ(kalan.size(), 11u);  // 10 stamped ones and the one made by hand
  EXPECT_EQ(kalan[0], "20250104-120000_guncelleme_v0.1.6");
  EXPECT_EQ(kalan.back(), "elle_alinan");
  EXPECT_TRUE(fs::exists(yd / "not.txt"));
}

// Only the names the install gives its backups are pruned.
TEST(GuncellemeYedegi, YedekAdiKurali) {
  // The rule the rows mark out: eight ASCII digits, a hyphen, six digits, "_guncelleme_v", then at
  // least one character and no line break. Other text after the version is allowed, but nothing
  // may stand before the date.
  const struct {
    const char* ad;
    bool yedek;
  } kDurumlar[] = {
      {"20250314-091502_guncelleme_v0.1.7", true},
      {"20250314-091502_guncelleme_v0.1.7 (kopya) ş", true},
      {"20250314-091502_guncelleme_v", false},
      {"2025031-091502_guncelleme_v0.1.7", false},
      {"x20250314-091502_guncelleme_v0.1.7", false},
      {"20250314_091502_guncelleme_v0.1.7", false},
      {"20250314-091502_guncelleme_v0.1.7\n", false},
      {"20250314-091502_guncelleme_v0.1\r7", false},
      {"\u0662\u0660\u0662\u0665\u0660\u0663\u0661\u0664-091502_guncelleme_v0.1.7", false},  // Arabic-Indic digits
      {"yarim_20250314-091502_guncelleme_v0.1.7", false},
      {"elle_alinan", false},
  };
  for (const auto& d : kDurumlar) EXPECT_EQ(yedek_adi_mi(d.ad), d.yedek) << d.ad;
  // The function that makes the names and the one that recognises them must agree, or new backups
  // would never be pruned.
  EXPECT_TRUE(yedek_adi_mi(yedek_adi(std::chrono::system_clock::from_time_t(1710407702), "0.1.7")));
}

TEST(GuncellemeYedegi, OkunamayanDosyaPaketiGeriKoyar) {
  yetkisiz::Surec surec;  // under root, the rest runs as nobody
  if (surec.ebeveyn()) return;
  test::Ortam o;
  auto y = std::make_shared<Yonetici>("0.1.7");
  o.u->durum_kaydet(y);
  fs::create_directories(o.veri());
  test::yaz(o.veri() / "kilitli.json", "{}");
  // Root could read the file in spite of this, and the backup would succeed; hence the change of
  // user above.
  fs::permissions(o.veri() / "kilitli.json", fs::perms::none);
  y->paketi_koy(IndirilenPaket{"0.2.0", "", "x"});
  y->durumu_degistir([](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::hazir; });
  auto k = o.calistir("guncelleme_kur");
  // rfind from position 0 matches only at the start: the message must begin with the path of the
  // file that could not be read.
  EXPECT_EQ(k.mesaj().rfind((o.veri() / "kilitli.json").string() + ": ", 0), 0u) << k.mesaj();
  EXPECT_EQ(y->durum().hata, "Güncelleme öncesi veri yedeği alınamadı: " + k.mesaj());
  // The backup comes before the package is used, so a failed backup must leave the package in
  // place for another try.
  EXPECT_TRUE(y->paket_var());
  EXPECT_FALSE(y->kurulum_suruyor.load());
}

TEST(GuncellemeSurumu, SayisalKarsilastirma) {
  using guncelleyici::surum_karsilastir;
  EXPECT_GT(surum_karsilastir("0.1.10", "0.1.9"), 0);
  EXPECT_LT(surum_karsilastir("0.2.0-beta.1", "0.2.0"), 0);
  // Numeric parts of a pre-release are compared as numbers as well: as text "beta.10" would come
  // before "beta.2".
  EXPECT_LT(surum_karsilastir("0.2.0-beta.2", "0.2.0-beta.10"), 0);
  EXPECT_EQ(surum_karsilastir("1.0.0", "1.0.0"), 0);
  for (const char* k : {"../x", "", "1.2", "1.2.3.4", "1.2.x", "1.2.3-", "1.2.3-a/b", "1.2.3 "})
    EXPECT_FALSE(guncelleyici::surum_gecerli(k)) << k;
  EXPECT_TRUE(guncelleyici::surum_gecerli("10.20.30-rc.1"));
  // One bad part rejects the whole policy: a wrong type, a null flag, text after the object,
  // something other than an object, or a repeated key. An unknown key or null notes, as in the
  // case below, do not.
  for (const char* k : {R"({"guncelleme":"true"})", R"({"engelle":null})", R"({"a":1}x)", "[]", "",
                        R"({"zorunlu":true,"zorunlu":false})"})
    EXPECT_FALSE(politika_coz(k)) << k;
  auto p = politika_coz(R"({"guncelleme":true,"notlar":null,"x":[1]})");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->guncelleme);
  EXPECT_FALSE(p->notlar);
}

}  // namespace

namespace orvanta {
namespace {

// An install killed while it copies the data folder: no backup under a
// dated name, and the next start clears the partial copy away.
TEST(GuncellemeYedegi, YarimKalanYedekSayilmazVeTemizlenir) {
  test::GeciciKlasor k;
  const fs::path veri = k.yol() / "veri";
  // 4000 files of 2048 bytes make the copy last long enough to be caught half done.
  for (int i = 0; i < 40; ++i) {
    fs::create_directories(veri / "firmalar" / ("f" + std::to_string(i)));
    for (int j = 0; j < 100; ++j)
      test::yaz(veri / "firmalar" / ("f" + std::to_string(i)) / ("d" + std::to_string(j) + ".json"),
                std::string(2048, 'x'));
  }
  const fs::path yd = veri / "yedekler";
  // Forked before any environment exists in this test: only the calling thread survives a fork, so
  // the child has to start its own runtime. It is pointed at the parent's data folder, where the
  // parent can watch the copy grow.
  pid_t cocuk = ::fork();
  ASSERT_GE(cocuk, 0);
  if (cocuk == 0) {
    test::Ortam o([&](Hizmetler& h) { h.yollar = std::make_shared<platform::SabitYollar>(veri, k.yol() / "B"); });
    auto y = std::make_shared<Yonetici>("0.1.7");
    o.u->durum_kaydet(y);
    y->paketi_koy(IndirilenPaket{"0.2.0", "", "x"});
    y->durumu_degistir([](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::hazir; });
    (void)o.calistir("guncelleme_kur");
    ::_exit(0);
  }
  auto yarim_var = [&] {
    // The backup folder doesn't exist at first and changes while it is read. An error therefore
    // counts as "not there yet" instead of throwing.
    std::error_code ec;
    for (fs::directory_iterator it(yd, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().rfind(kYarimYedekOneki, 0) == 0) return true;
    return false;
  };
  bool goruldu = false;
  // Looks about every 100 microseconds, so that the kill falls inside the copy. If the child ends
  // first the loop stops, and unless a partial folder was seen the assertion below fails.
  for (int i = 0; i < 600000 && !(goruldu = yarim_var()); ++i) {
    int durum;
    if (::waitpid(cocuk, &durum, WNOHANG) == cocuk) break;
    ::usleep(100);
  }
  ::kill(cocuk, SIGKILL);
  ::waitpid(cocuk, nullptr, 0);
  ASSERT_TRUE(goruldu) << "yedek kopyalanırken yakalanamadı";
  // The listing may hold the partial folder, but nothing under a dated name: that would pass for a
  // complete backup.
  for (auto& p : yedek_klasorleri(yd))
    EXPECT_TRUE(p.filename().string().rfind(kYarimYedekOneki, 0) == 0) << p;
  // Plays the part of the next start. The program path is empty because only the data folder
  // matters here.
  kurulum_kalintilarini_temizle(veri, {});
  EXPECT_FALSE(yarim_var());
}

TEST(GuncellemeYedegi, OlmusKurulumunProgramKopyasiSilinir) {
  test::GeciciKlasor k;
  const fs::path program = k.yol() / "bin" / "orvanta";
  fs::create_directories(program.parent_path());
  test::yaz(program, "program");
  // A process that has ended, and one that still runs.
  pid_t olu = ::fork();
  // _exit leaves the child without running destructors, which would delete the parent's temporary
  // folder. The parent then waits for it, because an ended child that nobody has waited for still
  // occupies its pid.
  if (olu == 0) ::_exit(0);
  ::waitpid(olu, nullptr, 0);
  pid_t canli = ::fork();
  if (canli == 0) {
    for (;;) ::pause();
  }
  // The number after "yeni-" is the pid of the install that made the copy. Only a copy of this
  // program whose process has ended may go; one from a living process, this one included, one
  // without a number and another program's file must stay.
  struct Dosya {
    std::string ad;
    bool kalir;
  } dosyalar[] = {
      {"orvanta.yeni-" + std::to_string(olu), false},
      {"orvanta.yeni-" + std::to_string(canli), true},
      {"orvanta.yeni-" + std::to_string(::getpid()), true},
      {"orvanta.yeni-abc", true},
      {"baska.yeni-" + std::to_string(olu), true},
  };
  for (const auto& d : dosyalar) test::yaz(program.parent_path() / d.ad, "yarım");
  kurulum_kalintilarini_temizle(k.yol() / "veri", program);
  ::kill(canli, SIGKILL);
  ::waitpid(canli, nullptr, 0);
  for (const auto& d : dosyalar) EXPECT_EQ(fs::exists(program.parent_path() / d.ad), d.kalir) << d.ad;
  EXPECT_TRUE(fs::exists(program));
}

}  // namespace
}  // namespace orvanta
