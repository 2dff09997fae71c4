// Steps 4 to 8 of the KDV-1 checks: withheld sales in totals and invoice by
// invoice against the annex, sales without withholding by rate, the computed
// VAT against the rows, and the returns against the return invoices.
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

#include "beyanname_kontrol_adimlari.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// Cited by step 4 and by the missing-invoice finding of step 5. It is a string_view, so it must be
// wrapped in std::string before text can be appended, as the failing branch of step 4 does.
constexpr std::string_view kTevkifatDayanagi =
    "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)";

bool pozitif(const Ondalik& t) { return t > Ondalik(); }

// Step 4 runs, and step 5 with it, when the period has withheld sales or the
// declaration has withholding rows.
bool tevkifat_var(const Kdv1Baglami& b) {
  // Declared rows alone are enough to run the steps: a declaration with withholding rows but no
  // withheld sale must still be compared with XML totals of zero.
  return !b.tevkifatli_satislar.empty() || !b.kdv1.tevkifat_satirlari.empty();
}

// ---- Step 5: the annex, invoice by invoice ------------------------------------

// Entries by number key in first-seen order; a later one with the same key
// takes the earlier one's place.
template <class T>
class AnahtarDizini {
 public:
  // The position offered to the map is the one a new entry will take, so it must be read before
  // sira_ grows. Keys A, B, A leave A at 0 with the third pointer and B at 1 with the second. The
  // map copies the key, which can therefore still be moved into sira_ afterwards.
  void ekle(std::string anahtar, const T* oge) {
    auto [it, yeni] = konum_.try_emplace(anahtar, sira_.size());
    if (yeni)
      sira_.emplace_back(std::move(anahtar), oge);
    else
      sira_[it->second].second = oge;
  }
  // Gives nullptr for an unknown key. The index holds plain pointers and owns nothing, so the
  // invoices and annex rows must outlive it.
  const T* bul(const std::string& anahtar) const {
    auto it = konum_.find(anahtar);
    return it == konum_.end() ? nullptr : sira_[it->second].second;
  }
  const std::vector<std::pair<std::string, const T*>>& sira() const { return sira_; }

 private:
  // The values in konum_ are positions in sira_. Both grow together and nothing is erased or
  // reordered, so a stored position stays valid.
  std::vector<std::pair<std::string, const T*>> sira_;
  std::unordered_map<std::string, std::size_t> konum_;
};

// Only the first ten characters are read, so "2025-03-14T10:00" counts as 2025-03-14. On a shorter
// text substr returns what there is instead of throwing.
std::optional<Tarih> iso_gunu(const std::string& tarih_iso) {
  return tarih_oku("%Y-%m-%d", std::string_view(tarih_iso).substr(0, 10));
}

// An invoice cancelled and issued again usually keeps the buyer, a date
// close by and nearly the same base: the first such other sale, of any period.
const Fatura* yeniden_kesilen(const Fatura& s, const std::vector<Fatura>& satis_faturalari) {
  const std::optional<Tarih> gun = iso_gunu(s.tarih_iso);
  // The base must be above zero because it is the divisor of the ratio below. Without a readable
  // date the closeness in days cannot be judged, so no candidate is offered.
  if (!gun || satis_faturalari.empty() || !pozitif(s.matrah)) return nullptr;
  static const Ondalik yuzde_iki = *Ondalik::oku("0.02");
  for (const Fatura& c : satis_faturalari) {
    // Skipping the same number keeps an invoice from being proposed as its own replacement.
    if (c.fatura_no == s.fatura_no || c.karsi_vkn != s.karsi_vkn) continue;
    const std::optional<Tarih> c_gunu = iso_gunu(c.tarih_iso);
    // The distance counts in both directions and ten days still pass: for an invoice of 20 March,
    // dates from 10 to 30 March qualify. A candidate with an unreadable date is passed over.
    if (!c_gunu || std::llabs(gun_farki(*gun, *c_gunu)) > 10) continue;
    // The difference is measured against the missing invoice's base, limits included: for 1000.00
    // TL, bases from 980.00 to 1020.00 match. The first hit in list order wins, even if a later
    // one is closer. The result points into satis_faturalari and is valid only as long as that
    // vector is unchanged.
    if ((c.matrah - s.matrah).mutlak() / s.matrah <= yuzde_iki) return &c;
  }
  return nullptr;
}

