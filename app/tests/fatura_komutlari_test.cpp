// The invoice commands through the dispatcher, on a copy of the browser
// tests' company: listing with statuses, the path guard, the window's page
// reads, the ledger search, the window itself and the pickers.
#include "fatura_komutlari.hpp"

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <functional>

#include "cevap_onbellegi.hpp"
#include "fatura_okuyucu.hpp"
#include "guncelleme.hpp"
#include "kayit_kabuk.hpp"
#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Base of the command tests. GoogleTest builds a fresh object for each test, so the copied
// company, the saved marks and the recorded windows of one test do not reach the next. Tests call
// commands by name through `o` and read the JSON text that comes back; `kok` and `id` lead to the
// company's files and record.
class FaturaKomutlari : public ::testing::Test {
 protected:
  // The manager is registered first so that commands and test hold the same object: a test can
  // then set its flags or read its job counter. The sample company is copied because the tests
  // add, rewrite and delete files in it.
  void SetUp() override {
    o.u->durum_kaydet(yonetici);
    kok = o.klasor.yol() / "Belgeler" / "Firma";
    fs::create_directories(kok);
    fs::copy(fs::path(ORVANTA_KOK) / "tests/e2e/veri/fatura_firma", kok, fs::copy_options::recursive);
    // The word list has blank entries on both sides of YEMEK. The listings below still expect
    // their invoices, so a blank entry must not count as a word that matches.
    id = kaydet({{"alis_dir", (kok / "1_Alis").string()}, {"satis_dir", (kok / "2_Satis").string()},
                 {"edefter_dir", (kok / "3_eDefter").string()}, {"red_kelimeler_str", " ,YEMEK, "}});
  }
  // Saves a company and returns its id. The given fields are laid over a default name and tax
  // number, so a caller names just what matters to it, and a field of the same key replaces the
  // default.
  std::string kaydet(json alanlar) {
    json f = {{"unvan", "KARAÇAM MAKİNE"}, {"vkn", "4810273659"}};
    f.update(alanlar);
    auto c = o.calistir("firma_kaydet", {{"firma", f}});
    EXPECT_TRUE(c.basarili) << c.json;
    return json::parse(c.json)["id"];
  }
  // Runs the listing and checks that it succeeded or failed as the caller expects. A refusal is
  // also valid JSON, a plain string, which is why the error tests can compare the returned value
  // directly with a message.
  json liste(json istek, bool basarili = true) {
    auto c = o.calistir("fatura_listesi", {{"istek", istek}});
    EXPECT_EQ(c.basarili, basarili) << c.json;
    return json::parse(c.json);
  }
  // Takes the invoice numbers in row order, so a comparison checks the sorting too. A row without
  // a number gives an empty text and so shows up in the comparison instead of throwing.
  static std::vector<std::string> numaralar(const json& dizi) {
    std::vector<std::string> v;
    for (const auto& f : dizi) v.push_back(f.value("fatura_no", ""));
    return v;
  }
  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
  test::KayitKabuk kabuk;
  // `o` is given the address of `kabuk`, so `kabuk` has to be declared before it: members are
  // destroyed in reverse order, and the shell must outlive the environment pointing to it.
  test::Ortam o{[this](orvanta::Hizmetler& h) { h.kabuk = &kabuk; }};
  fs::path kok;
  std::string id;
};

// Two marks are saved before listing because they act differently: RED moves an invoice out of
// `faturalar` into `iptal`, while ITIRAZ leaves it in place and adds just `portal_durum`.
TEST_F(FaturaKomutlari, AyinAlisVeSatisFaturalariDurumlariyla) {
  auto c = o.calistir("fatura_durum_isaretle",
                      {{"istek", {{"firma_id", id}, {"fatura_no", "ENR2025000000777"}, {"ettn", ""}, {"durum", "RED"},
                                  {"neden", ""}}}});
  ASSERT_TRUE(c.basarili) << c.json;
  o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "TDR2025000000130"}, {"ettn", ""},
                                                  {"durum", "ITIRAZ"}, {"neden", "not"}}}});

  // The month is given as "3" here and as "03" further down; both answers must be equal in full.
  json l = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "3"}, {"yon", "ALIS"}});
  std::vector<std::string> anahtarlar;
  // The JSON object iterates its keys in sorted order, so this comparison fixes the exact set of
  // keys: one added or lost fails the test.
  for (auto& [k, v] : l.items()) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"faturalar", "haric", "iptal", "uyarilar"}));
  EXPECT_EQ(numaralar(l["faturalar"]), (std::vector<std::string>{"TDR2025000000101", "TDR2025000000130"}));
  // An invoice without a saved mark has no `portal_durum` key at all, neither null nor empty.
  EXPECT_FALSE(l["faturalar"][0].contains("portal_durum"));
  EXPECT_EQ(l["faturalar"][1]["portal_durum"], "ITIRAZ");
  ASSERT_EQ(l["iptal"].size(), 1u);
  // A cancelled row carries the general state HARIC, and the mark that put it there stands apart
  // in `gecersiz_durum`.
  EXPECT_EQ(l["iptal"][0]["durum"], "HARIC");
  EXPECT_EQ(l["iptal"][0]["gecersiz_durum"], "RED");
  EXPECT_EQ(l["iptal"][0]["portal_durum"], "RED");
  ASSERT_EQ(l["haric"].size(), 1u);
  // The file that cannot be read is not dropped silently: it is reported among the excluded rows
  // with its path, since it has no usable number.
  EXPECT_NE(l["haric"][0]["dosya_yolu"].get<std::string>().find("bozuk.xml"), std::string::npos);
  EXPECT_EQ(l["haric"][0]["durum"], "HARIC");

  // "03" is the same month; an array form; a month without invoices.
  EXPECT_EQ(liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}}), l);
  // In the array form the position gives the meaning: company id, year, month, direction.
  EXPECT_EQ(liste(json::array({id, "2025", "03", "ALIS"})), l);
  EXPECT_TRUE(liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "04"}, {"yon", "ALIS"}})["faturalar"].empty());

  // The month may be null, as here, or left out altogether, as in the last request; neither is
  // refused.
  json s = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", nullptr}, {"yon", "SATIS"}});
  EXPECT_EQ(numaralar(s["faturalar"]), std::vector<std::string>{"SAT2025000000011"});
  // Only the exact upper-case word picks the sales folder.
  EXPECT_EQ(liste({{"firma_id", id}, {"yil", "2025"}, {"yon", "satis"}})["faturalar"].size(), 2u);
}

