// The dispatcher: names, argument reading, shapes, answers and failures, on a
// table of test commands that the program's table does not carry.
#include "komutlar.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "komut_yardimci.hpp"

using namespace orvanta;
using komut::Bicim;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A thread id has no text conversion of its own but can be streamed; as text it fits into a JSON
// answer and can be compared there.
std::string id_metni(std::thread::id id) {
  std::ostringstream s;
  s << id;
  return s.str();
}

// Serves as the shared state that "durumlu" asks for; the 7 lets a test see that the registered
// object itself was read.
struct Sayac {
  int deger = 7;
};

// Each test builds its own table and hands its address to `cagir` or `calistir`; a call without it
// goes to the program's table, as "bugun" does.
komut::KomutTablosu deneme_tablosu() {
  komut::KomutTablosu t;
  // Takes one argument of each reader kind. The lambda's parameters and the readers listed after
  // it must stay in the same order, which also decides the key a failure names first: with no
  // arguments at all, that is "m".
  t.ekle(komut::tanim(
      "turler", Bicim::S,
      [](Uygulama&, std::string m, bool b, std::optional<std::string> om, std::optional<bool> ob, int32_t n,
         std::vector<std::string> d, std::optional<std::vector<std::string>> od, json j,
         std::optional<json> oj) -> motor::Sonuc<json> {
        // An optional that holds nothing is echoed as "yok", so a test can tell it from false, an
        // empty array or a null.
        return json{{"m", m},
                    {"b", b},
                    {"om", om ? json(*om) : json("yok")},
                    {"ob", ob ? json(*ob) : json("yok")},
                    {"n", n},
                    {"d", d},
                    {"od", od ? json(*od) : json("yok")},
                    {"j", j},
                    {"oj", oj ? *oj : json("yok")}};
      },
      komut::metin{"m"}, komut::mantiksal{"b"}, komut::metin_ya_da_yok{"om"}, komut::mantiksal_ya_da_yok{"ob"},
      komut::tamsayi{"n"}, komut::metin_dizisi{"d"}, komut::metin_dizisi_ya_da_yok{"od"}, komut::json_deger{"j"},
      komut::json_ya_da_yok{"oj"}));
  // A record is read by the function given with its key; when that returns nothing, the call fails
  // naming "istek". "YilIstegi" is only the name shown in the signature, the value here being a
  // plain pair.
  t.ekle(komut::tanim(
      "kayitli", Bicim::I,
      [](Uygulama&, std::pair<std::string, std::string> istek) -> motor::Sonuc<json> {
        return json(istek.first + "/" + istek.second);
      },
      komut::kayit<std::pair<std::string, std::string>>{
          "istek", "YilIstegi", [](const json& j) -> std::optional<std::pair<std::string, std::string>> {
            // The order matters: `[]` on a const JSON object requires the key to exist, so
            // `contains` must come before it, and `is_object` before both.
            if (!j.is_object() || !j.contains("firma_id") || !j.contains("yil") || !j["firma_id"].is_string() ||
                !j["yil"].is_string())
              return std::nullopt;
            return std::pair{j["firma_id"].get<std::string>(), j["yil"].get<std::string>()};
          }}));
  t.ekle(komut::tanim(
      "durumlu", Bicim::I, [](Uygulama&, std::shared_ptr<Sayac> s) -> motor::Sonuc<json> { return json(s->deger); },
      komut::durum<Sayac>{"Sayac"}));
  // This overload of `file_size` reports a missing file by throwing, so the `return` only
  // satisfies the declared type.
  t.ekle(komut::tanim("dosya_istisnasi", Bicim::S, [](Uygulama&) -> motor::Durum {
    std::filesystem::file_size("/yok/böyle/bir/dosya");
    return {};
  }));
  // Throws away from the main thread, on the blocking pool, where an escaped exception would end
  // the process if nothing caught it.
  t.ekle(komut::tanim("agir_istisna", Bicim::B, [](Uygulama&) -> motor::Durum {
    throw std::runtime_error("something English");
  }));
  // `ordered_json` keeps the order of insertion, while plain `json` sorts its keys and would put
  // "a" before "z".
  t.ekle(komut::tanim("sirali_kayit", Bicim::I, [](Uygulama&) -> motor::Sonuc<nlohmann::ordered_json> {
    nlohmann::ordered_json j;
    j["z"] = 1;
    j["a"] = 2;
    return j;
  }));
  // Blocking work of the given length; answers with the thread it ran on.
  t.ekle(komut::tanim(
      "bekle_agir", Bicim::B,
      [](Uygulama&, int32_t ms) -> motor::Sonuc<json> {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // The answer is the length itself, so a test can tell which of several calls has finished,
        // 600 or 20.
        return json(ms);
      },
      komut::tamsayi{"ms"}));
  // A task that waits on blocking work and then does something on the main thread.
  t.ekle(komut::tanim(
      "esyordam", Bicim::A,
      [](Uygulama& u, int32_t ms) -> asio::awaitable<motor::Sonuc<json>> {
        // Taken before the first `co_await`, so it names the thread the task began on.
        auto gorev = std::this_thread::get_id();
        auto engelleyen = co_await engelleyende(u.calisma(), [ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          return std::this_thread::get_id();
        });
        auto ana = co_await ana_is_parcaciginda(u.ana(), [] { return std::this_thread::get_id(); });
        // "ayri" holds when the blocking work left the task's thread. "ana" is "baska" when the
        // main-thread step ran on a thread other than the one the task resumed on, and "ana_test"
        // lets the test check which one.
        co_return json{{"ayri", gorev != engelleyen}, {"ana", ana == std::this_thread::get_id() ? "gorev" : "baska"},
                       {"ana_test", id_metni(ana)}};
      },
      komut::tamsayi{"ms"}));
  return t;
}

}  // namespace


