// The KDV-2 checks of one period: the withheld purchases, grouped by
// communiqué section and ratio, against the rows of the withholding return,
// its filing time and the penalty scenarios of a missing, short or late one.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "beyanname_kontrol_adimlari.hpp"
#include "config.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kTevkifatDayanagi =
    "KDV GUT I/C-2.1.1.2 (tevkif edilen KDV 2 No.lu beyanname ile beyan ve ödenir)";
constexpr std::string_view kSureDayanagi = "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)";

// The whole text as a plain decimal.
std::optional<Ondalik> ondalik(std::string_view s) {
  // Text that does not parse gives an empty result instead of an error, so each caller picks its
  // own fallback.
  auto o = Ondalik::oku(s);
  if (!o) return std::nullopt;
  return *o;
}

// The base implied by the withheld amount: tevkif ÷ (ratio × VAT rate ÷ 100),
// to two places; the invoice's own base when ratio or rate do not give one.
Ondalik turetilen_matrah(const Fatura& f, const std::string& tevkifat_orani, const Ondalik& tevkif,
                         const FaturaVergileri& vergiler) {
  // Requires exactly one slash: "9/10" splits into 9 and 10, while a ratio without a slash or with
  // two falls back to the invoice's own base.
  const std::size_t bolu = tevkifat_orani.find('/');
  if (bolu == std::string::npos || tevkifat_orani.find('/', bolu + 1) != std::string::npos) return f.matrah;
  const auto pay = ondalik(std::string_view(tevkifat_orani).substr(0, bolu));
  const auto payda = ondalik(std::string_view(tevkifat_orani).substr(bolu + 1));
  // The zero test must come before the division on the next line.
  if (!pay || !payda || payda->sifir_mi()) return f.matrah;
  const Ondalik oran_kesri = *pay / *payda;

  // 20 percent applies when no tax line of the invoice qualifies in the loop below.
  Ondalik kdv_orani = Ondalik::tam(20);
  // The first line with code 0015, a rate and a positive amount sets the rate, and later ones are
  // ignored. If that line's rate does not parse, the result is the invoice's own base, not the
  // default rate.
  for (const FaturaVergisi& v : vergiler(f.dosya_yolu)) {
    if (v.kod != "0015" || v.oran.empty()) continue;
    const auto tutar = ondalik(kirp(v.tutar));
    if (!tutar || !(*tutar > Ondalik())) continue;
    const auto oran = ondalik(v.oran);
    if (!oran) return f.matrah;
    kdv_orani = *oran;
    break;
  }
  // Withheld 180.00 at 9/10 and 20 percent: 0.9 × 20 ÷ 100 is 0.18, and 180.00 ÷ 0.18 gives a base
  // of 1,000.00. A zero numerator or rate makes q zero, hence the guard before dividing.
  const Ondalik q = oran_kesri * kdv_orani / Ondalik::tam(100);
  if (q.sifir_mi()) return f.matrah;
  return (tevkif / q).yuvarla(2, Yuvarlama::YarimCift);
}

using GrupAnahtari = std::pair<std::string, std::string>;  // (bolum, tevkifat_orani), byte order

// The map is sorted by section and ratio, which fixes the order of the findings and also which
// group gets first choice among the rows of the return.
struct Gruplar {
  std::map<GrupAnahtari, TevkifatGrubu> gruplar;
  std::size_t fatura_adet = 0;  // invoices with withheld VAT, each once
};

