#include "reconciler.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "fatura_klasoru.hpp"
#include "mevzuat.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

const Ondalik& tolerans() {
  static const Ondalik t = *Ondalik::parcalardan(2, 2, false);
  return t;
}

bool tolerans_icinde(const Ondalik& fark) { return fark.mutlak() <= tolerans(); }

bool pozitif(const Ondalik& d) { return !d.sifir_mi() && !d.negatif_mi(); }

Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

using Grup = BelgeGruplamasi::Grup;

// Distinct non-empty values, sorted by bytes, ", "-joined: one journal number
// repeated over the lines of a document shows once.
template <class Alan>
std::string birlesik(std::span<const Defter191Satiri* const> satirlar, Alan alan) {
  if (satirlar.size() == 1) return alan(*satirlar.front());
  std::vector<std::string_view> degerler;
  degerler.reserve(satirlar.size());
  for (const Defter191Satiri* s : satirlar) {
    const std::string& d = alan(*s);
    if (!d.empty()) degerler.push_back(d);
  }
  std::sort(degerler.begin(), degerler.end());
  degerler.erase(std::unique(degerler.begin(), degerler.end()), degerler.end());
  std::string sonuc;
  for (std::size_t i = 0; i < degerler.size(); ++i) {
    if (i) sonuc += ", ";
    sonuc += degerler[i];
  }
  return sonuc;
}

std::string birlesik_yevmiye(const Grup& g) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.yevmiye_no; });
}

std::string birlesik_hesap(const Grup& g) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.hesap_kodu; });
}

int durum_sirasi(std::string_view durum) {
  if (durum == "DEFTERDE_YOK") return 1;
  if (durum == "TUTAR_FARKI") return 2;
  if (durum == "XML_YOK") return 3;
  if (durum == "TAM_ESLESTI") return 4;
  return 99;
}


// The fixed sentences of the rows: every row points at one of them until a
// note is appended.
constexpr std::string_view kTamUyumlu = "Fatura ve KDV tutarı e-Defter 191 kaydı ile birebir uyuşuyor.";
constexpr std::string_view kDefterdeYok =
    "Fatura XML klasöründe mevcut ancak e-Defter 191 hesabında kayıtlı değil! (GİB iade kuralı: "
    "Deftere girmeyen fatura iadeye konu edilemez)";
constexpr std::string_view kXmlYok =
    "E-Defter 191 hesabında borç kaydı mevcut fakat alis_faturalari klasöründe e-Fatura/e-Arşiv "
    "XML'i bulunamadı.";

// A group's window on the lines the result holds once.
DefterDetaylari detaylar(const std::shared_ptr<const MutabakatDefteri>& defter, const Grup& g) {
  return DefterDetaylari(defter, static_cast<std::size_t>(g.defter_satirlari.data() - defter->duz.data()),
                         g.defter_satirlari.size());
}

// Rows are filled where they stand in the result: a row is some 550 bytes,
// and a quarter of a million moves show in the time.
void fatura_satiri(MutabakatSatiri& r, const Fatura& f, const Ondalik& xml_kdv) {
  r.fatura_no = f.fatura_no;
  r.fatura_tarihi = f.tarih_gib;
  r.cari_unvan = f.karsi_unvan;
  r.cari_vkn = f.karsi_vkn;
  r.xml_matrah = f.matrah;
  r.xml_kdv = xml_kdv;
  r.dosya_yolu = f.dosya_yolu;
}

std::string xml_yok_numarasi(const Defter191Satiri& ilk) {
  return !ilk.belge_no.empty() ? ilk.belge_no : "YEV-" + ilk.yevmiye_no;
}

std::string xml_yok_tarihi(const Defter191Satiri& ilk) {
  return gib_tarihi(!ilk.belge_tarihi.empty() ? ilk.belge_tarihi : ilk.yevmiye_tarih);
}

void xml_yok_satiri(MutabakatSatiri& r, const Grup& g, std::string fatura_no, std::string fatura_tarihi,
                    const Ondalik& defter_kdv, const std::shared_ptr<const MutabakatDefteri>& defter) {
  const Defter191Satiri& ilk = *g.defter_satirlari.front();
  r.fatura_no = std::move(fatura_no);
  r.fatura_tarihi = std::move(fatura_tarihi);
  r.cari_unvan = !ilk.satir_aciklama.empty()   ? ilk.satir_aciklama
                 : !ilk.madde_aciklama.empty() ? ilk.madde_aciklama
                                               : "Defter Kaydı";
  r.defter_kdv = defter_kdv;
  r.fark = -r.defter_kdv;
  r.durum = "XML_YOK";
  r.durum_etiketi = SatirMetni::sabit("XML'İ YOK");
  r.aciklama = SatirMetni::sabit(kXmlYok);
  r.yevmiye_no = birlesik_yevmiye(g);
  r.hesap_kodu = birlesik_hesap(g);
  r.defter_detaylari = detaylar(defter, g);
}

