#!/usr/bin/env bash
# Configures and builds into build/<type> (Debug by default): Debug with the
# tests and their test doors, Release as users get it, without them.
#   scripts/derle.sh [Debug|Release] [cmake --build arguments...]
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
tur=${1:-Debug}
[ $# -gt 0 ] && shift
dizin="$kok/build/${tur,,}"
gelistirme=ON
[ "$tur" = Release ] && gelistirme=OFF
. "$kok/scripts/ortak.sh"
# ORVANTA_MOTOR_TESTLERI=OFF leaves motor_tests out (CI runs them in the
# sanitizer build only). ORVANTA_DEBUG_BILGISI sets the Debug build's debug
# data: full (-g) by default; the test run asks for -g1, line tables and
# functions, which is what its reports need and a fifth less compiling.
hata_ayiklama=()
if [ "$tur" = Debug ]; then
  hata_ayiklama=(-DCMAKE_CXX_FLAGS_DEBUG="${ORVANTA_DEBUG_BILGISI:--g}" -DCMAKE_C_FLAGS_DEBUG="${ORVANTA_DEBUG_BILGISI:--g}")
fi
cmake -S "$kok" -B "$dizin" -G Ninja -DCMAKE_BUILD_TYPE="$tur" -DORVANTA_TESTS=$gelistirme \
  -DORVANTA_BENCH=$gelistirme -DORVANTA_MOTOR_TESTLERI="${ORVANTA_MOTOR_TESTLERI:-ON}" "${hata_ayiklama[@]}" \
  "${onbellek[@]}" >/dev/null
cmake --build "$dizin" "$@"
