#include "calisma.hpp"

namespace orvanta {

CalismaZamani::CalismaZamani(const CalismaAyari& ayar)
    : gorevler_(ayar.gorev_is_parcacigi), engelleyenler_(ayar.engelleyen_is_parcacigi) {}

CalismaZamani::~CalismaZamani() {
  engelleyenler_.stop();
  gorevler_.stop();
  engelleyenler_.join();
  gorevler_.join();
}

}  // namespace orvanta
