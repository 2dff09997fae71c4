// The worker pool: every index once, the caller's own thread for one worker,
// the exception of the lowest failing index, the worker count from the
// environment, the start hook on each worker.
#include "platform/isci_havuzu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

using namespace motor;

// Sets ORVANTA_ISCI while it lives.
struct IsciAyari {
  explicit IsciAyari(const char* deger) {
    if (deger) ::setenv("ORVANTA_ISCI", deger, 1);
    else ::unsetenv("ORVANTA_ISCI");
  }
  ~IsciAyari() { ::unsetenv("ORVANTA_ISCI"); }
};

TEST(IsciHavuzu, HerSiraBirKez) {
  for (std::size_t isci : {1u, 2u, 4u, 16u}) {
    for (std::size_t adet : {0u, 1u, 3u, 1000u}) {
      std::vector<std::atomic<int>> sayac(adet);
      paralel_yap(adet, isci, [&](std::size_t i) { ++sayac[i]; });
      for (std::size_t i = 0; i < adet; ++i) EXPECT_EQ(sayac[i].load(), 1) << isci << " işçi, " << adet << " iş, " << i;
    }
  }
}

TEST(IsciHavuzu, TekIsciCagiraninIsciginde) {
  const std::thread::id ben = std::this_thread::get_id();
  std::vector<std::size_t> sira;
  paralel_yap(5, 1, [&](std::size_t i) {
    EXPECT_EQ(std::this_thread::get_id(), ben);
    sira.push_back(i);
  });
  EXPECT_EQ(sira, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Whichever thread fails first, the caller gets the failure of the lowest index.
TEST(IsciHavuzu, EnKucukSiradakiHataGelir) {
  for (int tekrar = 0; tekrar < 20; ++tekrar) {
    for (std::size_t isci : {1u, 3u, 8u}) {
      try {
        paralel_yap(200, isci, [](std::size_t i) {
          if (i == 37 || i == 38 || i == 150) throw std::runtime_error(std::to_string(i));
        });
        ADD_FAILURE() << "hata gelmedi";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "37") << isci << " işçi";
      }
    }
  }
}

TEST(IsciHavuzu, OrtamdanIsciSayisi) {
  const std::size_t donanim = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t varsayilan = std::min(izinli_cekirdekler().size(), kEnCokIsci);
  struct Durum {
    const char* deger;
    std::size_t beklenen;
  } durumlar[] = {
      {nullptr, varsayilan}, {"1", 1}, {"100000", donanim}, {"0", varsayilan}, {"-2", varsayilan},
      {"3x", varsayilan},    {"", varsayilan},
  };
  for (const Durum& d : durumlar) {
    IsciAyari a(d.deger);
    EXPECT_EQ(isci_sayisi(), d.beklenen) << (d.deger ? d.deger : "(yok)");
  }
  if (donanim >= 2) {
    IsciAyari a("2");
    EXPECT_EQ(isci_sayisi(), 2u);
  }
}

// A thread held to fewer cores than the machine has gets as many workers as
// it may run on, not the machine's count.
TEST(IsciHavuzu, IsciSayisiIzinliCekirdekleriAsmaz) {
  IsciAyari ayarsiz(nullptr);
  const std::vector<int> hepsi = izinli_cekirdekler();
  ASSERT_FALSE(hepsi.empty());
  for (std::size_t adet : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (hepsi.size() < adet) continue;
    std::size_t n = 0;
    std::vector<int> gorulen;
    std::thread t([&] {
      cpu_set_t kume;
      CPU_ZERO(&kume);
      for (std::size_t i = 0; i < adet; ++i) CPU_SET(hepsi[i], &kume);
      ASSERT_EQ(::sched_setaffinity(0, sizeof kume, &kume), 0);
      gorulen = izinli_cekirdekler();
      n = isci_sayisi();
    });
    t.join();
    EXPECT_EQ(gorulen, std::vector<int>(hepsi.begin(), hepsi.begin() + static_cast<std::ptrdiff_t>(adet)));
    EXPECT_EQ(n, adet);
  }
}

}  // namespace

namespace {

// The hook, set while it lives; it notes the threads it ran on.
struct BaslangicKancasi {
  std::mutex kilit;
  std::set<std::thread::id> iplikler;
  std::size_t cagri = 0;
  BaslangicKancasi() {
    isci_baslangic_kancasi_kur([this] {
      std::lock_guard<std::mutex> l(kilit);
      iplikler.insert(std::this_thread::get_id());
      ++cagri;
    });
  }
  ~BaslangicKancasi() { isci_baslangic_kancasi_kur({}); }
};

}  // namespace

// The start hook runs once on each worker the pool starts, before that
// worker's first piece, and never on the caller's thread.
TEST(IsciHavuzu, BaslangicKancasiHerIscideBirKez) {
  const std::thread::id ben = std::this_thread::get_id();
  for (std::size_t isci : {1u, 2u, 4u}) {
    BaslangicKancasi k;
    std::mutex kilit;
    bool kancasiz_is = false;
    paralel_yap(64, isci, [&](std::size_t) {
      if (std::this_thread::get_id() == ben) return;
      std::lock_guard<std::mutex> l(k.kilit), l2(kilit);
      kancasiz_is |= k.iplikler.count(std::this_thread::get_id()) == 0;
    });
    EXPECT_FALSE(kancasiz_is) << isci;
    EXPECT_EQ(k.cagri, isci - 1) << isci;
    EXPECT_EQ(k.iplikler.count(ben), 0u) << isci;
  }
  // Without a hook the pool runs as before.
  std::atomic<int> n{0};
  paralel_yap(8, 4, [&](std::size_t) { ++n; });
  EXPECT_EQ(n.load(), 8);
}