// Asks the rule directly with a window label and a command name; nothing is dispatched. The last
// two rows fix the prefix: "fatura-" is restricted even with nothing after the dash, while
// "faturaX" lacks the dash and is not.
TEST(Komutlar, FaturaPenceresiYalnizcaKendiKomutlari) {
  struct Durum {
    const char* pencere;
    const char* komut;
    bool izin;
  } durumlar[] = {
      {"main", "iade_calistir", true},        {"main", "fatura_ayrinti", true},
      {"fatura-12", "fatura_ayrinti", true},  {"fatura-12", "fatura_sablon", true},
      {"fatura-12", "fatura_xml_metni", true}, {"fatura-12", "defter_ara", true},
      {"fatura-12", "ayar_oku", true},        {"fatura-12", "yol_ac", true},
      {"fatura-12", "gunluk_yaz", true},      {"fatura-12", "iade_calistir", false},
      {"fatura-12", "ayar_yaz", false},       {"fatura-12", "sunucu_cagri", false},
      {"fatura-", "firma_sil", false},        {"faturaX", "firma_sil", true},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(komut::pencere_komutu_cagirabilir(d.pencere, d.komut), d.izin) << d.pencere << " " << d.komut;
}

// Names must match exactly: another case, a stray space, an empty name or a non-ASCII letter finds
// no command, and the failure repeats the name as it was sent.
TEST(Komutlar, BilinmeyenAdlar) {
  test::Ortam o;
  for (std::string ad : std::vector<std::string>{"Bugun", "bugun ", " bugun", "", "abcd", std::string(30, 'a'), "BUGUN", "bugün"}) {
    auto c = o.calistir(ad);
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), "Bilinmeyen komut: " + ad);
  }
  // The return value tells whether the name was found, apart from the answer the call records.
  EXPECT_FALSE(o.cagir("yok_boyle"));
  EXPECT_TRUE(o.cagir("bugun"));
}

