// The KDV-2 checks of one period: the withheld purchases, grouped by
// communiqué section and ratio, against the rows of the withholding return,
// its filing time and the penalty scenarios of a missing, short or late one.
#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "beyanname_kontrol.hpp"
#include "config.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kTevkifatDayanagi =
    "KDV GUT I/C-2.1.1.2 (tevkif edilen KDV 2 No.lu beyanname ile beyan ve ödenir)";
constexpr std::string_view kSureDayanagi = "3065 s. KDV Kanunu m.41 (beyanname verme ve ödeme süresi)";

Ondalik sifir_tl() { return Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift); }

// The whole text as a plain decimal.
std::optional<Ondalik> ondalik(std::string_view s) {
  auto o = Ondalik::oku(s);
  if (!o) return std::nullopt;
  return *o;
}

// The base implied by the withheld amount: tevkif ÷ (ratio × VAT rate ÷ 100),
// to two places; the invoice's own base when ratio or rate do not give one.
Ondalik turetilen_matrah(const Fatura& f, const std::string& tevkifat_orani, const Ondalik& tevkif,
                         FaturaGorunumOnbellegi& onbellek) {
  const std::size_t bolu = tevkifat_orani.find('/');
  if (bolu == std::string::npos || tevkifat_orani.find('/', bolu + 1) != std::string::npos) return f.matrah;
  const auto pay = ondalik(std::string_view(tevkifat_orani).substr(0, bolu));
  const auto payda = ondalik(std::string_view(tevkifat_orani).substr(bolu + 1));
  if (!pay || !payda || payda->sifir_mi()) return f.matrah;
  const Ondalik oran_kesri = *pay / *payda;

  Ondalik kdv_orani = Ondalik::tam(20);
  for (const FaturaVergisi& v : fatura_vergilerini_oku(fatura_oku_onbellekli(onbellek, f.dosya_yolu))) {
    if (v.kod != "0015" || v.oran.empty()) continue;
    const auto tutar = ondalik(kirp(v.tutar));
    if (!tutar || !(*tutar > Ondalik())) continue;
    const auto oran = ondalik(v.oran);
    if (!oran) return f.matrah;
    kdv_orani = *oran;
    break;
  }
  const Ondalik q = oran_kesri * kdv_orani / Ondalik::tam(100);
  if (q.sifir_mi()) return f.matrah;
  return (tevkif / q).yuvarla(2, Yuvarlama::YarimCift);
}

using GrupAnahtari = std::pair<std::string, std::string>;  // (bolum, tevkifat_orani), byte order

struct Gruplar {
  std::map<GrupAnahtari, TevkifatGrubu> gruplar;
  std::size_t fatura_adet = 0;  // invoices with withheld VAT, each once
};

