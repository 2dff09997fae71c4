#!/usr/bin/python3
"""Writes tablo.tsv: cases for the exact decimal type with answers from Python's
decimal module (exact arithmetic at 500 digits, then one rounding into the
type's range: mantissa below 2^96, scale 0..28).

Lines: operation, a, b, expected. "HATA" means the operation must fail.
Run: /usr/bin/python3 uret.py > tablo.tsv (seeded, so the output is stable).
"""
import decimal
import random
import sys
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP
from fractions import Fraction

MAX = 2**96 - 1
C = decimal.Context(prec=500, Emax=10**6, Emin=-10**6, rounding=ROUND_HALF_EVEN,
                    traps=[decimal.InvalidOperation, decimal.DivisionByZero, decimal.Overflow])


def scale(d):
    return max(0, -d.as_tuple().exponent)


def fits(d):
    return abs(int(d.scaleb(scale(d), context=C))) <= MAX


def text(d):
    s = format(d, "f")
    if s.startswith("-") and d == 0:
        s = s[1:]
    return s


def q(d, t, rounding=ROUND_HALF_EVEN):
    return d.quantize(Decimal(1).scaleb(-t), rounding=rounding, context=C)


def fit(d, ideal):
    """Largest scale <= min(ideal, 28) that holds d after one half-even rounding."""
    if ideal <= 0:
        r = q(d, 0)
        if r != d:
            raise AssertionError
        return text(r) if fits(r) else "HATA"
    for t in range(min(ideal, 28), -1, -1):
        r = q(d, t)
        if fits(r):
            return text(r)
    return "HATA"


def parse(s):
    if "_" in s:
        return "HATA"  # digit groups are no decimal form in XML, unlike Python's literals
    if "e" in s.lower() and int(s.lower().split("e")[1].replace("_", "")) < -28:
        return "HATA"  # an exponent below -28 leaves nothing to keep
    d = Decimal(s)
    return fit(d, -d.as_tuple().exponent)


def add(a, b):
    return fit(C.add(a, b), max(scale(a), scale(b)))


def sub(a, b):
    return fit(C.subtract(a, b), max(scale(a), scale(b)))


def mul(a, b):
    return fit(C.multiply(a, b), scale(a) + scale(b))


def div(a, b):
    if b == 0:
        return "HATA"
    fr = Fraction(a) / Fraction(b)
    den = fr.denominator
    while den % 2 == 0:
        den //= 2
    while den % 5 == 0:
        den //= 5
    if den == 1:
        r = C.divide(a, b)  # exact: Python keeps the ideal exponent where it can
        ideal = -r.as_tuple().exponent
        if ideal <= 0:
            r = q(r, 0)
            return text(r) if fits(r) else "HATA"
        if ideal <= 28 and fits(r):
            return text(r)
        return fit(r, ideal)
    # Inexact: the largest scale <= 28 at which the half-even rounding fits.
    for t in range(28, -1, -1):
        n = fr * 10**t
        fl = n.numerator // n.denominator
        rem = n - fl
        if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and fl % 2 == 1):
            fl += 1
        if abs(fl) <= MAX:
            return text(Decimal(fl).scaleb(-t, context=C))
    return "HATA"


def rnd(d, n, rounding):
    n = min(n, 28)
    s = scale(d)
    if n >= s:
        for t in range(n, s - 1, -1):
            r = q(d, t)
            if fits(r):
                return text(r)
        raise AssertionError
    return text(q(d, n, rounding))


def rescale(d, n):
    if n > 28:
        return "HATA"
    if n >= scale(d):
        r = q(d, n)
        return text(r) if fits(r) else "HATA"
    return text(q(d, n))


def normalise(d):
    t = text(d)
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    return "0" if t in ("", "-0") else t


def cmp(a, b):
    return str((a > b) - (a < b))


def trunc(d):
    i = int(d)
    return str(i) if -(2**63) <= i < 2**63 else "0"


rng = random.Random(20261215)


def rand_dec():
    kind = rng.random()
    if kind < 0.3:  # amounts
        m = rng.randrange(0, 10**rng.randint(1, 12))
        s = rng.choice([0, 1, 2, 2, 2, 3, 4])
    elif kind < 0.6:
        m = rng.getrandbits(rng.randint(0, 96))
        s = rng.randint(0, 28)
    elif kind < 0.75:  # near the top
        m = MAX - rng.randrange(0, 1000)
        s = rng.randint(0, 28)
    elif kind < 0.85:  # ties and small fractions
        m = rng.randrange(0, 2000) * 10 + 5
        s = rng.randint(1, 6)
    else:
        m = rng.randrange(0, 10**rng.randint(1, 29))
        m = min(m, MAX)
        s = rng.randint(0, 28)
    d = Decimal(m).scaleb(-s, context=C)
    if rng.random() < 0.4:
        d = -d
    return q(d, s)


