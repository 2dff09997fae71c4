#!/usr/bin/env bash
# Writes the PDFs of real tools from our own Turkish text: LibreOffice (TrueType
# subsets with ToUnicode), Chromium (Type0/Identity-H), ghostscript (Type1 with
# Differences). Not run by the build: the PDFs are committed. Needs
# libreoffice-writer-nogui, chromium, ghostscript and the DejaVu fonts.
set -euo pipefail
cd "$(dirname "$0")"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

cat > "$t/metin.txt" <<'M'
Katma Değer Vergisi Beyannamesi
Vergi Sorumluları İçin
Şubat ığüşöç ĞÜŞİÖÇ
Matrah 1.234.567,89 TL — Hesaplanan KDV 246.913,58
M
soffice --headless -env:UserInstallation=file://$t/lo --convert-to pdf --outdir "$t" "$t/metin.txt" >/dev/null
cp "$t/metin.pdf" libreoffice.pdf

cat > "$t/metin.html" <<'M'
<!doctype html><html lang="tr"><head><meta charset="utf-8">
<style>body{font-family:"DejaVu Sans";font-size:12pt}</style></head><body>
<h1>Katma Değer Vergisi Beyannamesi</h1>
<p>Vergi Sorumluları İçin</p>
<p>Şubat ığüşöç ĞÜŞİÖÇ</p>
<p>Matrah 1.234.567,89 TL — Hesaplanan KDV 246.913,58</p>
</body></html>
M
chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --disable-background-networking \
  --no-pdf-header-footer --print-to-pdf="$t/chromium.pdf" "$t/metin.html" 2>/dev/null
cp "$t/chromium.pdf" chromium.pdf

cat > "$t/gs.ps" <<'M'
%!PS
/Helvetica findfont dup length dict begin
  { 1 index /FID ne { def } { pop pop } ifelse } forall
  /Encoding StandardEncoding 256 array copy def
  Encoding 128 [ /Scedilla /scedilla /Idotaccent /dotlessi /Gbreve /gbreve
                 /udieresis /odieresis /ccedilla /Udieresis /Odieresis /Ccedilla ] putinterval
  currentdict
end /Helvetica-TR exch definefont pop
/Helvetica-TR findfont 12 scalefont setfont
72 720 moveto (Vergi Sorumlular\203 \202\210in) show
72 700 moveto (\200ubat \203\205\206\201\207\210) show
72 680 moveto (Matrah 1.234.567,89 TL) show
showpage
M
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=ghostscript.pdf "$t/gs.ps"

# Longer documents for the benchmark: 1, 10 and 50 pages of declaration-like rows.
/usr/bin/python3 - "$t" <<'M'
import sys
t = sys.argv[1]
for sayfa in (1, 10, 50):
    with open(f"{t}/uzun{sayfa}.txt", "w", encoding="utf-8") as f:
        for i in range(sayfa * 61 - 5):
            f.write(f"{i + 1:5d} Şubat 2026 İndirilecek KDV ığüşöç ĞÜŞİÖÇ matrah {i * 1234.5:,.2f} TL\n")
M
for sayfa in 1 10 50; do
  soffice --headless -env:UserInstallation=file://$t/lo --convert-to pdf --outdir "$t" "$t/uzun$sayfa.txt" >/dev/null
  cp "$t/uzun$sayfa.pdf" "uzun-$sayfa.pdf"
done
