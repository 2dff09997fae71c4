#!/usr/bin/env python3
"""Writes the test company of the declaration-check tests: the refund-run test
company (../iade_firma) carried through 2025, with e-invoices, e-ledger
journals, portal statuses and KDV-1 and KDV-2 declaration PDFs for some
months. Names and tax numbers are invented.

The declarations are written as PDFs here, in the recipe of the declaration
reader tests: a Type0 font whose two-byte codes are the characters' own code
points, mapped back by a ToUnicode range, one text run per printed line. The
outputs are committed; the build does not run this script.

What the year holds, and what the check should make of it:
  2025-01  sales 20 % and 603 (7/10); purchases 601 (4/10) and plain; journal;
           KDV-2 and KDV-1 filed in time and agreeing.          -> UYGUN
  2025-02  purchases 604 and 605 (5/10): one group; KDV-2 a day late
                                                                -> GEC_VERILDI
           KDV-1 original and its correction beside it          -> DÜZELTME note
  2025-03  the refund company's month plus a 607 (9/10) purchase; no KDV-1,
           no KDV-2; SAT..014 cancelled, ENR..777 rejected      -> KDV-2 missing,
                                                                   two scenarios
  2025-04  only a journal                                      -> data, no KDV-1
  2025-05  purchase 601 declared 30,00 short on a KDV-2 filed in time; KDV-1
           approved on its due date 30.06.2025                  -> EKSİK beyan
  2025-06 .. 2025-12  no file
  a KDV-1 of 2024-12 that the year's check counts but does not use.

varyantlar/ holds variants of the year, each a few files laid over the company
(an added invoice, a KDV-1 in place of the year's): one case of the KDV-1
sales checks each, named after it.
"""
import json
import os
import shutil
import sys

KOK = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(KOK, "..", "iade_firma"))
import uret as iade  # noqa: E402  the refund company's invoices, parties and journal

BIZ, YILDIZTEPE, DENIZKOSK, CELIKYOL = iade.BIZ, iade.YILDIZTEPE, iade.DENIZKOSK, iade.CELIKYOL
CAMLIBEL = ("5120398746", "ÇAMLIBEL YAPI İNŞAAT LTD. ŞTİ.")
LEZZET = ("6301847295", "LEZZET DURAĞI YEMEK HİZMETLERİ LTD. ŞTİ.")
SOLEN = ("7418529630", "ŞÖLEN ORGANİZASYON A.Ş.")
KALKAN = ("8527419630", "KALKAN ÖZEL GÜVENLİK A.Ş.")
TEKNIK = ("9638527410", "TEKNİK MÜŞAVİRLİK VE DANIŞMANLIK A.Ş.")

# Sales of the months outside March: number, date, buyer, lines, withholding.
SATISLAR = [
    ("SAT2025000000001", "2025-01-10", YILDIZTEPE, [("Jeneratör yıllık bakımı", "1", "C62", 10000.00)], None),
    ("SAT2025000000002", "2025-01-20", DENIZKOSK, [("Soğuk hava deposu kompresör onarımı", "1", "C62", 5000.00)],
     ("603", 70)),
    ("SAT2025000000003", "2025-02-14", YILDIZTEPE, [("Türbin yedek parça değişimi", "4", "C62", 20000.00)], None),
    ("SAT2025000000004", "2025-05-09", DENIZKOSK, [("Paketleme hattı ayarı", "1", "C62", 5000.00)], None),
]

# Purchases: file name, number, date, seller, lines, withholding, type.
ALISLAR = [
    ("TDR2025000000010.xml", "TDR2025000000010", "2025-01-08", CELIKYOL,
     [("Yatak ve keçe takımı", "25", "SET", 2500.00)], None, "SATIS"),
    ("YAP2025000000001.xml", "YAP2025000000001", "2025-01-15", CAMLIBEL,
     [("Atölye bölme duvarı yapımı", "1", "C62", 1000.00)], ("601", 40), "TEVKIFAT"),
    ("YEM2025000000020.xml", "YEM2025000000020", "2025-02-05", LEZZET,
     [("Personel yemek servisi Ocak", "400", "C62", 2000.00)], ("604", 50), "TEVKIFAT"),
    ("ORG2025000000021.xml", "ORG2025000000021", "2025-02-19", SOLEN,
     [("Bayi toplantısı organizasyonu", "1", "C62", 1000.00)], ("605", 50), "TEVKIFAT"),
    ("GUV2025000000030.xml", "GUV2025000000030", "2025-03-14", KALKAN,
     [("Tesis güvenlik hizmeti Mart", "1", "C62", 2000.00)], ("607", 90), "TEVKIFAT"),
    ("YAP2025000000050.xml", "YAP2025000000050", "2025-05-12", CAMLIBEL,
     [("Depo zemin betonu", "90", "MTK", 2250.00)], ("601", 40), "TEVKIFAT"),
]

