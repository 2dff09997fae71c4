// Library messages reach the engine's log hook and nothing of them reaches
// stderr, with a hook and without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cikti_yardimci.hpp"
#include "pdf_metin.hpp"
#include "platform/duzenli.hpp"
#include "platform/kutuphane_gunlugu.hpp"
#include "platform/xlsx.hpp"

using namespace motor;

namespace {

std::string veri(const std::string& ad) { return std::string(ORVANTA_TEST_VERI) + "/pdf/" + ad; }

// Collects what the hook is given while it lives; the hook is process-wide.
class Toplayici {
 public:
  Toplayici() {
    kutuphane_kancasi_kur([this](std::string_view m) {
      std::lock_guard<std::mutex> l(kilit_);
      iletiler_.emplace_back(m);
    });
  }
  ~Toplayici() { kutuphane_kancasi_kur({}); }
  std::vector<std::string> iletiler() {
    std::lock_guard<std::mutex> l(kilit_);
    return iletiler_;
  }
  bool iceren_var(const std::string& parca) {
    for (const std::string& m : iletiler())
      if (m.find(parca) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex kilit_;
  std::vector<std::string> iletiler_;
};

TEST(KutuphaneGunlugu, PdfSayfaDongusuKancayaGider) {
  for (bool kancali : {true, false}) {
    std::optional<Toplayici> t;
    if (kancali) t.emplace();
    testing::internal::CaptureStderr();
    // A loop in the page tree leaves no usable tree: no pages, no error.
    auto m = pdf_sayfalari(veri("sayfa-dongusu.pdf"));
    // A damaged and an unreadable file take the other paths of the wrapper.
    auto z = pdf_metni(veri("genel/zen_of_python_corrupted.pdf"));
    auto k = pdf_metni(veri("kesik.pdf"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << kancali;
    ASSERT_TRUE(m.ok());
    EXPECT_TRUE(m->empty());
    EXPECT_TRUE(z.ok());
    EXPECT_FALSE(k.ok());
    if (kancali) {
      EXPECT_TRUE(t->iceren_var("Loop detected in /Pages structure"));
      EXPECT_TRUE(t->iceren_var("kesik.pdf"));
      for (const std::string& s : t->iletiler()) EXPECT_EQ(s.rfind("pdf: ", 0), 0u) << s;
    }
  }
}

TEST(KutuphaneGunlugu, XlsxHataKodlariKancayaGider) {
  Toplayici t;
  cikti::GeciciKlasor g;
  testing::internal::CaptureStderr();
  auto kitap = XlsxKitabi::ac(g.yol() / "a.xlsx");
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  auto sayfa = kitap->sayfa_ekle("a[b");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(sayfa.ok());
  EXPECT_NE(sayfa.hata().find("kullanılamayan bir karakter"), std::string::npos) << sayfa.hata();
  ASSERT_EQ(t.iletiler().size(), 1u);
  EXPECT_EQ(t.iletiler()[0].rfind("xlsx: ", 0), 0u) << t.iletiler()[0];
  EXPECT_NE(t.iletiler()[0].find("sayfa a[b"), std::string::npos) << t.iletiler()[0];
}

}  // namespace

// A failed internal check of the engine reaches the log through the hook (the
// hook here writes what it is given to stderr, marked) and stderr itself, then
// ends the process; without a hook only stderr has it.
TEST(KutuphaneGunluguDeathTest, IcDenetimHatasiKancadanGecerVeBitirir) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Durum {
    const char* ad;
    std::function<void()> calistir;
    const char* neden;
  };
  const Durum durumlar[] = {
      {"doğrudan", [] { ic_denetim_hatasi("deneme nedeni"); }, "deneme nedeni"},
      {"düzenli ifade", [] { (void)Duzenli::yerlesik("[z-a]"); }, "düzenli ifade hatası '\\[z-a\\]': "},
  };
  for (const Durum& d : durumlar) {
    EXPECT_DEATH(
        {
          kutuphane_kancasi_kur([](std::string_view m) { std::fprintf(stderr, "KANCA<%.*s>\n", int(m.size()), m.data()); });
          d.calistir();
        },
        std::string("KANCA<iç denetim başarısız: ") + d.neden + ".*\nHATA: iç denetim başarısız: " + d.neden)
        << d.ad;
    EXPECT_DEATH(d.calistir(), std::string("HATA: iç denetim başarısız: ") + d.neden) << d.ad;
  }
}