// An invoice withholding under several codes joins the group of each code
// with that code's share, so every share is compared with its own row.
Gruplar gruplar_olustur(std::span<const Fatura> alislar, const FaturaVergileri& vergiler) {
  Gruplar sonuc;
  std::map<GrupAnahtari, TevkifatGrubu>& gruplar = sonuc.gruplar;
  for (const Fatura& f : alislar) {
    if (!(f.tevkif_edilen_kdv > Ondalik())) continue;
    // Counted before the split into shares. An invoice with two codes is one invoice here, though
    // its number can appear in two groups.
    ++sonuc.fatura_adet;
    for (const TevkifatAltToplami& p : tevkifat_kod_paylari(f)) {
      if (!(p.tutar > Ondalik())) continue;
      // The key uses the section, not the code, so different codes of one section and ratio are
      // added up in one group, and the group keeps the codes for its label.
      std::string bolum = tevkifat_bolumu(p.kod);
      const Ondalik m = turetilen_matrah(f, p.oran, p.tutar, vergiler);
      // The key takes its own copy of bolum, so moving the string into the group below does not
      // disturb the map.
      auto [it, yeni] = gruplar.try_emplace(GrupAnahtari{bolum, p.oran});
      TevkifatGrubu& g = it->second;
      if (yeni) {
        g.bolum = std::move(bolum);
        g.tevkifat_orani = p.oran;
        // Both sums are set once, when the group is new; resetting them for a later share would
        // lose what was already added.
        g.matrah = sifir_tl();
        g.tevkif = sifir_tl();
      }
      // One entry per share. The length of this list is the count that satirla_karsilastir scales
      // its tolerances with.
      g.fatura_nolari.push_back(f.fatura_no);
      g.matrah += m;
      g.tevkif += p.tutar;
      g.kodlar.insert(p.kod);
    }
  }
  return sonuc;
}

std::string tarih_metni(const Tarih& t) { return tarih_yaz("%d.%m.%Y", t); }

std::string donem_adi(std::string_view donem) {
  const DonemParcalari p = donem_ayristir(donem);
  // Clamping keeps the index inside 1 to 12 whatever month the period text yields; a month of 0
  // would be shown under the name of month 1.
  return std::string(ay_adlari[std::clamp<uint32_t>(p.ay, 1, 12)]) + " " + std::to_string(p.yil);
}

int64_t imzali_sinif(uint64_t sinif) {
  // Values too large for the signed type are capped at its maximum, because a plain cast would
  // turn them negative.
  return sinif > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(sinif);
}

// What the steps of one period's check share.
struct Kdv2Baglami {
  // The results and the calculation date are references owned by the caller of kdv2_kontrolleri,
  // so the context must not outlive that call. Findings and penalties are written straight through
  // them.
  DonemSonucu& donem_sonucu;
  KontrolSonucu& sonuc;
  const Tarih& hesap_tarihi;
  std::string donem;
  int64_t sinif = 1;
  Tarih vade;

  Bulgu bulgu(std::string_view seviye, std::string baslik) const {
    return bulgu_olustur(donem, "KDV2", seviye, std::move(baslik));
  }
  void ekle(Bulgu b) { donem_sonucu.bulgular.push_back(std::move(b)); }
};

// Step 3: no KDV-2 for the period; withheld purchases make it a fault with
// the never-filed scenarios.
void kdv2_yok(Kdv2Baglami& b, const Gruplar& olusan, std::string_view kdv2_klasoru) {
  // Nothing was withheld, so the missing return is only a note and neither penalty scenarios nor a
  // missing-file line follow.
  if (olusan.gruplar.empty()) {
    Bulgu f = b.bulgu("BILGI", "Bu dönemde XML'de tevkifatlı alış yok; KDV-2 dosyası gerekmiyor.");
    f.dayanak = "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)";
    b.ekle(std::move(f));
    return;
  }
  Ondalik xml_toplam = sifir_tl();
  // Adds the group sums, which hold each positive share once, so an invoice with several codes is
  // not counted twice.
  for (const auto& [anahtar, g] : olusan.gruplar) xml_toplam += g.tevkif;
  Bulgu f = b.bulgu("HATA", "KDV-2 beyannamesi bulunamadı");
  f.aciklama = "Bu dönemde XML'deki " + std::to_string(olusan.fatura_adet) + " tevkifatlı alış faturasında toplam " +
               tl_metni(xml_toplam) + " TL KDV tevkif edilmiş. Beyan edilmişse KDV-2 PDF'ini '" +
               std::string(kdv2_klasoru) +
               "' klasörüne ekleyin; verilmediyse sorumlu sıfatıyla KDV'nin " + tarih_metni(b.vade) +
               " tarihine kadar beyan ve ödenmesi gerekirdi.";
  f.dayanak = std::string(kTevkifatDayanagi) + "; " + std::string(kSureDayanagi);
  f.beyan = sifir_tl();
  f.hesap = xml_toplam;
  // Follows the rule declared minus expected: with nothing declared and 500.00 withheld, the
  // difference is -500.00.
  f.fark = -xml_toplam;
  b.ekle(std::move(f));
  b.donem_sonucu.ceza = kdv2_verilmedi_senaryolari(b.donem, xml_toplam, b.hesap_tarihi, b.sinif);
  b.sonuc.eksik_dosyalar.push_back("KDV-2 (" + donem_adi(b.donem) + "): tevkifatlı alış faturaları var (" +
                                   tl_metni(xml_toplam) + " TL tevkifat) ama KDV-2 dosyası yok");
}

