#include "iade_pipeline.hpp"

#include <algorithm>
#include <ctime>
#include <exception>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "config.hpp"
#include "defter_kurali.hpp"
#include "dilekce.hpp"
#include "edefter.hpp"
#include "excel.hpp"
#include "eylem_plani.hpp"
#include "fatura_klasoru.hpp"
#include "mevzuat.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/yerel_saat.hpp"
#include "tahakkuk.hpp"
#include "talep_zinciri.hpp"
#include "tevkifat_denetimi.hpp"
#include "utils.hpp"
#include "xls_listeleri.hpp"
#include "yil_okumasi.hpp"

namespace motor {

namespace {

namespace fs = std::filesystem;

bool sifirdan_buyuk(const Ondalik& d) { return d > Ondalik::tam(0); }

constexpr std::array<IadeDosyasi, 6> kIadeDosyalari{{
    {"1_Indirilecek_KDV", "xls"},
    {"2_Yuklenilen_KDV", "xlsx"},
    {"3_Tevkifatli_Satis", "xls"},
    {"4_KDV_Iade_Talep_Dilekcesi", "rtf"},
    {"5_ZAZEVA_Cozum_Raporu", "txt"},
    {"6_EDefter_191_Mutabakat_Raporu", "xlsx"},
}};

// ---------------------------------------------------------------------------
// Progress lines, as records until they leave the run
// ---------------------------------------------------------------------------

struct IslemBasladi {
  std::string donem_metni;
  std::string tevkifat_metni;
  bool sadece_secilen_donem = true;
};
struct FarkliTevkifatKodu {
  std::string fatura_no;
  std::string kod;
  std::string secili_kod;
};
struct SatisSayilari {
  std::size_t tevkifatli = 0;
  std::size_t tevkifatsiz = 0;
};
struct AlisSayisi {
  std::size_t adet = 0;
};
struct DefterOzeti {
  std::size_t borc_adet = 0;
  Ondalik borc_toplami;
  bool yevmiye_yok = false;
};
struct DefterKuraliSatiri {
  bool uygulandi = false;  // false: left out because the run reads every invoice of the folder
  std::size_t kalan = 0;
  uint64_t cikarilan = 0;
};
struct TahakkukDagitimi {
  std::string fis_no;
  Ondalik tutar;
  std::string dosya_adi;
};
struct EylemPlaniHazir {
  std::string dosya_adi;
};

std::string ilerleme_metni(const IslemBasladi& k) {
  return "[İŞLEM BAŞLADI] Dönem: " + k.donem_metni + " | Tevkifat: " + k.tevkifat_metni + " | " +
         (k.sadece_secilen_donem ? "Sadece seçilen dönem" : "Klasördeki tüm faturalar");
}
std::string ilerleme_metni(const FarkliTevkifatKodu& k) {
  return "[FARKLI TEVKİFAT KODU] " + k.fatura_no + ": " + k.kod + " (seçilen " + k.secili_kod +
         ") - listeye alınmadı.";
}
std::string ilerleme_metni(const SatisSayilari& k) {
  return "-> Tevkifatlı satış faturası: " + std::to_string(k.tevkifatli) +
         " adet | tevkifatsız satış faturası: " + std::to_string(k.tevkifatsiz) + " adet";
}
std::string ilerleme_metni(const AlisSayisi& k) { return "-> XML alış faturası: " + std::to_string(k.adet) + " adet"; }
std::string ilerleme_metni(const DefterOzeti& k) {
  return "-> E-Defter 191: " + std::to_string(k.borc_adet) + " borç kaydı | " + tl_metni(k.borc_toplami) + " TL" +
         (k.yevmiye_yok ? " (UYARI: bu döneme ait yevmiye defteri bulunamadı)" : "");
}
std::string ilerleme_metni(const DefterKuraliSatiri& k) {
  if (!k.uygulandi) return "-> [RESMİ DEFTER KURALI] 'Sadece seçilen dönem' kapalı olduğundan uygulanmadı.";
  return "-> [RESMİ DEFTER KURALI] iadeye uygun alış: " + std::to_string(k.kalan) +
         " | defterde olmadığı için çıkarılan: " + std::to_string(k.cikarilan);
}
std::string ilerleme_metni(const TahakkukDagitimi& k) {
  return "[2 NOLU KDV] tahakkuk " + k.fis_no + ": " + tl_metni(k.tutar) + " TL (" + k.dosya_adi +
         ") -> tevkifatlı alışların L sütununa dağıtılır";
}
std::string ilerleme_metni(const EylemPlaniHazir& k) { return "[EYLEM PLANI HAZIR] " + k.dosya_adi; }

// Each line goes to the caller first, then into the run's log, so the log
// holds exactly what the caller was told.
class Ilerleme {
 public:
  explicit Ilerleme(const IlerlemeBildir& bildir) : bildir_(bildir) {}
  template <class Kayit>
  void yaz(const Kayit& kayit) {
    satir(ilerleme_metni(kayit));
  }
  // Warnings are texts already.
  void satir(std::string s) {
    if (bildir_) bildir_(s);
    gunluk_.push_back(std::move(s));
  }
  std::vector<std::string> gunluk_al() { return std::move(gunluk_); }

