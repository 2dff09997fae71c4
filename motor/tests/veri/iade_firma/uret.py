#!/usr/bin/env python3
"""Writes the test company of the refund-run tests: a made-up machine-repair
company with one month (March 2025) of sales and purchase e-invoices, its
e-ledger journal, its portal statuses and ignore list, and the text of its
KDV-2 accrual slip. Names and tax numbers are invented.

The slip is printed to PDF with Chromium (as the declaration fixtures are), so
the reader sees a print-out it did not lay out itself; pass --pdf to print it
again. The outputs are committed; the build does not run this script.

What the month holds, and what the run should make of it:
  sales     SAT..011, SAT..012  603 (7/10) withheld sales       -> list 3
            SAT..013            sale without withholding
            SAT..014            603, cancelled on the portal    -> [E-ARŞİV İPTAL]
            SAT..015            603 written with ratio 5/10     -> [TEVKİFAT ORANI UYUŞMAZ]
  purchases TDR..101            spare parts, booked             -> TAM_ESLESTI
            TDR..101 (copy)     the same invoice again          -> [GEK11 - MÜKERRER]
            NAK..045            624 (2/10) withheld transport   -> L column from the slip
            ENR..777            rejected on the portal, booked  -> XML_YOK with a void note
            KRT..050            never booked                    -> DEFTERDE_YOK, ignored by the user,
                                                                   dropped by the official-ledger rule
            GNY..007            risky seller, booked 1,390.00   -> [GEK03], TUTAR_FARKI
            TDR..130            dated after the last withheld sale -> [GEK08]
            IAD..003            a return of goods               -> [ALIŞ İADE FATURASI]
"""
import json
import os
import subprocess
import sys
import tempfile

KOK = os.path.dirname(os.path.abspath(__file__))
FIRMA_VKN = "4810273659"
FIRMA = "KARAÇAM MAKİNE BAKIM SANAYİ VE TİCARET A.Ş."


def taraf(ad, vkn, unvan):
    return (f"  <cac:{ad}><cac:Party><cac:PartyIdentification><cbc:ID schemeID=\"VKN\">{vkn}</cbc:ID>"
            f"</cac:PartyIdentification><cac:PartyName><cbc:Name>{unvan}</cbc:Name></cac:PartyName>"
            f"<cac:PostalAddress><cbc:CityName>Ankara</cbc:CityName></cac:PostalAddress></cac:Party></cac:{ad}>\n")


