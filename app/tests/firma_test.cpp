// Company records, their commands, the document tree and the path guard, on a
// temporary data folder through the real dispatcher.
#include "firma.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <regex>
#include <thread>

#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Exercises company records from their text form up to the commands that save, list and delete
// them, then the document folders and the guard on paths a page may open. Command tests each work
// in a temporary environment of their own: they send requests through test::Ortam and compare the
// answer with what is on disk. The folder name is a company's identity, firma.json is its record
// and firma.bak the previous good one. One test starts two processes on a single data folder to
// show that their saves do not damage each other.
const char* kVkn = "1234567890";

json firma_kaydi(const std::string& unvan, const std::string& vkn = kVkn) {
  return json{{"unvan", unvan}, {"vkn", vkn}};
}

// Saves a new company and gives its answer.
json kaydet(test::Ortam& o, json firma) {
  // The check is EXPECT because ASSERT works only in functions returning void; the parsed answer
  // is returned either way.
  auto c = o.calistir("firma_kaydet", {{"firma", std::move(firma)}});
  EXPECT_TRUE(c.basarili) << c.json;
  return json::parse(c.json);
}

fs::path firma_klasoru(test::Ortam& o, const std::string& id) { return o.veri() / "firmalar" / id; }

TEST(FirmaKaydi, OkumaKurallari) {
  struct Durum {
    const char* metin;
    bool okunur;
  };
  // Missing fields take defaults and unknown ones are ignored, but a known field that is present
  // must have its exact type, so null does not count as missing. 2.0 and 1e2 are refused for being
  // written as fractions or exponents. 9223372036854775808 is one more than a signed 64-bit
  // integer holds, while its negative just fits. Repeated keys are refused at any depth, even
  // inside a field that is otherwise ignored.
  const Durum durumlar[] = {
      {R"({"id":"a","unvan":"X"})", true},
      {"{}", true},
      {"{}\n\n", true},
      {R"({"unvan":"X","bilinmeyen":[1,{"a":null}]})", true},
      {R"({"vkn":null})", false},
      {R"({"vkn":123})", false},
      {R"({"mukellef_sinifi":2.0})", false},
      {R"({"mukellef_sinifi":"2"})", false},
      {R"({"mukellef_sinifi":1e2})", false},
      {R"({"mukellef_sinifi":9223372036854775808})", false},
      {R"({"mukellef_sinifi":-9223372036854775808})", true},
      {R"({"tam_tasdik":1})", false},
      {R"({"unvan":"A","unvan":"B"})", false},
      {R"({"x":{"a":1,"a":2}})", false},
      {R"({"unvan":"A"} x)", false},
      {"\xEF\xBB\xBF{}", true},  // a text editor's byte-order mark
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"{\"unvan\":\"\xFF\"}", false},
      {"[]", false},
      {"null", false},
      {"", false},
  };
  for (const auto& d : durumlar) EXPECT_EQ(orvanta::firma_metni_oku(d.metin).has_value(), d.okunur) << d.metin;

  // Only three fields are given; the rest must come from the defaults, and the negative class is
  // kept without a range check.
  auto f = orvanta::firma_metni_oku(R"({"id":"a","unvan":"X","mukellef_sinifi":-5})");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->iade_turu, "MAHSUBEN VE NAKDEN");
  EXPECT_EQ(f->tevkifat_metni, "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)");
  EXPECT_EQ(f->mukellef_sinifi, -5);
  EXPECT_TRUE(f->edefter_kurali);
  EXPECT_FALSE(f->tam_tasdik);
  EXPECT_EQ(f->olusturma, "");
}

TEST(FirmaKaydi, OkunamamaNedenleri) {
  // Positions and sizes count bytes, not letters. In the cut text Ö takes two bytes, which makes
  // 14. In the next one the stray x is byte 15, after 13 bytes of object and a space.
  const std::pair<const char*, const char*> durumlar[] = {
      {"", "dosya boş"},
      {R"({"unvan":"Örn)", "dosya yarıda kesilmiş (14 bayt)"},
      {R"({"unvan":"A"} x)", "JSON bozuk (15. bayt)"},
      {"{\"unvan\":\"\xFF\"}", "dosya UTF-8 olmayan baytlar içeriyor"},
      {R"({"unvan":"A","unvan":"B"})", "'unvan' anahtarı iki kez yazılmış"},
      {R"({"vkn":null})", "'vkn' alanının türü yanlış"},
      {R"({"tam_tasdik":1})", "'tam_tasdik' alanının türü yanlış"},
      {"[]", "kayıt bir JSON nesnesi değil"},
  };
  for (const auto& [metin, neden] : durumlar) {
    auto f = orvanta::firma_metni_coz(metin);
    ASSERT_FALSE(f.ok()) << metin;
    EXPECT_EQ(f.hata(), neden) << metin;
  }
}

TEST(FirmaKaydi, GuzelBicimUyeSirasiVeUtf8) {
  orvanta::Firma f;
  f.id = "a";
  f.unvan = "Örnek A.Ş.";
  // The layout is fixed: two-space indent, id and unvan first, olusturma last, Turkish letters
  // written as UTF-8 and no newline at the end.
  std::string m = orvanta::firma_guzel_metni(f);
  EXPECT_EQ(m.rfind("{\n  \"id\": \"a\",\n  \"unvan\": \"Örnek A.Ş.\",\n", 0), 0u) << m;
  EXPECT_NE(m.find("\"mukellef_sinifi\": 1,\n  \"tevkifat_metni\""), std::string::npos);
  EXPECT_TRUE(m.ends_with(",\n  \"olusturma\": \"\"\n}")) << m;
  EXPECT_NE(m.back(), '\n');
}