 private:
  const IlerlemeBildir& bildir_;
  std::vector<std::string> gunluk_;
};

// ---------------------------------------------------------------------------
// The steps
// ---------------------------------------------------------------------------

using Uyarilar = std::vector<std::string>;

void uyarilari_ekle(Uyarilar& uyarilar, std::vector<std::string>& yeniler) {
  for (std::string& u : yeniler) uyarilar.push_back(std::move(u));
}

// What the run fixes from its input before it reads anything.
struct IadeDonemi {
  Donem donem;              // normalised: "2025", "03"
  std::string donem_metni;  // "2025 / 03"
  std::string klasor_adi;   // "2025_03", the run folder and part of every file name
  std::optional<FaturaDonemi> donem_filtresi;  // none when every invoice of the folders is read
  std::string firma_vkn;
  std::vector<std::string> red_kelimeleri;
  std::set<std::string> riskli_vknler;
  std::string secili_kod;  // "TÜMÜ" or one code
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

Sonuc<IadeDonemi> donemi_kur(const IadeGirdisi& girdi) {
  // Rule dates are compared as text, so "+2025" or "0012" must never get this far.
  auto donem = donem_normallestir(girdi.yil, girdi.ay);
  if (!donem) return donem.hata_al();
  IadeDonemi d;
  d.donem = std::move(*donem);
  const std::string& yil = d.donem.yil;
  const std::string& ay2 = d.donem.ay;
  d.donem_metni = yil + " / " + ay2;
  d.klasor_adi = yil + "_" + ay2;
  if (girdi.sadece_secilen_donem) d.donem_filtresi = FaturaDonemi{yil, ay2};
  d.firma_vkn = std::string(kirp(girdi.vkn));
  d.red_kelimeleri = virgullu_liste(girdi.red_kelimeler_str);
  d.riskli_vknler = riskli_vkn_kumesi(girdi.riskli_vkn_str);
  d.secili_kod = secili_tevkifat_kodu(girdi.tevkifat_metni);
  return d;
}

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

// Intake. The purchases are read with the sales, the workers sharing both
// folders' files, and one of them reads the period's journal meanwhile; what
// each answer says is taken in the order of the steps.
struct DefterCevabi {
  std::optional<Sonuc<Defter191Okumasi>> okuma;
  std::exception_ptr istisna;  // rethrown at the ledger step, where a serial run would meet it
};

// A month of the claim chain before the period, from the period's own
// reading of the folders: the chain needs what the months before it claimed.
struct OncekiAy {
  unsigned ay = 0;
  Sonuc<FaturaTaramasi> satis;
  // None when no portal status can set a purchase aside: then the month's
  // purchases change nothing of the chain and are not copied.
  std::optional<Sonuc<FaturaTaramasi>> alis;
};

// Whether a portal status could set one of the purchases aside.
bool iptal_durumu_var(const FaturaDurumlari* durumlar) {
  return durumlar && std::any_of(durumlar->kayitlar.begin(), durumlar->kayitlar.end(),
                                 [](const FaturaDurumu& d) { return d.durum == "RED" || d.durum == "IPTAL"; });
}

std::optional<Sonuc<FaturaTaramasi>> onceki_alislar(const FaturaKlasoruOkumasi& okuma, const FaturaDonemi& donem,
                                                    bool iptal_olabilir) {
  if (!iptal_olabilir) return std::nullopt;
  return donem_taramasi(okuma, donem);
}

struct FaturaOkumalari {
  Sonuc<FaturaTaramasi> satis;
  Sonuc<FaturaTaramasi> alis;
  DefterCevabi defter;
  BeyannameOkumasi kdv1;  // the KDV-1 folder, when the caller did not read it
  std::vector<OncekiAy> onceki;  // the chain's months before the period, ascending
};

// The company's KDV-1 of each period ("2025-03"), the latest filing.
std::map<std::string, Beyanname> kdv1_donemleri(const BeyannameOkumasi& okuma) {
  return donemlere_gore_beyannameler(okuma.beyannameler);
}

const Beyanname* ayin_kdv1i(const std::map<std::string, Beyanname>& kdv1ler, int yil, unsigned ay) {
  auto it = kdv1ler.find(donem_metni(yil, ay));
  return it == kdv1ler.end() ? nullptr : &it->second;
}

// The months before the period that its chain goes through: back from the
// period while each month has a usable KDV-1. None when the period has none
// itself or the run reads every invoice of the folders.
std::vector<unsigned> zincirin_onceki_aylari(const IadeDonemi& d, const BeyannameOkumasi& okuma) {
  std::vector<unsigned> aylar;
  if (!d.donem_filtresi) return aylar;
  const auto kdv1ler = kdv1_donemleri(okuma);
  const unsigned ay = static_cast<unsigned>(d.donem.ay_sayi);
  if (!zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, ay))) return aylar;
  unsigned bas = ay;
  while (bas > 1 && zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, bas - 1))) --bas;
  for (unsigned k = bas; k < ay; ++k) aylar.push_back(k);
  return aylar;
}

