#pragma once
// The current local time as text, for the dates and stamps the engine writes.
#include <cstddef>
#include <ctime>
#include <string>

namespace motor {

// `bicim` is a strftime format ("%d.%m.%Y %H:%M"); its result must fit in 63 bytes.
inline std::string simdi_metni(const char* bicim) {
  const std::time_t t = std::time(nullptr);
  std::tm yerel{};
  localtime_r(&t, &yerel);
  char b[64];
  const std::size_t n = std::strftime(b, sizeof b, bicim, &yerel);
  return std::string(b, n);
}

}  // namespace motor
