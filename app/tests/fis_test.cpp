// Receipts: the name rules as tables, the list order, saves at the same
// moment, the photo reader that opens only what a picker answered, and the
// backend's reading against the stand-in.
#include "fis.hpp"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "arka_uc_sunucusu.hpp"
#include "kayit_kabuk.hpp"
#include "komut_yardimci.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/sistem_hatasi.hpp"
#include "virgullu_yerel.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// How long a test waits for an answer through the dispatcher: it returns as
// soon as the answer is there, a loaded machine may need the time.
constexpr std::chrono::seconds kBekle{60};

// Every line the program logged in this environment.
std::string gunluk_metni(const test::Ortam& o) {
  std::string s;
  std::error_code ec;
  for (fs::recursive_directory_iterator i(o.veri() / "gunluk", ec), son; !ec && i != son; i.increment(ec))
    if (i->is_regular_file()) s += test::oku(i->path());
  return s;
}

TEST(Fis, DosyaAdiTemizle) {
  struct Durum {
    const char* girdi;
    const char* cikti;
  };
  const Durum durumlar[] = {
      {"Kuzey Akaryakıt Ltd. Şti.", "Kuzey_Akaryakıt_Ltd__Şti"},
      {"***", ""},
      {"", ""},
      {"__a__b__", "a__b"},
      {"Çağ-Öz İnş. 2²", "Çağ-Öz_İnş__2²"},  // other numbers are digits too
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
      {"ğğğğğğğğğğğğğğğğğğğğğğğğğğğğğ x", "ğğğğğğğğğğğğğğğğğğğğğğğğğğğğğ_"},  // a "_" cut last stays
      {"a/b\\c..d", "a_b_c__d"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(orvanta::dosya_adi_temizle(d.girdi), d.cikti) << d.girdi;
}

TEST(Fis, DuzResimAdi) {
  struct Durum {
    const char* ad;
    bool duz;
  };
  const Durum durumlar[] = {{"a.jpg", true},      {"2025-03-14_x_1,00.jpg", true}, {"../x.jpg", false},
                            {"a/b.jpg", false},   {"..\\x.jpg", false},            {"a.JPG", false},
                            {"a.png", false},     {".jpg", false},                 {"", false},
                            {"..", false}};
  for (const auto& d : durumlar) EXPECT_EQ(orvanta::duz_resim_adi_mi(d.ad), d.duz) << d.ad;
}

TEST(Fis, TariheGoreSiralama) {
  std::vector<orvanta::FisOgesi> v;
  for (json k : {json{{"tarih", "2025-03-14"}, {"n", 1}}, json{{"n", 2}}, json{{"tarih", "2025-04-01"}, {"n", 3}},
                 json{{"tarih", "2025-03-14"}, {"n", 4}}, json::array(), json{{"tarih", 5}, {"n", 6}},
                 json{{"tarih", "2025-03-140"}, {"n", 7}}})
    v.push_back({"x", k, std::nullopt});
  orvanta::fisleri_tarihe_gore_sirala(v);
  std::vector<std::string> sira;
  for (const auto& o : v) sira.push_back(o.kayit.is_object() ? std::to_string(o.kayit.value("n", 0)) : "[]");
  // The longer text is the greater where one begins with the other.
  EXPECT_EQ(sira, (std::vector<std::string>{"3", "7", "1", "4", "2", "[]", "6"}));
}

class FisKomutlari : public ::testing::Test {
 protected:
  void SetUp() override {
    kok = o.klasor.yol() / "Belgeler" / "Firma";
    fs::create_directories(kok);
    auto c = o.calistir("firma_kaydet", {{"firma", {{"unvan", "KARAÇAM"}, {"vkn", "4810273659"},
                                                    {"alis_dir", (kok / "1_Alis").string()}}}});
    ASSERT_TRUE(c.basarili) << c.json;
    id = json::parse(c.json)["id"];
  }
  test::KayitKabuk kabuk;
  test::Ortam o{[this](orvanta::Hizmetler& h) { h.kabuk = &kabuk; }};
  fs::path kok;
  std::string id;
};

// Saves of one receipt at the same moment each take a name of their own.
TEST_F(FisKomutlari, AyniAndaKayitlarAyriAdAlir) {
  constexpr int kAdet = 8;
  for (int i = 0; i < kAdet; ++i)
    o.cagir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 5}}},
                           {"goruntu", motor::base64_yaz("foto " + std::to_string(i))}});
  // The condition runs under the queue's lock: it reads the answers directly.
  o.ana.pompala([&] { return o.cevaplar.size() >= kAdet + 1; }, std::chrono::seconds(30));
  std::set<std::string> yollar;
  {
    std::lock_guard l(o.ana.kilit());
    for (std::size_t i = 1; i < o.cevaplar.size(); ++i) {
      ASSERT_TRUE(o.cevaplar[i].basarili) << o.cevaplar[i].json;
      yollar.insert(json::parse(o.cevaplar[i].json)["yol"].get<std::string>());
    }
  }
  EXPECT_EQ(yollar.size(), static_cast<std::size_t>(kAdet));
  // Each record names its own photo, and nothing temporary is left.
  std::set<std::string> fotolar;
  for (const auto& y : yollar) {
    json k = json::parse(test::oku(y));
    fotolar.insert(test::oku(fs::path(y).parent_path() / k["resim"].get<std::string>()));
  }
  EXPECT_EQ(fotolar.size(), static_cast<std::size_t>(kAdet));
  for (const auto& e : fs::directory_iterator(kok / "7_Fisler" / "2025-03"))
    EXPECT_EQ(e.path().extension() == ".gecici", false) << e.path();
}

