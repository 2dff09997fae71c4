// The office account against the loopback stand-in backend: sign-in and the
// stored sign-in, the token rules, refusals and outages, the office commands.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "arka_uc_sunucusu.hpp"
#include "hesap.hpp"
#include "komut_yardimci.hpp"
#include "sanal_ekran.hpp"

namespace orvanta {
namespace {

using nlohmann::json;

// ---- Pure rules -----------------------------------------------------------

TEST(ArkaUcIstemcisi, RetMetinleri) {
  // Fixes the order in which a refusal is turned into text. A known error code comes first, then a
  // message with a tag in capitals and underscores followed by ": ", whose tag is removed. For
  // 401, 403 and 5xx the status then wins over an untagged message; with 400 or 418 the plain
  // message is shown. So a 500 with "DAVET_GECERSIZ: ..." shows its reason, while a 599 with
  // "Upstream" shows the server text.
  struct Durum {
    int durum;
    const char* yanit;
    const char* beklenen;
  };
  const Durum kDurumlar[] = {
      {400, R"({"error_code":"weak_password","msg":"Password should be long"})",
       "Parola çok zayıf. En az 8 karakter kullanın."},
      {400, R"({"error_code":"invalid_credentials"})", "E-posta ya da parola hatalı."},
      {400, R"({"code":"email_not_confirmed"})",
       "E-posta adresiniz henüz doğrulanmadı. Gelen kutunuzdaki doğrulama bağlantısını açın."},
      {422, R"({"error_code":"email_exists"})",
       "Bu e-posta ile zaten bir hesap var. Giriş yapın ya da parolanızı sıfırlayın."},
      {429, R"({"error_code":"over_email_send_rate_limit"})", "Çok sık denendi. Birkaç dakika sonra yeniden deneyin."},
      {422, R"({"error_code":"validation_failed","msg":"x"})",
       "Girdiğiniz bilgiler geçersiz. E-posta ve parolayı kontrol edin."},
      // error_code present but not text: `code` is not consulted.
      {418, R"({"error_code":5,"code":"signup_disabled"})", "İstek tamamlanamadı."},
      {422, R"({"code":"signup_disabled"})", "Yeni kayıtlar şu an kapalı."},
      {422, R"({"error_code":"Signup_Disabled"})", "İstek tamamlanamadı."},
      // Only the first present message key counts.
      {418, R"({"msg":"","message":"dolu"})", "İstek tamamlanamadı."},
      {418, R"({"msg":7,"message":"dolu"})", "İstek tamamlanamadı."},
      {418, R"({"message":"Düz bir ileti"})", "Düz bir ileti"},
      {418, R"({"error_description":"açıklama"})", "açıklama"},
      {500, R"({"message":"DAVET_GECERSIZ: Davet kodu geçersiz."})", "Davet kodu geçersiz."},
      {403, R"({"message":"YETKI_YOK: Yönetici olmalısınız: şimdi"})", "Yönetici olmalısınız: şimdi"},
      {403, R"({"message":"Yetki yok: hayır"})", "Oturum süreniz doldu. Yeniden giriş yapın."},
      {401, R"({"message":"JWT expired"})", "Oturum süreniz doldu. Yeniden giriş yapın."},
      {400, R"({"message":"KOD1: rakamlı"})", "KOD1: rakamlı"},
      {400, R"({"message":"A B: boşluklu"})", "A B: boşluklu"},
      {400, R"({"message":": boş etiket"})", ": boş etiket"},
      {400, R"({"message":"ETIKET:boşluksuz"})", "ETIKET:boşluksuz"},
      // A blank reason, or a tag alone, would show nothing: the status speaks.
      {500, R"({"message":"DAVET_GECERSIZ: "})", "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {418, R"({"message":"KOD:  \t"})", "İstek tamamlanamadı."},
      {418, R"({"msg":" \n "})", "İstek tamamlanamadı."},
      {429, "null", "Çok sık denendi. Birkaç dakika sonra yeniden deneyin."},
      {503, "null", "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {599, R"({"message":"Upstream"})", "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {418, "null", "İstek tamamlanamadı."},
      {418, R"(["dizi"])", "İstek tamamlanamadı."},
  };
  for (const auto& d : kDurumlar)
    EXPECT_EQ(sunucu_hata_metni(static_cast<std::uint16_t>(d.durum), json::parse(d.yanit)), d.beklenen)
        << d.durum << " " << d.yanit;
}

TEST(ArkaUcIstemcisi, YanitOkuma) {
  auto oku = [](long durum, std::string govde) {
    HttpYaniti y;
    y.durum = durum;
    y.govde = std::move(govde);
    return arka_uc_yanitini_coz(motor::Sonuc<HttpYaniti>(y));
  };
  // A 2xx answer with an empty or non-JSON body counts as success with a null value. A command
  // that needs an object has to check for one itself.
  auto bos = oku(204, "");
  ASSERT_TRUE(bos);
  EXPECT_TRUE(bos.deger->is_null());
  auto html = oku(200, "<html>tamam</html>");
  ASSERT_TRUE(html);
  EXPECT_TRUE(html.deger->is_null());
  EXPECT_EQ(*oku(200, R"({"a":1})").deger, json({{"a", 1}}));
  // The status decides here, so a gateway's HTML page still produces a readable message.
  auto red = oku(502, "<html>Bad gateway</html>");
  EXPECT_FALSE(red);
  EXPECT_EQ(red.durum, 502);
  EXPECT_EQ(red.mesaj, "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin.");
  // A transport failure has no status. Its error text is recognised and replaced by the time-out
  // message for the user, and ulasilamadi tells it apart from a refusal by the server.
  auto yok = arka_uc_yanitini_coz(motor::Sonuc<HttpYaniti>(motor::hata("zaman aşımı.")));
  EXPECT_TRUE(yok.ulasilamadi());
  EXPECT_EQ(yok.mesaj, kZamanAsimiMetni);
}

TEST(Oturum, TokenYanitiOkuma) {
  // A fixed current time makes the derived expiry times exact.
  const std::int64_t simdi = 1'800'000'000;
  auto coz = [&](const char* s) { return oturum_yanitini_coz(json::parse(s), simdi); };
  // expires_at wins over expires_in when both are usable: the result is 42, not simdi + 10.
  auto o = coz(R"({"access_token":"e","refresh_token":"y","expires_at":42,"expires_in":10,"user":{"id":"k","email":"a@b.c"}})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->erisim, "e");
  EXPECT_EQ(o->yenileme, "y");
  EXPECT_EQ(o->kullanici, "k");
  EXPECT_EQ(o->eposta, "a@b.c");
  EXPECT_EQ(o->bitis_zamani, 42);
  // A negative whole number is taken as it stands; such a token is simply long past its end.
  EXPECT_EQ(coz(R"({"access_token":"e","refresh_token":"y","expires_at":-5,"user":{"id":"k"}})")->bitis_zamani, -5);
  // A fractional expires_at is not usable, so the lifetime counts: 1,800,000,000 + 10.
  EXPECT_EQ(coz(R"({"access_token":"e","refresh_token":"y","expires_at":1.5,"expires_in":10,"user":{"id":"k"}})")
                ->bitis_zamani,
            simdi + 10);
  // 2^64 - 1 does not fit a signed 64-bit integer. It is ignored rather than wrapped to -1, and
  // without expires_in the default of 3,600 seconds applies.
  EXPECT_EQ(coz(R"({"access_token":"e","refresh_token":"y","expires_at":18446744073709551615,"user":{"id":"k"}})")
                ->bitis_zamani,
            simdi + 3600);
  // The address may be null and then reads as empty. Both tokens and the user id are required as
  // text, as the refusals below show.
  auto e = coz(R"({"access_token":"e","refresh_token":"y","user":{"id":"k","email":null}})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->bitis_zamani, simdi + 3600);
  EXPECT_EQ(e->eposta, "");
  EXPECT_FALSE(coz(R"({"access_token":"e","refresh_token":"y","user":{"email":"a@b.c"}})"));
  EXPECT_FALSE(coz(R"({"access_token":"e","user":{"id":"k"}})"));
  EXPECT_FALSE(coz(R"({"access_token":"e","refresh_token":7,"user":{"id":"k"}})"));
  // The shape of a sign-up answer that still awaits confirmation: a user without tokens is not a
  // session.
  EXPECT_FALSE(coz(R"({"id":"k","email":"a@b.c","confirmation_sent_at":"x"})"));
  EXPECT_FALSE(coz("null"));
}

TEST(Oturum, SaklananBicimi) {
  // The access token and its expiry are set here to show that neither reaches the stored text.
  GirisOturumu o{"erisim-gizli", "yen", "kul", "ç@b.c", 99};
  EXPECT_EQ(saklanan_metni(o), R"({"yenileme":"yen","kullanici":"kul","eposta":"ç@b.c","uyelik":"bilinmiyor"})");
  o.uyelik = Uyelik::aktif;
  EXPECT_EQ(saklanan_metni(o), R"({"yenileme":"yen","kullanici":"kul","eposta":"ç@b.c","uyelik":"aktif"})");
  // This state means that the membership member was absent, so writing it back leaves the member
  // out again.
  o.uyelik = Uyelik::eski_bicim;
  EXPECT_EQ(saklanan_metni(o), R"({"yenileme":"yen","kullanici":"kul","eposta":"ç@b.c"})");
  // The membership member as stored; an earlier version's text has none.
  const std::pair<const char*, Uyelik> kUyelikler[] = {
      {R"({"yenileme":"y","kullanici":"k","eposta":"e","uyelik":"aktif"})", Uyelik::aktif},
      {R"({"yenileme":"y","kullanici":"k","eposta":"e","uyelik":"yok"})", Uyelik::yok},
      {R"({"yenileme":"y","kullanici":"k","eposta":"e","uyelik":"AKTIF"})", Uyelik::bilinmiyor},
      {R"({"yenileme":"y","kullanici":"k","eposta":"e","uyelik":true})", Uyelik::bilinmiyor},
      {R"({"yenileme":"y","kullanici":"k","eposta":"e"})", Uyelik::eski_bicim},
  };
  // An unrecognised value and a missing one must stay distinct: "AKTIF" or true read as
  // bilinmiyor, whereas no member at all reads as eski_bicim, which is let in once while offline.
  for (const auto& [metin, uyelik] : kUyelikler) {
    auto c = saklanani_coz(metin);
    ASSERT_TRUE(c) << metin;
    EXPECT_EQ(c->uyelik, uyelik) << metin;
  }
  // Member order and extra members do not matter. The empty access token and the expiry 0 make a
  // restored session due for refresh at its first use.
  auto geri = saklanani_coz(R"({"eposta":"e@x.y","fazla":1,"kullanici":"k","yenileme":"y"})");
  ASSERT_TRUE(geri);
  EXPECT_EQ(geri->yenileme, "y");
  EXPECT_EQ(geri->kullanici, "k");
  EXPECT_EQ(geri->eposta, "e@x.y");
  EXPECT_EQ(geri->erisim, "");
  EXPECT_EQ(geri->bitis_zamani, 0);
  // All three members must be present as text; an object lacking one is refused as a whole, just
  // like text that is no object.
  for (const char* k : {R"({"yenileme":"y","kullanici":"k"})", R"({"yenileme":"y","kullanici":"k","eposta":null})",
                        R"(["y","k","e"])", "yenileme", ""})
    EXPECT_FALSE(saklanani_coz(k)) << k;
}

TEST(Oturum, DurumJsonu) {
  // An empty role is written as null, not as "". The members come out sorted because
  // nlohmann::json keeps object keys in order.
  HesapDurumu d;
  EXPECT_EQ(hesap_durumu_json(d).dump(),
            R"({"cevrimici":false,"eposta":"","giris":false,"kullanici":"","mesaj":"","profil_var":false,"rol":null})");
  d.rol = "uzman";
  EXPECT_EQ(hesap_durumu_json(d)["rol"], "uzman");
}

// ---- Against the stand-in -------------------------------------------------

class HesapSunucuda : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sunucu_ = new test::ArkaUcSunucusu(); }
  static void TearDownTestSuite() {
    delete sunucu_;
    sunucu_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(sunucu_->hazir()) << "arka uç başlatılamadı";
    sunucu_->sifirla();
    hesap_ = hesap_kur(sunucu_->adres());
  }
  // Ends the runtime while depo_ and kayma_, which its account and its clock refer to, still
  // exist.
  void TearDown() override { ortam_.reset(); }

  // Builds a new environment and account over the same server, clock shift and credential store.
  // Calling it again in a test therefore acts like a restart of the program with the stored
  // sign-in kept. The result must be assigned to hesap_, because oturum() runs on the new
  // environment but reads through that pointer.
  std::shared_ptr<Hesap> hesap_kur(const std::string& adres, std::chrono::milliseconds sinir = std::chrono::seconds(3),
                                   std::string ca = {}) {
    // A fresh handle each time: the first registration of a type stays.
    ortam_ = std::make_unique<test::Ortam>([this](Hizmetler& h) {
      // Adding kayma_ to the real time lets a test make a token old without waiting. The lambda
      // reads the member at each call, so a later change takes effect at once.
      h.saat = [this] { return std::chrono::system_clock::now() + std::chrono::seconds(kayma_.load()); };
    });
    HttpAyarlari a;
    a.sure_siniri = sinir;
    a.kullanici_araci = "Orvanta/0.1.7";
    a.yerel_http = true;
    a.ca_dosyasi = std::move(ca);
    // The slash added here must not double in request paths: the tests expect "/auth/v1/token"
    // exactly.
    auto h = std::make_shared<Hesap>(std::make_shared<HttpIstemci>(a), ArkaUcAyari{adres + "/", test::kDenemeAnahtari},
                                     &depo_);
    ortam_->u->durum_kaydet(h);
    return h;
  }

  test::Cevap cagir(const std::string& ad, json arg = json::object()) { return ortam_->calistir(ad, std::move(arg)); }
  // The parse is told not to throw, so an unreadable answer gives a discarded value and a failed
  // check rather than an exception.
  json basarili(const std::string& ad, json arg = json::object()) {
    auto c = cagir(ad, std::move(arg));
    EXPECT_TRUE(c.basarili) << ad << ": " << c.json;
    return json::parse(c.json, nullptr, false);
  }
  // Returns the error text, so a caller can check the failure and its wording in one expression.
  std::string basarisiz(const std::string& ad, json arg = json::object()) {
    auto c = cagir(ad, std::move(arg));
    EXPECT_FALSE(c.basarili) << ad << ": " << c.json;
    return c.mesaj();
  }
  // A user who manages the office "Deneme Büro" and is signed in.
  json yonetici_girisi(const std::string& eposta = "yonetici@ornek.com") {
    sunucu_->kullanici(eposta, "parola-123", {{"buro", "Deneme Büro"}, {"ad", "Ayşe"}});
    return basarili("giris_yap", {{"eposta", eposta}, {"parola", "parola-123"}});
  }
  // The stored session, read under the account's lock on the runtime's
  // thread; the bound only turns a hang into a failure.
  std::optional<GirisOturumu> oturum() {
    // Shared ownership, because after a time-out this function returns while the coroutine may
    // still be waiting for the lock and set the value later. The account is captured by a copied
    // pointer for the same reason.
    auto soz = std::make_shared<std::promise<std::optional<GirisOturumu>>>();
    auto gelecek = soz->get_future();
    asio::co_spawn(
        ortam_->u->calisma().gorevler(),
        [h = hesap_, soz]() -> asio::awaitable<void> {
          auto k = co_await h->oturum_kilidi.kilitle();
          soz->set_value(h->oturum);
        },
        asio::detached);
    if (gelecek.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "oturum kilidi 60 sn içinde alınamadı";
      return std::nullopt;
    }
    return gelecek.get();
  }
  // Counts refreshes from the server's own request list, so it includes those that a fault
  // answered.
  std::size_t yenileme_sayisi() {
    std::size_t n = 0;
    for (const auto& i : sunucu_->istekler())
      if (i["yol"] == "/auth/v1/token" && i["sorgu"] == "grant_type=refresh_token") ++n;
    return n;
  }

  static test::ArkaUcSunucusu* sunucu_;
  std::atomic<long> kayma_{0};
  // Lives in the fixture rather than the environment, which is what lets a sign-in outlast a new
  // call of hesap_kur.
  BellekSirDeposu depo_;
  std::unique_ptr<test::Ortam> ortam_;
  std::shared_ptr<Hesap> hesap_;
};
test::ArkaUcSunucusu* HesapSunucuda::sunucu_ = nullptr;

TEST_F(HesapSunucuda, GirisOturumuSaklarVeDurumuVerir) {
  sunucu_->kullanici("Ali.Veli@Ornek.com", "çok-gizli-parola", {{"buro", "Deneme Büro"}, {"rol", "uzman"}});
  // Blanks and tabs around the address are removed but its letter case is kept, unlike at sign-up.
  auto d = basarili("giris_yap", {{"eposta", "  Ali.Veli@Ornek.com \t"}, {"parola", "çok-gizli-parola"}});
  EXPECT_EQ(d["giris"], true);
  EXPECT_EQ(d["cevrimici"], true);
  EXPECT_EQ(d["profil_var"], true);
  EXPECT_EQ(d["rol"], "uzman");
  EXPECT_EQ(d["eposta"], "Ali.Veli@Ornek.com");
  EXPECT_EQ(d.size(), 7u);

  auto istekler = sunucu_->istekler();
  ASSERT_GE(istekler.size(), 2u);
  // The order is fixed: the password exchange first, without an authorization header since there
  // is no token yet, then the profile query with the token just received.
  const auto& g = istekler[0];
  EXPECT_EQ(g["yol"], "/auth/v1/token");
  EXPECT_EQ(g["sorgu"], "grant_type=password");
  EXPECT_EQ(g["govde"], json({{"email", "Ali.Veli@Ornek.com"}, {"password", "çok-gizli-parola"}}));
  EXPECT_EQ(g["basliklar"]["apikey"], test::kDenemeAnahtari);
  EXPECT_EQ(g["basliklar"]["user-agent"], "Orvanta/0.1.7");
  EXPECT_EQ(g["basliklar"]["content-type"], "application/json");
  EXPECT_FALSE(g["basliklar"].contains("authorization"));
  const auto& p = istekler[1];
  EXPECT_EQ(p["yol"], "/rest/v1/rpc/profil_bilgisi");
  auto o = oturum();
  ASSERT_TRUE(o);
  EXPECT_EQ(p["basliklar"]["authorization"], "Bearer " + o->erisim);

  auto saklanan = depo_.oku();
  ASSERT_TRUE(saklanan && *saklanan);
  EXPECT_EQ(**saklanan, saklanan_metni(*o));
  // ordered_json keeps the members in their stored order, so parsing and dumping gives the same
  // text just when it holds no extra blanks.
  EXPECT_EQ(**saklanan, nlohmann::ordered_json::parse(**saklanan).dump()) << "boşluksuz";
  EXPECT_EQ(saklanan->value().find("erisim-"), std::string::npos) << "erişim anahtarı saklanmaz";
  EXPECT_EQ(saklanan->value().find("çok-gizli"), std::string::npos);

  // The event list is shared with the environment's main loop, so it is read under that loop's
  // lock.
  std::lock_guard l(ortam_->ana.kilit());
  ASSERT_FALSE(ortam_->olaylar.empty());
  // The screens receive the same status object that the command returned.
  EXPECT_EQ(ortam_->olaylar.back(), "hesap-degisti " + d.dump());
}

TEST_F(HesapSunucuda, GirisHatalari) {
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "   "}, {"parola", "x"}}), "E-posta ve parola gerekli.");
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", ""}}), "E-posta ve parola gerekli.");
  // Blank input is refused before a connection is made.
  EXPECT_EQ(sunucu_->istek_sayisi(), 0u);
  sunucu_->kullanici("a@b.co", "dogru-parola", {{"onayli", false}});
  // With a wrong password the answer does not mention the missing confirmation; that text needs
  // the right password.
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", "yanlis"}}), "E-posta ya da parola hatalı.");
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", "dogru-parola"}}),
            "E-posta adresiniz henüz doğrulanmadı. Gelen kutunuzdaki doğrulama bağlantısını açın.");
  // A 200 answer without a refresh token or a user. It must neither open a session nor reach the
  // store, and "times" 1 limits the fault to this one request.
  sunucu_->ariza({{"path", "/auth/v1/token"}, {"status", 200}, {"body", R"({"access_token":"x"})"}, {"times", 1}});
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", "p"}}), "Giriş yanıtı geçersiz.");
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku());
  // The arguments are never echoed back.
  auto c = cagir("giris_yap", {{"eposta", "a@b.co"}, {"parola", 12345678}});
  // A number where text is expected makes the arguments unreadable, and the resulting error must
  // not quote the value.
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.json.find("12345678"), std::string::npos);
}

