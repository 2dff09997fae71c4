#!/usr/bin/python3
"""Hostile workbooks against the portal import, through motor_arac tablo-oku
and the import command of orvanta_komut: small files that unpack to millions
of cells or shared strings are refused with their message, each process
peaking under 300 MB; the largest honest export under the cell limit still
reads. The files are made here by motor/tests/dusmanca_xlsx.py.

    orvanta_komut_tablo.py ORVANTA_KOMUT MOTOR_ARAC
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

KOMUT, ARAC = sys.argv[1], sys.argv[2]
KOK = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
hatalar = []

HUCRE = "Çalışma kitabında çok fazla hücre var (en fazla 1000000)"
METIN = "Çalışma kitabında çok fazla metin var (en fazla 1000000)"
# file, the message (None: it reads), the bound on the peak in MB
DURUMLAR = [
    ("bos_hucre.xlsx", HUCRE, 300),
    ("sayi_hucre.xlsx", HUCRE, 300),
    ("dize_hucre.xlsx", HUCRE, 300),
    ("bos_dize.xlsx", METIN, 300),
    # Almost a million cells with their references and styles, read row by
    # row: some 50-70 MB; a tree of them took some 500.
    ("sinirda.xlsx", None, 200),
]


def calistir(argv, ortam):
    """Exit code, the last line of stderr and the peak resident MB."""
    with tempfile.TemporaryFile() as hata:
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=hata, env=ortam)
        _, durum, kullanim = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(durum)
        hata.seek(0)
        satirlar = hata.read().decode("utf-8", "replace").strip().splitlines()
    return p.returncode, satirlar[-1] if satirlar else "", kullanim.ru_maxrss / 1024


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-tablo-")
    try:
        dosyalar = os.path.join(ev, "dosyalar")
        subprocess.run([sys.executable, os.path.join(KOK, "motor", "tests", "dusmanca_xlsx.py"), dosyalar], check=True)
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8", "TZ": "UTC"}
        kayit = subprocess.run([KOMUT, "firma_kaydet", json.dumps({"firma": {
            "unvan": "KARAÇAM MAKİNE", "vkn": "4810273659", "alis_dir": os.path.join(ev, "Firma", "1_Alis")}})],
            capture_output=True, text=True, env=ortam, timeout=120)
        if kayit.returncode != 0:
            print("HATA: firma kaydedilemedi:", kayit.stderr, file=sys.stderr)
            return 1
        fid = json.loads(kayit.stdout)["id"]
        for ad, mesaj, tepe in DURUMLAR:
            yol = os.path.join(dosyalar, ad)
            for kim, argv in (("tablo-oku", [ARAC, "tablo-oku", yol]),
                              ("içe aktarma", [KOMUT, "fatura_durum_portal_ice_aktar",
                                               json.dumps({"firmaId": fid, "dosya": yol})])):
                kod, son, mb = calistir(argv, ortam)
                if mesaj is None:
                    # The import finds no status column in the cells; reading them is the point.
                    if kim == "tablo-oku" and kod != 0:
                        hatalar.append(f"{ad} ({kim}): okunmadı: {son}")
                elif kod != 1 or mesaj not in son:
                    hatalar.append(f"{ad} ({kim}): beklenen {mesaj!r}, gelen {kod} {son!r}")
                if mb > tepe:
                    hatalar.append(f"{ad} ({kim}): tepe bellek {mb:.0f} MB, sınır {tepe} MB")
                print(f"{ad} ({kim}): {kod}, {mb:.0f} MB")
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    for h in hatalar:
        print("HATA:", h, file=sys.stderr)
    return 1 if hatalar else 0


sys.exit(main())
