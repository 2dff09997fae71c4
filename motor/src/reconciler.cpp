#include "reconciler.hpp"

#include <algorithm>
#include <bit>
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

// How many keys ahead the lookups fetch their slots.
constexpr std::size_t kOnde = 16;

// Distinct non-empty values, sorted by bytes, ", "-joined: one journal number
// repeated over the lines of a document shows once. A document of one line,
// nearly every one, shows that line's own text, which the result holds.
template <class Alan>
std::string_view birlesik(std::span<const Defter191Satiri* const> satirlar, Alan alan, MetinDeposu& depo) {
  if (satirlar.size() == 1) return alan(*satirlar.front());
  std::vector<std::string_view> degerler;
  degerler.reserve(satirlar.size());
  for (const Defter191Satiri* s : satirlar) {
    const std::string& d = alan(*s);
    if (!d.empty()) degerler.push_back(d);
  }
  std::sort(degerler.begin(), degerler.end());
  degerler.erase(std::unique(degerler.begin(), degerler.end()), degerler.end());
  if (degerler.size() == 1) return degerler.front();
  std::string sonuc;
  for (std::size_t i = 0; i < degerler.size(); ++i) {
    if (i) sonuc += ", ";
    sonuc += degerler[i];
  }
  return depo.ekle(sonuc);
}

std::string_view birlesik_yevmiye(const Grup& g, MetinDeposu& depo) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.yevmiye_no; }, depo);
}

std::string_view birlesik_hesap(const Grup& g, MetinDeposu& depo) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.hesap_kodu; }, depo);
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

bool eslesir(const Ondalik& fark) { return fark.sifir_mi() || tolerans_icinde(fark); }

// Pairs each invoice missing from the ledger with the first unpaired
// ledger-only document of about the same amount. The ledger-only amounts are
// sorted once and a segment tree keeps the lowest unpaired one of every
// amount range, so one lookup costs log n instead of a scan. `Tutar` is the
// exact decimal, or the amounts as whole numbers of one scale when they fit.
template <class Tutar>
class OlasiEslesme {
 public:
  // `tutarlar`: the ledger amounts of the ledger-only rows, in row order.
  OlasiEslesme(const std::vector<Tutar>& tutarlar, Tutar tolerans) : tolerans_(std::move(tolerans)) {
    sirali_.resize(tutarlar.size());
    std::iota(sirali_.begin(), sirali_.end(), uint32_t{0});
    std::stable_sort(sirali_.begin(), sirali_.end(),
                     [&](uint32_t x, uint32_t y) { return tutarlar[x] < tutarlar[y]; });
    sirali_tutar_.reserve(sirali_.size());
    for (uint32_t i : sirali_) sirali_tutar_.push_back(tutarlar[i]);
    boyut_ = 1;
    while (boyut_ < sirali_.size()) boyut_ *= 2;
    agac_.assign(2 * boyut_, kYok);
    konum_.resize(sirali_.size());
    for (std::size_t i = 0; i < sirali_.size(); ++i) {
      agac_[boyut_ + i] = sirali_[i];
      konum_[sirali_[i]] = static_cast<uint32_t>(i);
    }
    for (std::size_t i = boyut_ - 1; i >= 1; --i) agac_[i] = std::min(agac_[2 * i], agac_[2 * i + 1]);
  }

  // The first unpaired ledger-only row within the tolerance of x, paired from now on.
  std::optional<uint32_t> eslestir(const Tutar& x) {
    if (sirali_.empty()) return std::nullopt;
    const Tutar alt = x - tolerans_, ust = x + tolerans_;
    std::size_t l = static_cast<std::size_t>(
        std::lower_bound(sirali_tutar_.begin(), sirali_tutar_.end(), alt) - sirali_tutar_.begin());
    std::size_t r = static_cast<std::size_t>(
        std::upper_bound(sirali_tutar_.begin(), sirali_tutar_.end(), ust) - sirali_tutar_.begin());
    if (l >= r) return std::nullopt;
    uint32_t en_kucuk = en_kucuk_arala(l, r);
    if (en_kucuk == kYok) return std::nullopt;
    std::size_t yaprak = boyut_ + konum_[en_kucuk];
    agac_[yaprak] = kYok;
    for (std::size_t i = yaprak / 2; i >= 1; i /= 2) agac_[i] = std::min(agac_[2 * i], agac_[2 * i + 1]);
    return en_kucuk;
  }

