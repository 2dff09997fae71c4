// The declaration check run of a year, its records and the helpers its check
// groups share.
#include "beyanname_kontrol_adimlari.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "fatura_klasoru.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"
#include "yil_okumasi.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

// Empty text counts as blank too, because find_first_not_of finds nothing in it and returns npos.
bool bos_mu(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Pads a month to the two digits the journal functions are called with: 3 gives "03", 12 stays
// "12".
std::string iki_hane(unsigned n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

using FaturaHaritasi = std::unordered_map<std::string, std::vector<Fatura>>;

// The period of an invoice is the first seven characters of its date.
void donemine_ekle(FaturaHaritasi& harita, const Fatura& f) { harita[f.tarih_iso.substr(0, 7)].push_back(f); }

// Looks a period up without inserting it, which operator[] would do. The result is a reference
// into the map, or to one shared empty list when the period has no entry, so it holds only while
// the map is unchanged.
template <class T>
const std::vector<T>& listesi(const std::unordered_map<std::string, std::vector<T>>& harita,
                               const std::string& donem) {
  static const std::vector<T> bos;
  auto it = harita.find(donem);
  return it == harita.end() ? bos : it->second;
}

// The invoices of each period (the first seven characters of the date) as
// ranges of the list: the scan sorts by date, so a period's invoices stand
// together and a year's invoices are held once. A list in another order is
// copied period by period instead.
class DonemAraliklari {
 public:
  // The ranges point into the caller's list, which must outlive this object and must not be
  // resized or reordered while it is in use.
  explicit DonemAraliklari(std::span<const Fatura> faturalar) {
    bool bitisik = true;
    // Each pass takes one run of equal periods. Dates in 2025-01, 2025-01, 2025-02 give the ranges
    // (0, 2) and (2, 1).
    for (std::size_t bas = 0; bas < faturalar.size() && bitisik;) {
      const std::string donem = faturalar[bas].tarih_iso.substr(0, 7);
      std::size_t son = bas + 1;
      while (son < faturalar.size() && faturalar[son].tarih_iso.compare(0, 7, donem) == 0) ++son;
      // emplace refuses a key it already holds, so a period that turns up in a second, separate
      // run (01, 02, 01) sets bitisik to false and ends the loop.
      bitisik = araliklar_.emplace(donem, faturalar.subspan(bas, son - bas)).second;
      bas = son;
    }
    if (bitisik) return;
    // The partial ranges have to go first, since emplace below would keep an old, too short range
    // instead of replacing it.
    araliklar_.clear();
    for (const Fatura& f : faturalar) donemine_ekle(kopyalar_, f);
    // Ranges are taken only after all copies are in place, because a later push_back could move a
    // vector's storage and leave its range dangling.
    for (const auto& [donem, v] : kopyalar_) araliklar_.emplace(donem, v);
  }
  // A period without invoices gives an empty range, so callers can test empty() or loop without
  // checking for the key.
  std::span<const Fatura> operator[](const std::string& donem) const {
    auto it = araliklar_.find(donem);
    return it == araliklar_.end() ? std::span<const Fatura>() : it->second;
  }

 private:
  std::unordered_map<std::string, std::span<const Fatura>> araliklar_;
  // Filled only for a list whose periods do not stand together. The ranges then point into these
  // vectors, so they must not change after construction.
  FaturaHaritasi kopyalar_;
};

// The declarations of the year of the run, as copies, grouped by period.
DonemBeyannameleri yilin_beyannameleri(const BeyannameOkumasi& okuma, int32_t yil) {
  // The folder may hold several years, so the filter comes before the choice per period. A
  // declaration whose year did not read has yil 0 and matches no real year.
  std::vector<Beyanname> yilin;
  for (const Beyanname& b : okuma.beyannameler)
    if (b.yil == yil) yilin.push_back(beyanname_kopyala(b));
  return donemlere_gore_tum_beyannameler(yilin);
}

// None when the period has no declaration. Otherwise the month gets its own copy and does not
// depend on the grouped maps.
std::optional<Beyanname> secilen(const DonemBeyannameleri& d, const std::string& donem) {
  auto it = d.secilenler.find(donem);
  if (it == d.secilenler.end()) return std::nullopt;
  return beyanname_kopyala(it->second);
}

// Keeps the ascending order of the group, and gives an empty list when the period has one
// declaration or none.
std::vector<Beyanname> digerleri(const DonemBeyannameleri& d, const std::string& donem) {
  std::vector<Beyanname> v;
  auto it = d.digerleri.find(donem);
  if (it != d.digerleri.end())
    for (const Beyanname& b : it->second) v.push_back(beyanname_kopyala(b));
  return v;
}

// A set-aside invoice stays out of every comparison; the note tells the user why.
Bulgu iptal_bulgusu(const std::string& donem, const Fatura& f) {
  // The level BILGI keeps this note out of beyanname_durumu, which looks only for HATA and UYARI,
  // so a cancelled invoice alone does not worsen the month's status.
  Bulgu b = bulgu_olustur(donem, "KDV1", "BILGI", "e-Arşiv İPTAL fatura karşılaştırma dışı bırakıldı: " + f.fatura_no);
  b.aciklama = "Portal durumuna göre iptal edilmiş; matrah " + tl_metni(f.matrah) + " TL, tarih " + f.tarih_gib +
               ". Beyanname, defter ve XML karşılaştırmalarına dahil edilmedi.";
  return b;
}

}  // namespace

// Index 0 is an empty filler so that a month number 1..12 can be used as the index directly.
const std::array<std::string_view, 13> ay_adlari = {"",       "Ocak",    "Şubat",   "Mart",  "Nisan",
                                                     "Mayıs",  "Haziran", "Temmuz",  "Ağustos", "Eylül",
                                                     "Ekim",   "Kasım",   "Aralık"};

// The clamp comes before the cast, because a negative class would otherwise wrap round to a huge
// unsigned number.
uint64_t kontrol_sinifi(int64_t firma_sinifi) {
  return firma_sinifi < 1 ? 1 : static_cast<uint64_t>(firma_sinifi);
}

// Fills only the four fields every finding needs. A HATA or UYARI whose dayanak is still empty at
// the end of the month gets the default one in kontrol_et.
Bulgu bulgu_olustur(std::string_view donem, std::string_view beyanname, std::string_view seviye,
                    std::string baslik) {
  Bulgu b;
  b.donem = std::string(donem);
  b.beyanname = std::string(beyanname);
  b.seviye = std::string(seviye);
  b.baslik = std::move(baslik);
  return b;
}

// Compares two totals with a tolerance that grows with the number of items behind them: 0.10 plus
// 0.02 for each. Five items allow a difference of 0.20, and 0 counts as one item and allows 0.12.
// A difference equal to the tolerance still agrees.
bool tutar_uyumlu(const Ondalik& a, const Ondalik& b, uint64_t n) {
  static const Ondalik taban = *Ondalik::oku("0.10"), adim = *Ondalik::oku("0.02");
  const uint64_t sayi = n < 1 ? 1 : n;
  // A count beyond any real period would overflow the product; it allows everything anyway.
  if (sayi > 1'000'000'000'000ULL) return true;
  const Ondalik tolerans = taban + adim * Ondalik::tam(static_cast<int64_t>(sayi));
  return (a - b).mutlak() <= tolerans;
}

// Adds up only the entries with code "0015". A blank or unreadable amount is passed over without a
// sign to the caller, so the sum can be partial; an empty list gives zero.
Ondalik fatura_kdv_toplami(const std::vector<FaturaVergisi>& vergiler) {
  Ondalik toplam = sifir_tl();
  for (const FaturaVergisi& v : vergiler) {
    if (v.kod != "0015" || bos_mu(v.tutar)) continue;
    if (auto t = Ondalik::oku(v.tutar)) toplam += *t;
  }
  return toplam;
}

Ondalik fatura_kdv_toplami(const nlohmann::json& gorunum) { return fatura_kdv_toplami(fatura_vergilerini_oku(gorunum)); }

// Looks first in the taxes already read for the year, when such a map was given, and goes through
// the invoice cache only for a path that is not in it.
std::vector<FaturaVergisi> FaturaVergileri::operator()(const std::string& yol) const {
  if (okunan_)
    if (auto it = okunan_->find(yol); it != okunan_->end()) return it->second;
  return fatura_vergilerini_oku(fatura_oku_onbellekli(*onbellek_, yol));
}

// Stops at the first invoice, from the current position on, whose number key is in the map, and
// keeps the entry found in eslesen_. It tests the current position before stepping, so begin() can
// call it without losing the first invoice.
void NumarayaGoreSuzgec::Yineleyici::ilerle() {
  for (; konum_ != son_; ++konum_) {
    eslesen_ = tutarlar_->find(fatura_no_anahtari(konum_->fatura_no));
    if (eslesen_ != tutarlar_->end()) return;
  }
}

NumarayaGoreSuzgec::Yineleyici& NumarayaGoreSuzgec::Yineleyici::operator++() {
  // The step off the current match is needed because ilerle would otherwise find the same invoice
  // again and the loop would not end.
  ++konum_;
  ilerle();
  return *this;
}

NumarayaGoreSuzgec::Yineleyici NumarayaGoreSuzgec::begin() const {
  Yineleyici y;
  y.tutarlar_ = tutarlar_;
  // Plain pointers into the invoice list: the list has to stay in place while the iterator is
  // used. For an empty list both pointers are equal and ilerle does nothing.
  y.konum_ = faturalar_.data();
  y.son_ = faturalar_.data() + faturalar_.size();
  // Nothing can match an empty map: no key is computed at all.
  if (tutarlar_->empty()) y.konum_ = y.son_;
  y.ilerle();
  return y;
}

// No invoice is tested here. The matching happens while the result is iterated, so the invoices
// and the map must outlive it.
NumarayaGoreSuzgec numaraya_gore_suz(std::span<const Fatura> faturalar, const NumaraTutarlari& tutarlar) {
  return NumarayaGoreSuzgec(faturalar, tutarlar);
}

// Collects the file paths of set-aside invoices whose warning text contains the label, grouped by
// period. Entries of the variant's other kinds are skipped, and so are those without a path.
DonemYollari iade_faturalari_donemle(std::span<const OkunanFatura> haric, std::string_view etiket) {
  DonemYollari donemler;
  for (const OkunanFatura& oge : haric) {
    const HaricFatura* h = std::get_if<HaricFatura>(&oge);
    if (h == nullptr) continue;
    const std::string& yol = h->ozet ? h->ozet->dosya_yolu : h->dosya_yolu;
    if (yol.empty() || h->uyari.find(etiket) == std::string::npos) continue;
    // Without a summary the date is unknown and the path goes under the empty key, which a lookup
    // by a period such as "2025-03" does not reach.
    std::string anahtar = h->ozet ? h->ozet->tarih_iso.substr(0, 7) : std::string();
    donemler[std::move(anahtar)].push_back(yol);
  }
  return donemler;
}

// Derives one status word from the month's findings for one kind of declaration; findings of the
// other kind do not count.
std::string beyanname_durumu(const DonemSonucu& donem, std::string_view beyanname_kodu, bool beyanname_var) {
  auto var_mi = [&](std::string_view seviye) {
    for (const Bulgu& b : donem.bulgular)
      if (b.beyanname == beyanname_kodu && b.seviye == seviye) return true;
    return false;
  };
  // The worst level wins: one HATA gives "HATALI" however many UYARI there are, and BILGI notes
  // leave "UYGUN".
  if (beyanname_var) return var_mi("HATA") ? "HATALI" : var_mi("UYARI") ? "UYARI" : "UYGUN";
  if (!donem.veri_var) return "\u2014";
  if (beyanname_kodu == "KDV1") return "DOSYA YOK";
  // A missing KDV-2 is only wanted when withheld purchases made the check report it.
  return var_mi("HATA") ? "DOSYA YOK" : "GEREKMİYOR";
}

// Sums the penalty entry at position sira over all months. The size test lets months with a
// shorter list, or none, add nothing instead of being read past their end.
Ondalik ceza_toplami(const KontrolSonucu& sonuc, std::size_t sira) {
  Ondalik toplam = sifir_tl();
  for (const auto& [donem, d] : sonuc.donemler)
    if (d.ceza.size() > sira) toplam += d.ceza[sira].toplam;
  return toplam;
}

}  // namespace motor

