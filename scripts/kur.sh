#!/usr/bin/env bash
# Installs what a command of the README needs; quick when all of it is
# already present, and a step that cannot be done stops and names what is
# missing.
#   scripts/kur.sh program   the compiler and the program's libraries, for
#                            scripts/baslat.sh: the paketler.d/*.program lists
#   scripts/kur.sh [test]    also the test toolchain, for scripts/test.sh: the
#                            *.txt and *.komut lists, then npm ci for the
#                            browser tests
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
kapsam=${1:-test}
case $kapsam in
  program | test) ;;
  *) echo "Kullanım: $0 [program|test]" >&2; exit 2 ;;
esac
dur() {
  echo "HATA: $*" >&2
  exit 1
}
satirlar() { sed 's/#.*//' "$@" | sed '/^[[:space:]]*$/d'; }

listeler=("$kok"/scripts/paketler.d/*.program)
[ "$kapsam" = test ] && listeler+=("$kok"/scripts/paketler.d/*.txt)
mapfile -t paketler < <(satirlar "${listeler[@]}" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || eksik+=("$p")
done
# "komut: paket..." lines: packages that come only where the command is
# missing, so that a machine with a newer Node of its own keeps it.
if [ "$kapsam" = test ]; then
  while IFS= read -r satir; do
    if ! command -v "${satir%%:*}" >/dev/null; then
      read -ra ek <<<"${satir#*:}"
      eksik+=("${ek[@]}")
    fi
  done < <(satirlar "$kok"/scripts/paketler.d/*.komut)
fi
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
[ "$kapsam" = test ] || exit 0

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
  gunluk=$(mktemp)
  trap 'rm -f "$gunluk"' EXIT
  # npm's own output stays on the screen; its last lines but the stack
  # frames, which name the real cause, come again under the message.
  if ! (cd "$kok" && npm ci --no-audit --no-fund) 2>&1 | tee "$gunluk"; then
    paket=$(cd "$kok" && node -p 'Object.keys(JSON.parse(require("fs").readFileSync("package.json", "utf8")).devDependencies || {}).join(", ")' 2>/dev/null || true)
    echo "HATA: npm ci başarısız: tarayıcı testlerinin npm paketi ${paket:-(package.json)} kurulamadı; npm kayıt defterine bağlantıyı denetleyin (ağ, vekil sunucu, npm config get registry). npm'in son satırları:" >&2
    grep -v '^npm error  *at ' "$gunluk" | tail -n 12 | sed 's/^/  | /' >&2
    exit 1
  fi
fi
