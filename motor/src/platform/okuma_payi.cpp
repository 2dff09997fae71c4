#include "platform/okuma_payi.hpp"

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

}  // namespace

OkumaPayi::OkumaPayi(std::uint64_t boyut) : pay_(boyut <= kPaysizBoyut ? 0 : std::min(boyut, kOkumaButcesi)) {
  if (pay_ == 0) return;
  Butce& b = butce();
  std::unique_lock k(b.m);
  b.bosaldi.wait(k, [&] { return b.kullanilan + pay_ <= kOkumaButcesi; });
  b.kullanilan += pay_;
}

OkumaPayi::~OkumaPayi() {
  if (pay_ == 0) return;
  Butce& b = butce();
  {
    std::lock_guard k(b.m);
    b.kullanilan -= pay_;
  }
  b.bosaldi.notify_all();
}

}  // namespace motor
