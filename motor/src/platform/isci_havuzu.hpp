#pragma once
// Work split over a few threads where the pieces are independent and the
// caller puts the results back in their own order: each piece has its index,
// so what finishes first changes nothing. The worker count follows the
// cores the process may run on, up to kEnCokIsci; ORVANTA_ISCI sets it (1:
// everything on the caller's thread), a speed-only knob for measurements.
#include <cstddef>
#include <functional>
#include <vector>

namespace motor {

// Each worker allocates in a heap arena of its own, and what it frees there
// stays resident beside the results it made; past four workers a busy
// month's intake gains little time and the run's peak keeps growing.
inline constexpr std::size_t kEnCokIsci = 4;

// ORVANTA_ISCI when it is a whole number from 1 to the hardware threads,
// otherwise the cores of the calling thread's affinity up to kEnCokIsci; at
// least 1. Held to fewer cores than the machine has (taskset, a container's
// cpuset), more workers than those cores would only take turns. Whether the
// cores are idle is not asked: on a machine busy with other work the
// scheduler still gives each worker its share, and the refund run measured
// with four workers on four cores all kept busy by other loops took 1.11x
// the bare parse against 1.79x on one worker (motor_bench
// BM_IadeCalismasi_SecilenIsci), so capping at the idle cores made it slower.
std::size_t isci_sayisi();

// The cores the calling thread may run on (its affinity), in ascending
// order; the hardware threads when the affinity cannot be read.
std::vector<int> izinli_cekirdekler();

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