bool eslesir(const Ondalik& fark) { return fark.sifir_mi() || tolerans_icinde(fark); }

void eslesen_satiri_doldur(MutabakatSatiri& r, const Fatura& f, const Grup& g, const Ondalik& defter_kdv,
                           const std::shared_ptr<const MutabakatDefteri>& defter) {
  r.defter_kdv = defter_kdv;
  r.fark = r.xml_kdv - r.defter_kdv;
  r.yevmiye_no = birlesik_yevmiye(g);
  r.hesap_kodu = birlesik_hesap(g);
  r.defter_detaylari = detaylar(defter, g);
  if (eslesir(r.fark)) {
    r.durum = "TAM_ESLESTI";
    r.durum_etiketi = SatirMetni::sabit("TAM UYUMLU");
    r.aciklama = SatirMetni::sabit(kTamUyumlu);
    return;
  }
  r.durum = "TUTAR_FARKI";
  r.durum_etiketi = SatirMetni::sabit("TUTAR FARKI");
  r.aciklama = "XML KDV'si (" + tl_metni(r.xml_kdv) + " TL) ile resmi defterdeki 191 KDV'si (" +
               tl_metni(r.defter_kdv) + " TL) farklı! Fark: " + tl_metni(r.fark) + " TL";
  if (pozitif(f.tevkif_edilen_kdv) && tolerans_icinde(r.defter_kdv - f.indirilen_kdv)) {
    r.aciklama += " | Tevkifatlı fatura: defterde yalnız satıcıya ödenen KDV kayıtlı; tevkif edilen " +
                  tl_metni(f.tevkif_edilen_kdv) +
                  " TL 191'e işlenmemiş (KDV-2 ile ayrıca indirim konusu yapılır).";
  }
  if (mukerrer_kayit_mi(g.defter_satirlari, r.xml_kdv, f.indirilen_kdv, f.tevkif_edilen_kdv)) {
    r.durum_etiketi = SatirMetni::sabit("TUTAR FARKI (MÜKERRER KAYIT)");
    r.aciklama += " | Aynı belge e-Defter'de " + std::to_string(g.defter_satirlari.size()) +
                  " satır olarak kayıtlı (Yevmiye: " + r.yevmiye_no +
                  "); mükerrer kayıt şüphesi, muhasebeci düzeltmeli.";
  }
}

// Pairs each invoice missing from the ledger with the first unpaired
// ledger-only document of about the same amount. The ledger-only rows are
// sorted by amount once and a segment tree keeps the lowest unpaired row of
// every amount range, so one lookup costs log n instead of a scan.
class OlasiEslesme {
 public:
  OlasiEslesme(std::vector<MutabakatSatiri>& satirlar, std::vector<std::size_t> b)
      : satirlar_(satirlar), b_(std::move(b)) {
    sirali_.resize(b_.size());
    std::iota(sirali_.begin(), sirali_.end(), std::size_t{0});
    std::stable_sort(sirali_.begin(), sirali_.end(), [&](std::size_t x, std::size_t y) {
      return tutar(x) < tutar(y);
    });
    boyut_ = 1;
    while (boyut_ < sirali_.size()) boyut_ *= 2;
    agac_.assign(2 * boyut_, kYok);
    konum_.resize(b_.size());
    for (std::size_t i = 0; i < sirali_.size(); ++i) {
      agac_[boyut_ + i] = sirali_[i];
      konum_[sirali_[i]] = i;
    }
    for (std::size_t i = boyut_ - 1; i >= 1; --i) agac_[i] = std::min(agac_[2 * i], agac_[2 * i + 1]);
  }

