// Steps 9 to 13 of the KDV-1 checks: purchases against the ledger and its
// reconciliation, rejected invoices still deducted, the deductions and the
// carried-forward chain, the result block and the base total.
#include <string>
#include <utility>

#include "beyanname_kontrol_adimlari.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kBelgeliIndirim = "3065 s. KDV Kanunu m.29/1 (indirim ancak belgelenmiş vergiyle yapılır)";
constexpr std::string_view kZiyaVePismanlik = "213 s. VUK m.344 (vergi ziyaı cezası), m.371 (pişmanlıkla beyan)";
constexpr std::string_view kMahsupVeDevir = "3065 s. KDV Kanunu m.34 (indirimin hesaplanan KDV'den mahsubu / devir)";

// Pads to two digits for the month folder in the path shown to the user: 3 gives "03", 12 stays
// "12".
std::string iki_hane(uint32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

bool borc_satiri(const Defter191Satiri& s) { return s.borc_alacak == "D"; }

// A ledger counts as present only when it has at least one file and the period carries no
// unreadable mark. An existing ledger object with an empty file list is treated like none.
bool defter_var(const Kdv1Baglami& b) {
  return b.defter && !b.defter->dosyalar.empty() && !b.okunamayan_defter;
}

constexpr std::string_view kDefterDayanagi =
    "213 s. VUK m.242 ve e-Defter Uygulama Tebliği (defterin tutulması, saklanması, ibrazı)";

// Check A: an invoice booked on several ledger lines inflates the deduction
// by what the extra lines add.
void mukerrer_kayitlar(Kdv1Baglami& b, const MutabakatSonucu& m, const Ondalik& beyan) {
  // Holds pointers into m.satirlar, which stays unchanged here: ekle appends to the findings of
  // the period, not to the reconciliation rows.
  std::vector<const MutabakatSatiri*> satirlar;
  // A row must have both the amount-difference status and the duplicate mark in its label.
  // Ordinary amount differences lack the mark and stay out of the sum.
  for (const MutabakatSatiri& s : m.satirlar)
    if (s.durum == MutabakatDurumu::TutarFarki && s.durum_etiketi.find("MÜKERRER") != std::string::npos)
      satirlar.push_back(&s);
  if (satirlar.empty()) return;
  Ondalik fazla = sifir_tl();
  // Only what the ledger holds beyond the invoice is excess: an invoice with 100.00 VAT booked
  // twice shows 200.00 in the ledger and adds 100.00 here.
  for (const MutabakatSatiri* s : satirlar) fazla += s->defter_kdv - s->xml_kdv;
  std::string numaralar;
  // The text names at most five invoices, while the count and the excess cover every selected row.
  for (std::size_t i = 0; i < satirlar.size() && i < 5; ++i) numaralar += (i ? ", " : "") + satirlar[i]->fatura_no;
  Bulgu f = b.bulgu("HATA", "Mükerrer defter kaydı nedeniyle indirim " + tl_metni(fazla) + " TL fazla olabilir");
  f.aciklama = std::to_string(satirlar.size()) +
               " fatura e-Defter'de birden fazla satırla kayıtlı ve beyanname bu toplamı (mükerrer dahil) esas almış "
               "görünüyor: " +
               numaralar + ". Fazla indirim, düzeltme beyannamesiyle geri verilmelidir.";
  f.dayanak = std::string(kBelgeliIndirim) + "; " + std::string(kZiyaVePismanlik);
  f.beyan = beyan;
  // The expected amount is the declaration without the excess, so beyan minus hesap equals fark:
  // 1,000.00 declared with 100.00 excess gives 900.00.
  f.hesap = beyan - fazla;
  f.fark = fazla;
  b.ekle(std::move(f));
}

// Check B: what the reconciliation says about the gap between the declared
// amount and the invoices, also when it has no rows at all.
void beyan_xml_farki(Kdv1Baglami& b, const MutabakatSonucu& m, const Ondalik& beyan) {
  // Only two statuses are tallied, and rows with another status are passed over. Each tally takes
  // the VAT from the side that has the document: the XML amount when the ledger lacks it, the
  // ledger amount when the XML is missing.
  uint64_t defterde_yok = 0, xml_yok = 0;
  Ondalik defterde_yok_kdv = sifir_tl(), xml_yok_kdv = sifir_tl();
  for (const MutabakatSatiri& s : m.satirlar) {
    if (s.durum == MutabakatDurumu::DefterdeYok) {
      ++defterde_yok;
      defterde_yok_kdv += s.xml_kdv;
    } else if (s.durum == MutabakatDurumu::XmlYok) {
      ++xml_yok;
      xml_yok_kdv += s.defter_kdv;
    }
  }
  const std::string aciklama =
      "XML'de olup deftere işlenmemiş " + std::to_string(defterde_yok) + " fatura (" + tl_metni(defterde_yok_kdv) +
      " TL KDV) beyana dahil değil; defterde olup XML'i bulunmayan " + std::to_string(xml_yok) + " kayıt (" +
      tl_metni(xml_yok_kdv) + " TL; fiş/makbuz/gider pusulası olabilir) beyana dahil.";
  // Written as information whatever the size of the gap, even zero. It reads b.xml_alis_kdv, so
  // kdv1_yurtici_alim_defter must have run before; otherwise the total would still be the zero set
  // at the start of the checks.
  Bulgu f = b.bulgu("BILGI", "Beyan - XML farkının açıklaması");
  f.aciklama = "Beyan " + tl_metni(beyan) + " TL, XML alış KDV'si " + tl_metni(b.xml_alis_kdv) + " TL. " + aciklama;
  f.beyan = beyan;
  f.hesap = b.xml_alis_kdv;
  f.fark = beyan - b.xml_alis_kdv;
  b.ekle(std::move(f));
}

// Check C: the declaration's own split of the deductible VAT by rate.
void oran_dagilimi(Kdv1Baglami& b, const Ondalik& beyan) {
  // A declaration without rate rows is skipped, because its sum of zero would otherwise be
  // compared with the declared amount and reported as a difference.
  if (b.kdv1.alis_satirlari.empty()) return;
  Ondalik dagilim = sifir_tl();
  for (const OranSatiri& s : b.kdv1.alis_satirlari) dagilim += s.vergi;
  if (tutar_uyumlu(dagilim, beyan, 1)) {
    Bulgu f = b.bulgu("UYGUN", "İndirim oran dağılımı toplamı tutarlı");
    f.aciklama = tl_metni(dagilim) + " TL.";
    b.ekle(std::move(f));
    return;
  }
  Bulgu f = b.bulgu("UYARI", "İndirim oran dağılımı toplamı yurtiçi alım KDV'siyle farklı");
  f.aciklama = "Dağılım " + tl_metni(dagilim) + " TL, yurtiçi alım KDV " + tl_metni(beyan) + " TL.";
  // Here beyan takes the sum of the rate rows and hesap the declared purchase VAT, so a positive
  // fark means that the rows add up to more than the purchase line.
  f.beyan = dagilim;
  f.hesap = beyan;
  f.fark = dagilim - beyan;
  b.ekle(std::move(f));
}

}  // namespace

