// Stand-ins for the desktop services, used by the browser transport and tests.
#include "platform/acici.hpp"
#include "platform/diyaloglar.hpp"
#include "platform/sir_deposu.hpp"

namespace orvanta {

void SahteDiyaloglar::cevap_ekle(std::optional<std::vector<std::string>> cevap) {
  std::lock_guard k(m_);
  cevaplar_.push_back(std::move(cevap));
}

// Answers leave in the order they were queued. An empty queue gives nullopt, which the callers
// treat as a cancelled dialog.
std::optional<std::vector<std::string>> SahteDiyaloglar::sonraki() {
  std::lock_guard k(m_);
  if (cevaplar_.empty()) return std::nullopt;
  auto c = std::move(cevaplar_.front());
  cevaplar_.erase(cevaplar_.begin());
  return c;
}

motor::Sonuc<std::optional<std::vector<std::string>>> SahteDiyaloglar::dosya_sec(const DosyaSecimi& secim) {
  auto c = sonraki();
  // A single-choice request gets only the first path, even if the queued answer holds several.
  if (c && !secim.coklu && c->size() > 1) c->resize(1);
  // An empty list becomes nullopt, so callers see one form of "cancelled".
  if (c && c->empty()) c.reset();
  return c;
}

// Records "title|start folder" for istenen_klasorler(), then takes its answer from the same queue
// as dosya_sec(), so mixed calls must be queued in call order.
motor::Sonuc<std::optional<std::string>> SahteDiyaloglar::klasor_sec(const std::string& baslik,
                                                                     const std::string& baslangic) {
  {
    // The block releases m_ before sonraki() locks it again.
    std::lock_guard k(m_);
    klasorler_.push_back(baslik + "|" + baslangic);
  }
  auto c = sonraki();
  if (!c || c->empty()) return std::optional<std::string>{};
  return std::optional<std::string>{c->front()};
}

void SahteDiyaloglar::mesaj_goster(const std::string& baslik, const std::string& metin, MesajTuru) {
  std::lock_guard k(m_);
  mesajlar_.push_back(baslik + ": " + metin);
}

// Returns a copy made under the lock, so later messages do not change what the caller holds.
std::vector<std::string> SahteDiyaloglar::gosterilen_mesajlar() const {
  std::lock_guard k(m_);
  return mesajlar_;
}

std::vector<std::string> SahteDiyaloglar::istenen_klasorler() const {
  std::lock_guard k(m_);
  return klasorler_;
}

// Opens nothing; the call is recorded with a prefix that tells it from klasorde_goster().
motor::Durum SahteAcici::ac(const std::string& yol) {
  std::lock_guard k(m_);
  kayitlar_.push_back("ac:" + yol);
  return {};
}

motor::Durum SahteAcici::klasorde_goster(const std::string& yol) {
  std::lock_guard k(m_);
  kayitlar_.push_back("goster:" + yol);
  return {};
}

std::vector<std::string> SahteAcici::kayitlar() const {
  std::lock_guard k(m_);
  return kayitlar_;
}

motor::Sonuc<std::optional<std::string>> BellekSirDeposu::oku() {
  std::lock_guard k(m_);
  return sir_;
}

motor::Durum BellekSirDeposu::yaz(const std::string& sir) {
  std::lock_guard k(m_);
  sir_ = sir;
  return {};
}

motor::Durum BellekSirDeposu::sil() {
  std::lock_guard k(m_);
  // Afterwards oku() gives nullopt, which differs from a stored empty text.
  sir_.reset();
  return {};
}

}  // namespace orvanta