  // Index into b of the first unpaired row within the tolerance of x, paired from now on.
  std::optional<std::size_t> eslestir(const Ondalik& x) {
    if (sirali_.empty()) return std::nullopt;
    const Ondalik alt = x - tolerans(), ust = x + tolerans();
    auto bas = std::lower_bound(sirali_.begin(), sirali_.end(), alt,
                                [&](std::size_t i, const Ondalik& v) { return tutar(i) < v; });
    auto son = std::upper_bound(sirali_.begin(), sirali_.end(), ust,
                                [&](const Ondalik& v, std::size_t i) { return v < tutar(i); });
    if (bas >= son) return std::nullopt;
    std::size_t l = static_cast<std::size_t>(bas - sirali_.begin());
    std::size_t r = static_cast<std::size_t>(son - sirali_.begin());
    std::size_t en_kucuk = en_kucuk_arala(l, r);
    if (en_kucuk == kYok) return std::nullopt;
    std::size_t yaprak = boyut_ + konum_[en_kucuk];
    agac_[yaprak] = kYok;
    for (std::size_t i = yaprak / 2; i >= 1; i /= 2) agac_[i] = std::min(agac_[2 * i], agac_[2 * i + 1]);
    return en_kucuk;
  }

 private:
  static constexpr std::size_t kYok = std::numeric_limits<std::size_t>::max();

  const Ondalik& tutar(std::size_t bi) const { return satirlar_[b_[bi]].defter_kdv; }

  std::size_t en_kucuk_arala(std::size_t l, std::size_t r) const {
    std::size_t m = kYok;
    for (l += boyut_, r += boyut_; l < r; l /= 2, r /= 2) {
      if (l & 1) m = std::min(m, agac_[l++]);
      if (r & 1) m = std::min(m, agac_[--r]);
    }
    return m;
  }

  std::vector<MutabakatSatiri>& satirlar_;
  std::vector<std::size_t> b_;        // row positions of the ledger-only rows, row order
  std::vector<std::size_t> sirali_;   // b indices by amount
  std::vector<std::size_t> konum_;    // b index -> its place in sirali_
  std::size_t boyut_ = 1;
  std::vector<std::size_t> agac_;     // minimum b index per range of sirali_
};

// `a`: positions of the rows missing from the ledger with a positive VAT,
// `b`: positions of the ledger-only rows, both in the order the rows were
// made (invoices first, then ledger documents), whatever their place now.
void olasi_eslesmeleri_isle(std::vector<MutabakatSatiri>& satirlar, const std::vector<std::size_t>& a,
                            const std::vector<std::size_t>& b) {
  if (a.empty() || b.empty()) return;
  OlasiEslesme eslesme(satirlar, b);
  for (std::size_t ai : a) {
    MutabakatSatiri& ra = satirlar[ai];
    auto bi = eslesme.eslestir(ra.xml_kdv);
    if (!bi) continue;
    MutabakatSatiri& rb = satirlar[b[*bi]];
    ra.aciklama += " | OLASI EŞLEŞME: e-Defter'de aynı tutarlı (" + tl_metni(rb.defter_kdv) + " TL) '" +
                   rb.fatura_no + "' numaralı kayıt var (Yevmiye: " + rb.yevmiye_no +
                   "); belge numarası hatalı girilmiş olabilir.";
    rb.aciklama += " | OLASI EŞLEŞME: XML'de aynı tutarlı (" + tl_metni(ra.xml_kdv) + " TL) '" +
                   ra.fatura_no + "' numaralı fatura var; belge numarası hatalı girilmiş olabilir.";
  }
}

// The sort key of one row, built once and held apart from the rows with the
// start of the number inline: the comparator then rarely reaches into the
// rows, which lie far apart in memory.
struct SiraAnahtari {
  int sira = 99;
  std::string tarih;
  std::size_t no_uzunluk = 0;
  char no_bas[24];
  const std::string* no = nullptr;
};

SiraAnahtari sira_anahtari(std::string_view durum, std::string_view tarih, const std::string& no) {
  SiraAnahtari a;
  a.sira = durum_sirasi(durum);
  a.tarih = siralama_tarihi(tarih);
  a.no_uzunluk = no.size();
  std::memcpy(a.no_bas, no.data(), std::min(sizeof a.no_bas, no.size()));
  a.no = &no;
  return a;
}

bool onde_mi(const SiraAnahtari& a, const SiraAnahtari& b) {
  if (a.sira != b.sira) return a.sira < b.sira;
  if (int c = a.tarih.compare(b.tarih); c != 0) return c < 0;
  const std::size_t k = std::min({sizeof a.no_bas, a.no_uzunluk, b.no_uzunluk});
  if (int c = std::memcmp(a.no_bas, b.no_bas, k); c != 0) return c < 0;
  if (k < sizeof a.no_bas) return a.no_uzunluk < b.no_uzunluk;  // the shorter is a prefix of the other
  return *a.no < *b.no;
}

