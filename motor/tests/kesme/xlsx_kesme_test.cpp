// The .xlsx library makes its temporary files ("tmp.XXXXXXXXXX") and unlinks
// them at once; a kill in between leaves one. This program stands in for
// unlink(2) to end itself just before the n-th such unlink, for every n, and
// looks where the leftover is: never in the output folder, and gone once
// the next process cleans the program's temporary folder. It has a program
// of its own because the stand-in serves every unlink of the program.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../cikti_yardimci.hpp"
#include "platform/gecici_klasor.hpp"
#include "platform/xlsx.hpp"

namespace {

namespace fs = std::filesystem;

std::atomic<int> kesilecek_silme{0};  // above 0: the n-th unlink of a library file ends the process
std::mutex gorulen_kilidi;
std::vector<std::string> gorulen;  // the folders of the library's files unlinked, in order

bool kutuphane_dosyasi(const char* yol) {
  const char* ad = std::strrchr(yol, '/');
  return std::strncmp(ad ? ad + 1 : yol, "tmp.", 4) == 0;
}

}  // namespace

extern "C" int unlink(const char* yol) {
  if (kutuphane_dosyasi(yol)) {
    if (kesilecek_silme.load() > 0 && --kesilecek_silme == 0) ::_exit(77);
    std::lock_guard k(gorulen_kilidi);
    gorulen.push_back(fs::path(yol).parent_path().string());
  }
  return static_cast<int>(::syscall(SYS_unlink, yol));
}

namespace {

using motor::XlsxKitabi;
using motor::XlsxYazim;

bool kitap_yaz(const fs::path& yol, XlsxYazim yazim) {
  auto kitap = XlsxKitabi::ac(yol, yazim);
  if (!kitap) return false;
  for (const char* ad : {"Liste", "Özet"}) {
    auto s = kitap->sayfa_ekle(ad);
    if (!s) return false;
    for (uint32_t r = 0; r < 50; ++r)
      if (!s->metin_yaz(r, 0, "satır " + std::to_string(r), motor::XlsxBicimi{}) ||
          !s->sayi_yaz(r, 1, r * 1.5, motor::XlsxBicimi{}))
        return false;
  }
  return kitap->kaydet().ok();
}

std::vector<std::string> adlar(const fs::path& k) {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(k, ec)) v.push_back(e.path().filename().string());
  return v;
}

bool tmp_var(const fs::path& k) {
  for (const std::string& a : adlar(k))
    if (a.starts_with("tmp.")) return true;
  return false;
}

// The program's temporary folder of `pid`, if it has one.
std::optional<fs::path> surec_klasoru(const fs::path& kok, pid_t pid) {
  const std::string bas = ".orvanta-" + std::to_string(pid) + "-";
  for (const std::string& a : adlar(kok))
    if (a.starts_with(bas)) return kok / a;
  return std::nullopt;
}

class XlsxKesme : public ::testing::TestWithParam<XlsxYazim> {
 protected:
  void SetUp() override {
    eski_ = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    ::setenv("TMPDIR", sistem_.yol().c_str(), 1);
  }
  void TearDown() override {
    if (eski_) ::setenv("TMPDIR", eski_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  fs::path kok() const { return sistem_.yol() / ("orvanta-" + std::to_string(::geteuid())); }

  cikti::GeciciKlasor sistem_;  // the system's temporary folder, as the program sees it
  cikti::GeciciKlasor cikti_;   // the user's output folder
  std::optional<std::string> eski_;
};

TEST_P(XlsxKesme, KutuphaneDosyalariCiktiKlasorundeYapilmaz) {
  {
    std::lock_guard k(gorulen_kilidi);
    gorulen.clear();
  }
  ASSERT_TRUE(kitap_yaz(cikti_.yol() / "liste.xlsx", GetParam()));
  EXPECT_EQ(adlar(cikti_.yol()), std::vector<std::string>{"liste.xlsx"});
  auto benim = motor::surec_gecici_klasoru();
  ASSERT_TRUE(benim.ok()) << benim.hata();
  std::lock_guard k(gorulen_kilidi);
  ASSERT_FALSE(gorulen.empty());
  for (const std::string& g : gorulen) EXPECT_EQ(g, benim->string());
  EXPECT_TRUE(adlar(*benim).empty());
}

TEST_P(XlsxKesme, HerSilmedeKesilenYazimCiktiKlasorundeIzBirakmaz) {
  std::size_t silme_sayisi = 0;
  {
    std::lock_guard k(gorulen_kilidi);
    gorulen.clear();
  }
  ASSERT_TRUE(kitap_yaz(cikti_.yol() / "sayim.xlsx", GetParam()));
  {
    std::lock_guard k(gorulen_kilidi);
    silme_sayisi = gorulen.size();
  }
  ASSERT_GT(silme_sayisi, 0u);
  RecordProperty("kutuphane_silmeleri", static_cast<int>(silme_sayisi));
  for (std::size_t n = 1; n <= silme_sayisi; ++n) {
    const fs::path hedef = cikti_.yol() / ("kesilen" + std::to_string(n) + ".xlsx");
    std::fflush(nullptr);
    const pid_t cocuk = ::fork();
    ASSERT_GE(cocuk, 0);
    if (cocuk == 0) {
      kesilecek_silme.store(static_cast<int>(n));
      kitap_yaz(hedef, GetParam());
      ::_exit(0);
    }
    int durum = 0;
    ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
    ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 77) << n << ". silmede kesilmedi";
    EXPECT_FALSE(tmp_var(cikti_.yol())) << n;
    EXPECT_FALSE(fs::exists(hedef)) << n;
    auto kalan = surec_klasoru(kok(), cocuk);
    ASSERT_TRUE(kalan) << n;
    EXPECT_TRUE(tmp_var(*kalan)) << n;
    // The next run's start.
    motor::olu_surec_klasorlerini_sil();
    EXPECT_FALSE(fs::exists(*kalan)) << n;
  }
  // This process's own folder is not taken for a dead one's.
  auto benim = motor::surec_gecici_klasoru();
  ASSERT_TRUE(benim.ok());
  EXPECT_TRUE(fs::is_directory(*benim));
}

INSTANTIATE_TEST_SUITE_P(Yazimlar, XlsxKesme, ::testing::Values(XlsxYazim::Serbest, XlsxYazim::SatirSirasiyla));

// Where "orvanta-{uid}" is not a private folder of the user, the library's
// files go to a fresh private folder instead of into it.
TEST(GeciciKlasor, OrtakAdBaskasininsaKullanilmaz) {
  cikti::GeciciKlasor sistem, hedef;
  ::setenv("TMPDIR", sistem.yol().c_str(), 1);
  const fs::path kok = sistem.yol() / ("orvanta-" + std::to_string(::geteuid()));
  fs::create_directory_symlink(hedef.yol(), kok);
  const pid_t cocuk = ::fork();
  ASSERT_GE(cocuk, 0);
  if (cocuk == 0) {
    auto k = motor::surec_gecici_klasoru();
    const bool iyi = k.ok() && fs::canonical(*k).parent_path() == fs::canonical(sistem.yol()) &&
                     kitap_yaz(hedef.yol() / "a.xlsx", XlsxYazim::Serbest);
    ::_exit(iyi ? 0 : 1);
  }
  int durum = 0;
  ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
  ::unsetenv("TMPDIR");
  EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);
  EXPECT_EQ(adlar(hedef.yol()), std::vector<std::string>{"a.xlsx"});
}

}  // namespace