// A receipt save killed between its photo and its record left a temporary;
// the next save into that month's folder removes it.
TEST_F(FisKomutlari, OldurulenKayitGecicisiSilinir) {
  const fs::path ay = kok / "7_Fisler" / "2025-03";
  fs::create_directories(ay);
  const fs::path kalinti = test::olu_yazarin_gecicisi(ay);
  auto c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 5}}},
                                     {"goruntu", motor::base64_yaz("foto")}});
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_FALSE(fs::exists(kalinti));
}

// The receipts folder is compared in its resolved form, so a second company
// that reaches the same folder through a link shares it too; the shared folder
// is refused to both, and the path guard lets neither open a file in it,
// while their own folders still pass. Once the purchase folders have parents
// of their own, each has its receipts again.
TEST_F(FisKomutlari, PaylasilanFisKlasoru) {
  const fs::path fisler = kok / "7_Fisler";
  fs::create_directories(kok / "1_Alis");
  test::yaz(kok / "1_Alis" / "a.xml", "<a/>");
  fs::create_directory_symlink(kok, o.klasor.yol() / "Kisayol");
  auto c = o.calistir("firma_kaydet", {{"firma", {{"unvan", "KOMŞU"}, {"vkn", "1234567890"},
                                                  {"alis_dir", (o.klasor.yol() / "Kisayol" / "1_Alis_K").string()}}}});
  ASSERT_TRUE(c.basarili) << c.json;
  const std::string komsu = json::parse(c.json)["id"];
  const std::string mesaj = "Bu fiş klasörünü başka bir firma da kullanıyor: " + fisler.string() +
                            ". Firmaların alış faturası klasörlerini ayırın.";
  const std::string komsu_mesaji = "Bu fiş klasörünü başka bir firma da kullanıyor: " +
                                   (o.klasor.yol() / "Kisayol" / "7_Fisler").string() +
                                   ". Firmaların alış faturası klasörlerini ayırın.";
  const json fis = {{"tarih", "2025-03-14"}, {"toplam", 5}};
  for (const auto& [fid, beklenen] : {std::pair{id, mesaj}, std::pair{komsu, komsu_mesaji}}) {
    EXPECT_EQ(o.calistir("fis_listesi", {{"firmaId", fid}}, nullptr, kBekle).mesaj(), beklenen);
    EXPECT_EQ(o.calistir("fis_kaydet", {{"firmaId", fid}, {"kayit", fis}}, nullptr, kBekle).mesaj(), beklenen);
    EXPECT_EQ(o.calistir("fis_sil", {{"firmaId", fid}, {"yol", (fisler / "x.json").string()}}, nullptr, kBekle).mesaj(),
              beklenen);
  }
  EXPECT_FALSE(fs::exists(fisler)) << "a refused save made the folder";

  // A photo put there by hand is in neither company's folders.
  fs::create_directories(fisler / "2025-03");
  test::yaz(fisler / "2025-03" / "f.jpg", "jpeg");
  for (const auto& fid : {id, komsu}) {
    auto f = orvanta::firma_oku(*o.u, fid);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(orvanta::firma_yolu_dogrula(*o.u, *f, (fisler / "2025-03" / "f.jpg").string()).hata(),
              "Bu dosya firmanın klasörleri dışında.")
        << fid;
  }
  auto f = orvanta::firma_oku(*o.u, id);
  EXPECT_TRUE(orvanta::firma_yolu_dogrula(*o.u, *f, (kok / "1_Alis" / "a.xml").string()).ok());

  // Separate parents: each company has its own receipts folder again.
  auto kf = orvanta::firma_oku(*o.u, komsu);
  json kayit = {{"firma", {{"id", komsu}, {"unvan", "KOMŞU"}, {"vkn", "1234567890"},
                           {"alis_dir", (o.klasor.yol() / "Komsu" / "1_Alis").string()}}}};
  ASSERT_TRUE(o.calistir("firma_kaydet", kayit).basarili);
  c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", fis}}, nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_TRUE(orvanta::firma_yolu_dogrula(*o.u, *f, (fisler / "2025-03" / "f.jpg").string()).ok());
  c = o.calistir("fis_listesi", {{"firmaId", komsu}}, nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["fisler"], json::array());
}

