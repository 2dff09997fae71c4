#!/usr/bin/env bash
# orvanta_komut iade_plani and iade_talep_tablosu_komutu on the declaration
# check's test company, registered in a temporary HOME with a temporary folder
# of its own: the plan with a month whose run fails, a plan without an output
# folder, two plans at once, the refusals, the table with its files and
# progress, and nothing made in a temporary folder that does not exist.
set -u
arac=${1:?orvanta_komut}
kok=$(cd "$(dirname "$0")/../.." && pwd)
kaynak=$kok/motor/tests/veri/kontrol_firma
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
# A temporary folder that does not exist yet: nothing is made there.
export HOME=$ev TMPDIR=$ev/yok/tmp
unset XDG_DATA_HOME XDG_CONFIG_HOME
veri=$ev/veri
cp -r "$kaynak" "$veri"
# A KDV-1 for March, which carries its withheld VAT forward: the year has a claim.
python3 - "$kaynak/uret.py" "$veri/5_KDV1_Beyanname/KDV1_2025_03.pdf" <<'PY' || exit 1
import importlib.util, sys
tanim = importlib.util.spec_from_file_location("kontrol_uret", sys.argv[1])
m = importlib.util.module_from_spec(tanim)
tanim.loader.exec_module(m)
with open(sys.argv[2], "wb") as f:
    f.write(m.pdf(m.kdv1_satirlari(2025, 3, "22.04.2025 - 10:00:00", [(20, 8000.00, 1600.00)], [], 0.00,
                                   [(20, 75000.00, 15000.00)], [])))
PY
firmalar=$ev/.local/share/com.orvanta.desktop/firmalar
kur() { # id, output folder
  mkdir -p "$firmalar/$1"
  cp "$veri/fatura_durumlari.json" "$firmalar/$1/"
  python3 - "$veri" "$2" "$firmalar/$1/firma.json" "$1" <<'PY'
import json, sys
veri, cikti, hedef, kimlik = sys.argv[1:]
f = json.load(open(veri + "/firma.json", encoding="utf-8"))
for k in ("alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"):
    f[k] = veri + "/" + f[k]
f["cikti_dir"] = cikti
f["id"] = kimlik
json.dump(f, open(hedef, "w", encoding="utf-8"), ensure_ascii=False)
PY
}
kur karacam "$ev/Ciktilar"
kur ciktisiz ""
kur bosluklu "   "
hata=0
beklenen() { # description, expected, actual
  [ "$2" = "$3" ] || { echo "HATA: $1: beklenen [$2], gelen [$3]"; hata=1; }
}
kalan() { [ -e "$ev/yok" ] && echo "geçici klasör yapıldı" || echo 0; }
istek() { echo "{\"istek\":{\"firma_id\":\"$1\",\"yil\":\"$2\"}}"; }

# The plan of the year, with February's ledger broken so that its run fails.
sed -i 's|decimals="INF">[0-9.]*|decimals="INF">12a.5|' "$veri/3_eDefter/4810273659-202502-Y-000001.xml"
"$arac" iade_plani "$(istek karacam 2025)" >"$ev/plan.json" 2>"$ev/plan.err" ||
  { echo "HATA: iade_plani: $(cat "$ev/plan.json" "$ev/plan.err")"; exit 1; }
python3 - "$ev/plan.json" "$ev/plan.err" <<'PY' || hata=1
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
olaylar = [json.loads(s[len("olay ilerleme: "):]) for s in open(sys.argv[2], encoding="utf-8").read().splitlines()
           if s.startswith("olay ilerleme: ")]
hata = []
if sorted(r) != ["gruplar", "iadeler", "metin", "yil"]: hata.append(f"anahtarlar {sorted(r)}")
if [i["ay"] for i in r["iadeler"]] != [f"{a:02}" for a in range(1, 13)]: hata.append("on iki ay yok")
tutar = {i["ay"]: i["tutar"] for i in r["iadeler"]}
# January's KDV-1 leaves VAT to pay: nothing carried forward, so nothing to claim of its 700.00.
tevkifat = {i["ay"]: i["tevkifat"] for i in r["iadeler"]}
if tutar["02"] != "0.00" or tutar["03"] != "9750.00" or tutar["01"] != "0.00" or tevkifat["01"] != "700.00":
    hata.append(f"tutarlar {tutar}")
if len(olaylar) != 12 or not olaylar[1].startswith("[İADE PLANI] 2025/02 hesaplanamadı: "): hata.append(f"olaylar {olaylar}")
if olaylar[0] != "Ocak 2025 hesaplandı (1/12)" or olaylar[11] != "Aralık 2025 hesaplandı (12/12)": hata.append(f"olaylar {olaylar}")
if [i["asgari"] for i in r["iadeler"]][2:4] != ["2000", "10000"]: hata.append(f"asgari {r['iadeler']}")
if not r["gruplar"] or sorted(r["gruplar"][0]) != ["aylar", "not", "toplam"]: hata.append(f"gruplar {r['gruplar']}")
if r["yil"] != 2025 or not r["metin"]: hata.append("yıl ya da metin")
if hata: print("HATA: plan:", "; ".join(hata)); sys.exit(1)
PY
beklenen "plan çalışma klasörü" "0" "$(kalan iade_plan_)"
cp "$kaynak/3_eDefter/4810273659-202502-Y-000001.xml" "$veri/3_eDefter/"