rows = []


def row(op, a, b, exp):
    rows.append("\t".join([op, a, b, exp]))


plain = ["0", "7", "-7", "+7", "2.500", "-25.505", "000123", "0.000", "-0", "-0.00", ".5", "5.", "-.5",
         "79228162514264337593543950335", "-79228162514264337593543950335",
         "79228162514264337593543950336", "792281625142643375935439503350",
         "7.9228162514264337593543950335", "7.92281625142643375935439503355",
         "7.92281625142643375935439503345", "7.92281625142643375935439503345000000001",
         "79228162514264337593543950335.4", "79228162514264337593543950335.5",
         "79228162514264337593543950334.5", "7922816251426433759354395033.56",
         "0.0000000000000000000000000001", "0.00000000000000000000000000005",
         "0.00000000000000000000000000015", "0.000000000000000000000000000051",
         "0.00000000000000000000000000000000000000001", "1.00000000000000000000000000005",
         "1.00000000000000000000000000015", "1.000000000000000000000000000050000",
         "00000000000000000000000000000000000001.5", "123456789012345678901234567890.5",
         "12345678901234567890123456789.55", "999.995", "1.005", "18446744073709551616",
         "18446744073709551615.9999", "340282366920938463463374607431768211456",
         "1_000", "-1_234.5_6", "0_0.0_1"]
for s in plain:
    row("oku", s, "", parse(s))
for _ in range(300):
    d = rand_dec()
    row("oku", text(d), "", parse(text(d)))

sci = ["1.5E3", "12e-2", "1e2", "1E0", "-2.5e-3", "1e28", "1e29", "7.9228162514264337593543950335e28",
       "1e-28", "1e-29", "5e-29", "15e-29", "0e-40", "0e40", "0.00e2", "123.456e-30", "1.23456E+5",
       "-0e0", "2.50e1", "1e-28", "1.23e-28", "9.99e-28", "1_0e1_0", "-1e-27", "79228162514264337593543950335e-28", "79228162514264337593543950335e-56",
       "1234567890123456789012345678901234e-10", "3e-1000000", "1.5e+0"]
for _ in range(150):
    d = rand_dec()
    sci.append(text(d) + rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 40)))
for s in sci:
    row("bilimsel", s, "", parse(s))

special = [Decimal(x) for x in ["0", "1", "-1", "0.5", "-0.5", "0.1", "3", "7", "0.3", "1000.00",
                                "79228162514264337593543950335", "-79228162514264337593543950335",
                                "7.9228162514264337593543950335", "0.0000000000000000000000000001",
                                "1.5", "2.5", "0.125", "999.995", "-1234.565", "12.00", "0.01", "100"]]
pairs = [(a, b) for a in special for b in special]
pairs += [(rand_dec(), rand_dec()) for _ in range(400)]
for a, b in pairs:
    ta, tb = text(a), text(b)
    row("topla", ta, tb, add(a, b))
    row("cikar", ta, tb, sub(a, b))
    row("carp", ta, tb, mul(a, b))
    row("bol", ta, tb, div(a, b))
    row("karsilastir", ta, tb, cmp(a, b))

units = special + [rand_dec() for _ in range(250)]
for d in units:
    t = text(d)
    for n in [0, 1, 2, 3, 28, 30]:
        row("yuvarla_cift", t, str(n), rnd(d, n, ROUND_HALF_EVEN))
        row("yuvarla_uzak", t, str(n), rnd(d, n, ROUND_HALF_UP))
        row("olcek", t, str(n), rescale(d, n))
    row("sadelestir", t, "", normalise(d))
    row("kes", t, "", trunc(d))
for t in ["9223372036854775807", "9223372036854775807.9", "9223372036854775808", "-9223372036854775808",
          "-9223372036854775808.99", "-9223372036854775809", "18.9", "-18.9"]:
    row("kes", t, "", trunc(Decimal(t)))

sys.stdout.write("# generated by uret.py from Python's decimal module; do not edit\n")
sys.stdout.write("\n".join(rows) + "\n")