// Step 4.2: which file was taken, its approval and what it replaced.
void okuma_notu(Kdv2Baglami& b, const Beyanname& kdv2, const std::optional<TarihSaat>& onay) {
  Bulgu f = b.bulgu("BILGI", "KDV-2 dosyası okundu");
  // When the approval time did not read, the text after the word for approval is left empty and
  // the note is still written.
  f.aciklama = kdv2.dosya_yolu + " | onay " + (onay ? zaman_yaz("%d.%m.%Y %H:%M", *onay) : std::string());
  if (!kdv2.duzeltme_nedeni.empty()) f.aciklama += " | düzeltme: " + kdv2.duzeltme_nedeni;
  if (!b.donem_sonucu.kdv2_tumu.empty())
    f.aciklama += " | " + std::to_string(b.donem_sonucu.kdv2_tumu.size()) + " eski beyanname dikkate alınmadı";
  b.ekle(std::move(f));
}

// The free row of the same ratio and section; failing that, of the same ratio.
std::optional<std::size_t> satir_sec(const TevkifatGrubu& g, const std::vector<TevkifatSatiri>& satirlar,
                                     const std::set<std::size_t>& kullanilan_satirlar) {
  // The first pass wants ratio and section to agree, the second only the ratio. For a 9/10 group
  // of section X, a 9/10 row of X wins even if a 9/10 row of Y stands before it; the Y row is
  // taken only when no free X row exists.
  for (int tur = 0; tur < 2; ++tur)
    for (std::size_t i = 0; i < satirlar.size(); ++i) {
      // A row already taken is skipped in both passes, so one declared amount cannot explain two
      // groups.
      if (kullanilan_satirlar.count(i) || satirlar[i].tevkifat_orani != g.tevkifat_orani) continue;
      // A group without a section takes the first free row of its ratio already in the first pass.
      if (tur == 0 && !g.bolum.empty() && satirlar[i].bolum != g.bolum) continue;
      return i;
    }
  return std::nullopt;
}

// A group with no row of its kind: all of its tax is missing.
Bulgu beyan_edilmemis_grup(const Kdv2Baglami& b, const TevkifatGrubu& g) {
  Bulgu f = b.bulgu("HATA", grup_etiketi(g) + ": XML'deki tevkifat KDV-2'de beyan edilmemiş");
  f.aciklama = "XML'de " + std::to_string(g.fatura_nolari.size()) + " fatura, matrah " + tl_metni(g.matrah) +
               " TL, tevkif edilen KDV " + tl_metni(g.tevkif) + " TL; KDV-2'de bu işlem türü yok. Faturalar: " +
               fatura_no_listesi(g);
  f.dayanak = kTevkifatDayanagi;
  f.beyan = sifir_tl();
  f.hesap = g.tevkif;
  f.fark = -g.tevkif;
  return f;
}

