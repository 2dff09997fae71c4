#include "platform/json_dosya.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "cikti_yardimci.hpp"
#include "platform/json_metin.hpp"

namespace fs = std::filesystem;
using motor::json_yaz_atomik;
using nlohmann::json;

namespace {

using cikti::GeciciKlasor;

std::string oku(const fs::path& p) { return cikti::dosya_oku(p); }

using cikti::geciciler;
void yaz(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

}  // namespace

TEST(JsonDosya, UzantiDegisir) {
  EXPECT_EQ(motor::uzanti_degistir("/a/ayarlar.json", "gecici"), fs::path("/a/ayarlar.gecici"));
  EXPECT_EQ(motor::uzanti_degistir("/a/x.y.json", "bak"), fs::path("/a/x.y.bak"));
  EXPECT_EQ(motor::uzanti_degistir("/a/ayarlar", "bak"), fs::path("/a/ayarlar.bak"));
}

TEST(JsonDosya, IlkVeIkinciYazim) {
  GeciciKlasor k;
  fs::path veri = k.yol() / "yeni" / "alt";
  fs::path hedef = veri / "ayarlar.json";
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"a\": 1}").ok());
  EXPECT_EQ(oku(hedef), "{\"a\": 1}");
  EXPECT_FALSE(fs::exists(veri / "ayarlar.gecici"));
  EXPECT_FALSE(fs::exists(veri / "ayarlar.bak"));
  struct stat st;
  ASSERT_EQ(::stat(hedef.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(veri.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_TRUE(json_yaz_atomik(hedef, "[2]").ok());
  EXPECT_EQ(oku(hedef), "[2]");
  EXPECT_EQ(oku(veri / "ayarlar.bak"), "{\"a\": 1}");
  EXPECT_FALSE(fs::exists(veri / "ayarlar.gecici"));
}

TEST(JsonDosya, BozukHedefIyiYedegiEzmez) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "oturum.json";
  yaz(hedef, "{\"ekran\": \"iade\", \"y");  // cut off by another program
  yaz(k.yol() / "oturum.bak", "{\"ekran\": \"plan\"}");

  auto j = motor::json_yedekli_oku(hedef);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["ekran"], "plan");

  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"ekran\": \"kit\"}").ok());
  EXPECT_EQ(oku(k.yol() / "oturum.bak"), "{\"ekran\": \"plan\"}");
  EXPECT_EQ((*motor::json_yedekli_oku(hedef))["ekran"], "kit");
}

TEST(JsonDosya, DenetimeUymayanHedefYedeklenmez) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "firma.json";
  yaz(hedef, "[1]");
  yaz(k.yol() / "firma.bak", "{\"id\": \"f1\"}");
  motor::JsonDenetimi nesne = [](const json& j) { return j.is_object(); };
  EXPECT_EQ((*motor::json_yedekli_oku(hedef, nesne))["id"], "f1");
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"id\": \"f2\"}", nesne).ok());
  EXPECT_EQ(oku(k.yol() / "firma.bak"), "{\"id\": \"f1\"}");
}

TEST(JsonDosya, OkumaKurali) {
  GeciciKlasor k;
  struct Durum {
    const char* icerik;
    bool kullanilir;
  } durumlar[] = {
      {"{}", true},
      {"  [1, 2]\n\t", true},
      {"null", true},
      {"", false},
      {"{\"a\":1,}", false},
      {"{} x", false},
      {"// not\n{}", false},
      {"\xEF\xBB\xBF{}", true},  // a text editor's byte-order mark is passed over
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"\"\xff\"", false},
  };
  fs::path p = k.yol() / "x.json";
  for (const auto& d : durumlar) {
    yaz(p, d.icerik);
    EXPECT_EQ(motor::json_dosyasi_oku(p).has_value(), d.kullanilir) << d.icerik;
  }
  EXPECT_FALSE(motor::json_yedekli_oku(k.yol() / "yok.json").has_value());

  // Nesting that would crash the writer of the answer is refused; brackets
  // inside strings do not count.
  auto ic_ice = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(motor::json_ayristir(ic_ice(1000)).has_value());
  EXPECT_FALSE(motor::json_ayristir(ic_ice(1001)).has_value());
  EXPECT_FALSE(motor::json_ayristir(ic_ice(100000)).has_value());
  EXPECT_TRUE(motor::json_ayristir("[\"" + std::string(5000, '[') + "\\\"\"]").has_value());
  auto h = motor::json_nedenli_ayristir(ic_ice(100000));
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.hata(), "JSON 1.000 düzeyden derin");
  // The store readers fall back to the backup, as for any unparsable file.
  yaz(p, ic_ice(100000));
  yaz(motor::uzanti_degistir(p, "bak"), "{\"yedek\": 1}");
  auto y = motor::json_yedekli_oku(p);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ((*y)["yedek"], 1);
}