// An invoice withholding under several codes joins the group of each code
// with that code's share, so every share is compared with its own row.
Gruplar gruplar_olustur(const std::vector<Fatura>& alislar, FaturaGorunumOnbellegi& onbellek) {
  Gruplar sonuc;
  std::map<GrupAnahtari, TevkifatGrubu>& gruplar = sonuc.gruplar;
  for (const Fatura& f : alislar) {
    if (!(f.tevkif_edilen_kdv > Ondalik())) continue;
    ++sonuc.fatura_adet;
    for (const TevkifatAltToplami& p : tevkifat_kod_paylari(f)) {
      if (!(p.tutar > Ondalik())) continue;
      std::string bolum = tevkifat_bolumu(p.kod);
      const Ondalik m = turetilen_matrah(f, p.oran, p.tutar, onbellek);
      auto [it, yeni] = gruplar.try_emplace(GrupAnahtari{bolum, p.oran});
      TevkifatGrubu& g = it->second;
      if (yeni) {
        g.bolum = std::move(bolum);
        g.tevkifat_orani = p.oran;
        g.matrah = sifir_tl();
        g.tevkif = sifir_tl();
      }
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
  return std::string(ay_adlari[std::clamp<uint32_t>(p.ay, 1, 12)]) + " " + std::to_string(p.yil);
}

int64_t imzali_sinif(uint64_t sinif) {
  return sinif > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(sinif);
}

}  // namespace

std::string grup_etiketi(const TevkifatGrubu& grup) {
  std::string s;
  for (const std::string& k : grup.kodlar) s += (s.empty() ? "" : "/") + k;
  s += " (" + grup.tevkifat_orani;
  if (!grup.bolum.empty()) s += ", KDV GUT " + grup.bolum;
  return s + ")";
}

std::string fatura_no_listesi(const TevkifatGrubu& grup) {
  std::string s;
  for (std::size_t i = 0; i < grup.fatura_nolari.size() && i < 6; ++i) s += (i ? ", " : "") + grup.fatura_nolari[i];
  return grup.fatura_nolari.size() > 6 ? s + "..." : s;
}

void kdv2_kontrolleri(DonemSonucu& donem_sonucu, const std::vector<Fatura>& alislar, uint64_t mukellef_sinifi,
                      const Tarih& hesap_tarihi, KontrolSonucu& sonuc, FaturaGorunumOnbellegi& fatura_onbellegi,
                      std::string_view kdv2_klasoru) {
  const std::string donem = donem_sonucu.donem;
  const int64_t sinif = imzali_sinif(mukellef_sinifi);
  auto bulgu = [&](std::string_view seviye, std::string baslik) {
    return bulgu_olustur(donem, "KDV2", seviye, std::move(baslik));
  };
  auto ekle = [&](Bulgu b) { donem_sonucu.bulgular.push_back(std::move(b)); };

  // 1-2. Due date and groups.
  const Tarih vade = kdv2_vadesi(donem);
  const Gruplar olusan = gruplar_olustur(alislar, fatura_onbellegi);
  const std::map<GrupAnahtari, TevkifatGrubu>& gruplar = olusan.gruplar;
  Ondalik xml_toplam = sifir_tl();
  for (const auto& [anahtar, g] : gruplar) xml_toplam += g.tevkif;
  const std::size_t xml_adet = olusan.fatura_adet;

  // 3. No KDV-2.
  if (!donem_sonucu.kdv2) {
    if (gruplar.empty()) {
      Bulgu b = bulgu("BILGI", "Bu dönemde XML'de tevkifatlı alış yok; KDV-2 dosyası gerekmiyor.");
      b.dayanak = "3065 s. KDV Kanunu m.9 ve KDV GUT I/C-2.1 (tevkifat; alıcı sorumlu sıfatıyla beyan eder)";
      ekle(std::move(b));
      return;
    }
    Bulgu b = bulgu("HATA", "KDV-2 beyannamesi bulunamadı");
    b.aciklama = "Bu dönemde XML'deki " + std::to_string(xml_adet) + " tevkifatlı alış faturasında toplam " +
                 tl_metni(xml_toplam) + " TL KDV tevkif edilmiş. Beyan edilmişse KDV-2 PDF'ini '" +
                 std::string(kdv2_klasoru) +
                 "' klasörüne ekleyin; verilmediyse sorumlu sıfatıyla KDV'nin " + tarih_metni(vade) +
                 " tarihine kadar beyan ve ödenmesi gerekirdi.";
    b.dayanak = std::string(kTevkifatDayanagi) + "; " + std::string(kSureDayanagi);
    b.beyan = sifir_tl();
    b.hesap = xml_toplam;
    b.fark = -xml_toplam;
    ekle(std::move(b));
    donem_sonucu.ceza = kdv2_verilmedi_senaryolari(donem, xml_toplam, hesap_tarihi, sinif);
    sonuc.eksik_dosyalar.push_back("KDV-2 (" + donem_adi(donem) + "): tevkifatlı alış faturaları var (" +
                                   tl_metni(xml_toplam) + " TL tevkifat) ama KDV-2 dosyası yok");
    return;
  }

  // 4. The return is read from copies, so findings can be appended meanwhile.
  const Beyanname kdv2 = beyanname_kopyala(*donem_sonucu.kdv2);
  const std::vector<TevkifatSatiri> satirlar = tevkifat_satirlarini_kopyala(kdv2.tevkifat_satirlari);
  const std::optional<TarihSaat> onay = onay_zamani_oku(kdv2.onay_zamani);
  {
    Bulgu b = bulgu("BILGI", "KDV-2 dosyası okundu");
    b.aciklama = kdv2.dosya_yolu + " | onay " + (onay ? zaman_yaz("%d.%m.%Y %H:%M", *onay) : std::string());
    if (!kdv2.duzeltme_nedeni.empty()) b.aciklama += " | düzeltme: " + kdv2.duzeltme_nedeni;
    if (!donem_sonucu.kdv2_tumu.empty())
      b.aciklama += " | " + std::to_string(donem_sonucu.kdv2_tumu.size()) + " eski beyanname dikkate alınmadı";
    ekle(std::move(b));
  }

  static const Ondalik taban_tolerans = *Ondalik::oku("0.10"), satir_basi = *Ondalik::oku("0.60");
  std::set<std::size_t> kullanilan_satirlar;
  Ondalik eksik_toplam = sifir_tl();
  for (const auto& [anahtar, g] : gruplar) {
    const std::string etiket = grup_etiketi(g);
    const std::size_t n = g.fatura_nolari.size();
    // The row of the same ratio and section; failing that, of the same ratio.
    std::optional<std::size_t> secilen;
    for (int tur = 0; tur < 2 && !secilen; ++tur)
      for (std::size_t i = 0; i < satirlar.size() && !secilen; ++i) {
        if (kullanilan_satirlar.count(i) || satirlar[i].tevkifat_orani != g.tevkifat_orani) continue;
        if (tur == 0 && !g.bolum.empty() && satirlar[i].bolum != g.bolum) continue;
        secilen = i;
      }
    if (!secilen) {
      Bulgu b = bulgu("HATA", etiket + ": XML'deki tevkifat KDV-2'de beyan edilmemiş");
      b.aciklama = "XML'de " + std::to_string(n) + " fatura, matrah " + tl_metni(g.matrah) +
                   " TL, tevkif edilen KDV " + tl_metni(g.tevkif) + " TL; KDV-2'de bu işlem türü yok. Faturalar: " +
                   fatura_no_listesi(g);
      b.dayanak = kTevkifatDayanagi;
      b.beyan = sifir_tl();
      b.hesap = g.tevkif;
      b.fark = -g.tevkif;
      ekle(std::move(b));
      eksik_toplam += g.tevkif;
      continue;
    }
    kullanilan_satirlar.insert(*secilen);
    const TevkifatSatiri& s = satirlar[*secilen];
    const bool vergi_uyumlu = tutar_uyumlu(s.vergi, g.tevkif, n);
    const bool matrah_uyumlu =
        (s.matrah - g.matrah).mutlak() <= taban_tolerans + satir_basi * Ondalik::tam(static_cast<int64_t>(n));
    Bulgu b;
    if (vergi_uyumlu && matrah_uyumlu) {
      b = bulgu("UYGUN", etiket + ": XML ile KDV-2 uyumlu");
      b.aciklama = "Matrah " + tl_metni(s.matrah) + " TL, tevkif edilen KDV " + tl_metni(s.vergi) + " TL (" +
                   std::to_string(n) + " fatura).";
    } else if (vergi_uyumlu) {
      b = bulgu("UYARI", etiket + ": tevkif KDV'si uyumlu, matrah farklı");
      b.aciklama = "Tevkif edilen KDV beyan " + tl_metni(s.vergi) + " = XML " + tl_metni(g.tevkif) +
                   " TL; tevkifat matrahı beyan " + tl_metni(s.matrah) + " / XML (tevkifattan türetilen) " +
                   tl_metni(g.matrah) + " TL.";
    } else if (s.vergi >= g.tevkif) {
      b = bulgu("UYARI", etiket + ": KDV-2 tutarı XML'den FAZLA");
      b.aciklama = "Beyan " + tl_metni(s.vergi) + " TL, XML " + tl_metni(g.tevkif) + " TL; fark " +
                   tl_metni(s.vergi - g.tevkif) +
                   " TL. XML'i olmayan belgeler (gider pusulası, serbest meslek makbuzu vb.) veya başka aya ait "
                   "faturalar olabilir; belgeleri kontrol edin.";
      b.dayanak = kTevkifatDayanagi;
    } else {
      b = bulgu("HATA", etiket + ": KDV-2'de EKSİK beyan");
      b.aciklama = "XML tevkifatı " + tl_metni(g.tevkif) + " TL, beyan edilen " + tl_metni(s.vergi) +
                   " TL (matrah XML " + tl_metni(g.matrah) + " / beyan " + tl_metni(s.matrah) +
                   " TL). Faturalar: " + fatura_no_listesi(g);
      b.dayanak = kTevkifatDayanagi;
      eksik_toplam += g.tevkif - s.vergi;
    }
    b.beyan = s.vergi;
    b.hesap = g.tevkif;
    b.fark = s.vergi - g.tevkif;
    ekle(std::move(b));
  }

  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    if (kullanilan_satirlar.count(i)) continue;
    const TevkifatSatiri& s = satirlar[i];
    Bulgu b = bulgu("BILGI", "KDV-2'de XML'i olmayan satır: " + std::string(ilk_karakterler(s.islem, 50)) + " (" +
                                 s.tevkifat_orani + ")");
    b.aciklama = "Matrah " + tl_metni(s.matrah) + " TL, tevkif " + tl_metni(s.vergi) +
                 " TL. Gider pusulası / serbest meslek makbuzu / e-Müstahsil gibi XML'siz belgeler olabilir "
                 "(e-Defter'de 'GIB...' numaralı kayıtlar).";
    b.beyan = s.vergi;
    ekle(std::move(b));
  }

  // 5. Filing time: the approval date against the due date.
  if (onay) {
    const Tarih onay_gunu = onay->tarih;
    if (onay_gunu > vade) {
      Ondalik vergi = sifir_tl();
      if (kdv2.genel_toplam_ikinci) {
        vergi = *kdv2.genel_toplam_ikinci;
      } else {
        for (const TevkifatSatiri& s : satirlar) vergi += s.vergi;
      }
      std::optional<CezaSenaryosu> gec = gec_verilen_beyan_senaryosu(donem, vergi, onay_gunu, sinif);
      Bulgu b = bulgu("HATA", "KDV-2 süresinden " + std::to_string(gun_farki(vade, onay_gunu)) +
                                  " gün SONRA verilmiş");
      b.aciklama = "Vade " + tarih_metni(vade) + ", onay " + tarih_metni(onay_gunu) + ". Tahmini zam+ceza: " +
                   tl_metni(gec ? gec->toplam : sifir_tl()) + " TL (ayrıntı için ceza hesabına bakın).";
      b.dayanak = std::string(kSureDayanagi) + "; 213 s. VUK m.344 (vergi ziyaı cezası), m.371 (pişmanlıkla beyan)" +
                  "; 213 s. VUK m.355 (özel usulsüzlük cezası)";
      ekle(std::move(b));
      donem_sonucu.ceza.clear();
      if (gec) donem_sonucu.ceza.push_back(std::move(*gec));
    } else {
      Bulgu b = bulgu("UYGUN", "KDV-2 süresinde verilmiş");
      b.aciklama = "Vade " + tarih_metni(vade) + ", onay " + tarih_metni(onay_gunu) + ".";
      b.dayanak = kSureDayanagi;
      ekle(std::move(b));
    }
  }

  // 6. Tax missing from a return filed in time (or whose approval time did
  // not read: then it cannot be told from a return never filed).
  if (eksik_toplam > Ondalik() && donem_sonucu.ceza.empty()) {
    donem_sonucu.ceza = onay ? kdv2_eksik_beyan_senaryolari(donem, eksik_toplam, hesap_tarihi, onay->tarih, sinif)
                             : kdv2_verilmedi_senaryolari(donem, eksik_toplam, hesap_tarihi, sinif);
    sonuc.eksik_dosyalar.push_back("KDV-2 (" + donem_adi(donem) + "): " + tl_metni(eksik_toplam) +
                                   " TL tevkifat eksik/beyan edilmemiş görünüyor (düzeltme beyannamesi veya belge "
                                   "kontrolü)");
  }
}

}  // namespace motor