TEST_F(HesapSunucuda, BelirtecDoksanSaniyeKurali) {
  yonetici_girisi();
  auto o = oturum();
  ASSERT_TRUE(o);
  // Seconds the token still has by the real clock. Shifting the clock by kalan - 91 leaves 91 of
  // them: with 3,600 remaining, the shift is 3,509.
  const long kalan = o->bitis_zamani - std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
  kayma_ = kalan - 91;
  basarili("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}});
  EXPECT_EQ(yenileme_sayisi(), 0u) << "91 saniye kala belirteç yeniden kullanılır";
  EXPECT_EQ(oturum()->erisim, o->erisim);
  // One second further, and exactly 90 seconds left already counts as due. The two cases together
  // pin the boundary.
  kayma_ = kalan - 90;
  auto liste = basarili("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}});
  EXPECT_EQ(yenileme_sayisi(), 1u) << "90 saniye kala yenilenir";
  ASSERT_TRUE(liste.is_array());
  EXPECT_EQ(liste[0]["rol"], "buro_yoneticisi");
  auto yeni = oturum();
  EXPECT_NE(yeni->erisim, o->erisim);
  // The refresh token changes as well. The server accepts each one once, so the new one must
  // replace the stored one or the next start would be refused.
  EXPECT_NE(yeni->yenileme, o->yenileme);
  EXPECT_EQ(**depo_.oku(), saklanan_metni(*yeni)) << "yeni yenileme anahtarı saklanır";
  auto son = sunucu_->istekler().back();
  EXPECT_EQ(son["basliklar"]["authorization"], "Bearer " + yeni->erisim);
}

TEST_F(HesapSunucuda, EsZamanliCagrilarTekYenileme) {
  yonetici_girisi();
  // The token is due by the clock; the refreshed ones live far longer.
  sunucu_->kontrol("/_test/ayar", {{"erisim_omru", 100000}});
  // An hour ahead, the current token looks expired. Without the longer lifetime set above, the
  // refreshed one would look expired too and the second call would refresh again; with it, about
  // 96,400 seconds remain.
  kayma_ = 3600;
  // The refresh answers slowly, so the second call waits on the lock.
  sunucu_->ariza({{"path", "/auth/v1/token?grant_type=refresh_token"}, {"delay_ms", 300}, {"times", 1}});
  // Both counts are taken beforehand, since signing in may already have left answers and requests
  // behind.
  auto once = ortam_->cevap_sayisi();
  auto yenilemeler = yenileme_sayisi();
  // The two calls are queued without waiting in between, so they overlap; the loop below then runs
  // until both have answered.
  ortam_->cagir("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}});
  ortam_->cagir("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}});
  ortam_->ana.pompala([&] { return ortam_->cevaplar.size() >= once + 2; });
  {
    std::lock_guard l(ortam_->ana.kilit());
    ASSERT_EQ(ortam_->cevaplar.size(), once + 2);
    EXPECT_TRUE(ortam_->cevaplar[once].basarili) << ortam_->cevaplar[once].json;
    EXPECT_TRUE(ortam_->cevaplar[once + 1].basarili) << ortam_->cevaplar[once + 1].json;
  }
  // The call that waited must look at the token again once it holds the lock, and find it already
  // refreshed. Were it to refresh regardless, this count would be two higher.
  EXPECT_EQ(yenileme_sayisi(), yenilemeler + 1);
}

TEST_F(HesapSunucuda, YenilemeSirasindaKesintiOturumuKorur) {
  yonetici_girisi();
  // The token is due by the clock; the refreshed ones live far longer.
  sunucu_->kontrol("/_test/ayar", {{"erisim_omru", 100000}});
  kayma_ = 3600;
  // The reference for the loop: after each outage the refresh token and the stored text must equal
  // these.
  auto o = oturum();
  struct Ariza {
    json ariza;
    const char* mesaj;
  };
  const Ariza kArizalar[] = {
      {{{"status", 503}, {"body", "<html>bakım</html>"}},
       "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {{{"status", 500}, {"body", {{"message", "boom"}}}},
       "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {{{"status", 429}}, "Çok sık denendi. Birkaç dakika sonra yeniden deneyin."},
      {{{"close_without_response", true}}, kBaglantiMetni},
  };
  for (const auto& a : kArizalar) {
    json ar = a.ariza;
    ar["path"] = "/auth/v1/token";
    // Without "times" the fault lasts until it is cleared, so a retry inside the call meets it as
    // well.
    sunucu_->ariza(ar);
    EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}}), a.mesaj) << ar.dump();
    sunucu_->ariza({{"temizle", true}});
    auto simdi = oturum();
    // An outage or a rate limit says nothing about the refresh token, so the session has to
    // survive. A refused token, as in the next test, ends it.
    ASSERT_TRUE(simdi) << "oturum korunur: " << ar.dump();
    EXPECT_EQ(simdi->yenileme, o->yenileme);
    EXPECT_EQ(**depo_.oku(), saklanan_metni(*o));
  }
  // The next call tries again and gets through.
  EXPECT_TRUE(basarili("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}}).is_array());
  // Four failed attempts and the one that got through. The check is a lower bound because a failed
  // call may have been retried.
  EXPECT_GE(yenileme_sayisi(), 5u);
}

TEST_F(HesapSunucuda, KullanilmisYenilemeAnahtariOturumuKapatir) {
  yonetici_girisi();
  auto o = oturum();
  // Someone else has already spent this refresh token.
  auto baskasi = sunucu_->kontrol("/_test/kullanici", {{"email", "x@y.z"}, {"password", "p"}});
  (void)baskasi;
  // A plain client spends the account's refresh token behind its back. The server issues a
  // successor that the account never sees, and the account's own copy becomes invalid.
  orvanta::HttpAyarlari ha;
  ha.yerel_http = true;
  HttpIstemci http(ha);
  HttpIstegi i;
  i.adres = sunucu_->adres() + "/auth/v1/token?grant_type=refresh_token";
  i.basliklar = {{"apikey", test::kDenemeAnahtari}};
  i.govde = json({{"refresh_token", o->yenileme}}).dump();
  ASSERT_EQ(http.gonder(i)->durum, 200);

  // Makes the access token due, so the next call has to use the spent refresh token.
  kayma_ = 3600;
  EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}}),
            "Oturum süreniz doldu. Yeniden giriş yapın.");
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku()) << "saklanan oturum silinir";
  // Signed out at once, and the screens are told so.
  auto simdi = basarili("hesap_durumu");
  EXPECT_EQ(simdi["giris"], false);
  EXPECT_EQ(simdi["mesaj"], "Oturum süreniz doldu. Yeniden giriş yapın.");
  {
    std::lock_guard l(ortam_->ana.kilit());
    ASSERT_FALSE(ortam_->olaylar.empty());
    auto son = ortam_->olaylar.back();
    EXPECT_EQ(son.rfind("hesap-degisti ", 0), 0u) << son;
    // "hesap-degisti " is 14 characters long; the status JSON follows it.
    EXPECT_EQ(json::parse(son.substr(14))["giris"], false) << son;
  }
  // Without a session the commands must fail locally, which the unchanged request count shows.
  auto sayi = sunucu_->istek_sayisi();
  EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}}), "Giriş yapılmamış.");
  EXPECT_EQ(basarisiz("kayit_tamamla", {{"buroUnvan", "B"}, {"ad", "A"}}), "Giriş yapılmamış.");
  EXPECT_EQ(sunucu_->istek_sayisi(), sayi) << "hiçbir şey gönderilmez";
  // The status follows at the next refresh.
  auto d = basarili("hesap_baslat");
  EXPECT_EQ(d["giris"], false);
}

