/*
 * Exercises the list of reconciliation rows a user has chosen to ignore, from its file on disk to
 * its effect on a period's totals. yok_say_yukle ties a list to a path, and kayit_ekle and
 * kayit_kaldir change the list in memory and save it to that path, so a test must load before it
 * adds or removes. yok_say_uygula takes just the entries, marks the matching rows in place and
 * recounts the groups from the rows left unmarked. Tests that touch the disk work in a temporary
 * folder of their own, so none depends on what another has saved. The last test runs the same
 * marking through the command-line tool.
 */
#include "yok_say.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cikti_yardimci.hpp"
#include "ornek_fatura.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"

namespace {

using namespace motor;

std::string dosya(const std::filesystem::path& p) { return cikti::dosya_oku(p); }

// Writes the file directly instead of through the list's own save, so no backup is made and
// damaged or old content can be put in place. Binary mode keeps the byte count exact, which the
// "14 bayt" warning below depends on.
void yaz(const std::filesystem::path& p, std::string_view icerik) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << icerik;
}

// The parse result is dereferenced unchecked, so pass well-formed amounts with a dot, such as
// "-3.00".
Ondalik tl(const char* s) { return *Ondalik::oku(s); }

TEST(YokSay, EklemeAnahtarVeDosya) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kYokSayDosyasi;
  // No file exists yet: loading a missing path gives an empty list that already knows where to
  // save.
  YokSayListesi l = yok_say_yukle(yol);
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "000123", "", "DEFTERDE YOK").ok());
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "B-7", "Şahsi gider", "TUTAR FARKI").ok());
  // Same key (123): one entry, kept at its first place, with the later values.
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "123", "  ", "XML'İ YOK").ok());
  // The same number in another period is another entry.
  ASSERT_TRUE(kayit_ekle(l, "2025-04", "123", "Hatalı / iptal edilmiş belge", "").ok());

  // Four additions leave three entries, because "000123" and "123" in 2025-03 share a key.
  ASSERT_EQ(l.kayitlar.size(), 3u);
  // A key is the period, a bar and the invoice number without its leading zeros or hyphen:
  // "000123" becomes 123 and "B-7" becomes B7. The outer parentheses keep the macro from splitting
  // the braced list at its commas.
  EXPECT_EQ(l.sira, (std::vector<std::string>{"2025-03|123", "2025-03|B7", "2025-04|123"}));
  const YokSayKaydi& a = l.kayitlar.at("2025-03|123");
  // The number as typed is replaced too: the first addition had stored "000123".
  EXPECT_EQ(a.fatura_no, "123");
  EXPECT_EQ(a.neden, "  ");  // blanks are a reason as given
  EXPECT_EQ(a.durum, "XML'İ YOK");
  // The time comes from the clock, so the test can check just its form.
  EXPECT_TRUE(std::regex_match(a.tarih, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)"))) << a.tarih;

  const std::string metin = dosya(yol);
  // The saved bytes are exactly the serialised list, so checks on this text hold for yok_say_metni
  // as well.
  EXPECT_EQ(metin, yok_say_metni(l));
  // rfind from position 0 is a starts-with test. It pins the two-space indent and the field order,
  // with "anahtar" ahead of "donem".
  EXPECT_EQ(metin.rfind("{\n  \"kayitlar\": [\n    {\n      \"anahtar\": \"2025-03|123\",\n      \"donem\": ", 0), 0u)
      << metin;
  EXPECT_NE(metin.find("\"neden\": \"Şahsi gider\""), std::string::npos);
  EXPECT_NE(metin.back(), '\n');

  // Read back: same entries, same order.
  YokSayListesi geri = yok_say_yukle(yol);
  // The order is compared apart from the entries because the list holds it separately, in sira.
  EXPECT_EQ(geri.sira, l.sira);
  EXPECT_EQ(geri.kayitlar.at("2025-03|B7").neden, "Şahsi gider");

  YokSayListesi bos = yok_say_yukle(k.yol() / "baska.json");
  ASSERT_TRUE(kayit_ekle(bos, "2025-03", "9", "", "").ok());
  // An empty reason gets this placeholder, unlike the two blanks above, which were kept.
  EXPECT_EQ(bos.kayitlar.at("2025-03|9").neden, "(neden belirtilmedi)");
}

