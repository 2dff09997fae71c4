// A busy company's month for the screen benchmarks, made under the temporary
// folder once per size and kept for later runs: `alis` purchase invoices in
// the layout of real UBL-TR files (the engine benchmarks' generator, with
// long seller titles), a few withheld sales, an e-ledger that books every
// purchase on account 191 (motor/bench/yevmiye_uret.py: the same amounts,
// so most purchases reconcile), and a status store that marks `iptal` of the
// purchases as cancelled, each of which the refund run reports as a warning.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { KOK } from '../e2e/ortak.mjs';

export const FIRMA_VKN = '2222222222';

const kurus = (n) => `${Math.floor(n / 100)}.${String(n % 100).padStart(2, '0')}`;
const dokuz = (n) => String(n).padStart(9, '0');

const UNVANLAR = ['ŞAHİN GIDA PAZARLAMA SANAYİ VE TİCARET LİMİTED ŞİRKETİ',
  'ÖZTÜRK İNŞAAT TAAHHÜT NAKLİYAT TURİZM SANAYİ VE TİCARET ANONİM ŞİRKETİ',
  'ÇAĞLAYAN TEMİZLİK HİZMETLERİ VE DANIŞMANLIK LTD. ŞTİ.', 'ILICA LOJİSTİK DEPOLAMA A.Ş.',
  'KARADENİZ MAKİNE YEDEK PARÇA İMALAT İTHALAT İHRACAT SANAYİ TİCARET LİMİTED ŞİRKETİ'];

function taraf(ad, vkn, unvan) {
  return `  <cac:${ad}>\n    <cac:Party>\n      <cac:PartyIdentification><cbc:ID schemeID="VKN">${vkn}</cbc:ID>` +
    `</cac:PartyIdentification>\n      <cac:PartyName><cbc:Name>${unvan}</cbc:Name></cac:PartyName>\n` +
    '      <cac:PostalAddress><cbc:StreetName>Cumhuriyet Cad.</cbc:StreetName><cbc:CityName>Ankara</cbc:CityName>' +
    `<cac:Country><cbc:Name>Türkiye</cbc:Name></cac:Country></cac:PostalAddress>\n    </cac:Party>\n  </cac:${ad}>\n`;
}

// Invoice ABC2025{no} (a purchase) or SAT2025{no} (a withheld sale), amounts as the ledger generator books them.
export function faturaXml(no, satis, tarih) {
  const matrah = satis ? 500000 + (no * 104729) % 5000000 : 10000 + (no * 7919) % 9000000;
  const kdv = Math.floor(matrah / 5);
  const tevkif = satis ? Math.floor(kdv * 7 / 10) : 0;
  const numara = (satis ? 'SAT2025' : 'ABC2025') + dokuz(no);
  const karsiVkn = String(1000000000 + no % 300);
  const karsi = `${UNVANLAR[no % UNVANLAR.length]} ${no % 300}`;
  let s = '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" ' +
    'xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" ' +
    'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">\n' +
    '  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>\n' +
    '  <cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\n' +
    `  <cbc:ID>${numara}</cbc:ID>\n  <cbc:UUID>${(satis ? 300000 : 100000) + no}-aaaa-4bbb-8ccc-000000000000</cbc:UUID>\n` +
    `  <cbc:IssueDate>${tarih}</cbc:IssueDate>\n  <cbc:InvoiceTypeCode>${satis ? 'TEVKIFAT' : 'SATIS'}</cbc:InvoiceTypeCode>\n`;
  s += satis ? taraf('AccountingSupplierParty', FIRMA_VKN, 'Firmamız Ltd. Şti.') + taraf('AccountingCustomerParty', karsiVkn, karsi)
    : taraf('AccountingSupplierParty', karsiVkn, karsi) + taraf('AccountingCustomerParty', FIRMA_VKN, 'Firmamız Ltd. Şti.');
  if (satis) {
    s += `  <cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="TRY">${kurus(tevkif)}</cbc:TaxAmount><cac:TaxSubtotal>` +
      `<cbc:TaxAmount currencyID="TRY">${kurus(tevkif)}</cbc:TaxAmount><cbc:Percent>70</cbc:Percent><cac:TaxCategory>` +
      '<cac:TaxScheme><cbc:TaxTypeCode>603</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>' +
      '</cac:WithholdingTaxTotal>\n';
  }
  s += `  <cac:TaxTotal>\n    <cbc:TaxAmount currencyID="TRY">${kurus(kdv)}</cbc:TaxAmount>\n    <cac:TaxSubtotal>` +
    `<cbc:TaxAmount currencyID="TRY">${kurus(kdv)}</cbc:TaxAmount><cbc:Percent>20</cbc:Percent><cac:TaxCategory>` +
    '<cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>' +
    '</cac:TaxSubtotal>\n  </cac:TaxTotal>\n';
  s += `  <cac:LegalMonetaryTotal>\n    <cbc:LineExtensionAmount currencyID="TRY">${kurus(matrah)}</cbc:LineExtensionAmount>\n` +
    `    <cbc:TaxExclusiveAmount currencyID="TRY">${kurus(matrah)}</cbc:TaxExclusiveAmount>\n` +
    `    <cbc:TaxInclusiveAmount currencyID="TRY">${kurus(matrah + kdv)}</cbc:TaxInclusiveAmount>\n` +
    `    <cbc:PayableAmount currencyID="TRY">${kurus(matrah + kdv - tevkif)}</cbc:PayableAmount>\n  </cac:LegalMonetaryTotal>\n`;
  const kalem = 2 + no % 3;
  let kalan = matrah;
  for (let n = 0; n < kalem; n++) {
    const net = n + 1 === kalem ? kalan : Math.floor(matrah / kalem);
    kalan -= net;
    s += `  <cac:InvoiceLine>\n    <cbc:ID>${n + 1}</cbc:ID>\n    <cbc:InvoicedQuantity unitCode="C62">${1 + n}</cbc:InvoicedQuantity>\n` +
      `    <cbc:LineExtensionAmount currencyID="TRY">${kurus(net)}</cbc:LineExtensionAmount>\n` +
      `    <cac:TaxTotal><cbc:TaxAmount currencyID="TRY">${kurus(Math.floor(net / 5))}</cbc:TaxAmount><cac:TaxSubtotal>` +
      `<cbc:TaxAmount currencyID="TRY">${kurus(Math.floor(net / 5))}</cbc:TaxAmount><cbc:Percent>20</cbc:Percent>` +
      '<cac:TaxCategory><cac:TaxScheme><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>' +
      `</cac:TaxSubtotal></cac:TaxTotal>\n    <cac:Item><cbc:Name>Kalem ${no}-${n}</cbc:Name></cac:Item>\n  </cac:InvoiceLine>\n`;
  }
  return s + '</Invoice>\n';
}

