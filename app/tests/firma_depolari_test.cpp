// The commands on a company's ignore list, counter-examination settings and
// invoice statuses.
#include "firma_depolari.hpp"

#include <gtest/gtest.h>

#include "fatura_durum.hpp"
#include "komut_yardimci.hpp"
#include "platform/json_metin.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks three per-company stores through their commands: the ignore list, the counter-examination
// settings and the invoice statuses. The fixture saves a new company for each test and keeps its
// id and folder, and the helpers add that id to the requests. The tests then compare the answers
// with the files in that folder. A recurring rule is that a change over a damaged file is refused
// and leaves its bytes alone, unless a readable .bak beside it supplies the entries.
class FirmaDepolari : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = o.calistir("firma_kaydet", {{"firma", {{"unvan", "Depo"}, {"vkn", "1234567890"}}}});
    // A fatal failure here keeps the test body from running with an empty id, which would make
    // klasor point at the folder of all companies.
    ASSERT_TRUE(c.basarili) << c.json;
    id = json::parse(c.json)["id"];
    klasor = o.veri() / "firmalar" / id;
  }
  // The default reason is JSON null, which differs from blank text: null is listed as "(neden
  // belirtilmedi)", while two spaces stay two spaces.
  test::Cevap ekle(const std::string& donem, const std::string& no, json neden = nullptr) {
    return o.calistir("yok_say_ekle",
                      {{"istek", {{"firma_id", id}, {"donem", donem}, {"fatura_no", no}, {"neden", neden}, {"etiket", "E"}}}});
  }
  // The request is taken by value, so adding the company id does not touch the caller's object.
  test::Cevap isaretle(json istek) {
    istek["firma_id"] = id;
    return o.calistir("fatura_durum_isaretle", {{"istek", istek}});
  }
  json kayitlar() { return json::parse(o.calistir("fatura_durum_kayitlari", {{"firmaId", id}}).json); }
  test::Ortam o;
  std::string id;
  fs::path klasor;
};

TEST_F(FirmaDepolari, YokSayEkleKaldirListele) {
  EXPECT_EQ(o.calistir("yok_say_listesi", {{"firmaId", id}}).json, "[]");
  EXPECT_EQ(ekle("2025-01", "B9").json, "null");
  // This number and the one on the next call are the same invoice once case, hyphen and space are
  // ignored. The second call replaces the first, so four additions leave three entries.
  EXPECT_EQ(ekle("2024-12", "abc-2025 000000012", "Şahsi").json, "null");
  EXPECT_EQ(ekle("2024-12", "ABC2025000000012", "  ").json, "null");
  // An empty invoice number is accepted and makes an entry of its own.
  EXPECT_EQ(ekle("2025-01", "").json, "null");
  json l = json::parse(o.calistir("yok_say_listesi", {{"firmaId", id}}).json);
  ASSERT_EQ(l.size(), 3u);
  // The list runs by period and then by number: 2024-12 first, then 2025-01 with the empty number
  // before "B9". The spelling and reason of the later addition are the ones kept.
  EXPECT_EQ(l[0]["fatura_no"], "ABC2025000000012");
  EXPECT_EQ(l[0]["neden"], "  ");
  EXPECT_EQ(l[0]["durum"], "E");
  // The key used for matching is stored in the file but is left out of the answer.
  EXPECT_FALSE(l[0].contains("anahtar"));
  EXPECT_EQ(l[1]["fatura_no"], "");
  EXPECT_EQ(l[2]["neden"], "(neden belirtilmedi)");

  const std::string once = test::oku(klasor / "yok_sayilanlar.json");
  // Removing an entry that is not there succeeds, and the file stays byte for byte the same.
  EXPECT_EQ(o.calistir("yok_say_kaldir", {{"firmaId", id}, {"donem", "2025-01"}, {"faturaNo", "yok"}}).json, "null");
  EXPECT_EQ(test::oku(klasor / "yok_sayilanlar.json"), once);
  // "b 9" finds "B9" by the same loose matching, which takes the list from three entries to two.
  EXPECT_EQ(o.calistir("yok_say_kaldir", {{"firmaId", id}, {"donem", "2025-01"}, {"faturaNo", "b 9"}}).json, "null");
  EXPECT_EQ(json::parse(o.calistir("yok_say_listesi", {{"firmaId", id}}).json).size(), 2u);
}

