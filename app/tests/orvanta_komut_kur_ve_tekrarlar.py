#!/usr/bin/python3
"""Real files that moved money without a word, through the tools: an invoice
in the lira's former code "TRL", rates that run from TL to the invoice's
currency or are to be divided, a rate between two other currencies, a journal
part downloaded a second time beside the first (" (1)", other bytes), a sale
saved again under another number with its ETTN, one number of the company's
in two files to two buyers, and a KDV-1 whose withholding annex prints the
e-invoice numbers as series and number ("STS 2025000000001"). motor_arac
fatura, fatura-klasoru, defter-191, mutabakat, iade, beyanname and
beyanname-kontrol, and orvanta_komut fatura_listesi, mutabakat_getir,
iade_calistir and beyanname_kontrol must each count every invoice once, in TL.
The files are made here.

    orvanta_komut_kur_ve_tekrarlar.py ORVANTA_KOMUT MOTOR_ARAC
"""
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BURASI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BURASI)
import orvanta_komut_gercek_faturalar as gf  # noqa: E402  the invoice and journal builders


def beyanname_ureticisi():
    """The declaration tests' PDF recipe (a Type0 font mapped back by a ToUnicode range)."""
    yol = os.path.join(BURASI, "..", "..", "motor", "tests", "veri", "kontrol_firma", "uret.py")
    spec = importlib.util.spec_from_file_location("kontrol_firma_uret", yol)
    m = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(m)
    return m


KOMUT, ARAC = sys.argv[1], sys.argv[2]
VKN, SATICI, ALICI, ALICI2 = gf.VKN, gf.SATICI, gf.ALICI, "5550001112"
hatalar = gf.hatalar
bekle, icerir, arac = gf.bekle, gf.icerir, gf.arac


def kur(para, kaynak, hedef, oran, islem=""):
    s = "<cbc:DocumentCurrencyCode>%s</cbc:DocumentCurrencyCode><cac:PricingExchangeRate>" % para
    if kaynak:
        s += "<cbc:SourceCurrencyCode>%s</cbc:SourceCurrencyCode>" % kaynak
    if hedef:
        s += "<cbc:TargetCurrencyCode>%s</cbc:TargetCurrencyCode>" % hedef
    s += "<cbc:CalculationRate>%s</cbc:CalculationRate>" % oran
    if islem:
        s += "<cbc:MathematicOperatorCode>%s</cbc:MathematicOperatorCode>" % islem
    return s + "</cac:PricingExchangeRate>"


def trl(xml):
    """Every amount in "TRL", as the tax administration's samples write lira."""
    for ad in ("TaxAmount", "LineExtensionAmount", "TaxExclusiveAmount", "TaxInclusiveAmount"):
        xml = xml.replace("<cbc:%s>" % ad, '<cbc:%s currencyID="TRL">' % ad)
    return xml


def tevkifatli_satis(no, alici, ettn=None):
    x = gf.fatura(no, VKN, alici, "5000.00", "1000.00", [("5000.00", "1000.00")], tip="TEVKIFAT",
                  tevkifat=("700.00", "70", "603"))
    return x.replace("%s-uuid" % no, ettn) if ettn else x


