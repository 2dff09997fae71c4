#include "reconciler.hpp"

#include <algorithm>
#include <limits>
#include <memory_resource>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

// The texts the reconciliation writes for its rows (the invoices' texts,
// joined journal lists, notes) go into one arena instead of a string each;
// the rows' other texts point into the ledger reading itself.
struct MutabakatDefteri {
  std::shared_ptr<const Defter191Okumasi> okuma;
  std::vector<Defter191Satiri> kendi;  // the lines of a row made by hand
  std::vector<const Defter191Satiri*> duz;
  std::pmr::monotonic_buffer_resource metin_alani;

  std::string_view ekle(std::string_view metin) {
    if (metin.empty()) return {};
    char* yer = static_cast<char*>(metin_alani.allocate(metin.size(), 1));
    metin.copy(yer, metin.size());
    return {yer, metin.size()};
  }
};

namespace {

const Ondalik& tolerans() {
  static const Ondalik t = *Ondalik::parcalardan(2, 2, false);
  return t;
}

bool tolerans_icinde(const Ondalik& fark) { return fark.mutlak() <= tolerans(); }

bool pozitif(const Ondalik& d) { return !d.sifir_mi() && !d.negatif_mi(); }

Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

bool eslesir(const Ondalik& fark) { return fark.sifir_mi() || tolerans_icinde(fark); }

using Grup = BelgeGruplamasi::Grup;

constexpr uint32_t kYok = std::numeric_limits<uint32_t>::max();

// In the order of the enum.
constexpr std::string_view kDurumKodlari[] = {"DEFTERDE_YOK", "TUTAR_FARKI", "XML_YOK", "TAM_ESLESTI"};

// The fixed sentences of the rows: every row points at one of them until a
// note is appended.
constexpr std::string_view kTamUyumlu = "Fatura ve KDV tutarı e-Defter 191 kaydı ile birebir uyuşuyor.";
constexpr std::string_view kDefterdeYok =
    "Fatura XML klasöründe mevcut ancak e-Defter 191 hesabında kayıtlı değil! (GİB iade kuralı: "
    "Deftere girmeyen fatura iadeye konu edilemez)";
constexpr std::string_view kXmlYok =
    "E-Defter 191 hesabında borç kaydı mevcut fakat alis_faturalari klasöründe e-Fatura/e-Arşiv "
    "XML'i bulunamadı.";

// The line's document key: its `belge_anahtari`, or one made of its journal
// and line numbers when it has no document number.
std::string defter_belge_anahtari(const Defter191Satiri& satir) {
  if (!satir.belge_anahtari.empty()) return satir.belge_anahtari;
  return "NO_DOC_" + satir.yevmiye_no + "_" + satir.satir_no;
}

// Distinct non-empty values, sorted by bytes, ", "-joined: one journal number
// repeated over the lines of a document shows once. A document of one line,
// nearly every one, shows that line's own text.
template <class Alan>
std::string_view birlesik(std::span<const Defter191Satiri* const> satirlar, Alan alan, MutabakatDefteri& defter) {
  if (satirlar.size() == 1) return alan(*satirlar.front());
  std::vector<std::string_view> degerler;
  for (const Defter191Satiri* s : satirlar)
    if (const std::string& d = alan(*s); !d.empty()) degerler.push_back(d);
  std::sort(degerler.begin(), degerler.end());
  degerler.erase(std::unique(degerler.begin(), degerler.end()), degerler.end());
  if (degerler.size() == 1) return degerler.front();
  std::string sonuc;
  for (std::size_t i = 0; i < degerler.size(); ++i) {
    if (i) sonuc += ", ";
    sonuc += degerler[i];
  }
  return defter.ekle(sonuc);
}

std::string_view birlesik_yevmiye(const Grup& g, MutabakatDefteri& defter) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.yevmiye_no; },
                  defter);
}

