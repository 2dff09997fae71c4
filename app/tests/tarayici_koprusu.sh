#!/usr/bin/env bash
# The browser transport in a real browser: headless Chromium opens the local
# server's address and calls a command through the bridge. 77 = skipped.
set -u
exe=${1:?orvanta}
burasi=$(cd "$(dirname "$0")" && pwd)
krom=$(command -v chromium || command -v chromium-browser || true)
[ -n "$krom" ] || { echo "atlandı: chromium yok"; exit 77; }
command -v node >/dev/null || { echo "atlandı: node yok"; exit 77; }
nodebayrak=""
node -e 'if (typeof WebSocket === "undefined") process.exit(1)' 2>/dev/null || nodebayrak=--experimental-websocket
node $nodebayrak -e 'if (typeof WebSocket === "undefined") process.exit(1)' 2>/dev/null || { echo "atlandı: node WebSocket yok"; exit 77; }
g=$(mktemp -d)
kapat() { kill ${krp:-} ${sp:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$g"; }
trap kapat EXIT
export HOME=$g XDG_DATA_HOME=$g/.local/share XDG_CACHE_HOME=$g/.cache XDG_CONFIG_HOME=$g/.config
ORVANTA_DENEME_KOMUTLARI=1 "$exe" --yerel-sunucu 0 >"$g/sunucu.out" 2>&1 & sp=$!
for _ in $(seq 600); do [ -s "$g/sunucu.out" ] && break; sleep 0.1; done
adres=$(head -1 "$g/sunucu.out")
case "$adres" in http://127.0.0.1:*) ;; *) echo "HATA: sunucu adresi yok: $adres"; exit 1 ;; esac
# A free debugging port for the browser.
dport=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$krom" --headless=new --no-sandbox --disable-gpu --disable-dev-shm-usage --disable-background-networking \
  --no-first-run --user-data-dir="$g/krom" --remote-debugging-port="$dport" "$adres" >"$g/krom.log" 2>&1 & krp=$!
sonuc=$(timeout 200 node $nodebayrak "$burasi/tarayici/kopru_cdp.mjs" "$dport" 2>&1)
beklenen='{"cevap":{"metin":"Çağrı ığüşöç"},"olay":{"metin":"Çağrı ığüşöç"},"hata":"Bilinmeyen komut: boyle_komut_yok"}'
if [ "$sonuc" != "$beklenen" ]; then
  echo "HATA: köprü sonucu beklenenden farklı"; echo "  gelen:    $sonuc"; echo "  beklenen: $beklenen"; exit 1
fi
echo "tarayıcı köprüsü sınaması geçti"