// Base and withheld VAT must both agree. The last argument is 1 because a single invoice is
// compared, where the totals of step 4 pass their invoice count. Step 5 uses this test both for a
// row's own invoice and, crosswise, for finding swaps.
bool ek_uyumlu(const EkFaturaSatiri& satir, const Fatura& f) {
  return tutar_uyumlu(satir.matrah, f.matrah, 1) && tutar_uyumlu(satir.tevkifat, f.tevkif_edilen_kdv, 1);
}

std::string takas_cumlesi(const Fatura& f, const EkFaturaSatiri& satir) {
  return f.fatura_no + " (" + f.tarih_gib + "): XML matrah " + tl_metni(f.matrah) + " TL / tevkifat " +
         tl_metni(f.tevkif_edilen_kdv) + " TL \u2014 beyan ekinde " + tl_metni(satir.matrah) + " TL / " +
         tl_metni(satir.tevkifat) + " TL yazılmış.";
}

// ---- Step 6: rates ------------------------------------------------------------------

using OranToplami = std::pair<Ondalik, Ondalik>;  // base, VAT

// A tax entry's amount: nothing for an empty or blank text or one that does not read.
std::optional<Ondalik> kalem_tutari(const std::string& metin) {
  if (metin.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  auto t = Ondalik::oku(metin);
  if (!t) return std::nullopt;
  return *t;
}

// The whole percent of a rate text, cut towards zero; 0 when it does not read.
int64_t oran_yuzdesi(const std::string& metin) {
  auto o = Ondalik::oku(metin);
  return o ? o->tamsayiya_kes() : 0;
}

// ---- Step 8: returns ----------------------------------------------------------------

Ondalik iade_kdv_toplami(const std::vector<std::string>& kayitlar, const FaturaVergileri& vergiler) {
  // Each record is a file path, which vergiler turns into that invoice's tax entries. An empty
  // list gives zero, so a period without return invoices is compared as 0 TL.
  Ondalik toplam = sifir_tl();
  for (const std::string& yol : kayitlar) toplam += fatura_kdv_toplami(vergiler(yol));
  return toplam;
}

bool bir_lira_icinde(const Ondalik& fark) { return fark.mutlak() <= Ondalik::tam(1); }

}  // namespace

// Besides its finding, this leaves the declared withholding VAT in b.beyan_kdv, which
// kdv1_hesaplanan_kdv adds to its row total, so it has to run first. On the early return
// b.beyan_kdv keeps the value it had.
void kdv1_kismi_tevkifat_toplami(Kdv1Baglami& b) {
  if (!tevkifat_var(b)) return;
  Ondalik xml_matrah = sifir_tl(), xml_kdv = sifir_tl(), beyan_matrah = sifir_tl();
  b.beyan_kdv = sifir_tl();
  for (const Fatura* f : b.tevkifatli_satislar) {
    xml_matrah += f->matrah;
    // The declaration carries only the VAT left after withholding, so the withheld part is taken
    // off: an invoice with 200 TL VAT of which 180 TL is withheld adds 20 TL.
    xml_kdv += f->toplam_kdv - f->tevkif_edilen_kdv;
  }
  for (const TevkifatSatiri& s : b.kdv1.tevkifat_satirlari) {
    beyan_matrah += s.matrah;
    b.beyan_kdv += s.vergi;
  }
  // Can be 0 when the declaration has withholding rows but the period has no withheld sale.
  const uint64_t n = b.tevkifatli_satislar.size();
  const bool uyumlu = tutar_uyumlu(beyan_matrah, xml_matrah, n) && tutar_uyumlu(b.beyan_kdv, xml_kdv, n);
  Bulgu f;
  if (uyumlu) {
    f = b.bulgu("UYGUN", "Kısmi tevkifatlı satışlar XML ile uyumlu");
    f.aciklama = "Matrah " + tl_metni(beyan_matrah) + " TL, beyan edilen KDV " + tl_metni(b.beyan_kdv) + " TL (" +
                 std::to_string(n) + " fatura).";
    f.dayanak = kTevkifatDayanagi;
  } else {
    f = b.bulgu("HATA", "Kısmi tevkifatlı satışlar XML ile UYUŞMUYOR");
    f.aciklama = "Matrah: beyan " + tl_metni(beyan_matrah) + " / XML " + tl_metni(xml_matrah) + " TL (fark " +
                 isaretli_tl(beyan_matrah - xml_matrah) + "). Beyan edilen KDV (tevkifat sonrası): beyan " +
                 tl_metni(b.beyan_kdv) + " / XML " + tl_metni(xml_kdv) + " TL (fark " +
                 isaretli_tl(b.beyan_kdv - xml_kdv) + "). XML'de " + std::to_string(n) + " tevkifatlı satış var.";
    f.dayanak = std::string(kTevkifatDayanagi) + "; KDV K. m.10 (verginin doğuşu: fatura/teslim tarihi)";
  }
  // The numeric fields hold the base only; the VAT comparison is told in the text. A HATA can
  // therefore show a difference of zero when the bases agree and just the VAT does not.
  f.beyan = beyan_matrah;
  f.hesap = xml_matrah;
  f.fark = beyan_matrah - xml_matrah;
  b.ekle(std::move(f));
}