FaturaDonemi ay_filtresi(const IadeDonemi& d, unsigned ay) {
  return FaturaDonemi{d.donem.yil, std::string(ay < 10 ? "0" : "") + std::to_string(ay)};
}

// The KDV-1 folder is read after the journal by the same worker, so its PDFs
// cost no time of their own either. From an intake, its page texts serve.
// The months the chain needs before the period come from the same reading.
FaturaOkumalari faturalari_oku(const IadeGirdisi& girdi, const IadeDonemi& d, YilOkumasi* yil,
                               const BeyannameOkumasi* kdv1ler, const FaturaDurumlari* durumlar) {
  const bool iptal_olabilir = iptal_durumu_var(durumlar);
  if (yil) {
    const DefterAyi& ay = yil->defterler[static_cast<std::size_t>(d.donem.ay_sayi - 1)];
    BeyannameOkumasi kdv1;
    if (!kdv1ler) kdv1 = kdv1_klasorunu_oku(girdi.kdv1_dir, d.firma_vkn, &yil->pdfler);
    std::vector<OncekiAy> onceki;
    for (unsigned k : zincirin_onceki_aylari(d, kdv1ler ? *kdv1ler : kdv1))
      onceki.push_back(OncekiAy{k, donem_taramasi(yil->satislar, ay_filtresi(d, k)),
                                onceki_alislar(yil->alislar, ay_filtresi(d, k), iptal_olabilir)});
    return {donem_taramasi(yil->satislar, d.donem_filtresi), donem_taramasi(yil->alislar, d.donem_filtresi),
            DefterCevabi{ay.okuma, ay.istisna}, std::move(kdv1), std::move(onceki)};
  }
  const FaturaKlasoru klasorler[] = {{girdi.satis_dir, true}, {girdi.alis_dir, false}};
  DefterCevabi defter;
  BeyannameOkumasi kdv1;
  const std::function<void()> yan_okumalar = [&] {
    try {
      defter.okuma.emplace(defter_191_oku(girdi.edefter_dir.string(), d.donem.yil, d.donem.ay, d.firma_vkn));
      if (!kdv1ler) kdv1 = kdv1_klasorunu_oku(girdi.kdv1_dir, d.firma_vkn);
    } catch (...) {
      defter.istisna = std::current_exception();
    }
  };
  std::vector<FaturaKlasoruOkumasi> taramalar = fatura_klasorlerini_tara(
      klasorler, d.firma_vkn, d.red_kelimeleri, std::span<const std::function<void()>>(&yan_okumalar, 1), false);
  std::vector<OncekiAy> onceki;
  for (unsigned k : zincirin_onceki_aylari(d, kdv1ler ? *kdv1ler : kdv1))
    onceki.push_back(OncekiAy{k, donem_taramasi(taramalar[0], ay_filtresi(d, k)),
                              onceki_alislar(taramalar[1], ay_filtresi(d, k), iptal_olabilir)});
  Sonuc<FaturaTaramasi> satis = donem_taramasi(std::move(taramalar[0]), d.donem_filtresi);
  taramalar[0] = FaturaKlasoruOkumasi();
  Sonuc<FaturaTaramasi> alis = donem_taramasi(std::move(taramalar[1]), d.donem_filtresi);
  taramalar[1] = FaturaKlasoruOkumasi();
  return {std::move(satis), std::move(alis), std::move(defter), std::move(kdv1), std::move(onceki)};
}