namespace motor {

// Gives every amount a visible sign: a negative one keeps its own minus, while zero and positive
// ones get a plus.
std::string isaretli_tl(const Ondalik& tutar) {
  std::string m = tl_metni(tutar);
  if (!tutar.sifir_mi() && !m.empty() && m.front() == '-') return m;
  return "+" + m;
}

// None has two causes: no approval time was read, or its six numbers do not form a valid date and
// time.
std::optional<TarihSaat> onay_zamani_oku(const std::optional<OnayZamani>& onay) {
  if (!onay) return std::nullopt;
  const OnayZamani& z = *onay;
  auto t = tarih_saat_olustur(z[0], z[1], z[2], z[3], z[4], z[5]);
  if (!t) return std::nullopt;
  return *t;
}

std::string ipucu_klasoru(const std::filesystem::path& klasor, std::string_view standart) {
  std::filesystem::path ad = klasor.filename();
  if (ad.empty()) ad = klasor.parent_path().filename();  // "…/Klasor/"
  // A path that is not set, "." or ".." has no name worth showing to the user, so the standard
  // folder name is used.
  if (ad.empty() || ad == "." || ad == "..") return std::string(standart);
  return yol_metni(ad);
}

// Estimates the VAT a month hands on, for the next month's check. None means unknown, because the
// declaration or one of the two totals is missing; zero means known to hand on nothing.
std::optional<Ondalik> devreden_tahmini(const std::optional<Beyanname>& kdv1) {
  if (!kdv1 || !kdv1->toplam_kdv || !kdv1->indirimler_toplami) return std::nullopt;
  // With deductions of 1,500.00 and computed VAT of 1,200.00, d is 300.00.
  const Ondalik d = *kdv1->indirimler_toplami - *kdv1->toplam_kdv;
  const Ondalik sifir = sifir_tl();
  if (d > sifir) {
    static const Ondalik kurus = *Ondalik::oku("0.01");
    // A printed amount within 0.01 of the difference confirms it, and the calculated value is
    // returned, not the printed one.
    for (const Ondalik& t : kdv1->tecil_tutarlari)
      if ((t - d).mutlak() <= kurus) return d;
    // The result block also prints the VAT payable, so a single amount is
    // taken for the carried-forward VAT only when the deductions exceed the
    // computed VAT; a paying month hands on nothing.
    const Ondalik* tek = nullptr;
    std::size_t pozitif = 0;
    for (const Ondalik& t : kdv1->tecil_tutarlari)
      if (t > sifir) {
        ++pozitif;
        tek = &t;
      }
    // A single positive amount is preferred to the calculation even when they differ: with d
    // 300.00, the amounts 0.00 and 280.00 give 280.00. With none or several it is unclear which
    // one is meant, so d is used.
    if (pozitif == 1) return *tek;
    return d;
  }
  return sifir;
}

// Describes what a check run reads. The description serves twice: yil_oku reads by it, and the
// overload that takes a ready YilOkumasi compares that reading's sources with it.
YilKaynaklari yil_kaynaklari(const KontrolGirdisi& girdi) {
  YilKaynaklari k;
  k.yil = std::to_string(girdi.yil);
  k.firma_vkn = std::string(kirp(girdi.vkn));
  k.satis_dir = girdi.satis_dir;
  k.alis_dir = girdi.alis_dir;
  k.edefter_dir = girdi.edefter_dir;
  k.pdf_dir = girdi.pdf_dir;
  k.kdv1_dir = girdi.kdv1_dir;
  k.kontrol_icin = true;
  return k;
}

Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, const IlerlemeBildir& ilerleme) {
  FaturaGorunumOnbellegi fatura_onbellegi;
  return beyanname_kontrol_et(girdi, ilerleme, fatura_onbellegi);
}