std::string_view birlesik_hesap(const Grup& g, MutabakatDefteri& defter) {
  return birlesik(g.defter_satirlari, [](const Defter191Satiri& s) -> const std::string& { return s.hesap_kodu; },
                  defter);
}

// Pairs each invoice missing from the ledger with the first unpaired
// ledger-only document of about the same amount. The ledger-only amounts are
// sorted once and a segment tree keeps the lowest unpaired one of every
// amount range, so one lookup costs log n instead of a scan.
class OlasiEslesme {
 public:
  // `tutarlar`: the ledger amounts of the ledger-only rows, in row order.
  explicit OlasiEslesme(const std::vector<Ondalik>& tutarlar) {
    sirali_.resize(tutarlar.size());
    std::iota(sirali_.begin(), sirali_.end(), uint32_t{0});
    std::stable_sort(sirali_.begin(), sirali_.end(),
                     [&](uint32_t x, uint32_t y) { return tutarlar[x] < tutarlar[y]; });
    sirali_tutar_.reserve(sirali_.size());
    for (uint32_t i : sirali_) sirali_tutar_.push_back(tutarlar[i]);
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
  std::optional<uint32_t> eslestir(const Ondalik& x) {
    if (sirali_.empty()) return std::nullopt;
    const auto l = std::lower_bound(sirali_tutar_.begin(), sirali_tutar_.end(), x - tolerans());
    const auto r = std::upper_bound(sirali_tutar_.begin(), sirali_tutar_.end(), x + tolerans());
    if (l >= r) return std::nullopt;
    const uint32_t en_kucuk = en_kucuk_arala(static_cast<std::size_t>(l - sirali_tutar_.begin()),
                                             static_cast<std::size_t>(r - sirali_tutar_.begin()));
    if (en_kucuk == kYok) return std::nullopt;
    const std::size_t yaprak = boyut_ + konum_[en_kucuk];
    agac_[yaprak] = kYok;
    for (std::size_t i = yaprak / 2; i >= 1; i /= 2) agac_[i] = std::min(agac_[2 * i], agac_[2 * i + 1]);
    return en_kucuk;
  }

 private:
  uint32_t en_kucuk_arala(std::size_t l, std::size_t r) const {
    uint32_t m = kYok;
    for (l += boyut_, r += boyut_; l < r; l /= 2, r /= 2) {
      if (l & 1) m = std::min(m, agac_[l++]);
      if (r & 1) m = std::min(m, agac_[--r]);
    }
    return m;
  }

  std::vector<uint32_t> sirali_;     // indices by amount
  std::vector<Ondalik> sirali_tutar_;  // the amounts in that order
  std::vector<uint32_t> konum_;      // index -> its place in sirali_
  std::size_t boyut_ = 1;
  std::vector<uint32_t> agac_;  // lowest index per range of sirali_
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
  std::unordered_map<std::string_view, uint32_t> konum_;
  std::vector<std::string_view> hamlar_;
};

// The places of `adet` rows in row order, given their status, date and
// number; equal rows keep their order. The texts must stay in place until
// it returns.
template <class Durum, class Tarih, class No>
std::vector<uint32_t> sirala(std::size_t adet, Durum durum, Tarih tarih, No no) {
  struct Anahtar {
    MutabakatDurumu durum;
    uint32_t tarih;  // the date key's rank
    std::string_view no;
    uint32_t sira;  // the row's place before sorting
  };
  TarihSiralari tarihler;
  std::vector<Anahtar> anahtarlar(adet);
  for (std::size_t i = 0; i < adet; ++i)
    anahtarlar[i] = {durum(i), tarihler.ekle(tarih(i)), no(i), static_cast<uint32_t>(i)};
  const std::vector<uint32_t> derece = tarihler.siralar();
  for (Anahtar& a : anahtarlar) a.tarih = derece[a.tarih];
  std::sort(anahtarlar.begin(), anahtarlar.end(), [](const Anahtar& a, const Anahtar& b) {
    return std::tie(a.durum, a.tarih, a.no, a.sira) < std::tie(b.durum, b.tarih, b.no, b.sira);
  });
  std::vector<uint32_t> sira(adet);
  for (std::size_t k = 0; k < adet; ++k) sira[k] = anahtarlar[k].sira;
  return sira;
}

// ---------------------------------------------------------------------------
// The reconciliation's steps: decide each row, pair the possible matches,
// order the rows, write each once in its place.
// ---------------------------------------------------------------------------

// A row decided before it is written.
struct Taslak {
  MutabakatDurumu durum = MutabakatDurumu::DefterdeYok;
  uint32_t grup = kYok;   // its ledger document
  uint32_t ortak = kYok;  // the draft of its possible match
};

// What the steps share. The drafts are the invoices' in input order, then
// one per ledger document no invoice matched, in group order.
struct Calisma {
  Calisma(std::span<const Fatura> f, const std::vector<Grup>& g, std::shared_ptr<MutabakatDefteri> d)
      : faturalar(f), gruplar(g), defter(*d), paylasilan(std::move(d)) {
    grup_toplami.reserve(gruplar.size());
    for (const Grup& k : gruplar) grup_toplami.push_back(defter_toplami(k.defter_satirlari));
    taslaklar.reserve(faturalar.size() + gruplar.size());
    xml_kdv.reserve(faturalar.size());
    fark.reserve(faturalar.size());
  }

