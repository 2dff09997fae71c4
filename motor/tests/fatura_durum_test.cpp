/*
 * Checks the store of invoice statuses (RED, IPTAL, ITIRAZ and the like) from matching to disk.
 * Records are found by normalised number or ETTN, by a scan or by an index, and the newest one
 * wins. Marking and removing change the list in memory and then save it, if the store is bound to
 * a path; an empty `yol` means memory only. Two readers are compared: `fatura_durumlari_oku` gives
 * an unbound, empty store when the file cannot be used, while `fatura_durumlari_ac` returns an
 * error. Several tests lower the global size limit `ic::durum_deposu_siniri` and must put it back.
 */
#include "fatura_durum.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cikti_yardimci.hpp"
#include "platform/json_metin.hpp"
#include "ornek_fatura.hpp"

namespace {

using namespace motor;

std::string dosya(const std::filesystem::path& p) { return cikti::dosya_oku(p); }

// Fills the six fields by position: number, ETTN, status, source, reason, date. Only the first
// three matter for matching, so the rest are constants.
FaturaDurumu kayit(std::string no, std::string ettn, std::string durum) {
  return FaturaDurumu{std::move(no), std::move(ettn), std::move(durum), "elle", "", "01.01.2025 10:00"};
}

TEST(FaturaDurum, Eslestirme) {
  struct Durum {
    const char* ad;
    FaturaDurumu kayit;
    std::string no, ettn;
    bool bulunur;
  };
  // Numbers are compared without leading zeros, separators and case, so "00123" meets "123" and
  // "abc-2025 7" meets "ABC20257". ETTNs lose outer blanks and case but keep their dashes. One
  // shared key is enough: the N1 record matches although e1 and e2 differ.
  const Durum durumlar[] = {
      {"bastaki sifirlar", kayit("00123", "", "RED"), "123", "", true},
      {"tire ve bosluk, kucuk harf", kayit("abc-2025 7", "", "RED"), "ABC20257", "", true},
      {"ettn buyuk harf", kayit("", " AB-CD ", "RED"), "X", "ab-cd", true},
      {"yalniz numara ortak", kayit("N1", "e1", "RED"), "N1", "e2", true},
      {"hicbiri ortak degil", kayit("N1", "e1", "RED"), "N2", "e2", false},
      {"bos kayit eslesmez", kayit("", "", "RED"), "", "", false},
      // Blank numbers say nothing about an invoice: they must not tie two
      // unrelated records together.
      {"bosluktan numara", kayit("   ", "", "RED"), "  ", "", false},
      {"bosluktan ettn", kayit("", "  ", "RED"), "", " ", false},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // `durum_bul` returns a pointer, so the list is a named variable that outlives the check.
    std::vector<FaturaDurumu> v{d.kayit};
    EXPECT_EQ(durum_bul(v, d.no, d.ettn) != nullptr, d.bulunur);
  }
  // The prefixes keep the two kinds of key apart, so a number can never match an ETTN with the
  // same characters.
  EXPECT_EQ(durum_anahtarlari("0012", " ABC "), (std::set<std::string>{"NO:12", "ETTN:abc"}));
  EXPECT_TRUE(durum_anahtarlari(" ", "\t").empty());
}

TEST(FaturaDurum, EnYeniKayitBulunur) {
  std::vector<FaturaDurumu> v{kayit("N1", "", "ITIRAZ"), kayit("", "E1", "RED"), kayit("N2", "", "IPTAL")};
  // Both of the first two records match this query, one by number and one by ETTN. The later one
  // is returned, so position in the list decides and a number match has no priority over an ETTN
  // match.
  const FaturaDurumu* d = durum_bul(v, "N1", "E1");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->durum, "RED");
  EXPECT_EQ(durum_bul(v, "N3", ""), nullptr);
}