// Works in four passes: invoices missing from the annex, pairs with swapped amounts, the remaining
// differences, then annex rows without an invoice. Both sides are keyed through fatura_no_anahtari
// so that they can meet, while the findings quote the number as it was written.
void kdv1_tevkifat_bildirimi(Kdv1Baglami& b) {
  if (!tevkifat_var(b)) return;
  AnahtarDizini<Fatura> xml;
  for (const Fatura* f : b.tevkifatli_satislar) xml.ekle(fatura_no_anahtari(f->fatura_no), f);
  AnahtarDizini<EkFaturaSatiri> ek;
  for (const EkFaturaSatiri& s : b.kdv1.ek_fatura_satirlari) ek.ekle(fatura_no_anahtari(s.fatura_no), &s);

  // With withholding rows but no annex rows, the comparison would report each invoice as missing,
  // so one warning replaces it. If the declaration has neither kind of row, the check goes on and
  // the invoices are reported.
  if (!b.kdv1.tevkifat_satirlari.empty() && b.kdv1.ek_fatura_satirlari.empty()) {
    Bulgu f = b.bulgu("UYARI", "Tevkifat bildirimi (ek) satırları okunamadı");
    f.aciklama = "Fatura bazında karşılaştırma yapılamadı; yalnızca toplamlar karşılaştırıldı.";
    b.ekle(std::move(f));
    return;
  }

  // Invoice by invoice: the missing ones at once, the differing ones kept for the swaps.
  std::vector<std::pair<const Fatura*, const EkFaturaSatiri*>> farkli;
  for (const auto& [anahtar, fatura] : xml.sira()) {
    if (const EkFaturaSatiri* satir = ek.bul(anahtar)) {
      // A row that agrees leaves no finding; one that differs must wait, since a later row may
      // turn out to be its swap partner.
      if (!ek_uyumlu(*satir, *fatura)) farkli.emplace_back(fatura, satir);
      continue;
    }
    // A likely replacement lowers the level from HATA to UYARI and adds the advice on cancellation
    // to the text.
    const Fatura* yeni = yeniden_kesilen(*fatura, b.sonuc.satis_faturalari);
    Bulgu f = b.bulgu(yeni ? "UYARI" : "HATA", "Satış faturası beyan ekinde YOK: " + fatura->fatura_no +
                                                   (yeni ? " (olası iptal/yeniden kesim)" : ""));
    f.aciklama = fatura->tarih_gib + " tarihli, matrah " + tl_metni(fatura->matrah) + " TL, tevkifat " +
                 tl_metni(fatura->tevkif_edilen_kdv) +
                 " TL fatura KDV-1 ekindeki tevkifat bildiriminde bulunamadı.";
    if (yeni)
      f.aciklama += " OLASI İPTAL / YENİDEN KESİM: aynı alıcıya " + yeni->tarih_gib + " tarihli " + yeni->fatura_no +
                    " (matrah " + tl_metni(yeni->matrah) +
                    " TL) kesilmiş; bu fatura onun yerine iptal edilmiş olabilir. e-Arşiv Portal'da 'İptal/İtiraz "
                    "Durumu'nu doğrulayın, iptalse Faturalar sekmesinden 'İptal edildi' olarak işaretleyin "
                    "(karşılaştırma dışı kalır). Not: kamu kurumlarına kesilen faturaları kurum iptal edemediğinden "
                    "çift fatura düzenlenebilir; hangisinin geçerli olduğuna kurum karar verir (kurumdan yazılı "
                    "teyit alın).";
    f.dayanak = kTevkifatDayanagi;
    f.beyan = sifir_tl();
    f.hesap = fatura->matrah;
    b.ekle(std::move(f));
  }

  // Two rows whose amounts belong to each other's invoice: the totals stand,
  // only the annex pairs numbers and amounts wrongly.
  std::vector<bool> isaretli(farkli.size(), false);
  // Example: invoices A 1000 and B 2000, annex rows A 2000 and B 1000. Each row fits the other's
  // invoice, so both are marked and share one finding. The inner loop stops once i is marked,
  // which keeps an entry in at most one pair. Three rows rotated among three invoices form no pair
  // and fall through to the next loop as separate differences.
  for (std::size_t i = 0; i < farkli.size(); ++i)
    for (std::size_t j = i + 1; j < farkli.size() && !isaretli[i]; ++j) {
      if (isaretli[j]) continue;
      const auto [fa, a] = farkli[i];
      const auto [fb, bs] = farkli[j];
      if (!ek_uyumlu(*a, *fb) || !ek_uyumlu(*bs, *fa)) continue;
      isaretli[i] = isaretli[j] = true;
      Bulgu f = b.bulgu("UYARI", "Beyan ekinde iki faturanın tutarları YER DEĞİŞTİRMİŞ: " + fa->fatura_no +
                                     " \u2194 " + fb->fatura_no);
      f.aciklama = takas_cumlesi(*fa, *a) + "\n" + takas_cumlesi(*fb, *bs) +
                   "\nDoğrulama: her bildirimin tutarı, diğer faturanın XML tutarıyla birebir aynı; iki satırın "
                   "toplamı XML ile eşit (matrah " +
                   tl_metni(a->matrah + bs->matrah) + " TL, tevkifat " + tl_metni(a->tevkifat + bs->tevkifat) +
                   " TL). Bu nedenle ödenecek vergi/KDV toplamı ETKİLENMEZ; yalnızca ek (tevkifat bildirimi) "
                   "satırlarında fatura numaraları yanlış eşleştirilmiş. Gerekirse düzeltme beyannamesiyle fatura "
                   "numaraları/tutarlar doğru eşleştirilmelidir.";
      // One finding stands for the pair, so its numbers are those of the first invoice; the second
      // appears only in the text.
      f.beyan = a->matrah;
      f.hesap = fa->matrah;
      f.fark = a->matrah - fa->matrah;
      b.ekle(std::move(f));
    }

  for (std::size_t i = 0; i < farkli.size(); ++i) {
    if (isaretli[i]) continue;
    const auto [fatura, satir] = farkli[i];
    Bulgu f = b.bulgu("UYARI", "Satış faturası tutarı beyan ekiyle farklı: " + fatura->fatura_no);
    f.aciklama = "Bildirim: matrah " + tl_metni(satir->matrah) + " / tevkifat " + tl_metni(satir->tevkifat) +
                 " TL \u2014 XML: matrah " + tl_metni(fatura->matrah) + " / tevkifat " +
                 tl_metni(fatura->tevkif_edilen_kdv) + " TL.";
    f.beyan = satir->matrah;
    f.hesap = fatura->matrah;
    f.fark = satir->matrah - fatura->matrah;
    b.ekle(std::move(f));
  }

  // The opposite direction. The XML index holds just the period's withheld sales, so a row whose
  // invoice exists but carries no withholding, or belongs to another period, also ends up here.
  for (const auto& [anahtar, satir] : ek.sira()) {
    if (xml.bul(anahtar)) continue;
    Bulgu f = b.bulgu("UYARI", "Beyan ekindeki fatura XML'de yok: " + satir->fatura_no);
    f.aciklama = satir->tarih + " tarihli, matrah " + tl_metni(satir->matrah) +
                 " TL fatura satış XML klasöründe (bu dönemde tevkifatlı olarak) bulunamadı; XML eksik veya fatura "
                 "tarihi farklı olabilir.";
    f.beyan = satir->matrah;
    b.ekle(std::move(f));
  }
}

