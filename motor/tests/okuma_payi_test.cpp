#include "platform/okuma_payi.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using motor::OkumaPayi;

// A reader called while its caller holds a share (the invoice view made
// inside a read that took one) takes none: with the whole budget held by
// its own thread it would otherwise wait for itself forever. Afterwards the
// budget is whole again for the next large file.
TEST(OkumaPayi, IcIceOkumaKendiniBeklemez) {
  std::promise<void> bitti;
  auto f = bitti.get_future();
  std::thread t([&] {
    {
      const OkumaPayi hepsi(motor::kOkumaButcesi * 4);
      const OkumaPayi ic(motor::kOkumaButcesi * 4);
    }
    const OkumaPayi sonraki(motor::kOkumaButcesi);
    bitti.set_value();
  });
  const bool bekledi = f.wait_for(std::chrono::minutes(2)) != std::future_status::ready;
  if (bekledi) {
    t.detach();
    FAIL() << "iç içe pay kendini bekledi";
  }
  t.join();
}

}  // namespace
