#include "iade_pipeline.hpp"

#include <algorithm>
#include <ctime>
#include <exception>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "defter_kurali.hpp"
#include "edefter.hpp"
#include "fatura_klasoru.hpp"
#include "iade_donemi.hpp"
#include "iade_dosyalari.hpp"
#include "iade_faturalari.hpp"
#include "iade_ilerlemesi.hpp"
#include "iade_okumalari.hpp"
#include "iade_talebi.hpp"
#include "mevzuat.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/yerel_saat.hpp"
#include "tahakkuk.hpp"
#include "tevkifat_denetimi.hpp"
#include "utils.hpp"
#include "yil_okumasi.hpp"

namespace motor {

namespace {

namespace fs = std::filesystem;
using namespace iade_ic;

// ---------------------------------------------------------------------------
// The steps
// ---------------------------------------------------------------------------

// The run folder. An unset output folder would put the files wherever the
// program happens to run.
struct CalismaKlasoru {
  fs::path yol;
  bool yeni = false;  // made by this run, so a run that writes nothing takes it away again
};

Sonuc<CalismaKlasoru> calisma_klasorunu_ac(const fs::path& cikti_klasoru, const std::string& klasor_adi) {
  if (kirp(yol_metni(cikti_klasoru)).empty())
    return hata("Çıktı klasörü seçilmemiş. Firma ayarlarından bir çıktı klasörü seçin.");
  CalismaKlasoru k{cikti_klasoru / klasor_adi};
  std::error_code ec;
  k.yeni = fs::create_directories(k.yol, ec);
  if (!ec && !fs::is_directory(k.yol, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return hata(yollu_sistem_hatasi_metni(k.yol, ec));
  return k;
}

// Ledger and reconciliation. A journal that could not be read hides its
// bookings, so its warning goes on. The company's ignore list is applied to
// the reconciliation kept and written, so the report agrees with the screen.
struct DefterMutabakati {
  std::shared_ptr<const Defter191Okumasi> defter;  // shared with the reconciliation's rows
  MutabakatSonucu mutabakat;
};

Sonuc<DefterMutabakati> defteri_mutabakatla(const IadeGirdisi& girdi, const IadeDonemi& d, DefterCevabi cevap,
                                            const Alislar& alislar, const YokSayListesi* yok_sayilanlar,
                                            Uyarilar& uyarilar) {
  const std::string& yil = d.donem.yil;
  const std::string& ay2 = d.donem.ay;
  if (cevap.istisna) std::rethrow_exception(cevap.istisna);
  Sonuc<Defter191Okumasi>& defter = *cevap.okuma;
  if (!defter) return defter.hata_al();
  uyarilari_ekle(uyarilar, defter->uyarilar);
  auto okuma = std::make_shared<const Defter191Okumasi>(std::move(*defter));
  MutabakatSonucu mutabakat;
  if (girdi.sadece_secilen_donem) {
    mutabakat = defter_mutabakati(alislar.faturalar, okuma, yil, ay2);
  } else {
    auto donemlik = fatura_klasoru_oku(girdi.alis_dir, false, d.firma_vkn, d.red_kelimeleri, FaturaDonemi{yil, ay2});
    if (!donemlik) return donemlik.hata_al();
    mutabakat = defter_mutabakati(donemlik->faturalar, okuma, yil, ay2);
  }
  hukumsuz_fatura_notlari(mutabakat.satirlar, alislar.iptal);
  if (yok_sayilanlar) {
    yok_say_uygula(mutabakat, yok_sayilanlar->kayitlar);
    if (!yok_sayilanlar->uyari.empty()) uyarilar.push_back(yok_sayilanlar->uyari);
  }
  return DefterMutabakati{std::move(okuma), std::move(mutabakat)};
}

DefterOzeti defter_ozeti(const Defter191Okumasi& defter) {
  DefterOzeti o;
  for (const Defter191Satiri& d : defter.satirlar)
    if (d.borc_alacak == "D") ++o.borc_adet;
  o.borc_toplami = defter.borc_toplami;
  o.yevmiye_yok = defter.dosyalar.empty();
  return o;
}

// Checks of the withheld sales and of the withheld purchases; they only warn.
void tevkifatlari_denetle(const std::vector<Fatura>& satislar, const std::vector<Fatura>& alislar,
                          const std::string& secili_kod, Uyarilar& uyarilar) {
  coklu_tevkifat_kodlarini_bildir(satislar, secili_kod, uyarilar);
  tevkifat_kodlarini_denetle(satislar, uyarilar);
  std::vector<const Fatura*> tevkifatli_alislar;
  for (const Fatura& f : alislar)
    if (sifirdan_buyuk(f.tevkif_edilen_kdv)) tevkifatli_alislar.push_back(&f);
  tevkifat_kodlarini_denetle(tevkifatli_alislar, uyarilar);
  tevkifat_alt_sinirini_denetle(satislar, uyarilar);
  tevkifat_alt_sinirini_denetle(tevkifatli_alislar, uyarilar);
}

// Purchase filters: risky sellers out, then the official-ledger rule.
struct SuzulenAlislar {
  std::vector<Fatura> faturalar;
  uint64_t defter_cikarilan = 0;
  std::optional<DefterKuraliSatiri> kural;  // the rule's line, when the company uses the rule
};

SuzulenAlislar alislari_suz(std::vector<Fatura> alislar, const IadeGirdisi& girdi, const IadeDonemi& d,
                            const Defter191Okumasi& defter, Uyarilar& uyarilar) {
  SuzulenAlislar r;
  if (!d.riskli_vknler.empty()) {
    std::vector<Fatura> kalan;
    kalan.reserve(alislar.size());
    for (Fatura& f : alislar) {
      if (d.riskli_vknler.count(f.karsi_vkn)) {
        uyarilar.push_back("[GEK03 - RİSKLİ VKN] " + f.fatura_no + " riskli listede, çıkarıldı!");
        continue;
      }
      kalan.push_back(std::move(f));
    }
    alislar = std::move(kalan);
  }
  if (girdi.edefter_kurali && girdi.sadece_secilen_donem) {
    DefterKuraliSonucu kural = defter_kurali_uygula(std::move(alislar), defter.satirlar);
    alislar = std::move(kural.kalanlar);
    r.defter_cikarilan = kural.cikarilanlar.size();
    uyarilari_ekle(uyarilar, kural.uyarilar);
    r.kural = DefterKuraliSatiri{true, alislar.size(), r.defter_cikarilan};
  } else if (girdi.edefter_kurali) {
    r.kural = DefterKuraliSatiri{};
  }
  r.faturalar = std::move(alislar);
  return r;
}

// The period's KDV-2 accrual: the accrual slips' total, else the withheld VAT
// of the period's KDV-2 declaration, else none.
struct Kdv2Tutari {
  std::optional<Ondalik> tutar;
  std::optional<FisReferansi> ilk_fis;
  bool fisten_mi = false;
  std::vector<TahakkukDagitimi> fisler;
};

std::optional<Ondalik> beyannamedeki_kdv2(const IadeGirdisi& girdi, const IadeDonemi& d, PdfSayfaDeposu& pdfler,
                                          Uyarilar& uyarilar) {
  const std::string& yil = d.donem.yil;
  const std::string& ay2 = d.donem.ay;
  BeyannameOkumasi okuma =
      beyanname_klasorunu_oku(girdi.pdf_dir.string(), std::string_view("KDV2"), d.firma_vkn, &pdfler);
  std::vector<Beyanname> donemin;
  for (Beyanname& b : okuma.beyannameler)
    if (b.yil == d.donem.yil_sayi && b.ay == d.donem.ay_sayi) donemin.push_back(std::move(b));
  auto secilen = donemlere_gore_beyannameler(donemin);
  auto it = secilen.find(yil + "-" + ay2);
  if (it == secilen.end()) return std::nullopt;
  const Beyanname& b = it->second;
  Ondalik tutar = b.genel_toplam_ikinci ? *b.genel_toplam_ikinci : kesinti_toplami(b.tevkifat_satirlari, sifir_tl());
  uyarilar.push_back("[2 NOLU KDV] " + yil + "/" + ay2 + " KDV-2 beyannamesi okundu (tevkif edilen KDV " +
                     tl_metni(tutar) + " TL); tahakkuk fişi/ödeme belgesi ayrıca doğrulanmalıdır.");
  return tutar;
}

// Once the period's accrual is known, the withheld part of each purchase is
// on the deductible list already: asking to add it would contradict the run.
// The note closes an invoice's text, after any notes on how it was read.
void ikinci_kdv_notlarini_kaldir(Uyarilar& uyarilar) {
  for (std::string& u : uyarilar) {
    const std::size_t i = u.find(kTevkifatliAlisEtiketi);
    if (i == std::string::npos) continue;
    u.erase(i);
    while (!u.empty() && u.back() == ' ') u.pop_back();
  }
  std::erase_if(uyarilar, [](const std::string& u) { return u.empty(); });
}

// The slips and the declarations lie in one folder: `pdfler` keeps each
// file's text for the second reader.
Kdv2Tutari kdv2_tutarini_bul(const IadeGirdisi& girdi, const IadeDonemi& d, PdfSayfaDeposu& pdfler,
                             Uyarilar& uyarilar) {
  const auto fis_donemi = d.donem_filtresi ? std::optional(std::pair{d.donem.yil, d.donem.ay}) : std::nullopt;
  TahakkukOkumasi okuma =
      tahakkuk_fislerini_oku(girdi.pdf_dir.string(), d.firma_vkn, girdi.unvan, fis_donemi, &pdfler);
  // A slip with nothing to pay (most often the KDV-1's, kept in the same
  // folder) proves no withholding paid: it neither adds a row nor stands in
  // for the KDV-2 declaration.
  odenecegi_olmayanlari_birak(okuma);
  uyarilari_ekle(uyarilar, okuma.uyarilar);
  Kdv2Tutari k;
  if (okuma.fisler.empty()) {
    k.tutar = beyannamedeki_kdv2(girdi, d, pdfler, uyarilar);
    return k;
  }
  k.fisten_mi = true;
  Ondalik toplam = sifir_tl();
  for (const TahakkukFisi& f : okuma.fisler) {
    k.fisler.push_back({f.fis_no, f.tutar, f.dosya_adi});
    toplam += f.tutar;
  }
  k.tutar = toplam;
  k.ilk_fis = FisReferansi{okuma.fisler.front().fis_no, okuma.fisler.front().tarih};
  return k;
}

// Sums: the deductible rows, the incurred-VAT purchases and the per-code
// totals of the withheld sales.
struct IadeTutarlari {
  std::vector<IndirilecekSatir> ind_satirlar;
  std::vector<Fatura> yuklenilen_alislar;
  std::vector<KodTevkifati> kod_tevkifat;
  Ondalik tevkifat;
  Ondalik satis_matrah;
  Ondalik ind_kdv;
  Ondalik yuk_kdv;
};

// Only purchases with incurred VAT, dated at the latest on the last withheld
// sale; kept in the same vector, moved down over those left out.
std::vector<Fatura> yuklenilen_alislari_ayir(std::vector<Fatura> alislar, const std::string& son_satis_tarihi,
                                             Uyarilar& uyarilar) {
  std::size_t kalan = 0;
  for (std::size_t i = 0; i < alislar.size(); ++i) {
    Fatura& f = alislar[i];
    if (!sifirdan_buyuk(f.yuklenilen_kdv)) continue;
    if (f.tarih_iso > son_satis_tarihi) {
      uyarilar.push_back("[GEK08 - TARİH HATASI] " + f.fatura_no +
                         " satış tarihinden sonra, yüklenilen KDV'ye alınmadı.");
      continue;
    }
    if (kalan != i) alislar[kalan] = std::move(f);
    ++kalan;
  }
  alislar.erase(alislar.begin() + static_cast<std::ptrdiff_t>(kalan), alislar.end());
  return alislar;
}

// A sale withholding under two codes counts each share under its own code,
// so the procedure groups see what each code really carries.
std::vector<KodTevkifati> kod_toplamlari(const std::vector<Fatura>& satislar, const std::string& secili_kod) {
  std::vector<KodTevkifati> r;
  for (const Fatura& f : satislar) {
    for (const TevkifatAltToplami& pay : tevkifat_kod_paylari(f)) {
      const std::string& kod = pay.kod.empty() ? secili_kod : pay.kod;
      auto it = std::find_if(r.begin(), r.end(), [&](const KodTevkifati& k) { return k.kod == kod; });
      if (it != r.end())
        it->tutar += pay.tutar;
      else
        r.push_back(KodTevkifati{kod, pay.tutar});
    }
  }
  return r;
}

// The purchases are not needed once their lists are made, so they move on
// instead of being copied (tens of thousands in a month).
IadeTutarlari tutarlari_topla(std::vector<Fatura> alislar, const SatisAyrimi& satislar, const Kdv2Tutari& kdv2,
                              const std::string& secili_kod, Uyarilar& uyarilar) {
  IadeTutarlari t;
  IndirilecekListesi liste = indirilecek_listesi_olustur(alislar, kdv2.tutar, kdv2.ilk_fis, kdv2.fisten_mi);
  t.ind_satirlar = std::move(liste.satirlar);
  uyarilari_ekle(uyarilar, liste.mesajlar);
  t.yuklenilen_alislar = yuklenilen_alislari_ayir(std::move(alislar), satislar.son_satis_tarihi, uyarilar);
  t.kod_tevkifat = kod_toplamlari(satislar.tevkifatli, secili_kod);
  t.tevkifat = sifir_tl();
  t.satis_matrah = sifir_tl();
  for (const Fatura& f : satislar.tevkifatli) {
    t.tevkifat += f.tevkif_edilen_kdv;
    t.satis_matrah += f.matrah;
  }
  t.ind_kdv = sifir_tl();
  for (const IndirilecekSatir& r : t.ind_satirlar) t.ind_kdv += r.m;
  t.yuk_kdv = sifir_tl();
  for (const Fatura& f : t.yuklenilen_alislar) t.yuk_kdv += f.yuklenilen_kdv;
  return t;
}

// The refund procedure of the period and the minimum claim.
struct UsulKarari {
  IadeUsulu usul;
  std::vector<std::string> satirlar;  // procedure lines, then the minimum-claim line
};

Sonuc<UsulKarari> usulu_belirle(const IadeGirdisi& girdi, const IadeDonemi& d, const IadeTutarlari& t,
                                const Ondalik& iade, Uyarilar& uyarilar) {
  const std::string donem_sonu_metni = donem_sonu(d.donem);
  auto mahsup = tl_tutar_oku(girdi.mahsup_tutari);
  if (!mahsup) return mahsup.hata_al();
  UsulKarari k;
  k.usul = iade_usulu_belirle(donem_sonu_metni, t.kod_tevkifat, iade, girdi.iade_turu, girdi.tam_tasdik, *mahsup);
  k.satirlar = iade_usulu_metni(donem_sonu_metni, t.kod_tevkifat, iade, girdi.iade_turu, girdi.tam_tasdik, *mahsup);
  const Ondalik asgari = Ondalik::tam(static_cast<int64_t>(asgari_iade_tutari(donem_sonu_metni)));
  if (sifirdan_buyuk(iade) && iade < asgari) {
    const std::string& yil = d.donem.yil;
    const std::string& ay2 = d.donem.ay;
    k.satirlar.push_back("• ASGARİ İADE TUTARI: dönem iadesi " + tl_metni(iade) +
                         " TL, asgari talep tutarının (" + tl_metni(asgari) +
                         " TL) altında; bu dönem tek başına talep edilemez, diğer dönem(ler)in iade talebiyle "
                         "birleştirilerek istenebilir (KDV GUT IV/A3-1.7; 9582 sayılı CB Kararı). Öneri için "
                         "'Yıllık iade planı' ekranını kullanın.");
    uyarilar.push_back("[ASGARİ İADE TUTARI] " + yil + "/" + ay2 + ": iade " + tl_metni(iade) + " TL < " +
                       tl_metni(asgari) + " TL; tek başına talep edilemez, başka dönemlerle birleştirin.");
  }
  return k;
}
// With `yil`, an intake of the year made for this run's company and year,
// the invoices, the journal and the PDFs come from it. `kdv1ler` null: the
// run reads the company's KDV-1 folder itself.
Sonuc<IadeHesabi> hesapla(const IadeGirdisi& girdi, const IadeDonemi& d, const FaturaDurumlari* durumlar,
                          const YokSayListesi* yok_sayilanlar, const BeyannameOkumasi* kdv1ler, Ilerleme& ilerleme,
                          YilOkumasi* yil) {
  ilerleme.yaz(IslemBasladi{d.donem_metni, girdi.tevkifat_metni, girdi.sadece_secilen_donem});
  IadeHesabi h;
  Uyarilar& uyarilar = h.uyarilar;

  FaturaOkumalari okumalar = faturalari_oku(girdi, d, yil, kdv1ler, durumlar);
  h.fatura_var = fatura_var_mi(okumalar);
  auto satislar = satislari_al(std::move(okumalar.satis), durumlar, uyarilar);
  if (!satislar) return satislar.hata_al();
  SatisAyrimi ayrim = tevkifatli_satislari_ayir(std::move(satislar->faturalar), d.secili_kod);
  for (const FarkliTevkifatKodu& k : ayrim.farkli_kodlular) ilerleme.yaz(k);
  ilerleme.yaz(SatisSayilari{ayrim.tevkifatli.size(), ayrim.tevkifatsiz_adet});

  auto alislar = alislari_al(std::move(okumalar.alis), durumlar, uyarilar);
  if (!alislar) return alislar.hata_al();
  ilerleme.yaz(AlisSayisi{alislar->faturalar.size()});

  auto defter = defteri_mutabakatla(girdi, d, std::move(okumalar.defter), *alislar, yok_sayilanlar, uyarilar);
  if (!defter) return defter.hata_al();
  ilerleme.yaz(defter_ozeti(*defter->defter));
  Ondalik red = sifir_tl();
  for (const DefterdekiIptalAlis& a : defterdeki_iptal_alislar(alislar->iptal, *defter->defter)) red += a.tutar;

  tevkifatlari_denetle(ayrim.tevkifatli, alislar->faturalar, d.secili_kod, uyarilar);
  SuzulenAlislar suzulen = alislari_suz(std::move(alislar->faturalar), girdi, d, *defter->defter, uyarilar);
  if (suzulen.kural) ilerleme.yaz(*suzulen.kural);

  PdfSayfaDeposu kendi_pdfleri;
  Kdv2Tutari kdv2 = kdv2_tutarini_bul(girdi, d, yil ? yil->pdfler : kendi_pdfleri, uyarilar);
  for (const TahakkukDagitimi& f : kdv2.fisler) ilerleme.yaz(f);
  if (kdv2.tutar) ikinci_kdv_notlarini_kaldir(uyarilar);

  IadeTutarlari t = tutarlari_topla(std::move(suzulen.faturalar), ayrim, kdv2, d.secili_kod, uyarilar);
  const Talep talep = zincirle_sinirla(girdi, d, t.tevkifat, red, okumalar, durumlar, yil, uyarilar);
  auto usul = usulu_belirle(girdi, d, t, talep.iade, uyarilar);
  if (!usul) return usul.hata_al();

  IadeSonucu& s = h.sonuc;
  s.mutabakat = std::move(defter->mutabakat);
  s.defter_borc = defter->defter->borc_toplami;
  s.defter_cikarilan = suzulen.defter_cikarilan;
  s.pdf_adet = kdv2.fisler.size();
  s.kdv2_toplam = kdv2.tutar;
  s.usul = std::move(usul->usul);
  s.iade_usulu = std::move(usul->satirlar);
  s.kod_tevkifat = std::move(t.kod_tevkifat);
  s.tevkifat = t.tevkifat;
  s.iade = talep.iade;
  s.kdv1_devreden = talep.kdv1_devreden;
  s.iptal_kdv = red;
  s.satis_matrah = t.satis_matrah;
  s.ind_kdv = t.ind_kdv;
  s.yuk_kdv = t.yuk_kdv;
  s.alis_adet = t.ind_satirlar.size();
  s.ind_satirlar = std::move(t.ind_satirlar);
  s.yuklenilen_adet = t.yuklenilen_alislar.size();
  h.yuklenilen_alislar = std::move(t.yuklenilen_alislar);
  s.satis_adet = ayrim.tevkifatli.size();
  s.tevkifatli_satislar = std::move(ayrim.tevkifatli);
  s.tevkifsiz_adet = ayrim.tevkifatsiz_adet;
  s.tevkifsiz_matrah = ayrim.tevkifatsiz_matrah;
  s.tevkifsiz_kdv = ayrim.tevkifatsiz_kdv;
  s.tum_satis_adet = satislar->adet;
  s.tum_satis_matrah = satislar->matrah;
  s.tum_satis_kdv = satislar->kdv;
  return h;
}

// ---------------------------------------------------------------------------
// Files and result
// ---------------------------------------------------------------------------

// The warnings are told each once, only now that every file is on disk.
IadeSonucu sonucu_tamamla(IadeHesabi h, YazilanDosyalar dosyalar, Ilerleme& ilerleme) {
  IadeSonucu s = std::move(h.sonuc);
  if (auto m = yarim_kalanlar_metni(dosyalar.yarim_kalanlar)) ilerleme.satir(*m);
  s.uyarilar = benzersiz_uyarilar(h.uyarilar);
  s.uyari_adet = s.uyarilar.size();
  for (const std::string& u : s.uyarilar) ilerleme.satir(u);
  if (dosyalar.eylem_plani) ilerleme.yaz(EylemPlaniHazir{*dosyalar.eylem_plani});
  s.dosyalar = std::move(dosyalar.dosyalar);
  s.gunluk = ilerleme.gunluk_al();
  return s;
}

Sonuc<IadeSonucu> calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                           const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                           const IadeCalismaAyari& ayar) {
  auto d = donemi_kur(girdi);
  if (!d) return d.hata_al();
  auto klasor = calisma_klasorunu_ac(girdi.cikti_klasoru, d->klasor_adi);
  if (!klasor) return klasor.hata_al();
  const std::string zaman_damgasi = ayar.zaman_damgasi.empty() ? simdi_metni("%Y%m%d_%H%M%S") : ayar.zaman_damgasi;
  Ilerleme ilerleme(ilerleme_bildir);
  auto h = hesapla(girdi, *d, durumlar, yok_sayilanlar, nullptr, ilerleme, nullptr);
  if (!h) return h.hata_al();
  // Empty lists and a petition for nothing would read as a month prepared.
  if (!h->fatura_var) {
    std::error_code ec;
    if (klasor->yeni) fs::remove(klasor->yol, ec);
    return hata("Bu dönemde fatura bulunamadı; liste ve dilekçe yazılmadı.");
  }
  auto dosyalar = dosyalari_yaz(girdi, *d, klasor->yol, zaman_damgasi, *h, ayar);
  if (!dosyalar) return dosyalar.hata_al();
  IadeSonucu s = sonucu_tamamla(std::move(*h), std::move(*dosyalar), ilerleme);
  s.klasor = std::move(klasor->yol);
  return s;
}

Sonuc<IadeSonucu> yalniz_hesapla(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                 const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                                 const BeyannameOkumasi* kdv1ler, YilOkumasi* yil) {
  auto d = donemi_kur(girdi);
  if (!d) return d.hata_al();
  // An intake serves only the runs of the period filter it was read for.
  if (yil && !(girdi.sadece_secilen_donem && yil->kaynaklar == yil_kaynaklari(girdi, yil->kaynaklar.kontrol_icin)))
    yil = nullptr;
  Ilerleme ilerleme(ilerleme_bildir);
  auto h = hesapla(girdi, *d, durumlar, yok_sayilanlar, kdv1ler, ilerleme, yil);
  if (!h) return h.hata_al();
  return sonucu_tamamla(std::move(*h), YazilanDosyalar{}, ilerleme);
}

// Sums of real invoices stay far inside the decimal's range; a file with
// absurd amounts ends the run instead of wrapping.
template <class Is>
Sonuc<IadeSonucu> tasmadan_korunarak(Is is) {
  try {
    return is();
  } catch (const OndalikTasmasi& t) {
    return hata(t.mesaj);
  }
}

}  // namespace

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

Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir, const IadeCalismaAyari& ayar) {
  return tasmadan_korunarak([&] { return calistir(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, ayar); });
}

Sonuc<IadeSonucu> iade_pipeline_calistir(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                                         const YokSayListesi* yok_sayilanlar,
                                         const IlerlemeBildir& ilerleme_bildir) {
  return iade_pipeline_calistir(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, IadeCalismaAyari{});
}

Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir) {
  return tasmadan_korunarak(
      [&] { return yalniz_hesapla(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, nullptr, nullptr); });
}

Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                               const BeyannameOkumasi& kdv1ler) {
  return tasmadan_korunarak(
      [&] { return yalniz_hesapla(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, &kdv1ler, nullptr); });
}

Sonuc<IadeSonucu> iade_hesapla(const IadeGirdisi& girdi, YilOkumasi& yil, const FaturaDurumlari* durumlar,
                               const YokSayListesi* yok_sayilanlar, const IlerlemeBildir& ilerleme_bildir,
                               const BeyannameOkumasi* kdv1ler) {
  return tasmadan_korunarak(
      [&] { return yalniz_hesapla(girdi, durumlar, yok_sayilanlar, ilerleme_bildir, kdv1ler, &yil); });
}

YilKaynaklari yil_kaynaklari(const IadeGirdisi& girdi, bool kontrol_icin) {
  YilKaynaklari k;
  if (auto y = yil_normallestir(girdi.yil)) k.yil = std::move(*y);
  k.firma_vkn = std::string(kirp(girdi.vkn));
  k.red_kelimeleri = virgullu_liste(girdi.red_kelimeler_str);
  k.satis_dir = girdi.satis_dir;
  k.alis_dir = girdi.alis_dir;
  k.edefter_dir = girdi.edefter_dir;
  k.pdf_dir = girdi.pdf_dir;
  k.kdv1_dir = girdi.kdv1_dir;
  k.kontrol_icin = kontrol_icin;
  return k;
}

}  // namespace motor