// An invoice of another month is left out for its date: a withheld purchase
// of February listed with March does not show its withholding note as the
// reason. One without any note stays out of the list, as before.
TEST_F(FaturaKomutlari, BaskaAyinFaturasiTarihiyleHaric) {
  // The sample invoice comes from the refund company's test data and only its issue date is
  // changed, so whatever makes it a withheld purchase stays as it was.
  std::string xml = test::oku(fs::path(ORVANTA_KOK) / "motor/tests/veri/iade_firma/1_Alis_Faturalari/NAK2025000000045.xml");
  const std::string eski = "<cbc:IssueDate>2025-03-08</cbc:IssueDate>";
  // If the sample's date were ever edited, `find` would return npos and `replace` would throw;
  // this check stops with a clearer failure.
  ASSERT_NE(xml.find(eski), std::string::npos);
  xml.replace(xml.find(eski), eski.size(), "<cbc:IssueDate>2025-02-10</cbc:IssueDate>");
  test::yaz(kok / "1_Alis" / "NAK_subat.xml", xml);
  json l = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}});
  std::vector<std::string> nedenler;
  // Number and reason are joined in one text so that the count below ties the reason to this very
  // invoice. The exact match also shows that nothing, such as the withholding note, is added to
  // the reason.
  for (const auto& h : l["haric"]) nedenler.push_back(h.value("fatura_no", "") + " " + h.value("uyari", ""));
  EXPECT_EQ(std::count(nedenler.begin(), nedenler.end(), "NAK2025000000045 Başka döneme ait (10.02.2025)"), 1)
      << l["haric"].dump();
  EXPECT_EQ(l["haric"].size(), 2u) << l["haric"].dump();  // and the unreadable file
  // Listed under its own month, the same file is an ordinary row again, and now its warning does
  // carry the withholding note.
  json subat = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "02"}, {"yon", "ALIS"}});
  ASSERT_EQ(numaralar(subat["faturalar"]), std::vector<std::string>{"NAK2025000000045"});
  EXPECT_NE(subat["faturalar"][0]["uyari"].get<std::string>().find("2 No'lu KDV ekleyin"), std::string::npos);
}

// The compact form carries the views' own values for the keys asked, in
// their order, null where a view has no such key, whether the rows are
// written from the records (texts only) or from their views (`kalemler`);
// a wrong form is refused.
TEST_F(FaturaKomutlari, SikistirilmisSatirlarGorunumlerinDegerleridir) {
  // The marks and the copied file prepare one row of each special kind: cancelled, disputed and
  // repeated. Without them the compact form could lose those keys unnoticed.
  o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "ENR2025000000777"}, {"ettn", ""},
                                                  {"durum", "RED"}, {"neden", ""}}}});
  o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "TDR2025000000130"}, {"ettn", ""},
                                                  {"durum", "ITIRAZ"}, {"neden", ""}}}});
  fs::copy_file(kok / "1_Alis" / "TDR2025000000101.xml", kok / "1_Alis" / "ZZ_kopya.xml");
  const json istek = {{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}};
  // The plain answer is the reference: each compact row is compared with values looked up in the
  // matching row here.
  json tam = liste(istek);
  // Collects the keys whose values are texts from a real row, so the list follows the view as it
  // changes. `yok_boyle_anahtar` exists in no view and must come out as null.
  json metinler = json::array({"portal_durum", "mukerrer", "yok_boyle_anahtar"});
  for (const auto& [k, v] : tam["faturalar"][0].items())
    if (v.is_string()) metinler.push_back(k);
  metinler.push_back("gecersiz_durum");
  // The first list names `kalemler`, which has the rows written from their views; the second does
  // without it, so the rows come straight from the records. Both ways must give the same values.
  for (const json& alanlar : {json::array({"fatura_no", "portal_durum", "toplam_matrah", "uyari", "kalemler"}), metinler}) {
    SCOPED_TRACE(alanlar.dump());
    auto c = o.calistir("fatura_listesi", {{"istek", istek}, {"alanlar", alanlar}});
    ASSERT_TRUE(c.basarili) << c.json;
    json k = json::parse(c.json);
    EXPECT_EQ(k["alanlar"], alanlar);
    EXPECT_EQ(k["uyarilar"], tam["uyarilar"]);
    for (const char* l : {"faturalar", "iptal", "haric"}) {
      SCOPED_TRACE(l);
      ASSERT_EQ(k[l].size(), tam[l].size());
      // An empty list would make the loop below pass without comparing anything, so each of the
      // three must have rows.
      ASSERT_FALSE(k[l].empty());
      for (std::size_t i = 0; i < tam[l].size(); ++i) {
        json beklenen = json::array();
        // A missing key becomes null instead of being skipped, which keeps each value at the
        // position of its key. Asked for `fatura_no` and `portal_durum`, an unmarked invoice gives
        // its number followed by null.
        for (const auto& a : alanlar) beklenen.push_back(tam[l][i].value(a.get<std::string>(), json(nullptr)));
        EXPECT_EQ(k[l][i], beklenen);
      }
    }
    // Apart from the echoed `alanlar`, the compact answer must have exactly the keys of the plain
    // one.
    k.erase("alanlar");
    std::vector<std::string> anahtarlar;
    for (auto& [a, v] : k.items()) anahtarlar.push_back(a);
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"faturalar", "haric", "iptal", "uyarilar"}));
  }
  // The marks are there to be carried: a portal status, a repeated file, a cancelled one.
  std::string metin = tam.dump();
  for (const char* p : {"\"portal_durum\":\"ITIRAZ\"", "\"mukerrer\":true", "\"gecersiz_durum\":\"RED\""})
    EXPECT_NE(metin.find(p), std::string::npos) << p;

  // The wrong forms are a bare text, a number in the list, an object whose value is a text and an
  // object with two keys. Each must be refused with the same message; `r.json` holds it as a
  // quoted JSON string, hence the `dump()` on the expected side.
  for (const json& yanlis : {json("fatura_no"), json::array({1}), json::array({json::object({{"a", "b"}})}),
                             json::array({json::object({{"a", json::array()}, {"b", json::array()}})})}) {
    auto r = o.calistir("fatura_listesi", {{"istek", istek}, {"alanlar", yanlis}});
    EXPECT_FALSE(r.basarili) << yanlis.dump();
    EXPECT_EQ(r.json, json("fatura_listesi: 'alanlar' argümanı eksik veya geçersiz.").dump()) << yanlis.dump();
  }
  // Null is no list of keys: the objects as before.
  EXPECT_EQ(json::parse(o.calistir("fatura_listesi", {{"istek", istek}, {"alanlar", nullptr}}).json), tam);
}

