/*
 * Turns a period text and a tax amount into itemised cost scenarios. The period gives a due date
 * moved to a working day; that date and a second one give the daily surcharge and the VUK 355
 * penalty; ceza_kalemi_ekle gathers the amounts and keeps the total. Both scenario builders for
 * undeclared tax share one body and differ only in whether a filing date is passed. The rate table
 * is the only state kept, parsed on first use and constant afterwards.
 */
#include "ceza_hesabi.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "mevzuat.hpp"
#include "platform/kutuphane_gunlugu.hpp"
#include "utils.hpp"

namespace motor {

namespace {

using namespace std::chrono;

bool rakam(char c) { return c >= '0' && c <= '9'; }

// Optional sign (only "+" unless `eksi_olur`), then one or more digits, nothing else.
std::optional<int64_t> tamsayi(std::string_view s, bool eksi_olur) {
  bool eksi = false;
  if (!s.empty() && (s.front() == '+' || (eksi_olur && s.front() == '-'))) {
    eksi = s.front() == '-';
    s.remove_prefix(1);
  }
  // Eighteen digits stay below the int64_t limit, so the loop cannot overflow; a lone sign ends
  // here as empty.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : s) {
    if (!rakam(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return eksi ? -n : n;
}

struct ZamOrani {
  sys_days baslangic;
  Ondalik oran;
};

// The dated rate table as dates and decimals, read once. A row that does not
// read is a fault of the build, not of any input.
const std::vector<ZamOrani>& zam_oranlari() {
  // Built on the first call and kept. The rows must ascend by date, since gunluk_zam_hesapla ends
  // each rate on the day before the next row starts.
  static const std::vector<ZamOrani> oranlar = [] {
    std::vector<ZamOrani> v;
    for (const ZamOraniSatiri& s : gecikme_zammi_oranlari()) {
      auto t = tarih_oku("%Y-%m-%d", s.baslangic);
      auto o = Ondalik::oku(s.aylik_oran);
      if (!t || !o) {
        ic_denetim_hatasi("gecikme zammı oran tablosunda okunamayan satır");
      }
      v.push_back({sys_days{*t}, *o});
    }
    return v;
  }();
  return oranlar;
}

// Days of [ilk, son] that also lie in [bas, bit].
int64_t ortak_gun(sys_days ilk, sys_days son, sys_days bas, sys_days bit) {
  // Both ends count: 27 to 31 March is 5 days. An open end passed as min or max drops out here,
  // before any difference is taken.
  const sys_days a = std::max(ilk, bas), b = std::min(son, bit);
  return b < a ? 0 : (b - a).count() + 1;
}

// Looks at month and day only, so a holiday whose date moves from year to year cannot be expressed
// in this table.
bool sabit_tatil_mi(const Tarih& t) {
  const unsigned ay = static_cast<unsigned>(t.month()), gun = static_cast<unsigned>(t.day());
  for (const SabitTatil& s : sabit_tatiller())
    if (s.ay == ay && s.gun == gun) return true;
  return false;
}

std::string birlestir(const std::vector<std::string>& parcalar, std::string_view ara) {
  std::string s;
  for (std::size_t i = 0; i < parcalar.size(); ++i) {
    if (i) s += ara;
    s += parcalar[i];
  }
  return s;
}

std::string gun_metni(const Tarih& t) { return tarih_yaz("%d.%m.%Y", t); }

// Leaves toplam at its 0.00 default; items must go through ceza_kalemi_ekle for the total to match
// them.
CezaSenaryosu senaryo_basi(std::string_view donem, std::string_view tur, const Ondalik& vergi, const Tarih& vade,
                           const Tarih& tarih) {
  CezaSenaryosu s;
  s.donem = std::string(donem);
  s.senaryo = std::string(tur);
  s.vergi = vergi;
  s.vade = vade;
  s.tarih = tarih;
  return s;
}

}  // namespace

void ceza_kalemi_ekle(CezaSenaryosu& senaryo, std::string ad, Ondalik tutar, std::string aciklama) {
  // Must come before the next line, which moves tutar away.
  senaryo.toplam += tutar;
  senaryo.kalemler.push_back(CezaKalemi{std::move(ad), std::move(tutar), std::move(aciklama)});
}

nlohmann::json ceza_senaryosu_json(const CezaSenaryosu& s) {
  // Made an array explicitly so that a scenario without items gives [] and not null.
  nlohmann::json kalemler = nlohmann::json::array();
  for (const CezaKalemi& k : s.kalemler)
    kalemler.push_back({{"ad", k.ad}, {"tutar", k.tutar.metin()}, {"aciklama", k.aciklama}});
  return {{"senaryo", s.senaryo},      {"vergi", s.vergi.metin()}, {"vade", tarih_yaz("%Y-%m-%d", s.vade)},
          {"toplam", s.toplam.metin()}, {"kalemler", kalemler},     {"notlar", s.notlar}};
}

Tarih sonraki_is_gunu(const Tarih& tarih) {
  Tarih t = tarih;
  // A year of days is more than any run of holidays; the bound only keeps a
  // table with every day listed from looping.
  for (int i = 0; i < 366 && t.ok(); ++i) {
    const weekday g = hafta_gunu(t);
    if (g != Saturday && g != Sunday && !sabit_tatil_mi(t)) return t;
    t = gun_ekle(t, 1);
  }
  // Reached with a date that is no calendar day, which comes back unchanged, or when the bound
  // runs out.
  return t;
}

DonemParcalari donem_ayristir(std::string_view donem) {
  DonemParcalari p;
  // At most four characters are read here and two below, so both casts fit; the month refuses a
  // minus, which would wrap in its unsigned field.
  if (auto y = tamsayi(donem.substr(0, 4), true)) p.yil = static_cast<int32_t>(*y);
  if (donem.size() > 5)
    if (auto a = tamsayi(donem.substr(5, 2), false)) p.ay = static_cast<uint32_t>(*a);
  return p;
}

Tarih izleyen_ay_vadesi(std::string_view donem, unsigned gun) {
  const DonemParcalari p = donem_ayristir(donem);
  int yil = p.yil;
  // "2025-13" is read as December and falls due in January 2026; "2025-00" is read as January and
  // falls due in February 2025.
  unsigned ay = std::clamp<uint32_t>(p.ay, 1, 12);
  if (ay == 12) {
    ++yil;
    ay = 1;
  } else {
    ++ay;
  }
  // Four characters hold at most 9999, so the year stays inside the calendar.
  return sonraki_is_gunu(Tarih{year{yil}, month{ay}, day{gun}});
}

// "2025-03" gives 26 April 2025, a Saturday, so the date moves to Monday the 28th unless that is a
// listed holiday.
Tarih kdv2_vadesi(std::string_view donem) { return izleyen_ay_vadesi(donem, 26); }
Tarih kdv1_vadesi(std::string_view donem) { return izleyen_ay_vadesi(donem, 28); }

ZamSonucu gunluk_zam_hesapla(const Ondalik& tutar, const Tarih& baslangic, const Tarih& bitis) {
  ZamSonucu z{sifir_tl(), {}};
  if (!(baslangic < bitis) || !(tutar > Ondalik())) return z;
  // The start day carries no surcharge and the end day does: 26 to 31 March covers the 27th to the
  // 31st, 5 days.
  const sys_days ilk = sys_days{baslangic} + days{1}, son = sys_days{bitis};
  const auto& oranlar = zam_oranlari();
  // Days before the first dated rate add nothing to the amount; they are counted for the closing
  // warning. front() needs a table with at least one row.
  int64_t oransiz = ortak_gun(ilk, son, sys_days::min(), oranlar.front().baslangic - days{1});
  // Periods that share a rate merge into one entry, so a rate gives one note even if it applied
  // twice.
  std::map<Ondalik, int64_t> gunler;  // by rate, ascending
  for (std::size_t i = 0; i < oranlar.size(); ++i) {
    const sys_days bit = i + 1 < oranlar.size() ? oranlar[i + 1].baslangic - days{1} : sys_days::max();
    if (int64_t n = ortak_gun(ilk, son, oranlar[i].baslangic, bit)) gunler[oranlar[i].oran] += n;
  }
  // Each day adds tutar × r / 100 / 30; the whole numerator is divided once.
  Ondalik pay;
  for (const auto& [oran, gun] : gunler) pay += oran * Ondalik::tam(gun);
  // For 1000.00 over 30 days at 4.5 a month, pay is 135 and 1000 × 135 / 3000 gives 45.00.
  z.tutar = (tutar * pay / Ondalik::tam(3000)).yuvarla(2, Yuvarlama::YarimSifirdanUzak);
  for (const auto& [oran, gun] : gunler)
    z.notlar.push_back("%" + virgullu_metin(oran.sadelestir()) + " aylık oranla " + std::to_string(gun) + " gün");
  if (oransiz > 0)
    z.notlar.push_back("UYARI: " + std::to_string(oransiz) + " gün için oran tablosunda kayıt yok (zam hesaplanmadı)");
  return z;
}

UsulsuzlukCezasi ozel_usulsuzluk_cezasi(const Tarih& vade, const std::optional<Tarih>& verilis, int64_t sinif) {
  const int yil = static_cast<int>(vade.year());
  const auto tarifeler = ozel_usulsuzluk_tarifeleri();
  // The last row stands in when no row has the due year, and yil_notu then names the year used.
  // The pointer refers into tarifeler, which must outlive it.
  const UsulsuzlukTarifesi* tarife = &tarifeler.back();
  for (const UsulsuzlukTarifesi& t : tarifeler)
    if (t.yil == yil) tarife = &t;
  const std::string yil_notu = tarife->yil == yil ? std::string()
                                                   : " (" + std::to_string(yil) + " tarifesi tabloda yok; " +
                                                         std::to_string(tarife->yil) + " tarifesi kullanıldı)";
  // Classes 1, 2 and 3 map to columns 0, 1 and 2; the bounds are tested first, so the cast never
  // sees a negative number.
  const std::size_t sutun = sinif < 2 ? 0 : sinif > 3 ? 2 : static_cast<std::size_t>(sinif - 1);
  const Ondalik taban = Ondalik::tam(static_cast<int64_t>(tarife->siniflar[sutun]));
  if (!verilis) return {taban, "Beyanname hiç verilmediğinden cezanın tamamı" + yil_notu};
  const int64_t g = gun_farki(vade, *verilis);
  const std::string gun = std::to_string(g);
  if (g <= 0) return {sifir_tl(), "Süresinde verildi; ceza yok"};
  // taban is whole, so a tenth or a fifth has at most one decimal and yuvarla only sets two
  // places: a base of 1005 gives 100.50 here and 201.00 in the next band.
  if (g <= 30)
    return {(taban / Ondalik::tam(10)).yuvarla(2, Yuvarlama::YarimCift),
            "Süreden " + gun + " gün sonra (30 gün içinde): cezanın 1/10'u" + yil_notu};
  if (g <= 60)
    return {(taban / Ondalik::tam(5)).yuvarla(2, Yuvarlama::YarimCift),
            "Süreden " + gun + " gün sonra (31-60. gün): cezanın 1/5'i" + yil_notu};
  return {taban, "Süreden " + gun + " gün sonra (60 günü aştı): cezanın tamamı" + yil_notu};
}

namespace {

// Scenarios A and B of tax that was never declared. `verilis` is the filing
// date of a return filed in time that left this tax out: the return itself
// was not late, so neither scenario carries the penalty for a late one.
std::vector<CezaSenaryosu> beyan_edilmeyen_vergi_senaryolari(std::string_view donem, const Ondalik& vergi,
                                                              const Tarih& hesap_tarihi,
                                                              const std::optional<Tarih>& verilis, int64_t sinif) {
  const Tarih vade = kdv2_vadesi(donem);
  // Without a filing date B gets the full penalty, while A counts as filed on the calculation date
  // and may get a tenth or a fifth. With a filing date both get the same amount.
  const UsulsuzlukCezasi b = ozel_usulsuzluk_cezasi(vade, verilis, sinif);
  const UsulsuzlukCezasi a = ozel_usulsuzluk_cezasi(vade, verilis ? *verilis : hesap_tarihi, sinif);
  const ZamSonucu z = gunluk_zam_hesapla(vergi, vade, hesap_tarihi);
  const std::string zam_notu = z.notlar.empty() ? "Vadeden önce" : birlestir(z.notlar, "; ");

  CezaSenaryosu sa = senaryo_basi(donem, "VERILMEDI", vergi, vade, hesap_tarihi);
  ceza_kalemi_ekle(sa, "Tevkif edilen KDV (ödenecek vergi)", vergi, "KDV-2 ile beyan edilip ödenmesi gereken tutar");
  ceza_kalemi_ekle(sa, "Pişmanlık zammı (VUK 371)", z.tutar, zam_notu);
  ceza_kalemi_ekle(sa, "Özel usulsüzlük cezası (VUK 355)", a.tutar, a.aciklama);
  sa.notlar = {"SENARYO A — Mükellef kendiliğinden (idare tespitinden önce) pişmanlıkla beyan eder: vergi ziyaı "
               "cezası kesilmez.",
               "Hesap tarihi " + gun_metni(hesap_tarihi) + ", vade " + gun_metni(vade) +
                   ". Ödeme günü ilerledikçe pişmanlık zammı artar."};

  CezaSenaryosu sb = senaryo_basi(donem, "VERILMEDI", vergi, vade, hesap_tarihi);
  ceza_kalemi_ekle(sb, "Tevkif edilen KDV (re'sen/ikmalen tarh edilir)", vergi, "");
  ceza_kalemi_ekle(sb, "Gecikme zammı (6183 m.51)", z.tutar, zam_notu);
  // The tax enters B a second time as a penalty of one whole tax: 1000.00 with no surcharge and no
  // VUK 355 amount totals 2000.00 here and 1000.00 in A.
  ceza_kalemi_ekle(sb, "Vergi ziyaı cezası (VUK 344: 1 kat)", vergi,
                   "İdare tespit ederse; kendiliğinden beyanda kesilmez (indirim/uzlaşma hükümleri hariç)");
  ceza_kalemi_ekle(sb, "Özel usulsüzlük cezası (VUK 355)", b.tutar, b.aciklama);
  sb.notlar = {"SENARYO B — Beyan edilmez ve idare tespit ederek tarh eder (tarhiyat öncesi uzlaşma/indirim "
               "hükümleri hesaba katılmadı)."};

  std::vector<CezaSenaryosu> v;
  v.push_back(std::move(sa));
  v.push_back(std::move(sb));
  return v;
}

}  // namespace

std::vector<CezaSenaryosu> kdv2_verilmedi_senaryolari(std::string_view donem, const Ondalik& vergi,
                                                      const Tarih& hesap_tarihi, int64_t sinif) {
  return beyan_edilmeyen_vergi_senaryolari(donem, vergi, hesap_tarihi, std::nullopt, sinif);
}

std::vector<CezaSenaryosu> kdv2_eksik_beyan_senaryolari(std::string_view donem, const Ondalik& vergi,
                                                        const Tarih& hesap_tarihi, const Tarih& verilis,
                                                        int64_t sinif) {
  return beyan_edilmeyen_vergi_senaryolari(donem, vergi, hesap_tarihi, verilis, sinif);
}

std::optional<CezaSenaryosu> gec_verilen_beyan_senaryosu(std::string_view donem, const Ondalik& vergi,
                                                         const Tarih& verilis, int64_t sinif) {
  const Tarih vade = kdv2_vadesi(donem);
  // vade is already the moved date, so filing on the Monday after a weekend 26th is still on time.
  if (verilis <= vade) return std::nullopt;
  const ZamSonucu z = gunluk_zam_hesapla(vergi, vade, verilis);
  const UsulsuzlukCezasi c = ozel_usulsuzluk_cezasi(vade, verilis, sinif);
  CezaSenaryosu s = senaryo_basi(donem, "GEC_VERILDI", vergi, vade, verilis);
  // The tax is kept in vergi but is not an item, so toplam is surcharge plus penalty only, unlike
  // the scenarios for undeclared tax.
  ceza_kalemi_ekle(s, "Pişmanlık/gecikme zammı", z.tutar, birlestir(z.notlar, "; "));
  ceza_kalemi_ekle(s, "Özel usulsüzlük cezası (VUK 355)", c.tutar, c.aciklama);
  s.notlar = {"Vade " + gun_metni(vade) + ", beyan " + gun_metni(verilis) + " (" +
                  std::to_string(gun_farki(vade, verilis)) +
                  " gün gecikme); verginin beyan gününde ödendiği varsayıldı.",
              "Gerçek ödeme tarihi farklıysa zam değişir."};
  return s;
}

}  // namespace motor
