/*
 * Checks how the data, documents and downloads folders follow from environment values, and how the
 * data folder is then made on disk. The environment is passed in as a map through SabitOrtam, so
 * the process's own HOME plays no part. xdg_yollari turns that map into paths, and veri_klasoru
 * takes such a path source and returns the created folder or an error text.
 */
#include "veri.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ortam.hpp"
#include "test_yardimci.hpp"

namespace fs = std::filesystem;
using orvanta::platform::SabitOrtam;
using orvanta::platform::xdg_yollari;

TEST(Yollar, XdgKurallari) {
  test::GeciciKlasor k;
  fs::create_directories(k.yol() / "ayar");
  test::yaz(k.yol() / "ayar" / "user-dirs.dirs",
            "# yorum\nXDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\nXDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
  // Each row pairs an environment with the three folders expected from it. Without a
  // user-dirs.dirs the English names under HOME are used. The last row points XDG_CONFIG_HOME at
  // the file written above, where "$HOME/Belgeler" with HOME=/ev/ali becomes /ev/ali/Belgeler.
  struct Durum {
    std::map<std::string, std::string> ortam;
    std::string veri, belgeler, indirilenler;
  } durumlar[] = {
      {{{"HOME", "/ev/ali"}}, "/ev/ali/.local/share/com.orvanta.desktop", "/ev/ali/Documents", "/ev/ali/Downloads"},
      {{{"HOME", "/ev/ali"}, {"XDG_DATA_HOME", "/veri"}}, "/veri/com.orvanta.desktop", "/ev/ali/Documents",
       "/ev/ali/Downloads"},
      // A relative XDG value is ignored, as the XDG rules say.
      {{{"HOME", "/ev/ali"}, {"XDG_DATA_HOME", "goreli"}}, "/ev/ali/.local/share/com.orvanta.desktop",
       "/ev/ali/Documents", "/ev/ali/Downloads"},
      {{{"HOME", "/ev/ali"}, {"XDG_CONFIG_HOME", (k.yol() / "ayar").string()}},
       "/ev/ali/.local/share/com.orvanta.desktop", "/ev/ali/Belgeler", "/ev/ali/İndirilenler"},
  };
  for (const auto& d : durumlar) {
    auto y = xdg_yollari(std::make_shared<SabitOrtam>(d.ortam));
    auto v = y->uygulama_veri_klasoru();
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->string(), d.veri);
    auto b = y->belgeler_klasoru();
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b->string(), d.belgeler);
    auto i = y->indirilenler_klasoru();
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i->string(), d.indirilenler);
  }
}

TEST(VeriKlasoru, OlusturulurVeKapaliTutulur) {
  test::GeciciKlasor k;
  // Neither a nor b exists yet, so the missing parents must be created too.
  auto y = xdg_yollari(std::make_shared<SabitOrtam>(std::map<std::string, std::string>{
      {"HOME", "/yok"}, {"XDG_DATA_HOME", (k.yol() / "a" / "b").string()}}));
  auto v = orvanta::veri_klasoru(*y);
  ASSERT_TRUE(v.ok()) << v.hata();
  EXPECT_EQ(*v, k.yol() / "a" / "b" / "com.orvanta.desktop");
  struct stat st;
  ASSERT_EQ(::stat(v->c_str(), &st), 0);
  // The mask drops the file type bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(VeriKlasoru, OlusturulamazsaYolVeSistemMetni) {
  test::GeciciKlasor k;
  // A regular file stands where a parent folder is needed, so creation fails with ENOTDIR, which
  // is 20 on Linux.
  test::yaz(k.yol() / "dosya", "x");
  orvanta::platform::SabitYollar y(k.yol() / "dosya" / "com.orvanta.desktop");
  auto v = orvanta::veri_klasoru(y);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.hata(), (k.yol() / "dosya" / "com.orvanta.desktop").string() +
                          ": Bir dizin değil (os error 20)");
  // An empty path must be an error.
  EXPECT_FALSE(orvanta::veri_klasoru(orvanta::platform::SabitYollar("")).ok());
}