TEST_F(HesapSunucuda, SunucuCagriYalnizcaIzinliIslevler) {
  yonetici_girisi();
  auto sayi = sunucu_->istek_sayisi();
  // Names are compared exactly, letter case included. Server functions that have commands of their
  // own are refused here too, as are an empty name and one that would climb out of the path.
  for (const char* ad : {"Kullanici_listesi", "kayit_tamamla", "davet_kabul", "profil_bilgisi", "", "../auth"})
    EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", ad}}), "Bu işlem desteklenmiyor.") << ad;
  EXPECT_EQ(sunucu_->istek_sayisi(), sayi);
  // A null argument object is sent as an empty JSON object, not as null.
  basarili("sunucu_cagri", {{"fonksiyon", "hata_bildir"}, {"arglar", nullptr}});
  EXPECT_EQ(sunucu_->istekler().back()["govde"], json::object());
  EXPECT_TRUE(basarili("sunucu_cagri", {{"fonksiyon", "geri_bildirim_gonder"},
                                        {"arglar", {{"p_tur", "oneri"}, {"p_mesaj", "Güzel"}}}})
                  .is_null());
  EXPECT_EQ(sunucu_->istekler().back()["govde"]["p_mesaj"], "Güzel");
}

TEST_F(HesapSunucuda, BuroKurulumuDavetVeRoller) {
  // A new user sets up an office and becomes its manager.
  sunucu_->kullanici("kurucu@ornek.com", "parola-123");
  auto d = basarili("giris_yap", {{"eposta", "kurucu@ornek.com"}, {"parola", "parola-123"}});
  // Signed in but not yet in an office: the account is valid while the profile is missing, hence
  // the null role.
  EXPECT_EQ(d["profil_var"], false);
  EXPECT_EQ(d["rol"], nullptr);
  d = basarili("kayit_tamamla", {{"buroUnvan", "Yıldız Mali Müşavirlik"}, {"ad", "Zeynep"}});
  EXPECT_EQ(d["profil_var"], true);
  EXPECT_EQ(d["rol"], "buro_yoneticisi");
  auto kod = basarili("sunucu_cagri", {{"fonksiyon", "davet_olustur"},
                                       {"arglar", {{"p_eposta", "Uzman@Ornek.com"}, {"p_rol", "uzman"}}}});
  ASSERT_TRUE(kod.is_string());
  EXPECT_EQ(kod.get<std::string>().size(), 10u);
  basarili("cikis_yap");

  // The invitee joins with the code typed in small letters among blanks.
  sunucu_->kullanici("uzman@ornek.com", "parola-456");
  basarili("giris_yap", {{"eposta", "uzman@ornek.com"}, {"parola", "parola-456"}});
  std::string kucuk = kod.get<std::string>();
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (auto& c : kucuk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  d = basarili("davet_kabul", {{"kod", "  " + kucuk + " "}, {"ad", "Mehmet"}});
  // The last request is the profile query that follows joining, so the join itself is the one
  // before it. Its code arrives without blanks and in capitals again.
  EXPECT_EQ(sunucu_->istekler()[sunucu_->istek_sayisi() - 2]["govde"],
            json({{"p_ad", "Mehmet"}, {"p_kod", kod.get<std::string>()}}));
  EXPECT_EQ(d["profil_var"], true);
  EXPECT_EQ(d["rol"], "uzman");
  // Roles are the server's to check.
  EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", "davet_olustur"},
                                       {"arglar", {{"p_eposta", "x@ornek.com"}, {"p_rol", "uzman"}}}}),
            "Bu işlem için büro yöneticisi olmalısınız.");
  EXPECT_EQ(basarisiz("sunucu_cagri", {{"fonksiyon", "kullanici_guncelle"},
                                       {"arglar", {{"p_profil", d["kullanici"]}, {"p_rol", "buro_yoneticisi"},
                                                   {"p_aktif", true}}}}),
            "Bu işlem için büro yöneticisi olmalısınız.");
  auto liste = basarili("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}});
  // The founder and the invitee: the refused invitation and the refused role change left no trace.
  EXPECT_EQ(liste.size(), 2u);
  // A used code does not work twice.
  basarili("cikis_yap");
  sunucu_->kullanici("ucuncu@ornek.com", "parola-789");
  basarili("giris_yap", {{"eposta", "ucuncu@ornek.com"}, {"parola", "parola-789"}});
  EXPECT_EQ(basarisiz("davet_kabul", {{"kod", kod}, {"ad", "Can"}}),
            "Davet kodu geçersiz, kullanılmış ya da süresi dolmuş.");
  // A failed join leaves the third user signed in, but still without an office.
  EXPECT_EQ(basarili("hesap_durumu")["profil_var"], false);
}

