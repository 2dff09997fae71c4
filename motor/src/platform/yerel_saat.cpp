/*
 * Gives "now" from the system clock, or from a process-wide fixed time while a flag is set, and
 * formats it as local time.
 */
#include "platform/yerel_saat.hpp"

#include <atomic>
#include <cstddef>

namespace motor {

namespace {

std::atomic<bool> g_sabit{false};
std::atomic<std::time_t> g_an{0};

}  // namespace

std::time_t simdi_zamani() { return g_sabit.load() ? g_an.load() : std::time(nullptr); }

std::tm yerel_zaman(std::time_t t) {
  std::tm yerel{};
  localtime_r(&t, &yerel);
  return yerel;
}

std::string simdi_metni(const char* bicim) {
  const std::tm yerel = yerel_zaman(simdi_zamani());
  char b[64];
  // A result longer than 63 bytes makes n 0, so the text comes back empty.
  const std::size_t n = std::strftime(b, sizeof b, bicim, &yerel);
  return std::string(b, n);
}

SabitSaat::SabitSaat(std::time_t an) : onceki_ayarli_(g_sabit.load()), onceki_(g_an.load()) {
  // The time goes in before the flag; otherwise another thread could read the old g_an, 0 at
  // first.
  g_an.store(an);
  g_sabit.store(true);
}

SabitSaat::~SabitSaat() {
  g_an.store(onceki_);
  g_sabit.store(onceki_ayarli_);
}

}  // namespace motor
