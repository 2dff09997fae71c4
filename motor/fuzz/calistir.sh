#!/usr/bin/env bash
# Builds the PDF text fuzzer with clang (libFuzzer, ASan, UBSan) and runs it
# for SURE seconds (default 300) on the committed PDF fixtures as seed corpus.
# A crash leaves crash-* in the work folder; keep it under
# motor/tests/veri/pdf/fuzz/ as a regression fixture.
set -euo pipefail
kok=$(cd "$(dirname "$0")/../.." && pwd)
sure=${1:-300}
is=${TMPDIR:-/tmp}/orvanta_pdf_fuzz
mkdir -p "$is/korpus"
cmake -DGIRDI="$kok/motor/veri/pdf_tablolari.json" -DCIKTI="$is/pdf_tablolari_veri.cpp" \
  -DSEMBOL=kPdfTablolariJson -P "$kok/motor/veri/gom.cmake"
bayrak="-O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$kok/motor/src"
# qpdf's JSON.hh does not build with clang in C++20 against libstdc++ 12.
clang++ -std=c++17 $bayrak -fsanitize=fuzzer-no-link -c "$kok/motor/src/platform/pdf_nesne.cpp" -o "$is/pdf_nesne.o"
clang++ -std=c++20 $bayrak "$kok/motor/fuzz/pdf_metin_fuzz.cpp" "$kok/motor/src/pdf_metin.cpp" \
  "$is/pdf_tablolari_veri.cpp" "$is/pdf_nesne.o" $(pkg-config --cflags --libs libqpdf icu-uc) -o "$is/pdf_metin_fuzz"
for f in "$kok"/motor/tests/veri/pdf/*.pdf "$kok"/motor/tests/veri/pdf/*/*.pdf; do
  ad=$(basename "$f")
  { printf '\003'; cat "$f"; } > "$is/korpus/$ad"
done
cd "$is"
./pdf_metin_fuzz -max_total_time="$sure" -max_len=65536 -rss_limit_mb=2048 -timeout=10 korpus 2>&1 \
  | grep -v '^HATA pdf' | tail -40
