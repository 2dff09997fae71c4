// The declaration check and its workbook through the real dispatcher, on the
// engine's check company (motor/tests/veri/kontrol_firma) registered in a
// temporary data folder with absolute folders.
#include "beyanname_komutlari.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>

#include "guncelleme.hpp"
#include "komut_yardimci.hpp"
#include "platform/yerel_saat.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Company data is read from the source tree and serves as a template; each fixture writes its own
// altered copy of firma.json, so a case can change settings without touching these files.
const fs::path kFirma = fs::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / "kontrol_firma";
const char* kId = "karacam-makine";
constexpr auto kSure = std::chrono::seconds(120);

// Member order matters here. The callback given to o uses yonetici and yersiz_olay through this,
// so both are declared before o: they exist before o is built and outlive it on destruction.
struct KontrolOrtami {
  explicit KontrolOrtami(std::function<void(json&)> degistir = {}) : o([this](orvanta::Hizmetler& h) {
    auto kaydet = h.olay;
    // The original handler is copied into kaydet before h.olay is replaced, and each event is
    // still forwarded to it, so olaylar() sees the full record. An "ilerleme" event that arrives
    // while is_sayaci is not 1, or once an answer is counted, sets the flag.
    h.olay = [this, kaydet](const std::string& ad, const json& yuk) {
      // Progress belongs inside the guard and before the answer.
      if (ad == "ilerleme" && (yonetici->is_sayaci.load() != 1 || o.cevap_sayisi() != 0)) yersiz_olay = true;
      kaydet(ad, yuk);
    };
  }) {
    // The commands get the same Yonetici the fixture holds, which lets the tests read is_sayaci
    // after a command to see whether the guard was released.
    o.u->durum_kaydet(yonetici);
    // The folder is only named here, not created. One test relies on its absence after a check,
    // another on finding a single file in it after the workbook is written.
    cikti = o.klasor.yol() / "Ciktilar" / "Beyanname";
    json f = json::parse(test::oku(kFirma / "firma.json"));
    // The template's folder entries are relative to kFirma. Since firma.json is rewritten below a
    // temporary folder, they are joined to kFirma first, or they would no longer lead to the data.
    for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
      f[k] = (kFirma / f[k].get<std::string>()).string();
    f["cikti_dir"] = cikti.string();
    // Runs after the defaults are filled in and before the file is written, so whatever a case
    // sets here wins, cikti_dir included.
    if (degistir) degistir(f);
    const fs::path k = o.veri() / "firmalar" / kId;
    fs::create_directories(k);
    test::yaz(k / "firma.json", f.dump(2));
    fs::copy_file(kFirma / "fatura_durumlari.json", k / "fatura_durumlari.json");
  }
  std::vector<std::string> olaylar() {
    // The list is copied under the same lock object that o.ana offers, so the caller can inspect
    // its copy without holding the lock.
    std::lock_guard l(o.ana.kilit());
    return o.olaylar;
  }
  test::Cevap calistir(const std::string& komut, json istek) {
    return o.calistir(komut, json{{"istek", std::move(istek)}}, nullptr, kSure);
  }

  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
  std::atomic<bool> yersiz_olay{false};
  test::Ortam o;
  fs::path cikti;
};

// With no date given, the hesap_tarihi key is still sent, with a null value. The year travels as
// text so that spellings such as "+2025" reach the command unchanged.
json istek(const std::string& yil, json hesap_tarihi = nullptr, const std::string& id = kId) {
  return json{{"firma_id", id}, {"yil", yil}, {"hesap_tarihi", std::move(hesap_tarihi)}};
}

// Keys of every object, at every depth, in ascending byte order.
bool anahtarlar_sirali(const json& j) {
  if (j.is_array()) return std::all_of(j.begin(), j.end(), anahtarlar_sirali);
  if (!j.is_object()) return true;
  std::string onceki;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it != j.begin() && it.key() <= onceki) return false;
    onceki = it.key();
    if (!anahtarlar_sirali(it.value())) return false;
  }
  return true;
}

std::string bugun() { return motor::simdi_metni("%d.%m.%Y"); }

// The notes of all scenarios, one text.
std::string ceza_notlari(const json& r) {
  // Each note ends with a newline, so a text searched for in the result cannot match across the
  // end of one note and the start of the next.
  std::string s;
  for (const json& d : r["donemler"])
    for (const json& c : d["ceza"])
      for (const json& n : c["notlar"]) s += n.get<std::string>() + "\n";
  return s;
}