  std::span<const Fatura> faturalar;
  const std::vector<Grup>& gruplar;
  MutabakatDefteri& defter;
  std::shared_ptr<const MutabakatDefteri> paylasilan;  // the same, for the rows' windows
  std::vector<Ondalik> grup_toplami;
  std::vector<Taslak> taslaklar;
  std::vector<Ondalik> xml_kdv, fark;              // each invoice's rounded VAT and its difference
  std::vector<std::string_view> numaralar, tarihler;  // each ledger-only row's number and date

  const Taslak& defter_taslagi(std::size_t k) const { return taslaklar[faturalar.size() + k]; }
  std::size_t defter_sirasi(uint32_t taslak) const { return taslak - faturalar.size(); }
  DefterDetaylari detaylar(uint32_t grup) const {
    if (grup == kYok) return DefterDetaylari(paylasilan, {});
    return DefterDetaylari(paylasilan, gruplar[grup].defter_satirlari);
  }
};

// An invoice is booked when its number key names a ledger document; then its
// rounded VAT is compared with the document's sum. Returns the invoices
// missing from the ledger with a positive VAT, which may have been booked
// under a mistyped number.
std::vector<uint32_t> faturalari_karara_bagla(Calisma& c, const BelgeGruplamasi& dizin, MutabakatSonucu& s,
                                              std::vector<char>& eslesti) {
  std::vector<uint32_t> eksikler;
  std::string anahtar;
  for (std::size_t i = 0; i < c.faturalar.size(); ++i) {
    const Fatura& f = c.faturalar[i];
    const Ondalik kdv = fatura_kdv_tutari(f);
    s.toplam_xml_kdv += kdv;
    const Ondalik& x = c.xml_kdv.emplace_back(iki_basamak(kdv));
    Taslak& t = c.taslaklar.emplace_back();
    fatura_no_anahtari_yaz(f.fatura_no, anahtar);
    const std::optional<std::size_t> g = dizin.bul(anahtar);
    if (!g) {
      c.fark.push_back(x);
      if (pozitif(x)) eksikler.push_back(static_cast<uint32_t>(i));
      continue;
    }
    eslesti[*g] = 1;
    t.grup = static_cast<uint32_t>(*g);
    const bool esit = eslesir(c.fark.emplace_back(x - c.grup_toplami[*g]));
    t.durum = esit ? MutabakatDurumu::TamEslesti : MutabakatDurumu::TutarFarki;
  }
  return eksikler;
}

// A ledger document no invoice names is a row of its own, under its document
// number (or its journal number) and date.
void defter_belgelerini_ekle(Calisma& c, const std::vector<char>& eslesti) {
  for (std::size_t i = 0; i < c.gruplar.size(); ++i) {
    if (eslesti[i]) continue;
    c.taslaklar.push_back(Taslak{MutabakatDurumu::XmlYok, static_cast<uint32_t>(i), kYok});
    const Defter191Satiri& ilk = *c.gruplar[i].defter_satirlari.front();
    c.numaralar.push_back(!ilk.belge_no.empty() ? std::string_view(ilk.belge_no)
                                                : c.defter.ekle("YEV-" + ilk.yevmiye_no));
    c.tarihler.push_back(c.defter.ekle(gib_tarihi(!ilk.belge_tarihi.empty() ? ilk.belge_tarihi : ilk.yevmiye_tarih)));
  }
}

// Each invoice missing from the ledger is paired, in input order, with the
// first unpaired ledger-only document within the tolerance of its VAT.
void olasi_eslesmeleri_bagla(Calisma& c, const std::vector<uint32_t>& eksikler) {
  const std::size_t fatura_adedi = c.faturalar.size();
  const std::size_t defter_adedi = c.taslaklar.size() - fatura_adedi;
  if (eksikler.empty() || defter_adedi == 0) return;
  std::vector<Ondalik> tutarlar;
  tutarlar.reserve(defter_adedi);
  for (std::size_t k = 0; k < defter_adedi; ++k) tutarlar.push_back(c.grup_toplami[c.defter_taslagi(k).grup]);
  OlasiEslesme eslesme(tutarlar);
  for (uint32_t i : eksikler) {
    const std::optional<uint32_t> k = eslesme.eslestir(c.xml_kdv[i]);
    if (!k) continue;
    c.taslaklar[i].ortak = static_cast<uint32_t>(fatura_adedi + *k);
    c.taslaklar[fatura_adedi + *k].ortak = i;
  }
}

// The drafts' places in the result.
std::vector<uint32_t> taslak_yerleri(const Calisma& c) {
  const std::size_t fatura_adedi = c.faturalar.size();
  const std::vector<uint32_t> sira = sirala(
      c.taslaklar.size(), [&](std::size_t i) { return c.taslaklar[i].durum; },
      [&](std::size_t i) -> std::string_view {
        return i < fatura_adedi ? std::string_view(c.faturalar[i].tarih_gib) : c.tarihler[i - fatura_adedi];
      },
      [&](std::size_t i) -> std::string_view {
        return i < fatura_adedi ? std::string_view(c.faturalar[i].fatura_no) : c.numaralar[i - fatura_adedi];
      });
  std::vector<uint32_t> yer(sira.size());
  for (std::size_t k = 0; k < sira.size(); ++k) yer[sira[k]] = static_cast<uint32_t>(k);
  return yer;
}

void defter_satirini_yaz(MutabakatSatiri& r, const Calisma& c, std::size_t i, MutabakatSonucu& s) {
  const Taslak& t = c.taslaklar[i];
  const std::size_t k = c.defter_sirasi(static_cast<uint32_t>(i));
  const Grup& g = c.gruplar[t.grup];
  const Defter191Satiri& ilk = *g.defter_satirlari.front();
  r.fatura_no = SatirMetni::sabit(c.numaralar[k]);
  r.fatura_tarihi = SatirMetni::sabit(c.tarihler[k]);
  r.cari_unvan = SatirMetni::sabit(!ilk.satir_aciklama.empty()   ? std::string_view(ilk.satir_aciklama)
                                   : !ilk.madde_aciklama.empty() ? std::string_view(ilk.madde_aciklama)
                                                                 : std::string_view("Defter Kaydı"));
  r.defter_kdv = c.grup_toplami[t.grup];
  r.fark = -r.defter_kdv;
  r.durum_etiketi = SatirMetni::sabit("XML'İ YOK");
  r.yevmiye_no = SatirMetni::sabit(birlesik_yevmiye(g, c.defter));
  r.hesap_kodu = SatirMetni::sabit(birlesik_hesap(g, c.defter));
  if (t.ortak == kYok) {
    r.aciklama = SatirMetni::sabit(kXmlYok);
  } else {
    const Fatura& fa = c.faturalar[t.ortak];
    const std::string metin = std::string(kXmlYok) + " | OLASI EŞLEŞME: XML'de aynı tutarlı (" +
                              tl_metni(c.xml_kdv[t.ortak]) + " TL) '" + fa.fatura_no +
                              "' numaralı fatura var; belge numarası hatalı girilmiş olabilir.";
    r.aciklama = SatirMetni::sabit(c.defter.ekle(metin));
  }
  ++s.xml_olmayan_adet;
  s.xml_olmayan_kdv += r.defter_kdv;
}

void defterde_olmayani_yaz(MutabakatSatiri& r, const Calisma& c, const Taslak& t, MutabakatSonucu& s) {
  r.durum_etiketi = SatirMetni::sabit("DEFTERDE YOK");
  if (t.ortak == kYok) {
    r.aciklama = SatirMetni::sabit(kDefterdeYok);
  } else {
    const uint32_t bg = c.taslaklar[t.ortak].grup;
    const std::string metin = std::string(kDefterdeYok) + " | OLASI EŞLEŞME: e-Defter'de aynı tutarlı (" +
                              tl_metni(c.grup_toplami[bg]) + " TL) '" +
                              std::string(c.numaralar[c.defter_sirasi(t.ortak)]) + "' numaralı kayıt var (Yevmiye: " +
                              std::string(birlesik_yevmiye(c.gruplar[bg], c.defter)) +
                              "); belge numarası hatalı girilmiş olabilir.";
    r.aciklama = SatirMetni::sabit(c.defter.ekle(metin));
  }
  ++s.defterde_olmayan_adet;
  s.defterde_olmayan_kdv += r.xml_kdv;
}

// The ledger holds another amount than the invoice. Two causes are named: a
// withheld invoice booked with only the seller's part, and a double booking.
std::string tutar_farki_metni(const MutabakatSatiri& r, const Fatura& f, const Grup& g, bool mukerrer) {
  std::string metin = "XML KDV'si (" + tl_metni(r.xml_kdv) + " TL) ile resmi defterdeki 191 KDV'si (" +
                      tl_metni(r.defter_kdv) + " TL) farklı! Fark: " + tl_metni(r.fark) + " TL";
  if (pozitif(f.tevkif_edilen_kdv) && tolerans_icinde(r.defter_kdv - f.indirilen_kdv)) {
    metin += " | Tevkifatlı fatura: defterde yalnız satıcıya ödenen KDV kayıtlı; tevkif edilen " +
             tl_metni(f.tevkif_edilen_kdv) + " TL 191'e işlenmemiş (KDV-2 ile ayrıca indirim konusu yapılır).";
  }
  if (mukerrer) {
    metin += " | Aynı belge e-Defter'de " + std::to_string(g.defter_satirlari.size()) +
             " satır olarak kayıtlı (Yevmiye: " + r.yevmiye_no + "); mükerrer kayıt şüphesi, muhasebeci düzeltmeli.";
  }
  return metin;
}

void eslesen_faturayi_yaz(MutabakatSatiri& r, const Calisma& c, const Fatura& f, const Taslak& t,
                          MutabakatSonucu& s) {
  const Grup& g = c.gruplar[t.grup];
  r.defter_kdv = c.grup_toplami[t.grup];
  r.yevmiye_no = SatirMetni::sabit(birlesik_yevmiye(g, c.defter));
  r.hesap_kodu = SatirMetni::sabit(birlesik_hesap(g, c.defter));
  if (t.durum == MutabakatDurumu::TamEslesti) {
    r.durum_etiketi = SatirMetni::sabit("TAM UYUMLU");
    r.aciklama = SatirMetni::sabit(kTamUyumlu);
    ++s.tam_eslesen_adet;
    s.tam_eslesen_kdv += r.xml_kdv;
    return;
  }
  const bool mukerrer = mukerrer_kayit_mi(g.defter_satirlari, r.xml_kdv, f.indirilen_kdv, f.tevkif_edilen_kdv);
  r.durum_etiketi = SatirMetni::sabit(mukerrer ? "TUTAR FARKI (MÜKERRER KAYIT)" : "TUTAR FARKI");
  r.aciklama = SatirMetni::sabit(c.defter.ekle(tutar_farki_metni(r, f, g, mukerrer)));
  ++s.tutar_farki_adet;
  s.toplam_fark += r.fark.mutlak();
}

void fatura_satirini_yaz(MutabakatSatiri& r, const Calisma& c, std::size_t i, MutabakatSonucu& s) {
  const Taslak& t = c.taslaklar[i];
  const Fatura& f = c.faturalar[i];
  // The invoices' texts are copied: the result outlives its inputs.
  r.fatura_no = SatirMetni::sabit(c.defter.ekle(f.fatura_no));
  r.fatura_tarihi = SatirMetni::sabit(c.defter.ekle(f.tarih_gib));
  r.cari_unvan = SatirMetni::sabit(c.defter.ekle(f.karsi_unvan));
  r.cari_vkn = SatirMetni::sabit(c.defter.ekle(f.karsi_vkn));
  r.dosya_yolu = SatirMetni::sabit(c.defter.ekle(f.dosya_yolu));
  r.xml_matrah = f.matrah;
  r.xml_kdv = c.xml_kdv[i];
  r.fark = c.fark[i];
  if (t.durum == MutabakatDurumu::DefterdeYok) defterde_olmayani_yaz(r, c, t, s);
  else eslesen_faturayi_yaz(r, c, f, t, s);
}

}  // namespace

