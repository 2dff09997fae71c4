#!/usr/bin/python3
# Makes the portal export fixtures: the same small status table as CSV in
# three encodings, .xlsx, .xlsm and .xls, a typed-cell workbook, a table
# without a header and a few broken or hostile files. Run with Debian's
# python3 (python3-openpyxl, python3-xlwt); the outputs are committed.
import datetime
import io
import os
import struct
import zipfile

import openpyxl
import xlwt

burasi = os.path.dirname(os.path.abspath(__file__))


def yol(ad):
    return os.path.join(burasi, ad)


BASLIK = ["Sıra", "Fatura No", "ETTN", "Alıcı Ünvanı", "Durum"]
SATIRLAR = [
    ["1", "ABC2025000000017", "6f1c2b3a-1d2e-4f50-8a9b-0c1d2e3f4a5b", "Çağdaş Gıda A.Ş.", "İptal Edildi"],
    ["2", "ABC2025000000018", "", "Öztürk İnşaat Ltd. Şti.", "Reddedildi"],
    ["3", "", "7A2D3C4B-5E6F-4A1B-9C8D-7E6F5A4B3C2D", "Işık Taşımacılık", "Onaylandı"],
    ["4", "12345", "", "Ünlü Müşavirlik", "İptal Edildi"],
]
UST = [["GİB e-Arşiv Portalı - Düzenlenen Belgeler"], ["Dönem: 01.03.2025 - 31.03.2025"]]


def csv_metni():
    satirlar = UST + [BASLIK] + SATIRLAR
    return "\r\n".join(";".join(s) for s in satirlar) + "\r\n"


def csvler():
    m = csv_metni()
    # A spreadsheet program on Turkish Windows; 0x81 (undefined in the code
    # page, refused by iconv) in the title must not spoil the Turkish letters.
    b = m.encode("cp1254")
    b = b.replace("Portalı".encode("cp1254"), "Portalı".encode("cp1254") + b"\x81", 1)
    open(yol("portal_1254.csv"), "wb").write(b)
    open(yol("portal_utf8bom.csv"), "wb").write(b"\xef\xbb\xbf" + m.encode("utf-8"))
    open(yol("portal_utf16le.csv"), "wb").write(b"\xff\xfe" + m.encode("utf-16-le"))


def xlsx(ad, satirlar):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Belgeler"
    for s in satirlar:
        ws.append(s)
    wb.create_sheet("İkinci").append(["Fatura No", "Durum"])
    wb.save(yol(ad))


def xlsm():
    # Same workbook with the macro-enabled content type, as Excel saves it.
    kaynak = zipfile.ZipFile(yol("portal.xlsx"))
    with zipfile.ZipFile(yol("portal.xlsm"), "w", zipfile.ZIP_DEFLATED) as z:
        for i in kaynak.infolist():
            v = kaynak.read(i.filename)
            if i.filename == "[Content_Types].xml":
                v = v.replace(b"spreadsheetml.sheet.main+xml", b"sheet.macroEnabled.main+xml")
            z.writestr(i.filename, v)


def xls_portal():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Belgeler")
    for r, s in enumerate(UST + [BASLIK] + SATIRLAR):
        for c, v in enumerate(s):
            ws.write(r, c, v)
    wb.add_sheet("İkinci").write(0, 0, "Fatura No")
    wb.save(yol("portal.xls"))


def tipli():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "metin"
    ws["B1"] = datetime.date(2025, 1, 1)
    ws["C1"] = 12345.0
    ws["D1"] = 0.1
    ws["E1"] = True
    ws["F1"] = "#DIV/0!"
    ws["G1"] = datetime.datetime(2025, 1, 1, 12, 0)
    ws["H1"] = -42
    ws["B3"] = False
    wb.save(yol("tipli.xlsx"))

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Tipler")
    tarih = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    zaman = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM")
    ws.write(0, 0, "metin")
    ws.write(0, 1, datetime.date(2025, 1, 1), tarih)
    ws.write(0, 2, 12345.0)
    ws.write(0, 3, 0.1)
    ws.row(0).set_cell_boolean(4, True)
    ws.row(0).set_cell_error(5, 0x07)
    ws.write(0, 6, datetime.datetime(2025, 1, 1, 12, 0), zaman)
    ws.write(0, 7, -42)
    ws.row(2).set_cell_boolean(1, False)
    wb.save(yol("tipli.xls"))


def tipli_1904():
    # A workbook counting from 1904, as old Mac Excel saves: its dates still
    # read as 1900 serials, a plain number stays as it is.
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.append([datetime.date(2025, 1, 1), datetime.datetime(2025, 1, 1, 12, 0), 5.5])
    wb.save(yol("tipli_1904.xlsx"))
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = True
    ws = wb.add_sheet("Tipler")
    ws.write(0, 0, datetime.date(2025, 1, 1), xlwt.easyxf(num_format_str="DD.MM.YYYY"))
    ws.write(0, 1, datetime.datetime(2025, 1, 1, 12, 0), xlwt.easyxf(num_format_str="DD.MM.YYYY HH:MM"))
    ws.write(0, 2, 5.5)
    wb.save(yol("tipli_1904.xls"))