// Whether either folder holds an invoice of the period.
bool fatura_var_mi(const FaturaOkumalari& o) {
  return (o.satis && !o.satis->faturalar.empty()) || (o.alis && !o.alis->faturalar.empty());
}

// One folder's invoices with the portal statuses applied.
Sonuc<DurumAyrimi> durumlari_uygula(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar,
                                    Uyarilar& uyarilar) {
  if (!okuma) return okuma.hata_al();
  uyarilari_ekle(uyarilar, okuma->uyarilar);
  DurumAyrimi ayrim = portal_durumlarini_uygula(std::move(okuma->faturalar), durumlar);
  for (const Fatura& f : ayrim.iptal) uyarilar.push_back(f.uyari);
  return ayrim;
}

// The sales the statuses leave, each copy once (a sale saved twice would be
// claimed twice), with the sums of them all.
struct Satislar {
  std::vector<Fatura> faturalar;
  uint64_t adet = 0;
  Ondalik matrah;
  Ondalik kdv;
};

Sonuc<Satislar> satislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar) {
  auto ayrim = durumlari_uygula(std::move(okuma), durumlar, uyarilar);
  if (!ayrim) return ayrim.hata_al();
  Satislar s;
  ayrim->faturalar = mukerrer_faturalari_ayikla(std::move(ayrim->faturalar), uyarilar);
  s.adet = ayrim->faturalar.size();
  s.matrah = satis_matrah_toplami(ayrim->faturalar, sifir_tl());
  s.kdv = satis_kdv_toplami(ayrim->faturalar, sifir_tl());
  s.faturalar = std::move(ayrim->faturalar);
  return s;
}

// The purchases the statuses leave, each copy once; those a status set aside
// go on for the reconciliation's notes.
struct Alislar {
  std::vector<Fatura> faturalar;
  std::vector<Fatura> iptal;
};

Sonuc<Alislar> alislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar) {
  auto ayrim = durumlari_uygula(std::move(okuma), durumlar, uyarilar);
  if (!ayrim) return ayrim.hata_al();
  Alislar a;
  a.faturalar = mukerrer_faturalari_ayikla(std::move(ayrim->faturalar), uyarilar);
  a.iptal = std::move(ayrim->iptal);
  return a;
}

