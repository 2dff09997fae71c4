/*
 * Checks how a folder of invoice XML files becomes lists of kept invoices, left-out items and
 * warnings. `fatura_klasoru_oku` reads the files, possibly with several workers, sorts the kept
 * invoices by date and number, and reports the rest in path order. `portal_durumlarini_uygula`
 * then sets aside rejected and cancelled invoices, and `mukerrer_faturalari_ayikla` drops second
 * copies, adding to the same warnings. The tests also cover the JSON views, files that must be
 * refused without being read through, and the shared reading budget. The worker count comes from
 * the environment variable ORVANTA_ISCI, so it is state shared by the whole process.
 */
#include "fatura_klasoru.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ornek_fatura.hpp"
#include "platform/okuma_payi.hpp"
#include "platform/xml.hpp"
#include "utils.hpp"
#include "cikti_yardimci.hpp"

namespace {

using namespace motor;

// The company whose folders are read. A file in the purchase folder with this number as the seller
// is a misfiled sale.
const std::string kFirma = "2222222222";

ornek::Fatura alis(std::string no, std::string tarih) {
  ornek::Fatura o;
  o.no = std::move(no);
  // Built from `o.no`, since the parameter `no` has already been moved from. The ETTN follows the
  // number, so invoices with different numbers never share one by accident.
  o.ettn = "ettn-" + o.no;
  o.tarih = std::move(tarih);
  return o;
}

std::vector<std::string> numaralar(const std::vector<Fatura>& v) {
  std::vector<std::string> s;
  for (const Fatura& f : v) s.push_back(f.fatura_no);
  return s;
}

TEST(FaturaKlasoru, XmlDosyalariSirayla) {
  cikti::GeciciKlasor k;
  // Extensions match in any letter case, but only as the whole last extension: "d.xml.bak" and
  // "f.xmll" are out. ".xml" is a name without an extension, so it is out too.
  for (const char* ad : {"a.xml", "B.XML", "c.Xml", "d.xml.bak", ".xml", "f.xmll", "g"})
    ornek::yaz(k.yol() / ad, alis(ad, "2025-03-01").xml());
  std::filesystem::create_directory(k.yol() / "e.xml");
  std::filesystem::create_directory(k.yol() / "alt");
  ornek::yaz(k.yol() / "alt" / "h.xml", alis("h", "2025-03-01").xml());
  // Links followed: one to a folder is a folder, one to a file that file.
  std::filesystem::create_directory_symlink(k.yol() / "alt", k.yol() / "k.xml");
  std::filesystem::create_symlink(k.yol() / "a.xml", k.yol() / "l.xml");
  auto v = xml_dosyalari(k.yol());
  ASSERT_TRUE(v.ok());
  // The order is by byte value, so the capital in "B.XML" (0x42) comes before "a.xml" (0x61).
  // "alt/h.xml" is missing because subfolders are not entered.
  EXPECT_EQ(*v, (std::vector<std::string>{"B.XML", "a.xml", "c.Xml", "l.xml"}));

  auto dosya = xml_dosyalari(k.yol() / "a.xml");
  EXPECT_FALSE(dosya.ok());
  auto t = fatura_klasoru_oku(k.yol() / "a.xml", false, kFirma, {}, std::nullopt);
  ASSERT_FALSE(t.ok());
  // Error 20 is the Linux code for a path that is not a directory. A file given as the folder is
  // an error, while a folder that does not exist gives only a warning, as a later test shows.
  EXPECT_NE(t.hata().find("(os error 20)"), std::string::npos) << t.hata();
}

TEST(FaturaKlasoru, DonemSiralamaVeHaricler) {
  cikti::GeciciKlasor k;
  ornek::Fatura satis = alis("SAT2025000000001", "2025-03-05");
  satis.satici_vkn = kFirma;  // our own sale, misfiled among purchases
  ornek::Fatura tevkifatli = alis("TEV2025000000001", "2025-03-02");
  tevkifatli.tip = "TEVKIFAT";
  // The base is 5000.00 with 20% tax, so 1000.00. At the rate 7/10 the buyer withholds 700.00,
  // which leaves the 300.00 expected below as `indirilen_kdv`.
  tevkifatli.haric = tevkifatli.satir_toplami = "5000.00";
  tevkifatli.vergiler = {{"0015", "1000.00"}};
  tevkifatli.satirlar = {ornek::Satir{"Temizlik", "1", "C62", "5000.00", "20", "1000.00"}};
  tevkifatli.tevkifat = ornek::Tevkifat{};
  ornek::Fatura nisan_haric = alis("NIS2025000000001", "2025-04-02");
  nisan_haric.tip = "IADE";
  ornek::Fatura tarihsiz = alis("TAR2025000000001", "");

  ornek::yaz(k.yol() / "01.xml", alis("ABC2025000000010", "2025-03-31").xml());
  ornek::yaz(k.yol() / "02.xml", alis("ABC2025000000009", "2025-03-31").xml());
  ornek::yaz(k.yol() / "03.xml", tevkifatli.xml());
  ornek::yaz(k.yol() / "04.xml", satis.xml());
  ornek::yaz(k.yol() / "05.xml", alis("NIS2025000000002", "2025-04-01").xml());
  ornek::yaz(k.yol() / "06.xml", nisan_haric.xml());
  ornek::yaz(k.yol() / "07.xml", tarihsiz.xml());
  ornek::yaz(k.yol() / "08.xml", "okunamaz");
  // The month has one digit, so the date cannot be read. File 11 carries a time zone after a
  // well-formed date and is accepted.
  ornek::yaz(k.yol() / "09.xml", alis("BIC2025000000001", "2025-3-15").xml());
  ornek::yaz(k.yol() / "10.xml", alis("", "").xml());
  ornek::yaz(k.yol() / "11.xml", alis("SAA2025000000001", "2025-03-15+03:00").xml());

  const std::string tarihsiz_uyari =
      "[TARİHSİZ FATURA] TAR2025000000001: Faturada düzenleme tarihi yok; hiçbir döneme alınmadı, faturayı kontrol "
      "edin.";
  const std::string bicim_uyari =
      "[TARİH BİÇİMİ] BIC2025000000001: Fatura tarihi '2025-3-15' okunamadı; fatura hiçbir döneme alınmadı.";
  const std::string adsiz_uyari =
      "[TARİHSİZ FATURA] 10.xml: Faturada düzenleme tarihi yok; hiçbir döneme alınmadı, faturayı kontrol edin.";
  // The month is given as "3" here and as "04" further down; both forms must select the period.
  auto t = fatura_klasoru_oku(k.yol(), false, kFirma, {}, FaturaDonemi{"2025", "3"});
  ASSERT_TRUE(t.ok()) << t.hata();
  // An undated invoice used to count in every period; it is now left out of each, named.
  EXPECT_EQ(numaralar(t->faturalar), (std::vector<std::string>{"TEV2025000000001", "SAA2025000000001",
                                                               "ABC2025000000009", "ABC2025000000010"}));
  EXPECT_EQ(t->faturalar[0].indirilen_kdv.metin(), "300.00");
  EXPECT_EQ(t->faturalar[0].tevkifat_orani, "7/10");
  // Left-out items keep path order: files 04, 05, 07, 08, 09 and 10. The April return in 06 does
  // not appear, although it does when no period is given.
  ASSERT_EQ(t->haric.size(), 6u);  // the sale, April's valid invoice, undated, unreadable, misdated, nameless
  EXPECT_EQ(std::get<HaricFatura>(t->haric[0]).fatura_no, "SAT2025000000001");
  // A valid invoice outside the period is kept as a full `Fatura`, while the other left-out items
  // are `HaricFatura` records with a warning. `std::get` throws if the kind is not the expected
  // one.
  EXPECT_EQ(std::get<Fatura>(t->haric[1]).fatura_no, "NIS2025000000002");
  const HaricFatura& tarihsiz_h = std::get<HaricFatura>(t->haric[2]);
  EXPECT_EQ(tarihsiz_h.uyari, tarihsiz_uyari);
  // The undated invoice could be read, so its amounts go along in the summary.
  ASSERT_TRUE(tarihsiz_h.ozet);
  EXPECT_EQ(tarihsiz_h.ozet->matrah.metin(), "1000.00");
  EXPECT_EQ(std::get<HaricFatura>(t->haric[3]).fatura_no, "08.xml");
  EXPECT_EQ(std::get<HaricFatura>(t->haric[4]).uyari, bicim_uyari);
  // An invoice without a number is named by its file, "10.xml".
  EXPECT_EQ(std::get<HaricFatura>(t->haric[5]).uyari, adsiz_uyari);
  ASSERT_EQ(t->uyarilar.size(), 6u);
  // `rfind(text, 0) == 0` looks only at position 0, so it tests whether the warning starts with
  // the text.
  EXPECT_EQ(t->uyarilar[0].rfind("[TEVKİFATLI ALIŞ - 2 NO'LU KDV] TEV2025000000001", 0), 0u);
  EXPECT_EQ(t->uyarilar[1].rfind("[YANLIŞ KLASÖR - SATIŞ] SAT2025000000001", 0), 0u);
  EXPECT_EQ(t->uyarilar[2], tarihsiz_uyari);
  EXPECT_EQ(t->uyarilar[3].rfind("XML Okuma Hatası: 08.xml", 0), 0u);
  EXPECT_EQ(t->uyarilar[4], bicim_uyari);
  EXPECT_EQ(t->uyarilar[5], adsiz_uyari);

  // Without a period nothing is judged by its date: every invoice is read.
  auto hepsi = fatura_klasoru_oku(k.yol(), false, kFirma, {}, std::nullopt);
  ASSERT_TRUE(hepsi.ok());
  // Files 01, 02, 03, 05, 07, 09, 10 and 11: the undated and misdated ones now count as well.
  EXPECT_EQ(hepsi->faturalar.size(), 8u);
  EXPECT_EQ(hepsi->haric.size(), 3u);  // sale, April return, unreadable

  auto iki_hane = fatura_klasoru_oku(k.yol(), false, kFirma, {}, FaturaDonemi{"2025", "04"});
  ASSERT_TRUE(iki_hane.ok());
  EXPECT_EQ(numaralar(iki_hane->faturalar), (std::vector<std::string>{"NIS2025000000002"}));
  // The undated invoice is reported for April too, once, since it belongs to no period.
  EXPECT_EQ(std::count(iki_hane->uyarilar.begin(), iki_hane->uyarilar.end(), tarihsiz_uyari), 1);
}

TEST(FaturaKlasoru, EksikKlasorVeBozukTutar) {
  auto t = fatura_klasoru_oku("/yok/klasor", false, kFirma, {}, std::nullopt);
  ASSERT_TRUE(t.ok());
  // A missing folder is no failure: the scan succeeds with nothing in it but this warning. An
  // empty path is treated the same way.
  EXPECT_EQ(t->uyarilar, (std::vector<std::string>{"Klasör bulunamadı: /yok/klasor"}));
  auto bos = fatura_klasoru_oku("", false, kFirma, {}, std::nullopt);
  ASSERT_TRUE(bos.ok());
  EXPECT_EQ(bos->uyarilar, (std::vector<std::string>{"Klasör bulunamadı: "}));

  cikti::GeciciKlasor k;
  ornek::yaz(k.yol() / "a.xml", alis("A1", "2025-03-01").xml());
  ornek::Fatura bozuk = alis("Z1", "2025-03-01");
  // The decimal comma makes the amount malformed. Unlike an unreadable XML file, which is only
  // left out, this fails the whole folder although "a.xml" is fine, and the error starts with the
  // file's name.
  bozuk.haric = "12,50";
  bozuk.alici_vkn = "9";  // would be left out, but the amount is read first
  ornek::yaz(k.yol() / "z.xml", bozuk.xml());
  auto b = fatura_klasoru_oku(k.yol(), false, kFirma, {}, std::nullopt);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.hata().rfind("z.xml: ", 0), 0u) << b.hata();
}