// Reports a month's journals only when none of them could be read, with their file names and the
// reasons. No journal at all, or at least one that read, gives none.
std::optional<OkunamayanDefter> okunamayan_defter(const Sonuc<Defter191Okumasi>& okuma, const std::string& klasor,
                                                  const std::string& yil, const std::string& ay) {
  auto ad = [](const std::string& yol) { return utf8_onar(fs::path(yol).filename().native()); };
  auto ekle = [](std::string& liste, std::string_view ayrac, std::string_view metin) {
    liste += (liste.empty() ? "" : std::string(ayrac)) + std::string(metin);
  };
  OkunamayanDefter o;
  if (!okuma) {
    // An unreadable amount stops the whole reading; its text names the file.
    const std::vector<std::string> dosyalar = defter_dosyalari(klasor, yil, ay);
    // A failed result carries only its error text, so the month's files are listed again to find
    // the one it names.
    if (dosyalar.empty()) return std::nullopt;
    const std::string& hata = okuma.hata();
    for (const std::string& yol : dosyalar) {
      const std::string onek = utf8_onar(yol) + ": ";
      // The error opens with the path and ": ". The file whose prefix fits is reported alone, with
      // just the reason after it; if none fits, all files are named with the whole error.
      if (hata.rfind(onek, 0) != 0) continue;
      return OkunamayanDefter{ad(yol), hata.substr(onek.size())};
    }
    for (const std::string& yol : dosyalar) ekle(o.dosyalar, ", ", ad(yol));
    o.uyari = hata;
    return o;
  }
  if (okuma->dosyalar.empty()) return std::nullopt;
  for (const std::string& yol : okuma->dosyalar) {
    // Built with an empty reason, the warning text is exactly the prefix that a warning about this
    // file starts with. Finding it shows the file did not read, and what follows it is the reason.
    const std::string onek = okunamayan_dosya_uyarisi(yol, "");
    const auto u = std::find_if(okuma->uyarilar.begin(), okuma->uyarilar.end(),
                                [&](const std::string& w) { return w.rfind(onek, 0) == 0; });
    if (u == okuma->uyarilar.end()) return std::nullopt;  // this one read
    ekle(o.dosyalar, ", ", ad(yol));
    ekle(o.uyari, "; ", std::string_view(*u).substr(onek.size()));
  }
  return o;
}

