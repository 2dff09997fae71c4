#pragma once
// What clang 14 lacks against libstdc++ 12 for the application layer, for
// the fuzz build only (given with -include): asio sees no co_await unless
// told (it looks for the pre-standard header under clang), and
// std::source_location needs a builtin clang 14 does not have. The crash
// line of an internal check then names no place.
#include <source_location>

#if !defined(__cpp_lib_source_location)
namespace std {
struct source_location {
  static constexpr source_location current() noexcept { return {}; }
  constexpr const char* file_name() const noexcept { return "?"; }
  constexpr const char* function_name() const noexcept { return "?"; }
  constexpr unsigned line() const noexcept { return 0; }
  constexpr unsigned column() const noexcept { return 0; }
};
}  // namespace std
#endif
