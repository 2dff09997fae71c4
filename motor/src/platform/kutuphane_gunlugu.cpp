/*
 * Keeps one process-wide hook behind a mutex and delivers library messages to it. Delivery copies
 * the shared pointer under the lock and calls the hook after releasing it, so a hook that is
 * replaced meanwhile lives until its running calls end.
 */
#include "platform/kutuphane_gunlugu.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <mutex>
#include <utility>

namespace motor {
namespace {

std::mutex& kilit() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const KutuphaneKancasi>& kanca() {
  static std::shared_ptr<const KutuphaneKancasi> k;
  return k;
}

}  // namespace

void kutuphane_kancasi_kur(KutuphaneKancasi k) {
  auto yeni = k ? std::make_shared<const KutuphaneKancasi>(std::move(k)) : nullptr;
  std::lock_guard<std::mutex> l(kilit());
  kanca() = std::move(yeni);
}

void kutuphane_iletisi(std::string_view mesaj) {
  std::shared_ptr<const KutuphaneKancasi> k;
  {
    std::lock_guard<std::mutex> l(kilit());
    k = kanca();
  }
  if (!k) return;
  // The hook runs outside the lock: it may be slow (a file write) or set
  // another hook.
  try {
    (*k)(mesaj);
  } catch (...) {
  }
}

void ic_denetim_hatasi(std::string_view neden) {
  const std::string mesaj = "iç denetim başarısız: " + std::string(neden);
  // The hook comes first, because abort ends the process without running destructors.
  kutuphane_iletisi(mesaj);
  std::fprintf(stderr, "HATA: %s\n", mesaj.c_str());
  std::abort();
}

}  // namespace motor