// A group against its row; adds to `eksik_toplam` what the row lacks.
Bulgu satirla_karsilastir(const Kdv2Baglami& b, const TevkifatGrubu& g, const TevkifatSatiri& s,
                          Ondalik& eksik_toplam) {
  // The base gets 0.10 plus 0.60 per invoice, so three invoices allow 1.90. It is wider than the
  // tax tolerance because the base is derived by division, which enlarges rounding: half a kuruş
  // of tax at a factor of 0.18 is about 0.03 of base.
  static const Ondalik taban_tolerans = *Ondalik::oku("0.10"), satir_basi = *Ondalik::oku("0.60");
  const std::string etiket = grup_etiketi(g);
  const std::size_t n = g.fatura_nolari.size();
  const bool vergi_uyumlu = tutar_uyumlu(s.vergi, g.tevkif, n);
  const bool matrah_uyumlu =
      (s.matrah - g.matrah).mutlak() <= taban_tolerans + satir_basi * Ondalik::tam(static_cast<int64_t>(n));
  Bulgu f;
  // The order of the cases matters. Once the tax is known not to match within tolerance, the later
  // comparison only has to tell a surplus from a shortfall.
  if (vergi_uyumlu && matrah_uyumlu) {
    f = b.bulgu("UYGUN", etiket + ": XML ile KDV-2 uyumlu");
    f.aciklama = "Matrah " + tl_metni(s.matrah) + " TL, tevkif edilen KDV " + tl_metni(s.vergi) + " TL (" +
                 std::to_string(n) + " fatura).";
  } else if (vergi_uyumlu) {
    f = b.bulgu("UYARI", etiket + ": tevkif KDV'si uyumlu, matrah farklı");
    f.aciklama = "Tevkif edilen KDV beyan " + tl_metni(s.vergi) + " = XML " + tl_metni(g.tevkif) +
                 " TL; tevkifat matrahı beyan " + tl_metni(s.matrah) + " / XML (tevkifattan türetilen) " +
                 tl_metni(g.matrah) + " TL.";
  } else if (s.vergi >= g.tevkif) {
    f = b.bulgu("UYARI", etiket + ": KDV-2 tutarı XML'den FAZLA");
    f.aciklama = "Beyan " + tl_metni(s.vergi) + " TL, XML " + tl_metni(g.tevkif) + " TL; fark " +
                 tl_metni(s.vergi - g.tevkif) +
                 " TL. XML'i olmayan belgeler (gider pusulası, serbest meslek makbuzu vb.) veya başka aya ait "
                 "faturalar olabilir; belgeleri kontrol edin.";
    f.dayanak = kTevkifatDayanagi;
  } else {
    f = b.bulgu("HATA", etiket + ": KDV-2'de EKSİK beyan");
    f.aciklama = "XML tevkifatı " + tl_metni(g.tevkif) + " TL, beyan edilen " + tl_metni(s.vergi) +
                 " TL (matrah XML " + tl_metni(g.matrah) + " / beyan " + tl_metni(s.matrah) +
                 " TL). Faturalar: " + fatura_no_listesi(g);
    f.dayanak = kTevkifatDayanagi;
    // Only a real shortfall is added. A surplus in another group is not set against it, so the
    // total can be positive even when the return as a whole declares enough.
    eksik_toplam += g.tevkif - s.vergi;
  }
  f.beyan = s.vergi;
  f.hesap = g.tevkif;
  f.fark = s.vergi - g.tevkif;
  return f;
}

