#!/usr/bin/env bash
# The real program closed while a refund run works: the window goes, the
# process stays until the run has written its files (complete, never empty)
# and logs its end; a second launch meanwhile brings the window back, one
# without a session bus is turned away by the lock file; the data folder is
# private, and the start clears what killed installs left. Exit 77 = skipped
# (no display tools).
set -u
exe=${1:?orvanta}
kok=$(cd "$(dirname "$0")/../.." && pwd)
. "$kok/app/tests/sanal_ekran.sh"
araclar_gerek 77 xvfb-run dbus-launch xdotool openbox
gecici=$(mktemp -d)
trap 'rm -rf "$gecici"' EXIT
cat >"$gecici/ic.sh" <<'IC'
set -u
exe=$1; g=$2; kok=$3
. "$kok/app/tests/sanal_ekran.sh"
oturum_kur "$g"
openbox >/dev/null 2>&1 & wm=$!
hata=0
# The engine's test company, its purchases repeated as links so that the run
# has files to write after the window has gone; the data folder made 0755 first, as WebKit would.
mkdir -p "$veri" && chmod 0755 "$veri"
/usr/bin/python3 - "$kok/motor/tests/veri/iade_firma" "$g/firma" "$veri" "$g/Ciktilar" <<'PY' || exit 1
import json, os, shutil, sys
kaynak, firma, veri, cikti = sys.argv[1:]
for d in ("1_Alis_Faturalari", "2_Satis_Faturalari", "3_eDefter", "4_KDV2_Beyanname_Tahakkuk"):
    shutil.copytree(os.path.join(kaynak, d), os.path.join(firma, d))
alis = os.path.join(firma, "1_Alis_Faturalari")
adlar = sorted(os.listdir(alis))
for i in range(5000):
    os.link(os.path.join(alis, adlar[i % len(adlar)]), os.path.join(alis, "k%05d_%s" % (i, adlar[i % len(adlar)])))
f = json.load(open(os.path.join(kaynak, "firma.json"), encoding="utf-8"))
for k in ("alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"):
    f[k] = os.path.join(firma, f[k])
f["cikti_dir"] = cikti
f["vkn"] = "4810273659"
fk = os.path.join(veri, "firmalar", f["id"])
os.makedirs(fk)
json.dump(f, open(os.path.join(fk, "firma.json"), "w", encoding="utf-8"), ensure_ascii=False)
for d in ("fatura_durumlari.json", "yok_sayilanlar.json"):
    shutil.copy(os.path.join(kaynak, d), fk)
PY
# What killed installs leave: a partial backup, and a copy of the program from
# a process that has gone; the copy of a live one stays. The program runs
# from a link here so that its folder is the test's own.
mkdir -p "$g/bin" "$veri/yedekler/yarim_2026-01-02_030405_0.1.6/firmalar"
{ ln "$exe" "$g/bin/orvanta" 2>/dev/null || cp "$exe" "$g/bin/orvanta"; } && exe=$g/bin/orvanta
true & olu=$!
wait "$olu"
echo yarım >"$g/bin/orvanta.yeni-$olu"
echo yarım >"$g/bin/orvanta.yeni-$$"
kapat() { kill "$ilk" 2>/dev/null; wait "$ilk" 2>/dev/null; kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null; }
satir() { grep -q -- "$1" "$gunluk" 2>/dev/null; }
pencere() { w=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -1); [ -n "$w" ]; }
pencere_yok() { ! xdotool search --onlyvisible --name '^Orvanta$' >/dev/null 2>&1; }
# Alt+F4 goes through the window manager; on a loaded machine it may not be
# managing the window yet and the key is lost, so it is sent again until the
# window has gone (a close of a hidden window is never sent).
pencereyi_kapat() {
  local i
  for i in $(seq 12); do
    pencere && xdotool windowactivate --sync "$w" key --clearmodifiers alt+F4 2>/dev/null
    bekle 5 pencere_yok && return 0
  done
  return 1
}

# The run, once written, is held until $g/birak exists (a door of the test
# build), so the window is always closed while it works.
ORVANTA_DENEME_IADE_BEKLETME="$g/birak" \
ORVANTA_DENEME_ACILIS_KOMUTU='{"ad":"iade_calistir","arg":{"istek":{"firma_id":"karacam-makine","yil":"2025","ay":"03"}}}' \
  "$exe" 2>"$g/ilk.err" >/dev/null & ilk=$!