// A receipts folder inside another company's receipts folder would be listed,
// counted and deleted with the outer company's receipts: both are refused,
// also when the inner one is reached through a link.
TEST_F(FisKomutlari, IcIceFisKlasorleri) {
  const fs::path dis = kok / "7_Fisler";
  fs::create_directories(dis);
  fs::create_directory_symlink(dis, o.klasor.yol() / "Kisayol");
  const json fis = {{"tarih", "2025-03-14"}, {"toplam", 5}};
  auto mesaj = [](const fs::path& k) {
    return "Bu fiş klasörünü başka bir firma da kullanıyor: " + k.string() +
           ". Firmaların alış faturası klasörlerini ayırın.";
  };
  for (const fs::path& ic_alis : {dis / "1_Alis", o.klasor.yol() / "Kisayol" / "Ic" / "1_Alis"}) {
    auto c = o.calistir("firma_kaydet", {{"firma", {{"unvan", "İÇERİDEKİ"}, {"vkn", "1234567890"},
                                                    {"alis_dir", ic_alis.string()}}}});
    ASSERT_TRUE(c.basarili) << c.json;
    const std::string ic = json::parse(c.json)["id"];
    const fs::path ic_fisler = ic_alis.parent_path() / "7_Fisler";
    for (const auto& [fid, beklenen] : {std::pair{id, mesaj(dis)}, std::pair{ic, mesaj(ic_fisler)}}) {
      EXPECT_EQ(o.calistir("fis_kaydet", {{"firmaId", fid}, {"kayit", fis}}, nullptr, kBekle).mesaj(), beklenen);
      EXPECT_EQ(o.calistir("fis_listesi", {{"firmaId", fid}}, nullptr, kBekle).mesaj(), beklenen);
      EXPECT_EQ(o.calistir("fis_sil", {{"firmaId", fid}, {"yol", (ic_fisler / "x.json").string()}}, nullptr, kBekle)
                    .mesaj(),
                beklenen);
    }
    EXPECT_FALSE(fs::exists(ic_fisler)) << ic_fisler;
    ASSERT_TRUE(o.calistir("firma_yerel_sil", {{"id", ic}}).basarili);
  }
  // A sibling whose name begins like the folder is not inside it.
  auto c = o.calistir("firma_kaydet", {{"firma", {{"unvan", "YANDAKİ"}, {"vkn", "1234567890"},
                                                  {"alis_dir", (kok / "7_Fisler_2" / "x" / "1_Alis").string()}}}});
  ASSERT_TRUE(c.basarili) << c.json;
  c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", fis}}, nullptr, kBekle);
  EXPECT_TRUE(c.basarili) << c.json;
}