// Adds up base and VAT per whole percent on both sides and reports rate by rate. The XML side
// comes from the tax entries of each file, because one invoice can carry several rates.
void kdv1_tevkifatsiz_satislar(Kdv1Baglami& b) {
  std::map<int64_t, OranToplami> xml_oranlari, beyan_oranlari;
  for (const Fatura* fatura : b.tevkifatsiz_satislar) {
    // The view shows the file's own amounts; one in another currency counts in
    // TL at its rate, as the reader took it.
    auto tl = [&](const Ondalik& t) {
      if (!fatura->doviz_kuru) return t;
      // Rounding comes before the conversion: 10.005 in the foreign currency is first made 10.01
      // and only then turned into TL.
      return tl_karsiligi(*fatura, t.yuvarla(2, Yuvarlama::YarimSifirdanUzak));
    };
    for (const FaturaVergisi& v : b.fatura_onbellegi(fatura->dosya_yolu)) {
      // An entry without a rate text cannot be placed under a percent, so it is left out of the
      // sums.
      if (v.kod != "0015" || v.oran.empty()) continue;
      // The entry is created with zeros on first sight and found again afterwards, so several
      // entries of one rate add up within and across invoices. An amount that does not read adds
      // nothing.
      auto [it, yeni] = xml_oranlari.try_emplace(oran_yuzdesi(v.oran), sifir_tl(), sifir_tl());
      if (auto m = kalem_tutari(v.matrah)) it->second.first += tl(*m);
      if (auto t = kalem_tutari(v.tutar)) it->second.second += tl(*t);
    }
  }
  for (const OranSatiri& s : b.kdv1.oran_satirlari) beyan_oranlari.insert_or_assign(s.oran, OranToplami{s.matrah, s.vergi});

  // Serves as a sorted set: oranlar[o] merely creates the key and the bool is not read. A rate
  // known to one side only is included, and the findings come out in ascending order of rate.
  std::map<int64_t, bool> oranlar;
  for (const auto& [o, t] : xml_oranlari) oranlar[o];
  for (const auto& [o, t] : beyan_oranlari) oranlar[o];
  const uint64_t n = b.tevkifatsiz_satislar.size();
  // Cut at the first bracket, which leaves "3065 s. KDV Kanunu m.29/1 " with its trailing space.
  // Built once and reused for later calls.
  static const std::string uygun_dayanagi = [] {
    const std::string tam = "3065 s. KDV Kanunu m.29/1 (indirim ancak belgelenmiş vergiyle yapılır)";
    return tam.substr(0, tam.find('('));
  }();
  for (const auto& [oran, _] : oranlar) {
    // Stands in for a side that lacks this rate. The references below may bind to it, so it has to
    // live as long as the loop body.
    const OranToplami sifir{sifir_tl(), sifir_tl()};
    auto bi = beyan_oranlari.find(oran);
    auto xi = xml_oranlari.find(oran);
    const OranToplami& beyan = bi == beyan_oranlari.end() ? sifir : bi->second;
    const OranToplami& xml = xi == xml_oranlari.end() ? sifir : xi->second;
    // Decided on the bases alone; a rate with no base on either side gets no finding.
    if (beyan.first.sifir_mi() && xml.first.sifir_mi()) continue;
    const bool uyumlu = tutar_uyumlu(beyan.first, xml.first, n) && tutar_uyumlu(beyan.second, xml.second, n);
    const std::string yuzde = std::to_string(oran);
    Bulgu f;
    if (uyumlu) {
      f = b.bulgu("UYGUN", "Tevkifatsız satışlar %" + yuzde + ": XML ile uyumlu");
      f.aciklama = "Matrah " + tl_metni(beyan.first) + " TL, KDV " + tl_metni(beyan.second) + " TL.";
      f.dayanak = uygun_dayanagi;
    } else {
      f = b.bulgu("HATA", "Tevkifatsız satışlar %" + yuzde + ": XML ile UYUŞMUYOR");
      f.aciklama = "Matrah: beyan " + tl_metni(beyan.first) + " / XML " + tl_metni(xml.first) + " TL; KDV: beyan " +
                   tl_metni(beyan.second) + " / XML " + tl_metni(xml.second) + " TL (fark " +
                   isaretli_tl(beyan.second - xml.second) + "). Dönemde " + std::to_string(n) +
                   " tevkifatsız satış XML'i var.";
      f.dayanak = "3065 s. KDV Kanunu m.1, m.10, m.20-27 (matrah ve doğuş)";
    }
    // Here the numeric fields carry the VAT, unlike step 4, where they carry the base.
    f.beyan = beyan.second;
    f.hesap = xml.second;
    f.fark = beyan.second - xml.second;
    b.ekle(std::move(f));
  }
}