def firma_kur(kok, uretici):
    a, s, e, k = (os.path.join(kok, d) for d in ("alis", "satis", "edefter", "kdv1"))
    gf.yaz(a + "/trl.xml", trl(gf.fatura("TRL2025000000001", SATICI, VKN, "500.00", "100.00", [("500.00", "100.00")],
                                         ek="<cbc:DocumentCurrencyCode>TRL</cbc:DocumentCurrencyCode>")))
    # 100.00 EUR of VAT at a TL-to-EUR rate of 0.0212589 is 4,703.91 TL, not 2.13.
    gf.yaz(a + "/ters.xml", gf.fatura("EUR2025000000002", SATICI, VKN, "500.00", "100.00", [("500.00", "100.00")],
                                      ek=kur("EUR", "TRY", "EUR", "0.0212589")))
    # 100.00 USD divided by 0.025 is 4,000.00 TL.
    gf.yaz(a + "/bolen.xml", gf.fatura("USD2025000000002", SATICI, VKN, "500.00", "100.00", [("500.00", "100.00")],
                                       ek=kur("USD", "USD", "TRY", "0.025", "Divide")))
    # USD to EUR gives no TL.
    gf.yaz(a + "/baska.xml", gf.fatura("USD2025000000003", SATICI, VKN, "500.00", "100.00", [("500.00", "100.00")],
                                       ek=kur("USD", "USD", "EUR", "1.08")))
    # One withheld sale under two numbers with one ETTN; one number to two buyers.
    gf.yaz(s + "/a.xml", tevkifatli_satis("STS2025000000001", ALICI))
    gf.yaz(s + "/b.xml", tevkifatli_satis("STS2025000000002", ALICI, "STS2025000000001-uuid"))
    gf.yaz(s + "/c.xml", tevkifatli_satis("STS2025000000003", ALICI))
    gf.yaz(s + "/d.xml", tevkifatli_satis("STS2025000000003", ALICI2, "baska-uuid"))
    # The month's journal and its second download, signed again; the copy is the newer.
    defter = gf.yevmiye(VKN, [("TRL2025000000001", "100.00"), ("EUR2025000000002", "4703.91"),
                              ("USD2025000000002", "4000.00")])
    ilk, kopya = e + "/%s-202503-Y-000001.xml" % VKN, e + "/%s-202503-Y-000001 (1).xml" % VKN
    gf.yaz(ilk, defter)
    gf.yaz(kopya, defter.replace("</edefter:defter>", "<!-- yeniden imzalandı --></edefter:defter>"))
    simdi = time.time()
    os.utime(ilk, (simdi - 3600, simdi - 3600))
    os.utime(kopya, (simdi, simdi))
    # March's KDV-1: the annex lists both sales, each number as series and number.
    bakim = "Makine, teçhizat, demirbaş ve taşıtlara ait tadil, bakım ve onarım hizmetleri [KDVGUT-(I/C-2.1.3.2.3)]"
    ek = [(ALICI, "ALICI A.Ş.", "10/03/2025", "STS", n, "414", 5000.00, 20, 1000.00, "7/10", 700.00)
          for n in ("2025000000001", "2025000000003")]
    satirlar = uretici.kdv1_satirlari(2025, 3, "20.04.2025 - 10:00:00", [], [(10000.00, "7/10", 600.00, 20, bakim)],
                                      0.00, [(20, 1500.00, 300.00)], ek)
    os.makedirs(k, exist_ok=True)
    with open(k + "/KDV1_2025_03.pdf", "wb") as f:
        f.write(uretici.pdf(satirlar))
    for d in ("pdf", "cikti"):
        os.makedirs(os.path.join(kok, d), exist_ok=True)
    firma = {"id": "kur-firma", "unvan": "KARAÇAM MAKİNE A.Ş.", "vkn": VKN, "vergi_dairesi": "OSTİM",
             "iade_turu": "NAKDEN", "tevkifat_metni": "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)",
             "alis_dir": a, "satis_dir": s, "edefter_dir": e, "pdf_dir": os.path.join(kok, "pdf"), "kdv1_dir": k,
             "cikti_dir": os.path.join(kok, "cikti"), "edefter_kurali": False}
    with open(os.path.join(kok, "firma.json"), "w", encoding="utf-8") as f:
        json.dump(firma, f, ensure_ascii=False)
    return firma, ilk, kopya


KURSUZ = ("[DÖVİZ KURU YOK] USD2025000000003: USD cinsinden; faturadaki kur USD→EUR için, TL karşılığı "
          "bulunamadı.")
MUKERRER = ("[GEK11 - MÜKERRER] STS2025000000002 atlandı. b.xml ile a.xml aynı satış faturası "
            "(ETTN STS2025000000001-uuid); yalnız a.xml sayıldı.",
            "[GEK11 - MÜKERRER] STS2025000000003 atlandı. d.xml ile c.xml aynı satış faturası "
            "(fatura no STS2025000000003); yalnız c.xml sayıldı.")