void kdv1_yurtici_alim_defter(Kdv1Baglami& b) {
  // Without a declared purchase VAT there is nothing to compare, and the total of the purchase
  // invoices is not built either. kdv1_alis_mutabakati stops on the same condition, so it does not
  // read that total unfilled.
  if (!b.kdv1.yurtici_alim_kdv) return;
  const Ondalik& beyan = *b.kdv1.yurtici_alim_kdv;
  // Summed before the early returns below, because both of them report it and the reconciliation
  // step reads it later, also for a period without a ledger.
  b.xml_alis_kdv = sifir_tl();
  for (const Fatura& f : b.alislar) b.xml_alis_kdv += f.indirilen_kdv;

  // Must be tested before defter_var, which is false for an unreadable ledger too and would lead
  // to the finding that no ledger exists. This branch adds no missing-file line, since the file is
  // there.
  if (b.okunamayan_defter) {
    // The journals are there: asking the user to add them would mislead.
    Bulgu f = b.bulgu("UYARI", "Bu dönemin e-Defter dosyası okunamadı");
    f.aciklama = b.okunamayan_defter->dosyalar + " okunamadı: " + b.okunamayan_defter->uyari +
                 "; yurtiçi alım KDV'si (" + tl_metni(beyan) + " TL) defterle karşılaştırılamadı.";
    f.dayanak = kDefterDayanagi;
    f.beyan = beyan;
    // With no ledger total to hand, the VAT of the purchase invoices stands in as the comparison
    // value, so the finding still shows a difference.
    f.hesap = b.xml_alis_kdv;
    f.fark = beyan - b.xml_alis_kdv;
    b.ekle(std::move(f));
    return;
  }
  if (!defter_var(b)) {
    const std::string tutar = tl_metni(beyan);
    Bulgu f = b.bulgu("UYARI", "Bu dönem için e-Defter yok");
    // The month folder is where the document intake files a period's journals.
    f.aciklama = "Yurtiçi alım KDV'si (" + tutar + " TL) defterle karşılaştırılamadı. e-Defter dosyalarını '" +
                 std::string(b.edefter_klasoru) + "/" + iki_hane(b.ay) + "' klasörüne ekleyin.";
    f.dayanak = kDefterDayanagi;
    f.beyan = beyan;
    f.hesap = b.xml_alis_kdv;
    f.fark = beyan - b.xml_alis_kdv;
    b.ekle(std::move(f));
    // The absence is recorded twice: as a finding of the period, and in the year's list of missing
    // files, which has no period field and therefore names month and year in its text.
    b.sonuc.eksik_dosyalar.push_back("e-Defter (" + std::string(b.ay_adi) + " " + std::to_string(b.yil) +
                                     "): KDV-1 yurtiçi alım KDV'si (" + tutar + " TL) defterle karşılaştırılamadı");
    return;
  }

  // Each tenth debit line may carry one more rounding cent.
  uint64_t borc_satirlari = 0;
  // Each comparison adds 0 or 1, so this counts the debit lines. The count only sets the
  // tolerance; the total itself is borc_toplami as the ledger carries it.
  for (const Defter191Satiri& s : b.defter->satirlar) borc_satirlari += borc_satiri(s);
  // Integer division with a floor of one: 7 debit lines give 1, 25 give 2 and 140 give 14.
  const uint64_t sayi = borc_satirlari / 10 == 0 ? 1 : borc_satirlari / 10;
  const Ondalik& borc = b.defter->borc_toplami;
  Bulgu f = tutar_uyumlu(beyan, borc, sayi) ? b.bulgu("UYGUN", "Yurtiçi alım KDV'si e-Defter 191 ile uyumlu")
                                            : b.bulgu("HATA", "Yurtiçi alım KDV'si e-Defter 191 ile UYUŞMUYOR");
  // The level chosen above decides the wording, so the tolerance is tested once and the title and
  // text cannot disagree.
  if (f.seviye == "UYGUN")
    f.aciklama = "Beyan " + tl_metni(beyan) + " TL = e-Defter 191 borç toplamı " + tl_metni(borc) + " TL.";
  else
    f.aciklama = "Beyan " + tl_metni(beyan) + " TL, e-Defter 191 borç toplamı " + tl_metni(borc) + " TL (fark " +
                 isaretli_tl(beyan - borc) +
                 "). Resmî defter esas olduğundan beyan veya kayıtlar düzeltilmelidir.";
  f.dayanak = kBelgeliIndirim;
  // The three amounts are filled for a match as well, so a rounding difference inside the
  // tolerance remains visible in the result.
  f.beyan = beyan;
  f.hesap = borc;
  f.fark = beyan - borc;
  b.ekle(std::move(f));
}

