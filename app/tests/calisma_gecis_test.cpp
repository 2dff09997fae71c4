// Work handed to the blocking pool and to the main thread carries its
// captures across and destroys each exactly once (g++ 12 destroyed lambdas
// written inside a co_await expression twice).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "calisma.hpp"

namespace orvanta {
namespace {

TEST(CalismaGecisi, YakalananlarBirKezYokEdilir) {
  CalismaZamani cz;
  asio::thread_pool ana_havuz(1);
  AnaYurutucu ana = [&](std::function<void()> f) { asio::post(ana_havuz, std::move(f)); };
  auto p = std::make_shared<std::string>(64, 'x');
  std::atomic<bool> bitti{false};
  std::atomic<long> sayac_icinde{0};
  asio::co_spawn(
      cz.gorevler(),
      [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 4; ++i) {
          auto is = [p] { return p.use_count(); };
          sayac_icinde = co_await engelleyende(cz, std::move(is));
          auto ana_is = [p] { return p->size(); };
          (void)co_await ana_is_parcaciginda(ana, std::move(ana_is));
        }
        bitti = true;
      },
      asio::detached);
  // The bounds only catch a hang; a loaded machine just takes longer.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!bitti && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(bitti);
  EXPECT_GE(sayac_icinde.load(), 2);
  // A worker drops its copy of the last job just after handing back the
  // result, so the count settles a moment after the coroutine ends.
  while (p.use_count() > 1 && std::chrono::steady_clock::now() < son)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(p.use_count(), 1);
}

}  // namespace
}  // namespace orvanta
