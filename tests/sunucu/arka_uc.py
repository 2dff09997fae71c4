#!/usr/bin/python3
"""Loopback stand-in for the hosted backend, for tests only.

Serves the authentication routes (/auth/v1/...), the remote procedures
(/rest/v1/rpc/...) and the test controls (/_test/...). Further route sets
(updates, receipt reading) live in files named yol_*.py beside this one;
each defines kaydet(sunucu) and adds its routes with sunucu.yol_ekle().

Prints the port it listens on as the first line of stdout, then serves until
its lifetime (--omur seconds) ends. Standard library only.
"""
import argparse
import importlib.util
import json
import os
import pathlib
import secrets
import ssl
import string
import struct
import sys
import threading
import time
import uuid
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

VARSAYILAN_ANAHTAR = "sb_publishable_deneme_anahtari_0123456789abcde"


class Yanit(Exception):
    """Raised by a route to answer at once."""

    def __init__(self, durum, govde=None, ham=None):
        super().__init__(durum)
        self.durum = durum
        self.govde = govde
        self.ham = ham


def hata(durum, **alanlar):
    raise Yanit(durum, alanlar)


_bombalar = {}


def gzip_bombasi(mib):
    """A gzip body of about mib KiB that unpacks to mib MiB of zeros: one
    fully flushed deflate piece of 1 MiB, repeated."""
    if mib not in _bombalar:
        blok = bytes(1 << 20)
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        parca = c.compress(blok) + c.flush(zlib.Z_FULL_FLUSH)
        son = c.flush()
        crc = 0
        for _ in range(mib):
            crc = zlib.crc32(blok, crc)
        _bombalar[mib] = (b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + parca * mib + son +
                          struct.pack("<II", crc & 0xFFFFFFFF, (mib << 20) & 0xFFFFFFFF))
    return _bombalar[mib]


class Durum:
    """Everything the backend remembers; reset by /_test/sifirla."""

    def __init__(self):
        self.kilit = threading.RLock()
        self.sifirla()

    def sifirla(self):
        with self.kilit:
            self.kullanicilar = {}     # lower-cased e-mail -> user
            self.erisimler = {}        # access token -> {kullanici, bitis, yenileme}
            self.yenilemeler = {}      # refresh token -> {kullanici, kullanildi}
            self.burolar = {}          # office id -> {unvan}
            self.uyelikler = {}        # user id -> {buro, rol, ad, aktif, olusturma}
            self.davetler = {}         # code -> {buro, eposta, rol, bitis, kullanildi}
            self.hata_bildirimleri = []
            self.geri_bildirimler = []
            self.telefon = {}          # code -> {kullanici, bitis, ogeler}
            self.istekler = []
            self.arizalar = []
            self.ayar = {"otomatik_onay": True, "erisim_omru": 3600, "kayit_kapali": False}
            self.ek = {}               # free room for the route sets of yol_*.py

    def kullanici_ekle(self, eposta, parola, onayli=True):
        k = {"id": str(uuid.uuid4()), "email": eposta, "parola": parola, "onayli": onayli}
        self.kullanicilar[eposta.lower()] = k
        return k

    def kullanici_id(self, kid):
        for k in self.kullanicilar.values():
            if k["id"] == kid:
                return k
        return None

    def oturum_ac(self, k):
        simdi = int(time.time())
        omur = int(self.ayar["erisim_omru"])
        erisim = "erisim-" + secrets.token_hex(16)
        yenileme = "yenileme-" + secrets.token_hex(16)
        self.erisimler[erisim] = {"kullanici": k["id"], "bitis": simdi + omur, "yenileme": yenileme}
        self.yenilemeler[yenileme] = {"kullanici": k["id"], "kullanildi": False}
        return {
            "access_token": erisim,
            "token_type": "bearer",
            "expires_in": omur,
            "expires_at": simdi + omur,
            "refresh_token": yenileme,
            "user": {"id": k["id"], "email": k["email"], "aud": "authenticated"},
        }


