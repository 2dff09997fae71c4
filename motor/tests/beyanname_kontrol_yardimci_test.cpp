// The records and shared helpers of the declaration check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beyanname_kontrol_adimlari.hpp"

using namespace motor;

namespace {

// The result of oku is dereferenced without a check, so pass only text that it can read as a
// number.
Ondalik o(const char* s) { return *Ondalik::oku(s); }

Fatura numarali(const char* no) {
  Fatura f;
  f.fatura_no = no;
  return f;
}

// Builds the JSON shape that fatura_kdv_toplami reads: an object whose "vergiler" array has one
// entry per code and amount pair. Starting from json::array() matters for an empty list, which
// then still gives an array and not null. The rate and base are the same in each entry, so only
// code and amount vary between cases.
nlohmann::json gorunum(std::vector<std::pair<std::string, std::string>> vergiler) {
  nlohmann::json v = nlohmann::json::array();
  for (auto& [kod, tutar] : vergiler) v.push_back({{"kod", kod}, {"oran", "20"}, {"matrah", "100.00"}, {"tutar", tutar}});
  return {{"vergiler", v}};
}

}  // namespace

TEST(BeyannameKontrolYardimci, TutarUyumluToleransiSayiylaGenisler) {
  struct Durum {
    const char* a;
    const char* b;
    uint64_t n;
    bool uyumlu;
  };
  // The rows fit a limit of 0.10 plus 0.02 per unit of n, with n = 0 treated like n = 1. For n = 5
  // the limit is 0.20, so 100.20 agrees with 100.00 and 100.21 does not; for n = 40 it is exactly
  // 0.90. Swapped and negative amounts pin that only the size of the difference counts. The
  // UINT64_MAX row fails if a huge count wraps round to a small or negative limit.
  const Durum durumlar[] = {
      {"100.00", "100.12", 1, true},  {"100.00", "100.13", 1, false}, {"100.00", "100.13", 2, true},
      {"100.00", "100.12", 0, true},  {"100.00", "100.13", 0, false}, {"100.13", "100.00", 1, false},
      {"100.00", "100.20", 5, true},  {"100.00", "100.21", 5, false}, {"0", "0.90", 40, true},
      {"-5.00", "-5.12", 1, true},    {"0", "1000000", UINT64_MAX, true},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tutar_uyumlu(o(d.a), o(d.b), d.n), d.uyumlu) << d.a << " " << d.b << " " << d.n;
}

TEST(BeyannameKontrolYardimci, FaturaKdvToplamiYalnizKdvKalemleri) {
  struct Durum {
    nlohmann::json gorunum;
    const char* beklenen;
  };
  // Only the exact code "0015" is summed: "15" and "0015 " with a trailing space add nothing.
  // Amounts that can't be read count as zero without spoiling the rest, so a blank plus 1.005
  // gives 1.005, which also shows that the total is not rounded to two decimals. A view with no
  // "vergiler" at all gives 0.00.
  const Durum durumlar[] = {
      {gorunum({{"0015", "18.00"}, {"0003", "5.00"}}), "18.00"},
      {gorunum({{"0015", "18.00"}, {"0015", "2.50"}}), "20.50"},
      {gorunum({{"0015", "on sekiz"}}), "0.00"},
      {gorunum({{"0015", "  "}, {"0015", "1.005"}}), "1.005"},
      {gorunum({{"0015", " 3.00"}}), "0.00"},  // the text is read unchanged
      {gorunum({{"15", "3.00"}, {"0015 ", "3.00"}}), "0.00"},
      {gorunum({}), "0.00"},
      {nlohmann::json{{"hata", "Dosya okunamadı"}}, "0.00"},
  };
  for (const auto& d : durumlar) {
    const Ondalik t = fatura_kdv_toplami(d.gorunum);
    // Comparing text instead of value also pins the number of decimals, so a plain "0" would fail
    // where "0.00" is expected.
    EXPECT_EQ(t.metin(), d.beklenen) << d.gorunum.dump();
  }
}