TEST_F(HesapSunucuda, KayitOl) {
  EXPECT_EQ(basarisiz("kayit_ol", {{"eposta", " a@bc "}, {"parola", "12345678"}}), "Geçerli bir e-posta girin.");
  EXPECT_EQ(basarisiz("kayit_ol", {{"eposta", "abcdef"}, {"parola", "12345678"}}), "Geçerli bir e-posta girin.");
  // Seven letters in 14 bytes. Counting bytes would let this password through.
  EXPECT_EQ(basarisiz("kayit_ol", {{"eposta", "a@b.c"}, {"parola", "ççççççç"}}), "Parola en az 8 karakter olmalı.");
  EXPECT_EQ(sunucu_->istek_sayisi(), 0u);
  // 8 characters, 16 bytes; the address in small letters, i without a dot.
  auto r = basarili("kayit_ol", {{"eposta", " Yeni.KIŞI@Ornek.COM "}, {"parola", "şşşşşşşş"}});
  EXPECT_EQ(sunucu_->istekler()[0]["govde"], json({{"email", "yeni.kişi@ornek.com"}, {"password", "şşşşşşşş"}}));
  EXPECT_EQ(r["onay_bekliyor"], false);
  EXPECT_EQ(r["durum"]["giris"], true);
  EXPECT_EQ(r["durum"]["profil_var"], false);
  EXPECT_TRUE(*depo_.oku());
  EXPECT_EQ(basarisiz("kayit_ol", {{"eposta", "yeni.kişi@ornek.com"}, {"parola", "başka-parola"}}),
            "Bu e-posta ile zaten bir hesap var. Giriş yapın ya da parolanızı sıfırlayın.");

  // Waiting for the confirmation: nothing changes here.
  basarili("cikis_yap");
  sunucu_->kontrol("/_test/ayar", {{"otomatik_onay", false}});
  // The answer has no status member here, since nobody was signed in.
  EXPECT_EQ(basarili("kayit_ol", {{"eposta", "İi@x.co"}, {"parola", "12345678"}}), json({{"onay_bekliyor", true}}));
  // Unicode lowers İ to i followed by a combining dot (U+0307), so the address starts with three
  // code points: i, the dot, and i.
  EXPECT_EQ(sunucu_->istekler().back()["govde"]["email"], "i̇i@x.co");
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku());
  EXPECT_EQ(basarili("hesap_durumu")["giris"], false);
}