TEST_F(FaturaKomutlari, MukerrerKopyaIsaretlenir) {
  // The same purchase invoice under a second file name: the refund run drops
  // the copy, so the listing marks it for the screen's totals.
  fs::copy_file(kok / "1_Alis" / "TDR2025000000101.xml", kok / "1_Alis" / "ZZ_kopya.xml");
  json l = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}});
  // Four rows: the two March invoices, the ENR invoice, which no mark moves to `iptal` in this
  // test, and the copy. A repeated file therefore stays in the list and is marked there.
  ASSERT_EQ(l["faturalar"].size(), 4u);
  int isaretli = 0;
  for (const auto& f : l["faturalar"]) {
    // The key is present just on the dropped copy; other rows lack it instead of holding false.
    if (!f.contains("mukerrer")) continue;
    ++isaretli;
    EXPECT_EQ(f["mukerrer"], true);
    EXPECT_EQ(f["fatura_no"], "TDR2025000000101");
  }
  EXPECT_EQ(isaretli, 1);
  const auto& u = l["uyarilar"];
  EXPECT_NE(std::find(u.begin(), u.end(), json("[GEK11 - MÜKERRER] TDR2025000000101 atlandı.")), u.end());
  // A sale saved twice would be claimed twice: the run drops its copy too.
  fs::copy_file(kok / "2_Satis" / "SAT2025000000011.xml", kok / "2_Satis" / "kopya.xml");
  json s = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "SATIS"}});
  // The rows follow the file names in byte order, where 'S' comes before 'k'. So
  // SAT2025000000011.xml is the first row and the one that counts, and kopya.xml carries the mark.
  ASSERT_EQ(s["faturalar"].size(), 2u);
  EXPECT_FALSE(s["faturalar"][0].contains("mukerrer"));
  EXPECT_EQ(s["faturalar"][1]["mukerrer"], true);
  const auto& su = s["uyarilar"];
  // The first file by name is kept; the line names both.
  EXPECT_EQ(std::count_if(su.begin(), su.end(),
                          [](const json& x) {
                            // The invoice's ETTN stands in the middle of the line, so the text is
                            // checked from the start up to it and again from after it to the end.
                            const std::string t = x.get<std::string>();
                            return t.rfind("[GEK11 - MÜKERRER] SAT2025000000011 atlandı. kopya.xml ile "
                                           "SAT2025000000011.xml aynı satış faturası (ETTN ",
                                           0) == 0 &&
                                   t.ends_with("); yalnız SAT2025000000011.xml sayıldı.");
                          }),
            1);
}

