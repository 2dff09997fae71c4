/*
 * Checks how purchase invoices become rows of the deductible VAT list and how the VAT withheld on
 * them is limited by the accrued amount. Column K holds the VAT deducted directly, L the accepted
 * part of the withheld VAT, and M what is deductible in total. The accrual is compared with the
 * sum over the invoices: a shortfall shrinks L, and a surplus becomes either an extra row or only
 * a message, depending on the last argument.
 */
#include "indirilecek.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace motor;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
Ondalik D(std::string_view s) { return *Ondalik::oku(s); }

// Only the number and the two VAT parts vary. The total VAT stays at 200.00 even when the parts do
// not add up to it, which lets the table below show that M is not taken from the total.
Fatura alis(std::string no, std::string indirilen, std::string tevkif) {
  Fatura f;
  f.fatura_no = no;
  f.tarih_gib = "10.03.2025";
  f.seri = "ABC";
  f.sira_no = "2025000000001";
  f.karsi_vkn = "1234567890";
  f.karsi_unvan = "Tedarikçi";
  f.aciklama_ozet = "Temizlik hizmeti";
  f.miktar_ozet = "1 Adet";
  f.matrah = D("1000.00");
  f.toplam_kdv = D("200.00");
  f.indirilen_kdv = D(indirilen);
  f.tevkif_edilen_kdv = D(tevkif);
  return f;
}

// Shows an absent column as "-", keeping it distinct from a present 0.00.
std::string opt(const std::optional<Ondalik>& d) { return d ? d->metin() : "-"; }

}  // namespace

TEST(Indirilecek, SatirlarFaturaAlanlariniTasir) {
  auto r = indirilecek_listesi_olustur(std::vector<Fatura>{alis("F1", "60.00", "140.00"), alis("F2", "200.00", "0.00")},
                                       D("140.00"), std::nullopt, false);
  ASSERT_EQ(r.satirlar.size(), 2u);
  EXPECT_TRUE(r.mesajlar.empty());
  const auto& s = r.satirlar[0];
  EXPECT_EQ(s.belge_kodu, "01");
  EXPECT_EQ(s.seri, "ABC");
  EXPECT_EQ(s.sira_no, "2025000000001");
  EXPECT_EQ(s.fatura_no, "F1");
  EXPECT_EQ(s.tarih, "10.03.2025");
  EXPECT_EQ(s.unvan, "Tedarikçi");
  EXPECT_EQ(s.mal_hizmet, "Temizlik hizmeti");
  EXPECT_EQ(s.miktar, "1 Adet");
  EXPECT_EQ(s.matrah.metin(), "1000.00");
  EXPECT_EQ(s.kdv.metin(), "200.00");
  EXPECT_EQ(s.vkn, "1234567890");
  EXPECT_EQ(opt(s.k), "60.00");
  EXPECT_EQ(opt(s.l), "140.00");
  // M is K plus L: 60.00 + 140.00.
  EXPECT_EQ(s.m.metin(), "200.00");
  // An invoice without withholding leaves K and L absent and carries its VAT in M alone.
  EXPECT_EQ(opt(r.satirlar[1].k), "-");
  EXPECT_EQ(opt(r.satirlar[1].l), "-");
  EXPECT_EQ(r.satirlar[1].m.metin(), "200.00");
}