TEST(JsonDosya, HedefYerindeKlasorVarsa) {
  GeciciKlasor k;
  fs::path hedef = k.yol() / "ayarlar.json";
  fs::create_directory(hedef);
  auto d = json_yaz_atomik(hedef, "{}");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), hedef.string() + ": Bir dizin (os error 21)");
  // A failed write removes its own temporary file; the target is unchanged.
  EXPECT_EQ(geciciler(k.yol()), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(hedef));
}

TEST(JsonDosya, UstKlasorDosyaIse) {
  GeciciKlasor k;
  yaz(k.yol() / "dosya", "x");
  auto d = json_yaz_atomik(k.yol() / "dosya" / "ayarlar.json", "{}");
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.hata().find("(os error 20)"), std::string::npos) << d.hata();
  EXPECT_EQ(d.hata().find(k.yol().string()), std::string::npos);  // the system text alone
}

TEST(JsonDosya, GeciciAdindakiBaglantiIzlenmez) {
  GeciciKlasor k;
  fs::path baska = k.yol() / "baska.txt";
  yaz(baska, "dokunulmamali");
  fs::create_symlink(baska, k.yol() / "ayarlar.gecici");
  ASSERT_TRUE(json_yaz_atomik(k.yol() / "ayarlar.json", "{}").ok());
  EXPECT_EQ(oku(baska), "dokunulmamali");
  EXPECT_EQ(oku(k.yol() / "ayarlar.json"), "{}");
}

TEST(JsonDosya, AyniHedefeEszamanliYazimlarKarismaz) {
  // Without the per-target lock, two writers share one temporary name and one
  // can rename the other's half-written file into place.
  GeciciKlasor k;
  fs::path hedef = k.yol() / "durum.json";
  std::vector<std::thread> is;
  std::atomic<int> hatalar{0};
  for (int t = 0; t < 4; ++t) {
    is.emplace_back([&, t] {
      std::string veri = motor::json_kisa_yaz(json{{"t", t}, {"dolgu", std::string(20000, 'a' + t)}});
      for (int i = 0; i < 25; ++i)
        if (!json_yaz_atomik(hedef, veri).ok()) ++hatalar;
    });
  }
  for (auto& t : is) t.join();
  EXPECT_EQ(hatalar, 0);
  auto son = motor::json_dosyasi_oku(hedef);
  ASSERT_TRUE(son);
  auto yedek = motor::json_dosyasi_oku(k.yol() / "durum.bak");
  ASSERT_TRUE(yedek);
  EXPECT_EQ((*son)["dolgu"].get<std::string>().size(), 20000u);
}

