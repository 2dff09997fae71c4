// The stored sign-in on a real secret service (gnome-keyring on a private
// bus), and what happens without one: nothing is stored anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sir_deposu.hpp"
#include "sanal_ekran.hpp"

namespace orvanta {
namespace {

// Walks the tree under kok, hidden folders included, and looks for aranan as raw bytes in the
// regular files. A walk that stops on an error also yields false, so false means not found in what
// could be read.
bool dosyalarda_var(const std::string& kok, const std::string& aranan) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(kok, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // An error here skips just this entry: the loop's increment overwrites ec before the condition
    // looks at it.
    if (!it->is_regular_file(ec)) continue;
    std::ifstream f(it->path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    if (s.str().find(aranan) != std::string::npos) return true;
  }
  return false;
}

TEST(SirDeposu, AnahtarliktaSaklanirOkunurSilinir) {
  // The home comes first because dbus-launch and the keyring daemon inherit HOME and the XDG
  // variables. Destruction runs in reverse, so the bus is ended before the folder is removed.
  sinama::GeciciEv ev;
  sinama::OturumVeriYolu yol;
  if (!yol.hazir() || !sinama::arac_var("gnome-keyring-daemon")) GTEST_SKIP() << "gnome-keyring başlatılamadı";
  // The daemon reads the keyring's password from standard input. The pipeline's exit status is the
  // daemon's, so a failed start skips the test.
  if (std::system("printf deneme | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gnome-keyring başlatılamadı";
  auto d = libsecret_deposu();
  auto bos = d->oku();
  ASSERT_TRUE(bos) << bos.hata();
  // The outer result tells whether the store could be read, the inner one whether it holds
  // anything. An empty store is a successful read without a value.
  EXPECT_FALSE(*bos);
  const std::string sir = R"({"refresh_token":"yenile-ÇĞ-7f3a9"})";
  ASSERT_TRUE(d->yaz(sir));
  auto okunan = d->oku();
  ASSERT_TRUE(okunan && *okunan);
  EXPECT_EQ(**okunan, sir);
  // A second write replaces the first.
  ASSERT_TRUE(d->yaz("ikinci"));
  EXPECT_EQ(**d->oku(), "ikinci");
  ASSERT_TRUE(d->sil());
  EXPECT_FALSE(*d->oku());
  EXPECT_TRUE(d->sil()) << "olmayanı silmek hata değil";
}

TEST(SirDeposu, GizliHizmetYoksaHicbirYereYazilmaz) {
  sinama::GeciciEv ev;
  // A bus address that leads nowhere: the secret service cannot be reached.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + ev.yol() + "/yok").c_str(), 1);
  unsetenv("DISPLAY");
  auto d = libsecret_deposu();
  const std::string sir = "gizli-yenileme-anahtari-5c1e";
  auto y = d->yaz(sir);
  ASSERT_FALSE(y);
  // The library's reason rides along, for the log.
  EXPECT_EQ(y.hata().rfind("Oturum kaydedilemedi: anahtar deposuna ulaşılamadı (", 0), 0u) << y.hata();
  EXPECT_EQ(y.hata().find(sir), std::string::npos);
  auto o = d->oku();
  ASSERT_FALSE(o);
  EXPECT_EQ(o.hata(), "Kayıtlı oturum okunamadı: anahtar deposuna ulaşılamadı.");
  // HOME and the XDG folders point into ev, so a plain-text fallback written there would be found.
  EXPECT_FALSE(dosyalarda_var(ev.yol(), sir)) << "sır açık metin olarak yazılmamalı";
}

TEST(SirDeposu, BellekDeposu) {
  BellekSirDeposu d;
  EXPECT_FALSE(*d.oku());
  ASSERT_TRUE(d.yaz("a"));
  EXPECT_EQ(**d.oku(), "a");
  ASSERT_TRUE(d.sil());
  EXPECT_FALSE(*d.oku());
}

}  // namespace
}  // namespace orvanta