// Withheld sales of the chosen code. Of the sales without withholding only
// their count and sums are kept; a sale withheld under another code drops out.
struct SatisAyrimi {
  std::vector<Fatura> tevkifatli;
  uint64_t tevkifatsiz_adet = 0;
  Ondalik tevkifatsiz_matrah;
  Ondalik tevkifatsiz_kdv;
  std::vector<FarkliTevkifatKodu> farkli_kodlular;
  // Purchases may not be dated after the last withheld sale they serve.
  std::string son_satis_tarihi;
};

SatisAyrimi tevkifatli_satislari_ayir(std::vector<Fatura> satislar, const std::string& secili_kod) {
  SatisAyrimi a;
  a.tevkifatsiz_matrah = sifir_tl();
  a.tevkifatsiz_kdv = sifir_tl();
  // The withheld sales stay in the same vector, moved down over the others.
  std::size_t kalan = 0;
  for (std::size_t i = 0; i < satislar.size(); ++i) {
    Fatura& f = satislar[i];
    if (!sifirdan_buyuk(f.tevkif_edilen_kdv)) {
      ++a.tevkifatsiz_adet;
      a.tevkifatsiz_matrah += f.matrah;
      a.tevkifatsiz_kdv += f.toplam_kdv;
      continue;
    }
    if (secili_kod == "TÜMÜ" || f.tevkifat_kodu.empty() || f.tevkifat_kodu == secili_kod) {
      if (kalan != i) satislar[kalan] = std::move(f);
      ++kalan;
    } else {
      a.farkli_kodlular.push_back({f.fatura_no, f.tevkifat_kodu, secili_kod});
    }
  }
  satislar.erase(satislar.begin() + static_cast<std::ptrdiff_t>(kalan), satislar.end());
  a.tevkifatli = std::move(satislar);
  for (const Fatura& f : a.tevkifatli)
    if (f.tarih_iso > a.son_satis_tarihi) a.son_satis_tarihi = f.tarih_iso;
  if (a.tevkifatli.empty()) a.son_satis_tarihi = "9999-12-31";
  return a;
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

// The claim within what the period's KDV-1 carries forward: the tax office
// refunds no more than the declaration leaves over after the period's VAT.
struct Talep {
  Ondalik iade;
  std::optional<Ondalik> kdv1_devreden;
};

// `red` is the VAT of set-aside purchases the ledger still deducts: it is
// carried forward on no valid document, so it is taken out first, as the
// refund request table does.
Talep kdv1_ile_sinirla(const IadeDonemi& d, const Ondalik& tevkifat, const BeyannameOkumasi& kdv1ler,
                       const Ondalik& red, Uyarilar& uyarilar) {
  Talep t{tevkifat, std::nullopt};
  if (auto kdv1 = donemin_kdv1_beyannamesi(kdv1ler, d.donem.yil_sayi, d.donem.ay_sayi))
    t.kdv1_devreden = sonraki_doneme_devreden(*kdv1, red);
  if (!t.kdv1_devreden) {
    // Without a refund there is nothing the declaration could cap.
    if (sifirdan_buyuk(tevkifat))
      uyarilar.push_back("[KDV-1 YOK] " + d.donem.yil + "/" + d.donem.ay +
                         ": dönemin KDV-1 beyannamesi bulunamadı; talep, beyannamede sonraki döneme devreden "
                         "KDV'yi aşamaz.");
    return t;
  }
  if (*t.kdv1_devreden < tevkifat) {
    t.iade = *t.kdv1_devreden;
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "İade " + tl_metni(tevkifat) +
                       " TL ama indirimle giderilemeyen (devreden) KDV " + tl_metni(*t.kdv1_devreden) +
                       " TL; talep devreden ile sınırlandı.");
    if (!red.sifir_mi())
      uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "Reddedilen/iptal faturaların KDV'si (" +
                         tl_metni(red) + " TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).");
  }
  return t;
}

