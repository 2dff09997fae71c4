#include "cevap_onbellegi.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dosya_oku.hpp"
#include "platform/isci_havuzu.hpp"
#include "uygulama.hpp"

namespace orvanta {

namespace {

// A month's purchase and sales lists and its reconciliation, for a couple of
// companies; the answers of a busy month are some 15-20 MB each.
constexpr std::size_t kEnCokKayit = 6;
constexpr std::size_t kEnCokBayt = 96u << 20;

}  // namespace

// Entries a worker looks at in one go.
const std::size_t KaynakIzi::kParca = 4096;

bool KaynakIzi::Oge::operator==(const Oge& o) const {
  if (yol != o.yol || iz.has_value() != o.iz.has_value()) return false;
  if (!iz) return true;
  return iz->ayni_durumda(*o.iz);
}

void KaynakIzi::dosya(const std::filesystem::path& yol) { ogeler_.push_back({yol.native(), motor::dosya_izi(yol)}); }

void KaynakIzi::klasor(const std::filesystem::path& yol) {
  // The folder's own item carries its whole path; its entries follow by name.
  ogeler_.push_back({"\x01" + yol.native(), motor::dosya_izi(yol)});
  auto adlar = motor::klasor_adlari(yol);
  const int fd = adlar ? ::open(yol.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (!adlar || fd < 0) {
    ogeler_.push_back({"\x02" + (adlar ? std::string("açılamadı") : adlar.hata()), std::nullopt});
    return;
  }
  // The listing's order is the system's; the same entries in another order
  // are the same folder.
  std::sort(adlar->begin(), adlar->end(), [](const motor::KlasorAdi& a, const motor::KlasorAdi& b) { return a.ad < b.ad; });
  const std::size_t bas = ogeler_.size();
  ogeler_.resize(bas + adlar->size());
  // A month's 50,000 entries looked at one after the other took 100-180 ms
  // at load 20 on eight cores; shared by the workers, 50-115 ms.
  motor::paralel_yap((adlar->size() + kParca - 1) / kParca, motor::isci_sayisi(), [&](std::size_t p) {
    for (std::size_t i = p * kParca; i < std::min(adlar->size(), (p + 1) * kParca); ++i) {
      Oge& o = ogeler_[bas + i];
      o.yol = std::move((*adlar)[i].ad);
      struct stat st {};
      if (::fstatat(fd, o.yol.c_str(), &st, 0) == 0) o.iz = motor::dosya_izi(st);
    }
  });
  ::close(fd);
}

std::optional<CevapOnbellegi::Bulunan> CevapOnbellegi::bul(const std::string& anahtar, const KaynakIzi& iz) {
  std::lock_guard l(kilit_);
  auto it = std::find_if(kayitlar_.begin(), kayitlar_.end(), [&](const Kayit& k) { return k.anahtar == anahtar; });
  if (it == kayitlar_.end()) return std::nullopt;
  if (!(it->iz == iz)) {
    kayitlar_.erase(it);
    return std::nullopt;
  }
  Bulunan b{it->cevap, it->bolumler, it->surum};
  ++isabet_;
  // The one used last is dropped last.
  std::rotate(it, it + 1, kayitlar_.end());
  return b;
}

std::uint64_t CevapOnbellegi::koy(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> metin,
                                  std::shared_ptr<const SatirBolumleri> bolumler) {
  std::lock_guard l(kilit_);
  const std::uint64_t surum = ++son_surum_;
  std::erase_if(kayitlar_, [&](const Kayit& k) { return k.anahtar == anahtar; });
  if (metin->size() > kEnCokBayt) return surum;
  kayitlar_.push_back({std::move(anahtar), std::move(iz), std::move(metin), std::move(bolumler), surum});
  std::size_t bayt = 0;
  for (const Kayit& k : kayitlar_) bayt += k.cevap->size();
  while (kayitlar_.size() > kEnCokKayit || bayt > kEnCokBayt) {
    bayt -= kayitlar_.front().cevap->size();
    kayitlar_.erase(kayitlar_.begin());
  }
  return surum;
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

std::size_t CevapOnbellegi::isabet() const {
  std::lock_guard l(kilit_);
  return isabet_;
}

CevapOnbellegi& cevap_onbellegi(const Uygulama& u) {
  // The first registration stays, so every caller sees the same store.
  if (!u.durum<CevapOnbellegi>()) u.durum_kaydet(std::make_shared<CevapOnbellegi>());
  return *u.durum<CevapOnbellegi>();
}

std::string SatirBolumleri::dilim(const std::string& metin, std::size_t a, std::size_t b) const {
  if (a >= b) return "[]";
  std::string s;
  s.reserve(baslar[b] - baslar[a] + 1);
  s.push_back('[');
  s.append(metin, baslar[a], baslar[b] - 1 - baslar[a]);
  s.push_back(']');
  return s;
}

std::pair<std::string, std::size_t> BekleyenParcalar::koy(std::shared_ptr<const std::string> metin,
                                                          std::shared_ptr<const SatirBolumleri> bolumler,
                                                          std::size_t ilk, std::size_t parca) {
  const std::size_t n = bolumler->adet();
  const std::size_t adet = n > ilk ? (n - ilk + parca - 1) / parca : 0;
  std::lock_guard l(kilit_);
  tutamac_ = std::to_string(++sayac_);
  metin_ = adet ? std::move(metin) : nullptr;
  bolumler_ = adet ? std::move(bolumler) : nullptr;
  ilk_ = ilk;
  parca_ = parca;
  alindi_.assign(adet, false);
  kalan_ = adet;
  return {tutamac_, adet};
}

std::optional<std::string> BekleyenParcalar::al(const std::string& tutamac, std::size_t no) {
  std::lock_guard l(kilit_);
  if (!metin_ || tutamac != tutamac_ || no >= alindi_.size()) return std::nullopt;
  const std::size_t a = ilk_ + no * parca_;
  std::string s = bolumler_->dilim(*metin_, a, std::min(bolumler_->adet(), a + parca_));
  if (!alindi_[no]) {
    alindi_[no] = true;
    if (--kalan_ == 0) {
      metin_.reset();
      bolumler_.reset();
    }
  }
  return s;
}

bool BekleyenParcalar::bos() const {
  std::lock_guard l(kilit_);
  return !metin_;
}

BekleyenParcalar& bekleyen_parcalar(const Uygulama& u) {
  if (!u.durum<BekleyenParcalar>()) u.durum_kaydet(std::make_shared<BekleyenParcalar>());
  return *u.durum<BekleyenParcalar>();
}

}  // namespace orvanta
