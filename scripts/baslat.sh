#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
"$kok/scripts/kur.sh"
"$kok/scripts/derle.sh" Release
exec "$kok/build/release/app/orvanta" "$@"
