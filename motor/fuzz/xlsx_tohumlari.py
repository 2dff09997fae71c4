#!/usr/bin/python3
"""Seeds for xlsx_fuzz: small workbooks in the shapes the row-by-row sheet
reading must follow or hand over to the whole reading (gaps, empty and
unnumbered rows, rows and cells that go back, inline and rich strings).

    xlsx_tohumlari.py KLASOR
"""
import os
import sys
import zipfile

NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RI = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"


def kitap(yol, satirlar, dizeler):
    with zipfile.ZipFile(yol, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", f'<Relationships xmlns="{PR}"><Relationship Id="r1" Type="{RI}/officeDocument" '
                                  'Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{NS}" xmlns:r="{RI}"><sheets>'
                                      '<sheet name="A" sheetId="1" r:id="r1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships xmlns="{PR}"><Relationship Id="r1" Type="{RI}/worksheet" '
                   f'Target="worksheets/sheet1.xml"/><Relationship Id="r2" Type="{RI}/sharedStrings" '
                   'Target="sharedStrings.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{NS}">{dizeler}</sst>')
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{NS}"><sheetData>{satirlar}</sheetData></worksheet>')


def main():
    klasor = sys.argv[1]
    os.makedirs(klasor, exist_ok=True)
    dizeler = ('<si><t>Fatura No</t></si><si><t>Durum</t></si><si><r><t>İptal</t></r><r><t> Edildi</t></r>'
               '<rPh><t>x</t></rPh></si>')
    baslik = '<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c></row>'
    veri = ('<row r="4"><c r="B4" t="inlineStr"><is><t>ABC2025000000001</t></is></c><c r="C4" t="s"><v>2</v></c></row>'
            '<row><c r="B5"><v>12</v></c><c><v>1.5</v></c></row><row r="6"/>')
    kitap(os.path.join(klasor, "bosluklu.xlsx"), baslik + veri, dizeler)
    kitap(os.path.join(klasor, "geri_satir.xlsx"), veri + baslik, dizeler)
    kitap(os.path.join(klasor, "geri_sutun.xlsx"), baslik + veri + '<row r="7"><c r="A7" t="b"><v>1</v></c></row>',
          dizeler)


main()
