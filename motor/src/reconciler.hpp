#pragma once
// Reconciliation of ledger account 191 with the purchase invoices of one
// period: every invoice and every ledger document that no invoice matches
// becomes a row with its status, and the result counts and sums the groups.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What the rows of one reconciliation share instead of copying: the ledger
// reading, the document groups' lines and one copy of the texts the rows
// show. Its result holds it, and so does every row's ledger window.
struct MutabakatDefteri;

// A row's text. The reconciliation points it into what its result holds
// (the ledger reading, the invoices' texts copied once) or at one of the
// program's fixed sentences: a period's rows carry a million texts. A text
// set or changed afterwards is a copy of the row's own.
class SatirMetni {
 public:
  SatirMetni() = default;
  SatirMetni(std::string_view metin) { kopyala(metin); }
  SatirMetni(const std::string& metin) : SatirMetni(std::string_view(metin)) {}
  SatirMetni(const char* metin) : SatirMetni(std::string_view(metin)) {}
  SatirMetni(const SatirMetni& b) : metin_(b.metin_) {
    if (b.kendi_) kopyala(b.metin_);
  }
  SatirMetni(SatirMetni&& b) noexcept : metin_(std::exchange(b.metin_, {})), kendi_(std::move(b.kendi_)) {}
  SatirMetni& operator=(const SatirMetni& b) {
    if (this != &b) *this = SatirMetni(b);
    return *this;
  }
  SatirMetni& operator=(SatirMetni&& b) noexcept {
    metin_ = std::exchange(b.metin_, {});
    kendi_ = std::move(b.kendi_);
    return *this;
  }

  // A view, no copy: `metin` must outlive every copy of the row, as a
  // literal does, or a text held by the row's own result.
  static SatirMetni sabit(std::string_view metin) {
    SatirMetni m;
    m.metin_ = metin;
    return m;
  }

  std::string_view gorunum() const { return metin_; }
  operator std::string_view() const { return metin_; }
  std::string metin() const { return std::string(metin_); }
  bool empty() const { return metin_.empty(); }
  std::size_t size() const { return metin_.size(); }
  std::size_t find(std::string_view parca, std::size_t bas = 0) const { return metin_.find(parca, bas); }
  void clear() { *this = SatirMetni(); }
  SatirMetni& operator+=(std::string_view ek) {
    if (!ek.empty()) *this = SatirMetni(std::string(metin_).append(ek));
    return *this;
  }

  friend bool operator==(const SatirMetni& a, std::string_view b) { return a.metin_ == b; }
  friend std::strong_ordering operator<=>(const SatirMetni& a, std::string_view b) { return a.metin_ <=> b; }
  friend std::string operator+(const SatirMetni& a, std::string_view b) { return std::string(a.metin_).append(b); }
  friend std::string operator+(std::string a, const SatirMetni& b) { return std::move(a.append(b.metin_)); }
  friend std::string operator+(const char* a, const SatirMetni& b) { return std::string(a).append(b.metin_); }
  friend std::ostream& operator<<(std::ostream& o, const SatirMetni& m) { return o << m.metin_; }
  friend void to_json(nlohmann::json& j, const SatirMetni& m) { j = m.metin_; }

 private:
  void kopyala(std::string_view metin);

  std::string_view metin_;         // into kendi_, or into what outlives the row
  std::unique_ptr<char[]> kendi_;  // the row's own copy; none on a view
};

// A row's ledger lines, in ledger order: a window on the lines the
// reconciliation groups once. The window keeps the ledger reading alive, so
// a row copied out of its result still shows its lines; they never change.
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
  DefterDetaylari(std::shared_ptr<const MutabakatDefteri> defter, std::span<const Defter191Satiri* const> satirlar)
      : defter_(std::move(defter)), satirlar_(satirlar) {}

  std::size_t size() const { return satirlar_.size(); }
  bool empty() const { return satirlar_.empty(); }
  std::span<const Defter191Satiri* const> satirlar() const { return satirlar_; }
  const Defter191Satiri& operator[](std::size_t i) const { return *satirlar_[i]; }
  const Defter191Satiri& front() const { return *satirlar_.front(); }
  iterator begin() const { return iterator(satirlar_.data()); }
  iterator end() const { return iterator(satirlar_.data() + satirlar_.size()); }

 private:
  std::shared_ptr<const MutabakatDefteri> defter_;
  std::span<const Defter191Satiri* const> satirlar_;
};

// A row's status, in the order the rows are shown: the problems first.
enum class MutabakatDurumu : uint8_t { DefterdeYok, TutarFarki, XmlYok, TamEslesti };

// "DEFTERDE_YOK", "TUTAR_FARKI", "XML_YOK", "TAM_ESLESTI": the status as the
// screen, the files and the reports write it.
std::string_view durum_kodu(MutabakatDurumu durum);
// The status of a code written so, byte for byte; none for any other text.
std::optional<MutabakatDurumu> durum_kodu_oku(std::string_view kod);

