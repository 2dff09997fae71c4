#!/usr/bin/env bash
# orvanta_komut kit_hesapla_komutu on the counter-examination test company,
# registered in a temporary HOME with a temporary folder of its own: the plan,
# the refusals, a mark written with kit_ayar_yaz, and nothing made in a
# temporary folder that does not exist.
set -u
arac=${1:?orvanta_komut}
kok=$(cd "$(dirname "$0")/../.." && pwd)
veri=$kok/tests/e2e/veri/kit_firma
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
# A temporary folder that does not exist yet: nothing is made there.
export HOME=$ev TMPDIR=$ev/yok/tmp
unset XDG_DATA_HOME XDG_CONFIG_HOME
firma=$ev/.local/share/com.orvanta.desktop/firmalar/ornek-tekstil
mkdir -p "$firma"
python3 - "$veri" "$firma/firma.json" <<'PY'
import json, sys
veri, hedef = sys.argv[1:]
f = json.load(open(veri + "/firma.json", encoding="utf-8"))
f["alis_dir"] = veri + "/" + f["alis_dir"]
json.dump(f, open(hedef, "w", encoding="utf-8"), ensure_ascii=False)
PY
hata=0
beklenen() { # description, expected, actual
  [ "$2" = "$3" ] || { echo "HATA: $1: beklenen [$2], gelen [$3]"; hata=1; }
}
kalan() { [ -e "$ev/yok" ] && echo "geçici klasör yapıldı" || echo 0; }
istek() { echo "{\"istek\":{\"firma_id\":\"ornek-tekstil\",\"yil\":\"2025\",\"ay\":\"$1\"}$2}"; }

"$arac" kit_hesapla_komutu "$(istek 03 ',"muafYuzdeyeDahil":true')" >"$ev/cevap.json" 2>"$ev/olaylar.txt" ||
  { echo "HATA: kit_hesapla_komutu: $(cat "$ev/cevap.json" "$ev/olaylar.txt")"; exit 1; }
python3 - "$ev/cevap.json" <<'PY' || hata=1
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
beklenen = {"belge_hadi": "65000", "aylik_hadi": "195000", "kapsam_orani": "83.83", "inceleme_orani": "76.65"}
hata = [f"{k}: {r[k]}" for k, v in beklenen.items() if r[k] != v]
o = r["ozet"]
if (o["zorunlu_adet"], o["onerilen_adet"], o["muaf_adet"], o["alti_adet"]) != (2, 1, 1, 5): hata.append(f"ozet {o}")
siniflar = [f["sinif"] for f in r["firmalar"]]
if siniflar != ["AYLIK", "BELGE", "YUZDE80", "MUAF", "ALTI", "ALTI", "ALTI", "ALTI", "ALTI"]: hata.append(str(siniflar))
if any(f["elle"] for f in r["firmalar"]): hata.append("ayar dosyası yokken elle işaret")
if hata: print("HATA:", "; ".join(hata)); sys.exit(1)
PY
beklenen "ilerleme olayı" "" "$(grep '^olay ilerleme' "$ev/olaylar.txt")"
beklenen "çalışma klasörü" "0" "$(kalan)"

cikti=$("$arac" kit_hesapla_komutu "$(istek 13 ',"muafYuzdeyeDahil":true')" 2>&1); kod=$?
beklenen "ay 13" "1 Dönem geçersiz." "$kod $cikti"
cikti=$("$arac" kit_hesapla_komutu "$(istek x ',"muafYuzdeyeDahil":true')" 2>&1); kod=$?
beklenen "ay x" "1 Geçersiz ay" "$kod $cikti"
cikti=$("$arac" kit_hesapla_komutu "$(istek 03 '')" 2>&1); kod=$?
beklenen "bayrak yok" "1 kit_hesapla_komutu: 'muafYuzdeyeDahil' argümanı eksik veya geçersiz." "$kod $cikti"

# A failed run leaves no working folder either.
mkdir -p "$ev/bozuk"
sed 's|<cbc:TaxExclusiveAmount currencyID="TRY">[0-9.]*|<cbc:TaxExclusiveAmount currencyID="TRY">12a.5|' \
  "$veri/1_Alis_Faturalari/DNZ2025000000021.xml" >"$ev/bozuk/DNZ2025000000021.xml"
python3 - "$firma/firma.json" "$ev/bozuk" <<'PY'
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8")); f["alis_dir"] = sys.argv[2]
json.dump(f, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
PY
"$arac" kit_hesapla_komutu "$(istek 03 ',"muafYuzdeyeDahil":true')" >/dev/null 2>&1 &&
  { echo "HATA: bozuk fatura kabul edildi"; hata=1; }
beklenen "başarısız çalışmadan sonra çalışma klasörü" "0" "$(kalan)"
python3 - "$firma/firma.json" "$veri/1_Alis_Faturalari" <<'PY'
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8")); f["alis_dir"] = sys.argv[2]
json.dump(f, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
PY

beklenen "kit_ayar_yaz" "null" "$("$arac" kit_ayar_yaz \
  '{"istek":{"firma_id":"ornek-tekstil","muaf_vkn":[],"zorunlu_vkn":["1920384756"],"ek_muaf_kelime":[]}}')"
"$arac" kit_hesapla_komutu "$(istek 3 ',"muafYuzdeyeDahil":false')" >"$ev/cevap2.json" 2>/dev/null
beklenen "elle zorunlu" "BELGE|Elle zorunlu işaretlendi|ZORUNLU" "$(python3 -c '
import json, sys
f = [f for f in json.load(open(sys.argv[1]))["firmalar"] if f["vkn"] == "1920384756"][0]
print(f["sinif"], f["neden"], f["elle"], sep="|")' "$ev/cevap2.json")"
[ $hata = 0 ] && echo "orvanta_komut karşıt inceleme sınaması geçti"
exit $hata