// ---------------------------------------------------------------------------

std::string_view durum_kodu(MutabakatDurumu durum) { return kDurumKodlari[static_cast<std::size_t>(durum)]; }

std::optional<MutabakatDurumu> durum_kodu_oku(std::string_view kod) {
  for (std::size_t i = 0; i < std::size(kDurumKodlari); ++i)
    if (kod == kDurumKodlari[i]) return static_cast<MutabakatDurumu>(i);
  return std::nullopt;
}

void SatirMetni::kopyala(std::string_view metin) {
  if (metin.empty()) {
    metin_ = {};
    kendi_.reset();
    return;
  }
  kendi_ = std::make_unique_for_overwrite<char[]>(metin.size());
  metin.copy(kendi_.get(), metin.size());
  metin_ = {kendi_.get(), metin.size()};
}

DefterDetaylari::DefterDetaylari(std::vector<Defter191Satiri> satirlar) {
  if (satirlar.empty()) return;
  auto d = std::make_shared<MutabakatDefteri>();
  d->kendi = std::move(satirlar);
  for (const Defter191Satiri& s : d->kendi) d->duz.push_back(&s);
  satirlar_ = d->duz;
  defter_ = std::move(d);
}

std::optional<std::size_t> BelgeGruplamasi::bul(std::string_view anahtar) const {
  if (anahtar.empty()) return std::nullopt;
  const auto it = konum.find(anahtar);
  if (it == konum.end()) return std::nullopt;
  return it->second;
}