# Account-191 bookings by month: (entry no, date, document no, 191 amount, counter account, text).
KAYITLAR = {
    "2025-01": [(11, "2025-01-09", "TDR2025000000010", 500.00, "153", "Çelikyol yatak ve keçe"),
                (12, "2025-01-16", "YAP2025000000001", 200.00, "252", "Çamlıbel bölme duvarı (4/10 tevkifatlı)")],
    "2025-02": [(21, "2025-02-06", "YEM2025000000020", 400.00, "770", "Lezzet Durağı yemek (5/10 tevkifatlı)"),
                (22, "2025-02-20", "ORG2025000000021", 200.00, "760", "Şölen bayi toplantısı (5/10 tevkifatlı)")],
    "2025-03": iade.KAYITLAR + [(106, "2025-03-15", "GUV2025000000030", 400.00, "770", "Kalkan güvenlik (9/10)")],
    "2025-04": [(41, "2025-04-18", "GIB2025000000400", 36.00, "770", "Gider pusulası: hurda nakliyesi")],
    "2025-05": [(51, "2025-05-13", "YAP2025000000050", 450.00, "252", "Çamlıbel depo zemini (4/10 tevkifatlı)")],
}
SON_GUN = {"2025-01": 31, "2025-02": 28, "2025-03": 31, "2025-04": 30, "2025-05": 31}

AY = ["", "Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım",
      "Aralık"]


def tl(x):
    """Turkish money text: 1234.5 -> 1.234,50."""
    s = f"{x:,.2f}"
    return s.replace(",", "_").replace(".", ",").replace("_", ".")


# ---- Declarations -----------------------------------------------------------

def kdv1_satirlari(yil, ay, onay, oranlar, tevkifatlar, devreden, alimlar, ek, duzeltme=None, toplam=None,
                   satis_iade=0.00):
    """oranlar: (rate, base, tax); tevkifatlar: (base, ratio, tax, rate, operation);
    alimlar: (rate, base, tax); ek: (vkn, title, date, series, number, code, base, rate, vat, ratio, withheld);
    toplam: the three amounts of the total-VAT line, when not the rows' sum twice and 0,00."""
    satir = ["KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Kodu 1015A",
             "Vergilendirme Dönemi Tipi Aylık", f"Yıl Ay {yil} {AY[ay]}", "Vergi Dairesi OSTİM",
             f"Vergi Kimlik Numarası {iade.FIRMA_VKN}", f"Soyadı (Unvanı) {iade.FIRMA}"]
    if duzeltme is not None:
        satir.append(f"Düzeltme Nedeni : {duzeltme}")
    satir += [f"Onay Zamanı : {onay}", "MATRAH", "TEVKİFAT UYGULANMAYAN İŞLEMLER", "Oran Vergi Matrah"]
    satir += [f"{o} {tl(v)}{tl(m)}" for o, m, v in oranlar]
    hesaplanan = sum(v for _, _, v in oranlar) + sum(t[2] for t in tevkifatlar)
    matrah = sum(m for _, m, _ in oranlar) + sum(t[0] for t in tevkifatlar)
    if tevkifatlar:
        satir += ["KISMİ TEVKİFAT UYGULANAN İŞLEMLER", "Matrah Tevkifat Oranı Vergi Oran İşlem Türü"]
        satir += [f"{tl(m)} {o} {tl(v)}{k} {islem}" for m, o, v, k, islem in tevkifatlar]
    yurtici = sum(v for _, _, v in alimlar)
    indirim = devreden + yurtici + satis_iade
    satir += [f"Matrah Toplamı {tl(matrah)}", f"Hesaplanan Katma Değer Vergisi {tl(hesaplanan)}",
              "Toplam Katma Değer Vergisi " + " ".join(tl(t) for t in (toplam or (hesaplanan, hesaplanan, 0.00))),
              "İNDİRİMLER",
              f"Önceki Dönemden Devreden İndirilecek KDV {tl(devreden)}",
              f"Yurtiçi Alımlara İlişkin KDV {tl(yurtici)}", f"İndirimler Toplamı {tl(indirim)}",
              "Satıştan İade Edilen, İşlemi Gerçekleşmeyen veya İşleminden Vazgeçilen Mal ve Hizmetler "
              + tl(satis_iade),
              "BU DÖNEME AİT İNDİRİLECEK KDV TUTARININ ORANLARA GÖRE DAĞILIMI",
              "Alınan Malve Hizmete Ait Bedel Oran Vergi"]
    satir += [f"{o} {tl(m)} {tl(v)}" for o, m, v in alimlar]
    satir.append(f"Toplam {tl(sum(m for _, m, _ in alimlar))} {tl(yurtici)}")
    fark = indirim - hesaplanan
    satir += ["Tecil Edilecek Katma Değer Vergisi 0,00",
              f"Ödenmesi Gereken Katma Değer Vergisi {tl(max(-fark, 0))}",
              f"Sonraki Döneme Devreden Katma Değer Vergisi {tl(max(fark, 0))}",
              f"Bu Dönemde Ödenmesi Gereken Katma Değer Vergisi {tl(max(-fark, 0))}"]
    if ek:
        satir += ["KISMİ TEVKİFAT UYGULANAN İŞLEMLERE AİT BİLDİRİM",
                  "Alıcının VKN/TCKN Adı Soyadı/Unvanı Fatura Tarihi Belge Türü Seri Sıra No İşlem Kodu Matrah Oran "
                  "KDV Tevkifat Oranı Tevkifat Tutarı"]
        satir += [f"{v} {u} {t} E-Fatura {s} {n} {k} {tl(m)} {o} {tl(kdv)} {to} {tl(tt)}"
                  for v, u, t, s, n, k, m, o, kdv, to, tt in ek]
    return satir