TEST_F(FirmaDepolari, YokSayBozukDosyaninUzerineYazilmaz) {
  // With no copy beside it, adding and removing both fail, because a rewrite would lose the
  // entries that cannot be read. Listing answers an empty list instead of an error.
  test::yaz(klasor / "yok_sayilanlar.json", "{bozuk");
  auto c = ekle("2025-01", "1");
  EXPECT_FALSE(c.basarili);
  EXPECT_NE(c.mesaj().find("Yok sayılanlar dosyası okunamıyor"), std::string::npos) << c.mesaj();
  EXPECT_FALSE(o.calistir("yok_say_kaldir", {{"firmaId", id}, {"donem", "2025-01"}, {"faturaNo", "1"}}).basarili);
  EXPECT_EQ(test::oku(klasor / "yok_sayilanlar.json"), "{bozuk");
  EXPECT_EQ(o.calistir("yok_say_listesi", {{"firmaId", id}}).json, "[]");

  // A good copy beside it: the change works on the copy's entries.
  test::yaz(klasor / "yok_sayilanlar.bak",
            R"({"kayitlar":[{"anahtar":"2024-01|7","donem":"2024-01","fatura_no":"7","neden":"n","durum":"","tarih":""}]})");
  // The copy's entry "7" and the new "1" make two, so the change was built on the copy and not on
  // an empty list.
  EXPECT_EQ(ekle("2025-01", "1").json, "null");
  EXPECT_EQ(json::parse(o.calistir("yok_say_listesi", {{"firmaId", id}}).json).size(), 2u);
}

TEST_F(FirmaDepolari, YokSayKayitHatasiBildirilir) {
  // A company folder that has gone must not come back through a save; the failure is reported
  // instead.
  fs::remove_all(klasor);
  auto c = ekle("2025-01", "1");
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj().rfind("Yok sayılanlar kaydedilemedi: ", 0), 0u) << c.mesaj();
  EXPECT_FALSE(fs::exists(klasor));
  // Month 13 is refused with its own message even though the folder is missing, so the period is
  // checked before anything is saved.
  EXPECT_EQ(ekle("2025-13", "1").mesaj(), "Dönem geçersiz.");
}

TEST_F(FirmaDepolari, KitAyarlari) {
  json bos = json::parse(o.calistir("kit_ayar_oku", {{"firmaId", id}}).json);
  // Without a settings file the answer holds all three lists, empty, rather than null or an error.
  EXPECT_EQ(bos, json::parse(R"({"ek_muaf_kelime":[],"muaf_vkn":[],"zorunlu_vkn":[]})"));
  json istek = {{"firma_id", id}, {"muaf_vkn", {" 1234567890 ", "1234567890", ""}}, {"zorunlu_vkn", json::array()},
                {"ek_muaf_kelime", {"BANKA"}}};
  EXPECT_EQ(o.calistir("kit_ayar_yaz", {{"istek", istek}}).json, "null");
  json geri = json::parse(o.calistir("kit_ayar_oku", {{"firmaId", id}}).json);
  // The lists are kept as typed: " 1234567890 ", its duplicate without spaces and the empty string
  // all come back.
  EXPECT_EQ(geri["muaf_vkn"], istek["muaf_vkn"]);
  EXPECT_EQ(geri["ek_muaf_kelime"], istek["ek_muaf_kelime"]);

  json eksik = istek;
  // A missing list is refused instead of being read as empty, which would silently clear the
  // stored words.
  eksik.erase("ek_muaf_kelime");
  const std::string once = test::oku(klasor / "kit_ayarlari.json");
  EXPECT_EQ(o.calistir("kit_ayar_yaz", {{"istek", eksik}}).mesaj(), "kit_ayar_yaz: 'istek' argümanı eksik veya geçersiz.");
  json sayili = istek;
  // One number among the texts refuses the whole request; nothing is saved in part.
  sayili["muaf_vkn"] = {"1", 5};
  EXPECT_FALSE(o.calistir("kit_ayar_yaz", {{"istek", sayili}}).basarili);
  EXPECT_EQ(test::oku(klasor / "kit_ayarlari.json"), once);

  // This is valid JSON but not an object, and it reads as the empty settings both through the
  // command and through the direct call below.
  test::yaz(klasor / "kit_ayarlari.json", "[1]");
  EXPECT_EQ(json::parse(o.calistir("kit_ayar_oku", {{"firmaId", id}}).json), bos);
  auto a = orvanta::kit_ayarlari_oku(*o.u, id);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->muaf_vkn.empty());

  fs::remove_all(klasor);
  auto h = o.calistir("kit_ayar_yaz", {{"istek", istek}});
  // Error 2 is the system's "no such file or directory": the save reports the missing folder and
  // does not create it.
  EXPECT_NE(h.mesaj().find("(os error 2)"), std::string::npos) << h.mesaj();
  EXPECT_FALSE(fs::exists(klasor));
}

