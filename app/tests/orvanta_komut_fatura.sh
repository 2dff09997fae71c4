#!/usr/bin/env bash
# orvanta_komut fatura_listesi on the browser tests' invoice company,
# registered in a temporary HOME: the month's purchases and sales with their
# statuses, and the message for a direction without a folder.
set -u
arac=${1:?orvanta_komut}
kok=$(cd "$(dirname "$0")/../.." && pwd)
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
export HOME=$ev
unset XDG_DATA_HOME XDG_CONFIG_HOME
cp -r "$kok/tests/e2e/veri/fatura_firma" "$ev/Firma"
hata=0
beklenen() { # description, expected, actual
  [ "$2" = "$3" ] || { echo "HATA: $1: beklenen [$2], gelen [$3]"; hata=1; }
}
firma() { # fields as JSON members
  "$arac" firma_kaydet "{\"firma\":{\"unvan\":\"KARAÇAM\",\"vkn\":\"4810273659\",$1}}" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])'
}
id=$(firma "\"alis_dir\":\"$ev/Firma/1_Alis\",\"satis_dir\":\"$ev/Firma/2_Satis\"")
"$arac" fatura_durum_isaretle "{\"istek\":{\"firma_id\":\"$id\",\"fatura_no\":\"ENR2025000000777\",\"ettn\":\"\",\"durum\":\"IPTAL\",\"neden\":\"\"}}" >/dev/null
ozet='import json,sys
j=json.load(sys.stdin)
print(" ".join(f["fatura_no"] for f in j["faturalar"]), "|", " ".join(f["fatura_no"]+":"+f["gecersiz_durum"] for f in j["iptal"]), "|", len(j["haric"]))'
beklenen "alış" "TDR2025000000101 TDR2025000000130 | ENR2025000000777:IPTAL | 1" \
  "$("$arac" fatura_listesi "{\"istek\":{\"firma_id\":\"$id\",\"yil\":\"2025\",\"ay\":\"03\",\"yon\":\"ALIS\"}}" | python3 -c "$ozet")"
beklenen "satış" "SAT2025000000011 |  | 0" \
  "$("$arac" fatura_listesi "{\"istek\":{\"firma_id\":\"$id\",\"yil\":\"2025\",\"ay\":\"3\",\"yon\":\"SATIS\"}}" | python3 -c "$ozet")"
bos=$(firma "\"satis_dir\":\"$ev/Firma/2_Satis\"")
cikti=$("$arac" fatura_listesi "{\"istek\":{\"firma_id\":\"$bos\",\"yil\":\"2025\",\"ay\":\"03\",\"yon\":\"ALIS\"}}" 2>&1); kod=$?
beklenen "klasörsüz yön" "1 Bu yön için fatura klasörü seçilmemiş." "$kod $cikti"
[ $hata = 0 ] && echo "orvanta_komut fatura sınaması geçti"
exit $hata