// A month asked for again gets the kept answer only while every file it was
// made from is as it was: each change below must give the answer made anew,
// which is then kept in its turn. A rewrite of the same size whose
// modification time is set back is a change too.
TEST_F(FaturaKomutlari, TekrarlananListeDegisenDosyayiGorur) {
  const fs::path alis = kok / "1_Alis";
  const json istek = {{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}};
  const json alanlar = json::array({"fatura_no", "portal_durum", "toplam_matrah"});
  // A lambda that returns a value cannot use the ASSERT macros, which return nothing, so a failure
  // is recorded here and the text is handed back anyway.
  auto cagir = [&] {
    auto c = o.calistir("fatura_listesi", {{"istek", istek}, {"alanlar", alanlar}});
    EXPECT_TRUE(c.basarili) << c.json;
    return c.json;
  };
  // Compact rows are arrays; `f[0]` is the invoice number because `alanlar` names `fatura_no`
  // first.
  auto numaralar_ = [](const std::string& metin, const char* liste) {
    const json j = json::parse(metin);
    std::vector<std::string> v;
    for (const auto& f : j[liste]) v.push_back(f[0].get<std::string>());
    return v;
  };
  // The cache's hit counter is what tells a kept answer from one made anew with equal text, so the
  // test compares its value before and after a call.
  auto isabet = [&] { return orvanta::cevap_onbellegi(*o.u).isabet(); };
  // Each case changes the files or marks and says what the new answer must show. The cases run in
  // order on the same folder, each starting from what the one before left, so their order cannot
  // be changed freely.
  struct Durum {
    const char* ad;
    std::function<void()> degistir;
    std::function<void(const std::string&)> dogrula;
  } durumlar[] = {
      {"aynı boyda yeni tarih, değişim zamanı geri alınmış",
       [&] {
         const fs::path p = alis / "TDR2025000000101.xml";
         struct stat st {};
         ASSERT_EQ(::stat(p.c_str(), &st), 0);
         std::string x = test::oku(p);
         // Both dates have ten characters, so the file keeps its size while the invoice moves from
         // March to April and out of the list.
         x.replace(x.find("2025-03-03"), 10, "2025-04-03");
         test::yaz(p, x);
         const struct utimbuf eski {st.st_atime, st.st_mtime};
         // Setting the modification time back does not restore the status change time: the system
         // moves that one forward on this very call, and a program cannot set it with utime.
         ASSERT_EQ(::utime(p.c_str(), &eski), 0);
       },
       [&](const std::string& m) {
         EXPECT_EQ(numaralar_(m, "faturalar"), std::vector<std::string>{"TDR2025000000130"});
       }},
      {"eklenen dosya",
       [&] { fs::copy_file(alis / "TDR2025000000130.xml", alis / "ZZ_kopya.xml"); },
       [&](const std::string& m) {
         // Both files of the same invoice are listed, since a copy is marked and not removed.
         EXPECT_EQ(numaralar_(m, "faturalar"), (std::vector<std::string>{"TDR2025000000130", "TDR2025000000130"}));
       }},
      {"silinen dosya",
       [&] { fs::remove(alis / "ZZ_kopya.xml"); },
       [&](const std::string& m) {
         EXPECT_EQ(numaralar_(m, "faturalar"), std::vector<std::string>{"TDR2025000000130"});
       }},
      {"kaydedilen durum",
       [&] {
         // This case touches no invoice file: saving a mark alone must also make the kept answer
         // out of date.
         ASSERT_TRUE(o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "TDR2025000000130"},
                                                                     {"ettn", ""}, {"durum", "RED"}, {"neden", ""}}}})
                         .basarili);
       },
       [&](const std::string& m) {
         EXPECT_TRUE(numaralar_(m, "faturalar").empty());
         EXPECT_EQ(numaralar_(m, "iptal"), (std::vector<std::string>{"ENR2025000000777", "TDR2025000000130"}));
       }},
  };
  // The ENR invoice is cancelled before the first call, so `faturalar` starts with just the two
  // TDR invoices the cases reckon with.
  o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "ENR2025000000777"}, {"ettn", ""},
                                                  {"durum", "RED"}, {"neden", ""}}}});
  // The first call makes the answer and keeps it; the second must return the same text and raise
  // the hit counter by exactly one.
  std::string once = cagir();
  const std::size_t ilk = isabet();
  EXPECT_EQ(cagir(), once);
  EXPECT_EQ(isabet(), ilk + 1) << "aynı dosyalar yeniden okundu";
  // Each round asks twice after its change. The first call must leave the counter at `n`, proving
  // the answer was made anew; the second must bring it to `n + 1`, proving the new one was kept.
  // `once` then moves on, so the next change is measured against the latest answer.
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    d.degistir();
    const std::size_t n = isabet();
    const std::string yeni = cagir();
    EXPECT_EQ(isabet(), n) << "eski cevap verildi";
    EXPECT_TRUE(yeni != once) << "cevap değişmedi";
    d.dogrula(yeni);
    EXPECT_EQ(cagir(), yeni);
    EXPECT_EQ(isabet(), n + 1);
    once = yeni;
  }
  // The full answer is kept apart from the compact one, and the same.
  auto tam = [&] { return o.calistir("fatura_listesi", {{"istek", istek}}).json; };
  const std::string t = tam();
  EXPECT_EQ(tam(), t);
  EXPECT_EQ(json::parse(t)["faturalar"].size(), json::parse(once)["faturalar"].size());
}

// With `onceki_surum` the screen gets the plain answer wrapped with its
// number, or only {"ayni":true} while it holds that number and nothing
// changed; null leaves the plain answer, any other kind is refused.
TEST_F(FaturaKomutlari, OncekiSurumlaAyniAyKisaCevap) {
  const json istek = {{"firma_id", id}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}};
  const json alanlar = json::array({"fatura_no", "portal_durum"});
  auto cagir = [&](json onceki) {
    // A discarded JSON value stands for leaving the argument out, because null is itself one of
    // the cases tested and has to be sent as such.
    json arg = {{"istek", istek}, {"alanlar", alanlar}};
    if (!onceki.is_discarded()) arg["onceki_surum"] = onceki;
    return o.calistir("fatura_listesi", arg);
  };
  const std::string duz = cagir(json(json::value_t::discarded)).json;
  EXPECT_EQ(cagir(nullptr).json, duz);
  // An empty text is the call of a screen that holds no number yet: it gets the whole answer in
  // the wrapped form.
  auto ilk = cagir("");
  ASSERT_TRUE(ilk.basarili) << ilk.json;
  const std::string surum = json::parse(ilk.json)["surum"];
  // The comparison is on the exact text: the plain answer is placed unchanged inside the wrapper,
  // so both forms carry the same bytes.
  EXPECT_EQ(ilk.json, "{\"cevap\":" + duz + ",\"surum\":\"" + surum + "\"}");
  EXPECT_EQ(cagir(surum).json, "{\"ayni\":true,\"surum\":\"" + surum + "\"}");
  // Another number (a page of before the program started again) gets it all.
  EXPECT_EQ(cagir(surum + "9").json, ilk.json);
  ASSERT_TRUE(o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", id}, {"fatura_no", "TDR2025000000130"},
                                                              {"ettn", ""}, {"durum", "ITIRAZ"}, {"neden", ""}}}})
                  .basarili);
  // After the mark is saved, the number held before no longer matches. The same request now brings
  // the full answer under a new number, and its content equals a plain call made at that moment.
  const json sonra = json::parse(cagir(surum).json);
  ASSERT_TRUE(sonra.contains("cevap")) << sonra.dump();
  EXPECT_NE(sonra["surum"], surum);
  EXPECT_EQ(sonra["cevap"], json::parse(cagir(json(json::value_t::discarded)).json));
  EXPECT_NE(sonra["cevap"], json::parse(duz));
  for (const json& yanlis : {json(5), json::array({"1"}), json(true)}) {
    auto c = cagir(yanlis);
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), "fatura_listesi: 'onceki_surum' argümanı eksik veya geçersiz.") << yanlis.dump();
  }
}

