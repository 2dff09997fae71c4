/*
 * Builds the deductible-VAT rows of a period from its purchase invoices and the KDV-2 accrual. A
 * first pass sums the withheld VAT and sets the ratio by which it must shrink to fit the accrual.
 * A second pass writes one row per invoice and sums the scaled amounts. What remains of the
 * accrual after that becomes a row of its own or just a message, so the passes cannot change
 * places.
 */
#include "indirilecek.hpp"

#include "utils.hpp"

namespace motor {

namespace {

// For well-formed literals only: the parse result is dereferenced without a check.
Ondalik iki_basamak(std::string_view s) { return *Ondalik::oku(s); }

}  // namespace

IndirilecekListesi indirilecek_listesi_olustur(std::span<const Fatura> faturalar,
                                               const std::optional<Ondalik>& tahakkuk,
                                               const std::optional<FisReferansi>& ilk_fis,
                                               bool fisten_mi) {
  const Ondalik sifir = iki_basamak("0.00");
  // Two kuruş: the invoices' and the declaration's roundings may differ by that much.
  const Ondalik tolerans = iki_basamak("0.02");
  IndirilecekListesi sonuc;

  // The withheld part is deductible only as far as it was declared and paid on KDV-2.
  std::size_t adet = 0;
  Ondalik tevkif_toplami = sifir;
  for (const Fatura& f : faturalar) {
    if (f.tevkif_edilen_kdv > sifir) {
      ++adet;
      tevkif_toplami += f.tevkif_edilen_kdv;
    }
  }
  Ondalik oran = Ondalik::tam(1);
  // Taking the missing accrual first is what allows the next branch to dereference `tahakkuk`.
  if (adet > 0 && !tahakkuk) {
    sonuc.mesajlar.push_back("[2 NOLU KDV YOK] Bu dönemde " + std::to_string(adet) +
                             " tevkifatlı alış faturası (" + tl_metni(tevkif_toplami) +
                             " TL tevkif edilen KDV) var ama 2 No'lu KDV tahakkuku bulunamadı; tevkif "
                             "edilen KDV indirim listesine EKLENMEDİ (indirim, 2 No'lu KDV verilip "
                             "ödendikten sonra yapılabilir).");
  } else if (adet > 0 && tevkif_toplami > *tahakkuk + tolerans) {
    // With 1.000 withheld and an accrual of 800 the ratio is 0,8, so an invoice with 300 withheld
    // gets 240,00 in column L.
    if (tevkif_toplami > sifir) oran = *tahakkuk / tevkif_toplami;
    sonuc.mesajlar.push_back("[2 NOLU KDV < XML TEVKİFATI] XML'deki tevkif edilen KDV (" +
                             tl_metni(tevkif_toplami) + " TL) 2 No'lu KDV tahakkukundan (" +
                             tl_metni(*tahakkuk) +
                             " TL) fazla; L sütunu tahakkuk tutarına orantılı küçültüldü.");
  }

  sonuc.satirlar.reserve(faturalar.size() + 1);
  Ondalik l_toplami = sifir;
  for (const Fatura& f : faturalar) {
    IndirilecekSatir s;
    s.belge_kodu = "01";
    s.seri = f.seri;
    s.sira_no = f.sira_no;
    s.fatura_no = f.fatura_no;
    s.tarih = f.tarih_gib;
    s.unvan = f.karsi_unvan;
    s.mal_hizmet = f.aciklama_ozet;
    s.miktar = f.miktar_ozet;
    s.matrah = f.matrah;
    s.kdv = f.toplam_kdv;
    s.vkn = f.karsi_vkn;
    if (f.tevkif_edilen_kdv > sifir) {
      s.k = f.indirilen_kdv;
      // Without an accrual column L is zero, not absent, so the row still shows as withheld. Each
      // row is rounded by itself, so the column may miss the accrual by some kuruş.
      s.l = tahakkuk ? (f.tevkif_edilen_kdv * oran).yuvarla(2, Yuvarlama::YarimCift) : sifir;
      s.m = *s.k + *s.l;
      l_toplami += *s.l;
    } else {
      // `k` and `l` stay absent here, which marks a purchase without withholding.
      s.m = f.indirilen_kdv;
    }
    sonuc.satirlar.push_back(std::move(s));
  }

  if (tahakkuk) {
    // Measured against the rounded rows. An accrual of 1.000,00 against 999,99 stays within the
    // tolerance and adds nothing; against 900,00 it leaves 100,00. With no withheld invoices the
    // whole accrual is left over.
    const Ondalik fark = *tahakkuk - l_toplami;
    if (fark > tolerans) {
      if (fisten_mi) {
        // The slip proves the payment, so the accrual is deductible even
        // where no e-invoice explains it (paper invoices, full responsibility).
        IndirilecekSatir s;
        s.belge_kodu = std::string(kTahakkukSatiriBelgeKodu);
        // Without a slip reference the row's number and date stay empty.
        if (ilk_fis) {
          s.fatura_no = ilk_fis->fis_no;
          s.tarih = ilk_fis->tarih;
        }
        s.unvan = "2 NO'LU KDV TAHAKKUKU (XML KARŞILIĞI YOK / TAM SORUMLULUK)";
        s.mal_hizmet = "2 No'lu KDV ile beyan edilen KDV";
        s.miktar = "1";
        s.matrah = sifir;
        s.kdv = fark;
        s.vkn = std::string(kTahakkukSatiriVkn);
        s.m = fark;
        s.k = sifir;
        s.l = fark;
        sonuc.satirlar.push_back(std::move(s));
        sonuc.mesajlar.push_back("[2 NOLU KDV TAHAKKUKU] XML alışlarıyla eşleşmeyen " + tl_metni(fark) +
                                 " TL, 1111111111 VKN'li ayrı satır olarak indirim listesine eklendi "
                                 "(tahakkuk fişine dayalı).");
      } else {
        // When the figure comes from the declaration and not from a slip, the difference is only
        // reported and the rows stay as they are.
        sonuc.mesajlar.push_back("[2 NOLU KDV FAZLASI] 2 No'lu KDV beyanında XML alış faturalarıyla "
                                 "eşleşmeyen " +
                                 tl_metni(fark) +
                                 " TL tevkif edilen KDV var; bu tutar indirim listesine EKLENMEDİ. "
                                 "XML'i olmayan belge (kâğıt fatura, tam sorumluluk vb.) varsa "
                                 "1111111111 VKN'li satır olarak elle ekleyin.");
      }
    }
  }
  return sonuc;
}

}  // namespace motor
