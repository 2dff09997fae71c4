// The declaration check run and the frame of its KDV-1 checks: on built
// records, and on company folders written at test time.
#include "beyanname_kontrol_adimlari.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "beyanname_pdf.hpp"
#include "ornek_fatura.hpp"
#include "platform/yerel_saat.hpp"
#include "cikti_yardimci.hpp"

using namespace motor;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// The result of oku is dereferenced without a check, so s must be text that reads as a decimal
// with a dot, such as "0.13".
Ondalik o(const char* s) { return *Ondalik::oku(s); }
Tarih t(int y, unsigned m, unsigned d) { return Tarih{year{y}, month{m}, day{d}}; }

// Sets only type, file name, year, month and approval. Amounts and the correction reason keep
// their defaults, so a test that needs them sets them on the returned object, as the carry-forward
// test does with its three amount fields.
Beyanname kdv1(int64_t yil, int64_t ay, std::optional<OnayZamani> onay, std::string ad = "kdv1.pdf") {
  Beyanname b;
  b.tur = "KDV1";
  b.dosya_yolu = std::move(ad);
  b.yil = yil;
  b.ay = ay;
  b.onay_zamani = onay;
  return b;
}

// Holds what one run of the KDV-1 step wrote: the findings in donem, the missing-file lines in
// sonuc. basliklar joins severity and title, so a single vector comparison fixes the number,
// order, severity and title of the findings together.
struct Kdv1Ciktisi {
  DonemSonucu donem;
  KontrolSonucu sonuc;
  std::vector<std::string> basliklar() const {
    std::vector<std::string> v;
    for (const Bulgu& b : donem.bulgular) v.push_back(b.seviye + " " + b.baslik);
    return v;
  }
};

// Runs the KDV-1 step alone on one period, without folders or PDFs. The taken declaration goes to
// donem.kdv1 and the others to donem.kdv1_tumu. With no beyanname the step sees a month whose
// KDV-1 is missing, and the default arguments stand for a month without sales or ledger.
Kdv1Ciktisi kdv1_denetle(const std::string& donem, std::optional<Beyanname> beyanname,
                         const std::vector<Fatura>& satislar = {}, const std::optional<Defter191Okumasi>& defter = {},
                         std::vector<Beyanname> digerleri = {}) {
  Kdv1Ciktisi c;
  c.donem.donem = donem;
  c.donem.kdv1 = std::move(beyanname);
  c.donem.kdv1_tumu = std::move(digerleri);
  FaturaGorunumOnbellegi onbellek;
  // The step writes into c.donem and c.sonuc, which are returned afterwards. Designated
  // initialisers must follow the member order of the struct, so a new field has to be added at its
  // declared position. kdv1_klasoru is left out here and takes its default, which gives the
  // standard folder name in the hint.
  kdv1_kontrolleri({.donem_sonucu = c.donem,
                    .satislar = satislar,
                    .satis_iade_kayitlari = {},
                    .alis_iade_kayitlari = {},
                    .alislar = {},
                    .defter = defter,
                    .mutabakat_sonucu = std::nullopt,
                    .onceki_donem_devreden = std::nullopt,
                    .fatura_onbellegi = onbellek,
                    .sonuc = c.sonuc,
                    .iptal_alislar = {}});
  return c;
}

// Expected as the first finding when the period has a KDV-1; the filing-time finding, if there is
// one, stands at index 1.
const char* kNot = "BILGI KDV-1 dosyası okundu (dikkate alınan en son beyanname)";

}  // namespace

TEST(Kdv1Kontrolleri, VerilisZamaniVadeyleKarsilastirilir) {
  // May 2025: the 28th of June is a Saturday, so the due date is Monday 30 June.
  struct Durum {
    std::string donem;
    OnayZamani onay;
    std::string baslik;
    std::string ayrinti;
  };
  // The rows fix that whole calendar days count, not hours: 30 June 23:59 is in time, while 1 July
  // 00:05, six minutes later, is already one day late. The 28th of January 2026 is a Wednesday, so
  // that due date does not move, and an approval on 9 February is 3 + 9 = 12 days late.
  const Durum durumlar[] = {
      {"2025-05", {2025, 6, 30, 10, 0, 0}, "UYGUN KDV-1 süresinde verilmiş", "Vade 30.06.2025, onay 30.06.2025."},
      {"2025-05", {2025, 6, 30, 23, 59, 0}, "UYGUN KDV-1 süresinde verilmiş", "Vade 30.06.2025, onay 30.06.2025."},
      {"2025-05", {2025, 6, 2, 9, 0, 0}, "UYGUN KDV-1 süresinde verilmiş", "Vade 30.06.2025, onay 02.06.2025."},
      {"2025-05", {2025, 7, 1, 0, 5, 0}, "UYARI KDV-1 süresinden 1 gün sonra verilmiş",
       "Vade 30.06.2025, onay 01.07.2025."},
      {"2025-12", {2026, 1, 28, 12, 0, 0}, "UYGUN KDV-1 süresinde verilmiş", "Vade 28.01.2026, onay 28.01.2026."},
      {"2025-12", {2026, 2, 9, 12, 0, 0}, "UYARI KDV-1 süresinden 12 gün sonra verilmiş",
       "Vade 28.01.2026, onay 09.02.2026."},
  };
  for (const auto& d : durumlar) {
    // The declaration says May 2025 even in the December rows, which still expect a due date of
    // 28.01.2026. The due date therefore follows from the period being checked and not from the
    // year and month inside the declaration.
    const Kdv1Ciktisi c = kdv1_denetle(d.donem, kdv1(2025, 5, d.onay));
    // Has to be an ASSERT: the lines below read the finding at index 1, which exists only if both
    // titles are there.
    ASSERT_EQ(c.basliklar(), (std::vector<std::string>{kNot, d.baslik})) << d.ayrinti;
    const Bulgu& b = c.donem.bulgular[1];
    EXPECT_EQ(b.beyanname, "KDV1");
    EXPECT_EQ(b.aciklama, d.ayrinti);
    // The reference depends on the outcome: a filing in time cites only the article on the filing
    // period, a late one adds the article on the irregularity penalty.
    EXPECT_EQ(b.dayanak, b.seviye == "UYGUN" ? "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)"
                                             : "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi); 213 s. "
                                               "VUK m.355 (özel usulsüzlük cezası)");
    // These are optionals, so this checks that no amount was set at all; an amount of 0.00 would
    // fail it.
    EXPECT_FALSE(b.beyan || b.hesap || b.fark);
    EXPECT_TRUE(c.donem.ceza.empty());  // a late KDV-1 gets no penalty scenario
  }
}

