#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and the npm
# package the browser tests drive Chromium with. Quick when all of them are
# already present; a step that cannot be done stops and names what is missing.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
dur() {
  echo "HATA: $*" >&2
  exit 1
}
satirlar() { sed 's/#.*//' "$@" | sed '/^[[:space:]]*$/d'; }

mapfile -t paketler < <(satirlar "$kok"/scripts/paketler.d/*.txt | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || eksik+=("$p")
done
# "komut: paket..." lines: packages that come only where the command is
# missing, so that a machine with a newer Node of its own keeps it.
while IFS= read -r satir; do
  if ! command -v "${satir%%:*}" >/dev/null; then
    read -ra ek <<<"${satir#*:}"
    eksik+=("${ek[@]}")
  fi
done < <(satirlar "$kok"/scripts/paketler.d/*.komut)
if [ ${#eksik[@]} -gt 0 ]; then
  echo "Kuruluyor: ${eksik[*]}"
  sudo_=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || dur "Debian paketleri eksik ve sudo yok; root olarak kurun: ${eksik[*]}"
    sudo_="sudo"
  fi
  $sudo_ apt-get update -qq || dur "Debian paket listeleri güncellenemedi (ağ bağlantısı ya da paket kaynakları?); eksik paketler: ${eksik[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y --no-install-recommends "${eksik[@]}" ||
    dur "Debian paketleri kurulamadı (ağ bağlantısı ya da paket kaynakları?): ${eksik[*]}"
fi

# The browser tests: Node 18 or later with its npm, Debian's Chromium, and
# playwright-core from npm.
command -v node >/dev/null || dur "node bulunamadı: tarayıcı testleri Node.js ister (Debian paketi nodejs)."
surum=$(node -p 'process.versions.node.split(".")[0]')
[ "$surum" -ge 18 ] || dur "Node.js $(node --version) çok eski: tarayıcı testleri Node.js 18 ya da daha yenisini ister."
command -v npm >/dev/null ||
  dur "npm bulunamadı, ama bu makinede bir node var ($(command -v node)): Debian'ın npm paketi Debian'ın kendi Node.js'ini ister; npm'i bu Node.js ile birlikte kurun."
[ -x /usr/bin/chromium ] || [ -n "${ORVANTA_CHROMIUM:-}" ] ||
  dur "Chromium bulunamadı (/usr/bin/chromium): tarayıcı testleri Debian'ın chromium paketini ister."
if [ ! -d "$kok/node_modules" ] || [ "$kok/package-lock.json" -nt "$kok/node_modules" ]; then
  (cd "$kok" && npm ci --no-audit --no-fund) ||
    dur "npm ci başarısız: tarayıcı testlerinin npm paketi playwright-core kurulamadı (npm kayıt defterine, registry.npmjs.org, ağ bağlantısı var mı?)."
fi
