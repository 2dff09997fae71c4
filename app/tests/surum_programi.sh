#!/usr/bin/env bash
# The executable users get (a Release build) carries no test door: no browser
# transport, no backend address or key from the environment. Without display
# tools only the look inside the file is made.
#   app/tests/surum_programi.sh build/release/app/orvanta
set -u
exe=${1:?orvanta}
kok=$(cd "$(dirname "$0")/../.." && pwd)
. "$kok/app/tests/sanal_ekran.sh"
hata=0
for iz in --yerel-sunucu ORVANTA_ARKA_UC_ADRESI ORVANTA_ARKA_UC_ANAHTARI ORVANTA_DENEME_KOMUTLARI ORVANTA_DENEME_ACILIS_KOMUTU __sahte/ __deneme_; do
  if grep -aqF -- "$iz" "$exe"; then echo "HATA: sürüm programında test kapısı izi: $iz"; hata=1; fi
done
for arac in xvfb-run dbus-launch xdotool; do
  command -v "$arac" >/dev/null || { echo "atlandı (davranış): $arac yok"; exit $hata; }
done
gecici=$(mktemp -d)
trap 'rm -rf "$gecici" 2>/dev/null' EXIT
cat >"$gecici/ic.sh" <<'IC'
set -u
exe=$1; g=$2; kok=$3
. "$kok/app/tests/sanal_ekran.sh"
oturum_kur "$g" 0
hata=0
# A backend stand-in the environment points at: the program must never ask it.
/usr/bin/python3 "$kok/tests/sunucu/arka_uc.py" --omur 120 >"$g/arka.port" 2>/dev/null & arka=$!
bekle 10 test -s "$g/arka.port" || { echo "HATA: arka uç başlamadı"; exit 1; }
adres=http://127.0.0.1:$(head -1 "$g/arka.port")
kapat() { kill "$prog" 2>/dev/null; wait "$prog" 2>/dev/null; kill "$arka" "$DBUS_SESSION_BUS_PID" 2>/dev/null; }
ORVANTA_ARKA_UC_ADRESI=$adres ORVANTA_ARKA_UC_ANAHTARI=x ORVANTA_DENETIM_SANIYE=10 \
  "$exe" --yerel-sunucu 0 >"$g/prog.out" 2>&1 & prog=$!
acildi() { grep -q ' BILGI Uygulama açıldı' "$gunluk" 2>/dev/null; }
bekle 10 acildi || { echo "HATA: program penceresiyle açılmadı"; cat "$g/prog.out"; kapat; exit 1; }
pencere() { xdotool search --onlyvisible --name '^Orvanta$' >/dev/null 2>&1; }
bekle 10 pencere || { echo "HATA: pencere görünmedi"; hata=1; }
grep -q 'anahtar=' "$g/prog.out" && { echo "HATA: --yerel-sunucu tarayıcı sunucusu açtı"; hata=1; }
# The first update check (5 s after start with a 10 s interval) asks the
# built-in backend; its decision is recorded once it is over.
denetlendi() { grep -q '"son_denetim": "' "$veri/guncelleme_durumu.json" 2>/dev/null; }
bekle 40 denetlendi || { echo "HATA: güncelleme denetimi bitmedi"; hata=1; }
istekler=$(/usr/bin/python3 -c 'import sys,urllib.request;print(urllib.request.urlopen(sys.argv[1]+"/_test/istekler").read().decode())' "$adres")
[ "$istekler" = "[]" ] || { echo "HATA: ortamdaki arka uç adresi kullanıldı: $istekler"; hata=1; }
kapat
exit $hata
IC
sanal_ekranda 90 "$gecici/ic.sh" "$exe" "$gecici" "$kok" || hata=1
[ $hata = 0 ] && echo "sürüm programı sınaması geçti"
exit $hata