void kdv1_alis_mutabakati(Kdv1Baglami& b) {
  if (!b.kdv1.yurtici_alim_kdv) return;
  const Ondalik& beyan = *b.kdv1.yurtici_alim_kdv;
  // The duplicate and gap checks need the reconciliation, which may be absent. The split by rate
  // uses the declaration alone and runs either way.
  if (b.mutabakat_sonucu) {
    mukerrer_kayitlar(b, *b.mutabakat_sonucu, beyan);
    beyan_xml_farki(b, *b.mutabakat_sonucu, beyan);
  }
  oran_dagilimi(b, beyan);
}

void kdv1_reddedilen_indirimler(Kdv1Baglami& b) {
  // Does not ask for a declared purchase VAT: an invalid invoice in the ledger is reported even
  // when the declaration gives no such amount.
  if (!b.defter || b.iptal_alislar.empty()) return;
  Ondalik toplam = sifir_tl();
  std::size_t adet = 0;
  std::string kalemler;
  // Each entry pairs a pointer to the invoice with its VAT amount in the ledger. The invoices
  // belong to b.iptal_alislar, so the pointers hold for the whole loop.
  for (const auto& [fatura, tutar] : defterdeki_iptal_alislar(b.iptal_alislar, *b.defter)) {
    // Only the status "RED" is worded as rejected; another status, or none, is worded as
    // cancelled.
    const char* durum = fatura->gecersiz_durum && *fatura->gecersiz_durum == "RED" ? "REDDEDİLDİ" : "İPTAL";
    kalemler += (adet ? "; " : "") + fatura->fatura_no + " (" + durum + ", " +
                std::string(ilk_karakterler(fatura->karsi_unvan, 24)) + ", KDV " + tl_metni(tutar) + " TL)";
    toplam += tutar;
    ++adet;
  }
  // No entry means that none of the invalid invoices was found in the ledger, and the step then
  // ends without a finding.
  if (adet == 0) return;

  const std::optional<Ondalik>& beyan = b.kdv1.yurtici_alim_kdv;
  Bulgu f = b.bulgu("HATA", "Reddedilen/iptal edilen " + std::to_string(adet) +
                                " alış faturası indirim olarak defterde: " + tl_metni(toplam) + " TL KDV");
  f.aciklama = "Portal durumuna göre geçersiz olan bu faturaların KDV'si e-Defter 191'de kayıtlı ve beyan edilen "
               "yurtiçi alım KDV'sine (" +
               tl_metni(beyan ? *beyan : sifir_tl()) + " TL) dahil görünüyor: " + kalemler +
               ". Fazla indirim düzeltme beyannamesiyle geri verilmeli; muhasebe kaydı da düzeltilmelidir.";
  f.dayanak =
      "3065 s. KDV Kanunu m.29/1 (indirim ancak geçerli belgeye dayanır); e-Fatura uygulamasında alıcının reddettiği "
      "ticari fatura hükümsüz sayılır (VUK Genel Tebliği Sıra No 397 ve değişiklikleri; teyit edin); " +
      std::string(kZiyaVePismanlik);
  f.beyan = beyan;
  // A missing declared amount counts as zero here and in the text, while f.beyan stays empty. With
  // 1,000.00 declared and 150.00 invalid the expected amount is 850.00.
  f.hesap = (beyan ? *beyan : sifir_tl()) - toplam;
  f.fark = toplam;
  b.ekle(std::move(f));
}

