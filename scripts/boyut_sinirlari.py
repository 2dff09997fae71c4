#!/usr/bin/python3
"""Checks the size limits of the C++ code in motor/src and app/src: no .cpp or
.hpp file over 900 lines, no function over 120 lines (from the line of its
opening brace to the line of its closing one; a lambda counts inside the
function that holds it, one given a name at file or class level on its own,
one inside a table's initialiser not at all).

  scripts/boyut_sinirlari.py [KOK]

Prints each offender and exits 1 when there is one that KALAN_ASIMLAR does
not name, or when a name there is no longer over its limit (so the list only
shrinks). Exits 0 otherwise, printing what it still lets pass.

Function bodies are found by matching braces outside comments, strings,
character literals and preprocessor lines (of a conditional, only its first
branch is read, so a brace opened in each branch counts once): at file,
namespace or class level
a brace opens a function when what comes before it ends in a parameter list
(with its qualifiers, a trailing return type or a constructor's member
initialisers), or is a lambda's capture; any other brace there is a
namespace, a class or an initialiser.
"""
import os
import re
import sys

EN_COK_SATIR = 900
EN_COK_ISLEV_SATIRI = 120
KLASORLER = ("motor/src", "app/src")

# What may stay over its limit for a while, e.g. while it is being split on
# a branch of its own: "dosya" or "dosya:islev". Empty when nothing is.
KALAN_ASIMLAR = set()

# What may stand between a parameter list and the body: "f() const& noexcept {".
_NITELIKLER = re.compile(r"(\s*\b(const|noexcept|override|final|mutable|volatile)\b|\s*&&?)+\s*$")


def _rakam_ayraci(kaynak, i):
    """Whether the quote at `i` separates digits (1'000'000), not opens a
    character (U'0')."""
    j = i
    while j > 0 and (kaynak[j - 1].isalnum() or kaynak[j - 1] in "_'."):
        j -= 1
    return j < i and kaynak[j].isdigit() and i + 1 < len(kaynak) and kaynak[i + 1].isalnum()


def _sade_metin(kaynak):
    """The source with comments, literals and preprocessor lines blanked
    (newlines kept), so that only code braces remain."""
    cikti = []
    i, n = 0, len(kaynak)
    satir_basi = True
    kosullar = []  # per open conditional: whether a later branch is being read
    while i < n:
        c = kaynak[i]
        if satir_basi and c in " \t":
            cikti.append(c)
            i += 1
            continue
        if satir_basi and c == "#":
            # A directive runs to the end of its line and its continuations.
            # Of a conditional only the first branch is read, so that braces
            # opened in both branches count once.
            yonerge = re.match(r"#\s*(\w+)", kaynak[i:])
            ad = yonerge.group(1) if yonerge else ""
            if ad in ("if", "ifdef", "ifndef"):
                kosullar.append(False)
            elif ad in ("elif", "else") and kosullar:
                kosullar[-1] = True
            elif ad == "endif" and kosullar:
                kosullar.pop()
            while i < n and kaynak[i] != "\n":
                if kaynak[i] == "\\" and i + 1 < n and kaynak[i + 1] == "\n":
                    cikti.append(" \n")
                    i += 2
                    continue
                cikti.append(" ")
                i += 1
            continue
        satir_basi = False
        if any(kosullar) and c != "\n":
            cikti.append(" ")
            i += 1
            continue
        if c == "\n":
            satir_basi = True
            cikti.append(c)
            i += 1
        elif kaynak.startswith("//", i):
            j = kaynak.find("\n", i)
            j = n if j < 0 else j
            cikti.append(" " * (j - i))
            i = j
        elif kaynak.startswith("/*", i):
            j = kaynak.find("*/", i + 2)
            j = n if j < 0 else j + 2
            cikti.append(re.sub(r"[^\n]", " ", kaynak[i:j]))
            i = j
        elif c == '"' or c == "'":
            if c == "'" and _rakam_ayraci(kaynak, i):
                cikti.append(" ")
                i += 1
                continue
            m = re.search(r"(?:u8|[uUL])?R$", kaynak[max(0, i - 3):i]) if c == '"' else None
            if m and (i - len(m.group(0)) == 0 or not (kaynak[i - len(m.group(0)) - 1].isalnum()
                                                      or kaynak[i - len(m.group(0)) - 1] == "_")):
                ac = kaynak.find("(", i)
                sonu = ")" + kaynak[i + 1:ac] + '"'
                j = kaynak.find(sonu, ac)
                j = n if j < 0 else j + len(sonu)
            else:
                j = i + 1
                while j < n and kaynak[j] != c and kaynak[j] != "\n":
                    j += 2 if kaynak[j] == "\\" else 1
                j = min(n, j + 1)
            cikti.append(c + re.sub(r"[^\n]", " ", kaynak[i + 1:j - 1]) + c if j - i >= 2 else c)
            i = j
        else:
            cikti.append(c)
            i += 1
    return "".join(cikti)


def _ust_duzey(bas, acik="(", kapali=")"):
    """`bas` with what stands inside `acik`...`kapali` pairs dropped."""
    derinlik = 0
    s = []
    for c in bas:
        if c == acik:
            if derinlik == 0:
                s.append(c)
            derinlik += 1
        elif c == kapali and derinlik:
            derinlik -= 1
            if derinlik == 0:
                s.append(c)
        elif derinlik == 0:
            s.append(c)
    return "".join(s)