def bozuklar():
    v = open(yol("portal.xlsx"), "rb").read()
    open(yol("kesik.xlsx"), "wb").write(v[: len(v) // 2])
    open(yol("zip_degil.xlsx"), "wb").write(csv_metni().encode("utf-8"))
    open(yol("bos.xlsx"), "wb").write(b"")
    open(yol("xls_kilikli.xlsx"), "wb").write(open(yol("portal.xls"), "rb").read())
    # A sheet part of 2 MiB, honest and with sizes that lie: the tests cap a
    # part at 1 MiB, as the real cap of 256 MiB would need a huge fixture.
    sayfa = (b'<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/'
             b'spreadsheetml/2006/main"><sheetData>' + b" " * (2 << 20) + b"</sheetData></worksheet>")
    for ad, yalan in (("sisik.xlsx", False), ("sisik_yalanci.xlsx", True)):
        kaynak = zipfile.ZipFile(yol("portal.xlsx"))
        b = io.BytesIO()
        with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
            for i in kaynak.infolist():
                z.writestr(i.filename, sayfa if i.filename == "xl/worksheets/sheet1.xml" else kaynak.read(i.filename))
        v = bytearray(b.getvalue())
        if yalan:
            gercek = struct.pack("<I", len(sayfa))
            sahte = struct.pack("<I", 1000)
            # Uncompressed size in the local and the central header.
            n = v.count(gercek)
            assert n == 2, n
            v = bytearray(bytes(v).replace(gercek, sahte))
        open(yol(ad), "wb").write(bytes(v))


def el_yapimi():
    # Parts under unusual names, found only through the relationships; the
    # first sheet in workbook order lives in the second part; rows and cells
    # without references; rich, phonetic, inline and escaped strings.
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    parcalar = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + 'officeDocument" Target="xl/kitap.xml"/></Relationships>',
        "xl/_rels/kitap.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId2" Type="' + rel + 'worksheet" Target="/xl/sayfalar/birinci.xml"/>'
        '<Relationship Id="rId1" Type="' + rel + 'worksheet" Target="sayfalar/../sayfalar/ikinci.xml"/>'
        '<Relationship Id="rId3" Type="' + rel + 'sharedStrings" Target="dizeler.xml"/></Relationships>',
        "xl/kitap.xml": '<?xml version="1.0"?><workbook ' + ns + ' ' + rns + '><sheets>'
        '<sheet name="Önce" sheetId="2" r:id="rId1"/><sheet name="Sonra" sheetId="1" r:id="rId2"/></sheets></workbook>',
        "xl/dizeler.xml": '<?xml version="1.0"?><sst ' + ns + '>'
        '<si><t>Fatura No</t></si>'
        '<si><r><rPr><b/></rPr><t>Du</t></r><r><t xml:space="preserve">rum </t></r><rPh sb="0" eb="1"><t>ドゥ</t></rPh></si>'
        '<si><t>satır_x000D_\nsonu _x005F_x0041_</t></si></sst>',
        "xl/sayfalar/ikinci.xml": '<?xml version="1.0"?><worksheet ' + ns + '><sheetData>'
        '<row r="2"><c r="B2" t="s"><v>0</v></c><c t="s"><v>1</v></c><c r="E2" t="s"><v>2</v></c></row>'
        '<row><c r="B3" t="inlineStr"><is><t>ABC2025000000017</t></is></c><c t="str"><f>"İptal"</f><v>İptal</v></c>'
        '<c t="e"><v>#N/A</v></c><c t="b"><v>0</v></c></row>'
        '<row r="5"><c r="C5"><v>1.0E+2</v></c><c r="D5" s="1"/></row>'
        '</sheetData></worksheet>',
        "xl/sayfalar/birinci.xml": '<?xml version="1.0"?><worksheet ' + ns + '><sheetData>'
        '<row r="1"><c r="A1" t="inlineStr"><is><t>yanlış sayfa</t></is></c></row></sheetData></worksheet>',
    }
    with zipfile.ZipFile(yol("el_yapimi.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for ad, v in parcalar.items():
            z.writestr(ad, v.encode("utf-8"))


def formul_bos():
    # Formulas whose cached value is empty, as script-made workbooks hold them.
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    parcalar = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + 'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0"?><workbook ' + ns + ' ' + rns + '><sheets>'
        '<sheet name="Liste" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet ' + ns + '><sheetData>'
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Fatura No</t></is></c><c r="B1" t="inlineStr"><is><t>Durum</t></is></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>ABC2025000000017</t></is></c><c r="B2" t="str"><f>"İptal"</f><v>İptal</v></c>'
        '<c r="C2"><f>1+1</f><v></v></c><c r="D2" t="s"><f>X1</f><v/></c><c r="E2"><v>7</v></c></row>'
        '</sheetData></worksheet>',
    }
    with zipfile.ZipFile(yol("formul_bos.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for ad, v in parcalar.items():
            z.writestr(ad, v.encode("utf-8"))


csvler()
el_yapimi()
formul_bos()
xlsx("portal.xlsx", UST + [BASLIK] + SATIRLAR)
xlsm()
xls_portal()
xlsx("basliksiz.xlsx", [["Fatura", "Tarih"], ["ABC2025000000017", "İptal"]])
tipli()
tipli_1904()
bozuklar()
