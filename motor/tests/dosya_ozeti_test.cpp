// A file's digest and trace: the digest is BLAKE2b-256 of the bytes however
// they are read, and nothing for what is not a readable regular file within
// the limit; the trace tells two paths of one file from two equal files.
#include "platform/dosya_ozeti.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cikti_yardimci.hpp"
#include "platform/dosya_agaci.hpp"
#include "ornek_fatura.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

std::string onaltilik(const DosyaOzeti& o) {
  std::string s;
  char b[3];
  for (unsigned char c : o) {
    std::snprintf(b, sizeof b, "%02x", c);
    s += b;
  }
  return s;
}

TEST(DosyaOzeti, BaytlarinOzeti) {
  cikti::GeciciKlasor k;
  std::string buyuk;
  for (int i = 0; i < 200000; ++i) buyuk += static_cast<char>(i % 251);
  ornek::yaz(k.yol() / "abc", "abc");
  ornek::yaz(k.yol() / "buyuk", buyuk);  // read in several pieces
  ornek::yaz(k.yol() / "buyuk (1)", buyuk);
  buyuk[150000] ^= 1;
  ornek::yaz(k.yol() / "bir_bayt_farkli", buyuk);
  struct Durum {
    const char* ad;
    const char* ozet;  // from Python's hashlib.blake2b(digest_size=32)
  };
  const Durum durumlar[] = {
      {"abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {"buyuk", "04bb8ecaae05b9024a76314d4e774b4bda8ad4c662e5dc008764fc6c37284653"},
      {"buyuk (1)", "04bb8ecaae05b9024a76314d4e774b4bda8ad4c662e5dc008764fc6c37284653"},
  };
  for (const auto& d : durumlar) {
    auto o = dosya_ozeti(k.yol() / d.ad, 1 << 20);
    ASSERT_TRUE(o) << d.ad;
    EXPECT_EQ(onaltilik(*o), d.ozet) << d.ad;
  }
  EXPECT_NE(dosya_ozeti(k.yol() / "bir_bayt_farkli", 1 << 20), dosya_ozeti(k.yol() / "buyuk", 1 << 20));

  // What no reader takes as a document has none, and a FIFO does not block.
  ASSERT_EQ(::mkfifo((k.yol() / "boru").c_str(), 0600), 0);
  EXPECT_FALSE(dosya_ozeti(k.yol() / "boru", 1 << 20));
  EXPECT_FALSE(dosya_ozeti(k.yol(), 1 << 20));
  EXPECT_FALSE(dosya_ozeti(k.yol() / "yok", 1 << 20));
  EXPECT_FALSE(dosya_ozeti(k.yol() / "buyuk", 199999));
  EXPECT_TRUE(dosya_ozeti(k.yol() / "buyuk", 200000));
  // The limit holds while reading: /proc files report no size.
  EXPECT_FALSE(dosya_ozeti("/proc/self/status", 16));
}

TEST(DosyaOzeti, IzAyniDosyayiTanir) {
  cikti::GeciciKlasor k;
  ornek::yaz(k.yol() / "a.xml", "<a/>");
  ornek::yaz(k.yol() / "b.xml", "<a/>");
  fs::create_symlink(k.yol() / "a.xml", k.yol() / "bag.xml");
  auto a = dosya_izi(k.yol() / "a.xml");
  auto b = dosya_izi(k.yol() / "b.xml");
  auto bag = dosya_izi(k.yol() / "bag.xml");
  ASSERT_TRUE(a && b && bag);
  EXPECT_TRUE(a->ayni_dosya(*bag));
  EXPECT_FALSE(a->ayni_dosya(*b));
  EXPECT_EQ(a->boyut, 4u);
  EXPECT_FALSE(dosya_izi(k.yol() / "yok.xml"));
  EXPECT_TRUE(a->ayni_durumda(*bag));
  EXPECT_FALSE(a->ayni_durumda(*b));
  // The same file with other bytes is no longer in the state that was read.
  std::ofstream(k.yol() / "a.xml", std::ios::app) << "\n";
  auto sonra = dosya_izi(k.yol() / "a.xml");
  ASSERT_TRUE(sonra);
  EXPECT_TRUE(a->ayni_dosya(*sonra));
  EXPECT_FALSE(a->ayni_durumda(*sonra));
}

// The caches that compare traces take them from a path, from a folder's
// entries read relative to it, or from a tree walk: one file, one trace.
TEST(DosyaOzeti, IzNeredenAlinirsaAyni) {
  cikti::GeciciKlasor k;
  fs::create_directories(k.yol() / "alt");
  ornek::yaz(k.yol() / "alt" / "a.xml", "<fatura/>");
  const auto yoldan = dosya_izi(k.yol() / "alt" / "a.xml");
  ASSERT_TRUE(yoldan);
  const int fd = ::open((k.yol() / "alt").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(::fstatat(fd, "a.xml", &st, 0), 0);
  ::close(fd);
  std::vector<AgactakiDosya> agac;
  dosya_agacini_topla(k.yol(), 0, 4, 10, agac);
  ASSERT_EQ(agac.size(), 1u);
  const DosyaIzi izler[] = {dosya_izi(st), {agac[0].aygit, agac[0].dugum, agac[0].boyut, agac[0].degisim_ns}};
  for (const DosyaIzi& iz : izler) {
    EXPECT_TRUE(iz.ayni_dosya(*yoldan));
    EXPECT_EQ(iz.boyut, 9u);
    EXPECT_EQ(iz.degisim_ns, yoldan->degisim_ns);
    EXPECT_GT(iz.degisim_ns, 0);
  }
}

}  // namespace
