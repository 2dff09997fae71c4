#!/usr/bin/env bash
# Builds the libFuzzer targets of the engine and of the application layer
# (clang 14, ASan and UBSan) in build/sanitizer and runs each on its seeds
# for a while, keeping seeds, corpora and findings in build/fuzz. See
# README.md and app/fuzz/README.md.
#   motor/fuzz/calistir.sh [-s SANİYE] [-p PARALEL] [-t SINIR] [-k KORPUS] [hedef...]
#     -s  seconds per target (default 3600: the long run; CI's smoke gives 20)
#     -p  targets run at once (default: the number of cores)
#     -t  seconds one input may take before it counts as a hang (default 60:
#         the form bomb among the seeds takes seconds under the sanitizers,
#         many more on a loaded machine)
#     -k  folder of the grown corpora, kept between runs (default build/fuzz/korpus)
#   Targets are the *_fuzz.cpp names of motor/fuzz and app/fuzz without
#   "_fuzz" (fatura, pdf_metin, arka_uc, ...); none means all. Exits non-zero when any target finds a crash, a leak, a
#   time-out or runs out of memory; the input is left in build/fuzz/bulgular/.
set -euo pipefail
kok=$(cd "$(dirname "$0")/../.." && pwd)
sure=3600
paralel=$(nproc)
dizin="$kok/build/fuzz"
korpus=""
sinir=60
while getopts "s:p:t:k:" s; do
  case $s in
    s) sure=$OPTARG ;;
    t) sinir=$OPTARG ;;
    p) paralel=$OPTARG ;;
    k) korpus=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
korpus=${korpus:-$dizin/korpus}