// A link inside one company's receipts folder to another company's receipts
// (a folder link, a file link) lists nothing of the other company: the walk
// follows no link, as fis_sil would refuse what it found there.
TEST_F(FisKomutlari, FisKlasorundekiBaglantiIzlenmez) {
  const fs::path baska = o.klasor.yol() / "Baska" / "7_Fisler" / "2025-02";
  fs::create_directories(baska);
  test::yaz(baska / "2025-02-01_baska_9,00.json", json{{"tarih", "2025-02-01"}, {"toplam", 9}}.dump());
  auto c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 5}}}});
  ASSERT_TRUE(c.basarili) << c.json;
  const fs::path fisler = kok / "7_Fisler";
  fs::create_directory_symlink(baska, fisler / "2025-02");
  fs::create_symlink(baska / "2025-02-01_baska_9,00.json", fisler / "2025-03" / "bag.json");
  c = o.calistir("fis_listesi", {{"firmaId", id}}, nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  const json liste = json::parse(c.json)["fisler"];
  ASSERT_EQ(liste.size(), 1u) << liste.dump();
  EXPECT_EQ(liste[0]["kayit"]["toplam"], 5);
}

// Under a desktop locale with a decimal comma (the window's toolkit sets it
// on the process) the name and the record come out as anywhere else.
TEST_F(FisKomutlari, VirgulluYereldeAdVeKayitAyni) {
  virgullu_yerel::Kapsam yerel;
  if (!yerel.kuruldu()) GTEST_SKIP() << yerel.neden();
  auto c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 1250.5}}}},
                      nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  const fs::path dosya = kok / "7_Fisler" / "2025-03" / "2025-03-14_fis_1250,50.json";
  ASSERT_TRUE(fs::exists(dosya)) << c.json;
  EXPECT_EQ(json::parse(test::oku(dosya))["toplam"], 1250.5);
}

// The photo is in place before its record appears: watching the month folder,
// the photo's name arrives first, so a save cut short between the two can
// leave a photo without a record, never a record without its photo.
TEST_F(FisKomutlari, FotografKayittanOnceYerinde) {
  const fs::path ay = kok / "7_Fisler" / "2025-03";
  fs::create_directories(ay);
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(::inotify_add_watch(fd, ay.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  // An earlier cut-short save left a photo alone: its name is not reused.
  test::yaz(ay / "2025-03-14_fis_5,00.jpg", "yetim");
  auto c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 5}}},
                                     {"goruntu", motor::base64_yaz("foto")}},
                      nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["yol"], (ay / "2025-03-14_fis_5,00_2.json").string());
  std::vector<std::string> gelenler;
  alignas(inotify_event) char tampon[16384];
  for (ssize_t n; (n = ::read(fd, tampon, sizeof tampon)) > 0;) {
    for (char* p = tampon; p < tampon + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      if (e->len) {
        std::string ad = e->name;
        if (ad.find(".gecici") == std::string::npos) gelenler.push_back(ad);
      }
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(fd);
  EXPECT_EQ(gelenler, (std::vector<std::string>{"2025-03-14_fis_5,00.jpg", "2025-03-14_fis_5,00_2.jpg",
                                                "2025-03-14_fis_5,00_2.json"}));
  EXPECT_EQ(test::oku(ay / "2025-03-14_fis_5,00_2.jpg"), "foto");
  EXPECT_EQ(test::oku(ay / "2025-03-14_fis_5,00.jpg"), "yetim");
}

// A month folder that cannot be made: its path and the system's Turkish
// text, and nothing of the receipt is left behind.
TEST_F(FisKomutlari, AyKlasoruKurulamaz) {
  test::yaz(kok / "7_Fisler", "bir dosya");
  auto c = o.calistir("fis_kaydet", {{"firmaId", id}, {"kayit", {{"tarih", "2025-03-14"}, {"toplam", 5}}},
                                     {"goruntu", motor::base64_yaz("foto")}},
                      nullptr, kBekle);
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj(), (kok / "7_Fisler" / "2025-03").string() + ": " + motor::sistem_hatasi_metni(ENOTDIR));
  EXPECT_NE(c.mesaj().find("(os error 20)"), std::string::npos);
  EXPECT_EQ(test::oku(kok / "7_Fisler"), "bir dosya");
}

