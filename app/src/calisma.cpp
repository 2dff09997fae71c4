#include "calisma.hpp"

#include <latch>
#include <memory>

#include "gunluk.hpp"

namespace orvanta {

namespace {

// One task per thread, each held until all have started, so every thread of
// the pool gets its alternate signal stack before any work.
void sinyal_yiginlari(asio::thread_pool& havuz, std::size_t n) {
  auto hepsi = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < n; ++i)
    asio::post(havuz, [hepsi] {
      sinyal_yigini_kur();
      hepsi->arrive_and_wait();
    });
  hepsi->wait();
}

}  // namespace

CalismaZamani::CalismaZamani(const CalismaAyari& ayar)
    : gorevler_(ayar.gorev_is_parcacigi), engelleyenler_(ayar.engelleyen_is_parcacigi) {
  sinyal_yiginlari(gorevler_, ayar.gorev_is_parcacigi);
  sinyal_yiginlari(engelleyenler_, ayar.engelleyen_is_parcacigi);
}

CalismaZamani::~CalismaZamani() {
  engelleyenler_.stop();
  gorevler_.stop();
  engelleyenler_.join();
  gorevler_.join();
}

}  // namespace orvanta