// The month's folder for `alis` purchases, made when missing: {kok, alis, satis, edefter, durumlar}.
export function ayKlasoru({ alis = 50000, satis = 200, iptal = 3000 } = {}) {
  const ad = `orvanta-ekran-bench-${alis}-${satis}-${iptal}`;
  const kok = path.join(tmpdir(), ad);
  const yollar = { kok, alis: path.join(kok, 'alis'), satis: path.join(kok, 'satis'), edefter: path.join(kok, 'edefter'),
    durumlar: path.join(kok, 'fatura_durumlari.json') };
  if (existsSync(path.join(kok, 'hazir'))) return yollar;
  const yapim = `${kok}.yapiliyor-${process.pid}`;
  rmSync(yapim, { recursive: true, force: true });
  for (const k of ['alis', 'satis', 'edefter']) mkdirSync(path.join(yapim, k), { recursive: true });
  const tarih = (i) => `2025-03-${String(1 + i % 28).padStart(2, '0')}`;
  for (let i = 1; i <= alis; i++) writeFileSync(path.join(yapim, 'alis', `a${String(i).padStart(6, '0')}.xml`), faturaXml(i, false, tarih(i)));
  for (let i = 1; i <= satis; i++) writeFileSync(path.join(yapim, 'satis', `s${String(i).padStart(6, '0')}.xml`), faturaXml(i, true, tarih(i)));
  // Three journal lines a purchase: every one of them booked.
  execFileSync('/usr/bin/python3', [path.join(KOK, 'motor/bench/yevmiye_uret.py'),
    path.join(yapim, 'edefter', `${FIRMA_VKN}-202503-Y-000001.xml`), String(3 * alis)], { stdio: 'ignore' });
  const kayitlar = [];
  for (let i = 1; i <= iptal; i++) {
    const no = Math.max(1, Math.round((i * alis) / (iptal + 1)));
    kayitlar.push({ fatura_no: 'ABC2025' + dokuz(no), ettn: '', durum: 'IPTAL', kaynak: 'portal: liste.xlsx', neden: 'İptal',
      tarih: '01.04.2025 10:00' });
  }
  writeFileSync(path.join(yapim, 'fatura_durumlari.json'), JSON.stringify({ kayitlar }, null, 2));
  writeFileSync(path.join(yapim, 'hazir'), '1');
  if (existsSync(kok) && !existsSync(path.join(kok, 'hazir'))) rmSync(kok, { recursive: true, force: true });
  try { renameSync(yapim, kok); } catch (_) { rmSync(yapim, { recursive: true, force: true }); }
  return yollar;
}
