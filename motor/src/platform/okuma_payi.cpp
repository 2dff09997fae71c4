#include "platform/okuma_payi.hpp"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace motor {

namespace {

struct Butce {
  std::mutex m;
  std::condition_variable bosaldi;
  std::uint64_t kullanilan = 0;
};

Butce& butce() {
  static Butce b;
  return b;
}

// Shares this thread holds: a reader called while its caller holds a share
// takes none, or it would wait for itself.
thread_local int tutulan_pay = 0;

}  // namespace

OkumaPayi::OkumaPayi(std::uint64_t boyut)
    : pay_(boyut <= kPaysizBoyut || tutulan_pay > 0 ? 0 : std::min(boyut, kOkumaButcesi)) {
  if (pay_ == 0) return;
  ++tutulan_pay;
  Butce& b = butce();
  std::unique_lock k(b.m);
  b.bosaldi.wait(k, [&] { return b.kullanilan + pay_ <= kOkumaButcesi; });
  b.kullanilan += pay_;
}

namespace {

std::uint64_t boyutu(const std::filesystem::path& yol) {
  struct stat st;
  return ::stat(yol.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

OkumaPayi::OkumaPayi(const std::filesystem::path& yol) : OkumaPayi(boyutu(yol)) {}

OkumaPayi::~OkumaPayi() {
  if (pay_ == 0) return;
  --tutulan_pay;
  // The parse of a large file freed hundreds of megabytes into this thread's
  // malloc arena, which keeps them: with a huge invoice parsed on each
  // worker in turn, every arena would hold one parse's worth and the peak
  // grow with the workers. Handed back before the next large file starts.
  ::malloc_trim(0);
  Butce& b = butce();
  {
    std::lock_guard k(b.m);
    b.kullanilan -= pay_;
  }
  b.bosaldi.notify_all();
}

}  // namespace motor