// The base arguments leave out all four optional keys, so the first call also shows that a missing
// optional is accepted.
TEST(Komutlar, ArgumanTurleri) {
  test::Ortam o;
  auto t = deneme_tablosu();
  const json tam = {{"m", "ş"}, {"b", false}, {"n", -5}, {"d", {"a"}}, {"j", nullptr}};
  auto c = o.calistir("turler", tam, &t);
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json),
            json::parse(R"({"m":"ş","b":false,"om":"yok","ob":"yok","n":-5,"d":["a"],"od":"yok","j":null,"oj":"yok"})"));

  // Numbers must be whole and fit 32 bits: 2147483647 passes and 2147483648 is refused rather than
  // wrapped. 2025.0 is refused too, because JSON keeps it as a floating-point value.
  struct Durum {
    const char* aciklama;
    json degisiklik;
    const char* hatali_anahtar;  // nullptr: accepted
  } durumlar[] = {
      {"optional values present", {{"om", "x"}, {"ob", true}, {"od", {"p", "q"}}, {"oj", {1}}}, nullptr},
      {"optional values null", {{"om", nullptr}, {"ob", nullptr}, {"od", nullptr}, {"oj", nullptr}}, nullptr},
      {"int32 upper bound", {{"n", 2147483647}}, nullptr},
      {"int32 lower bound", {{"n", -2147483648LL}}, nullptr},
      {"int32 overflow", {{"n", 2147483648LL}}, "n"},
      {"int32 underflow", {{"n", -2147483649LL}}, "n"},
      {"year as text", {{"n", "2025"}}, "n"},
      {"number with a point", {{"n", 2025.0}}, "n"},
      {"null text", {{"m", nullptr}}, "m"},
      {"number for text", {{"m", 5}}, "m"},
      {"text for boolean", {{"b", "true"}}, "b"},
      {"optional text of wrong kind", {{"om", 1}}, "om"},
      {"array with a number", {{"d", {"a", 1}}}, "d"},
      {"text for array", {{"d", "a"}}, "d"},
      {"optional array with a null", {{"od", {nullptr}}}, "od"},
  };
  for (const auto& d : durumlar) {
    // Starts from valid arguments for every row, so only the changed key can cause the failure.
    json arg = tam;
    for (auto it = d.degisiklik.begin(); it != d.degisiklik.end(); ++it) arg[it.key()] = it.value();
    auto c = o.calistir("turler", arg, &t);
    if (!d.hatali_anahtar) {
      EXPECT_TRUE(c.basarili) << d.aciklama << ": " << c.json;
    } else {
      EXPECT_FALSE(c.basarili) << d.aciklama;
      EXPECT_EQ(c.mesaj(), std::string("turler: '") + d.hatali_anahtar + "' argümanı eksik veya geçersiz.")
          << d.aciklama;
    }
  }
  // Missing keys: the first one in table order is named; "j" may be null but not missing.
  EXPECT_EQ(o.calistir("turler", json::object(), &t).mesaj(), "turler: 'm' argümanı eksik veya geçersiz.");
  json j_yok = tam;
  j_yok.erase("j");
  EXPECT_EQ(o.calistir("turler", j_yok, &t).mesaj(), "turler: 'j' argümanı eksik veya geçersiz.");
  // Not an object at all.
  EXPECT_EQ(o.calistir("turler", json::array(), &t).mesaj(), "turler: 'm' argümanı eksik veya geçersiz.");
}

TEST(Komutlar, KayitVeDurum) {
  test::Ortam o;
  auto t = deneme_tablosu();
  EXPECT_EQ(o.calistir("kayitli", {{"istek", {{"firma_id", "f1"}, {"yil", "2025"}}}}, &t).json, "\"f1/2025\"");
  EXPECT_EQ(o.calistir("kayitli", {{"istek", {{"firma_id", "f1"}, {"yil", 2025}}}}, &t).mesaj(),
            "kayitli: 'istek' argümanı eksik veya geçersiz.");
  EXPECT_EQ(o.calistir("durumlu", json::object(), &t).mesaj(), "durumlu: 'Sayac' durumu hazır değil.");
  // Registered only after the first "durumlu" call, which has to fail while the state is absent;
  // the same call then succeeds.
  o.u->durum_kaydet(std::make_shared<Sayac>());
  EXPECT_EQ(o.calistir("durumlu", json::object(), &t).json, "7");
  EXPECT_EQ(komut::imza(*t.bul("durumlu")), "durumlu I (Sayac)");
  EXPECT_EQ(komut::imza(*t.bul("kayitli")), "kayitli I istek:R:YilIstegi");
  // Compared as text, since parsing into plain `json` would lose the key order under test.
  EXPECT_EQ(o.calistir("sirali_kayit", json::object(), &t).json, "{\"z\":1,\"a\":2}");
}

// A file error is answered with its path and reason, any other exception with a general sentence.
// The English text of the second may appear in the log only, in brackets after that sentence.
TEST(Komutlar, IstisnalarTurkceYanitlanirVeGunlugeYazilir) {
  test::Ortam o;
  auto t = deneme_tablosu();
  auto c = o.calistir("dosya_istisnasi", json::object(), &t);
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj(), "Dosya işlemi başarısız: /yok/böyle/bir/dosya: Böyle bir dosya ya da dizin yok (os error 2)");
  auto b = o.calistir("agir_istisna", json::object(), &t);
  EXPECT_FALSE(b.basarili);
  EXPECT_EQ(b.mesaj(), "İş parçacığı hatası: Beklenmeyen bir hata oluştu, işlem tamamlanamadı.");
  // Read straight after the answers, so a failure must already be in the log file when its call is
  // answered.
  std::string gunluk = test::oku(o.veri() / "gunluk" / "orvanta.log");
  EXPECT_NE(gunluk.find("HATA  komut dosya_istisnasi: Dosya işlemi başarısız"), std::string::npos) << gunluk;
  EXPECT_NE(gunluk.find("HATA  komut agir_istisna: Beklenmeyen bir hata oluştu, işlem tamamlanamadı. "
                        "[something English]"),
            std::string::npos)
      << gunluk;
}