def kdv2_satirlari(yil, ay, onay, satirlar, kesintiler):
    """satirlar: (base, rate, ratio, tax, operation); kesintiler: (tax, code, title, vkn, base)."""
    s = ["KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Vergi Sorumluları İçin)", "Kodu 1015B", "Vergilendirme Dönemi Tipi Aylık",
         f"Yıl Ay {yil} {AY[ay]}", "Vergi Dairesi OSTİM", f"Vergi Kimlik Numarası {iade.FIRMA_VKN}",
         f"Onay Zamanı : {onay}", "MATRAH VE VERGİ", "Matrah Oran Tevkifat Oranı Vergi İşlem Türü"]
    s += [f"{tl(m)} {o} {to} {tl(v)} {islem}" for m, o, to, v, islem in satirlar]
    s += ["VERGİ KESİNTİSİ YAPILANLAR", "Vergi Adı Soyadı / Unvanı VKN Matrah"]
    s += [f"{tl(v)}{k} {u} {vkn} {tl(m)}" for v, k, u, vkn, m in kesintiler]
    s.append(f"Genel TOPLAM {tl(sum(r[0] for r in satirlar))} {tl(sum(r[3] for r in satirlar))}")
    return s


def pdf(satirlar):
    """A PDF of the lines, 50 to a page, one text run each, as the form reader tests write them."""
    def onaltilik(metin):
        return "<" + "".join(f"{ord(c):04X}" for c in metin) + ">"

    sayfalar = [satirlar[i:i + 50] for i in range(0, len(satirlar), 50)] or [[]]
    cmap = ("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
            "2 beginbfrange\n<0020> <00FF> <0020>\n<0100> <024F> <0100>\nendbfrange\n"
            "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend").encode()
    nesneler = [b"<< /Type /Catalog /Pages 2 0 R >>",
                ("<< /Type /Pages /Kids [" + " ".join(f"{5 + 2 * i} 0 R" for i in range(len(sayfalar))) +
                 f"] /Count {len(sayfalar)} >>").encode(),
                b"<< /Type /Font /Subtype /Type0 /BaseFont /Form /Encoding /Identity-H /DescendantFonts [ << /Type /Font "
                b"/Subtype /CIDFontType2 /BaseFont /Form /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                b"/Supplement 0 >> /DW 500 /W [ 32 [ 250 ] ] >> ] /ToUnicode 4 0 R >>",
                (b"", cmap)]
    for i, sayfa in enumerate(sayfalar):
        icerik = "BT /F1 10 Tf\n" + "".join(
            f"1 0 0 1 40 {770 - 14 * j} Tm {onaltilik(s)} Tj\n" for j, s in enumerate(sayfa)) + "ET"
        nesneler.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {6 + 2 * i} 0 R "
                        "/Resources << /Font << /F1 3 0 R >> >> >>".encode())
        nesneler.append((b"", icerik.encode()))
    cikti = bytearray(b"%PDF-1.4\n")
    yerler = []
    for n, nesne in enumerate(nesneler, 1):
        yerler.append(len(cikti))
        cikti += b"%d 0 obj\n" % n
        if isinstance(nesne, tuple):
            cikti += b"<< %s/Length %d >>\nstream\n" % (nesne[0], len(nesne[1])) + nesne[1] + b"\nendstream\n"
        else:
            cikti += nesne + b"\n"
        cikti += b"endobj\n"
    xref = len(cikti)
    cikti += b"xref\n0 %d\n0000000000 65535 f \n" % (len(nesneler) + 1)
    cikti += b"".join(b"%010d 00000 n \n" % y for y in yerler)
    cikti += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(nesneler) + 1, xref)
    return bytes(cikti)