class Sunucu:
    def __init__(self, anahtar):
        self.anahtar = anahtar
        self.durum = Durum()
        self.yollar = []  # (method, prefix, function(istek) -> (status, body))

    def yol_ekle(self, yontem, onek, islev):
        self.yollar.append((yontem, onek, islev))

    def bul(self, yontem, yol):
        en_iyi = None
        for y, onek, islev in self.yollar:
            if y == yontem and (yol == onek or (onek.endswith("/") and yol.startswith(onek))):
                if en_iyi is None or len(onek) > len(en_iyi[0]):
                    en_iyi = (onek, islev)
        return en_iyi[1] if en_iyi else None


class Istek:
    def __init__(self, yontem, yol, sorgu, basliklar, ham):
        self.yontem = yontem
        self.yol = yol
        self.sorgu = sorgu
        self.basliklar = basliklar
        self.ham = ham
        try:
            self.govde = json.loads(ham.decode("utf-8")) if ham else None
        except (ValueError, UnicodeDecodeError):
            self.govde = None

    def alan(self, ad, varsayilan=None):
        return self.govde.get(ad, varsayilan) if isinstance(self.govde, dict) else varsayilan

    def tasiyici(self):
        a = self.basliklar.get("authorization", "")
        return a[7:] if a.startswith("Bearer ") else None


# ---- authentication -------------------------------------------------------

def auth_token(s, i):
    d = s.durum
    tur = dict(p.split("=", 1) for p in i.sorgu.split("&") if "=" in p).get("grant_type")
    with d.kilit:
        if tur == "password":
            k = d.kullanicilar.get(str(i.alan("email", "")).lower())
            if not k or k["parola"] != i.alan("password"):
                hata(400, error_code="invalid_credentials", msg="Invalid login credentials")
            if not k["onayli"]:
                hata(400, error_code="email_not_confirmed", msg="Email not confirmed")
            return 200, d.oturum_ac(k)
        if tur == "refresh_token":
            y = d.yenilemeler.get(i.alan("refresh_token"))
            if not y:
                hata(400, error_code="refresh_token_not_found", msg="Invalid Refresh Token: Refresh Token Not Found")
            if y["kullanildi"]:
                hata(400, error_code="refresh_token_already_used", msg="Invalid Refresh Token: Already Used")
            y["kullanildi"] = True
            return 200, d.oturum_ac(d.kullanici_id(y["kullanici"]))
    hata(400, error_code="validation_failed", msg="unsupported_grant_type")


def auth_signup(s, i):
    d = s.durum
    eposta, parola = i.alan("email"), i.alan("password")
    with d.kilit:
        if d.ayar["kayit_kapali"]:
            hata(422, error_code="signup_disabled", msg="Signups not allowed for this instance")
        if not isinstance(eposta, str) or "@" not in eposta:
            hata(400, error_code="validation_failed", msg="Unable to validate email address: invalid format")
        if not isinstance(parola, str) or len(parola) < 8:
            hata(422, error_code="weak_password", msg="Password should be at least 8 characters.")
        if eposta.lower() in d.kullanicilar:
            hata(422, error_code="user_already_exists", msg="User already registered")
        k = d.kullanici_ekle(eposta, parola, onayli=d.ayar["otomatik_onay"])
        if k["onayli"]:
            return 200, d.oturum_ac(k)
        return 200, {"id": k["id"], "email": eposta, "confirmation_sent_at": "2026-12-15T10:00:00Z"}


def auth_eposta(s, i):
    e = i.alan("email")
    if not isinstance(e, str) or "@" not in e:
        hata(422, error_code="validation_failed", msg="Unable to validate email address: invalid format")
    return 200, {}


def auth_logout(s, i):
    d = s.durum
    with d.kilit:
        e = d.erisimler.pop(i.tasiyici() or "", None)
        if not e:
            hata(401, message="JWT expired")
        y = d.yenilemeler.get(e["yenileme"])
        if y:
            y["kullanildi"] = True
    return 204, None