// A folder's state is every entry's, whichever worker looked at it: a
// change of the first entry, of those at the edges of the workers' shares
// and of the last one each make the folder another.
TEST(KaynakIzi, KlasorunHerGirdisiSayilir) {
  test::GeciciKlasor k;
  // Two full shares and a third of three entries, so the folder has inner edges between shares as
  // well as a short last one.
  const std::size_t adet = 2 * orvanta::KaynakIzi::kParca + 3;
  std::vector<std::string> adlar;
  for (std::size_t i = 0; i < adet; ++i) {
    char ad[32];
    // Zero padding makes the order of the names the order of the numbers, so index `i` is also the
    // place of the file in a sorted listing.
    std::snprintf(ad, sizeof ad, "f%06zu.xml", i);
    adlar.push_back(ad);
    test::yaz(k.yol() / ad, "x");
  }
  auto iz = [&] {
    orvanta::KaynakIzi i;
    i.klasor(k.yol());
    return i;
  };
  orvanta::KaynakIzi once = iz();
  // Two traces of an untouched folder must be equal; otherwise the inequalities below would prove
  // nothing.
  EXPECT_TRUE(iz() == once);
  const std::size_t p = orvanta::KaynakIzi::kParca;
  // The places are the first entry, both sides of the first edge, the start of the third share and
  // the last entry. Were `kParca` 4, there would be 11 files and the indexes would be 0, 3, 4, 8
  // and 10.
  for (std::size_t i : {std::size_t{0}, p - 1, p, 2 * p, adet - 1}) {
    SCOPED_TRACE(adlar[i]);
    // Same size, same inode; written until the status change time moves on
    // (the clock behind it is coarse).
    const fs::path yol = k.yol() / adlar[i];
    struct stat st {};
    ASSERT_EQ(::stat(yol.c_str(), &st), 0);
    // Rewrites the file until its change time differs from the one in `st`, in seconds or
    // nanoseconds. A single write could fall into the same clock tick and leave nothing to detect.
    for (struct stat yeni {}; ::stat(yol.c_str(), &yeni) == 0 && yeni.st_ctim.tv_sec == st.st_ctim.tv_sec &&
                              yeni.st_ctim.tv_nsec == st.st_ctim.tv_nsec;)
      test::yaz(yol, "y");
    orvanta::KaynakIzi sonra = iz();
    EXPECT_FALSE(sonra == once);
    // The next change is compared with this trace; against the very first one, every later round
    // would differ because of the earlier changes alone.
    once = sonra;
  }
  fs::remove(k.yol() / adlar[1]);
  EXPECT_FALSE(iz() == once);
  // A folder that does not exist can be traced without an exception, and its trace differs from
  // that of a folder with files.
  orvanta::KaynakIzi yok;
  yok.klasor(k.yol() / "yok");
  EXPECT_TRUE(iz() == iz());
  EXPECT_FALSE(yok == iz());
}

TEST_F(FaturaKomutlari, ListelemeHatalari) {
  // A purchase folder of blanks counts as not chosen, while the sales folder is chosen but absent
  // from the disk; the two are answered differently below.
  std::string bos = kaydet({{"alis_dir", "   "}, {"satis_dir", (kok / "yok").string()}});
  EXPECT_EQ(liste({{"firma_id", bos}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}}, false),
            "Bu yön için fatura klasörü seçilmemiş.");
  EXPECT_EQ(liste({{"firma_id", "yok-firma"}, {"yil", "2025"}, {"ay", "03"}, {"yon", "ALIS"}}, false),
            "Firma bulunamadı");
  // A chosen folder that is missing is no failure: the call succeeds with three empty lists and
  // one warning that names the trouble.
  json y = liste({{"firma_id", bos}, {"yil", "2025"}, {"ay", "03"}, {"yon", "SATIS"}});
  EXPECT_TRUE(y["faturalar"].empty() && y["iptal"].empty() && y["haric"].empty());
  ASSERT_EQ(y["uyarilar"].size(), 1u);
  EXPECT_EQ(y["uyarilar"][0].get<std::string>().rfind("Klasör bulunamadı: ", 0), 0u);
  // The year must be a text and must be there, and the array form needs all four places. Here the
  // year is a number, then absent, then the array has three entries.
  for (json kotu : {json{{"firma_id", id}, {"yil", 2025}, {"yon", "ALIS"}}, json{{"firma_id", id}, {"yon", "ALIS"}},
                    json::array({id, "2025", "ALIS"})}) {
    auto c = o.calistir("fatura_listesi", {{"istek", kotu}});
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), "fatura_listesi: 'istek' argümanı eksik veya geçersiz.") << kotu;
  }
}