// The index answers what the scan answers, for every query against one
// store: by number or ETTN, the newest record winning, blanks never matching.
TEST(FaturaDurum, DizinTaramaylaAyniKaydiBulur) {
  const std::vector<FaturaDurumu> v{kayit("N1", "", "ITIRAZ"), kayit("", "E1", "RED"), kayit("N2", "", "IPTAL"),
                                    kayit("00123", " AB-CD ", "DIGER"), kayit("   ", "", "RED"),
                                    kayit("n2", "e9", "ITIRAZ"), kayit("abc-2025 7", "", "RED")};
  // `v` must outlive the index, because the checks below compare addresses: `bul` has to return
  // the very element of `v` that the scan returns, not an equal copy.
  const DurumDizini dizin(v);
  // The queries cover each kind of key, alone and in conflict. For {"N2", "e1"} the number finds
  // the records at 2 and 5 and the ETTN the one at 1, so index 5 wins. "0n1" reaches N1 after its
  // zero and case are dropped.
  const std::pair<const char*, const char*> sorgular[] = {
      {"N1", "E1"}, {"N1", ""}, {"", "E1"}, {"N2", ""}, {"N2", "e1"}, {"123", ""}, {"X", "ab-cd"},
      {"", ""}, {"  ", ""}, {"", " "}, {"N3", ""}, {"ABC20257", ""}, {"x", "E9"}, {"0n1", ""}};
  for (const auto& [no, ettn] : sorgular) {
    SCOPED_TRACE(std::string(no) + "|" + ettn);
    EXPECT_EQ(dizin.bul(no, ettn), durum_bul(v, no, ettn));
  }
  EXPECT_EQ(dizin.bul("N2", "")->durum, "ITIRAZ");  // the later "n2" record
  EXPECT_EQ(DurumDizini(std::vector<FaturaDurumu>{}).bul("N1", ""), nullptr);
}