# ---- remote procedures ----------------------------------------------------

ROLLER = ("buro_yoneticisi", "uzman", "goruntuleyici")
KOD_HARFLERI = string.ascii_uppercase + string.digits


def oturum_kullanicisi(s, i):
    d = s.durum
    e = d.erisimler.get(i.tasiyici() or "")
    if not e or e["bitis"] <= time.time():
        hata(401, code="PGRST301", message="JWT expired")
    return d.kullanici_id(e["kullanici"])


def uyelik(s, k, yonetici=False):
    u = s.durum.uyelikler.get(k["id"])
    if not u:
        hata(400, message="PROFIL_YOK: Hesabınız henüz bir büroya bağlı değil.")
    if not u["aktif"]:
        hata(403, message="HESAP_PASIF: Hesabınız büro yöneticisi tarafından devre dışı bırakıldı.")
    if yonetici and u["rol"] != "buro_yoneticisi":
        hata(403, message="YETKI_YOK: Bu işlem için büro yöneticisi olmalısınız.")
    return u


def rpc(s, i):
    ad = i.yol[len("/rest/v1/rpc/"):]
    islev = RPC.get(ad)
    if not islev:
        hata(404, code="PGRST202", message="Could not find the function public.%s" % ad)
    d = s.durum
    with d.kilit:
        k = oturum_kullanicisi(s, i)
        a = i.govde if isinstance(i.govde, dict) else {}
        return islev(s, k, a)


def simdi_metni():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def rpc_profil_bilgisi(s, k, a):
    u = s.durum.uyelikler.get(k["id"])
    if not u:
        return 200, {"profil_var": False, "rol": None, "aktif": False, "buro": None}
    return 200, {"profil_var": True, "rol": u["rol"], "aktif": u["aktif"],
                 "buro": s.durum.burolar[u["buro"]]["unvan"], "ad": u["ad"]}


def rpc_kayit_tamamla(s, k, a):
    d = s.durum
    if k["id"] in d.uyelikler:
        hata(400, message="ZATEN_UYE: Hesabınız zaten bir büroya bağlı.")
    unvan, ad = str(a.get("p_buro_unvan") or "").strip(), str(a.get("p_ad") or "").strip()
    if not unvan or not ad:
        hata(400, message="GECERSIZ: Büro unvanı ve adınız gerekli.")
    bid = str(uuid.uuid4())
    d.burolar[bid] = {"unvan": unvan}
    d.uyelikler[k["id"]] = {"buro": bid, "rol": "buro_yoneticisi", "ad": ad, "aktif": True,
                            "olusturma": simdi_metni()}
    return 200, {"buro_id": bid}


def rpc_davet_kabul(s, k, a):
    d = s.durum
    if k["id"] in d.uyelikler:
        hata(400, message="ZATEN_UYE: Hesabınız zaten bir büroya bağlı.")
    v = d.davetler.get(a.get("p_kod"))
    if (not v or v["kullanildi"] or v["bitis"] <= time.time()
            or v["eposta"].lower() != k["email"].lower()):
        hata(400, message="DAVET_GECERSIZ: Davet kodu geçersiz, kullanılmış ya da süresi dolmuş.")
    ad = str(a.get("p_ad") or "").strip()
    if not ad:
        hata(400, message="GECERSIZ: Adınız gerekli.")
    v["kullanildi"] = True
    d.uyelikler[k["id"]] = {"buro": v["buro"], "rol": v["rol"], "ad": ad, "aktif": True,
                            "olusturma": simdi_metni()}
    return 204, None


def rpc_kullanici_listesi(s, k, a):
    u = uyelik(s, k)
    return 200, [{"id": kid, "ad": m["ad"], "rol": m["rol"], "aktif": m["aktif"], "olusturma": m["olusturma"]}
                 for kid, m in s.durum.uyelikler.items() if m["buro"] == u["buro"]]