TEST(Kdv1Kontrolleri, DosyaNotu) {
  // 9 hours 7 minutes must print as 09:07, so both parts are padded to two digits. Seconds are not
  // shown.
  const Kdv1Ciktisi zamanli = kdv1_denetle("2025-05", kdv1(2025, 5, OnayZamani{2025, 6, 30, 9, 7, 0}, "kdv1_mayis.pdf"));
  EXPECT_EQ(zamanli.donem.bulgular[0].aciklama, "kdv1_mayis.pdf | onay 30.06.2025 09:07");
  EXPECT_TRUE(zamanli.donem.bulgular[0].dayanak.empty());

  // A correction, filed late: no filing-time finding, the reason in the note.
  Beyanname duzeltme = kdv1(2025, 5, OnayZamani{2025, 9, 1, 11, 0, 0}, "kdv1_mayis_duzeltme.pdf");
  // A reason that is not empty is what marks the declaration as a correction. It was approved on 1
  // September, long after the due date of 30 June, yet the title list below must hold the file
  // note alone.
  duzeltme.duzeltme_nedeni = "(belirtilmemiş)";
  // The letters Ö and Ü take two bytes each in UTF-8. The first thirty characters end in BEYANNAM
  // and take 32 bytes; a cut at thirty bytes would already stop at BEYANN.
  const std::string uzun = "KDV1_MAYIS_2025_ÖZGÜN_BEYANNAME_İLK_HÂLİ.pdf";
  const Kdv1Ciktisi d = kdv1_denetle("2025-05", duzeltme, {}, {},
                                     {kdv1(2025, 5, std::nullopt, "a.pdf"), kdv1(2025, 5, std::nullopt, uzun)});
  ASSERT_EQ(d.basliklar(), (std::vector<std::string>{kNot}));
  // Thirty characters of each name, not thirty bytes.
  EXPECT_EQ(d.donem.bulgular[0].aciklama,
            "kdv1_mayis_duzeltme.pdf | onay 01.09.2025 11:00 | DÜZELTME: (belirtilmemiş) | dikkate alınmayan 2 "
            "beyanname: a.pdf, KDV1_MAYIS_2025_ÖZGÜN_BEYANNAM");

  // Day 31 of June is no date: no approval, no filing-time finding.
  const Kdv1Ciktisi bozuk = kdv1_denetle("2025-05", kdv1(2025, 5, OnayZamani{2025, 6, 31, 10, 0, 0}, "k.pdf"));
  ASSERT_EQ(bozuk.basliklar(), (std::vector<std::string>{kNot}));
  // The approval is set but holds an impossible date, so the label "onay" stays in the note with
  // nothing after it.
  EXPECT_EQ(bozuk.donem.bulgular[0].aciklama, "k.pdf | onay ");
}

TEST(Kdv1Kontrolleri, BeyannameYokkenVeriVarsaBulguVeEksikDosya) {
  Fatura satis;
  satis.fatura_no = "SAT2025000000013";
  satis.tarih_iso = "2025-03-20";
  // One sale is enough to count as data for the month, so the missing declaration gives both a
  // warning finding and a line in the missing-file list.
  const Kdv1Ciktisi c = kdv1_denetle("2025-03", std::nullopt, {satis});
  ASSERT_EQ(c.basliklar(), (std::vector<std::string>{"UYARI KDV-1 beyannamesi bulunamadı"}));
  EXPECT_EQ(c.donem.bulgular[0].aciklama,
            "Mart 2025 dönemi için fatura/defter verisi var ama KDV-1 dosyası yok. '5_KDV1_Beyanname' klasörüne "
            "ekleyin.");
  EXPECT_EQ(c.donem.bulgular[0].dayanak, "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)");
  EXPECT_EQ(c.sonuc.eksik_dosyalar,
            (std::vector<std::string>{"KDV-1 (Mart 2025): dönemde fatura/defter verisi var ama KDV-1 dosyası yok"}));

  // No data: nothing. A ledger reading without journal files is no data either.
  EXPECT_TRUE(kdv1_denetle("2025-03", std::nullopt).donem.bulgular.empty());
  // The optional is set here but its file list is empty. The step must look at dosyalar and not
  // just at whether a reading was passed, or a month without data would be asked for a KDV-1.
  Defter191Okumasi bos_defter;
  const Kdv1Ciktisi defter_yok = kdv1_denetle("2025-03", std::nullopt, {}, bos_defter);
  EXPECT_TRUE(defter_yok.donem.bulgular.empty());
  EXPECT_TRUE(defter_yok.sonuc.eksik_dosyalar.empty());
  Defter191Okumasi defter;
  // One journal name in the list makes the month one with data, even though the reading holds no
  // amounts.
  defter.dosyalar = {"firma-202504-Y-000001.xml"};
  EXPECT_EQ(kdv1_denetle("2025-04", std::nullopt, {}, defter).basliklar(),
            (std::vector<std::string>{"UYARI KDV-1 beyannamesi bulunamadı"}));

  // A company with its own folder is sent there.
  DonemSonucu d;
  d.donem = "2025-03";
  KontrolSonucu k;
  FaturaGorunumOnbellegi onbellek;
  // From the company's path only the last folder name ends up in the hint, in quotes; the leading
  // /veri does not appear there.
  const std::string klasor = ipucu_klasoru("/veri/KDV1 Beyannameleri", kKdv1Klasoru);
  // Called directly because kdv1_denetle does not pass a folder name on. Apart from kdv1_klasoru
  // the input is the same as in the first case of this test, so only the folder in the hint
  // differs.
  kdv1_kontrolleri({.donem_sonucu = d,
                    .satislar = std::span<const Fatura>(&satis, 1),
                    .satis_iade_kayitlari = {},
                    .alis_iade_kayitlari = {},
                    .alislar = {},
                    .defter = std::nullopt,
                    .mutabakat_sonucu = std::nullopt,
                    .onceki_donem_devreden = std::nullopt,
                    .fatura_onbellegi = onbellek,
                    .sonuc = k,
                    .iptal_alislar = {},
                    .kdv1_klasoru = klasor});
  EXPECT_NE(d.bulgular[0].aciklama.find("'KDV1 Beyannameleri' klasörüne ekleyin."), std::string::npos);
}

TEST(Kdv1Kontrolleri, IsaretliTl) {
  struct Durum {
    const char* tutar;
    const char* metin;
  };
  // Zero carries a plus sign, whatever its scale: "0" and "0.00" both give +0,00. A point groups
  // the thousands, a comma starts the decimals and two decimals are always printed in these rows,
  // so 1234.5 becomes +1.234,50.
  for (const Durum& d : {Durum{"0", "+0,00"}, Durum{"0.00", "+0,00"}, Durum{"-5", "-5,00"}, Durum{"1234.5", "+1.234,50"},
                         Durum{"0.13", "+0,13"}})
    EXPECT_EQ(isaretli_tl(o(d.tutar)), d.metin) << d.tutar;
}