void kdv1_hesaplanan_kdv(Kdv1Baglami& b) {
  const Beyanname& k = b.kdv1;
  // A. The computed VAT against its rows.
  Ondalik satirlar = sifir_tl();
  for (const OranSatiri& s : k.oran_satirlari) satirlar += s.vergi;
  // Filled by kdv1_kismi_tevkifat_toplami. Without it the row total would fall short by the VAT of
  // the withholding rows.
  satirlar += b.beyan_kdv;
  for (const auto& [kdv, matrah] : k.iade_satirlari) satirlar += kdv;
  // toplam_kdv_ikinci is preferred and toplam_kdv is the fallback. When both are absent, part A
  // reports nothing.
  const std::optional<Ondalik>& beyan = k.toplam_kdv_ikinci ? k.toplam_kdv_ikinci : k.toplam_kdv;
  if (beyan) {
    Bulgu f;
    if (tutar_uyumlu(satirlar, *beyan, 1)) {
      f = b.bulgu("UYGUN", "Hesaplanan KDV, satırların toplamıyla tutarlı");
      f.aciklama = tl_metni(*beyan) + " TL.";
    } else {
      f = b.bulgu("UYARI", "Hesaplanan KDV satır toplamıyla farklı");
      f.aciklama = "Beyanname " + tl_metni(*beyan) + " TL, satırlar toplamı " + tl_metni(satirlar) + " TL (fark " +
                   isaretli_tl(*beyan - satirlar) + ").";
      f.beyan = *beyan;
      f.hesap = satirlar;
      f.fark = *beyan - satirlar;
    }
    b.ekle(std::move(f));
  }
  // B. Total VAT = computed VAT + VAT added back.
  if (k.toplam_kdv && k.toplam_kdv_ikinci && k.toplam_kdv_ucuncu) {
    const Ondalik toplam = *k.toplam_kdv_ikinci + *k.toplam_kdv_ucuncu;
    if (!tutar_uyumlu(toplam, *k.toplam_kdv, 1)) {
      Bulgu f = b.bulgu("UYARI", "Toplam KDV = hesaplanan + ilave değil");
      f.aciklama = tl_metni(*k.toplam_kdv_ikinci) + " + " + tl_metni(*k.toplam_kdv_ucuncu) + " \u2260 " +
                   tl_metni(*k.toplam_kdv) + " TL.";
      f.beyan = *k.toplam_kdv;
      f.hesap = toplam;
      b.ekle(std::move(f));
    }
  }
}

