#include "fatura_klasoru.hpp"

#include <algorithm>
#include <atomic>
#include <compare>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "platform/dosya_oku.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {
namespace {

bool xml_uzantili(std::string_view ad) {
  size_t nokta = ad.rfind('.');
  if (nokta == std::string_view::npos || nokta == 0) return false;
  std::string_view uz = ad.substr(nokta + 1);
  if (uz.size() != 3) return false;
  auto k = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return k(uz[0]) == 'x' && k(uz[1]) == 'm' && k(uz[2]) == 'l';
}

nlohmann::json tutar(const Ondalik& d) { return d.metin(); }

// The year and month of an engine date: four ASCII digits, "-" and a month
// 01 to 12; what follows (the day, a time, a zone) does not matter here.
bool ay_okunur(std::string_view tarih) {
  if (tarih.size() < 7 || tarih[4] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6})
    if (tarih[i] < '0' || tarih[i] > '9') return false;
  const int ay = (tarih[5] - '0') * 10 + (tarih[6] - '0');
  return ay >= 1 && ay <= 12;
}

// An invoice whose month cannot be told would fall into every period, or
// into none without a word; with a period asked for it is left out, named.
std::optional<std::string> donem_disi_nedeni(const Fatura& f) {
  const std::string ad = f.fatura_no.empty() ? yol_metni(std::filesystem::path(f.dosya_yolu).filename()) : f.fatura_no;
  if (f.tarih_iso.empty())
    return "[TARİHSİZ FATURA] " + ad + ": Faturada düzenleme tarihi yok; hiçbir döneme alınmadı, faturayı kontrol edin.";
  if (!ay_okunur(f.tarih_iso))
    return "[TARİH BİÇİMİ] " + ad + ": Fatura tarihi '" + f.tarih_iso + "' okunamadı; fatura hiçbir döneme alınmadı.";
  return std::nullopt;
}

HaricFatura donem_disi_birak(const Fatura& f, std::string neden) {
  FaturaOzeti ozet{f.dosya_yolu, f.fatura_no, f.ettn, f.tarih_iso, f.tarih_gib, f.karsi_unvan, f.matrah, f.toplam_kdv};
  return haric_birak(ozet, f.dosya_yolu, f.fatura_no, std::move(neden));
}

}  // namespace

std::string donem_metni(const FaturaDonemi& donem) {
  std::string ay = donem.ay.size() < 2 ? std::string(2 - donem.ay.size(), '0') + donem.ay : donem.ay;
  return donem.yil + "-" + ay;
}