TEST(BeyannameKontrolu, DevredenTahmini) {
  // Builds a declaration from texts; nullopt leaves the field unset, which is not the same as
  // "0.00". The last argument fills the list of amounts printed in the deferral block.
  auto beyan = [](std::optional<const char*> indirimler, std::optional<const char*> hesaplanan,
                  std::vector<const char*> tecil) {
    Beyanname b = kdv1(2025, 3, std::nullopt);
    if (indirimler) b.indirimler_toplami = o(*indirimler);
    if (hesaplanan) b.toplam_kdv = o(*hesaplanan);
    for (const char* t : tecil) b.tecil_tutarlari.push_back(o(t));
    return std::optional<Beyanname>(b);
  };
  struct Durum {
    std::optional<Beyanname> kdv1;
    std::optional<const char*> beklenen;
  };
  // D is deductions minus total VAT, 3000.00 - 2000.00 = 1000.00 in most rows. A printed amount
  // within a cent of D confirms it, and the result is D itself: 999.995 gives 1000.00. A single
  // printed amount away from D wins over it (800.00), but of two that both miss, such as 300.00
  // and 400.00, neither is taken and D stands. When D is zero or negative the result is 0.00
  // whatever is printed, and without one of the two totals there is no estimate.
  const Durum durumlar[] = {
      {beyan("3000.00", "2000.00", {"0.00", "999.995"}), "1000.00"},  // within a cent of D
      {beyan("3000.00", "2000.00", {"800.00"}), "800.00"},             // the one printed amount
      {beyan("1950.00", "2000.00", {}), "0.00"},
      {beyan("3000.00", "2000.00", {"300.00", "400.00"}), "1000.00"},
      {beyan("3000.00", "2000.00", {}), "1000.00"},
      // A paying month prints its VAT payable in the same block: it hands on nothing.
      {beyan("1000.00", "3000.00", {"2000.00"}), "0.00"},
      {beyan("2000.00", "2000.00", {"150.00"}), "0.00"},
      {beyan(std::nullopt, "2000.00", {"150.00"}), std::nullopt},
      {beyan("3000.00", std::nullopt, {}), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& d : durumlar) {
    const std::optional<Ondalik> v = devreden_tahmini(d.kdv1);
    // Compared first and with ASSERT, because the line that reads *d.beklenen relies on both sides
    // having a value or neither.
    ASSERT_EQ(v.has_value(), d.beklenen.has_value());
    if (v) {
      // Compares the text and not the number, so the two decimals are part of the expectation:
      // 1000 instead of 1000.00 would fail.
      EXPECT_EQ(v->metin(), *d.beklenen);
    }
  }
}

namespace {

// The test company's own number. It has to be the same in the input, on the company's side of each
// invoice and at the front of the journal file names, so all of them take it from here.
const char* kVkn = "4810273659";

// A company's folders under a temporary root, in the standard layout.
struct Firma {
  // Must stay the first member: members are initialised in the order they are declared, and each
  // path below is built from kok.
  cikti::GeciciKlasor kok;
  fs::path alis = kok.yol() / "1_Alis_Faturalari";
  fs::path satis = kok.yol() / "2_Satis_Faturalari";
  fs::path edefter = kok.yol() / "3_eDefter";
  fs::path kdv2 = kok.yol() / "4_KDV2_Beyanname_Tahakkuk";
  fs::path kdv1 = kok.yol() / "5_KDV1_Beyanname";
  Firma() {
    for (const fs::path& p : {alis, satis, edefter, kdv2, kdv1}) fs::create_directories(p);
  }
  KontrolGirdisi girdi() const {
    KontrolGirdisi g;
    // The number is passed with a space on either side, while invoices and journal names carry it
    // plain. The runs that use this input must give their expected results all the same.
    g.vkn = std::string(" ") + kVkn + " ";
    g.alis_dir = alis;
    g.satis_dir = satis;
    g.edefter_dir = edefter;
    // pdf_dir is the folder of the KDV-2 declarations, in spite of its general name; the KDV-1
    // folder has a field of its own.
    g.pdf_dir = kdv2;
    g.kdv1_dir = kdv1;
    g.yil = 2025;
    // A fixed calculation date keeps the results independent of the day the tests run. A test that
    // wants the clock resets it.
    g.hesap_tarihi = t(2025, 6, 30);
    return g;
  }
};

// Builds an invoice whose direction decides where the company's number goes: on the seller's side
// for a sale, on the buyer's side for a purchase. Amounts stay at the defaults of ornek::Fatura
// unless the test overwrites them.
ornek::Fatura fatura(const std::string& no, const std::string& tarih, bool satis) {
  ornek::Fatura f;
  f.no = no;
  // Each invoice its own ETTN: two sales with one are one invoice.
  const std::string son = no.substr(no.size() - std::min<std::size_t>(12, no.size()));
  // The last group of the ETTN has twelve places: the end of the invoice number, filled with zeros
  // on the left if it is shorter. SAT2025000000013 gives 025000000013. Two numbers that differ
  // only in their first four characters would share an ETTN, so sales in one test must differ
  // further back.
  f.ettn = "1b2c3d4e-0000-4000-8000-" + std::string(12 - son.size(), '0') + son;
  f.tarih = tarih;
  if (satis) {
    f.satici_vkn = kVkn;
    f.alici_vkn = "7310582946";
  } else {
    f.satici_vkn = "3650918274";
    f.alici_vkn = kVkn;
  }
  return f;
}

// form_pdf writes a PDF with one page of these lines and returns its path; the file is then moved
// to its place under the wanted name. A rename works only within one file system, so the target
// has to be on the same one as the written file.
void pdf_koy(const fs::path& klasor, const std::string& ad, const std::vector<std::string>& satirlar) {
  fs::rename(beyanname_pdf::form_pdf({satirlar}), klasor / ad);
}

// The lines of a KDV-1 form, recognisable by form code 1015A. ay is the Turkish month name and
// onay has the form "30.06.2025 - 10:00:00". The page declares 1.000,00 of VAT and 400,00 of
// deductions but no VAT on domestic purchases; a test that needs that line appends it.
std::vector<std::string> kdv1_sayfasi(const std::string& yil, const std::string& ay, const std::string& onay) {
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu\t1015A",
          "Yıl\tAy\t" + yil + "\t" + ay, "Vergi Dairesi\tOSTİM", "Onay Zamanı :\t" + onay,
          "Toplam Katma Değer Vergisi\t1.000,00", "İndirimler Toplamı\t400,00"};
}

// A journal with one entry that debits account 191. The amount goes in unchanged, so a caller can
// pass one that does not read: "10.00" is a valid decimal, "1.234,50" is not.
std::string yevmiye_191(const std::string& tutar) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" "
         "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\"><gl-cor:accountingEntries>"
         "<gl-cor:entryHeader><gl-cor:entryNumber>1</gl-cor:entryNumber><gl-cor:entryDetail><gl-cor:account>"
         "<gl-cor:accountMainID>191</gl-cor:accountMainID></gl-cor:account><gl-cor:amount>" +
         tutar +
         "</gl-cor:amount><gl-cor:debitCreditCode>D</gl-cor:debitCreditCode>"
         "<gl-cor:documentNumber>TDR2025000000101</gl-cor:documentNumber></gl-cor:entryDetail></gl-cor:entryHeader>"
         "</gl-cor:accountingEntries></edefter:defter>\n";
}

}  // namespace

