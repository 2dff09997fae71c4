#include "iade_pipeline.hpp"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "config.hpp"
#include "dilekce.hpp"
#include "edefter.hpp"
#include "excel.hpp"
#include "eylem_plani.hpp"
#include "fatura_klasoru.hpp"
#include "mevzuat.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/yerel_saat.hpp"
#include "tahakkuk.hpp"
#include "utils.hpp"
#include "xls_listeleri.hpp"

namespace motor {

// ---------------------------------------------------------------------------
// Withholding checks
// ---------------------------------------------------------------------------

namespace {
std::vector<const Fatura*> konumlar(std::span<const Fatura> faturalar) {
  std::vector<const Fatura*> v;
  v.reserve(faturalar.size());
  for (const Fatura& f : faturalar) v.push_back(&f);
  return v;
}
}  // namespace

void tevkifat_kodlarini_denetle(std::span<const Fatura> faturalar, std::vector<std::string>& uyarilar) {
  tevkifat_kodlarini_denetle(konumlar(faturalar), uyarilar);
}

void tevkifat_kodlarini_denetle(std::span<const Fatura* const> faturalar, std::vector<std::string>& uyarilar) {
  for (const Fatura* fp : faturalar) {
    const Fatura& f = *fp;
    // Each withholding subtotal answers for its own code and ratio.
    for (const TevkifatAltToplami& pay : tevkifat_kod_paylari(f)) {
      const std::string& kod = pay.kod;
      if (kod.empty()) continue;
      // The code is taken exactly as written: a code with blanks is not the
      // official one and the inspector would object to it the same way.
      BeklenenOran b = gecerli_tevkifat_orani(kod, f.tarih_iso);
      switch (b.durum) {
        case OranDurumu::Tanimsiz:
          uyarilar.push_back("[TEVKİFAT KODU TANIMSIZ] " + f.fatura_no + ": '" + kod +
                             "' kodu resmî tevkifat kodları arasında yok.");
          continue;
        case OranDurumu::YururlukteDegil:
          uyarilar.push_back("[TEVKİFAT KODU YÜRÜRLÜKTE DEĞİL] " + f.fatura_no + ": " + kod + " kodu " +
                             f.tarih_gib + " tarihinde henüz yürürlükte değildi.");
          continue;
        case OranDurumu::Gecerli:
          break;
      }
      // An empty ratio says nothing to compare; "40/100" is not "4/10" on the form either.
      if (!pay.oran.empty() && pay.oran != b.oran)
        uyarilar.push_back("[TEVKİFAT ORANI UYUŞMAZ] " + f.fatura_no + " (" + f.tarih_gib + "): faturada " +
                           kod + " kodu " + pay.oran + ", o tarihte geçerli resmî oran " +
                           std::string(b.oran) + ".");
    }
  }
}

void coklu_tevkifat_kodlarini_bildir(std::span<const Fatura> faturalar, std::vector<std::string>& uyarilar) {
  for (const Fatura& f : faturalar) {
    const std::vector<std::string> kodlar = tevkifat_kodlari(f);
    if (kodlar.size() < 2) continue;
    std::string liste;
    for (const std::string& k : kodlar) liste += (liste.empty() ? "" : ", ") + k;
    uyarilar.push_back("[ÇOKLU TEVKİFAT] " + f.fatura_no + ": faturada " + std::to_string(kodlar.size()) +
                       " ayrı tevkifat kodu var (" + liste +
                       "); tutarlar kod kod ayrıldı, listede ilk kod gösterildi.");
  }
}

void tevkifat_alt_sinirini_denetle(std::span<const Fatura> faturalar,
                                   std::vector<std::string>& uyarilar) {
  tevkifat_alt_sinirini_denetle(konumlar(faturalar), uyarilar);
}

void tevkifat_alt_sinirini_denetle(std::span<const Fatura* const> faturalar,
                                   std::vector<std::string>& uyarilar) {
  // The limit applies per transaction; one buyer's invoices of one day are
  // read as one transaction split over several invoices.
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> konum;
  std::vector<std::vector<const Fatura*>> gruplar;
  for (const Fatura* f : faturalar) {
    if (f->tevkifat_kodu.empty() || f->tevkifat_kodu.front() != '6') continue;
    auto [it, yeni] = konum.try_emplace({f->karsi_vkn, f->tarih_iso}, gruplar.size());
    if (yeni) gruplar.emplace_back();
    gruplar[it->second].push_back(f);
  }
  for (const auto& g : gruplar) {
    const uint64_t sinir = tevkifat_alt_siniri(g.front()->tarih_iso);
    if (sinir == 0) continue;
    Ondalik toplam = *Ondalik::oku("0.00");
    std::string numaralar;
    for (const Fatura* f : g) {
      toplam += f->matrah;
      toplam += f->toplam_kdv;
      if (!numaralar.empty()) numaralar += ", ";
      numaralar += f->fatura_no;
    }
    const Ondalik limit = Ondalik::tam(static_cast<int64_t>(sinir));
    if (toplam > limit) continue;
    uyarilar.push_back("[TEVKİFAT ALT SINIRI] " + numaralar + " (" + g.front()->tarih_gib + "): KDV dahil " +
                       tl_metni(toplam) + " TL, o tarihteki alt sınır " + tl_metni(limit) +
                       " TL'yi aşmıyor; kısmi tevkifat uygulanmamalıydı (işlem bazında kontrol edin).");
  }
}

}  // namespace motor

