#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Each step prints its
# time (wall clock and the CPU time of its processes) when it ends, and the
# list of them comes again at the end, so a change shows what it costs.
set -euo pipefail
kok=$(cd "$(dirname "$0")/.." && pwd)
cekirdek=$(nproc)

ozet=()
ozeti_yaz() {
  [ ${#ozet[@]} -gt 0 ] || return 0
  echo "== Adımların süreleri:"
  printf '   %s\n' "${ozet[@]}"
}
sureler=$(mktemp)
trap 'ozeti_yaz; rm -f "$sureler"' EXIT
# CPU seconds of this shell's finished child processes so far: `times` must
# run in this shell (a subshell counts only its own children), so it is
# called as a plain function, never inside $(...).
cocuk_cpu=0
cpu_olc() {
  times >"$sureler"
  cocuk_cpu=$(awk 'NR == 2 { split($1, a, "m"); split($2, b, "m"); printf "%.0f", a[1] * 60 + a[2] + b[1] * 60 + b[2] }' \
    "$sureler")
}
# The name padded to `genislik` characters: printf pads bytes, and so does
# ${#...} without a UTF-8 locale, which a fresh machine need not have; a
# character is a byte that does not continue a UTF-8 sequence.
sola_yasla() {  # metin genislik
  local n
  n=$(printf '%s' "$1" | LC_ALL=C tr -d '\200-\277' | wc -c)
  printf '%s%*s' "$1" $(($2 > n ? $2 - n : 0)) ''
}
adim() {  # ad komut...
  local ad=$1 bas cpu kod=0 satir
  shift
  echo "== $ad"
  bas=$(date +%s)
  cpu_olc
  cpu=$cocuk_cpu
  "$@" || kod=$?
  cpu_olc
  satir="$(sola_yasla "$ad" 44) $(printf '%5d s  (CPU %d s)' $(($(date +%s) - bas)) $((cocuk_cpu - cpu)))"
  if [ $kod -ne 0 ]; then
    ozet+=("$satir  BAŞARISIZ")
    echo "== $ad başarısız (çıkış kodu $kod)"
    exit $kod
  fi
  ozet+=("$satir")
  echo "== $satir"
}

adim "Kurulum" "$kok/scripts/kur.sh" test
# The engine's tests are built and run once, in the sanitizer build below.
adim "Debug derlemesi (motor testleri olmadan)" env ORVANTA_MOTOR_TESTLERI=OFF ORVANTA_DEBUG_BILGISI=-g1 \
  "$kok/scripts/derle.sh" Debug
# The program as users get it: only its executable, checked for test doors.
adim "Release programı" "$kok/scripts/derle.sh" Release --target orvanta
adim "Sürüm denetimi" "$kok/app/tests/surum_programi.sh" "$kok/build/release/app/orvanta"
adim "ctest (Debug)" ctest --test-dir "$kok/build/debug" --output-on-failure -j "$cekirdek"
# The engine's tests under AddressSanitizer and UndefinedBehaviorSanitizer.
adim "Sanitizer derlemesi ve motor testleri" "$kok/scripts/sanitizer_testleri.sh"
# A short run of every fuzz target on its seeds, from the same build; a
# finding fails the run.
adim "Fuzz hedefleri, 20 sn duman" "$kok/motor/fuzz/calistir.sh" -s 20 -p "$cekirdek" -k "$kok/build/fuzz/duman_korpus"
# The interface in a real browser, against the program built above.
cd "$kok"
adim "Tarayıcı testleri" node --test tests/e2e/