// Positions in row order; equal keys keep their order.
std::vector<std::size_t> sirali_konumlar(const std::vector<SiraAnahtari>& anahtarlar) {
  std::vector<std::size_t> sira(anahtarlar.size());
  std::iota(sira.begin(), sira.end(), std::size_t{0});
  std::stable_sort(sira.begin(), sira.end(),
                   [&](std::size_t x, std::size_t y) { return onde_mi(anahtarlar[x], anahtarlar[y]); });
  return sira;
}

}  // namespace

// ---------------------------------------------------------------------------

DefterDetaylari::DefterDetaylari(std::vector<Defter191Satiri> satirlar) {
  if (satirlar.empty()) return;
  auto d = std::make_shared<MutabakatDefteri>();
  d->kendi = std::move(satirlar);
  d->duz.reserve(d->kendi.size());
  for (const Defter191Satiri& s : d->kendi) d->duz.push_back(&s);
  adet_ = static_cast<uint32_t>(d->kendi.size());
  defter_ = std::move(d);
}

namespace mutabakat_detay {

AnahtarTablosu::AnahtarTablosu(std::size_t adet) {
  // At most two thirds full: short probes, and a third less memory to touch
  // than a table kept half empty.
  std::size_t kapasite = 16;
  while (2 * kapasite < 3 * adet) kapasite *= 2;
  yuvalar_.resize(kapasite);
  maske_ = kapasite - 1;
}

std::pair<std::size_t, bool> AnahtarTablosu::ekle(std::string_view anahtar, std::size_t yeni) {
  const std::size_t h = std::hash<std::string_view>{}(anahtar);
  for (std::size_t i = h & maske_;; i = (i + 1) & maske_) {
    Yuva& y = yuvalar_[i];
    if (y.deger == kBos) {
      y = Yuva{h, anahtar, yeni};
      return {yeni, true};
    }
    if (y.ozet == h && y.anahtar == anahtar) return {y.deger, false};
  }
}

std::optional<std::size_t> AnahtarTablosu::bul(std::string_view anahtar) const {
  const std::size_t h = std::hash<std::string_view>{}(anahtar);
  for (std::size_t i = h & maske_;; i = (i + 1) & maske_) {
    const Yuva& y = yuvalar_[i];
    if (y.deger == kBos) return std::nullopt;
    if (y.ozet == h && y.anahtar == anahtar) return y.deger;
  }
}

}  // namespace mutabakat_detay

BelgeGruplamasi belge_grupla(const std::vector<const Defter191Satiri*>& borc) {
  BelgeGruplamasi g(borc.size());
  std::vector<std::size_t> grup_no(borc.size());
  std::vector<std::string_view> anahtarlar;
  std::vector<std::size_t> adet;
  for (std::size_t i = 0; i < borc.size(); ++i) {
    const Defter191Satiri& s = *borc[i];
    std::string_view anahtar = s.belge_anahtari;
    if (anahtar.empty()) anahtar = g.uretilen.emplace_back(defter_belge_anahtari(s));
    auto [k, yeni] = g.konum.ekle(anahtar, anahtarlar.size());
    if (yeni) {
      anahtarlar.push_back(anahtar);
      adet.push_back(0);
    }
    grup_no[i] = k;
    ++adet[k];
  }
  std::vector<std::size_t> bas(anahtarlar.size());
  for (std::size_t k = 0, toplam = 0; k < bas.size(); ++k) {
    bas[k] = toplam;
    toplam += adet[k];
  }
  g.duz.resize(borc.size());
  std::vector<std::size_t> sonraki = bas;
  for (std::size_t i = 0; i < borc.size(); ++i) g.duz[sonraki[grup_no[i]]++] = borc[i];
  g.gruplar.reserve(anahtarlar.size());
  for (std::size_t k = 0; k < anahtarlar.size(); ++k)
    g.gruplar.push_back(Grup{anahtarlar[k], {g.duz.data() + bas[k], adet[k]}});
  return g;
}

std::vector<const Defter191Satiri*> borc_satirlari(std::span<const Defter191Satiri> satirlar) {
  std::vector<const Defter191Satiri*> borc;
  borc.reserve(satirlar.size());
  for (const Defter191Satiri& s : satirlar)
    if (s.borc_alacak == "D") borc.push_back(&s);
  return borc;
}