// A period is brought to one spelling, four-digit year and two-digit month, before it becomes part
// of a key; otherwise "2025-3" and "2025-03" would make two entries for one invoice.
TEST(YokSay, DonemYilAyOlarakSaklanir) {
  // Within this test the name hides the result type Durum that KaldirmaVeKayitHatasi uses; two
  // later tests do the same.
  struct Durum {
    const char* verilen;
    const char* beklenen;  // nullptr: refused
  };
  // Outer blanks are dropped and a one-digit month is padded, but "2025-003" is refused although
  // its value is 3: the number of digits counts, not only the range 1 to 12.
  const Durum durumlar[] = {
      {"2025-03", "2025-03"}, {"2025-3", "2025-03"}, {" 2025-12 ", "2025-12"},
      {"2025-13", nullptr},   {"2025-0", nullptr},   {"2025", nullptr},
      {"25-03", nullptr},     {"2025/03", nullptr},  {"2025-003", nullptr},
      {"", nullptr},
  };
  for (const Durum& d : durumlar) {
    Sonuc<std::string> s = yok_say_donemi(d.verilen);
    if (d.beklenen) {
      ASSERT_TRUE(s.ok()) << d.verilen;
      EXPECT_EQ(*s, d.beklenen);
    } else {
      ASSERT_FALSE(s.ok()) << d.verilen;
      EXPECT_EQ(s.hata(), "Dönem geçersiz.");
    }
  }

  cikti::GeciciKlasor k;
  YokSayListesi l = yok_say_yukle(k.yol() / kYokSayDosyasi);
  ASSERT_TRUE(kayit_ekle(l, "2025-3", "42", "x", "").ok());
  EXPECT_EQ(l.sira, std::vector<std::string>{"2025-03|42"});
  // The entry's own period field is normalised as well as its key.
  EXPECT_EQ(l.kayitlar.at("2025-03|42").donem, "2025-03");
  // A bad period adds nothing and writes nothing.
  EXPECT_FALSE(kayit_ekle(l, "2025-13", "43", "x", "").ok());
  EXPECT_EQ(l.kayitlar.size(), 1u);
  // Removal finds the entry by either spelling of the month.
  ASSERT_TRUE(kayit_kaldir(l, "2025-3", "042").ok());
  EXPECT_TRUE(l.kayitlar.empty());
  EXPECT_TRUE(l.sira.empty());
}

// Covers removal that finds nothing, removal that empties the list, and a save that cannot
// succeed.
TEST(YokSay, KaldirmaVeKayitHatasi) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kYokSayDosyasi;
  YokSayListesi l = yok_say_yukle(yol);
  // Nothing on the list: nothing written.
  ASSERT_TRUE(kayit_kaldir(l, "2025-03", "1").ok());
  EXPECT_FALSE(std::filesystem::exists(yol));
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "1", "x", "").ok());
  // "0001" and "1" reduce to the same key, so the removal hits the entry.
  ASSERT_TRUE(kayit_kaldir(l, "2025-03", "0001").ok());
  // Removing the last entry leaves a file with an empty array; the file is not deleted.
  EXPECT_EQ(dosya(yol), "{\n  \"kayitlar\": []\n}");

  // The company's folder is gone: the failure reaches the caller, the change
  // stays in memory, and no folder is created.
  YokSayListesi yok = yok_say_yukle(k.yol() / "silinmis_firma" / kYokSayDosyasi);
  Durum d = kayit_ekle(yok, "2025-03", "5", "x", "");
  ASSERT_FALSE(d.ok());
  // The message names the path, so the user can see which folder is missing.
  EXPECT_NE(d.hata().find("silinmis_firma"), std::string::npos) << d.hata();
  EXPECT_EQ(yok.kayitlar.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(k.yol() / "silinmis_firma"));
}

// A save keeps the one before it as a backup. After two additions the backup holds entry 1 alone,
// which is how the test tells which of the two files was read.
TEST(YokSay, BozukDosyaYedektenOkunur) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kYokSayDosyasi;
  YokSayListesi l = yok_say_yukle(yol);
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "1", "bir", "").ok());
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "2", "iki", "").ok());
  // The temporary file used while saving is gone once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(uzanti_degistir(yol, "gecici")));
  // A crash mid-write left the store cut short: the previous save answers.
  yaz(yol, "{\"kayitlar\": [");
  YokSayListesi geri = yok_say_yukle(yol);
  // The list stays tied to the main file and not to the backup it was read from, so the next save
  // goes to the usual place.
  EXPECT_EQ(geri.yol, yol);
  EXPECT_EQ(geri.sira, std::vector<std::string>{"2025-03|1"});
  EXPECT_EQ(geri.uyari, "");  // nothing was lost, so nothing to say
}

