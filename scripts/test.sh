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
# The interface in a real browser, against the program built above.
cd "$kok"
node --test tests/e2e/
