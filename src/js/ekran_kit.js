// Counter-examination of the chosen month: which suppliers of the
// deductible-VAT list must or should be examined, with the summary by class,
// filters, a search, the suppliers' documents, the manual exempt and
// mandatory marks and a CSV of every supplier. Titles, reasons and document
// numbers come from other people's invoices: they go into the page as text.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, bildir, bosEkran, bekle, hataGoster, modal, csvKaydet, csvTutari, secimliSatirlar, alan, ikon, donemAdi,
  firmaYokEkrani, hataMetni, klasorUyarisi, adetYaz,
} from './yardimci.js';
import { topla, isoTarih } from './ondalik_tarih.js';

export const SINIF_ETIKETI = {
  BELGE: 'Zorunlu: belge hadi',
  AYLIK: 'Zorunlu: aylık had',
  UCTE_BIR: 'Zorunlu: 1/3 kuralı',
  YUZDE80: '%80 tamamlama',
  MUAF: 'Muaf',
  ALTI: 'Had altı',
};
export const sinifEtiketi = (s) => (Object.hasOwn(SINIF_ETIKETI, s) ? SINIF_ETIKETI[s] : String(s ?? ''));

// The style sheet's row tints: red for the limits, amber for the rules, blue for exempt.
const TONLAR = { BELGE: 'ton-hata', AYLIK: 'ton-hata', UCTE_BIR: 'ton-dikkat', YUZDE80: 'ton-dikkat', MUAF: 'ton-bilgi' };
export const satirTonu = (s) => (Object.hasOwn(TONLAR, s) ? TONLAR[s] : null);

const ZORUNLU = ['BELGE', 'AYLIK', 'UCTE_BIR'];

export const FILTRELER = [
  ['TUMU', (o, n) => `Tümü (${adetYaz(n)})`, () => true],
  ['YAPILACAK', (o) => `Yapılacaklar (${adetYaz(o.zorunlu_adet + o.onerilen_adet)})`, (f) => f.yapilacak === true],
  ['ZORUNLU', (o) => `Zorunlu (${adetYaz(o.zorunlu_adet)})`, (f) => ZORUNLU.includes(f.sinif)],
  ['YUZDE80', (o) => `Önerilen %80 (${adetYaz(o.onerilen_adet)})`, (f) => f.sinif === 'YUZDE80'],
  ['MUAF', (o) => `Muaf (${adetYaz(o.muaf_adet)})`, (f) => f.sinif === 'MUAF'],
  ['ALTI', (o) => `Had altı (${adetYaz(o.alti_adet)})`, (f) => f.sinif === 'ALTI'],
];

const kucuk = (t) => String(t ?? '').toLocaleLowerCase('tr');

// The suppliers that pass the filter and the search, in the answer's order.
export function gosterilenler(firmalar, filtre, ara) {
  const f = (FILTRELER.find((x) => x[0] === filtre) || FILTRELER[0])[2];
  const a = kucuk(String(ara ?? '').trim());
  return firmalar.filter((s) => f(s) && (!a || kucuk(`${s.unvan} ${s.vkn}`).includes(a)));
}

// The deducted VAT of one class, as Turkish money.
export const sinifToplami = (firmalar, sinif) => tl(topla(firmalar.filter((f) => f.sinif === sinif).map((f) => f.indirilen)));

// A settings text to its list: split at ",", ";" and line breaks, trimmed, empty pieces dropped.
export const listeyeCevir = (t) => String(t ?? '').split(/[,;\r\n]/).map((s) => s.trim()).filter(Boolean);

export function csvSatirlari(veri) {
  return [['Sınıf', 'Unvan', 'VKN', 'Matrah', 'En büyük belge', 'İndirilen KDV', 'Belge adedi', 'Neden'],
    ...(veri.firmalar || []).map((f) => [f.sinif_aciklama, f.unvan, f.vkn, csvTutari(f.matrah), csvTutari(f.en_buyuk),
      csvTutari(f.indirilen), (f.belgeler || []).length, f.neden])];
}

