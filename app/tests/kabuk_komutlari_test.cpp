// The shell's own commands: settings and session, the log commands, today's
// date, and opening folders and company files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "komut_yardimci.hpp"
#include "komutlar_kabuk.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

// Before the first write there is no file to read, so settings answer {} and the session answers
// null. A write puts the keys in byte order whatever order they came in, indented on disk and
// compact in the answer. An empty object is a valid value.
TEST(AyarKomutlari, YazOkuVeSira) {
  test::Ortam o;
  EXPECT_EQ(o.calistir("ayar_oku").json, "{}");
  EXPECT_EQ(o.calistir("oturum_oku").json, "null");
  auto y = o.calistir("ayar_yaz", json::parse(R"({"deger":{"yil":2025,"tema":"koyu","ay":3}})"));
  ASSERT_TRUE(y.basarili) << y.json;
  EXPECT_EQ(y.json, "null");
  EXPECT_EQ(test::oku(o.veri() / "ayarlar.json"), "{\n  \"ay\": 3,\n  \"tema\": \"koyu\",\n  \"yil\": 2025\n}");
  EXPECT_EQ(o.calistir("ayar_oku").json, R"({"ay":3,"tema":"koyu","yil":2025})");
  EXPECT_EQ(o.calistir("ayar_yaz", {{"deger", json::object()}}).json, "null");
  EXPECT_EQ(test::oku(o.veri() / "ayarlar.json"), "{}");
  // The second write moved the earlier contents to ayarlar.bak. The first nine characters are
  // enough to recognise the three-key object, since the file now in place is just {}.
  EXPECT_EQ(test::oku(o.veri() / "ayarlar.bak").substr(0, 9), "{\n  \"ay\":");
}

TEST(AyarKomutlari, NesneOlmayanAyarReddedilir) {
  test::Ortam o;
  ASSERT_TRUE(o.calistir("ayar_yaz", {{"deger", {{"tema", "acik"}}}}).basarili);
  // One value for each JSON kind that is not an object. Null is here too: the key is present, so
  // it passes the argument check and is refused by the object rule instead.
  for (json kotu : {json::array({1}), json("x"), json(3), json(true), json(nullptr)}) {
    auto c = o.calistir("ayar_yaz", {{"deger", kotu}});
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), "Ayarlar bir nesne olmalıdır.");
  }
  // The refusals must come before any writing, so the file still holds the value saved at the
  // start.
  EXPECT_EQ(test::oku(o.veri() / "ayarlar.json"), "{\n  \"tema\": \"acik\"\n}");
  // With no 'deger' key at all the answer is the dispatcher's argument message, not the object
  // message.
  EXPECT_EQ(o.calistir("ayar_yaz", json::object()).mesaj(), "ayar_yaz: 'deger' argümanı eksik veya geçersiz.");
}

// Unlike the settings, a session may be null, and only a missing 'durum' is refused.
TEST(AyarKomutlari, OturumVeYedek) {
  test::Ortam o;
  EXPECT_EQ(o.calistir("oturum_kaydet", {{"durum", nullptr}}).json, "null");
  // The file is looked at directly because oturum_oku answers null for a missing file as well and
  // could not tell the two apart.
  EXPECT_EQ(test::oku(o.veri() / "oturum.json"), "null");
  EXPECT_EQ(o.calistir("oturum_oku").json, "null");
  EXPECT_EQ(o.calistir("oturum_kaydet", json::object()).mesaj(),
            "oturum_kaydet: 'durum' argümanı eksik veya geçersiz.");

  // A cut-off settings file: the backup answers, and the next write keeps it.
  test::yaz(o.veri() / "ayarlar.json", "{\"tema\": \"ko");
  test::yaz(o.veri() / "ayarlar.bak", "{\"tema\": \"acik\"}");
  EXPECT_EQ(o.calistir("ayar_oku").json, R"({"tema":"acik"})");
  ASSERT_TRUE(o.calistir("ayar_yaz", {{"deger", {{"tema", "koyu"}}}}).basarili);
  // The compact spelling proves this is the text put there by the test: a backup made from a file
  // the program wrote would be indented, and the cut-off text was not copied over it.
  EXPECT_EQ(test::oku(o.veri() / "ayarlar.bak"), "{\"tema\": \"acik\"}");
  // A settings file holding an array is answered as it is.
  test::yaz(o.veri() / "ayarlar.json", "[1, 2]");
  // The object rule is applied when writing, not when reading.
  EXPECT_EQ(o.calistir("ayar_oku").json, "[1,2]");
}