TEST(BeyannameKontrolu, BosKlasorlerOnIkiVerisizDonem) {
  Firma f;
  KontrolGirdisi g = f.girdi();
  // Without a calculation date the run takes today's, which is why the clock is pinned below; the
  // result must then show 2 March 2026.
  g.hesap_tarihi.reset();
  // Class 0 is outside the valid range and must come back as 1 in the result.
  g.mukellef_sinifi = 0;
  std::vector<std::string> satirlar;
  // Has to stay alive until the run has finished, since the run asks for the current date during
  // the call.
  SabitSaat saat(yerel_an(TarihSaat{t(2026, 3, 2), 12, 0, 0}));
  auto r = beyanname_kontrol_et(g, [&](const std::string& s) { satirlar.push_back(s); });
  ASSERT_TRUE(r.ok()) << r.hata();
  EXPECT_EQ(satirlar, (std::vector<std::string>{"-> KDV-1: 0 dosya (0 dönem) | KDV-2: 0 dosya (0 dönem)"}));
  EXPECT_EQ(r->yil, 2025);
  EXPECT_EQ(r->mukellef_sinifi, 1u);
  EXPECT_EQ(r->hesap_tarihi, t(2026, 3, 2));
  EXPECT_TRUE(r->eksik_dosyalar.empty() && r->okuma_uyarilari.empty() && r->satis_faturalari.empty());
  ASSERT_EQ(r->donemler.size(), 12u);
  int ay = 0;
  // The periods must come in calendar order. With the month padded to two digits, the order of the
  // keys as text is also the order of the months, so 2025-10 follows 2025-09 and not 2025-01.
  for (const auto& [donem, d] : r->donemler) {
    ++ay;
    const std::string beklenen = (ay < 10 ? "2025-0" : "2025-") + std::to_string(ay);
    EXPECT_EQ(donem, beklenen);
    EXPECT_EQ(d.donem, beklenen);
    EXPECT_FALSE(d.veri_var);
    EXPECT_TRUE(d.bulgular.empty() && d.ceza.empty() && !d.kdv1 && !d.kdv2);
  }
  const nlohmann::json j = kontrol_sonucu_json(*r);
  EXPECT_EQ(j["yil"], 2025);
  EXPECT_EQ(j["toplam_ceza_a"], "0.00");
  EXPECT_EQ(j["toplam_ceza_b"], "0.00");
  ASSERT_EQ(j["donemler"].size(), 12u);
  // The complete object of a period without data, so a key added to or removed from the JSON shows
  // up here. The status is a dash, and a missing declaration is written as null and not left out.
  EXPECT_EQ(j["donemler"][0],
            (nlohmann::json{{"bulgular", nlohmann::json::array()}, {"ceza", nlohmann::json::array()},
                            {"donem", "2025-01"}, {"durum_kdv1", "\u2014"}, {"durum_kdv2", "\u2014"}, {"hata", 0},
                            {"kdv1", nullptr}, {"kdv2", nullptr}, {"uyari", 0}, {"uygun", 0}, {"veri_var", false}}));

  // Folders that do not exist read as empty ones.
  KontrolGirdisi yok;
  yok.yil = 2025;
  yok.hesap_tarihi = t(2025, 6, 30);
  // The ledger and declaration folders are not set at all here, so both kinds of absence are
  // covered: a path that leads nowhere and no path.
  yok.alis_dir = f.kok.yol() / "yok1";
  yok.satis_dir = f.kok.yol() / "yok2";
  // An empty progress function is allowed; the run then reports no progress.
  auto bos = beyanname_kontrol_et(yok, {});
  ASSERT_TRUE(bos.ok()) << bos.hata();
  EXPECT_EQ(bos->donemler.size(), 12u);
}