void kdv1_indirimler_devreden(Kdv1Baglami& b) {
  const Beyanname& k = b.kdv1;
  // A. The total of deductions against its items.
  if (k.indirimler_toplami && k.devreden && k.yurtici_alim_kdv) {
    // The three amounts tested above are required, but VAT on returned sales is optional and
    // counts as zero: 1,000 carried forward, 500 purchases and 50 returns must give a total of
    // 1,550.
    const Ondalik kalemler = *k.devreden + *k.yurtici_alim_kdv + (k.satis_iade_kdv ? *k.satis_iade_kdv : sifir_tl());
    if (tutar_uyumlu(kalemler, *k.indirimler_toplami, 1)) {
      // The returns term is printed only when it is not zero, so the sum in the text shows just
      // the items that contribute.
      const std::string iade =
          k.satis_iade_kdv && !k.satis_iade_kdv->sifir_mi() ? " + satış iade " + tl_metni(*k.satis_iade_kdv) : "";
      Bulgu f = b.bulgu("UYGUN", "İndirimler toplamı tutarlı");
      f.aciklama = "Devreden " + tl_metni(*k.devreden) + " + yurtiçi alım " + tl_metni(*k.yurtici_alim_kdv) + iade +
                   " = " + tl_metni(*k.indirimler_toplami) + " TL.";
      f.dayanak = kMahsupVeDevir;
      b.ekle(std::move(f));
    } else {
      // Only a warning, because the declaration may hold deduction items that are not among the
      // three added here.
      Bulgu f = b.bulgu("UYARI", "İndirimler toplamı kalemlerin toplamından farklı");
      f.aciklama = "Beyan " + tl_metni(*k.indirimler_toplami) + " TL, kalemler " + tl_metni(kalemler) +
                   " TL (başka indirim kalemi olabilir).";
      f.dayanak = kMahsupVeDevir;
      f.beyan = *k.indirimler_toplami;
      f.hesap = kalemler;
      f.fark = *k.indirimler_toplami - kalemler;
      b.ekle(std::move(f));
    }
  }

  // B. What this declaration brings in against what the previous one handed on.
  if (!k.devreden) return;
  if (!b.onceki_donem_devreden) {
    // From February on, a missing previous amount is noted as information. For January the step
    // ends silently, as the preceding declaration belongs to another year.
    if (b.ay > 1) {
      Bulgu f = b.bulgu("BILGI", "Devir zinciri kontrol edilemedi");
      f.aciklama = "Önceki ay için KDV-1 bulunamadığından devreden tutar doğrulanamadı.";
      b.ekle(std::move(f));
    }
    return;
  }
  const Ondalik& onceki = *b.onceki_donem_devreden;
  if (tutar_uyumlu(*k.devreden, onceki, 1)) {
    Bulgu f = b.bulgu("UYGUN", "Önceki dönemden devreden KDV, önceki beyannameyle tutarlı");
    f.aciklama = tl_metni(*k.devreden) + " TL.";
    f.dayanak = kMahsupVeDevir;
    f.beyan = *k.devreden;
    f.hesap = onceki;
    b.ekle(std::move(f));
    return;
  }
  // An error rather than a warning: the amount brought in should be the very amount the previous
  // declaration handed on, with no other item to explain a gap.
  Bulgu f = b.bulgu("HATA", "Önceki dönemden devreden KDV, önceki beyannameyle UYUŞMUYOR");
  f.aciklama = "Bu beyanname " + tl_metni(*k.devreden) + " TL, önceki ayın devreden KDV'si " + tl_metni(onceki) +
               " TL (fark " + isaretli_tl(*k.devreden - onceki) + ").";
  f.dayanak = kMahsupVeDevir;
  f.beyan = *k.devreden;
  f.hesap = onceki;
  f.fark = *k.devreden - onceki;
  b.ekle(std::move(f));
}

