#!/usr/bin/env bash
# orvanta_komut iade_calistir and mutabakat_getir on the engine's test company,
# registered in a temporary HOME: six files, the result, the progress events.
set -u
arac=${1:?orvanta_komut}
kok=$(cd "$(dirname "$0")/../.." && pwd)
veri=$kok/motor/tests/veri/iade_firma
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
export HOME=$ev
unset XDG_DATA_HOME XDG_CONFIG_HOME
firma=$ev/.local/share/com.orvanta.desktop/firmalar/karacam-makine
mkdir -p "$firma"
cp "$veri/fatura_durumlari.json" "$veri/yok_sayilanlar.json" "$firma/"
python3 - "$veri" "$ev/Ciktilar" "$firma/firma.json" <<'PY'
import json, sys
veri, cikti, hedef = sys.argv[1:]
f = json.load(open(veri + "/firma.json", encoding="utf-8"))
for k in ("alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"):
    f[k] = veri + "/" + f[k]
f["cikti_dir"] = cikti
f["vkn"] = "4810273659"
json.dump(f, open(hedef, "w", encoding="utf-8"), ensure_ascii=False)
PY
istek='{"istek":{"firma_id":"karacam-makine","yil":"2025","ay":"03"}}'
"$arac" iade_calistir "$istek" >"$ev/cevap.json" 2>"$ev/olaylar.txt" || {
  echo "HATA: iade_calistir başarısız: $(cat "$ev/cevap.json" "$ev/olaylar.txt")"; exit 1; }
python3 - "$ev/cevap.json" "$ev/olaylar.txt" <<'PY' || exit 1
import json, os, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
olaylar = [s[len("olay ilerleme: "):] for s in open(sys.argv[2], encoding="utf-8").read().splitlines()
           if s.startswith("olay ilerleme: ")]
hata = []
if [json.loads(o) for o in olaylar] != r["gunluk"]: hata.append("olaylar günlükle aynı değil")
if len(r["dosyalar"]) != 6: hata.append("altı dosya yok")
for i, d in enumerate(r["dosyalar"], 1):
    if not d["ad"].startswith(f"{i}_") or d["boyut"] <= 0 or os.path.getsize(d["yol"]) != d["boyut"]:
        hata.append("dosya: " + json.dumps(d, ensure_ascii=False))
if r["mutabakat"]["yok_sayilan"] != 1: hata.append("yok_sayilan")
print("iade:", r["ozet"]["iade"], "TL,", len(olaylar), "ilerleme satırı")
if hata: print("HATA:", "; ".join(hata)); sys.exit(1)
PY
"$arac" mutabakat_getir "$istek" >"$ev/m.json" || { echo "HATA: mutabakat_getir: $(cat "$ev/m.json")"; exit 1; }
python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); sys.exit(0 if m["yok_sayilan_adet"]==1 and m["satirlar"] else 1)' \
  "$ev/m.json" || { echo "HATA: mutabakat cevabı"; exit 1; }
echo "orvanta_komut iade sınaması geçti"
