#!/usr/bin/env python3
"""Writes a large e-ledger journal (XBRL GL, the Turkish e-Defter layout) for the benchmarks.

Usage: yevmiye_uret.py OUT [LINES]

Every entry is a purchase invoice booked on three lines (goods or expense, VAT on
account 191, supplier), one element a line with the attributes that accounting
programs write: about 1.3 KB a journal line, so 200,000 lines give some 260 MB,
around the size at which journals are split into parts.
The journal is the benchmarks' company's (kFirmaVkn of fatura_uret.hpp): the
readers leave another taxpayer's journal out.
Prints the number of account-191 lines and their debit sum, for a check.
"""
import sys

BASLIK = """<?xml version="1.0" encoding="UTF-8"?>
<edefter:defter xmlns:edefter="http://www.edefter.gov.tr" xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25" xmlns:gl-bus="http://www.xbrl.org/int/gl/bus/2006-10-25" xmlns:gl-muc="http://www.xbrl.org/int/gl/muc/2006-10-25" xmlns:iso4217="http://www.xbrl.org/2003/iso4217" xmlns:ds="http://www.w3.org/2000/09/xmldsig#">
\t<xbrli:xbrl>
\t\t<xbrli:context id="journal_context">
\t\t\t<xbrli:entity>
\t\t\t\t<xbrli:identifier scheme="http://www.gib.gov.tr">2222222222</xbrli:identifier>
\t\t\t</xbrli:entity>
\t\t\t<xbrli:period>
\t\t\t\t<xbrli:instant>2025-03-31</xbrli:instant>
\t\t\t</xbrli:period>
\t\t</xbrli:context>
\t\t<xbrli:unit id="try">
\t\t\t<xbrli:measure>iso4217:TRY</xbrli:measure>
\t\t</xbrli:unit>
\t\t<xbrli:unit id="countable">
\t\t\t<xbrli:measure>xbrli:pure</xbrli:measure>
\t\t</xbrli:unit>
\t\t<gl-cor:accountingEntries>
\t\t\t<gl-cor:documentInfo>
\t\t\t\t<gl-cor:entriesType contextRef="journal_context">journal</gl-cor:entriesType>
\t\t\t\t<gl-cor:uniqueID contextRef="journal_context">YEV202503000001</gl-cor:uniqueID>
\t\t\t\t<gl-cor:creationDate contextRef="journal_context">2025-04-10</gl-cor:creationDate>
\t\t\t\t<gl-cor:periodCoveredStart contextRef="journal_context">2025-03-01</gl-cor:periodCoveredStart>
\t\t\t\t<gl-cor:periodCoveredEnd contextRef="journal_context">2025-03-31</gl-cor:periodCoveredEnd>
\t\t\t\t<gl-bus:sourceApplication contextRef="journal_context">Orvanta deneme</gl-bus:sourceApplication>
\t\t\t</gl-cor:documentInfo>
"""

MADDE = """<gl-cor:entryHeader>
<gl-cor:enteredBy contextRef="journal_context">Muhasebe Servisi</gl-cor:enteredBy>
<gl-cor:enteredDate contextRef="journal_context">{tarih}</gl-cor:enteredDate>
<gl-cor:entryNumber contextRef="journal_context">{no}</gl-cor:entryNumber>
<gl-cor:entryComment contextRef="journal_context">{fatura} numaralı alış faturası, {tedarikci}</gl-cor:entryComment>
<gl-bus:totalDebit contextRef="journal_context" decimals="INF" unitRef="try">{toplam}</gl-bus:totalDebit>
<gl-bus:totalCredit contextRef="journal_context" decimals="INF" unitRef="try">{toplam}</gl-bus:totalCredit>
<gl-cor:entryNumberCounter contextRef="journal_context" decimals="INF" unitRef="countable">{no}</gl-cor:entryNumberCounter>
{satirlar}</gl-cor:entryHeader>
"""