namespace {

// A FIFO, a link to a device and a socket, each made at `yol`.
enum class Ozel { fifo, aygit, soket };

void ozel_dosya_yap(const fs::path& yol, Ozel tur) {
  switch (tur) {
    case Ozel::fifo: ASSERT_EQ(::mkfifo(yol.c_str(), 0600), 0); break;
    case Ozel::aygit: fs::create_symlink("/dev/zero", yol); break;
    case Ozel::soket: {
      const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(s, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      ASSERT_LT(yol.native().size(), sizeof a.sun_path);
      std::strcpy(a.sun_path, yol.c_str());
      ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
      ::close(s);  // the socket file stays
      break;
    }
  }
}

}  // namespace

// A special file under a store's name is a damaged store to the readers (the
// backup answers) and a refusal to the writer, at once: a plain open of a
// FIFO waits for a writer for ever. Each case runs in a child with a watchdog.
TEST(JsonDosya, OzelDosyaDepoYerindeBeklemez) {
  const std::pair<const char*, Ozel> kTurler[] = {{"FIFO", Ozel::fifo}, {"aygıt", Ozel::aygit}, {"soket", Ozel::soket}};
  for (const auto& [ad, tur] : kTurler) {
    SCOPED_TRACE(ad);
    GeciciKlasor k;
    const fs::path hedef = k.yol() / "ayarlar.json";
    yaz(k.yol() / "ayarlar.bak", "{\"tema\": \"acik\"}");
    ozel_dosya_yap(hedef, tur);
    auto c = cikti::bekcili_cocukta([&] {
      std::string r;
      auto j = motor::json_yedekli_yukle(hedef);
      r += j ? motor::json_kisa_yaz(*j) : "hata: " + j.hata();
      r += "\n";
      auto hedef_kendisi = motor::json_dosyasi_yukle(hedef);
      r += hedef_kendisi ? "okundu" : hedef_kendisi.hata();
      r += "\n";
      auto d = json_yaz_atomik(hedef, "{}");
      r += d ? "yazıldı" : d.hata();
      return r;
    });
    ASSERT_TRUE(c.cevap) << "beklemede kaldı";
    EXPECT_EQ(*c.cevap, "{\"tema\":\"acik\"}\n"
                        "normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı.\n" +
                            hedef.string() + ": normal bir dosya değil (FIFO, aygıt ya da soket); üzerine yazılmadı.");
    EXPECT_FALSE(fs::is_regular_file(hedef));
    EXPECT_EQ(oku(k.yol() / "ayarlar.bak"), "{\"tema\": \"acik\"}");
    EXPECT_EQ(geciciler(k.yol()), std::vector<std::string>{});
  }
}

// The lock beside a store is ours, not the user's: a failure to take it names
// the store, and a FIFO there does not hold the writer.
TEST(JsonDosya, KilitHatasiDepoyuAdlandirir) {
  GeciciKlasor k;
  const fs::path hedef = k.yol() / "ayarlar.json";
  fs::create_directory(k.yol() / "ayarlar.json.kilit");
  auto d = json_yaz_atomik(hedef, "{}");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.hata(), hedef.string() + ": Bir dizin (os error 21)");
  auto kilit = motor::DepoKilidi::al(hedef);
  ASSERT_FALSE(kilit.ok());
  EXPECT_EQ(kilit.hata(), hedef.string() + ": Bir dizin (os error 21)");

  fs::remove(k.yol() / "ayarlar.json.kilit");
  ASSERT_EQ(::mkfifo((k.yol() / "ayarlar.json.kilit").c_str(), 0600), 0);
  auto c = cikti::bekcili_cocukta([&] {
    auto d = json_yaz_atomik(hedef, "{}");
    return d ? std::string("yazıldı") : d.hata();
  });
  ASSERT_TRUE(c.cevap) << "beklemede kaldı";
  EXPECT_EQ(*c.cevap, hedef.string() + ": kaydedilemedi, yanındaki kilit dosyası normal bir dosya değil.");
  EXPECT_FALSE(fs::exists(hedef));
}

// A store far past any real size (a sparse 2 GiB settings file) is damaged:
// the backup answers, a write replaces it without reading it, and the
// backup stays the last good content.
TEST(JsonDosya, BuyukDepoOkunmadanGecilir) {
  GeciciKlasor k;
  const fs::path hedef = k.yol() / "ayarlar.json";
  yaz(k.yol() / "ayarlar.bak", "{\"tema\": \"acik\"}");
  {
    std::ofstream(hedef) << "{}";
    fs::resize_file(hedef, 2ull << 30);
  }
  // The yardstick: the same child reading the small backup alone.
  auto olagan =
      cikti::bekcili_cocukta([&] { return motor::json_kisa_yaz(*motor::json_dosyasi_oku(k.yol() / "ayarlar.bak")); });
  auto c = cikti::bekcili_cocukta([&] {
    std::string r;
    auto j = motor::json_yedekli_yukle(hedef);
    r += j ? motor::json_kisa_yaz(*j) : "hata: " + j.hata();
    auto kendisi = motor::json_dosyasi_yukle(hedef);
    r += "\n" + (kendisi ? std::string("okundu") : kendisi.hata());
    auto d = json_yaz_atomik(hedef, "{\"tema\": \"koyu\"}");
    r += "\n" + (d ? std::string("yazıldı") : d.hata());
    return r;
  });
  ASSERT_TRUE(c.cevap);
  EXPECT_EQ(*c.cevap, "{\"tema\":\"acik\"}\ndosya çok büyük (en fazla 16 MB)\nyazıldı");
  ASSERT_TRUE(olagan.cevap);
  EXPECT_LT(c.tepe_bellek - olagan.tepe_bellek, 64ll << 20) << c.tepe_bellek << " bayt, olağan " << olagan.tepe_bellek;
  EXPECT_EQ(oku(hedef), "{\"tema\": \"koyu\"}");
  EXPECT_EQ(oku(k.yol() / "ayarlar.bak"), "{\"tema\": \"acik\"}");
}