// Sets ORVANTA_ISCI while it lives.
struct IsciAyari {
  explicit IsciAyari(const std::string& deger) { ::setenv("ORVANTA_ISCI", deger.c_str(), 1); }
  // The variable is removed, not set back to an earlier value, so a setting from outside does not
  // survive the first use of this type.
  ~IsciAyari() { ::unsetenv("ORVANTA_ISCI"); }
};

// Turns a whole scan into one string, so a single comparison covers the invoices, the left-out
// items, the warnings and their order. An empty invoice or left-out list has no key at all, which
// does no harm as both sides are built the same way.
std::string tarama_metni(const FaturaTaramasi& t) {
  nlohmann::json j;
  for (const Fatura& f : t.faturalar) j["faturalar"].push_back(fatura_json(f));
  for (const OkunanFatura& o : t.haric) j["haric"].push_back(tarama_ogesi_json(o));
  j["uyarilar"] = t.uyarilar;
  return j.dump();
}

// However many workers read the folder, the result is the one of a single
// reader, and a failing folder names its first failing file in path order.
TEST(FaturaKlasoru, IsciSayisiSonucuDegistirmez) {
  cikti::GeciciKlasor k;
  // The kept invoices in date and number order, worked out here from what is
  // written: the path order differs, so records move in long cycles.
  std::vector<std::pair<std::string, std::string>> sirali;
  // For example i = 1 gives "f01.xml" with number ABC2025000000059 on 2025-03-02. Numbers fall as
  // file names rise, each seventh file is from April, each eleventh is a sale, and file 23 is not
  // XML.
  for (int i = 0; i < 60; ++i) {
    char ad[16], no[24], tarih[16];
    std::snprintf(ad, sizeof ad, "f%02d.xml", i);
    std::snprintf(no, sizeof no, "ABC2025%09d", 60 - i);
    std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", i % 7 == 0 ? 4 : 3, 1 + i % 28);
    ornek::Fatura f = alis(no, tarih);
    if (i % 11 == 0) f.satici_vkn = kFirma;  // a sale among the purchases: left out with a warning
    ornek::yaz(k.yol() / ad, i == 23 ? "okunamaz" : f.xml());
    // These conditions repeat the ones above: only a readable March purchase is expected to be
    // kept.
    if (i % 7 != 0 && i % 11 != 0 && i != 23) sirali.emplace_back(tarih, no);
  }
  // Plain text order is enough: the dates are year first with fixed width, and the numbers all
  // have the same length.
  std::sort(sirali.begin(), sirali.end());
  std::vector<std::string> sirali_numaralar;
  for (const auto& [tarih, no] : sirali) sirali_numaralar.push_back(no);
  // The lambda limits the setting to this one read; the variable is removed again before the loops
  // below set their own counts.
  auto tek = [&] {
    IsciAyari a("1");
    return fatura_klasoru_oku(k.yol(), false, kFirma, {}, FaturaDonemi{"2025", "03"});
  }();
  ASSERT_TRUE(tek.ok()) << tek.hata();
  const std::string beklenen = tarama_metni(*tek);
  EXPECT_EQ(numaralar(tek->faturalar), sirali_numaralar);
  for (const char* isci : {"2", "3", "8"})
    for (int tekrar = 0; tekrar < 3; ++tekrar) {
      IsciAyari a(isci);
      auto t = fatura_klasoru_oku(k.yol(), false, kFirma, {}, FaturaDonemi{"2025", "03"});
      ASSERT_TRUE(t.ok()) << t.hata();
      EXPECT_EQ(tarama_metni(*t), beklenen) << isci << " işçi";
    }

  // Two malformed amounts, the earlier in a large file that takes longest to
  // parse: the later one usually fails first, the earlier one is named.
  ornek::Fatura bozuk = alis("BOZ2025000000001", "2025-03-01");
  bozuk.haric = "12,50";
  ornek::yaz(k.yol() / "f41.xml", bozuk.xml());
  // The 3000 lines only make the file slow to parse; the bad amount is the same as in "f41.xml".
  bozuk.satirlar.assign(3000, ornek::Satir{});
  ornek::yaz(k.yol() / "f17.xml", bozuk.xml());
  for (const char* isci : {"1", "2", "8"})
    for (int tekrar = 0; tekrar < 3; ++tekrar) {
      IsciAyari a(isci);
      // No period is given, so all files are judged. The unreadable "f23.xml" does not decide the
      // result, since only a malformed amount fails the folder.
      auto t = fatura_klasoru_oku(k.yol(), false, kFirma, {}, std::nullopt);
      ASSERT_FALSE(t.ok()) << isci << " işçi";
      EXPECT_EQ(t.hata().rfind("f17.xml: ", 0), 0u) << isci << " işçi: " << t.hata();
    }
}

