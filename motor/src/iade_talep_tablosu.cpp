#include "iade_talep_tablosu.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "duzeltme_hesabi.hpp"
#include "mevzuat.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/dosya_islemleri.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/takvim.hpp"
#include "utils.hpp"
#include "xls_listeleri.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEtiket = "[İADE TABLOSU] ";

// An optional sign, then decimal digits only, in the signed 32-bit range.
std::optional<int32_t> yil_oku(std::string_view s) {
  bool eksi = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    eksi = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  int64_t n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  if (eksi) n = -n;
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::string iki_hane(unsigned n) {
  char s[4] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0, 0};
  return s;
}

std::string birlestir(const std::vector<std::string>& parcalar, std::string_view ayrac) {
  std::string s;
  for (const std::string& p : parcalar) {
    if (!s.empty()) s += ayrac;
    s += p;
  }
  return s;
}

// What a run carries from step to step.
struct Calisma {
  Calisma(const IadeGirdisi& g, const FaturaDurumlari* d, const IlerlemeBildir& i, const IadeTablosuIslevleri& f)
      : girdi(g), durumlar(d), ilerleme(i), islevler(f) {}
  const IadeGirdisi& girdi;
  const FaturaDurumlari* durumlar;
  const IlerlemeBildir& ilerleme;
  const IadeTablosuIslevleri& islevler;
  int32_t yil = 0;
  std::string yil_metni;
  uint64_t sinif = 1;

  YilOkumasi yil_okumasi;
  AylikIadeSonuclari sonuclar;
  AylikIade iadeler;   // withheld VAT of the months whose run succeeded
  AylikIade talepler;  // the chain's claims of the months it reached
  std::map<std::string, DonemGrubu> ay_grubu;
  KontrolSonucu kontrol;
  std::map<std::string, Ondalik> red;
  std::optional<Ondalik> mahsup;
};

// What the table reads of a month's result: the refund, the lists and their
// codes. The reconciliation's rows hold copies of the month's ledger lines.
void tablonun_okumadiklarini_birak(IadeSonucu& s) {
  s.mutabakat = MutabakatSonucu();
  s.gunluk = {};
  s.uyarilar = {};
}

// The twelve months' figures. They are computed without the refund run's
// files: only the claims need lists, and a month too large for the .xls
// template must still count with its refund. The year is read once, while
// the first month's line is on the screen.
void iade_calismalari(Calisma& c) {
  for (unsigned ay = 1; ay <= 12; ++ay) {
    const std::string ay_metni = iki_hane(ay);
    c.ilerleme(std::string(kEtiket) + c.yil_metni + "/" + ay_metni + " hesaplanıyor...");
    IadeGirdisi g = c.girdi;
    g.ay = ay_metni;
    g.sadece_secilen_donem = true;
    if (ay == 1) c.yil_okumasi = c.islevler.yil_oku(yil_kaynaklari(g, true));
    auto s = c.islevler.iade_calistir(g, c.durumlar, c.yil_okumasi);
    if (s) {
      c.iadeler.emplace(ay_metni, s->iade);
      tablonun_okumadiklarini_birak(*s);
      c.sonuclar.emplace(ay_metni, std::move(*s));
    } else {
      c.ilerleme(std::string(kEtiket) + c.yil_metni + "/" + ay_metni + " hesaplanamadı: " + s.hata());
    }
  }
}

// The groups are made on the claims the chain leaves, not on the withheld
// VAT: a month whose claim the cap lowered below its minimum cannot be
// claimed alone, whatever it withheld.
void gruplari_kur(Calisma& c, const std::vector<IadeTablosuSatiri>& satirlar, std::vector<DonemGrubu>& gruplar) {
  for (const IadeTablosuSatiri& r : satirlar)
    if (r.veri || r.yalniz_kdv1) c.talepler.emplace(r.donem.substr(r.donem.size() - 2), r.talep);
  gruplar = donemleri_grupla(c.talepler, c.yil);
  for (const DonemGrubu& g : gruplar)
    for (const std::string& ay : g.aylar) c.ay_grubu.insert_or_assign(ay, g);
}