// A list past its limit grew with the company's entries: its older backup
// is not read in its place, so no change is saved from it.
TEST(YokSay, SinirOtesindekiListeYedektenOkunmaz) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kYokSayDosyasi;
  YokSayListesi l = yok_say_yukle(yol);
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "1", "bir", "").ok());
  // The second save is what creates a backup. With one save there would be none to fall back on,
  // and the empty result below would prove nothing.
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "2", "iki", "").ok());
  // One byte past the limit is enough; the file is lengthened without writing real entries.
  std::filesystem::resize_file(yol, kEnBuyukFaturaDeposu + 1);
  YokSayListesi buyuk = yok_say_yukle(yol);
  EXPECT_TRUE(buyuk.kayitlar.empty());
  EXPECT_EQ(buyuk.uyari, "[YOK SAYILANLAR OKUNAMADI] Yok sayılanlar dosyası okunamıyor (" + yol.string() +
                             "): dosya çok büyük (en fazla 64 MB); hiçbir satır yok sayılmadı.");
}

// Loading never fails outright: each case gives a list tied to its path, with a warning when the
// file cannot be read as JSON. These files are written directly, so no backup can answer for them.
TEST(YokSay, YuklemeBicimleri) {
  struct Durum {
    const char* ad;
    const char* metin;  // nullptr: no file
    std::vector<std::string> sira;
    const char* neden = nullptr;  // why the file does not read; nullptr: no warning
  };
  // A missing file, null, or JSON without a "kayitlar" array counts as an empty list and gives no
  // warning. An empty or cut file does warn, since entries may have been lost. An array item that
  // is no object still becomes an entry, with an empty key.
  const Durum durumlar[] = {
      {"dosya yok", nullptr, {}},
      {"bos dosya", "", {}, "dosya boş"},
      {"yarida kesilmis", "{\"kayitlar\": [", {}, "dosya yarıda kesilmiş (14 bayt)"},
      {"null", "null", {}},
      {"kayitlar yok", "{\"liste\": []}", {}},
      {"kayitlar dizi degil", "{\"kayitlar\": {}}", {}},
      {"sayi ogesi bos anahtar", "{\"kayitlar\": [5]}", {""}},
      // The stored key is the identity, and the last of one key wins at the first place.
      {"saklanan anahtar", R"({"kayitlar": [{"anahtar": "2025-03|X", "donem": "2024-01", "fatura_no": "Y"},
                                            {"anahtar": "2025-03|Z", "neden": 7},
                                            {"anahtar": "2025-03|X", "neden": "son"}]})",
       {"2025-03|X", "2025-03|Z"}},
  };
  for (const Durum& d : durumlar) {
    cikti::GeciciKlasor k;
    const auto yol = k.yol() / kYokSayDosyasi;
    if (d.metin) yaz(yol, d.metin);
    YokSayListesi l = yok_say_yukle(yol);
    EXPECT_EQ(l.yol, yol) << d.ad;
    EXPECT_EQ(l.sira, d.sira) << d.ad;
    // The entries and their order must agree in number, also when a key is repeated: three stored
    // items with two keys give two of each.
    EXPECT_EQ(l.kayitlar.size(), d.sira.size()) << d.ad;
    EXPECT_EQ(l.uyari, d.neden ? "[YOK SAYILANLAR OKUNAMADI] Yok sayılanlar dosyası okunamıyor (" + yol.string() +
                                     "): " + d.neden + "; hiçbir satır yok sayılmadı."
                               : "")
        << d.ad;
  }
  cikti::GeciciKlasor k;
  yaz(k.yol() / "l.json", R"({"kayitlar": [{"anahtar": "2025-03|X", "donem": "2024-01", "neden": "ilk"},
                                           {"anahtar": "2025-03|Z", "neden": 7},
                                           {"anahtar": "2025-03|X", "neden": "son"}]})");
  YokSayListesi l = yok_say_yukle(k.yol() / "l.json");
  EXPECT_EQ(l.kayitlar.at("2025-03|X").neden, "son");
  // The later entry replaces the earlier one whole. The period "2024-01" of the first is not
  // carried over into the second, which has none.
  EXPECT_EQ(l.kayitlar.at("2025-03|X").donem, "");
  // A reason that is not text, here the number 7, reads as empty and does not spoil the rest of
  // the file.
  EXPECT_EQ(l.kayitlar.at("2025-03|Z").neden, "");
}