// Column L: withheld VAT x ratio, rounded half to even, with the accrual
// check's messages and the unmatched-accrual row.
TEST(Indirilecek, LSutunuVeTahakkukTablosu) {
  struct Durum {
    const char* ad;
    std::vector<std::string> tevkifler;  // withheld VAT per invoice (indirilen 10.00 each)
    // Absent means no accrual was found; "0.00" is an accrual of zero and leads to a different
    // message.
    std::optional<std::string> tahakkuk;
    // True lets an unmatched surplus become a row of its own; false only reports it.
    bool fisten;
    std::vector<std::string> l;    // expected column L per invoice row ("-" absent)
    std::string tahakkuk_satiri;   // expected accrual row's L, "" none
    std::vector<std::string> etiketler;
  };
  // Differences up to and including 0.02 are ignored: 500.01 twice against 1000.00 is left as it
  // is. Beyond that, L is scaled: 800 / 1000 turns 600 and 400 into 480 and 320. Rounding each row
  // can open a new gap: three times 33.33 is 99.99, 0.01 short and ignored, but nine times 33.33
  // is 299.97, and the missing 0.03 becomes an accrual row. Without an accrual L is 0.00, not
  // absent. A negative withheld amount counts as no withholding and raises no message.
  const Durum durumlar[] = {
      {"yarım-çift aşağı", {"12.345"}, "12.345", false, {"12.34"}, "", {}},
      {"yarım-çift yukarı", {"12.355"}, "12.355", false, {"12.36"}, "", {}},
      {"tahakkuk yok", {"100.00", "50.00"}, std::nullopt, true, {"0.00", "0.00"}, "", {"[2 NOLU KDV YOK]"}},
      {"tam iki kuruş tolerans", {"500.01", "500.01"}, "1000.00", false, {"500.01", "500.01"}, "", {}},
      {"orantılı küçültme", {"600.00", "400.00"}, "800.00", false, {"480.00", "320.00"}, "",
       {"[2 NOLU KDV < XML TEVKİFATI]"}},
      {"üçte bir, açık 0.01", {"100.00", "100.00", "100.00"}, "100.00", true, {"33.33", "33.33", "33.33"}, "",
       {"[2 NOLU KDV < XML TEVKİFATI]"}},
      {"küçültmeden kalan açık satır olur",
       std::vector<std::string>(9, "100.00"), "300.00", true, std::vector<std::string>(9, "33.33"), "0.03",
       {"[2 NOLU KDV < XML TEVKİFATI]", "[2 NOLU KDV TAHAKKUKU]"}},
      {"sıfır tahakkuk", {"10.00"}, "0.00", false, {"0.00"}, "", {"[2 NOLU KDV < XML TEVKİFATI]"}},
      {"fazla tam 0.02", {"100.00"}, "100.02", true, {"100.00"}, "", {}},
      {"fazla 0.03 fiş", {"100.00"}, "100.03", true, {"100.00"}, "0.03", {"[2 NOLU KDV TAHAKKUKU]"}},
      {"fazla 0.03 beyanname", {"100.00"}, "100.03", false, {"100.00"}, "", {"[2 NOLU KDV FAZLASI]"}},
      {"eksi tevkif tevkifatsız sayılır", {"-5.00"}, std::nullopt, false, {"-"}, "", {}},
      {"fatura yok, fiş", {}, "100.00", true, {}, "100.00", {"[2 NOLU KDV TAHAKKUKU]"}},
      {"fatura yok, beyanname", {}, "100.00", false, {}, "", {"[2 NOLU KDV FAZLASI]"}},
      {"fatura yok, tahakkuk yok", {}, std::nullopt, true, {}, "", {}},
  };
  for (const auto& d : durumlar) {
    std::vector<Fatura> f;
    for (std::size_t i = 0; i < d.tevkifler.size(); ++i)
      f.push_back(alis("F" + std::to_string(i + 1), "10.00", d.tevkifler[i]));
    std::optional<Ondalik> a;
    if (d.tahakkuk) a = D(*d.tahakkuk);
    auto r = indirilecek_listesi_olustur(f, a, FisReferansi{"FIS-1", "26.04.2025"}, d.fisten);
    // The accrual row, if expected, is the only addition to one row per invoice. This assertion
    // also guards the indexing below.
    ASSERT_EQ(r.satirlar.size(), f.size() + (d.tahakkuk_satiri.empty() ? 0 : 1)) << d.ad;
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_EQ(opt(r.satirlar[i].l), d.l[i]) << d.ad << " #" << i;
      // Recomputes M from the actual L, so it must match the rounded and scaled value; an absent L
      // adds nothing.
      const Ondalik beklenen_m =
          r.satirlar[i].l ? D("10.00") + *r.satirlar[i].l : D("10.00");
      EXPECT_EQ(r.satirlar[i].m, beklenen_m) << d.ad;
    }
    if (!d.tahakkuk_satiri.empty()) {
      // The accrual row comes after the invoice rows and takes its number and date from the slip
      // reference.
      const auto& t = r.satirlar.back();
      EXPECT_EQ(t.belge_kodu, "08") << d.ad;
      EXPECT_EQ(t.vkn, "1111111111");
      EXPECT_EQ(t.fatura_no, "FIS-1");
      EXPECT_EQ(t.tarih, "26.04.2025");
      EXPECT_EQ(t.unvan, "2 NO'LU KDV TAHAKKUKU (XML KARŞILIĞI YOK / TAM SORUMLULUK)");
      EXPECT_EQ(t.mal_hizmet, "2 No'lu KDV ile beyan edilen KDV");
      EXPECT_EQ(t.miktar, "1");
      EXPECT_EQ(t.matrah.metin(), "0.00");
      // K is present as zero here, unlike on an invoice without withholding, so the whole amount
      // sits in L and repeats in the VAT and M columns.
      EXPECT_EQ(opt(t.k), "0.00");
      EXPECT_EQ(opt(t.l), d.tahakkuk_satiri);
      EXPECT_EQ(t.kdv.metin(), d.tahakkuk_satiri);
      EXPECT_EQ(t.m.metin(), d.tahakkuk_satiri);
    }
    ASSERT_EQ(r.mesajlar.size(), d.etiketler.size()) << d.ad;
    // Compares only the label at the start, but in order: the shrinking message precedes the one
    // about the accrual row.
    for (std::size_t i = 0; i < d.etiketler.size(); ++i)
      EXPECT_EQ(r.mesajlar[i].rfind(d.etiketler[i], 0), 0u) << d.ad << ": " << r.mesajlar[i];
  }
}

