// The correction chain after rejected or cancelled purchase invoices.
#include "duzeltme_hesabi.hpp"

#include <utility>

#include "ceza_hesabi.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// The gate for satir_hesapla, which dereferences these three totals unchecked. A declaration
// lacking one of them ends the chain instead of counting as zero.
bool kullanilabilir(const std::optional<Beyanname>& kdv1) {
  return kdv1 && kdv1->indirimler_toplami && kdv1->toplam_kdv && kdv1->devreden;
}

// Deductions above the computed VAT are carried forward, below it they are paid.
void sonuc_ayir(const Ondalik& indirimler, const Ondalik& hesaplanan, Ondalik& odenecek, Ondalik& devreden) {
  // At most one side is non-zero: deductions of 1000 against computed VAT of 1200 give d = -200,
  // so 200 is payable and nothing is carried; equal amounts leave both at zero.
  const Ondalik d = indirimler - hesaplanan;
  odenecek = d < Ondalik() ? -d : sifir_tl();
  devreden = d > Ondalik() ? d : sifir_tl();
}

std::string notlari_birlestir(const std::vector<std::string>& notlar) {
  std::string s;
  for (std::size_t i = 0; i < notlar.size(); ++i) s += (i ? "; " : "") + notlar[i];
  return s;
}

// Computes one month twice, as declared and as corrected, with sonuc_ayir splitting both against
// the same computed VAT. `kdv1` must have passed kullanilabilir; `onceki` is null for the first
// row. Example: deductions of 1000 including 300 brought in, a corrected 200 brought in and
// rejected VAT of 50 give 1000 - 300 + 200 - 50 = 850. Against computed VAT of 900, the declared
// 100 carried forward becomes 50 payable, so the extra tax is 50.
DuzeltmeSatiri satir_hesapla(const std::string& donem, const Beyanname& kdv1, const Ondalik& red_kdv,
                             const DuzeltmeSatiri* onceki, const Tarih& hesap_tarihi) {
  DuzeltmeSatiri s;
  s.donem = donem;
  s.red_kdv = red_kdv;
  s.indirimler = *kdv1.indirimler_toplami;
  s.hesaplanan = *kdv1.toplam_kdv;
  s.onceki_devreden = *kdv1.devreden;
  s.yeni_onceki_devreden = onceki ? onceki->yeni_devreden : s.onceki_devreden;
  // The declared deductions hold the declared carried-forward VAT: the
  // corrected one takes its place, and the rejected VAT leaves.
  s.yeni_indirimler = s.indirimler - s.onceki_devreden + s.yeni_onceki_devreden - s.red_kdv;
  sonuc_ayir(s.indirimler, s.hesaplanan, s.odenecek, s.devreden);
  sonuc_ayir(s.yeni_indirimler, s.hesaplanan, s.yeni_odenecek, s.yeni_devreden);
  s.ek_vergi = s.yeni_odenecek - s.odenecek;
  s.vade = kdv1_vadesi(donem);
  std::vector<std::string> zam_notlari;
  // Zero or negative extra tax takes no surcharge. It turns negative when, for example, the
  // previous row's corrected carry exceeds what this month declared as brought in.
  if (s.ek_vergi > Ondalik()) {
    ZamSonucu z = gunluk_zam_hesapla(s.ek_vergi, s.vade, hesap_tarihi);
    s.zam = z.tutar;
    zam_notlari = std::move(z.notlar);
  } else {
    s.zam = sifir_tl();
  }
  // A changed amount brought in marks the month by itself, even when no tax becomes payable,
  // because the declared deductions contain the old figure.
  s.duzeltme_gerekli = s.red_kdv > Ondalik() || s.yeni_onceki_devreden != s.onceki_devreden;
  if (s.ek_vergi > Ondalik())
    s.aciklama = "Devreden KDV yetmediği için " + tl_metni(s.ek_vergi) + " TL ek ödenecek vergi doğar; vade " +
                 tarih_yaz("%d.%m.%Y", s.vade) + "'den itibaren pişmanlık zammı: " + notlari_birlestir(zam_notlari);
  else if (s.duzeltme_gerekli)
    s.aciklama =
        "Ödenecek vergi çıkmıyor (yeterli devreden KDV var): pişmanlık zammı DOĞMAZ; sonraki döneme devreden azalır.";
  else
    s.aciklama = "Değişiklik yok.";
  return s;
}

nlohmann::json satir_json(const DuzeltmeSatiri& s) {
  return {{"donem", s.donem},
          {"aciklama", s.aciklama},
          {"red_kdv", s.red_kdv.metin()},
          {"onceki_devreden", s.onceki_devreden.metin()},
          {"yeni_onceki_devreden", s.yeni_onceki_devreden.metin()},
          {"indirimler", s.indirimler.metin()},
          {"yeni_indirimler", s.yeni_indirimler.metin()},
          {"hesaplanan", s.hesaplanan.metin()},
          {"odenecek", s.odenecek.metin()},
          {"yeni_odenecek", s.yeni_odenecek.metin()},
          {"devreden", s.devreden.metin()},
          {"yeni_devreden", s.yeni_devreden.metin()},
          {"ek_vergi", s.ek_vergi.metin()},
          {"zam", s.zam.metin()},
          {"vade", tarih_yaz("%Y-%m-%d", s.vade)},
          {"duzeltme_gerekli", s.duzeltme_gerekli}};
}

}  // namespace

