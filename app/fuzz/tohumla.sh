#!/usr/bin/env bash
# The seeds of one application-layer fuzz target, from the answers and files
# the tests use; called by motor/fuzz/calistir.sh.
#   app/fuzz/tohumla.sh HEDEF KLASOR
set -euo pipefail
kok=$(cd "$(dirname "$0")/../.." && pwd)
h=$1
k=$2
veri="$kok/motor/tests/veri"
mkdir -p "$k"
# Inputs that once failed a target, kept and replayed by app_tests.
if [ -d "$kok/app/tests/veri/fuzz/$h" ]; then cp "$kok/app/tests/veri/fuzz/$h"/* "$k"/ 2>/dev/null || true; fi
yaz() { printf '%b' "$2" >"$k/$1"; }
kopyala() {
  local f
  for f in "$@"; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] && cp "$f" "$k/$(printf '%s' "$f" | md5sum | cut -c1-12)_$(basename "$f")"
  done
  return 0
}
# Two bytes before a body give its status: 100 + (b0 * 256 + b1) % 500.
d200='\x00\x64' d400='\x01\x2c' d401='\x01\x2d' d422='\x01\x42' d429='\x01\x49' d500='\x01\x90' d502='\x01\x92'
case $h in
  arka_uc)
    yaz oturum "$d200"'{"access_token":"erisim-1","refresh_token":"yenileme-1","expires_in":3600,"token_type":"bearer","user":{"id":"9f1c","email":"ali@ornek.com"}}'
    yaz bitis "$d200"'{"access_token":"e","refresh_token":"y","expires_at":9223372036854775807,"user":{"id":"u"}}'
    yaz red "$d400"'{"error_code":"invalid_credentials","msg":"Invalid login credentials"}'
    yaz etiketli "$d422"'{"code":"weak_password","message":"WEAK_PASSWORD: Parola çok zayıf."}'
    yaz dolmus "$d401"'{"message":"JWT expired"}'
    yaz sik "$d429"''
    yaz bakim "$d500"'<html>bakım</html>'
    yaz saklanan "$d200"'{"yenileme":"y","kullanici":"k","eposta":"a@b.co","uyelik":"aktif"}'
    yaz eski "$d200"'{"yenileme":"y","kullanici":"k","eposta":"a@b.co"}'
    yaz derin "$d200$(printf '%*s' 999 '' | tr ' ' '[')$(printf '%*s' 999 '' | tr ' ' ']')"
    ;;
  fis_yaniti)
    yaz okundu "$d200"'{"sonuc":{"satici_unvan":"Kuzey Akaryakıt Ltd. Şti.","satici_vkn":"1234567890","tarih":"2025-03-14","toplam":1500.5,"kdv":250.08}}'
    yaz net_degil "$d422"'{"hata":"OKUNAMADI: Fotoğraf net değil."}'
    yaz iki_nokta "$d400"'{"hata":"A: b: c"}'
    yaz sayi "$d422"'{"hata":5}'
    yaz html "$d502"'<html>Bad gateway</html>'
    yaz bakim "$d200"'<html>bakım</html>'
    ;;
  guncelleme)
    yaz politika '\x00{"guncelleme":true,"hedef_surum":"0.2.0","notlar":"Yeni","zorunlu":true}'
    yaz politika_tekrar '\x00{"guncelleme":false,"guncelleme":true}'
    yaz bildirim '\x01{"version":"0.2.6","notes":"Düzeltmeler","platforms":{"linux-x86_64":{"url":"https://ornek.com/o.tar.gz","signature":"dW50cnVzdGVkIGNvbW1lbnQ="}}}'
    yaz bildirim_duz '\x01{"version":"0.2.6","url":"https://ornek.com/o.tar.gz","signature":"c2ln"}'
    yaz imza '\x02paket\ndW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZQpSV1E=\ndW50cnVzdGVkIGNvbW1lbnQ6IGtleQpSV1E=\n0.2.6'
    ;;
  firma_kaydi)
    kopyala "$veri"/iade_firma/firma.json "$veri"/kontrol_firma/firma.json
    yaz bom '\xef\xbb\xbf{"unvan":"KARAÇAM","vkn":"4810273659"}'
    yaz tekrar '{"unvan":"A","unvan":"B"}'
    ;;
  belge_sinifi)
    kopyala "$veri"/ubltr/*ornek*.xml "$veri"/ubltr/sample_invoice.xml
    mapfile -t d < <(find "$veri/edefter" -name '*.xml' -type f | head -3)
    kopyala "${d[@]}"
    yaz ad '4810273659-202403-Y-000001.xml'
    yaz tarih '<cbc:IssueDate>2025-03-14</cbc:IssueDate>'
    ;;
  *)
    echo "Bilinmeyen hedef: $h" >&2
    exit 2
    ;;
esac