Durum beyannameleri_oku(Calisma& c) {
  c.ilerleme(std::string(kEtiket) + "KDV-1 beyannameleri okunuyor...");
  KontrolGirdisi k;
  k.vkn = c.girdi.vkn;
  k.alis_dir = c.girdi.alis_dir;
  k.satis_dir = c.girdi.satis_dir;
  k.edefter_dir = c.girdi.edefter_dir;
  k.pdf_dir = c.girdi.pdf_dir;
  k.kdv1_dir = c.girdi.kdv1_dir;
  if (c.durumlar) k.fatura_durumlari = *c.durumlar;
  k.yil = c.yil;
  k.mukellef_sinifi = c.sinif;
  auto sonuc = c.islevler.beyanname_kontrol(k, c.ilerleme, std::move(c.yil_okumasi));
  if (!sonuc) return sonuc.hata_al();
  c.kontrol = std::move(*sonuc);
  c.red = c.islevler.reddedilen_kdv(c.kontrol);
  return {};
}

template <class Harita>
Ondalik bul_veya_sifir(const Harita& h, const std::string& anahtar) {
  auto it = h.find(anahtar);
  return it == h.end() ? sifir_tl() : it->second;
}

// The month's claim within its group: the texts that tell how the group is
// evaluated go after the chain's capped-claim text, and the procedure of the
// claim.
void talebi_belirle(const Calisma& c, IadeTablosuSatiri& r, const std::string& ay, unsigned ay_sayi) {
  const DonemGrubu& grup = c.ay_grubu.at(ay);
  r.grup = grup;
  std::vector<std::string> grup_metni;
  const std::string son_ay = grup.aylar.empty() ? std::string() : grup.aylar.back();
  const Ondalik asgari = Ondalik::tam(static_cast<int64_t>(asgari_iade_tutari(c.yil_metni + "-" + ay + "-01")));
  // A month that reaches its own minimum is grouped only because its
  // neighbours are small: it is not below anything.
  if (son_ay != ay) {
    if (r.talep < asgari)
      grup_metni.push_back("Asgari iade tutarının (" + tl_metni(asgari) +
                           " TL) altında: bu dönemin iadesi beyannamede gösterilir ve talep edilir; vergi dairesince " +
                           c.yil_metni + "/" + son_ay + " dönemi iade talebiyle birlikte (" + tl_metni(grup.toplam) +
                           " TL) değerlendirilir.");
  } else if (grup.aylar.size() >= 2) {
    grup_metni.push_back("Birlikte değerlendirilen dönemler: " + birlestir(grup.aylar, ", ") + " — toplam " +
                         tl_metni(grup.toplam) + " TL.");
  }
  // Found by its text: a month its own KDV-1 caps says first why the chain
  // does not reach it.
  auto yer = std::find(r.aciklama.begin(), r.aciklama.end(), talep_sinirlandi_metni(r.iade_hesap, r.out_oncesi));
  yer = yer == r.aciklama.end() ? r.aciklama.begin() : yer + 1;
  r.aciklama.insert(yer, grup_metni.begin(), grup_metni.end());
  auto son_gun = ayin_son_gunu(c.yil, ay_sayi);
  const std::string donem_sonu = son_gun ? tarih_yaz("%Y-%m-%d", *son_gun) : c.yil_metni + "-" + ay + "-01";
  auto s = c.sonuclar.find(ay);
  const std::vector<KodTevkifati> bos;
  const std::vector<KodTevkifati>& kodlar = s == c.sonuclar.end() ? bos : s->second.kod_tevkifat;
  r.usul = iade_usulu_belirle(donem_sonu, kodlar, r.talep, c.girdi.iade_turu, c.girdi.tam_tasdik, c.mahsup);
  r.mahsup = r.usul->mahsup;
  r.nakden = r.usul->nakden;
}

// The year's chain over the filed KDV-1s (talep_zinciri), with each month's
// deductible-list total beside it.
std::vector<IadeTablosuSatiri> zinciri_kur(const Calisma& c) {
  std::vector<ZincirAyi> aylar(12);
  for (unsigned ay_sayi = 1; ay_sayi <= 12; ++ay_sayi) {
    const std::string ay = iki_hane(ay_sayi);
    const std::string donem = c.yil_metni + "-" + ay;
    ZincirAyi& z = aylar[ay_sayi - 1];
    z.iade_hesap = bul_veya_sifir(c.iadeler, ay);
    z.red = bul_veya_sifir(c.red, donem);
    if (auto d = c.kontrol.donemler.find(donem); d != c.kontrol.donemler.end() && d->second.kdv1)
      z.kdv1 = &*d->second.kdv1;
  }
  std::vector<IadeTablosuSatiri> satirlar = talep_zinciri(c.yil, aylar);
  for (unsigned ay_sayi = 1; ay_sayi <= 12; ++ay_sayi)
    if (auto s = c.sonuclar.find(iki_hane(ay_sayi)); s != c.sonuclar.end())
      satirlar[ay_sayi - 1].liste_toplam = s->second.ind_kdv;
  return satirlar;
}