// The data folder is placed beneath a regular file, so it can neither exist nor be created, and
// the system answers ENOTDIR, number 20. Reading the settings reports that error with the path.
TEST(AyarKomutlari, VeriKlasoruYoksa) {
  test::GeciciKlasor k;
  test::yaz(k.yol() / "dosya", "x");
  test::Ortam o([&](orvanta::Hizmetler& h) {
    h.yollar = std::make_shared<orvanta::platform::SabitYollar>(k.yol() / "dosya" / "veri");
  });
  auto c = o.calistir("ayar_oku");
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj(), (k.yol() / "dosya" / "veri").string() + ": Bir dizin değil (os error 20)");
  // Logging must not fail its caller: with nowhere to write, the command still answers null.
  EXPECT_EQ(o.calistir("gunluk_yaz", {{"duzey", "HATA"}, {"mesaj", "x"}}).json, "null");
}

TEST(GunlukKomutlari, DuzeyVeTanilama) {
  test::Ortam o;
  // Levels are matched exactly. A different case, a leading space, an unknown word or an empty
  // text falls back to BILGI and is not refused. The written level is padded to five characters,
  // so HATA carries a trailing space.
  struct Durum {
    const char* duzey;
    const char* yazilan;
  } durumlar[] = {{"BILGI", "BILGI"}, {"UYARI", "UYARI"}, {"HATA", "HATA "}, {"hata", "BILGI"},
                  {"INFO", "BILGI"},  {"", "BILGI"},      {" HATA", "BILGI"}};
  // Each message carries the level as it was sent, so a log line can be tied to its row even where
  // several rows are written as BILGI.
  for (const auto& d : durumlar)
    EXPECT_EQ(o.calistir("gunluk_yaz", {{"duzey", d.duzey}, {"mesaj", std::string("m-") + d.duzey}}).json, "null");
  EXPECT_EQ(o.calistir("gunluk_yaz", {{"duzey", "BILGI"}}).mesaj(), "gunluk_yaz: 'mesaj' argümanı eksik veya geçersiz.");

  auto t = json::parse(o.calistir("tanilama_topla").json);
  EXPECT_EQ(t["os"], "linux");
  EXPECT_EQ(t["windows"], "");
  EXPECT_EQ(t["surum"], "0.1.7");
  // Seven rows give seven lines: the call without 'mesaj' was refused and logged nothing. A wrong
  // count stops the test here, before the loop indexes the array.
  ASSERT_EQ(t["son_gunluk"].size(), std::size(durumlar));
  for (size_t i = 0; i < std::size(durumlar); ++i) {
    std::string satir = t["son_gunluk"][i];
    // The first 20 characters of a line are skipped and not compared. The third row then reads
    // "HATA  m-HATA", with one space from the padding and one as separator. Lines are expected
    // oldest first.
    EXPECT_EQ(satir.substr(20), std::string(durumlar[i].yazilan) + " m-" + durumlar[i].duzey);
  }
  EXPECT_EQ(o.calistir("gunluk_klasoru").json, json((o.veri() / "gunluk").string()).dump());
}