TEST_F(FaturaKomutlari, SayfaninOkumalariYolDenetimindenGecer) {
  std::string fatura = (kok / "1_Alis/TDR2025000000101.xml").string();
  // The file outside is a copy of a good invoice, so only its place can be the reason for the
  // refusal.
  fs::path dis = o.klasor.yol() / "dis.xml";
  fs::copy_file(fatura, dis);
  // The link lies inside the company's folder but leads outside it, so the guard must judge the
  // file it points to and not the path as written.
  fs::create_symlink(dis, kok / "1_Alis/baglanti.xml");
  for (const char* komut : {"fatura_ayrinti", "fatura_sablon", "fatura_xml_metni"}) {
    auto c = o.calistir(komut, {{"firmaId", id}, {"yol", dis.string()}});
    EXPECT_EQ(c.mesaj(), "Bu dosya firmanın klasörleri dışında.") << komut;
    c = o.calistir(komut, {{"firmaId", id}, {"yol", (kok / "1_Alis/baglanti.xml").string()}});
    EXPECT_EQ(c.mesaj(), "Bu dosya firmanın klasörleri dışında.") << komut;
    c = o.calistir(komut, {{"firmaId", id}, {"yol", (kok / "1_Alis/yok.xml").string()}});
    EXPECT_EQ(c.mesaj(), "Dosya bulunamadı.") << komut;
    // A path with `..` that leads back into the folder is accepted, so the guard works on the
    // resolved path and does not refuse the dots themselves.
    c = o.calistir(komut, {{"firmaId", id}, {"yol", (kok / "1_Alis/../1_Alis/TDR2025000000101.xml").string()}});
    EXPECT_TRUE(c.basarili) << komut << c.json;
  }

  json a = json::parse(o.calistir("fatura_ayrinti", {{"firmaId", id}, {"yol", fatura}}).json);
  EXPECT_EQ(a["no"], "TDR2025000000101");
  // A broken invoice is an answer with a `hata` field and not a failed command, so the window can
  // show the reason.
  json b = json::parse(o.calistir("fatura_ayrinti", {{"firmaId", id}, {"yol", (kok / "1_Alis/bozuk.xml").string()}}).json);
  EXPECT_TRUE(b.contains("hata"));

  json s = json::parse(o.calistir("fatura_sablon", {{"firmaId", id}, {"yol", fatura}}).json);
  EXPECT_EQ(s["xml"], test::oku(fatura));
  EXPECT_NE(s["xslt"].get<std::string>().find("<xsl:stylesheet"), std::string::npos);
  EXPECT_EQ(o.calistir("fatura_sablon", {{"firmaId", id}, {"yol", (kok / "1_Alis/TDR2025000000130.xml").string()}}).json,
            "null");

  json x = json::parse(o.calistir("fatura_xml_metni", {{"firmaId", id}, {"yol", fatura}}).json);
  // The source view is indented again: the ID must stand on its own line, two spaces in.
  EXPECT_NE(x.get<std::string>().find("\n  <cbc:ID>TDR2025000000101</cbc:ID>"), std::string::npos) << x;
  // The bytes FE and FF cannot occur in UTF-8, so the text cannot be put into a JSON answer as it
  // is; the page gets a readable message in its place.
  test::yaz(kok / "1_Alis/latin.xml", "<a>\xFE\xFF</a>");
  x = json::parse(o.calistir("fatura_xml_metni", {{"firmaId", id}, {"yol", (kok / "1_Alis/latin.xml").string()}}).json);
  EXPECT_EQ(x.get<std::string>().rfind("Dosya okunamadı: ", 0), 0u) << x;
  x = json::parse(o.calistir("fatura_xml_metni", {{"firmaId", id}, {"yol", (kok / "1_Alis/bozuk.xml").string()}}).json);
  // Text that cannot be parsed is shown as it stands, without indentation, so the user still sees
  // what the file holds.
  EXPECT_EQ(x, "<Invoice><cbc:ID>yarım");
}

// A FIFO under an invoice's name answers at once; a file nested deeper than
// any invoice opens as its cut raw text, and the list leaves both out.
TEST_F(FaturaKomutlari, DusmancaDosyalar) {
  const fs::path fifo = kok / "1_Alis/x.xml";
  // Opening a FIFO for reading normally waits for a writer, and here none comes. A command that
  // opened it before checking its kind would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path derin = kok / "1_Alis/derin.xml";
  {
    // An invoice with elements nested 20,000 deep: the source view used to
    // build hundreds of megabytes of indentation before cutting.
    std::string d = "<Invoice xmlns:cac=\"" + std::string(motor::kUblCac) + "\" xmlns:cbc=\"" +
                    std::string(motor::kUblCbc) + "\">";
    // The elements take about 140,000 bytes (20,000 times 3 + 4). Indented by two spaces a level,
    // the opening tags alone would need about 400 million spaces.
    for (int i = 0; i < 20000; ++i) d += "<a>";
    for (int i = 0; i < 20000; ++i) d += "</a>";
    test::yaz(derin, d + "</Invoice>");
  }
  for (const char* komut : {"fatura_ayrinti", "fatura_xml_metni"}) {
    auto c = o.calistir(komut, {{"firmaId", id}, {"yol", fifo.string()}});
    EXPECT_NE(c.json.find("normal bir dosya değil"), std::string::npos) << komut << c.json;
  }
  // The template command has no field for a reason, so it answers null where the other two return
  // a message.
  EXPECT_EQ(o.calistir("fatura_sablon", {{"firmaId", id}, {"yol", fifo.string()}}).json, "null");
  json a = json::parse(o.calistir("fatura_ayrinti", {{"firmaId", id}, {"yol", derin.string()}}).json);
  EXPECT_NE(a.value("hata", "").find("XML 1.000 düzeyden derin"), std::string::npos) << a;
  json x = json::parse(o.calistir("fatura_xml_metni", {{"firmaId", id}, {"yol", derin.string()}}).json);
  // The view may not be longer than the file, which shows that no indentation was added.
  EXPECT_LE(x.get<std::string>().size(), test::oku(derin).size());
  EXPECT_EQ(x.get<std::string>().rfind("<Invoice ", 0), 0u);

  json l = liste({{"firma_id", id}, {"yil", "2025"}, {"ay", "3"}, {"yon", "ALIS"}});
  std::string haric = l["haric"].dump();
  EXPECT_NE(haric.find("XML Okuma Hatası: x.xml - normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı."),
            std::string::npos) << haric;
  EXPECT_NE(haric.find("XML Okuma Hatası: derin.xml - XML 1.000 düzeyden derin; okunmadı."), std::string::npos)
      << haric;
}