def fatura(no, ettn, tarih, satici, alici, kalemler, tevkifat=None, tip="SATIS", oran=20):
    """kalemler: (name, quantity, unit, net); VAT at `oran` %. tevkifat: (code, percent)."""
    matrah = sum(k[3] for k in kalemler)
    kdv = round(matrah * oran / 100, 2)
    s = ('<?xml version="1.0" encoding="UTF-8"?>\n'
         '<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" '
         'xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" '
         'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">\n'
         "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>\n"
         "  <cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\n"
         f"  <cbc:ID>{no}</cbc:ID>\n  <cbc:UUID>{ettn}</cbc:UUID>\n  <cbc:IssueDate>{tarih}</cbc:IssueDate>\n"
         f"  <cbc:InvoiceTypeCode>{'TEVKIFAT' if tevkifat and tip == 'SATIS' else tip}</cbc:InvoiceTypeCode>\n"
         "  <cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode>\n")
    s += taraf("AccountingSupplierParty", *satici)
    s += taraf("AccountingCustomerParty", *alici)
    tevkif = 0.0
    if tevkifat:
        kod, yuzde = tevkifat
        tevkif = round(kdv * yuzde / 100, 2)
        s += (f"  <cac:WithholdingTaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">{tevkif:.2f}</cbc:TaxAmount>\n"
              f"    <cac:TaxSubtotal>\n      <cbc:TaxableAmount currencyID=\"TRY\">{kdv:.2f}</cbc:TaxableAmount>\n"
              f"      <cbc:TaxAmount currencyID=\"TRY\">{tevkif:.2f}</cbc:TaxAmount>\n"
              f"      <cbc:Percent>{yuzde}</cbc:Percent>\n"
              f"      <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV TEVKİFAT</cbc:Name>"
              f"<cbc:TaxTypeCode>{kod}</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>\n"
              "    </cac:TaxSubtotal>\n  </cac:WithholdingTaxTotal>\n")
    s += (f"  <cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">{kdv:.2f}</cbc:TaxAmount>\n"
          f"    <cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">{matrah:.2f}</cbc:TaxableAmount>"
          f"<cbc:TaxAmount currencyID=\"TRY\">{kdv:.2f}</cbc:TaxAmount><cbc:Percent>{oran}</cbc:Percent>"
          "<cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode>"
          "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>\n  </cac:TaxTotal>\n")
    s += (f"  <cac:LegalMonetaryTotal>\n    <cbc:LineExtensionAmount currencyID=\"TRY\">{matrah:.2f}</cbc:LineExtensionAmount>\n"
          f"    <cbc:TaxExclusiveAmount currencyID=\"TRY\">{matrah:.2f}</cbc:TaxExclusiveAmount>\n"
          f"    <cbc:TaxInclusiveAmount currencyID=\"TRY\">{matrah + kdv:.2f}</cbc:TaxInclusiveAmount>\n"
          f"    <cbc:PayableAmount currencyID=\"TRY\">{matrah + kdv - tevkif:.2f}</cbc:PayableAmount>\n"
          "  </cac:LegalMonetaryTotal>\n")
    for i, (ad, miktar, birim, net) in enumerate(kalemler, 1):
        v = round(net * oran / 100, 2)
        s += (f"  <cac:InvoiceLine>\n    <cbc:ID>{i}</cbc:ID>\n"
              f"    <cbc:InvoicedQuantity unitCode=\"{birim}\">{miktar}</cbc:InvoicedQuantity>\n"
              f"    <cbc:LineExtensionAmount currencyID=\"TRY\">{net:.2f}</cbc:LineExtensionAmount>\n"
              f"    <cac:TaxTotal><cbc:TaxAmount currencyID=\"TRY\">{v:.2f}</cbc:TaxAmount><cac:TaxSubtotal>"
              f"<cbc:TaxableAmount currencyID=\"TRY\">{net:.2f}</cbc:TaxableAmount>"
              f"<cbc:TaxAmount currencyID=\"TRY\">{v:.2f}</cbc:TaxAmount><cbc:Percent>{oran}</cbc:Percent>"
              "<cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode>"
              "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
              f"    <cac:Item><cbc:Name>{ad}</cbc:Name></cac:Item>\n"
              f"    <cac:Price><cbc:PriceAmount currencyID=\"TRY\">{net / float(miktar):.2f}</cbc:PriceAmount></cac:Price>\n"
              "  </cac:InvoiceLine>\n")
    return s + "</Invoice>\n"


BIZ = (FIRMA_VKN, FIRMA)
YILDIZTEPE = ("7310582946", "YILDIZTEPE ENERJİ ÜRETİM A.Ş.")
DENIZKOSK = ("2947150368", "DENİZKÖŞK GIDA SANAYİ LTD. ŞTİ.")
ORMANLI = ("5820147396", "ORMANLI TEKSTİL A.Ş.")
CELIKYOL = ("3650918274", "ÇELİKYOL HIRDAVAT VE YEDEK PARÇA LTD. ŞTİ.")
AKYAKA = ("1920384756", "AKYAKA LOJİSTİK TAŞIMACILIK A.Ş.")
BOZTEPE = ("6048213597", "BOZTEPE ELEKTRİK DAĞITIM A.Ş.")
MAVIKOPRU = ("8093146572", "MAVİKÖPRÜ KIRTASİYE - AYŞE ÖZDEMİR")
GUNEYBATI = ("9990001112", "GÜNEYBATI İNŞAAT TAAHHÜT LTD. ŞTİ.")


def ettn(n):
    return f"7a1e0c52-3b9d-4f60-9c2e-{n:012d}"