// The difference is given and not computed, so keep it equal to the XML amount less the ledger
// amount, as in 50.00 - 53.00 = -3.00.
MutabakatSatiri satir(std::string no, MutabakatDurumu durum, const char* xml, const char* defter, const char* fark) {
  MutabakatSatiri s;
  s.fatura_no = std::move(no);
  s.durum = durum;
  s.xml_kdv = tl(xml);
  s.defter_kdv = tl(defter);
  s.fark = tl(fark);
  return s;
}

// One period with rows in all four states, including two differences of opposite sign. The group
// counts are left unset, so whatever a test reads from them was counted by yok_say_uygula. The
// tests refer to rows by index, so their order matters.
MutabakatSonucu ornek_sonuc() {
  MutabakatSonucu s;
  s.yil = "2025";
  // Unpadded on purpose of matching: the rows must still meet keys that begin with "2025-03".
  s.ay = "3";
  s.satirlar = {
      satir("000123", MutabakatDurumu::DefterdeYok, "180.00", "0.00", "180.00"),
      satir("D2", MutabakatDurumu::DefterdeYok, "20.00", "0.00", "20.00"),
      satir("T1", MutabakatDurumu::TutarFarki, "100.00", "95.00", "5.00"),
      satir("T2", MutabakatDurumu::TutarFarki, "50.00", "53.00", "-3.00"),
      satir("YEV-125", MutabakatDurumu::XmlYok, "0.00", "40.00", "-40.00"),
      satir("E1", MutabakatDurumu::TamEslesti, "300.00", "300.00", "0.00"),
  };
  // The five rows that have an XML invoice, all but YEV-125: 180 + 20 + 100 + 50 + 300 = 650.
  s.toplam_xml_adet = 5;
  s.toplam_xml_kdv = tl("650.00");
  return s;
}

TEST(YokSayUygula, GruplarYenidenSayilir) {
  cikti::GeciciKlasor k;
  YokSayListesi l = yok_say_yukle(k.yol() / kYokSayDosyasi);
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "000123", "Şahsi gider", "DEFTERDE YOK").ok());
  // The same key as the line above, so it still ignores one row and is counted once.
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "123", "Şahsi gider", "DEFTERDE YOK").ok());
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "E1", "x", "").ok());  // a full match is never ignored
  ASSERT_TRUE(kayit_ekle(l, "2025-04", "D2", "x", "").ok());  // another period

  MutabakatSonucu s = ornek_sonuc();
  yok_say_uygula(s, l.kayitlar);
  EXPECT_EQ(s.yok_sayilan_adet, 1u);
  ASSERT_EQ(s.satirlar.size(), 6u);
  EXPECT_TRUE(s.satirlar[0].yok_sayildi);
  EXPECT_EQ(s.satirlar[0].yok_neden, "Şahsi gider");
  EXPECT_FALSE(s.satirlar[1].yok_sayildi);
  EXPECT_FALSE(s.satirlar[5].yok_sayildi);
  EXPECT_EQ(s.defterde_olmayan_adet, 1u);
  // Of the two rows missing from the ledger, 180.00 is ignored and 20.00 remains.
  EXPECT_EQ(s.defterde_olmayan_kdv.metin(), "20.00");
  EXPECT_EQ(s.tutar_farki_adet, 2u);
  // 5.00 and -3.00 must not cancel to 2.00.
  EXPECT_EQ(s.toplam_fark.metin(), "8.00");
  EXPECT_EQ(s.xml_olmayan_adet, 1u);
  EXPECT_EQ(s.xml_olmayan_kdv.metin(), "40.00");
  EXPECT_EQ(s.tam_eslesen_adet, 1u);
  EXPECT_EQ(s.tam_eslesen_kdv.metin(), "300.00");
  EXPECT_FALSE(s.tam_uyumlu_mu);
  // The XML totals describe what was read, so ignoring a row does not lower them.
  EXPECT_EQ(s.toplam_xml_adet, 5u);
  EXPECT_EQ(s.toplam_xml_kdv.metin(), "650.00");

  // Every row that differs listed: the period reconciles, the rows stay.
  for (const char* no : {"D2", "T1", "T2", "YEV-125"}) ASSERT_TRUE(kayit_ekle(l, "2025-03", no, "", "").ok());
  yok_say_uygula(s, l.kayitlar);
  // The four new rows and 000123. The same result is marked a second time, so the count has to
  // start afresh; adding to the earlier 1 would give 6. E1 is listed but, as a full match, not
  // counted.
  EXPECT_EQ(s.yok_sayilan_adet, 5u);
  EXPECT_EQ(s.satirlar.size(), 6u);
  EXPECT_EQ(s.satirlar[2].fatura_no, "T1");
  EXPECT_EQ(s.satirlar[2].yok_neden, "(neden belirtilmedi)");
  EXPECT_EQ(s.tutar_farki_adet + s.defterde_olmayan_adet + s.xml_olmayan_adet, 0u);
  for (const Ondalik* t : {&s.toplam_fark, &s.defterde_olmayan_kdv, &s.xml_olmayan_kdv}) EXPECT_EQ(t->metin(), "0.00");
  // Rows that differ are still present, but none of them is left unignored, and that is what
  // decides.
  EXPECT_TRUE(s.tam_uyumlu_mu);

  // Marked again with an empty list: nothing ignored, all groups counted.
  yok_say_uygula(s, {});
  EXPECT_EQ(s.yok_sayilan_adet, 0u);
  for (const MutabakatSatiri& r : s.satirlar) {
    EXPECT_FALSE(r.yok_sayildi);
    EXPECT_EQ(r.yok_neden, "");
  }
  // Both rows missing from the ledger count again: 180.00 + 20.00.
  EXPECT_EQ(s.defterde_olmayan_kdv.metin(), "200.00");
}