TEST(FaturaXmlSiniri, KarakterleSayilir) {
  // The last letter takes two bytes in UTF-8, so this text has exactly `kXmlSiniri` characters but
  // one byte more. A limit counted in bytes would cut it, perhaps in the middle of the letter.
  std::string tam(orvanta::kXmlSiniri - 1, 'a');
  tam += "ş";
  EXPECT_EQ(orvanta::xml_metnini_sinirla(tam), tam);
  // One character more is over the limit: the text is cut back to the limit and the notice is
  // added after it, so the result may be longer than the limit itself.
  std::string fazla = tam + "b";
  EXPECT_EQ(orvanta::xml_metnini_sinirla(fazla), tam + "\n[... kısaltıldı ...]");
}

TEST(UrlKodla, ByteByte) {
  // Letters, digits, hyphen, dot and underscore pass unchanged. Everything else in the next case
  // is written byte by byte in upper-case hex, the tilde too; `ş` is the two bytes C5 9F and so
  // becomes %C5%9F.
  EXPECT_EQ(orvanta::url_kodla("ABC-2025.x_9"), "ABC-2025.x_9");
  EXPECT_EQ(orvanta::url_kodla("a b/c\\d:~ş&="), "a%20b%2Fc%5Cd%3A%7E%C5%9F%26%3D");
  EXPECT_EQ(orvanta::url_kodla(""), "");
}

TEST_F(FaturaKomutlari, YolBulmaVeDefterArama) {
  auto bul = [&](const std::string& no) {
    return json::parse(o.calistir("fatura_yolu_bul", {{"firmaId", id}, {"faturaNo", no}}).json).get<std::string>();
  };
  // The lookup ignores case and the hyphen, and it finds purchases as well as sales. A blank or
  // unknown number gives an empty text and not an error.
  EXPECT_EQ(fs::path(bul("tdr-2025000000101")).filename(), "TDR2025000000101.xml");
  EXPECT_EQ(fs::path(bul("SAT2025000000011")).filename(), "SAT2025000000011.xml");
  EXPECT_EQ(bul("  "), "");
  EXPECT_EQ(bul("YENI2025000000001"), "");
  // Filed after the first lookup: the index sees it.
  std::string metin = test::oku(kok / "1_Alis/TDR2025000000130.xml");
  auto i = metin.find("TDR2025000000130");
  // The new number has the same sixteen characters as the old one, and only its first occurrence
  // in the file is replaced.
  metin.replace(i, 16, "YENI202500000001");
  test::yaz(kok / "1_Alis/yeni.xml", metin);
  EXPECT_EQ(fs::path(bul("YENI202500000001")).filename(), "yeni.xml");

  // A date with a time, no date and a day-first date must all lead to ledger entries, so the form
  // of the date may not decide whether the search succeeds.
  for (json tarih : {json("2025-03-03T10:00:00"), json(nullptr), json("03.03.2025")}) {
    json d = json::parse(
        o.calistir("defter_ara", {{"firmaId", id}, {"faturaNo", "TDR2025000000101"}, {"tarih", tarih}}).json);
    ASSERT_GE(d["maddeler"].size(), 1u) << tarih << d;
    EXPECT_TRUE(d["ozet"].is_string());
  }
  // After the searches no job may remain counted in the manager.
  EXPECT_EQ(yonetici->is_sayaci.load(), 0u);
  // While this flag is set the ledger search is refused with the installation message. It is
  // cleared again so that the last call gets as far as looking up the company.
  yonetici->kurulum_suruyor = true;
  EXPECT_EQ(o.calistir("defter_ara", {{"firmaId", id}, {"faturaNo", "1"}}).mesaj(), orvanta::kKurulumSuruyorMetni);
  yonetici->kurulum_suruyor = false;
  EXPECT_EQ(o.calistir("defter_ara", {{"firmaId", "yok"}, {"faturaNo", "1"}}).mesaj(), "Firma bulunamadı");
}

TEST_F(FaturaKomutlari, PencereNumarasiDenetimdenSonraAlinir) {
  std::string fatura = (kok / "1_Alis/TDR2025000000101.xml").string();
  // The counter is shared by the whole test program, so other tests may have moved it; the checks
  // use the difference from this value.
  auto once = orvanta::fatura_penceresi_sayaci.load();
  auto ac = [&](const std::string& yol) {
    return o.calistir("fatura_penceresi_ac",
                      {{"firmaId", id}, {"yol", yol}, {"faturaNo", "TDR 101/ş"}, {"tarih", "2025-03-03"}, {"not", ""}});
  };
  EXPECT_EQ(ac((o.klasor.yol() / "x.xml").string()).mesaj(), "Dosya bulunamadı.");
  // A path that fails the check must not use up a window number.
  EXPECT_EQ(orvanta::fatura_penceresi_sayaci.load(), once);
  EXPECT_EQ(ac(fatura).json, "null");
  EXPECT_EQ(ac("").json, "null");
  // The shell now refuses to open windows. That attempt still takes a number, because the number
  // is drawn after the path check but before the window is built: three numbers are used for two
  // windows.
  kabuk.reddet = true;
  EXPECT_EQ(ac("").mesaj(), "Pencere kurulamadı.");
  EXPECT_EQ(orvanta::fatura_penceresi_sayaci.load(), once + 3);
  ASSERT_EQ(kabuk.pencereler.size(), 2u);
  const auto& p = kabuk.pencereler[0];
  EXPECT_EQ(p.etiket, "fatura-" + std::to_string(once));
  EXPECT_EQ(kabuk.pencereler[1].etiket, "fatura-" + std::to_string(once + 1));
  EXPECT_EQ(p.baslik, "Fatura TDR 101/ş");
  // Path and invoice number are percent-encoded, so a space, slash or ampersand in them cannot
  // break the query apart. An empty note still has its `n=`.
  EXPECT_EQ(p.sayfa, "fatura.html?f=" + id + "&y=" + orvanta::url_kodla(fatura) +
                         "&no=TDR%20101%2F%C5%9F&t=2025-03-03&n=");
  // With an empty path, `&no=` follows directly after `&y=`, so both searches end at the same
  // position.
  EXPECT_EQ(kabuk.pencereler[1].sayfa.find("&y=&no="), kabuk.pencereler[1].sayfa.find("&y="));
  EXPECT_EQ(std::tie(p.genislik, p.yukseklik, p.en_az_genislik, p.en_az_yukseklik),
            std::make_tuple(1100, 780, 760, 480));
}