TEST(BeyannameKontrolu, DurumlarDefterVeBeyannameOkumalari) {
  Firma f;
  // Sales: one in March, one of the year before (kept among all sales, used by no month).
  ornek::yaz(f.satis / "SAT2025000000013.xml", fatura("SAT2025000000013", "2025-03-20", true).xml());
  ornek::yaz(f.satis / "SAT2024000000099.xml", fatura("SAT2024000000099", "2024-12-30", true).xml());
  // Purchases in March: a withheld one rejected on the portal, and an ordinary one.
  ornek::Fatura red = fatura("ENR2025000000777", "2025-03-12", false);
  // Withheld amount, percentage and code. 80.00 is 40 % of 200.00.
  red.tevkifat = ornek::Tevkifat{"80.00", "40", "601"};
  ornek::yaz(f.alis / "ENR2025000000777.xml", red.xml());
  ornek::yaz(f.alis / "TDR2025000000101.xml", fatura("TDR2025000000101", "2025-03-03", false).xml());
  // Declarations: a KDV-1 of the year before, a PDF that is none, a KDV-2 in the KDV-1 folder.
  pdf_koy(f.kdv1, "a_kdv1_2024_12.pdf", kdv1_sayfasi("2024", "Aralık", "27.01.2025 - 10:00:00"));
  pdf_koy(f.kdv1, "b_makbuz.pdf", {"TAHSİLAT MAKBUZU", "Tutar 100,00"});
  // The form decides, not the folder: this file gets a warning and is not counted as a KDV-2
  // either, which is why the progress line below shows 0 files for KDV-2.
  pdf_koy(f.kdv1, "c_kdv2.pdf", {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Vergi Sorumluları İçin)", "Kodu\t1015B",
                                 "2025\tMart", "Vergi Dairesi\tOSTİM"});
  pdf_koy(f.kdv1, "d_kdv1_2025_05.pdf", kdv1_sayfasi("2025", "Mayıs", "30.06.2025 - 10:00:00"));
  // Ledger: March's journal holds an amount that does not read; April has a good one only.
  ornek::yaz(f.edefter / (std::string(kVkn) + "-202503-Y-000001.xml"), yevmiye_191("1.234,50"));
  ornek::yaz(f.edefter / (std::string(kVkn) + "-202504-Y-000001.xml"), yevmiye_191("10.00"));

  KontrolGirdisi g = f.girdi();
  FaturaDurumlari durumlar;
  // The record finds its invoice by number. The status is RED, and the invoice must be left out
  // just like a cancelled one.
  durumlar.kayitlar.push_back(FaturaDurumu{"ENR2025000000777", "", "RED", "elle", "", "03.04.2025 09:40"});
  g.fatura_durumlari = durumlar;
  std::vector<std::string> satirlar;
  auto r = beyanname_kontrol_et(g, [&](const std::string& s) { satirlar.push_back(s); });
  ASSERT_TRUE(r.ok()) << r.hata();
  // The first number counts the KDV-1 files that could be read, including the one of December
  // 2024; the second counts only periods of the year being checked, which leaves May. The receipt
  // and the misplaced KDV-2 are in neither.
  EXPECT_EQ(satirlar, (std::vector<std::string>{"-> KDV-1: 2 dosya (1 dönem) | KDV-2: 0 dosya (0 dönem)"}));
  ASSERT_EQ(r->okuma_uyarilari.size(), 3u);
  EXPECT_NE(r->okuma_uyarilari[0].find("b_makbuz.pdf"), std::string::npos) << r->okuma_uyarilari[0];
  EXPECT_NE(r->okuma_uyarilari[1].find("c_kdv2.pdf"), std::string::npos) << r->okuma_uyarilari[1];
  // The damaged journal is named after the declaration warnings, and March has no ledger.
  EXPECT_NE(r->okuma_uyarilari[2].find("-202503-Y-000001.xml"), std::string::npos) << r->okuma_uyarilari[2];
  ASSERT_EQ(r->satis_faturalari.size(), 2u);
  // The sale of the earlier year comes first, although it was written second.
  EXPECT_EQ(r->satis_faturalari[0].fatura_no, "SAT2024000000099");

  const DonemSonucu& mart = r->donemler.at("2025-03");
  EXPECT_TRUE(mart.veri_var);
  // The first three findings are read by index below; more may follow, so only the minimum is
  // fixed.
  ASSERT_GE(mart.bulgular.size(), 3u);
  const Bulgu& iptal = mart.bulgular[0];
  EXPECT_EQ(iptal.seviye, "BILGI");
  EXPECT_EQ(iptal.beyanname, "KDV1");
  // The title says İPTAL for a rejected invoice too; the finding does not tell the two cases
  // apart.
  EXPECT_EQ(iptal.baslik, "e-Arşiv İPTAL fatura karşılaştırma dışı bırakıldı: ENR2025000000777");
  EXPECT_EQ(iptal.aciklama,
            "Portal durumuna göre iptal edilmiş; matrah 1.000,00 TL, tarih 12.03.2025. Beyanname, defter ve XML "
            "karşılaştırmalarına dahil edilmedi.");
  EXPECT_TRUE(iptal.dayanak.empty());
  // The rejected purchase was the only withheld one: the KDV-2 check sees none.
  EXPECT_EQ(mart.bulgular[1].baslik, "Bu dönemde XML'de tevkifatlı alış yok; KDV-2 dosyası gerekmiyor.");
  EXPECT_EQ(mart.bulgular[2].baslik, "KDV-1 beyannamesi bulunamadı");
  EXPECT_EQ(mart.bulgular[2].dayanak, "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)");

  // April's only data is its journal.
  const DonemSonucu& nisan = r->donemler.at("2025-04");
  EXPECT_TRUE(nisan.veri_var);
  // The two missing declarations are judged differently: any data in the month calls for a KDV-1,
  // while a KDV-2 is needed only if there are withheld purchases.
  EXPECT_EQ(beyanname_durumu(nisan, "KDV1", false), "DOSYA YOK");
  EXPECT_EQ(beyanname_durumu(nisan, "KDV2", false), "GEREKMİYOR");
  // May has its KDV-1 only; the KDV-1 of 2024 is used nowhere.
  const DonemSonucu& mayis = r->donemler.at("2025-05");
  ASSERT_TRUE(mayis.kdv1);
  // In spite of its name, dosya_yolu holds the bare file name here and not the path.
  EXPECT_EQ(mayis.kdv1->dosya_yolu, "d_kdv1_2025_05.pdf");
  ASSERT_GE(mayis.bulgular.size(), 3u);
  EXPECT_EQ(mayis.bulgular[2].baslik, "KDV-1 süresinde verilmiş");  // after the KDV-2 note and the file note
  for (const auto& [donem, d] : r->donemler)
    if (donem != "2025-03" && donem != "2025-04" && donem != "2025-05") {
      EXPECT_FALSE(d.veri_var) << donem;
    }
  // May has no ledger either, yet adds no line. In the next test, where the pages declare VAT on
  // domestic purchases, a month without a ledger does get one.
  EXPECT_EQ(r->eksik_dosyalar,
            (std::vector<std::string>{"KDV-1 (Mart 2025): dönemde fatura/defter verisi var ama KDV-1 dosyası yok",
                                      "KDV-1 (Nisan 2025): dönemde fatura/defter verisi var ama KDV-1 dosyası yok"}));

  // Without a ledger folder the same months read no ledger at all and warn of none.
  g.edefter_dir.clear();
  // Two of the three warnings remain, those of the declarations. April loses its only data with
  // the ledger and becomes an empty month.
  auto deftersiz = beyanname_kontrol_et(g, {});
  ASSERT_TRUE(deftersiz.ok());
  EXPECT_EQ(deftersiz->okuma_uyarilari.size(), 2u);
  EXPECT_FALSE(deftersiz->donemler.at("2025-04").veri_var);
}

