#!/usr/bin/python3
"""Writes small .xlsx files that unpack to millions of cells or strings, the
shapes a hostile workbook takes against the portal import:

    bos_hucre.xlsx    15 M empty <c/>, 16 a row
    sayi_hucre.xlsx   4.8 M numeric cells, 20 a row
    dize_hucre.xlsx   4.8 M cells naming one shared string
    bos_dize.xlsx     12 M empty <si/> in the shared strings

and the largest honest one the import reads, just under the cell limit:

    sinirda.xlsx      49,000 rows of 20 cells naming a shared string, each
                      with its reference and style (980,000 cells)

    dusmanca_xlsx.py KLASOR
"""
import os
import sys
import zipfile

TURLER = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
KOK_ILISKI = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
KITAP = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Belgeler" sheetId="1" r:id="rId1"/></sheets></workbook>"""
KITAP_ILISKI = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""
SAYFA_BAS = ('<?xml version="1.0" encoding="UTF-8"?>\n<worksheet '
             'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
SAYFA_SON = "</sheetData></worksheet>"
DIZE_BAS = ('<?xml version="1.0" encoding="UTF-8"?>\n<sst '
            'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')


def yaz(yol, sayfa, dizeler):
    """sayfa, dizeler: functions giving the parts' text piece by piece."""
    with zipfile.ZipFile(yol, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", TURLER)
        z.writestr("_rels/.rels", KOK_ILISKI)
        z.writestr("xl/workbook.xml", KITAP)
        z.writestr("xl/_rels/workbook.xml.rels", KITAP_ILISKI)
        for ad, parcalar in (("xl/worksheets/sheet1.xml", sayfa), ("xl/sharedStrings.xml", dizeler)):
            with z.open(ad, "w", force_zip64=True) as f:
                for p in parcalar():
                    f.write(p.encode())


def bos_hucre():
    yield SAYFA_BAS
    satir = "<row>" + "<c/>" * 16 + "</row>"
    for _ in range(937_500 // 500):
        yield satir * 500
    yield SAYFA_SON


def dolu_hucre(hucre):
    def sayfa():
        yield SAYFA_BAS
        satir = "<row>" + hucre * 20 + "</row>"
        for _ in range(240_000 // 1000):
            yield satir * 1000
        yield SAYFA_SON
    return sayfa


def sinirda():
    yield SAYFA_BAS
    adlar = [chr(65 + i) for i in range(20)]
    for bas in range(1, 49_001, 1000):
        yield "".join('<row r="%d">' % r + "".join('<c r="%s%d" t="s" s="1"><v>0</v></c>' % (a, r) for a in adlar) +
                      "</row>" for r in range(bas, bas + 1000))
    yield SAYFA_SON


def tek_dize():
    yield DIZE_BAS + "<si><t>İptal</t></si></sst>"


def bos_dize():
    yield DIZE_BAS
    for _ in range(12_000_000 // 100_000):
        yield "<si/>" * 100_000
    yield "</sst>"


def bos_sayfa():
    yield SAYFA_BAS + '<row r="1"><c r="A1"><v>1</v></c></row>' + SAYFA_SON


def main():
    k = sys.argv[1]
    os.makedirs(k, exist_ok=True)
    yaz(os.path.join(k, "bos_hucre.xlsx"), bos_hucre, tek_dize)
    yaz(os.path.join(k, "sayi_hucre.xlsx"), dolu_hucre("<c><v>1</v></c>"), tek_dize)
    yaz(os.path.join(k, "dize_hucre.xlsx"), dolu_hucre('<c t="s"><v>0</v></c>'), tek_dize)
    yaz(os.path.join(k, "bos_dize.xlsx"), bos_sayfa, bos_dize)
    yaz(os.path.join(k, "sinirda.xlsx"), sinirda, tek_dize)


main()
