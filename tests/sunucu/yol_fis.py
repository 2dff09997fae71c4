"""Receipt reading (/functions/v1/fis-oku) of the stand-in backend.

The function needs a live session, like the remote procedures, and answers
{"sonuc": ...} with a canned reading. A test sets the reading and scripts the
next answers with POST /_test/fis:
    {"sonuc": {...}}                        the reading answered from now on
    {"yanitlar": [{"durum": 422, "govde": {...}} | {"durum": 200, "ham": "<html>"},
                  {"gecikme_ms": 1500, ...}]}  answered in order, before the canned one
Every request, photo included, is in the request log (/_test/istekler)."""
import sys
import time

VARSAYILAN_SONUC = {
    "tarih": "2025-03-14", "belge_turu": "AKARYAKIT", "belge_no": "F-000123",
    "satici_unvan": "Kuzey Akaryakıt Ltd. Şti.", "satici_vkn": "1234567890", "toplam": 1500.5,
    "kdv_ozeti": [{"oran": 20, "kdv": 250.08}], "aciklama": "34 ABC 123", "guven": 0.93, "uyarilar": [],
    "kalemler": [{"ad": "Motorin", "miktar": 30.5, "birim": "LT", "tutar": 1500.5, "kdv_orani": 20}],
}


def kaydet(sunucu):
    # The stand-in's own module, whether it runs as a script or was imported.
    ana = sys.modules[type(sunucu).__module__]
    Yanit, oturum_kullanicisi = ana.Yanit, ana.oturum_kullanicisi

    def ek(s):
        d = s.durum
        if "fis" not in d.ek:
            d.ek["fis"] = {"sonuc": dict(VARSAYILAN_SONUC), "yanitlar": []}
        return d.ek["fis"]

    def fis_oku(s, i):
        with s.durum.kilit:
            oturum_kullanicisi(s, i)
            f = ek(s)
            y = f["yanitlar"].pop(0) if f["yanitlar"] else None
            sonuc = f["sonuc"]
        if y is None:
            return 200, {"sonuc": sonuc}
        if y.get("gecikme_ms"):
            time.sleep(y["gecikme_ms"] / 1000.0)
        durum = y.get("durum", 200)
        if "ham" in y:
            raise Yanit(durum, ham=y["ham"].encode("utf-8"))
        return durum, y.get("govde", {"sonuc": sonuc})

    def t_fis(s, i):
        g = i.govde if isinstance(i.govde, dict) else {}
        with s.durum.kilit:
            f = ek(s)
            if "sonuc" in g:
                f["sonuc"] = g["sonuc"]
            f["yanitlar"].extend(g.get("yanitlar", []))
        return 200, {}

    sunucu.yol_ekle("POST", "/functions/v1/fis-oku", fis_oku)
    sunucu.yol_ekle("POST", "/_test/fis", t_fis)
