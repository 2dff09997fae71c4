#pragma once
// Reconciliation of ledger account 191 with the purchase invoices of one
// period: every invoice and every ledger document that no invoice matches
// becomes a row with its status, and the result counts and sums the groups.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "edefter.hpp"
#include "fatura_durum.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace motor {

// A row text in twelve bytes: a view on a text that lives as long as the
// row (one of the program's fixed sentences, or a text the reconciliation
// holds once for all its rows), or a copy of its own once the text is set
// or changed. A period's quarter of a million rows carry eleven of them,
// and a string each would be four hundred bytes and an allocation a row;
// the address is kept as two halves so that the text packs on four bytes.
class SatirMetni {
 public:
  SatirMetni() = default;
  SatirMetni(std::string_view metin) { kopyala(metin); }
  SatirMetni(const std::string& metin) : SatirMetni(std::string_view(metin)) {}
  SatirMetni(const char* metin) : SatirMetni(std::string_view(metin)) {}
  SatirMetni(const SatirMetni& b) {
    if (b.sahip()) kopyala(b.gorunum());
    else alt_ = b.alt_, ust_ = b.ust_, uz_ = b.uz_;
  }
  SatirMetni(SatirMetni&& b) noexcept : alt_(b.alt_), ust_(b.ust_), uz_(b.uz_) { b.birak(); }
  SatirMetni& operator=(const SatirMetni& b) {
    if (this != &b) *this = SatirMetni(b);
    return *this;
  }
  SatirMetni& operator=(SatirMetni&& b) noexcept {
    if (this != &b) {
      sil();
      alt_ = b.alt_, ust_ = b.ust_, uz_ = b.uz_;
      b.birak();
    }
    return *this;
  }
  ~SatirMetni() { sil(); }

  // A view, no copy: `metin` must outlive every copy of the row, as a
  // literal does, or a text held by the row's own result.
  static SatirMetni sabit(std::string_view metin) {
    SatirMetni m;
    m.adres(metin.data());
    m.uz_ = static_cast<uint32_t>(metin.size());
    return m;
  }

  std::string_view gorunum() const { return {uz_ ? veri() : "", size()}; }
  operator std::string_view() const { return gorunum(); }
  std::string metin() const { return std::string(gorunum()); }
  bool empty() const { return size() == 0; }
  std::size_t size() const { return uz_ & ~kSahip; }
  std::size_t find(std::string_view parca, std::size_t bas = 0) const { return gorunum().find(parca, bas); }
  void clear() { *this = SatirMetni(); }

  SatirMetni& operator+=(std::string_view ek) {
    if (ek.empty()) return *this;
    const std::size_t uz = size();
    char* yeni = new char[uz + ek.size()];
    if (uz) std::memcpy(yeni, veri(), uz);
    std::memcpy(yeni + uz, ek.data(), ek.size());
    sil();
    adres(yeni);
    uz_ = static_cast<uint32_t>(uz + ek.size()) | kSahip;
    return *this;
  }

  friend bool operator==(const SatirMetni& a, std::string_view b) { return a.gorunum() == b; }
  friend std::strong_ordering operator<=>(const SatirMetni& a, std::string_view b) { return a.gorunum() <=> b; }
  friend std::string operator+(const SatirMetni& a, std::string_view b) { return std::string(a.gorunum()).append(b); }
  friend std::string operator+(std::string a, const SatirMetni& b) { return std::move(a.append(b.gorunum())); }
  friend std::string operator+(const char* a, const SatirMetni& b) { return std::string(a).append(b.gorunum()); }
  friend std::ostream& operator<<(std::ostream& o, const SatirMetni& m) { return o << m.gorunum(); }
  friend void to_json(nlohmann::json& j, const SatirMetni& m) { j = m.gorunum(); }

 private:
  static constexpr uint32_t kSahip = 0x80000000u;  // the text is ours, from new[]

  const char* veri() const {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<uint64_t>(ust_) << 32 | alt_));
  }
  void adres(const char* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    alt_ = static_cast<uint32_t>(a);
    ust_ = static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32);
  }
  bool sahip() const { return (uz_ & kSahip) != 0; }
  void kopyala(std::string_view metin) {
    if (metin.empty()) return;
    char* k = new char[metin.size()];
    std::memcpy(k, metin.data(), metin.size());
    adres(k);
    uz_ = static_cast<uint32_t>(metin.size()) | kSahip;
  }
  void sil() {
    if (sahip()) delete[] veri();
  }
  void birak() { alt_ = ust_ = uz_ = 0; }

  uint32_t alt_ = 0, ust_ = 0;  // the text's address
  uint32_t uz_ = 0;             // its length, and kSahip
};
static_assert(sizeof(SatirMetni) == 12);