TEST(FaturaDurum, IsaretleKaldirVeDosyaBicimi) {
  cikti::GeciciKlasor k;
  FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
  EXPECT_TRUE(depo.kayitlar.empty());
  EXPECT_EQ(depo.yol, k.yol() / "fatura_durumlari.json");
  EXPECT_FALSE(std::filesystem::exists(depo.yol));  // loading writes nothing

  ASSERT_TRUE(durum_isaretle(depo, "ABC1", "ITIRAZ", "E-1", "elle", "").ok());
  ASSERT_TRUE(durum_isaretle(depo, "X9", "IPTAL", "", "portal: liste.xlsx", "İptal edildi \"portal\"").ok());
  // "abc-1" and "ABC1" give the same key, so this mark replaces the first one. The old record is
  // removed and the new one added at the end, which is why X9 moves to index 0. The old ETTN "E-1"
  // is not carried over, as the file text below shows.
  ASSERT_TRUE(durum_isaretle(depo, "abc-1", "RED", "", "elle", "alıcı reddetti").ok());
  ASSERT_EQ(depo.kayitlar.size(), 2u);
  EXPECT_EQ(depo.kayitlar[0].fatura_no, "X9");
  EXPECT_EQ(depo.kayitlar[1].fatura_no, "abc-1");
  EXPECT_EQ(depo.kayitlar[1].durum, "RED");
  EXPECT_TRUE(std::regex_match(depo.kayitlar[1].tarih, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")));

  // The dates come from the clock, so they are taken from the store and put into the expected
  // text.
  std::string t1 = depo.kayitlar[0].tarih, t2 = depo.kayitlar[1].tarih;
  // The format is fixed to the byte: keys in alphabetical order, two-space indents, Turkish
  // letters written as they are, quotes escaped and no newline at the end.
  EXPECT_EQ(dosya(depo.yol),
            "{\n  \"kayitlar\": [\n    {\n      \"durum\": \"IPTAL\",\n      \"ettn\": \"\",\n      \"fatura_no\": "
            "\"X9\",\n      \"kaynak\": \"portal: liste.xlsx\",\n      \"neden\": \"İptal edildi \\\"portal\\\"\",\n   "
            "   \"tarih\": \"" + t1 + "\"\n    },\n    {\n      \"durum\": \"RED\",\n      \"ettn\": \"\",\n      "
            "\"fatura_no\": \"abc-1\",\n      \"kaynak\": \"elle\",\n      \"neden\": \"alıcı reddetti\",\n      "
            "\"tarih\": \"" + t2 + "\"\n    }\n  ]\n}");
  // Saving goes through a ".gecici" file, which must be gone once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(k.yol() / "fatura_durumlari.gecici"));

  FaturaDurumlari yeniden = fatura_durumlari_oku(k.yol());
  ASSERT_EQ(yeniden.kayitlar.size(), 2u);
  EXPECT_EQ(yeniden.kayitlar[0].neden, "İptal edildi \"portal\"");

  // Removing by ETTN alone or number alone, saved even when nothing matched.
  ASSERT_TRUE(durum_kaldir(yeniden, "X9", "", true).ok());
  // No record has this number; the call still succeeds and the file read back next holds the one
  // remaining record.
  ASSERT_TRUE(durum_kaldir(yeniden, "YOK", "", true).ok());
  ASSERT_EQ(fatura_durumlari_oku(k.yol()).kayitlar.size(), 1u);
  // The stored number is "abc-1"; removal uses the same normalised keys as the search, so "ABC1"
  // finds it.
  ASSERT_TRUE(durum_kaldir(yeniden, "ABC1", "", true).ok());
  EXPECT_EQ(dosya(depo.yol), "{\n  \"kayitlar\": []\n}");
}

// The store is written without a tree; the text must stay what the tree gave.
TEST(FaturaDurum, DepoMetniAgacinYazdigiyla) {
  const std::vector<FaturaDurumu> kayitlar = {
      {"ABC2025000000001", "1d2e-ETTN", "IPTAL", "portal: liste.csv", "İptal Edildi", "01.01.2025 10:00"},
      {"", "", "", "", "", ""},
      {"tırnak \"içinde\" \\ ters", "sekme\tsatır\nbaşı\r", "DIGER", "elle", "\x01\x1f\x7f", "x"},
      {"bozuk \xff\xc3 utf-8 \xed\xa0\x80", "\xf0\x9f\x98\x80", "RED", "portal: \xfe.xlsx", "\xe2\x82", "é"},
  };
  // Each prefix of the list is written, from none to all four, so the empty array and the commas
  // between records are both covered.
  for (std::size_t n = 0; n <= kayitlar.size(); ++n) {
    FaturaDurumlari depo;
    depo.kayitlar.assign(kayitlar.begin(), kayitlar.begin() + static_cast<std::ptrdiff_t>(n));
    nlohmann::json dizi = nlohmann::json::array();
    for (const FaturaDurumu& k : depo.kayitlar)
      dizi.push_back({{"durum", k.durum}, {"ettn", k.ettn}, {"fatura_no", k.fatura_no},
                      {"kaynak", k.kaynak}, {"neden", k.neden}, {"tarih", k.tarih}});
    EXPECT_EQ(durumlar_metni(depo), json_guzel_yaz(nlohmann::json{{"kayitlar", dizi}})) << n << " kayıt";
  }
}

// A saved store goes to its file in pieces as it is written; the file must
// hold the very text the tree gives, across the pieces' seams, and a store
// one byte past its limit is refused whole, the file as it was.
TEST(FaturaDurum, KaydedilenDepoAgacinYazdigiyla) {
  const FaturaDurumu ornekler[] = {
      {"ABC2025000000001", "1d2e-ETTN", "IPTAL", "portal: liste.csv", "İptal Edildi", "01.01.2025 10:00"},
      {"tırnak \"içinde\" \\ ters", "sekme\tsatır\nbaşı\r", "DIGER", "elle", "\x01\x1f\x7f", "x"},
      {"bozuk \xff\xc3 utf-8 \xed\xa0\x80", "\xf0\x9f\x98\x80", "RED", "portal: \xfe.xlsx", "\xe2\x82", "é"},
      {"", "", "", "", "", ""},
  };
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "fatura_durumlari.json";
  // 64 KB pieces: about 280 such records each.
  for (std::size_t n : {0, 1, 5, 283, 2500}) {
    FaturaDurumlari depo{{}, yol};
    nlohmann::json dizi = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) {
      FaturaDurumu d = ornekler[i % std::size(ornekler)];
      // The index and a filler of 0 to 96 letters vary the record lengths, so piece boundaries
      // fall at different places within records. The changes are made before the record goes to
      // both the tree and the store, which keeps the two equal.
      d.fatura_no += std::to_string(i);
      d.neden.append(i % 97, 'n');
      dizi.push_back({{"durum", d.durum}, {"ettn", d.ettn}, {"fatura_no", d.fatura_no},
                      {"kaynak", d.kaynak}, {"neden", d.neden}, {"tarih", d.tarih}});
      depo.kayitlar.push_back(std::move(d));
    }
    const std::string agac = json_guzel_yaz(nlohmann::json{{"kayitlar", dizi}});
    ASSERT_TRUE(durum_kaydet(depo).ok()) << n;
    EXPECT_EQ(dosya(yol), agac) << n << " kayıt";
    EXPECT_EQ(durumlar_metni(depo), agac) << n << " kayıt";

    struct Sinir {
      std::uint64_t bayt;
      bool yazilir;
    };
    const std::uint64_t boyut = agac.size();
    const std::string once = dosya(yol);
    // A limit equal to the text's size still allows the save; one byte less refuses it.
    for (const Sinir s : {Sinir{boyut, true}, Sinir{boyut - 1, false}}) {
      const std::uint64_t eski = ic::durum_deposu_siniri;
      ic::durum_deposu_siniri = s.bayt;
      const Durum d = durum_kaydet(depo);
      // The limit is global to the process, so it is restored straight after the call, before a
      // check can end the test.
      ic::durum_deposu_siniri = eski;
      EXPECT_EQ(d.ok(), s.yazilir) << n << " kayıt, sınır " << s.bayt;
      if (!s.yazilir) {
        EXPECT_NE(d.hata().find("Dosya değiştirilmedi."), std::string::npos) << d.hata();
      }
      // This holds for both limits: the allowed save writes the same text again, and the refused
      // one must leave the file alone.
      EXPECT_EQ(dosya(yol), once);
    }
    // No temporary file stays behind a refusal.
    for (const auto& e : std::filesystem::directory_iterator(k.yol()))
      EXPECT_NE(e.path().extension(), ".gecici") << e.path();
  }
}

TEST(FaturaDurum, BozukDosyaSilinmez) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "fatura_durumlari.json";
  FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
  ASSERT_TRUE(durum_isaretle(depo, "N1", "RED", "", "elle", "").ok());
  ASSERT_TRUE(durum_isaretle(depo, "N2", "IPTAL", "", "elle", "").ok());  // N1 alone is now in ".bak"

  // A damaged store loads its backup, bound to the store, so nothing is lost.
  ornek::yaz(yol, "{\"kayitlar\": [");
  // The backup is one save behind, so N1 comes back and N2 does not. The path stays that of the
  // store, not of the ".bak" file, so a later save goes to the right place.
  FaturaDurumlari b = fatura_durumlari_oku(k.yol());
  EXPECT_EQ(b.yol, yol);
  ASSERT_EQ(b.kayitlar.size(), 1u);
  EXPECT_EQ(b.kayitlar[0].fatura_no, "N1");

  // Without a usable backup the store is unbound: marks stay in memory and
  // the damaged file is left byte for byte.
  std::filesystem::remove(k.yol() / "fatura_durumlari.bak");
  // Three kinds of damage: text cut short, a doubled byte-order mark, and a byte that is not valid
  // UTF-8. A single mark is accepted, as the test of the strict reader shows.
  for (const std::string& bozuk : std::vector<std::string>{"{\"kayitlar\": [", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "{\"a\":\"\xFF\"}"}) {
    ornek::yaz(yol, bozuk);
    FaturaDurumlari c = fatura_durumlari_oku(k.yol());
    // The empty path is what protects the file: marking still succeeds below, but with nowhere to
    // save it leaves the damaged bytes as they are.
    EXPECT_TRUE(c.yol.empty());
    EXPECT_TRUE(c.kayitlar.empty());
    EXPECT_TRUE(durum_isaretle(c, "N3", "RED", "", "elle", "").ok());
    EXPECT_EQ(c.kayitlar.size(), 1u);
    EXPECT_EQ(dosya(yol), bozuk);
  }
}