hedefler=("$@")
if [ ${#hedefler[@]} -eq 0 ]; then
  for f in "$kok"/motor/fuzz/*_fuzz.cpp "$kok"/app/fuzz/*_fuzz.cpp; do
    a=$(basename "$f" .cpp)
    hedefler+=("${a%_fuzz}")
  done
fi

# The targets come from the sanitizer build that also runs the engine's tests
# (scripts/ortak.sh); only the targets asked for are built.
. "$kok/scripts/ortak.sh"
sanitizer_yapilandir
cmake --build "$sanitizer_dizini" --target "${hedefler[@]/%/_fuzz}"

veri="$kok/motor/tests/veri"
# Where a target's program is: the engine's or the application layer's.
ikili() {
  local d
  for d in motor app; do
    [ -x "$sanitizer_dizini/$d/fuzz/$1_fuzz" ] && { echo "$sanitizer_dizini/$d/fuzz/$1_fuzz"; return 0; }
  done
  return 1
}
tohum="$dizin/tohum"
rm -rf "$tohum"
mkdir -p "$tohum"

# Seeds come from the test data at run time; only inputs that once failed are
# kept for the fuzzers (motor/tests/veri/fuzz/<hedef>/, also replayed by
# motor_tests). Files past the input size cap are left out.
kopyala() {  # hedef dosya...
  local h=$1
  shift
  mkdir -p "$tohum/$h"
  for f in "$@"; do
    [ -f "$f" ] || continue
    [ "$(stat -c %s "$f")" -le 65536 ] || continue
    cp "$f" "$tohum/$h/$(printf '%s' "$f" | md5sum | cut -c1-12)_$(basename "$f")"
  done
}
yaz() {  # hedef ad metin
  mkdir -p "$tohum/$1"
  printf '%b' "$3" >"$tohum/$1/$2"
}

tohumla() {
  local h=$1
  mkdir -p "$tohum/$h"
  [ -d "$veri/fuzz/$h" ] && kopyala "$h" "$veri/fuzz/$h"/*
  case $h in
    fatura)
      kopyala "$h" "$veri"/ubltr/*ornek*.xml "$veri"/ubltr/sample_invoice.xml "$veri"/fatura_okuyucu/*.xml \
        "$veri"/kontrol_firma/1_Alis_Faturalari/*0{1,2,3}.xml "$veri"/kontrol_firma/2_Satis_Faturalari/*0{1,2}.xml
      # The shapes real files take: an envelope, a foreign currency with its
      # rate, withholding as a 9015 subtotal, lines without VAT of their own.
      local ns='xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"'
      local taraf='<cac:AccountingSupplierParty><cac:Party><cac:PartyIdentification><cbc:ID schemeID="VKN">1234567890</cbc:ID></cac:PartyIdentification></cac:Party></cac:AccountingSupplierParty>'
      local toplam='<cac:LegalMonetaryTotal><cbc:LineExtensionAmount>100.00</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount>100.00</cbc:TaxExclusiveAmount></cac:LegalMonetaryTotal>'
      local kdv='<cac:TaxSubtotal><cbc:TaxAmount>18.00</cbc:TaxAmount><cbc:Percent>18</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>'
      local satir='<cac:InvoiceLine><cbc:LineExtensionAmount>60.00</cbc:LineExtensionAmount><cac:Item><cbc:Name>A</cbc:Name></cac:Item></cac:InvoiceLine><cac:InvoiceLine><cbc:LineExtensionAmount>40.00</cbc:LineExtensionAmount></cac:InvoiceLine>'
      yaz "$h" zarf.xml "<sh:StandardBusinessDocument xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\"><sh:StandardBusinessDocumentHeader/><package><Elements><ElementList><Invoice $ns><cbc:ID>Z1</cbc:ID><cbc:IssueDate>2025-03-10</cbc:IssueDate>$taraf<cac:TaxTotal>$kdv</cac:TaxTotal>$toplam$satir</Invoice></ElementList></Elements></package></sh:StandardBusinessDocument>"
      yaz "$h" doviz.xml "<Invoice $ns><cbc:ID>D1</cbc:ID><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cac:PricingExchangeRate><cbc:CalculationRate>47.039</cbc:CalculationRate></cac:PricingExchangeRate>$taraf<cac:WithholdingTaxTotal><cbc:TaxAmount>12.60</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxAmount>12.60</cbc:TaxAmount><cbc:Percent>70</cbc:Percent></cac:TaxSubtotal></cac:WithholdingTaxTotal><cac:TaxTotal>$kdv</cac:TaxTotal>$toplam$satir</Invoice>"
      yaz "$h" vergide_tevkifat.xml "<Invoice $ns><cbc:ID>T1</cbc:ID><cbc:InvoiceTypeCode>TEVKIFAT</cbc:InvoiceTypeCode>$taraf<cac:TaxTotal><cbc:TaxAmount>10.80</cbc:TaxAmount>$kdv<cac:TaxSubtotal><cbc:TaxAmount>7.20</cbc:TaxAmount><cbc:Percent>7.2</cbc:Percent><cac:TaxCategory><cbc:TaxExemptionReasonCode>624</cbc:TaxExemptionReasonCode><cac:TaxScheme><cbc:TaxTypeCode>9015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>$toplam$satir</Invoice>"
      ;;
    edefter)
      mapfile -t d < <(find "$veri/edefter" "$veri/xbrl-gl" "$veri/kontrol_firma/3_eDefter" -name '*.xml' -type f)
      kopyala "$h" "${d[@]}"
      yaz "$h" kimlikli.xml '<edefter:defter xmlns:edefter="http://www.edefter.gov.tr" xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25"><xbrli:xbrl><xbrli:context id="c"><xbrli:entity><xbrli:identifier scheme="http://www.gib.gov.tr">9999999999</xbrli:identifier></xbrli:entity></xbrli:context><gl-cor:accountingEntries><gl-cor:entryHeader><gl-cor:entryDetail><gl-cor:accountMainID>191</gl-cor:accountMainID><gl-cor:amount>5</gl-cor:amount></gl-cor:entryDetail></gl-cor:entryHeader></gl-cor:accountingEntries></xbrli:xbrl></edefter:defter>'
      ;;
    beyanname)
      kopyala "$h" "$veri"/beyanname/*.txt
      yaz "$h" tablo.txt 'TAHAKKUK FİŞİ\nTahakkuk Fiş No 2025041512345\nVergilendirme Dönemi\tMart 2025\nTahakkuk Tarihi 26.04.2025\nÖdenecek Net Tutar 1.234.567,80\n'
      yaz "$h" onay.txt 'KATMA DEĞER VERGİSİ BEYANNAMESİ\nYıl 2025 Ay HAZİRAN\nOnay Zamanı 3.07.2025 - 9:05:00\nDüzeltme Nedeni: hata\n\f2. sayfa\n'
      ;;
    pdf_metin)
      mapfile -t d < <(find "$veri/pdf" "$veri/beyanname" -name '*.pdf' -type f)
      for f in "${d[@]}"; do
        [ "$(stat -c %s "$f")" -le 65536 ] || continue
        { printf '\003'; cat "$f"; } >"$tohum/$h/$(printf '%s' "$f" | md5sum | cut -c1-12).pdf"
      done
      yaz "$h" cmap '\000/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0003> <0020> <0011> <00C7> endbfchar 1 beginbfrange <0024> <0026> [<0041> <0130> <015E>] endbfrange endcmap'
      yaz "$h" akis '\001BT /F1 12 Tf 72 720 Td (Tahakkuk Fi\\376 No: 1) Tj T* [(A) -250 (B)] TJ ET BT /F2 9 Tf <00240025> Tj ET q 1 0 0 1 0 0 cm /X Do Q'
      ;;
    xls)
      kopyala "$h" "$veri"/xls/*.xls "$veri"/portal/*.xls "$veri"/dusmanca/*.xls
      ;;
    xlsx)
      kopyala "$h" "$veri"/portal/*.xlsx "$veri"/portal/*.xlsm
      python3 "$kok/motor/fuzz/xlsx_tohumlari.py" "$tohum/$h"
      ;;
    csv)
      kopyala "$h" "$veri"/portal/*.csv
      yaz "$h" etiketli.txt 'windows-1254\nFatura No;Durum\r\nABC2025000000001;\xddptal Edildi\r\n"A;B";"x""y"\n'
      ;;
    ondalik)
      awk -F'\t' -v k="$tohum/$h" '
        ($1 == "oku" || $1 == "bilimsel") && n1++ < 60 { printf "%s", $2 > (k "/t" NR); close(k "/t" NR) }
        ($1 == "topla" || $1 == "bol" || $1 == "carp") && n2++ < 60 { printf "%s|%s", $2, $3 > (k "/t" NR); close(k "/t" NR) }
      ' "$veri/ondalik/tablo.tsv"
      yaz "$h" tl '1.234.567,80 TL|12.500'
      ;;
    json)
      mapfile -t d < <(find "$veri" -name '*.json' -type f)
      kopyala "$h" "${d[@]}"
      yaz "$h" ic_ice '{"a":[{"b":{"c":[1,2.5,-0,1e300,"\\u00e7",null,true]}}],"\\ud83d\\ude00":""}'
      ;;
    arka_uc | fis_yaniti | guncelleme | firma_kaydi | belge_sinifi)
      "$kok/app/fuzz/tohumla.sh" "$h" "$tohum/$h"
      ;;
  esac
  # An empty corpus still runs: libFuzzer starts from the empty input.
  return 0
}

if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
is=$(mktemp -d)
trap 'rm -rf "$is"' EXIT
mkdir -p "$dizin/bulgular"
calistir() {  # hedef
  local h=$1 b="$dizin/bulgular/$1"
  mkdir -p "$korpus/$h" "$b"
  if ! (cd "$is" && "$(ikili "$h")" -max_total_time="$sure" -max_len=65536 -rss_limit_mb=2048 \
    -timeout="$sinir" -artifact_prefix="$b/" -print_final_stats=1 "$korpus/$h" "$tohum/$h") >"$is/$h.log" 2>&1; then
    echo "HATA: ${h}_fuzz bir bulgu buldu (girdi: $b/):"
    grep -v '^#[0-9]' "$is/$h.log" | tail -60
    return 1
  fi
  echo "$h: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$is/$h.log" | grep -o '[0-9]*$') girdi, $sure s"
}

for h in "${hedefler[@]}"; do
  ikili "$h" >/dev/null || { echo "Bilinmeyen hedef: $h" >&2; exit 2; }
  tohumla "$h"
done
sonuc=0
calisan=0
for h in "${hedefler[@]}"; do
  calistir "$h" &
  calisan=$((calisan + 1))
  if [ "$calisan" -ge "$paralel" ]; then
    wait -n || sonuc=1
    calisan=$((calisan - 1))
  fi
done
while [ "$calisan" -gt 0 ]; do
  wait -n || sonuc=1
  calisan=$((calisan - 1))
done
exit $sonuc
