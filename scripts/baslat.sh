#!/usr/bin/env bash
# Installs what the program needs and is missing (not the test toolchain),
# builds the program as users get it and starts it.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
"$kok/scripts/kur.sh" program
"$kok/scripts/derle.sh" Release
exec "$kok/build/release/app/orvanta" "$@"