TEST(FaturaDurum, SonucaGirenOkumaBozukDepoyuReddeder) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "fatura_durumlari.json";
  const auto yedek = k.yol() / "fatura_durumlari.bak";
  const std::string iyi = R"({"kayitlar": [{"fatura_no": "N1", "durum": "RED"}]})";
  // The full message is built here, so each case in the table gives only the reason in its middle.
  auto mesaj = [&](const std::string& neden) {
    return "Fatura durumları dosyası okunamıyor (" + yol.string() + "): " + neden +
           ". Dosyayı onarın; silerseniz iptal ve red durumlarını portaldan yeniden içe aktarın. Durumlar "
           "okunmadan işlem yapılmaz.";
  };
  struct Durum {
    const char* ad;
    std::optional<std::string> dosya, bak;
    std::string hata;  // empty: reads
    size_t kayit;
  };
  // A missing store counts as empty, and then even a broken backup is ignored. A damaged store is
  // replaced by a good backup; if the backup is damaged too, the error describes the store, not
  // the backup. In "{} x" the stray character is the fourth byte, which is the position the
  // message names.
  const Durum durumlar[] = {
      {"dosya yok: bos depo", std::nullopt, std::nullopt, "", 0},
      {"dosya yok, bozuk bak yok sayilir", std::nullopt, "{", "", 0},
      {"saglam", iyi, std::nullopt, "", 1},
      {"yarida kesilmis", iyi.substr(0, 20), std::nullopt, mesaj("dosya yarıda kesilmiş (20 bayt)"), 0},
      {"yarida kesilmis, bak iyi", iyi.substr(0, 20), iyi, "", 1},
      {"yarida kesilmis, bak da bozuk", iyi.substr(0, 20), "", mesaj("dosya yarıda kesilmiş (20 bayt)"), 0},
      {"bos dosya", "", std::nullopt, mesaj("dosya boş"), 0},
      {"fazladan metin", "{} x", std::nullopt, mesaj("JSON bozuk (4. bayt)"), 0},
      {"utf-8 degil", "{\"a\":\"\xFF\"}", std::nullopt, mesaj("dosya UTF-8 olmayan baytlar içeriyor"), 0},
      // A text editor puts a byte-order mark first; the store still reads.
      {"bayt sirasi isareti", "\xEF\xBB\xBF" + iyi, std::nullopt, "", 1},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Both files are removed first, so a store or backup from the previous case cannot answer for
    // this one.
    std::filesystem::remove(yol);
    std::filesystem::remove(yedek);
    if (d.dosya) ornek::yaz(yol, *d.dosya);
    if (d.bak) ornek::yaz(yedek, *d.bak);
    auto depo = fatura_durumlari_ac(yol);
    if (d.hata.empty()) {
      ASSERT_TRUE(depo.ok()) << depo.hata();
      EXPECT_EQ(depo->yol, yol);
      EXPECT_EQ(depo->kayitlar.size(), d.kayit);
    } else {
      ASSERT_FALSE(depo.ok());
      EXPECT_EQ(depo.hata(), d.hata);
    }
    if (d.dosya) EXPECT_EQ(dosya(yol), *d.dosya);  // never repaired nor rewritten
    else EXPECT_FALSE(std::filesystem::exists(yol));
  }

  // A folder in the store's place is no store either.
  std::filesystem::remove(yol);
  std::filesystem::create_directory(yol);
  auto klasor = fatura_durumlari_ac(yol);
  ASSERT_FALSE(klasor.ok());
  // Error 21 is the Linux code for reading a directory as a file.
  EXPECT_EQ(klasor.hata(), mesaj("Bir dizin (os error 21)"));
}

