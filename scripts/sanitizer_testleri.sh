#!/usr/bin/env bash
# The engine's tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# motor_tests, xlsx_kesme_tests and motor_arac (which some tests run) in the clang build that
# also gives the fuzz targets (build/sanitizer, see scripts/ortak.sh). Any
# report fails the test that triggered it.
#   scripts/sanitizer_testleri.sh [ctest arguments...]
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
. "$kok/scripts/ortak.sh"
sanitizer_yapilandir
cmake --build "$sanitizer_dizini" --target motor_tests motor_arac xlsx_kesme_tests
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
cd "$sanitizer_dizini"
ctest --output-on-failure -j "$(nproc)" "$@"