// Steps 4.3 and 4.4: every group against one row, then the rows no group
// explains. Gives the tax the declaration lacks.
Ondalik gruplar_ve_satirlar(Kdv2Baglami& b, const Gruplar& olusan, const std::vector<TevkifatSatiri>& satirlar) {
  std::set<std::size_t> kullanilan_satirlar;
  Ondalik eksik_toplam = sifir_tl();
  // Groups choose in map order and keep their row, so a group's fallback to a row of the same
  // ratio can take one that a later group would have matched.
  for (const auto& [anahtar, g] : olusan.gruplar) {
    const std::optional<std::size_t> secilen = satir_sec(g, satirlar, kullanilan_satirlar);
    if (!secilen) {
      b.ekle(beyan_edilmemis_grup(b, g));
      // With no row at all, the whole withheld tax of the group is missing, not just a difference.
      eksik_toplam += g.tevkif;
      continue;
    }
    kullanilan_satirlar.insert(*secilen);
    b.ekle(satirla_karsilastir(b, g, satirlar[*secilen], eksik_toplam));
  }
  // Runs after all groups have chosen, since only then is it known which rows are left over. These
  // rows get no expected amount and do not change the missing tax.
  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    if (kullanilan_satirlar.count(i)) continue;
    const TevkifatSatiri& s = satirlar[i];
    Bulgu f = b.bulgu("BILGI", "KDV-2'de XML'i olmayan satır: " + std::string(ilk_karakterler(s.islem, 50)) + " (" +
                                   s.tevkifat_orani + ")");
    f.aciklama = "Matrah " + tl_metni(s.matrah) + " TL, tevkif " + tl_metni(s.vergi) +
                 " TL. Gider pusulası / serbest meslek makbuzu / e-Müstahsil gibi XML'siz belgeler olabilir "
                 "(e-Defter'de 'GIB...' numaralı kayıtlar).";
    f.beyan = s.vergi;
    b.ekle(std::move(f));
  }
  return eksik_toplam;
}

// Step 4.5: the approval date against the due date; a late return gets its
// one scenario.
void verilis_zamani(Kdv2Baglami& b, const Beyanname& kdv2, const std::vector<TevkifatSatiri>& satirlar,
                    const TarihSaat& onay) {
  const Tarih onay_gunu = onay.tarih;
  // Approval on the due date itself is still in time; lateness starts the day after.
  if (onay_gunu <= b.vade) {
    Bulgu f = b.bulgu("UYGUN", "KDV-2 süresinde verilmiş");
    f.aciklama = "Vade " + tarih_metni(b.vade) + ", onay " + tarih_metni(onay_gunu) + ".";
    f.dayanak = kSureDayanagi;
    b.ekle(std::move(f));
    return;
  }
  Ondalik vergi = sifir_tl();
  // The return's own total is preferred as the late tax; the rows are added up only when that
  // total is absent.
  if (kdv2.genel_toplam_ikinci) {
    vergi = *kdv2.genel_toplam_ikinci;
  } else {
    for (const TevkifatSatiri& s : satirlar) vergi += s.vergi;
  }
  // May give no scenario. The text then shows an estimate of zero, and the penalty list stays
  // empty.
  std::optional<CezaSenaryosu> gec = gec_verilen_beyan_senaryosu(b.donem, vergi, onay_gunu, b.sinif);
  Bulgu f = b.bulgu("HATA", "KDV-2 süresinden " + std::to_string(gun_farki(b.vade, onay_gunu)) +
                                " gün SONRA verilmiş");
  f.aciklama = "Vade " + tarih_metni(b.vade) + ", onay " + tarih_metni(onay_gunu) + ". Tahmini zam+ceza: " +
               tl_metni(gec ? gec->toplam : sifir_tl()) + " TL (ayrıntı için ceza hesabına bakın).";
  f.dayanak = std::string(kSureDayanagi) + "; 213 s. VUK m.344 (vergi ziyaı cezası), m.371 (pişmanlıkla beyan)" +
              "; 213 s. VUK m.355 (özel usulsüzlük cezası)";
  b.ekle(std::move(f));
  // Leaves at most the one late-filing scenario. Its presence also makes eksik_beyan stop, so this
  // step has to run first.
  b.donem_sonucu.ceza.clear();
  if (gec) b.donem_sonucu.ceza.push_back(std::move(*gec));
}