TEST_F(FirmaDepolari, GecersizKimlikHicbirDosyayaDokunmaz) {
  const std::string d = "Geçersiz firma kimliği";
  // Joined to the companies folder, "../x" would lead to "x" directly under the data folder, which
  // is why both places are checked at the end.
  EXPECT_EQ(o.calistir("yok_say_listesi", {{"firmaId", "../x"}}).mesaj(), d);
  EXPECT_EQ(o.calistir("yok_say_kaldir", {{"firmaId", "../x"}, {"donem", "2025-01"}, {"faturaNo", "1"}}).mesaj(), d);
  EXPECT_EQ(o.calistir("yok_say_ekle", {{"istek", {{"firma_id", "../x"}, {"donem", "2025-01"}, {"fatura_no", "1"}}}}).mesaj(), d);
  EXPECT_EQ(o.calistir("kit_ayar_oku", {{"firmaId", "../x"}}).mesaj(), d);
  EXPECT_EQ(o.calistir("kit_ayar_yaz", {{"istek", {{"firma_id", "../x"}, {"muaf_vkn", json::array()},
                                                    {"zorunlu_vkn", json::array()}, {"ek_muaf_kelime", json::array()}}}})
                .mesaj(),
            d);
  EXPECT_EQ(o.calistir("fatura_durum_kayitlari", {{"firmaId", "../x"}}).mesaj(), d);
  EXPECT_EQ(o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", "../x"}, {"fatura_no", "1"}, {"durum", "X"}}}}).mesaj(), d);
  EXPECT_FALSE(fs::exists(o.veri() / "x"));
  EXPECT_FALSE(fs::exists(o.veri() / "firmalar" / "x"));
}

TEST_F(FirmaDepolari, DurumIsaretleVeKaldir) {
  // With no ettn in the request the record stores an empty one, and a mark made by hand has the
  // source "elle".
  EXPECT_EQ(isaretle({{"fatura_no", "ABC2025000000001"}, {"durum", "IPTAL"}}).json, "null");
  json k = kayitlar();
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0]["kaynak"], "elle");
  EXPECT_EQ(k[0]["durum_adi"], "e-Arşiv İPTAL");
  EXPECT_EQ(k[0]["ettn"], "");

  EXPECT_EQ(isaretle({{"fatura_no", "X1"}, {"ettn", "AB-CD"}, {"durum", "RED"}}).json, "null");
  // This mark has no number and finds X1 by its ettn, ignoring case and outer spaces. The next one
  // finds the first invoice by its loosely written number, so four marks leave two records.
  EXPECT_EQ(isaretle({{"fatura_no", ""}, {"ettn", " ab-cd "}, {"durum", "ITIRAZ"}, {"neden", "not"}}).json, "null");
  EXPECT_EQ(isaretle({{"fatura_no", "abc 2025-000000001"}, {"durum", "DIGER"}}).json, "null");
  k = kayitlar();
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0]["durum_adi"], "İtiraz edilmiş");
  EXPECT_EQ(k[0]["neden"], "not");
  EXPECT_EQ(k[1]["durum_adi"], "Diğer durum");

  const std::string once = test::oku(klasor / "fatura_durumlari.json");
  // Status codes must match exactly: lower case, a leading space and the dotted capital İ are each
  // refused, and the file is not written.
  for (const char* yanlis : {"iptal", " IPTAL", "İPTAL", "X"})
    EXPECT_EQ(isaretle({{"fatura_no", "Y"}, {"durum", yanlis}}).mesaj(), "Geçersiz durum.") << yanlis;
  EXPECT_EQ(test::oku(klasor / "fatura_durumlari.json"), once);

  // Both null and empty text as the status remove the record.
  EXPECT_EQ(isaretle({{"fatura_no", "X1"}, {"ettn", "AB-CD"}, {"durum", nullptr}}).json, "null");
  EXPECT_EQ(isaretle({{"fatura_no", "ABC2025000000001"}, {"durum", ""}}).json, "null");
  EXPECT_EQ(kayitlar(), json::array());
  // A request without fatura_no is refused, whereas an empty fatura_no with an ettn was accepted
  // above.
  EXPECT_FALSE(o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"durum", "RED"}}}}).basarili);
}