TEST(FirmaKaydi, Kimlikler) {
  // An id becomes a folder name, so only ASCII letters, digits and hyphens are accepted, 1 to 64
  // of them. That also rules out separators and "..".
  for (const char* id : {"ABC-123", "-", "f1a"}) EXPECT_TRUE(orvanta::firma_kimligi_gecerli(id)) << id;
  EXPECT_TRUE(orvanta::firma_kimligi_gecerli(std::string(64, 'a')));
  for (const char* id : {"", "abc_def", "a.b", "a b", "..", "a\\b", "a/b", "şirket", "../x"})
    EXPECT_FALSE(orvanta::firma_kimligi_gecerli(id)) << id;
  EXPECT_FALSE(orvanta::firma_kimligi_gecerli(std::string(65, 'a')));
  auto t = std::chrono::system_clock::time_point(std::chrono::nanoseconds(255));
  // The id is "f", the time in nanoseconds in hex and then the second argument in hex: 255 gives
  // "ff" and 16 gives "10". A time before 1970 counts as 0, hence "f00" below.
  EXPECT_EQ(orvanta::yeni_firma_kimligi(t, 16), "fff10");
  EXPECT_EQ(orvanta::yeni_firma_kimligi(std::chrono::system_clock::time_point(std::chrono::nanoseconds(-1)), 0),
            "f00");
}