TEST(BeyannameKomutlari, YilVeHesapTarihiOkunusu) {
  // An empty yil means the text must be refused. A plus sign, leading zeros and "-0" are accepted,
  // the range runs from 0 to 9999, and spaces are not trimmed. "2147483648" is one more than
  // int32_t can hold and must give the same error as "abc".
  struct Yil {
    const char* metin;
    std::optional<int32_t> yil;
  } const yillar[] = {
      {"2025", 2025}, {"+2025", 2025}, {"02025", 2025}, {"1999", 1999}, {"0", 0},         {"-0", 0},
      {"9999", 9999}, {"10000", {}},   {"-1", {}},      {"2025 ", {}},  {" 2025", {}},    {"", {}},
      {"+", {}},      {"abc", {}},     {"20a5", {}},    {"++1", {}},    {"2147483648", {}},
  };
  for (const Yil& y : yillar) {
    auto r = orvanta::kontrol_yili_oku(y.metin);
    if (y.yil) {
      ASSERT_TRUE(r.ok()) << y.metin;
      EXPECT_EQ(*r, *y.yil) << y.metin;
    } else {
      ASSERT_FALSE(r.ok()) << y.metin;
      EXPECT_EQ(r.hata(), "Geçersiz yıl") << y.metin;
    }
  }
  // The date must be year-month-day and exist in the calendar: 29 February passes for 2024, while
  // 30 February fails for 2025. A refused text gives an empty optional, the same result as no text
  // at all.
  struct Tarih {
    std::optional<std::string> metin;
    bool var;
  } const tarihler[] = {{std::nullopt, false}, {"2025-03-26", true}, {"26.03.2025", false},
                        {"2025-02-30", false}, {"", false},          {"2024-02-29", true}};
  for (const Tarih& t : tarihler)
    EXPECT_EQ(orvanta::hesap_tarihi_oku(t.metin).has_value(), t.var) << t.metin.value_or("(yok)");
  EXPECT_EQ(*orvanta::hesap_tarihi_oku("2025-03-26"),
            (motor::Tarih{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{26}}));
}

TEST(BeyannameKontrol, TestFirmasininYili) {
  KontrolOrtami k;
  auto c = k.calistir("beyanname_kontrol", istek("2025"));
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  EXPECT_TRUE(anahtarlar_sirali(r));
  EXPECT_EQ(r["yil"], 2025);
  EXPECT_EQ(r["eksik_klasorler"], json::array());

  // A fatal assertion, because the fixed month indexes below, up to 11, depend on it. Every month
  // gets an entry, even December, which has no data.
  ASSERT_EQ(r["donemler"].size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    const json& d = r["donemler"][i];
    // The index is zero-based and the month is padded to two digits: i = 8 gives "2025-09" and i =
    // 9 gives "2025-10".
    EXPECT_EQ(d["donem"], "2025-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1));
    int say[3] = {0, 0, 0};
    for (const json& b : d["bulgular"]) {
      const std::string s = b["seviye"];
      // Each comparison adds 0 or 1, so the three counters are rebuilt from the findings
      // themselves and then held against the totals the answer states for that month.
      say[0] += s == "HATA";
      say[1] += s == "UYARI";
      say[2] += s == "UYGUN";
      // Absent amounts travel as null, never as "0".
      for (const char* a : {"beyan", "hesap", "fark"}) EXPECT_TRUE(b[a].is_null() || b[a].is_string()) << a;
    }
    EXPECT_EQ(d["hata"], say[0]) << i;
    EXPECT_EQ(d["uyari"], say[1]) << i;
    EXPECT_EQ(d["uygun"], say[2]) << i;
  }
  const json& subat = r["donemler"][1];
  EXPECT_EQ(subat["durum_kdv1"], "UYGUN");
  EXPECT_EQ(subat["durum_kdv2"], "HATALI");
  EXPECT_EQ(subat["kdv1"], "KDV1_2025_02_duzeltme.pdf");
  // Index 3 is April: where no KDV-2 declaration is needed, the file name is null and the status
  // says so, unlike February, where the status is "HATALI".
  EXPECT_EQ(r["donemler"][3]["durum_kdv2"], "GEREKMİYOR");
  EXPECT_TRUE(r["donemler"][3]["kdv2"].is_null());
  EXPECT_EQ(r["donemler"][11]["durum_kdv1"], "\u2014");
  EXPECT_FALSE(r["donemler"][11]["veri_var"]);
  // A late KDV-2 counts in A only; a missing one in both.
  ASSERT_EQ(subat["ceza"].size(), 1u);
  EXPECT_EQ(subat["ceza"][0]["senaryo"], "GEC_VERILDI");
  ASSERT_EQ(r["donemler"][2]["ceza"].size(), 2u);
  EXPECT_TRUE(r["toplam_ceza_a"].is_string());
  EXPECT_TRUE(r["toplam_ceza_b"].is_string());
  // Makes sure the year holds at least one finding with all three amounts missing; otherwise the
  // null half of the test in the month loop could go unused.
  bool tutarsiz = false;
  for (const json& d : r["donemler"])
    for (const json& b : d["bulgular"]) tutarsiz |= b["beyan"].is_null() && b["hesap"].is_null() && b["fark"].is_null();
  EXPECT_TRUE(tutarsiz);
  EXPECT_EQ(r["eksik_dosyalar"].size(), 4u);

  // No purchase of the year was rejected: an empty chain with its note.
  EXPECT_TRUE(r["duzeltme"]["satirlar"].empty());
  EXPECT_FALSE(r["duzeltme"]["notlar"].empty());
  EXPECT_EQ(r["duzeltme"]["toplam_ek_vergi"], "0.00");
  EXPECT_EQ(r["duzeltme"]["toplam_zam"], "0.00");
  // Without a date the surcharges run to today.
  EXPECT_NE(ceza_notlari(r).find("Hesap tarihi " + bugun()), std::string::npos);

  // The check's one progress line, as an event, inside the guard, before the answer.
  const auto olaylar = k.olaylar();
  ASSERT_EQ(olaylar.size(), 1u);
  // rfind with position 0 matches only at the start of the text. The recorded event is its name
  // followed by the quoted payload, and the closing quote in the pattern pins the end of the
  // message.
  EXPECT_EQ(olaylar[0].rfind("ilerleme \"-> KDV-1: 5 dosya (3 dönem) | KDV-2: 3 dosya (3 dönem)\"", 0), 0u)
      << olaylar[0];
  EXPECT_FALSE(k.yersiz_olay);
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0);
  EXPECT_FALSE(fs::exists(k.cikti));  // the check writes nothing
}

