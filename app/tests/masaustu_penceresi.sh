#!/usr/bin/env bash
# The real program in a virtual display with its own session bus and HOME:
# start line, window size, a drawn and styled page, and a second launch that hands over
# and brings the minimised window back. Exit 77 = skipped (no display tools).
set -u
exe=${1:?orvanta}
burasi=$(cd "$(dirname "$0")" && pwd)
. "$burasi/sanal_ekran.sh"
araclar_gerek 77 xvfb-run Xvfb dbus-launch xdotool import convert xprop openbox
gecici=$(mktemp -d)
trap 'rm -rf "$gecici"' EXIT
cat >"$gecici/ic.sh" <<'IC'
set -u
exe=$1; g=$2
. "$3/sanal_ekran.sh"
oturum_kur "$g"
openbox >/dev/null 2>&1 & wm=$!
hata=0
kapat() { kill "$ilk" 2>/dev/null; wait "$ilk" 2>/dev/null; kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null; }
# No bring-to-front at start-up: this test minimises the window, and the
# start-up requests (checked in the setup test) would undo that whenever they came.
ORVANTA_DENEME_ONE_GETIRMESIZ=1 "$exe" >"$g/ilk.out" 2>&1 & ilk=$!
satir_var() { grep -q ' BILGI Uygulama açıldı, sürüm 0.1.7$' "$gunluk" 2>/dev/null; }
bekle 60 satir_var || { echo "HATA: 60 sn içinde açılış satırı yok"; cat "$g/ilk.out"; kapat; exit 1; }
[ "$(grep -c 'Uygulama açıldı' "$gunluk")" = 1 ] || { echo "HATA: açılış satırı bir kez olmalı"; hata=1; }
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} BILGI Uygulama' "$gunluk" || { echo "HATA: satır biçimi"; cat "$gunluk"; hata=1; }
pencere() { w=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -1); [ -n "$w" ]; }
bekle 60 pencere || { echo "HATA: pencere görünmedi"; kapat; exit 1; }
boyut=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
[ "$boyut" = "1180x760" ] || { echo "HATA: pencere boyutu $boyut"; hata=1; }
# The page is drawn: the window's area holds more than a blank colour.
cizildi() {
  import -window root "$g/ekran.png" 2>/dev/null || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  renk=$(convert "$g/ekran.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format '%k' info: 2>/dev/null)
  [ "${renk:-0}" -gt 8 ]
}
bekle 60 cizildi || { echo "HATA: sayfa çizilmedi (renk sayısı ${renk:-?})"; hata=1; }
# The page's stylesheet applies.
zemin() {
  import -window root "$g/ekran.png" 2>/dev/null || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  zemin_rengi=$(convert "$g/ekran.png" -format "%[hex:p{$((X + 20)),$((Y + HEIGHT / 2))}]" info: 2>/dev/null)
  # Only the style sheet paints either colour: the opening view's background, or the
  # sign-in panel that replaces it as soon as the account answers (signed out here).
  [ "$zemin_rengi" = EEF1F4 ] || [ "$zemin_rengi" = 13305F ]
}
bekle 60 zemin || { echo "HATA: sayfanın biçem sayfası uygulanmadı (zemin ${zemin_rengi:-?}, beklenen EEF1F4 ya da 13305F)"; hata=1; }
[ -n "${ORVANTA_EKRAN_GORUNTUSU:-}" ] && cp "$g/ekran.png" "$ORVANTA_EKRAN_GORUNTUSU"
durum() { xprop -id "$w" WM_STATE 2>/dev/null | grep -q "window state: $1"; }
xdotool windowminimize "$w"
bekle 30 durum Iconic || { echo "HATA: pencere küçültülemedi"; hata=1; }
timeout 60 "$exe" /etc/hostname >"$g/ikinci.out" 2>&1; kod=$?
[ "$kod" = 0 ] || { echo "HATA: ikinci açılış çıkış kodu $kod"; cat "$g/ikinci.out"; hata=1; }
bekle 30 durum Normal || { echo "HATA: ilk pencere küçültülmüş kaldı"; hata=1; }
[ "$(xdotool search --onlyvisible --name '^Orvanta$' | wc -l)" = 1 ] || { echo "HATA: ikinci pencere açıldı"; hata=1; }
kill -0 "$ilk" 2>/dev/null || { echo "HATA: ilk örnek kapandı"; hata=1; }
kapat
# Without a display the program says so and leaves no start line behind.
rm -rf "$veri"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$exe" >"$g/hata.out" 2>&1; kod=$?
[ "$kod" = 1 ] || { echo "HATA: ekran yokken çıkış kodu $kod"; hata=1; }
grep -q '^Orvanta başlatılamadı: ' "$g/hata.out" || { echo "HATA: başlatılamadı iletisi yok"; cat "$g/hata.out"; hata=1; }
[ ! -e "$gunluk" ] || { echo "HATA: başarısız açılış günlüğe yazdı"; hata=1; }
exit $hata
IC
# Every wait ends as soon as its state is seen; the limits only catch a hang
# on a loaded machine, where one start of the program can take half a minute.
sanal_ekranda 300 "$gecici/ic.sh" "$exe" "$gecici" "$burasi"
kod=$?
[ $kod = 0 ] && echo "pencere sınaması geçti"
exit $kod