void talepleri_belirle(const Calisma& c, std::vector<IadeTablosuSatiri>& satirlar) {
  for (unsigned ay_sayi = 1; ay_sayi <= 12; ++ay_sayi) {
    const std::string ay = iki_hane(ay_sayi);
    if (c.ay_grubu.count(ay)) talebi_belirle(c, satirlar[ay_sayi - 1], ay, ay_sayi);
  }
}

Ondalik m_toplami(std::span<const IndirilecekSatir> satirlar) {
  Ondalik t = sifir_tl();
  for (const IndirilecekSatir& s : satirlar) t += s.m;
  return t;
}

Ondalik tevkifat_toplami(std::span<const Fatura> faturalar) {
  Ondalik t = sifir_tl();
  for (const Fatura& f : faturalar) t += f.tevkif_edilen_kdv;
  return t;
}

// The folders a run made, so that a refused run takes back those it left
// empty (a full or read-only disk refuses the first list in a new claim
// folder): a folder that holds anything stays.
class YapilanKlasorler {
 public:
  YapilanKlasorler() = default;
  YapilanKlasorler(const YapilanKlasorler&) = delete;
  YapilanKlasorler& operator=(const YapilanKlasorler&) = delete;
  ~YapilanKlasorler() {
    for (auto it = klasorler_.rbegin(); it != klasorler_.rend(); ++it) (void)bos_klasoru_sil(*it);
  }
  // `klasor` and its missing parents, when it is not there yet.
  void yoksa_ekle(const fs::path& klasor) {
    std::vector<fs::path> eksik;
    for (fs::path k = klasor; !k.empty() && !yol_var_mi(k); k = k.parent_path()) {
      eksik.push_back(k);
      if (k == k.parent_path()) break;
    }
    klasorler_.insert(klasorler_.end(), eksik.rbegin(), eksik.rend());
  }
  void birak() { klasorler_.clear(); }

 private:
  std::vector<fs::path> klasorler_;  // parents before their children
};

// Each grouped month with a refund result: its folder, its two lists and how
// the tax office evaluates it. A list with more rows than the .xls template
// holds is not written; the claim keeps its figures and names the reason in
// its note and in `sinir_metinleri`, and everything else is still written.
Durum talepleri_yaz(const Calisma& c, const fs::path& klasor, std::vector<IadeTalebi>& talepler,
                    std::vector<fs::path>& yazilanlar, std::vector<std::string>& sinir_metinleri,
                    YapilanKlasorler& yapilan) {
  for (const auto& [ay, grup] : c.ay_grubu) {
    auto s = c.sonuclar.find(ay);
    if (s == c.sonuclar.end()) continue;
    const IadeSonucu& sonuc = s->second;
    IadeTalebi t;
    t.ad = "Donem_" + c.yil_metni + ay;
    const fs::path talep_klasoru = klasor / t.ad;
    yapilan.yoksa_ekle(talep_klasoru);
    std::vector<std::string> sinirlar;
    const fs::path indirilecek = talep_klasoru / ("1_Indirilecek_KDV_" + t.ad + ".xls");
    if (auto sinir = indirilecek_listesi_siniri(sonuc.ind_satirlar.size()); !sinir) {
      sinirlar.push_back(sinir.hata());
    } else {
      if (auto d = c.islevler.indirilecek_listesi(sonuc.ind_satirlar, indirilecek, c.yil_metni, ay); !d) return d;
      t.dosyalar.push_back(indirilecek);
    }
    const fs::path satis = talep_klasoru / ("3_Tevkifatli_Satis_" + t.ad + ".xls");
    if (auto sinir = tevkifatli_satis_listesi_siniri(sonuc.tevkifatli_satislar.size()); !sinir) {
      sinirlar.push_back(sinir.hata());
    } else {
      if (auto d = c.islevler.tevkifatli_satis_listesi(sonuc.tevkifatli_satislar, satis); !d) return d;
      t.dosyalar.push_back(satis);
    }
    yazilanlar.insert(yazilanlar.end(), t.dosyalar.begin(), t.dosyalar.end());
    if (grup.aylar.size() == 1) {
      t.not_metni = "Tek başına değerlendirilir.";
    } else {
      const std::string son_ay = grup.aylar.empty() ? std::string() : grup.aylar.back();
      t.not_metni = c.yil_metni + "/" + son_ay + " dönemi iade talebiyle birlikte değerlendirilir (grup: " +
                    birlestir(grup.aylar, ", ") + ", toplam " + tl_metni(grup.toplam) + " TL).";
    }
    for (const std::string& m : sinirlar) {
      t.not_metni += " " + m;
      sinir_metinleri.push_back(t.ad + ": " + m);
    }
    t.aylar = {ay};
    t.toplam = bul_veya_sifir(c.talepler, ay);
    t.ind_adet = sonuc.ind_satirlar.size();
    t.sat_adet = sonuc.tevkifatli_satislar.size();
    t.ind_toplam = m_toplami(sonuc.ind_satirlar);
    t.tev_toplam = tevkifat_toplami(sonuc.tevkifatli_satislar);
    talepler.push_back(std::move(t));
  }
  return {};
}

