#!/usr/bin/python3
"""The portal import's anchor: Python's csv module (or openpyxl in its
read-only mode, for a workbook) reads the export, each row with a status
that matters becomes a record, and the records go into a JSON store as the
program writes it (two-space indent, keys sorted).

    portal_capa.py EXPORT.csv|EXPORT.xlsx STORE.json REPORT

REPORT receives the process's peak resident size in KiB.
"""
import csv
import json
import re
import resource
import sys

NUMARA = re.compile(r"\b([A-Za-z0-9]{3}\d{4}\d{9})\b")
ETTN = re.compile(r"[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")


def kelime(durum):
    d = durum.replace("İ", "i").lower()
    if "iptal" in d:
        return "IPTAL"
    if "reddedil" in d:
        return "RED"
    if "itiraz" in d:
        return "ITIRAZ"
    if any(k in d for k in ("onayland", "normal", "gönderildi", "gonderildi")) or not d.strip():
        return ""
    return "DIGER"


def satirlar(kaynak):
    if kaynak.endswith(".xlsx"):
        import openpyxl
        kitap = openpyxl.load_workbook(kaynak, read_only=True)
        for satir in kitap.worksheets[0].iter_rows(values_only=True):
            yield ["" if v is None else str(v) for v in satir]
        kitap.close()
        return
    with open(kaynak, newline="", encoding="utf-8") as f:
        yield from csv.reader(f, delimiter=";")


def main():
    kaynak, hedef = sys.argv[1], sys.argv[2]
    kayitlar = []
    numara_sutunu = durum_sutunu = None
    for satir in satirlar(kaynak):
        if numara_sutunu is None:
            basliklar = [h.lower() for h in satir]
            if "fatura no" in basliklar and "durum" in basliklar:
                numara_sutunu, durum_sutunu = basliklar.index("fatura no"), basliklar.index("durum")
            continue
        metin = " ".join(satir[:durum_sutunu])
        n, e = NUMARA.search(metin), ETTN.search(metin)
        if not n and not e:
            continue
        k = kelime(satir[durum_sutunu])
        if not k:
            continue
        kayitlar.append({"fatura_no": n.group(1) if n else "", "ettn": e.group(0) if e else "", "durum": k,
                         "kaynak": "portal: " + kaynak.rsplit("/", 1)[-1], "neden": satir[durum_sutunu].strip(),
                         "tarih": "01.01.2025 10:00"})
    with open(hedef, "w", encoding="utf-8") as f:
        json.dump({"kayitlar": kayitlar}, f, ensure_ascii=False, indent=2, sort_keys=True)
    with open(sys.argv[3], "w") as f:
        f.write("%d\n" % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)


if __name__ == "__main__":
    main()