def _sablonsuz(bas):
    """`bas` without its leading attributes, template heads and access labels."""
    while True:
        eski = bas
        bas = bas.lstrip()
        bas = re.sub(r"^(public|private|protected)\s*:(?!:)", "", bas)
        if bas.startswith("[["):
            j = bas.find("]]")
            bas = bas[j + 2:] if j >= 0 else ""
        if re.match(r"template\s*<", bas):
            j, derinlik = bas.index("<"), 0
            while j < len(bas):
                derinlik += {"<": 1, ">": -1}.get(bas[j], 0)
                j += 1
                if derinlik == 0:
                    break
            bas = bas[j:]
        if bas == eski:
            return bas


def _tur(bas):
    """What a brace opens after `bas` at file, namespace or class level:
    'kapsam' (namespace, class), 'islev' or 'diger' (an initialiser)."""
    b = _sablonsuz(bas)
    if re.match(r"(namespace\b|extern\s*\"[^\"]*\"\s*$)", b) or b == "":
        return "kapsam"
    duz = _ust_duzey(_ust_duzey(b), "[", "]")
    if re.match(r"(class|struct|union|enum)\b", b) and "=" not in duz and "(" not in duz.split(":")[0]:
        return "kapsam"
    son = b.rstrip()
    if son.endswith("]") or son.endswith(")"):
        return "islev"
    # A constructor whose last member starts with a brace: "Foo() : a_{1} {".
    if son.endswith("}") and re.search(r"\)\s*(noexcept\s*)?:[^:]", duz):
        return "islev"
    if _NITELIKLER.sub("", son).endswith(")"):
        return "islev"
    # A trailing return type: "auto f(int) -> std::vector<int> {".
    ok = duz.rfind("->")
    if ok >= 0 and duz.rfind(")", 0, ok) >= 0 and "=" not in duz[:ok].replace("==", ""):
        return "islev"
    return "diger"


def _islev_adi(bas):
    b = _sablonsuz(bas).strip()
    m = re.search(r"((?:[A-Za-z_]\w*::)*operator\s*(?:\(\)|\s[A-Za-z_][\w:<>]*|[^\s\w(]+))\s*\(", b)
    if m:
        return re.sub(r"\s+", " ", m.group(1))
    duz = _ust_duzey(b)
    if b.endswith("]") or re.search(r"(^|=)\s*\[", duz):
        return "lambda"
    oncesi = duz.split("(")[0].split()
    return oncesi[-1].lstrip("*&") if oncesi else "?"


def islevler(kaynak):
    """(name, first line, line count) of each function body in `kaynak`."""
    metin = _sade_metin(kaynak)
    sonuc = []
    bas = []  # what stands since the last ';', '{' or '}' at this level
    i, n = 0, len(metin)
    satir = 1
    while i < n:
        c = metin[i]
        if c == "\n":
            satir += 1
            bas.append(" ")
        elif c == ";":
            bas = []
        elif c == "}":
            bas = []  # a scope closes
        elif c == "{":
            tur = _tur("".join(bas))
            if tur == "kapsam":
                bas = []
            else:
                ilk = satir
                derinlik, j = 0, i
                while j < n:
                    if metin[j] == "{":
                        derinlik += 1
                    elif metin[j] == "}":
                        derinlik -= 1
                        if derinlik == 0:
                            break
                    elif metin[j] == "\n":
                        satir += 1
                    j += 1
                if tur == "islev":
                    sonuc.append((_islev_adi("".join(bas)), ilk, satir - ilk + 1))
                    bas = []
                else:
                    bas.append("{}")
                i = j
        else:
            bas.append(c)
        i += 1
    return sonuc


def asimlar(kok):
    """(name, text) of everything over its limit under `kok`, in path order."""
    l = []
    for klasor in KLASORLER:
        for ust, altlar, dosyalar in os.walk(os.path.join(kok, klasor)):
            altlar.sort()
            for ad in sorted(dosyalar):
                if not ad.endswith((".cpp", ".hpp")):
                    continue
                yol = os.path.join(ust, ad)
                goreli = os.path.relpath(yol, kok).replace(os.sep, "/")
                with open(yol, encoding="utf-8", errors="replace") as f:
                    kaynak = f.read()
                satirlar = kaynak.count("\n") + (0 if kaynak.endswith("\n") or not kaynak else 1)
                if satirlar > EN_COK_SATIR:
                    l.append((goreli, f"{goreli}: {satirlar} satır (sınır {EN_COK_SATIR})"))
                for islev, ilk, uzunluk in islevler(kaynak):
                    if uzunluk > EN_COK_ISLEV_SATIRI:
                        l.append((f"{goreli}:{islev}",
                                  f"{goreli}:{ilk}: {islev} {uzunluk} satır (sınır {EN_COK_ISLEV_SATIRI})"))
    return l


def main(arguman, izinli=frozenset(KALAN_ASIMLAR)):
    kok = arguman[1] if len(arguman) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bulunan = asimlar(kok)
    yeni = [m for ad, m in bulunan if ad not in izinli]
    kalan = [m for ad, m in bulunan if ad in izinli]
    adlar = {ad for ad, _ in bulunan}
    eskimis = sorted(izinli - adlar)
    for m in kalan:
        print("bekleyen: " + m)
    for m in yeni:
        print("SINIR AŞILDI: " + m)
    for ad in eskimis:
        print(f"artık sınırın altında, KALAN_ASIMLAR listesinden çıkarın: {ad}")
    if yeni or eskimis:
        return 1
    print("boyut sınırları: tamam")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