TEST(BeyannameKontrolYardimci, NumarayaGoreSuzAnahtarlaEslestirir) {
  const std::vector<Fatura> faturalar = {numarali("abc-12"), numarali("XYZ9"), numarali("000123"),
                                         numarali(" ABC 12 ")};
  // Keys are in normalised form. "abc-12" and " ABC 12 " both become ABC12, and "000123" loses its
  // leading zeros to become 123. XYZ9 has no entry and is left out.
  const NumaraTutarlari tutarlar = {{"ABC12", o("10.00")}, {"123", o("2.50")}};
  std::vector<std::pair<std::string, std::string>> bulunan;
  // Matches come in invoice order, and two invoices that share a key both get its amount.
  for (auto e : numaraya_gore_suz(faturalar, tutarlar)) bulunan.emplace_back(e.fatura.fatura_no, e.tutar.metin());
  EXPECT_EQ(bulunan, (std::vector<std::pair<std::string, std::string>>{
                         {"abc-12", "10.00"}, {"000123", "2.50"}, {" ABC 12 ", "10.00"}}));

  // Pulled one at a time: the second match is found only on the second step.
  auto suz = numaraya_gore_suz(faturalar, tutarlar);
  auto it = suz.begin();
  ASSERT_FALSE(it == suz.end());
  // The addresses are compared because each match refers to the caller's own invoice, not to a
  // copy. The vector must therefore outlive the use of the matches.
  EXPECT_EQ(&(*it).fatura, &faturalar[0]);
  ++it;
  // Index 1 is passed over because XYZ9 has no amount.
  EXPECT_EQ(&(*it).fatura, &faturalar[2]);

  const NumaraTutarlari bos;
  auto hic = numaraya_gore_suz(faturalar, bos);
  EXPECT_TRUE(hic.begin() == hic.end());
  EXPECT_TRUE(numaraya_gore_suz({}, tutarlar).begin() == std::default_sentinel);
}

TEST(BeyannameKontrolYardimci, IadeFaturalariDonemle) {
  // Makes an excluded invoice record; passing nullopt for ozet stands for a file from which no
  // summary could be taken.
  auto haric = [](const char* yol, const char* uyari, std::optional<std::pair<const char*, const char*>> ozet) {
    HaricFatura h;
    h.dosya_yolu = yol;
    h.uyari = uyari;
    if (ozet) {
      FaturaOzeti z;
      z.dosya_yolu = ozet->first;
      z.tarih_iso = ozet->second;
      h.ozet = z;
    }
    return OkunanFatura(h);
  };
  Fatura gecerli;
  gecerli.dosya_yolu = "/s/gecerli.xml";
  gecerli.tarih_iso = "2025-03-01";
  const std::vector<OkunanFatura> kayitlar = {
      haric("/s/a.xml", "[SATIŞ İADE FATURASI] A1: iade", std::pair{"/s/a_ozet.xml", "2025-03-14"}),
      haric("/s/b.xml", "[ALIŞ İADE FATURASI] B1: iade", std::pair{"/s/b.xml", "2025-03-20"}),
      haric("/s/c.xml", "XML Okuma Hatası: c.xml - SATIŞ İADE", std::nullopt),
      haric("/s/d.xml", "[SATIŞ İADE FATURASI] D1", std::pair{"/s/d.xml", "2025-04-02T10:00:00"}),
      haric("/s/e.xml", "[satış iade faturası] E1", std::pair{"/s/e.xml", "2025-03-02"}),
      haric("/s/f.xml", "[SATIŞ İADE FATURASI] F1", std::pair{"", "2025-03-03"}),
      haric("/s/g.xml", "[SATIŞ İADE FATURASI] G1", std::pair{"/s/g.xml", "2025-03-30"}),
      OkunanFatura(gecerli),
  };
  // The kind is matched as a case-sensitive substring of the warning, so c.xml counts without
  // brackets while the lower-case e.xml does not. The valid invoice is ignored.
  const DonemYollari satis = iade_faturalari_donemle(kayitlar, "SATIŞ İADE");
  EXPECT_EQ(satis.size(), 3u);
  // The month is the first seven characters of the summary's date, and the path comes from the
  // summary too, hence a_ozet.xml and not a.xml. F1 has an empty summary path and is dropped, with
  // no fallback to the record's own path. Input order is kept within a month.
  EXPECT_EQ(satis.at("2025-03"), (std::vector<std::string>{"/s/a_ozet.xml", "/s/g.xml"}));
  EXPECT_EQ(satis.at("2025-04"), (std::vector<std::string>{"/s/d.xml"}));
  // Without a summary there is no date, so the record's own path is filed under the empty month.
  EXPECT_EQ(satis.at(""), (std::vector<std::string>{"/s/c.xml"}));
  const DonemYollari alis = iade_faturalari_donemle(kayitlar, "ALIŞ İADE");
  EXPECT_EQ(alis.size(), 1u);
  EXPECT_EQ(alis.at("2025-03"), (std::vector<std::string>{"/s/b.xml"}));
}

