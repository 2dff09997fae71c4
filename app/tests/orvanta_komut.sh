#!/usr/bin/env bash
# orvanta_komut end to end on a temporary HOME: the table listing, an unknown
# name, money text and a settings round trip through the real data folder.
set -u
arac=${1:?orvanta_komut}
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
export HOME=$ev
unset XDG_DATA_HOME XDG_CONFIG_HOME
hata=0
beklenen() { # description, expected, actual
  [ "$2" = "$3" ] || { echo "HATA: $1: beklenen [$2], gelen [$3]"; hata=1; }
}
liste=$("$arac" --liste)
beklenen "liste" "bugun I" "$(grep '^bugun ' <<<"$liste")"
beklenen "liste" "gunluk_yaz S duzey:T mesaj:T" "$(grep '^gunluk_yaz ' <<<"$liste")"
cikti=$("$arac" Bugun '{}' 2>&1); kod=$?
beklenen "büyük harfli ad" "1 Bilinmeyen komut: Bugun" "$kod $cikti"
beklenen "tutar" '"1.234,50"' "$("$arac" tutar_yaz '{"deger":"1234.5"}')"
beklenen "tutar" '"-1.234.567,12"' "$("$arac" tutar_yaz '{"deger":"-1234567.125"}')"
beklenen "tutar" '"12,5"' "$("$arac" tutar_yaz '{"deger":"12,5"}')"
beklenen "ayar yaz" "null" "$("$arac" ayar_yaz '{"deger":{"yil":2025,"tema":"koyu","ay":3}}')"
beklenen "ayar oku" '{"ay":3,"tema":"koyu","yil":2025}' "$("$arac" ayar_oku)"
cikti=$("$arac" ayar_yaz '{"deger":[1]}' 2>&1); kod=$?
beklenen "dizi ayar" "1 Ayarlar bir nesne olmalıdır." "$kod $cikti"
beklenen "oturum" "null" "$("$arac" oturum_kaydet '{"durum":null}')"
beklenen "oturum dosyası" "null" "$(cat "$ev/.local/share/com.orvanta.desktop/oturum.json")"
cikti=$("$arac" gunluk_yaz '{"duzey":"HATA"}' 2>&1); kod=$?
beklenen "eksik argüman" "1 gunluk_yaz: 'mesaj' argümanı eksik veya geçersiz." "$kod $cikti"
cevap=$("$arac" firma_kaydet '{"firma":{"unvan":"Örnek","vkn":" 123 456 7890 "}}')
id=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["id"])' "$cevap")
[[ $id =~ ^f[0-9a-f]+$ ]] || { echo "HATA: firma kimliği [$id]"; hata=1; }
beklenen "firma vkn" '"1234567890"' "$(python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["vkn"]))' \
  "$ev/.local/share/com.orvanta.desktop/firmalar/$id/firma.json")"
for kotu in '../x' 'a.b' 'şirket' "$(printf 'a%.0s' {1..65})"; do
  cikti=$("$arac" firma_kaydet "{\"firma\":{\"id\":\"$kotu\",\"unvan\":\"A\",\"vkn\":\"1234567890\"}}" 2>&1); kod=$?
  beklenen "kimlik $kotu" "1 Geçersiz firma kimliği" "$kod $cikti"
done
beklenen "firma sayısı" "1" "$(ls "$ev/.local/share/com.orvanta.desktop/firmalar" | wc -l)"
[ -e "$ev/.local/share/com.orvanta.desktop/x" ] && { echo "HATA: ../x oluşturuldu"; hata=1; }
# The test build's probes answer only when a test asks for them.
cikti=$(env -u ORVANTA_DENEME_KOMUTLARI "$arac" __deneme_hata '{"metin":"x"}' 2>&1); kod=$?
beklenen "kapalı deneme komutu" "1 Bilinmeyen komut: __deneme_hata" "$kod $cikti"
beklenen "deneme komutu" '{"metin":"İğ","n":[1]}' \
  "$(ORVANTA_DENEME_KOMUTLARI=1 "$arac" __deneme_yanki '{"metin":"İğ","n":[1]}' 2>/dev/null)"
[ $hata = 0 ] && echo "orvanta_komut sınaması geçti"
exit $hata