// ---------------------------------------------------------------------------
// Run
// ---------------------------------------------------------------------------

namespace motor {

namespace {

namespace fs = std::filesystem;

Ondalik sifir_tl() { return Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift); }

constexpr std::array<IadeDosyasi, 6> kIadeDosyalari{{
    {"1_Indirilecek_KDV", "xls"},
    {"2_Yuklenilen_KDV", "xlsx"},
    {"3_Tevkifatli_Satis", "xls"},
    {"4_KDV_Iade_Talep_Dilekcesi", "rtf"},
    {"5_ZAZEVA_Cozum_Raporu", "txt"},
    {"6_EDefter_191_Mutabakat_Raporu", "xlsx"},
}};

// Progress lines: to the caller first, then into the result's log, so the
// log holds exactly what the caller was told.
class Ilerleme {
 public:
  Ilerleme(const IlerlemeBildir& bildir, std::vector<std::string>& gunluk) : bildir_(bildir), gunluk_(gunluk) {}
  void yaz(std::string satir) {
    if (bildir_) bildir_(satir);
    gunluk_.push_back(std::move(satir));
  }

 private:
  const IlerlemeBildir& bildir_;
  std::vector<std::string>& gunluk_;
};

std::set<std::string> riskli_vkn_kumesi(std::string_view metin) {
  std::set<std::string> r;
  std::size_t bas = 0;
  while (bas <= metin.size()) {
    std::size_t virgul = metin.find(',', bas);
    if (virgul == std::string_view::npos) virgul = metin.size();
    std::string_view parca = kirp(metin.substr(bas, virgul - bas));
    if (!parca.empty()) r.emplace(parca);
    bas = virgul + 1;
  }
  return r;
}

bool sifirdan_buyuk(const Ondalik& d) { return d > Ondalik::tam(0); }

Sonuc<IadeSonucu> calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                           const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                           const IadeCalismaAyari& ayar) {
  // Rule dates are compared as text, so "+2025" or "0012" must never get this far.
  auto donem = donem_normallestir(girdi.yil, girdi.ay);
  if (!donem) return donem.hata_al();
  const std::string& yil = donem->yil;
  const std::string& ay2 = donem->ay;
  const std::string donem_metni = yil + " / " + ay2;
  const std::string klasor_adi = yil + "_" + ay2;
  const std::optional<FaturaDonemi> donem_filtresi =
      girdi.sadece_secilen_donem ? std::optional<FaturaDonemi>(FaturaDonemi{yil, ay2}) : std::nullopt;
  const std::string firma_vkn(kirp(girdi.vkn));
  const std::vector<std::string> red_kelimeleri = virgullu_liste(girdi.red_kelimeler_str);
  const std::set<std::string> riskli_vknler = riskli_vkn_kumesi(girdi.riskli_vkn_str);
  const std::string secili_kod = secili_tevkifat_kodu(girdi.tevkifat_metni);

  IadeSonucu s;
  std::vector<std::string> uyarilar;
  Ilerleme ilerleme(ilerleme_bildir, s.gunluk);
  auto uyar = [&](std::string u) { uyarilar.push_back(std::move(u)); };

  // 1. Run folder. An unset output folder would put the files wherever the
  // program happens to run.
  if (kirp(yol_metni(girdi.cikti_klasoru)).empty())
    return hata("Çıktı klasörü seçilmemiş. Firma ayarlarından bir çıktı klasörü seçin.");
  s.klasor = girdi.cikti_klasoru / klasor_adi;
  {
    std::error_code ec;
    fs::create_directories(s.klasor, ec);
    if (!ec && !fs::is_directory(s.klasor, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) return hata(yollu_sistem_hatasi_metni(s.klasor, ec));
  }
  const std::string zaman_damgasi = ayar.zaman_damgasi.empty() ? simdi_metni("%Y%m%d_%H%M%S") : ayar.zaman_damgasi;
  ilerleme.yaz("[İŞLEM BAŞLADI] Dönem: " + donem_metni + " | Tevkifat: " + girdi.tevkifat_metni + " | " +
               (girdi.sadece_secilen_donem ? "Sadece seçilen dönem" : "Klasördeki tüm faturalar"));

  // 2. Sales. The purchases are read with them, the workers sharing both
  // folders' files; what each answer says is taken in the order of the steps.
  const FaturaKlasoru klasorler[] = {{girdi.satis_dir, true}, {girdi.alis_dir, false}};
  std::vector<Sonuc<FaturaTaramasi>> okumalar =
      fatura_klasorlerini_oku(klasorler, firma_vkn, red_kelimeleri, donem_filtresi);
  Sonuc<FaturaTaramasi>& satis_okumasi = okumalar[0];
  if (!satis_okumasi) return satis_okumasi.hata_al();
  for (std::string& u : satis_okumasi->uyarilar) uyar(std::move(u));
  DurumAyrimi satis_ayrimi = portal_durumlarini_uygula(std::move(satis_okumasi->faturalar), durumlar);
  for (const Fatura& f : satis_ayrimi.iptal) uyar(f.uyari);
  std::vector<Fatura>& satislar = satis_ayrimi.faturalar;
  // The sums of all sales are taken before the withheld ones move into the
  // result: a busy month's sales are not held twice.
  const std::size_t tum_satis_adet = satislar.size();
  const Ondalik tum_satis_matrah = satis_matrah_toplami(satislar, sifir_tl());
  const Ondalik tum_satis_kdv = satis_kdv_toplami(satislar, sifir_tl());

  // 3. Withheld sales of the chosen code.
  std::vector<const Fatura*> tevkifatsiz_satislar;
  for (Fatura& f : satislar) {
    if (!sifirdan_buyuk(f.tevkif_edilen_kdv)) {
      tevkifatsiz_satislar.push_back(&f);
      continue;
    }
    if (secili_kod == "TÜMÜ" || f.tevkifat_kodu.empty() || f.tevkifat_kodu == secili_kod)
      s.tevkifatli_satislar.push_back(std::move(f));
    else
      ilerleme.yaz("[FARKLI TEVKİFAT KODU] " + f.fatura_no + ": " + f.tevkifat_kodu + " (seçilen " + secili_kod +
                   ") - listeye alınmadı.");
  }
  ilerleme.yaz("-> Tevkifatlı satış faturası: " + std::to_string(s.tevkifatli_satislar.size()) +
               " adet | tevkifatsız satış faturası: " + std::to_string(tevkifatsiz_satislar.size()) + " adet");

  // 4. Purchases may not be dated after the last withheld sale they serve.
  std::string son_satis_tarihi;
  for (const Fatura& f : s.tevkifatli_satislar)
    if (f.tarih_iso > son_satis_tarihi) son_satis_tarihi = f.tarih_iso;
  if (s.tevkifatli_satislar.empty()) son_satis_tarihi = "9999-12-31";

  // 5. Purchases.
  Sonuc<FaturaTaramasi>& alis_okumasi = okumalar[1];
  if (!alis_okumasi) return alis_okumasi.hata_al();
  for (std::string& u : alis_okumasi->uyarilar) uyar(std::move(u));
  DurumAyrimi alis_ayrimi = portal_durumlarini_uygula(std::move(alis_okumasi->faturalar), durumlar);
  for (const Fatura& f : alis_ayrimi.iptal) uyar(f.uyari);
  std::vector<Fatura> alislar = mukerrer_faturalari_ayikla(std::move(alis_ayrimi.faturalar), uyarilar);
  ilerleme.yaz("-> XML alış faturası: " + std::to_string(alislar.size()) + " adet");

  // 6. Ledger. A journal that could not be read hides its bookings, so say so.
  auto defter = defter_191_oku(girdi.edefter_dir.string(), yil, ay2);
  if (!defter) return defter.hata_al();
  for (std::string& u : defter->uyarilar) uyar(std::move(u));

  // 7. Reconciliation, with the company's ignore list applied to what is kept
  // and written, so the report agrees with the screen.
  if (girdi.sadece_secilen_donem) {
    s.mutabakat = defter_mutabakati(alislar, *defter, yil, ay2);
  } else {
    auto donemlik = fatura_klasoru_oku(girdi.alis_dir, false, firma_vkn, red_kelimeleri, FaturaDonemi{yil, ay2});
    if (!donemlik) return donemlik.hata_al();
    s.mutabakat = defter_mutabakati(donemlik->faturalar, *defter, yil, ay2);
  }
  hukumsuz_fatura_notlari(s.mutabakat.satirlar, alis_ayrimi.iptal);
  if (yok_sayilanlar) {
    yok_say_uygula(s.mutabakat, yok_sayilanlar->kayitlar);
    if (!yok_sayilanlar->uyari.empty()) uyar(yok_sayilanlar->uyari);
  }

  // 8. Ledger line.
  std::size_t borc_adet = 0;
  for (const Defter191Satiri& d : defter->satirlar)
    if (d.borc_alacak == "D") ++borc_adet;
  s.defter_borc = defter->borc_toplami;
  ilerleme.yaz("-> E-Defter 191: " + std::to_string(borc_adet) + " borç kaydı | " + tl_metni(defter->borc_toplami) +
               " TL" + (defter->dosyalar.empty() ? " (UYARI: bu döneme ait yevmiye defteri bulunamadı)" : ""));

  // 9. Withholding checks.
  coklu_tevkifat_kodlarini_bildir(s.tevkifatli_satislar, uyarilar);
  tevkifat_kodlarini_denetle(s.tevkifatli_satislar, uyarilar);
  std::vector<const Fatura*> tevkifatli_alislar;
  for (const Fatura& f : alislar)
    if (sifirdan_buyuk(f.tevkif_edilen_kdv)) tevkifatli_alislar.push_back(&f);
  tevkifat_kodlarini_denetle(tevkifatli_alislar, uyarilar);
  tevkifat_alt_sinirini_denetle(s.tevkifatli_satislar, uyarilar);
  tevkifat_alt_sinirini_denetle(tevkifatli_alislar, uyarilar);

  // 10. Risky sellers.
  if (!riskli_vknler.empty()) {
    std::vector<Fatura> kalan;
    kalan.reserve(alislar.size());
    for (Fatura& f : alislar) {
      if (riskli_vknler.count(f.karsi_vkn)) {
        uyar("[GEK03 - RİSKLİ VKN] " + f.fatura_no + " riskli listede, çıkarıldı!");
        continue;
      }
      kalan.push_back(std::move(f));
    }
    alislar = std::move(kalan);
  }

  // 11. Official-ledger rule.
  if (girdi.edefter_kurali && girdi.sadece_secilen_donem) {
    DefterKuraliSonucu kural = defter_kurali_uygula(std::move(alislar), defter->satirlar);
    alislar = std::move(kural.kalanlar);
    s.defter_cikarilan = kural.cikarilanlar.size();
    for (std::string& u : kural.uyarilar) uyar(std::move(u));
    ilerleme.yaz("-> [RESMİ DEFTER KURALI] iadeye uygun alış: " + std::to_string(alislar.size()) +
                 " | defterde olmadığı için çıkarılan: " + std::to_string(s.defter_cikarilan));
  } else if (girdi.edefter_kurali) {
    ilerleme.yaz("-> [RESMİ DEFTER KURALI] 'Sadece seçilen dönem' kapalı olduğundan uygulanmadı.");
  }

  // 12. Accrual slips.
  std::optional<Ondalik> kdv2_tutari;
  std::optional<FisReferansi> ilk_fis;
  TahakkukOkumasi fisler = tahakkuk_fislerini_oku(
      girdi.pdf_dir.string(), firma_vkn, girdi.unvan,
      donem_filtresi ? std::optional(std::pair{yil, ay2}) : std::nullopt);
  for (std::string& u : fisler.uyarilar) uyar(std::move(u));
  const bool fisten_mi = !fisler.fisler.empty();
  if (fisten_mi) {
    Ondalik toplam = sifir_tl();
    for (const TahakkukFisi& f : fisler.fisler) {
      ilerleme.yaz("[2 NOLU KDV] tahakkuk " + f.fis_no + ": " + f.tutar.metin() + " TL (" + f.dosya_adi +
                   ") -> tevkifatlı alışların L sütununa dağıtılır");
      toplam += f.tutar;
    }
    kdv2_tutari = toplam;
    ilk_fis = FisReferansi{fisler.fisler.front().fis_no, fisler.fisler.front().tarih};
    s.pdf_adet = fisler.fisler.size();
  } else {
    // 13. No slip: the period's KDV-2 declaration, if one was filed.
    BeyannameOkumasi okuma = beyanname_klasorunu_oku(girdi.pdf_dir.string(), std::string_view("KDV2"));
    std::vector<Beyanname> donemin;
    for (Beyanname& b : okuma.beyannameler)
      if (b.yil == donem->yil_sayi && b.ay == donem->ay_sayi) donemin.push_back(std::move(b));
    auto secilen = donemlere_gore_beyannameler(donemin);
    if (auto it = secilen.find(yil + "-" + ay2); it != secilen.end()) {
      const Beyanname& b = it->second;
      Ondalik tutar = b.genel_toplam_ikinci ? *b.genel_toplam_ikinci : kesinti_toplami(b.tevkifat_satirlari, sifir_tl());
      uyar("[2 NOLU KDV] " + yil + "/" + ay2 + " KDV-2 beyannamesi okundu (tevkif edilen KDV " + tl_metni(tutar) +
           " TL); tahakkuk fişi/ödeme belgesi ayrıca doğrulanmalıdır.");
      kdv2_tutari = tutar;
    }
  }

  // 14. Deductible-VAT rows.
  {
    IndirilecekListesi liste = indirilecek_listesi_olustur(alislar, kdv2_tutari, ilk_fis, fisten_mi);
    s.ind_satirlar = std::move(liste.satirlar);
    for (std::string& u : liste.mesajlar) uyar(std::move(u));
  }

  // 15. Incurred VAT. The purchases are not needed after this step, so they
  // move into the list instead of being copied (tens of thousands in a month).
  std::vector<Fatura> yuklenilen_alislar;
  for (Fatura& f : alislar) {
    if (!sifirdan_buyuk(f.yuklenilen_kdv)) continue;
    if (f.tarih_iso > son_satis_tarihi) {
      uyar("[GEK08 - TARİH HATASI] " + f.fatura_no + " satış tarihinden sonra, yüklenilen KDV'ye alınmadı.");
      continue;
    }
    yuklenilen_alislar.push_back(std::move(f));
  }
  alislar.clear();

  // 16. Per-code totals and the sums.
  s.tevkifat = sifir_tl();
  s.satis_matrah = sifir_tl();
  for (const Fatura& f : s.tevkifatli_satislar) {
    // A sale withholding under two codes counts each share under its own
    // code, so the procedure groups see what each code really carries.
    for (const TevkifatAltToplami& pay : tevkifat_kod_paylari(f)) {
      const std::string& kod = pay.kod.empty() ? secili_kod : pay.kod;
      auto it = std::find_if(s.kod_tevkifat.begin(), s.kod_tevkifat.end(),
                             [&](const KodTevkifati& k) { return k.kod == kod; });
      if (it != s.kod_tevkifat.end())
        it->tutar += pay.tutar;
      else
        s.kod_tevkifat.push_back(KodTevkifati{kod, pay.tutar});
    }
    s.tevkifat += f.tevkif_edilen_kdv;
    s.satis_matrah += f.matrah;
  }
  s.iade = s.tevkifat;
  s.ind_kdv = sifir_tl();
  for (const IndirilecekSatir& r : s.ind_satirlar) s.ind_kdv += r.m;
  s.yuk_kdv = sifir_tl();
  for (const Fatura& f : yuklenilen_alislar) s.yuk_kdv += f.yuklenilen_kdv;

  // 17. Period end (the period is already normalised).
  const std::string donem_sonu_metni = donem_sonu(*donem);

  // 18. Offset amount.
  auto mahsup = tl_tutar_oku(girdi.mahsup_tutari);
  if (!mahsup) return mahsup.hata_al();

  // 19. Procedure.
  s.usul = iade_usulu_belirle(donem_sonu_metni, s.kod_tevkifat, s.tevkifat, girdi.iade_turu, girdi.tam_tasdik,
                              *mahsup);
  s.iade_usulu =
      iade_usulu_metni(donem_sonu_metni, s.kod_tevkifat, s.tevkifat, girdi.iade_turu, girdi.tam_tasdik, *mahsup);

  // 20. Minimum claim.
  const Ondalik asgari = Ondalik::tam(static_cast<int64_t>(asgari_iade_tutari(donem_sonu_metni)));
  if (sifirdan_buyuk(s.tevkifat) && s.tevkifat < asgari) {
    s.iade_usulu.push_back("• ASGARİ İADE TUTARI: dönem iadesi " + tl_metni(s.tevkifat) +
                           " TL, asgari talep tutarının (" + tl_metni(asgari) +
                           " TL) altında; bu dönem tek başına talep edilemez, diğer dönem(ler)in iade talebiyle "
                           "birleştirilerek istenebilir (KDV GUT IV/A3-1.7; 9582 sayılı CB Kararı). Öneri için "
                           "'İade Birleştirme Planı' düğmesini kullanın.");
    uyar("[ASGARİ İADE TUTARI] " + yil + "/" + ay2 + ": iade " + tl_metni(s.tevkifat) + " TL < " + tl_metni(asgari) +
         " TL; tek başına talep edilemez, başka dönemlerle birleştirin.");
  }

  // Files. One suffix for all six, chosen while all six names are free; each
  // file is written under a temporary name and published whole.
  auto takim = CiktiTakimi::ac([&](std::string_view ek) {
    std::vector<fs::path> v;
    const std::string damga = zaman_damgasi + std::string(ek);
    for (const IadeDosyasi& d : kIadeDosyalari)
      v.push_back(cikti_yolu(s.klasor, klasor_adi, damga, d.temel_ad, d.uzanti));
    return v;
  });
  if (!takim) return takim.hata_al();
  bool eylem_plani_var = false;

  DilekceBilgisi dilekce;
  dilekce.vergi_dairesi = girdi.vergi_dairesi;
  dilekce.unvan = girdi.unvan;
  dilekce.vkn = firma_vkn;
  dilekce.donem = donem_metni;
  dilekce.iade_turu = girdi.iade_turu;
  dilekce.tevkifat_metni = girdi.tevkifat_metni;
  dilekce.iade = s.tevkifat;
  dilekce.tevkifat = s.tevkifat;
  dilekce.yuk_kdv = s.yuk_kdv;
  dilekce.satis_adet = s.tevkifatli_satislar.size();
  dilekce.yuklenilen_adet = yuklenilen_alislar.size();
  if (s.usul.mahsup_girildi) dilekce.mahsup = s.usul.mahsup;
  dilekce.belge_gerekir = belge_gerekir_mi(s.usul.gruplar);
  dilekce.tam_tasdik = s.usul.tam_tasdik;

  auto yaz = [&](int no) -> Durum {
    if (ayar.yazici_engeli)
      if (auto engel = ayar.yazici_engeli(no)) return hata(*engel);
    const fs::path& yol = takim->gecici_yol(no - 1);
    switch (no) {
      case 1: return indirilecek_kdv_listesi_yaz(s.ind_satirlar, yol, yil, ay2);
      case 2: return yuklenilen_kdv_listesi_yaz(yuklenilen_alislar, yol);
      case 3: return tevkifatli_satis_listesi_yaz(s.tevkifatli_satislar, yol);
      case 4: return iade_dilekcesi_yaz(dilekce, yol);
      case 5: {
        auto r = eylem_plani_raporu_yaz(uyarilar, yol);
        if (!r) return r.hata_al();
        eylem_plani_var = *r;
        return {};
      }
      default: return mutabakat_raporu_yaz(s.mutabakat, yol);
    }
  };
  for (int no : {1, 2, 3, 6, 4, 5}) {
    if (auto d = yaz(no); !d) return d.hata_al();
    if (no == 5 && !eylem_plani_var) continue;
    if (auto d = takim->yayinla(no - 1); !d) return d.hata_al();
  }

  // Warnings, each once, only now that every file is on disk.
  s.uyarilar = benzersiz_uyarilar(uyarilar);
  s.uyari_adet = s.uyarilar.size();
  for (const std::string& u : s.uyarilar) ilerleme.yaz(u);
  if (eylem_plani_var) ilerleme.yaz("[EYLEM PLANI HAZIR] " + yol_metni(takim->yol(4).filename()));

  for (std::size_t i = 0; i < takim->adet(); ++i)
    if (takim->yayinlandi(i)) s.dosyalar.push_back(takim->yol(i));

  s.alis_adet = s.ind_satirlar.size();
  s.yuklenilen_adet = yuklenilen_alislar.size();
  s.satis_adet = s.tevkifatli_satislar.size();
  s.tevkifsiz_adet = tevkifatsiz_satislar.size();
  s.tevkifsiz_matrah = tevkifsiz_matrah_toplami(tevkifatsiz_satislar, sifir_tl());
  s.tevkifsiz_kdv = tevkifsiz_kdv_toplami(tevkifatsiz_satislar, sifir_tl());
  s.tum_satis_adet = tum_satis_adet;
  s.tum_satis_matrah = tum_satis_matrah;
  s.tum_satis_kdv = tum_satis_kdv;
  s.kdv2_toplam = kdv2_tutari;
  return s;
}

}  // namespace

