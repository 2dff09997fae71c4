#!/usr/bin/python3
"""Runs the refund run of one company's period with two builds of motor_arac
and checks that both give the same result: the same progress lines, the same
JSON answer, the same six files. The .xls and text files must be equal byte
for byte, the .xlsx files cell by cell (value, type and format) as openpyxl
reads them. What depends on the moment of the run is masked on both sides:
the file stamp, the output folder and the date lines of the text files.

  scripts/iade_ciktilari_karsilastir.py ONCEKI_ARAC SONRAKI_ARAC [FIRMA.json YIL AY]

Without a company it takes the test company (motor/tests/veri/iade_firma,
2025 03). Prints "AYNI" and exits 0 when nothing differs.
"""
import os
import re
import subprocess
import sys
import tempfile

import openpyxl

KOK = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DAMGA = re.compile(rb"\d{8}_\d{6}")
# The petition's date and the report's date and time.
TARIH = re.compile(rb"\d{2}\.\d{2}\.\d{4}( \d{2}:\d{2})?")


def maskele(veri, klasor):
    veri = veri.replace(klasor.encode(), b"<KLASOR>")
    return DAMGA.sub(b"<DAMGA>", veri)


def calistir(arac, firma, yil, ay, klasor):
    cikti = os.path.join(klasor, "cikti")
    p = subprocess.run([arac, "iade", firma, yil, ay, cikti], capture_output=True)
    if p.returncode != 0:
        sys.exit("%s: çalışma başarısız (%d): %s" % (arac, p.returncode, p.stderr.decode(errors="replace")))
    dosyalar = {}
    for kok, _, adlar in os.walk(cikti):
        for ad in adlar:
            yol = os.path.join(kok, ad)
            dosyalar[maskele(os.path.relpath(yol, cikti).encode(), klasor).decode()] = yol
    return maskele(p.stdout, klasor), maskele(p.stderr, klasor), dosyalar


def hucreler(yol):
    kitap = openpyxl.load_workbook(yol)
    sonuc = []
    for sayfa in kitap.worksheets:
        sonuc.append(("sayfa", sayfa.title, sayfa.max_row, sayfa.max_column,
                      tuple(sorted(str(m) for m in sayfa.merged_cells.ranges))))
        for boyut, d in sorted(sayfa.column_dimensions.items()):
            sonuc.append(("sütun", sayfa.title, boyut, d.width))
        for no, d in sorted(sayfa.row_dimensions.items()):
            sonuc.append(("satır", sayfa.title, no, d.height))
        for satir in sayfa.iter_rows():
            for h in satir:
                sonuc.append((sayfa.title, h.coordinate, h.data_type, h.value, h.number_format,
                              h.font.b, h.font.sz, h.font.name, str(h.font.color.rgb if h.font.color else None),
                              str(h.fill.fgColor.rgb), h.fill.fill_type, h.alignment.horizontal,
                              h.alignment.vertical, h.alignment.wrap_text,
                              tuple(str(getattr(h.border, k).style) for k in ("left", "right", "top", "bottom"))))
    return sonuc


def fark_yaz(ad, a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "%s: ilk fark %d. öğede:\n  önce:  %r\n  sonra: %r" % (ad, i, x, y)
    return "%s: uzunluk farklı (%d / %d)" % (ad, len(a), len(b))


def main():
    if len(sys.argv) not in (3, 6):
        sys.exit(__doc__)
    once, sonra = sys.argv[1], sys.argv[2]
    if len(sys.argv) == 6:
        firma, yil, ay = sys.argv[3:6]
    else:
        firma, yil, ay = os.path.join(KOK, "motor/tests/veri/iade_firma/firma.json"), "2025", "03"
    farklar = []
    with tempfile.TemporaryDirectory() as t1, tempfile.TemporaryDirectory() as t2:
        # Both runs write under the same name, so that the paths in the answer match.
        a = calistir(once, firma, yil, ay, t1)
        b = calistir(sonra, firma, yil, ay, t2)
        if a[0] != b[0]:
            farklar.append(fark_yaz("JSON cevabı", a[0].splitlines(), b[0].splitlines()))
        if a[1] != b[1]:
            farklar.append(fark_yaz("ilerleme satırları", a[1].splitlines(), b[1].splitlines()))
        if sorted(a[2]) != sorted(b[2]):
            farklar.append("dosyalar farklı: %s / %s" % (sorted(a[2]), sorted(b[2])))
        for ad in sorted(set(a[2]) & set(b[2])):
            if ad.endswith(".xlsx"):
                x, y = hucreler(a[2][ad]), hucreler(b[2][ad])
            else:
                x, y = (open(d[2][ad], "rb").read() for d in (a, b))
                if ad.endswith((".txt", ".rtf")):
                    x, y = TARIH.sub(b"<TARIH>", x), TARIH.sub(b"<TARIH>", y)
                if x != y:
                    x, y = x.splitlines(), y.splitlines()
            if x != y:
                farklar.append(fark_yaz(ad, x, y))
        adet = len(a[2])
    if farklar:
        print("\n".join(farklar))
        sys.exit(1)
    print("AYNI (%d dosya)" % adet)


if __name__ == "__main__":
    main()