TEST_F(HesapSunucuda, EpostaIstekleri) {
  EXPECT_TRUE(basarili("parola_sifirla", {{"eposta", "  x@y.z "}}).is_null());
  // The address is trimmed before it is sent.
  EXPECT_EQ(sunucu_->istekler().back()["govde"], json({{"email", "x@y.z"}}));
  EXPECT_EQ(sunucu_->istekler().back()["yol"], "/auth/v1/recover");
  auto sayi = sunucu_->istek_sayisi();
  EXPECT_EQ(basarisiz("parola_sifirla", {{"eposta", "xyz"}}), "Geçerli bir e-posta girin.");
  EXPECT_EQ(sunucu_->istek_sayisi(), sayi);
  EXPECT_TRUE(basarili("dogrulama_tekrar", {{"eposta", " x@y.z"}}).is_null());
  EXPECT_EQ(sunucu_->istekler().back()["govde"], json({{"email", "x@y.z"}, {"type", "signup"}}));
  // An empty address is not checked locally for this command. The request goes out and the server
  // refuses it, which is why the count below rises by two, not one.
  EXPECT_EQ(basarisiz("dogrulama_tekrar", {{"eposta", ""}}),
            "Girdiğiniz bilgiler geçersiz. E-posta ve parolayı kontrol edin.");
  EXPECT_EQ(sunucu_->istek_sayisi(), sayi + 2);
}

