#pragma once
// The GLib main loop owns every window, web view and socket of the shells:
// other threads reach them only by posting work here.
#include <functional>
#include <future>

namespace orvanta {

// Queued behind everything posted before it, also when called on the main
// thread itself, so answers and window requests keep their order.
void ana_donguye_gonder(std::function<void()> is);

// True on the thread that runs the default GLib main context.
bool ana_dongude_mi();

// Runs `is` on the main thread and waits for its value; runs it at once when
// already there. The main loop must be running.
template <class F>
auto ana_dongude_calistir(F is) -> decltype(is()) {
  using T = decltype(is());
  if (ana_dongude_mi()) return is();
  auto vaat = std::make_shared<std::promise<T>>();
  auto gelecek = vaat->get_future();
  ana_donguye_gonder([vaat, is = std::move(is)]() mutable {
    if constexpr (std::is_void_v<T>) {
      is();
      vaat->set_value();
    } else {
      vaat->set_value(is());
    }
  });
  return gelecek.get();
}

}  // namespace orvanta