TEST(FaturaDurum, KayitAlanlari) {
  cikti::GeciciKlasor k;
  ornek::yaz(k.yol() / "fatura_durumlari.json",
             R"({"kayitlar": [{"fatura_no": "N1", "durum": 5, "ettn": null, "kaynak": "elle", "fazla": 1}, 7,
                 {"fatura_no": "N1", "durum": "RED"}]})");
  FaturaDurumlari d = fatura_durumlari_oku(k.yol());
  // Each array element gives a record, even the bare 7, which becomes an empty one. A field of the
  // wrong type, such as the number 5 or null, is left empty, and the unknown key is ignored, so
  // one odd value does not cost the rest of the record.
  ASSERT_EQ(d.kayitlar.size(), 3u);
  EXPECT_EQ(d.kayitlar[0].fatura_no, "N1");
  EXPECT_EQ(d.kayitlar[0].durum, "");
  EXPECT_EQ(d.kayitlar[0].kaynak, "elle");
  EXPECT_EQ(d.kayitlar[1].fatura_no, "");
  EXPECT_EQ(d.kayitlar[2].durum, "RED");

  // Valid JSON without a list of records reads as an empty store that stays bound to its file,
  // unlike a damaged one.
  for (const char* metin : {"[]", "{\"kayitlar\": {}}", "{}"}) {
    ornek::yaz(k.yol() / "fatura_durumlari.json", metin);
    FaturaDurumlari e = fatura_durumlari_oku(k.yol());
    EXPECT_TRUE(e.kayitlar.empty());
    EXPECT_FALSE(e.yol.empty());
  }
}

