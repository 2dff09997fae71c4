#!/usr/bin/env bash
# Configures and builds into build/<type> (Debug by default).
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
tur=${1:-Debug}
dizin="$kok/build/${tur,,}"
cmake -S "$kok" -B "$dizin" -G Ninja -DCMAKE_BUILD_TYPE="$tur" >/dev/null
cmake --build "$dizin"