// Folders read together give each what it gives alone, in the order asked:
// a failing folder does not stop the one after it, and one not found or one
// that is a file answers as it does alone.
TEST(FaturaKlasoru, KlasorlerBirlikteOkunur) {
  cikti::GeciciKlasor k;
  const std::filesystem::path satis = k.yol() / "satis", alis_k = k.yol() / "alis", bozuk_k = k.yol() / "bozuk";
  for (const auto& d : {satis, alis_k, bozuk_k}) std::filesystem::create_directories(d);
  for (int i = 0; i < 30; ++i) {
    char ad[16], no[24], tarih[16];
    std::snprintf(ad, sizeof ad, "f%02d.xml", i);
    std::snprintf(no, sizeof no, "ABC2025%09d", i);
    // Each fifth invoice falls in April, so 6 of the 30 are outside the period.
    std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", i % 5 == 0 ? 4 : 3, 1 + i % 28);
    ornek::Fatura a = alis(no, tarih);
    ornek::yaz(alis_k / ad, a.xml());
    ornek::Fatura s = a;
    // Swapping the two numbers makes the company the seller, so the same invoice becomes a proper
    // sale for the sales folder.
    std::swap(s.satici_vkn, s.alici_vkn);
    ornek::yaz(satis / ad, i == 7 ? "okunamaz" : s.xml());
    ornek::Fatura b = a;
    // Two files are malformed, and the error must name the earlier, "f12.xml", whichever is parsed
    // first.
    if (i == 12 || i == 20) b.haric = "12,50";
    ornek::yaz(bozuk_k / ad, b.xml());
  }
  ornek::yaz(k.yol() / "dosya.xml", "x");
  // The failing folder is first and the missing one is in the middle, so a reader that stopped at
  // either would leave later results wrong. The list mixes purchase and sales folders, so the
  // direction must be kept for each.
  const std::vector<FaturaKlasoru> klasorler = {
      {bozuk_k, false}, {satis, true}, {k.yol() / "yok", false}, {alis_k, false}, {k.yol() / "dosya.xml", true}};
  for (const char* isci : {"1", "3"}) {
    IsciAyari a(isci);
    const auto birlikte = fatura_klasorlerini_oku(klasorler, kFirma, {}, FaturaDonemi{"2025", "03"});
    ASSERT_EQ(birlikte.size(), klasorler.size());
    for (std::size_t i = 0; i < klasorler.size(); ++i) {
      // The same folder read alone gives the expected value, with the same worker setting still in
      // force.
      const auto tek = fatura_klasoru_oku(klasorler[i].klasor, klasorler[i].satis_mi, kFirma, {},
                                          FaturaDonemi{"2025", "03"});
      ASSERT_EQ(birlikte[i].ok(), tek.ok()) << isci << " işçi, " << i;
      if (tek.ok()) EXPECT_EQ(tarama_metni(*birlikte[i]), tarama_metni(*tek)) << isci << " işçi, " << i;
      else EXPECT_EQ(birlikte[i].hata(), tek.hata()) << isci << " işçi, " << i;
    }
    ASSERT_FALSE(birlikte[0].ok());
    EXPECT_EQ(birlikte[0].hata().rfind("f12.xml: ", 0), 0u) << birlikte[0].hata();
    ASSERT_TRUE(birlikte[1].ok());
    // 30 sales less 6 from April and the unreadable file 7, which is a March one: 23. The purchase
    // folder has no unreadable file, so 24 remain there.
    EXPECT_EQ(birlikte[1]->faturalar.size(), 23u);
    ASSERT_TRUE(birlikte[3].ok());
    EXPECT_EQ(birlikte[3]->faturalar.size(), 24u);
    ASSERT_TRUE(birlikte[2].ok());
    EXPECT_EQ(birlikte[2]->uyarilar, std::vector<std::string>{"Klasör bulunamadı: " + yol_metni(k.yol() / "yok")});
    EXPECT_FALSE(birlikte[4].ok());
  }
}

