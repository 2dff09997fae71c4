#!/usr/bin/python3
"""orvanta_komut on the program's own files under faults, in a temporary HOME:
a FIFO in place of each store, the log and the update files answers at once;
saves of one store by many processes at once all land; an oversized settings
file is passed over without being read.

Every command runs with a generous time limit: a command that would wait for
ever is killed and the case fails, rather than the test hanging.

    orvanta_komut_depo.py ORVANTA_KOMUT
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile

ARAC = sys.argv[1]
SINIR = 30  # seconds; each case answers in well under one
hatalar = []


def esit(aciklama, beklenen, gelen):
    if beklenen != gelen:
        hatalar.append(f"{aciklama}: beklenen {beklenen!r}, gelen {gelen!r}")


def komut(ad, arg, ortam):
    """(ok, answer or message, stderr); None when the command did not end in time."""
    try:
        r = subprocess.run([ARAC, ad, json.dumps(arg)], capture_output=True, text=True, env=ortam, timeout=SINIR)
    except subprocess.TimeoutExpired:
        return None
    if r.returncode == 0:
        return True, json.loads(r.stdout), r.stderr
    return False, r.stderr.strip().splitlines()[-1] if r.stderr.strip() else "", r.stderr


def fifo_yap(yol):
    if os.path.lexists(yol):
        os.remove(yol)
    os.mkfifo(yol, 0o600)


def fifo_durumlari(ortam, veri):
    firma = os.path.join(veri, "firmalar", "f1")
    normal_degil = "normal bir dosya değil (FIFO, aygıt ya da soket)"
    # (file, command, argument, check of (ok, answer)): each file a FIFO in turn.
    durumlar = [
        ("ayarlar.json", "ayar_oku", {}, lambda ok, c: (ok, c) == (True, {"tema": "acik"})),
        ("ayarlar.json", "ayar_yaz", {"deger": {"tema": "koyu"}}, lambda ok, c: not ok and normal_degil in c),
        ("oturum.json", "oturum_oku", {}, lambda ok, c: (ok, c) == (True, None)),
        ("oturum.json", "oturum_kaydet", {"durum": {"ekran": "iade"}}, lambda ok, c: not ok and normal_degil in c),
        ("firmalar/f1/firma.json", "firma_getir", {"id": "f1"}, lambda ok, c: ok and c["unvan"] == "Örnek A.Ş."),
        ("firmalar/f1/firma.json", "firma_listesi", {}, lambda ok, c: ok and [f["id"] for f in c] == ["f1"]),
        ("firmalar/f1/firma.json", "firma_kaydet", {"firma": {"id": "f1", "unvan": "B", "vkn": "1234567890"}},
         lambda ok, c: not ok and normal_degil in c),
        ("firmalar/f1/yok_sayilanlar.json", "yok_say_listesi", {"firmaId": "f1"}, lambda ok, c: (ok, c) == (True, [])),
        ("firmalar/f1/yok_sayilanlar.json", "yok_say_ekle",
         {"istek": {"firma_id": "f1", "donem": "2025-03", "fatura_no": "A1"}},
         lambda ok, c: not ok and "Yok sayılanlar dosyası okunamıyor" in c),
        ("firmalar/f1/fatura_durumlari.json", "fatura_durum_kayitlari", {"firmaId": "f1"},
         lambda ok, c: not ok and c.startswith("Fatura durumları dosyası okunamıyor") and normal_degil in c),
        ("firmalar/f1/fatura_durumlari.json", "fatura_durum_isaretle",
         {"istek": {"firma_id": "f1", "fatura_no": "A1", "durum": "IPTAL"}},
         lambda ok, c: not ok and "Fatura durumları dosyası okunamıyor" in c),
        ("firmalar/f1/kit_ayarlari.json", "kit_ayar_oku", {"firmaId": "f1"},
         lambda ok, c: (ok, c) == (True, {"ek_muaf_kelime": [], "muaf_vkn": [], "zorunlu_vkn": []})),
        ("firmalar/f1/kit_ayarlari.json", "kit_ayar_yaz",
         {"istek": {"firma_id": "f1", "muaf_vkn": [], "zorunlu_vkn": [], "ek_muaf_kelime": []}},
         lambda ok, c: not ok and normal_degil in c),
        # The status file is written after each change; a failed write is not the command's.
        ("guncelleme_durumu.json", "guncelleme_kapanista_kur", {"ac": True}, lambda ok, c: (ok, c) == (True, None)),
        # No backend here: the check falls back to the cached policy.
        ("guncelleme_politika.json", "guncelleme_denetle", {}, lambda ok, c: ok and c["asama"] == "bos"),
        ("gunluk/orvanta.log", "gunluk_yaz", {"duzey": "HATA", "mesaj": "deneme"}, lambda ok, c: (ok, c) == (True, None)),
        ("gunluk/orvanta.log", "tanilama_topla", {}, lambda ok, c: ok and c["son_gunluk"] == []),
    ]
    for ad, ad_komut, arg, denetim in durumlar:
        yol = os.path.join(veri, ad)
        yedek = None
        if os.path.lexists(yol) and not os.path.islink(yol):
            yedek = yol + ".asil"
            shutil.copyfile(yol, yedek)
        fifo_yap(yol)
        r = komut(ad_komut, arg, ortam)
        if r is None:
            hatalar.append(f"{ad} FIFO iken {ad_komut} {SINIR} s içinde bitmedi")
        elif not denetim(r[0], r[1]):
            hatalar.append(f"{ad} FIFO iken {ad_komut}: {r[0]} {r[1]!r}")
        elif ad.endswith(".log") and ad_komut == "gunluk_yaz":
            esit("günlük uyarısı bir kez", 1, r[2].count(normal_degil))
        # Nothing took the FIFO's place: a write that refused left it.
        esit(f"{ad} yerinde", True, os.path.exists(yol) and not os.path.isfile(yol))
        os.remove(yol)
        if yedek:
            os.replace(yedek, yol)


def paralel_kayitlar(ortam, veri):
    """Sixteen processes add to one ignore list at once: every entry lands."""
    adet = 16
    surecler = [
        subprocess.Popen([ARAC, "yok_say_ekle", json.dumps(
            {"istek": {"firma_id": "f1", "donem": "2025-03", "fatura_no": f"ABC2025{i:09d}", "neden": f"n{i}"}})],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ortam) for i in range(adet)
    ]
    for s in surecler:
        try:
            cikti, hata = s.communicate(timeout=SINIR)
        except subprocess.TimeoutExpired:
            s.kill()
            s.communicate()
            hatalar.append("paralel yok_say_ekle bitmedi")
            continue
        esit("paralel yok_say_ekle", (0, b"null\n"), (s.returncode, cikti))
    r = komut("yok_say_listesi", {"firmaId": "f1"}, ortam)
    esit("paralel kayıtların hepsi", sorted(f"ABC2025{i:09d}" for i in range(adet)),
         sorted(e["fatura_no"] for e in r[1]) if r and r[0] else r)


def buyuk_ayar_dosyasi(ortam, veri):
    """A 2 GiB settings file (sparse) is damaged for the reader: the backup
    answers, and neither the read nor a write over it reads it."""
    yol = os.path.join(veri, "ayarlar.json")
    with open(yol, "wb") as f:
        f.truncate(2 << 30)
    for ad, arg, beklenen in [("ayar_oku", {}, (True, {"tema": "acik"})),
                              ("ayar_yaz", {"deger": {"tema": "koyu"}}, (True, None))]:
        s = subprocess.Popen([ARAC, ad, json.dumps(arg)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ortam)
        try:
            cikti, _ = s.communicate(timeout=SINIR)
        except subprocess.TimeoutExpired:
            s.kill()
            s.communicate()
            hatalar.append(f"büyük ayar dosyasıyla {ad} bitmedi")
            continue
        # The peak of this child alone: the largest of the children waited for so far.
        tepe = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
        esit(f"büyük ayar dosyası: {ad}", beklenen, (s.returncode == 0, json.loads(cikti) if cikti else None))
        if tepe > 300 << 20:
            hatalar.append(f"büyük ayar dosyası: {ad} {tepe >> 20} MB bellek kullandı")
    # The oversized file was never a good store: the backup is still the last good one.
    esit("yedek", {"tema": "acik"}, json.load(open(os.path.join(veri, "ayarlar.bak"), encoding="utf-8")))
    esit("yeni ayar", {"tema": "koyu"}, json.load(open(yol, encoding="utf-8")))


def main():
    ev = tempfile.mkdtemp(prefix="orvanta-depo-")
    try:
        ortam = {"PATH": os.environ.get("PATH", "/usr/bin"), "HOME": ev, "LANG": "C.UTF-8", "TZ": "UTC"}
        veri = os.path.join(ev, ".local/share/com.orvanta.desktop")
        # Each store written twice, so that its backup holds the first content.
        for deger in ({"tema": "acik"}, {"tema": "orta"}):
            esit("ayar", True, komut("ayar_yaz", {"deger": deger}, ortam)[0])
        for unvan in ("Örnek A.Ş.", "Örnek Ltd."):
            esit("firma", True, komut("firma_kaydet", {"firma": {"id": "f1", "unvan": unvan, "vkn": "1234567890"}},
                                      ortam)[0])
        esit("günlük", True, komut("gunluk_yaz", {"duzey": "BILGI", "mesaj": "ilk"}, ortam)[0])
        fifo_durumlari(ortam, veri)
        paralel_kayitlar(ortam, veri)
        # The backup now holds "orta" after the FIFO round's restore; start again from a known pair.
        for deger in ({"tema": "acik"}, {"tema": "orta"}):
            komut("ayar_yaz", {"deger": deger}, ortam)
        buyuk_ayar_dosyasi(ortam, veri)
    finally:
        shutil.rmtree(ev, ignore_errors=True)
    for h in hatalar:
        print("HATA:", h)
    if not hatalar:
        print("depo sınaması geçti")
    return 1 if hatalar else 0


if __name__ == "__main__":
    sys.exit(main())