TEST(FirmaKomutlari, YeniFirmaVeYenidenKayit) {
  test::Ortam o;
  // The number loses its ordinary and no-break spaces, while the name keeps its outer spaces. A
  // new company gets its creation time from the program, so "eski" is replaced, and the unknown
  // field is dropped.
  json ilk = kaydet(o, {{"unvan", "  Örnek  "}, {"vkn", " 123 456\u00a07890 "}, {"olusturma", "eski"}, {"fazla", 1}});
  const std::string id = ilk["id"];
  EXPECT_TRUE(std::regex_match(id, std::regex("^f[0-9a-f]+$"))) << id;
  EXPECT_EQ(ilk["vkn"], kVkn);
  EXPECT_EQ(ilk["unvan"], "  Örnek  ");
  EXPECT_TRUE(std::regex_match(ilk["olusturma"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")));
  EXPECT_FALSE(ilk.contains("fazla"));
  EXPECT_TRUE(fs::exists(firma_klasoru(o, id) / "firma.json"));
  // There is no earlier record to keep at the first save, so no copy exists yet.
  EXPECT_FALSE(fs::exists(firma_klasoru(o, id) / "firma.bak"));

  json ikinci = ilk;
  // Saving again replaces the whole record instead of merging it. The dropped creation time
  // becomes empty and is not taken from the old record, and edefter_kurali returns to its default,
  // true.
  ikinci.erase("olusturma");
  ikinci.erase("edefter_kurali");
  ikinci["unvan"] = "Yeni";
  json cevap = kaydet(o, ikinci);
  EXPECT_EQ(cevap["olusturma"], "");
  EXPECT_EQ(cevap["edefter_kurali"], true);
  // The copy holds the record as it was before this save, recognised by its old name.
  EXPECT_NE(test::oku(firma_klasoru(o, id) / "firma.bak").find("  Örnek  "), std::string::npos);

  auto g = o.calistir("firma_getir", {{"id", id}});
  ASSERT_TRUE(g.basarili);
  EXPECT_EQ(json::parse(g.json), cevap);
  // The file is indented but the answer is one line, with the same order of fields.
  EXPECT_EQ(g.json.find('\n'), std::string::npos);
  EXPECT_EQ(g.json.rfind("{\"id\":\"" + id + "\",\"unvan\":\"Yeni\",", 0), 0u) << g.json;
}

// Numbers typed in groups as on paper keep only their digits; letters and
// other marks still refuse the record.
TEST(FirmaKomutlari, VknBoslukVeTirelerleYazilir) {
  test::Ortam o;
  const std::pair<const char*, const char*> durumlar[] = {
      {"302 145 7896", "3021457896"},
      {"302-145-78-96", "3021457896"},
      {"302\u2013145\u201378 96", "3021457896"},
      {" 123 456 789 01 ", "12345678901"},
  };
  for (const auto& [yazilan, saklanan] : durumlar) {
    json f = kaydet(o, firma_kaydi("Grup", yazilan));
    EXPECT_EQ(f["vkn"], saklanan) << yazilan;
  }
  for (const char* yazilan : {"302.145.7896", "302/145/7896", "302_145_7896"}) {
    auto c = o.calistir("firma_kaydet", {{"firma", firma_kaydi("Grup", yazilan)}});
    EXPECT_EQ(c.mesaj(), "Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır.") << yazilan;
  }
}

TEST(FirmaKomutlari, KayitHatalari) {
  test::Ortam o;
  struct Durum {
    json firma;
    const char* hata;
  };
  // The first case breaks two rules and shows that the name is checked before the number. The
  // full-width digits are ten characters that look right but are not ASCII digits. The last case
  // fails earlier than the others, when the argument is read, so its message names the command.
  const Durum durumlar[] = {
      {{{"unvan", "   "}, {"vkn", "12"}}, "Firma unvanı boş olamaz."},
      {firma_kaydi("A", "123456789"), "Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır."},
      {firma_kaydi("A", "123456789012"), "Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır."},
      {firma_kaydi("A", "123456789a"), "Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır."},
      {firma_kaydi("A", "１２３４５６７８９０"), "Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır."},
      {{{"id", "abc def"}, {"unvan", "A"}, {"vkn", kVkn}}, "Geçersiz firma kimliği"},
      {{{"id", "../x"}, {"unvan", "A"}, {"vkn", kVkn}}, "Geçersiz firma kimliği"},
      {{{"id", "a.b"}, {"unvan", "A"}, {"vkn", kVkn}}, "Geçersiz firma kimliği"},
      {{{"id", "şirket"}, {"unvan", "A"}, {"vkn", kVkn}}, "Geçersiz firma kimliği"},
      {{{"id", std::string(65, 'a')}, {"unvan", "A"}, {"vkn", kVkn}}, "Geçersiz firma kimliği"},
      {{{"unvan", "A"}, {"vkn", kVkn}, {"tam_tasdik", 1}}, "firma_kaydet: 'firma' argümanı eksik veya geçersiz."},
  };
  for (const auto& d : durumlar) {
    auto c = o.calistir("firma_kaydet", {{"firma", d.firma}});
    EXPECT_FALSE(c.basarili) << d.firma;
    EXPECT_EQ(c.mesaj(), d.hata) << d.firma;
  }
  // Not even the data folder appears, so the checks come before any folder is made.
  EXPECT_FALSE(fs::exists(o.veri())) << "a refused save creates nothing";
  for (const char* ad : {"firma_getir", "firma_yerel_sil"}) {
    auto c = o.calistir(ad, {{"id", "x y"}});
    EXPECT_EQ(c.mesaj(), "Geçersiz firma kimliği");
  }
}

TEST(FirmaKomutlari, OkumaYedegeDonerVeKimlikKlasorunAdidir) {
  test::Ortam o;
  // An id supplied by the caller is accepted for a company that does not exist yet, and it becomes
  // the folder name.
  kaydet(o, {{"id", "x1"}, {"unvan", "Bir"}, {"vkn", kVkn}, {"olusturma", "2025-01-01 10:00"}});
  const fs::path k = firma_klasoru(o, "x1");
  EXPECT_FALSE(fs::exists(k / "firma.bak"));
  // The record names another company: the answer still speaks for x1.
  test::yaz(k / "firma.json", R"({"id":"x2","unvan":"Bir"})");
  auto c = o.calistir("firma_getir", {{"id", "x1"}});
  EXPECT_EQ(json::parse(c.json)["id"], "x1");

  test::yaz(k / "firma.bak", R"({"id":"x1","unvan":"Yedek"})");
  // Three kinds of damage are tried: a repeated key, an empty file and a wrong type. In each the
  // copy answers while the damaged file stays as it is.
  for (const char* bozuk : {R"({"unvan":"A","unvan":"B"})", "", R"({"vkn":null})"}) {
    test::yaz(k / "firma.json", bozuk);
    auto c2 = o.calistir("firma_getir", {{"id", "x1"}});
    ASSERT_TRUE(c2.basarili) << c2.json;
    EXPECT_EQ(json::parse(c2.json)["unvan"], "Yedek");
    EXPECT_EQ(test::oku(k / "firma.json"), bozuk) << "never repaired from the copy";
  }
  // A save over a damaged record keeps the good copy.
  kaydet(o, {{"id", "x1"}, {"unvan", "Üç"}, {"vkn", kVkn}});
  // The damaged record is not moved over the copy; otherwise the save would have destroyed the
  // last good earlier version.
  EXPECT_EQ(test::oku(k / "firma.bak"), R"({"id":"x1","unvan":"Yedek"})");

  fs::remove(k / "firma.bak");
  // With the copy gone and the record cut short, the answer is the same as for a company that was
  // never there.
  test::yaz(k / "firma.json", "{");
  EXPECT_EQ(o.calistir("firma_getir", {{"id", "x1"}}).mesaj(), "Firma bulunamadı");
  EXPECT_EQ(o.calistir("firma_getir", {{"id", "yok"}}).mesaj(), "Firma bulunamadı");
  EXPECT_TRUE(fs::is_directory(o.veri() / "firmalar"));
}

TEST(FirmaKomutlari, ListeSirasiVeAtlananlar) {
  test::Ortam o;
  // The expected order fits lower-cased names compared by code point, not the Turkish alphabet: ç
  // and ı come after z. İ lower-cases to i plus the combining dot U+0307, which is greater than
  // the ş in "işık", so "Işık" comes before "İnci".
  for (const char* unvan : {"Zeytin", "abc", "Işık", "İnci", "Çelik", "ırmak"}) kaydet(o, firma_kaydi(unvan));
  const fs::path f = o.veri() / "firmalar";
  // The entries below show what is skipped: a folder without a record, a folder whose name is no
  // valid id and a plain file. A folder holding only a copy is listed, and so is one reached
  // through a link.
  fs::create_directories(f / "bos");
  fs::create_directories(f / "a b");
  test::yaz(f / "a b" / "firma.json", R"({"unvan":"Boşluklu"})");
  test::yaz(f / "dosya", "{}");
  fs::create_directories(f / "yedekli");
  test::yaz(f / "yedekli" / "firma.bak", R"({"unvan":"Yedekli"})");
  fs::create_directories(o.klasor.yol() / "dis");
  test::yaz(o.klasor.yol() / "dis" / "firma.json", R"({"unvan":"Bağlı"})");
  fs::create_directory_symlink(o.klasor.yol() / "dis", f / "bagli");

  auto c = o.calistir("firma_listesi");
  ASSERT_TRUE(c.basarili) << c.json;
  std::vector<std::string> unvanlar, idler;
  for (const auto& r : json::parse(c.json)) {
    unvanlar.push_back(r["unvan"]);
    idler.push_back(r["id"]);
  }
  EXPECT_EQ(unvanlar, (std::vector<std::string>{"abc", "Bağlı", "Işık", "İnci", "Yedekli", "Zeytin", "Çelik",
                                                 "ırmak"}));
  // These records contain no id, so the id must come from the folder name; for the link that is
  // the link's own name.
  EXPECT_EQ(idler[1], "bagli");
  EXPECT_EQ(idler[4], "yedekli");

  // The two names differ only in case and count as equal; the one with id "1", which also stood
  // first, must stay first.
  std::vector<orvanta::Firma> esit(2);
  esit[0].unvan = "ABC";
  esit[0].id = "1";
  esit[1].unvan = "abc";
  esit[1].id = "2";
  orvanta::firmalari_sirala(esit);
  EXPECT_EQ(esit[0].id, "1");
}

TEST(FirmaKomutlari, OkunamayanFirmaListedeYokAmaSoylenir) {
  test::Ortam o;
  kaydet(o, firma_kaydi("Sağlam"));
  const fs::path f = o.veri() / "firmalar";
  // The text is cut in the middle of a string, as a write that stopped halfway would leave it.
  const std::string kesik = R"({"id":"kesik","unvan":"Kesik Ti)";
  fs::create_directories(f / "kesik");
  test::yaz(f / "kesik" / "firma.json", kesik);
  fs::create_directories(f / "ikisi-bozuk");
  test::yaz(f / "ikisi-bozuk" / "firma.json", "");
  test::yaz(f / "ikisi-bozuk" / "firma.bak", "[]");
  fs::create_directories(f / "yalniz-bak");
  test::yaz(f / "yalniz-bak" / "firma.bak", "{");
  // No record file at all: no company, nothing to repair.
  fs::create_directories(f / "kayitsiz");
  test::yaz(f / "kayitsiz" / "fatura_durumlari.json", "{}");
  // A text editor's byte-order mark does not hide a company.
  fs::create_directories(f / "bomlu");
  test::yaz(f / "bomlu" / "firma.json", "\xEF\xBB\xBF" R"({"unvan":"Bomlu"})");

  auto c = o.calistir("firma_listesi");
  ASSERT_TRUE(c.basarili) << c.json;
  std::vector<std::string> unvanlar;
  for (const auto& r : json::parse(c.json)) unvanlar.push_back(r["unvan"]);
  EXPECT_EQ(unvanlar, (std::vector<std::string>{"Bomlu", "Sağlam"}));

  auto ok = o.calistir("okunamayan_firmalar");
  ASSERT_TRUE(ok.basarili) << ok.json;
  // Where both files are damaged, the reason speaks of firma.json; the copy is named only where it
  // is the sole file. The folder without a record and the one with a byte-order mark do not
  // appear.
  const json beklenen = json::array({
      {{"klasor", (f / "ikisi-bozuk").string()}, {"neden", "firma.json: dosya boş"}},
      {{"klasor", (f / "kesik").string()},
       {"neden", "firma.json: dosya yarıda kesilmiş (" + std::to_string(kesik.size()) + " bayt)"}},
      {{"klasor", (f / "yalniz-bak").string()}, {"neden", "firma.bak: dosya yarıda kesilmiş (1 bayt)"}},
  });
  EXPECT_EQ(json::parse(ok.json), beklenen);

  // Each unreadable company is also written to the log as a warning with the same folder and
  // reason.
  const std::string gunluk = test::oku(o.veri() / "gunluk" / "orvanta.log");
  for (const json& b : beklenen) {
    const std::string satir = "UYARI " + b["klasor"].get<std::string>() + ": firma kaydı okunamadı (" +
                              b["neden"].get<std::string>() + ")";
    EXPECT_NE(gunluk.find(satir), std::string::npos) << satir << "\n" << gunluk;
  }
  EXPECT_EQ(test::oku(f / "kesik" / "firma.json"), kesik);  // never repaired by reading

  // With the damaged folders gone the answer is empty at once, so it reflects the disk and not an
  // earlier scan.
  fs::remove_all(f / "kesik");
  fs::remove_all(f / "ikisi-bozuk");
  fs::remove_all(f / "yalniz-bak");
  EXPECT_EQ(o.calistir("okunamayan_firmalar").json, "[]");
}

TEST(FirmaKomutlari, BosListeKlasoruKurar) {
  test::Ortam o;
  auto c = o.calistir("firma_listesi");
  EXPECT_EQ(c.json, "[]");
  // Listing on a new installation succeeds and creates the companies folder on the way.
  EXPECT_TRUE(fs::is_directory(o.veri() / "firmalar"));
}

TEST(FirmaKomutlari, YerelSil) {
  test::Ortam o;
  json f = kaydet(o, firma_kaydi("Silinecek"));
  const fs::path k = firma_klasoru(o, f["id"]);
  // The whole folder goes with the company, including files other than its record.
  test::yaz(k / "yok_sayilanlar.json", "{}");
  EXPECT_EQ(o.calistir("firma_yerel_sil", {{"id", f["id"]}}).json, "null");
  EXPECT_FALSE(fs::exists(k));
  // Deleting a company that does not exist succeeds, so repeating a delete does no harm.
  EXPECT_EQ(o.calistir("firma_yerel_sil", {{"id", "hic"}}).json, "null");
  EXPECT_EQ(o.calistir("firma_listesi").json, "[]");

  // A company folder that is a link: only the link goes.
  const fs::path dis = o.klasor.yol() / "baska";
  fs::create_directories(dis);
  test::yaz(dis / "firma.json", R"({"unvan":"Başka"})");
  fs::create_directory_symlink(dis, o.veri() / "firmalar" / "bag");
  EXPECT_EQ(o.calistir("firma_yerel_sil", {{"id", "bag"}}).json, "null");
  // symlink_status looks at the link itself. A plain exists follows it and would also say false
  // for a link left behind with its target deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(o.veri() / "firmalar" / "bag")));
  EXPECT_TRUE(fs::exists(dis / "firma.json"));
}

// Two copies of the program saving one company, each through its own
// dispatcher in its own process: every save answers success, the record reads
// after each one, and the save acknowledged last is the one on disk.
TEST(FirmaKomutlari, IkiSurecAyniFirmayiKaydeder) {
  test::GeciciKlasor ortak_klasor;
  const fs::path veri = ortak_klasor.yol() / "veri";
  // This structure is shared between processes, so it holds only atomics and a fixed array; a
  // std::string could keep its text in memory private to one process.
  struct Ortak {
    std::atomic<int> son_onaylanan[2];
    std::atomic<int> hata_sayisi;
    char ilk_hata[512];
  };
  // Mapped as shared before the fork, so both children and the parent see the same bytes; ordinary
  // memory would be copied for each child.
  void* bellek = ::mmap(nullptr, sizeof(Ortak), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(bellek, MAP_FAILED);
  Ortak* o = new (bellek) Ortak{};
  auto hata = [o](const std::string& m) {
    // fetch_add returns the previous count, so only the first failure writes its text, and
    // snprintf cuts it to fit the array. Later failures are just counted.
    if (o->hata_sayisi.fetch_add(1) == 0) std::snprintf(o->ilk_hata, sizeof o->ilk_hata, "%s", m.c_str());
  };
  auto kayit = [](int p, int i) { return json{{"id", "f1"}, {"unvan", "Süreç " + std::to_string(p) + " kayıt " +
                                                                      std::to_string(i)}, {"vkn", kVkn}}; };
  constexpr int kKayit = 200;
  pid_t cocuklar[2];
  for (int p = 0; p < 2; ++p) {
    cocuklar[p] = ::fork();
    ASSERT_GE(cocuklar[p], 0);
    // The parent goes on to start the next child; only the child enters the block below, and it
    // ends at _exit without reaching the checks.
    if (cocuklar[p] != 0) continue;
    {
      // The environment lives in an inner block so that it is destroyed before _exit, which runs
      // no destructors. Both children point it at the same data folder.
      test::Ortam u([&](orvanta::Hizmetler& h) {
        h.yollar = std::make_shared<orvanta::platform::SabitYollar>(veri, ortak_klasor.yol() / "Belgeler");
      });
      // Counting starts at 1 because 0 in son_onaylanan means that nothing has been acknowledged
      // yet.
      for (int i = 1; i <= kKayit; ++i) {
        // The second saves its last only once the first is done, so the
        // save acknowledged last is one save, not a race of two.
        if (p == 1 && i == kKayit)
          while (o->son_onaylanan[0].load() != kKayit) std::this_thread::yield();
        auto c = u.calistir("firma_kaydet", {{"firma", kayit(p, i)}}, nullptr, std::chrono::minutes(2));
        if (!c.basarili) {
          hata(c.mesaj());
          // A failed save is counted but not recorded as acknowledged, so the checks at the end
          // notice a failed last save as well.
          continue;
        }
        o->son_onaylanan[p].store(i);
        // The other process may be saving at this very moment, so this shows that a reader finds a
        // complete record in the midst of the saves.
        if (!motor::json_dosyasi_oku(veri / "firmalar" / "f1" / "firma.json"))
          hata("kaydedilen firma.json okunamadı");
      }
    }
    ::_exit(0);
  }
  for (pid_t c : cocuklar) {
    int st = 0;
    // waitpid can be interrupted by a signal before the child has ended; in that case it is simply
    // called again.
    while (::waitpid(c, &st, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  EXPECT_EQ(o->hata_sayisi.load(), 0) << o->ilk_hata;
  EXPECT_EQ(o->son_onaylanan[0].load(), kKayit);
  EXPECT_EQ(o->son_onaylanan[1].load(), kKayit);
  const fs::path k = veri / "firmalar" / "f1";
  // The second process saved its number 200 after the first had finished, so the record must read
  // "Süreç 1 kayıt 200".
  EXPECT_EQ(json::parse(test::oku(k / "firma.json"))["unvan"], kayit(1, kKayit)["unvan"]);
  EXPECT_TRUE(motor::json_dosyasi_oku(k / "firma.bak"));
  // Temporary files left behind would mean that a save stopped before its last step.
  for (const auto& e : fs::directory_iterator(k))
    EXPECT_FALSE(e.path().filename().string().ends_with(".gecici")) << e.path();
  ::munmap(bellek, sizeof(Ortak));
}

TEST(FirmaKlasorleri, KlasorAdi) {
  struct Durum {
    std::string unvan;
    std::string ad;  // empty: refused
  };
  // Outer spaces and dots are dropped, and characters unfit for a name, tabs and no-break spaces
  // among them, become "_". The result is limited to 60 characters and trimmed once more: 58
  // letters and two spaces fill the limit exactly, and the spaces then go, leaving 58. Letters and
  // number signs of other scripts stay.
  const Durum durumlar[] = {
      {"  Örnek / Tekstil A.Ş.  ", "Örnek _ Tekstil A.Ş"},
      {"ABC Ltd. Şti.", "ABC Ltd. Şti"},
      {"***", "___"},
      {"a\tb\u00a0c", "a_b_c"},
      {"Ⅻ ²½ ٣", "Ⅻ ²½ ٣"},
      {std::string(70, 'x'), std::string(60, 'x')},
      {std::string(58, 'x') + "  sonra", std::string(58, 'x')},
      {"   ", ""},
      {"...", ""},
      {" . ", ""},
      // "." and ".." would put the tree beside or above "Firmalar".
      {". .. .", ""},
      {". . .", ""},
      {" .  .. ", ""},
      {"a..", "a"},
      {"..a..", "a"},
  };
  for (const auto& d : durumlar) {
    auto a = orvanta::firma_klasor_adi(d.unvan);
    // An empty expected name means refusal, since nothing usable is left of the company name.
    if (d.ad.empty()) {
      ASSERT_FALSE(a) << d.unvan;
      EXPECT_EQ(a.hata(), "Önce firma unvanını girin.");
    } else {
      ASSERT_TRUE(a) << d.unvan;
      EXPECT_EQ(*a, d.ad) << d.unvan;
    }
  }
}

TEST(FirmaKlasorleri, AgacKurulur) {
  test::Ortam o;
  const fs::path kok = o.klasor.yol() / "Belgeler" / "Orvanta" / "Firmalar" / "Örnek _ Tekstil A.Ş";
  auto c = o.calistir("firma_klasor_kur", {{"unvan", "  Örnek / Tekstil A.Ş.  "}});
  ASSERT_TRUE(c.basarili) << c.json;
  json j = json::parse(c.json);
  EXPECT_EQ(j["kok"], kok.string());
  EXPECT_EQ(j["alis_dir"], (kok / "1_Alis_Faturalari").string());
  EXPECT_EQ(j["cikti_dir"], (kok / "6_Ciktilar").string());
  for (const char* alt : {"1_Alis_Faturalari", "2_Satis_Faturalari", "3_eDefter", "4_KDV2_Beyanname_Tahakkuk",
                          "5_KDV1_Beyanname", "6_Ciktilar"})
    EXPECT_TRUE(fs::is_directory(kok / alt)) << alt;
  // The receipts folder is not part of the tree that this command creates.
  EXPECT_FALSE(fs::exists(kok / "7_Fisler"));
  test::yaz(kok / "1_Alis_Faturalari" / "a.xml", "<x/>");
  // A second call answers the same paths and leaves the files already in the folders untouched.
  EXPECT_EQ(o.calistir("firma_klasor_kur", {{"unvan", "  Örnek / Tekstil A.Ş.  "}}).json, c.json);
  EXPECT_EQ(test::oku(kok / "1_Alis_Faturalari" / "a.xml"), "<x/>");

  EXPECT_EQ(o.calistir("firma_klasor_kur", {{"unvan", " .. "}}).mesaj(), "Önce firma unvanını girin.");

  const fs::path engel = o.klasor.yol() / "Belgeler" / "Orvanta" / "Firmalar" / "Engel";
  fs::create_directories(engel);
  // A plain file stands where the third folder belongs. The folders are made in order, so the
  // second exists afterwards and the fourth does not: the command stops at the first failure,
  // undoes nothing and begins its message with the path that failed.
  test::yaz(engel / "3_eDefter", "");
  auto h = o.calistir("firma_klasor_kur", {{"unvan", "Engel"}});
  EXPECT_FALSE(h.basarili);
  EXPECT_EQ(h.mesaj().rfind((engel / "3_eDefter").string() + ": ", 0), 0u) << h.mesaj();
  EXPECT_NE(h.mesaj().find("(os error "), std::string::npos);
  EXPECT_TRUE(fs::is_directory(engel / "2_Satis_Faturalari"));
  EXPECT_FALSE(fs::exists(engel / "4_KDV2_Beyanname_Tahakkuk"));
}

TEST(FirmaKlasorleri, OneriHicbirSeyKurmaz) {
  test::Ortam o;
  const fs::path firmalar = o.klasor.yol() / "Belgeler" / "Orvanta" / "Firmalar";
  auto oneri = o.calistir("firma_klasor_kur", {{"unvan", "Öneri A.Ş."}, {"vkn", kVkn}, {"olustur", false}});
  ASSERT_TRUE(oneri.basarili) << oneri.json;
  // Checked two levels above the suggested folder, so not even a parent folder was made for the
  // suggestion.
  EXPECT_FALSE(fs::exists(o.klasor.yol() / "Belgeler" / "Orvanta"));
  json j = json::parse(oneri.json);
  EXPECT_EQ(j["kok"], (firmalar / "Öneri A.Ş").string());
  EXPECT_EQ(j["edefter_dir"], (firmalar / "Öneri A.Ş" / "3_eDefter").string());
  // The same call that creates answers the same paths; null means the default.
  auto kur = o.calistir("firma_klasor_kur", {{"unvan", "Öneri A.Ş."}, {"vkn", kVkn}, {"olustur", nullptr}});
  EXPECT_EQ(kur.json, oneri.json);
  EXPECT_TRUE(fs::is_directory(firmalar / "Öneri A.Ş" / "6_Ciktilar"));
  // A suggestion goes through the same check of the name as a real creation.
  EXPECT_EQ(o.calistir("firma_klasor_kur", {{"unvan", ". .. ."}, {"olustur", false}}).mesaj(),
            "Önce firma unvanını girin.");
  EXPECT_EQ(o.calistir("firma_klasor_kur", {{"unvan", "x"}, {"olustur", "hayır"}}).mesaj(),
            "firma_klasor_kur: 'olustur' argümanı eksik veya geçersiz.");
}

TEST(FirmaKlasorleri, KlasorlerVarMi) {
  test::Ortam o;
  const fs::path k = o.klasor.yol() / "Var";
  fs::create_directories(k);
  test::yaz(k / "dosya.txt", "x");
  // The six paths are a folder, the same folder with outer spaces, a file, a missing path and two
  // blanks. One answer comes back for each, in the same order, and only folders give true.
  json yollar = {k.string(), "  " + k.string() + " ", (k / "dosya.txt").string(), (k / "yok").string(), "", "   "};
  auto c = o.calistir("klasorler_var_mi", {{"yollar", yollar}});
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(c.json, "[true,true,false,false,false,false]");
  EXPECT_EQ(o.calistir("klasorler_var_mi", {{"yollar", json::array()}}).json, "[]");
  // A single text in place of a list is refused, not treated as a list of one.
  EXPECT_FALSE(o.calistir("klasorler_var_mi", {{"yollar", "tek"}}).basarili);
}

TEST(FirmaKlasorleri, AyniUnvanBaskaVknAyriAgac) {
  test::Ortam o;
  auto ilk = json::parse(o.calistir("firma_klasor_kur", {{"unvan", "Ortak"}, {"vkn", kVkn}}).json);
  json f = firma_kaydi("Ortak");
  // The record must hold these paths, because the saved company is what ties the tree to its tax
  // number; with no saved company there would be nothing to clash with.
  for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir", "cikti_dir"}) f[k] = ilk[k];
  kaydet(o, f);
  // The same company again: its own tree.
  EXPECT_EQ(json::parse(o.calistir("firma_klasor_kur", {{"unvan", "Ortak"}, {"vkn", " 123 4567890"}}).json)["kok"],
            ilk["kok"]);
  // Without a tax number the old rule stands.
  EXPECT_EQ(json::parse(o.calistir("firma_klasor_kur", {{"unvan", "Ortak"}, {"vkn", nullptr}}).json)["kok"],
            ilk["kok"]);
  auto ikinci = json::parse(o.calistir("firma_klasor_kur", {{"unvan", "Ortak"}, {"vkn", "9876543210"}}).json);
  // The second company of the same name gets its own number added to the folder name, so the
  // documents of the two never share a tree.
  EXPECT_EQ(fs::path(ikinci["kok"].get<std::string>()).filename(), "Ortak (9876543210)");
  EXPECT_TRUE(fs::is_directory(fs::path(ikinci["alis_dir"].get<std::string>())));
  // A tax number that is no number never reaches the name.
  for (const char* kotu : {"../../../x", "12/34567890", "abc"})
    EXPECT_EQ(json::parse(o.calistir("firma_klasor_kur", {{"unvan", "Ortak"}, {"vkn", kotu}}).json)["kok"],
              ilk["kok"])
        << kotu;
}

// Sets up one company with some of its folders defined, so the tests can ask which paths yol_ac
// lets through. The test environment records what would have been opened instead of the tests
// looking at a screen.
class YolKoruyucu : public ::testing::Test {
 protected:
  void SetUp() override {
    kok = o.klasor.yol() / "Belgeler" / "F";
    // "6_CiktilarX" begins with the name of an allowed folder but is not defined in the record; it
    // is there to catch a comparison by text alone.
    for (const char* alt : {"1_Alis_Faturalari", "6_Ciktilar", "6_CiktilarX", "7_Fisler"})
      fs::create_directories(kok / alt);
    json f = firma_kaydi("Koruma");
    f["alis_dir"] = (kok / "1_Alis_Faturalari").string();
    f["cikti_dir"] = (kok / "6_Ciktilar").string();
    // A blank folder and, on the next line, one that does not exist are set on purpose: neither
    // may widen what is allowed or stop the other folders from working.
    f["satis_dir"] = "   ";
    f["kdv1_dir"] = (kok / "olmayan").string();
    id = kaydet(o, f)["id"];
  }
  test::Cevap ac(const fs::path& yol, bool goster = false) {
    return o.calistir("yol_ac", {{"firmaId", id}, {"yol", yol.string()}, {"klasordeGoster", goster}});
  }
  test::Ortam o;
  fs::path kok;
  std::string id;
};

TEST_F(YolKoruyucu, IcerisiAcilirDisiReddedilir) {
  const fs::path cikti = kok / "6_Ciktilar";
  test::yaz(cikti / "liste.xls", "x");
  test::yaz(kok / "6_CiktilarX" / "a.txt", "x");
  test::yaz(kok / "yan.txt", "x");
  test::yaz(kok / "7_Fisler" / "fis.jpg", "x");
  test::yaz(o.klasor.yol() / "dis.txt", "x");
  // The link lies inside an allowed folder, but its target lies outside.
  fs::create_symlink(o.klasor.yol() / "dis.txt", cikti / "bag.txt");
  test::yaz(cikti / "betik.txt", "#!/bin/sh\n");
  // The name ends in .txt, yet the file may be executed; the guard must refuse it for that and not
  // rely on the name.
  fs::permissions(cikti / "betik.txt", fs::perms::owner_exec, fs::perm_options::add);

  EXPECT_EQ(ac(cikti / "liste.xls").json, "null");
  EXPECT_EQ(ac(cikti).json, "null");
  // A path with ".." in it is accepted when it resolves to a place inside, and showing a file in
  // its folder follows the same rule as opening it.
  EXPECT_EQ(ac(kok / "6_Ciktilar" / ".." / "6_Ciktilar" / "liste.xls", true).json, "null");
  // The receipts folder is not in the record; it is allowed because it stands beside the purchase
  // folder.
  EXPECT_EQ(ac(kok / "7_Fisler" / "fis.jpg").json, "null");
  // A folder opens whatever its name looks like: the document types are for files.
  fs::create_directories(cikti / "iade_talepleri_2025" / "arsiv.js");
  EXPECT_EQ(ac(cikti / "iade_talepleri_2025" / "arsiv.js").json, "null");
  // Exactly the five accepted requests reached the opener. The count is taken again after the
  // refusals to show that none of them did.
  EXPECT_EQ(o.acici.kayitlar().size(), 5u);

  const std::string disarida = "Bu dosya firmanın klasörleri dışında.";
  EXPECT_EQ(ac(kok / "6_CiktilarX" / "a.txt").mesaj(), disarida);
  EXPECT_EQ(ac(kok / "yan.txt").mesaj(), disarida);
  // The link is judged by where it leads, so it counts as outside despite its place in the output
  // folder.
  EXPECT_EQ(ac(cikti / "bag.txt").mesaj(), disarida);
  EXPECT_EQ(ac(cikti / "yok.txt").mesaj(), "Dosya bulunamadı.");
  EXPECT_EQ(ac("").mesaj(), "Dosya bulunamadı.");
  EXPECT_EQ(ac(cikti / "betik.txt").mesaj(), "Bu dosya türü açılamaz.");
  EXPECT_EQ(o.acici.kayitlar().size(), 5u);

  auto c = o.calistir("yol_ac", {{"firmaId", "yok"}, {"yol", (cikti / "liste.xls").string()}, {"klasordeGoster", false}});
  EXPECT_EQ(c.mesaj(), "Firma bulunamadı");
}

// The screens' CSV lists go to Downloads under a free name, as written; from
// there they are shown in their folder, never opened, and the page names
// neither another folder nor a file that would run.
TEST_F(YolKoruyucu, KaydedilenListeKlasordeGosterilir) {
  const fs::path indirilenler = o.klasor.yol() / "Indirilenler";
  // Byte-order mark, CRLF and the missing final newline are all deliberate: the file must hold
  // exactly these bytes.
  const std::string metin = "\xEF\xBB\xBF\"Durum\";\"Tutar\"\r\n\"Tam eşleşti\";\"1.5\"";
  // The order of the cases matters, since each save sees the files of the earlier ones: the same
  // name three times gives the plain name, then "(1)", then "(2)". The extension may be in
  // capitals but must come last, so "liste.csv.desktop" is refused, and ".csv" alone has no name
  // before it.
  struct Durum {
    std::string ad;
    std::string beklenen;  // the saved name, or the refusal
    bool kaydedilir;
  } durumlar[] = {
      {"mutabakat_2025_03.csv", "mutabakat_2025_03.csv", true},
      {"mutabakat_2025_03.csv", "mutabakat_2025_03 (1).csv", true},
      {"mutabakat_2025_03.csv", "mutabakat_2025_03 (2).csv", true},
      {"Karşıt İnceleme.CSV", "Karşıt İnceleme.CSV", true},
      {"../disari.csv", "Geçersiz dosya adı: ../disari.csv", false},
      {"alt/liste.csv", "Geçersiz dosya adı: alt/liste.csv", false},
      {"a\\b.csv", "Geçersiz dosya adı: a\\b.csv", false},
      {"betik.sh", "Geçersiz dosya adı: betik.sh", false},
      {"liste.csv.desktop", "Geçersiz dosya adı: liste.csv.desktop", false},
      {".csv", "Geçersiz dosya adı: .csv", false},
      {"", "Geçersiz dosya adı: ", false},
  };
  for (const auto& d : durumlar) {
    auto c = o.calistir("csv_kaydet", {{"ad", d.ad}, {"metin", metin}});
    if (!d.kaydedilir) {
      EXPECT_FALSE(c.basarili) << d.ad;
      EXPECT_EQ(c.mesaj(), d.beklenen) << d.ad;
      continue;
    }
    ASSERT_TRUE(c.basarili) << d.ad << ": " << c.json;
    auto j = json::parse(c.json);
    EXPECT_EQ(j["ad"], d.beklenen);
    EXPECT_EQ(j["yol"], (indirilenler / d.beklenen).string());
    EXPECT_EQ(test::oku(indirilenler / d.beklenen), metin) << d.ad;
  }
  EXPECT_FALSE(fs::exists(o.klasor.yol() / "disari.csv"));
  // Four accepted cases give four files; the refused ones left nothing in Downloads.
  EXPECT_EQ(std::distance(fs::directory_iterator(indirilenler), fs::directory_iterator()), 4);

  const fs::path liste = indirilenler / "mutabakat_2025_03.csv";
  EXPECT_EQ(ac(liste, true).json, "null");
  // The opener receives the resolved path, so the expected value is made canonical too in case the
  // temporary folder is reached through a link.
  EXPECT_EQ(o.acici.kayitlar().back(), "goster:" + fs::canonical(liste).string());
  // Downloads is allowed only for showing; opening the same file falls back to the rule for the
  // company's folders.
  EXPECT_EQ(ac(liste, false).mesaj(), "Bu dosya firmanın klasörleri dışında.");
}

TEST(FisKlasoru, AlisKlasorununYani) {
  // The receipts folder is a sibling of the purchase folder: the last part of the path is
  // replaced, after outer spaces are removed.
  EXPECT_EQ(*orvanta::fis_klasoru("  /a/F/1_Alis  "), fs::path("/a/F/7_Fisler"));
  // With a trailing slash, parent_path would give the purchase folder itself and place the
  // receipts inside it, so the slash has to be dropped first.
  EXPECT_EQ(*orvanta::fis_klasoru("/a/F/1_Alis/"), fs::path("/a/F/7_Fisler"));
  EXPECT_EQ(orvanta::fis_klasoru(" ").hata(), "Önce firma klasörlerini tanımlayın (Firmalar).");
  // The root has no folder above it in which a sibling could stand, so this is an error of its own
  // and not the message for an undefined folder.
  EXPECT_EQ(orvanta::fis_klasoru("/").hata(), "Firma klasörü çözülemedi.");
}

TEST(YolKoruyucuKlasorsuz, HerYolReddedilir) {
  test::Ortam o;
  json f = kaydet(o, firma_kaydi("Boş"));
  test::yaz(o.klasor.yol() / "a.txt", "x");
  // The record is read back from disk and given to the guard directly, without the command around
  // it.
  orvanta::Firma firma = *orvanta::firma_oku(*o.u, f["id"].get<std::string>());
  // With no folder defined, the guard refuses even an existing file; an empty list must never come
  // to mean that everything is allowed.
  EXPECT_EQ(orvanta::firma_yolu_dogrula(*o.u, firma, (o.klasor.yol() / "a.txt").string()).hata(),
            "Bu dosya firmanın klasörleri dışında.");
}

}  // namespace
