// Small form print-outs written at test time, as the engine's own tests make
// them: one Type0 font whose two-byte codes are the characters' code points
// (a ToUnicode range maps them back), each line of a page one text run, "\t"
// leaving a gap between cells. Enough for the declaration and slip readers.
import { writeFileSync } from 'node:fs';

const onaltilik = (s) => '<' + [...s].map((c) => c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')).join('') + '>';

function sayfaIcerigi(satirlar) {
  let icerik = 'BT /F1 10 Tf\n';
  let y = 770;
  for (const satir of satirlar) {
    let x = 40;
    for (const hucre of satir.split('\t')) {
      if (hucre) icerik += `1 0 0 1 ${x} ${y} Tm ${onaltilik(hucre)} Tj\n`;
      x += [...hucre].reduce((w, c) => w + (c === ' ' ? 2.5 : 5), 0) + 12;
    }
    y -= 14;
  }
  return icerik + 'ET';
}

// Writes a PDF of one page per list of lines to `yol`.
export function formPdfYaz(yol, sayfalar) {
  const cmap = '/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n' +
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n' +
    '/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n' +
    '2 beginbfrange\n<0020> <00FF> <0020>\n<0100> <024F> <0100>\nendbfrange\n' +
    'endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend';
  const akis = (veri) => `<< /Length ${Buffer.byteLength(veri)} >>\nstream\n${veri}\nendstream`;
  const kidler = sayfalar.map((_, i) => `${5 + 2 * i} 0 R`).join(' ');
  const nesneler = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${kidler}] /Count ${sayfalar.length} >>`,
    '<< /Type /Font /Subtype /Type0 /BaseFont /Form /Encoding /Identity-H /DescendantFonts [ << /Type /Font ' +
      '/Subtype /CIDFontType2 /BaseFont /Form /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) ' +
      '/Supplement 0 >> /DW 500 /W [ 32 [ 250 ] ] >> ] /ToUnicode 4 0 R >>',
    akis(cmap),
  ];
  sayfalar.forEach((satirlar, i) => {
    nesneler.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${6 + 2 * i} 0 R ` +
      '/Resources << /Font << /F1 3 0 R >> >> >>', akis(sayfaIcerigi(satirlar)));
  });
  let s = '%PDF-1.4\n';
  const yerler = [];
  nesneler.forEach((n, i) => {
    yerler.push(Buffer.byteLength(s));
    s += `${i + 1} 0 obj\n${n}\nendobj\n`;
  });
  const xref = Buffer.byteLength(s);
  s += `xref\n0 ${nesneler.length + 1}\n0000000000 65535 f \n` + yerler.map((y) => String(y).padStart(10, '0') + ' 00000 n \n').join('');
  s += `trailer\n<< /Size ${nesneler.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  writeFileSync(yol, s, 'latin1');
}
