#pragma once
// On the machines this runs on the first touch of each fresh 4 KB page costs
// a fault of some microseconds, and a month of invoices writes hundreds of
// megabytes of fresh memory. glibc's malloc can ask the kernel for
// transparent huge pages instead, but it reads that wish only from the
// environment at the process's start: so a program sets it and starts itself
// again, before anything else happens in `main`. It saves 0.22 s of 2.6 s on
// the benchmark period's refund run with one worker (0.15 to 0.30 s in five
// pairs of runs at a load of 5 to 9 on 8 cores); under a load of 15 and more
// the kernel's clearing of huge pages eats the gain.
namespace motor {

// Returns at once where nothing is to gain (the kernel gives huge pages to
// everyone or to no one, the wish is already set, a memory checker or
// ORVANTA_BUYUK_SAYFA=0), or where starting again failed; otherwise it does
// not return. In the started-again process it puts the environment back as
// it was, so that programs it starts inherit the caller's own.
void buyuk_sayfalarla_baslat(char** argv);

namespace ic {
// Whether this build runs under a sanitizer, whose allocator is its own.
bool denetleyicili_derleme();
}  // namespace ic

}  // namespace motor