namespace {

// Runs the checks on a year already read. It takes yil by value because it empties it: the invoice
// lists and each month's journal reading are moved out as they are used.
Sonuc<KontrolSonucu> kontrol_et(const KontrolGirdisi& girdi, YilOkumasi yil, const IlerlemeBildir& ilerleme,
                                FaturaGorunumOnbellegi& fatura_onbellegi) {
  // Points into yil.vergiler and the cache, so that member must stay untouched until the last
  // month is done, while others are moved away.
  const FaturaVergileri fatura_vergileri(fatura_onbellegi, &yil.vergiler);
  // 1. Inputs.
  KontrolSonucu sonuc;
  sonuc.mukellef_sinifi = girdi.mukellef_sinifi == 0 ? 1 : girdi.mukellef_sinifi;
  sonuc.yil = girdi.yil;
  // A date given by the caller makes the result independent of the day on which the check runs.
  sonuc.hesap_tarihi = girdi.hesap_tarihi ? *girdi.hesap_tarihi : bugun();
  const std::string vkn(kirp(girdi.vkn));

  // 2-3. Declarations.
  const BeyannameOkumasi kdv1_okuma = kdv1_klasorunu_oku(girdi.kdv1_dir, vkn, &yil.pdfler);
  const BeyannameOkumasi kdv2_okuma = beyanname_klasorunu_oku(girdi.pdf_dir.string(), "KDV2", vkn, &yil.pdfler);
  sonuc.okuma_uyarilari = kdv1_okuma.uyarilar;
  sonuc.okuma_uyarilari.insert(sonuc.okuma_uyarilari.end(), kdv2_okuma.uyarilar.begin(), kdv2_okuma.uyarilar.end());
  const DonemBeyannameleri kdv1ler = yilin_beyannameleri(kdv1_okuma, girdi.yil);
  const DonemBeyannameleri kdv2ler = yilin_beyannameleri(kdv2_okuma, girdi.yil);
  if (ilerleme)
    ilerleme("-> KDV-1: " + std::to_string(kdv1_okuma.beyannameler.size()) + " dosya (" +
             std::to_string(kdv1ler.secilenler.size()) + " dönem) | KDV-2: " +
             std::to_string(kdv2_okuma.beyannameler.size()) + " dosya (" +
             std::to_string(kdv2ler.secilenler.size()) + " dönem)");

  // 4-6. Invoices of every date, then the portal statuses.
  auto satis = donem_taramasi(std::move(yil.satislar), std::nullopt);
  // A failed invoice scan ends the whole run, unlike an unreadable journal, which costs only its
  // own month.
  if (!satis) return satis.hata_al();
  auto alis = donem_taramasi(std::move(yil.alislar), std::nullopt);
  if (!alis) return alis.hata_al();
  // A null pointer stands for no portal statuses given.
  const FaturaDurumlari* durumlar = girdi.fatura_durumlari ? &*girdi.fatura_durumlari : nullptr;
  DurumAyrimi satislar = portal_durumlarini_uygula(std::move(satis->faturalar), durumlar);
  // A sale saved twice would count its VAT and withholding twice.
  satislar.faturalar = mukerrer_faturalari_ayikla(std::move(satislar.faturalar), sonuc.okuma_uyarilari);
  DurumAyrimi alislar = portal_durumlarini_uygula(std::move(alis->faturalar), durumlar);
  // The sales go to their final place before the period ranges are built, because those ranges
  // point into this list.
  sonuc.satis_faturalari = std::move(satislar.faturalar);

  // 7. Period maps.
  FaturaHaritasi ayrilan, ayrilan_alis;
  for (const Fatura& f : satislar.iptal) donemine_ekle(ayrilan, f);
  // Cancelled purchases go into two maps: ayrilan feeds the notes for sales and purchases alike,
  // ayrilan_alis hands the purchases alone to the KDV-1 checks.
  for (const Fatura& f : alislar.iptal) {
    donemine_ekle(ayrilan, f);
    donemine_ekle(ayrilan_alis, f);
  }
  // From here on neither list may be resized or reordered, not even by the checks that receive
  // sonuc, or the ranges would dangle.
  const DonemAraliklari satis_haritasi(sonuc.satis_faturalari), alis_haritasi(alislar.faturalar);
  const DonemYollari satis_iadeleri = iade_faturalari_donemle(satis->haric, "SATIŞ İADE");
  const DonemYollari alis_iadeleri = iade_faturalari_donemle(alis->haric, "ALIŞ İADE");

  // 8-9. The months.
  std::optional<Ondalik> onceki_donem_devreden;
  const std::string yil_metni = std::to_string(girdi.yil);
  const std::string kdv1_klasoru = ipucu_klasoru(girdi.kdv1_dir, kKdv1Klasoru);
  const std::string kdv2_klasoru = ipucu_klasoru(girdi.pdf_dir, kKdv2Klasoru);
  const std::string edefter_klasoru = ipucu_klasoru(girdi.edefter_dir, kEdefterKlasoru);
  // The months must run in ascending order, since each one passes its carried-forward VAT to the
  // next.
  for (unsigned ay = 1; ay <= 12; ++ay) {
    const std::string donem = donem_metni(girdi.yil, ay);
    DonemSonucu d;
    d.kdv1 = secilen(kdv1ler, donem);
    d.kdv2 = secilen(kdv2ler, donem);
    d.donem = donem;
    d.kdv1_tumu = digerleri(kdv1ler, donem);
    d.kdv2_tumu = digerleri(kdv2ler, donem);

    // A ledger that cannot be read leaves the month without one, but says
    // why: otherwise a damaged journal would read as no journal at all.
    std::optional<Defter191Okumasi> defter;
    std::optional<OkunamayanDefter> okunamayan;
    if (!girdi.edefter_dir.empty()) {
      DefterAyi& ayin = yil.defterler[ay - 1];
      // An exception kept from the journal reading surfaces when its month is reached, and before
      // okuma is dereferenced.
      if (ayin.istisna) std::rethrow_exception(ayin.istisna);
      Sonuc<Defter191Okumasi> okuma = std::move(*ayin.okuma);
      // Must run before the reading is moved into defter, as it needs the file list and the
      // warnings.
      okunamayan = okunamayan_defter(okuma, girdi.edefter_dir.string(), yil_metni, iki_hane(ay));
      if (okuma) {
        sonuc.okuma_uyarilari.insert(sonuc.okuma_uyarilari.end(), okuma->uyarilar.begin(), okuma->uyarilar.end());
        defter = std::move(*okuma);
      } else {
        sonuc.okuma_uyarilari.push_back(okuma.hata());
      }
    }
    const std::span<const Fatura> ay_alislari = alis_haritasi[donem];
    const std::span<const Fatura> ay_satislari = satis_haritasi[donem];
    // Counts journal files that exist even if none could be read, so such a month still has data
    // and is checked.
    const bool defter_var = defter && !defter->dosyalar.empty();
    // Journals that did not read give no lines to reconcile with.
    std::optional<MutabakatSonucu> mutabakat;
    if (defter_var && !okunamayan) mutabakat = defter_mutabakati(ay_alislari, *defter, yil_metni, iki_hane(ay));

    for (const Fatura& f : listesi(ayrilan, donem)) d.bulgular.push_back(iptal_bulgusu(donem, f));
    // Cancelled invoices do not count as data: a month with nothing else keeps its notes but skips
    // the checks.
    d.veri_var = !ay_satislari.empty() || !ay_alislari.empty() || defter_var || d.kdv1 || d.kdv2;

    if (d.veri_var) {
      kdv2_kontrolleri(d, ay_alislari, sonuc.mukellef_sinifi, sonuc.hesap_tarihi, sonuc, fatura_vergileri,
                       kdv2_klasoru);
      if (ay == 1) onceki_donem_devreden.reset();
      const std::vector<std::string> satis_iade = listesi(satis_iadeleri, donem);
      const std::vector<std::string> alis_iade = listesi(alis_iadeleri, donem);
      const std::vector<Fatura> iptal_alislar = listesi(ayrilan_alis, donem);
      kdv1_kontrolleri({.donem_sonucu = d,
                        .satislar = ay_satislari,
                        .satis_iade_kayitlari = satis_iade,
                        .alis_iade_kayitlari = alis_iade,
                        .alislar = ay_alislari,
                        .defter = defter,
                        .mutabakat_sonucu = mutabakat,
                        .onceki_donem_devreden = onceki_donem_devreden,
                        .fatura_onbellegi = fatura_vergileri,
                        .sonuc = sonuc,
                        .iptal_alislar = iptal_alislar,
                        .kdv1_klasoru = kdv1_klasoru,
                        .edefter_klasoru = edefter_klasoru,
                        .okunamayan_defter = okunamayan});
    }
    // Runs after both check groups so that it covers all their findings. A basis set by a check is
    // kept, and BILGI notes get none.
    for (Bulgu& b : d.bulgular)
      if ((b.seviye == "HATA" || b.seviye == "UYARI") && b.dayanak.empty()) b.dayanak = varsayilan_dayanak;
    // Has to come before d is moved away. A month without a KDV-1 sets this to none, so March is
    // not compared with January's amount when February is missing.
    onceki_donem_devreden = devreden_tahmini(d.kdv1);
    sonuc.donemler.emplace(donem, std::move(d));
  }
  return sonuc;
}

}  // namespace

Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, const IlerlemeBildir& ilerleme,
                                          FaturaGorunumOnbellegi& fatura_onbellegi) {
  return kontrol_et(girdi, yil_oku(yil_kaynaklari(girdi)), ilerleme, fatura_onbellegi);
}

// Uses a reading made beforehand only if it came from the same sources as this input asks for.
// Otherwise that reading is ignored and the year is read again.
Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, YilOkumasi&& yil,
                                          const IlerlemeBildir& ilerleme) {
  // The refund run's intake holds the company's rejection keywords; they
  // decide only which invoice lines carry incurred VAT, which no check reads.
  YilKaynaklari beklenen = yil_kaynaklari(girdi);
  // Copying the keywords over makes this field equal, so that a difference in them alone does not
  // force a new reading.
  beklenen.red_kelimeleri = yil.kaynaklar.red_kelimeleri;
  if (!(yil.kaynaklar == beklenen)) return beyanname_kontrol_et(girdi, ilerleme);
  FaturaGorunumOnbellegi fatura_onbellegi;
  return kontrol_et(girdi, std::move(yil), ilerleme, fatura_onbellegi);
}

}  // namespace motor
