/*
 * Exercises the search for an invoice number in e-ledger journals. Small builders produce journal
 * XML, a temporary folder holds it under names that carry the month, and yevmiye_ara is then asked
 * for a number with an optional date. The tests compare the entries found and the summary text,
 * which also has to name what could not be read. Others use a stored sample ledger or call the
 * lower steps directly: reading a month, matching its entries, reading one entry from a tree and
 * reading a date.
 */
#include "defter_arama.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "cikti_yardimci.hpp"

namespace fs = std::filesystem;
using namespace motor;
using std::chrono::year;
using std::chrono::year_month_day;

namespace {

const std::string kDefter = std::string(ORVANTA_TEST_VERI) + "/edefter/defter";
// Compared byte for byte with the summary. It stands alone for a plain miss and opens the text
// when unreadable files are listed after it.
constexpr const char* kBulunamadi = "Bu fatura numarası e-Defter yevmiye kayıtlarında (hiçbir hesapta) bulunamadı.";

using cikti::GeciciKlasor;

// The prefixes are declared on this root only, so the pieces built below are valid XML only inside
// it. An element without a prefix stays outside any namespace, which the NSSIZ case relies on.
std::string yevmiye(const std::string& govde) {
  return "<?xml version=\"1.0\"?><edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" "
         "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\">" +
         govde + "</edefter:defter>";
}

// A line: account, side (empty: none), amount (empty: none), document number.
std::string satir(const std::string& hesap, const std::string& bc, const std::string& tutar, const std::string& no) {
  // An empty argument leaves its element out instead of writing an empty one. Values go in
  // unescaped, so a caller must not pass "&" or "<".
  std::string s = "<gl-cor:entryDetail><gl-cor:account><gl-cor:accountMainID>" + hesap + "</gl-cor:accountMainID></gl-cor:account>";
  if (!tutar.empty()) s += "<gl-cor:amount>" + tutar + "</gl-cor:amount>";
  if (!bc.empty()) s += "<gl-cor:debitCreditCode>" + bc + "</gl-cor:debitCreditCode>";
  if (!no.empty()) s += "<gl-cor:documentNumber>" + no + "</gl-cor:documentNumber>";
  return s + "</gl-cor:entryDetail>";
}

// The date is written as given, even when it is empty or malformed, because some cases need
// exactly that.
std::string madde(const std::string& no, const std::string& tarih, const std::string& satirlar) {
  return "<gl-cor:entryHeader><gl-cor:entryNumber>" + no + "</gl-cor:entryNumber><gl-cor:enteredDate>" + tarih +
         "</gl-cor:enteredDate>" + satirlar + "</gl-cor:entryHeader>";
}

// A purchase invoice booked as goods, VAT and supplier.
std::string alis(const std::string& no, const std::string& tarih, const std::string& fatura) {
  // Both sides come to 120. All three lines carry the invoice number, so a search has to merge
  // three matching lines into one entry.
  return madde(no, tarih, satir("153", "D", "100", fatura) + satir("191", "D", "20", fatura) + satir("320", "C", "120", fatura));
}

year_month_day gun(int y, unsigned m, unsigned d) { return {year{y}, std::chrono::month{m}, std::chrono::day{d}}; }

// Keeps the order of the result, so a comparison covers the order of the entries as well as which
// were found.
std::vector<std::string> numaralar(const DefterAramaSonucu& s) {
  std::vector<std::string> r;
  for (const auto& m : s.maddeler) r.push_back(m.no);
  return r;
}

TEST(DefterArama, FaturaNoVeTarihleBulur) {
  auto s = yevmiye_ara(kDefter, "ABC2025000000123", gun(2025, 3, 4));
  // The summary is for reading: day first, B and A for the sides, a decimal comma. The JSON
  // checked below keeps "D" and "200.00" instead.
  EXPECT_EQ(s.ozet, "e-Defter: 1 yevmiye maddesi\n  Yev. 12 (05/03/2025): 153 B 1.000,00; 191.01.001 B 200,00; 320 A 1.200,00");
  auto j = defter_arama_json(s);
  ASSERT_EQ(j["maddeler"].size(), 1u);
  const auto& m = j["maddeler"][0];
  EXPECT_EQ(m["no"], "12");
  EXPECT_EQ(m["tarih"], "05/03/2025");
  EXPECT_EQ(m["aciklama"], "Ofis malzemesi alışı");
  EXPECT_EQ(m["dosya"], "a-y-1.xml");
  EXPECT_EQ(m["borc"], "1200.00");
  EXPECT_EQ(m["alacak"], "1200.00");
  // The key must be absent, not present with an empty value.
  EXPECT_FALSE(m.contains("kayit_tarihi"));
  ASSERT_EQ(m["satirlar"].size(), 3u);
  // Comparing the whole dump pins the set of fields: an added or lost key fails, and so does an
  // amount that turns from text into a number.
  EXPECT_EQ(m["satirlar"][1].dump(),
            R"({"aciklama":"KDV & ÖTV yok","alt_ad":"%20 İndirilecek KDV","alt_kod":"191.01.001","ana_ad":"İNDİRİLECEK KDV",)"
            R"("ana_kod":"191","bc":"D","belge_no":"ABC2025000000123","belge_tarihi":"2025-03-04","belge_tipi":"invoice","tutar":"200.00"})");
  EXPECT_EQ(j["ozet"], s.ozet);

  auto yok = yevmiye_ara(kDefter, "YOK2025000000001", gun(2025, 3, 4));
  EXPECT_TRUE(yok.maddeler.empty());
  EXPECT_EQ(yok.ozet, kBulunamadi);
  EXPECT_EQ(defter_arama_json(yok).dump(), std::string(R"({"maddeler":[],"ozet":")") + kBulunamadi + "\"}");
  // An empty number is a plain miss and must not match lines that lack a document number. An empty
  // folder path gives the same answer instead of an error.
  EXPECT_EQ(yevmiye_ara(kDefter, "", gun(2025, 3, 4)).ozet, kBulunamadi);
  EXPECT_EQ(yevmiye_ara("", "ABC2025000000123", gun(2025, 3, 4)).ozet, kBulunamadi);
}

// The search goes month by month and stops at the first month with a match, so each number is
// booked in two months to show which one is tried first. For F2 and 2025-12-10, entry 2 of
// February 2026 must win over entry 11 of November 2025. The number "123" is the exception, with a
// single file in 2031.
TEST(DefterArama, DonemSirasi) {
  GeciciKlasor k;
  k.yaz("202503/a-y-0001.xml", yevmiye(alis("3", "2025-03-10", "F1")));
  k.yaz("202504/a-y-0001.xml", yevmiye(alis("4", "2025-04-10", "F1")));
  k.yaz("x-202511-y-0001.xml", yevmiye(alis("11", "2025-11-10", "F2")));
  k.yaz("x-202602-y-0001.xml", yevmiye(alis("2", "2026-02-10", "F2")));
  k.yaz("x-202505-y-0001.xml", yevmiye(alis("5", "2025-05-10", "ABC2025000000123")));
  k.yaz("x-202508-y-0001.xml", yevmiye(alis("8", "2025-08-10", "ABC2025000000123")));
  k.yaz("x-203102-y-0001.xml", yevmiye(alis("31", "2031-02-10", "123")));
  struct Durum {
    const char* no;
    std::optional<year_month_day> tarih;
    std::vector<std::string> maddeler;
  } durumlar[] = {
      {"F1", gun(2025, 3, 15), {"3"}},   // booked in March and April: March only
      {"F1", gun(2025, 2, 15), {"3"}},   // the month after comes first
      {"F1", gun(2025, 5, 15), {"4"}},   // then the month before
      {"F1", gun(2025, 6, 15), {}},      // two months before is not searched
      {"F2", gun(2025, 12, 10), {"2"}},  // 2025-12, 2026-01, 2026-02 before 2025-11
      {"F2", gun(2026, 1, 5), {"2"}},
      {"ABC2025000000123", std::nullopt, {"5"}},  // the year of the number, from January
      {"123", std::nullopt, {"31"}},              // no year in the number: the default year
      {"123", gun(2031, 1, 31), {"31"}},
  };
  for (const auto& d : durumlar) {
    // The last argument is the default year, used when neither a date nor the number supplies one.
    // The search from 2031-01-31 has to reach February although that month has no day 31, so
    // stepping must count months and not carry the day over into March.
    auto s = yevmiye_ara(k.yol(), d.no, d.tarih, 2031);
    EXPECT_EQ(numaralar(s), d.maddeler) << d.no;
    if (d.maddeler.empty()) {
      EXPECT_EQ(s.ozet, kBulunamadi);
    }
  }
}

// A number of digits alone loses its outer spaces and leading zeros: " 000123 " finds "123" but
// not "ABC2025000123", which merely ends in the same digits. A number with letters loses dashes
// and inner spaces, so "ABC-2025 000123" finds entry 2 and not entry 1.
TEST(DefterArama, NumaraAnahtarlariVeSatirKurallari) {
  GeciciKlasor k;
  std::string alti;
  // Six lines of 1 to 6 add up to 21. The summary shows just the first four, while the entry must
  // keep all six lines and the full total.
  for (int i = 0; i < 6; ++i) alti += satir("191", "D", std::to_string(i + 1), "ALTI1");
  k.yaz("03/a-y-0001.xml",
        yevmiye(madde("1", "2025-03-01", satir("191", "D", "10", "123")) +
                madde("2", "2025-03-02", satir("191", "D", "10", "ABC2025000123")) +
                // no namespace on the header: not an entry
                "<entryHeader><entryNumber>3</entryNumber>" + satir("191", "D", "10", "NSSIZ") + "</entryHeader>" +
                // the number nested deeper inside the line; two amounts; no side
                madde("4", "2025-3-4",
                      "<gl-cor:entryDetail><gl-cor:x><gl-cor:documentNumber>DERIN</gl-cor:documentNumber></gl-cor:x>"
                      "<gl-cor:amount> </gl-cor:amount><gl-cor:amount>7.5</gl-cor:amount><gl-cor:amount>9</gl-cor:amount>"
                      "<gl-cor:accountSubID>191.01</gl-cor:accountSubID></gl-cor:entryDetail>") +
                madde("5", "", alti) +
                madde("6", "2025-03-06", satir("191", "debit", "1", "KELIME") + satir("320", "credit", "1", "KELIME"))));
  struct Durum {
    const char* no;
    const char* ozet;
  } durumlar[] = {
      {" 000123 ", "e-Defter: 1 yevmiye maddesi\n  Yev. 1 (01/03/2025): 191 B 10,00"},
      {"ABC-2025 000123", "e-Defter: 1 yevmiye maddesi\n  Yev. 2 (02/03/2025): 191 B 10,00"},
      {"NSSIZ", kBulunamadi},
      {"DERIN", "e-Defter: 1 yevmiye maddesi\n  Yev. 4 (2025-3-4): 191.01 B 7,50"},
      {"ALTI1", "e-Defter: 1 yevmiye maddesi\n  Yev. 5 (): 191 B 1,00; 191 B 2,00; 191 B 3,00; 191 B 4,00"},
      {"KELIME", "e-Defter: 1 yevmiye maddesi\n  Yev. 6 (06/03/2025): 191 B 1,00; 320 A 1,00"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(yevmiye_ara(k.yol(), d.no, gun(2025, 3, 1)).ozet, d.ozet) << d.no;

  // The blank amount is passed over and the first filled one, 7.5, is taken, not 9. The line has
  // no side and counts as debit, so borc is 7.50 and alacak stays 0.00. In the summary the date
  // 2025-3-4 stays as written, because its parts lack the two digits that the day-first form is
  // made from.
  auto derin = yevmiye_ara(k.yol(), "DERIN", gun(2025, 3, 1));
  ASSERT_EQ(derin.maddeler.size(), 1u);
  EXPECT_EQ(derin.maddeler[0].borc.metin(), "7.50");
  EXPECT_EQ(derin.maddeler[0].alacak.metin(), "0.00");
  EXPECT_EQ(derin.maddeler[0].satirlar[0].bc, "D");
  auto alti_sonuc = yevmiye_ara(k.yol(), "ALTI1", gun(2025, 3, 1));
  ASSERT_EQ(alti_sonuc.maddeler.size(), 1u);
  EXPECT_EQ(alti_sonuc.maddeler[0].satirlar.size(), 6u);
  EXPECT_EQ(alti_sonuc.maddeler[0].borc.metin(), "21.00");
  auto kelime = yevmiye_ara(k.yol(), "KELIME", gun(2025, 3, 1));
  ASSERT_EQ(kelime.maddeler.size(), 1u);
  EXPECT_EQ(kelime.maddeler[0].satirlar[1].bc, "C");  // "credit" counts as credit
  EXPECT_EQ(kelime.maddeler[0].alacak.metin(), "1.00");
}

TEST(DefterArama, BozukTutarYalnizcaKendiMaddesiniDusurur) {
  GeciciKlasor k;
  // F1 stands in a readable and an unreadable entry of March. F2 is unreadable in March but
  // readable in April, and F3 is readable in both months. "1,5" fails like "abc", since a comma is
  // not taken as the decimal mark.
  k.yaz("03/a-y-0001.xml",
        yevmiye(alis("1", "2025-03-01", "F1") +
                madde("2", "2025-03-02", satir("191", "D", "1,5", "F1") + satir("320", "C", "1", "F1")) +
                madde("3", "2025-03-03", satir("191", "D", "abc", "F2")) + alis("4", "2025-03-04", "F3")));
  k.yaz("04/a-y-0001.xml", yevmiye(alis("40", "2025-04-01", "F2") + alis("41", "2025-04-01", "F3")));

  // The readable entry is found, the unreadable one is named.
  auto f1 = yevmiye_ara(k.yol(), "F1", gun(2025, 3, 1));
  EXPECT_EQ(numaralar(f1), std::vector<std::string>{"1"});
  // Only the start is compared, which leaves the wording of the reason after the last colon free.
  EXPECT_TRUE(f1.ozet.starts_with("e-Defter: 1 yevmiye maddesi\n  Yev. 1 (01/03/2025): 153 B 100,00; 191 B 20,00; 320 A 120,00\n"
                                  "  Yev. 2 (02/03/2025): okunamadı, a-y-0001.xml: "))
      << f1.ozet;

  // An unreadable entry of another invoice no longer hides this period's match.
  EXPECT_EQ(numaralar(yevmiye_ara(k.yol(), "F3", gun(2025, 3, 1))), std::vector<std::string>{"4"});

  // The only entry of the invoice is unreadable: the search says so and stops there.
  auto f2 = yevmiye_ara(k.yol(), "F2", gun(2025, 3, 1));
  // Entry 40 of April also carries F2 and is readable, but it must not be returned: that would
  // hide the March entry that could not be read.
  EXPECT_TRUE(f2.maddeler.empty());
  EXPECT_TRUE(f2.ozet.starts_with("Bu fatura numarası e-Defter'de geçiyor, ancak yevmiye maddesi okunamadı:\n"
                                  "  Yev. 3 (03/03/2025): okunamadı, a-y-0001.xml: "))
      << f2.ozet;

  // Reading the month directly keeps entries 1 and 4 and leaves out 2 and 3.
  auto donem = donem_maddelerini_oku(k.yol(), "2025", "03");
  EXPECT_EQ(donem.size(), 2u);
}

// A journal downloaded again (" (1)", other bytes) and a journal filed into
// its month folder beside the one in the ledger folder: each entry once.
TEST(DefterArama, IkiKezBulunanYevmiyeninMaddeleriBirKez) {
  GeciciKlasor k;
  const std::string defter = yevmiye(alis("7", "2025-03-01", "F1"));
  fs::path ilk = k.yaz("6150348921-202503-Y-000001.xml", defter);
  // The appended XML comment changes the bytes but not the entries, so comparing file contents
  // would not be enough to recognise this copy.
  fs::path kopya = k.yaz("6150348921-202503-Y-000001 (1).xml", defter + "<!-- yeniden imzalandı -->");
  fs::path ay = k.yaz("03/6150348921-202503-Y-000001.xml", defter);
  // The times are set by hand because files written one after another may get the same time. The
  // result has to name the newest file, here the "(1)" copy, and not the one written first or the
  // one in the month folder.
  const auto simdi = fs::file_time_type::clock::now();
  fs::last_write_time(ilk, simdi - std::chrono::hours(1));
  fs::last_write_time(ay, simdi - std::chrono::hours(2));
  fs::last_write_time(kopya, simdi);
  auto s = yevmiye_ara(k.yol(), "F1", gun(2025, 3, 1));
  ASSERT_EQ(s.maddeler.size(), 1u) << s.ozet;
  EXPECT_EQ(s.maddeler[0].no, "7");
  EXPECT_EQ(s.maddeler[0].dosya, "6150348921-202503-Y-000001 (1).xml");
}

TEST(DefterArama, OkunamayanDosyaBulunamadiOzetindeAnilir) {
  GeciciKlasor k;
  // The cut at 200 bytes falls inside the entry and leaves the root element open, so parsing must
  // fail. The path is kept because the summary has to name this file.
  std::string bozuk = k.yaz("03/a-y-0001.xml", yevmiye(alis("1", "2025-03-01", "F1")).substr(0, 200));
  auto s = yevmiye_ara(k.yol(), "F1", gun(2025, 3, 1));
  EXPECT_TRUE(s.maddeler.empty());
  EXPECT_TRUE(s.ozet.starts_with(std::string(kBulunamadi) + "\n  [E-DEFTER OKUNAMADI] " + bozuk + ": XML hatası"))
      << s.ozet;
}

// `n` elements each inside the one before, as a hostile journal nests them.
std::string ic_ice(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "<a>";
  for (size_t i = 0; i < n; ++i) s += "</a>";
  return s;
}

TEST(DefterArama, BinDuzeydenDerinYevmiyeAtlanirAramaSurer) {
  GeciciKlasor k;
  fs::path kopya = fs::path(k.yol()) / "03" / "a-y-0001.xml";
  fs::create_directories(kopya.parent_path());
  // The new name sorts before b-y-0001.xml, which is the order in which the expected summary lists
  // the two files.
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/dusmanca/edefter_derin_15k/03/f-y-0001.xml", kopya);
  // The entry also has an ordinary line with F1 beside the nested part. The file is given up as a
  // whole, so this match must not be reported.
  std::string elli_bin = k.yaz("03/b-y-0001.xml", yevmiye(madde("1", "2025-03-01", ic_ice(50000) + satir("191", "D", "1", "F1"))));
  const std::string neden = ": XML 1.000 düzeyden derin; okunmadı.";
  auto s = yevmiye_ara(k.yol(), "F1", gun(2025, 3, 1));
  EXPECT_TRUE(s.maddeler.empty());
  EXPECT_EQ(s.ozet, std::string(kBulunamadi) + "\n  [E-DEFTER OKUNAMADI] " + kopya.string() + neden +
                        "\n  [E-DEFTER OKUNAMADI] " + elli_bin + neden);

  // A readable journal of the same month is still searched.
  k.yaz("03/c-y-0001.xml", yevmiye(alis("2", "2025-03-02", "F1")));
  auto bulunan = yevmiye_ara(k.yol(), "F1", gun(2025, 3, 1));
  EXPECT_EQ(numaralar(bulunan), std::vector<std::string>{"2"}) << bulunan.ozet;
  EXPECT_EQ(donem_maddelerini_oku(k.yol(), "2025", "03").size(), 1u);
}

// Runs f on a thread with a small stack: a walk that recursed per level of a
// deep tree would overflow it.
template <class F>
void kucuk_yiginda(F f) {
  // The stack is 256u << 10 = 262144 bytes. The thread gets only a pointer to f, so f must outlive
  // it, which the join before the return ensures. The attributes matter only while the thread is
  // created and can be destroyed while it runs.
  pthread_attr_t oz;
  pthread_attr_init(&oz);
  pthread_attr_setstacksize(&oz, 256u << 10);
  pthread_t t;
  // A failed ASSERT leaves this helper but not the calling test, so the caller must check for
  // itself that f has run.
  ASSERT_EQ(pthread_create(
                &t, &oz, [](void* p) -> void* { (*static_cast<F*>(p))(); return nullptr; }, &f),
            0);
  pthread_attr_destroy(&oz);
  pthread_join(t, nullptr);
}

TEST(DefterArama, DerinAgacYiginiTuketmeden) {
  std::optional<Sonuc<YevmiyeMaddesi>> okunan;
  kucuk_yiginda([&] {
    // Built by hand, because the file reader refuses a document this deep. It lives inside the
    // thread, so destroying the tree must manage with the small stack as well.
    XmlEleman baslik;
    baslik.yerel_ad = "entryHeader";
    baslik.ad_alani = "urn:x";
    XmlEleman* e = &baslik.cocuklar.emplace_back();
    e->yerel_ad = "entryDetail";
    // e moves down to the newest element each time. The pointer stays valid because every list on
    // this path gets a single element and never has to grow again.
    for (int i = 0; i < 100000; ++i) {
      e = &e->cocuklar.emplace_back();
      e->yerel_ad = "a";
    }
    e->yerel_ad = "documentNumber";
    e->karakter = true;
    // The spaces are there to be trimmed: both the line and the entry's set must hold plain
    // "DERIN".
    e->metin = " DERIN ";
    okunan = defter_maddesi_oku(baslik, "/x/a-y-0001.xml");
  });
  // The outer optional is still empty if the thread never ran, and the inner result is false if
  // the reading failed. Both are checked before the value is used.
  ASSERT_TRUE(okunan && *okunan);
  ASSERT_EQ((*okunan)->satirlar.size(), 1u);
  EXPECT_EQ((*okunan)->satirlar[0].belge_no, "DERIN");
  EXPECT_EQ((*okunan)->belge_nolari, (std::set<std::string>{"DERIN"}));
}

TEST(DefterArama, DonemMaddeleri) {
  auto maddeler = donem_maddelerini_oku(kDefter, "2025", "03");
  std::vector<std::string> no;
  for (const auto& m : maddeler) no.push_back(m.no);
  // The last entryNumber of entry 30 is empty and wins in the search's reading.
  EXPECT_EQ(no, (std::vector<std::string>{"12", "13", "20", "21", ""}));
  EXPECT_EQ(maddeler[2].belge_nolari, (std::set<std::string>{"123"}));
  // The numbers of an entry form a set: one entry can carry several, and a number repeated on its
  // lines counts once.
  EXPECT_EQ(maddeler[4].belge_nolari, (std::set<std::string>{"DEF2025000000007", "YANLIS"}));
  EXPECT_EQ(eslesen_maddeler(maddeler, "XYZ2025000000045").size(), 1u);
  // The whole number has to match; a shared beginning is not enough.
  EXPECT_TRUE(eslesen_maddeler(maddeler, "XYZ").empty());
}

TEST(DefterArama, AcikXbrlGlOrnegi) {
  GeciciKlasor k;
  fs::create_directories(fs::path(k.yol()) / "07");
  // Stored under a journal name in a month folder, the form the search is given in the other
  // tests; the sample's own name has neither mark.
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/xbrl-gl/Vendor_Invoices.xml",
                fs::path(k.yol()) / "07" / "ornek-y-0001.xml");
  auto s = yevmiye_ara(k.yol(), "51029", gun(2005, 7, 1));
  ASSERT_EQ(s.maddeler.size(), 1u) << s.ozet;
  EXPECT_TRUE(s.ozet.starts_with("e-Defter: 1 yevmiye maddesi\n  Yev. 50 (")) << s.ozet;
}

TEST(DefterArama, KomutunTarihi) {
  struct Durum {
    const char* metin;
    std::optional<year_month_day> tarih;
  } durumlar[] = {
      {"2025-03-15", gun(2025, 3, 15)},
      {"2025-03-15T10:00:00", gun(2025, 3, 15)},
      {"15.03.2025", std::nullopt},
      {"2025-02-30", std::nullopt},
      {"2024-02-29", gun(2024, 2, 29)},
      {"2025-3-15", std::nullopt},
      {"2025-03-1x", std::nullopt},
      {"", std::nullopt},
  };
  // The first ten characters must be a real calendar date with zero-padded parts. A time after
  // them is ignored, 2024-02-29 passes as a leap day, and 2025-02-30 is refused even though its
  // form is right.
  for (const auto& d : durumlar) EXPECT_EQ(arama_tarihi_oku(d.metin), d.tarih) << d.metin;
}

}  // namespace