def rpc_davet_olustur(s, k, a):
    u = uyelik(s, k, yonetici=True)
    eposta, rol = a.get("p_eposta"), a.get("p_rol")
    if not isinstance(eposta, str) or "@" not in eposta:
        hata(400, message="GECERSIZ: Geçerli bir e-posta girin.")
    if rol not in ("uzman", "goruntuleyici"):
        hata(400, message="GECERSIZ: Rol uzman ya da görüntüleyici olmalı.")
    kod = "".join(secrets.choice(KOD_HARFLERI) for _ in range(10))
    s.durum.davetler[kod] = {"buro": u["buro"], "eposta": eposta.strip(), "rol": rol,
                             "bitis": time.time() + 7 * 86400, "kullanildi": False}
    return 200, kod


def rpc_kullanici_guncelle(s, k, a):
    u = uyelik(s, k, yonetici=True)
    hedef = s.durum.uyelikler.get(a.get("p_profil"))
    if not hedef or hedef["buro"] != u["buro"]:
        hata(400, message="BULUNAMADI: Kullanıcı bulunamadı.")
    rol, aktif = a.get("p_rol"), a.get("p_aktif")
    if rol not in ROLLER or not isinstance(aktif, bool):
        hata(400, message="GECERSIZ: Rol ya da durum geçersiz.")
    if a.get("p_profil") == k["id"] and (rol != "buro_yoneticisi" or not aktif):
        hata(400, message="GECERSIZ: Kendi yöneticiliğinizi kaldıramazsınız.")
    hedef["rol"], hedef["aktif"] = rol, aktif
    return 204, None


def rpc_hata_bildir(s, k, a):
    s.durum.hata_bildirimleri.append(dict(a, kullanici=k["id"]))
    return 204, None


def rpc_geri_bildirim_gonder(s, k, a):
    s.durum.geri_bildirimler.append(dict(a, kullanici=k["id"]))
    return 204, None


def rpc_telefon_oturumu_ac(s, k, a):
    uyelik(s, k)
    kod = "".join(secrets.choice(KOD_HARFLERI) for _ in range(8))
    bitis = time.time() + 20 * 60
    s.durum.telefon[kod] = {"kullanici": k["id"], "bitis": bitis, "ogeler": []}
    return 200, {"kod": kod, "bitis": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(bitis))}


def rpc_telefon_fisleri_al(s, k, a):
    t = s.durum.telefon.get(a.get("p_kod"))
    if not t or t["kullanici"] != k["id"] or t["bitis"] <= time.time():
        hata(400, message="KOD_GECERSIZ: Yükleme kodu geçersiz ya da süresi dolmuş.")
    ogeler, t["ogeler"] = t["ogeler"], []
    return 200, ogeler


RPC = {
    "profil_bilgisi": rpc_profil_bilgisi,
    "kayit_tamamla": rpc_kayit_tamamla,
    "davet_kabul": rpc_davet_kabul,
    "kullanici_listesi": rpc_kullanici_listesi,
    "davet_olustur": rpc_davet_olustur,
    "kullanici_guncelle": rpc_kullanici_guncelle,
    "hata_bildir": rpc_hata_bildir,
    "geri_bildirim_gonder": rpc_geri_bildirim_gonder,
    "telefon_oturumu_ac": rpc_telefon_oturumu_ac,
    "telefon_fisleri_al": rpc_telefon_fisleri_al,
}


# ---- test controls --------------------------------------------------------

def t_sifirla(s, i):
    s.durum.sifirla()
    return 200, {}


def t_istekler(s, i):
    with s.durum.kilit:
        return 200, list(s.durum.istekler)


