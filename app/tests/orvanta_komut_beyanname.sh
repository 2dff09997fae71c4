#!/usr/bin/env bash
# orvanta_komut beyanname_kontrol and beyanname_raporu_yaz on the engine's
# check company, registered in a temporary HOME: the answer is the one the
# engine tool gives for the same company, year and date, the progress line
# comes first as an event, and the workbook lands in the output folder.
set -u
arac=${1:?orvanta_komut}
motor_arac=${2:?motor_arac}
kok=$(cd "$(dirname "$0")/../.." && pwd)
veri=$kok/motor/tests/veri/kontrol_firma
ev=$(mktemp -d)
trap 'rm -rf "$ev"' EXIT
export HOME=$ev
unset XDG_DATA_HOME XDG_CONFIG_HOME
firma=$ev/.local/share/com.orvanta.desktop/firmalar/karacam-makine
mkdir -p "$firma"
cp "$veri/fatura_durumlari.json" "$firma/"
python3 - "$veri" "$ev/Ciktilar" "$firma/firma.json" <<'PY'
import json, sys
veri, cikti, hedef = sys.argv[1:]
f = json.load(open(veri + "/firma.json", encoding="utf-8"))
for k in ("alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"):
    f[k] = veri + "/" + f[k]
f["cikti_dir"] = cikti
json.dump(f, open(hedef, "w", encoding="utf-8"), ensure_ascii=False)
PY
hata=0
istek() { echo "{\"istek\":{\"firma_id\":\"karacam-makine\",\"yil\":\"$1\",\"hesap_tarihi\":$2}}"; }

"$arac" beyanname_kontrol "$(istek 2025 '"2025-06-30"')" >"$ev/hepsi.txt" 2>&1 ||
  { echo "HATA: beyanname_kontrol: $(cat "$ev/hepsi.txt")"; exit 1; }
"$motor_arac" beyanname-kontrol "$veri/firma.json" 2025 --hesap-tarihi 2025-06-30 >"$ev/motor.json" 2>/dev/null ||
  { echo "HATA: motor_arac beyanname-kontrol"; exit 1; }
python3 - "$ev/hepsi.txt" "$ev/motor.json" <<'PY' || hata=1
import json, sys
satirlar = open(sys.argv[1], encoding="utf-8").read().splitlines()
olay = 'olay ilerleme: "-> KDV-1: 5 dosya (3 dönem) | KDV-2: 3 dosya (3 dönem)"'
hata = []
if not satirlar or satirlar[0] != olay: hata.append("ilk satır ilerleme olayı değil: " + (satirlar[:1] or [""])[0])
metin = "\n".join(s for s in satirlar if not s.startswith("olay "))
cevap = json.loads(metin)
motor = json.load(open(sys.argv[2], encoding="utf-8"))
# The command adds the input folders it found missing: none here.
if cevap.pop("eksik_klasorler", None) != []: hata.append("eksik_klasorler boş değil")
if cevap != motor: hata.append("cevap motor_arac çıktısından farklı")
if list(cevap) != sorted(cevap): hata.append("anahtarlar sırasız")
if len(cevap["donemler"]) != 12: hata.append("on iki dönem yok")
if cevap["duzeltme"]["toplam_ek_vergi"] != "0.00" or cevap["duzeltme"]["toplam_zam"] != "0.00":
    hata.append("düzeltme toplamları")
print("beyanname_kontrol:", sum(len(d["bulgular"]) for d in cevap["donemler"]), "bulgu, ceza A",
      cevap["toplam_ceza_a"], "B", cevap["toplam_ceza_b"])
if hata: print("HATA:", "; ".join(hata)); sys.exit(1)
PY

for yil in "2025 " "" 10000; do
  c=$("$arac" beyanname_kontrol "$(istek "$yil" null)" 2>&1) && hata=1
  [ "$c" = 'Geçersiz yıl' ] || { echo "HATA: yıl [$yil]: $c"; hata=1; }
done
c=$("$arac" beyanname_kontrol '{"istek":{"firma_id":"yok-firma","yil":"abc","hesap_tarihi":null}}' 2>&1) && hata=1
[ "$c" = 'Firma bulunamadı' ] || { echo "HATA: bilinmeyen firma: $c"; hata=1; }

"$arac" beyanname_raporu_yaz "$(istek +2025 null)" >"$ev/rapor.json" 2>"$ev/rapor_olay.txt" ||
  { echo "HATA: beyanname_raporu_yaz: $(cat "$ev/rapor.json")"; exit 1; }
python3 - "$ev/rapor.json" "$ev/rapor_olay.txt" "$ev/Ciktilar" <<'PY' || hata=1
import json, os, re, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
hata = []
if len(r) != 1: hata.append("bir dosya yok")
d = r[0]
if not re.fullmatch(r"Beyanname_Kontrol_2025_\d{8}_\d{6}\.xlsx", d["ad"]): hata.append("ad: " + d["ad"])
if d["uzanti"] != "xlsx" or os.path.getsize(d["yol"]) != d["boyut"]: hata.append(json.dumps(d))
if os.listdir(sys.argv[3]) != [d["ad"]]: hata.append("klasörde başka dosya: " + " ".join(os.listdir(sys.argv[3])))
if "olay ilerleme" in open(sys.argv[2], encoding="utf-8").read(): hata.append("rapor ilerleme gönderdi")
if hata: print("HATA:", "; ".join(hata)); sys.exit(1)
PY
[ $hata = 0 ] && echo "orvanta_komut beyanname sınaması geçti"
exit $hata