// A list written while keys still held "İ" for a lower-case "i" marks the
// invoice's rows and can still be emptied with today's keys.
TEST(YokSayUygula, EskiAnahtarliListe) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kYokSayDosyasi;
  yaz(yol, R"({"kayitlar": [
    {"anahtar": "2025-03|GİB2025000000001", "donem": "2025-03", "durum": "DEFTERDE YOK",
     "fatura_no": "gib2025000000001", "neden": "Şahsi gider", "tarih": "05.03.2025 14:07"},
    {"anahtar": "2025-03|GIB2025000000002", "donem": "2025-03", "durum": "", "fatura_no": "GIB2025000000002",
     "neden": "yeni", "tarih": "05.03.2025 14:08"}]})");
  YokSayListesi l = yok_say_yukle(yol);
  // The old key is rewritten on loading, GİB to GIB, so it can meet keys made today. The second
  // entry already has the present form.
  EXPECT_EQ(l.sira, (std::vector<std::string>{"2025-03|GIB2025000000001", "2025-03|GIB2025000000002"}));
  MutabakatSonucu s;
  s.yil = "2025";
  s.ay = "03";
  // The second row's number is in lower case and must reach the same key as the capital spelling.
  s.satirlar = {satir("GIB2025000000001", MutabakatDurumu::DefterdeYok, "180.00", "0.00", "180.00"),
                satir("gib2025000000002", MutabakatDurumu::XmlYok, "0.00", "40.00", "-40.00")};
  yok_say_uygula(s, l.kayitlar);
  EXPECT_TRUE(s.satirlar[0].yok_sayildi);
  EXPECT_EQ(s.satirlar[0].yok_neden, "Şahsi gider");
  EXPECT_TRUE(s.satirlar[1].yok_sayildi);
  // Lower case here and a dotted capital below both lead to the stored GIB keys.
  ASSERT_TRUE(kayit_kaldir(l, "2025-03", "gib2025000000001").ok());
  ASSERT_TRUE(kayit_kaldir(l, "2025-03", "GİB2025000000002").ok());
  // Loaded again from disk, to show that the removals were saved and not just made in memory.
  EXPECT_TRUE(yok_say_yukle(yol).kayitlar.empty()) << dosya(yol);
}