// Only a file that a picker answered in this run may be read: no page can
// read any image of the disk through this command.
TEST_F(FisKomutlari, GoruntuYalnizcaSecilenDosyadan) {
  const fs::path d = o.klasor.yol() / "resimler";
  fs::create_directories(d);
  test::yaz(d / "FOTO.JPG", "jpeg baytlari");
  test::yaz(d / "a.gif", "gif");
  test::yaz(d / "tara.tiff", "tiff");
  test::yaz(d / ".jpg", "x");
  test::yaz(d / "sinir.jpg", std::string(26214400, 'x'));
  test::yaz(d / "buyuk.jpg", std::string(26214401, 'x'));
  test::yaz(d / "secilmedi.jpg", "x");
  ASSERT_EQ(::mkfifo((d / "boru.jpg").c_str(), 0600), 0);
  std::vector<std::string> secilen;
  for (const char* ad : {"FOTO.JPG", "a.gif", "tara.tiff", ".jpg", "sinir.jpg", "buyuk.jpg", "yok.jpg", "boru.jpg"})
    secilen.push_back((d / ad).string());
  kabuk.d.cevap = secilen;
  ASSERT_TRUE(o.calistir("dosyalar_sec", {{"baslik", "Fiş fotoğrafı seçin"}, {"uzantilar", {"jpg"}}}).basarili);
  kabuk.d.cevap = std::vector<std::string>{d.string()};
  ASSERT_TRUE(o.calistir("klasor_sec", {{"baslik", "x"}}).basarili);

  auto oku = [&](const fs::path& p) { return o.calistir("fis_goruntusu_oku", {{"yol", p.string()}}); };
  auto c = oku(d / "FOTO.JPG");
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json), json({{"ad", "FOTO.JPG"}, {"base64", motor::base64_yaz("jpeg baytlari")}}));
  EXPECT_TRUE(oku(d / "a.gif").basarili);
  // The largest photo allowed, read directly: through the dispatcher a loaded
  // machine could take longer than the test's wait for an answer.
  auto sinir = orvanta::fis_goruntusunu_oku(*o.u, (d / "sinir.jpg").string());
  ASSERT_TRUE(sinir.ok()) << sinir.hata();
  EXPECT_EQ((*sinir)["base64"].get_ref<const std::string&>().size(), 26214400u / 3 * 4 + 4);
  struct Durum {
    fs::path yol;
    const char* mesaj;
  };
  const Durum durumlar[] = {
      {d / "tara.tiff", "Yalnızca resim dosyaları (JPG, PNG, WEBP) okunabilir."},
      {d / ".jpg", "Yalnızca resim dosyaları (JPG, PNG, WEBP) okunabilir."},
      {d / "buyuk.jpg", "Dosya çok büyük (en fazla 25 MB)."},
      // The system's reason, with the path, goes to the log; the card says what to do.
      {d / "yok.jpg", "yok.jpg okunamadı; fotoğrafı yeniden seçin."},
      // A FIFO answers at once instead of waiting for a writer.
      {d / "boru.jpg", "boru.jpg: normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı."},
      {d / "secilmedi.jpg", "Bu dosya seçilmemiş; fotoğrafı yeniden seçin."},
      {d, "Bu dosya seçilmemiş; fotoğrafı yeniden seçin."},  // a picked folder does not count
      {d / "." / "FOTO.JPG", "Bu dosya seçilmemiş; fotoğrafı yeniden seçin."},
  };
  for (const auto& x : durumlar) {
    c = oku(x.yol);
    EXPECT_FALSE(c.basarili) << x.yol;
    EXPECT_EQ(c.mesaj(), x.mesaj) << x.yol;
  }
  const std::string gunluk = test::oku(o.veri() / "gunluk" / "orvanta.log");
  EXPECT_NE(gunluk.find(" UYARI Fiş fotoğrafı okunamadı: Böyle bir dosya ya da dizin yok (os error 2)"),
            std::string::npos)
      << gunluk;
}

// ---- Reading by the backend, against the stand-in ---------------------------

