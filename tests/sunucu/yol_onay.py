"""Test control of the stand-in: marks a signed-up address as confirmed, as
opening the link of the confirmation mail would."""


def kaydet(sunucu):
    def onayla(s, i):
        d = s.durum
        with d.kilit:
            k = d.kullanicilar.get(str(i.alan("email", "")).lower())
            if not k:
                return 404, {"message": "kullanıcı yok"}
            k["onayli"] = True
        return 200, {}

    sunucu.yol_ekle("POST", "/_test/onayla", onayla)