TEST(FaturaKlasoru, PortalDurumlariVeMukerrer) {
  std::vector<Fatura> v;
  for (const char* no : {"N1", "N2", "N3", "N4"}) {
    Fatura f;
    f.fatura_no = no;
    f.ettn = std::string("e-") + no;
    f.karsi_vkn = "1";
    f.sira_no = no;
    v.push_back(f);
  }
  // Without a store nothing is set aside.
  EXPECT_EQ(portal_durumlarini_uygula(v, nullptr).faturalar.size(), 4u);

  FaturaDurumlari d;
  // RED matches by number and IPTAL by ETTN in another letter case. ITIRAZ, an objection, leaves
  // the invoice in the list, and so does "red" in small letters, because the status itself is
  // compared exactly.
  d.kayitlar = {{"N1", "", "RED", "elle", "", ""},
                {"", "E-N2", "IPTAL", "elle", "", ""},
                {"N3", "", "ITIRAZ", "elle", "", ""},
                {"N4", "", "red", "elle", "", ""}};
  DurumAyrimi a = portal_durumlarini_uygula(v, &d);
  EXPECT_EQ(numaralar(a.faturalar), (std::vector<std::string>{"N3", "N4"}));
  ASSERT_EQ(a.iptal.size(), 2u);
  // The invoice's own status becomes HARIC, while `gecersiz_durum` keeps the portal's status. The
  // warning wording differs for a rejection and a cancellation.
  EXPECT_EQ(a.iptal[0].durum, "HARIC");
  EXPECT_EQ(a.iptal[0].gecersiz_durum, "RED");
  EXPECT_EQ(a.iptal[0].uyari,
            "[E-FATURA REDDEDİLDİ] N1: alıcı tarafından reddedilmiş (hükümsüz) fatura; liste ve karşılaştırmalar "
            "dışında bırakıldı.");
  EXPECT_EQ(a.iptal[1].gecersiz_durum, "IPTAL");
  EXPECT_EQ(a.iptal[1].uyari,
            "[E-ARŞİV İPTAL] N2: portal durumuna göre iptal edilmiş fatura; liste ve karşılaştırmalar dışında "
            "bırakıldı.");
  // Kept invoices pass through unmarked, even N3 with its objection.
  EXPECT_EQ(a.faturalar[0].durum, "OK");
  EXPECT_FALSE(a.faturalar[0].gecersiz_durum);

  // The third entry repeats the first and is dropped; the fourth has the same number but another
  // supplier, so three remain.
  std::vector<Fatura> kopyalar{v[0], v[1], v[0], v[0]};
  kopyalar[3].karsi_vkn = "2";  // another supplier's invoice with the same number
  // The list already holds an entry, which shows that warnings are added to it and not written
  // over it.
  std::vector<std::string> uyarilar{"önceki"};
  auto kalan = mukerrer_faturalari_ayikla(kopyalar, uyarilar);
  EXPECT_EQ(kalan.size(), 3u);
  EXPECT_EQ(uyarilar, (std::vector<std::string>{"önceki", "[GEK11 - MÜKERRER] N1 atlandı."}));
}