class FisOkuma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sunucu_ = new test::ArkaUcSunucusu(); }
  static void TearDownTestSuite() {
    delete sunucu_;
    sunucu_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sunucu_->hazir());
    sunucu_->sifirla();
    orvanta::HttpAyarlari a;
    a.sure_siniri = istemci_siniri_;
    a.yerel_http = true;
    hesap_ = std::make_shared<orvanta::Hesap>(std::make_shared<orvanta::HttpIstemci>(a),
                                              orvanta::ArkaUcAyari{sunucu_->adres(), test::kDenemeAnahtari}, nullptr);
    o_.u->durum_kaydet(hesap_);
  }
  void giris() {
    sunucu_->kullanici("ali@ornek.com", "parola-123", {{"buro", "Büro"}});
    ASSERT_TRUE(o_.calistir("giris_yap", {{"eposta", "ali@ornek.com"}, {"parola", "parola-123"}}, nullptr, kBekle)
                    .basarili);
  }
  void betik(json yanitlar) { sunucu_->kontrol("/_test/fis", {{"yanitlar", std::move(yanitlar)}}); }
  // The function with a short limit, as a task on the runtime.
  motor::Sonuc<json> oku(const std::string& goruntu, std::chrono::milliseconds sinir = std::chrono::seconds(5)) {
    std::optional<motor::Sonuc<json>> r;
    std::mutex m;
    asio::co_spawn(
        o_.u->calisma().gorevler(),
        [&, goruntu]() -> asio::awaitable<void> {
          auto s = co_await orvanta::fis_oku(*o_.u, *hesap_, goruntu, sinir);
          std::lock_guard l(m);
          r.emplace(std::move(s));
        },
        asio::detached);
    for (;;) {
      {
        std::lock_guard l(m);
        if (r) return std::move(*r);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static test::ArkaUcSunucusu* sunucu_;
  std::chrono::milliseconds istemci_siniri_{5000};  // the shared client's limit of whole requests
  test::Ortam o_;
  std::shared_ptr<orvanta::Hesap> hesap_;
};
test::ArkaUcSunucusu* FisOkuma::sunucu_ = nullptr;

TEST_F(FisOkuma, OturumsuzHicbirSeyGitmez) {
  auto c = o_.calistir("fis_oku_sunucu", {{"goruntu", "QUJD"}}, nullptr, kBekle);
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj(), "Giriş yapılmamış.");
  EXPECT_EQ(sunucu_->istek_sayisi(), 0u);
}

TEST_F(FisOkuma, IstekVeYanitlar) {
  giris();
  auto c = o_.calistir("fis_oku_sunucu", {{"goruntu", "QUJD"}}, nullptr, kBekle);
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["sonuc"]["satici_unvan"], "Kuzey Akaryakıt Ltd. Şti.");
  auto istekler = sunucu_->istekler();
  const json& i = istekler.back();
  EXPECT_EQ(i["yol"], "/functions/v1/fis-oku");
  EXPECT_EQ(i["yontem"], "POST");
  EXPECT_EQ(i["basliklar"]["apikey"], test::kDenemeAnahtari);
  EXPECT_EQ(i["basliklar"]["authorization"].get<std::string>().rfind("Bearer erisim-", 0), 0u);
  EXPECT_EQ(i["basliklar"]["content-type"], "application/json");
  EXPECT_EQ(i["govde"], json({{"goruntu", "QUJD"}, {"tip", "image/jpeg"}}));

  struct Durum {
    json yanit;
    std::optional<std::string> mesaj;  // nothing: the answer is null
  };
  const Durum durumlar[] = {
      {{{"durum", 422}, {"govde", {{"hata", "OKUNAMADI: Fotoğraf net değil."}}}}, "Fotoğraf net değil."},
      {{{"durum", 400}, {"govde", {{"hata", "A: b: c"}}}}, "b: c"},
      {{{"durum", 400}, {"govde", {{"hata", "Kota doldu"}}}}, "Kota doldu"},
      // A failing server's own words never reach the card.
      {{{"durum", 500}, {"ham", ""}}, "Sunucu şu an yanıt veremiyor (500); biraz sonra yeniden deneyin."},
      {{{"durum", 500}, {"govde", {{"hata", "Internal Server Error"}}}},
       "Sunucu şu an yanıt veremiyor (500); biraz sonra yeniden deneyin."},
      {{{"durum", 503}, {"govde", {{"hata", "OKUNAMADI: Bakımdayız."}}}},
       "Sunucu şu an yanıt veremiyor (503); biraz sonra yeniden deneyin."},
      {{{"durum", 502}, {"ham", "<html>Bad gateway</html>"}},
       "Sunucu şu an yanıt veremiyor (502); biraz sonra yeniden deneyin."},
      {{{"durum", 422}, {"govde", {{"hata", 5}}}}, "Fiş okunamadı."},
      // Nothing to show: an empty reason, or one of a code alone.
      {{{"durum", 422}, {"govde", {{"hata", ""}}}}, "Fiş okunamadı."},
      {{{"durum", 422}, {"govde", {{"hata", "OKUNAMADI:  "}}}}, "Fiş okunamadı."},
      {{{"durum", 200}, {"ham", "<html>bakım</html>"}}, std::nullopt},
  };
  for (const auto& d : durumlar) {
    betik(json::array({d.yanit}));
    auto r = oku("QUJD");
    if (d.mesaj) {
      ASSERT_FALSE(r.ok()) << d.yanit;
      EXPECT_EQ(r.hata(), *d.mesaj);
    } else {
      ASSERT_TRUE(r.ok()) << r.hata();
      EXPECT_TRUE(r->is_null());
    }
  }
  // Slower than the request's own limit: the client's time-out text.
  betik(json::array({{{"gecikme_ms", 2500}}}));
  auto r = oku("QUJD", std::chrono::milliseconds(1000));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.hata(), orvanta::kZamanAsimiMetni);
}

