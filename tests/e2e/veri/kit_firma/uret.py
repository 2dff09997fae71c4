#!/usr/bin/python3
"""Writes the counter-examination screen's test company: a made-up textile
workshop with one month (March 2025) of purchase e-invoices from suppliers of
every class, built with the refund test company's invoice writer. Names and
tax numbers are invented. No sales, ledger or declarations: the month's
deductible-VAT list is all the screen needs.

  =HYPERLINK...     one document above 65,000 TL           -> BELGE; a formula for the CSV guard
  ORMANLI           four documents of 50,000 TL            -> AYLIK
  BOZTEPE           an electricity distributor             -> MUAF
  DENİZKÖŞK GIDA    the largest below the limits           -> YUZDE80 (a capital I for the search)
  KENT YÖNETİM      may be a municipal company             -> ALTI with the hint
  MAVİKÖPRÜ, ÇELİKYOL, AKYAKA, a seller without tax number -> ALTI (the last with markup in its title)
"""
import importlib.util
import json
import pathlib
import shutil

BU = pathlib.Path(__file__).resolve().parent
_tanim = importlib.util.spec_from_file_location("iade_firma", BU.parents[3] / "motor/tests/veri/iade_firma/uret.py")
iade_firma = importlib.util.module_from_spec(_tanim)
_tanim.loader.exec_module(iade_firma)

BIZ = ("5190246837", "ÖRNEKSU TEKSTİL ATÖLYESİ LTD. ŞTİ.")
ALISLAR = [
    # number, date, (tax number, title), base
    ("FRM2025000000001", "2025-03-04", ("6401928375", '=HYPERLINK("http://ornek.invalid") ÖRNEK BİLİŞİM A.Ş.'),
     80000.00),
    ("ORM2025000000011", "2025-03-05", ("5820147396", "ORMANLI TEKSTİL A.Ş."), 50000.00),
    ("ORM2025000000012", "2025-03-12", ("5820147396", "ORMANLI TEKSTİL A.Ş."), 50000.00),
    ("ORM2025000000013", "2025-03-19", ("5820147396", "ORMANLI TEKSTİL A.Ş."), 50000.00),
    ("ORM2025000000014", "2025-03-26", ("5820147396", "ORMANLI TEKSTİL A.Ş."), 50000.00),
    ("ENR2025000000301", "2025-03-10", ("6048213597", "BOZTEPE ELEKTRİK DAĞITIM A.Ş."), 30000.00),
    ("DNZ2025000000021", "2025-03-07", ("2947150368", "DENİZKÖŞK GIDA SANAYİ LTD. ŞTİ."), 40000.00),
    ("KNT2025000000005", "2025-03-14", ("7730461285", "KENT YÖNETİM HİZMETLERİ A.Ş."), 30000.00),
    ("MVK2025000000009", "2025-03-17", ("8093146572", "MAVİKÖPRÜ KIRTASİYE - AYŞE ÖZDEMİR"), 20000.00),
    ("TDR2025000000140", "2025-03-20", ("3650918274", "ÇELİKYOL HIRDAVAT VE YEDEK PARÇA LTD. ŞTİ."), 10000.00),
    ("NAK2025000000061", "2025-03-24", ("1920384756", "AKYAKA LOJİSTİK TAŞIMACILIK A.Ş."), 5000.00),
    # Written into the XML escaped, read back as markup characters the screen must show as text.
    ("ESN2025000000002", "2025-03-28", ("", "ESNAF LOKANTASI &lt;b&gt;HASAN USTA&lt;/b&gt;"), 2500.00),
]


def main():
    klasor = BU / "1_Alis_Faturalari"
    shutil.rmtree(klasor, ignore_errors=True)
    for i, (no, tarih, satici, matrah) in enumerate(ALISLAR):
        iade_firma.yaz(str(klasor / (no + ".xml")),
                       iade_firma.fatura(no, iade_firma.ettn(500 + i), tarih, satici, BIZ,
                                         [("Mal ve hizmet alımı", "1", "C62", matrah)]))
    iade_firma.yaz(str(BU / "firma.json"), json.dumps({
        "id": "ornek-tekstil",
        "unvan": BIZ[1],
        "vkn": BIZ[0],
        "vergi_dairesi": "MERTER",
        "alis_dir": "1_Alis_Faturalari",
        "edefter_kurali": False,
    }, ensure_ascii=False, indent=2) + "\n")


if __name__ == "__main__":
    main()