TEST_F(FirmaDepolari, BozukDurumDosyasi) {
  const fs::path dosya = klasor / "fatura_durumlari.json";
  test::yaz(dosya, "{bozuk");
  // The list answers the failure rather than an empty list.
  auto l = o.calistir("fatura_durum_kayitlari", {{"firmaId", id}});
  EXPECT_FALSE(l.basarili);
  // The parser stops at byte 2, the "b" after the brace, where a quoted key or a closing brace
  // would have to stand.
  EXPECT_EQ(l.mesaj().rfind("Fatura durumları dosyası okunamıyor (" + dosya.string() + "): JSON bozuk (2. bayt).", 0),
            0u)
      << l.mesaj();
  auto c = isaretle({{"fatura_no", "1"}, {"durum", "RED"}});
  EXPECT_FALSE(c.basarili);
  EXPECT_NE(c.mesaj().find("Fatura durumları dosyası okunamıyor"), std::string::npos) << c.mesaj();
  EXPECT_FALSE(isaretle({{"fatura_no", "1"}}).basarili);
  EXPECT_EQ(test::oku(dosya), "{bozuk");
  // A refused change leaves no temporary file behind either.
  EXPECT_FALSE(fs::exists(klasor / "fatura_durumlari.gecici"));

  // An unusable copy changes nothing either.
  test::yaz(klasor / "fatura_durumlari.bak", "");
  EXPECT_FALSE(isaretle({{"fatura_no", "1"}, {"durum", "RED"}}).basarili);
  EXPECT_EQ(test::oku(klasor / "fatura_durumlari.bak"), "");

  // ELLE is not among the status codes with a display name, so the record is kept and listed with
  // an empty durum_adi.
  const std::string yedek =
      R"({"kayitlar":[{"durum":"ELLE","ettn":"","fatura_no":"7","kaynak":"elle","neden":"","tarih":""}]})";
  test::yaz(klasor / "fatura_durumlari.bak", yedek);
  // The same request that failed twice now succeeds, because the copy can be read: its record "7"
  // plus the new "1" make two.
  EXPECT_EQ(isaretle({{"fatura_no", "1"}, {"durum", "RED"}}).json, "null");
  json k = kayitlar();
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0]["durum_adi"], "");
  EXPECT_EQ(k[1]["fatura_no"], "1");
  EXPECT_EQ(test::oku(klasor / "fatura_durumlari.bak"), yedek) << "the damaged file never becomes the copy";
}

TEST_F(FirmaDepolari, PortalAktarimi) {
  const fs::path tablo = o.klasor.yol() / "portal.csv";
  test::yaz(tablo, "Fatura No;Durum\nABC2025000000001;İptal Edildi\nABC2025000000002;Onaylandı\n");
  auto c = o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}});
  ASSERT_TRUE(c.basarili) << c.json;
  json s = json::parse(c.json);
  EXPECT_EQ(s["okunan"], 2);
  // Both rows are counted, but only the cancelled invoice becomes a record; the approved one
  // leaves the list at one entry.
  EXPECT_EQ(s["iptal"], 1);
  EXPECT_EQ(s["onayli"], 1);
  EXPECT_EQ(s["baslik_bulundu"], true);
  json k = kayitlar();
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0]["kaynak"], "portal: portal.csv");

  // No column here is recognised as a heading. The import still succeeds and says so in
  // baslik_bulundu, and the store keeps its one record.
  test::yaz(tablo, "a;b\n1;2\n");
  c = o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}});
  ASSERT_TRUE(c.basarili) << c.json;
  s = json::parse(c.json);
  EXPECT_EQ(s["baslik_bulundu"], false);
  EXPECT_EQ(kayitlar().size(), 1u);

  // An import follows the same rule as a mark made by hand: a damaged store without a copy is
  // refused and left as it is.
  test::yaz(klasor / "fatura_durumlari.json", "{bozuk");
  test::yaz(tablo, "Fatura No;Durum\nABC2025000000003;İptal Edildi\n");
  c = o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}});
  EXPECT_NE(c.mesaj().find("Fatura durumları dosyası okunamıyor"), std::string::npos) << c.mesaj();
  EXPECT_EQ(test::oku(klasor / "fatura_durumlari.json"), "{bozuk");
  EXPECT_EQ(o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", "a/b"}, {"dosya", tablo.string()}}).mesaj(),
            "Geçersiz firma kimliği");
}

TEST_F(FirmaDepolari, DurumKayitHatasiBildirilir) {
  fs::remove_all(klasor);
  auto c = isaretle({{"fatura_no", "1"}, {"durum", "RED"}});
  EXPECT_FALSE(c.basarili);
  EXPECT_EQ(c.mesaj().rfind("Fatura durumu kaydedilemedi: ", 0), 0u) << c.mesaj();
  EXPECT_FALSE(fs::exists(klasor));
}

}  // namespace

