#!/usr/bin/env bash
# The browser transport in a real browser: headless Chromium opens the local
# server's address and calls a command through the bridge. 77 = skipped.
set -u
exe=${1:?orvanta}
burasi=$(cd "$(dirname "$0")" && pwd)
krom=$(command -v chromium || command -v chromium-browser || true)
[ -n "$krom" ] || { echo "atlandı: chromium yok"; exit 77; }
command -v node >/dev/null || { echo "atlandı: node yok"; exit 77; }
# playwright-core comes with the browser tests' npm ci (scripts/test.sh).
kok=$(cd "$burasi/../.." && pwd)
[ -d "$kok/node_modules/playwright-core" ] || { echo "atlandı: playwright-core yok (npm ci)"; exit 77; }
g=$(mktemp -d)
kapat() { kill ${sp:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$g"; }
trap kapat EXIT
export HOME=$g XDG_DATA_HOME=$g/.local/share XDG_CACHE_HOME=$g/.cache XDG_CONFIG_HOME=$g/.config
ORVANTA_DENEME_KOMUTLARI=1 "$exe" --yerel-sunucu 0 >"$g/sunucu.out" 2>&1 & sp=$!
for _ in $(seq 600); do [ -s "$g/sunucu.out" ] && break; sleep 0.1; done
adres=$(head -1 "$g/sunucu.out")
case "$adres" in http://127.0.0.1:*) ;; *) echo "HATA: sunucu adresi yok: $adres"; exit 1 ;; esac
sonuc=$(timeout 200 node "$burasi/tarayici/kopru.mjs" "$krom" "$adres")
beklenen='{"cevap":{"metin":"Çağrı ığüşöç"},"olay":{"metin":"Çağrı ığüşöç"},"hata":"Bilinmeyen komut: boyle_komut_yok"}'
if [ "$sonuc" != "$beklenen" ]; then
  echo "HATA: köprü sonucu beklenenden farklı"; echo "  gelen:    $sonuc"; echo "  beklenen: $beklenen"; exit 1
fi
echo "tarayıcı köprüsü sınaması geçti"