SATIR = """<gl-cor:entryDetail>
<gl-cor:lineNumber contextRef="journal_context" decimals="INF" unitRef="countable">{satir}</gl-cor:lineNumber>
<gl-cor:account>
<gl-cor:accountMainID contextRef="journal_context">{ana}</gl-cor:accountMainID>
<gl-cor:accountMainDescription contextRef="journal_context">{ana_ad}</gl-cor:accountMainDescription>
{alt_hesap}</gl-cor:account>
<gl-cor:amount contextRef="journal_context" decimals="INF" unitRef="try">{tutar}</gl-cor:amount>
<gl-cor:debitCreditCode contextRef="journal_context">{bc}</gl-cor:debitCreditCode>
<gl-cor:postingDate contextRef="journal_context">{tarih}</gl-cor:postingDate>
<gl-cor:documentType contextRef="journal_context">invoice</gl-cor:documentType>
<gl-cor:documentNumber contextRef="journal_context">{fatura}</gl-cor:documentNumber>
<gl-cor:documentDate contextRef="journal_context">{tarih}</gl-cor:documentDate>
<gl-cor:detailComment contextRef="journal_context">{aciklama}</gl-cor:detailComment>
</gl-cor:entryDetail>
"""

ALT_HESAP = """<gl-cor:accountSub>
<gl-cor:accountSubDescription contextRef="journal_context">{alt_ad}</gl-cor:accountSubDescription>
<gl-cor:accountSubID contextRef="journal_context">{alt}</gl-cor:accountSubID>
</gl-cor:accountSub>
"""

SON = """\t\t</gl-cor:accountingEntries>
\t</xbrli:xbrl>
</edefter:defter>
"""

HESAPLAR = [
    ("153", "TİCARİ MALLAR", "153.01", "Yurt İçi Alımlar"),
    ("770", "GENEL YÖNETİM GİDERLERİ", "770.05", "Temizlik Giderleri"),
    ("760", "PAZARLAMA SATIŞ VE DAĞITIM GİDERLERİ", "760.02", "Nakliye Giderleri"),
]
TEDARIKCILER = ["Şahin Gıda Ltd. Şti.", "Öztürk İnşaat A.Ş.", "Çağlayan Temizlik Hizmetleri", "Ilıca Lojistik"]


def kurus(n):
    return "%d.%02d" % divmod(n, 100)


def main():
    cikti = sys.argv[1]
    hedef = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    satir = 0
    no = 0
    adet_191 = 0
    borc_191 = 0
    with open(cikti, "w", encoding="utf-8", newline="\n") as f:
        f.write(BASLIK)
        parca = []
        while satir < hedef:
            no += 1
            tarih = "2025-03-%02d" % (1 + no % 28)
            fatura = "ABC2025%09d" % no
            tedarikci = TEDARIKCILER[no % len(TEDARIKCILER)]
            matrah = 10000 + (no * 7919) % 9000000  # kuruş
            kdv = matrah // 5
            ana, ana_ad, alt, alt_ad = HESAPLAR[no % len(HESAPLAR)]
            satirlar = []
            for ana_, ana_ad_, alt_, alt_ad_, tutar, bc, aciklama in (
                (ana, ana_ad, alt, alt_ad, matrah, "D", "Mal ve hizmet bedeli"),
                ("191", "İNDİRİLECEK KDV", "191.01.001", "%20 İndirilecek KDV", kdv, "D", "KDV %20"),
                ("320", "SATICILAR", "320.01.%04d" % (no % 9999), tedarikci, matrah + kdv, "C", "Fatura toplamı"),
            ):
                satir += 1
                # Sub-accounts only where the reconciliation needs them: the VAT lines.
                alt_hesap = ALT_HESAP.format(alt=alt_, alt_ad=alt_ad_) if ana_ == "191" else ""
                satirlar.append(SATIR.format(satir=satir, no=no, ana=ana_, ana_ad=ana_ad_, alt_hesap=alt_hesap,
                                             tutar=kurus(tutar), bc=bc, tarih=tarih, fatura=fatura,
                                             aciklama=aciklama))
            adet_191 += 1
            borc_191 += kdv
            parca.append(MADDE.format(tarih=tarih, no=no, fatura=fatura, tedarikci=tedarikci,
                                      toplam=kurus(matrah + kdv), satirlar="".join(satirlar)))
            if len(parca) >= 1000:
                f.write("".join(parca))
                parca = []
        f.write("".join(parca))
        f.write(SON)
    print(adet_191, kurus(borc_191))


if __name__ == "__main__":
    main()
