#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Quick when all of them are already present.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t paketler < <(cat "$kok"/scripts/paketler.d/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || eksik+=("$p")
done
if [ ${#eksik[@]} -gt 0 ]; then
  echo "Kuruluyor: ${eksik[*]}"
  sudo_=""
  [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y --no-install-recommends "${eksik[@]}"
fi
if [ -f "$kok/package.json" ] && command -v npm >/dev/null; then
  if [ ! -d "$kok/node_modules" ] || [ "$kok/package-lock.json" -nt "$kok/node_modules" ]; then
    (cd "$kok" && npm ci --no-audit --no-fund)
  fi
fi