std::span<const IadeDosyasi, 6> iade_dosyalari() { return kIadeDosyalari; }

fs::path cikti_yolu(const fs::path& klasor, std::string_view klasor_adi, std::string_view zaman_damgasi,
                    std::string_view temel_ad, std::string_view uzanti) {
  std::string ad;
  ad.reserve(temel_ad.size() + klasor_adi.size() + zaman_damgasi.size() + uzanti.size() + 3);
  ad.append(temel_ad).append("_").append(klasor_adi).append("_").append(zaman_damgasi).append(".").append(uzanti);
  return klasor / ad;
}

Ondalik tevkifsiz_matrah_toplami(std::span<const Fatura* const> satislar, const Ondalik& baslangic) {
  Ondalik t = baslangic;
  for (const Fatura* f : satislar) t += f->matrah;
  return t;
}

Ondalik tevkifsiz_kdv_toplami(std::span<const Fatura* const> satislar, const Ondalik& baslangic) {
  Ondalik t = baslangic;
  for (const Fatura* f : satislar) t += f->toplam_kdv;
  return t;
}

Ondalik satis_matrah_toplami(std::span<const Fatura> satislar, const Ondalik& baslangic) {
  Ondalik t = baslangic;
  for (const Fatura& f : satislar) t += f.matrah;
  return t;
}