// Texts the rows of one reconciliation point at, copied into a few large
// blocks instead of an allocation each. A text added stays where it is.
class MetinDeposu {
 public:
  std::string_view ekle(std::string_view metin);

 private:
  static constexpr std::size_t kBlok = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> bloklar_;
  char* bos_ = nullptr;
  std::size_t kalan_ = 0;
};

// What the rows of one reconciliation share instead of copying: the ledger
// reading it was made from, shared with its caller, the lines' addresses
// group after group, and the invoices' and the ledger documents' texts the
// rows show. Rows made by hand keep their lines in `kendi`.
struct MutabakatDefteri {
  std::shared_ptr<const Defter191Okumasi> okuma;
  std::vector<Defter191Satiri> kendi;
  std::vector<const Defter191Satiri*> duz;
  MetinDeposu metinler;
};

// A row's ledger lines, in ledger order: a window on the lines the
// reconciliation holds once. The window keeps them alive, and with them the
// texts the row's SatirMetni fields point at, so a row may outlive its
// result and its inputs and be copied freely; the lines are never changed.
class DefterDetaylari {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Defter191Satiri;
    using difference_type = std::ptrdiff_t;
    using pointer = const Defter191Satiri*;
    using reference = const Defter191Satiri&;
    iterator() = default;
    explicit iterator(const Defter191Satiri* const* p) : p_(p) {}
    reference operator*() const { return **p_; }
    pointer operator->() const { return *p_; }
    iterator& operator++() {
      ++p_;
      return *this;
    }
    iterator operator++(int) { return iterator(p_++); }
    difference_type operator-(const iterator& b) const { return p_ - b.p_; }
    bool operator==(const iterator&) const = default;

   private:
    const Defter191Satiri* const* p_ = nullptr;
  };

  DefterDetaylari() = default;
  // Copies of the lines, for rows made by hand or read back.
  DefterDetaylari(std::vector<Defter191Satiri> satirlar);
  DefterDetaylari(std::shared_ptr<const MutabakatDefteri> defter, std::size_t bas, std::size_t adet)
      : defter_(std::move(defter)), bas_(static_cast<uint32_t>(bas)), adet_(static_cast<uint32_t>(adet)) {}

  std::size_t size() const { return adet_; }
  bool empty() const { return adet_ == 0; }
  std::span<const Defter191Satiri* const> satirlar() const {
    if (!adet_) return {};
    return {defter_->duz.data() + bas_, adet_};
  }
  const Defter191Satiri& operator[](std::size_t i) const { return *defter_->duz[bas_ + i]; }
  const Defter191Satiri& front() const { return (*this)[0]; }
  iterator begin() const { return iterator(satirlar().data()); }
  iterator end() const { return iterator(satirlar().data() + adet_); }

 private:
  std::shared_ptr<const MutabakatDefteri> defter_;
  uint32_t bas_ = 0, adet_ = 0;
};

// One reconciliation row. The status codes are "TAM_ESLESTI", "TUTAR_FARKI",
// "DEFTERDE_YOK" and "XML_YOK".
// The texts the reconciliation fills point into what `defter_detaylari`
// keeps alive: replace that window only on a row made by hand.
struct MutabakatSatiri {
  SatirMetni fatura_no;      // as written on the invoice; on a ledger-only row the document number or "YEV-<journal>"
  SatirMetni fatura_tarihi;  // day.month.year
  SatirMetni cari_unvan;     // counterparty; on a ledger-only row a text of the ledger line
  SatirMetni cari_vkn;       // empty on a ledger-only row
  Ondalik xml_matrah = sifir_tl();
  Ondalik xml_kdv = sifir_tl();     // invoice VAT rounded to two places
  Ondalik defter_kdv = sifir_tl();  // ledger amount of the matching document
  Ondalik fark = sifir_tl();        // normally xml_kdv - defter_kdv
  SatirMetni durum;
  SatirMetni durum_etiketi;
  SatirMetni aciklama;  // notes appended, each starting with " | "
  SatirMetni yevmiye_no;  // distinct journal numbers of the document's lines, ", "-joined
  SatirMetni hesap_kodu;  // distinct account codes of the document's lines, ", "-joined
  DefterDetaylari defter_detaylari;  // the document's lines, ledger order
  SatirMetni dosya_yolu;  // invoice file; empty on a ledger-only row
  bool yok_sayildi = false;  // set by the company's ignore list
  SatirMetni yok_neden;      // the ignore list's reason when yok_sayildi
};