// A sale is the company's own invoice: one ETTN, or one number, in two files
// is one invoice, whatever the other fields say; the first file by name is
// kept. Purchases keep their key: the supplier's number with the series and
// sequence.
TEST(FaturaKlasoru, MukerrerSatislarEttnVeNumarayla) {
  struct Kayit {
    const char *dosya, *no, *ettn, *alici;
  };
  // Builds sales from file, number, ETTN and buyer. Series and sequence are split from the number,
  // because the purchase key used at the end of this test needs them.
  auto satislar = [](std::initializer_list<Kayit> kayitlar) {
    std::vector<Fatura> v;
    for (const Kayit& k : kayitlar) {
      Fatura f;
      f.satis_mi = true;
      f.dosya_yolu = std::string("/satis/") + k.dosya;
      f.fatura_no = k.no;
      f.ettn = k.ettn;
      f.karsi_vkn = k.alici;
      auto [seri, sira] = fatura_no_bol(f.fatura_no, "01");
      f.seri = seri;
      f.sira_no = sira;
      v.push_back(f);
    }
    return v;
  };
  struct Durum {
    const char* ad;
    std::vector<Fatura> faturalar;
    std::vector<std::string> kalan_dosyalar, uyarilar;
  } durumlar[] = {
      {"bir ETTN iki numara",
       satislar({{"b.xml", "STS2025000000002", "E-1", "1111111111"}, {"a.xml", "STS2025000000001", "e-1", "1111111111"}}),
       {"a.xml"},
       {"[GEK11 - MÜKERRER] STS2025000000002 atlandı. b.xml ile a.xml aynı satış faturası (ETTN E-1); yalnız a.xml "
        "sayıldı."}},
      {"bir numara iki alıcı",
       satislar({{"a.xml", "STS2025000000001", "E-1", "1111111111"}, {"b.xml", "STS2025000000001", "E-2", "2222222222"}}),
       {"a.xml"},
       {"[GEK11 - MÜKERRER] STS2025000000001 atlandı. b.xml ile a.xml aynı satış faturası (fatura no "
        "STS2025000000001); yalnız a.xml sayıldı."}},
      {"ETTN ile numara zinciri tek fatura",
       satislar({{"a.xml", "S1", "E-1", "1"}, {"b.xml", "S2", "E-1", "1"}, {"c.xml", "S2", "E-3", "1"}}),
       {"a.xml"},
       {"[GEK11 - MÜKERRER] S2 atlandı. b.xml ile a.xml aynı satış faturası (ETTN E-1); yalnız a.xml sayıldı.",
        "[GEK11 - MÜKERRER] S2 atlandı. c.xml ile a.xml aynı satış faturası (fatura no S2); yalnız a.xml sayıldı."}},
      {"boş ETTN ve boş numara eşleşmez", satislar({{"a.xml", "", "", "1"}, {"b.xml", "", "", "1"}}),
       {"a.xml", "b.xml"}, {}},
      {"başka numara başka ETTN", satislar({{"a.xml", "S1", "E-1", "1"}, {"b.xml", "S2", "E-2", "1"}}),
       {"a.xml", "b.xml"}, {}},
  };
  for (Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::vector<std::string> uyarilar;
    std::vector<std::string> kalan;
    for (const Fatura& f : mukerrer_faturalari_ayikla(d.faturalar, uyarilar))
      kalan.push_back(std::filesystem::path(f.dosya_yolu).filename().string());
    // Sorted here because only which files remain is checked, not the order in which they are
    // returned.
    std::sort(kalan.begin(), kalan.end());
    EXPECT_EQ(kalan, d.kalan_dosyalar);
    EXPECT_EQ(uyarilar, d.uyarilar);
    std::vector<bool> isaret = mukerrer_isaretleri(d.faturalar);
    // The marking function must agree with the filtering one: one mark for each invoice dropped
    // with a warning.
    EXPECT_EQ(std::count(isaret.begin(), isaret.end(), true), static_cast<long>(d.uyarilar.size()));
  }

  // Purchases: one ETTN under two numbers is two invoices; one number of two
  // suppliers too, and one sequence of one supplier under another series.
  std::vector<Fatura> alislar = satislar({{"a.xml", "A1", "E-1", "1"}, {"b.xml", "A2", "E-1", "1"},
                                          {"c.xml", "A1", "E-3", "2"}, {"d.xml", "A1", "E-4", "1"},
                                          {"e.xml", "B1", "E-5", "1"}});
  // The helper makes sales; clearing the flag switches the same kind of data to the purchase rule.
  for (Fatura& f : alislar) f.satis_mi = false;
  std::vector<std::string> uyarilar;
  // Only "d.xml" goes, as it repeats the number and supplier of "a.xml". The shared ETTN of a and
  // b is not enough here.
  EXPECT_EQ(mukerrer_faturalari_ayikla(alislar, uyarilar).size(), 4u);
  EXPECT_EQ(uyarilar, (std::vector<std::string>{"[GEK11 - MÜKERRER] A1 atlandı."}));
}