TEST_F(HesapSunucuda, CikisYap) {
  basarili("cikis_yap");
  // Signing out without a session still succeeds and announces the status, so a screen that was
  // out of date corrects itself.
  EXPECT_EQ(sunucu_->istek_sayisi(), 0u) << "oturum yokken hiçbir şey gönderilmez";
  {
    std::lock_guard l(ortam_->ana.kilit());
    ASSERT_FALSE(ortam_->olaylar.empty());
    EXPECT_EQ(ortam_->olaylar.back().rfind("hesap-degisti ", 0), 0u);
  }
  yonetici_girisi();
  auto o = oturum();
  EXPECT_TRUE(basarili("cikis_yap").is_null());
  auto son = sunucu_->istekler().back();
  EXPECT_EQ(son["yol"], "/auth/v1/logout");
  // The session's own token has to go with the request, so it must be read before the local
  // session is dropped.
  EXPECT_EQ(son["basliklar"]["authorization"], "Bearer " + o->erisim);
  EXPECT_EQ(son["govde"], json::object());
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku());
  EXPECT_EQ(basarili("hesap_durumu")["giris"], false);
  // The server is unreachable: signing out still ends the local session.
  yonetici_girisi("ikinci@ornek.com");
  // The connection closes without an answer. The command must still succeed and clear both the
  // memory and the store, otherwise a user without a connection could not sign out.
  sunucu_->ariza({{"path", "/auth/v1/logout"}, {"close_without_response", true}});
  basarili("cikis_yap");
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku());
}

TEST_F(HesapSunucuda, AcilistaSaklananOturum) {
  // Restored and refreshed.
  sunucu_->kullanici("a@ornek.com", "parola-123", {{"buro", "B"}, {"rol", "goruntuleyici"}});
  basarili("giris_yap", {{"eposta", "a@ornek.com"}, {"parola", "parola-123"}});
  auto o = oturum();
  // Keeps the first stored text; its refresh token is spent by the next start and serves as a
  // refused one further down.
  auto saklanan = **depo_.oku();
  // Simulates a restart: the new account has nothing in memory and can learn of the sign-in from
  // depo_ alone.
  auto yeniden = [&] { hesap_ = hesap_kur(sunucu_->adres()); };
  yeniden();
  auto d = basarili("hesap_baslat");
  EXPECT_EQ(d["giris"], true);
  EXPECT_EQ(d["cevrimici"], true);
  EXPECT_EQ(d["rol"], "goruntuleyici");
  EXPECT_EQ(d["eposta"], "a@ornek.com");
  // The restored session has no access token, so starting must refresh, and that replaces the
  // refresh token.
  EXPECT_NE(oturum()->yenileme, o->yenileme);
  // Again while signed in: no refresh, only the status.
  auto yenilemeler = yenileme_sayisi();
  basarili("hesap_baslat");
  EXPECT_EQ(yenileme_sayisi(), yenilemeler);

  // The server failing or unreachable: offline, the stored sign-in kept.
  const std::pair<json, const char*> kArizalar[] = {
      {{{"status", 503}}, "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin."},
      {{{"close_without_response", true}}, "Sunucuya ulaşılamadı. Çevrimdışı çalışıyorsunuz."}};
  // Taken by value because a path is added to the fault inside the loop.
  for (auto [ariza, mesaj] : kArizalar) {
    auto kayitli = **depo_.oku();
    yeniden();
    ariza["path"] = "/auth/v1/token";
    sunucu_->ariza(ariza);
    // The profile query fails too, so the status cannot come back online by that way.
    sunucu_->ariza({{"path", "/rest/v1/rpc/profil_bilgisi"}, {"close_without_response", true}});
    d = basarili("hesap_baslat");
    sunucu_->ariza({{"temizle", true}});
    EXPECT_EQ(d["giris"], true) << ariza.dump();
    EXPECT_EQ(d["cevrimici"], false);
    EXPECT_EQ(d["rol"], nullptr);
    EXPECT_EQ(d["mesaj"], mesaj);
    EXPECT_EQ(**depo_.oku(), kayitli);
    auto c = oturum();
    ASSERT_TRUE(c);
    // Empty and 0 mark a session restored without the server. The next command that needs a token
    // sees it as due and refreshes, as the call below confirms.
    EXPECT_EQ(c->erisim, "");
    EXPECT_EQ(c->bitis_zamani, 0);
    // The first token access refreshes from the offline session.
    EXPECT_TRUE(basarili("sunucu_cagri", {{"fonksiyon", "kullanici_listesi"}}).is_array());
    EXPECT_FALSE(oturum()->erisim.empty());
  }

  // Refused at start: the stored sign-in goes.
  yeniden();
  ASSERT_TRUE(depo_.yaz(saklanan));  // an old, already rotated token
  d = basarili("hesap_baslat");
  EXPECT_EQ(d["giris"], false);
  // A refusal at start deletes the stored text, in contrast to the outages above, which leave it
  // untouched.
  EXPECT_FALSE(*depo_.oku());

  // Unusable texts stay where they are, and nothing is sent.
  for (const char* metin : {"düz metin", R"({"yenileme":"y","kullanici":"k"})"}) {
    yeniden();
    ASSERT_TRUE(depo_.yaz(metin));
    auto sayi = sunucu_->istek_sayisi();
    EXPECT_EQ(basarili("hesap_baslat")["giris"], false);
    // Text that cannot be read is left in place instead of being deleted, and no request is made
    // with it.
    EXPECT_EQ(**depo_.oku(), metin);
    EXPECT_EQ(sunucu_->istek_sayisi(), sayi);
  }
}