SATISLAR = [
    ("SAT2025000000011", "2025-03-05", YILDIZTEPE,
     [("Türbin dişli kutusu periyodik bakımı", "1", "C62", 42000.00), ("Rulman değişimi işçiliği", "16", "HUR", 8000.00)],
     ("603", 70)),
    ("SAT2025000000012", "2025-03-18", DENIZKOSK, [("Kompresör revizyonu", "1", "C62", 12500.00)], ("603", 70)),
    ("SAT2025000000013", "2025-03-20", YILDIZTEPE, [("Hidrolik hortum takımı", "8", "SET", 8000.00)], None),
    ("SAT2025000000014", "2025-03-25", ORMANLI, [("Dokuma tezgâhı bakım hizmeti", "1", "C62", 4000.00)], ("603", 70)),
    ("SAT2025000000015", "2025-03-27", DENIZKOSK, [("Soğutma ünitesi onarımı", "1", "C62", 10000.00)], ("603", 50)),
]

ALISLAR = [
    # file name, number, date, seller, lines, withholding, type
    ("TDR2025000000101.xml", "TDR2025000000101", "2025-03-03", CELIKYOL,
     [("Rulman 6205-2RS", "40", "C62", 12000.00), ("Conta takımı", "20", "SET", 8000.00)], None, "SATIS"),
    ("TDR2025000000101_yeniden_indirilen.xml", "TDR2025000000101", "2025-03-03", CELIKYOL,
     [("Rulman 6205-2RS", "40", "C62", 12000.00), ("Conta takımı", "20", "SET", 8000.00)], None, "SATIS"),
    ("NAK2025000000045.xml", "NAK2025000000045", "2025-03-08", AKYAKA,
     [("Yedek parça nakliyesi Ankara-İzmit", "1", "C62", 10000.00)], ("624", 20), "TEVKIFAT"),
    ("ENR2025000000777.xml", "ENR2025000000777", "2025-03-12", BOZTEPE,
     [("Atölye elektrik tüketimi", "3000", "C62", 3000.00)], None, "SATIS"),
    ("KRT2025000000050.xml", "KRT2025000000050", "2025-03-20", MAVIKOPRU,
     [("Fotokopi kâğıdı A4", "10", "PA", 500.00)], None, "SATIS"),
    ("GNY2025000000007.xml", "GNY2025000000007", "2025-03-22", GUNEYBATI,
     [("Atölye zemin kaplaması", "70", "MTK", 7000.00)], None, "SATIS"),
    ("TDR2025000000130.xml", "TDR2025000000130", "2025-03-29", CELIKYOL,
     [("Kaynak elektrodu", "30", "PA", 6000.00)], None, "SATIS"),
    ("IAD2025000000003.xml", "IAD2025000000003", "2025-03-26", DENIZKOSK,
     [("İade: arızalı termostat", "2", "C62", 1500.00)], None, "IADE"),
]

# Account-191 bookings: (entry no, date, document no, 191 amount, counter account, text).
KAYITLAR = [
    (101, "2025-03-04", "TDR2025000000101", 4000.00, "153", "Çelikyol yedek parça alışı"),
    (102, "2025-03-09", "NAK2025000000045", 2000.00, "760", "Akyaka nakliye (2/10 tevkifatlı)"),
    (103, "2025-03-13", "ENR2025000000777", 600.00, "770", "Boztepe elektrik faturası"),
    (104, "2025-03-23", "GNY2025000000007", 1390.00, "253", "Güneybatı zemin kaplaması"),
    (105, "2025-03-30", "TDR2025000000130", 1200.00, "153", "Çelikyol kaynak malzemesi"),
]