TEST(BeyannameKontrolu, OkunamayanDefterDosyasiAdiylaBildirilir) {
  // Each month has its KDV-1 declaring 10,00 TL of domestic purchase VAT.
  struct Durum {
    const char* ay;
    const char* ay_adi;
    // An empty list stands for a month without a ledger. An empty aciklama below means that the
    // text is not compared in the loop, because it holds the XML reader's own wording; April is
    // looked at separately at the end.
    std::vector<std::pair<std::string, std::string>> defterler;  // file name, content
    std::string seviye, baslik, aciklama;
    // True only where no file exists. A file that is there but cannot be read is no missing file,
    // so it must not add a line to eksik_dosyalar.
    bool eksik_dosya_satiri;
  };
  const std::string ay3 = std::string(kVkn) + "-202503-Y-000001.xml";
  const std::string ay4 = std::string(kVkn) + "-202504-Y-000001.xml";
  const std::string ay5a = std::string(kVkn) + "-202505-Y-000001.xml";
  const std::string ay5b = std::string(kVkn) + "-202505-Y-000002.xml";
  const Durum durumlar[] = {
      // A malformed amount stops the month's reading; the file is named with the reason.
      {"03", "Mart", {{ay3, yevmiye_191("1.234,50")}}, "UYARI", "Bu dönemin e-Defter dosyası okunamadı",
       ay3 + " okunamadı: geçersiz ondalık sayı: tanınmayan karakter; yurtiçi alım KDV'si (10,00 TL) defterle karşılaştırılamadı.",
       false},
      // Every file of the month fails as XML.
      {"04", "Nisan", {{ay4, "<edefter:defter><bozuk"}}, "UYARI", "Bu dönemin e-Defter dosyası okunamadı", "", false},
      // One of two files read: the ledger is compared as it stands.
      {"05", "Mayıs", {{ay5a, yevmiye_191("10.00")}, {ay5b, "<bozuk"}}, "UYGUN",
       "Yurtiçi alım KDV'si e-Defter 191 ile uyumlu", "Beyan 10,00 TL = e-Defter 191 borç toplamı 10,00 TL.", false},
      // No file: the hint to add one stays.
      {"06", "Haziran", {}, "UYARI", "Bu dönem için e-Defter yok",
       "Yurtiçi alım KDV'si (10,00 TL) defterle karşılaştırılamadı. e-Defter dosyalarını '3_eDefter/06' klasörüne "
       "ekleyin.",
       true},
  };
  Firma f;
  // All four months go into one company and one run, so a broken journal in March or April must
  // not disturb the comparison of May.
  for (const Durum& d : durumlar) {
    std::vector<std::string> sayfa = kdv1_sayfasi("2025", d.ay_adi, "20.07.2025 - 10:00:00");
    // This line is the amount to be compared with the debits on account 191. It is the same in
    // each month, so the different outcomes come from the ledger files alone.
    sayfa.push_back("Yurtiçi Alımlara İlişkin KDV\t10,00");
    pdf_koy(f.kdv1, std::string("kdv1_") + d.ay + ".pdf", sayfa);
    for (const auto& [ad, icerik] : d.defterler) ornek::yaz(f.edefter / ad, icerik);
  }
  auto r = beyanname_kontrol_et(f.girdi(), {});
  ASSERT_TRUE(r.ok()) << r.hata();
  for (const Durum& d : durumlar) {
    const DonemSonucu& donem = r->donemler.at(std::string("2025-") + d.ay);
    const Bulgu* defter = nullptr;
    // Does not stop at the first match: if several titles contain "e-Defter", the last one is
    // checked.
    for (const Bulgu& b : donem.bulgular)
      if (b.baslik.find("e-Defter") != std::string::npos) defter = &b;
    ASSERT_NE(defter, nullptr) << d.ay;
    EXPECT_EQ(defter->seviye, d.seviye) << d.ay;
    EXPECT_EQ(defter->baslik, d.baslik) << d.ay;
    if (!d.aciklama.empty()) EXPECT_EQ(defter->aciklama, d.aciklama) << d.ay;
    // The declared amount is carried in the finding even when there was no ledger to compare it
    // with.
    EXPECT_EQ(defter->beyan->metin(), "10.00") << d.ay;
    if (d.seviye == "UYARI")
      EXPECT_EQ(defter->dayanak, "213 s. VUK m.242 ve e-Defter Uygulama Tebliği (defterin tutulması, saklanması, "
                                 "ibrazı)");
    bool satir = false;
    // rfind with position 0 tests whether the line starts with this text, so the month name is
    // matched without fixing the rest of the line.
    for (const std::string& e : r->eksik_dosyalar) satir |= e.rfind(std::string("e-Defter (") + d.ay_adi, 0) == 0;
    EXPECT_EQ(satir, d.eksik_dosya_satiri) << d.ay;
  }
  // April: the detail names the file and the XML reader's reason, and no hint to add files.
  const std::string nisan = [&] {
    for (const Bulgu& b : r->donemler.at("2025-04").bulgular)
      if (b.baslik == "Bu dönemin e-Defter dosyası okunamadı") return b.aciklama;
    return std::string();
  }();
  EXPECT_EQ(nisan.rfind(ay4 + " okunamadı: ", 0), 0u) << nisan;
  EXPECT_NE(nisan.find("; yurtiçi alım KDV'si (10,00 TL) defterle karşılaştırılamadı."), std::string::npos) << nisan;
  EXPECT_EQ(nisan.find("klasörüne ekleyin"), std::string::npos) << nisan;
  // Only the file name may appear in the detail, not the folder it was read from.
  EXPECT_EQ(nisan.find(f.edefter.string()), std::string::npos) << nisan;
}

TEST(BeyannameKontrolu, OkunamayanTutarCalismayiBitirir) {
  Firma f;
  // Both files are broken so that the error shows which side was read first: if the purchases came
  // first, the message would name the TDR file.
  ornek::Fatura bozuk = fatura("SAT2025000000001", "2025-03-05", true);
  bozuk.haric = "12a.50";
  ornek::yaz(f.satis / "SAT2025000000001.xml", bozuk.xml());
  ornek::Fatura bozuk_alis = fatura("TDR2025000000001", "2025-03-05", false);
  bozuk_alis.haric = "1,5";
  ornek::yaz(f.alis / "TDR2025000000001.xml", bozuk_alis.xml());
  std::vector<std::string> satirlar;
  auto r = beyanname_kontrol_et(f.girdi(), [&](const std::string& s) { satirlar.push_back(s); });
  // An invoice amount that does not read ends the whole run with an error, unlike a journal
  // amount, which only leaves a warning.
  ASSERT_FALSE(r.ok());
  // The sales are read first; the purchases are then not read at all.
  EXPECT_EQ(r.hata().rfind("SAT2025000000001.xml: ", 0), 0u) << r.hata();
  EXPECT_EQ(satirlar.size(), 1u);  // the progress line was sent before
  // With the broken sale gone the run gets as far as the purchases and stops there.
  fs::remove(f.satis / "SAT2025000000001.xml");
  auto alis = beyanname_kontrol_et(f.girdi(), {});
  ASSERT_FALSE(alis.ok());
  EXPECT_EQ(alis.hata().rfind("TDR2025000000001.xml: ", 0), 0u) << alis.hata();
}

