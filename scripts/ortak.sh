# Sourced by the build scripts: $kok is the source tree.

# ccache where it is installed (developers share one cache; a fresh machine
# has none and builds everything).
# The precompiled headers need two sloppinesses, or ccache compiles every
# file that uses one instead of taking it from the cache.
onbellek=()
if command -v ccache >/dev/null; then
  baslatici="env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
  onbellek=(-DCMAKE_CXX_COMPILER_LAUNCHER="$baslatici" -DCMAKE_C_COMPILER_LAUNCHER="$baslatici")
fi

# One clang 14 build of the engine with AddressSanitizer, UndefinedBehavior-
# Sanitizer and the fuzzer's coverage, at -O1 with line tables only (what a
# report's stack needs, a tenth less compiling than full debug data): the engine's tests
# (scripts/sanitizer_testleri.sh) and the fuzz targets (motor/fuzz/calistir.sh)
# both come from it, so the engine is compiled once for the two.
sanitizer_dizini="$kok/build/sanitizer"
sanitizer_yapilandir() {
  # A tree left by another compiler is set up anew rather than switched over.
  if [ -f "$sanitizer_dizini/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$' "$sanitizer_dizini/CMakeCache.txt"; then
    rm -rf "$sanitizer_dizini"
  fi
  cmake -S "$kok" -B "$sanitizer_dizini" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_C_FLAGS="-O1" \
    -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only" \
    -DORVANTA_FUZZ=ON -DORVANTA_TESTS=ON -DORVANTA_MOTOR_TESTLERI=ON -DORVANTA_BENCH=OFF -DORVANTA_UYGULAMA=OFF \
    "${onbellek[@]}" >/dev/null
}