Ondalik satis_kdv_toplami(std::span<const Fatura> satislar, const Ondalik& baslangic) {
  Ondalik t = baslangic;
  for (const Fatura& f : satislar) t += f.toplam_kdv;
  return t;
}

Ondalik kesinti_toplami(std::span<const TevkifatSatiri> satirlar, const Ondalik& baslangic) {
  Ondalik t = baslangic;
  for (const TevkifatSatiri& r : satirlar) t += r.vergi;
  return t;
}

std::vector<std::string> benzersiz_uyarilar(std::span<const std::string> uyarilar) {
  std::vector<std::string> r;
  std::set<std::string_view> gorulen;
  for (const std::string& u : uyarilar)
    if (gorulen.insert(u).second) r.push_back(u);
  return r;
}

nlohmann::json iade_sonucu_json(const IadeSonucu& s) {
  using nlohmann::json;
  auto tutar = [](const Ondalik& d) { return d.metin(); };
  auto belki = [](const std::optional<Ondalik>& d) { return d ? json(d->metin()) : json(nullptr); };
  json j = json::object();
  j["ozet"] = {
      {"satis_matrah", tutar(s.satis_matrah)},
      {"tevkifat", tutar(s.tevkifat)},
      {"iade", tutar(s.iade)},
      {"ind_kdv", tutar(s.ind_kdv)},
      {"yuk_kdv", tutar(s.yuk_kdv)},
      {"defter_borc", tutar(s.defter_borc)},
      {"alis_adet", s.alis_adet},
      {"yuklenilen_adet", s.yuklenilen_adet},
      {"satis_adet", s.satis_adet},
      {"pdf_adet", s.pdf_adet},
      {"uyari_adet", s.uyari_adet},
      {"defter_cikarilan", s.defter_cikarilan},
      {"tevkifsiz_adet", s.tevkifsiz_adet},
      {"tevkifsiz_matrah", tutar(s.tevkifsiz_matrah)},
      {"tevkifsiz_kdv", tutar(s.tevkifsiz_kdv)},
      {"tum_satis_adet", s.tum_satis_adet},
      {"tum_satis_matrah", tutar(s.tum_satis_matrah)},
      {"tum_satis_kdv", tutar(s.tum_satis_kdv)},
      {"kdv2_toplam", belki(s.kdv2_toplam)},
  };
  const MutabakatSonucu& m = s.mutabakat;
  j["mutabakat"] = {
      {"tam_eslesen", m.tam_eslesen_adet},
      {"tam_eslesen_kdv", tutar(m.tam_eslesen_kdv)},
      {"tutar_farki", m.tutar_farki_adet},
      {"toplam_fark", tutar(m.toplam_fark)},
      {"defterde_yok", m.defterde_olmayan_adet},
      {"defterde_yok_kdv", tutar(m.defterde_olmayan_kdv)},
      {"xml_yok", m.xml_olmayan_adet},
      {"xml_yok_kdv", tutar(m.xml_olmayan_kdv)},
      {"toplam_xml_adet", m.toplam_xml_adet},
      {"toplam_xml_kdv", tutar(m.toplam_xml_kdv)},
      {"toplam_defter_adet", m.toplam_defter_adet},
      {"toplam_defter_borc", tutar(m.toplam_defter_borc)},
      {"tam_uyumlu", m.tam_uyumlu_mu},
      {"yok_sayilan", m.yok_sayilan_adet},
  };
  json ind = json::array();
  for (const IndirilecekSatir& r : s.ind_satirlar)
    ind.push_back({{"fatura_no", utf8_onar(r.fatura_no)},
                   {"tarih", utf8_onar(r.tarih)},
                   {"unvan", utf8_onar(r.unvan)},
                   {"vkn", utf8_onar(r.vkn)},
                   {"belge_kodu", r.belge_kodu},
                   {"matrah", tutar(r.matrah)},
                   {"kdv", tutar(r.kdv)},
                   {"k", belki(r.k)},
                   {"l", belki(r.l)},
                   {"m", tutar(r.m)}});
  j["ind_satirlar"] = std::move(ind);
  json satislar = json::array();
  for (const Fatura& f : s.tevkifatli_satislar) satislar.push_back(fatura_json(f));
  j["tevkifatli_satislar"] = std::move(satislar);
  j["klasor"] = yol_metni(s.klasor);
  json dosyalar = json::array();
  for (const fs::path& p : s.dosyalar) dosyalar.push_back(yol_metni(p));
  j["dosyalar"] = std::move(dosyalar);
  auto metinler = [](const std::vector<std::string>& v) {
    json a = json::array();
    for (const std::string& x : v) a.push_back(utf8_onar(x));
    return a;
  };
  j["uyarilar"] = metinler(s.uyarilar);
  j["iade_usulu"] = metinler(s.iade_usulu);
  j["gunluk"] = metinler(s.gunluk);
  json kodlar = json::array();
  for (const KodTevkifati& k : s.kod_tevkifat) kodlar.push_back({{"kod", utf8_onar(k.kod)}, {"tutar", tutar(k.tutar)}});
  j["kod_tevkifat"] = std::move(kodlar);
  return j;
}

Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir, const IadeCalismaAyari& ayar) {
  try {
    return calistir(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, ayar);
  } catch (const OndalikTasmasi& t) {
    // Sums of real invoices stay far inside the decimal's range; a file with
    // absurd amounts ends the run instead of wrapping.
    return hata(t.mesaj);
  }
}

Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir) {
  return iade_pipeline_calistir(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, IadeCalismaAyari{});
}

}  // namespace motor