// The workbook under a temporary name, then published beside the earlier
// ones: a name another run took in the same second gets the next suffix.
Sonuc<fs::path> tabloyu_yaz(const Calisma& c, const IadeTablosuSonucu& r) {
  const std::string damga = zaman_yaz("%Y%m%d_%H%M%S", simdi());
  auto takim = CiktiTakimi::ac([&](std::string_view ek) {
    return std::vector<fs::path>{r.klasor /
                                 ("Iade_Talepli_KDV1_Tablosu_" + c.yil_metni + "_" + damga + std::string(ek) + ".xlsx")};
  });
  if (!takim) return takim.hata_al();
  if (auto d = c.islevler.tablo(c.yil, r.satirlar, r.talepler, c.sonuclar, takim->gecici_yol(0), c.girdi); !d)
    return hata(takim->kullanici_metni(0, d.hata()));
  if (auto d = takim->yayinla(0); !d) return d.hata_al();
  return takim->yol(0);
}

}  // namespace

PlanTutarlari plan_tutarlari(std::span<const IadeTablosuSatiri> satirlar, const AylikIade& iadeler) {
  PlanTutarlari p;
  for (const IadeTablosuSatiri& r : satirlar) {
    const std::string ay = r.donem.substr(r.donem.size() - 2);
    auto it = iadeler.find(ay);
    if (it == iadeler.end()) continue;
    if (r.veri || r.yalniz_kdv1) {
      p.tutarlar.emplace(ay, r.talep);
    } else {
      p.tutarlar.emplace(ay, it->second);
      p.beyannamesiz.insert(ay);
    }
  }
  return p;
}

YillikIadePlani yillik_iade_plani(
    const IadeGirdisi& girdi, int32_t yil, const FaturaDurumlari* fatura_durumlari,
    const std::function<void(unsigned ay, const std::optional<std::string>& hata)>& ay_bitti) {
  IadeGirdisi ay_girdisi = girdi;
  ay_girdisi.sadece_secilen_donem = true;
  YilOkumasi okuma = motor::yil_oku(yil_kaynaklari(ay_girdisi, false));
  // One reading of the KDV-1s serves the chain; the months' own figures are
  // taken without them, as the chain caps the claims itself.
  const BeyannameOkumasi kdv1ler = kdv1_klasorunu_oku(girdi.kdv1_dir, girdi.vkn, &okuma.pdfler);
  const std::map<std::string, Beyanname> donemler = donemlere_gore_beyannameler(kdv1ler.beyannameler);
  const BeyannameOkumasi kdv1siz;
  const std::string yil_metni = std::to_string(yil);
  std::vector<ZincirAyi> aylar(12);
  AylikIade iadeler;
  for (unsigned ay = 1; ay <= 12; ++ay) {
    const std::string ay_metni = iki_hane(ay);
    IadeGirdisi g = ay_girdisi;
    g.ay = ay_metni;
    // No ignore list: it changes only the reconciliation, not the refund.
    auto s = iade_hesapla(g, okuma, fatura_durumlari, nullptr, [](const std::string&) {}, &kdv1siz);
    ZincirAyi& z = aylar[ay - 1];
    z.iade_hesap = s ? s->tevkifat : sifir_tl();
    z.red = s ? s->iptal_kdv : sifir_tl();
    if (auto d = donemler.find(yil_metni + "-" + ay_metni); d != donemler.end()) z.kdv1 = &d->second;
    iadeler.emplace(ay_metni, z.iade_hesap);
    ay_bitti(ay, s ? std::nullopt : std::optional<std::string>(s.hata()));
  }
  YillikIadePlani p;
  p.zincir = talep_zinciri(yil, aylar);
  const PlanTutarlari tutarlar = plan_tutarlari(p.zincir, iadeler);
  AylikIade talepler;
  for (const IadeTablosuSatiri& r : p.zincir) {
    const std::string ay = r.donem.substr(r.donem.size() - 2);
    const bool kdv1 = r.veri || r.yalniz_kdv1;
    if (kdv1) talepler.emplace(ay, r.talep);
    p.aylar.push_back(PlanAyi{ay, tutarlar.tutarlar.at(ay), iadeler.at(ay), kdv1});
  }
  p.gruplar = donemleri_grupla(talepler, yil);
  p.metin = iade_plani_metni(yil, tutarlar.tutarlar, p.gruplar, std::nullopt, tutarlar.beyannamesiz);
  return p;
}