 private:
  static constexpr uint32_t kYok = std::numeric_limits<uint32_t>::max();

  uint32_t en_kucuk_arala(std::size_t l, std::size_t r) const {
    uint32_t m = kYok;
    for (l += boyut_, r += boyut_; l < r; l /= 2, r /= 2) {
      if (l & 1) m = std::min(m, agac_[l++]);
      if (r & 1) m = std::min(m, agac_[--r]);
    }
    return m;
  }

  Tutar tolerans_;
  std::vector<uint32_t> sirali_;     // indices by amount
  std::vector<Tutar> sirali_tutar_;  // the amounts in that order
  std::vector<uint32_t> konum_;      // index -> its place in sirali_
  std::size_t boyut_ = 1;
  std::vector<uint32_t> agac_;       // lowest index per range of sirali_
};

// The pairing of the possible matches: `a` the amounts of the invoices
// missing from the ledger, `b` those of the ledger-only documents, both in
// row order; for each of `a` its partner in `b`. Amounts nearly always have
// two places: then they are compared as whole kuruş, which is the same order.
std::vector<uint32_t> olasi_eslesmeler(const std::vector<Ondalik>& a, const std::vector<Ondalik>& b) {
  constexpr uint32_t kYok = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> ortak(a.size(), kYok);
  if (a.empty() || b.empty()) return ortak;
  using Tam = __int128;
  // Whole numbers of the largest scale, while every value stays far from the
  // ends of 128 bits.
  uint32_t olcek = tolerans().olcek();
  for (const std::vector<Ondalik>* v : {&a, &b})
    for (const Ondalik& d : *v) olcek = std::max(olcek, d.olcek());
  auto tam = [&](const Ondalik& d, Tam& sonuc) {
    const uint32_t fark = olcek - d.olcek();
    if (fark > 9) return false;
    unsigned __int128 m = d.mantis();
    for (uint32_t i = 0; i < fark; ++i) m *= 10;  // < 2^96 * 10^9 < 2^126
    sonuc = d.negatif_mi() ? -static_cast<Tam>(m) : static_cast<Tam>(m);
    return true;
  };
  std::vector<Tam> ta(a.size()), tb(b.size());
  Tam tt = 0;
  bool sigar = tam(tolerans(), tt);
  for (std::size_t i = 0; sigar && i < a.size(); ++i) sigar = tam(a[i], ta[i]);
  for (std::size_t i = 0; sigar && i < b.size(); ++i) sigar = tam(b[i], tb[i]);
  auto eslestir = [&](auto& eslesme, const auto& degerler) {
    for (std::size_t k = 0; k < degerler.size(); ++k)
      if (auto bi = eslesme.eslestir(degerler[k])) ortak[k] = *bi;
  };
  if (sigar) {
    OlasiEslesme<Tam> e(tb, tt);
    eslestir(e, ta);
  } else {
    OlasiEslesme<Ondalik> e(b, tolerans());
    eslestir(e, a);
  }
  return ortak;
}