TEST(FaturaKlasoru, JsonGorunumleri) {
  ornek::Fatura o = alis("ABC2025000000001", "2025-03-10");
  auto r = ubl_fatura_oku_bellek(o.xml(), "/a/f.xml", false, kFirma, {});
  ASSERT_TRUE(r.ok());
  Fatura f = std::get<Fatura>(*r);
  nlohmann::json j = fatura_json(f);
  // The count pins the whole set of keys, so a field added to or lost from the view fails here.
  // `gecersiz_durum` is an extra key that appears only when it has a value.
  EXPECT_EQ(j.size(), 29u);
  EXPECT_FALSE(j.contains("gecersiz_durum"));
  EXPECT_FALSE(j.contains("satis_mi"));
  // An invoice stores just the other party. For a purchase that party is shown as the seller and
  // the buyer fields stay empty; for the sale below the sides change places.
  EXPECT_EQ(j["satici_vkn"], "1111111111");
  EXPECT_EQ(j["alici_vkn"], "");
  EXPECT_EQ(j["satici_unvan"], "Tedarikçi A.Ş.");
  EXPECT_EQ(j["alici_unvan"], "");
  EXPECT_EQ(j["toplam_matrah"], "1000.00");
  // Several values appear under two names, and the pairs must stay equal.
  EXPECT_EQ(j["matrah"], j["toplam_matrah"]);
  EXPECT_EQ(j["hesaplanan_kdv"], j["toplam_kdv"]);
  EXPECT_EQ(j["mal_hizmet"], j["aciklama_ozet"]);
  EXPECT_EQ(j["miktar"], j["miktar_ozet"]);
  EXPECT_EQ(j["tevkif_edilen_kdv"], "0.00");
  ASSERT_EQ(j["kalemler"].size(), 1u);
  EXPECT_EQ(j["kalemler"][0],
            (nlohmann::json{{"ad", "Hizmet"}, {"miktar_str", "1 Adet"}, {"net_matrah", "1000.00"},
                            {"oran", "%20"}, {"net_kdv", "200.00"}, {"yuklenilebilir", true}}));

  f.satis_mi = true;
  f.gecersiz_durum = "IPTAL";
  // The amount is printed with the digits it was read with: "-12.5" does not become "-12.50".
  f.matrah = *Ondalik::oku("-12.5");
  f.kalemler.clear();
  j = fatura_json(f);
  EXPECT_EQ(j["alici_vkn"], "1111111111");
  EXPECT_EQ(j["satici_vkn"], "");
  EXPECT_EQ(j["gecersiz_durum"], "IPTAL");
  EXPECT_EQ(j["matrah"], "-12.5");
  // Without items the value is an empty array, not null or a missing key.
  EXPECT_EQ(j["kalemler"], nlohmann::json::array());
  EXPECT_EQ(tarama_ogesi_json(OkunanFatura(f)), j);

  HaricFatura h{"/a/b.xml", "b.xml", "XML Okuma Hatası: b.xml - kök öğe yok", std::nullopt};
  // Without a summary there are just these four keys.
  EXPECT_EQ(tarama_ogesi_json(h), (nlohmann::json{{"dosya_yolu", "/a/b.xml"}, {"fatura_no", "b.xml"},
                                                  {"durum", "HARIC"}, {"uyari", h.uyari}}));
  FaturaOzeti oz{"/a/c.xml", "C1", "e", "2025-03-01", "01.03.2025", "Ünvan", *Ondalik::oku("10.00"),
                 *Ondalik::oku("2.00")};
  // The path and number in the summary win over the "/diger" and "X" passed beside it. The amounts
  // of the summary are added to the view, which makes ten keys.
  nlohmann::json hj = tarama_ogesi_json(haric_birak(oz, "/diger", "X", "neden"));
  EXPECT_EQ(hj.size(), 10u);
  EXPECT_EQ(hj["dosya_yolu"], "/a/c.xml");
  EXPECT_EQ(hj["fatura_no"], "C1");
  EXPECT_EQ(hj["matrah"], "10.00");
  EXPECT_FALSE(hj.contains("toplam_matrah"));
  EXPECT_EQ(hj["uyari"], "neden");
}

}  // namespace

