#!/usr/bin/env bash
# The ledger search and the 191 reader on journals nested far deeper than any
# ledger (the shared hostile 15,000-level file and a 50,000-level one made
# here): orvanta_komut defter_ara and motor_arac defter-ara / defter-191 live,
# name each file in Turkish and still read the month's other journal.
set -u
arac=${1:?orvanta_komut}
motor_arac=${2:?motor_arac}
kok=$(cd "$(dirname "$0")/../.." && pwd)
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
export HOME=$ev
unset XDG_DATA_HOME XDG_CONFIG_HOME
defter=$ev/Defter
mkdir -p "$defter/03" "$defter/04"
cp "$kok/motor/tests/veri/dusmanca/edefter_derin_15k/03/f-y-0001.xml" "$defter/03/a-y-0001.xml"
python3 - "$defter" <<'PY'
import sys
kok = sys.argv[1]
ad = 'xmlns:edefter="http://www.edefter.gov.tr" xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25"'
def yevmiye(govde):
    return '<?xml version="1.0"?><edefter:defter %s>%s</edefter:defter>' % (ad, govde)
satir = ('<gl-cor:entryDetail><gl-cor:accountMainID>191</gl-cor:accountMainID><gl-cor:amount>18</gl-cor:amount>'
         '<gl-cor:documentNumber>ABC2025000000001</gl-cor:documentNumber></gl-cor:entryDetail>')
def madde(no, ic):
    return ('<gl-cor:entryHeader><gl-cor:entryNumber>%s</gl-cor:entryNumber>'
            '<gl-cor:enteredDate>2025-03-05</gl-cor:enteredDate>%s</gl-cor:entryHeader>') % (no, ic)
n = 50000
open(kok + "/03/b-y-0001.xml", "w").write(yevmiye(madde("1", "<a>" * n + "</a>" * n + satir)))
open(kok + "/04/c-y-0001.xml", "w").write(yevmiye(madde("2", satir)))
PY
hata=0
neden="XML 1.000 düzeyden derin; okunmadı."
id=$("$arac" firma_kaydet "{\"firma\":{\"unvan\":\"KARAÇAM\",\"vkn\":\"4810273659\",\"edefter_dir\":\"$defter\"}}" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])') || { echo "HATA: firma_kaydet"; exit 1; }

# stdin: the answer; argv: what it must be. Checks the search's JSON.
denetle='import json, sys
j = json.load(sys.stdin)
beklenen_no, *satirlar = sys.argv[1:]
no = [m["no"] for m in j["maddeler"]]
if no != ([beklenen_no] if beklenen_no else []): sys.exit("maddeler %s" % no)
for s in satirlar:
    if s not in j["ozet"]: sys.exit("özette yok: %s\n%s" % (s, j["ozet"]))'
a_uyari="[E-DEFTER OKUNAMADI] $defter/03/a-y-0001.xml: $neden"
b_uyari="[E-DEFTER OKUNAMADI] $defter/03/b-y-0001.xml: $neden"

# Both March journals are passed over; the search goes on to April's entry.
cikti=$("$arac" defter_ara "{\"firmaId\":\"$id\",\"faturaNo\":\"ABC2025000000001\",\"tarih\":\"2025-03-05\"}" 2>&1) ||
  { echo "HATA: orvanta_komut defter_ara: $cikti"; hata=1; }
echo "$cikti" | python3 -c "$denetle" "2" || { echo "HATA: orvanta_komut defter_ara (nisan): $cikti"; hata=1; }
# Without April the answer is "not found", naming both files.
rm "$defter/04/c-y-0001.xml"
cikti=$("$arac" defter_ara "{\"firmaId\":\"$id\",\"faturaNo\":\"ABC2025000000001\",\"tarih\":\"2025-03-05\"}" 2>&1) ||
  { echo "HATA: orvanta_komut defter_ara: $cikti"; hata=1; }
echo "$cikti" | python3 -c "$denetle" "" "$a_uyari" "$b_uyari" ||
  { echo "HATA: orvanta_komut defter_ara (bulunamadı): $cikti"; hata=1; }

cikti=$("$motor_arac" defter-ara "$defter" ABC2025000000001 2025-03-05 2>&1) ||
  { echo "HATA: motor_arac defter-ara: $cikti"; hata=1; }
echo "$cikti" | python3 -c "$denetle" "" "$a_uyari" "$b_uyari" || { echo "HATA: motor_arac defter-ara: $cikti"; hata=1; }

cikti=$("$motor_arac" defter-191 "$defter" 2025 03 2>&1) || { echo "HATA: motor_arac defter-191: $cikti"; hata=1; }
echo "$cikti" | python3 -c 'import json, sys
j = json.load(sys.stdin)
if j["satirlar"] or j["uyarilar"] != sys.argv[1:]: sys.exit(json.dumps(j["uyarilar"], ensure_ascii=False))' \
  "$a_uyari" "$b_uyari" || { echo "HATA: motor_arac defter-191: $cikti"; hata=1; }

[ $hata = 0 ] && echo "orvanta_komut defter sınaması geçti"
exit $hata