TEST(BeyannameKontrolu, VarsayilanDayanakYalnizHataVeUyariya) {
  Firma f;
  // A withheld purchase of 607 against a KDV-2 row with another base: UYARI without a reference of its own.
  ornek::Fatura guv = fatura("GUV2025000000004", "2025-03-10", false);
  // 90 % withheld under code 607, written as 9/10 in the declaration: 180.00 out of 200.00 of VAT.
  guv.tevkifat = ornek::Tevkifat{"180.00", "90", "607"};
  ornek::yaz(f.alis / "GUV2025000000004.xml", guv.xml());
  // The row states the withheld VAT of the invoice, 180,00, but a base of 1.500,00 instead of
  // 1.000,00. The amounts therefore agree and only the base differs, which must give a warning and
  // not an error.
  pdf_koy(f.kdv2, "kdv2_2025_03.pdf",
          {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Vergi Sorumluları İçin)", "Kodu\t1015B", "2025\tMart",
           "Vergi Dairesi\tOSTİM", "1.500,00\t20\t9/10\t180,00\tÖzel güvenlik hizmeti\t[KDVGUT-(I/C-2.1.3.2.99)]",
           "Genel TOPLAM\t1.500,00\t180,00", "Onay Zamanı :\t20.04.2025 - 10:00:00"});
  auto r = beyanname_kontrol_et(f.girdi(), {});
  ASSERT_TRUE(r.ok()) << r.hata();
  const DonemSonucu& mart = r->donemler.at("2025-03");
  std::vector<std::string> v;
  for (const Bulgu& b : mart.bulgular) v.push_back(b.beyanname + " " + b.seviye + " " + b.baslik + " | " + b.dayanak);
  // The four findings show where the default reference goes: the warning without one receives it,
  // the information note stays empty, and the findings with their own keep it.
  EXPECT_EQ(v, (std::vector<std::string>{
                   "KDV2 BILGI KDV-2 dosyası okundu | ",
                   "KDV2 UYARI 607 (9/10): tevkif KDV'si uyumlu, matrah farklı | " + std::string(varsayilan_dayanak),
                   "KDV2 UYGUN KDV-2 süresinde verilmiş | 3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)",
                   "KDV1 UYARI KDV-1 beyannamesi bulunamadı | 3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme "
                   "süresi)"}));
  EXPECT_EQ(std::string(varsayilan_dayanak),
            "3065 s. KDV Kanunu m.28, m.29, m.34, m.41 (hesaplanan/indirilecek KDV ve beyan)");
  // The period also has an UYGUN finding for its KDV-2; the more serious one decides the status.
  EXPECT_EQ(beyanname_durumu(mart, "KDV2", true), "UYARI");
}

TEST(BeyannameKontrolu, BulguJsonu) {
  Bulgu b = bulgu_olustur("2025-03", "KDV2", "HATA", "Başlık");
  b.aciklama = "satır 1\nsatır 2";
  b.beyan = o("0.00");
  b.fark = o("-1800.00");
  const nlohmann::json j = bulgu_json(b);
  // The text form fixes three things: keys in alphabetical order, the line break escaped as \n,
  // and the difference between an amount of 0.00, written as "0.00", and an unset one, written as
  // null.
  EXPECT_EQ(j.dump(), "{\"aciklama\":\"satır 1\\nsatır 2\",\"baslik\":\"Başlık\",\"beyan\":\"0.00\",\"beyanname\":"
                      "\"KDV2\",\"dayanak\":\"\",\"fark\":\"-1800.00\",\"hesap\":null,\"seviye\":\"HATA\"}");
}

namespace {

// Looks for the tool next to the running test program, through the Linux link to its own
// executable. If the link cannot be read, ec takes the error and the result is the bare relative
// name instead of an exception.
fs::path arac_yolu() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "motor_arac";
}

// The folder comes from a macro that the build must define as a string literal.
const fs::path kTestFirmasi = fs::path(ORVANTA_TEST_VERI) / "kontrol_firma";

}  // namespace

