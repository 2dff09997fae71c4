#!/usr/bin/env bash
# Prints the text fixtures of this folder as PDFs with a real tool (Chromium:
# Type0/Identity-H subsets with ToUnicode), one PDF page per form feed, so the
# readers are tried on print-outs they did not lay out themselves. Not run by
# the build: the PDFs are committed. Needs chromium and the DejaVu fonts.
# With names as arguments only those are printed (./uret.sh kdv1_2025_03).
set -euo pipefail
cd "$(dirname "$0")"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
hepsi=(kdv1_2025_03 kdv2_2025_02 tahakkuk_2025_03 tahakkuk_tablo_2025_03 kdv2_2025_06_duzeltme kdv1_2025_04_sarili)
[ $# -gt 0 ] && hepsi=("$@")
for ad in "${hepsi[@]}"; do
  /usr/bin/python3 - "$ad.txt" "$t/$ad.html" <<'M'
import html, sys
sayfalar = open(sys.argv[1], encoding="utf-8").read().split("\f")
govde = "".join(('<pre style="page-break-before:always">' if i else "<pre>") + html.escape(s) + "</pre>"
                for i, s in enumerate(sayfalar))
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write('<!doctype html><html lang="tr"><head><meta charset="utf-8"><style>body{margin:0}'
            'pre{font-family:"DejaVu Sans Mono";font-size:7pt;margin:0}</style></head><body>' + govde + "</body></html>")
M
  chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --disable-background-networking \
    --no-pdf-header-footer --print-to-pdf="$t/$ad.pdf" "$t/$ad.html" 2>/dev/null
  cp "$t/$ad.pdf" "$ad.pdf"
done
