#!/usr/bin/python3
"""Writes the hand-made PDF fixtures of the text extraction tests.

Each file is written in qpdf's QDF form (objects in the clear, a length
object after each stream), repaired with fix-qdf, and some are then turned
into compressed, object-stream and encrypted copies with qpdf.

Run from anywhere:  /usr/bin/python3 motor/tests/veri/pdf/uret.py
Needs: qpdf (fix-qdf, qpdf).
"""
import os
import subprocess
import sys
import zlib

DIZIN = os.path.dirname(os.path.abspath(__file__))


def qdf(nesneler):
    """nesneler: list of bytes (a plain object) or (dict bytes, stream bytes)."""
    parcalar = [b"%PDF-1.4\n%QDF-1.0\n\n"]
    numara = 1
    for n in nesneler:
        if isinstance(n, tuple):
            sozluk, veri = n
            parcalar.append(b"%d 0 obj\n<< %s /Length %d 0 R >>\nstream\n" % (numara, sozluk, numara + 1))
            parcalar.append(veri + b"\nendstream\nendobj\n\n")
            parcalar.append(b"%d 0 obj\n%d\nendobj\n\n" % (numara + 1, len(veri)))
            numara += 2
        else:
            parcalar.append(b"%d 0 obj\n%s\nendobj\n\n" % (numara, n))
            numara += 1
    parcalar.append(b"xref\n0 %d\n0000000000 65535 f \ntrailer <<\n  /Root 1 0 R\n  /Size %d\n>>\n"
                    b"startxref\n0\n%%%%EOF\n" % (numara, numara))
    return b"".join(parcalar)


def yaz(ad, nesneler):
    gecici = os.path.join(DIZIN, ad + ".qdf")
    with open(gecici, "wb") as f:
        f.write(qdf(nesneler))
    with open(os.path.join(DIZIN, ad), "wb") as f:
        subprocess.run(["fix-qdf", gecici], stdout=f, check=True)
    os.remove(gecici)


def qpdf(girdi, cikti, *secenekler):
    subprocess.run(["qpdf", *secenekler, os.path.join(DIZIN, girdi), os.path.join(DIZIN, cikti)], check=True)


def sayfalar(icerikler, kaynak=b"<< /Font << /F1 %d 0 R >> >>", yazi_tipi=None, ek=()):
    """One page per content; object 3 is the font, pages follow."""
    n = len(icerikler)
    kidler = b" ".join(b"%d 0 R" % (4 + 3 * i) for i in range(n))
    nesneler = [b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kidler, n),
                yazi_tipi or b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    for i, icerik in enumerate(icerikler):
        res = kaynak % 3 if b"%d" in kaynak else kaynak
        nesneler.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources %s >>"
                        % (5 + 3 * i, res))
        nesneler.append((b"", icerik))
    nesneler.extend(ek)
    return nesneler


def cmap(govde):
    return (b"/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            b"/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            b"/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            b"1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" + govde +
            b"\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend")