// What an earlier month of the chain claimed is found as its own run finds
// it: its withheld sales of the chosen code after the portal statuses, and
// the VAT of set-aside purchases its ledger still books. The journal is read
// only for a month that has such purchases, and a month whose figures do not
// read counts as claiming nothing, as in the request table.
ZincirAyi onceki_ayin_tutarlari(const IadeGirdisi& girdi, const IadeDonemi& d, OncekiAy& o,
                                const FaturaDurumlari* durumlar, YilOkumasi* yil) {
  ZincirAyi z;
  z.iade_hesap = sifir_tl();
  z.red = sifir_tl();
  Uyarilar yok;
  if (auto satislar = satislari_al(std::move(o.satis), durumlar, yok)) {
    for (const Fatura& f : tevkifatli_satislari_ayir(std::move(satislar->faturalar), d.secili_kod).tevkifatli)
      z.iade_hesap += f.tevkif_edilen_kdv;
  }
  if (!o.alis) return z;
  auto alislar = alislari_al(std::move(*o.alis), durumlar, yok);
  if (!alislar || alislar->iptal.empty()) return z;
  // The intake's journal is read in place; one read here is kept for the call.
  std::optional<Sonuc<Defter191Okumasi>> okunan;
  const Defter191Okumasi* defter = nullptr;
  try {
    if (yil) {
      const DefterAyi& ay = yil->defterler[o.ay - 1];
      if (!ay.istisna && ay.okuma && *ay.okuma) defter = &**ay.okuma;
    } else {
      const FaturaDonemi f = ay_filtresi(d, o.ay);
      okunan.emplace(defter_191_oku(girdi.edefter_dir.string(), f.yil, f.ay, d.firma_vkn));
      if (*okunan) defter = &**okunan;
    }
  } catch (const std::exception&) {
    defter = nullptr;
  }
  if (!defter) return z;
  for (const DefterdekiIptalAlis& a : defterdeki_iptal_alislar(alislar->iptal, *defter)) z.red += a.tutar;
  return z;
}

// The period's claim from the year's chain: the months before it claimed
// from the same carried-forward VAT, so the period's own KDV-1 alone would
// ask for it again. Without a usable KDV-1 of the period the claim is capped
// by its declaration alone, as far as there is one.
Talep zincirle_sinirla(const IadeGirdisi& girdi, const IadeDonemi& d, const Ondalik& tevkifat, const Ondalik& red,
                       FaturaOkumalari& okumalar, const BeyannameOkumasi& kdv1_okumasi,
                       const FaturaDurumlari* durumlar, YilOkumasi* yil, Uyarilar& uyarilar) {
  const unsigned ay = static_cast<unsigned>(d.donem.ay_sayi);
  const auto kdv1ler = kdv1_donemleri(kdv1_okumasi);
  if (!d.donem_filtresi || !zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, ay)))
    return kdv1_ile_sinirla(d, tevkifat, kdv1_okumasi, red, uyarilar);
  std::vector<ZincirAyi> aylar(ay);
  for (unsigned k = 1; k <= ay; ++k) {
    aylar[k - 1].kdv1 = ayin_kdv1i(kdv1ler, d.donem.yil_sayi, k);
    aylar[k - 1].iade_hesap = sifir_tl();
    aylar[k - 1].red = sifir_tl();
  }
  for (OncekiAy& o : okumalar.onceki) {
    const Beyanname* kdv1 = aylar[o.ay - 1].kdv1;
    aylar[o.ay - 1] = onceki_ayin_tutarlari(girdi, d, o, durumlar, yil);
    aylar[o.ay - 1].kdv1 = kdv1;
  }
  aylar[ay - 1].iade_hesap = tevkifat;
  aylar[ay - 1].red = red;
  const std::vector<IadeTablosuSatiri> zincir = talep_zinciri(d.donem.yil_sayi, aylar);
  const IadeTablosuSatiri& r = zincir.back();
  Talep t{r.talep, r.out_oncesi};
  if (r.talep < tevkifat) {
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "İade " + tl_metni(tevkifat) +
                       " TL ama indirimle giderilemeyen (devreden) KDV " + tl_metni(r.out_oncesi) +
                       " TL; talep devreden ile sınırlandı.");
    if (!red.sifir_mi())
      uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + "Reddedilen/iptal faturaların KDV'si (" +
                         tl_metni(red) + " TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).");
  }
  if (r.devreden_yeni != r.devreden_beyan) {
    // One line, with the months whose claims took the carried-forward VAT.
    std::string satir = devreden_farki_metni(r);
    std::string onceki;
    for (std::size_t i = *zincir_baslangici(zincir, ay) - 1; i + 1 < zincir.size(); ++i)
      if (zincir[i].talep > sifir_tl())
        onceki += (onceki.empty() ? "" : ", ") + zincir[i].donem.substr(0, 4) + "/" + zincir[i].donem.substr(5) +
                  " " + tl_metni(zincir[i].talep) + " TL";
    if (!onceki.empty()) {
      satir.pop_back();
      satir += "; önceki dönemlerin talepleri: " + onceki + ".";
    }
    uyarilar.push_back(std::string(kTalepSinirlandiEtiketi) + satir);
  }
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

