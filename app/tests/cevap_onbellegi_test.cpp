// Pieces of an answer whose whole text is written after its first rows have
// gone: a piece asked for meanwhile waits for the writer (or writes the text
// itself when no writer has begun), and a newer answer drops the older
// pieces without the waiting request or the writer coming to harm.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cevap_onbellegi.hpp"

namespace {

using orvanta::BekleyenParcalar;
using orvanta::SatirBolumleri;
using orvanta::SatirliMetin;
using orvanta::SonradanYazilan;

// {"a":1,"satirlar":[0,1,...],"z":2} with where each row lies.
SatirliMetin metin_yaz(std::size_t n) {
  auto b = std::make_shared<SatirBolumleri>();
  auto m = std::make_shared<std::string>("{\"a\":1,\"satirlar\":");
  b->acilis = m->size();
  m->push_back('[');
  for (std::size_t i = 0; i < n; ++i) {
    if (i) m->push_back(',');
    b->baslar.push_back(m->size());
    *m += "[" + std::to_string(i) + ",\"s" + std::to_string(i) + "\"]";
  }
  m->push_back(']');
  b->baslar.push_back(m->size());
  *m += ",\"z\":2}";
  return {std::move(m), std::move(b)};
}

std::string satirlar(std::size_t a, std::size_t b) {
  std::string s = "[";
  for (std::size_t i = a; i < b; ++i) s += (i > a ? "," : "") + ("[" + std::to_string(i) + ",\"s" + std::to_string(i) + "\"]");
  return s + "]";
}

// A writer held at its start until the test lets it go, counting its runs.
struct TutulanYazar {
  std::size_t n;
  std::atomic<int> calisma{0};
  std::promise<void> basladi;
  std::promise<void> birak;
  std::shared_future<void> birakildi = birak.get_future().share();
  std::shared_ptr<SonradanYazilan> yazilan() {
    return std::make_shared<SonradanYazilan>([this] {
      if (calisma++ == 0) {
        basladi.set_value();
        birakildi.wait();
      }
      return metin_yaz(n);
    });
  }
};

// A piece asked for while the writer runs waits for it and is cut from its
// text; the writer runs once whoever asks. Every piece, with the first rows,
// makes the whole list, for windows and pieces of several sizes.
TEST(SonradanYazilanParcalar, YazilirkenIstenenParcaBekler) {
  struct Durum {
    std::size_t n, ilk, parca;
  };
  for (const Durum d : {Durum{5, 1, 2}, Durum{5, 0, 5}, Durum{9, 3, 4}, Durum{40, 2, 1}}) {
    SCOPED_TRACE(std::to_string(d.n) + "/" + std::to_string(d.ilk) + "/" + std::to_string(d.parca));
    TutulanYazar y{d.n};
    BekleyenParcalar p;
    auto yazilan = y.yazilan();
    auto [tutamac, adet] = p.koy(yazilan, d.n, d.ilk, d.parca);
    ASSERT_EQ(adet, (d.n - d.ilk + d.parca - 1) / d.parca);
    std::thread yazar([yazilan] { yazilan->al(); });
    y.basladi.get_future().wait();
    auto ilk_parca = std::async(std::launch::async, [&, t = tutamac] { return p.al(t, 0); });
    y.birak.set_value();
    const auto parca0 = ilk_parca.get();
    yazar.join();
    ASSERT_TRUE(parca0.has_value());
    EXPECT_EQ(*parca0, satirlar(d.ilk, std::min(d.n, d.ilk + d.parca)));
    std::string hepsi = satirlar(0, d.ilk);
    hepsi.pop_back();
    for (std::size_t no = 0; no < adet; ++no) {
      const auto s = no ? p.al(tutamac, no) : parca0;
      ASSERT_TRUE(s.has_value()) << no;
      hepsi += (hepsi.size() > 1 ? "," : "") + s->substr(1, s->size() - 2);
    }
    EXPECT_EQ(hepsi + "]", satirlar(0, d.n));
    EXPECT_EQ(y.calisma, 1);
    EXPECT_TRUE(p.bos());
  }
}

// With no writer begun, the piece asked for writes the text; the task that
// comes later finds it written.
TEST(SonradanYazilanParcalar, YazarGelmedenIstenenParcaKendiYazar) {
  std::atomic<int> calisma{0};
  auto yazilan = std::make_shared<SonradanYazilan>([&] {
    ++calisma;
    return metin_yaz(4);
  });
  BekleyenParcalar p;
  auto [tutamac, adet] = p.koy(yazilan, 4, 1, 2);
  ASSERT_EQ(adet, 2u);
  EXPECT_EQ(p.al(tutamac, 1), satirlar(3, 4));
  EXPECT_EQ(*yazilan->al().metin, *metin_yaz(4).metin);
  EXPECT_EQ(calisma, 1);
}

// A newer answer while the older one is written: the request waiting for
// an older piece gets none, the writer ends, the newer pieces are served.
TEST(SonradanYazilanParcalar, YeniCevapYazilirkenEskiParcalarBirakilir) {
  TutulanYazar y{6};
  BekleyenParcalar p;
  auto eski = y.yazilan();
  const std::string eski_tutamac = p.koy(eski, 6, 1, 2).first;
  std::thread yazar([eski] { eski->al(); });
  y.basladi.get_future().wait();
  auto bekleyen = std::async(std::launch::async, [&] { return p.al(eski_tutamac, 0); });
  const SatirliMetin yeni = metin_yaz(3);
  const auto [yeni_tutamac, yeni_adet] = p.koy(yeni.metin, yeni.bolumler, 1, 1);
  y.birak.set_value();
  EXPECT_FALSE(bekleyen.get().has_value());
  yazar.join();
  EXPECT_FALSE(p.al(eski_tutamac, 1).has_value());
  ASSERT_EQ(yeni_adet, 2u);
  EXPECT_EQ(p.al(yeni_tutamac, 0), satirlar(1, 2));
  EXPECT_EQ(p.al(yeni_tutamac, 1), satirlar(2, 3));
  EXPECT_TRUE(p.bos());
}

// A writer that fails leaves the text unwritten for the next caller, which
// writes it; the failure reaches the caller whose writing failed.
TEST(SonradanYazilanParcalar, YazamayanYazarSonrakineBirakir) {
  int calisma = 0;
  SonradanYazilan y([&] {
    if (calisma++ == 0) throw std::bad_alloc();
    return metin_yaz(2);
  });
  EXPECT_THROW(y.al(), std::bad_alloc);
  EXPECT_EQ(*y.al().metin, *metin_yaz(2).metin);
  EXPECT_EQ(*y.al().metin, *metin_yaz(2).metin);
  EXPECT_EQ(calisma, 2);
}

}  // namespace