// The duty to answer moves with the channel: `tasinan` ends unanswered at the closing brace, and
// its end must deliver a failure. `y` is declared outside the block because the callback writes to
// it then.
TEST(Komutlar, YanitsizBirakilanCagriCevaplanir) {
  std::optional<Yanit> y;
  {
    YanitKanali k([&](Yanit v) { y = v; });
    YanitKanali tasinan = std::move(k);
  }
  ASSERT_TRUE(y);
  EXPECT_FALSE(y->basarili);
  EXPECT_EQ(y->json, "\"İşlem tamamlanamadı.\"");
}

// The 300 ms limit lies below the long job's 600 ms, so a dispatcher that waited for that job
// would be caught.
TEST(Komutlar, KisaIsOnceBitiyorAnaIsParcacigiBeklemiyor) {
  test::Ortam o;
  auto t = deneme_tablosu();
  auto bas = std::chrono::steady_clock::now();
  EXPECT_TRUE(o.cagir("bekle_agir", {{"ms", 600}}, &t));
  EXPECT_TRUE(o.cagir("bekle_agir", {{"ms", 20}}, &t));
  // Both entries returned at once, and an inline command still answers
  // before the dispatcher returns while the long one runs.
  EXPECT_LT(std::chrono::steady_clock::now() - bas, 300ms);
  size_t once = o.cevap_sayisi();
  o.cagir("bugun");
  EXPECT_EQ(o.cevap_sayisi(), once + 1);
  // `pompala` evaluates this condition with the queue's mutex held, so it reads `cevaplar`
  // directly; calling `cevap_sayisi` here would lock the same mutex twice.
  o.ana.pompala([&] { return o.cevaplar.size() == 3; });
  ASSERT_EQ(o.cevaplar.size(), 3u);
  std::vector<std::string> sira;
  for (const auto& c : o.cevaplar) sira.push_back(c.ad == "bugun" ? "bugun" : c.json);
  // The short job and the inline command, in whichever order, before the long job.
  EXPECT_EQ(sira.back(), "600");
  EXPECT_NE(std::find(sira.begin(), sira.end(), "20"), sira.end());
}

TEST(Komutlar, EsyordamEngelleyenVeAnaIsParcacigi) {
  test::Ortam o;
  auto t = deneme_tablosu();
  // `calistir` pumps the queue on this thread while it waits; without that the main-thread step
  // would never run and the call would time out.
  auto c = o.calistir("esyordam", {{"ms", 10}}, &t);
  ASSERT_TRUE(c.basarili) << c.json;
  auto j = json::parse(c.json);
  EXPECT_EQ(j["ayri"], true);
  EXPECT_EQ(j["ana"], "baska");
  // The main-thread step ran on the thread that pumps the test's queue.
  EXPECT_EQ(j["ana_test"], id_metni(std::this_thread::get_id()));
  EXPECT_EQ(o.calistir("esyordam", {{"ms", "x"}}, &t).mesaj(), "esyordam: 'ms' argümanı eksik veya geçersiz.");
}

// Members come back in the order of `alanlar`, whatever their order in the object: a missing "yil"
// gives a null pointer and the extra "fazla" is ignored.
TEST(Komutlar, KayitUyeleri) {
  const std::vector<std::string> alanlar = {"firma_id", "yil", "ay"};
  // The pointers point into the value: keep it alive.
  const json n = {{"ay", "03"}, {"firma_id", "f1"}, {"fazla", 1}};
  auto nesne = komut::kayit_uyeleri(n, alanlar);
  ASSERT_TRUE(nesne);
  EXPECT_EQ(*(*nesne)[0], json("f1"));
  EXPECT_EQ((*nesne)[1], nullptr);
  EXPECT_EQ(*(*nesne)[2], json("03"));
  // An array is read by position, so index 1 is "yil".
  const json d = {"f1", "2025", "03"};
  auto dizi = komut::kayit_uyeleri(d, alanlar);
  ASSERT_TRUE(dizi);
  EXPECT_EQ(*(*dizi)[1], json("2025"));
  // Two items for three fields are refused, as is a value that is neither object nor array. These
  // temporaries are fine because only the presence of a result is checked and no pointer is
  // followed.
  EXPECT_FALSE(komut::kayit_uyeleri(json{"f1", "2025"}, alanlar));
  EXPECT_FALSE(komut::kayit_uyeleri(json("f1"), alanlar));
  EXPECT_FALSE(komut::kayit_uyeleri(json(nullptr), alanlar));
}