TEST(BeyannameKontrol, HesapTarihiVeIstekBicimleri) {
  KontrolOrtami k;
  // A date in the wrong format is not an error: "26.03.2025" is treated as no date, so the notes
  // name today. Leaving out the key does the same. The request may also be an array holding id,
  // year and date in that order.
  struct Durum {
    json istek;
    std::string tarih;  // the calculation date the notes name
  } const durumlar[] = {
      {istek("2025", "2025-03-26"), "26.03.2025"},
      {istek("+2025", "26.03.2025"), bugun()},
      {json{{"firma_id", kId}, {"yil", "2025"}}, bugun()},
      {json::array({kId, "2025", "2025-07-15"}), "15.07.2025"},
  };
  for (const Durum& d : durumlar) {
    auto c = k.calistir("beyanname_kontrol", d.istek);
    ASSERT_TRUE(c.basarili) << d.istek << c.json;
    const json r = json::parse(c.json);
    EXPECT_EQ(r["yil"], 2025) << d.istek;
    EXPECT_NE(ceza_notlari(r).find("Hesap tarihi " + d.tarih), std::string::npos) << d.istek;
  }
  // Records the command layer refuses.
  for (const json& i : {json{{"firma_id", kId}, {"yil", 2025}}, json::array({kId, "2025"}),
                        json{{"firma_id", kId}, {"yil", "2025"}, {"hesap_tarihi", 5}}}) {
    // A numeric year, an array with only two items and a numeric date all fail while the request
    // is being read, so they share one message. An object may omit the date, but the array form
    // may not.
    auto c = k.calistir("beyanname_kontrol", i);
    EXPECT_FALSE(c.basarili) << i;
    EXPECT_EQ(c.mesaj(), "beyanname_kontrol: 'istek' argümanı eksik veya geçersiz.");
  }
}