// Through the dispatcher: an answer too deep or too large to read is a body
// that is not JSON (null on success, our own text on a refusal), never a
// lost connection, and the program lives to answer.
TEST_F(FisOkuma, DerinVeBuyukYanitlar) {
  giris();
  auto durumlar = test::okunamayan_basarili_yanitlar();
  durumlar.insert(durumlar.end(), {
      {"100.000 düzey, 422", {{"status", 422}, {"body", R"({"hata":"A: b","x":)" + test::ic_ice(100000) + "}"}},
       "Fiş okunamadı.", nullptr},
      {"20 MiB düz, 500", {{"buyuk_mib", 20}, {"status", 500}},
       "Sunucu şu an yanıt veremiyor (500); biraz sonra yeniden deneyin.", nullptr},
      {"sonu gelmeyen parçalı, 502", {{"sonsuz", true}, {"status", 502}},
       "Sunucu şu an yanıt veremiyor (502); biraz sonra yeniden deneyin.", nullptr},
  });
  test::yanit_durumlarini_dene(*sunucu_, "/functions/v1/fis-oku", durumlar,
                               [&] { return o_.calistir("fis_oku_sunucu", {{"goruntu", "QUJD"}}, nullptr, kBekle); });
}

// The request's own limit takes the place of the client's shorter one: a
// reading slower than the client's limit still arrives.
class FisOkumaKisaIstemci : public FisOkuma {
 protected:
  FisOkumaKisaIstemci() { istemci_siniri_ = std::chrono::seconds(2); }
};

TEST_F(FisOkumaKisaIstemci, IstekSiniriIstemcininkiniDegistirir) {
  giris();
  betik(json::array({{{"gecikme_ms", 4000}}}));
  auto r = oku("QUJD", std::chrono::seconds(60));
  ASSERT_TRUE(r.ok()) << r.hata();
  EXPECT_EQ((*r)["sonuc"]["toplam"], 1500.5);
}

// Neither the photo nor the token reaches the log, whatever the answer.
TEST_F(FisOkuma, FotografVeBelirtecGunlugeYazilmaz) {
  giris();
  const std::string foto = motor::base64_yaz("FIS-FOTOGRAFI-0123456789-ABCDEFGHIJ");
  betik(json::array({{{"durum", 422}, {"govde", {{"hata", "OKUNAMADI: Fotoğraf net değil."}}}},
                     {{"durum", 500}, {"ham", "<html>"}}}));
  for (int i = 0; i < 3; ++i) o_.calistir("fis_oku_sunucu", {{"goruntu", foto}}, nullptr, kBekle);
  betik(json::array({{{"gecikme_ms", 2500}}}));
  EXPECT_FALSE(oku(foto, std::chrono::milliseconds(1000)).ok());
  std::string belirtec;
  for (const auto& i : sunucu_->istekler())
    if (i["yol"] == "/functions/v1/fis-oku") belirtec = i["basliklar"]["authorization"].get<std::string>().substr(7);
  ASSERT_FALSE(belirtec.empty());
  const std::string g = gunluk_metni(o_);
  EXPECT_EQ(g.find(foto), std::string::npos);
  EXPECT_EQ(g.find(belirtec), std::string::npos);
}

}  // namespace