// Past the limit a settings file is damaged and its backup answers; a store
// that grows with its records answers the target's failure, as its backup
// is older. Below the limit, or damaged otherwise, both read the backup.
TEST(JsonDosya, SinirOtesindeYedek) {
  constexpr std::uint64_t kSinir = 1ull << 20;
  enum class Hedef { iyi, kesik, buyuk, yok };
  struct Durum {
    Hedef hedef;
    bool yedek;
    motor::SinirOtesi sinir;
    const char* beklenen;  // the value read, or the failure
  };
  using motor::SinirOtesi;
  const char* kBuyuk = "hata: dosya çok büyük (en fazla 1 MB)";
  const Durum durumlar[] = {
      {Hedef::iyi, true, SinirOtesi::bozuk, "\"hedef\""},    {Hedef::iyi, true, SinirOtesi::buyumus, "\"hedef\""},
      {Hedef::kesik, true, SinirOtesi::bozuk, "\"yedek\""},  {Hedef::kesik, true, SinirOtesi::buyumus, "\"yedek\""},
      {Hedef::yok, true, SinirOtesi::bozuk, "\"yedek\""},    {Hedef::yok, true, SinirOtesi::buyumus, "\"yedek\""},
      {Hedef::buyuk, true, SinirOtesi::bozuk, "\"yedek\""},  {Hedef::buyuk, true, SinirOtesi::buyumus, kBuyuk},
      {Hedef::buyuk, false, SinirOtesi::bozuk, kBuyuk},       {Hedef::buyuk, false, SinirOtesi::buyumus, kBuyuk},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(std::to_string(static_cast<int>(d.hedef)) + (d.yedek ? " yedekli " : " yedeksiz ") +
                 std::to_string(static_cast<int>(d.sinir)));
    GeciciKlasor k;
    const fs::path hedef = k.yol() / "depo.json";
    if (d.yedek) yaz(k.yol() / "depo.bak", "\"yedek\"");
    if (d.hedef == Hedef::iyi) yaz(hedef, "\"hedef\"");
    if (d.hedef == Hedef::kesik) yaz(hedef, "\"hed");
    if (d.hedef == Hedef::buyuk) {
      yaz(hedef, "\"hedef\"");
      fs::resize_file(hedef, kSinir + 1);
    }
    auto j = motor::json_yedekli_yukle(hedef, {}, kSinir, d.sinir);
    EXPECT_EQ(j ? motor::json_kisa_yaz(*j) : "hata: " + j.hata(), d.beklenen);
  }
}

