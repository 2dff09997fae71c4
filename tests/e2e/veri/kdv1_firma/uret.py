#!/usr/bin/env python3
"""KDV-1 declarations of January to March 2025 for the refund run's test
company (motor/tests/veri/iade_firma), written by the declaration tests'
recipe (motor/tests/veri/kontrol_firma/uret.py). January and February carry
nothing forward; March's deductions of 3.639,01 against 1.600,00 computed VAT
carry 2.039,01 forward, of which the 600,00 of the rejected purchase the
ledger still deducts is no carry-forward: 1.439,01, far below the 9.750,00
the month's buyers withheld and below the month's minimum claim. Names and tax numbers are invented; the outputs are
committed, the build does not run this script.
"""
import importlib.util
import os

KOK = os.path.dirname(os.path.abspath(__file__))
# Under a name of its own: that script imports the refund company's "uret" itself.
_tanim = importlib.util.spec_from_file_location(
    "kontrol_uret", os.path.join(KOK, "..", "..", "..", "..", "motor", "tests", "veri", "kontrol_firma", "uret.py"))
kontrol = importlib.util.module_from_spec(_tanim)
_tanim.loader.exec_module(kontrol)


def main():
    beyannameler = {
        "KDV1_2025_01.pdf": kontrol.kdv1_satirlari(2025, 1, "20.02.2025 - 10:00:00", [], [], 0.00, [], []),
        "KDV1_2025_02.pdf": kontrol.kdv1_satirlari(2025, 2, "20.03.2025 - 10:00:00", [], [], 0.00, [], []),
        "KDV1_2025_03.pdf": kontrol.kdv1_satirlari(2025, 3, "22.04.2025 - 10:00:00", [(20, 8000.00, 1600.00)], [],
                                                   0.00, [(20, 18195.05, 3639.01)], []),
    }
    for ad, satirlar in beyannameler.items():
        with open(os.path.join(KOK, ad), "wb") as f:
            f.write(kontrol.pdf(satirlar))


if __name__ == "__main__":
    main()