Sonuc<std::vector<std::string>> xml_dosyalari(const std::filesystem::path& klasor) {
  auto girdiler = klasor_adlari(klasor);
  if (!girdiler) return hata(yol_metni(klasor) + ": " + girdiler.hata());
  std::vector<std::string> adlar;
  for (KlasorAdi& g : *girdiler) {
    // Links are followed (a link to an invoice file counts as that file, a
    // dangling one is skipped by the reader); for plain entries the listing's
    // own file type answers without another system call. A FIFO or a device
    // is handed on: the reader refuses it with its reason.
    if (xml_uzantili(g.ad) && !klasor_mu(klasor, g)) adlar.push_back(std::move(g.ad));
  }
  // Byte order of the names is the order of the paths within one folder.
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

namespace {

bool once_gelir(const Fatura& a, const Fatura& b) {
  return std::tie(a.tarih_iso, a.fatura_no) < std::tie(b.tarih_iso, b.fatura_no);
}

// The invoices at `konumlar` (file order) moved into one vector in the
// order of faturalari_sirala: positions are sorted, then each record moves
// once, straight to its place.
std::vector<Fatura> sirali_topla(std::span<Fatura* const> konumlar) {
  std::vector<Fatura*> sira(konumlar.begin(), konumlar.end());
  if (!std::is_sorted(sira.begin(), sira.end(), [](const Fatura* a, const Fatura* b) { return once_gelir(*a, *b); }))
    std::stable_sort(sira.begin(), sira.end(), [](const Fatura* a, const Fatura* b) { return once_gelir(*a, *b); });
  std::vector<Fatura> sirali;
  sirali.reserve(sira.size());
  for (Fatura* f : sira) sirali.push_back(std::move(*f));
  return sirali;
}

}  // namespace

void faturalari_sirala(std::vector<Fatura>& faturalar) {
  // Records are large: sort their positions, then move each record once.
  if (std::is_sorted(faturalar.begin(), faturalar.end(), once_gelir)) return;
  std::vector<Fatura*> konumlar;
  konumlar.reserve(faturalar.size());
  for (Fatura& f : faturalar) konumlar.push_back(&f);
  faturalar = sirali_topla(konumlar);
}

namespace {

// A folder made ready for the workers: its files' names in path order, or
// already its answer (a folder not found, a listing that failed).
void klasoru_hazirla(FaturaKlasoruOkumasi& h) {
  const std::filesystem::path& klasor = h.klasor;
  std::error_code ec;
  const auto durum = klasor.empty() ? std::filesystem::file_status() : std::filesystem::status(klasor, ec);
  if (klasor.empty() || ec || durum.type() == std::filesystem::file_type::not_found ||
      durum.type() == std::filesystem::file_type::none) {
    FaturaTaramasi t;
    t.uyarilar.push_back("Klasör bulunamadı: " + yol_metni(klasor));
    h.cevap.emplace(std::move(t));
    return;
  }
  auto yollar = xml_dosyalari(klasor);
  if (!yollar) h.cevap.emplace(yollar.hata_al());
  else h.dosyalar = std::move(*yollar);
}

// Moves the records at `sira` (positions in `kayitlar`) to the front in
// that order and drops the rest; each record moves along its cycle, at most
// one swap per place.
void one_dizerek_kirp(std::vector<Fatura>& kayitlar, const std::vector<std::size_t>& sira) {
  std::vector<std::size_t> yer(kayitlar.size());  // where the record first at i is now
  std::vector<std::size_t> kimde(kayitlar.size());  // whose record is at place p
  for (std::size_t i = 0; i < kayitlar.size(); ++i) yer[i] = kimde[i] = i;
  for (std::size_t j = 0; j < sira.size(); ++j) {
    const std::size_t s = sira[j];
    const std::size_t p = yer[s];
    if (p == j) continue;
    std::swap(kayitlar[j], kayitlar[p]);
    const std::size_t o = kimde[j];
    kimde[p] = o;
    yer[o] = p;
    kimde[j] = s;
    yer[s] = j;
  }
  kayitlar.erase(kayitlar.begin() + static_cast<std::ptrdiff_t>(sira.size()), kayitlar.end());
  // A folder that holds other periods' invoices keeps only its period's.
  if (kayitlar.capacity() - kayitlar.size() > kayitlar.capacity() / 4) kayitlar.shrink_to_fit();
}

// Where each file of a read folder goes for a period.
enum class Yer {
  Haric,       // a left-out file of the period: to `haric`, its warning kept
  Tarihsiz,    // an invoice whose month cannot be told, with a period asked: left out with a reason
  BaskaDonem,  // an invoice of another period: to `haric`, no warning
  Donemde,     // an invoice of the period
  Yok,         // a left-out file of another period: dropped
};

// The parsed files of one folder taken in path order: `yerlestir(i, yer,
// neden)` for each, the period filter and the warnings as one file after the
// other; the first failure in path order is the folder's answer.
template <class Yerlestir>
Durum dosyalari_yerlestir(const FaturaKlasoruOkumasi& okuma, const std::optional<FaturaDonemi>& donem,
                          Yerlestir&& yerlestir) {
  const std::string donem_str = donem ? donem_metni(*donem) : std::string();
  auto donemde = [&](const std::string* tarih) {
    return !donem || !tarih || tarih->empty() || tarih->compare(0, 7, donem_str) == 0;
  };
  for (std::size_t i = 0; i < okuma.dosyalar.size(); ++i) {
    if (const auto& diger = okuma.digerleri[i]) {
      if (!*diger) return hata(utf8_onar(okuma.dosyalar[i]) + ": " + diger->hata());
      const HaricFatura& h = **diger;
      yerlestir(i, donemde(h.ozet ? &h.ozet->tarih_iso : nullptr) ? Yer::Haric : Yer::Yok, std::string());
      continue;
    }
    const Fatura& f = okuma.kayitlar[okuma.yerler[i]];
    if (donem)
      // Shown with the period asked for, so that it is not lost from all of them.
      if (auto neden = donem_disi_nedeni(f)) {
        yerlestir(i, Yer::Tarihsiz, std::move(*neden));
        continue;
      }
    yerlestir(i, donemde(&f.tarih_iso) ? Yer::Donemde : Yer::BaskaDonem, std::string());
  }
  return {};
}

// The folder's answer for the period, taking the reading's records: the kept
// invoices stay where the workers left them until they move, once, to their
// sorted place.
Sonuc<FaturaTaramasi> klasor_sonucu(FaturaKlasoruOkumasi& okuma, const std::optional<FaturaDonemi>& donem) {
  if (okuma.cevap) return std::move(*okuma.cevap);
  FaturaTaramasi t;
  std::vector<std::size_t> kalanlar;
  kalanlar.reserve(okuma.dosyalar.size());
  auto d = dosyalari_yerlestir(okuma, donem, [&](std::size_t i, Yer yer, std::string neden) {
    switch (yer) {
      case Yer::Haric: {
        HaricFatura& h = **okuma.digerleri[i];
        if (!h.uyari.empty()) t.uyarilar.push_back(h.uyari);
        t.haric.push_back(std::move(h));
        return;
      }
      case Yer::Tarihsiz: {
        HaricFatura h = donem_disi_birak(okuma.kayitlar[okuma.yerler[i]], std::move(neden));
        t.uyarilar.push_back(h.uyari);
        t.haric.push_back(std::move(h));
        return;
      }
      case Yer::BaskaDonem:
        t.haric.push_back(std::move(okuma.kayitlar[okuma.yerler[i]]));
        return;
      case Yer::Donemde: {
        const Fatura& f = okuma.kayitlar[okuma.yerler[i]];
        if (!f.uyari.empty()) t.uyarilar.push_back(f.uyari);
        kalanlar.push_back(okuma.yerler[i]);
        return;
      }
      case Yer::Yok:
        return;
    }
  });
  if (!d) return d.hata_al();
  okuma.digerleri = decltype(okuma.digerleri)();
  okuma.yerler = decltype(okuma.yerler)();
  const auto once = [&](std::size_t a, std::size_t b) { return once_gelir(okuma.kayitlar[a], okuma.kayitlar[b]); };
  if (!std::is_sorted(kalanlar.begin(), kalanlar.end(), once)) std::stable_sort(kalanlar.begin(), kalanlar.end(), once);
  one_dizerek_kirp(okuma.kayitlar, kalanlar);
  t.faturalar = std::move(okuma.kayitlar);
  return t;
}

}  // namespace

std::vector<FaturaKlasoruOkumasi> fatura_klasorlerini_tara(std::span<const FaturaKlasoru> klasorler,
                                                           const std::string& firma_vkn,
                                                           const std::vector<std::string>& red_kelimeleri,
                                                           std::span<const std::function<void()>> yan_isler,
                                                           bool vergileriyle) {
  std::vector<FaturaKlasoruOkumasi> okumalar(klasorler.size());
  // One list of the files of every folder, so that the workers stay busy
  // across folders; `bas[k]` is where folder k's files begin in it.
  std::vector<std::size_t> bas;
  std::vector<std::size_t> klasor_no;
  std::size_t toplam = 0;
  for (std::size_t k = 0; k < klasorler.size(); ++k) {
    FaturaKlasoruOkumasi& o = okumalar[k];
    o.klasor = klasorler[k].klasor;
    klasoru_hazirla(o);
    bas.push_back(toplam);
    toplam += o.dosyalar.size();
    klasor_no.resize(toplam, k);
    // Each file's invoice goes into `kayitlar` as it is read (which becomes
    // the folder's sorted list, so no record is held twice; the room is
    // reserved, not filled, so it is taken only as files are read, while
    // the journal may be read alongside), and the rare left-out file or
    // failure aside.
    o.kayitlar.reserve(o.dosyalar.size());
    o.yerler.resize(o.dosyalar.size());
    o.digerleri.resize(o.dosyalar.size());
    if (vergileriyle) o.vergiler.resize(o.dosyalar.size());
  }
  // The files are parsed by the workers, each once; each folder's results are
  // taken in path order, so the failure it reports is that of its first
  // failing file in path order, whichever finished first. Past a failure no
  // later file of that folder is needed.
  std::vector<std::mutex> kilitler(klasorler.size());  // over each folder's kayitlar and yerler
  std::vector<std::atomic<std::size_t>> ilk_hata(klasorler.size());
  for (std::size_t k = 0; k < klasorler.size(); ++k) ilk_hata[k].store(okumalar[k].dosyalar.size());
  // Indices are handed out in order: the side jobs, when there are any, are
  // the first the workers take.
  const std::size_t yan = yan_isler.size();
  paralel_yap(toplam + yan, isci_sayisi(), [&](std::size_t sira) {
    if (sira < yan) {
      yan_isler[sira]();
      return;
    }
    const std::size_t n = sira - yan;
    const std::size_t k = klasor_no[n];
    const std::size_t i = n - bas[k];
    FaturaKlasoruOkumasi& o = okumalar[k];
    std::atomic<std::size_t>& ilk = ilk_hata[k];
    if (i > ilk.load(std::memory_order_relaxed)) return;
    const std::string yol = yol_birlestir(o.klasor.native(), o.dosyalar[i]);
    Sonuc<OkunanFatura> oku = [&]() -> Sonuc<OkunanFatura> {
      if (!vergileriyle) return ubl_fatura_oku_yoldan(yol, klasorler[k].satis_mi, firma_vkn, red_kelimeleri);
      auto v = ubl_fatura_vergileriyle_oku(yol, klasorler[k].satis_mi, firma_vkn, red_kelimeleri);
      if (!v) return v.hata_al();
      o.vergiler[i] = std::move(v->vergiler);
      return std::move(v->fatura);
    }();
    if (oku) {
      if (Fatura* f = std::get_if<Fatura>(&*oku)) {
        std::lock_guard<std::mutex> l(kilitler[k]);
        o.yerler[i] = o.kayitlar.size();
        o.kayitlar.push_back(std::move(*f));
      } else {
        o.digerleri[i] = std::make_unique<Sonuc<HaricFatura>>(std::get<HaricFatura>(std::move(*oku)));
      }
      return;
    }
    o.digerleri[i] = std::make_unique<Sonuc<HaricFatura>>(oku.hata_al());
    for (std::size_t h = ilk.load(); i < h && !ilk.compare_exchange_weak(h, i);) {
    }
  });
  return okumalar;
}

std::vector<Sonuc<FaturaTaramasi>> fatura_klasorlerini_oku(std::span<const FaturaKlasoru> klasorler,
                                                          const std::string& firma_vkn,
                                                          const std::vector<std::string>& red_kelimeleri,
                                                          const std::optional<FaturaDonemi>& donem,
                                                          const std::function<void()>& yan_is) {
  std::vector<FaturaKlasoruOkumasi> okumalar =
      fatura_klasorlerini_tara(klasorler, firma_vkn, red_kelimeleri,
                               yan_is ? std::span<const std::function<void()>>(&yan_is, 1)
                                      : std::span<const std::function<void()>>(),
                               false);
  std::vector<Sonuc<FaturaTaramasi>> sonuclar;
  sonuclar.reserve(okumalar.size());
  for (FaturaKlasoruOkumasi& o : okumalar) {
    sonuclar.push_back(klasor_sonucu(o, donem));
    o = FaturaKlasoruOkumasi();
  }
  return sonuclar;
}

Sonuc<FaturaTaramasi> donem_taramasi(FaturaKlasoruOkumasi&& okuma, const std::optional<FaturaDonemi>& donem) {
  return klasor_sonucu(okuma, donem);
}

Sonuc<FaturaTaramasi> donem_taramasi(const FaturaKlasoruOkumasi& okuma, const std::optional<FaturaDonemi>& donem) {
  if (okuma.cevap) return *okuma.cevap;
  FaturaTaramasi t;
  std::vector<const Fatura*> kalanlar;
  auto d = dosyalari_yerlestir(okuma, donem, [&](std::size_t i, Yer yer, std::string neden) {
    switch (yer) {
      case Yer::Haric: {
        const HaricFatura& h = **okuma.digerleri[i];
        if (!h.uyari.empty()) t.uyarilar.push_back(h.uyari);
        t.haric.push_back(h);
        return;
      }
      case Yer::Tarihsiz: {
        HaricFatura h = donem_disi_birak(okuma.kayitlar[okuma.yerler[i]], std::move(neden));
        t.uyarilar.push_back(h.uyari);
        t.haric.push_back(std::move(h));
        return;
      }
      case Yer::Donemde: {
        const Fatura& f = okuma.kayitlar[okuma.yerler[i]];
        if (!f.uyari.empty()) t.uyarilar.push_back(f.uyari);
        kalanlar.push_back(&f);
        return;
      }
      case Yer::BaskaDonem:  // a year's months would each copy the other eleven
      case Yer::Yok:
        return;
    }
  });
  if (!d) return d.hata_al();
  const auto once = [](const Fatura* a, const Fatura* b) { return once_gelir(*a, *b); };
  if (!std::is_sorted(kalanlar.begin(), kalanlar.end(), once)) std::stable_sort(kalanlar.begin(), kalanlar.end(), once);
  t.faturalar.reserve(kalanlar.size());
  for (const Fatura* f : kalanlar) t.faturalar.push_back(*f);
  return t;
}

Sonuc<FaturaTaramasi> fatura_klasoru_oku(const std::filesystem::path& klasor, bool satis_mi,
                                         const std::string& firma_vkn,
                                         const std::vector<std::string>& red_kelimeleri,
                                         const std::optional<FaturaDonemi>& donem) {
  const FaturaKlasoru k{klasor, satis_mi};
  return std::move(fatura_klasorlerini_oku(std::span(&k, 1), firma_vkn, red_kelimeleri, donem).front());
}

DurumAyrimi portal_durumlarini_uygula(std::vector<Fatura> faturalar, const FaturaDurumlari* durumlar) {
  DurumAyrimi a;
  // Most periods have no rejected or cancelled invoice: then the list moves
  // on whole, no record is touched.
  std::vector<const FaturaDurumu*> gecersizler(faturalar.size(), nullptr);
  std::size_t gecersiz_adet = 0;
  if (durumlar && !durumlar->kayitlar.empty()) {
    const DurumDizini dizin(durumlar->kayitlar);
    for (std::size_t i = 0; i < faturalar.size(); ++i) {
      const FaturaDurumu* d = dizin.bul(faturalar[i].fatura_no, faturalar[i].ettn);
      if (d && (d->durum == "RED" || d->durum == "IPTAL")) {
        gecersizler[i] = d;
        ++gecersiz_adet;
      }
    }
  }
  if (gecersiz_adet == 0) {
    a.faturalar = std::move(faturalar);
    return a;
  }
  a.faturalar.reserve(faturalar.size() - gecersiz_adet);
  a.iptal.reserve(gecersiz_adet);
  for (std::size_t i = 0; i < faturalar.size(); ++i) {
    Fatura& f = faturalar[i];
    const FaturaDurumu* d = gecersizler[i];
    if (!d) {
      a.faturalar.push_back(std::move(f));
      continue;
    }
    f.durum = "HARIC";
    f.gecersiz_durum = d->durum;
    f.uyari = d->durum == "RED"
                  ? "[E-FATURA REDDEDİLDİ] " + f.fatura_no +
                        ": alıcı tarafından reddedilmiş (hükümsüz) fatura; liste ve karşılaştırmalar dışında "
                        "bırakıldı."
                  : "[E-ARŞİV İPTAL] " + f.fatura_no +
                        ": portal durumuna göre iptal edilmiş fatura; liste ve karşılaştırmalar dışında "
                        "bırakıldı.";
    a.iptal.push_back(std::move(f));
  }
  return a;
}

namespace {

// A purchase is the seller's invoice: its number is unique only with the
// seller's tax number.
struct AlisAnahtari {
  std::string_view satici_vkn, seri, sira_no;
  auto operator<=>(const AlisAnahtari&) const = default;
};

}  // namespace

std::vector<std::optional<std::size_t>> mukerrer_asillari(const std::vector<Fatura>& faturalar) {
  std::vector<std::optional<std::size_t>> asil(faturalar.size());
  std::map<AlisAnahtari, std::size_t> alislar;
  std::vector<std::size_t> satislar;
  for (std::size_t i = 0; i < faturalar.size(); ++i) {
    const Fatura& f = faturalar[i];
    if (f.satis_mi) {
      satislar.push_back(i);
      continue;
    }
    auto [it, yeni] = alislar.try_emplace(AlisAnahtari{f.karsi_vkn, f.seri, f.sira_no}, i);
    if (!yeni) asil[i] = it->second;
  }
  if (satislar.empty()) return asil;
  // A sale is the company's own invoice: its ETTN names it, and so does its
  // number, which the company gives once, whatever buyer or ETTN a second
  // file shows. The first file by name is the one kept.
  std::stable_sort(satislar.begin(), satislar.end(),
                   [&](std::size_t a, std::size_t b) { return faturalar[a].dosya_yolu < faturalar[b].dosya_yolu; });
  std::unordered_map<std::string, std::size_t> ettnler;
  std::unordered_map<std::string_view, std::size_t> numaralar;
  for (std::size_t i : satislar) {
    const Fatura& f = faturalar[i];
    const std::string ettn = buyuk_harf(f.ettn);
    std::optional<std::size_t> bulunan;
    if (!ettn.empty())
      if (auto it = ettnler.find(ettn); it != ettnler.end()) bulunan = it->second;
    if (!bulunan && !f.fatura_no.empty())
      if (auto it = numaralar.find(f.fatura_no); it != numaralar.end()) bulunan = it->second;
    const std::size_t kok = bulunan.value_or(i);
    if (bulunan) asil[i] = kok;
    if (!ettn.empty()) ettnler.try_emplace(ettn, kok);
    if (!f.fatura_no.empty()) numaralar.try_emplace(f.fatura_no, kok);
  }
  return asil;
}

std::vector<bool> mukerrer_isaretleri(const std::vector<Fatura>& faturalar) {
  std::vector<bool> isaret;
  isaret.reserve(faturalar.size());
  for (const auto& a : mukerrer_asillari(faturalar)) isaret.push_back(a.has_value());
  return isaret;
}

std::string mukerrer_uyarisi(const Fatura& kopya, const Fatura& asil) {
  std::string u = "[GEK11 - MÜKERRER] " + kopya.fatura_no + " atlandı.";
  if (!kopya.satis_mi) return u;
  auto ad = [](const std::string& yol) { return std::filesystem::path(yol).filename().string(); };
  const std::string kopya_adi = ad(kopya.dosya_yolu), asil_adi = ad(asil.dosya_yolu);
  const bool ettn = !kopya.ettn.empty() && buyuk_harf(kopya.ettn) == buyuk_harf(asil.ettn);
  return u + " " + kopya_adi + " ile " + asil_adi + " aynı satış faturası (" +
         (ettn ? "ETTN " + kopya.ettn : "fatura no " + kopya.fatura_no) + "); yalnız " + asil_adi + " sayıldı.";
}

std::vector<Fatura> mukerrer_faturalari_ayikla(std::vector<Fatura> faturalar, std::vector<std::string>& uyarilar) {
  const std::vector<std::optional<std::size_t>> asil = mukerrer_asillari(faturalar);
  if (std::none_of(asil.begin(), asil.end(), [](const auto& a) { return a.has_value(); })) return faturalar;
  for (std::size_t i = 0; i < faturalar.size(); ++i)
    if (asil[i]) uyarilar.push_back(mukerrer_uyarisi(faturalar[i], faturalar[*asil[i]]));
  std::vector<Fatura> kalan;
  kalan.reserve(faturalar.size());
  for (std::size_t i = 0; i < faturalar.size(); ++i)
    if (!asil[i]) kalan.push_back(std::move(faturalar[i]));
  return kalan;
}

nlohmann::json fatura_json(const Fatura& f) {
  nlohmann::json j = nlohmann::json::object();
  j["dosya_yolu"] = f.dosya_yolu;
  j["fatura_no"] = f.fatura_no;
  j["ettn"] = f.ettn;
  j["tarih_iso"] = f.tarih_iso;
  j["tarih_gib"] = f.tarih_gib;
  j["seri"] = f.seri;
  j["sira_no"] = f.sira_no;
  j["karsi_vkn"] = f.karsi_vkn;
  j["satici_vkn"] = f.satis_mi ? std::string() : f.karsi_vkn;
  j["alici_vkn"] = f.satis_mi ? f.karsi_vkn : std::string();
  j["karsi_unvan"] = f.karsi_unvan;
  j["satici_unvan"] = f.satis_mi ? std::string() : f.karsi_unvan;
  j["alici_unvan"] = f.satis_mi ? f.karsi_unvan : std::string();
  j["toplam_matrah"] = tutar(f.matrah);
  j["matrah"] = tutar(f.matrah);
  j["toplam_kdv"] = tutar(f.toplam_kdv);
  j["indirilen_kdv"] = tutar(f.indirilen_kdv);
  j["yuklenilen_kdv"] = tutar(f.yuklenilen_kdv);
  j["tevkif_edilen_kdv"] = tutar(f.tevkif_edilen_kdv);
  j["hesaplanan_kdv"] = tutar(f.toplam_kdv);
  j["tevkifat_orani"] = f.tevkifat_orani;
  j["tevkifat_kodu"] = f.tevkifat_kodu;
  j["aciklama_ozet"] = f.aciklama_ozet;
  j["mal_hizmet"] = f.aciklama_ozet;
  j["miktar_ozet"] = f.miktar_ozet;
  j["miktar"] = f.miktar_ozet;
  nlohmann::json kalemler = nlohmann::json::array();
  for (const FaturaKalemi& k : f.kalemler) {
    kalemler.push_back({{"ad", k.ad},
                        {"miktar_str", k.miktar_str},
                        {"net_matrah", tutar(k.net_matrah)},
                        {"oran", k.oran},
                        {"net_kdv", tutar(k.net_kdv)},
                        {"yuklenilebilir", k.yuklenilebilir}});
  }
  j["kalemler"] = std::move(kalemler);
  j["durum"] = f.durum;
  if (f.gecersiz_durum) j["gecersiz_durum"] = *f.gecersiz_durum;
  j["uyari"] = f.uyari;
  return j;
}

nlohmann::json tarama_ogesi_json(const OkunanFatura& oge) {
  if (const Fatura* f = std::get_if<Fatura>(&oge)) return fatura_json(*f);
  const HaricFatura& h = std::get<HaricFatura>(oge);
  nlohmann::json j = nlohmann::json::object();
  if (h.ozet) {
    j["dosya_yolu"] = h.ozet->dosya_yolu;
    j["fatura_no"] = h.ozet->fatura_no;
    j["ettn"] = h.ozet->ettn;
    j["tarih_iso"] = h.ozet->tarih_iso;
    j["tarih_gib"] = h.ozet->tarih_gib;
    j["karsi_unvan"] = h.ozet->karsi_unvan;
    j["matrah"] = tutar(h.ozet->matrah);
    j["toplam_kdv"] = tutar(h.ozet->toplam_kdv);
  } else {
    j["dosya_yolu"] = h.dosya_yolu;
    j["fatura_no"] = h.fatura_no;
  }
  j["durum"] = "HARIC";
  j["uyari"] = h.uyari;
  return j;
}

}  // namespace motor
