// Counts as a Turkish reader reads them, grouped like the amounts (20.400),
// wherever a screen writes one: the reconciliation of a busy month.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';
import { firmaKur } from './iade_firma.mjs';

const N = 20400;

function mutabakatCevabi(n) {
  const durumlar = ['DEFTERDE_YOK', 'TUTAR_FARKI', 'XML_YOK', 'TAM_ESLESTI'];
  const satirlar = Array.from({ length: n }, (_, i) => ({
    durum: i < 1200 ? durumlar[i % 3] : 'TAM_ESLESTI', durum_etiketi: '', fatura_no: 'NAK2025' + String(i).padStart(9, '0'),
    fatura_tarihi: '14.06.2025', cari_unvan: 'YOL NAKLİYAT', cari_vkn: '4810273659', xml_matrah: '1000.00',
    xml_kdv: '200.00', defter_kdv: '200.00', fark: '0.00', yevmiye_no: String(i), hesap_kodu: '191.01', yok_sayildi: false,
    dosya_yolu: '', aciklama: 'Akaryakıt',
  }));
  return { toplam_xml_adet: n, toplam_xml_kdv: String(200 * n), toplam_defter_adet: n,
    toplam_defter_borc: String(200 * n), satirlar };
}

let o, sayfa;
before(async () => {
  o = await ortamKur();
  const f = firmaKur(o.veri, o.ev);
  sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 6, yil: 2025, son_firma: f.id }, mutabakat_getir: mutabakatCevabi(N) });
});
sonundaKapat(() => o);

test('a month of 20,400 reconciled invoices: every count with its thousands mark', async () => {
  await sayfa.click('nav.menu a:has-text("e-Defter mutabakatı")');
  await sayfa.waitForSelector('table.mutabakat tbody tr');
  const filtreler = await sayfa.locator('.filtreler .filtre').allInnerTexts();
  assert.deepEqual(filtreler, ['Tümü (20.400)', 'Sorunlular / Farklılar (1.200)', 'Defterde Olmayanlar (Kritik) (400)',
    'Tutar Farkı Olanlar (400)', 'XML’i Olmayanlar (400)', 'Tam Eşleşenler (19.200)', 'Görmezden Gelinenler (0)']);
  assert.equal(await sayfa.textContent('.sayac'), '20.400 / 20.400 satır');
  assert.match(await sayfa.textContent('.mut-ozet'), /XML: 20\.400 fatura, 4\.080\.000,00 TL • Defter 191 borç: 20\.400 kayıt/);
  assert.deepEqual(await sayfa.locator('.mut-kartlar .kart .deger').allInnerTexts(),
    ['FARKLILIK VAR ⚠', '19.200 adet', '400 adet', '400 adet', '400 adet']);
  // No count anywhere on the screen without its mark.
  const metin = await sayfa.locator('#icerik').innerText();
  assert.deepEqual(metin.match(/(?<![\d.,])\d{4,}(?= (?:fatura|kayıt|satır|adet|belge)\b)/g), null);
  assert.deepEqual(o.hatalar, []);
});