// One reconciliation row. The texts the reconciliation fills point into what
// its result holds: a row kept past its result keeps its ledger window as the
// reconciliation made it.
struct MutabakatSatiri {
  SatirMetni fatura_no;      // as written on the invoice; on a ledger-only row the document number or "YEV-<journal>"
  SatirMetni fatura_tarihi;  // day.month.year
  SatirMetni cari_unvan;     // counterparty; on a ledger-only row a text of the ledger line
  SatirMetni cari_vkn;       // empty on a ledger-only row
  Ondalik xml_matrah = sifir_tl();
  Ondalik xml_kdv = sifir_tl();     // invoice VAT rounded to two places
  Ondalik defter_kdv = sifir_tl();  // ledger amount of the matching document
  Ondalik fark = sifir_tl();        // normally xml_kdv - defter_kdv
  MutabakatDurumu durum = MutabakatDurumu::DefterdeYok;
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
  // What the rows' texts point into; a copy of the result shares it.
  std::shared_ptr<const MutabakatDefteri> defter;
};

// One row per invoice and one per ledger document no invoice matches, with
// counts, sums and the problems first. Never fails; the inputs stay as given.
// The rows share the ledger reading instead of copying its lines; a caller
// that holds the reading alone hands it over, the other form copies it once.
MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, std::shared_ptr<const Defter191Okumasi> defter,
                                  const std::string& yil, const std::string& ay);
MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, const Defter191Okumasi& defter,
                                  const std::string& yil, const std::string& ay);

// Void invoices still booked. A cancelled or rejected invoice is set aside
// before the reconciliation, so its booking shows as an "XML_YOK" row; those
// rows get a label and an explanation that ask for the deduction to be undone.
void hukumsuz_fatura_notlari(std::vector<MutabakatSatiri>& satirlar,
                             std::span<const Fatura> hukumsuz_faturalar);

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

// The screen's JSON: every field under its own name, amounts as plain decimal
// strings ("-12.50"), counts as numbers, keys in byte order. Pure. Texts
// are copied as they stand (file names may not be UTF-8): write the value
// with json_kisa_yaz / json_guzel_yaz, which replace bad sequences.
nlohmann::json mutabakat_json(const MutabakatSonucu& sonuc);
nlohmann::json defter_satiri_json(const Defter191Satiri& satir);

// ---------------------------------------------------------------------------
// Ledger documents, as the reconciliation and the official-ledger rule see
// them. A purchase invoice counts as booked when a debit line of account 191
// carries its number; the lines of one document are summed.
// ---------------------------------------------------------------------------

// Lines whose side is exactly "D", in ledger order; credit lines and unknown
// sides take no part in the reconciliation.
std::vector<const Defter191Satiri*> borc_satirlari(std::span<const Defter191Satiri> satirlar);

// The debit lines grouped by document key, in the order each key first
// occurs, with the lookup from key to group. A line without a document
// number stands alone, under "NO_DOC_{journal}_{line}". A group's key and
// lines are views into the grouping: one array of line pointers for all
// groups, keys pointing into the lines' own `belge_anahtari` (or into
// `uretilen` for the NO_DOC keys).
struct BelgeGruplamasi {
  struct Grup {
    std::string_view anahtar;
    std::span<const Defter191Satiri* const> defter_satirlari;
  };
  std::vector<Grup> gruplar;
  std::vector<const Defter191Satiri*> duz;  // the lines group after group
  std::unordered_map<std::string_view, uint32_t> konum;
  std::deque<std::string> uretilen;

  // The group of an invoice's key; an empty key has none.
  std::optional<std::size_t> bul(std::string_view anahtar) const;
};
BelgeGruplamasi belge_grupla(const std::vector<const Defter191Satiri*>& borc);

// The same groups with a key and lines of their own.
struct BelgeGrubu {
  std::string anahtar;
  std::vector<const Defter191Satiri*> defter_satirlari;
};
std::vector<BelgeGrubu> belge_anahtarlari(const std::vector<const Defter191Satiri*>& borc);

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

// ---------------------------------------------------------------------------
// Row order.
// ---------------------------------------------------------------------------

// By status in the order of `MutabakatDurumu`, then by date, then by
// number, both byte by byte.
std::strong_ordering mutabakat_sirasi(const MutabakatSatiri& a, const MutabakatSatiri& b);
// "05.03.2025" -> "2025-03-05"; other texts: the first ten characters, trimmed.
std::string siralama_tarihi(std::string_view tarih);
// Stable; each row's date key is made once, not on every comparison.
void mutabakat_satirlarini_sirala(std::vector<MutabakatSatiri>& satirlar);

}  // namespace motor