export function ciz(kap, { S, git, donemSecici }) {
  bosalt(kap);
  if (!S.firma) return void kap.append(firmaYokEkrani(git));
  const { firma, yil, ay } = S;
  const durum = { veri: null, filtre: 'TUMU', ara: '', muafDahil: true };
  let canli = true;
  let sira = 0;
  let araZamani = null;

  const govde = h('div.kit-govde');
  kap.append(h('div.baslik-satiri',
    h('button.btn.kucuk.donem-dugme', { type: 'button', onclick: () => donemSecici && donemSecici() },
      ikon('plan', 16), donemAdi(yil, ay)),
    h('div', h('h1', 'Karşıt inceleme'),
      h('div.alt', 'İndirilecek KDV listesindeki satıcılar için zorunlu ve önerilen karşıt inceleme kapsamı.')),
    h('div.eylemler.sag',
      h('button.btn', { type: 'button', onclick: () => ayarlar() }, ikon('ayar', 16), 'Muaf ve zorunlu satıcılar'),
      h('button.btn.ana', { type: 'button', onclick: () => hesapla() }, ikon('yenile', 16), 'Yeniden hesapla'))),
  govde);

  async function hesapla() {
    const bu = ++sira;
    bosalt(govde).append(bekle('Karşıt inceleme hesaplanıyor…'));
    try {
      const v = await Api.kit(firma.id, yil, ay, durum.muafDahil);
      if (!canli || bu !== sira) return;
      durum.veri = v;
      sonucCiz();
    } catch (e) {
      if (!canli || bu !== sira) return;
      bosalt(govde);
      hataGoster(govde, e);
    }
  }

  const belgeleriGoster = (f) => modal({
    baslik: f.unvan,
    genis: true,
    govde: h('div',
      h('p', f.neden),
      h('div.tablo-kutu', h('table.kit-belgeler',
        h('thead', h('tr', h('th', 'Fatura no'), h('th', 'Tarih'), h('th.sag', 'Matrah'), h('th.sag', 'KDV'),
          h('th.sag', 'İndirilen'))),
        h('tbody', (f.belgeler || []).map((b) => h('tr.tikla', {
          title: 'Faturayı ayrı pencerede aç',
          onclick: async () => {
            let yol = '';
            try { const y = await Api.faturaYolu(firma.id, b.fatura_no); yol = typeof y === 'string' ? y : ''; } catch (_) {
              yol = '';
            }
            await faturaGoster(firma.id, yol, b.fatura_no, isoTarih(b.tarih), '');
          },
        }, h('td', h('strong', b.fatura_no)), h('td', b.tarih), h('td.sag', tl(b.matrah)), h('td.sag', tl(b.kdv)),
        h('td.sag', tl(b.indirilen)))))))),
    dugmeler: [{ ad: 'Kapat' }],
  });

  // MUAF, ZORUNLU or null (neither): the selected suppliers' tax numbers move
  // between the two lists of the company's settings.
  async function isaretle(secili, tur) {
    const vknler = secili.map((f) => f.vkn).filter(Boolean);
    if (!vknler.length) {
      bildir('Seçili satıcıların VKN bilgisi yok.');
      return;
    }
    try {
      const a = await Api.kitAyarOku(firma.id);
      const disarida = (l) => (l || []).filter((v) => !vknler.includes(v));
      const muaf = disarida(a.muaf_vkn);
      const zorunlu = disarida(a.zorunlu_vkn);
      if (tur === 'MUAF') muaf.push(...vknler);
      if (tur === 'ZORUNLU') zorunlu.push(...vknler);
      await Api.kitAyarYaz(firma.id, muaf, zorunlu, a.ek_muaf_kelime || []);
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      return;
    }
    bildir(`${adetYaz(vknler.length)} satıcı güncellendi.`, 'tamam');
    await hesapla();
  }

  async function ayarlar() {
    let a;
    try {
      a = await Api.kitAyarOku(firma.id);
    } catch (_) {
      return;  // the command bridge has logged it
    }
    const kutu = (liste) => h('textarea', { rows: 3, deger: (liste || []).join(', ') });
    const muaf = kutu(a.muaf_vkn);
    const zorunlu = kutu(a.zorunlu_vkn);
    const kelime = kutu(a.ek_muaf_kelime);
    const r = await modal({
      baslik: 'Karşıt inceleme ayarları',
      genis: true,
      govde: h('div.kit-ayarlar',
        alan('Elle muaf VKN’ler', muaf,
          'Genel/katma bütçeli idare, belediye, %51 kamu iştiraki gibi satıcılar. Virgülle ayırın.'),
        alan('Elle zorunlu VKN’ler', zorunlu, 'Hadlere bakılmaksızın karşıt inceleme yapılacak satıcılar.'),
        alan('Ek muaf unvan ifadeleri', kelime, 'Unvanında geçen ifade satıcıyı muaf sayar (örn. BELEDİYESİ).')),
      dugmeler: [{ ad: 'Vazgeç' }, { ad: 'Kaydet', ana: true, calistir: () =>
        Api.kitAyarYaz(firma.id, listeyeCevir(muaf.value), listeyeCevir(zorunlu.value), listeyeCevir(kelime.value)) }],
    });
    if (r !== true || !canli) return;
    bildir('Ayarlar kaydedildi.', 'tamam');
    await hesapla();
  }

  const menu = (secili) => [
    { ad: 'Belgeleri göster', pasif: secili.length !== 1, islev: () => belgeleriGoster(secili[0]) },
    { ayrac: true },
    { ad: 'Muaf say (kamu / %51 kamu iştiraki / kurum)', islev: () => isaretle(secili, 'MUAF') },
    { ad: 'Karşıt inceleme ZORUNLU say', islev: () => isaretle(secili, 'ZORUNLU') },
    { ad: 'Elle işareti kaldır', islev: () => isaretle(secili, null) },
  ];

  function sonucCiz() {
    const v = durum.veri;
    const o = v.ozet || {};
    const firmalar = v.firmalar || [];
    const yapilacak = (o.zorunlu_adet || 0) + (o.onerilen_adet || 0);
    const gorulen = gosterilenler(firmalar, durum.filtre, durum.ara);

    const oge = (etiket, deger, not, sinif) => h('div', h('span.etiket', etiket), h('span.deger', { sinif }, deger),
      h('span.not', not));
    const bant = h('div.band.kit-bant', { role: 'group', 'aria-label': 'Karşıt inceleme özeti' },
      oge('Belge hadi / aylık had (KDV hariç)', `${tl(v.belge_hadi)} / ${tl(v.aylik_hadi)}`,
        'İşlemin gerçekleştiği döneme göre uygulanır', 'had'),
      oge('Zorunlu karşıt inceleme', `${adetYaz(o.zorunlu_adet)} satıcı`, `${tl(o.zorunlu_tutar)} TL indirilecek KDV`),
      oge('Önerilen %80 tamamlama', `${adetYaz(o.onerilen_adet)} satıcı`, `${sinifToplami(firmalar, 'YUZDE80')} TL indirilecek KDV`),
      oge('Muaf', `${adetYaz(o.muaf_adet)} satıcı`, `${sinifToplami(firmalar, 'MUAF')} TL indirilecek KDV`),
      oge('İncelenen KDV oranı', `%${tl(v.inceleme_orani)}`, `Muaf dahil kapsam %${tl(v.kapsam_orani)} (hedef %80)`));
    const ucteBir = v.ucte_bir_aktif
      ? h('div.dikkat-kutu', `Had altı alımların KDV’si (${tl(v.ucte_bir_tutari)} TL) toplamın 1/3’ünü aşıyor: ` +
        'bunun yarısı için de karşıt inceleme yapılır.')
      : h('div.bilgi-kutu', `1/3 kuralı: had altı alımların KDV’si (${tl(v.ucte_bir_tutari)} TL) toplamın 1/3’ünü ` +
        'aşmıyor; ek inceleme gerekmiyor.');
    const notlar = (v.notlar || []).length ? h('div.bilgi-kutu.kit-notlar', v.notlar.join(' ')) : null;

    const filtreler = h('div.arac-cubugu.filtreler', FILTRELER.map(([k, ad]) => h('button.filtre', {
      type: 'button', 'aria-pressed': String(durum.filtre === k), sinif: durum.filtre === k ? 'secili' : null,
      onclick: () => { durum.filtre = k; sonucCiz(); },
    }, ad(o, firmalar.length))));
    const arama = h('input.arama', { type: 'search', placeholder: 'Unvan veya VKN ara…', 'aria-label': 'Ara',
      deger: durum.ara });
    arama.addEventListener('input', () => {
      durum.ara = arama.value;
      clearTimeout(araZamani);
      araZamani = setTimeout(() => {
        if (!canli) return;
        sonucCiz();
        const yeni = govde.querySelector('input.arama');
        if (yeni) {
          yeni.focus();
          yeni.setSelectionRange(yeni.value.length, yeni.value.length);
        }
      }, 250);
    });
    const kutu = h('input', { type: 'checkbox' });
    kutu.checked = durum.muafDahil;
    kutu.addEventListener('change', () => { durum.muafDahil = kutu.checked; hesapla(); });

    let tablo;
    if (gorulen.length) {
      const satirlar = gorulen.map((f) => ({
        veri: f,
        tr: h('tr', { sinif: satirTonu(f.sinif) },
          h('td', f.yapilacak ? '✔ EVET' : '—'),
          h('td', sinifEtiketi(f.sinif) + (f.elle ? ' ✎' : '')),
          h('td.kit-satici', { title: f.unvan }, h('strong', f.unvan), h('div.kit-vkn', f.vkn || 'VKN yok')),
          h('td.sag.num', tl(f.matrah)), h('td.sag.num', tl(f.en_buyuk)), h('td.sag.num', tl(f.indirilen)),
          h('td.sag.num', String((f.belgeler || []).length)), h('td.kit-neden', { title: f.neden }, f.neden)),
      }));
      tablo = h('div.tablo-kutu', h('table.kit-tablo',
        h('thead', h('tr', h('th', 'Yapılacak'), h('th', 'Sınıf'), h('th', 'Satıcı'), h('th.sag', 'Matrah'),
          h('th.sag', 'En büyük belge'), h('th.sag', 'İndirilen KDV'), h('th.sag', 'Belge'), h('th', 'Neden'))),
        h('tbody', satirlar.map((s) => s.tr))));
      secimliSatirlar(satirlar, { ac: belgeleriGoster, menu });
    } else {
      tablo = bosEkran('Bu filtrede satıcı yok');
    }

    bosalt(govde).append(...[bant, klasorUyarisi(v.eksik_klasorler), ucteBir, notlar, filtreler,
      h('div.arac-cubugu', arama,
        h('span.soluk.sayac', `${adetYaz(gorulen.length)} / ${adetYaz(firmalar.length)} firma • karşıt inceleme yapılacak: ${adetYaz(yapilacak)}`),
        h('label.onay-kutu', kutu, '%80 hesabına muaf alımları da kat'),
        h('button.btn', { type: 'button', onclick: () => csvKaydet(firma.id,
          `karsit_inceleme_${yil}_${String(ay).padStart(2, '0')}.csv`, csvSatirlari(v)) }, ikon('indir', 16), 'CSV')),
      tablo].filter(Boolean));
  }

  hesapla();
  return () => { canli = false; clearTimeout(araZamani); };
}
