/*
 * Runs indexed work on short-lived threads that pull the next index from a shared atomic counter,
 * so a slow piece holds up only its own thread. Threads are started for each call and joined
 * before it returns, which lets them use the caller's locals by reference. Between calls only the
 * start hook persists, guarded by its own mutex.
 */
#include "platform/isci_havuzu.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

namespace motor {

namespace {

std::mutex& kanca_kilidi() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const std::function<void()>>& baslangic_kancasi() {
  static std::shared_ptr<const std::function<void()>> k;
  return k;
}

}  // namespace

std::vector<int> izinli_cekirdekler() {
  std::vector<int> sonuc;
  cpu_set_t kume;
  CPU_ZERO(&kume);
  if (::sched_getaffinity(0, sizeof kume, &kume) == 0)
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &kume)) sonuc.push_back(i);
  if (sonuc.empty())
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) sonuc.push_back(static_cast<int>(i));
  return sonuc;
}

// A call already under way keeps its own reference to the old hook, so replacing it here cannot
// destroy it mid-run.
void isci_baslangic_kancasi_kur(std::function<void()> kanca) {
  auto yeni = kanca ? std::make_shared<const std::function<void()>>(std::move(kanca)) : nullptr;
  std::lock_guard<std::mutex> l(kanca_kilidi());
  baslangic_kancasi() = std::move(yeni);
}

std::size_t isci_sayisi() {
  const std::size_t donanim = std::max(1u, std::thread::hardware_concurrency());
  if (const char* e = std::getenv("ORVANTA_ISCI")) {
    std::size_t n = 0;
    const char* son = e + std::strlen(e);
    auto [p, hata] = std::from_chars(e, son, n);
    // The whole value must parse: "3" on 8 hardware threads gives 3 and "99" gives 8, while "0" or
    // "4x" falls through to the affinity count.
    if (hata == std::errc() && p == son && n >= 1) return std::min(n, donanim);
  }
  return std::clamp<std::size_t>(izinli_cekirdekler().size(), 1, kEnCokIsci);
}

void paralel_yap(std::size_t adet, std::size_t isci, const std::function<void(std::size_t)>& is) {
  isci = std::clamp<std::size_t>(isci, 1, std::max<std::size_t>(adet, 1));
  if (isci == 1) {
    for (std::size_t i = 0; i < adet; ++i) is(i);
    return;
  }
  std::atomic<std::size_t> sonraki{0};
  std::atomic<bool> dur{false};
  std::mutex kilit;
  std::exception_ptr hata;
  // Starts past the last index, so the first exception is always recorded; if 5 throws and then 3,
  // which was already running, 3 replaces it.
  std::size_t hata_sirasi = adet;
  auto calis = [&] {
    while (!dur.load(std::memory_order_relaxed)) {
      const std::size_t i = sonraki.fetch_add(1, std::memory_order_relaxed);
      if (i >= adet) return;
      try {
        is(i);
      } catch (...) {
        std::lock_guard<std::mutex> k(kilit);
        if (i < hata_sirasi) {
          hata_sirasi = i;
          hata = std::current_exception();
        }
        dur.store(true, std::memory_order_relaxed);
      }
    }
  };
  std::shared_ptr<const std::function<void()>> kanca;
  {
    std::lock_guard<std::mutex> l(kanca_kilidi());
    kanca = baslangic_kancasi();
  }
  auto isci_calis = [&calis, kanca] {
    if (kanca) (*kanca)();
    calis();
  };
  std::vector<std::thread> iscilar;
  iscilar.reserve(isci - 1);
  try {
    for (std::size_t k = 1; k < isci; ++k) iscilar.emplace_back(isci_calis);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones there (and the caller) do the work.
  }
  calis();
  // Joining makes the workers' writes visible here, so the exception is read without the lock.
  for (std::thread& t : iscilar) t.join();
  if (hata) std::rethrow_exception(hata);
}

}  // namespace motor
