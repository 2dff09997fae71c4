#pragma once
// A budget of bytes that readers of large documents share across threads: a
// document costs several times its size while it is parsed, so the workers
// of a folder intake must not parse many large ones at once. A file up to
// kPaysizBoyut takes no share (an intake of thousands of small invoices
// never waits); a larger one takes its size, one above the whole budget
// takes all of it: at most one such file at a time, however many there are.
// Every command that reads invoices reads through it: the refund run, the
// invoice list, the reconciliation view, the plan, the table, the counter-
// examination, the declaration check and the intake preview.
#include <cstdint>
#include <filesystem>

namespace motor {

inline constexpr std::uint64_t kPaysizBoyut = 4ull << 20;
inline constexpr std::uint64_t kOkumaButcesi = 64ull << 20;

class OkumaPayi {
 public:
  // Waits until a share for a file of `boyut` bytes is free.
  explicit OkumaPayi(std::uint64_t boyut);
  // The same for the file at `yol`, by its size now (none when it has none:
  // its read fails on its own).
  explicit OkumaPayi(const std::filesystem::path& yol);
  ~OkumaPayi();
  OkumaPayi(const OkumaPayi&) = delete;
  OkumaPayi& operator=(const OkumaPayi&) = delete;

 private:
  std::uint64_t pay_;
};

}  // namespace motor
