// The setup step: state objects in their first form, the start line, and the
// bring-to-front requests in their order.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "guncelleme.hpp"
#include "hesap.hpp"
#include "lib.hpp"

namespace orvanta {
namespace {

class SahteKabuk : public Kabuk {
 public:
  explicit SahteKabuk(bool ana_var) : ana_var_(ana_var) {}
  void olay_gonder(const std::string&, const nlohmann::json&) override {}
  motor::Durum pencere_ac(const PencereIstegi&) override { return {}; }
  bool pencere_istegi(const std::string& etiket, PencereIslemi islem) override {
    std::lock_guard k(m);
    istekler.emplace_back(etiket, islem);
    zamanlar.push_back(std::chrono::steady_clock::now());
    return ana_var_;
  }
  bool pencere_var(const std::string& etiket) override { return ana_var_ && etiket == "main"; }
  void kapanis_isleyici_ayarla(KapanisIsleyici) override {}
  Diyaloglar& diyaloglar() override { return d_; }
  Acici& acici() override { return a_; }
  SirDeposu& sir_deposu() override { return s_; }

  std::mutex m;
  std::vector<std::pair<std::string, PencereIslemi>> istekler;
  std::vector<std::chrono::steady_clock::time_point> zamanlar;

 private:
  bool ana_var_;
  SahteDiyaloglar d_;
  SahteAcici a_;
  BellekSirDeposu s_;
};

// The threads of this process, by id.
std::set<std::string> is_parcaciklari() {
  std::set<std::string> s;
  for (const auto& g : std::filesystem::directory_iterator("/proc/self/task")) s.insert(g.path().filename());
  return s;
}

TEST(Kurulum, DurumNesneleriVeAcilisSatiri) {
  SahteKabuk k(true);
  std::vector<std::string> satirlar;
  bool kanca = false;
  KurulumBaglantilari b;
  b.gunluk = [&](const std::string& d, const std::string& m) { satirlar.push_back(d + " " + m); };
  b.panik_kancasi_kur = [&] { kanca = true; };
  b.one_getir_ilk = std::chrono::milliseconds(300);
  b.one_getir_ikinci = std::chrono::milliseconds(100);
  const auto bas = std::chrono::steady_clock::now();
  kurulum(k, uygulama_baglami(), b);

  EXPECT_EQ(satirlar, std::vector<std::string>{"BILGI Uygulama açıldı, sürüm 0.1.7"});
  EXPECT_TRUE(kanca);
  auto y = k.durumlar().bul<Yonetici>();
  ASSERT_NE(y, nullptr);
  auto gd = y->durum();
  EXPECT_EQ(gd.asama, GuncellemeAsamasi::bos);
  EXPECT_EQ(gd.mevcut_surum, "0.1.7");
  EXPECT_FALSE(gd.hedef_surum || gd.notlar || gd.son_tarih || gd.hata || gd.son_denetim);
  EXPECT_FALSE(gd.zorunlu || gd.engelle || gd.kapanista_kur || gd.ertelendi);
  EXPECT_EQ(y->is_sayaci.load(), 0);
  auto h = k.durumlar().bul<Hesap>();
  ASSERT_NE(h, nullptr);
  auto hd = h->durum();
  EXPECT_FALSE(hd.giris || hd.profil_var || hd.cevrimici);
  EXPECT_TRUE(hd.eposta.empty() && hd.kullanici.empty() && hd.mesaj.empty());
  EXPECT_FALSE(h->oturum);
  EXPECT_EQ(h->http().ayarlar().kullanici_araci, "Orvanta/0.1.7");
  EXPECT_EQ(h->http().ayarlar().sure_siniri, std::chrono::seconds(20));

  // The requests come from a thread of their own that outlives no test: wait
  // for all five, a bound only catches a hang.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    {
      std::lock_guard g(k.m);
      if (k.istekler.size() >= 5 || std::chrono::steady_clock::now() > son) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard g(k.m);
  using I = PencereIslemi;
  std::vector<std::pair<std::string, PencereIslemi>> beklenen = {
      {"main", I::kucultmeyi_kaldir}, {"main", I::goster}, {"main", I::ustte_tut},
      {"main", I::odaklan},           {"main", I::ustte_tutmayi_birak}};
  EXPECT_EQ(k.istekler, beklenen);
  // The waits are lower bounds, whatever the load: nothing is asked of the
  // window before the first is over, and it stays on top for the second.
  ASSERT_EQ(k.zamanlar.size(), 5u);
  EXPECT_GE(k.zamanlar[0] - bas, b.one_getir_ilk);
  EXPECT_GE(k.zamanlar[4] - k.zamanlar[3], b.one_getir_ikinci);
}

TEST(Kurulum, AnaPencereYoksaYaDaIstenmezseOneGetirmeYok) {
  struct Durum {
    bool ana_var, one_getir;
  };
  for (const Durum d : {Durum{false, true}, Durum{true, false}}) {
    SahteKabuk k(d.ana_var);
    KurulumBaglantilari b;
    b.one_getir = d.one_getir;
    // A bring-to-front thread, were one started, would still be waiting here:
    // the process's thread list shows it without waiting for anything.
    b.one_getir_ilk = std::chrono::hours(1);
    const auto baglam = uygulama_baglami();
    const auto once = is_parcaciklari();
    kurulum(k, baglam, b);
    std::vector<std::string> yeni;
    for (const auto& t : is_parcaciklari())
      if (!once.count(t)) yeni.push_back(t);
    EXPECT_TRUE(yeni.empty()) << d.ana_var << d.one_getir << ": yeni iş parçacığı " << yeni.size();
    std::lock_guard g(k.m);
    EXPECT_TRUE(k.istekler.empty());
    EXPECT_NE(k.durumlar().bul<Hesap>(), nullptr);
  }
}

TEST(Kurulum, Yapilandirma) {
  auto b = baglami_kur();
  EXPECT_EQ(b.urun_adi, "Orvanta");
  EXPECT_EQ(b.surum, "0.1.7");
  EXPECT_EQ(b.kimlik, "com.orvanta.desktop");
  EXPECT_EQ(b.ana_pencere.etiket, "main");
  EXPECT_EQ(b.ana_pencere.baslik, "Orvanta");
  EXPECT_EQ(b.ana_pencere.sayfa, "index.html");
  EXPECT_EQ(b.ana_pencere.genislik, 1180);
  EXPECT_EQ(b.ana_pencere.yukseklik, 760);
  EXPECT_EQ(b.ana_pencere.en_az_genislik, 900);
  EXPECT_EQ(b.ana_pencere.en_az_yukseklik, 600);
  EXPECT_TRUE(b.guncelleme.uc_nokta.rfind("https://", 0) == 0);
  EXPECT_TRUE(b.guncelleme.uc_nokta.ends_with("/latest.json"));
  EXPECT_FALSE(b.varliklar.empty());
}

}  // namespace
}  // namespace orvanta
