#pragma once
// The progress callback of the engine's long runs: the refund run, the
// declaration check and the refund request table.
#include <functional>
#include <string>

namespace motor {

// Receives each progress line on the run's own thread, synchronously. The
// refund command forwards it as an "ilerleme" event and to the log; the
// other callers may pass a callback that does nothing, `gunluk` keeps all.
using IlerlemeBildir = std::function<void(const std::string&)>;

}  // namespace motor