std::string defter_belge_anahtari(const Defter191Satiri& satir) {
  if (!satir.belge_anahtari.empty()) return satir.belge_anahtari;
  return "NO_DOC_" + satir.yevmiye_no + "_" + satir.satir_no;
}

std::vector<BelgeGrubu> belge_anahtarlari(const std::vector<const Defter191Satiri*>& borc) {
  const BelgeGruplamasi g = belge_grupla(borc);
  std::vector<BelgeGrubu> gruplar;
  gruplar.reserve(g.gruplar.size());
  for (const Grup& k : g.gruplar)
    gruplar.push_back(BelgeGrubu{std::string(k.anahtar), {k.defter_satirlari.begin(), k.defter_satirlari.end()}});
  return gruplar;
}

Ondalik defter_toplami(std::span<const Defter191Satiri* const> satirlar) {
  Ondalik t = sifir_tl();
  for (const Defter191Satiri* s : satirlar) t += s->tutar;
  return t;
}

Ondalik defter_toplami(std::span<const Defter191Satiri> satirlar) {
  Ondalik t = sifir_tl();
  for (const Defter191Satiri& s : satirlar) t += s.tutar;
  return t;
}

Ondalik fatura_kdv_tutari(const Fatura& fatura) { return fatura.indirilen_kdv + fatura.tevkif_edilen_kdv; }

Ondalik mutabakat_toleransi() { return tolerans(); }

bool mukerrer_kayit_mi(std::span<const Defter191Satiri* const> satirlar, const Ondalik& xml_kdv,
                       const Ondalik& indirilen_kdv, const Ondalik& tevkif_edilen_kdv) {
  if (satirlar.size() < 2 || !pozitif(xml_kdv)) return false;
  const Ondalik n = Ondalik::tam(static_cast<int64_t>(satirlar.size()));
  const Ondalik d = defter_toplami(satirlar);
  if ((d - n * xml_kdv).mutlak() <= n * tolerans()) return true;
  if (pozitif(indirilen_kdv) && tolerans_icinde(d - (xml_kdv + indirilen_kdv))) return true;
  if (pozitif(tevkif_edilen_kdv) && tolerans_icinde(d - (xml_kdv + tevkif_edilen_kdv))) return true;
  return false;
}

std::string siralama_tarihi(std::string_view tarih) {
  std::string_view t = kirp(tarih);
  // Nearly every date is ASCII "05.03.2025": its characters are its bytes.
  if (t.size() >= 10 && t[2] == '.' && t[5] == '.' &&
      std::all_of(t.begin(), t.begin() + 10, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string anahtar(10, '-');
    t.copy(anahtar.data(), 4, 6);
    t.copy(anahtar.data() + 5, 2, 3);
    t.copy(anahtar.data() + 8, 2, 0);
    return anahtar;
  }
  if (karakter_sayisi(t) >= 10) {
    auto k = [&](std::size_t bas, std::size_t adet) { return karakter_araligi(t, bas, adet); };
    if (k(2, 1) == "." && k(5, 1) == ".") {
      std::string anahtar;
      anahtar += k(6, 4);
      anahtar += '-';
      anahtar += k(3, 2);
      anahtar += '-';
      anahtar += k(0, 2);
      return anahtar;
    }
  }
  return std::string(ilk_karakterler(t, 10));
}

std::strong_ordering mutabakat_sirasi(const MutabakatSatiri& a, const MutabakatSatiri& b) {
  if (auto c = durum_sirasi(a.durum) <=> durum_sirasi(b.durum); c != 0) return c;
  if (auto c = siralama_tarihi(a.fatura_tarihi) <=> siralama_tarihi(b.fatura_tarihi); c != 0) return c;
  return a.fatura_no <=> b.fatura_no;
}

void mutabakat_satirlarini_sirala(std::vector<MutabakatSatiri>& satirlar) {
  if (satirlar.size() < 2) return;
  std::vector<SiraAnahtari> anahtarlar;
  anahtarlar.reserve(satirlar.size());
  for (const MutabakatSatiri& r : satirlar) anahtarlar.push_back(sira_anahtari(r.durum, r.fatura_tarihi, r.fatura_no));
  std::vector<MutabakatSatiri> yeni;
  yeni.reserve(satirlar.size());
  for (std::size_t i : sirali_konumlar(anahtarlar)) yeni.push_back(std::move(satirlar[i]));
  satirlar = std::move(yeni);
}

MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, const Defter191Okumasi& defter,
                                  const std::string& yil, const std::string& ay) {
  return defter_mutabakati(faturalar, std::make_shared<const Defter191Okumasi>(defter), yil, ay);
}

MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, std::shared_ptr<const Defter191Okumasi> okuma,
                                  const std::string& yil, const std::string& ay) {
  MutabakatSonucu s;
  s.yil = yil;
  s.ay = ay;
  if (!okuma) okuma = std::make_shared<const Defter191Okumasi>();
  const Defter191Okumasi& defter = *okuma;
  const std::vector<const Defter191Satiri*> borc = borc_satirlari(defter.satirlar);
  BelgeGruplamasi dizin = belge_grupla(borc);
  const std::vector<Grup>& gruplar = dizin.gruplar;
  s.toplam_xml_adet = faturalar.size();
  s.toplam_defter_adet = borc.size();
  s.toplam_defter_borc = defter.borc_toplami;
  // The rows' lines: the groups' array moves into the block the rows share,
  // its buffer and so the groups' views stay where they are.
  auto paylasilan = std::make_shared<MutabakatDefteri>();
  paylasilan->okuma = std::move(okuma);
  paylasilan->duz = std::move(dizin.duz);
  const std::shared_ptr<const MutabakatDefteri> blok = std::move(paylasilan);

  // Each row is first decided and keyed, then built once in its final place:
  // a finished row is some 550 bytes, and moving a quarter of a million of
  // them into order costs more than the rest of the work. The draft holds
  // no text; a ledger-only row's number and date wait in their own lists.
  enum class Tur : uint8_t { Tam, Fark, DefterdeYok, XmlYok };
  static constexpr std::string_view kDurumlar[] = {"TAM_ESLESTI", "TUTAR_FARKI", "DEFTERDE_YOK", "XML_YOK"};
  static constexpr uint32_t kGrupYok = std::numeric_limits<uint32_t>::max();
  // Sixteen bytes: the amounts are worked out again when the row is built,
  // which costs less than the memory to keep them. Ledger-only drafts follow
  // the invoices' in the order of `numaralar` and `tarihler`.
  struct Taslak {
    const Fatura* fatura = nullptr;  // null on a ledger-only row
    uint32_t grup = kGrupYok;
    Tur durum = Tur::DefterdeYok;
  };
  const std::size_t fatura_adedi = faturalar.size();
  std::vector<Taslak> taslaklar;
  taslaklar.reserve(faturalar.size() + gruplar.size());
  std::vector<char> eslesti(gruplar.size(), 0);
  for (const Fatura& f : faturalar) {
    const Ondalik kdv = fatura_kdv_tutari(f);
    s.toplam_xml_kdv += kdv;
    Taslak& t = taslaklar.emplace_back();
    t.fatura = &f;
    auto g = dizin.bul(fatura_no_anahtari(f.fatura_no));
    if (!g) continue;
    eslesti[*g] = 1;
    t.grup = static_cast<uint32_t>(*g);
    t.durum = eslesir(iki_basamak(kdv) - defter_toplami(gruplar[*g].defter_satirlari)) ? Tur::Tam : Tur::Fark;
  }
  // Reserved whole: the sort keys point at these texts.
  std::vector<std::string> numaralar, tarihler;
  numaralar.reserve(gruplar.size());
  tarihler.reserve(gruplar.size());
  for (std::size_t i = 0; i < gruplar.size(); ++i) {
    if (eslesti[i]) continue;
    Taslak& t = taslaklar.emplace_back();
    t.grup = static_cast<uint32_t>(i);
    t.durum = Tur::XmlYok;
    numaralar.push_back(xml_yok_numarasi(*gruplar[i].defter_satirlari.front()));
    tarihler.push_back(xml_yok_tarihi(*gruplar[i].defter_satirlari.front()));
  }

  std::vector<SiraAnahtari> anahtarlar;
  anahtarlar.reserve(taslaklar.size());
  for (std::size_t i = 0; i < taslaklar.size(); ++i) {
    const Taslak& t = taslaklar[i];
    const std::string_view durum = kDurumlar[static_cast<int>(t.durum)];
    anahtarlar.push_back(t.fatura ? sira_anahtari(durum, t.fatura->tarih_gib, t.fatura->fatura_no)
                                  : sira_anahtari(durum, tarihler[i - fatura_adedi], numaralar[i - fatura_adedi]));
  }
  const std::vector<std::size_t> sira = sirali_konumlar(anahtarlar);
  anahtarlar = {};

  std::vector<uint32_t> yer(taslaklar.size());
  s.satirlar.reserve(taslaklar.size());
  for (std::size_t i : sira) {
    Taslak& t = taslaklar[i];
    yer[i] = static_cast<uint32_t>(s.satirlar.size());
    MutabakatSatiri& r = s.satirlar.emplace_back();
    const Ondalik defter_kdv =
        t.grup == kGrupYok ? sifir_tl() : defter_toplami(gruplar[t.grup].defter_satirlari);
    switch (t.durum) {
      case Tur::XmlYok:
        xml_yok_satiri(r, gruplar[t.grup], std::move(numaralar[i - fatura_adedi]),
                       std::move(tarihler[i - fatura_adedi]), defter_kdv, blok);
        ++s.xml_olmayan_adet;
        s.xml_olmayan_kdv += r.defter_kdv;
        break;
      case Tur::DefterdeYok:
        fatura_satiri(r, *t.fatura, iki_basamak(fatura_kdv_tutari(*t.fatura)));
        r.fark = r.xml_kdv;
        r.durum = "DEFTERDE_YOK";
        r.durum_etiketi = SatirMetni::sabit("DEFTERDE YOK");
        r.aciklama = SatirMetni::sabit(kDefterdeYok);
        ++s.defterde_olmayan_adet;
        s.defterde_olmayan_kdv += r.xml_kdv;
        break;
      default:
        fatura_satiri(r, *t.fatura, iki_basamak(fatura_kdv_tutari(*t.fatura)));
        eslesen_satiri_doldur(r, *t.fatura, gruplar[t.grup], defter_kdv, blok);
        if (t.durum == Tur::Tam) {
          ++s.tam_eslesen_adet;
          s.tam_eslesen_kdv += r.xml_kdv;
        } else {
          ++s.tutar_farki_adet;
          s.toplam_fark += r.fark.mutlak();
        }
    }
  }
  s.tam_uyumlu_mu = s.tutar_farki_adet == 0 && s.defterde_olmayan_adet == 0 && s.xml_olmayan_adet == 0;

  std::vector<std::size_t> a, b;
  for (std::size_t i = 0; i < taslaklar.size(); ++i) {
    if (taslaklar[i].durum == Tur::DefterdeYok && pozitif(s.satirlar[yer[i]].xml_kdv)) a.push_back(yer[i]);
    else if (taslaklar[i].durum == Tur::XmlYok) b.push_back(yer[i]);
  }
  olasi_eslesmeleri_isle(s.satirlar, a, b);
  return s;
}