TEST(BeyannameKontrolYardimci, BeyannameDurumuAltiSonuc) {
  auto donem = [](bool veri, std::vector<std::pair<const char*, const char*>> bulgular) {
    DonemSonucu d;
    d.donem = "2025-03";
    d.veri_var = veri;
    for (auto [kod, seviye] : bulgular) d.bulgular.push_back(bulgu_olustur("2025-03", kod, seviye, "b"));
    return d;
  };
  struct Durum {
    DonemSonucu donem;
    const char* kod;
    // Whether the declaration's file is present for the period.
    bool var;
    const char* beklenen;
  };
  // With the file present, the worst finding for that code decides: HATA beats UYARI, and BILGI or
  // no finding gives UYGUN. A period without data gives the dash. With the file absent, KDV1 is
  // DOSYA YOK, but KDV2 is so only if it has a HATA finding of its own; a KDV1 error, a KDV2
  // warning or lower-case "hata" leaves it GEREKMİYOR.
  const Durum durumlar[] = {
      {donem(true, {{"KDV1", "UYARI"}, {"KDV1", "UYGUN"}, {"KDV2", "HATA"}}), "KDV1", true, "UYARI"},
      {donem(true, {{"KDV1", "UYARI"}, {"KDV1", "HATA"}}), "KDV1", true, "HATALI"},
      {donem(true, {{"KDV1", "BILGI"}, {"KDV2", "HATA"}}), "KDV1", true, "UYGUN"},
      {donem(true, {}), "KDV2", true, "UYGUN"},
      {donem(false, {}), "KDV1", false, "\u2014"},
      {donem(false, {}), "KDV2", false, "\u2014"},
      {donem(true, {}), "KDV1", false, "DOSYA YOK"},
      {donem(true, {{"KDV2", "HATA"}}), "KDV2", false, "DOSYA YOK"},
      {donem(true, {{"KDV1", "HATA"}, {"KDV2", "UYARI"}}), "KDV2", false, "GEREKMİYOR"},
      {donem(true, {{"KDV2", "hata"}}), "KDV2", false, "GEREKMİYOR"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(beyanname_durumu(d.donem, d.kod, d.var), d.beklenen) << d.kod;
  // Guards the dash cases above: the escape must compile to these three UTF-8 bytes for the text
  // to match.
  EXPECT_EQ(std::string("\u2014"), "\xE2\x80\x94");
}

TEST(BeyannameKontrolYardimci, CezaToplamiSiradakiSenaryolar) {
  KontrolSonucu s;
  auto senaryo = [](const char* toplam) {
    CezaSenaryosu c;
    ceza_kalemi_ekle(c, "k", o(toplam), "");
    return c;
  };
  s.donemler["2025-01"].ceza = {senaryo("3845.00"), senaryo("30045.00")};
  s.donemler["2025-02"].ceza = {senaryo("1405.25")};
  // Indexing alone inserts a period with no scenarios, which must add nothing to the totals.
  s.donemler["2025-03"];
  // Scenarios are summed by position across periods: 3845.00 + 1405.25 = 5250.25 for index 0. At
  // index 1 only January has an entry, and a period with a shorter list adds zero instead of being
  // read past its end.
  EXPECT_EQ(ceza_toplami(s, 0).metin(), "5250.25");
  EXPECT_EQ(ceza_toplami(s, 1).metin(), "30045.00");
  EXPECT_EQ(ceza_toplami(s, 2).metin(), "0.00");
  s.donemler.erase("2025-01");
  EXPECT_EQ(ceza_toplami(s, 1).metin(), "0.00");
}

TEST(BeyannameKontrolYardimci, KayitlarVeSinif) {
  const Bulgu b = bulgu_olustur("2025-03", "KDV2", "BILGI", "Başlık");
  EXPECT_EQ(b.donem, "2025-03");
  EXPECT_EQ(b.beyanname, "KDV2");
  EXPECT_EQ(b.seviye, "BILGI");
  EXPECT_EQ(b.baslik, "Başlık");
  EXPECT_TRUE(b.aciklama.empty() && b.dayanak.empty());
  EXPECT_FALSE(b.beyan || b.hesap || b.fark);
  // Index 0 is an empty filler so that month numbers 1 to 12 index the table directly.
  EXPECT_EQ(ay_adlari[0], "");
  EXPECT_EQ(ay_adlari[3], "Mart");
  EXPECT_EQ(ay_adlari[12], "Aralık");
  // Zero and negative company classes are raised to 1; the others shown pass through unchanged.
  for (auto [firma, kontrol] : {std::pair<int64_t, uint64_t>{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 5}})
    EXPECT_EQ(kontrol_sinifi(firma), kontrol) << firma;
  const CezaSenaryosu c{};
  EXPECT_EQ(c.toplam.metin(), "0.00");
}