YAPIM = "Yapım işleri ile bu işlerle birlikte ifa edilen mühendislik-mimarlık ve etüt-proje hizmetleri " \
        "[KDVGUT-(I/C-2.1.3.2.1)]"
BAKIM = "Makine, teçhizat, demirbaş ve taşıtlara ait tadil, bakım ve onarım hizmetleri [KDVGUT-(I/C-2.1.3.2.3)]"


def beyannameler():
    """File name -> lines."""
    d = {}
    d["KDV1_2024_12.pdf"] = kdv1_satirlari(2024, 12, "24.01.2025 - 16:40:00", [(20, 4000.00, 800.00)], [], 0.00,
                                           [(20, 5250.00, 1050.00)], [])
    d["KDV1_2025_01.pdf"] = kdv1_satirlari(
        2025, 1, "25.02.2025 - 14:05:33", [(20, 10000.00, 2000.00)], [(5000.00, "7/10", 300.00, 20, BAKIM)], 0.00,
        [(20, 3500.00, 700.00)],
        [(DENIZKOSK[0], DENIZKOSK[1], "20/01/2025", "SAT2025", "000000002", "414", 5000.00, 20, 1000.00, "7/10",
          700.00)])
    # The first February return left one purchase out; its correction adds it.
    d["KDV1_2025_02_ilk.pdf"] = kdv1_satirlari(2025, 2, "20.03.2025 - 11:20:00", [(20, 20000.00, 4000.00)], [], 0.00,
                                               [(20, 2000.00, 400.00)], [])
    d["KDV1_2025_02_duzeltme.pdf"] = kdv1_satirlari(2025, 2, "15.04.2025 - 09:45:12", [(20, 20000.00, 4000.00)], [],
                                                    0.00, [(20, 3000.00, 600.00)], [], duzeltme="Eksik indirim")
    d["KDV1_2025_05.pdf"] = kdv1_satirlari(2025, 5, "30.06.2025 - 17:30:00", [(20, 5000.00, 1000.00)], [], 0.00,
                                           [(20, 2250.00, 450.00)], [])
    d["KDV2_2025_01.pdf"] = kdv2_satirlari(2025, 1, "20.02.2025 - 10:15:00", [(1000.00, 20, "4/10", 80.00, YAPIM)],
                                           [(80.00, "601", CAMLIBEL[1], CAMLIBEL[0], 1000.00)])
    d["KDV2_2025_02.pdf"] = kdv2_satirlari(
        2025, 2, "27.03.2025 - 15:00:00",
        [(3000.00, 20, "5/10", 300.00, "Yemek servis ve organizasyon hizmetleri [KDVGUT-(I/C-2.1.3.2.4)]")],
        [(200.00, "604", LEZZET[1], LEZZET[0], 2000.00), (100.00, "605", SOLEN[1], SOLEN[0], 1000.00)])
    d["KDV2_2025_05.pdf"] = kdv2_satirlari(2025, 5, "20.06.2025 - 12:00:00", [(2250.00, 20, "4/10", 150.00, YAPIM)],
                                           [(150.00, "601", CAMLIBEL[1], CAMLIBEL[0], 2250.00)])
    return d