IadeTablosuIslevleri iade_talep_tablosu_islevleri() {
  IadeTablosuIslevleri f;
  f.yil_oku = [](const YilKaynaklari& k) { return motor::yil_oku(k); };
  // The chain caps each claim by the corrected carried-forward VAT itself, so
  // the months' figures are taken without a KDV-1: the refund as withheld.
  f.iade_calistir = [](const IadeGirdisi& g, const FaturaDurumlari* d, YilOkumasi& y) {
    const BeyannameOkumasi kdv1siz;
    return iade_hesapla(g, y, d, nullptr, [](const std::string&) {}, &kdv1siz);
  };
  f.beyanname_kontrol = [](const KontrolGirdisi& g, const IlerlemeBildir& i, YilOkumasi&& y) {
    return beyanname_kontrol_et(g, std::move(y), i);
  };
  f.reddedilen_kdv = reddedilen_kdv_haritasi;
  f.indirilecek_listesi = [](std::span<const IndirilecekSatir> s, const fs::path& y, std::string_view yil,
                             std::string_view ay) { return indirilecek_kdv_listesi_yaz(s, y, yil, ay); };
  f.tevkifatli_satis_listesi = [](std::span<const Fatura> s, const fs::path& y) {
    return tevkifatli_satis_listesi_yaz(s, y);
  };
  f.tablo = iade_tablosu_yaz;
  return f;
}

Sonuc<IadeTablosuSonucu> iade_talep_tablosu_hesapla(const IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                                    const FaturaDurumlari* fatura_durumlari,
                                                    const IlerlemeBildir& ilerleme) {
  return iade_talep_tablosu_hesapla(girdi, mukellef_sinifi, fatura_durumlari, ilerleme,
                                    iade_talep_tablosu_islevleri());
}

Sonuc<IadeTablosuSonucu> iade_talep_tablosu_hesapla(const IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                                    const FaturaDurumlari* fatura_durumlari,
                                                    const IlerlemeBildir& ilerleme,
                                                    const IadeTablosuIslevleri& islevler) {
  const std::optional<int32_t> yil = yil_oku(girdi.yil);
  if (!yil) return hata("Geçersiz yıl");
  // One refusal before anything is done: every month's run would fail on it alike.
  auto mahsup = tl_tutar_oku(girdi.mahsup_tutari);
  if (!mahsup) return hata(mahsup_tutari_hatasi(girdi.mahsup_tutari));
  Calisma c(girdi, fatura_durumlari, ilerleme, islevler);
  c.mahsup = *mahsup;
  c.yil = *yil;
  c.yil_metni = std::to_string(*yil);
  c.sinif = kontrol_sinifi(mukellef_sinifi);

  IadeTablosuSonucu r;
  r.yil = *yil;
  r.klasor = girdi.cikti_klasoru / ("iade_talepleri_" + c.yil_metni);
  YapilanKlasorler yapilan;
  yapilan.yoksa_ekle(r.klasor);
  {
    std::error_code ec;
    fs::create_directories(r.klasor, ec);
    if (ec) return hata("Çıktı klasörü oluşturulamadı: " + yollu_sistem_hatasi_metni(r.klasor, ec));
  }

  iade_calismalari(c);
  if (auto d = beyannameleri_oku(c); !d) return d.hata_al();

  r.satirlar = zinciri_kur(c);
  gruplari_kur(c, r.satirlar, r.gruplar);
  talepleri_belirle(c, r.satirlar);
  std::vector<fs::path> listeler;
  std::vector<std::string> sinir_metinleri;
  if (auto d = talepleri_yaz(c, r.klasor, r.talepler, listeler, sinir_metinleri, yapilan); !d) return d.hata_al();
  auto tablo = tabloyu_yaz(c, r);
  if (!tablo) return tablo.hata_al();
  yapilan.birak();

  const PlanTutarlari plan = plan_tutarlari(r.satirlar, c.iadeler);
  r.metin = iade_plani_metni(c.yil, plan.tutarlar, r.gruplar, iade_yontemi_aciklamasi(r.satirlar), plan.beyannamesiz);
  for (std::string& s : iade_tablosu_metni(r.satirlar)) r.metin.push_back(std::move(s));
  for (std::string& s : sinir_metinleri) r.metin.push_back(std::move(s));
  r.dosyalar.push_back(*tablo);
  r.dosyalar.insert(r.dosyalar.end(), listeler.begin(), listeler.end());
  return r;
}

