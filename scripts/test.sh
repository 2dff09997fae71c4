#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
"$kok/scripts/kur.sh"
"$kok/scripts/derle.sh" Debug
# The program as users get it: only its executable, checked for test doors.
"$kok/scripts/derle.sh" Release --target orvanta
"$kok/app/tests/surum_programi.sh" "$kok/build/release/app/orvanta"
cd "$kok/build/debug"
ctest --output-on-failure -j "$(nproc)"
# The engine's tests under AddressSanitizer and UndefinedBehaviorSanitizer.
"$kok/scripts/sanitizer_testleri.sh"
# A short run of every fuzz target on its seeds; a finding fails the run.
"$kok/motor/fuzz/calistir.sh" -s 20 -p "$(nproc)" -k "$kok/build/fuzz/duman_korpus"
# The interface in a real browser, against the program built above.
cd "$kok"
node --test tests/e2e/