# Without an output folder, and two companies at once.
"$arac" iade_plani "$(istek ciktisiz 2025)" >"$ev/p1.json" 2>/dev/null & p1=$!
"$arac" iade_plani "$(istek karacam 2025)" >"$ev/p2.json" 2>/dev/null & p2=$!
wait $p1; k1=$?; wait $p2; k2=$?
beklenen "iki plan birlikte" "0 0" "$k1 $k2"
beklenen "çıktı klasörsüz plan, Mart" "9750.00" "$(python3 -c '
import json, sys; print({i["ay"]: i["tutar"] for i in json.load(open(sys.argv[1]))["iadeler"]}["03"])' "$ev/p1.json")"
beklenen "iki plan aynı" "$(cat "$ev/p1.json")" "$(cat "$ev/p2.json")"
beklenen "iki plandan sonra çalışma klasörü" "0" "$(kalan iade_plan_)"

for y in 1999 2101; do
  cikti=$("$arac" iade_plani "$(istek karacam $y)" 2>&1); kod=$?
  beklenen "plan $y" "1 Dönem geçersiz." "$kod $cikti"
  cikti=$("$arac" iade_talep_tablosu_komutu "$(istek karacam $y)" 2>&1); kod=$?
  beklenen "tablo $y" "1 Dönem geçersiz." "$kod $cikti"
done
cikti=$("$arac" iade_plani "$(istek karacam abc)" 2>&1); kod=$?
beklenen "plan abc" "1 Geçersiz yıl" "$kod $cikti"

# The table: its files, its own and the check's progress, none of the pipeline's.
"$arac" iade_talep_tablosu_komutu "$(istek karacam 2025)" >"$ev/tablo.json" 2>"$ev/tablo.err" ||
  { echo "HATA: iade_talep_tablosu_komutu: $(cat "$ev/tablo.json" "$ev/tablo.err")"; exit 1; }
python3 - "$ev/tablo.json" "$ev/tablo.err" "$ev/Ciktilar/iade_talepleri_2025" <<'PY' || hata=1
import json, os, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
olaylar = [json.loads(s[len("olay ilerleme: "):]) for s in open(sys.argv[2], encoding="utf-8").read().splitlines()
           if s.startswith("olay ilerleme: ")]
hata = []
if sorted(r) != ["dosyalar", "eksik_klasorler", "gruplar", "klasor", "metin", "satirlar", "talepler", "yil"]: hata.append(f"anahtarlar {sorted(r)}")
if r["eksik_klasorler"] != []: hata.append(f"eksik klasörler {r['eksik_klasorler']}")
if r["klasor"] != sys.argv[3]: hata.append(r["klasor"])
if len(r["satirlar"]) != 12 or "usul" in r["satirlar"][0]: hata.append("satırlar")
s = r["satirlar"][0]
# January pays VAT: no claim, no group; March carries its withheld VAT forward.
if not isinstance(s["iade_hesap"], str) or s["grup"] is not None or not s["veri"]: hata.append(f"ocak {s}")
if r["satirlar"][2]["grup"] is None or r["satirlar"][2]["talep"] != "9750.00": hata.append(f"mart {r['satirlar'][2]}")
if r["satirlar"][5]["grup"] is not None or r["satirlar"][5]["veri"]: hata.append("haziran")
t = r["talepler"]
if [x["ad"] for x in t] != ["Donem_202503"]: hata.append(f"talepler {t}")
if any(not isinstance(x["ind_adet"], int) or not isinstance(x["sat_adet"], int) or "dosyalar" in x for x in t): hata.append("sayılar")
d = r["dosyalar"]
if len(d) != 3 or not d[0]["ad"].startswith("Iade_Talepli_KDV1_Tablosu_2025_") or d[0]["uzanti"] != "xlsx": hata.append(f"dosyalar {d}")
if any(x["boyut"] <= 0 or os.path.getsize(x["yol"]) != x["boyut"] for x in d): hata.append("boyutlar")
if [x["ad"] for x in d[1:3]] != ["1_Indirilecek_KDV_Donem_202503.xls", "3_Tevkifatli_Satis_Donem_202503.xls"]: hata.append("listeler")
kendi = [o for o in olaylar if o.startswith("[İADE TABLOSU] ")]
if len(kendi) != 13 or kendi[-1] != "[İADE TABLOSU] KDV-1 beyannameleri okunuyor...": hata.append(f"kendi satırları {kendi}")
baska = [o for o in olaylar if not o.startswith("[İADE TABLOSU] ")]
if len(baska) != 1 or not baska[0].startswith("-> KDV-1: "): hata.append(f"başka satırlar {baska}")
if hata: print("HATA: tablo:", "; ".join(hata)); sys.exit(1)
PY
beklenen "tablo çalışma klasörü" "0" "$(kalan iade_tablo_)"

# A table killed while it runs leaves nothing in the temporary folder, and
# the next one runs as usual.
"$arac" iade_talep_tablosu_komutu "$(istek karacam 2024)" >/dev/null 2>"$ev/olen.err" & olen=$!
for _ in $(seq 600); do grep -q 'hesaplanıyor' "$ev/olen.err" && break; sleep 0.1; done
beklenen "öldürülen tablo başladı" "1" "$(grep -c '2024/01 hesaplanıyor' "$ev/olen.err")"
kill -9 $olen; wait $olen 2>/dev/null
beklenen "öldürülen tablodan sonra geçici klasör" "0" "$(kalan)"
"$arac" iade_talep_tablosu_komutu "$(istek karacam 2024)" >/dev/null 2>&1
beklenen "öldürülenden sonraki tablo" "0 0" "$? $(kalan)"

for f in ciktisiz bosluklu; do
  cikti=$("$arac" iade_talep_tablosu_komutu "$(istek $f 2025)" 2>&1); kod=$?
  beklenen "tablo $f" "1 Çıktı klasörü seçilmemiş. Firma ayarlarından bir çıktı klasörü seçin." "$kod $cikti"
done
[ $hata = 0 ] && echo "orvanta_komut yıllık plan ve talep tablosu sınaması geçti"
exit $hata