// The two parts are independent. The first sits in its own block so that xml, beyan and fark can
// be declared again for the second.
void kdv1_iadeler(Kdv1Baglami& b) {
  const Beyanname& k = b.kdv1;
  // A. Goods we sent back: the VAT we added back against the return invoices we issued.
  {
    const Ondalik xml = iade_kdv_toplami(b.satis_iade_kayitlari, b.fatura_onbellegi);
    // The declared side is the added-back total, zero when absent, plus the VAT of each return
    // row. Those rows also count in part A of step 7.
    Ondalik beyan = k.toplam_kdv_ucuncu ? *k.toplam_kdv_ucuncu : sifir_tl();
    for (const auto& [kdv, matrah] : k.iade_satirlari) beyan += kdv;
    if (pozitif(beyan) || pozitif(xml)) {
      const Ondalik fark = beyan - xml;
      const std::string adet = std::to_string(b.satis_iade_kayitlari.size());
      Bulgu f;
      // A fixed limit of one lira, whatever the number of invoices: 150.00 against 149.00 passes,
      // against 148.99 it warns.
      if (bir_lira_icinde(fark)) {
        f = b.bulgu("UYGUN", "Alış iadesi: 'indirim konusu yapılan KDV'nin ilavesi' iade faturalarıyla uyumlu");
        f.aciklama = tl_metni(beyan) + " TL (XML: " + adet + " iade faturası, " + tl_metni(xml) + " TL).";
        f.dayanak =
            "3065 s. KDV Kanunu m.35 (iade/matrah değişikliği) ve m.29/4 (daha önce indirilen KDV'nin ilavesi)";
      } else {
        f = b.bulgu("UYARI", "Alış iadesi: ilave edilen KDV iade faturalarıyla farklı");
        f.aciklama = "Beyanname ilavesi " + tl_metni(beyan) + " TL, XML'de bizim düzenlediğimiz " + adet +
                     " iade faturasının KDV'si " + tl_metni(xml) + " TL (fark " + isaretli_tl(fark) + ").";
        f.dayanak = "3065 s. KDV Kanunu m.35 ve m.29/4";
      }
      f.beyan = beyan;
      f.hesap = xml;
      f.fark = fark;
      b.ekle(std::move(f));
    }
  }
  // B. Goods our customers sent back: the declared sales-return VAT against
  // the return invoices we received.
  const Ondalik xml = iade_kdv_toplami(b.alis_iade_kayitlari, b.fatura_onbellegi);
  // A declared value, even zero, keeps the check going and can end in UYGUN. It stays silent only
  // when nothing was declared and the invoices give no positive VAT.
  if (!k.satis_iade_kdv && !pozitif(xml)) return;
  const Ondalik beyan = k.satis_iade_kdv ? *k.satis_iade_kdv : sifir_tl();
  const Ondalik fark = beyan - xml;
  if (bir_lira_icinde(fark)) {
    Bulgu f = b.bulgu("UYGUN", "Satıştan iade KDV'si XML ile uyumlu");
    f.aciklama = tl_metni(beyan) + " TL.";
    f.beyan = beyan;
    f.hesap = xml;
    b.ekle(std::move(f));
    return;
  }
  // With an XML total of zero there is nothing to compare the declared amount with, so the title
  // asks for the supporting document instead of naming a difference.
  Bulgu f = b.bulgu("UYARI", xml.sifir_mi() ? "Satıştan iade KDV'si için XML dayanağı bulunamadı"
                                            : "Satıştan iade KDV'si XML ile farklı");
  f.aciklama = "Beyanname " + tl_metni(beyan) + " TL, alış klasöründeki iade faturaları " + tl_metni(xml) + " TL (" +
               std::to_string(b.alis_iade_kayitlari.size()) +
               " fatura). İade faturasını/dayanağını (müşteri iade faturası veya gider pusulası) alış klasörüne "
               "ekleyin veya kaydı kontrol edin.";
  f.dayanak = "3065 s. KDV Kanunu m.35 (matrah değişikliği / iade)";
  f.beyan = beyan;
  f.hesap = xml;
  f.fark = fark;
  b.ekle(std::move(f));
}

}  // namespace motor
