#include "platform/isci_havuzu.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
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

struct CekirdekZamani {
  unsigned long long bos = 0, toplam = 0;
};

// The "cpuN ..." lines of /proc/stat by core number.
std::vector<std::pair<int, CekirdekZamani>> cekirdek_zamanlari(std::string_view metin) {
  std::vector<std::pair<int, CekirdekZamani>> sonuc;
  while (!metin.empty()) {
    const std::size_t son = metin.find('\n');
    std::string_view satir = metin.substr(0, son);
    metin = son == std::string_view::npos ? std::string_view{} : metin.substr(son + 1);
    if (satir.size() < 4 || satir.substr(0, 3) != "cpu" || satir[3] < '0' || satir[3] > '9') continue;
    int no = 0;
    auto [p, h] = std::from_chars(satir.data() + 3, satir.data() + satir.size(), no);
    if (h != std::errc()) continue;
    // user nice system idle iowait irq softirq steal; guest time is inside user.
    unsigned long long alan[8] = {};
    std::size_t adet = 0;
    const char* son_k = satir.data() + satir.size();
    while (adet < 8 && p < son_k) {
      while (p < son_k && *p == ' ') ++p;
      auto [q, h2] = std::from_chars(p, son_k, alan[adet]);
      if (h2 != std::errc()) break;
      p = q;
      ++adet;
    }
    if (adet < 4) continue;
    CekirdekZamani z;
    z.bos = alan[3] + alan[4];
    for (std::size_t i = 0; i < adet; ++i) z.toplam += alan[i];
    sonuc.emplace_back(no, z);
  }
  return sonuc;
}

std::string proc_stat() {
  std::ifstream f("/proc/stat");
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

std::size_t bos_cekirdekler_simdi(const std::vector<int>& izinli) {
  const std::string once = proc_stat();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  return bos_cekirdek_sayisi(once, proc_stat(), izinli);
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

std::size_t bos_cekirdek_sayisi(std::string_view once, std::string_view sonra, const std::vector<int>& cekirdekler) {
  const auto a = cekirdek_zamanlari(once);
  const auto b = cekirdek_zamanlari(sonra);
  double bos = 0;
  bool gorulen = false;
  for (int no : cekirdekler) {
    auto bul = [no](const std::vector<std::pair<int, CekirdekZamani>>& v) -> const CekirdekZamani* {
      for (const auto& [n, z] : v)
        if (n == no) return &z;
      return nullptr;
    };
    const CekirdekZamani* x = bul(a);
    const CekirdekZamani* y = bul(b);
    if (!x || !y) continue;
    gorulen = true;
    if (y->toplam <= x->toplam || y->bos < x->bos) continue;  // no time passed, or a counter went back
    bos += std::min(1.0, static_cast<double>(y->bos - x->bos) / static_cast<double>(y->toplam - x->toplam));
  }
  if (!gorulen) return cekirdekler.size();
  return static_cast<std::size_t>(std::lround(bos));
}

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
    if (hata == std::errc() && p == son && n >= 1) return std::min(n, donanim);
  }
  // The affinity is the calling thread's, so the kept count is that of one set.
  const std::vector<int> izinli = izinli_cekirdekler();
  if (izinli.size() <= 1) return 1;
  static std::mutex kilit;
  static std::vector<int> son_kume;
  static std::chrono::steady_clock::time_point ne_zaman;
  static std::size_t son_sayi = 0;
  std::lock_guard<std::mutex> l(kilit);
  if (son_sayi == 0 || son_kume != izinli || std::chrono::steady_clock::now() - ne_zaman > std::chrono::seconds(1)) {
    son_sayi = std::clamp<std::size_t>(bos_cekirdekler_simdi(izinli), 1, std::min(kEnCokIsci, izinli.size()));
    son_kume = izinli;
    ne_zaman = std::chrono::steady_clock::now();
  }
  return son_sayi;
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
  for (std::thread& t : iscilar) t.join();
  if (hata) std::rethrow_exception(hata);
}

}  // namespace motor