BelgeGruplamasi belge_grupla(const std::vector<const Defter191Satiri*>& borc) {
  BelgeGruplamasi g;
  g.konum.reserve(borc.size());
  std::vector<uint32_t> grup_no(borc.size());
  std::vector<std::string_view> anahtarlar;
  std::vector<uint32_t> adet;
  for (std::size_t i = 0; i < borc.size(); ++i) {
    std::string_view anahtar = borc[i]->belge_anahtari;
    if (anahtar.empty()) anahtar = g.uretilen.emplace_back(defter_belge_anahtari(*borc[i]));
    const auto [it, yeni] = g.konum.try_emplace(anahtar, static_cast<uint32_t>(anahtarlar.size()));
    if (yeni) {
      anahtarlar.push_back(anahtar);
      adet.push_back(0);
    }
    grup_no[i] = it->second;
    ++adet[it->second];
  }
  // The lines are counted out group after group into one array.
  std::vector<uint32_t> sonraki(anahtarlar.size());
  for (std::size_t k = 0, toplam = 0; k < sonraki.size(); ++k) {
    sonraki[k] = static_cast<uint32_t>(toplam);
    toplam += adet[k];
  }
  g.duz.resize(borc.size());
  g.gruplar.reserve(anahtarlar.size());
  for (std::size_t k = 0; k < anahtarlar.size(); ++k)
    g.gruplar.push_back(Grup{anahtarlar[k], {g.duz.data() + sonraki[k], adet[k]}});
  for (std::size_t i = 0; i < borc.size(); ++i) g.duz[sonraki[grup_no[i]]++] = borc[i];
  return g;
}

