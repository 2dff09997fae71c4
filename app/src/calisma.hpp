#pragma once
// The asynchronous runtime of the commands: one task pool on which command
// tasks and timers run, and one blocking pool for file, engine and network
// work, so a long job never holds a task thread or the main thread.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <asio.hpp>

namespace orvanta {

// Posts work to the main thread; supplied by the transport (the GLib loop in
// the program, a queue in tests). Callable from any thread.
using AnaYurutucu = std::function<void(std::function<void()>)>;

struct CalismaAyari {
  std::size_t gorev_is_parcacigi = 2;
  std::size_t engelleyen_is_parcacigi = 4;
};

class CalismaZamani {
 public:
  explicit CalismaZamani(const CalismaAyari& ayar = {});
  ~CalismaZamani();  // stops both pools; queued work is dropped
  CalismaZamani(const CalismaZamani&) = delete;
  CalismaZamani& operator=(const CalismaZamani&) = delete;

  asio::thread_pool& gorevler() { return gorevler_; }
  asio::thread_pool& engelleyenler() { return engelleyenler_; }
  asio::thread_pool::executor_type gorev_yurutucu() { return gorevler_.get_executor(); }

 private:
  asio::thread_pool gorevler_;
  asio::thread_pool engelleyenler_;
};

namespace ayrinti {

template <class R>
using Sonucu = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

// Runs f, turning its value (or its exception) into a completion for `h`,
// which is then posted to `donus`.
template <class F, class H, class E>
void calistir_ve_don(F& f, H& h, E donus) {
  using R = std::invoke_result_t<F&>;
  std::exception_ptr hata;
  std::optional<Sonucu<R>> deger;
  try {
    if constexpr (std::is_void_v<R>) {
      f();
      deger.emplace();
    } else {
      deger.emplace(f());
    }
  } catch (...) {
    hata = std::current_exception();
  }
  asio::post(donus, [h = std::move(h), hata, deger = std::move(deger)]() mutable {
    std::move(h)(hata, std::move(deger));
  });
}

template <class F, class Gonder>
auto baska_yerde(Gonder gonder, F f)
    -> asio::awaitable<std::optional<Sonucu<std::invoke_result_t<F&>>>> {
  using R = Sonucu<std::invoke_result_t<F&>>;
  auto donus = co_await asio::this_coro::executor;
  // Named first: g++ 12 destroys a lambda written inside a co_await
  // expression twice.
  auto baslat = [gonder = std::move(gonder), f = std::move(f), donus](auto h) mutable {
    gonder([f = std::move(f), h = std::move(h), donus]() mutable { calistir_ve_don(f, h, donus); });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable),
                                          void(std::exception_ptr, std::optional<R>)>(std::move(baslat),
                                                                                      asio::use_awaitable);
}

}  // namespace ayrinti

// Inside a task: runs `f` on the blocking pool and resumes when it is done,
// without occupying a task thread meanwhile. An exception of `f` is rethrown
// in the task.
template <class F>
auto engelleyende(CalismaZamani& cz, F f) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto gonder = [&cz](auto is) { asio::post(cz.engelleyenler(), std::move(is)); };
  auto sonuc = co_await ayrinti::baska_yerde(std::move(gonder), std::move(f));
  if constexpr (!std::is_void_v<R>) co_return std::move(*sonuc);
}

// Inside a task: runs `f` on the main thread (windows, dialogs) and resumes
// with its value.
template <class F>
auto ana_is_parcaciginda(const AnaYurutucu& ana, F f) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  // The main loop takes copyable work only: the move-only parts ride in a shared slot.
  auto gonder = [ana](auto is) {
    auto kutu = std::make_shared<decltype(is)>(std::move(is));
    ana([kutu] { (*kutu)(); });
  };
  auto sonuc = co_await ayrinti::baska_yerde(std::move(gonder), std::move(f));
  if constexpr (!std::is_void_v<R>) co_return std::move(*sonuc);
}

}  // namespace orvanta