// The reconciliation of one period.
struct MutabakatSonucu {
  std::string yil;  // as the caller gave it
  std::string ay;   // as the caller gave it (normally two digits)
  std::vector<MutabakatSatiri> satirlar;
  uint64_t toplam_xml_adet = 0;
  Ondalik toplam_xml_kdv = sifir_tl();  // not rounded
  uint64_t toplam_defter_adet = 0;
  Ondalik toplam_defter_borc = sifir_tl();
  uint64_t tam_eslesen_adet = 0;
  Ondalik tam_eslesen_kdv = sifir_tl();
  uint64_t tutar_farki_adet = 0;
  // Absolute differences: a surplus on one invoice must not hide a shortfall on another.
  Ondalik toplam_fark = sifir_tl();
  uint64_t defterde_olmayan_adet = 0;
  Ondalik defterde_olmayan_kdv = sifir_tl();
  uint64_t xml_olmayan_adet = 0;
  Ondalik xml_olmayan_kdv = sifir_tl();
  uint64_t yok_sayilan_adet = 0;  // rows the ignore list marked
  bool tam_uyumlu_mu = true;      // no difference, no missing ledger line, no missing XML
};

// ---------------------------------------------------------------------------
// Ledger documents. A purchase invoice counts as booked when a debit line of
// account 191 carries its number; the lines of one document are summed.
// ---------------------------------------------------------------------------

// The debit lines of one document key, in ledger order. The pointers point
// into the ledger reading the group was built from.
struct BelgeGrubu {
  std::string anahtar;
  std::vector<const Defter191Satiri*> defter_satirlari;
};

// Lines whose side is exactly "D", in ledger order; credit lines and unknown
// sides take no part in the reconciliation.
std::vector<const Defter191Satiri*> borc_satirlari(std::span<const Defter191Satiri> satirlar);

// The line's document key: its `belge_anahtari`, or "NO_DOC_{journal}_{line}"
// when it has no document number, so that such a line stands alone.
std::string defter_belge_anahtari(const Defter191Satiri& satir);

// Groups by document key, in the order each key first occurs.
std::vector<BelgeGrubu> belge_anahtarlari(const std::vector<const Defter191Satiri*>& borc);

namespace mutabakat_detay {
// Key to position, open addressing in one array: a period holds a hundred
// thousand documents and a node-based map costs a cache miss per hop. A key
// of up to sixteen bytes, as invoice numbers are, is kept in its slot, so a
// lookup reads no memory beyond the slot.
class AnahtarTablosu {
 public:
  explicit AnahtarTablosu(std::size_t adet);
  // The position stored for the key, or `yeni` stored and returned when the
  // key is new. A longer key must stay in place while the table is used.
  std::pair<std::size_t, bool> ekle(std::string_view anahtar, std::size_t yeni) {
    return ekle(ozet(anahtar), anahtar, yeni);
  }
  std::optional<std::size_t> bul(std::string_view anahtar) const { return bul(ozet(anahtar), anahtar); }

  // The same in steps, for loops that fetch the slots of the next keys while
  // they place the current one: the table is larger than the cache.
  static uint64_t ozet(std::string_view anahtar);
  void getir(uint64_t ozet) const { __builtin_prefetch(&yuvalar_[yer(ozet)]); }
  std::pair<std::size_t, bool> ekle(uint64_t ozet, std::string_view anahtar, std::size_t yeni);
  std::optional<std::size_t> bul(uint64_t ozet, std::string_view anahtar) const;

 private:
  static constexpr uint32_t kBos = std::numeric_limits<uint32_t>::max();
  static constexpr std::size_t kIcerde = 16;
  struct Yuva {
    uint64_t ozet = 0;
    uint32_t deger = kBos;
    uint32_t uzunluk = 0;
    union {
      char bas[kIcerde];  // the key, when it has at most kIcerde bytes
      const char* uzun;
    };
  };
  static bool ayni(const Yuva& y, uint64_t ozet, std::string_view anahtar);
  // The hash's place among any number of slots, by its high bits.
  std::size_t yer(uint64_t ozet) const {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(ozet) * yuvalar_.size()) >> 64);
  }
  std::vector<Yuva> yuvalar_;
};
}  // namespace mutabakat_detay