# ---- Variants ------------------------------------------------------------------

def kdv1_ocak(tevkifatlar=((5000.00, "7/10", 300.00, 20, BAKIM),), oranlar=((20, 10000.00, 2000.00),), ek=None,
              **kw):
    """January's KDV-1 with other rows; the annex by default that of the year's return."""
    if ek is None:
        ek = [(DENIZKOSK[0], DENIZKOSK[1], "20/01/2025", "SAT2025", "000000002", "414", 5000.00, 20, 1000.00,
               "7/10", 700.00)]
    return {"KDV1_2025_01.pdf": kdv1_satirlari(2025, 1, "25.02.2025 - 14:05:33", list(oranlar), list(tevkifatlar),
                                               0.00, [(20, 3500.00, 700.00)], ek, **kw)}


def kdv1_mayis(**kw):
    return {"KDV1_2025_05.pdf": kdv1_satirlari(2025, 5, "30.06.2025 - 17:30:00", [(20, 5000.00, 1000.00)],
                                               kw.pop("tevkifatlar", []), 0.00, [(20, 2250.00, 450.00)], [], **kw)}


def ek_satiri(fatura_no, tarih, alici, matrah, tevkif, kdv):
    return (alici[0], alici[1], tarih, fatura_no[:7], fatura_no[7:], "414", matrah, 20, kdv, "7/10", tevkif)


def bakim(no, tarih, alici, matrah, tev=("603", 70), tip="SATIS", oran=20, satici=None):
    """A sale of maintenance work: (number, date, seller, buyer, lines, withholding, type, VAT rate)."""
    return (no, tarih, satici or BIZ, alici, [("Bakım onarım hizmeti", "1", "C62", matrah)], tev, tip, oran)


VARYANTLAR = {
    # Three withheld sales whose totals the rows exceed by 0,15 in base and 0,05 in VAT.
    "kismi_uc_fatura": (
        [bakim("SAT2025000000005", "2025-01-22", YILDIZTEPE, 3000.00),
         bakim("SAT2025000000006", "2025-01-24", DENIZKOSK, 2000.00)],
        kdv1_ocak(tevkifatlar=[(10000.15, "7/10", 600.05, 20, BAKIM)],
                  ek=[ek_satiri("SAT2025000000002", "20/01/2025", DENIZKOSK, 5000.00, 700.00, 1000.00),
                      ek_satiri("SAT2025000000005", "22/01/2025", YILDIZTEPE, 3000.00, 420.00, 600.00),
                      ek_satiri("SAT2025000000006", "24/01/2025", DENIZKOSK, 2000.00, 280.00, 400.00)])),
    # A withholding row in May, which has no withheld sale.
    "kismi_faturasiz": ([], kdv1_mayis(tevkifatlar=[(1000.00, "7/10", 60.00, 20, BAKIM)])),
    # The annex rows of two invoices exchanged.
    "takas": (
        [bakim("SAT2025000000005", "2025-01-22", YILDIZTEPE, 10000.00)],
        kdv1_ocak(tevkifatlar=[(15000.00, "7/10", 900.00, 20, BAKIM)],
                  ek=[ek_satiri("SAT2025000000002", "20/01/2025", DENIZKOSK, 10000.00, 1400.00, 2000.00),
                      ek_satiri("SAT2025000000005", "22/01/2025", YILDIZTEPE, 5000.00, 700.00, 1000.00)])),
    # SAT..002 left out of the annex; nine days later the buyer got SAT..007 at 1.5 % more.
    "yeniden_kesim": (
        [bakim("SAT2025000000007", "2025-01-29", DENIZKOSK, 5075.00)],
        kdv1_ocak(tevkifatlar=[(5075.00, "7/10", 304.50, 20, BAKIM)],
                  ek=[ek_satiri("SAT2025000000007", "29/01/2025", DENIZKOSK, 5075.00, 710.50, 1015.00)])),
    # The same at 2.5 % more: no longer taken for the same sale.
    "yeniden_kesim_degil": (
        [bakim("SAT2025000000007", "2025-01-29", DENIZKOSK, 5125.00)],
        kdv1_ocak(tevkifatlar=[(5125.00, "7/10", 307.50, 20, BAKIM)],
                  ek=[ek_satiri("SAT2025000000007", "29/01/2025", DENIZKOSK, 5125.00, 717.50, 1025.00)])),
    # A sale at 10 % that the declaration does not carry.
    "oran_eksik": ([bakim("SAT2025000000008", "2025-01-27", YILDIZTEPE, 500.00, tev=None, oran=10)], {}),
    # Computed VAT 0,13 above its rows.
    "hesaplanan_fark": ([], kdv1_mayis(toplam=(1000.13, 1000.13, 0.00))),
    # Total VAT that is not computed plus added back.
    "toplam_satiri": ([], kdv1_mayis(toplam=(1200.00, 1000.00, 150.00))),
    # VAT added back for a return we issued (VAT 99,00), and sales-return VAT without any invoice.
    "iadeler": (
        [bakim("SAT2025000000009", "2025-01-28", DENIZKOSK, 495.00, tev=None, tip="IADE")],
        kdv1_ocak(toplam=(2400.00, 2300.00, 100.00), satis_iade=40.00)),
    # The same return with VAT 98,99.
    "iadeler_fark": (
        [bakim("SAT2025000000009", "2025-01-28", DENIZKOSK, 494.95, tev=None, tip="IADE")],
        kdv1_ocak(toplam=(2400.00, 2300.00, 100.00))),
}


