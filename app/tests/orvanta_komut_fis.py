#!/usr/bin/python3
"""orvanta_komut on the receipt store, in a temporary HOME with the refund
tests' company: names of saved receipts, the checks of a save, the list's
order and what it leaves out, deletion, and two companies whose purchase
folders share a parent.

    orvanta_komut_fis.py ORVANTA_KOMUT
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

ARAC = sys.argv[1]
KOK = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
VERI = os.path.join(KOK, "motor", "tests", "veri", "iade_firma")
hatalar = []
FOTO = base64.b64encode(b"\xff\xd8\xff\xe0 bir fis fotografi \xff\xd9").decode()


def esit(aciklama, beklenen, gelen):
    if beklenen != gelen:
        hatalar.append(f"{aciklama}: beklenen {beklenen!r}, gelen {gelen!r}")


def komut(ad, arg, ortam):
    r = subprocess.run([ARAC, ad, json.dumps(arg)], capture_output=True, text=True, env=ortam, timeout=60)
    if r.returncode == 0:
        return True, json.loads(r.stdout)
    return False, r.stderr.strip()


def firma_yaz(ev, fid, alis):
    f = json.load(open(os.path.join(VERI, "firma.json"), encoding="utf-8"))
    f.update({"id": fid, "alis_dir": alis})
    k = os.path.join(ev, ".local/share/com.orvanta.desktop/firmalar", fid)
    os.makedirs(k, exist_ok=True)
    with open(os.path.join(k, "firma.json"), "w", encoding="utf-8") as d:
        json.dump(f, d, ensure_ascii=False)


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-fis-")
    try:
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8", "TZ": "UTC"}
        firma_yaz(ev, "karacam", ev + "/Firma/1_Alis_Faturalari")
        fisler = ev + "/Firma/7_Fisler"
        ok, o = komut("fis_listesi", {"firmaId": "karacam"}, ortam)
        esit("ilk liste", (True, {"fisler": [], "klasor": fisler}), (ok, o))

        def kaydet(kayit, goruntu=None):
            arg = {"firmaId": "karacam", "kayit": kayit}
            if goruntu is not None:
                arg["goruntu"] = goruntu
            return komut("fis_kaydet", arg, ortam)

        fis = {"tarih": "2025-03-14", "satici_unvan": "Kuzey Akaryakıt Ltd. Şti.", "toplam": 1500.5, "belge_turu":
               "AKARYAKIT", "kalemler": [{"tutar": 1500.5, "ad": "Motorin"}], "guven": 0.93}
        kok = fisler + "/2025-03/2025-03-14_Kuzey_Akaryakıt_Ltd__Şti_1500,50"
        esit("ilk kayıt", (True, {"yol": kok + ".json"}), kaydet(fis))
        metin = open(kok + ".json", encoding="utf-8").read()
        kayit = json.loads(metin)
        esit("biçim", json.dumps(kayit, ensure_ascii=False, indent=2, sort_keys=True), metin)
        esit("kayıt zamanı", 16, len(kayit.get("kayit_zamani", "")))
        esit("iç nesnenin anahtarları sıralı", ["ad", "tutar"], list(kayit["kalemler"][0].keys()))
        esit("ikinci kayıt", (True, {"yol": kok + "_2.json"}), kaydet(fis, FOTO))
        ilk_iki = [open(kok + e, "rb").read() for e in (".json", "_2.json", "_2.jpg")]
        esit("üçüncü kayıt", (True, {"yol": kok + "_3.json"}), kaydet(fis, FOTO))
        esit("üçüncünün fotoğrafı", base64.b64decode(FOTO), open(kok + "_3.jpg", "rb").read())
        esit("fotoğrafın adı", "2025-03-14_Kuzey_Akaryakıt_Ltd__Şti_1500,50_3.jpg",
             json.load(open(kok + "_3.json", encoding="utf-8"))["resim"])
        esit("ilk ikisi değişmedi", ilk_iki, [open(kok + e, "rb").read() for e in (".json", "_2.json", "_2.jpg")])

        adlar = [
            ({"tarih": "2025-03-14", "satici_unvan": "x", "toplam": 0.125}, "2025-03-14_x_0,12"),
            ({"tarih": "2025-03-14", "satici_unvan": "***", "toplam": 1500}, "2025-03-14__1500,00"),
            ({"tarih": "2025-03-14", "toplam": 1500}, "2025-03-14_fis_1500,00"),
            ({"tarih": "2025-03-14", "satici_unvan": 5, "toplam": 100}, "2025-03-14_fis_100,00"),
            ({"tarih": "2025-03-14", "satici_unvan": "y", "toplam": 999999999999.99}, "2025-03-14_y_999999999999,99"),
        ]
        for k, ad in adlar:
            esit("ad " + ad, (True, {"yol": fisler + "/2025-03/" + ad + ".json"}), kaydet(k))
        ok, o = kaydet({"tarih": "2025-03-15", "toplam": 10, "resim": "../x.jpg"})
        esit("dışarıyı gösteren resim atılır", False, "resim" in json.load(open(o["yol"])) if ok else o)
        ok, o = kaydet({"tarih": "2025-03-15", "toplam": 11, "resim": "eski.jpg"})
        esit("düz resim adı kalır", "eski.jpg", json.load(open(o["yol"])).get("resim") if ok else o)

        ret = [
            ({"tarih": "2025-3-5", "toplam": 1}, None, "Fiş tarihi gerekli (GG.AA.YYYY)."),
            ({"tarih": "2025-02-30", "toplam": 1}, None, "Fiş tarihi gerekli (GG.AA.YYYY)."),
            ({}, None, "Fiş tarihi gerekli (GG.AA.YYYY)."),
            ([1], None, "Fiş tarihi gerekli (GG.AA.YYYY)."),
            ({"tarih": "2026-01-05", "toplam": 0}, None, "Fiş toplamı sıfırdan büyük olmalı."),
            ({"tarih": "2026-01-05", "toplam": -5}, None, "Fiş toplamı sıfırdan büyük olmalı."),
            ({"tarih": "2026-01-05", "toplam": "12,50"}, None, "Fiş toplamı sıfırdan büyük olmalı."),
            ({"tarih": "2026-01-05", "toplam": 3}, "bu base64 değil!", "Görüntü çözülemedi."),
            ({"tarih": "2026-01-05", "toplam": 1e22}, None, "Fiş toplamı en fazla 999.999.999.999,99 TL olabilir."),
            ({"tarih": "2026-01-05", "toplam": 1000000000000}, None,
             "Fiş toplamı en fazla 999.999.999.999,99 TL olabilir."),
        ]
        for k, g, mesaj in ret:
            esit("ret " + json.dumps(k), (False, mesaj), kaydet(k, g))
        esit("reddedilen kayıt klasör açmaz", False, os.path.exists(fisler + "/2026-01"))

        # ---- list ----
        nisan = kaydet({"tarih": "2025-04-01", "toplam": 7})[1]["yol"]
        yaz = lambda y, m: open(y, "w", encoding="utf-8").write(m)  # noqa: E731
        os.makedirs(fisler + "/elle", exist_ok=True)
        yaz(fisler + "/elle/tarihsiz.json", '{"toplam": 4}')
        yaz(fisler + "/elle/FIS.JSON", '{"tarih": "2030-01-01"}')
        yaz(fisler + "/elle/bozuk.json", '{"tarih": ')
        yaz(fisler + "/elle/dizi.json", "[1, 2]")
        # A photo name that leaves the record's folder names no photo, though the file is there.
        yaz(fisler + "/elle/disari.json", json.dumps({"tarih": "2025-01-02", "resim": "../2025-03/" +
                                                      os.path.basename(kok) + "_3.jpg"}))
        os.remove(kok + "_2.jpg")
        ok, o = komut("fis_listesi", {"firmaId": "karacam"}, ortam)
        esit("liste", True, ok)
        if ok:
            yollar = [f["yol"] for f in o["fisler"]]
            esit("nisan önce", nisan, yollar[0])
            esit("tarihsizler sonda", sorted([fisler + "/elle/tarihsiz.json", fisler + "/elle/dizi.json"]),
                 sorted(yollar[-2:]))
            esit("dışarıda kalanlar", [], [y for y in yollar if y.endswith(("FIS.JSON", "bozuk.json"))])
            esit("sayı", 14, len(yollar))
            resim = {f["yol"]: f["resim"] for f in o["fisler"]}
            esit("silinen fotoğraf", None, resim[kok + "_2.json"])
            esit("duran fotoğraf", kok + "_3.jpg", resim[kok + "_3.json"])
            esit("klasör dışını gösteren fotoğraf", None, resim[fisler + "/elle/disari.json"])
            esit("anahtarlar", ["kayit", "resim", "yol"], list(o["fisler"][0].keys()))

        # ---- delete ----
        for yol in (kok + "_3.jpg", fisler + "/elle/FIS.JSON", os.path.join(VERI, "firma.json")):
            esit("silinemez " + os.path.basename(yol), (False, "Bu dosya silinemez."),
                 komut("fis_sil", {"firmaId": "karacam", "yol": yol}, ortam))
        esit("yok", (False, "Dosya bulunamadı."), komut("fis_sil", {"firmaId": "karacam", "yol": fisler + "/yok.json"}, ortam))
        esit("sil", (True, None), komut("fis_sil", {"firmaId": "karacam", "yol": kok + "_3.json"}, ortam))
        esit("fotoğrafıyla", [False, False], [os.path.exists(kok + "_3.json"), os.path.exists(kok + "_3.jpg")])
        esit("fotoğrafı gitmiş kayıt", (True, None), komut("fis_sil", {"firmaId": "karacam", "yol": kok + "_2.json"}, ortam))

        # ---- folders ----
        firma_yaz(ev, "bos", " ")
        firma_yaz(ev, "kok", "/")
        for fid, mesaj in (("bos", "Önce firma klasörlerini tanımlayın (Firmalar)."), ("kok", "Firma klasörü çözülemedi.")):
            for ad, arg in (("fis_listesi", {}), ("fis_kaydet", {"kayit": fis}), ("fis_sil", {"yol": "/x.json"})):
                esit(f"{ad} {fid}", (False, mesaj), komut(ad, dict(arg, firmaId=fid), ortam))
        # A second company whose purchases lie beside the first one's: the
        # receipts would mix, so neither uses the folder, nor opens its photos.
        firma_yaz(ev, "komsu", ev + "/Firma/1_Alis_Komsu")
        paylasim = ("Bu fiş klasörünü başka bir firma da kullanıyor: " + fisler +
                    ". Firmaların alış faturası klasörlerini ayırın.")
        for fid in ("karacam", "komsu"):
            esit("paylaşılan liste " + fid, (False, paylasim), komut("fis_listesi", {"firmaId": fid}, ortam))
            esit("paylaşılan kayıt " + fid, (False, paylasim), kaydet(fis) if fid == "karacam" else
                 komut("fis_kaydet", {"firmaId": fid, "kayit": fis}, ortam))
            esit("paylaşılan silme " + fid, (False, paylasim),
                 komut("fis_sil", {"firmaId": fid, "yol": kok + ".json"}, ortam))
            esit("paylaşılan klasördeki dosya açılmaz " + fid, (False, "Bu dosya firmanın klasörleri dışında."),
                 komut("yol_ac", {"firmaId": fid, "yol": kok + ".json", "klasordeGoster": True}, ortam))
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    for h in hatalar:
        print("HATA:", h)
    if not hatalar:
        print("orvanta_komut fiş sınaması geçti")
    return 1 if hatalar else 0


if __name__ == "__main__":
    sys.exit(main())
