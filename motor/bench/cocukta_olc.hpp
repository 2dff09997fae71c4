#pragma once
// Seconds of one call and the peak resident size, measured in a child process
// so that each side of a comparison starts from a clean heap.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tezgah {

struct Olcum {
  double saniye = -1;  // -1: the call failed or the child died
  double tepe_bayt = 0;
};

template <class F>
Olcum cocukta_olc(F f) {
  using Saat = std::chrono::steady_clock;
  int boru[2];
  if (::pipe(boru) != 0) std::abort();
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(boru[0]);
    auto bas = Saat::now();
    bool ok = f();
    double sn = ok ? std::chrono::duration<double>(Saat::now() - bas).count() : -1;
    if (::write(boru[1], &sn, sizeof sn) != sizeof sn) ::_exit(2);
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(boru[1]);
  Olcum o;
  if (::read(boru[0], &o.saniye, sizeof o.saniye) != sizeof o.saniye) o.saniye = -1;
  ::close(boru[0]);
  int durum = 0;
  struct rusage ru {};
  ::wait4(pid, &durum, 0, &ru);
  o.tepe_bayt = static_cast<double>(ru.ru_maxrss) * 1024.0;
  return o;
}

}  // namespace tezgah