namespace {

// The whole road of a purchase folder as the refund run takes it: read the
// period, set aside what the portal rejected, drop the second copy.
TEST(FaturaKlasoru, AlisKlasoruBastanSona) {
  cikti::GeciciKlasor k;
  const auto klasor = k.yol() / "1_Alis_Faturalari";
  std::filesystem::create_directory(klasor);
  ornek::Fatura duz = alis("ABC2025000000020", "2025-03-20");
  ornek::Fatura tev = alis("ABC2025000000011", "2025-03-05");
  tev.tip = "TEVKIFAT";
  tev.haric = tev.satir_toplami = "5000.00";
  tev.vergiler = {{"0015", "1000.00"}};
  tev.satirlar = {ornek::Satir{"Güvenlik hizmeti", "1", "C62", "5000.00", "20", "1000.00"}};
  tev.tevkifat = ornek::Tevkifat{};
  ornek::Fatura satis = alis("SAT2025000000003", "2025-03-07");
  satis.satici_vkn = kFirma;
  ornek::Fatura red = alis("RED2025000000001", "2025-03-01");
  ornek::yaz(klasor / "duz.xml", duz.xml());
  // The same content under another name, with a capital extension: it must be read and then
  // dropped as the second copy.
  ornek::yaz(klasor / "duz-kopya.XML", duz.xml());
  ornek::yaz(klasor / "tevkifatli.xml", tev.xml());
  ornek::yaz(klasor / "satis.xml", satis.xml());
  ornek::yaz(klasor / "red.xml", red.xml());

  FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
  // Marked by ETTN alone, with outer blanks and in capitals, so it matches the invoice only after
  // normalising.
  ASSERT_TRUE(durum_isaretle(depo, "", "RED", " ETTN-RED2025000000001 ", "elle", "").ok());
  // Read again from disk, so the mark has to survive the saving and loading.
  FaturaDurumlari okunan = fatura_durumlari_oku(k.yol());

  auto t = fatura_klasoru_oku(klasor, false, kFirma, {}, FaturaDonemi{"2025", "3"});
  ASSERT_TRUE(t.ok()) << t.hata();
  // The invoices are moved on from step to step, so `t->faturalar` is not used after this; the
  // left-out items and warnings in `t` still are.
  DurumAyrimi a = portal_durumlarini_uygula(std::move(t->faturalar), &okunan);
  std::vector<Fatura> kalan = mukerrer_faturalari_ayikla(std::move(a.faturalar), t->uyarilar);

  EXPECT_EQ(numaralar(kalan), (std::vector<std::string>{"ABC2025000000011", "ABC2025000000020"}));
  EXPECT_EQ(kalan[0].indirilen_kdv.metin(), "300.00");
  EXPECT_EQ(kalan[0].tevkifat_orani, "7/10");
  ASSERT_EQ(a.iptal.size(), 1u);
  EXPECT_EQ(fatura_json(a.iptal[0])["gecersiz_durum"], "RED");
  ASSERT_EQ(t->haric.size(), 1u);
  EXPECT_EQ(tarama_ogesi_json(t->haric[0])["uyari"].get<std::string>().rfind("[YANLIŞ KLASÖR", 0), 0u);
  // The duplicate step runs last and appends, so its warning is at the end.
  EXPECT_EQ(t->uyarilar.back(), "[GEK11 - MÜKERRER] ABC2025000000020 atlandı.");
  int tevkifat_uyarisi = 0;
  // Adds 1 for each warning that starts with the tag; the withholding invoice must be reported
  // exactly once.
  for (const std::string& u : t->uyarilar) tevkifat_uyarisi += u.rfind("[TEVKİFATLI ALIŞ - 2 NO'LU KDV]", 0) == 0;
  EXPECT_EQ(tevkifat_uyarisi, 1);
}

// A FIFO, a link to a device and files larger or deeper than any invoice are
// left out with their reasons, at once; the ordinary invoice beside them is
// read. The namespace layer and the intake refuse the same documents.
TEST(FaturaKlasoru, DusmancaKlasor) {
  cikti::GeciciKlasor k;
  ornek::yaz(k.yol() / "a.xml", alis("ABC2025000000001", "2025-03-01").xml());
  // Opening a FIFO for reading waits until something writes to it, so a reader that did not check
  // the file type first would hang here.
  ASSERT_EQ(::mkfifo((k.yol() / "x.xml").c_str(), 0600), 0);
  // This device never reaches an end, so it too must be refused by its type. The link has to be
  // followed to see that.
  std::filesystem::create_symlink("/dev/zero", k.yol() / "z.xml");
  std::string cok;
  cok.reserve(4 * kXmlEnCokOge + 16);
  cok += "<r>";
  // With the root this makes one element more than `kXmlEnCokOge`.
  for (std::size_t i = 0; i < kXmlEnCokOge; ++i) cok += "<a/>";
  cok += "</r>";
  ornek::yaz(k.yol() / "cok.xml", cok);
  std::string derin;
  // The loops run up to and including the limit, so the nesting is one level too deep.
  for (std::size_t i = 0; i <= kXmlEnCokDerinlik; ++i) derin += "<a>";
  for (std::size_t i = 0; i <= kXmlEnCokDerinlik; ++i) derin += "</a>";
  ornek::yaz(k.yol() / "derin.xml", derin);
  const std::string fatura = alis("ABC2025000000002", "2025-03-01").xml();
  const struct {
    const char* ad;
    std::string xml;
  } bozuklar[] = {
      {"iki_kok.xml", fatura + "<Ek/>"},
      {"onek.xml", std::string(fatura).insert(fatura.find("</cbc:ID>"), "<q:x/>")},
      {"varlik.xml", std::string(fatura).insert(fatura.find("</cbc:ID>"), "&nbsp;")},
      {"nitelik.xml", std::string(fatura).insert(fatura.find("schemeID=") , "schemeID=\"TCKN\" ")},
      {"denetim.xml", std::string(fatura).insert(fatura.find("</cbc:ID>"), "\x01")},
  };
  for (const auto& b : bozuklar) ornek::yaz(k.yol() / b.ad, b.xml);

  auto t = fatura_klasoru_oku(k.yol(), false, kFirma, {}, FaturaDonemi{"2025", "03"});
  ASSERT_TRUE(t.ok()) << t.hata();
  EXPECT_EQ(numaralar(t->faturalar), (std::vector<std::string>{"ABC2025000000001"}));
  std::map<std::string, std::string> nedenler;
  for (const OkunanFatura& o : t->haric) {
    // `std::get` throws if a left-out item is not a `HaricFatura`, so none of these files may pass
    // as a read invoice. Without a readable number, the file name serves as the key.
    const HaricFatura& h = std::get<HaricFatura>(o);
    nedenler[h.fatura_no] = h.uyari;
  }
  const std::string normal_degil = "normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı.";
  EXPECT_EQ(nedenler["x.xml"], "XML Okuma Hatası: x.xml - " + normal_degil);
  EXPECT_EQ(nedenler["z.xml"], "XML Okuma Hatası: z.xml - " + normal_degil);
  EXPECT_EQ(nedenler["cok.xml"], "XML Okuma Hatası: cok.xml - XML çok büyük (en fazla 2.000.000 öğe); okunmadı.");
  EXPECT_EQ(nedenler["derin.xml"], "XML Okuma Hatası: derin.xml - XML 1.000 düzeyden derin; okunmadı.");
  // The four files made above plus the table of broken ones; nothing else may be left out.
  EXPECT_EQ(nedenler.size(), 4u + std::size(bozuklar));
  for (const auto& b : bozuklar) {
    // The same reason as the namespace layer's, which the invoice view uses.
    auto belge = XmlBelge::ayristir(b.xml);
    ASSERT_FALSE(belge.ok()) << b.ad;
    EXPECT_EQ(nedenler[b.ad], "XML Okuma Hatası: " + std::string(b.ad) + " - " + belge.hata());
  }
  EXPECT_EQ(t->uyarilar.size(), nedenler.size());

  // One element fewer than the cap and exactly the deepest nesting still read.
  auto sinirda = XmlBelge::ayristir(cok.substr(0, cok.size() - 8) + "</r>");
  EXPECT_TRUE(sinirda.ok()) << sinirda.hata();
  // Drops the first "<a>" (3 characters) and the last "</a>" (4), hence the 7; the nesting left is
  // exactly `kXmlEnCokDerinlik` levels.
  auto en_derin = XmlBelge::ayristir(derin.substr(3, derin.size() - 7));
  EXPECT_TRUE(en_derin.ok()) << en_derin.hata();
}

}  // namespace