// The phone receipts poll runs every few seconds while the card is open: an
// answer nested 100,000 deep, or one that never ends, must not end the
// program, and only a missing answer blames the connection.
TEST_F(HesapSunucuda, DerinVeSinirsizYanitlar) {
  // The bomb and the endless answer are cut by size, not time: a limit no
  // loaded machine reaches.
  hesap_ = hesap_kur(sunucu_->adres(), std::chrono::seconds(120));
  yonetici_girisi();
  auto durumlar = test::okunamayan_basarili_yanitlar();
  // Added to the shared list of unreadable successful answers: with an error status the body is
  // equally useless, so the text follows from the status, generic for 400 and the server text for
  // 500.
  durumlar.insert(durumlar.end(), {
      {"100.000 düzey, 400", {{"status", 400}, {"body", test::ic_ice(100000)}}, "İstek tamamlanamadı.", nullptr},
      {"sonu gelmeyen parçalı, 500", {{"sonsuz", true}, {"status", 500}},
       "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin.", nullptr},
  });
  test::yanit_durumlarini_dene(*sunucu_, "/rest/v1/rpc/telefon_fisleri_al", durumlar, [&] {
    return cagir("sunucu_cagri", {{"fonksiyon", "telefon_fisleri_al"}, {"arglar", {{"kod", "x"}}}});
  });
  // Still signed in: none of these was a refusal of the session.
  EXPECT_EQ(basarili("hesap_durumu")["giris"], true);
}

TEST_F(HesapSunucuda, BaglantiHatalari) {
  // A port where nobody listens.
  int bos_port;
  {
    // The temporary server supplies a port number and closes at the end of the block, which leaves
    // nobody listening there.
    test::ArkaUcSunucusu gecici;
    bos_port = gecici.port();
  }
  hesap_ = hesap_kur("http://127.0.0.1:" + std::to_string(bos_port));
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", "p"}}), kBaglantiMetni);
  // An answer later than the client's limit.
  hesap_ = hesap_kur(sunucu_->adres(), std::chrono::milliseconds(400));
  // The answer is held back for 1,200 ms against the client's limit of 400 ms, so the time-out is
  // reported rather than the connection text.
  sunucu_->ariza({{"path", "/auth/v1/recover"}, {"delay_ms", 1200}, {"status", 200}, {"times", 1}});
  EXPECT_EQ(basarisiz("parola_sifirla", {{"eposta", "a@b.co"}}), kZamanAsimiMetni);
  // An address that is not a web address at all.
  hesap_ = hesap_kur("ftp://127.0.0.1:1");
  EXPECT_EQ(basarisiz("parola_sifirla", {{"eposta", "a@b.co"}}), kBaglantiMetni);
}

// Only a membership the backend confirmed, and that is active, opens the
// application; a deactivated member is refused with the reason.
TEST_F(HesapSunucuda, DevreDisiUyeGiremez) {
  sunucu_->kullanici("pasif@ornek.com", "parola-123", {{"buro", "B"}, {"rol", "uzman"}, {"aktif", false}});
  // The password is right, so the refusal comes from the profile read after the token exchange;
  // the session just opened has to be dropped again.
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "pasif@ornek.com"}, {"parola", "parola-123"}}),
            "Hesabınız büro yöneticisi tarafından devre dışı bırakıldı.");
  auto d = basarili("hesap_durumu");
  EXPECT_EQ(d["giris"], false);
  EXPECT_EQ(d["profil_var"], false);
  // The reason stays in the status, so a screen that asks later can still show it.
  EXPECT_EQ(d["mesaj"], "Hesabınız büro yöneticisi tarafından devre dışı bırakıldı.");
  EXPECT_FALSE(oturum());
  EXPECT_FALSE(*depo_.oku()) << "pasif üyenin oturumu saklanmaz";
}

// With the backend down, the membership kept with the sign-in decides; a
// sign-in stored by an earlier version gets in once and is then unconfirmed
// until the backend answers again.
TEST_F(HesapSunucuda, CevrimdisiUyelikSaklanandanOkunur) {
  int bos_port;
  {
    test::ArkaUcSunucusu gecici;
    bos_port = gecici.port();
  }
  // Writes the store first and then builds a new account pointed at the dead port, so the start
  // that follows can rely on nothing but the stored text.
  auto cevrimdisi_baslat = [&](const std::string& saklanan) {
    ASSERT_TRUE(depo_.yaz(saklanan));
    hesap_ = hesap_kur("http://127.0.0.1:" + std::to_string(bos_port));
  };
  // An unfinished JSON object on purpose: each case adds its membership member and the closing
  // brace.
  const std::string kBas = R"({"yenileme":"y","kullanici":"k","eposta":"e@x.y")";
  const std::pair<std::string, bool> kDurumlar[] = {
      {kBas + R"(,"uyelik":"aktif"})", true},
      {kBas + R"(,"uyelik":"yok"})", false},
      {kBas + R"(,"uyelik":"bilinmiyor"})", false},
  };
  for (const auto& [saklanan, uye] : kDurumlar) {
    cevrimdisi_baslat(saklanan);
    auto d = basarili("hesap_baslat");
    // The user counts as signed in in all three cases. Just "aktif" also grants the membership;
    // "yok" and "bilinmiyor" leave it closed.
    EXPECT_EQ(d["giris"], true) << saklanan;
    EXPECT_EQ(d["cevrimici"], false) << saklanan;
    EXPECT_EQ(d["profil_var"], uye) << saklanan;
    // An offline start learns nothing new, so it must not rewrite the stored membership.
    EXPECT_EQ(**depo_.oku(), saklanan);
  }
  // The old form: in, once; the same run stays in across refreshes.
  cevrimdisi_baslat(kBas + "}");
  // The first start lets the old form in and at the same time rewrites it as "bilinmiyor". The
  // second call on the same account still answers from memory, while a new account reads the
  // rewritten text and is no longer let in.
  EXPECT_EQ(basarili("hesap_baslat")["profil_var"], true);
  EXPECT_EQ(basarili("hesap_baslat")["profil_var"], true);
  EXPECT_EQ(**depo_.oku(), kBas + R"(,"uyelik":"bilinmiyor"})");
  hesap_ = hesap_kur("http://127.0.0.1:" + std::to_string(bos_port));
  EXPECT_EQ(basarili("hesap_baslat")["profil_var"], false);
  // Once the backend answers, the confirmed membership is written.
  hesap_ = hesap_kur(sunucu_->adres());
  sunucu_->kullanici("uye@ornek.com", "parola-123", {{"buro", "B"}});
  basarili("giris_yap", {{"eposta", "uye@ornek.com"}, {"parola", "parola-123"}});
  auto kayitli = saklanani_coz(**depo_.oku());
  ASSERT_TRUE(kayitli);
  EXPECT_EQ(kayitli->uyelik, Uyelik::aktif);
}

// A 200 answer that is no JSON object (a captive portal's page) is no
// success for sign-up or password reset.
TEST_F(HesapSunucuda, BeklenmeyenBasariliYanit) {
  // The body is not JSON, so the answer is read as a success with a null value; both commands have
  // to notice the missing object themselves.
  for (const char* yol : {"/auth/v1/signup", "/auth/v1/recover"})
    sunucu_->ariza({{"path", yol}, {"status", 200}, {"body", "<html><body>Giriş yapın</body></html>"}});
  EXPECT_EQ(basarisiz("kayit_ol", {{"eposta", "yeni@ornek.com"}, {"parola", "parola-123"}}), "İstek tamamlanamadı.");
  EXPECT_EQ(basarisiz("parola_sifirla", {{"eposta", "yeni@ornek.com"}}), "İstek tamamlanamadı.");
  EXPECT_FALSE(oturum());
}

