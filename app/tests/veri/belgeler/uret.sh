#!/usr/bin/env bash
# Prints the two declaration texts of this folder (a KDV-2 and a KDV-1 of
# March 2024) as PDFs with Chromium, as the engine's declaration fixtures are
# made. Not run by the build: the PDFs are committed.
set -euo pipefail
cd "$(dirname "$0")"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
for ad in kdv2_2024_03 kdv1_2024_03; do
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
