/*
 * Points TMPDIR at a throwaway folder and checks that work folders appear there, private to their
 * owner, and vanish at the end of scope. The second test makes TMPDIR unusable and checks the
 * error text instead.
 */
#include "platform/calisma_klasoru.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "cikti_yardimci.hpp"

namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at `yol` for the test's length.
struct GeciciOrtam {
  explicit GeciciOrtam(const fs::path& yol) {
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* e = std::getenv("TMPDIR")) eski = e;
    ::setenv("TMPDIR", yol.c_str(), 1);
  }
  ~GeciciOrtam() {
    if (eski) ::setenv("TMPDIR", eski->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  std::optional<std::string> eski;
};

TEST(CalismaKlasoru, OzelVeGecici) {
  cikti::GeciciKlasor k;
  // Declared after `k`, so TMPDIR is restored before the folder it names is removed.
  GeciciOrtam ortam(k.yol());
  fs::path ilk_yol;
  {
    auto a = motor::CalismaKlasoru::olustur("ov_kit_");
    auto b = motor::CalismaKlasoru::olustur("ov_kit_");
    ASSERT_TRUE(a && b);
    ilk_yol = a->yol();
    EXPECT_EQ(a->yol().parent_path(), k.yol());
    EXPECT_EQ(a->yol().filename().string().rfind("ov_kit_", 0), 0u);
    EXPECT_NE(a->yol(), b->yol());
    struct stat st {};
    ASSERT_EQ(::stat(a->yol().c_str(), &st), 0);
    // The mask also covers the setuid, setgid and sticky bits, so none of them may be set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    fs::create_directories(a->yol() / "2025_03");
    cikti::dosya_yaz(a->yol() / "2025_03" / "1_Indirilecek_KDV.xls", "x");
    // A moved-from folder object removes nothing.
    motor::CalismaKlasoru tasinan(std::move(*a));
    EXPECT_TRUE(fs::exists(tasinan.yol() / "2025_03"));
  }
  EXPECT_FALSE(fs::exists(ilk_yol));
  EXPECT_TRUE(cikti::klasor_icerigi(k.yol()).empty());
}

TEST(CalismaKlasoru, OlusturulamazsaTurkceSoyler) {
  cikti::GeciciKlasor k;
  const fs::path dosya = k.yol() / "dosya";
  cikti::dosya_yaz(dosya, "x");
  const fs::path yok = k.yol() / "yok";
  // A regular file and a missing path: neither can hold a new folder.
  for (const fs::path& p : {dosya, yok}) {
    GeciciOrtam ortam(p);
    auto a = motor::CalismaKlasoru::olustur("ov_kit_");
    ASSERT_FALSE(a) << p;
    EXPECT_EQ(a.hata().rfind("Geçici çalışma klasörü oluşturulamadı: ", 0), 0u) << a.hata();
    EXPECT_NE(a.hata().find("(os error "), std::string::npos) << a.hata();
  }
}

}  // namespace