std::vector<const Defter191Satiri*> borc_satirlari(std::span<const Defter191Satiri> satirlar) {
  std::vector<const Defter191Satiri*> borc;
  borc.reserve(satirlar.size());
  for (const Defter191Satiri& s : satirlar)
    if (s.borc_alacak == "D") borc.push_back(&s);
  return borc;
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
  const std::string_view t = kirp(tarih);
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
  if (auto c = a.durum <=> b.durum; c != 0) return c;
  if (auto c = siralama_tarihi(a.fatura_tarihi) <=> siralama_tarihi(b.fatura_tarihi); c != 0) return c;
  return a.fatura_no <=> b.fatura_no;
}

void mutabakat_satirlarini_sirala(std::vector<MutabakatSatiri>& satirlar) {
  if (satirlar.size() < 2) return;
  const std::vector<uint32_t> sira = sirala(
      satirlar.size(), [&](std::size_t i) { return satirlar[i].durum; },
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
  const std::vector<const Defter191Satiri*> borc = borc_satirlari(okuma->satirlar);
  s.toplam_xml_adet = faturalar.size();
  s.toplam_defter_adet = borc.size();
  s.toplam_defter_borc = okuma->borc_toplami;
  BelgeGruplamasi dizin = belge_grupla(borc);
  // The rows share the reading and the groups' array of lines (moved, so
  // the groups' views stay where they are) with the texts written for them.
  auto defter = std::make_shared<MutabakatDefteri>();
  defter->okuma = std::move(okuma);
  defter->duz = std::move(dizin.duz);
  s.defter = defter;

  Calisma c(faturalar, dizin.gruplar, defter);

  std::vector<char> eslesti(c.gruplar.size(), 0);
  const std::vector<uint32_t> eksikler = faturalari_karara_bagla(c, dizin, s, eslesti);
  defter_belgelerini_ekle(c, eslesti);
  olasi_eslesmeleri_bagla(c, eksikler);
  const std::vector<uint32_t> yer = taslak_yerleri(c);

  // Written in the order of the invoices and the groups, each at its place:
  // the inputs are read front to back, only the writes jump.
  s.satirlar.resize(c.taslaklar.size());
  for (std::size_t i = 0; i < c.taslaklar.size(); ++i) {
    MutabakatSatiri& r = s.satirlar[yer[i]];
    const Taslak& t = c.taslaklar[i];
    r.durum = t.durum;
    r.defter_detaylari = c.detaylar(t.grup);
    if (t.durum == MutabakatDurumu::XmlYok) defter_satirini_yaz(r, c, i, s);
    else fatura_satirini_yaz(r, c, i, s);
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
    if (r.durum != MutabakatDurumu::XmlYok) continue;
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
                                      {"durum", durum_kodu(r.durum)},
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