void kdv1_sonuc_blogu(Kdv1Baglami& b) {
  const Beyanname& k = b.kdv1;
  // A. Deductions minus computed VAT, looked up among the printed result amounts.
  if (k.indirimler_toplami && k.toplam_kdv && !k.tecil_tutarlari.empty()) {
    // The sign decides the case. Deductions of 1,500 against 1,200 computed give 300 to carry
    // forward; 1,200 against 1,500 give -300, looked up as 300 to pay. Exactly zero falls on the
    // payable side.
    const Ondalik sonuc = *k.indirimler_toplami - *k.toplam_kdv;
    const bool devreden = sonuc > sifir_tl();
    const Ondalik beklenen = devreden ? sonuc : -sonuc;
    // Parsed once, on the first call, and then shared by later calls.
    static const Ondalik kurus = *Ondalik::oku("0.01");
    bool bulundu = false;
    // The amounts are not told apart by meaning, so a match at any position is enough. The limit
    // is inclusive: for 300.00 expected, 300.01 matches and 300.02 does not.
    for (const Ondalik& t : k.tecil_tutarlari)
      if ((t - beklenen).mutlak() <= kurus) {
        bulundu = true;
        break;
      }
    if (bulundu && devreden) {
      Bulgu f = b.bulgu("BILGI", "Sonraki döneme devreden KDV");
      f.aciklama = tl_metni(sonuc) + " TL (indirimler " + tl_metni(*k.indirimler_toplami) + " − hesaplanan " +
                   tl_metni(*k.toplam_kdv) + "); beyannamedeki sonuç bloğuyla uyumlu.";
      b.ekle(std::move(f));
    } else if (bulundu) {
      Bulgu f = b.bulgu("BILGI", "Bu dönemde ödenecek KDV");
      f.aciklama = tl_metni(-sonuc) + " TL.";
      b.ekle(std::move(f));
    } else {
      // Lists every printed amount, so the reader can see what the expected result was searched
      // in.
      std::string basilan;
      for (std::size_t i = 0; i < k.tecil_tutarlari.size(); ++i)
        basilan += (i ? ", " : "") + tl_metni(k.tecil_tutarlari[i]);
      Bulgu f = b.bulgu("HATA", "Devreden/ödenecek KDV hesabı tutmuyor");
      f.aciklama = "İndirimler " + tl_metni(*k.indirimler_toplami) + " − hesaplanan " + tl_metni(*k.toplam_kdv) +
                   " = " + isaretli_tl(sonuc) + " TL beklenirken beyannamedeki sonuç tutarları: " + basilan + ".";
      f.dayanak = kMahsupVeDevir;
      b.ekle(std::move(f));
    }
  }

  // B. The declared base total against the bases of the rows.
  if (!k.matrah_toplami) return;
  // The base total covers three kinds of rows: by rate, with withholding, and returns. Leaving one
  // out would report a difference for declarations that use it.
  Ondalik satirlar = sifir_tl();
  for (const OranSatiri& s : k.oran_satirlari) satirlar += s.matrah;
  for (const TevkifatSatiri& s : k.tevkifat_satirlari) satirlar += s.matrah;
  // Each return row is a pair of VAT and base; only the base belongs in this sum.
  for (const auto& [kdv, matrah] : k.iade_satirlari) satirlar += matrah;
  // Unlike the other totals, a match here ends the step without a positive finding.
  if (tutar_uyumlu(satirlar, *k.matrah_toplami, 1)) return;
  Bulgu f = b.bulgu("UYARI", "Matrah toplamı satırlarla farklı");
  f.aciklama = "Beyan " + tl_metni(*k.matrah_toplami) + " TL, satırlar " + tl_metni(satirlar) + " TL.";
  f.beyan = *k.matrah_toplami;
  f.hesap = satirlar;
  f.fark = *k.matrah_toplami - satirlar;
  b.ekle(std::move(f));
}

}  // namespace motor