// The developer tool on the test company's year: the progress line on stderr,
// the result as the declaration-check command answers it on stdout.
TEST(BeyannameKontrolu, AracTestFirmasininYili) {
  const fs::path arac = arac_yolu();
  // The tool is a separate program and may not have been built, so the test is skipped and not
  // failed.
  if (!fs::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  cikti::GeciciKlasor k;
  // Both output streams go to files of their own, so the only thing left on the pipe is the exit
  // status printed by echo. The paths stand in single quotes for the shell and must not contain
  // one themselves.
  const std::string komut = "'" + arac.string() + "' beyanname-kontrol '" + (kTestFirmasi / "firma.json").string() +
                            "' 2025 --hesap-tarihi 2025-06-30 >'" + (k.yol() / "sonuc.json").string() + "' 2>'" +
                            (k.yol() / "ilerleme.txt").string() + "'; echo $?";
  FILE* p = ::popen(komut.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char kod[16] = {};
  ASSERT_NE(std::fgets(kod, sizeof kod, p), nullptr);
  ::pclose(p);
  auto oku = [](const fs::path& yol) {
    std::ifstream f(yol, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  ASSERT_STREQ(kod, "0\n") << oku(k.yol() / "ilerleme.txt");
  EXPECT_EQ(oku(k.yol() / "ilerleme.txt"), "-> KDV-1: 5 dosya (3 dönem) | KDV-2: 3 dosya (3 dönem)\n");
  const nlohmann::json j = nlohmann::json::parse(oku(k.yol() / "sonuc.json"));

  std::vector<std::string> anahtarlar;
  for (const auto& [a, d] : j.items()) anahtarlar.push_back(a);
  // The complete list of top-level keys, in the alphabetical order in which the JSON object keeps
  // them; a new key has to be added here too.
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"donemler", "duzeltme", "eksik_dosyalar", "okuma_uyarilari",
                                                  "toplam_ceza_a", "toplam_ceza_b", "yil"}));
  ASSERT_EQ(j["donemler"].size(), 12u);
  struct Donem {
    const char* donem;
    // Held as JSON and not as strings, so that nullptr can stand for a period without a
    // declaration and be compared directly with null.
    nlohmann::json kdv1, kdv2;
    const char* durum_kdv1;
    const char* durum_kdv2;
    int hata, uyari, uygun;
    std::vector<std::string> senaryolar;
  };
  // Row i belongs to month i + 1. Months beyond the table are expected to be empty, and the
  // scenario names must match in number and order.
  const Donem beklenen[] = {
      {"2025-01", "KDV1_2025_01.pdf", "KDV2_2025_01.pdf", "UYGUN", "UYGUN", 0, 0, 10, {}},
      {"2025-02", "KDV1_2025_02_duzeltme.pdf", "KDV2_2025_02.pdf", "UYGUN", "HATALI", 1, 0, 8, {"GEC_VERILDI"}},
      {"2025-03", nullptr, nullptr, "DOSYA YOK", "DOSYA YOK", 1, 1, 0, {"VERILMEDI", "VERILMEDI"}},
      {"2025-04", nullptr, nullptr, "DOSYA YOK", "GEREKMİYOR", 0, 1, 0, {}},
      {"2025-05", "KDV1_2025_05.pdf", "KDV2_2025_05.pdf", "UYGUN", "HATALI", 1, 0, 8, {"VERILMEDI", "VERILMEDI"}},
  };
  for (std::size_t i = 0; i < 12; ++i) {
    const nlohmann::json& d = j["donemler"][i];
    if (i >= std::size(beklenen)) {
      EXPECT_FALSE(d["veri_var"].get<bool>()) << d["donem"];
      EXPECT_EQ(d["durum_kdv1"], "\u2014");
      continue;
    }
    const Donem& b = beklenen[i];
    EXPECT_EQ(d["donem"], b.donem);
    EXPECT_TRUE(d["veri_var"].get<bool>()) << b.donem;
    EXPECT_EQ(d["kdv1"], b.kdv1) << b.donem;
    EXPECT_EQ(d["kdv2"], b.kdv2) << b.donem;
    EXPECT_EQ(d["durum_kdv1"], b.durum_kdv1) << b.donem;
    EXPECT_EQ(d["durum_kdv2"], b.durum_kdv2) << b.donem;
    EXPECT_EQ(d["hata"], b.hata) << b.donem;
    EXPECT_EQ(d["uyari"], b.uyari) << b.donem;
    EXPECT_EQ(d["uygun"], b.uygun) << b.donem;
    std::vector<std::string> senaryolar;
    for (const auto& s : d["ceza"]) senaryolar.push_back(s["senaryo"]);
    EXPECT_EQ(senaryolar, b.senaryolar) << b.donem;
  }
  // February's correction is the one taken; the first filing is named in the note.
  const nlohmann::json& subat = j["donemler"][1]["bulgular"];
  EXPECT_EQ(subat[3]["aciklama"],
            "KDV1_2025_02_duzeltme.pdf | onay 15.04.2025 09:45 | DÜZELTME: Eksik indirim | dikkate alınmayan 1 "
            "beyanname: KDV1_2025_02_ilk.pdf");
  EXPECT_EQ(subat[2]["beyan"], nullptr);
  EXPECT_EQ(j["donemler"][1]["ceza"][0]["vade"], "2025-03-26");
  // March: both set-aside invoices noted first, then the missing KDV-2 with 624 and 607.
  const nlohmann::json& mart = j["donemler"][2]["bulgular"];
  EXPECT_EQ(mart[0]["baslik"], "e-Arşiv İPTAL fatura karşılaştırma dışı bırakıldı: SAT2025000000014");
  EXPECT_EQ(mart[1]["baslik"], "e-Arşiv İPTAL fatura karşılaştırma dışı bırakıldı: ENR2025000000777");
  EXPECT_EQ(mart[2]["hesap"], "760.00");
  EXPECT_EQ(j["eksik_dosyalar"].size(), 4u);
  EXPECT_EQ(j["okuma_uyarilari"], nlohmann::json::array());
  // The rejected ENR..777 is booked in March, but March has no KDV-1 to correct.
  EXPECT_EQ(j["duzeltme"], (nlohmann::json{{"satirlar", nlohmann::json::array()},
                                           {"notlar", {"Düzeltme gerektiren reddedilen/iptal fatura bulunamadı."}},
                                           {"toplam_ek_vergi", "0.00"},
                                           {"toplam_zam", "0.00"}}));
  // Class 2 from the record: February late by a day, 1/10 of 14,000 plus 300.00 × 4.5 % / 30.
  EXPECT_EQ(j["donemler"][1]["ceza"][0]["toplam"], "1400.45");
  // May's KDV-2 was filed in time 30.00 short: no VUK 355 penalty in either scenario, and
  // four days of surcharge (30.00 × 4.5 % × 4 / 30) up to 30.06.2025.
  const nlohmann::json& mayis = j["donemler"][4]["ceza"];
  // An item that does not apply stays in the list with 0.00 and a reason. It is at index 2 in the
  // first scenario and at index 3 in the second, which has one more item before it.
  const nlohmann::json zamansiz = {{"ad", "Özel usulsüzlük cezası (VUK 355)"},
                                   {"tutar", "0.00"},
                                   {"aciklama", "Süresinde verildi; ceza yok"}};
  EXPECT_EQ(mayis[0]["kalemler"][2], zamansiz);
  EXPECT_EQ(mayis[1]["kalemler"][3], zamansiz);
  // 30.00 of tax plus 30.00 × 0.045 × 4 / 30 = 0.18. The second scenario is higher by another
  // 30.00, as much as the shortfall itself.
  EXPECT_EQ(mayis[0]["toplam"], "30.18");
  EXPECT_EQ(mayis[1]["toplam"], "60.18");
  const Ondalik a = o(j["toplam_ceza_a"].get<std::string>().c_str());
  const Ondalik b = o(j["toplam_ceza_b"].get<std::string>().c_str());
  EXPECT_EQ(a, o(j["donemler"][1]["ceza"][0]["toplam"].get<std::string>().c_str()) +
                   o(j["donemler"][2]["ceza"][0]["toplam"].get<std::string>().c_str()) +
                   o(j["donemler"][4]["ceza"][0]["toplam"].get<std::string>().c_str()));
  // The second total has no February term: that month has only one scenario, which counts towards
  // the first total and is not carried over into the second.
  EXPECT_EQ(b, o(j["donemler"][2]["ceza"][1]["toplam"].get<std::string>().c_str()) +
                   o(j["donemler"][4]["ceza"][1]["toplam"].get<std::string>().c_str()));

  // A company whose folders are empty: twelve periods without data or findings.
  for (const char* alt : {"a", "s", "e", "k2", "k1"}) fs::create_directories(k.yol() / "bos" / alt);
  // The stream is a temporary, closed at the end of this statement, so the file is completely
  // written before the tool reads it. The class of -5 must not make the tool refuse the record.
  std::ofstream(k.yol() / "bos" / "firma.json")
      << R"({"vkn": "1111111111", "mukellef_sinifi": -5, "alis_dir": "a", "satis_dir": "s", "edefter_dir": "e",
             "pdf_dir": "k2", "kdv1_dir": "k1"})";
  const std::string bos_komut = "'" + arac.string() + "' beyanname-kontrol '" + (k.yol() / "bos" / "firma.json").string() +
                                "' 2025 >'" + (k.yol() / "bos.json").string() + "' 2>'" +
                                (k.yol() / "bos.txt").string() + "'";
  ASSERT_EQ(std::system(bos_komut.c_str()), 0) << oku(k.yol() / "bos.txt");
  EXPECT_EQ(oku(k.yol() / "bos.txt"), "-> KDV-1: 0 dosya (0 dönem) | KDV-2: 0 dosya (0 dönem)\n");
  const nlohmann::json bos = nlohmann::json::parse(oku(k.yol() / "bos.json"));
  ASSERT_EQ(bos["donemler"].size(), 12u);
  for (const auto& d : bos["donemler"]) {
    EXPECT_FALSE(d["veri_var"].get<bool>());
    EXPECT_TRUE(d["bulgular"].empty());
  }

  // Bad arguments are refused in Turkish.
  for (const char* arg : {"2025 --hesap-tarihi 2025-02-30", "abc", "2025 --bilinmeyen x"}) {
    // arg is put in without quotes so that the shell splits it into separate arguments. The three
    // cases are a date that does not exist, a year that is no number and an unknown option.
    const std::string c = "'" + arac.string() + "' beyanname-kontrol '" + (kTestFirmasi / "firma.json").string() +
                          "' " + arg + " >/dev/null 2>&1; echo $?";
    FILE* q = ::popen(c.c_str(), "r");
    char r[16] = {};
    ASSERT_NE(std::fgets(r, sizeof r, q), nullptr);
    ::pclose(q);
    // The output goes to /dev/null, so what counts is the exit status: it must not be zero.
    EXPECT_NE(std::string(r), "0\n") << arg;
  }
}