TEST(BeyannameKomutlari, GirisHatalariKontrolCalismadan) {
  struct Durum {
    const char* komut;
    // An empty function leaves the company as the fixture made it; the constructor tests for that
    // before calling.
    std::function<void(json&)> degistir;
    json istek;
    std::string mesaj;
  };
  const auto bosluk = [](json& f) { f["cikti_dir"] = "   "; };
  // An invoice folder that is a file fails the check itself: each message
  // below comes before the check.
  const auto okunamaz = [](json& f) { f["alis_dir"] = (kFirma / "firma.json").string(); };
  // The cases fix the order of the checks: company first, then year, then output folder. "abc"
  // with an unknown company reports the company, and "x" with a blank output folder reports the
  // year. A folder setting of spaces only counts as not set, just like an empty one.
  const Durum durumlar[] = {
      {"beyanname_kontrol", {}, istek("2025 "), "Geçersiz yıl"},
      {"beyanname_kontrol", {}, istek(""), "Geçersiz yıl"},
      {"beyanname_kontrol", {}, istek("10000"), "Geçersiz yıl"},
      {"beyanname_kontrol", {}, istek("-1"), "Geçersiz yıl"},
      {"beyanname_kontrol", {}, istek("abc", nullptr, "yok-firma"), "Firma bulunamadı"},
      {"beyanname_kontrol", {}, istek("2025", nullptr, "../x"), "Geçersiz firma kimliği"},
      {"beyanname_raporu_yaz", {}, istek("99999"), "Geçersiz yıl"},
      {"beyanname_raporu_yaz", {}, istek("abc", nullptr, "yok-firma"), "Firma bulunamadı"},
      {"beyanname_raporu_yaz", [&](json& f) { bosluk(f); okunamaz(f); }, istek("2025"), orvanta::kCiktiKlasoruYok},
      {"beyanname_raporu_yaz", [](json& f) { f["cikti_dir"] = ""; }, istek("2025"), orvanta::kCiktiKlasoruYok},
      // A bad year wins over a missing output folder.
      {"beyanname_raporu_yaz", bosluk, istek("x"), "Geçersiz yıl"},
      // Neither declaration folder: no "0 hata" as if the year were checked.
      {"beyanname_kontrol", [](json& f) { f["kdv1_dir"] = " "; f["pdf_dir"] = "/yok/KDV2"; }, istek("2025"),
       "[KLASÖR SEÇİLMEMİŞ] KDV-1 beyannameleri · [KLASÖR BULUNAMADI] KDV-2 beyanname ve tahakkuk: /yok/KDV2. "
       "Firma ayarlarından klasörü seçin ya da oluşturun."},
  };
  for (const Durum& d : durumlar) {
    // Settings are written to disk during construction, so each case needs a fixture of its own.
    KontrolOrtami k(d.degistir);
    auto c = k.calistir(d.komut, d.istek);
    EXPECT_FALSE(c.basarili) << d.komut << " " << d.istek;
    EXPECT_EQ(c.mesaj(), d.mesaj) << d.komut << " " << d.istek;
    // A check that runs sends a progress event, so an empty list shows that the command stopped
    // before reaching it.
    EXPECT_TRUE(k.olaylar().empty()) << d.komut << " " << d.istek;
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0);
  }

  // An output folder that cannot be made: the system's Turkish text naming it.
  {
    // This first fixture only lends its temporary folder, which holds a plain file. The second one
    // asks for an output folder beneath that file, which Linux refuses with error 20, not a
    // directory.
    KontrolOrtami k;
    const fs::path dosya = k.o.klasor.yol() / "dosya";
    test::yaz(dosya, "x");
    KontrolOrtami k2([&](json& f) { f["cikti_dir"] = (dosya / "alt").string(); });
    auto c = k2.calistir("beyanname_raporu_yaz", istek("2025"));
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), (dosya / "alt").string() + ": Bir dizin değil (os error 20)");
    EXPECT_EQ(k2.yonetici->is_sayaci.load(), 0);
  }

  // The check's own failure passes through unchanged, the guard released.
  KontrolOrtami k(okunamaz);
  auto c = k.calistir("beyanname_kontrol", istek("2025"));
  EXPECT_FALSE(c.basarili);
  // A folder that cannot be listed is named before the system's text.
  EXPECT_EQ(c.mesaj(), (kFirma / "firma.json").string() + ": Bir dizin değil (os error 20)");
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0);
}

// One declaration folder is enough to check; the others missing or not set
// are named in the answer, declaration folders first.
TEST(BeyannameKontrol, EksikKlasorlerCevapta) {
  // KDV-1 stays in place, so the year can still be checked. An empty setting and a path that does
  // not exist get different labels, and only the latter shows its path.
  KontrolOrtami k([](json& f) {
    f["pdf_dir"] = "";
    f["edefter_dir"] = "/yok/eDefter";
  });
  auto c = k.calistir("beyanname_kontrol", istek("2025"));
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["eksik_klasorler"],
            json::array({"[KLASÖR SEÇİLMEMİŞ] KDV-2 beyanname ve tahakkuk", "[KLASÖR BULUNAMADI] e-Defter: /yok/eDefter"}));
}

