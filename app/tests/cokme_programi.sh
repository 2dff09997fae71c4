#!/usr/bin/env bash
# The real program crashing on purpose (a test-build command): a null write
# on the main thread, a stack overflow on a worker of the application and one
# on a worker of the engine's pool each end the process by SIGSEGV with the
# crash line as the log's last line. 77 = skipped.
set -u
exe=${1:?orvanta}
burasi=$(cd "$(dirname "$0")" && pwd)
. "$burasi/sanal_ekran.sh"
araclar_gerek 77 xvfb-run dbus-launch
gecici=$(mktemp -d)
trap 'rm -rf "$gecici"' EXIT
cat >"$gecici/ic.sh" <<'IC'
set -u
exe=$1; g=$2; tur=$4
. "$3/sanal_ekran.sh"
oturum_kur "$g/$tur"
ulimit -c 0
ORVANTA_DENEME_KOMUTLARI=1 ORVANTA_DENEME_ACILIS_KOMUTU="{\"ad\":\"__deneme_cokme\",\"arg\":{\"tur\":\"$tur\"}}" \
  timeout 120 "$exe" >"$g/$tur.out" 2>&1
kod=$?
kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
hata=0
# 128 + SIGSEGV: the handler lets the signal end the process as before.
[ "$kod" = 139 ] || { echo "HATA ($tur): çıkış kodu $kod, beklenen 139"; cat "$g/$tur.out"; hata=1; }
son=$(tail -1 "$gunluk" 2>/dev/null)
[[ "$son" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ HATA\ \ \[ÇÖKME\]\ sinyal\ SIGSEGV,\ geçersiz\ bellek\ erişimi$ ]] ||
  { echo "HATA ($tur): son günlük satırı: $son"; cat "$gunluk" 2>/dev/null; hata=1; }
grep -q 'Uygulama açıldı' "$gunluk" 2>/dev/null || { echo "HATA ($tur): açılış satırı yok"; hata=1; }
exit $hata
IC
hata=0
for tur in bos yigin havuz; do
  sanal_ekranda 180 "$gecici/ic.sh" "$exe" "$gecici" "$burasi" "$tur"; kod=$?
  [ $kod = 77 ] && exit 77
  [ $kod = 0 ] || hata=1
done
[ $hata = 0 ] && echo "çökme sınaması geçti"
exit $hata