namespace {

// What the shares held at once, at most, counted while each is held.
struct PayOlcumu {
  // Guards all the counters below while the threads run.
  std::mutex m;
  std::uint64_t simdi = 0, en_cok = 0;
  int buyuk_simdi = 0, buyuk_en_cok = 0;  // files above the whole budget
};

}  // namespace

// The reading budget lets small files through untouched, mid-sized ones
// as far as the budget goes, and a file above it only alone: however many
// huge invoices a folder holds, one is parsed at a time.
TEST(OkumaPayi, ButceyiAsmaz) {
  // The sizes run from 1 KB to 900 MB, with one exactly at the limit below which no share is
  // taken. They are only numbers given to `OkumaPayi`; no such files are made.
  const std::uint64_t kBoyutlar[] = {1u << 10, kPaysizBoyut, 20ull << 20, 40ull << 20, 200ull << 20, 900ull << 20};
  PayOlcumu o;
  std::vector<std::thread> isler;
  for (int t = 0; t < 8; ++t)
    isler.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // Adding the thread number staggers the sizes, so the threads ask for different shares at
        // the same time.
        const std::uint64_t boyut = kBoyutlar[(t + i) % std::size(kBoyutlar)];
        // The share is held until the end of this pass through the loop. It is counted after it is
        // obtained and uncounted before it is released, so the counters never show more than is
        // really held.
        const OkumaPayi pay(boyut);
        if (boyut <= kPaysizBoyut) continue;  // takes nothing, never waits
        // A file larger than the budget counts as the whole budget. The sum can then stay within
        // the budget only if no other counted share is held beside it.
        const std::uint64_t tutar = std::min(boyut, kOkumaButcesi);
        {
          // The inner block releases the mutex before the yield, so other threads can add their
          // shares while this one is still held.
          std::lock_guard k(o.m);
          o.simdi += tutar;
          o.en_cok = std::max(o.en_cok, o.simdi);
          if (boyut > kOkumaButcesi) o.buyuk_en_cok = std::max(o.buyuk_en_cok, ++o.buyuk_simdi);
        }
        std::this_thread::yield();
        std::lock_guard k(o.m);
        o.simdi -= tutar;
        if (boyut > kOkumaButcesi) --o.buyuk_simdi;
      }
    });
  // Once all threads are joined, the counters can be read without the mutex.
  for (auto& t : isler) t.join();
  EXPECT_LE(o.en_cok, kOkumaButcesi);
  EXPECT_LE(o.buyuk_en_cok, 1);
  // Zero shows that each counted share was also given back, so the two maxima rest on balanced
  // counts.
  EXPECT_EQ(o.simdi, 0u);
}