// The same groups as the reconciliation and the official-ledger rule work on
// them, with the lookup from key to group. A group's key and lines are views
// into the grouping, which makes one array of line pointers for all groups
// instead of a key and a vector per document; the keys point into the lines'
// own `belge_anahtari` (or into `uretilen` for the NO_DOC keys), so grouping
// copies no key but the one each group keeps.
struct BelgeGruplamasi {
  struct Grup {
    std::string_view anahtar;
    std::span<const Defter191Satiri* const> defter_satirlari;
  };
  std::vector<Grup> gruplar;
  std::vector<const Defter191Satiri*> duz;  // the lines group after group
  mutabakat_detay::AnahtarTablosu konum;
  std::deque<std::string> uretilen;

  explicit BelgeGruplamasi(std::size_t adet) : konum(adet) {}
  // The group of an invoice's key; an empty key has none.
  std::optional<std::size_t> bul(const std::string& anahtar) const {
    if (anahtar.empty()) return std::nullopt;
    return konum.bul(anahtar);
  }
};
BelgeGruplamasi belge_grupla(const std::vector<const Defter191Satiri*>& borc);

// Sum of `tutar`, starting from 0.00.
Ondalik defter_toplami(std::span<const Defter191Satiri* const> satirlar);
Ondalik defter_toplami(std::span<const Defter191Satiri> satirlar);

// indirilen_kdv + tevkif_edilen_kdv: the invoice's full VAT, not rounded.
Ondalik fatura_kdv_tutari(const Fatura& fatura);

// Two kuruş: amounts this close count as equal.
Ondalik mutabakat_toleransi();

// The document is booked twice or more: at least two lines, X > 0, and the
// ledger sum D equals n × X (within n × 0.02), X + indirilen (I > 0) or
// X + tevkif edilen (T > 0) within the tolerance.
bool mukerrer_kayit_mi(std::span<const Defter191Satiri* const> satirlar, const Ondalik& xml_kdv,
                       const Ondalik& indirilen_kdv, const Ondalik& tevkif_edilen_kdv);

// Row order: problems first (DEFTERDE_YOK, TUTAR_FARKI, XML_YOK, TAM_ESLESTI,
// anything else last), then by date, then by number, both byte by byte.
std::strong_ordering mutabakat_sirasi(const MutabakatSatiri& a, const MutabakatSatiri& b);
// "05.03.2025" -> "2025-03-05"; other texts: the first ten characters, trimmed.
std::string siralama_tarihi(std::string_view tarih);
// Stable.
void mutabakat_satirlarini_sirala(std::vector<MutabakatSatiri>& satirlar);

// One row per invoice and one per ledger document no invoice matches, with
// counts, sums and the problems first. Never fails; the inputs stay as given.
// The rows share the ledger reading instead of copying its lines; a caller
// that holds the reading alone hands it over, the other form copies it once.
MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, std::shared_ptr<const Defter191Okumasi> defter,
                                  const std::string& yil, const std::string& ay);
MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, const Defter191Okumasi& defter,
                                  const std::string& yil, const std::string& ay);

// Purchases the portal statuses set aside whose VAT the period's ledger still
// books on 191, each with the ledger's debit total under its number key; a
// key is taken once, by the first of them, as numbers are unique only per
// seller. Their VAT is deducted on no valid document: the declaration check
// names it, and the refund run and the refund request table take it out of
// what the KDV-1 carries forward.
struct DefterdekiIptalAlis {
  const Fatura* fatura;
  Ondalik tutar;
};
std::vector<DefterdekiIptalAlis> defterdeki_iptal_alislar(std::span<const Fatura> iptal_alislar,
                                                         const Defter191Okumasi& defter);

// ---------------------------------------------------------------------------
// Void invoices still booked. A cancelled or rejected invoice is set aside
// before the reconciliation, so its booking shows as an "XML_YOK" row; those
// rows get a label and an explanation that ask for the deduction to be undone.
// ---------------------------------------------------------------------------
void hukumsuz_fatura_notlari(std::vector<MutabakatSatiri>& satirlar,
                             std::span<const Fatura> hukumsuz_faturalar);

// ---------------------------------------------------------------------------
// Reconciliation screen.
// ---------------------------------------------------------------------------

// The screen's JSON: every field under its own name, amounts as plain decimal
// strings ("-12.50"), counts as numbers, keys in byte order. Pure. Texts
// are copied as they stand (file names may not be UTF-8): write the value
// with json_kisa_yaz / json_guzel_yaz, which replace bad sequences.
nlohmann::json mutabakat_json(const MutabakatSonucu& sonuc);
nlohmann::json defter_satiri_json(const Defter191Satiri& satir);

}  // namespace motor