// ---- JSON ---------------------------------------------------------------------

namespace {

using ojson = nlohmann::ordered_json;

ojson metinler(const std::vector<std::string>& v) {
  ojson a = ojson::array();
  for (const std::string& s : v) a.push_back(utf8_onar(s));
  return a;
}

}  // namespace

ojson donem_grubu_json(const DonemGrubu& g) {
  return ojson{{"aylar", metinler(g.aylar)}, {"toplam", g.toplam.metin()}, {"not", utf8_onar(g.not_metni)}};
}

ojson iade_tablosu_json(const IadeTablosuSonucu& s) {
  ojson satirlar = ojson::array();
  for (const IadeTablosuSatiri& r : s.satirlar) {
    ojson j;
    j["donem"] = utf8_onar(r.donem);
    j["veri"] = r.veri;
    j["aciklama"] = metinler(r.aciklama);
    j["grup"] = r.grup ? donem_grubu_json(*r.grup) : ojson(nullptr);
    const std::pair<const char*, const Ondalik*> tutarlar[] = {
        {"iade_hesap", &r.iade_hesap},       {"talep", &r.talep},
        {"mahsup", &r.mahsup},               {"nakden", &r.nakden},
        {"liste_toplam", &r.liste_toplam},   {"red", &r.red},
        {"hesaplanan", &r.hesaplanan},       {"devreden_beyan", &r.devreden_beyan},
        {"devreden_yeni", &r.devreden_yeni}, {"yurtici_beyan", &r.yurtici_beyan},
        {"satis_iade", &r.satis_iade},       {"indirim_beyan", &r.indirim_beyan},
        {"indirim_yeni", &r.indirim_yeni},   {"odenecek", &r.odenecek},
        {"out_oncesi", &r.out_oncesi},       {"out_sonrasi", &r.out_sonrasi},
    };
    for (const auto& [ad, t] : tutarlar) j[ad] = t->metin();
    satirlar.push_back(std::move(j));
  }
  ojson gruplar = ojson::array();
  for (const DonemGrubu& g : s.gruplar) gruplar.push_back(donem_grubu_json(g));
  ojson talepler = ojson::array();
  for (const IadeTalebi& t : s.talepler)
    talepler.push_back(ojson{{"ad", utf8_onar(t.ad)},
                             {"aylar", metinler(t.aylar)},
                             {"toplam", t.toplam.metin()},
                             {"not", utf8_onar(t.not_metni)},
                             {"ind_adet", t.ind_adet},
                             {"sat_adet", t.sat_adet},
                             {"ind_toplam", t.ind_toplam.metin()},
                             {"tev_toplam", t.tev_toplam.metin()}});
  ojson dosyalar = ojson::array();
  for (const fs::path& p : s.dosyalar) dosyalar.push_back(yol_metni(p));
  ojson j;
  j["yil"] = s.yil;
  j["klasor"] = yol_metni(s.klasor);
  j["satirlar"] = std::move(satirlar);
  j["metin"] = metinler(s.metin);
  j["gruplar"] = std::move(gruplar);
  j["talepler"] = std::move(talepler);
  j["dosyalar"] = std::move(dosyalar);
  return j;
}

}  // namespace motor