TEST(Indirilecek, MesajMetinleriDuzTutarla) {
  // The message gives the number of invoices with withholding and the sum of their withheld VAT,
  // 1000 + 500, with dots for thousands and a comma for decimals.
  auto yok = indirilecek_listesi_olustur(std::vector<Fatura>{alis("F1", "60.00", "1000.00"), alis("F2", "60.00", "500.00")},
                                         std::nullopt, std::nullopt, false);
  ASSERT_EQ(yok.mesajlar.size(), 1u);
  EXPECT_EQ(yok.mesajlar[0],
            "[2 NOLU KDV YOK] Bu dönemde 2 tevkifatlı alış faturası (1.500,00 TL tevkif edilen KDV) var "
            "ama 2 No'lu KDV tahakkuku bulunamadı; tevkif edilen KDV indirim listesine EKLENMEDİ "
            "(indirim, 2 No'lu KDV verilip ödendikten sonra yapılabilir).");

  // The message quotes the invoice sum before scaling, 1000.00, while the row already holds the
  // reduced 800.00.
  auto az = indirilecek_listesi_olustur(std::vector<Fatura>{alis("F1", "60.00", "1000.00")}, D("800.00"), std::nullopt, false);
  ASSERT_EQ(az.mesajlar.size(), 1u);
  EXPECT_EQ(az.mesajlar[0],
            "[2 NOLU KDV < XML TEVKİFATI] XML'deki tevkif edilen KDV (1.000,00 TL) 2 No'lu KDV "
            "tahakkukundan (800,00 TL) fazla; L sütunu tahakkuk tutarına orantılı küçültüldü.");
  EXPECT_EQ(az.satirlar[0].l->metin(), "800.00");

  // With no invoices the whole accrual is unmatched, and as it does not come from a slip it is
  // reported without adding a row.
  auto fazla = indirilecek_listesi_olustur({}, D("1250.50"), std::nullopt, false);
  ASSERT_EQ(fazla.mesajlar.size(), 1u);
  EXPECT_EQ(fazla.mesajlar[0],
            "[2 NOLU KDV FAZLASI] 2 No'lu KDV beyanında XML alış faturalarıyla eşleşmeyen 1.250,50 TL "
            "tevkif edilen KDV var; bu tutar indirim listesine EKLENMEDİ. XML'i olmayan belge (kâğıt "
            "fatura, tam sorumluluk vb.) varsa 1111111111 VKN'li satır olarak elle ekleyin.");

  // The same amount with the slip flag set adds the row, and a missing slip reference leaves its
  // number and date empty instead of preventing it.
  auto fis = indirilecek_listesi_olustur({}, D("1250.50"), std::nullopt, true);
  ASSERT_EQ(fis.satirlar.size(), 1u);
  EXPECT_EQ(fis.satirlar[0].fatura_no, "");  // no slip reference passed
  EXPECT_EQ(fis.satirlar[0].tarih, "");
  EXPECT_EQ(fis.mesajlar[0],
            "[2 NOLU KDV TAHAKKUKU] XML alışlarıyla eşleşmeyen 1.250,50 TL, 1111111111 VKN'li ayrı satır "
            "olarak indirim listesine eklendi (tahakkuk fişine dayalı).");
}