// The run's figures, everything before its files: the result without its
// folder, files and distinct warnings, and what only the files need.
struct IadeHesabi {
  IadeSonucu sonuc;
  std::vector<Fatura> yuklenilen_alislar;  // file 2
  Uyarilar uyarilar;                       // in arrival order, repeats kept: file 5 counts them
  bool fatura_var = false;                 // either folder held an invoice of the period
};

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
  const Talep talep = zincirle_sinirla(girdi, d, t.tevkifat, red, okumalar, kdv1ler ? *kdv1ler : okumalar.kdv1,
                                       durumlar, yil, uyarilar);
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

DilekceBilgisi dilekce_bilgisi(const IadeGirdisi& girdi, const IadeDonemi& d, const IadeHesabi& h) {
  const IadeSonucu& s = h.sonuc;
  DilekceBilgisi dilekce;
  dilekce.vergi_dairesi = girdi.vergi_dairesi;
  dilekce.unvan = girdi.unvan;
  dilekce.vkn = d.firma_vkn;
  dilekce.donem = d.donem_metni;
  dilekce.iade_turu = girdi.iade_turu;
  std::vector<std::string> kodlar;
  for (const KodTevkifati& k : s.kod_tevkifat) kodlar.push_back(k.kod);
  dilekce.tevkifat_metni = tevkifat_islemleri_metni(girdi.tevkifat_metni, kodlar);
  dilekce.iade = s.iade;
  dilekce.tevkifat = s.tevkifat;
  dilekce.yuk_kdv = s.yuk_kdv;
  dilekce.satis_adet = s.tevkifatli_satislar.size();
  dilekce.yuklenilen_adet = h.yuklenilen_alislar.size();
  if (s.usul.mahsup_girildi) dilekce.mahsup = s.usul.mahsup;
  dilekce.belge_gerekir = belge_gerekir_mi(s.usul.gruplar);
  dilekce.tam_tasdik = s.usul.tam_tasdik;
  return dilekce;
}

struct YazilanDosyalar {
  std::vector<fs::path> dosyalar;          // in the order 1 to 6
  std::optional<std::string> eylem_plani;  // file name of file 5, when the run had warnings
  std::vector<fs::path> yarim_kalanlar;    // files of a killed run's unfinished set, removed
};