TEST(FaturaDurum, KayitHatasiBildirilir) {
  cikti::GeciciKlasor k;
  // The parent folder does not exist and saving does not create it, so the write fails.
  FaturaDurumlari depo{{}, k.yol() / "olmayan_klasor" / "fatura_durumlari.json"};
  Durum d = durum_isaretle(depo, "N1", "RED", "", "elle", "");
  EXPECT_FALSE(d.ok());
  EXPECT_EQ(depo.kayitlar.size(), 1u);  // the change stays in memory

  FaturaDurumlari bellek;  // bound to no file: nothing is written, nothing fails
  EXPECT_TRUE(durum_isaretle(bellek, "N1", "RED", "", "elle", "").ok());
  EXPECT_EQ(bellek.kayitlar.size(), 1u);
}

}  // namespace

namespace {

// The records as the tree of the file gives them: the reader builds them
// from the text's events instead, and must agree.
std::vector<FaturaDurumu> agactan_kayitlar(const nlohmann::json& j) {
  std::vector<FaturaDurumu> v;
  // A root that is not an object, or a "kayitlar" that is missing or not an array, gives no
  // records.
  if (!j.is_object() || !j.contains("kayitlar") || !j["kayitlar"].is_array()) return v;
  for (const auto& e : j["kayitlar"]) {
    FaturaDurumu k;
    if (e.is_object()) {
      auto al = [&](const char* ad, std::string& h) {
        // A missing key or a value that is not text leaves the field empty instead of throwing.
        if (e.contains(ad) && e[ad].is_string()) h = e[ad].get<std::string>();
      };
      al("fatura_no", k.fatura_no);
      al("ettn", k.ettn);
      al("durum", k.durum);
      al("kaynak", k.kaynak);
      al("neden", k.neden);
      al("tarih", k.tarih);
    }
    // Outside the test for an object, so an element such as 1 or null still adds an empty record
    // and the count stays that of the array.
    v.push_back(k);
  }
  return v;
}

// Puts all six fields of each record into one string, so a single comparison covers count, order
// and content, and a failure prints both lists.
std::string kayitlar_metni(const std::vector<FaturaDurumu>& v) {
  std::string s;
  for (const FaturaDurumu& k : v)
    s += "[" + k.fatura_no + "|" + k.ettn + "|" + k.durum + "|" + k.kaynak + "|" + k.neden + "|" + k.tarih + "]";
  return s;
}

}  // namespace