def yevmiye(kayitlar=None, donem="2025-03", son_gun=31, mahsup=9190.00):
    """The month's journal: the bookings, then the month-end offset credit line on 191."""
    kayitlar = KAYITLAR if kayitlar is None else kayitlar
    bas, son = f"{donem}-01", f"{donem}-{son_gun:02d}"
    s = ['<?xml version="1.0" encoding="UTF-8"?>\n'
         '<edefter:defter xmlns:edefter="http://www.edefter.gov.tr" xmlns:xbrli="http://www.xbrl.org/2003/instance" '
         'xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25" xmlns:gl-bus="http://www.xbrl.org/int/gl/bus/2006-10-25" '
         'xmlns:iso4217="http://www.xbrl.org/2003/iso4217">\n  <xbrli:xbrl>\n'
         f'    <xbrli:context id="c"><xbrli:entity><xbrli:identifier scheme="http://www.gib.gov.tr">{FIRMA_VKN}'
         f'</xbrli:identifier></xbrli:entity><xbrli:period><xbrli:instant>{son}</xbrli:instant></xbrli:period></xbrli:context>\n'
         '    <gl-cor:accountingEntries>\n      <gl-cor:documentInfo><gl-cor:entriesType contextRef="c">journal</gl-cor:entriesType>'
         f'<gl-cor:periodCoveredStart contextRef="c">{bas}</gl-cor:periodCoveredStart>'
         f'<gl-cor:periodCoveredEnd contextRef="c">{son}</gl-cor:periodCoveredEnd></gl-cor:documentInfo>\n']
    satir = 0

    def detay(hesap, ad, tutar, yon, belge=None, tarih=None, alt=None):
        nonlocal satir
        satir += 1
        a = (f'        <gl-cor:entryDetail>\n          <gl-cor:lineNumber contextRef="c">{satir}</gl-cor:lineNumber>\n'
             f'          <gl-cor:account><gl-cor:accountMainID contextRef="c">{hesap}</gl-cor:accountMainID>'
             f'<gl-cor:accountMainDescription contextRef="c">{ad}</gl-cor:accountMainDescription>')
        if alt:
            a += (f'<gl-cor:accountSub><gl-cor:accountSubID contextRef="c">{alt[0]}</gl-cor:accountSubID>'
                  f'<gl-cor:accountSubDescription contextRef="c">{alt[1]}</gl-cor:accountSubDescription></gl-cor:accountSub>')
        a += (f'</gl-cor:account>\n          <gl-cor:amount contextRef="c" unitRef="try" decimals="INF">{tutar:.2f}</gl-cor:amount>\n'
              f'          <gl-cor:debitCreditCode contextRef="c">{yon}</gl-cor:debitCreditCode>\n')
        if belge:
            a += (f'          <gl-cor:documentType contextRef="c">invoice</gl-cor:documentType>\n'
                  f'          <gl-cor:documentNumber contextRef="c">{belge}</gl-cor:documentNumber>\n'
                  f'          <gl-cor:documentDate contextRef="c">{tarih}</gl-cor:documentDate>\n')
        return a + '        </gl-cor:entryDetail>\n'

    for no, tarih, belge, kdv, karsi, aciklama in kayitlar:
        matrah = round(kdv * 5, 2)
        s.append(f'      <gl-cor:entryHeader>\n        <gl-cor:enteredDate contextRef="c">{tarih}</gl-cor:enteredDate>\n'
                 f'        <gl-cor:entryNumber contextRef="c">{no}</gl-cor:entryNumber>\n'
                 f'        <gl-cor:entryComment contextRef="c">{aciklama}</gl-cor:entryComment>\n')
        s.append(detay(karsi, "GİDER / STOK", matrah, "D", belge, tarih))
        s.append(detay("191", "İNDİRİLECEK KDV", kdv, "D", belge, tarih, ("191.01.001", "%20 İndirilecek KDV")))
        s.append(detay("320", "SATICILAR", matrah + kdv, "C", belge, tarih))
        s.append('      </gl-cor:entryHeader>\n')
    # Month-end offset of the VAT accounts: a credit line on 191, no document.
    s.append(f'      <gl-cor:entryHeader>\n        <gl-cor:enteredDate contextRef="c">{son}</gl-cor:enteredDate>\n'
             '        <gl-cor:entryNumber contextRef="c">140</gl-cor:entryNumber>\n'
             '        <gl-cor:entryComment contextRef="c">KDV hesaplarının mahsubu</gl-cor:entryComment>\n')
    s.append(detay("391", "HESAPLANAN KDV", mahsup, "D"))
    s.append(detay("191", "İNDİRİLECEK KDV", mahsup, "C"))
    s.append('      </gl-cor:entryHeader>\n    </gl-cor:accountingEntries>\n  </xbrli:xbrl>\n</edefter:defter>\n')
    return "".join(s)


FIS_METNI = """T.C. GELİR İDARESİ BAŞKANLIĞI
TAHAKKUK FİŞİ
Tahakkuk Fiş No: 2025042698765
Tahakkuk Tarihi: 26.04.2025
Vergi Kimlik No: 4810273659
Vergilendirme Dönemi: 03/2025
Vergi Türü                  Matrah        Tahakkuk Eden
4017 KDV TEVKİFATI       2.000,00            400,00
Ödenecek Net Tutar: 400,00
"""


