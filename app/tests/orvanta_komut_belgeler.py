#!/usr/bin/python3
"""orvanta_komut on the document commands, in a temporary HOME with the refund
tests' company (vkn stored with blanks around it): the preview of a generated
mixed tree, the intake, the yearly summary and the folder lists.

    orvanta_komut_belgeler.py ORVANTA_KOMUT
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

ARAC = sys.argv[1]
KOK = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
VERI = os.path.join(KOK, "motor", "tests", "veri", "iade_firma")
BEYAN = os.path.join(KOK, "app", "tests", "veri", "belgeler")
hatalar = []


def esit(aciklama, beklenen, gelen):
    if beklenen != gelen:
        hatalar.append(f"{aciklama}: beklenen {beklenen!r}, gelen {gelen!r}")


def komut(ad, arg, ortam):
    r = subprocess.run([ARAC, ad, json.dumps(arg)], capture_output=True, text=True, env=ortam, timeout=120)
    if r.returncode == 0:
        return True, json.loads(r.stdout)
    return False, r.stderr.strip()


def yaz(yol, icerik):
    os.makedirs(os.path.dirname(yol), exist_ok=True)
    with open(yol, "wb") as f:
        f.write(icerik if isinstance(icerik, bytes) else icerik.encode("utf-8"))


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-belge-")
    try:
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8"}
        f = os.path.join(ev, "Firma")
        firma = json.load(open(os.path.join(VERI, "firma.json"), encoding="utf-8"))
        firma.update({"id": "karacam-makine", "alis_dir": f + "/1_Alis", "satis_dir": f + "/2_Satis",
                      "edefter_dir": f + "/3_eDefter", "pdf_dir": f + "/4_KDV2", "kdv1_dir": f + "/5_KDV1"})
        yaz(os.path.join(ev, ".local/share/com.orvanta.desktop/firmalar/karacam-makine/firma.json"),
            json.dumps(firma, ensure_ascii=False, indent=2))
        fid = "karacam-makine"

        # ---- preview of a mixed tree ----
        g = os.path.join(ev, "gelen")
        satis = open(os.path.join(VERI, "2_Satis_Faturalari", "SAT2025000000011.xml"), "rb").read()
        alis = open(os.path.join(VERI, "1_Alis_Faturalari", "TDR2025000000101.xml"), "rb").read()
        yaz(g + "/satis.xml", satis)
        yaz(g + "/Fatura.XML", alis)
        yaz(g + "/VKN-202403-Y-000001.xml", '<xbrli:xbrl xmlns:gl-cor="urn:x"><gl-cor:entryHeader/></xbrli:xbrl>')
        yaz(g + "/Beratlar_2024.zip", b"PK")
        yaz(g + "/berat_2024.zip", b"PK")
        yaz(g + "/.xml", alis)
        yaz(g + "/bozuk.xml", "<Invoice xmlns='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2'><cbc:ID>")
        shutil.copy(os.path.join(BEYAN, "kdv2_2024_03.pdf"), g + "/kdv2_2024_03.pdf")
        shutil.copy(os.path.join(VERI, "4_KDV2_Beyanname_Tahakkuk", "tahakkuk_2025_03.pdf"), g + "/tahakkuk.pdf")
        ok, o = komut("belge_onizle", {"firmaId": fid, "yollar": [g, g + "/satis.xml"]}, ortam)
        esit("önizleme", True, ok)
        ogeler = o["ogeler"] if ok else []
        esit("öğe sayısı", 10, len(ogeler))
        esit("türler", ["ALIS", "SATIS", "EDEFTER", "KDV2", "KDV1"], [t["kod"] for t in o.get("turler", [])] if ok else [])
        ada = {}
        for x in ogeler:
            ada.setdefault(x["ad"], []).append(x)
            esit("anahtar sırası " + x["ad"], sorted(x.keys()), list(x.keys()))
        s1, s2 = ada.get("satis.xml", [{}, {}])[:2]
        esit("satış türü", "SATIS", s1.get("tur"))
        esit("satış ayrıntısı", "SAT2025000000011 · 05.03.2025 · YILDIZTEPE ENERJİ ÜRETİM A.Ş. · 53.000,00 TL",
             s1.get("ayrinti"))
        esit("satış dönemi", "2025-03", s1.get("donem"))
        esit("satış hedefi", f + "/2_Satis/satis.xml", s1.get("hedef"))
        esit("iki kez verilen dosya", [False, True], [s1.get("var"), s2.get("var")])
        d = ada.get("VKN-202403-Y-000001.xml", [{}])[0]
        esit("defter", ["EDEFTER", "2024-03", "e-Defter 2024-03", f + "/3_eDefter/03/VKN-202403-Y-000001.xml"],
             [d.get("tur"), d.get("donem"), d.get("ayrinti"), d.get("hedef")])
        esit("berat paketi", ["EDEFTER", "e-Defter yardımcı dosyası"],
             [ada.get("Beratlar_2024.zip", [{}])[0].get("tur"), ada.get("Beratlar_2024.zip", [{}])[0].get("ayrinti")])
        for ad, neden in ((".xml", "Tanınmayan dosya türü ya da bozuk XML"),
                          ("bozuk.xml", "Tanınmayan dosya türü ya da bozuk XML"),
                          ("berat_2024.zip", "Arşiv dosyası: içindekileri çıkarıp yeniden seçin.")):
            x = ada.get(ad, [{}])[0]
            esit("tanınmayan " + ad, ["TANINMAYAN", neden, "", False],
                 [x.get("tur"), x.get("ayrinti"), x.get("hedef"), x.get("var")])
        esit("büyük harfli uzantı", "ALIS", ada.get("Fatura.XML", [{}])[0].get("tur"))
        esit("KDV-2", ["KDV2", "KDV-2 beyannamesi 2024/03", "2024-03"],
             [ada.get("kdv2_2024_03.pdf", [{}])[0].get(k) for k in ("tur", "ayrinti", "donem")])
        esit("tahakkuk", ["KDV2", "Tahakkuk fişi 2025/03", "2025-03"],
             [ada.get("tahakkuk.pdf", [{}])[0].get(k) for k in ("tur", "ayrinti", "donem")])

        # Depth: six levels below the start folder found, seven not; and a
        # folder linking back to its parents twice ends at once.
        derin = os.path.join(ev, "derin")
        yaz(derin + "/1/2/3/4/5/alti.xml", "<x/>")
        yaz(derin + "/1/2/3/4/5/6/yedi.xml", "<x/>")
        for i in range(3):
            os.symlink(derin, derin + f"/1/geri{i}")
        ok, o = komut("belge_onizle", {"firmaId": fid, "yollar": [derin]}, ortam)
        esit("derinlik", ["alti.xml"], [x["ad"] for x in o["ogeler"]] if ok else o)

        cok = os.path.join(ev, "cok")
        os.makedirs(cok)
        for i in range(5001):
            open(os.path.join(cok, f"d{i}.txt"), "w").close()
        ok, o = komut("belge_onizle", {"firmaId": fid, "yollar": [cok]}, ortam)
        esit("5000 sınırı ve kalan", [5000, 1], [len(o["ogeler"]), o["alinmayan"]] if ok else o)
        esit("yanıt anahtarları", ["alinmayan", "ogeler", "turler", "uyarilar"], list(o.keys()) if ok else o)

        # ---- odd names: Turkish capitals, a name that is no UTF-8, a FIFO ----
        t = os.path.join(ev, "tuhaf")
        for ad in ("KEBİRLER_2024.zip", "YEVMİYELER.ZIP", "kebırler.zip"):
            yaz(t + "/" + ad, b"PK")
        with open(os.fsencode(t) + b"/fatura-\xff.xml", "wb") as b:
            b.write(alis)
        os.mkfifo(t + "/boru.xml")
        ok, o = komut("belge_onizle", {"firmaId": fid, "yollar": [t]}, ortam)
        esit("tuhaf önizleme", True, ok)
        if ok:
            esit("yardımcı dosyalar", {"KEBİRLER_2024.zip": "EDEFTER", "YEVMİYELER.ZIP": "EDEFTER",
                                       "kebırler.zip": "EDEFTER"}, {x["ad"]: x["tur"] for x in o["ogeler"]})
            esit("okunamayan ad", ["fatura-\ufffd.xml: dosya adı okunamıyor; dosyayı yeniden adlandırın."],
                 o["uyarilar"])

        # ---- intake ----
        yaz(ev + "/ikinci/satis.xml", satis)
        sil = ev + "/silinecek.xml"
        yaz(sil, alis)
        os.utime(g + "/Fatura.XML", (1700000000, 1700000000))
        ogeler = [{"yol": g + "/satis.xml", "tur": "SATIS"}, ["%s/ikinci/satis.xml" % ev, "SATIS"],
                  {"yol": g + "/VKN-202403-Y-000001.xml", "tur": "EDEFTER", "fazla": 1},
                  {"yol": g + "/bozuk.xml", "tur": "TANINMAYAN"}, {"yol": sil, "tur": "ALIS"},
                  {"yol": g + "/Fatura.XML", "tur": "ALIS"}, {"yol": g + "/.", "tur": "ALIS"}]
        os.remove(sil)
        ok, o = komut("belge_ekle", {"firmaId": fid, "ogeler": ogeler}, ortam)
        esit("ekleme", True, ok)
        if ok:
            esit("kopyalanan", {"ALIS": 1, "EDEFTER": 1, "SATIS": 1}, o["kopyalanan"])
            esit("zaten var", 1, o["zaten_var"])
            esit("hatalar", [g + "/bozuk.xml: bu tür için firma klasörü tanımlı değil.",
                             sil + ": Böyle bir dosya ya da dizin yok (os error 2)"], o["hatalar"])
        esit("ay klasörü", True, os.path.isfile(f + "/3_eDefter/03/VKN-202403-Y-000001.xml"))
        st = os.stat(f + "/1_Alis/Fatura.XML")
        esit("değişiklik zamanı", 1700000000, int(st.st_mtime))
        esit("çalıştırma izni yok", 0, st.st_mode & 0o111)
        esit("geçici dosya kalmadı", [], [n for n in os.listdir(f + "/1_Alis") if n.endswith(".gecici")])
        esit("yanlış biçim", False, komut("belge_ekle", {"firmaId": fid, "ogeler": [["a"]]}, ortam)[0])
        ok, o = komut("belge_ekle", {"firmaId": fid, "ogeler": [{"yol": "/proc/self/status", "tur": "ALIS"}]}, ortam)
        esit("boyu tutmayan kopya", ["/proc/self/status: kopya doğrulanamadı, silindi."], o["hatalar"] if ok else o)
        esit("silinen kopya", False, os.path.exists(f + "/1_Alis/status"))

        # A FIFO, a device and a socket among documents: a line each, at once,
        # and the documents around them are copied.
        yuva = t + "/yuva.xml"
        s_ = socket.socket(socket.AF_UNIX)
        s_.bind(yuva)
        ogeler = [{"yol": t + "/KEBİRLER_2024.zip", "tur": "EDEFTER"}, {"yol": t + "/boru.xml", "tur": "ALIS"},
                  {"yol": "/dev/zero", "tur": "ALIS"}, {"yol": yuva, "tur": "ALIS"},
                  {"yol": t + "/YEVMİYELER.ZIP", "tur": "EDEFTER"}]
        ok, o = komut("belge_ekle", {"firmaId": fid, "ogeler": ogeler}, ortam)
        s_.close()
        normal_degil = ": normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı."
        esit("normal olmayan dosyalar", [[t + "/boru.xml" + normal_degil, "/dev/zero" + normal_degil,
                                          yuva + normal_degil], {"EDEFTER": 2}],
             [o["hatalar"], o["kopyalanan"]] if ok else o)

        # Two intakes of one file at once: one copy, one "already there".
        buyuk = ev + "/buyuk.xml"
        with open(buyuk, "wb") as b:
            b.write(b"<Invoice>" + b"x" * (32 << 20))
        sonuclar = []

        def ekle():
            sonuclar.append(komut("belge_ekle", {"firmaId": fid, "ogeler": [{"yol": buyuk, "tur": "ALIS"}]}, ortam))

        isler = [threading.Thread(target=ekle) for _ in range(2)]
        for i in isler:
            i.start()
        for i in isler:
            i.join()
        esit("eş zamanlı ekleme", [0, 1, 1], sorted([sum(r[1]["kopyalanan"].values()) for r in sonuclar] +
                                                  [sum(r[1]["zaten_var"] for r in sonuclar)]))
        esit("eş zamanlı kopyanın boyu", os.path.getsize(buyuk), os.path.getsize(f + "/1_Alis/buyuk.xml"))
        esit("eş zamanlı geçici dosya", [], [n for n in os.listdir(f + "/1_Alis") if n.endswith(".gecici")])

        # ---- summary ----
        a = f + "/1_Alis"
        yaz(a + "/aralik.xml", "<Invoice><cbc:IssueDate>2024-12-31</cbc:IssueDate></Invoice>")
        yaz(a + "/utf16.xml", "<Invoice><cbc:IssueDate>2024-05-01</cbc:IssueDate></Invoice>".encode("utf-16"))
        yaz(a + "/alt/mart.xml", "<Invoice><cbc:IssueDate>2024-03-02</cbc:IssueDate></Invoice>")
        yaz(f + "/3_eDefter/01/VKN-202313-Y-000001.xml", "<x/>")
        # What a killed intake leaves is no document; 8 GiB that are read no
        # further than their head: one with an issue date counts, one without does not.
        yaz(a + "/.orvanta-4194000-0.gecici", "<Invoice><cbc:IssueDate>2024-03-09</cbc:IssueDate>")
        for ad, bas in (("dev.xml", b"<Invoice><cbc:IssueDate>2024-06-01</cbc:IssueDate>"), ("bos_dev.xml", b"")):
            with open(a + "/" + ad, "wb") as b:
                b.write(bas)
                b.truncate(8 << 30)
        yaz(f + "/4_KDV2/kdv1_2024_03.pdf", open(os.path.join(BEYAN, "kdv1_2024_03.pdf"), "rb").read())
        yaz(f + "/5_KDV1/yanlis_klasor.pdf", open(os.path.join(BEYAN, "kdv2_2024_03.pdf"), "rb").read())
        ok, o = komut("belge_ozeti", {"firmaId": fid, "yil": 2024}, ortam)
        esit("özet", True, ok)
        if ok:
            aylar = o["aylar"]
            esit("aralık", 1, aylar[11]["alis"])
            esit("mart", {"alis": 1, "alis_tevkifatli": 0, "edefter": 1, "kdv1": 1, "kdv2": 1, "satis": 0}, aylar[2])
            esit("haziran", 1, aylar[5]["alis"])
            esit("diğer aylar", 0, sum(sum(m.values()) for i, m in enumerate(aylar) if i not in (2, 5, 11)))
            esit("klasör kartları", ["ALIS", "SATIS", "EDEFTER", "KDV2", "KDV1"], [k["tur"] for k in o["klasorler"]])
            k0 = o["klasorler"][0]
            esit("alış kartı", [True, f + "/1_Alis", 7], [k0["var"], k0["yol"], k0["adet"]])
        ok, o = komut("belge_ozeti", {"firmaId": fid, "yil": 2025}, ortam)
        esit("2025'te aralık yok", 0, o["aylar"][11]["alis"] if ok else o)
        esit("yıl metin olamaz", False, komut("belge_ozeti", {"firmaId": fid, "yil": "2024"}, ortam)[0])

        # ---- folder list ----
        s = f + "/2_Satis"
        for i in range(3498):
            open(os.path.join(s, f"f{i:04d}.xml"), "w").close()
        yaz(s + "/2024/a.xml", "")
        yaz(s + "/2024-ozet.xml", "")
        yaz(s + "/.orvanta-4194000-1.gecici", "")
        os.utime(s + "/2024-ozet.xml", (-100, -100))
        ok, o = komut("belge_dosyalari", {"firmaId": fid, "tur": "SATIS"}, ortam)
        esit("liste", True, ok)
        if ok:
            esit("toplam", 3501, o["toplam"])
            esit("en çok 3000", 3000, len(o["dosyalar"]))
            esit("yol sırası", ["a.xml", "2024-ozet.xml", "f0000.xml"], [x["ad"] for x in o["dosyalar"][:3]])
            esit("1970 öncesi", 0, o["dosyalar"][1]["zaman"])
            esit("zaman", int(os.stat(s + "/f0000.xml").st_mtime), o["dosyalar"][2]["zaman"])
        esit("tanınmayan tür", (False, "Bu tür için klasör tanımlı değil."),
             komut("belge_dosyalari", {"firmaId": fid, "tur": "TANINMAYAN"}, ortam))

        # ---- older one-step intake ----
        ok, o = komut("dosya_al", {"firmaId": fid, "yollar": [g]}, ortam)
        esit("dosya_al", True, ok)
        if ok:
            # The broken invoice goes to the purchases (no sale of the company),
            # the packages and the name without an extension are listed.
            esit("dosya_al sayıları", [1, 0, 0, 2, 0, 3, 9],
                 [o["alis"], o["defter"], o["kdv1"], o["kdv2"], o["satis"], o["zaten_var"], o["toplam"]])
            esit("dosya_al tanınmayanlar", sorted([g + "/Beratlar_2024.zip", g + "/berat_2024.zip", g + "/.xml"]),
                 sorted(o["taninmayan"]))
            esit("bozuk fatura alışlara", True, os.path.isfile(f + "/1_Alis/bozuk.xml"))
        bos = dict(firma, id="bos-kdv1", kdv1_dir=" ")
        yaz(os.path.join(ev, ".local/share/com.orvanta.desktop/firmalar/bos-kdv1/firma.json"), json.dumps(bos))
        esit("dosya_al klasörsüz", (False, "Önce firma klasörlerini tanımlayın (Firmalar > Ayarlar)."),
             komut("dosya_al", {"firmaId": "bos-kdv1", "yollar": [g + "/satis.xml"]}, ortam))
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    for h in hatalar:
        print("HATA:", h)
    if not hatalar:
        print("orvanta_komut belge sınaması geçti")
    return 1 if hatalar else 0


if __name__ == "__main__":
    sys.exit(main())
