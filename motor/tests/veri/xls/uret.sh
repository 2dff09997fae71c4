#!/usr/bin/env bash
# Makes the .xls fixtures of the reader tests with other programs' writers:
# python3-xlwt (booleans, error cells, the 1904 date system) and LibreOffice
# (cached formula results with STRING records, its own SST/CONTINUE split).
# The files are committed; CI does not run this.
set -euo pipefail
cd "$(dirname "$0")"
gecici=$(mktemp -d)
trap 'rm -rf "$gecici"' EXIT

/usr/bin/python3 - "$gecici" <<'PY'
import sys, datetime, xlwt, openpyxl
gecici = sys.argv[1]

wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Türler")
tarih = xlwt.easyxf(num_format_str="DD.MM.YYYY")
saat = xlwt.easyxf(num_format_str="DD.MM.YYYY hh:mm")
ws.write(0, 0, "Metin İĞÜŞÖÇ ığüşöç")
ws.write(0, 1, 12345.0)
ws.write(0, 2, 0.1)
ws.write(0, 3, -7)
ws.write(0, 4, 1e300)
ws.write(1, 0, datetime.date(2025, 1, 1), tarih)
ws.write(1, 1, datetime.datetime(2025, 1, 1, 12, 0, 0), saat)
ws.write(1, 2, True)
ws.write(1, 3, False)
ws.row(2).set_cell_error(0, 0x07)
ws.row(2).set_cell_error(1, 0x2A)
ws.row(2).set_cell_error(2, 0x0F)
ws.write(3, 5, "", xlwt.easyxf("font: bold on"))  # a blank cell with a format
gizli = wb.add_sheet("Gizli")
gizli.write(0, 0, "gizli sayfa")
gizli.visibility = 1
wb.save("xlwt_turler.xls")

wb = xlwt.Workbook(encoding="utf-8")
wb.dates_1904 = True
ws = wb.add_sheet("1904")
ws.write(0, 0, datetime.date(2025, 1, 1), tarih)
ws.write(0, 1, 5.0)
wb.save("xlwt_1904.xls")

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Formüller"
ws["A1"] = 5
ws["A2"] = 7
ws["B1"] = '=A1&"-metin-ğüş"'
ws["B2"] = "=A1<A2"
ws["B3"] = "=1/0"
ws["B4"] = "=SUM(A1:A2)"
ws["B5"] = "=NA()"
ws["B6"] = '=""'
uzun = wb.create_sheet("Uzun")
for i in range(400):
    uzun.cell(row=i + 1, column=1, value=("ş" if i % 2 else "ç") * (i * 7 % 300 + 1) + str(i))
uzun.cell(row=401, column=1, value="ğ" * 20000)
uzun.cell(row=402, column=1, value="a" * 20000)
wb.save(gecici + "/lo_formul.xlsx")
PY

soffice --headless -env:UserInstallation=file://"$gecici"/profil --convert-to xls \
  --outdir . "$gecici"/lo_formul.xlsx >/dev/null 2>&1
ls -l *.xls