# The company record, as firma.json holds it.
FIRMA_KAYDI = {
    "id": "karacam-makine",
    "unvan": FIRMA,
    "vkn": " " + FIRMA_VKN + " ",
    "vergi_dairesi": "OSTİM",
    "mukellef_sinifi": 1,
    "iade_turu": "MAHSUBEN VE NAKDEN",
    "mahsup_tutari": "2.500,00",
    "tevkifat_metni": "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)",
    "alis_dir": "1_Alis_Faturalari",
    "satis_dir": "2_Satis_Faturalari",
    "edefter_dir": "3_eDefter",
    "pdf_dir": "4_KDV2_Beyanname_Tahakkuk",
    "kdv1_dir": "5_KDV1_Beyanname",
    "cikti_dir": "6_Ciktilar",
    "red_kelimeler_str": "YEMEK, OTEL",
    "riskli_vkn_str": " 9990001112 ,",
    "edefter_kurali": True,
    "tam_tasdik": False,
}


def yaz(yol, metin):
    os.makedirs(os.path.dirname(yol), exist_ok=True)
    with open(yol, "w", encoding="utf-8", newline="\n") as f:
        f.write(metin)


def main():
    for i, (no, tarih, alici, kalemler, tev) in enumerate(SATISLAR):
        yaz(os.path.join(KOK, "2_Satis_Faturalari", no + ".xml"),
            fatura(no, ettn(100 + i), tarih, BIZ, alici, kalemler, tev))
    for i, (dosya, no, tarih, satici, kalemler, tev, tip) in enumerate(ALISLAR):
        yaz(os.path.join(KOK, "1_Alis_Faturalari", dosya),
            fatura(no, ettn(200 + i), tarih, satici, BIZ, kalemler, tev, tip))
    yaz(os.path.join(KOK, "3_eDefter", FIRMA_VKN + "-202503-Y-000001.xml"), yevmiye())
    yaz(os.path.join(KOK, "firma.json"), json.dumps(FIRMA_KAYDI, ensure_ascii=False, indent=2) + "\n")
    yaz(os.path.join(KOK, "fatura_durumlari.json"), json.dumps({"kayitlar": [
        {"fatura_no": "SAT2025000000014", "ettn": ettn(103), "durum": "IPTAL",
         "kaynak": "portal: e-arsiv-iptal.xlsx", "neden": "Alıcı talebiyle iptal", "tarih": "02.04.2025 10:15"},
        {"fatura_no": "ENR2025000000777", "ettn": "", "durum": "RED", "kaynak": "elle",
         "neden": "Sayaç okuması hatalı", "tarih": "03.04.2025 09:40"},
    ]}, ensure_ascii=False, indent=2) + "\n")
    yaz(os.path.join(KOK, "yok_sayilanlar.json"), json.dumps({"kayitlar": [
        {"anahtar": "2025-03|KRT2025000000050", "donem": "2025-03", "fatura_no": "KRT2025000000050",
         "neden": "Ortağın şahsi gideri, deftere alınmayacak", "durum": "DEFTERDE_YOK", "tarih": "05.04.2025 11:00"},
    ]}, ensure_ascii=False, indent=2) + "\n")
    if "--pdf" in sys.argv:
        with tempfile.TemporaryDirectory() as t:
            import html
            sayfa = os.path.join(t, "fis.html")
            with open(sayfa, "w", encoding="utf-8") as f:
                f.write('<!doctype html><html lang="tr"><head><meta charset="utf-8"><style>body{margin:0}'
                        'pre{font-family:"DejaVu Sans Mono";font-size:7pt;margin:0}</style></head><body><pre>'
                        + html.escape(FIS_METNI) + "</pre></body></html>")
            cikti = os.path.join(KOK, "4_KDV2_Beyanname_Tahakkuk", "tahakkuk_2025_03.pdf")
            subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                            "--disable-background-networking", "--no-pdf-header-footer",
                            "--print-to-pdf=" + cikti, sayfa], check=True, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