TEST_F(FaturaKomutlari, Seciciler) {
  auto& d = kabuk.d;
  // As long as the dialog has no answer set, the pickers of one file or folder give null, while
  // the picker of several gives an empty list.
  EXPECT_EQ(o.calistir("dosya_sec", {{"baslik", "Portal fatura listesi"}, {"uzantilar", {"xlsx", "csv"}}}).json, "null");
  EXPECT_EQ(o.calistir("dosyalar_sec", {{"baslik", "Belgeler"}}).json, "[]");
  EXPECT_EQ(o.calistir("klasor_sec", {{"baslik", "Klasör"}}).json, "null");
  // Two paths are answered, the second with a byte that is not UTF-8. The single pickers take the
  // first path; the multiple one returns both, with that byte replaced by U+FFFD (EF BF BD), since
  // JSON text has to be valid UTF-8.
  d.cevap = std::vector<std::string>{"/ev/Şirket/a.xml", "/ev/b\xFF.pdf"};
  EXPECT_EQ(json::parse(o.calistir("dosya_sec", {{"baslik", ""}, {"uzantilar", json::array()}}).json), "/ev/Şirket/a.xml");
  EXPECT_EQ(json::parse(o.calistir("dosyalar_sec", {{"baslik", "B"}, {"uzantilar", nullptr}}).json),
            json({"/ev/Şirket/a.xml", "/ev/b\xEF\xBF\xBD.pdf"}));
  EXPECT_EQ(json::parse(o.calistir("klasor_sec", {{"baslik", "K"}}).json), "/ev/Şirket/a.xml");
  // The dialog records its calls in order, so index 1 is the first `dosyalar_sec` and index 3 the
  // `dosya_sec` with an empty list.
  ASSERT_EQ(d.secimler.size(), 6u);
  EXPECT_EQ(d.secimler[0].uzantilar, (std::vector<std::string>{"xlsx", "csv"}));
  EXPECT_FALSE(d.secimler[0].coklu);
  // Without extensions the picker of several files falls back to xml and pdf, whereas an empty
  // list given to `dosya_sec` stays empty, as index 3 shows.
  EXPECT_EQ(d.secimler[1].uzantilar, (std::vector<std::string>{"xml", "pdf"}));
  EXPECT_TRUE(d.secimler[1].coklu);
  EXPECT_TRUE(d.secimler[3].uzantilar.empty());
  EXPECT_EQ(d.secimler[2].baslik, "Klasör");
  // `dosya_sec` needs its extensions argument. `dosyalar_sec` can do without it, but refuses a
  // text where a list belongs.
  EXPECT_FALSE(o.calistir("dosya_sec", {{"baslik", "x"}}).basarili);
  EXPECT_FALSE(o.calistir("dosyalar_sec", {{"baslik", "x"}, {"uzantilar", "xml"}}).basarili);
}

// The folder picker opens where the field points when that folder is there,
// else in Documents, else wherever the system likes.
TEST_F(FaturaKomutlari, KlasorSeciciAlaninKlasorundeAcilir) {
  auto& d = kabuk.d;
  const fs::path alan = o.klasor.yol() / "Belgeler" / "Orvanta" / "Firmalar" / "Şirket" / "1_Alis_Faturalari";
  fs::create_directories(alan);
  const std::string belgeler = (o.klasor.yol() / "Belgeler").string();
  // Each pair is the value of the field and the folder the dialog must start in. Blanks around a
  // path are trimmed; a missing folder, a relative path, an empty text and null all lead to
  // Documents.
  const std::pair<json, std::string> durumlar[] = {
      {alan.string(), alan.string()},
      {"  " + alan.string() + "  ", alan.string()},
      {(alan / "yok").string(), belgeler},
      {"göreli/klasör", belgeler},
      {"", belgeler},
      {nullptr, belgeler},
  };
  for (const auto& [verilen, baslangic] : durumlar) {
    // The record is emptied first, so each case must open exactly one dialog and its start folder
    // is at index 0.
    d.baslangiclar.clear();
    json arg = {{"baslik", "Alış faturaları"}, {"baslangic", verilen}};
    ASSERT_TRUE(o.calistir("klasor_sec", arg).basarili) << verilen;
    ASSERT_EQ(d.baslangiclar.size(), 1u);
    EXPECT_EQ(d.baslangiclar[0], baslangic) << verilen;
  }
  // Removing Documents takes away the field's folder and the fallback at once, so the start folder
  // is left empty for the system to choose.
  fs::remove_all(o.klasor.yol() / "Belgeler");
  d.baslangiclar.clear();
  ASSERT_TRUE(o.calistir("klasor_sec", {{"baslik", "K"}, {"baslangic", alan.string()}}).basarili);
  EXPECT_EQ(d.baslangiclar, std::vector<std::string>{""});
}

}  // namespace
