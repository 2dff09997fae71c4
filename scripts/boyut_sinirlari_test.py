#!/usr/bin/python3
"""The size check on small trees made here: what it counts as a function and
how long, and what it lets pass."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import boyut_sinirlari as b  # noqa: E402


def govde(n):
    """A function of `n` lines from its opening brace to its closing one."""
    return "int uzun(int x) {\n" + "  x += 1;\n" * (n - 3) + "  return x;\n}\n"


def satirlar(metin):
    return {(ad, uzunluk) for ad, _, uzunluk in b.islevler(metin)}


class Islevler(unittest.TestCase):
    def test_uzunluklar(self):
        durumlar = [
            # (source, functions found: (name, lines))
            (govde(120), {("uzun", 120)}),
            (govde(121), {("uzun", 121)}),
            ("void a() {}\nvoid b()\n{\n}\n", {("a", 1), ("b", 2)}),
            # Braces in literals, comments and directives are no code.
            ('void f() {\n  const char* s = "{{";\n  char c = \'{\';\n  // }\n  /* } */\n}\n', {("f", 6)}),
            ('void f() {\n  auto s = R"x(}\n)" })x";\n  auto u = u8R"(})";\n}\n', {("f", 5)}),
            ("#define AC {\nvoid f() {\n  int n = 1'000'000;\n  char32_t c = U'0';\n}\n", {("f", 4)}),
            ("void f() {\n#if A\n  if (x) {\n#else\n  if (y) {\n#endif\n  }\n}\n", {("f", 8)}),
            # Classes and namespaces hold functions; tables are no functions.
            ("namespace n {\nstruct S : T {\n  int a{1};\n  bool g() const& noexcept {\n    return true;\n  }\n};\n}\n",
             {("g", 3)}),
            ("const int t[] = {\n" + "  {1, 2},\n" * 200 + "};\nstd::array<int, 2> u{3, 4};\n", set()),
            ("template <class T>\nstruct K {\n  K(int a) : a_(a), b_{a} {\n  }\n  T a_, b_;\n};\n", {("K", 2)}),
            ("auto S::f(int a) -> std::vector<int> {\n  return {a};\n}\nbool S::operator==(const S& o) const {\n}\n",
             {("S::f", 3), ("S::operator==", 2)}),
            ("extern \"C\" {\nvoid c() {\n}\n}\nenum class E { A, B };\nvoid d(int x = {}) {\n}\n",
             {("c", 2), ("d", 2)}),
            ("extern \"C\" void sinyal(int s) {\n  if (s) {\n  }\n}\n", {("sinyal", 4)}),
            # A lambda counts in its function; one at file level on its own.
            ("void f() {\n  auto g = [&](int x) {\n    return x;\n  };\n}\nconst auto h = [] {\n  return 1;\n}();\n",
             {("f", 5), ("lambda", 3)}),
        ]
        for kaynak, beklenen in durumlar:
            with self.subTest(kaynak=kaynak[:60]):
                self.assertEqual(satirlar(kaynak), beklenen)


class Denetim(unittest.TestCase):
    def agac(self, dosyalar):
        kok = tempfile.mkdtemp(prefix="boyut_sinirlari_")
        self.addCleanup(shutil.rmtree, kok)
        for yol, metin in dosyalar.items():
            os.makedirs(os.path.dirname(os.path.join(kok, yol)), exist_ok=True)
            with open(os.path.join(kok, yol), "w", encoding="utf-8") as f:
                f.write(metin)
        return kok

    def calistir(self, kok, izinli=frozenset()):
        cikti = io.StringIO()
        with contextlib.redirect_stdout(cikti):
            kod = b.main(["", kok], izinli)
        return kod, cikti.getvalue().splitlines()

    def test_sinirlar_ve_izinliler(self):
        kok = self.agac({
            "motor/src/a.cpp": govde(121),
            "motor/src/platform/b.hpp": "// x\n" * 901,
            "app/src/c.cpp": govde(120) + "// x\n" * (900 - 120),
            "app/src/d.txt": "// x\n" * 1000,
            "motor/tests/e.cpp": govde(500),
        })
        kod, satir = self.calistir(kok)
        self.assertEqual(kod, 1)
        self.assertEqual(satir, [
            "SINIR AŞILDI: motor/src/a.cpp:1: uzun 121 satır (sınır 120)",
            "SINIR AŞILDI: motor/src/platform/b.hpp: 901 satır (sınır 900)",
        ])
        # Listed ones pass while they are over; one no longer over must leave the list.
        kod, satir = self.calistir(kok, frozenset({"motor/src/a.cpp:uzun", "motor/src/platform/b.hpp"}))
        self.assertEqual((kod, satir[-1]), (0, "boyut sınırları: tamam"))
        self.assertIn("bekleyen: motor/src/a.cpp:1: uzun 121 satır (sınır 120)", satir)
        kod, satir = self.calistir(kok, frozenset({"motor/src/a.cpp:uzun", "motor/src/platform/b.hpp",
                                                   "app/src/c.cpp"}))
        self.assertEqual(kod, 1)
        self.assertEqual(satir[-1], "artık sınırın altında, KALAN_ASIMLAR listesinden çıkarın: app/src/c.cpp")


if __name__ == "__main__":
    unittest.main()