namespace {

// An import that would take the status store past what its readers accept
// is answered as a failure, in Turkish, with the store as it was; the marks
// it would have made are nowhere, and the list still shows the earlier ones.
TEST_F(FirmaDepolari, SinirdakiPortalAktarimiKaydedildiDenmez) {
  const fs::path tablo = o.klasor.yol() / "portal.csv";
  test::yaz(tablo, "Fatura No;Durum\nABC2025000000001;İptal Edildi\n");
  ASSERT_TRUE(o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}}).basarili);
  const std::string once = test::oku(klasor / "fatura_durumlari.json");

  std::string buyuk = "Fatura No;Durum\n";
  // The numbers run from 100000000 to 100002999 and do not include the one imported above, so the
  // store will hold 3,001 records.
  for (int i = 0; i < 3000; ++i) buyuk += "ABC2025" + std::to_string(100000000 + i) + ";Beklemede\n";
  test::yaz(tablo, buyuk);
  // The limit is a global shared with other tests, so it is put back before the first ASSERT,
  // which could leave the test early.
  const std::uint64_t eski = motor::ic::durum_deposu_siniri;
  motor::ic::durum_deposu_siniri = 1ull << 20;  // room for some 5,000 records, of which 3,001 would take 600 KB
  auto sigar = o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}});
  const std::string arada = test::oku(klasor / "fatura_durumlari.json");
  // The same table grows to 9,000 rows. At roughly 200 bytes a record, 9,001 records need about
  // 1.8 MB and no longer fit in 1 MB.
  for (int i = 3000; i < 9000; ++i) buyuk += "ABC2025" + std::to_string(100000000 + i) + ";Beklemede\n";
  test::yaz(tablo, buyuk);
  auto asar = o.calistir("fatura_durum_portal_ice_aktar", {{"firmaId", id}, {"dosya", tablo.string()}});
  const std::string sonra = test::oku(klasor / "fatura_durumlari.json");
  const json k = kayitlar();
  motor::ic::durum_deposu_siniri = eski;

  ASSERT_TRUE(sigar.basarili) << sigar.json;
  EXPECT_FALSE(asar.basarili);
  EXPECT_EQ(asar.mesaj().rfind("Fatura durumları kaydedilemedi: ", 0), 0u) << asar.mesaj();
  EXPECT_NE(asar.mesaj().find("en fazla 1 MB olabilir. Dosya değiştirilmedi."), std::string::npos) << asar.mesaj();
  EXPECT_NE(arada, once);
  // The refused import left the store exactly as the one that fitted had written it, with no new
  // rows added in part.
  EXPECT_EQ(sonra, arada);
  EXPECT_EQ(k.size(), 3001u);
}

}  // namespace

namespace {

// The status list is written straight from the records; it must read as the
// compact JSON of the same values would, whatever the texts hold.
TEST_F(FirmaDepolari, DurumListesiKisaJsonIle) {
  // The texts cover what a JSON writer must escape (quote, backslash, tab, newline, control
  // characters) and what may stay as it is, such as the slash and Turkish letters.
  const std::string notlar[] = {"düz", "tırnak \" ve \\ ters", "sekme\tsatır\nsonu", "kontrol \x01\x1f\x7f",
                                "/ eğik çizgi ve İğşç", ""};
  // Each note gets its own invoice number, since marks on one number would replace each other and
  // the count of seven would not be reached.
  int n = 0;
  for (const std::string& neden : notlar)
    ASSERT_TRUE(isaretle({{"fatura_no", "ABC2025" + std::to_string(100000000 + n++)}, {"durum", "RED"}, {"neden", neden}})
                    .basarili);
  ASSERT_TRUE(isaretle({{"fatura_no", ""}, {"ettn", "E-1"}, {"durum", "DIGER"}}).basarili);
  const std::string metin = o.calistir("fatura_durum_kayitlari", {{"firmaId", id}}).json;
  const json j = json::parse(metin);
  // This compares whole texts, so it catches differences in escaping, spacing or key order that a
  // comparison of parsed values would miss.
  EXPECT_EQ(metin, motor::json_kisa_yaz(j));
  ASSERT_EQ(j.size(), 7u);
  EXPECT_EQ(j[1]["neden"], notlar[1]);
  EXPECT_EQ(j[3]["neden"], notlar[3]);
  EXPECT_EQ(j[6]["durum_adi"], "Diğer durum");
  EXPECT_EQ(j[6]["ettn"], "E-1");
}

}  // namespace
