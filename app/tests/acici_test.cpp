// The system opener starts the desktop's default program with the path as
// one argument: characters a shell would act on stay part of the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/acici.hpp"
#include "sanal_ekran.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

std::string oku(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void yaz(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << s;
}

TEST(Acici, VarsayilanUygulamaYolTekArgumanAlir) {
  sinama::GeciciEv ev;
  fs::path kok = ev.yol();
  // No bus: the folder case falls back to opening the folder itself.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + ev.yol() + "/yok").c_str(), 1);
  fs::path kayit = kok / "acilanlar.txt";
  fs::path betik = kok / "kaydet.sh";
  yaz(betik, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + kayit.string() + "'; done\n");
  fs::permissions(betik, fs::perms::owner_all);
  yaz(kok / ".local/share/applications/orvanta-deneme.desktop",
      "[Desktop Entry]\nType=Application\nName=Deneme\nExec=" + betik.string() +
          " %f\nMimeType=text/plain;inode/directory;\n");
  yaz(kok / ".config/mimeapps.list",
      "[Default Applications]\ntext/plain=orvanta-deneme.desktop\ninode/directory=orvanta-deneme.desktop\n");

  fs::path klasor = kok / "Belgeler ş";
  fs::path dosya = klasor / "a b;$(touch YAKALANDI) `id`.txt";
  yaz(dosya, "merhaba");
  auto a = gio_acici();
  ASSERT_TRUE(a->ac(dosya.string()));
  ASSERT_TRUE(a->klasorde_goster(dosya.string()));
  // The handler runs on its own: wait for both lines; the bound only catches
  // a hang, a loaded machine starts the handler late.
  auto bas = std::chrono::steady_clock::now();
  while (std::ranges::count(oku(kayit), '\n') < 2 && std::chrono::steady_clock::now() - bas < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Two handlers run side by side, so their lines may come in either order.
  std::vector<std::string> satirlar;
  std::istringstream akis(oku(kayit));
  for (std::string s; std::getline(akis, s);) satirlar.push_back(s);
  std::ranges::sort(satirlar);
  std::vector<std::string> beklenen = {dosya.string(), klasor.string()};
  std::ranges::sort(beklenen);
  EXPECT_EQ(satirlar, beklenen);
  EXPECT_FALSE(fs::exists(kok / "YAKALANDI"));
  EXPECT_FALSE(fs::exists(klasor / "YAKALANDI"));

  auto yok = a->ac((kok / "olmayan.txt").string());
  ASSERT_FALSE(yok);
  EXPECT_EQ(yok.hata(), "Dosya bulunamadı: " + (kok / "olmayan.txt").string());
}

}  // namespace
}  // namespace orvanta