TEST(FaturaDurum, OkumaAgacinVerdigiKayitlar) {
  // These are the places where a reader of events can stray from the tree. For a repeated key the
  // tree keeps the last value, so "RED" followed by 5 ends empty, and a second "kayitlar" replaces
  // the first, even when it is just 3. A "kayitlar" below the top level, or a "fatura_no" nested
  // inside a record, must not be taken.
  const char* metinler[] = {
      R"({"kayitlar": [{"durum": "RED", "fatura_no": "A1", "tarih": "01.02.2025 10:00"}]})",
      R"({"kayitlar": []})",
      R"({"kayitlar": [1, "x", null, [], [{"durum": "RED"}], {}]})",
      R"({"kayitlar": [{"durum": "RED", "durum": "IPTAL"}, {"durum": "RED", "durum": 5}]})",
      R"({"kayitlar": [{"durum": {"durum": "RED"}, "neden": ["a"], "ettn": "E", "fatura_no": 12}]})",
      R"({"kayitlar": [{"fatura_no": "A1"}], "kayitlar": [{"fatura_no": "B2"}]})",
      R"({"kayitlar": [{"fatura_no": "A1"}], "kayitlar": 3})",
      R"({"x": {"kayitlar": [{"fatura_no": "A1"}]}, "kayitlar": [{"fatura_no": "C3", "y": {"fatura_no": "D4"}}]})",
      R"([{"kayitlar": [{"fatura_no": "A1"}]}])",
      R"({"a": [[{"kayitlar": [{"fatura_no": "A1"}]}]], "b": true})",
      R"("kayitlar")",
      R"({"kayitlar": [{"neden": "İptal \"edildi\"\n", "kaynak": "portal: ş.csv", "bilinmeyen": "z"}]})",
  };
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "fatura_durumlari.json";
  for (const char* m : metinler) {
    ornek::yaz(yol, m);
    auto d = fatura_durumlari_ac(yol);
    ASSERT_TRUE(d.ok()) << m << ": " << d.hata();
    EXPECT_EQ(kayitlar_metni(d->kayitlar), kayitlar_metni(agactan_kayitlar(nlohmann::json::parse(m)))) << m;
  }
}

// A store past its size limit is not passed over for its backup: the backup
// is older, and a mark written from it would drop what came after.
TEST(FaturaDurum, SinirdanBuyukDepoYedegeDusmez) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "fatura_durumlari.json";
  FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
  // Two saves are needed: the second leaves N1 in the backup, so there is something the reader
  // could wrongly fall back to.
  ASSERT_TRUE(durum_isaretle(depo, "N1", "RED", "", "elle", "").ok());
  ASSERT_TRUE(durum_isaretle(depo, "N2", "IPTAL", "", "elle", "").ok());
  // Valid JSON of just over 3000 bytes, so only its size can be the reason for refusing it under
  // the limit of 2048.
  const std::string buyuk = "{\"kayitlar\": [" + std::string(3000, ' ') + "]}";
  ornek::yaz(yol, buyuk);
  const std::uint64_t eski = ic::durum_deposu_siniri;
  ic::durum_deposu_siniri = 2048;
  auto acik = fatura_durumlari_ac(yol);
  FaturaDurumlari isaret = fatura_durumlari_oku(k.yol());
  const bool yazildi = durum_isaretle(isaret, "N3", "RED", "", "elle", "").ok();
  // The results are collected first and the limit restored before the assertions, because a failed
  // ASSERT leaves the test at once and would pass the small limit on to later tests.
  ic::durum_deposu_siniri = eski;
  ASSERT_FALSE(acik.ok());
  EXPECT_NE(acik.hata().find("dosya çok büyük"), std::string::npos) << acik.hata();
  EXPECT_TRUE(isaret.yol.empty());
  EXPECT_TRUE(yazildi);  // in memory only
  EXPECT_EQ(dosya(yol), buyuk);
}
