/*
 * Exercises the log from a single formatted line to the lines left behind when the process dies.
 * Each test points the log at its own temporary folder, then checks what the writing and reading
 * functions did to orvanta.log under gunluk. The death tests run the dying statement in a child
 * process and read the same file from the parent afterwards, so the file is what the two share.
 * The hook and the library binding act on a whole process: the hook is installed inside the child,
 * and the test that binds in this process must unbind before it ends.
 */
#include "gunluk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "calisma.hpp"
#include "pdf_metin.hpp"

#include "test_yardimci.hpp"

namespace fs = std::filesystem;
using namespace orvanta;

namespace {

// tm counts years from 1900 and months from 0, so tm_mon 2 is March and the value prints as
// 2025-03-14 09:05:07.
std::tm zaman() {
  std::tm t{};
  t.tm_year = 2025 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

}  // namespace

// The level is padded to five columns and followed by one space: HATA gets two spaces, BILGI one,
// and a longer level is kept whole. CR and LF each become a space, so "a\r\nb" turns into "a  b"
// and one record stays on one line.
TEST(Gunluk, SatirBicimi) {
  struct Durum {
    std::string duzey, mesaj, satir;
  } durumlar[] = {
      {"BILGI", "Uygulama açıldı, sürüm 0.1.7", "2025-03-14 09:05:07 BILGI Uygulama açıldı, sürüm 0.1.7\n"},
      {"HATA", "x", "2025-03-14 09:05:07 HATA  x\n"},
      {"UYARI", "", "2025-03-14 09:05:07 UYARI \n"},
      {"BILGI", "a\r\nb", "2025-03-14 09:05:07 BILGI a  b\n"},
      {"UZUN_DUZEY", "m", "2025-03-14 09:05:07 UZUN_DUZEY m\n"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(gunluk_satiri(zaman(), d.duzey, d.mesaj), d.satir);
}

// The limit is 1,500 characters, not bytes, so a cut cannot split a multi-byte letter. Line feeds
// become spaces and a byte that is not UTF-8 becomes U+FFFD. In the case of 1,499 letters and two
// line feeds, the first becomes character 1,500 and the second is cut off.
TEST(Gunluk, MesajKarakterSayilarakKesilir) {
  EXPECT_EQ(gunluk_mesaji(std::string(2000, 'a')), std::string(1500, 'a'));
  std::string tam = std::string(1499, 'a') + "ç";  // 1,500 characters, 1,501 bytes
  EXPECT_EQ(gunluk_mesaji(tam), tam);
  EXPECT_EQ(gunluk_mesaji(std::string(1500, 'a') + "ç"), std::string(1500, 'a'));
  EXPECT_EQ(gunluk_mesaji(std::string(1499, 'a') + "\n\n"), std::string(1499, 'a') + " ");
  EXPECT_EQ(gunluk_mesaji("yol \xff.xml"), "yol \uFFFD.xml");
}

TEST(Gunluk, YazarVeKlasoruOlusturur) {
  test::GeciciKlasor k;
  // The folder "veri" does not exist yet, so the first write has to create it as well as "gunluk"
  // below it.
  platform::SabitYollar y(k.yol() / "veri");
  gunluge_yaz(y, "UYARI", "komut iade_calistir: Dönem geçersiz.");
  fs::path dosya = k.yol() / "veri" / "gunluk" / "orvanta.log";
  std::string icerik = test::oku(dosya);
  EXPECT_TRUE(std::regex_match(icerik, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UYARI "
                                                  "komut iade_calistir: Dönem geçersiz\\.\n")))
      << icerik;
  struct stat st;
  ASSERT_EQ(::stat(dosya.c_str(), &st), 0);
  // Reading and writing for the owner, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(gunluk_klasoru(y).ok(), true);
  EXPECT_EQ(*gunluk_klasoru(y), k.yol() / "veri" / "gunluk");
}

TEST(Gunluk, DonmeSinirdanBuyukteOlur) {
  // The comparison is strict: a file exactly at the limit is appended to, and one byte more moves
  // it to ".1", replacing the older file there.
  for (std::uintmax_t boyut : {kGunlukDonmeSiniri, kGunlukDonmeSiniri + 1}) {
    test::GeciciKlasor k;
    platform::SabitYollar y(k.yol());
    fs::create_directories(k.yol() / "gunluk");
    fs::path dosya = k.yol() / "gunluk" / "orvanta.log";
    test::yaz(k.yol() / "gunluk" / "orvanta.log.1", "en eski\n");
    test::yaz(dosya, std::string(boyut, 'x'));
    gunluge_yaz(y, "BILGI", "yeni");
    bool dondu = boyut > kGunlukDonmeSiniri;
    // The existence check comes first because file_size throws on a missing file. Without a
    // rotation ".1" still holds the short old text, its size differs, and the left side is false.
    EXPECT_EQ(fs::exists(dosya.string() + ".1") && fs::file_size(dosya.string() + ".1") == boyut, dondu);
    if (dondu) {
      EXPECT_LT(fs::file_size(dosya), 100u);
    } else {
      EXPECT_GT(fs::file_size(dosya), boyut);
      EXPECT_EQ(test::oku(dosya.string() + ".1"), "en eski\n");
    }
  }
}

TEST(Gunluk, VeriKlasoruYoksaSessizce) {
  test::GeciciKlasor k;
  test::yaz(k.yol() / "dosya", "x");
  // A regular file stands where a parent folder is needed, so creating the log folder fails
  // whatever rights the test runs with.
  platform::SabitYollar y(k.yol() / "dosya" / "veri");
  gunluge_yaz(y, "BILGI", "kaybolur");  // must not throw or crash
  EXPECT_FALSE(gunluk_dosyasi(y).ok());
  EXPECT_TRUE(son_gunluk_satirlari(y).empty());
}

TEST(Gunluk, SonSatirlar) {
  test::GeciciKlasor k;
  platform::SabitYollar y(k.yol());
  EXPECT_TRUE(son_gunluk_satirlari(y).empty());
  fs::path dosya = *gunluk_dosyasi(y);
  for (int n : {119, 500}) {
    std::string icerik;
    for (int i = 1; i <= n; ++i) icerik += "satir " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
    test::yaz(dosya, icerik);
    auto s = son_gunluk_satirlari(y);
    ASSERT_EQ(s.size(), std::min(n, 120));
    EXPECT_EQ(s.back(), "satir " + std::to_string(n));
    EXPECT_EQ(s.front(), "satir " + std::to_string(n - static_cast<int>(s.size()) + 1));
  }
  // A last line without a line feed counts; a bad byte does not hide the log.
  test::yaz(dosya, "bir\nik\xffi\nuc");
  EXPECT_EQ(son_gunluk_satirlari(y), (std::vector<std::string>{"bir", "ik\uFFFDi", "uc"}));
}

// A log another program made far larger than the rotation allows is read
// from its end only: the last lines are the same, the rest is not read.
TEST(Gunluk, BuyukGunlugunSonuOkunur) {
  test::GeciciKlasor k;
  platform::SabitYollar y(k.yol());
  fs::path dosya = *gunluk_dosyasi(y);
  std::string icerik;
  // About 6 MB in lines of roughly 1,012 bytes. The last 120 of 6,000 start at 6000 - 120 + 1 =
  // 5881.
  for (int i = 1; i <= 6000; ++i) icerik += "satir " + std::to_string(i) + " " + std::string(1000, 'x') + "\n";
  test::yaz(dosya, icerik);
  auto s = son_gunluk_satirlari(y);
  ASSERT_EQ(s.size(), 120u);
  EXPECT_EQ(s.front(), "satir 5881 " + std::string(1000, 'x'));
  EXPECT_EQ(s.back(), "satir 6000 " + std::string(1000, 'x'));
}

TEST(GunlukDeathTest, IcDenetimHatasiGunlugeYazilir) {
  test::GeciciKlasor k;
  auto y = std::make_shared<platform::SabitYollar>(k.yol());
  EXPECT_DEATH(
      {
        panik_kancasi_kur(y);
        denetle(1 + 1 == 3, "olanaksız durum");
      },
      "olanaksız durum");
  std::string icerik = test::oku(k.yol() / "gunluk" / "orvanta.log");
  EXPECT_TRUE(std::regex_search(icerik, std::regex("^\\S+ \\S+ HATA  \\[ÇÖKME\\] program hatası, yer: "
                                                   ".*gunluk_test\\.cpp:\\d+:\\d+: olanaksız durum\n$")))
      << icerik;
}

TEST(GunlukDeathTest, YakalanmamisIstisnaGunlugeYazilir) {
  test::GeciciKlasor k;
  auto y = std::make_shared<platform::SabitYollar>(k.yol());
  // The exception is thrown on a thread of its own, so it reaches std::terminate. Thrown directly
  // in the statement, googletest would catch it and report a failure instead of a death.
  EXPECT_DEATH(
      {
        panik_kancasi_kur(y);
        std::thread([] { throw std::runtime_error("kaçan istisna"); }).join();
      },
      "");
  EXPECT_NE(test::oku(k.yol() / "gunluk" / "orvanta.log").find("HATA  [ÇÖKME] yakalanmamış istisna: kaçan istisna"),
            std::string::npos);
}

namespace {

std::vector<std::string> cokme_satirlari(const fs::path& gunluk) {
  std::vector<std::string> v;
  std::istringstream s(test::oku(gunluk));
  for (std::string l; std::getline(s, l);)
    if (l.find("[ÇÖKME]") != std::string::npos) v.push_back(l);
  return v;
}

}  // namespace

// The signal handler writes with precomputed parts only; its line has the
// log's own form and local time, lands in the current file after a
// rotation, and the process still ends by the signal.
TEST(GunlukDeathTest, CokmeSinyaliGunlugeYazilir) {
  struct Durum {
    const char* ad;
    int sinyal;
    const char* metin;
    std::function<void()> cokert;
  } durumlar[] = {
      {"bos gosterici", SIGSEGV, "sinyal SIGSEGV, geçersiz bellek erişimi",
       [] {
         // volatile keeps the compiler from removing the write through the null pointer.
         volatile int* p = nullptr;
         *p = 1;
       }},
      {"sifira bolme", SIGFPE, "sinyal SIGFPE, aritmetik hata", [] { ::raise(SIGFPE); }},
      {"isci yigin tasmasi", SIGSEGV, "sinyal SIGSEGV, geçersiz bellek erişimi",
       [] {
         // A worker of the command runtime, as in the program.
         auto c = std::make_unique<CalismaZamani>();
         // The overflow happens on a worker, not on the main thread. The handler cannot run on an
         // exhausted stack, so this case needs an alternate signal stack on that worker; the main
         // thread just waits for the signal to end the process.
         asio::post(c->engelleyenler(), [] { yigin_tasir(); });
         for (;;) ::pause();
       }},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    test::GeciciKlasor k;
    auto y = std::make_shared<platform::SabitYollar>(k.yol());
    const fs::path gunluk = k.yol() / "gunluk" / "orvanta.log";
    EXPECT_EXIT(
        {
          // Three hours east of UTC, with no daylight time: a handler that
          // wrote UTC would be hours off the line before it.
          ::setenv("TZ", "XYZ-3", 1);
          ::tzset();
          panik_kancasi_kur(y);
          // Over the limit: the next line rotates the log first.
          test::yaz(gunluk, std::string(kGunlukDonmeSiniri + 1, 'x') + "\n");
          gunluge_yaz(*y, "BILGI", "çökmeden önce");
          d.cokert();
        },
        ::testing::KilledBySignal(d.sinyal), "ÇÖKME");
    auto satirlar = cokme_satirlari(gunluk);
    ASSERT_EQ(satirlar.size(), 1u) << test::oku(gunluk);
    EXPECT_TRUE(std::regex_match(satirlar[0], std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d HATA  \\[ÇÖKME\\] " +
                                                         std::string(d.metin))))
        << satirlar[0];
    // The same clock as the line written just before it.
    auto saniye = [](const std::string& s) {
      std::tm t{};
      std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
      t.tm_year -= 1900;
      t.tm_mon -= 1;
      return static_cast<long long>(::timegm(&t));
    };
    // sscanf stops after the first stamp of the text. The rotation moved the filler to ".1", so
    // the current file starts with the BILGI line and that stamp is the one compared.
    const long long fark = saniye(satirlar[0]) - saniye(test::oku(gunluk));
    EXPECT_GE(fark, 0);
    EXPECT_LE(fark, 120);
    EXPECT_TRUE(cokme_satirlari(fs::path(gunluk.string() + ".1")).empty());
  }
}

namespace {

const std::string kSayfaDongusu = std::string(ORVANTA_KOK) + "/motor/tests/veri/pdf/sayfa-dongusu.pdf";

// The hook the program installs at start also takes the engine's library
// messages: qpdf's complaint about a page tree loop becomes a HATA line, and
// nothing of it is printed.
TEST(GunlukDeathTest, KutuphaneIletisiHataSatiriOlur) {
  test::GeciciKlasor k;
  auto y = std::make_shared<platform::SabitYollar>(k.yol());
  // The child reports through its exit code: 0 means the looping page tree gave a successful,
  // empty list. The pattern "^$" demands that nothing reached standard error.
  EXPECT_EXIT(
      {
        panik_kancasi_kur(y);
        auto m = motor::pdf_sayfalari(kSayfaDongusu);
        std::_Exit(m.ok() && m->empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
  std::string icerik = test::oku(k.yol() / "gunluk" / "orvanta.log");
  EXPECT_TRUE(std::regex_search(icerik, std::regex("^\\S+ \\S+ HATA  pdf: sayfa ağacı: .*sayfa-dongusu\\.pdf.*"
                                                   "Loop detected in /Pages structure.*\n$")))
      << icerik;
}

TEST(Gunluk, KutuphaneGunluguBaglanirVeCozulur) {
  test::GeciciKlasor k;
  auto y = std::make_shared<platform::SabitYollar>(k.yol());
  kutuphane_gunlugunu_bagla(y);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(motor::pdf_sayfalari(kSayfaDongusu).ok());
  // Unbinding must leave the library silent, not send its messages back to standard error. The
  // second read of the same file therefore adds neither output nor a second log line.
  kutuphane_gunlugunu_bagla(nullptr);
  EXPECT_TRUE(motor::pdf_sayfalari(kSayfaDongusu).ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  auto satirlar = son_gunluk_satirlari(*y);
  ASSERT_EQ(satirlar.size(), 1u);
  EXPECT_NE(satirlar[0].find(" HATA  pdf: sayfa ağacı: "), std::string::npos) << satirlar[0];
}

}  // namespace