bekle 60 satir 'İade çalışması başladı' || { echo "HATA: iade çalışması başlamadı"; cat "$g/ilk.err"; kapat; exit 1; }
bekle 60 pencere || { echo "HATA: pencere görünmedi"; kapat; exit 1; }
temizlendi() { [ ! -e "$veri/yedekler/yarim_2026-01-02_030405_0.1.6" ] && [ ! -e "$g/bin/orvanta.yeni-$olu" ]; }
bekle 60 temizlendi || { echo "HATA: kurulum kalıntıları açılışta silinmedi: $(ls "$veri/yedekler" "$g/bin")"; hata=1; }
[ -e "$g/bin/orvanta.yeni-$$" ] || { echo "HATA: çalışan bir kurulumun program kopyası silindi"; hata=1; }
[ "$(stat -c %a "$veri")" = 700 ] || { echo "HATA: veri klasörü $(stat -c %a "$veri"), beklenen 700"; hata=1; }
pencereyi_kapat || { echo "HATA: pencere kapanmadı"; kapat; exit 1; }
bekle 30 satir 'İş bitene kadar bekleniyor' || { echo "HATA: bekleme satırı yok"; cat "$gunluk"; hata=1; }
satir 'Deneme komutu iade_calistir' && { echo "HATA: çalışma bekletilmedi"; hata=1; }
kill -0 "$ilk" 2>/dev/null || { echo "HATA: süreç iş bitmeden sona erdi"; hata=1; }

# Without a bus the lock file turns a second start away.
DBUS_SESSION_BUS_ADDRESS="unix:path=$g/veri-yolu-yok" timeout 60 "$exe" /etc/hostname >"$g/ikinci.out" 2>&1; kod=$?
[ "$kod" = 0 ] || { echo "HATA: veri yolsuz ikinci açılış çıkış kodu $kod"; cat "$g/ikinci.out"; hata=1; }
satir 'Program zaten çalışıyor. Açılmayan dosya: /etc/hostname' || { echo "HATA: 'zaten çalışıyor' satırı yok"; hata=1; }
[ "$(grep -c 'Uygulama açıldı' "$gunluk")" = 1 ] || { echo "HATA: ikinci bir kopya açıldı"; hata=1; }

# Through the bus a second start brings the window back while the run goes on.
timeout 60 "$exe" >"$g/ucuncu.out" 2>&1 || { echo "HATA: üçüncü açılış: $(cat "$g/ucuncu.out")"; hata=1; }
bekle 60 pencere || { echo "HATA: ikinci açılış pencereyi geri getirmedi"; hata=1; }
satir 'Pencere yeniden açıldı' || { echo "HATA: yeniden açılış satırı yok"; hata=1; }

touch "$g/birak"
bekle 300 satir 'Deneme komutu iade_calistir' || { echo "HATA: iade çalışması bitmedi"; kapat; exit 1; }
satir 'Deneme komutu iade_calistir bitti' || { echo "HATA: iade çalışması: $(grep 'Deneme komutu' "$gunluk")"; hata=1; }
# The window came back: the process lives on with it until it closes.
kill -0 "$ilk" 2>/dev/null || { echo "HATA: süreç geri gelen pencereyle kapanmış"; hata=1; }
pencereyi_kapat || { echo "HATA: geri gelen pencere kapanmadı"; hata=1; }
bitti() { ! kill -0 "$ilk" 2>/dev/null; }
bekle 60 bitti || { echo "HATA: süreç son pencereyle kapanmadı"; hata=1; }
wait "$ilk"; kod=$?
[ "$kod" = 0 ] || { echo "HATA: çıkış kodu $kod"; hata=1; }
tail -1 "$gunluk" | grep -q ' BILGI Uygulama kapandı$' || { echo "HATA: son satır kapanış değil: $(tail -1 "$gunluk")"; hata=1; }
/usr/bin/python3 - "$g/Ciktilar" <<'PY' || hata=1
import os, sys
dosyalar = [os.path.join(k, d) for k, _, ds in os.walk(sys.argv[1]) for d in ds]
bos = [d for d in dosyalar if os.path.getsize(d) == 0]
yarim = [d for d in dosyalar if d.endswith(".gecici")]
ana = sorted(os.path.basename(d)[:2] for d in dosyalar if not d.endswith(".gecici"))
if bos or yarim or ana != ["1_", "2_", "3_", "4_", "5_", "6_"]:
    print("HATA: çıktılar: boş", bos, "geçici", yarim, "adlar", ana)
    sys.exit(1)
PY
if grep -E 'Gtk-CRITICAL|GLib-CRITICAL|GLib-GObject-CRITICAL' "$g/ilk.err"; then echo "HATA: kritik GTK iletisi"; hata=1; fi
kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null
exit $hata
IC
sanal_ekranda 600 "$gecici/ic.sh" "$exe" "$gecici" "$kok"
kod=$?
[ $kod = 0 ] && echo "kapanış sınaması geçti"
exit $kod