// Rows of one state come back in the order they have in the result, T1 before T2.
TEST(YokSayUygula, DurumdakiSatirlar) {
  const MutabakatSonucu s = ornek_sonuc();
  auto r = durumdaki_satirlar(s.satirlar, MutabakatDurumu::TutarFarki);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->fatura_no, "T1");
  EXPECT_EQ(r[1]->fatura_no, "T2");
  EXPECT_EQ(durumdaki_satirlar(s.satirlar, MutabakatDurumu::XmlYok).size(), 1u);
}

// A saved reconciliation read back by the developer tool keeps each row's
// status, so the list recounts the right groups; a row whose status is not
// one of the codes (its label, say) is refused, not counted under a guess.
TEST(YokSayUygula, AracKayitliMutabakatinDurumlariniOkur) {
  const std::filesystem::path arac = cikti::motor_arac_yolu();
  // The tool is a separate program, so the test is skipped where it has not been built.
  if (!std::filesystem::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  cikti::GeciciKlasor k;
  YokSayListesi l = yok_say_yukle(k.yol() / kYokSayDosyasi);
  ASSERT_TRUE(kayit_ekle(l, "2025-03", "T1", "Şahsi gider", "").ok());
  // Saved before any marking, so the tool has to work out the groups from the row states alone.
  const nlohmann::json kayitli = mutabakat_json(ornek_sonuc());
  struct Durum {
    const char* kod;  // written over the status of row T2
    // T1 is on the ignore list and never counted. With T2 as TUTAR_FARKI that leaves E1, T2, two
    // ledger rows and one without XML: "1 1 2 1". Making T2 TAM_ESLESTI moves one from the second
    // figure to the first: "2 0 2 1".
    const char* beklenen_adetler;  // full match, difference, not in the ledger, no XML; empty: refused
  } durumlar[] = {
      {"TUTAR_FARKI", "1 1 2 1"}, {"TAM_ESLESTI", "2 0 2 1"}, {"DEFTERDE_YOK", "1 0 3 1"},
      {"XML_YOK", "1 0 2 2"},     {"TUTAR FARKI", ""},         {"tutar_farki", ""},
      {"", ""},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.kod);
    nlohmann::json j = kayitli;
    // The code below overwrites row 3 by position, so make sure it is T2 first.
    ASSERT_EQ(j["satirlar"][3]["fatura_no"], "T2");
    j["satirlar"][3]["durum"] = d.kod;
    cikti::dosya_yaz(k.yol() / "sonuc.json", json_guzel_yaz(j));
    // The paths are quoted for the shell, and error output is joined to normal output so that the
    // refusal message can be found in the text.
    const std::string cikti = cikti::komut_ciktisi("'" + arac.string() + "' yok-say-uygula '" +
                                                   (k.yol() / kYokSayDosyasi).string() + "' '" +
                                                   (k.yol() / "sonuc.json").string() + "' 2>&1");
    if (!*d.beklenen_adetler) {
      EXPECT_NE(cikti.find("Mutabakat satırının durumu DEFTERDE_YOK, TUTAR_FARKI, XML_YOK ya da TAM_ESLESTI olmalı."),
                std::string::npos)
          << cikti;
      // A refused file gives a message and no JSON, so there is nothing further to compare.
      continue;
    }
    const std::optional<nlohmann::json> o = json_ayristir(cikti);
    ASSERT_TRUE(o) << cikti;
    std::vector<std::string> kodlar;
    for (const auto& r : (*o)["satirlar"]) kodlar.push_back(r["durum"].get<std::string>());
    EXPECT_EQ(kodlar[3], d.kod);
    // With T2 taken out, the other states must be the same in each case, which shows that changing
    // one row disturbs no other.
    kodlar.erase(kodlar.begin() + 3);
    EXPECT_EQ(kodlar, (std::vector<std::string>{"DEFTERDE_YOK", "DEFTERDE_YOK", "TUTAR_FARKI", "XML_YOK",
                                                "TAM_ESLESTI"}));
    const std::string adetler = std::to_string((*o)["tam_eslesen_adet"].get<int>()) + " " +
                                std::to_string((*o)["tutar_farki_adet"].get<int>()) + " " +
                                std::to_string((*o)["defterde_olmayan_adet"].get<int>()) + " " +
                                std::to_string((*o)["xml_olmayan_adet"].get<int>());
    EXPECT_EQ(adetler, d.beklenen_adetler);
  }
}

}  // namespace
