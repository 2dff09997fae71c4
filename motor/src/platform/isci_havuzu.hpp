#pragma once
// Work split over a few threads where the pieces are independent and the
// caller puts the results back in their own order: each piece has its index,
// so what finishes first changes nothing. The worker count follows the
// cores the process may use that are idle, up to kEnCokIsci; ORVANTA_ISCI
// sets it (1: everything on the caller's thread), a speed-only knob for
// measurements.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace motor {

// Each worker allocates in a heap arena of its own, and what it frees there
// stays resident beside the results it made; past four workers a busy
// month's intake gains little time and the run's peak keeps growing.
inline constexpr std::size_t kEnCokIsci = 4;

// ORVANTA_ISCI when it is a whole number from 1 to the hardware threads,
// otherwise the idle cores of the process's affinity up to kEnCokIsci; at
// least 1. On a machine whose cores are busy with other work, more workers
// than idle cores only take turns with it and the run gets slower than on
// one; the idle count is sampled over a few tens of milliseconds and kept
// for a second, so the calls of one run agree and cost one sample.
std::size_t isci_sayisi();

// The cores the process may run on (its affinity), in ascending order; the
// hardware threads when the affinity cannot be read.
std::vector<int> izinli_cekirdekler();

// How many of `cekirdekler` were idle between two readings of /proc/stat:
// the idle and I/O-wait time of those cores over their whole time, rounded
// to whole cores. Stolen time counts as busy: the host gave it to someone
// else. Cores missing from either reading count as busy; without any core
// line in both, every core counts as idle (nothing to go by).
std::size_t bos_cekirdek_sayisi(std::string_view once, std::string_view sonra, const std::vector<int>& cekirdekler);

// Runs first on every worker thread the pool starts (never on the caller's):
// the application gives each of its threads an alternate signal stack, so a
// stack overflow on a worker still writes the crash line. Any thread may set
// it; an empty hook runs nothing.
void isci_baslangic_kancasi_kur(std::function<void()> kanca);

// Calls is(i) for every i in [0, adet), on at most `isci` threads counting the
// caller's, which takes part. Indices are handed out in ascending order. When
// a call throws, no further index is handed out, the running ones finish, and
// the exception of the lowest index that threw is rethrown on the caller.
void paralel_yap(std::size_t adet, std::size_t isci, const std::function<void(std::size_t)>& is);

}  // namespace motor