// One suffix for all six, chosen while all six names are free; each file is
// written under a temporary name and published whole. The petition and the
// action plan come last, so a run stopped by a list or by the reconciliation
// report leaves no petition for a refund its lists do not back.
Sonuc<YazilanDosyalar> dosyalari_yaz(const IadeGirdisi& girdi, const IadeDonemi& d, const fs::path& klasor,
                                     const std::string& zaman_damgasi, const IadeHesabi& h,
                                     const IadeCalismaAyari& ayar) {
  auto takim = CiktiTakimi::ac([&](std::string_view ek) {
    std::vector<fs::path> v;
    const std::string damga = zaman_damgasi + std::string(ek);
    for (const IadeDosyasi& dosya : kIadeDosyalari)
      v.push_back(cikti_yolu(klasor, d.klasor_adi, damga, dosya.temel_ad, dosya.uzanti));
    return v;
  });
  if (!takim) return takim.hata_al();
  const IadeSonucu& s = h.sonuc;
  const DilekceBilgisi dilekce = dilekce_bilgisi(girdi, d, h);
  bool eylem_plani_var = false;
  auto yaz = [&](int no) -> Durum {
    const fs::path& yol = takim->gecici_yol(no - 1);
    switch (no) {
      case 1: return indirilecek_kdv_listesi_yaz(s.ind_satirlar, yol, d.donem.yil, d.donem.ay);
      case 2: return yuklenilen_kdv_listesi_yaz(h.yuklenilen_alislar, yol);
      case 3: return tevkifatli_satis_listesi_yaz(s.tevkifatli_satislar, yol);
      case 4: return iade_dilekcesi_yaz(dilekce, yol);
      case 5: {
        auto r = eylem_plani_raporu_yaz(h.uyarilar, yol);
        if (!r) return r.hata_al();
        eylem_plani_var = *r;
        return {};
      }
      default: return mutabakat_raporu_yaz(s.mutabakat, yol);
    }
  };
  // Every input is ready, so the writers run at once, each on its own
  // temporary file, the largest first. The files are then taken in the
  // fixed order, as if written one after the other: the first failure
  // (or what a writer threw) ends the run there, the files before it are
  // published and the temporaries after it are removed with the set.
  constexpr std::array<int, 6> kSira{1, 2, 3, 6, 4, 5};
  constexpr std::array<int, 6> kBuyuktenKucuge{2, 6, 1, 3, 5, 4};
  std::array<Durum, 6> durumlar;
  std::array<std::exception_ptr, 6> istisnalar;
  paralel_yap(kBuyuktenKucuge.size(), isci_sayisi(), [&](std::size_t i) {
    const int no = kBuyuktenKucuge[i];
    try {
      durumlar[no - 1] = yaz(no);
    } catch (...) {
      istisnalar[no - 1] = std::current_exception();
    }
  });
  for (int no : kSira) {
    if (ayar.yazici_engeli)
      if (auto engel = ayar.yazici_engeli(no)) return hata(*engel);
    if (istisnalar[no - 1]) std::rethrow_exception(istisnalar[no - 1]);
    if (Durum& durum = durumlar[no - 1]; !durum) return hata(takim->kullanici_metni(no - 1, durum.hata()));
    if (no == 5 && !eylem_plani_var) continue;
    if (auto durum = takim->yayinla(no - 1); !durum) return durum.hata_al();
  }
  YazilanDosyalar r;
  for (std::size_t i = 0; i < takim->adet(); ++i)
    if (takim->yayinlandi(i)) r.dosyalar.push_back(takim->yol(i));
  if (eylem_plani_var) r.eylem_plani = yol_metni(takim->yol(4).filename());
  r.yarim_kalanlar = takim->yarim_kalanlar();
  return r;
}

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

fs::path cikti_yolu(const fs::path& klasor, std::string_view klasor_adi, std::string_view zaman_damgasi,
                    std::string_view temel_ad, std::string_view uzanti) {
  std::string ad;
  ad.reserve(temel_ad.size() + klasor_adi.size() + zaman_damgasi.size() + uzanti.size() + 3);
  ad.append(temel_ad).append("_").append(klasor_adi).append("_").append(zaman_damgasi).append(".").append(uzanti);
  return klasor / ad;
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
