#!/usr/bin/env bash
# The engine's tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# only the engine, motor_tests and motor_arac (which some tests run), at -O1,
# in build/sanitizer. Any report fails the test that triggered it.
#   scripts/sanitizer_testleri.sh [ctest arguments...]
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
dizin="$kok/build/sanitizer"
onbellek=()
if command -v ccache >/dev/null; then
  onbellek=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
bayrak="-O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$kok" -B "$dizin" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_TESTS=ON -DORVANTA_BENCH=OFF \
  -DORVANTA_UYGULAMA=OFF -DCMAKE_CXX_FLAGS="$bayrak" -DCMAKE_C_FLAGS="$bayrak" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "${onbellek[@]}" >/dev/null
cmake --build "$dizin" --target motor_tests motor_arac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dizin"
ctest --output-on-failure -j "$(nproc)" "$@"