TEST(KabukKomutlari, BugunYerelTarih) {
  // 00:30 on 1 January in a zone three hours ahead, 21:30 on 31 December in UTC.
  std::tm utc{};
  // std::tm counts years from 1900 and months from 0, so 11 is December.
  utc.tm_year = 2025 - 1900;
  utc.tm_mon = 11;
  utc.tm_mday = 31;
  utc.tm_hour = 21;
  utc.tm_min = 30;
  // timegm reads the fields as UTC whatever TZ says, so the instant is the same on every machine.
  auto an = std::chrono::system_clock::from_time_t(::timegm(&utc));
  const char* eski = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string eski_tz = eski ? eski : "";
  ::setenv("TZ", "ABC-3", 1);
  ::tzset();
  {
    // In a POSIX TZ text the sign is reversed: ABC-3 is three hours ahead of UTC. The clock is
    // fixed to the instant above, so a date taken in UTC would give 2025-12-31 and fail. The inner
    // block ends the environment before the zone is put back.
    test::Ortam o([&](orvanta::Hizmetler& h) { h.saat = [an] { return an; }; });
    EXPECT_EQ(o.calistir("bugun").json, R"({"ay":1,"iso":"2026-01-01","yil":2026})");
  }
  // The zone belongs to the whole process, and later tests would inherit it. A variable that was
  // not set is removed again, not left as an empty text.
  if (eski) ::setenv("TZ", eski_tz.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(KabukKomutlari, KlasorAc) {
  test::Ortam o;
  fs::create_directories(o.klasor.yol() / "cikti");
  test::yaz(o.klasor.yol() / "dosya.txt", "x");
  fs::create_directory_symlink(o.klasor.yol() / "cikti", o.klasor.yol() / "bag");
  // The temporary folder may itself be reached through a link, so the expected path is resolved
  // the same way as the opened one.
  const std::string kanonik = fs::canonical(o.klasor.yol() / "cikti").string();
  EXPECT_EQ(o.calistir("klasor_ac", {{"yol", (o.klasor.yol() / "cikti").string()}}).json, "null");
  EXPECT_EQ(o.calistir("klasor_ac", {{"yol", (o.klasor.yol() / "bag").string()}}).json, "null");
  // A regular file, a missing path and an empty text get the same message.
  for (std::string kotu : {(o.klasor.yol() / "dosya.txt").string(), (o.klasor.yol() / "yok").string(), std::string()})
    EXPECT_EQ(o.calistir("klasor_ac", {{"yol", kotu}}).mesaj(), "Klasör bulunamadı. Önce klasörü oluşturun ya da seçin.");
  // Two entries for five calls: the link was opened as the folder it leads to, and the three
  // refusals never reached the opener.
  EXPECT_EQ(o.acici.kayitlar(), (std::vector<std::string>{"ac:" + kanonik, "ac:" + kanonik}));
}

// Each row goes through firma_yolunu_ac with the same list of company folders. The path is
// resolved first, then must lie inside one of them, and only then is the file type judged; that is
// why an .exe outside gets the message about the folders and not the one about its type.
TEST(KabukKomutlari, FirmaYolunuAc) {
  test::Ortam o;
  // The root is resolved up front so that the paths built from it equal what the opener records.
  fs::path kok = fs::canonical(o.klasor.yol());
  fs::path alis = kok / "1_Alis", cikti = kok / "6_Ciktilar", disari = kok / "baska";
  // One of these folders is named like a program, to show that the ending is judged on files only.
  for (const auto& k : {alis, cikti, disari, cikti / "kurulum.exe"}) fs::create_directories(k);
  test::yaz(alis / "fatura.XML", "<x/>");
  test::yaz(alis / "defter.XSLT", "<x/>");
  test::yaz(alis / "defter.xsl", "<x/>");
  test::yaz(cikti / "liste.xls", "x");
  // This differs from the folder above in case alone, so the test needs a case-sensitive file
  // system.
  test::yaz(cikti / "kurulum.EXE", "x");
  test::yaz(cikti / "betik.Js", "x");
  test::yaz(cikti / "uzantisiz", "x");
  // The ending is acceptable; the execute permission set next is what gets this file refused.
  test::yaz(cikti / "calisir.pdf", "x");
  ::chmod((cikti / "calisir.pdf").c_str(), 0755);
  test::yaz(cikti / "sayfa.html", "<script>alert(1)</script>");
  test::yaz(disari / "gizli.pdf", "x");
  test::yaz(disari / "zararli.exe", "x");
  fs::create_symlink(disari / "gizli.pdf", cikti / "bag.pdf");
  fs::create_symlink(alis / "fatura.XML", cikti / "kisayol.txt");
  // A blank entry and a folder that does not exist must neither stop the search nor widen what
  // counts as inside.
  const std::vector<std::string> klasorler = {alis.string(), "  ", cikti.string(), (kok / "olmayan").string()};

  struct Durum {
    fs::path yol;
    bool goster;
    std::string beklenen;  // "" = opened
    // What the opener must record: "ac:" for opening, "goster:" when goster is true. It stays
    // empty in refused rows, where the number of records is checked instead.
    std::string kayit;
  } durumlar[] = {
      {alis / "fatura.XML", false, "", "ac:" + (alis / "fatura.XML").string()},
      {cikti / "liste.xls", true, "", "goster:" + (cikti / "liste.xls").string()},
      {alis / "defter.XSLT", false, "", "ac:" + (alis / "defter.XSLT").string()},
      {alis / "defter.xsl", false, "", "ac:" + (alis / "defter.xsl").string()},
      {cikti, false, "", "ac:" + cikti.string()},
      {cikti / "kurulum.exe", false, "", "ac:" + (cikti / "kurulum.exe").string()},  // a folder
      {alis / ".." / "1_Alis" / "fatura.XML", false, "", "ac:" + (alis / "fatura.XML").string()},
      // A link inside leading to a document inside is opened where it leads.
      {cikti / "kisayol.txt", false, "", "ac:" + (alis / "fatura.XML").string()},
      {cikti / "kurulum.EXE", false, "Bu dosya türü açılamaz.", ""},
      {cikti / "betik.Js", false, "Bu dosya türü açılamaz.", ""},
      {cikti / "uzantisiz", false, "Bu dosya türü açılamaz.", ""},
      {cikti / "calisir.pdf", false, "Bu dosya türü açılamaz.", ""},
      // A page in a company folder is someone else's, and a browser would run it from file://.
      {cikti / "sayfa.html", false, "Bu dosya türü açılamaz.", ""},
      {cikti / "bag.pdf", false, "Bu dosya firmanın klasörleri dışında.", ""},
      {disari / "zararli.exe", false, "Bu dosya firmanın klasörleri dışında.", ""},
      {kok, false, "Bu dosya firmanın klasörleri dışında.", ""},
      {kok / "1_Alis_baska", false, "Dosya bulunamadı.", ""},
      {cikti / "yok.pdf", false, "Dosya bulunamadı.", ""},
      {"", false, "Dosya bulunamadı.", ""},
  };
  for (const auto& d : durumlar) {
    // The opener keeps its records across rows, so each row is measured against the count before
    // it: one more when opened, unchanged when refused.
    size_t once = o.acici.kayitlar().size();
    auto r = orvanta::firma_yolunu_ac(*o.u, klasorler, d.yol.string(), d.goster);
    if (d.beklenen.empty()) {
      ASSERT_TRUE(r.ok()) << d.yol << ": " << r.hata();
      ASSERT_EQ(o.acici.kayitlar().size(), once + 1) << d.yol;
      EXPECT_EQ(o.acici.kayitlar().back(), d.kayit);
    } else {
      ASSERT_FALSE(r.ok()) << d.yol;
      EXPECT_EQ(r.hata(), d.beklenen) << d.yol;
      EXPECT_EQ(o.acici.kayitlar().size(), once) << d.yol;
    }
  }
  // A folder outside that shares a prefix with a company folder is outside.
  fs::create_directories(kok / "1_Alis_baska");
  // The folder is created only after the loop, because a row of the table needs the same path to
  // be missing. Now that it exists, the answer changes from not found to outside.
  EXPECT_EQ(orvanta::klasorler_icinde(klasorler, (kok / "1_Alis_baska").string()).hata(),
            "Bu dosya firmanın klasörleri dışında.");
}

// Amounts are rounded to two places with halves going to the even digit: 0.005 gives 0,00 but
// 0.015 gives 0,02, and a trailing .125 becomes ,12. A value that rounds to zero loses its minus
// sign. Text that is not accepted comes back unchanged and the call still succeeds, even for 1e29
// and 1e-29.
TEST(KabukKomutlari, TutarYaz) {
  test::Ortam o;
  struct Durum {
    const char* deger;
    const char* metin;
  } durumlar[] = {
      {"1234.5", "1.234,50"},   {"-1234567.125", "-1.234.567,12"}, {"0.005", "0,00"},   {"0.015", "0,02"},
      {"1.5e3", "1.500,00"},    {"1.5E+3", "1.500,00"},            {"25e-2", "0,25"},   {"0", "0,00"},
      {"1_000", "1_000"},       {"-0.004", "0,00"},                {"12,5", "12,5"},    {"abc", "abc"},
      {" 1", " 1"},             {"", ""},                          {"_1", "_1"},        {"1_", "1_"},
      {"1e29", "1e29"},         {"1e-29", "1e-29"},                {"1.2.3", "1.2.3"},  {"1 000", "1 000"},
  };
  // "1_000" once printed as 1.000,00; a digit group is no decimal, so it stays unchanged.
  for (const auto& d : durumlar) {
    auto c = o.calistir("tutar_yaz", {{"deger", d.deger}});
    ASSERT_TRUE(c.basarili) << d.deger;
    EXPECT_EQ(c.json, json(d.metin).dump()) << d.deger;
  }
  // The amount must arrive as text; a JSON number is refused as an argument.
  EXPECT_EQ(o.calistir("tutar_yaz", {{"deger", 12.5}}).mesaj(), "tutar_yaz: 'deger' argümanı eksik veya geçersiz.");
}

TEST(KabukKomutlari, TutarGecerliMi) {
  // The refund run's own rule: Turkish money text, plain numbers, blank.
  test::Ortam o;
  // Blank text counts as valid, and so does an amount followed by TL. A second comma, letters in
  // place of digits or a trailing letter make it invalid.
  const std::pair<const char*, bool> durumlar[] = {
      {"2.500,00", true}, {"2500", true},   {"12,5 TL", true}, {"", true},      {"  ", true},
      {"1.234", true},    {"ikibin", false}, {"iki bin", false}, {"12,5,0", false}, {"2.500,00x", false},
  };
  for (const auto& [metin, gecerli] : durumlar) {
    auto c = o.calistir("tutar_gecerli_mi", {{"metin", metin}});
    ASSERT_TRUE(c.basarili) << metin;
    // An invalid amount is still a successful call; the verdict is the answer itself.
    EXPECT_EQ(c.json, gecerli ? "true" : "false") << metin;
  }
}

TEST(KabukKomutlari, TevkifatSecenekleri) {
  test::Ortam o;
  auto j = json::parse(o.calistir("tevkifat_secenekleri").json);
  // One entry for all codes together, followed by 52 single codes. The order matters here: the
  // general choice comes first, then the list runs from 601 to 825.
  ASSERT_EQ(j.size(), 53u);
  EXPECT_EQ(j[0], "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)");
  EXPECT_EQ(j[1].get<std::string>().substr(0, 6), "601 - ");
  EXPECT_EQ(j[52].get<std::string>().substr(0, 6), "825 - ");
}