// ---------------------------------------------------------------------------

std::vector<DefterdekiIptalAlis> defterdeki_iptal_alislar(std::span<const Fatura> iptal_alislar,
                                                         const Defter191Okumasi& defter) {
  std::vector<DefterdekiIptalAlis> r;
  if (iptal_alislar.empty()) return r;
  std::unordered_map<std::string, Ondalik> defterdeki;
  for (const Defter191Satiri& s : defter.satirlar) {
    if (s.borc_alacak != "D") continue;
    auto [it, yeni] = defterdeki.try_emplace(s.belge_anahtari, sifir_tl());
    it->second += s.tutar;
  }
  std::unordered_set<std::string> alinan;
  for (const Fatura& f : iptal_alislar) {
    std::string anahtar = fatura_no_anahtari(f.fatura_no);
    auto it = defterdeki.find(anahtar);
    if (it == defterdeki.end() || !alinan.insert(std::move(anahtar)).second) continue;
    r.push_back({&f, it->second});
  }
  return r;
}

void hukumsuz_fatura_notlari(std::vector<MutabakatSatiri>& satirlar,
                             std::span<const Fatura> hukumsuz_faturalar) {
  if (hukumsuz_faturalar.empty()) return;
  std::unordered_map<std::string, const Fatura*> harita;
  harita.reserve(hukumsuz_faturalar.size());
  for (const Fatura& f : hukumsuz_faturalar) harita[fatura_no_anahtari(f.fatura_no)] = &f;
  for (MutabakatSatiri& r : satirlar) {
    if (r.durum != "XML_YOK") continue;
    const std::string anahtar = fatura_no_anahtari(r.fatura_no);
    if (anahtar.empty()) continue;  // a void invoice without a number names no document
    auto it = harita.find(anahtar);
    if (it == harita.end()) continue;
    const Fatura& f = *it->second;
    const bool red = f.gecersiz_durum && *f.gecersiz_durum == "RED";
    // The lower-case word is written out: a root-locale lower case of "İ"
    // leaves a combining dot ("i̇ptal") on the screen.
    const char* kelime = red ? "REDDEDİLEN" : "İPTAL EDİLEN";
    const char* kucuk = red ? "reddedilen" : "iptal edilen";
    r.durum_etiketi = std::string(kelime) + " FATURA DEFTERDE";
    r.aciklama = std::string("Portal durumuna göre bu fatura ") + kucuk +
                 " (hükümsüz) olduğu hâlde e-Defter 191'de " + tl_metni(r.defter_kdv) +
                 " TL KDV indirim olarak kayıtlı! İndirimin düzeltilmesi gerekir.";
    r.cari_unvan = f.karsi_unvan;
    r.dosya_yolu = f.dosya_yolu;
  }
}