def t_ariza(s, i):
    """{path, status, body, delay_ms, close_without_response, times}; {"temizle": true} drops all.

    Oversized answers: "buyuk_mib": n sends n MiB of JSON text; "gzip_mib": n
    sends a gzip body that unpacks to n MiB; "sonsuz": true sends a chunked
    body that never ends, until the client hangs up.

    A dropped connection that was reused is retried once by libcurl: give
    such faults times >= 2, or none, and clear them afterwards."""
    if isinstance(i.govde, dict) and i.govde.get("temizle"):
        with s.durum.kilit:
            s.durum.arizalar = []
        return 200, {}
    if not isinstance(i.govde, dict) or "path" not in i.govde:
        hata(400, message="path gerekli")
    with s.durum.kilit:
        s.durum.arizalar.append(dict(i.govde))
    return 200, {}


def t_ayar(s, i):
    with s.durum.kilit:
        s.durum.ayar.update(i.govde if isinstance(i.govde, dict) else {})
        return 200, s.durum.ayar


def t_kullanici(s, i):
    """Seeds a user: {email, password, onayli?, buro?, rol?, ad?}."""
    d = s.durum
    with d.kilit:
        k = d.kullanici_ekle(i.alan("email"), i.alan("password"), bool(i.alan("onayli", True)))
        buro = i.alan("buro")
        if buro:
            bid = next((b for b, v in d.burolar.items() if v["unvan"] == buro), None)
            if bid is None:
                bid = str(uuid.uuid4())
                d.burolar[bid] = {"unvan": buro}
            d.uyelikler[k["id"]] = {"buro": bid, "rol": i.alan("rol", "buro_yoneticisi"),
                                    "ad": i.alan("ad", "Deneme"), "aktif": bool(i.alan("aktif", True)),
                                    "olusturma": simdi_metni()}
        return 200, {"id": k["id"]}


def t_durum(s, i):
    d = s.durum
    with d.kilit:
        return 200, {"uyelikler": d.uyelikler, "davetler": {k: dict(v) for k, v in d.davetler.items()},
                     "hata_bildirimleri": d.hata_bildirimleri, "geri_bildirimler": d.geri_bildirimler,
                     "erisim_sayisi": len(d.erisimler)}


def t_telefon(s, i):
    kod = i.yol[len("/_test/telefon/"):]
    with s.durum.kilit:
        t = s.durum.telefon.get(kod)
        if not t:
            hata(404, message="kod yok")
        t["ogeler"].extend(i.govde if isinstance(i.govde, list) else [i.govde])
    return 200, {}


# ---- HTTP -----------------------------------------------------------------

