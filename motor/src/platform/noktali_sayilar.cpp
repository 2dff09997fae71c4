#include "platform/noktali_sayilar.hpp"

#include <cerrno>

namespace motor {

NoktaliSayilar::NoktaliSayilar() {
  // Without memory for a locale object the thread keeps its own: the library
  // then writes as it would have anyway.
  const int hata_no = errno;
  locale_t kopya = ::duplocale(::uselocale(nullptr));
  if (kopya) {
    yerel_ = ::newlocale(LC_NUMERIC_MASK, "C", kopya);
    if (yerel_)
      onceki_ = ::uselocale(yerel_);
    else
      ::freelocale(kopya);
  }
  errno = hata_no;
}

NoktaliSayilar::~NoktaliSayilar() {
  if (!yerel_) return;
  ::uselocale(onceki_);
  ::freelocale(yerel_);
}

}  // namespace motor