def varyantlari_yaz():
    kok = os.path.join(KOK, "varyantlar")
    shutil.rmtree(kok, ignore_errors=True)
    for ad, (satislar, kdv1) in VARYANTLAR.items():
        for i, (no, tarih, satici, alici, kalemler, tev, tip, oran) in enumerate(satislar):
            iade.yaz(os.path.join(kok, ad, "2_Satis_Faturalari", no + ".xml"),
                     iade.fatura(no, iade.ettn(900 + i), tarih, satici, alici, kalemler, tev, tip, oran))
        for dosya, satirlar in kdv1.items():
            os.makedirs(os.path.join(kok, ad, "5_KDV1_Beyanname"), exist_ok=True)
            with open(os.path.join(kok, ad, "5_KDV1_Beyanname", dosya), "wb") as f:
                f.write(pdf(satirlar))


def main():
    for alt in ("1_Alis_Faturalari", "2_Satis_Faturalari", "3_eDefter", "4_KDV2_Beyanname_Tahakkuk",
                "5_KDV1_Beyanname"):
        shutil.rmtree(os.path.join(KOK, alt), ignore_errors=True)
    for i, (no, tarih, alici, kalemler, tev) in enumerate(iade.SATISLAR + SATISLAR):
        iade.yaz(os.path.join(KOK, "2_Satis_Faturalari", no + ".xml"),
                 iade.fatura(no, iade.ettn(100 + i), tarih, BIZ, alici, kalemler, tev))
    for i, (dosya, no, tarih, satici, kalemler, tev, tip) in enumerate(iade.ALISLAR + ALISLAR):
        iade.yaz(os.path.join(KOK, "1_Alis_Faturalari", dosya),
                 iade.fatura(no, iade.ettn(200 + i), tarih, satici, BIZ, kalemler, tev, tip))
    for donem, kayitlar in KAYITLAR.items():
        mahsup = round(sum(k[3] for k in kayitlar), 2)
        iade.yaz(os.path.join(KOK, "3_eDefter", f"{iade.FIRMA_VKN}-{donem.replace('-', '')}-Y-000001.xml"),
                 iade.yevmiye(kayitlar, donem, SON_GUN[donem], mahsup))
    for ad, satirlar in beyannameler().items():
        klasor = "5_KDV1_Beyanname" if ad.startswith("KDV1") else "4_KDV2_Beyanname_Tahakkuk"
        os.makedirs(os.path.join(KOK, klasor), exist_ok=True)
        with open(os.path.join(KOK, klasor, ad), "wb") as f:
            f.write(pdf(satirlar))
    iade.yaz(os.path.join(KOK, "firma.json"),
             json.dumps(dict(iade.FIRMA_KAYDI, mukellef_sinifi=2), ensure_ascii=False, indent=2) + "\n")
    shutil.copyfile(os.path.join(KOK, "..", "iade_firma", "fatura_durumlari.json"),
                    os.path.join(KOK, "fatura_durumlari.json"))
    varyantlari_yaz()


if __name__ == "__main__":
    main()