def main():
    # Helvetica without widths: the core font metrics place the blank.
    yaz("helvetica.pdf", sayfalar([
        b"BT /F1 12 Tf 50 700 Td (Hello) Tj 100 0 Td (World) Tj ET",
        b"BT /F1 12 Tf 50 700 Td (Hello) Tj 0 -20 Td (World) Tj ET",
    ]))
    qpdf("helvetica.pdf", "helvetica-nesne-akisi.pdf", "--object-streams=generate", "--compress-streams=y")
    qpdf("helvetica.pdf", "helvetica-aes.pdf", "--encrypt", "", "sahip", "256", "--")
    qpdf("helvetica.pdf", "helvetica-parolali.pdf", "--encrypt", "kullanici", "sahip", "256", "--")

    # Type1 with Differences over WinAnsi: the Turkish letters WinAnsi lacks.
    farklar = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding "
               b"/BaseEncoding /WinAnsiEncoding /Differences [ 128 /Scedilla /scedilla /Idotaccent /dotlessi "
               b"/Gbreve /gbreve /uni015E /g17 ] >> >>")
    yaz("farklar.pdf", sayfalar([
        b"BT /F1 12 Tf 50 700 Td (\\200ubat \\203\\205\\374\\201\\366\\347) Tj 0 -20 Td (\\206 \\207) Tj ET\n"
        b"BT /F2 12 Tf 50 600 Td (abg) Tj ET",
    ], kaynak=b"<< /Font << /F1 3 0 R /F2 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >>",
        yazi_tipi=farklar))

    # TrueType subset with its own widths and Windows-1254 positions.
    genislikler = b" ".join(b"%d" % (250 if c == 32 else 500) for c in range(32, 256))
    truetype = (b"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 32 /LastChar 255 "
                b"/Widths [ " + genislikler + b" ] /Encoding << /BaseEncoding /WinAnsiEncoding "
                b"/Differences [ 208 /Gbreve 221 /Idotaccent /Scedilla 240 /gbreve 253 /dotlessi /scedilla ] >> "
                b"/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Arial /Flags 32 >> >>")
    yaz("truetype.pdf", sayfalar([
        b"BT /F1 11 Tf 72 720 Td (Vergi Sorumlular\\375 \\335\\347in) Tj 0 -14 Td (\\336ubat \\375\\360\\374\\376\\366\\347) Tj ET",
    ], yazi_tipi=truetype))

    # Type0 / Identity-H with a compressed ToUnicode CMap.
    metin = "Vergi Sorumluları İçin Şubat ığüşöç"
    harfler = sorted(set(metin))
    gid = {h: i + 1 for i, h in enumerate(harfler)}
    bfchar = b"%d beginbfchar\n" % len(harfler) + b"\n".join(
        b"<%04X> <%04X>" % (gid[h], ord(h)) for h in harfler) + b"\nendbfchar"

    def hex_(s):
        return b"<" + b"".join(b"%04X" % gid[h] for h in s) + b">"
    bosluk = gid[" "]
    w = b"[ 1 [ " + b" ".join(b"%d" % (250 if h == " " else 550) for h in harfler) + b" ] ]"
    type0 = (b"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+DejaVuSans /Encoding /Identity-H "
             b"/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+DejaVuSans "
             b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 /W " + w +
             b" /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 >> >> ] "
             b"/ToUnicode 7 0 R >>")
    assert bosluk
    yaz("type0-duz.pdf", sayfalar([
        b"BT /F1 10 Tf 72 720 Td " + hex_("Vergi Sorumluları İçin") + b" Tj 0 -14 Td [ " +
        hex_("Şubat") + b" -400 " + hex_("ığüşöç") + b" ] TJ ET",
    ], yazi_tipi=type0, ek=[(b"", cmap(bfchar))]))
    qpdf("type0-duz.pdf", "type0.pdf", "--compress-streams=y", "--object-streams=generate")
    os.remove(os.path.join(DIZIN, "type0-duz.pdf"))

    # A ToUnicode range over the whole 32-bit code space, and a W range as wide.
    bomba = (b"<< /Type /Font /Subtype /Type0 /BaseFont /Bomba /Encoding /Identity-H "
             b"/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /W [ 0 4294967295 500 ] >> ] "
             b"/ToUnicode 7 0 R >>")
    yaz("bfrange-bomba.pdf", sayfalar([b"BT /F1 12 Tf 72 720 Td <00410042> Tj ET"], yazi_tipi=bomba,
                                       ek=[(b"", cmap(b"1 beginbfrange\n<0000> <FFFFFFFF> <0000>\nendbfrange"))]))

    # A form that draws itself many times on every level.
    cagri = b" ".join([b"/X1 Do"] * 40)
    yaz("form-bomba.pdf", sayfalar(
        [b"BT /F1 12 Tf 72 720 Td (sayfa) Tj ET /X1 Do"],
        kaynak=b"<< /Font << /F1 3 0 R >> /XObject << /X1 7 0 R >> >>",
        ek=[(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
             b"/Resources << /Font << /F1 3 0 R >> /XObject << /X1 7 0 R >> >>",
             b"BT /F1 12 Tf 72 700 Td (form) Tj ET " + cagri)]))

    # A form drawn once per level: entered eight times below the page.
    yaz("form.pdf", sayfalar(
        [b"BT /F1 12 Tf 72 720 Td (sayfa) Tj ET /X1 Do /Im1 Do"],
        kaynak=b"<< /Font << /F1 3 0 R >> /XObject << /X1 7 0 R /Im1 9 0 R >> >>",
        ek=[(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
             b"/Resources << /Font << /F1 3 0 R >> /XObject << /X1 7 0 R >> >>",
             b"BT /F1 12 Tf 72 700 Td (form) Tj ET /X1 Do"),
            (b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
             b"\x00")]))

    # Three pages, the second without resources anywhere up its parents.
    yaz("kaynaksiz.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [ 4 0 R 7 0 R 10 0 R ] /Count 3 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        (b"", b"BT /F1 12 Tf (first) Tj ET"),
        b"<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
        (b"", b"BT /F1 12 Tf (second) Tj ET"),
        b"<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        (b"", b"BT /F1 12 Tf (third) Tj ET"),
    ])

    # A content stream that claims Flate but is stored in the clear, and one
    # whose compressed data is cut off: both are read from their stored bytes.
    yaz("bozuk-akis.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [ 4 0 R ] /Count 1 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Page /Parent 2 0 R /Contents [ 5 0 R 7 0 R ] /Resources << /Font << /F1 3 0 R >> >> >>",
        (b"/Filter /FlateDecode", b"BT /F1 12 Tf 72 720 Td (Ham) Tj ET"),
        (b"/Filter /FlateDecode", zlib.compress(b"BT /F1 12 Tf 72 700 Td (Kesik) Tj ET " * 50)[:40]),
    ])

    # A page tree whose second kid is a node that has the root as its kid:
    # qpdf stops with "Loop detected in /Pages structure".
    yaz("sayfa-dongusu.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [ 4 0 R 7 0 R ] /Count 2 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        (b"", b"BT /F1 12 Tf (dongu) Tj ET"),
        b"<< /Type /Pages /Parent 2 0 R /Kids [ 2 0 R ] /Count 1 >>",
    ])

    # Not a PDF at all, and a PDF cut off in the middle of its objects.
    with open(os.path.join(DIZIN, "pdf-degil.pdf"), "wb") as f:
        f.write(b"Bu bir PDF dosyas\xc4\xb1 de\xc4\x9fil.\n")
    with open(os.path.join(DIZIN, "helvetica.pdf"), "rb") as f:
        tam = f.read()
    with open(os.path.join(DIZIN, "kesik.pdf"), "wb") as f:
        f.write(tam[:len(tam) // 3])


if __name__ == "__main__":
    sys.exit(main())