namespace {

// One read-change-write of a list store: the entry `ad` appended.
void listeye_ekle(const fs::path& hedef, const std::string& ad) {
  auto kilit = motor::DepoKilidi::al(hedef);
  ASSERT_TRUE(kilit.ok()) << kilit.hata();
  json liste = motor::json_dosyasi_oku(hedef).value_or(json::array());
  liste.push_back(ad);
  ASSERT_TRUE(json_yaz_atomik(hedef, motor::json_kisa_yaz(liste)).ok());
}

std::vector<std::string> liste_oku(const fs::path& hedef) {
  std::vector<std::string> v;
  if (auto j = motor::json_dosyasi_oku(hedef))
    for (const json& e : *j) v.push_back(e.get<std::string>());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Sixteen threads, then sixteen processes, each reading, changing and
// writing one store under its lock: every change lands, where a lock on the
// write alone keeps only the last reader's.
TEST(JsonDosya, DepoKilidiyleEszamanliDegisikliklerKaybolmaz) {
  constexpr int kAdet = 16;
  GeciciKlasor k;
  const fs::path hedef = k.yol() / "yok_sayilanlar.json";
  std::vector<std::string> beklenen;
  std::vector<std::thread> isler;
  for (int i = 0; i < kAdet; ++i) {
    beklenen.push_back("is" + std::to_string(100 + i));
    isler.emplace_back([&, i] { listeye_ekle(hedef, "is" + std::to_string(100 + i)); });
  }
  for (auto& t : isler) t.join();
  EXPECT_EQ(liste_oku(hedef), beklenen);

  std::vector<pid_t> cocuklar;
  for (int i = 0; i < kAdet; ++i) {
    beklenen.push_back("surec" + std::to_string(100 + i));
    const pid_t p = ::fork();
    ASSERT_GE(p, 0);
    if (p == 0) {
      listeye_ekle(hedef, "surec" + std::to_string(100 + i));
      ::_exit(0);
    }
    cocuklar.push_back(p);
  }
  for (pid_t p : cocuklar) {
    int st = 0;
    ASSERT_EQ(::waitpid(p, &st, 0), p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  std::sort(beklenen.begin(), beklenen.end());
  EXPECT_EQ(liste_oku(hedef), beklenen);
}

// A store is never written larger than its readers take: they would read
// it as damaged, fall back to the backup, and the next save would write
// over what this one held. The refusal names the store and the limit and
// leaves the store, its backup and the folder as they were. The same when
// the store comes in pieces (`parca` bytes each; 0: one text): its size is
// known only at the end, and the refusal, with the size it would have had,
// still comes before the rename.
TEST(JsonDosya, SinirdanBuyukDepoYazilmaz) {
  GeciciKlasor k;
  const fs::path hedef = k.yol() / "fatura_durumlari.json";
  constexpr std::uint64_t kSinir = 1ull << 20;
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"a\": 1}", {}, kSinir).ok());
  ASSERT_TRUE(json_yaz_atomik(hedef, "{\"a\": 2}", {}, kSinir).ok());
  struct Durum {
    std::uint64_t boyut;
    std::size_t parca;
    bool yazilir;
  };
  const Durum durumlar[] = {
      {kSinir - 1, 0, true},     {kSinir, 0, true},           {kSinir + 1, 0, false},
      {kSinir * 2 + 7, 0, false}, {kSinir - 1, 1000, true},    {kSinir, 1000, true},
      {kSinir + 1, 1000, false}, {kSinir * 2 + 7, 1000, false}, {kSinir * 2 + 7, 1 << 22, false},
      {12, 1000, true}};
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(std::to_string(d.boyut) + " / " + std::to_string(d.parca));
    const std::string once = oku(hedef), yedek = oku(k.yol() / "fatura_durumlari.bak");
    std::string veri = "[\"" + std::string(d.boyut - 4, 'x') + "\"]";
    ASSERT_EQ(veri.size(), d.boyut);
    auto r = d.parca == 0 ? json_yaz_atomik(hedef, veri, {}, kSinir)
                          : motor::json_akisla_yaz_atomik(
                                hedef,
                                [&](const motor::ParcaAlici& al) {
                                  for (std::size_t i = 0; i < veri.size(); i += d.parca)
                                    al(std::string_view(veri).substr(i, d.parca));
                                },
                                kSinir);
    EXPECT_EQ(r.ok(), d.yazilir);
    if (d.yazilir) {
      EXPECT_EQ(oku(hedef), veri);
      EXPECT_EQ(oku(k.yol() / "fatura_durumlari.bak"), once);
      // What was written reads back within the same limit.
      EXPECT_TRUE(motor::json_yedekli_yukle(hedef, {}, kSinir).ok());
      continue;
    }
    EXPECT_EQ(r.hata(), hedef.string() + ": kaydedilemedi, kayıt " + std::to_string((d.boyut + (1 << 20) - 1) >> 20) +
                            " MB olurdu; bu dosya en fazla 1 MB olabilir. Dosya değiştirilmedi.");
    EXPECT_EQ(oku(hedef), once);
    EXPECT_EQ(oku(k.yol() / "fatura_durumlari.bak"), yedek);
    EXPECT_TRUE(geciciler(k.yol()).empty());
  }
}

// The events of a text follow the same rule as the tree: what the tree
// refuses is refused with the same reason.
TEST(JsonDosya, OlaylarlaAyristirmaAgaclaAyniKural) {
  struct Sayici : motor::json_sax_t {
    int deger = 0;
    bool null() override { return ++deger; }
    bool boolean(bool) override { return ++deger; }
    bool number_integer(number_integer_t) override { return ++deger; }
    bool number_unsigned(number_unsigned_t) override { return ++deger; }
    bool number_float(number_float_t, const string_t&) override { return ++deger; }
    bool string(string_t&) override { return ++deger; }
    bool binary(binary_t&) override { return ++deger; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  };
  const std::string metinler[] = {
      "{\"a\": [1, \"x\", null]}", "{\"a\": [1,", "", " \n", "{\"a\":\"\xFF\"}", "[1] x", "{\"a\": 1,}",
      "// c\n{}", std::string(1001, '[') + std::string(1001, ']'), "\xEF\xBB\xBF{\"a\": true}",
  };
  for (const std::string& m : metinler) {
    Sayici s;
    auto o = motor::json_olaylariyla_ayristir(m, s);
    auto a = motor::dosya_metni_ayristir(m);
    ASSERT_EQ(o.ok(), a.ok()) << m;
    if (!o) EXPECT_EQ(o.hata(), a.hata()) << m;
  }
}