def isleyici_sinifi(s):
    class Isleyici(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def yanitla(self, durum, govde=None, ham=None, kodlama=None):
            if ham is None and govde is not None:
                ham = json.dumps(govde, ensure_ascii=False).encode("utf-8")
            ham = ham or b""
            self.send_response(durum)
            if kodlama:
                self.send_header("Content-Encoding", kodlama)
            if ham:
                self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(ham)))
            self.end_headers()
            if ham and self.command != "HEAD":
                try:
                    self.wfile.write(ham)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client stopped reading, as a size limit does

        def isle(self):
            parca = urlsplit(self.path)
            uzunluk = int(self.headers.get("Content-Length") or 0)
            ham = self.rfile.read(uzunluk) if uzunluk else b""
            basliklar = {k.lower(): v for k, v in self.headers.items()}
            i = Istek(self.command, parca.path, parca.query, basliklar, ham)
            test = parca.path.startswith("/_test/")
            if not test:
                with s.durum.kilit:
                    s.durum.istekler.append({
                        "yontem": self.command, "yol": parca.path, "sorgu": parca.query,
                        "basliklar": basliklar,
                        "govde": i.govde if i.govde is not None or not ham else ham.decode("utf-8", "replace"),
                    })
                if self.ariza_uygula(parca):
                    return
            try:
                if not test and basliklar.get("apikey") != s.anahtar:
                    hata(401, message="Invalid API key")
                islev = s.bul(self.command, parca.path)
                if not islev:
                    hata(404, message="Yol bulunamadı")
                durum, govde = islev(s, i)
                self.yanitla(durum, govde)
            except Yanit as y:
                self.yanitla(y.durum, y.govde, y.ham)

        def ariza_uygula(self, parca):
            tam = parca.path + ("?" + parca.query if parca.query else "")
            with s.durum.kilit:
                a = next((a for a in s.durum.arizalar if a["path"] in (parca.path, tam)), None)
                if a is None:
                    return False
                kalan = a.get("times")
                if kalan is not None:
                    a["times"] = kalan - 1
                    if a["times"] <= 0:
                        s.durum.arizalar.remove(a)
            if a.get("delay_ms"):
                time.sleep(a["delay_ms"] / 1000.0)
            if a.get("close_without_response"):
                self.close_connection = True
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass
                return True
            if a.get("gzip_mib"):
                self.yanitla(a.get("status", 200), ham=gzip_bombasi(int(a["gzip_mib"])), kodlama="gzip")
                return True
            if a.get("sonsuz"):
                self.send_response(a.get("status", 200))
                self.send_header("Content-Type", "application/json")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                parca = b'{"x":"' + b"a" * 65536
                try:
                    while True:
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(parca), parca))
                        parca = b"a" * 65536
                except (BrokenPipeError, ConnectionResetError):
                    pass
                self.close_connection = True
                return True
            if a.get("buyuk_mib"):
                n = int(a["buyuk_mib"]) << 20
                self.yanitla(a.get("status", 200), ham=b'{"x":"' + b"a" * (n - 8) + b'"}')
                return True
            if a.get("status"):
                govde = a.get("body")
                if isinstance(govde, str):
                    self.yanitla(a["status"], ham=govde.encode("utf-8"))
                else:
                    self.yanitla(a["status"], govde)
                return True
            return False

        def do_POST(self):
            self.isle()

        def do_GET(self):
            self.isle()

    return Isleyici


def sunucu_kur(anahtar=VARSAYILAN_ANAHTAR):
    s = Sunucu(anahtar)
    s.yol_ekle("POST", "/auth/v1/token", auth_token)
    s.yol_ekle("POST", "/auth/v1/signup", auth_signup)
    s.yol_ekle("POST", "/auth/v1/resend", auth_eposta)
    s.yol_ekle("POST", "/auth/v1/recover", auth_eposta)
    s.yol_ekle("POST", "/auth/v1/logout", auth_logout)
    s.yol_ekle("POST", "/rest/v1/rpc/", rpc)
    s.yol_ekle("POST", "/_test/sifirla", t_sifirla)
    s.yol_ekle("GET", "/_test/istekler", t_istekler)
    s.yol_ekle("POST", "/_test/ariza", t_ariza)
    s.yol_ekle("POST", "/_test/ayar", t_ayar)
    s.yol_ekle("POST", "/_test/kullanici", t_kullanici)
    s.yol_ekle("GET", "/_test/durum", t_durum)
    s.yol_ekle("POST", "/_test/telefon/", t_telefon)
    klasor = pathlib.Path(__file__).resolve().parent
    for dosya in sorted(klasor.glob("yol_*.py")):
        tanim = importlib.util.spec_from_file_location(dosya.stem, dosya)
        modul = importlib.util.module_from_spec(tanim)
        tanim.loader.exec_module(modul)
        modul.kaydet(s)
    return s


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--omur", type=float, default=120.0, help="seconds before the server ends itself")
    p.add_argument("--anahtar", default=VARSAYILAN_ANAHTAR)
    p.add_argument("--sertifika")
    p.add_argument("--gizli-anahtar")
    a = p.parse_args()
    s = sunucu_kur(a.anahtar)
    h = ThreadingHTTPServer(("127.0.0.1", 0), isleyici_sinifi(s))
    h.daemon_threads = True
    if a.sertifika:
        b = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        b.load_cert_chain(a.sertifika, a.gizli_anahtar)
        h.socket = b.wrap_socket(h.socket, server_side=True)
    print(h.server_address[1], flush=True)
    threading.Timer(a.omur, lambda: os._exit(0)).start()
    try:
        h.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