// A credential store that refuses (a keyring prompt dismissed): the sign-in
// completes and says the session was not kept, the log says why, and the
// store is not asked again until the next sign-in.
TEST_F(HesapSunucuda, SaklanamayanOturumdaGirisTamamlanirVeSoylenir) {
  // Reads as empty, refuses each write with a reason and counts the attempts; deleting succeeds.
  struct ReddedenDepo : SirDeposu {
    motor::Sonuc<std::optional<std::string>> oku() override { return std::optional<std::string>{}; }
    motor::Durum yaz(const std::string&) override {
      ++yazma;
      return motor::hata("Oturum kaydedilemedi: anahtar deposu isteği kapatıldı.");
    }
    motor::Durum sil() override { return {}; }
    std::atomic<int> yazma{0};
  } depo;
  // Takes over the fixture's HTTP client, while a new environment and account are built around the
  // refusing store.
  auto http = hesap_->http_paylasimi();
  ortam_ = std::make_unique<test::Ortam>();
  ortam_->u->durum_kaydet(std::make_shared<Hesap>(http, ArkaUcAyari{sunucu_->adres(), test::kDenemeAnahtari}, &depo));
  sunucu_->kullanici("a@b.co", "parola-123", {{"buro", "Deneme Büro"}});
  // The second round shows that a refusal is not remembered for good: the new sign-in tries the
  // store once more, bringing the count to 2.
  for (int giris = 1; giris <= 2; ++giris) {
    auto d = basarili("giris_yap", {{"eposta", "a@b.co"}, {"parola", "parola-123"}});
    EXPECT_EQ(d["giris"], true);
    EXPECT_EQ(d["profil_var"], true);
    EXPECT_EQ(d["mesaj"], kOturumSaklanamadiMetni);
    // One attempt per sign-in: the membership learnt afterwards asks no more.
    EXPECT_EQ(depo.yazma.load(), giris);
  }
  // The status itself carries no note: the sign-in's answer said it once.
  EXPECT_EQ(basarili("hesap_durumu")["mesaj"], "");
  auto gunluk = test::oku(ortam_->veri() / "gunluk" / "orvanta.log");
  // The store's own reason goes to the log as a warning, while the user sees the general note.
  EXPECT_NE(gunluk.find(" UYARI Oturum kaydedilemedi: anahtar deposu isteği kapatıldı."), std::string::npos) << gunluk;
  EXPECT_EQ(gunluk.find("parola-123"), std::string::npos);
}

TEST_F(HesapSunucuda, YanlisAnahtarReddedilir) {
  auto http = hesap_->http_paylasimi();
  ortam_ = std::make_unique<test::Ortam>();
  ortam_->u->durum_kaydet(std::make_shared<Hesap>(http, ArkaUcAyari{sunucu_->adres(), "yanlis"}, &depo_));
  sunucu_->kullanici("a@b.co", "parola-123");
  // A rejected API key reads to the user like an expired session, even though nobody was signed
  // in.
  EXPECT_EQ(basarisiz("giris_yap", {{"eposta", "a@b.co"}, {"parola", "parola-123"}}),
            "Oturum süreniz doldu. Yeniden giriş yapın.");
  EXPECT_EQ(sunucu_->istekler()[0]["basliklar"]["apikey"], "yanlis");
}

// TLS with a certificate of our own: refused without its authority, accepted
// with it.
TEST(HesapTls, SertifikaDogrulanir) {
  test::GeciciKlasor k;
  auto c = (k.yol() / "c.pem").string(), a = (k.yol() / "k.pem").string();
  // The certificate signs itself, so the same file can serve as the authority. It names the IP
  // address as a subject alternative name because the client compares the address it connects to
  // with the certificate.
  std::string komut = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "
                      "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                      a + " -out " + c + " >/dev/null 2>&1";
  if (std::system(komut.c_str()) != 0) GTEST_SKIP() << "openssl sertifika üretemedi";
  test::ArkaUcSunucusu s({"--sertifika", c, "--gizli-anahtar", a}, true);
  ASSERT_TRUE(s.hazir());
  // Each attempt gets its own environment and client, so no connection or setting carries over. No
  // credential store is given, as a password reset needs no stored session.
  auto dene = [&](std::string ca) {
    test::Ortam o;
    HttpAyarlari h;
    h.sure_siniri = std::chrono::seconds(3);
    h.ca_dosyasi = std::move(ca);
    o.u->durum_kaydet(std::make_shared<Hesap>(std::make_shared<HttpIstemci>(h),
                                              ArkaUcAyari{s.adres(), test::kDenemeAnahtari}, nullptr));
    return o.calistir("parola_sifirla", {{"eposta", "a@b.co"}});
  };
  auto red = dene("");
  EXPECT_FALSE(red.basarili);
  // A certificate that cannot be verified is reported as a connection failure; the details are not
  // shown to the user.
  EXPECT_EQ(red.mesaj(), kBaglantiMetni);
  auto kabul = dene(c);
  EXPECT_TRUE(kabul.basarili) << kabul.json;
}

// The whole sign-in through the real secret service: stored at sign-in,
// restored by a fresh account object.
TEST(HesapAnahtarlik, GirisSaklanirVeGeriYuklenir) {
  sinama::GeciciEv ev;
  sinama::OturumVeriYolu yol;
  if (!yol.hazir() || !sinama::arac_var("gnome-keyring-daemon")) GTEST_SKIP() << "gnome-keyring başlatılamadı";
  // The daemon reads the keyring's password from standard input, so the keyring opens without a
  // prompt.
  if (std::system("printf deneme | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gnome-keyring başlatılamadı";
  test::ArkaUcSunucusu s;
  ASSERT_TRUE(s.hazir());
  s.kullanici("k@ornek.com", "parola-123", {{"buro", "B"}});
  // Declared before the environments because the accounts hold a bare pointer to it; it must
  // outlive both.
  auto depo = libsecret_deposu();
  auto hesap = [&] {
    HttpAyarlari h;
    h.yerel_http = true;
    h.sure_siniri = std::chrono::seconds(3);
    return std::make_shared<Hesap>(std::make_shared<HttpIstemci>(h), ArkaUcAyari{s.adres(), test::kDenemeAnahtari},
                                   depo.get());
  };
  {
    // The block ends this environment and its account, so the second one below can find the
    // sign-in in the keyring alone.
    test::Ortam o;
    o.u->durum_kaydet(hesap());
    auto c = o.calistir("giris_yap", {{"eposta", "k@ornek.com"}, {"parola", "parola-123"}});
    ASSERT_TRUE(c.basarili) << c.json;
  }
  auto saklanan = depo->oku();
  ASSERT_TRUE(saklanan && *saklanan);
  EXPECT_TRUE(saklanani_coz(**saklanan));
  {
    test::Ortam o;
    o.u->durum_kaydet(hesap());
    auto c = o.calistir("hesap_baslat");
    ASSERT_TRUE(c.basarili) << c.json;
    auto d = json::parse(c.json);
    EXPECT_EQ(d["giris"], true);
    EXPECT_EQ(d["profil_var"], true);
    // Starting refreshed the session, and the new refresh token must have replaced the one stored
    // at sign-in.
    EXPECT_NE(**depo->oku(), **saklanan) << "yenilenen anahtar saklanır";
    o.calistir("cikis_yap");
  }
  // Signing out must remove the entry from the real keyring, not just end the session in memory.
  EXPECT_FALSE(*depo->oku());
}

}  // namespace
}  // namespace orvanta