// Up to eight bytes of `p` as one big-endian number, zeros after the end:
// numbers compare as their bytes do.
uint64_t sekiz_bayt(const char* p, std::size_t n) {
  uint64_t v = 0;
  if (n >= 8) {
    std::memcpy(&v, p, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
  }
  for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (i < n ? static_cast<unsigned char>(p[i]) : 0u);
  return v;
}

// A row's number in 24 bytes, so that sorting moves and compares integers:
// its first sixteen bytes, its length and the row's place. Only numbers that
// agree in all sixteen are compared as texts.
struct NoAnahtari {
  uint64_t no0, no1;
  uint32_t no_uz;
  uint32_t sira;  // the row's place before sorting: equal keys keep their order
};

struct KisaOzet {
  std::size_t operator()(std::string_view a) const { return mutabakat_detay::AnahtarTablosu::ozet(a); }
};

// The rows' date keys, each distinct raw date text turned into its key once
// and ranked among the others: a period has a few dozen distinct dates.
class TarihSiralari {
 public:
  uint32_t ekle(std::string_view ham) {
    auto [it, yeni] = konum_.try_emplace(ham, static_cast<uint32_t>(hamlar_.size()));
    if (yeni) hamlar_.push_back(ham);
    return it->second;
  }
  // For each distinct text its rank; texts with the same key share one.
  std::vector<uint32_t> siralar() const {
    std::vector<std::string> anahtarlar;
    anahtarlar.reserve(hamlar_.size());
    for (std::string_view h : hamlar_) anahtarlar.push_back(siralama_tarihi(h));
    std::vector<uint32_t> sira(hamlar_.size());
    std::iota(sira.begin(), sira.end(), uint32_t{0});
    std::sort(sira.begin(), sira.end(), [&](uint32_t a, uint32_t b) { return anahtarlar[a] < anahtarlar[b]; });
    std::vector<uint32_t> derece(hamlar_.size());
    for (std::size_t i = 0, d = 0; i < sira.size(); ++i) {
      if (i && anahtarlar[sira[i]] != anahtarlar[sira[i - 1]]) ++d;
      derece[sira[i]] = static_cast<uint32_t>(d);
    }
    return derece;
  }

 private:
  std::unordered_map<std::string_view, uint32_t, KisaOzet> konum_;
  std::vector<std::string_view> hamlar_;
};

// The places of `adet` rows, given by their status, date and number, in row
// order; equal rows keep their order. The rows are first counted out into
// buckets of one status rank and one date key, a period has a few hundred,
// and only each bucket is sorted by number. The texts must stay in place
// until it returns.
template <class Durum, class Tarih, class No>
std::vector<uint32_t> sirala(std::size_t adet, Durum durum, Tarih tarih, No no) {
  TarihSiralari tarihler;
  std::vector<uint32_t> kova(adet);
  for (std::size_t i = 0; i < adet; ++i) kova[i] = tarihler.ekle(tarih(i));
  const std::vector<uint32_t> derece = tarihler.siralar();
  const std::size_t tarih_adedi = derece.empty() ? 1 : *std::max_element(derece.begin(), derece.end()) + 1;
  auto durum_yeri = [](int sira) { return sira == 99 ? 4u : static_cast<uint32_t>(sira - 1); };
  std::vector<uint32_t> bas(5 * tarih_adedi + 1, 0);
  for (std::size_t i = 0; i < adet; ++i) {
    kova[i] = durum_yeri(durum_sirasi(durum(i))) * static_cast<uint32_t>(tarih_adedi) + derece[kova[i]];
    ++bas[kova[i] + 1];
  }
  for (std::size_t k = 1; k < bas.size(); ++k) bas[k] += bas[k - 1];
  std::vector<NoAnahtari> anahtarlar(adet);
  {
    std::vector<uint32_t> sonraki(bas.begin(), bas.end() - 1);
    for (std::size_t i = 0; i < adet; ++i) {
      const std::string_view n = no(i);
      NoAnahtari& a = anahtarlar[sonraki[kova[i]]++];
      a.no0 = sekiz_bayt(n.data(), n.size());
      a.no1 = n.size() > 8 ? sekiz_bayt(n.data() + 8, n.size() - 8) : 0;
      a.no_uz = static_cast<uint32_t>(n.size());
      a.sira = static_cast<uint32_t>(i);
    }
  }
  auto once = [&](const NoAnahtari& a, const NoAnahtari& b) {
    if (a.no0 != b.no0) return a.no0 < b.no0;
    if (a.no1 != b.no1) return a.no1 < b.no1;
    if (a.no_uz > 16 || b.no_uz > 16) {
      if (int c = no(a.sira).compare(no(b.sira)); c != 0) return c < 0;
    } else if (a.no_uz != b.no_uz) {
      return a.no_uz < b.no_uz;  // the shorter is a prefix of the other
    }
    return a.sira < b.sira;
  };
  for (std::size_t k = 0; k + 1 < bas.size(); ++k)
    std::sort(anahtarlar.begin() + bas[k], anahtarlar.begin() + bas[k + 1], once);
  std::vector<uint32_t> sira(adet);
  for (std::size_t k = 0; k < adet; ++k) sira[k] = anahtarlar[k].sira;
  return sira;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string_view MetinDeposu::ekle(std::string_view metin) {
  if (metin.empty()) return {};
  if (metin.size() > kalan_) {
    const std::size_t boyut = std::max(kBlok, metin.size());
    bloklar_.push_back(std::make_unique_for_overwrite<char[]>(boyut));
    bos_ = bloklar_.back().get();
    kalan_ = boyut;
  }
  char* yer = bos_;
  const std::size_t n = metin.size();
  const char* k = metin.data();
  // Most texts here are numbers, dates and tax numbers of a few bytes: two
  // overlapping moves instead of a call.
  if (n >= 8 && n <= 16) {
    std::memcpy(yer, k, 8);
    std::memcpy(yer + n - 8, k + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(yer, k, 4);
    std::memcpy(yer + n - 4, k + n - 4, 4);
  } else {
    std::memcpy(yer, k, n);
  }
  bos_ += metin.size();
  kalan_ -= metin.size();
  return {yer, metin.size()};
}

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

// A key of up to sixteen bytes is read as two words.
uint64_t AnahtarTablosu::ozet(std::string_view a) {
  if (a.size() > 16) return std::hash<std::string_view>{}(a);
  // Overlapping loads of fixed size instead of a copy of the key's length,
  // which would be a call: any bytes that depend only on the key will do.
  const char* p = a.data();
  const std::size_t n = a.size();
  uint64_t w[2] = {0, 0};
  if (n >= 8) {
    std::memcpy(&w[0], p, 8);
    std::memcpy(&w[1], p + n - 8, 8);
  } else if (n >= 4) {
    uint32_t u[2];
    std::memcpy(&u[0], p, 4);
    std::memcpy(&u[1], p + n - 4, 4);
    w[0] = static_cast<uint64_t>(u[0]) << 32 | u[1];
  } else {
    for (std::size_t i = 0; i < n; ++i) w[0] = w[0] << 8 | static_cast<unsigned char>(p[i]);
  }
  uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] + n) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

AnahtarTablosu::AnahtarTablosu(std::size_t adet) {
  // At most two thirds full: short probes, and a third less memory to touch
  // than a table kept half empty; any size, not the next power of two.
  yuvalar_.resize(std::max<std::size_t>(16, adet + adet / 2 + 1));
}

bool AnahtarTablosu::ayni(const Yuva& y, uint64_t h, std::string_view anahtar) {
  if (y.ozet != h || y.uzunluk != anahtar.size()) return false;
  if (anahtar.empty()) return true;
  const char* p = anahtar.size() <= kIcerde ? y.bas : y.uzun;
  return std::memcmp(p, anahtar.data(), anahtar.size()) == 0;
}

std::pair<std::size_t, bool> AnahtarTablosu::ekle(uint64_t h, std::string_view anahtar, std::size_t yeni) {
  for (std::size_t i = yer(h);; i = i + 1 == yuvalar_.size() ? 0 : i + 1) {
    Yuva& y = yuvalar_[i];
    if (y.deger == kBos) {
      y.ozet = h;
      y.deger = static_cast<uint32_t>(yeni);
      y.uzunluk = static_cast<uint32_t>(anahtar.size());
      if (anahtar.size() <= kIcerde) {
        if (!anahtar.empty()) std::memcpy(y.bas, anahtar.data(), anahtar.size());
      } else {
        y.uzun = anahtar.data();
      }
      return {yeni, true};
    }
    if (ayni(y, h, anahtar)) return {y.deger, false};
  }
}

std::optional<std::size_t> AnahtarTablosu::bul(uint64_t h, std::string_view anahtar) const {
  for (std::size_t i = yer(h);; i = i + 1 == yuvalar_.size() ? 0 : i + 1) {
    const Yuva& y = yuvalar_[i];
    if (y.deger == kBos) return std::nullopt;
    if (ayni(y, h, anahtar)) return y.deger;
  }
}

}  // namespace mutabakat_detay

BelgeGruplamasi belge_grupla(const std::vector<const Defter191Satiri*>& borc) {
  BelgeGruplamasi g(borc.size());
  const std::size_t n = borc.size();
  std::vector<uint32_t> grup_no(n);
  std::vector<std::string_view> anahtarlar;
  std::vector<uint32_t> adet;
  std::string_view bekleyen[kOnde];
  uint64_t ozetler[kOnde];
  for (std::size_t bas = 0; bas < n; bas += kOnde) {
    const std::size_t son = std::min(n, bas + kOnde);
    for (std::size_t i = bas; i < son; ++i) {
      const Defter191Satiri& s = *borc[i];
      std::string_view anahtar = s.belge_anahtari;
      if (anahtar.empty()) anahtar = g.uretilen.emplace_back(defter_belge_anahtari(s));
      bekleyen[i - bas] = anahtar;
      g.konum.getir(ozetler[i - bas] = mutabakat_detay::AnahtarTablosu::ozet(anahtar));
    }
    for (std::size_t i = bas; i < son; ++i) {
      auto [k, yeni] = g.konum.ekle(ozetler[i - bas], bekleyen[i - bas], anahtarlar.size());
      if (yeni) {
        anahtarlar.push_back(bekleyen[i - bas]);
        adet.push_back(0);
      }
      grup_no[i] = static_cast<uint32_t>(k);
      ++adet[k];
    }
  }
  std::vector<uint32_t> sonraki(anahtarlar.size());
  for (std::size_t k = 0, toplam = 0; k < sonraki.size(); ++k) {
    sonraki[k] = static_cast<uint32_t>(toplam);
    toplam += adet[k];
  }
  g.duz.resize(n);
  g.gruplar.reserve(anahtarlar.size());
  for (std::size_t k = 0; k < anahtarlar.size(); ++k)
    g.gruplar.push_back(Grup{anahtarlar[k], {g.duz.data() + sonraki[k], adet[k]}});
  for (std::size_t i = 0; i < n; ++i) g.duz[sonraki[grup_no[i]]++] = borc[i];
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
  const std::vector<uint32_t> sira = sirala(
      satirlar.size(), [&](std::size_t i) { return satirlar[i].durum.gorunum(); },
      [&](std::size_t i) { return satirlar[i].fatura_tarihi.gorunum(); },
      [&](std::size_t i) { return satirlar[i].fatura_no.gorunum(); });
  std::vector<MutabakatSatiri> yeni;
  yeni.reserve(satirlar.size());
  for (uint32_t i : sira) yeni.push_back(std::move(satirlar[i]));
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
  // What the rows share: the reading, the groups' array of lines (moved, so
  // its buffer and the groups' views stay where they are) and the texts.
  auto paylasilan = std::make_shared<MutabakatDefteri>();
  paylasilan->okuma = std::move(okuma);
  paylasilan->duz = std::move(dizin.duz);
  MetinDeposu& depo = paylasilan->metinler;
  const std::shared_ptr<const MutabakatDefteri> blok = paylasilan;

  std::vector<Ondalik> grup_toplami;
  grup_toplami.reserve(gruplar.size());
  // A document of one line, nearly every one, sums to that line's amount
  // (at two places at least, as 0.00 plus it would be).
  for (std::size_t k = 0; k < gruplar.size(); ++k) {
    if (k + kOnde < gruplar.size()) __builtin_prefetch(&gruplar[k + kOnde].defter_satirlari.front()->tutar);
    const Grup& g = gruplar[k];
    const Ondalik& tek = g.defter_satirlari.front()->tutar;
    grup_toplami.push_back(g.defter_satirlari.size() == 1 && tek.olcek() >= 2 ? tek
                                                                               : defter_toplami(g.defter_satirlari));
  }

  // Each row is first decided and keyed, then built once in its final place:
  // moving whole rows into order costs more than the rest of the work.
  // Ledger-only drafts follow the invoices' in group order, with their
  // number and date in `numaralar` and `tarihler`.
  enum class Tur : uint8_t { Tam, Fark, DefterdeYok, XmlYok };
  static constexpr std::string_view kDurumlar[] = {"TAM_ESLESTI", "TUTAR_FARKI", "DEFTERDE_YOK", "XML_YOK"};
  static constexpr uint32_t kYok = std::numeric_limits<uint32_t>::max();
  struct Taslak {
    uint32_t grup = kYok;
    uint32_t ortak = kYok;  // the draft of the possible match
    Tur durum = Tur::DefterdeYok;
  };
  const std::size_t fatura_adedi = faturalar.size();
  std::vector<Taslak> taslaklar;
  taslaklar.reserve(faturalar.size() + gruplar.size());
  std::vector<char> eslesti(gruplar.size(), 0);
  // Invoices missing from the ledger with a positive VAT, for the possible matches.
  std::vector<uint32_t> a;
  std::vector<Ondalik> a_kdv;
  // Each invoice's rounded VAT and its difference, kept for its row.
  std::vector<Ondalik> xml_kdv, fark;
  xml_kdv.reserve(fatura_adedi);
  fark.reserve(fatura_adedi);
  // In steps over a few invoices at a time: their keys, then their slots,
  // then their groups' sums, each fetched while the step before it ends.
  std::string anahtarlar[kOnde];
  uint64_t ozetler[kOnde];
  uint32_t gruplari[kOnde];
  for (std::size_t bas = 0; bas < fatura_adedi; bas += kOnde) {
    const std::size_t son = std::min(fatura_adedi, bas + kOnde);
    for (std::size_t i = bas; i < son; ++i) {
      fatura_no_anahtari_yaz(faturalar[i].fatura_no, anahtarlar[i - bas]);
      dizin.konum.getir(ozetler[i - bas] = mutabakat_detay::AnahtarTablosu::ozet(anahtarlar[i - bas]));
    }
    for (std::size_t i = bas; i < son; ++i) {
      const std::string& k = anahtarlar[i - bas];
      auto g = k.empty() ? std::nullopt : dizin.konum.bul(ozetler[i - bas], k);
      gruplari[i - bas] = g ? static_cast<uint32_t>(*g) : kYok;
      if (g) __builtin_prefetch(&grup_toplami[*g]);
    }
    for (std::size_t i = bas; i < son; ++i) {
      const Fatura& f = faturalar[i];
      const Ondalik kdv = fatura_kdv_tutari(f);
      s.toplam_xml_kdv += kdv;
      Taslak& t = taslaklar.emplace_back();
      const Ondalik& x = xml_kdv.emplace_back(iki_basamak(kdv));
      const uint32_t g = gruplari[i - bas];
      if (g == kYok) {
        fark.push_back(x);
        if (pozitif(x)) {
          a.push_back(static_cast<uint32_t>(i));
          a_kdv.push_back(x);
        }
        continue;
      }
      eslesti[g] = 1;
      t.grup = g;
      t.durum = eslesir(fark.emplace_back(x - grup_toplami[g])) ? Tur::Tam : Tur::Fark;
    }
  }
  std::vector<std::string_view> numaralar, tarihler;
  std::vector<Ondalik> b_tutar;
  numaralar.reserve(gruplar.size());
  tarihler.reserve(gruplar.size());
  for (std::size_t i = 0; i < gruplar.size(); ++i) {
    if (eslesti[i]) continue;
    Taslak& t = taslaklar.emplace_back();
    t.grup = static_cast<uint32_t>(i);
    t.durum = Tur::XmlYok;
    const Defter191Satiri& ilk = *gruplar[i].defter_satirlari.front();
    numaralar.push_back(!ilk.belge_no.empty() ? std::string_view(ilk.belge_no) : depo.ekle("YEV-" + ilk.yevmiye_no));
    tarihler.push_back(depo.ekle(gib_tarihi(!ilk.belge_tarihi.empty() ? ilk.belge_tarihi : ilk.yevmiye_tarih)));
    b_tutar.push_back(grup_toplami[i]);
  }
  eslesti = {};
  {
    const std::vector<uint32_t> ortak = olasi_eslesmeler(a_kdv, b_tutar);
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (ortak[k] == kYok) continue;
      taslaklar[a[k]].ortak = static_cast<uint32_t>(fatura_adedi + ortak[k]);
      taslaklar[fatura_adedi + ortak[k]].ortak = a[k];
    }
  }
  a = {};
  a_kdv = {};
  b_tutar = {};

  auto numara = [&](std::size_t i) -> std::string_view {
    return i < fatura_adedi ? std::string_view(faturalar[i].fatura_no) : numaralar[i - fatura_adedi];
  };
  std::vector<uint32_t> sira = sirala(
      taslaklar.size(), [&](std::size_t i) { return kDurumlar[static_cast<int>(taslaklar[i].durum)]; },
      [&](std::size_t i) -> std::string_view {
        return i < fatura_adedi ? std::string_view(faturalar[i].tarih_gib) : tarihler[i - fatura_adedi];
      },
      numara);

  // A ledger-only row's journal numbers, for its own row and for the note
  // on its possible match.
  auto yevmiye = [&](uint32_t grup) { return birlesik_yevmiye(gruplar[grup], depo); };
  auto detaylar = [&](uint32_t grup) {
    if (grup == kYok) return DefterDetaylari(blok, 0, 0);
    const Grup& g = gruplar[grup];
    return DefterDetaylari(blok, static_cast<std::size_t>(g.defter_satirlari.data() - blok->duz.data()),
                           g.defter_satirlari.size());
  };
  // The rows are written in the order of the invoices and the groups, each
  // at its sorted place: the inputs are then read front to back, and only
  // the writes jump.
  std::vector<uint32_t> yer(taslaklar.size());
  for (std::size_t k = 0; k < sira.size(); ++k) yer[sira[k]] = static_cast<uint32_t>(k);
  sira = {};
  s.satirlar.resize(taslaklar.size());
  std::string metin;  // a row's explanation while it is written
  for (std::size_t i = 0; i < taslaklar.size(); ++i) {
    // The places are spread over the whole result: each one is fetched a few
    // rows ahead, so that its misses overlap with the work on the rows before.
    if (i + kOnde < taslaklar.size()) {
      const auto yeri = reinterpret_cast<std::uintptr_t>(&s.satirlar[yer[i + kOnde]]);
      for (std::uintptr_t o = yeri & ~std::uintptr_t{63}; o < yeri + sizeof(MutabakatSatiri); o += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(o), 1);
    }
    const Taslak& t = taslaklar[i];
    MutabakatSatiri& r = s.satirlar[yer[i]];
    r.durum = SatirMetni::sabit(kDurumlar[static_cast<int>(t.durum)]);
    r.defter_detaylari = detaylar(t.grup);
    if (t.durum == Tur::XmlYok) {
      const Grup& g = gruplar[t.grup];
      const Defter191Satiri& ilk = *g.defter_satirlari.front();
      r.fatura_no = SatirMetni::sabit(numaralar[i - fatura_adedi]);
      r.fatura_tarihi = SatirMetni::sabit(tarihler[i - fatura_adedi]);
      r.cari_unvan = SatirMetni::sabit(!ilk.satir_aciklama.empty()   ? std::string_view(ilk.satir_aciklama)
                                       : !ilk.madde_aciklama.empty() ? std::string_view(ilk.madde_aciklama)
                                                                     : std::string_view("Defter Kaydı"));
      r.defter_kdv = grup_toplami[t.grup];
      r.fark = -r.defter_kdv;
      r.durum_etiketi = SatirMetni::sabit("XML'İ YOK");
      r.yevmiye_no = SatirMetni::sabit(yevmiye(t.grup));
      r.hesap_kodu = SatirMetni::sabit(birlesik_hesap(g, depo));
      if (t.ortak == kYok) {
        r.aciklama = SatirMetni::sabit(kXmlYok);
      } else {
        const Fatura& fa = faturalar[t.ortak];
        metin.assign(kXmlYok);
        metin += " | OLASI EŞLEŞME: XML'de aynı tutarlı (" + tl_metni(xml_kdv[t.ortak]) + " TL) '" +
                 fa.fatura_no + "' numaralı fatura var; belge numarası hatalı girilmiş olabilir.";
        r.aciklama = SatirMetni::sabit(depo.ekle(metin));
      }
      ++s.xml_olmayan_adet;
      s.xml_olmayan_kdv += r.defter_kdv;
      continue;
    }
    const Fatura& f = faturalar[i];
    r.fatura_no = SatirMetni::sabit(depo.ekle(f.fatura_no));
    r.fatura_tarihi = SatirMetni::sabit(depo.ekle(f.tarih_gib));
    r.cari_unvan = SatirMetni::sabit(depo.ekle(f.karsi_unvan));
    r.cari_vkn = SatirMetni::sabit(depo.ekle(f.karsi_vkn));
    r.dosya_yolu = SatirMetni::sabit(depo.ekle(f.dosya_yolu));
    r.xml_matrah = f.matrah;
    r.xml_kdv = xml_kdv[i];
    r.fark = fark[i];
    if (t.durum == Tur::DefterdeYok) {
      r.durum_etiketi = SatirMetni::sabit("DEFTERDE YOK");
      if (t.ortak == kYok) {
        r.aciklama = SatirMetni::sabit(kDefterdeYok);
      } else {
        const uint32_t bg = taslaklar[t.ortak].grup;
        metin.assign(kDefterdeYok);
        metin += " | OLASI EŞLEŞME: e-Defter'de aynı tutarlı (" + tl_metni(grup_toplami[bg]) + " TL) '";
        metin += numaralar[t.ortak - fatura_adedi];
        metin += "' numaralı kayıt var (Yevmiye: ";
        metin += yevmiye(bg);
        metin += "); belge numarası hatalı girilmiş olabilir.";
        r.aciklama = SatirMetni::sabit(depo.ekle(metin));
      }
      ++s.defterde_olmayan_adet;
      s.defterde_olmayan_kdv += r.xml_kdv;
      continue;
    }
    const Grup& g = gruplar[t.grup];
    r.defter_kdv = grup_toplami[t.grup];
    r.yevmiye_no = SatirMetni::sabit(yevmiye(t.grup));
    r.hesap_kodu = SatirMetni::sabit(birlesik_hesap(g, depo));
    if (t.durum == Tur::Tam) {
      r.durum_etiketi = SatirMetni::sabit("TAM UYUMLU");
      r.aciklama = SatirMetni::sabit(kTamUyumlu);
      ++s.tam_eslesen_adet;
      s.tam_eslesen_kdv += r.xml_kdv;
      continue;
    }
    r.durum_etiketi = SatirMetni::sabit("TUTAR FARKI");
    metin = "XML KDV'si (" + tl_metni(r.xml_kdv) + " TL) ile resmi defterdeki 191 KDV'si (" + tl_metni(r.defter_kdv) +
            " TL) farklı! Fark: " + tl_metni(r.fark) + " TL";
    if (pozitif(f.tevkif_edilen_kdv) && tolerans_icinde(r.defter_kdv - f.indirilen_kdv)) {
      metin += " | Tevkifatlı fatura: defterde yalnız satıcıya ödenen KDV kayıtlı; tevkif edilen " +
               tl_metni(f.tevkif_edilen_kdv) + " TL 191'e işlenmemiş (KDV-2 ile ayrıca indirim konusu yapılır).";
    }
    if (mukerrer_kayit_mi(g.defter_satirlari, r.xml_kdv, f.indirilen_kdv, f.tevkif_edilen_kdv)) {
      r.durum_etiketi = SatirMetni::sabit("TUTAR FARKI (MÜKERRER KAYIT)");
      metin += " | Aynı belge e-Defter'de " + std::to_string(g.defter_satirlari.size()) +
               " satır olarak kayıtlı (Yevmiye: ";
      metin += r.yevmiye_no;
      metin += "); mükerrer kayıt şüphesi, muhasebeci düzeltmeli.";
    }
    r.aciklama = SatirMetni::sabit(depo.ekle(metin));
    ++s.tutar_farki_adet;
    s.toplam_fark += r.fark.mutlak();
  }
  s.tam_uyumlu_mu = s.tutar_farki_adet == 0 && s.defterde_olmayan_adet == 0 && s.xml_olmayan_adet == 0;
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