ReddedilenKdvHaritasi reddedilen_kdv_haritasi(const KontrolSonucu& sonuc) {
  ReddedilenKdvHaritasi harita;
  for (const auto& [donem, d] : sonuc.donemler)
    for (const Bulgu& b : d.bulgular) {
      if (b.seviye != "HATA" || b.baslik.find("Reddedilen/iptal") == std::string::npos) continue;
      if (!b.fark || b.fark->sifir_mi()) continue;
      // The key is the finding's own period, not the outer one. try_emplace inserts zero only for
      // a new key, so findings of 100 and 50 in one period add up to 150.
      auto [it, yeni] = harita.try_emplace(b.donem, sifir_tl());
      it->second += *b.fark;
    }
  return harita;
}

DuzeltmeSonucu duzeltme_zinciri_hesapla(const KontrolSonucu& sonuc, const std::optional<Tarih>& hesap_tarihi,
                                        const std::optional<ReddedilenKdvHaritasi>& harita) {
  const Tarih tarih = hesap_tarihi ? *hesap_tarihi : bugun();
  // Built from the result only when the caller gave no map; keeping it in a local lets the
  // reference below bind to either one without a copy.
  const ReddedilenKdvHaritasi kendi = harita ? ReddedilenKdvHaritasi() : reddedilen_kdv_haritasi(sonuc);
  const ReddedilenKdvHaritasi& reddedilen = harita ? *harita : kendi;
  DuzeltmeSonucu z;
  if (reddedilen.empty()) {
    z.notlar.push_back("Düzeltme gerektiren reddedilen/iptal fatura bulunamadı.");
    return z;
  }

  // Period keys such as "2025-03" sort as text in calendar order, so lower_bound starts at the
  // first rejected period, or at the next one present. The early return above guarantees that
  // begin() has an element.
  for (auto it = sonuc.donemler.lower_bound(reddedilen.begin()->first); it != sonuc.donemler.end(); ++it) {
    const auto& [donem, d] = *it;
    // Each row needs the previous row's corrected carry, so a gap cannot be skipped; rows already
    // computed stay in the result.
    if (!kullanilabilir(d.kdv1)) {
      z.notlar.push_back(donem + ": KDV-1 okunamadığı/bulunamadığı için zincir burada kesildi; sonraki dönemler "
                                 "hesaplanamadı.");
      break;
    }
    auto red = reddedilen.find(donem);
    const Ondalik red_kdv = red == reddedilen.end() ? sifir_tl() : red->second;
    // satir_hesapla returns a finished row before push_back may reallocate, so the pointer to the
    // last element is still valid while it is read.
    z.satirlar.push_back(
        satir_hesapla(donem, *d.kdv1, red_kdv, z.satirlar.empty() ? nullptr : &z.satirlar.back(), tarih));
    const DuzeltmeSatiri& s = z.satirlar.back();
    // The month where the corrected chain meets the declared one is the last.
    if (s.red_kdv.sifir_mi() && s.yeni_devreden == s.devreden) break;
  }

  // These notes follow a chain that was cut short as well as a complete one; only the early return
  // leaves them out.
  z.notlar.push_back(
      "Hesap, KDV-1 beyannamelerindeki 'indirimler toplamı', 'toplam KDV' ve 'önceki dönemden devreden' tutarlarına "
      "dayanır; bu dönemlerde iade (nakden/mahsuben) alınmış veya talep edilmişse devreden tutarı ayrıca "
      "düşülmelidir.");
  z.notlar.push_back("Devreden değişen sonraki dönemlerin beyannameleri de düzeltilmelidir (satırlarda 'Düzeltme "
                     "gerekli').");
  z.notlar.push_back("Zam, ek verginin ödeme gününün hesap tarihi olduğu varsayımıyla hesaplanmıştır; kesin tutarı GİB "
                     "beyanname sistemi hesaplar.");
  z.notlar.push_back(
      "Pişmanlık ve ıslah (VUK 371) şartlarını sağlayan (idare tespitinden önce) düzeltmede vergi ziyaı cezası "
      "kesilmez.");
  return z;
}

nlohmann::json duzeltme_json(const DuzeltmeSonucu& duzeltme) {
  nlohmann::json satirlar = nlohmann::json::array();
  Ondalik ek_vergi = sifir_tl(), zam = sifir_tl();
  for (const DuzeltmeSatiri& s : duzeltme.satirlar) {
    satirlar.push_back(satir_json(s));
    ek_vergi += s.ek_vergi;
    zam += s.zam;
  }
  return {{"satirlar", std::move(satirlar)},
          {"notlar", duzeltme.notlar},
          {"toplam_ek_vergi", ek_vergi.metin()},
          {"toplam_zam", zam.metin()}};
}

nlohmann::json kontrol_cevabi_json(const KontrolSonucu& sonuc, const std::optional<Tarih>& hesap_tarihi) {
  nlohmann::json j = kontrol_sonucu_json(sonuc);
  // No map is passed, so the chain derives the rejected VAT from `sonuc` itself.
  j["duzeltme"] = duzeltme_json(duzeltme_zinciri_hesapla(sonuc, hesap_tarihi));
  return j;
}

}  // namespace motor