// The workbook as openpyxl reads it.
json kitap(const std::string& yol) {
  const std::string betik = std::string(ORVANTA_KOK) + "/motor/tests/veri/xlsx/xlsx_dok.py";
  std::string c;
  // Error output is merged into the same stream, so a Python traceback ends up in the text, fails
  // to parse as JSON and is printed with the test failure.
  if (FILE* p = ::popen(("/usr/bin/python3 '" + betik + "' '" + yol + "' 2>&1").c_str(), "r")) {
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;) c.append(b, n);
    ::pclose(p);
  }
  try {
    return json::parse(c)["sayfalar"];
  } catch (const std::exception&) {
    ADD_FAILURE() << "openpyxl çıktısı: " << c;
    // The empty array makes the caller's assertion on four sheets stop the test before any sheet
    // is indexed.
    return json::array();
  }
}

std::string ceza_notu(const json& sayfalar) {
  // Searches the third sheet for a text cell starting with "Not: " and returns the first one
  // found. With none, the result is empty and the caller's length test fails.
  for (const auto& [ad, h] : sayfalar[2]["hucreler"].items())
    if (h["v"].is_string() && h["v"].get<std::string>().rfind("Not: ", 0) == 0) return h["v"];
  return {};
}

TEST(BeyannameRaporuYaz, TestFirmasininKitabi) {
  // Zero and negative classes both print the first-class text, 2 prints the second-class text, and
  // 3 prints the one for other taxpayers.
  struct Durum {
    json sinif;
    const char* sinif_metni;
  } const durumlar[] = {
      {2, "İkinci sınıf tüccar / basit usul"},
      {0, "Birinci sınıf tüccar / serbest meslek erbabı"},
      {-5, "Birinci sınıf tüccar / serbest meslek erbabı"},
      {3, "Diğer mükellefler"},
  };
  for (const Durum& d : durumlar) {
    KontrolOrtami k([&](json& f) { f["mukellef_sinifi"] = d.sinif; });
    // Times are taken before and after the command, so a run that crosses midnight passes with
    // either day in the file name.
    const std::time_t once = std::time(nullptr);
    auto c = k.calistir("beyanname_raporu_yaz", istek("+2025", "2025-06-30"));
    ASSERT_TRUE(c.basarili) << c.json;
    const json r = json::parse(c.json);
    ASSERT_EQ(r.size(), 1u);
    const json& e = r[0];
    EXPECT_TRUE(std::regex_match(e["ad"].get<std::string>(), std::regex(R"(Beyanname_Kontrol_2025_\d{8}_\d{6}\.xlsx)")))
        << e["ad"];
    EXPECT_EQ(e["uzanti"], "xlsx");
    EXPECT_EQ(e["yol"], (k.cikti / e["ad"].get<std::string>()).string());
    EXPECT_EQ(e["boyut"], fs::file_size(e["yol"].get<std::string>()));
    // The stamp is the local time of the writing, and nothing else is left.
    const std::time_t sonra = std::time(nullptr);
    const auto gun = [](std::time_t an) {
      char d[16];
      std::tm t{};
      localtime_r(&an, &t);
      std::strftime(d, sizeof d, "%Y%m%d", &t);
      return std::string(d);
    };
    // "Beyanname_Kontrol_2025_" is 23 characters long, so the eight digits of the date start at
    // index 23. The request's "+2025" appears in the name as plain 2025.
    const std::string damga = e["ad"].get<std::string>().substr(23, 8);
    EXPECT_TRUE(damga == gun(once) || damga == gun(sonra)) << damga;
    // Counts the folder's entries; a leftover temporary file beside the workbook would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(k.cikti), fs::directory_iterator()), 1);
    EXPECT_TRUE(k.olaylar().empty());
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0);

    const json s = kitap(e["yol"]);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]["ad"], "Dönem Özeti");
    EXPECT_EQ(s[1]["ad"], "Bulgular");
    EXPECT_EQ(s[1]["donmus"], "A2");
    EXPECT_EQ(s[3]["ad"], "Eksik Dosyalar");
    const std::string not_ = ceza_notu(s);
    const std::string son = std::string("Mükellef sınıfı: ") + d.sinif_metni + "; hesap tarihi 30.06.2025.";
    // Tests that the note ends with son. The length comparison must come first: for a shorter note
    // the unsigned subtraction would wrap and compare would throw.
    EXPECT_TRUE(not_.size() > son.size() && not_.compare(not_.size() - son.size(), son.size(), son) == 0) << not_;
  }
}

}  // namespace