// ---------------------------------------------------------------------------

nlohmann::json defter_satiri_json(const Defter191Satiri& s) {
  return nlohmann::json{{"yevmiye_no", s.yevmiye_no},
                        {"yevmiye_tarih", s.yevmiye_tarih},
                        {"madde_aciklama", s.madde_aciklama},
                        {"satir_no", s.satir_no},
                        {"hesap_kodu", s.hesap_kodu},
                        {"hesap_adi", s.hesap_adi},
                        {"tutar", s.tutar.metin()},
                        {"borc_alacak", s.borc_alacak},
                        {"belge_tipi", s.belge_tipi},
                        {"belge_no", s.belge_no},
                        {"belge_no_norm", s.belge_anahtari},
                        {"belge_tarihi", s.belge_tarihi},
                        {"satir_aciklama", s.satir_aciklama},
                        {"dosya_adi", s.dosya_adi}};
}

nlohmann::json mutabakat_json(const MutabakatSonucu& s) {
  nlohmann::json j = nlohmann::json::object();
  j["yil"] = s.yil;
  j["ay"] = s.ay;
  j["toplam_xml_adet"] = s.toplam_xml_adet;
  j["toplam_xml_kdv"] = s.toplam_xml_kdv.metin();
  j["toplam_defter_adet"] = s.toplam_defter_adet;
  j["toplam_defter_borc"] = s.toplam_defter_borc.metin();
  j["tam_eslesen_adet"] = s.tam_eslesen_adet;
  j["tam_eslesen_kdv"] = s.tam_eslesen_kdv.metin();
  j["tutar_farki_adet"] = s.tutar_farki_adet;
  j["toplam_fark"] = s.toplam_fark.metin();
  j["defterde_olmayan_adet"] = s.defterde_olmayan_adet;
  j["defterde_olmayan_kdv"] = s.defterde_olmayan_kdv.metin();
  j["xml_olmayan_adet"] = s.xml_olmayan_adet;
  j["xml_olmayan_kdv"] = s.xml_olmayan_kdv.metin();
  nlohmann::json satirlar = nlohmann::json::array();
  for (const MutabakatSatiri& r : s.satirlar) {
    nlohmann::json detay = nlohmann::json::array();
    for (const Defter191Satiri& d : r.defter_detaylari) detay.push_back(defter_satiri_json(d));
    satirlar.push_back(nlohmann::json{{"fatura_no", r.fatura_no},
                                      {"fatura_tarihi", r.fatura_tarihi},
                                      {"cari_unvan", r.cari_unvan},
                                      {"cari_vkn", r.cari_vkn},
                                      {"xml_matrah", r.xml_matrah.metin()},
                                      {"xml_kdv", r.xml_kdv.metin()},
                                      {"defter_kdv", r.defter_kdv.metin()},
                                      {"fark", r.fark.metin()},
                                      {"durum", r.durum},
                                      {"durum_etiketi", r.durum_etiketi.gorunum()},
                                      {"aciklama", r.aciklama.gorunum()},
                                      {"yevmiye_no", r.yevmiye_no},
                                      {"hesap_kodu", r.hesap_kodu},
                                      {"defter_detaylari", std::move(detay)},
                                      {"dosya_yolu", r.dosya_yolu},
                                      {"yok_sayildi", r.yok_sayildi},
                                      {"yok_neden", r.yok_neden}});
  }
  j["satirlar"] = std::move(satirlar);
  j["tam_uyumlu_mu"] = s.tam_uyumlu_mu;
  j["yok_sayilan_adet"] = s.yok_sayilan_adet;
  return j;
}

}  // namespace motor
