#pragma once
// The current local time, for the dates and stamps the engine writes. "Now"
// comes from one clock that the tests can fix, so that a run's dates do not
// depend on the day it runs.
#include <ctime>
#include <string>

namespace motor {

// Seconds since the epoch: the system clock, or the time a `SabitSaat` fixed.
std::time_t simdi_zamani();

// `t` as local broken-down time.
std::tm yerel_zaman(std::time_t t);

// `bicim` is a strftime format ("%d.%m.%Y %H:%M"); its result must fit in 63 bytes.
std::string simdi_metni(const char* bicim);

// Fixes "now" while it lives; for tests. One at a time: the previous fixed
// time (or the system clock) comes back when it ends.
class SabitSaat {
 public:
  explicit SabitSaat(std::time_t an);
  ~SabitSaat();
  SabitSaat(const SabitSaat&) = delete;
  SabitSaat& operator=(const SabitSaat&) = delete;

 private:
  bool onceki_ayarli_;
  std::time_t onceki_;
};

}  // namespace motor