// Step 4.6: tax missing from a return filed in time (or whose approval time
// did not read: then it cannot be told from a return never filed).
void eksik_beyan(Kdv2Baglami& b, const Ondalik& eksik_toplam, const std::optional<TarihSaat>& onay) {
  // Needs a positive shortfall and an empty penalty list. A late return that already has its
  // scenario gets neither a second set nor the missing-file line, though the findings on its
  // groups remain.
  if (!(eksik_toplam > Ondalik()) || !b.donem_sonucu.ceza.empty()) return;
  b.donem_sonucu.ceza =
      onay ? kdv2_eksik_beyan_senaryolari(b.donem, eksik_toplam, b.hesap_tarihi, onay->tarih, b.sinif)
           : kdv2_verilmedi_senaryolari(b.donem, eksik_toplam, b.hesap_tarihi, b.sinif);
  b.sonuc.eksik_dosyalar.push_back("KDV-2 (" + donem_adi(b.donem) + "): " + tl_metni(eksik_toplam) +
                                   " TL tevkifat eksik/beyan edilmemiş görünüyor (düzeltme beyannamesi veya belge "
                                   "kontrolü)");
}

}  // namespace

std::string grup_etiketi(const TevkifatGrubu& grup) {
  std::string s;
  // Joins the codes with a slash and puts ratio and section in brackets, for example "601/602
  // (9/10, KDV GUT ...)". Without a section the bracket holds the ratio alone.
  for (const std::string& k : grup.kodlar) s += (s.empty() ? "" : "/") + k;
  s += " (" + grup.tevkifat_orani;
  if (!grup.bolum.empty()) s += ", KDV GUT " + grup.bolum;
  return s + ")";
}

std::string fatura_no_listesi(const TevkifatGrubu& grup) {
  std::string s;
  // Shows up to six numbers, and the dots follow only when more exist: six invoices are listed in
  // full, seven show six and "...".
  for (std::size_t i = 0; i < grup.fatura_nolari.size() && i < 6; ++i) s += (i ? ", " : "") + grup.fatura_nolari[i];
  return grup.fatura_nolari.size() > 6 ? s + "..." : s;
}

void kdv2_kontrolleri(DonemSonucu& donem_sonucu, std::span<const Fatura> alislar, uint64_t mukellef_sinifi,
                      const Tarih& hesap_tarihi, KontrolSonucu& sonuc, FaturaVergileri fatura_vergileri,
                      std::string_view kdv2_klasoru) {
  // The values are matched to the members of Kdv2Baglami by position, so reordering its fields
  // requires the same change here.
  Kdv2Baglami b{donem_sonucu, sonuc, hesap_tarihi, donem_sonucu.donem, imzali_sinif(mukellef_sinifi),
                kdv2_vadesi(donem_sonucu.donem)};
  // Built before looking for the return, because both outcomes need it: the missing return to
  // judge whether one was due, the present one to compare its rows.
  const Gruplar olusan = gruplar_olustur(alislar, fatura_vergileri);
  if (!donem_sonucu.kdv2) {
    kdv2_yok(b, olusan, kdv2_klasoru);
    return;
  }
  // The return is read from copies, so findings can be appended meanwhile.
  const Beyanname kdv2 = beyanname_kopyala(*donem_sonucu.kdv2);
  const std::vector<TevkifatSatiri> satirlar = tevkifat_satirlarini_kopyala(kdv2.tevkifat_satirlari);
  const std::optional<TarihSaat> onay = onay_zamani_oku(kdv2.onay_zamani);
  okuma_notu(b, kdv2, onay);
  const Ondalik eksik_toplam = gruplar_ve_satirlar(b, olusan, satirlar);
  // An unread approval time skips the lateness check altogether; eksik_beyan still runs and
  // chooses its scenarios accordingly.
  if (onay) verilis_zamani(b, kdv2, satirlar, *onay);
  eksik_beyan(b, eksik_toplam, onay);
}

}  // namespace motor
