/*
 * Tests how purchase invoices are set against the debit lines of ledger account 191, from single
 * amounts up to a whole period read from folders. Small builders make invoices and ledger lines,
 * okuma wraps the lines into a reading, and defter_mutabakati turns both into rows that bul then
 * looks up by number. Later steps work on those rows: hukumsuz_fatura_notlari rewrites some in
 * place, and mutabakat_json renders the result. Two ideas run through nearly all cases: document
 * numbers meet through a normalised key, not their spelling, and amounts agree up to and including
 * 0.02. The tests share no state, and the randomised ones use fixed seeds, so a failure can be
 * repeated.
 */
#include "reconciler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "defter_kurali.hpp"
#include "donem_mutabakati.hpp"
#include "fatura_durum.hpp"
#include "ornek_fatura.hpp"
#include "platform/json_metin.hpp"
#include "ubl.hpp"
#include "utils.hpp"
#include "cikti_yardimci.hpp"

using namespace motor;

namespace {

// The parsed value is dereferenced without a check, so pass only text that is a well-formed
// decimal number.
Ondalik O(const char* s) { return *Ondalik::oku(s); }

// The one VAT argument fills both the deductible and the borne VAT, while the withheld part stays
// apart. Reconciliation compares the sum: "600.00" with "400.00" withheld counts as 1000.00. The
// base is 1000.00 whatever the VAT, so the two need not fit together.
Fatura fatura(const std::string& no, const char* indirilen, const char* tevkif = "0.00",
              const std::string& tarih = "10.03.2025") {
  Fatura f;
  f.fatura_no = no;
  f.tarih_gib = tarih;
  f.karsi_unvan = "Tedarikçi " + no;
  f.karsi_vkn = "1111111111";
  f.dosya_yolu = "/alis/" + no + ".xml";
  f.matrah = O("1000.00");
  f.indirilen_kdv = O(indirilen);
  f.yuklenilen_kdv = O(indirilen);
  f.tevkif_edilen_kdv = O(tevkif);
  return f;
}

// The key is derived from the number with fatura_no_anahtari, so a line made here meets an invoice
// under any spelling that normalises alike. Entry number, side and line number are all strings in
// a row; swapping them compiles without complaint.
Defter191Satiri satir(const std::string& belge_no, const char* tutar, const std::string& yevmiye = "10",
                      const std::string& taraf = "D", const std::string& satir_no = "2") {
  Defter191Satiri s;
  s.yevmiye_no = yevmiye;
  s.yevmiye_tarih = "2025-03-05";
  s.madde_aciklama = "Alış kaydı";
  s.satir_no = satir_no;
  s.hesap_kodu = "191.01";
  s.hesap_adi = "İNDİRİLECEK KDV";
  s.borc_alacak = taraf;
  s.belge_tipi = "invoice";
  s.belge_no = belge_no;
  s.belge_anahtari = fatura_no_anahtari(belge_no);
  // A line without a document number gets no document date either, which makes the ledger-only row
  // fall back to the entry date.
  s.belge_tarihi = belge_no.empty() ? "" : "2025-03-04";
  s.tutar = O(tutar);
  return s;
}

Defter191Okumasi okuma(std::vector<Defter191Satiri> satirlar) {
  Defter191Okumasi o;
  o.borc_toplami = *Ondalik::parcalardan(0, 2, false);
  // The total has to be taken before the lines are moved into the reading below. Only the exact
  // side "D" is added, so "C" and also lower-case "d" leave it unchanged.
  for (const auto& s : satirlar)
    if (s.borc_alacak == "D") o.borc_toplami += s.tutar;
  o.satirlar = std::move(satirlar);
  o.dosyalar = {"a-y-1.xml"};
  return o;
}

// Returns the first row with this shown number, or null. The pointer goes into the result's own
// vector, so it must not be used after that result is assigned again or its rows are replaced.
const MutabakatSatiri* bul(const MutabakatSonucu& s, const std::string& no) {
  for (const auto& r : s.satirlar)
    if (r.fatura_no == no) return &r;
  return nullptr;
}

// --- Matching one invoice against one ledger document ----------------------

TEST(DefterMutabakati, TutarVeToleransTablosu) {
  // The expected difference is invoice minus ledger: 1000.00 - 999.98 = 0.02 still matches,
  // 1000.00 - 999.97 = 0.03 does not. Both signs are listed because the limit applies to the size
  // of the difference, while the row keeps its sign.
  struct Durum {
    const char* defter;
    const char* durum;
    const char* fark;
  } durumlar[] = {
      {"1000.00", "TAM_ESLESTI", "0.00"},  {"999.98", "TAM_ESLESTI", "0.02"},
      {"1000.02", "TAM_ESLESTI", "-0.02"}, {"999.97", "TUTAR_FARKI", "0.03"},
      {"1000.03", "TUTAR_FARKI", "-0.03"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.defter);
    auto s = defter_mutabakati(std::vector{fatura("ABC2025000000001", "1000.00")},
                               okuma({satir("ABC2025000000001", d.defter)}), "2025", "03");
    ASSERT_EQ(s.satirlar.size(), 1u);
    const auto& r = s.satirlar[0];
    EXPECT_EQ(durum_kodu(r.durum), d.durum);
    EXPECT_EQ(r.fark.metin(), d.fark);
    EXPECT_EQ(r.defter_kdv.metin(), d.defter);
    EXPECT_EQ(r.yevmiye_no, "10");
    EXPECT_EQ(r.hesap_kodu, "191.01");
    ASSERT_EQ(r.defter_detaylari.size(), 1u);
    EXPECT_EQ(r.dosya_yolu, "/alis/ABC2025000000001.xml");
    if (std::string(d.durum) == "TAM_ESLESTI") {
      EXPECT_EQ(r.durum_etiketi, "TAM UYUMLU");
      EXPECT_EQ(r.aciklama, "Fatura ve KDV tutarı e-Defter 191 kaydı ile birebir uyuşuyor.");
      // The matched total takes the invoice's VAT, so it is 1000.00 even where the ledger holds
      // 999.98 or 1000.02.
      EXPECT_EQ(s.tam_eslesen_kdv.metin(), "1000.00");
      EXPECT_TRUE(s.tam_uyumlu_mu);
    } else {
      EXPECT_EQ(r.durum_etiketi, "TUTAR FARKI");
      EXPECT_FALSE(s.tam_uyumlu_mu);
      EXPECT_EQ(s.toplam_fark.metin(), "0.03");  // absolute, whatever the sign
    }
  }
  // Messages write amounts the Turkish way, 1.000,00, while metin() gives 1000.00. This case pins
  // the full sentence, so a change of wording has to be made here too.
  auto s = defter_mutabakati(std::vector{fatura("A1", "1000.00")}, okuma({satir("A1", "999.97")}), "2025", "03");
  EXPECT_EQ(s.satirlar[0].aciklama,
            "XML KDV'si (1.000,00 TL) ile resmi defterdeki 191 KDV'si (999,97 TL) farklı! Fark: 0,03 TL");
}

TEST(DefterMutabakati, MukerrerKayitVeTevkifatNotu) {
  // Booked twice in two entries: the label says so and the note names both.
  auto s = defter_mutabakati(std::vector{fatura("A1", "100.00")},
                             okuma({satir("A1", "100.00", "7"), satir("A-1", "100.00", "12")}), "2025", "03");
  // "A1" and "A-1" have the same key, so their lines are added before comparing: 100.00 + 100.00 =
  // 200.00, and 100.00 - 200.00 gives -100.00. The status code stays the ordinary amount
  // difference; only the label and the note tell of the double booking.
  ASSERT_EQ(s.satirlar.size(), 1u);
  EXPECT_EQ(durum_kodu(s.satirlar[0].durum), "TUTAR_FARKI");
  EXPECT_EQ(s.satirlar[0].durum_etiketi, "TUTAR FARKI (MÜKERRER KAYIT)");
  EXPECT_EQ(s.satirlar[0].yevmiye_no, "12, 7");  // byte order, not numeric
  EXPECT_EQ(s.satirlar[0].aciklama,
            "XML KDV'si (100,00 TL) ile resmi defterdeki 191 KDV'si (200,00 TL) farklı! Fark: -100,00 TL"
            " | Aynı belge e-Defter'de 2 satır olarak kayıtlı (Yevmiye: 12, 7); mükerrer kayıt şüphesi, "
            "muhasebeci düzeltmeli.");
  EXPECT_EQ(s.satirlar[0].defter_detaylari.size(), 2u);

  // Two lines that together make the invoice's VAT are no double booking.
  s = defter_mutabakati(std::vector{fatura("A1", "200.00")},
                        okuma({satir("A1", "100.00"), satir("A1", "100.00")}), "2025", "03");
  EXPECT_EQ(durum_kodu(s.satirlar[0].durum), "TAM_ESLESTI");
  EXPECT_EQ(s.satirlar[0].yevmiye_no, "10");  // one journal number shown once

  // Withheld invoice whose ledger holds only the seller's part.
  s = defter_mutabakati(std::vector{fatura("T1", "600.00", "400.00")}, okuma({satir("T1", "600.00")}), "2025",
                        "03");
  // The invoice's full VAT is 600.00 + 400.00 = 1000.00, so the ledger's 600.00 leaves exactly the
  // withheld 400.00 open. The status is still a difference; the added note explains where it comes
  // from.
  EXPECT_EQ(s.satirlar[0].durum_etiketi, "TUTAR FARKI");
  EXPECT_EQ(s.satirlar[0].aciklama,
            "XML KDV'si (1.000,00 TL) ile resmi defterdeki 191 KDV'si (600,00 TL) farklı! Fark: 400,00 TL"
            " | Tevkifatlı fatura: defterde yalnız satıcıya ödenen KDV kayıtlı; tevkif edilen 400,00 TL 191'e "
            "işlenmemiş (KDV-2 ile ayrıca indirim konusu yapılır).");
}

// --- The rows' ledger lines and texts ---------------------------------------

TEST(DefterMutabakati, SatirlarDefteriPaylasir) {
  // The rows point at the reading's own debit lines, the credit line between
  // them left out, and keep them alive after the result and the caller's
  // handle are gone.
  auto defter = std::make_shared<Defter191Okumasi>(
      okuma({satir("A1", "50.00", "3"), satir("A1", "9.00", "4", "C"), satir("A1", "50.00", "5"), satir("B7", "8.00")}));
  // Kept only to compare addresses while the reading is alive. It owns nothing and must not be
  // followed once the last owner is gone.
  const Defter191Okumasi* ham = defter.get();
  MutabakatSatiri a1, b7;
  {
    auto s = defter_mutabakati(std::vector{fatura("A1", "100.00")}, defter, "2025", "03");
    ASSERT_EQ(s.satirlar.size(), 2u);
    // Picks the rows by number, so this test does not depend on the sort order.
    a1 = s.satirlar[0].fatura_no == "A1" ? s.satirlar[0] : s.satirlar[1];
    b7 = s.satirlar[0].fatura_no == "B7" ? s.satirlar[0] : s.satirlar[1];
    ASSERT_EQ(a1.defter_detaylari.size(), 2u);
    // Equal addresses show that the row refers to the reading's line itself and not to a copy. The
    // indexes jump from 0 to 2 because the credit line sits at 1.
    EXPECT_EQ(&a1.defter_detaylari[0], &ham->satirlar[0]);
    EXPECT_EQ(&a1.defter_detaylari[1], &ham->satirlar[2]);
    EXPECT_EQ(&b7.defter_detaylari.front(), &ham->satirlar[3]);
  }
  // The result ended with the block above, so after this the copied rows a1 and b7 are the only
  // ones left to keep the reading alive.
  defter.reset();
  std::vector<std::string> yevmiyeler;
  for (const Defter191Satiri& d : a1.defter_detaylari) yevmiyeler.push_back(d.yevmiye_no + ":" + d.tutar.metin());
  EXPECT_EQ(yevmiyeler, (std::vector<std::string>{"3:50.00", "5:50.00"}));
  EXPECT_EQ(durum_kodu(b7.durum), "XML_YOK");
  EXPECT_EQ(b7.defter_detaylari[0].belge_no, "B7");

  // The copying form gives the same rows.
  auto kopya = defter_mutabakati(std::vector{fatura("A1", "100.00")}, okuma({satir("A1", "100.00")}), "2025", "03");
  ASSERT_EQ(kopya.satirlar.size(), 1u);
  EXPECT_EQ(kopya.satirlar[0].defter_detaylari[0].tutar.metin(), "100.00");
}

TEST(DefterMutabakati, SabitMetinlerVeNotlar) {
  // Rows start from the same fixed sentence; a note on one leaves the other.
  auto s = defter_mutabakati(std::vector{fatura("A1", "180.00"), fatura("B1", "180.00")},
                             okuma({satir("X9", "180.00")}), "2025", "03");
  // X9 is a single ledger document, so only one of the two equal invoices can be paired with it.
  // A1 comes first and gets the note; B1 keeps the bare sentence, which is what makes the
  // comparison below possible.
  ASSERT_EQ(s.satirlar.size(), 3u);
  const std::string yok =
      "Fatura XML klasöründe mevcut ancak e-Defter 191 hesabında kayıtlı değil! (GİB iade kuralı: Deftere "
      "girmeyen fatura iadeye konu edilemez)";
  EXPECT_EQ(bul(s, "B1")->aciklama, yok);
  EXPECT_EQ(bul(s, "A1")->aciklama.gorunum().substr(0, yok.size()), yok);
  EXPECT_NE(bul(s, "A1")->aciklama.find(" | OLASI EŞLEŞME"), std::string::npos);

  // Appending to a copied row must give the copy a text of its own. If it wrote through to shared
  // text, B1 in the result would change too.
  MutabakatSatiri kopya = *bul(s, "B1");
  kopya.aciklama += " | not";
  EXPECT_EQ(kopya.aciklama, yok + " | not");
  EXPECT_EQ(bul(s, "B1")->aciklama, yok);
  kopya.durum_etiketi = std::string("ELLE");
  EXPECT_EQ(kopya.durum_etiketi + "!", "ELLE!");
  EXPECT_EQ(bul(s, "B1")->durum_etiketi, "DEFTERDE YOK");

  // Rows made by hand hold lines of their own.
  MutabakatSatiri elle;
  // Built from a vector, the window holds its lines itself, with no reading behind it. The copy
  // taken next must still have them after the first row is reset.
  elle.defter_detaylari = DefterDetaylari(std::vector{satir("C3", "1.00")});
  MutabakatSatiri ikinci = elle;
  elle = MutabakatSatiri();
  ASSERT_EQ(ikinci.defter_detaylari.size(), 1u);
  EXPECT_EQ(ikinci.defter_detaylari[0].belge_no, "C3");
  EXPECT_TRUE(elle.defter_detaylari.empty());
  // An empty window must give equal begin and end, so that loops over a row without ledger lines
  // do nothing.
  EXPECT_EQ(elle.defter_detaylari.begin(), elle.defter_detaylari.end());
}

// The rows point into what the result holds: the invoices' texts copied
// once, the ledger reading shared. Neither the result nor a row copied out
// of it may depend on the caller's invoices or reading staying alive.
TEST(DefterMutabakati, SatirlarGirdilerindenUzunYasar) {
  // Each invoice brings out another kind of text: A1 is booked in two entries, B2 has 50.00
  // against 40.00, and C3's 180.00 lies within 0.02 of X9's 180.01. The 200 and 300 character
  // texts are too long for a string's inline buffer, so they sit on the heap and are truly freed
  // with the inputs.
  auto girdiler = std::make_unique<std::vector<Fatura>>(std::vector{
      fatura("A1", "100.00"), fatura("B2", "50.00", "0.00", "02.03.2025"), fatura("C3", "180.00"),
      fatura("UZUN-FATURA-NUMARASI-2025-000000001", "70.00")});
  (*girdiler)[0].karsi_unvan = std::string(200, 'x') + " Ticaret";
  (*girdiler)[0].dosya_yolu = "/alis/" + std::string(300, 'a') + ".xml";
  // Entry 125 without a document number is the source of the made-up number YEV-125 looked for
  // below.
  auto yevsiz = satir("", "7.00", "125", "D", "3");
  auto defter = std::make_shared<Defter191Okumasi>(
      okuma({satir("A1", "60.00", "3"), satir("A1", "40.00", "4"), satir("B2", "40.00", "5"), satir("X9", "180.01", "6"),
             yevsiz, satir("uzun-fatura-numarasi-2025-000000001", "70.00", "7")}));
  // Held by pointer so that the result can be destroyed at a chosen moment while rows copied from
  // it live on.
  auto s = std::make_unique<MutabakatSonucu>(defter_mutabakati(*girdiler, defter, "2025", "03"));
  hukumsuz_fatura_notlari(s->satirlar, {});
  // This text is the reference for the later comparisons, so it has to be taken while invoices and
  // reading still exist.
  const std::string once = json_kisa_yaz(mutabakat_json(*s));
  // Every kind of text is in the result: a joined journal list, a note, a made-up number.
  for (const char* parca : {"\"3, 4\"", "OLASI EŞLEŞME", "YEV-125", "TUTAR FARKI", "/alis/aaaa"})
    EXPECT_NE(once.find(parca), std::string::npos) << parca;

  // The inputs' memory is freed and reused before the result is read again.
  girdiler.reset();
  defter.reset();
  std::vector<std::string> ustune(64, std::string(512, '#'));
  EXPECT_TRUE(json_kisa_yaz(mutabakat_json(*s)) == once);

  // A row copied out lives on after its result; its copy and a changed copy stay apart.
  MutabakatSatiri a1 = *bul(*s, "A1");
  // The whole list is copied before the result goes, so that every row, not just A1, can be
  // written out again at the end.
  std::vector<MutabakatSatiri> hepsi = s->satirlar;
  s.reset();
  // Allocates again after the result is freed, with another fill character, so a row still
  // pointing into the old memory would likely show it.
  ustune.assign(64, std::string(512, '%'));
  EXPECT_EQ(a1.cari_unvan, std::string(200, 'x') + " Ticaret");
  EXPECT_EQ(a1.yevmiye_no, "3, 4");
  EXPECT_EQ(a1.defter_detaylari[1].tutar.metin(), "40.00");
  MutabakatSatiri degisen = a1;
  degisen.aciklama += " | not";
  degisen.cari_unvan = std::string("başka");
  EXPECT_EQ(a1.cari_unvan, std::string(200, 'x') + " Ticaret");
  EXPECT_EQ(a1.aciklama.find(" | not"), std::string::npos);
  MutabakatSonucu yeniden;
  yeniden.satirlar = std::move(hepsi);
  // Only the rows are compared. The new result has default totals, year and month, which differ
  // from those in the saved text.
  EXPECT_TRUE(mutabakat_json(yeniden)["satirlar"] == nlohmann::json::parse(once)["satirlar"]);
}

// The texts the reconciliation wrote live as long as its result: replacing
// a row's ledger window leaves them whole, and a copy of the result keeps
// them after the result is gone.
TEST(DefterMutabakati, MetinlerSonucIleYasar) {
  std::vector<Fatura> faturalar{fatura("A1", "100.00"), fatura("C3", "180.00"),
                                fatura("UZUN-FATURA-NUMARASI-2025-000000001", "9.00")};
  faturalar[0].karsi_unvan = std::string(200, 'x') + " Ticaret";
  // The reading is a temporary here, so after this statement nothing outside the result holds it.
  auto s = std::make_unique<MutabakatSonucu>(defter_mutabakati(
      faturalar, okuma({satir("A1", "60.00", "3"), satir("A1", "40.00", "4"), satir("X9", "180.01", "6")}), "2025",
      "03"));
  // Joins each row's texts into strings of their own, so that a saved list does not change or
  // dangle together with the rows it came from.
  auto metinler = [](const MutabakatSonucu& m) {
    std::vector<std::string> v;
    for (const MutabakatSatiri& r : m.satirlar)
      v.push_back(r.fatura_no + "|" + r.fatura_tarihi + "|" + r.cari_unvan + "|" + r.cari_vkn + "|" + r.yevmiye_no +
                  "|" + r.durum_etiketi + "|" + r.aciklama + "|" + r.dosya_yolu);
    return v;
  };
  const std::vector<std::string> once = metinler(*s);
  // Four rows: C3 and the long number are not in the ledger, X9 has no invoice, and A1 matches
  // with 60.00 + 40.00. Unbooked rows sort first and C3 comes before the long number, so row 0 is
  // C3, whose 180.00 pairs with X9's 180.01.
  ASSERT_EQ(once.size(), 4u);
  EXPECT_NE(once[0].find("OLASI EŞLEŞME"), std::string::npos) << once[0];
  // Empties every row's window, so the rows no longer hold the reading through it. The texts have
  // to survive by what the result itself owns.
  for (MutabakatSatiri& r : s->satirlar) r.defter_detaylari = DefterDetaylari();
  faturalar = {};
  std::vector<std::string> ustune(64, std::string(512, '#'));
  EXPECT_EQ(metinler(*s), once);
  const MutabakatSonucu kopya = *s;
  s.reset();
  ustune.assign(64, std::string(512, '%'));
  EXPECT_EQ(metinler(kopya), once);
}

// The text type has two forms: sabit only views characters that live elsewhere, such as a literal,
// while one made from a std::string owns them. Copies, moves and appends must behave the same from
// outside in both forms.
TEST(SatirMetni, KopyaVeSahiplik) {
  SatirMetni sabit = SatirMetni::sabit("sabit metin");
  SatirMetni sahip = std::string("kendi metni");
  SatirMetni kopya = sahip;
  // The copy is changed and the source checked after it, since sharing the buffer between the two
  // would show up in sahip.
  kopya += " ve eki";
  EXPECT_EQ(sahip, "kendi metni");
  EXPECT_EQ(kopya, "kendi metni ve eki");
  SatirMetni tasinan = std::move(kopya);
  EXPECT_EQ(tasinan, "kendi metni ve eki");
  EXPECT_TRUE(kopya.empty());  // NOLINT: a moved-from text is empty
  // Self-assignment must not drop the old text before reading it as the source.
  tasinan = tasinan;
  EXPECT_EQ(tasinan, "kendi metni ve eki");
  tasinan = sabit;
  EXPECT_EQ(tasinan.gorunum().data(), sabit.gorunum().data());  // a view stays a view
  // A view cannot be extended in place, so appending has to turn this text into an owned one
  // first. The constant it was copied from stays as it was.
  tasinan += "!";
  EXPECT_EQ(tasinan, "sabit metin!");
  EXPECT_EQ(sabit, "sabit metin");
  tasinan.clear();
  EXPECT_TRUE(tasinan.empty());
  EXPECT_EQ(tasinan, "");
  // Comparison goes by content: an empty text is equal whether it was default-made or is a view of
  // an empty literal.
  EXPECT_EQ(SatirMetni() <=> SatirMetni::sabit(""), std::strong_ordering::equal);
  EXPECT_EQ(SatirMetni("AB") <=> SatirMetni("ABC"), std::strong_ordering::less);
}

// Rows sorted through their made-once keys as the plain comparison sorts them,
// with numbers past sixteen bytes, prefixes, high bytes and dates of every form.
TEST(MutabakatSirasi, PaketAnahtarDuzKarsilastirmayaEsit) {
  const MutabakatDurumu durumlar[] = {MutabakatDurumu::TamEslesti, MutabakatDurumu::TutarFarki,
                                      MutabakatDurumu::DefterdeYok, MutabakatDurumu::XmlYok};
  // The picks below use rastgele(9) here and rastgele(8) for the number pieces, so those arguments
  // must follow the lengths of the lists. The first three dates share the sort key 2025-03-05,
  // which forces the order on to the invoice number.
  const char* tarihler[] = {"05.03.2025", "  05.03.2025 ", "2025-03-05", "06.03.2025", "5.3.2025", "",
                            "ÇŞ.ĞÜ.İÖ12", "31.12.2024", "2025"};
  // The zero byte needs the counted constructor, because a literal would end at it. Two eight-byte
  // pieces such as "ABC20250" and "00000001" fill sixteen bytes exactly, and a third goes past
  // them.
  const std::string parcalar[] = {"A", "0", std::string(1, '\0'), "\xC4\xB0", "ABC20250", "00000001", "00000002", "Z"};
  uint32_t tohum = 777;
  // The comma operator first advances the state, then returns fifteen of its upper bits modulo n,
  // a value from 0 to n - 1. The unsigned arithmetic wraps by definition, so the sequence is the
  // same on every platform.
  auto rastgele = [&](uint32_t n) { return tohum = tohum * 1103515245u + 12345u, ((tohum >> 16) & 0x7fff) % n; };
  for (int tur = 0; tur < 30; ++tur) {
    std::vector<MutabakatSatiri> satirlar(1 + rastgele(60));
    for (std::size_t i = 0; i < satirlar.size(); ++i) {
      MutabakatSatiri& r = satirlar[i];
      r.durum = durumlar[rastgele(4)];
      r.fatura_tarihi = tarihler[rastgele(9)];
      std::string no;
      // Joins zero to four pieces, so empty numbers occur as well.
      for (uint32_t k = rastgele(5); k > 0; --k) no += parcalar[rastgele(8)];
      r.fatura_no = no;
      r.cari_vkn = std::to_string(i);  // which row it was
    }
    // Numbers that agree in their first sixteen bytes and differ after them.
    for (const char* son : {"9", "12", "1", "2"}) {
      MutabakatSatiri& r = satirlar.emplace_back();
      r.durum = MutabakatDurumu::TamEslesti;
      r.fatura_tarihi = "05.03.2025";
      // "ABC2025000000001" is exactly sixteen bytes. The tails are compared as bytes, giving the
      // order 1, 12, 2, 9 and not the numeric one.
      r.fatura_no = "ABC2025000000001" + std::string(son);
      // The row is already in the vector, so its index is size() - 1 and the labels continue
      // without a repeat. The reference r is taken anew on each pass because emplace_back may move
      // the rows.
      r.cari_vkn = std::to_string(satirlar.size() - 1);
    }
    std::vector<MutabakatSatiri> beklenen = satirlar;
    // The expected order keeps equal rows in their input order. As the labels are unique and
    // compared one by one, mutabakat_satirlarini_sirala has to leave ties in input order too.
    std::stable_sort(beklenen.begin(), beklenen.end(),
                     [](const MutabakatSatiri& a, const MutabakatSatiri& b) { return mutabakat_sirasi(a, b) < 0; });
    mutabakat_satirlarini_sirala(satirlar);
    std::vector<std::string> alinan, istenen;
    for (const auto& r : satirlar) alinan.push_back(r.cari_vkn.metin());
    for (const auto& r : beklenen) istenen.push_back(r.cari_vkn.metin());
    EXPECT_EQ(alinan, istenen) << tur;
  }
}

TEST(BelgeGrupla, UzunVeKisaAnahtarlar) {
  // Keys up to sixteen bytes are held in the lookup table, longer ones pointed at.
  const std::string on_alti = "ABCDEFGHIJKLMNOP";
  std::vector<Defter191Satiri> satirlar = {satir(on_alti + "1", "1.00"), satir(on_alti + "2", "2.00"),
                                           satir(on_alti, "3.00"),       satir(on_alti.substr(0, 15), "4.00"),
                                           satir(on_alti + "1", "5.00"), satir(on_alti, "6.00")};
  auto borc = borc_satirlari(satirlar);
  BelgeGruplamasi g = belge_grupla(borc);
  // Six lines give four groups, in the order in which each key first appears. The key ending in 1
  // adds 1.00 + 5.00 = 6.00, and the sixteen-byte key 3.00 + 6.00 = 9.00.
  ASSERT_EQ(g.gruplar.size(), 4u);
  std::vector<std::string> toplamlar;
  for (const auto& grup : g.gruplar)
    toplamlar.push_back(std::string(grup.anahtar) + "=" + defter_toplami(grup.defter_satirlari).metin());
  EXPECT_EQ(toplamlar, (std::vector<std::string>{on_alti + "1=6.00", on_alti + "2=2.00", on_alti + "=9.00",
                                                 on_alti.substr(0, 15) + "=4.00"}));
  EXPECT_EQ(g.bul(on_alti + "2"), std::optional<std::size_t>(1));
  // Shares its first sixteen bytes with three stored keys and differs only in the seventeenth, so
  // a lookup that stopped at sixteen would find a wrong group.
  EXPECT_EQ(g.bul(on_alti + "3"), std::nullopt);
  EXPECT_EQ(g.bul(on_alti.substr(0, 14)), std::nullopt);
  EXPECT_EQ(g.bul(""), std::nullopt);
}

TEST(BelgeGrupla, BelgesizVeUzunAnahtarlar) {
  // A line without a document number stands alone under its made-up key,
  // which no invoice finds; a long key is found only whole.
  const std::string uzun(40, 'x');
  auto belgesiz = satir("", "1.00", "125", "D", "3");
  std::vector<Defter191Satiri> satirlar = {belgesiz, satir("2025-03-01", "2.00"), satir(uzun, "3.00"),
                                           satir("", "4.00", "125", "D", "4"), satir(uzun, "5.00")};
  auto borc = borc_satirlari(satirlar);
  BelgeGruplamasi g = belge_grupla(borc);
  std::vector<std::string> gruplar;
  for (const auto& grup : g.gruplar)
    gruplar.push_back(std::string(grup.anahtar) + "=" + defter_toplami(grup.defter_satirlari).metin());
  EXPECT_EQ(gruplar, (std::vector<std::string>{"NO_DOC_125_3=1.00", fatura_no_anahtari("2025-03-01") + "=2.00",
                                               fatura_no_anahtari(uzun) + "=8.00", "NO_DOC_125_4=4.00"}));
  EXPECT_EQ(g.bul(fatura_no_anahtari(uzun)), std::optional<std::size_t>(2));
  EXPECT_EQ(g.bul(fatura_no_anahtari(std::string(39, 'x'))), std::nullopt);
  EXPECT_EQ(g.bul(fatura_no_anahtari("2025-03-01")), std::optional<std::size_t>(1));
  EXPECT_EQ(g.bul(std::string_view()), std::nullopt);
}

TEST(BelgeGrupla, HerUzunluktaAnahtar) {
  // Keys of every length around sixteen bytes, with one prefix of the
  // other and also differing only in their last byte: each its own group.
  std::vector<std::string> anahtarlar;
  // Each length adds two keys; length 3 gives "ABC" and "AAZ". That makes forty different keys, of
  // which every alphabet key is a prefix of the next one.
  for (std::size_t n = 1; n <= 20; ++n) {
    anahtarlar.push_back(std::string("ABCDEFGHIJKLMNOPQRST").substr(0, n));
    anahtarlar.push_back(std::string(n - 1, 'A') + "Z");
  }
  std::vector<Defter191Satiri> satirlar;
  for (const std::string& a : anahtarlar) satirlar.push_back(satir(a, "1.00"));
  auto borc = borc_satirlari(satirlar);
  BelgeGruplamasi g = belge_grupla(borc);
  ASSERT_EQ(g.gruplar.size(), anahtarlar.size());
  // Groups keep the order of the lines and no key repeats, so key i has to be found at position i.
  for (std::size_t i = 0; i < anahtarlar.size(); ++i)
    EXPECT_EQ(g.bul(anahtarlar[i]), std::optional<std::size_t>(i)) << anahtarlar[i];
  EXPECT_EQ(g.bul("ABCDEFGHIJKLMNOPQRSU"), std::nullopt);
  EXPECT_EQ(g.bul("ABCDEFGY"), std::nullopt);
  EXPECT_EQ(g.bul("ABD"), std::nullopt);
}

TEST(MukerrerKayitMi, Kosullar) {
  // The sum of the lines is tested against the possible ways of booking twice. 100.02 + 100.02 =
  // 200.04 is just within 2 × 0.02 of 200.00, while 100.03 + 100.02 = 200.05 is over. For 1000.00
  // split into 300.00 and 700.00, the sums 1300.00 and 1700.01 count as double, but 1500.00 is
  // near none of 2000.00, 1300.00 and 1700.00.
  struct Durum {
    std::vector<const char*> satirlar;
    const char* x;
    const char* i;
    const char* t;
    bool beklenen;
  } durumlar[] = {
      {{"100.00"}, "100.00", "100.00", "0", false},                     // one line
      {{"100.00", "100.00"}, "100.00", "100.00", "0", true},            // n × X
      {{"100.02", "100.02"}, "100.00", "100.00", "0", true},            // within n × 0.02
      {{"100.03", "100.02"}, "100.00", "100.00", "0", false},
      {{"100.00", "100.00"}, "0.00", "0.00", "0", false},               // X must be positive
      {{"1000.00", "300.00"}, "1000.00", "300.00", "700.00", true},     // X + I
      {{"1000.00", "700.01"}, "1000.00", "300.00", "700.00", true},     // X + T
      {{"1000.00", "500.00"}, "1000.00", "300.00", "700.00", false},
  };
  for (const auto& d : durumlar) {
    std::vector<Defter191Satiri> v;
    for (const char* t : d.satirlar) v.push_back(satir("A1", t));
    // The pointers are collected in a second loop, once v is full, because a push_back that grows
    // v would move the lines and leave earlier pointers dangling.
    std::vector<const Defter191Satiri*> p;
    for (const auto& s : v) p.push_back(&s);
    EXPECT_EQ(mukerrer_kayit_mi(p, O(d.x), O(d.i), O(d.t)), d.beklenen) << d.satirlar.size() << " " << d.x;
  }
}

// --- Ledger documents, keys and the ledger-only rows -------------------------

TEST(DefterMutabakati, BelgesizSatirVeAnahtarlar) {
  // With the number and both comments empty, nothing on the line can name the other party, so the
  // row falls back to the fixed name "Defter Kaydı".
  auto yevsiz = satir("", "50.00", "125", "D", "3");
  yevsiz.madde_aciklama = "";
  yevsiz.satir_aciklama = "";
  std::vector<Defter191Satiri> satirlar = {satir("0001234", "20.00"), yevsiz, satir("X9", "5.00", "11", "C")};
  auto borc = borc_satirlari(satirlar);
  ASSERT_EQ(borc.size(), 2u);  // the credit line takes no part
  auto gruplar = belge_anahtarlari(borc);
  ASSERT_EQ(gruplar.size(), 2u);
  // Leading zeros drop out of the key, which lets the ledger's 0001234 meet invoice 1234 further
  // down.
  EXPECT_EQ(gruplar[0].anahtar, "1234");
  EXPECT_EQ(gruplar[1].anahtar, "NO_DOC_125_3");

  auto s = defter_mutabakati(std::vector{fatura("1234", "20.00")}, okuma(satirlar), "2025", "03");
  ASSERT_EQ(s.satirlar.size(), 2u);
  EXPECT_EQ(durum_kodu(s.satirlar[0].durum), "XML_YOK");
  EXPECT_EQ(s.satirlar[0].fatura_no, "YEV-125");
  EXPECT_EQ(s.satirlar[0].fatura_tarihi, "05.03.2025");  // the entry date, as it has no document date
  EXPECT_EQ(s.satirlar[0].cari_unvan, "Defter Kaydı");
  EXPECT_EQ(s.satirlar[0].cari_vkn, "");
  EXPECT_EQ(s.satirlar[0].durum_etiketi, "XML'İ YOK");
  EXPECT_EQ(s.satirlar[0].fark.metin(), "-50.00");
  EXPECT_EQ(s.satirlar[0].xml_kdv.metin(), "0.00");
  EXPECT_EQ(durum_kodu(s.satirlar[1].durum), "TAM_ESLESTI");  // 0001234 and 1234 are one number
  EXPECT_EQ(s.toplam_defter_adet, 2u);
  // 20.00 + 50.00; the 5.00 credit line enters neither the sum nor the count.
  EXPECT_EQ(s.toplam_defter_borc.metin(), "70.00");
  EXPECT_EQ(s.xml_olmayan_kdv.metin(), "50.00");

  // A ledger-only row with a document number shows it as written, with its date and comment.
  auto t = defter_mutabakati({}, okuma({satir("abc-001", "10.00")}), "2025", "03");
  ASSERT_EQ(t.satirlar.size(), 1u);
  EXPECT_EQ(t.satirlar[0].fatura_no, "abc-001");
  // The document date 2025-03-04 is preferred to the entry date 2025-03-05 when the line has one.
  EXPECT_EQ(t.satirlar[0].fatura_tarihi, "04.03.2025");
  EXPECT_EQ(t.satirlar[0].cari_unvan, "Alış kaydı");
  EXPECT_EQ(t.toplam_xml_adet, 0u);
  EXPECT_EQ(t.toplam_xml_kdv.metin(), "0.00");
}

TEST(DefterMutabakati, AyniAnahtarliIkiFaturaVeYalnizAlacak) {
  // Dash and letter case do not count in the key, so both invoices point at the one ledger
  // document. It is not used up by the first: each is compared with the full 100.00.
  auto s = defter_mutabakati(std::vector{fatura("AB-12", "100.00"), fatura("ab12", "100.00")},
                             okuma({satir("AB12", "100.00")}), "2025", "03");
  ASSERT_EQ(s.satirlar.size(), 2u);  // each compared with the whole document, no XML_YOK row
  EXPECT_EQ(durum_kodu(s.satirlar[0].durum), "TAM_ESLESTI");
  EXPECT_EQ(durum_kodu(s.satirlar[1].durum), "TAM_ESLESTI");

  // Neither "C" nor lower-case "d" is a debit, so the document has no line to compare and the
  // invoice counts as not booked, its full VAT being the difference.
  s = defter_mutabakati(std::vector{fatura("A1", "10.00")}, okuma({satir("A1", "10.00", "1", "C"),
                                                                   satir("A1", "10.00", "1", "d")}),
                        "2025", "03");
  ASSERT_EQ(s.satirlar.size(), 1u);
  EXPECT_EQ(durum_kodu(s.satirlar[0].durum), "DEFTERDE_YOK");
  EXPECT_EQ(s.satirlar[0].fark.metin(), "10.00");
  EXPECT_TRUE(s.satirlar[0].defter_detaylari.empty());
  EXPECT_EQ(s.toplam_defter_adet, 0u);
}

TEST(DefterMutabakati, BosGirdiVeToplamlar) {
  auto s = defter_mutabakati({}, okuma({}), "2025", "3");
  EXPECT_TRUE(s.satirlar.empty());
  EXPECT_TRUE(s.tam_uyumlu_mu);
  EXPECT_EQ(s.ay, "3");  // as the caller gave it
  // Totals to which nothing was added must still print with two decimals.
  for (const Ondalik* d : {&s.toplam_xml_kdv, &s.tam_eslesen_kdv, &s.toplam_fark, &s.defterde_olmayan_kdv,
                           &s.xml_olmayan_kdv})
    EXPECT_EQ(d->metin(), "0.00");

  // The rows round the VAT half away from zero; the total adds it exactly.
  s = defter_mutabakati(std::vector{fatura("A1", "10.004", "0.001"), fatura("A2", "-10.005")}, okuma({}),
                        "2025", "03");
  // A1 is 10.004 + 0.001 = 10.005, shown as 10.01; A2's -10.005 becomes -10.01. The invoice total
  // adds the unrounded values and so keeps three decimals, 0.000, while the unbooked total adds
  // the rounded rows: 10.01 - 10.01 = 0.00.
  EXPECT_EQ(bul(s, "A1")->xml_kdv.metin(), "10.01");
  EXPECT_EQ(bul(s, "A2")->xml_kdv.metin(), "-10.01");
  EXPECT_EQ(s.toplam_xml_kdv.metin(), "0.000");
  EXPECT_EQ(s.defterde_olmayan_adet, 2u);
  EXPECT_EQ(s.defterde_olmayan_kdv.metin(), "0.00");
}

TEST(DefterMutabakati, OlasiEslesme) {
  // L9's 180.01 is within 0.02 of both F1 and F2, so two invoices compete for one ledger document.
  // F0 and L8 are both zero and would pair if zero amounts were allowed.
  auto s = defter_mutabakati(
      std::vector{fatura("F1", "180.00", "0.00", "01.03.2025"), fatura("F2", "180.00", "0.00", "02.03.2025"),
                  fatura("F0", "0.00")},
      okuma({satir("L9", "180.01", "44"), satir("L8", "0.00", "45")}), "2025", "03");
  const auto* f1 = bul(s, "F1");
  const auto* f2 = bul(s, "F2");
  const auto* l9 = bul(s, "L9");
  const auto* l8 = bul(s, "L8");
  // Guards the dereferences below. The pointers also end at the next assignment to s, which is why
  // the last checks call bul again.
  ASSERT_TRUE(f1 && f2 && l9 && l8);
  EXPECT_EQ(durum_kodu(f1->durum), "DEFTERDE_YOK");
  EXPECT_EQ(durum_kodu(l9->durum), "XML_YOK");
  EXPECT_EQ(f1->aciklama,
            "Fatura XML klasöründe mevcut ancak e-Defter 191 hesabında kayıtlı değil! (GİB iade kuralı: Deftere "
            "girmeyen fatura iadeye konu edilemez) | OLASI EŞLEŞME: e-Defter'de aynı tutarlı (180,01 TL) 'L9' "
            "numaralı kayıt var (Yevmiye: 44); belge numarası hatalı girilmiş olabilir.");
  EXPECT_EQ(l9->aciklama,
            "E-Defter 191 hesabında borç kaydı mevcut fakat alis_faturalari klasöründe e-Fatura/e-Arşiv XML'i "
            "bulunamadı. | OLASI EŞLEŞME: XML'de aynı tutarlı (180,00 TL) 'F1' numaralı fatura var; belge "
            "numarası hatalı girilmiş olabilir.");
  EXPECT_EQ(f2->aciklama.find("OLASI"), std::string::npos);  // L9 is taken
  EXPECT_EQ(bul(s, "F0")->aciklama.find("OLASI"), std::string::npos);  // zero VAT never pairs
  EXPECT_EQ(l8->aciklama.find("OLASI"), std::string::npos);

  // Among candidates the earliest ledger document wins, not the closest amount.
  s = defter_mutabakati(std::vector{fatura("F1", "100.00")},
                        okuma({satir("L1", "100.02", "1"), satir("L2", "100.00", "2"), satir("L3", "99.98", "3")}),
                        "2025", "03");
  // All three ledger amounts lie within 0.02 of 100.00. L1 is taken for being first in the ledger,
  // although L2 is exact.
  EXPECT_NE(bul(s, "F1")->aciklama.find("'L1'"), std::string::npos);
  EXPECT_NE(bul(s, "L1")->aciklama.find("OLASI"), std::string::npos);
  EXPECT_EQ(bul(s, "L2")->aciklama.find("OLASI"), std::string::npos);
}

// The indexed pairing against the plain pairwise scan, on many near amounts.
TEST(DefterMutabakati, OlasiEslesmeTaramayaEsit) {
  uint32_t tohum = 12345;
  // The same generator as in the sorting test, giving 0 to 32767 from a fixed seed; callers reduce
  // it with their own modulo.
  auto rastgele = [&] { return tohum = tohum * 1103515245u + 12345u, (tohum >> 16) & 0x7fff; };
  for (int tur = 0; tur < 20; ++tur) {
    std::vector<Fatura> faturalar;
    std::vector<Defter191Satiri> satirlar;
    const int na = 1 + static_cast<int>(rastgele() % 40), nb = 1 + static_cast<int>(rastgele() % 40);
    // Only 24 amounts are possible, 100 to 102 with decimals 10 to 17, so many invoices and ledger
    // lines lie within 0.02 of one another and the choice between candidates is put to the test.
    auto tutar = [&] { return std::to_string(100 + rastgele() % 3) + "." + std::to_string(10 + rastgele() % 8); };
    // Ledger amounts of three places, and some of many, which are compared otherwise.
    auto defter_tutari = [&] {
      std::string t = tutar();
      if (tur % 3 == 1 && rastgele() % 2) t += std::to_string(rastgele() % 10);
      // The tail decides cases at the limit: 100.12 becomes 100.12000000000001, which is
      // 0.02000000000001 away from 100.10 and so no longer a candidate. Comparing after rounding
      // to two places would pair them.
      if (tur % 3 == 2 && rastgele() % 4 == 0) t += "000000000001";
      return t;
    };
    for (int i = 0; i < na; ++i) faturalar.push_back(fatura("F" + std::to_string(i), tutar().c_str()));
    for (int i = 0; i < nb; ++i)
      satirlar.push_back(satir("L" + std::to_string(i), defter_tutari().c_str(), std::to_string(i)));
    auto s = defter_mutabakati(faturalar, okuma(satirlar), "2025", "03");
    std::vector<bool> alindi(nb, false);
    // The plain model: invoices go in input order, and each takes the first free ledger line
    // within 0.02. Input order matters, since the finished rows sort F10 before F2. F and L
    // numbers never share a key, so every row stays unmatched and open to pairing.
    for (int i = 0; i < na; ++i) {
      const auto* ra = bul(s, "F" + std::to_string(i));
      std::string beklenen;
      for (int j = 0; j < nb && beklenen.empty(); ++j) {
        if (alindi[j]) continue;
        if ((O(faturalar[i].indirilen_kdv.metin().c_str()) - satirlar[j].tutar).mutlak() <= O("0.02")) {
          alindi[j] = true;
          beklenen = "L" + std::to_string(j);
        }
      }
      if (beklenen.empty()) {
        EXPECT_EQ(ra->aciklama.find("OLASI"), std::string::npos) << tur << " F" << i;
      } else {
        // The quotes belong to the search text; without them L1 would also be found inside 'L10'.
        EXPECT_NE(ra->aciklama.find("'" + beklenen + "'"), std::string::npos) << tur << " F" << i;
        EXPECT_NE(bul(s, beklenen)->aciklama.find("'F" + std::to_string(i) + "'"), std::string::npos);
      }
    }
    for (int j = 0; j < nb; ++j)
      if (!alindi[j]) EXPECT_EQ(bul(s, "L" + std::to_string(j))->aciklama.find("OLASI"), std::string::npos);
  }
}

TEST(DefterMutabakati, SatirSirasi) {
  auto s = defter_mutabakati(
      std::vector{fatura("T1", "10.00", "0.00", "01.03.2025"), fatura("D2", "5.00", "0.00", "01.01.2025"),
                  fatura("U1", "30.00", "0.00", "02.03.2025"), fatura("D1", "6.00", "0.00", "31.12.2024"),
                  fatura("D0", "7.00", "0.00", "31.12.2024")},
      okuma({satir("T1", "10.00"), satir("U1", "31.00"), satir("X1", "1.00")}), "2025", "03");
  std::vector<std::string> sira;
  for (const auto& r : s.satirlar) sira.push_back(std::string(durum_kodu(r.durum)) + ":" + r.fatura_no);
  // Status comes first, in the order unbooked, amount differs, no invoice, matched; then the date,
  // then the number. D0 and D1 of 31.12.2024 precede D2 of 01.01.2025 although "01" is less than
  // "31" as text, because the date is turned to year-month-day for sorting.
  EXPECT_EQ(sira, (std::vector<std::string>{"DEFTERDE_YOK:D0", "DEFTERDE_YOK:D1", "DEFTERDE_YOK:D2",
                                            "TUTAR_FARKI:U1", "XML_YOK:X1", "TAM_ESLESTI:T1"}));
  EXPECT_EQ(s.tam_eslesen_adet, 1u);
  EXPECT_EQ(s.tutar_farki_adet, 1u);
  EXPECT_EQ(s.defterde_olmayan_adet, 3u);
  EXPECT_EQ(s.xml_olmayan_adet, 1u);
  // 5.00 + 6.00 + 7.00 of the three unbooked invoices.
  EXPECT_EQ(s.defterde_olmayan_kdv.metin(), "18.00");

  // Sorting the finished rows again gives the same order from any start.
  auto ters = s.satirlar;
  std::reverse(ters.begin(), ters.end());
  mutabakat_satirlarini_sirala(ters);
  std::vector<std::string> yeniden;
  for (const auto& r : ters) yeniden.push_back(std::string(durum_kodu(r.durum)) + ":" + r.fatura_no);
  EXPECT_EQ(yeniden, sira);

  MutabakatSatiri a, b;
  a.durum = b.durum = MutabakatDurumu::TamEslesti;
  a.fatura_tarihi = "2025";
  b.fatura_tarihi = "2025-01";
  EXPECT_EQ(mutabakat_sirasi(a, b), std::strong_ordering::less);  // a prefix first
  b.durum = MutabakatDurumu::XmlYok;
  EXPECT_EQ(mutabakat_sirasi(a, b), std::strong_ordering::greater);  // the status before the date
}

// The codes the screen, the files and the reports read, both ways; any other
// text, a row's label or a code in other letters included, names no status.
TEST(MutabakatDurumu, KodTablosu) {
  const std::pair<MutabakatDurumu, const char*> kodlar[] = {{MutabakatDurumu::DefterdeYok, "DEFTERDE_YOK"},
                                                            {MutabakatDurumu::TutarFarki, "TUTAR_FARKI"},
                                                            {MutabakatDurumu::XmlYok, "XML_YOK"},
                                                            {MutabakatDurumu::TamEslesti, "TAM_ESLESTI"}};
  for (const auto& [durum, kod] : kodlar) {
    EXPECT_EQ(durum_kodu(durum), kod);
    EXPECT_EQ(durum_kodu_oku(kod), durum) << kod;
  }
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte in the last entry, making it eight bytes long. As a plain C
  // string it would end after XML_YOK and be read as a valid code.
  for (std::string_view metin :
       {""sv, "tutar_farki"sv, "TAM_ESLESTI "sv, " XML_YOK"sv, "TAM UYUMLU"sv, "DEFTERDE YOK"sv, "XML_YOK\0"sv})
    EXPECT_EQ(durum_kodu_oku(metin), std::nullopt) << metin;
}

TEST(SiralamaTarihi, Tablo) {
  // Outer blanks are cut, then the first ten characters are read and a dotted date is turned
  // round; "5.3.2025" is too short and stays as it is. The last entry has ten characters but
  // sixteen bytes, so it shows that positions are counted in characters, and that digits are not
  // required.
  struct Durum {
    const char* girdi;
    const char* anahtar;
  } durumlar[] = {
      {"05.03.2025", "2025-03-05"},   {"  05.03.2025 ", "2025-03-05"}, {"05.03.2025 10:00", "2025-03-05"},
      {"2025-03-05", "2025-03-05"},   {"2025-03-05T10:00", "2025-03-05"}, {"5.3.2025", "5.3.2025"},
      {"", ""},                       {"ÇŞ.ĞÜ.İÖ12", "İÖ12-ĞÜ-ÇŞ"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(siralama_tarihi(d.girdi), d.anahtar) << d.girdi;
}

// --- Void invoices still booked ----------------------------------------------

TEST(HukumsuzFaturaNotlari, IptalVeRed) {
  Fatura red = fatura("RED1", "180.00");
  red.durum = "HARIC";
  red.gecersiz_durum = "RED";
  red.karsi_unvan = "Reddedilen Satıcı";
  Fatura iptal = fatura("IPT-0007", "50.00");
  iptal.durum = "HARIC";
  iptal.gecersiz_durum = "IPTAL";
  // Void, but without a ledger line: it must not add a row, which the size comparison at the end
  // checks.
  Fatura defterde_degil = fatura("YOK1", "1.00");
  defterde_degil.gecersiz_durum = "IPTAL";
  Fatura eslesen = fatura("OK1", "10.00");

  auto s = defter_mutabakati(std::vector{eslesen},
                             okuma({satir("RED1", "180.00", "1"), satir("IPT 0007", "50.00", "2"),
                                    satir("OK1", "10.00", "3")}),
                             "2025", "03");
  // Kept as it was before the call, because hukumsuz_fatura_notlari changes the rows in place.
  auto once = s;
  // Void invoices find their rows by key, so IPT-0007 reaches the ledger's "IPT 0007". OK1 is
  // passed along to show that an invoice without a void status changes nothing.
  hukumsuz_fatura_notlari(s.satirlar, std::vector{red, iptal, defterde_degil, fatura("OK1", "10.00")});
  const auto* r = bul(s, "RED1");
  const auto* i = bul(s, "IPT 0007");
  ASSERT_TRUE(r && i);
  EXPECT_EQ(durum_kodu(r->durum), "XML_YOK");
  EXPECT_EQ(r->durum_etiketi, "REDDEDİLEN FATURA DEFTERDE");
  EXPECT_EQ(r->aciklama,
            "Portal durumuna göre bu fatura reddedilen (hükümsüz) olduğu hâlde e-Defter 191'de 180,00 TL KDV "
            "indirim olarak kayıtlı! İndirimin düzeltilmesi gerekir.");
  EXPECT_EQ(r->cari_unvan, "Reddedilen Satıcı");
  EXPECT_EQ(r->dosya_yolu, "/alis/RED1.xml");
  // The invoice carries 1111111111, but the row takes over only its name and file path; the tax
  // number stays empty.
  EXPECT_EQ(r->cari_vkn, "");
  EXPECT_EQ(i->durum_etiketi, "İPTAL EDİLEN FATURA DEFTERDE");
  EXPECT_EQ(i->aciklama,
            "Portal durumuna göre bu fatura iptal edilen (hükümsüz) olduğu hâlde e-Defter 191'de 50,00 TL KDV "
            "indirim olarak kayıtlı! İndirimin düzeltilmesi gerekir.");
  // Lower-casing "İ" by the general Unicode rule gives an i followed by U+0307, bytes CC 87. The
  // word in the sentence must have a plain i.
  EXPECT_EQ(i->aciklama.find("\xCC\x87"), std::string::npos);  // no combining dot above
  EXPECT_EQ(i->fatura_no, "IPT 0007");  // the ledger's number, as written
  EXPECT_EQ(i->defter_detaylari.size(), 1u);
  // Matched rows and the totals stay as they were.
  EXPECT_EQ(bul(s, "OK1")->aciklama, bul(once, "OK1")->aciklama);
  EXPECT_EQ(s.xml_olmayan_adet, 2u);
  // 180.00 + 50.00: the rows get another label but are still counted as ledger entries without an
  // invoice.
  EXPECT_EQ(s.xml_olmayan_kdv.metin(), "230.00");
  EXPECT_EQ(s.satirlar.size(), once.satirlar.size());
}

// --- The screen's JSON and the keyword setting -------------------------------

TEST(MutabakatJson, AlanlarVeBicimler) {
  MutabakatSonucu bos;
  bos.yil = "2025";
  bos.ay = "03";
  auto j = mutabakat_json(bos);
  EXPECT_TRUE(j["satirlar"].is_array());
  EXPECT_TRUE(j["satirlar"].empty());
  EXPECT_EQ(j["toplam_xml_kdv"], "0.00");
  EXPECT_EQ(j["toplam_xml_adet"], 0);
  EXPECT_EQ(j["tam_uyumlu_mu"], true);
  // Pins the number of top-level keys, so a field added to or dropped from the JSON has to be
  // matched here. The sizes of a row and of a ledger line are pinned the same way below.
  EXPECT_EQ(j.size(), 17u);

  auto s = defter_mutabakati(std::vector{fatura("A1", "10.00"), fatura("B1", "3.00")},
                             okuma({satir("A1", "22.50"), satir("C1", "1.00")}), "2025", "03");
  // Row 0 is B1, as unbooked rows sort first. A1 follows with 10.00 - 22.50 = -12.50, and then the
  // ledger-only C1.
  s.satirlar[0].yok_sayildi = true;
  s.satirlar[0].yok_neden = "Sonraki ay kaydedildi";
  // Set to 3 although just one row is marked, so the JSON has to pass the field on and not count
  // the rows itself.
  s.yok_sayilan_adet = 3;
  j = mutabakat_json(s);
  EXPECT_EQ(j["yok_sayilan_adet"], 3);
  EXPECT_TRUE(j["yok_sayilan_adet"].is_number_unsigned());
  ASSERT_EQ(j["satirlar"].size(), 3u);
  const auto& defterde_yok = j["satirlar"][0];
  EXPECT_EQ(defterde_yok["durum"], "DEFTERDE_YOK");
  EXPECT_EQ(defterde_yok["yok_sayildi"], true);
  EXPECT_EQ(defterde_yok["yok_neden"], "Sonraki ay kaydedildi");
  EXPECT_TRUE(defterde_yok["defter_detaylari"].is_array());
  EXPECT_TRUE(defterde_yok["defter_detaylari"].empty());
  const auto& fark = j["satirlar"][1];
  EXPECT_EQ(fark["fark"], "-12.50");
  EXPECT_EQ(fark["xml_matrah"], "1000.00");
  EXPECT_EQ(fark.size(), 17u);
  ASSERT_EQ(fark["defter_detaylari"].size(), 1u);
  const auto& d = fark["defter_detaylari"][0];
  EXPECT_EQ(d["tutar"], "22.50");
  EXPECT_EQ(d["belge_no_norm"], "A1");
  EXPECT_EQ(d["borc_alacak"], "D");
  EXPECT_EQ(d.size(), 14u);
  EXPECT_EQ(j["toplam_defter_borc"], "23.50");
  // Keys in byte order in the text.
  std::string metin = json_kisa_yaz(j);
  EXPECT_LT(metin.find("\"ay\""), metin.find("\"defterde_olmayan_adet\""));
  EXPECT_LT(metin.find("\"toplam_xml_kdv\""), metin.find("\"tutar_farki_adet\""));
}

TEST(VirgulluListe, Tablo) {
  // Pieces that are blank after trimming vanish, and the no-break space is trimmed like a blank or
  // a tab. Repeated words are kept: "kira" twice gives two entries. Upper-casing may lengthen a
  // word, as "straße" becomes "STRASSE".
  struct Durum {
    const char* metin;
    std::vector<std::string> kelimeler;
  } durumlar[] = {
      {"", {}},
      {" , ,\t, ", {}},
      {" kira , avans,, ,,", {"KİRA", "AVANS"}},
      // Turkish upper case, as the invoice reader compares the line names.
      {"şirket,ıslak", {"ŞİRKET", "ISLAK"}},
      {"hediye,Binek,kira", {"HEDİYE", "BİNEK", "KİRA"}},
      {"straße,kira,kira", {"STRASSE", "KİRA", "KİRA"}},
      {"\u00a0yemek\u00a0", {"YEMEK"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(virgullu_liste(d.metin), d.kelimeler) << d.metin;

  // The state holds the place reached between calls. The second call skips the empty piece between
  // the commas by itself, and a finished list keeps returning nullopt however often it is asked.
  VirgulluListeDurumu adim{"a,,b"};
  EXPECT_EQ(virgullu_liste_sonraki(adim), "A");
  EXPECT_EQ(virgullu_liste_sonraki(adim), "B");
  EXPECT_EQ(virgullu_liste_sonraki(adim), std::nullopt);
  EXPECT_EQ(virgullu_liste_sonraki(adim), std::nullopt);

  // The keywords find the words with a dotted i in an invoice line's name.
  EXPECT_TRUE(red_kelimesi_iceriyor(virgullu_liste("kira"), tr_buyuk_harf("Ofis kira bedeli")));
  // One word of the list is enough; "binek" does not occur in this line name. Both sides go
  // through Turkish upper case, so the i becomes İ in each.
  EXPECT_TRUE(red_kelimesi_iceriyor(virgullu_liste("binek, hediye"), tr_buyuk_harf("Hediye paketi")));
}

// --- Official-ledger rule -----------------------------------------------------

TEST(DefterKurali, TutarTablosu) {
  // The ledger sum is compared with the full VAT, deductible plus withheld. Within 0.02 nothing
  // changes; a higher ledger only warns; a lower one replaces the amount. For 300.00 + 700.00, a
  // ledger of 300.01 equals the seller's part and is treated as withholding left out of the
  // ledger, so 300.00 stays.
  struct Durum {
    const char* indirilen;
    const char* tevkif;
    const char* defter;
    const char* yeni_indirilen;
    const char* uyari;  // "" none
  } durumlar[] = {
      {"100.00", "0", "100.00", "100.00", ""},
      {"100.00", "0", "100.02", "100.00", ""},
      {"100.00", "0", "99.98", "100.00", ""},
      {"100.00", "0", "100.03", "100.00",
       "[DEFTER > FATURA KDV'Sİ] F1: e-Defter 191 (100,03 TL) faturadaki KDV'den (100,00 TL) yüksek; fatura "
       "KDV'si korundu. Muhasebe kaydını kontrol edin."},
      {"100.00", "0", "99.97", "99.97",
       "[DEFTER UYUMU - TUTAR GÜNCELLENDİ] F1: KDV 100,00 TL yerine resmi defterdeki 99,97 TL olarak listeye "
       "alındı."},
      {"300.00", "700.00", "300.01", "300.00",
       "[DEFTERDE TEVKİF EDİLEN KDV YOK] F1: e-Defter 191'de yalnız satıcıya ödenen KDV (300,01 TL) kayıtlı; "
       "tevkif edilen 700,00 TL 191'e işlenmemiş. İndirilecek KDV listesine tevkif edilen kısım KDV-2 tahakkuku "
       "(Kod 08) ile ayrı eklenir."},
      {"300.00", "700.00", "250.00", "250.00",
       "[DEFTER UYUMU - TUTAR GÜNCELLENDİ] F1: KDV 1.000,00 TL yerine resmi defterdeki 250,00 TL olarak listeye "
       "alındı."},
      {"300.00", "700.00", "500.00", "300.00",
       "[DEFTER UYUMU - TUTAR GÜNCELLENDİ] F1: KDV 1.000,00 TL yerine resmi defterdeki 500,00 TL olarak listeye "
       "alındı."},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.indirilen) + " / " + d.defter);
    Fatura f = fatura("F1", d.indirilen, d.tevkif);
    auto k = defter_kurali_uygula(std::vector{f}, std::vector{satir("F-1", d.defter)});
    ASSERT_EQ(k.kalanlar.size(), 1u);
    EXPECT_TRUE(k.cikarilanlar.empty());
    // The ledger can lower the deductible VAT but not raise it: for 300.00 with 700.00 withheld,
    // 250.00 gives 250.00 and 500.00 leaves 300.00, although the warning names the 500,00.
    EXPECT_EQ(k.kalanlar[0].indirilen_kdv.metin(), d.yeni_indirilen);
    EXPECT_EQ(k.kalanlar[0].durum, "OK");
    if (*d.uyari) {
      ASSERT_EQ(k.uyarilar.size(), 1u);
      EXPECT_EQ(k.uyarilar[0], d.uyari);
    } else {
      EXPECT_TRUE(k.uyarilar.empty());
    }
    if (std::string(d.uyari).find("GÜNCELLENDİ") != std::string::npos) {
      // The note quotes the full VAT: 100.00 with nothing withheld, or 300.00 + 700.00 = 1000.00.
      std::string x = std::string(d.tevkif) == "0" ? "100,00" : "1.000,00";
      EXPECT_EQ(k.kalanlar[0].uyari, "[DEFTERE UYARLANDI] XML KDV: " + x + " TL -> Defter 191 KDV: " +
                                         tl_metni(O(d.defter)) + " TL");
    } else {
      EXPECT_EQ(k.kalanlar[0].uyari, "");
    }
  }
}

TEST(DefterKurali, CikarmaMukerrerVeSira) {
  Fatura a = fatura("A1", "100.00");
  a.uyari = "eski uyarı";
  Fatura b = fatura("B1", "100.00");
  // A warning of blanks counts as none, so the new note stands alone with no leading space. D1's
  // real warning is kept in front of it, joined by one space.
  b.uyari = "  ";
  b.yuklenilen_kdv = O("40.00");  // lower than the new VAT: kept
  Fatura c = fatura("C1", "100.00");
  Fatura d = fatura("D1", "100.00");
  d.uyari = "önceki";
  std::vector<Fatura> girdi{a, b, c, d};
  // A1's two spellings add up to 200.00, twice its VAT, so it is reported as booked twice and
  // keeps 100.00. B1 and D1 are booked lower, and C1 has only a credit line.
  auto k = defter_kurali_uygula(girdi, std::vector{satir("a 1", "100.00"), satir("A1", "100.00"),
                                                   satir("B 1", "60.00"), satir("D1", "80.00"),
                                                   satir("C1", "5.00", "9", "C")});
  ASSERT_EQ(k.kalanlar.size(), 3u);
  ASSERT_EQ(k.cikarilanlar.size(), 1u);
  EXPECT_EQ(k.kalanlar[0].fatura_no, "A1");
  EXPECT_EQ(k.kalanlar[0].uyari, "eski uyarı");
  EXPECT_EQ(k.kalanlar[1].fatura_no, "B1");
  EXPECT_EQ(k.kalanlar[1].indirilen_kdv.metin(), "60.00");
  EXPECT_EQ(k.kalanlar[1].yuklenilen_kdv.metin(), "40.00");
  EXPECT_EQ(k.kalanlar[1].uyari, "[DEFTERE UYARLANDI] XML KDV: 100,00 TL -> Defter 191 KDV: 60,00 TL");
  EXPECT_EQ(k.kalanlar[2].fatura_no, "D1");
  EXPECT_EQ(k.kalanlar[2].yuklenilen_kdv.metin(), "80.00");  // lowered to the new VAT
  EXPECT_EQ(k.kalanlar[2].uyari, "önceki [DEFTERE UYARLANDI] XML KDV: 100,00 TL -> Defter 191 KDV: 80,00 TL");
  EXPECT_EQ(k.cikarilanlar[0].fatura_no, "C1");  // its only line is a credit
  EXPECT_EQ(k.cikarilanlar[0].durum, "HARIC");
  const std::string cikarma =
      "[DEFTER UYUMU - ÇIKARILDI] C1: Fatura resmi e-Defter 191 hesabında kayıtlı olmadığı için GİB listesinden "
      "çıkarıldı.";
  // The same sentence goes to the removed invoice and to the general list, where it stands in
  // invoice order between those of B1 and D1.
  EXPECT_EQ(k.cikarilanlar[0].uyari, cikarma);
  ASSERT_EQ(k.uyarilar.size(), 4u);
  EXPECT_EQ(k.uyarilar[0],
            "[DEFTER MÜKERRER KAYIT] A1: e-Defter'de 2 satır (200,00 TL) kayıtlı; XML KDV'si (100,00 TL) korundu. "
            "Muhasebe kaydını düzelttirin.");
  EXPECT_NE(k.uyarilar[1].find("[DEFTER UYUMU - TUTAR GÜNCELLENDİ] B1"), std::string::npos);
  EXPECT_EQ(k.uyarilar[2], cikarma);
  EXPECT_NE(k.uyarilar[3].find("] D1:"), std::string::npos);
  // The input stays as given.
  EXPECT_EQ(girdi[1].indirilen_kdv.metin(), "100.00");
  EXPECT_EQ(girdi[2].durum, "OK");
}

TEST(DefterKurali, BorcSatiriYokVeFaturaYok) {
  // The one ledger line is a credit, so there are no debits at all. The rule is then not applied
  // as a whole; followed literally it would take every invoice off the list.
  auto k = defter_kurali_uygula(std::vector{fatura("A1", "1.00"), fatura("B1", "2.00")},
                                std::vector{satir("A1", "1.00", "1", "C")});
  ASSERT_EQ(k.kalanlar.size(), 2u);
  EXPECT_TRUE(k.cikarilanlar.empty());
  EXPECT_EQ(k.uyarilar, (std::vector<std::string>{
                            "E-Defter 191 kaydı bulunamadığından defter kuralı uygulanamadı, XML verileri korundu."}));
  // Without invoices there is nothing to report, so ledger lines alone bring no warning.
  k = defter_kurali_uygula({}, std::vector{satir("A1", "1.00")});
  EXPECT_TRUE(k.kalanlar.empty());
  EXPECT_TRUE(k.cikarilanlar.empty());
  EXPECT_TRUE(k.uyarilar.empty());
}

// --- The whole period from folders -------------------------------------------

std::string yevmiye_dosyasi(const std::vector<std::tuple<std::string, std::string, std::string>>& satirlar) {
  // Writes a small journal in which each tuple of entry number, document number and amount becomes
  // an entry with a single debit line on account 191. The values go in unescaped, so they must
  // hold no markup characters.
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" "
      "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\"><gl-cor:accountingEntries>";
  for (const auto& [yevmiye, belge, tutar] : satirlar)
    s += "<gl-cor:entryHeader><gl-cor:entryNumber>" + yevmiye +
         "</gl-cor:entryNumber><gl-cor:enteredDate>2025-03-20</gl-cor:enteredDate><gl-cor:entryDetail>"
         "<gl-cor:lineNumber>1</gl-cor:lineNumber><gl-cor:account><gl-cor:accountMainID>191</gl-cor:accountMainID>"
         "</gl-cor:account><gl-cor:amount>" + tutar + "</gl-cor:amount><gl-cor:debitCreditCode>D</gl-cor:debitCreditCode>"
         "<gl-cor:documentNumber>" + belge + "</gl-cor:documentNumber></gl-cor:entryDetail></gl-cor:entryHeader>";
  return s + "</gl-cor:accountingEntries></edefter:defter>\n";
}

TEST(DonemMutabakati, KlasorlerdenIptalEdilenFaturaDefterde) {
  cikti::GeciciKlasor kok;
  namespace fs = std::filesystem;
  fs::create_directories(kok.yol() / "alis");
  fs::create_directories(kok.yol() / "edefter" / "03");
  auto alis = [&](const std::string& no, const std::string& tarih) {
    ornek::Fatura f;
    f.no = no;
    // Takes the last twelve characters of the number to fill the final group of the identifier:
    // ABC2025000000001 gives 025000000001. A number shorter than twelve would make the unsigned
    // subtraction wrap and substr throw.
    f.ettn = "1b2c3d4e-0000-4000-8000-" + no.substr(no.size() - 12);
    f.tarih = tarih;
    ornek::yaz(kok.yol() / "alis" / (no + ".xml"), f.xml());
  };
  alis("ABC2025000000001", "2025-03-10");
  alis("ABC2025000000002", "2025-03-11");  // cancelled on the portal, still booked
  alis("ABC2025000000003", "2025-04-02");  // next period
  // The second document is written with a dash, so the cancelled invoice has to be found by key
  // here as well.
  ornek::yaz(kok.yol() / "edefter" / "03" / "firma-202503-Y-000001.xml",
             yevmiye_dosyasi({{"5", "ABC2025000000001", "200.00"}, {"6", "ABC-2025000000002", "200.00"}}));
  // The status store is what makes the second invoice void; its XML is an ordinary invoice. The
  // store is passed by pointer, and the calls at the end pass null to go without one.
  FaturaDurumlari depo;
  depo.kayitlar.push_back(FaturaDurumu{"ABC2025000000002", "", "IPTAL", "elle", "", ""});

  // The month is given as "3" and comes back as "03", unlike in defter_mutabakati, which returns
  // it as the caller wrote it.
  auto m = donem_mutabakati((kok.yol() / "alis").string(), (kok.yol() / "edefter").string(), "2025", "3",
                            "2222222222", virgullu_liste("kira"), &depo);
  ASSERT_TRUE(m.ok()) << m.hata();
  EXPECT_TRUE(m->defter_bulundu);
  EXPECT_EQ(m->sonuc.ay, "03");
  // Of the three XML files one stays: the cancelled one moves to hukumsuzlar, and the one dated
  // April falls outside the period. Neither of the two may count among the invoices to be matched.
  EXPECT_EQ(m->faturalar.size(), 1u);
  ASSERT_EQ(m->hukumsuzlar.size(), 1u);
  ASSERT_EQ(m->sonuc.satirlar.size(), 2u);
  const auto& iptal = m->sonuc.satirlar[0];
  EXPECT_EQ(durum_kodu(iptal.durum), "XML_YOK");
  EXPECT_EQ(iptal.durum_etiketi, "İPTAL EDİLEN FATURA DEFTERDE");
  EXPECT_NE(iptal.aciklama.find("bu fatura iptal edilen (hükümsüz)"), std::string::npos);
  EXPECT_EQ(iptal.aciklama.find("\xCC\x87"), std::string::npos);
  EXPECT_EQ(iptal.cari_unvan, "Tedarikçi A.Ş.");
  EXPECT_EQ(durum_kodu(m->sonuc.satirlar[1].durum), "TAM_ESLESTI");
  EXPECT_EQ(m->sonuc.xml_olmayan_adet, 1u);

  // Month 13 and year 1999 are refused with the message for a bad period, although the folders
  // given are empty too.
  EXPECT_EQ(donem_mutabakati("", "", "2025", "13", "", {}, nullptr).hata(), "Dönem geçersiz.");
  EXPECT_EQ(donem_mutabakati("", "", "1999", "01", "", {}, nullptr).hata(), "Dönem geçersiz.");
  // Missing folders are warnings, not failures.
  auto bos = donem_mutabakati((kok.yol() / "yok").string(), (kok.yol() / "yok").string(), "2025", "03", "", {}, nullptr);
  // The call succeeds with no rows, so callers must look at defter_bulundu and the warnings to
  // tell a missing ledger from a period without entries.
  ASSERT_TRUE(bos.ok());
  EXPECT_FALSE(bos->defter_bulundu);
  EXPECT_TRUE(bos->sonuc.satirlar.empty());
  EXPECT_FALSE(bos->uyarilar.empty());
}

}  // namespace
