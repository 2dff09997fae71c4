#!/usr/bin/python3
"""Invoices and journals in the shapes real files take, through the tools:
a EUR purchase and a USD withheld sale (amounts in TL at the invoice's own
rate), a withholding written as a 9015 subtotal of the tax total, lines that
carry no VAT of their own, an invoice in its sender envelope, a despatch
advice among the invoices, a withheld sale saved twice, one journal in two
places and another company's journal. motor_arac fatura, fatura-klasoru,
defter-191, mutabakat and iade, and orvanta_komut iade_calistir must read
each as what it is. The files are made here.

    orvanta_komut_gercek_faturalar.py ORVANTA_KOMUT MOTOR_ARAC
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import xlrd

KOMUT, ARAC = sys.argv[1], sys.argv[2]
VKN = "4810273659"
SATICI = "3650918274"
ALICI = "7310582946"
hatalar = []

KOK_AC = ('<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" '
          'xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" '
          'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">')


def taraf(ad, vkn):
    return ('<cac:%s><cac:Party><cac:PartyIdentification><cbc:ID schemeID="VKN">%s</cbc:ID>'
            '</cac:PartyIdentification><cac:PartyName><cbc:Name>%s A.Ş.</cbc:Name></cac:PartyName>'
            '</cac:Party></cac:%s>' % (ad, vkn, vkn, ad))


def alt_toplam(kod, tutar, yuzde="", ek=""):
    return ('<cac:TaxSubtotal><cbc:TaxAmount>%s</cbc:TaxAmount>%s<cac:TaxCategory>%s<cac:TaxScheme>'
            '<cbc:TaxTypeCode>%s</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>'
            % (tutar, "<cbc:Percent>%s</cbc:Percent>" % yuzde if yuzde else "", ek, kod))


def fatura(no, satici, alici, matrah, kdv, satirlar, tip="SATIS", vergi_ek="", ek="", tevkifat=None):
    """satirlar: (net, line VAT or None); tevkifat: (amount, percent, code)."""
    s = KOK_AC + "<cbc:ID>%s</cbc:ID><cbc:UUID>%s-uuid</cbc:UUID><cbc:IssueDate>2025-03-10</cbc:IssueDate>" % (no, no)
    s += "<cbc:InvoiceTypeCode>%s</cbc:InvoiceTypeCode>%s" % (tip, ek)
    s += taraf("AccountingSupplierParty", satici) + taraf("AccountingCustomerParty", alici)
    if tevkifat:
        s += ('<cac:WithholdingTaxTotal><cbc:TaxAmount>%s</cbc:TaxAmount>' % tevkifat[0] +
              alt_toplam(tevkifat[2], tevkifat[0], tevkifat[1]) + '</cac:WithholdingTaxTotal>')
    s += "<cac:TaxTotal><cbc:TaxAmount>%s</cbc:TaxAmount>%s%s</cac:TaxTotal>" % (
        kdv, alt_toplam("0015", kdv, "20" if not vergi_ek else "18"), vergi_ek)
    toplam = "%.2f" % sum(float(n) for n, _ in satirlar)
    s += ("<cac:LegalMonetaryTotal><cbc:LineExtensionAmount>%s</cbc:LineExtensionAmount>"
          "<cbc:TaxExclusiveAmount>%s</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount>%.2f</cbc:TaxInclusiveAmount>"
          "</cac:LegalMonetaryTotal>" % (toplam, matrah, float(matrah) + float(kdv)))
    for i, (net, satir_kdv) in enumerate(satirlar, 1):
        s += "<cac:InvoiceLine><cbc:ID>%d</cbc:ID><cbc:InvoicedQuantity unitCode=\"C62\">1</cbc:InvoicedQuantity>" % i
        s += "<cbc:LineExtensionAmount>%s</cbc:LineExtensionAmount>" % net
        if satir_kdv is not None:
            s += "<cac:TaxTotal><cbc:TaxAmount>%s</cbc:TaxAmount>%s</cac:TaxTotal>" % (
                satir_kdv, alt_toplam("0015", satir_kdv, "20"))
        s += "<cac:Item><cbc:Name>Kalem %d</cbc:Name></cac:Item></cac:InvoiceLine>" % i
    return s + "</Invoice>"


def doviz(para, kur):
    return ('<cbc:DocumentCurrencyCode>%s</cbc:DocumentCurrencyCode><cac:PricingExchangeRate>'
            '<cbc:CalculationRate>%s</cbc:CalculationRate></cac:PricingExchangeRate>' % (para, kur))


def zarf(belge):
    return ('<sh:StandardBusinessDocument xmlns:sh="http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader">'
            '<sh:StandardBusinessDocumentHeader><sh:DocumentIdentification><sh:Type>SENDERENVELOPE</sh:Type>'
            '</sh:DocumentIdentification></sh:StandardBusinessDocumentHeader><package><Elements><ElementList>'
            + belge + '</ElementList></Elements></package></sh:StandardBusinessDocument>')


IRSALIYE = ('<DespatchAdvice xmlns="urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2" '
            'xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" '
            'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">'
            '<cbc:ID>IRS2025000000001</cbc:ID><cbc:IssueDate>2025-03-10</cbc:IssueDate>'
            '<cac:DespatchLine><cbc:ID>1</cbc:ID><cac:Item><cbc:Name>Vida</cbc:Name></cac:Item></cac:DespatchLine>'
            '</DespatchAdvice>')


def yevmiye(kimlik, satirlar):
    """satirlar: (document number, amount)."""
    s = ('<?xml version="1.0" encoding="UTF-8"?><edefter:defter xmlns:edefter="http://www.edefter.gov.tr" '
         'xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25">'
         '<xbrli:xbrl><xbrli:context id="c"><xbrli:entity><xbrli:identifier scheme="http://www.gib.gov.tr">%s'
         '</xbrli:identifier></xbrli:entity></xbrli:context><gl-cor:accountingEntries>' % kimlik)
    for i, (no, tutar) in enumerate(satirlar, 1):
        s += ('<gl-cor:entryHeader><gl-cor:entryNumber>%d</gl-cor:entryNumber><gl-cor:enteredDate>2025-03-10'
              '</gl-cor:enteredDate><gl-cor:entryDetail><gl-cor:lineNumber>1</gl-cor:lineNumber><gl-cor:account>'
              '<gl-cor:accountMainID>191</gl-cor:accountMainID></gl-cor:account><gl-cor:amount>%s</gl-cor:amount>'
              '<gl-cor:debitCreditCode>D</gl-cor:debitCreditCode><gl-cor:documentNumber>%s</gl-cor:documentNumber>'
              '</gl-cor:entryDetail></gl-cor:entryHeader>' % (i, tutar, no))
    return s + "</gl-cor:accountingEntries></xbrli:xbrl></edefter:defter>"


def yaz(yol, metin):
    os.makedirs(os.path.dirname(yol), exist_ok=True)
    with open(yol, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>' + metin if not metin.startswith("<?xml") else metin)


def firma_kur(kok):
    a, s, e = (os.path.join(kok, k) for k in ("alis", "satis", "edefter"))
    # EUR: VAT 61.07 at 47.039 is 2,872.67 TL.
    yaz(a + "/eur.xml", fatura("EUR2025000000001", SATICI, VKN, "305.35", "61.07", [("305.35", "61.07")],
                               ek=doviz("EUR", "47.039")))
    # The VAT stands in the tax total only (special consumption tax).
    yaz(a + "/otv.xml", fatura("OTV2025000000001", SATICI, VKN, "6391.65", "1482.17",
                               [("5000.00", None), ("1391.65", None)]))
    yaz(a + "/zarf.xml", zarf(fatura("ZRF2025000000001", SATICI, VKN, "500.00", "100.00", [("500.00", "100.00")])))
    yaz(a + "/irsaliye.xml", IRSALIYE)
    # USD: 140.00 withheld at 38.4567 is 5,383.94 TL.
    yaz(s + "/usd.xml", fatura("USD2025000000001", VKN, ALICI, "1000.00", "200.00", [("1000.00", "200.00")],
                               tip="TEVKIFAT", ek=doviz("USD", "38.4567"), tevkifat=("140.00", "70", "603")))
    # 4/10 of 18 percent written as a 9015 subtotal of 7.2 percent.
    yaz(s + "/t9015.xml", fatura("TEV2025000000001", VKN, ALICI, "1000.00", "180.00", [("1000.00", None)],
                                 tip="TEVKIFAT", vergi_ek=alt_toplam(
                                     "9015", "72.00", "7.2",
                                     "<cbc:TaxExemptionReasonCode>601</cbc:TaxExemptionReasonCode>")))
    tekrar = fatura("STS2025000000001", VKN, ALICI, "5000.00", "1000.00", [("5000.00", "1000.00")],
                    tip="TEVKIFAT", tevkifat=("700.00", "70", "603"))
    yaz(s + "/sts.xml", tekrar)
    yaz(s + "/sts (1).xml", tekrar)
    defter = yevmiye(VKN, [("EUR2025000000001", "2872.67"), ("OTV2025000000001", "1482.17"),
                           ("ZRF2025000000001", "100.00")])
    yaz(e + "/firma-202503-Y-000001.xml", defter)
    yaz(e + "/03/firma-202503-Y-000001.xml", defter)
    yaz(e + "/03/baska-202503-Y-000001.xml", yevmiye("9999999999", [("YBN2025000000001", "555.55")]))
    for k in ("pdf", "kdv1", "cikti"):
        os.makedirs(os.path.join(kok, k), exist_ok=True)
    firma = {"id": "gercek-firma", "unvan": "KARAÇAM MAKİNE A.Ş.", "vkn": VKN, "vergi_dairesi": "OSTİM",
             "iade_turu": "NAKDEN", "tevkifat_metni": "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)",
             "alis_dir": a, "satis_dir": s, "edefter_dir": e, "pdf_dir": os.path.join(kok, "pdf"),
             "kdv1_dir": os.path.join(kok, "kdv1"), "cikti_dir": os.path.join(kok, "cikti"),
             "edefter_kurali": False}
    with open(os.path.join(kok, "firma.json"), "w", encoding="utf-8") as f:
        json.dump(firma, f, ensure_ascii=False)
    return firma


def arac(*argv, ortam=None):
    p = subprocess.run([ARAC, *argv], capture_output=True, text=True, env=ortam, timeout=300)
    if p.returncode != 0:
        hatalar.append("motor_arac %s: %s" % (argv[0], p.stderr.strip()))
        return None
    return json.loads(p.stdout)


def bekle(ad, deger, beklenen):
    if deger != beklenen:
        hatalar.append("%s: %r, beklenen %r" % (ad, deger, beklenen))


def icerir(ad, liste, metin):
    if not any(metin in x for x in liste):
        hatalar.append("%s: %r yok: %s" % (ad, metin, json.dumps(liste, ensure_ascii=False)))


def sonucu_denetle(ad, r, klasor):
    o = r["ozet"]
    bekle(ad + " tevkifat", o["tevkifat"], "6155.94")  # 5,383.94 + 72.00 + 700.00, the copy once
    bekle(ad + " satış adedi", o["satis_adet"], 3)
    bekle(ad + " indirilecek KDV", o["ind_kdv"], "4454.84")  # 2,872.67 + 1,482.17 + 100.00
    satislar = {f["fatura_no"]: f for f in r["tevkifatli_satislar"]}
    bekle(ad + " USD satış", satislar.get("USD2025000000001", {}).get("tevkif_edilen_kdv"), "5383.94")
    bekle(ad + " 9015 oranı", satislar.get("TEV2025000000001", {}).get("tevkifat_orani"), "4/10")
    bekle(ad + " 9015 kodu", satislar.get("TEV2025000000001", {}).get("tevkifat_kodu"), "601")
    satirlar = {s["fatura_no"]: s for s in r["ind_satirlar"]}
    bekle(ad + " EUR satırı", satirlar.get("EUR2025000000001", {}).get("kdv"), "2872.67")
    m = r["mutabakat"]
    bekle(ad + " tam eşleşen", m["tam_eslesen"], 3)
    bekle(ad + " tutar farkı", m["tutar_farki"], 0)
    bekle(ad + " XML'i olmayan", m["xml_yok"], 0)
    u = r["uyarilar"]
    icerir(ad, u, "[DÖVİZLİ FATURA] EUR2025000000001: EUR tutarları fatura kuru 47,039 ile TL'ye çevrildi.")
    icerir(ad, u, "[DÖVİZLİ FATURA] USD2025000000001: USD tutarları fatura kuru 38,4567 ile TL'ye çevrildi.")
    icerir(ad, u, "[TEVKİFAT VERGİ TOPLAMINDA] TEV2025000000001: tevkifat 72,00 TL")
    icerir(ad, u, "irsaliye.xml: fatura değil (e-İrsaliye); faturalar arasında sayılmadı.")
    icerir(ad, u, "[GEK11 - MÜKERRER] STS2025000000001 atlandı.")
    icerir(ad, u, "[E-DEFTER İKİ KEZ]")
    icerir(ad, u, "baska-202503-Y-000001.xml: e-Defter başka bir vergi kimlik numarasına (9999999999) ait; okunmadı.")
    for etiket in ("SATIR KDV FARKI", "TEVKİFAT ORANI UYUŞMAZ"):
        if any(etiket in x for x in u):
            hatalar.append(ad + ": " + etiket)
    # The engine's answer lists paths, the command's file records.
    yollar = [d["yol"] if isinstance(d, dict) else d for d in r["dosyalar"]]
    dosyalar = {os.path.basename(y).split("_")[0]: y for y in yollar}
    liste1 = xlrd.open_workbook(dosyalar["1"]).sheet_by_index(0)
    hucreler = [liste1.cell_value(i, j) for i in range(liste1.nrows) for j in range(liste1.ncols)]
    if 2872.67 not in hucreler:
        hatalar.append(ad + ": indirilecek KDV listesinde 2872.67 yok")
    liste3 = xlrd.open_workbook(dosyalar["3"]).sheet_by_index(0)
    hucreler = [liste3.cell_value(i, j) for i in range(liste3.nrows) for j in range(liste3.ncols)]
    if 5383.94 not in hucreler or 38456.7 not in hucreler:
        hatalar.append(ad + ": tevkifatlı satış listesinde USD satışı TL değil")
    if sum(1 for h in hucreler if h == "STS2025000000001" or h == "2025000000001") > 1:
        hatalar.append(ad + ": iki kez kaydedilen satış listede iki kez")
    dilekce = open(dosyalar["4"], encoding="latin-1").read()
    if "6.155,94" not in dilekce:
        hatalar.append(ad + ": dilekçede 6.155,94 yok")


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-gercek-")
    try:
        kok = os.path.join(ev, "Firma")
        firma = firma_kur(kok)
        a, s, e = firma["alis_dir"], firma["satis_dir"], firma["edefter_dir"]

        f = arac("fatura", a + "/eur.xml", "--vkn", VKN)
        if f:
            bekle("EUR KDV", f["toplam_kdv"], "2872.67")
            bekle("EUR matrah", f["matrah"], "14363.36")
        f = arac("fatura", s + "/usd.xml", "--satis", "--vkn", VKN)
        if f:
            bekle("USD tevkifat", f["tevkif_edilen_kdv"], "5383.94")
        f = arac("fatura", s + "/t9015.xml", "--satis", "--vkn", VKN)
        if f:
            bekle("9015", (f["tevkif_edilen_kdv"], f["tevkifat_orani"], f["tevkifat_kodu"]), ("72.00", "4/10", "601"))
        f = arac("fatura", a + "/otv.xml", "--vkn", VKN)
        if f:
            bekle("ÖTV satırları", [k["net_kdv"] for k in f["kalemler"]], ["1159.46", "322.71"])
            bekle("ÖTV uyarısı", f["uyari"], "")
        f = arac("fatura", a + "/zarf.xml", "--vkn", VKN)
        if f:
            bekle("zarf", (f["fatura_no"], f["tarih_iso"], f["toplam_kdv"]), ("ZRF2025000000001", "2025-03-10", "100.00"))

        k = arac("fatura-klasoru", a, "--vkn", VKN, "--donem", "2025", "03")
        if k:
            bekle("alış klasörü", sorted(x["fatura_no"] for x in k["faturalar"]),
                  ["EUR2025000000001", "OTV2025000000001", "ZRF2025000000001"])
            bekle("irsaliye", [x["uyari"] for x in k["haric"]],
                  ["irsaliye.xml: fatura değil (e-İrsaliye); faturalar arasında sayılmadı."])
        k = arac("fatura-klasoru", s, "--satis", "--vkn", VKN, "--donem", "2025", "03")
        if k:
            bekle("satış klasörü", len(k["faturalar"]), 3)
            icerir("satış klasörü", k["uyarilar"], "[GEK11 - MÜKERRER] STS2025000000001 atlandı.")

        d = arac("defter-191", e, "2025", "03", VKN)
        if d:
            bekle("defter satırları", [x["belge_no"] for x in d["satirlar"]],
                  ["EUR2025000000001", "OTV2025000000001", "ZRF2025000000001"])
            bekle("defter uyarıları", d["uyarilar"], [
                "baska-202503-Y-000001.xml: e-Defter başka bir vergi kimlik numarasına (9999999999) ait; okunmadı.",
                "[E-DEFTER İKİ KEZ] %s/03/firma-202503-Y-000001.xml: aynı yevmiye dosyası %s içinde de var; "
                "bir kez okundu." % (e, e)])

        m = arac("mutabakat", a, e, "2025", "03", "--vkn", VKN)
        if m:
            durumlar = {x["fatura_no"]: x["durum"] for x in m["satirlar"]}
            bekle("mutabakat", durumlar, {"EUR2025000000001": "TAM_ESLESTI", "OTV2025000000001": "TAM_ESLESTI",
                                          "ZRF2025000000001": "TAM_ESLESTI"})

        r = arac("iade", os.path.join(kok, "firma.json"), "2025", "03", os.path.join(kok, "cikti"))
        if r:
            sonucu_denetle("motor_arac iade", r, kok)

        # The same company through the refund command.
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8", "TZ": "UTC"}
        veri = os.path.join(ev, ".local", "share", "com.orvanta.desktop", "firmalar", "gercek-firma")
        os.makedirs(veri)
        shutil.copy(os.path.join(kok, "firma.json"), veri)
        p = subprocess.run([KOMUT, "iade_calistir", json.dumps({"istek": {"firma_id": "gercek-firma", "yil": "2025",
                                                                          "ay": "03"}})],
                           capture_output=True, text=True, env=ortam, timeout=300)
        if p.returncode != 0:
            hatalar.append("orvanta_komut iade_calistir: " + p.stdout + p.stderr)
        else:
            sonucu_denetle("orvanta_komut iade_calistir", json.loads(p.stdout), kok)
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    if hatalar:
        print("HATA:\n  " + "\n  ".join(hatalar))
        return 1
    print("gerçek fatura biçimleri sınaması geçti")
    return 0


if __name__ == "__main__":
    sys.exit(main())
