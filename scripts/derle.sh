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
onbellek=()
if command -v ccache >/dev/null; then
  onbellek=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$kok" -B "$dizin" -G Ninja -DCMAKE_BUILD_TYPE="$tur" -DORVANTA_TESTS=$gelistirme \
  -DORVANTA_BENCH=$gelistirme "${onbellek[@]}" >/dev/null
cmake --build "$dizin" "$@"