def iadeyi_denetle(ad, r, parca_uyarisi):
    o = r["ozet"]
    bekle(ad + " tevkifat", o["tevkifat"], "1400.00")  # two sales of 700.00, each once
    bekle(ad + " satış adedi", o["satis_adet"], 2)
    bekle(ad + " indirilecek KDV", o["ind_kdv"], "8803.91")  # 100.00 + 4,703.91 + 4,000.00
    bekle(ad + " tevkifatlı satışlar", sorted(f["fatura_no"] for f in r["tevkifatli_satislar"]),
          ["STS2025000000001", "STS2025000000003"])
    m = r["mutabakat"]
    bekle(ad + " tam eşleşen", m["tam_eslesen"], 3)
    bekle(ad + " tutar farkı", m["tutar_farki"], 0)
    u = r["uyarilar"]
    for metin in (KURSUZ, parca_uyarisi) + MUKERRER:
        icerir(ad, u, metin)
    if any("USD2025000000003" in x for x in (f["fatura_no"] for f in r["ind_satirlar"])):
        hatalar.append(ad + ": kuru bulunmayan fatura listede")


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-kur-")
    try:
        kok = os.path.join(ev, "Firma")
        firma, ilk, kopya = firma_kur(kok, beyanname_ureticisi())
        a, s, e = firma["alis_dir"], firma["satis_dir"], firma["edefter_dir"]
        parca_uyarisi = "[E-DEFTER İKİ KEZ] %s: aynı yevmiye parçası %s olarak da var; bir kez okundu." % (kopya, ilk)

        # Currencies.
        for dosya, no, kdv in (("trl", "TRL2025000000001", "100.00"), ("ters", "EUR2025000000002", "4703.91"),
                               ("bolen", "USD2025000000002", "4000.00")):
            f = arac("fatura", "%s/%s.xml" % (a, dosya), "--vkn", VKN)
            if f:
                bekle(dosya + " KDV", (f["fatura_no"], f["toplam_kdv"]), (no, kdv))
                bekle(dosya + " uyarı", f["uyari"].startswith("[DÖVİZLİ FATURA]"), dosya != "trl")
        k = arac("fatura-klasoru", a, "--vkn", VKN, "--donem", "2025", "03")
        if k:
            bekle("alış klasörü", sorted(x["fatura_no"] for x in k["faturalar"]),
                  ["EUR2025000000002", "TRL2025000000001", "USD2025000000002"])
            bekle("kuru olmayan", [x["uyari"] for x in k["haric"]], [KURSUZ])
        k = arac("fatura-klasoru", s, "--satis", "--vkn", VKN, "--donem", "2025", "03")
        if k:
            bekle("satış klasörü", sorted(os.path.basename(x["dosya_yolu"]) for x in k["faturalar"]), ["a.xml", "c.xml"])
            for metin in MUKERRER:
                icerir("satış klasörü", k["uyarilar"], metin)

        # The journal part read once.
        d = arac("defter-191", e, "2025", "03", VKN)
        if d:
            bekle("defter dosyaları", d["dosyalar"], [kopya])
            bekle("defter borç", d["borc_toplami"], "8803.91")
            bekle("defter uyarıları", d["uyarilar"], [parca_uyarisi])
        m = arac("mutabakat", a, e, "2025", "03", "--vkn", VKN)
        if m:
            bekle("mutabakat", sorted((x["fatura_no"], x["durum"]) for x in m["satirlar"]),
                  [("EUR2025000000002", "TAM_ESLESTI"), ("TRL2025000000001", "TAM_ESLESTI"),
                   ("USD2025000000002", "TAM_ESLESTI")])

        # The annex's e-invoice numbers.
        b = arac("beyanname", os.path.join(firma["kdv1_dir"], "KDV1_2025_03.pdf"))
        if b:
            bekle("ek satırları", [x["fatura_no"] for x in b["ek_fatura_satirlari"]],
                  ["STS2025000000001", "STS2025000000003"])

        r = arac("iade", os.path.join(kok, "firma.json"), "2025", "03", os.path.join(kok, "cikti"))
        if r:
            iadeyi_denetle("motor_arac iade", r, parca_uyarisi)
        motor_kontrol = arac("beyanname-kontrol", os.path.join(kok, "firma.json"), "2025", "--hesap-tarihi",
                             "2025-06-30")

        # The same company through the commands.
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8", "TZ": "UTC"}
        veri = os.path.join(ev, ".local", "share", "com.orvanta.desktop", "firmalar", "kur-firma")
        os.makedirs(veri)
        shutil.copy(os.path.join(kok, "firma.json"), veri)

        def komut(ad, istek):
            p = subprocess.run([KOMUT, ad, json.dumps(istek)], capture_output=True, text=True, env=ortam, timeout=300)
            if p.returncode != 0:
                hatalar.append("orvanta_komut %s: %s%s" % (ad, p.stdout, p.stderr))
                return None
            return json.loads("\n".join(x for x in p.stdout.splitlines() if not x.startswith("olay ")))

        donem = {"istek": {"firma_id": "kur-firma", "yil": "2025", "ay": "03"}}
        r = komut("iade_calistir", donem)
        if r:
            iadeyi_denetle("orvanta_komut iade_calistir", r, parca_uyarisi)
        m = komut("mutabakat_getir", donem)
        if m:
            bekle("mutabakat_getir", sorted((x["fatura_no"], x["durum"]) for x in m["satirlar"]),
                  [("EUR2025000000002", "TAM_ESLESTI"), ("TRL2025000000001", "TAM_ESLESTI"),
                   ("USD2025000000002", "TAM_ESLESTI")])
        for yon, beklenen in (("ALIS", {"EUR2025000000002": "4703.91", "TRL2025000000001": "100.00",
                                        "USD2025000000002": "4000.00"}),):
            liste = komut("fatura_listesi", {"istek": {"firma_id": "kur-firma", "yil": "2025", "ay": "03", "yon": yon}})
            if liste:
                bekle("fatura_listesi " + yon, {f["fatura_no"]: f["toplam_kdv"] for f in liste["faturalar"]}, beklenen)
                icerir("fatura_listesi " + yon, [h.get("uyari", "") for h in liste["haric"]], KURSUZ)
        liste = komut("fatura_listesi", {"istek": {"firma_id": "kur-firma", "yil": "2025", "ay": "03", "yon": "SATIS"}})
        if liste:
            bekle("fatura_listesi SATIS mükerrer", sorted(os.path.basename(f["dosya_yolu"])
                                                          for f in liste["faturalar"] if f.get("mukerrer")),
                  ["b.xml", "d.xml"])
            for metin in MUKERRER:
                icerir("fatura_listesi SATIS", liste["uyarilar"], metin)
        kontrol = komut("beyanname_kontrol", {"istek": {"firma_id": "kur-firma", "yil": "2025",
                                                        "hesap_tarihi": "2025-06-30"}})
        if kontrol:
            mart = [d for d in kontrol["donemler"] if d["donem"].endswith("03")]
            bulgular = [b["baslik"] for d in mart for b in d["bulgular"]]
            if not mart or not mart[0]["kdv1"]:
                hatalar.append("beyanname_kontrol: Mart KDV-1'i okunmadı")
            for yanlis in ("Tevkifat bildirimi (ek) satırları okunamadı", "Beyan ekindeki fatura XML'de yok"):
                if any(yanlis in x for x in bulgular):
                    hatalar.append("beyanname_kontrol: %s: %s" % (yanlis, json.dumps(bulgular, ensure_ascii=False)))
            if motor_kontrol:
                kontrol.pop("eksik_klasorler", None)
                bekle("beyanname_kontrol motor_arac ile aynı", kontrol == motor_kontrol, True)
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    if hatalar:
        print("HATA:\n  " + "\n  ".join(hatalar))
        return 1
    print("kur ve tekrar sınaması geçti")
    return 0


if __name__ == "__main__":
    sys.exit(main())
