/*
 * Keeps finished answers in memory for as long as the files behind them stay unchanged, and hands
 * out long answers in pieces. A KaynakIzi describes the files; the store compares it with the one
 * kept beside an answer and drops the answer when they differ. For pieces, SonradanYazilan
 * produces the text once, SatirBolumleri cuts rows out of it and BekleyenParcalar tracks which
 * pieces are still to be fetched. Each store has its own mutex, and texts are held by shared_ptr,
 * so dropping an entry does not disturb a reader that still holds its text.
 */
#include "cevap_onbellegi.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "edefter.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/isci_havuzu.hpp"
#include "uygulama.hpp"

namespace orvanta {

namespace {

// A month's purchase and sales lists and its reconciliation, for a couple of
// companies; the answers of a busy month are some 15-20 MB each.
constexpr std::size_t kEnCokKayit = 6;
// Limits the sum of the kept texts, 96 MiB; a single text above it is not kept at all.
constexpr std::size_t kEnCokBayt = 96u << 20;

}  // namespace

// Entries a worker looks at in one go.
const std::size_t KaynakIzi::kParca = 4096;

// Two items without a state are equal when their paths are, so a file that was missing and still
// is counts as unchanged.
bool KaynakIzi::Oge::operator==(const Oge& o) const {
  if (yol != o.yol || iz.has_value() != o.iz.has_value()) return false;
  if (!iz) return true;
  return iz->ayni_durumda(*o.iz);
}

void KaynakIzi::dosya(const std::filesystem::path& yol) { ogeler_.push_back({yol.native(), motor::dosya_izi(yol)}); }

// The leading \x01 marks a folder and \x02 a failure note, which keeps both apart from a plain
// file item with the same text.
void KaynakIzi::klasor(const std::filesystem::path& yol) {
  // The folder's own item carries its whole path; its entries follow by name.
  ogeler_.push_back({"\x01" + yol.native(), motor::dosya_izi(yol)});
  auto adlar = motor::klasor_adlari(yol);
  // Opened only after a successful listing, so the early return below has no descriptor to close.
  // Entries are then looked up by name relative to it.
  const int fd = adlar ? ::open(yol.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (!adlar || fd < 0) {
    ogeler_.push_back({"\x02" + (adlar ? std::string("açılamadı") : adlar.hata()), std::nullopt});
    return;
  }
  // The listing's order is the system's; the same entries in another order
  // are the same folder.
  std::sort(adlar->begin(), adlar->end(), [](const motor::KlasorAdi& a, const motor::KlasorAdi& b) { return a.ad < b.ad; });
  // All slots are made before the workers start: each worker writes only its own range, and the
  // vector must not reallocate under them.
  const std::size_t bas = ogeler_.size();
  ogeler_.resize(bas + adlar->size());
  // A month's 50,000 entries looked at one after the other took 100-180 ms
  // at load 20 on eight cores; shared by the workers, 50-115 ms.
  motor::paralel_yap((adlar->size() + kParca - 1) / kParca, motor::isci_sayisi(), [&](std::size_t p) {
    // With 10,000 entries there are (10000 + 4095) / 4096 = 3 parts, and the last one stops at
    // 9999 instead of 12287.
    for (std::size_t i = p * kParca; i < std::min(adlar->size(), (p + 1) * kParca); ++i) {
      Oge& o = ogeler_[bas + i];
      o.yol = std::move((*adlar)[i].ad);
      struct stat st {};
      // Flag 0 follows symbolic links, so a link is judged by its target. An entry that cannot be
      // looked at keeps an empty state and is compared as missing.
      if (::fstatat(fd, o.yol.c_str(), &st, 0) == 0) o.iz = motor::dosya_izi(st);
    }
  });
  ::close(fd);
}

void KaynakIzi::defter(const std::string& klasor, const std::string& yil, const std::string& ay) {
  std::vector<std::string> uyarilar;
  for (const std::string& yol : motor::defter_dosyalari_bul(klasor, yil, ay, &uyarilar)) dosya(yol);
  for (std::string& u : uyarilar) ogeler_.push_back({"\x02" + std::move(u), std::nullopt});
}

std::optional<CevapOnbellegi::Bulunan> CevapOnbellegi::bul(const std::string& anahtar, const KaynakIzi& iz) {
  std::lock_guard l(kilit_);
  auto it = std::find_if(kayitlar_.begin(), kayitlar_.end(), [&](const Kayit& k) { return k.anahtar == anahtar; });
  if (it == kayitlar_.end()) return std::nullopt;
  if (!(it->iz == iz)) {
    kayitlar_.erase(it);
    return std::nullopt;
  }
  // Copied before the rotation, after which `it` points at a different entry unless it was already
  // the last.
  Bulunan b{it->cevap, it->bolumler, it->surum};
  ++isabet_;
  // The one used last is dropped last.
  std::rotate(it, it + 1, kayitlar_.end());
  return b;
}

std::uint64_t CevapOnbellegi::koy(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> metin,
                                  std::shared_ptr<const SatirBolumleri> bolumler) {
  std::lock_guard l(kilit_);
  // Raised under the same lock as the insertion, so a higher number given here also means a later
  // insertion.
  const std::uint64_t surum = ++son_surum_;
  koy_kilitli(std::move(anahtar), std::move(iz), std::move(metin), std::move(bolumler), surum);
  return surum;
}

std::uint64_t CevapOnbellegi::surum_al() {
  std::lock_guard l(kilit_);
  return ++son_surum_;
}

void CevapOnbellegi::koy_surumlu(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> metin,
                                 std::shared_ptr<const SatirBolumleri> bolumler, std::uint64_t surum) {
  std::lock_guard l(kilit_);
  // An answer made later from files read later is the one to keep.
  for (const Kayit& k : kayitlar_)
    if (k.anahtar == anahtar && k.surum > surum) return;
  // If number 5 is taken, and 6 is kept for the same key before 5 arrives, the loop above has
  // already returned and 6 stays.
  koy_kilitli(std::move(anahtar), std::move(iz), std::move(metin), std::move(bolumler), surum);
}

// The caller must hold `kilit_`, which is not recursive. The key's earlier entry goes first, even
// when the new text is then too large to keep.
void CevapOnbellegi::koy_kilitli(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> metin,
                                 std::shared_ptr<const SatirBolumleri> bolumler, std::uint64_t surum) {
  std::erase_if(kayitlar_, [&](const Kayit& k) { return k.anahtar == anahtar; });
  if (metin->size() > kEnCokBayt) return;
  kayitlar_.push_back({std::move(anahtar), std::move(iz), std::move(metin), std::move(bolumler), surum});
  std::size_t bayt = 0;
  for (const Kayit& k : kayitlar_) bayt += k.cevap->size();
  // Drops from the front, where the least recently used entry stands: five texts of 20 MiB make
  // 100, so one goes and 80 remain. The new entry survives, as it fits the limit alone.
  while (kayitlar_.size() > kEnCokKayit || bayt > kEnCokBayt) {
    bayt -= kayitlar_.front().cevap->size();
    kayitlar_.erase(kayitlar_.begin());
  }
}

std::string surumlu_cevap_metni(const std::string& cevap, std::optional<std::uint64_t> surum) {
  std::string s;
  s.reserve(cevap.size() + 40);
  s += "{\"cevap\":";
  s += cevap;
  s += ",\"surum\":";
  s += surum ? "\"" + std::to_string(*surum) + "\"" : std::string("null");
  s += '}';
  return s;
}

std::string ayni_cevap_metni(std::uint64_t surum) {
  return "{\"ayni\":true,\"surum\":\"" + std::to_string(surum) + "\"}";
}

std::string kayitli_cevap_yaniti(const std::optional<nlohmann::json>& onceki_surum, std::uint64_t surum,
                                 const std::function<std::string()>& metin) {
  // A given `onceki_surum` must hold a JSON string, since get<std::string>() throws on other
  // types. On a match `metin` is never called.
  if (onceki_surum && onceki_surum->get<std::string>() == std::to_string(surum)) return ayni_cevap_metni(surum);
  return yeni_cevap_yaniti(onceki_surum, surum, metin());
}

std::string yeni_cevap_yaniti(const std::optional<nlohmann::json>& onceki_surum, std::optional<std::uint64_t> surum,
                              std::string metin) {
  return onceki_surum ? surumlu_cevap_metni(metin, surum) : metin;
}

std::size_t CevapOnbellegi::isabet() const {
  std::lock_guard l(kilit_);
  return isabet_;
}

CevapOnbellegi& cevap_onbellegi(const Uygulama& u) {
  // The first registration stays, so every caller sees the same store.
  if (!u.durum<CevapOnbellegi>()) u.durum_kaydet(std::make_shared<CevapOnbellegi>());
  return *u.durum<CevapOnbellegi>();
}

// `b` may be at most adet(). In {"r":[1,22,3]} `baslar` is 6, 8, 11, 13; rows [1, 3) take 13 - 1 -
// 8 = 4 characters from 8, giving [22,3].
std::string SatirBolumleri::dilim(const std::string& metin, std::size_t a, std::size_t b) const {
  if (a >= b) return "[]";
  std::string s;
  s.reserve(baslar[b] - baslar[a] + 1);
  s.push_back('[');
  s.append(metin, baslar[a], baslar[b] - 1 - baslar[a]);
  s.push_back(']');
  return s;
}

SonradanYazilan::SonradanYazilan(SatirliMetin hazir)
    : yaz_([hazir = std::move(hazir)]() mutable { return std::move(hazir); }) {}

const SatirliMetin& SonradanYazilan::al() {
  std::unique_lock l(kilit_);
  bitti_.wait(l, [&] { return !yaziliyor_; });
  // No writer left and none running means the text is finished. It is not changed again, so the
  // returned reference holds as long as this object.
  if (!yaz_) return metin_;
  std::function<SatirliMetin()> yaz = std::move(yaz_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly for the test
  // above.
  yaz_ = nullptr;
  yaziliyor_ = true;
  l.unlock();
  std::optional<SatirliMetin> m;
  try {
    m = yaz();
  } catch (...) {
    l.lock();
    // The writer is put back before the others are woken, so one of them can take it up and try
    // again.
    yaz_ = std::move(yaz);
    yaziliyor_ = false;
    bitti_.notify_all();
    throw;
  }
  // The rows it was written from go here, not under the lock.
  yaz = nullptr;
  l.lock();
  metin_ = std::move(*m);
  yaziliyor_ = false;
  bitti_.notify_all();
  return metin_;
}

std::pair<std::string, std::size_t> BekleyenParcalar::koy(std::shared_ptr<const std::string> metin,
                                                          std::shared_ptr<const SatirBolumleri> bolumler,
                                                          std::size_t ilk, std::size_t parca) {
  // Counted before `bolumler` is moved from, which would leave it null.
  const std::size_t n = bolumler->adet();
  return koy(std::make_shared<SonradanYazilan>(SatirliMetin{std::move(metin), std::move(bolumler)}), n, ilk, parca);
}

std::pair<std::string, std::size_t> BekleyenParcalar::koy(std::shared_ptr<SonradanYazilan> yazilan,
                                                          std::size_t satir_adedi, std::size_t ilk, std::size_t parca) {
  // Rounds up: 1050 rows from 200 on in pieces of 400 give (850 + 399) / 400 = 3. The comparison
  // keeps the unsigned subtraction from wrapping; `parca` must not be 0.
  const std::size_t adet = satir_adedi > ilk ? (satir_adedi - ilk + parca - 1) / parca : 0;
  std::lock_guard l(kilit_);
  // A new number makes every earlier handle fail in al(), even when this answer has no pieces.
  tutamac_ = std::to_string(++sayac_);
  yazilan_ = adet ? std::move(yazilan) : nullptr;
  ilk_ = ilk;
  parca_ = parca;
  alindi_.assign(adet, false);
  kalan_ = adet;
  return {tutamac_, adet};
}

std::optional<std::string> BekleyenParcalar::al(const std::string& tutamac, std::size_t no) {
  std::shared_ptr<SonradanYazilan> y;
  {
    std::lock_guard l(kilit_);
    if (!yazilan_ || tutamac != tutamac_ || no >= alindi_.size()) return std::nullopt;
    y = yazilan_;
  }
  // Written (or waited for) without the lock: a newer request must be able
  // to take the place meanwhile.
  const SatirliMetin& m = y->al();
  std::lock_guard l(kilit_);
  // The answer was replaced, or its last piece was fetched, while the lock was free. `y` keeps the
  // object alive, so its address cannot be reused and the comparison is reliable.
  if (yazilan_ != y) return std::nullopt;
  const std::size_t a = ilk_ + no * parca_;
  std::string s = m.bolumler->dilim(*m.metin, a, std::min(m.bolumler->adet(), a + parca_));
  // A piece asked for again is cut again but not counted again, so `kalan_` reaches 0 only once
  // every piece has been given.
  if (!alindi_[no]) {
    alindi_[no] = true;
    if (--kalan_ == 0) yazilan_.reset();
  }
  return s;
}

bool BekleyenParcalar::bos() const {
  std::lock_guard l(kilit_);
  return !yazilan_;
}

BekleyenParcalar& bekleyen_parcalar(const Uygulama& u) {
  if (!u.durum<BekleyenParcalar>()) u.durum_kaydet(std::make_shared<BekleyenParcalar>());
  return *u.durum<BekleyenParcalar>();
}

}  // namespace orvanta
