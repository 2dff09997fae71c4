#include "platform/dosya_oku.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ornek_fatura.hpp"
#include "cikti_yardimci.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

std::string ad_listesi(const std::vector<KlasorGirdisi>& v) {
  std::vector<std::string> adlar;
  for (const auto& g : v) adlar.push_back(g.yol.filename().string());
  std::sort(adlar.begin(), adlar.end());
  std::string s;
  for (const auto& a : adlar) s += a + ";";
  return s;
}

// A FIFO, a link to a character device and a socket answer at once with the
// same reason, where a plain open would block or read without end.
TEST(DosyaOku, NormalOlmayanDosyalarBeklemedenReddedilir) {
  cikti::GeciciKlasor k;
  ASSERT_EQ(::mkfifo((k.yol() / "x.xml").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", k.yol() / "z.xml");
  const fs::path soket_yolu = k.yol() / "s.xml";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un adres{};
  adres.sun_family = AF_UNIX;
  ASSERT_LT(soket_yolu.native().size(), sizeof adres.sun_path);
  std::strcpy(adres.sun_path, soket_yolu.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);

  for (const char* ad : {"x.xml", "z.xml", "s.xml"}) {
    auto r = duzenli_dosya_oku(k.yol() / ad);
    ASSERT_FALSE(r.ok()) << ad;
    EXPECT_EQ(r.hata(), kNormalDosyaDegil) << ad;
  }
  ::close(s);

  auto klasor = duzenli_dosya_oku(k.yol());
  ASSERT_FALSE(klasor.ok());
  EXPECT_NE(klasor.hata().find("(os error 21)"), std::string::npos) << klasor.hata();
  auto yok = duzenli_dosya_oku(k.yol() / "yok.xml");
  ASSERT_FALSE(yok.ok());
  EXPECT_EQ(yok.hata(), "Böyle bir dosya ya da dizin yok (os error 2)");
}

TEST(DosyaOku, BoyutSiniriVeTamOkuma) {
  cikti::GeciciKlasor k;
  const std::string icerik(100'000, 'a');
  ornek::yaz(k.yol() / "a", icerik);
  ornek::yaz(k.yol() / "bos", "");
  auto tam = duzenli_dosya_oku(k.yol() / "a");
  ASSERT_TRUE(tam.ok());
  EXPECT_EQ(*tam, icerik);
  auto bos = duzenli_dosya_oku(k.yol() / "bos");
  ASSERT_TRUE(bos.ok());
  EXPECT_EQ(*bos, "");
  EXPECT_TRUE(duzenli_dosya_oku(k.yol() / "a", 100'000).ok());
  auto buyuk = duzenli_dosya_oku(k.yol() / "a", 99'999);
  ASSERT_FALSE(buyuk.ok());
  EXPECT_EQ(buyuk.hata().rfind("dosya çok büyük (en fazla ", 0), 0u) << buyuk.hata();
  // The cap holds without the size the system reports: /proc files say 0.
  auto proc = duzenli_dosya_oku("/proc/self/status", 16);
  ASSERT_FALSE(proc.ok());
  EXPECT_EQ(proc.hata().rfind("dosya çok büyük", 0), 0u) << proc.hata();
}


// Read in pieces or in one go, the bytes are the file's, each in its place;
// asked for more than the file holds (it shrank after its size was taken),
// the read stops at its end.
TEST(DosyaOku, KonumluOkumaParcalardaDosyaninKendisi) {
  cikti::GeciciKlasor k;
  const std::size_t mb = 1u << 20;
  struct Durum {
    std::size_t dosya, istenen;
  };
  const Durum durumlar[] = {{0, 0},           {1, 1},           {4 * mb - 1, 4 * mb - 1}, {12 * mb, 12 * mb},
                            {13 * mb + 7, 13 * mb + 7}, {9 * mb + 3, 17 * mb}, {5, 20 * mb}};
  for (const auto& d : durumlar) {
    std::string icerik(d.dosya, '\0');
    for (std::size_t i = 0; i < icerik.size(); ++i) icerik[i] = static_cast<char>((i * 2654435761u) >> 13);
    ornek::yaz(k.yol() / "f", icerik);
    auto dosya = duzenli_dosya_ac(k.yol() / "f");
    ASSERT_TRUE(dosya.ok());
    std::string hedef(d.istenen, 'x');
    auto n = konumlu_oku(*dosya, hedef.data(), hedef.size());
    ASSERT_TRUE(n.ok()) << d.dosya << ": " << n.hata();
    ASSERT_EQ(*n, d.dosya) << d.istenen;
    EXPECT_TRUE(std::string_view(hedef).substr(0, *n) == icerik) << d.dosya << " / " << d.istenen;
  }
  DuzenliDosya kapali;
  std::string hedef(13 * mb, '\0');
  auto hata = konumlu_oku(kapali, hedef.data(), hedef.size());
  ASSERT_FALSE(hata.ok());
  EXPECT_NE(hata.hata().find("(os error 9)"), std::string::npos) << hata.hata();
}
// An entry the listing cannot deliver is passed over; the rest is still listed.
TEST(DosyaOku, ListelemeBozukGirdiyiAtlar) {
  cikti::GeciciKlasor k;
  for (const char* ad : {"a.xml", "b.xml", "c.xml"}) ornek::yaz(k.yol() / ad, "<a/>");
  fs::create_directory(k.yol() / "alt");
  fs::create_symlink(k.yol() / "alt", k.yol() / "bag");
  fs::create_symlink(k.yol() / "a.xml", k.yol() / "bag.xml");
  ASSERT_EQ(::mkfifo((k.yol() / "f.xml").c_str(), 0600), 0);

  auto hepsi = klasor_girdileri(k.yol());
  ASSERT_TRUE(hepsi.ok());
  EXPECT_EQ(ad_listesi(*hepsi), "a.xml;alt;b.xml;bag;bag.xml;c.xml;f.xml;");
  for (const auto& g : *hepsi) {
    const std::string ad = g.yol.filename().string();
    EXPECT_EQ(klasor_mu(g), ad == "alt" || ad == "bag") << ad;
    EXPECT_EQ(duzenli_mi(g), ad != "alt" && ad != "bag" && ad != "f.xml") << ad;
  }

  // Every second entry fails: the others are all kept.
  static int sayac;
  sayac = 0;
  auto aksak = [](void* d, std::string& ad, unsigned char& tur, int& h) -> bool {
    if (++sayac % 2 == 0) {
      h = EIO;
      return true;
    }
    errno = 0;
    const dirent* e = ::readdir(static_cast<DIR*>(d));
    if (!e) return false;
    ad = e->d_name;
    tur = e->d_type;
    h = 0;
    return true;
  };
  auto kismi = ic::klasor_girdileri(k.yol(), aksak);
  ASSERT_TRUE(kismi.ok());
  EXPECT_EQ(ad_listesi(*kismi), ad_listesi(*hepsi));

  // An entry that fails for ever ends the listing instead of spinning.
  auto surekli = ic::klasor_girdileri(k.yol(), [](void*, std::string&, unsigned char&, int& h) {
    h = EIO;
    return true;
  });
  ASSERT_TRUE(surekli.ok());
  EXPECT_TRUE(surekli->empty());

  auto yok = klasor_girdileri(k.yol() / "yok");
  ASSERT_FALSE(yok.ok());
  EXPECT_EQ(yok.hata(), "Böyle bir dosya ya da dizin yok (os error 2)");
}

// A listed file's path is built as text; the records show it, so it must be
// the path's own "/" to the byte.
TEST(DosyaOku, YolBirlestirmeYolNesnesiyleAyni) {
  for (const char* klasor : {"", "/", "x", "x/", "x//", "/tmp/a b/ç", "./alis", "alis/."})
    EXPECT_EQ(yol_birlestir(klasor, "a.xml"), (fs::path(klasor) / "a.xml").native()) << klasor;
}

}  // namespace
