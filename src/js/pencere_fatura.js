// The invoice window: one invoice as its own template, as a summary, as the
// ledger's voucher, as XML and as notes. The template is the sender's content:
// it is rendered only inside a fully sandboxed frame with a policy that
// allows nothing but inline styles and data images, and everything taken
// from the invoice or the ledger goes into this page as text.
import { Api } from './api.js';
import { h, bosalt, tl, tarihTr, bildir, bekle, bosEkran, sekmeler, hataMetni, adetYaz } from './yardimci.js';
import { topla, karsilastir, sifirMi } from './ondalik_tarih.js';

export const SABLON_POLITIKASI = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:";

const BIRIMLER = { NIU: 'Adet', C62: 'Adet', KGM: 'Kg', TNE: 'Ton', MTR: 'Metre', MTK: 'm²', MTQ: 'm³', LTR: 'Litre',
  PA: 'Paket', SET: 'Set', DAY: 'Gün', HUR: 'Saat', MON: 'Ay' };
const BELGE_TIPI = { invoice: 'FT', check: 'ÇK', receipt: 'MK', voucher: 'FŞ', other: 'DĞ' };
const EKSIK_XML = 'Bu belge için XML fatura dosyası bulunamadı. Fiş, makbuz, gider pusulası gibi XML’siz belgeler ya da ' +
  'belge numarası defterde yanlış yazılmış faturalar bu durumda olabilir. Belge e-Defter’de varsa kayıtları aşağıda görünür.';

const para = (p) => (!p || p === 'TRY' ? 'TL' : p);

// ---- Template: transform, clean on the DOM, wrap in the policy ----------------

const DIS_ADRES = /^\s*https?:/i;
const DIS_IMPORT = /@import\s+(?:url\(\s*)?["']?\s*https?:[^;]*;?/gi;

// Removes what could run or reach out; the sandbox and the policy stop it
// anyway, this keeps the saved file clean too.
export function sablonuTemizle(html) {
  const belge = new DOMParser().parseFromString(html, 'text/html');
  for (const el of belge.querySelectorAll('script, iframe, frame, frameset, object, embed, applet, base, portal')) el.remove();
  for (const el of belge.querySelectorAll('meta[http-equiv]')) el.remove();
  for (const el of belge.querySelectorAll('link')) {
    if (DIS_ADRES.test(el.getAttribute('href') || '') || /import|prefetch|preload|preconnect|dns-prefetch/i.test(el.rel)) el.remove();
  }
  for (const el of belge.querySelectorAll('*')) {
    for (const a of [...el.attributes]) {
      const ad = a.name.toLowerCase();
      if (ad.startsWith('on')) el.removeAttribute(a.name);
      else if ((ad === 'src' || ad === 'srcset' || ad === 'poster' || ad === 'background' || ad === 'data') && DIS_ADRES.test(a.value)) el.setAttribute(a.name, '');
      else if ((ad === 'href' || ad === 'action' || ad === 'formaction' || ad === 'xlink:href') && /^\s*(javascript|vbscript):/i.test(a.value)) el.removeAttribute(a.name);
    }
  }
  for (const st of belge.querySelectorAll('style')) st.textContent = st.textContent.replace(DIS_IMPORT, '');
  const meta = belge.createElement('meta');
  meta.setAttribute('http-equiv', 'Content-Security-Policy');
  meta.setAttribute('content', SABLON_POLITIKASI);
  belge.head.prepend(meta);
  return '<!DOCTYPE html>' + belge.documentElement.outerHTML;
}

// The transform itself runs in this page: its output must not carry anything
// that could run here either, so handlers, scripts and frames go from the
// template before it is applied.
const XSL = 'http://www.w3.org/1999/XSL/Transform';
const KOTU_OGELER = new Set(['script', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'base', 'portal']);
function sablonKaynaginiTemizle(xslt) {
  for (const el of [...xslt.getElementsByTagName('*')]) {
    if (!el.isConnected) continue;
    const yerel = el.localName.toLowerCase();
    if (el.namespaceURI === XSL) {
      const ad = (el.getAttribute('name') || '').trim().toLowerCase();
      if ((yerel === 'attribute' && ad.startsWith('on')) || (yerel === 'element' && (KOTU_OGELER.has(ad) || ad.includes('{')))) el.remove();
      continue;
    }
    if (KOTU_OGELER.has(yerel)) { el.remove(); continue; }
    for (const a of [...el.attributes]) if (a.localName.toLowerCase().startsWith('on')) el.removeAttributeNode(a);
  }
}

// An invoice inside its sender envelope is transformed on its own: the
// template looks for the invoice at the root.
const UBL_FATURA = 'urn:oasis:names:specification:ubl:schema:xsd:Invoice-2';
function zarftanFatura(xml) {
  if (xml.documentElement.localName !== 'StandardBusinessDocument') return xml;
  const faturalar = xml.getElementsByTagNameNS(UBL_FATURA, 'Invoice');
  if (faturalar.length !== 1) return xml;
  const tek = document.implementation.createDocument(null, null, null);
  tek.appendChild(tek.importNode(faturalar[0], true));
  return tek;
}

// The invoice rendered with its own template, or null when that cannot be done.
export function sablonuIsle(sablon) {
  try {
    if (!sablon || typeof sablon.xml !== 'string' || typeof sablon.xslt !== 'string') return null;
    if (typeof XSLTProcessor === 'undefined') return null;
    const p = new DOMParser();
    const xml = p.parseFromString(sablon.xml.replace(/^\uFEFF+/, ''), 'application/xml');
    const xslt = p.parseFromString(sablon.xslt, 'application/xml');
    if (xml.getElementsByTagName('parsererror').length || xslt.getElementsByTagName('parsererror').length) return null;
    sablonKaynaginiTemizle(xslt);
    const isleyici = new XSLTProcessor();
    isleyici.importStylesheet(xslt);
    const sonuc = isleyici.transformToDocument(zarftanFatura(xml));
    if (!sonuc || !sonuc.documentElement) return null;
    const ham = '<!DOCTYPE html>' + (sonuc.documentElement.outerHTML ?? new XMLSerializer().serializeToString(sonuc.documentElement));
    if (ham.length <= 200) return null;
    return sablonuTemizle(ham);
  } catch {
    return null;
  }
}

// ---- Small helpers ------------------------------------------------------------

const trBuyuk = (s) => String(s ?? '').toLocaleUpperCase('tr');
const trKucuk = (s) => String(s ?? '').toLocaleLowerCase('tr');

// The invoice key of a number: without spaces and "-", upper case, leading
// zeros dropped before a digit.
export function faturaAnahtari(no) {
  return trBuyuk(String(no ?? '').replace(/[\s-]/g, '')).replace(/^0+(?=\d)/, '');
}


function miktarYaz(miktar, birim) {
  const s = String(miktar ?? '');
  let m = s;
  if (s.trim() !== '' && !Number.isNaN(Number(s))) {
    m = Number(s).toLocaleString('tr-TR', { maximumFractionDigits: 4 });
  }
  return (m + ' ' + (BIRIMLER[birim] ?? birim ?? '')).trim();
}

function dosyaAdi(y) {
  const ad = String(y).split(/[\\/]/).pop() || 'fatura';
  return /\.xml$/i.test(ad) ? ad.replace(/\.xml$/i, '.html') : ad + '.html';
}

// ---- The page -----------------------------------------------------------------

export function sayfaKur(kok, adres = location.search) {
  const q = new URLSearchParams(adres);
  const f = q.get('f');
  const y = q.get('y') ?? '';
  const no = q.get('no') ?? '';
  const t = q.get('t') ?? '';
  const n = q.get('n') ?? '';
  const dosyali = y !== '';

  const D = { ayrinti: undefined, defter: undefined, xml: undefined, sablon: undefined, sablonHtml: null,
    sekme: dosyali ? 'fatura' : 'defter', arama: '' };

  const ust = h('div.fp-ust');
  const notBandi = h('div.fp-not', { hidden: n === '' }, n);
  const dugmeler = h('div.fp-dugmeler');
  const sekmeAlani = h('div.fp-sekmeler');
  const govde = h('div.fp-govde');
  bosalt(kok).append(ust, notBandi, dugmeler, sekmeAlani, govde);

  const gorunum = () => D.ayrinti && !D.ayrinti.hata;

  function ustCiz() {
    bosalt(ust);
    const a = D.ayrinti;
    ust.append(h('strong', 'Fatura ' + ((a && a.no) || no)));
    if (gorunum()) {
      ust.append(h('span', 'Tarih ' + tarihTr(a.tarih || '')),
        h('span', 'Satıcı: ' + (a.satici?.ad ?? '')), h('span', 'Alıcı: ' + (a.alici?.ad ?? '')),
        h('strong.fp-tutar', tl(a.toplam?.PayableAmount) + ' ' + para(a.para)));
    }
  }

  function dugmeCiz() {
    bosalt(dugmeler);
    if (dosyali) {
      const ac = async (goster) => {
        try { await Api.yolAc(f, y, goster); } catch (e) { bildir(hataMetni(e), 'hata'); }
      };
      dugmeler.append(
        h('button.btn', { type: 'button', onclick: () => ac(false) }, 'XML’i varsayılan uygulamada aç'),
        h('button.btn', { type: 'button', onclick: () => ac(true) }, 'Klasörde göster'),
        h('button.btn', { type: 'button', onclick: htmlKaydet }, 'HTML olarak kaydet'));
    }
    dugmeler.append(h('button.btn', { type: 'button', onclick: () => window.close() }, 'Kapat'));
  }

  function htmlKaydet() {
    if (!D.sablonHtml) {
      bildir('Bu faturada gömülü resmî şablon bulunmadığından HTML üretilemedi.', 'hata');
      return;
    }
    const blob = new Blob([D.sablonHtml], { type: 'text/html;charset=utf-8' });
    const url = URL.createObjectURL(blob);
    const a = h('a', { href: url, download: dosyaAdi(y) });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 5000);
    bildir('HTML dosyası kaydedildi (indirilenler).', 'tamam');
  }

  function sekmeListesi() {
    const l = [];
    if (dosyali) l.push(['fatura', 'Fatura']);
    if (dosyali && D.sablonHtml) l.push(['ozet', 'Özet görünüm']);
    l.push(['defter', 'e-Defter kayıtları']);
    if (dosyali) l.push(['xml', 'XML']);
    l.push(['bilgi', 'Bilgi ve uyarılar']);
    return l;
  }

  function sekmeCiz() {
    const l = sekmeListesi();
    if (!l.some(([k]) => k === D.sekme)) D.sekme = l[0][0];
    bosalt(sekmeAlani).append(sekmeler(l, D.sekme, (k) => { D.sekme = k; govdeCiz(); }));
  }

  function govdeCiz() {
    bosalt(govde);
    govde.classList.toggle('fp-sablonlu', false);
    const okunuyor = () => bekle('Fatura okunuyor…');
    switch (D.sekme) {
      case 'fatura':
        if (D.sablonHtml) {
          govde.classList.add('fp-sablonlu');
          govde.append(sablonCercevesi());
        } else if (D.sablon === undefined) govde.append(bekle('Fatura hazırlanıyor…'));
        else if (D.ayrinti === undefined) govde.append(okunuyor());
        else govde.append(D.ayrinti.hata ? hataKutusu(D.ayrinti.hata) : ozetBelgesi(D.ayrinti));
        break;
      case 'ozet':
        if (D.ayrinti === undefined) govde.append(okunuyor());
        else govde.append(D.ayrinti.hata ? hataKutusu(D.ayrinti.hata) : ozetBelgesi(D.ayrinti));
        break;
      case 'defter':
        if (!dosyali) govde.append(h('div.bilgi-kutu', EKSIK_XML));
        govde.append(D.defter === undefined ? bekle('Defter taranıyor…') : fisGorunumu(D.defter));
        break;
      case 'xml':
        govde.append(D.xml === undefined ? bekle('XML okunuyor…') : xmlGorunumu(D.xml));
        break;
      default:
        govde.append(bilgiListesi());
    }
  }

  const hataKutusu = (m) => h('div.hata-kutu', { role: 'alert' }, m);

  function sablonCercevesi() {
    const c = h('iframe.fp-cerceve', { title: 'Fatura (resmî şablon)', sandbox: '' });
    c.setAttribute('sandbox', '');
    c.srcdoc = D.sablonHtml;
    return h('div.fp-sablon',
      h('div.fp-sablon-not', 'Resmî e-Fatura şablonu (faturaya gömülü). Çalıştırılabilir içerik ve ağ erişimi kapalıdır.'), c);
  }

  function tarafKutusu(baslik, t = {}) {
    return h('div.fp-taraf', h('div.fp-kutu-baslik', baslik), h('strong', t.ad ?? ''),
      t.adres && h('div', t.adres), t.vergi_dairesi && h('div', 'V.D.: ' + t.vergi_dairesi),
      h('div', 'VKN/TCKN: ' + (t.vkn ?? '')), t.telefon && h('div', 'Tel: ' + t.telefon),
      t.eposta && h('div', 'E-posta: ' + t.eposta));
  }

  function ozetBelgesi(a) {
    const pb = ' ' + para(a.para);
    const toplam = a.toplam || {};
    const satirlar = [];
    const ekle = (ad, deger) => { if (deger !== undefined && deger !== null && deger !== '') satirlar.push([ad, tl(deger) + pb]); };
    ekle('Mal/Hizmet Toplam Tutarı', toplam.LineExtensionAmount);
    ekle('Toplam İskonto', toplam.AllowanceTotalAmount);
    ekle('Artırım Toplamı', toplam.ChargeTotalAmount);
    ekle('Vergiler Hariç Tutar', toplam.TaxExclusiveAmount);
    for (const v of a.vergiler || []) ekle((v.ad ?? '') + (v.oran ? ' %' + v.oran : ''), v.tutar);
    for (const v of a.tevkifat || []) {
      ekle('Tevkifat: ' + (v.ad ?? '') + (v.kod ? ' (kod ' + v.kod + ')' : '') + (v.oran ? ' %' + v.oran : '') +
        ' — tevkif edilen KDV', v.tutar);
    }
    ekle('Vergiler Dahil Tutar', toplam.TaxInclusiveAmount);
    ekle('Yuvarlama', toplam.PayableRoundingAmount);
    ekle('Ödenecek Tutar', toplam.PayableAmount);
    const sagda = (x) => h('td.sag', x);
    return h('div.fp-kagit',
      h('h2', a.profil === 'EARSIVFATURA' ? 'e-ARŞİV FATURA' : 'e-FATURA'),
      h('div.fp-taraflar', tarafKutusu('SATICI', a.satici), tarafKutusu('ALICI', a.alici)),
      h('div.fp-kutu',
        h('div', 'Fatura No: ' + (a.no ?? ''), '   ', 'Tarih: ' + tarihTr(a.tarih || '') + ' ' + String(a.saat ?? '').slice(0, 8),
          '   ', 'Tip: ' + (a.tip ?? '')),
        h('div', 'ETTN: ' + (a.ettn ?? ''))),
      h('table.fp-kalemler',
        h('thead', h('tr', ['Sıra', 'Mal / Hizmet', 'Miktar', 'Birim Fiyat', 'İskonto', 'KDV %', 'KDV Tutarı',
          'Diğer Vergiler', 'Mal/Hizmet Tutarı'].map((b, i) => h(i >= 2 ? 'th.sag' : 'th', b)))),
        h('tbody', (a.kalemler || []).map((k) => h('tr', h('td', k.no ?? ''), h('td', k.ad ?? ''),
          sagda(miktarYaz(k.miktar, k.birim)), sagda(tl(k.birim_fiyat)), sagda(k.iskonto ? tl(k.iskonto) : ''),
          sagda(k.kdv_orani ? '%' + k.kdv_orani : ''), sagda(tl(k.kdv_tutari)), sagda(k.diger_vergiler ?? ''),
          sagda(tl(k.tutar)))))),
      h('table.fp-toplamlar', h('tbody', satirlar.map(([ad, d], i) =>
        h('tr', { sinif: i === satirlar.length - 1 ? 'kalin' : null }, h('td', ad), h('td.sag', d))))),
      (a.notlar || []).length > 0 && h('div.fp-kutu', h('strong', 'Notlar:'), a.notlar.map((x) => h('div', x))),
      (a.irsaliye || []).length > 0 && h('div.fp-kutu', 'İrsaliye: ' + a.irsaliye.join(', ')));
  }

  function fisGorunumu(d) {
    const maddeler = d.maddeler || [];
    if (maddeler.length === 0) return bosEkran('Defterde kayıt bulunamadı', d.ozet || '');
    const anahtar = faturaAnahtari(no);
    return h('div.fp-fisler', maddeler.map((m) => maddeTablosu(m, anahtar)));
  }

  function maddeTablosu(m, anahtar) {
    const gruplar = new Map();
    for (const s of m.satirlar || []) {
      if (!gruplar.has(s.ana_kod)) gruplar.set(s.ana_kod, []);
      gruplar.get(s.ana_kod).push(s);
    }
    const govdeSatirlari = [];
    const para2 = (t) => (sifirMi(t) ? '' : tl(t));
    for (const [ana, satirlar] of gruplar) {
      const anaAd = satirlar[0].ana_ad ?? '';
      const borc = topla(satirlar.filter((s) => s.bc === 'D').map((s) => s.tutar));
      const alacak = topla(satirlar.filter((s) => s.bc === 'C').map((s) => s.tutar));
      govdeSatirlari.push(h('tr.fp-ana', h('td', ana ?? ''), h('td', anaAd), h('td'), h('td'), h('td.sag', para2(borc)),
        h('td.sag', para2(alacak))));
      const yazilan = new Set();
      const vergi = trBuyuk(anaAd).includes('VERGİ');
      for (const s of satirlar) {
        const alt = s.alt_kod || '';
        if (ana && alt.startsWith(ana)) {
          const parcalar = alt.split('.');
          for (let i = 2; i < parcalar.length; i++) {
            const seviye = parcalar.slice(0, i).join('.');
            if (seviye.length <= String(ana).length || yazilan.has(seviye)) continue;
            yazilan.add(seviye);
            const altAd = s.alt_ad ?? '';
            const j = altAd.indexOf(' - ');
            let ad = j >= 0 ? altAd.slice(j + 3) : altAd;
            if (vergi && !trBuyuk(ad).endsWith('KDV')) ad += ' KDV';
            const toplam = topla(satirlar.filter((x) => (x.alt_kod || '').startsWith(seviye + '.')).map((x) => x.tutar));
            govdeSatirlari.push(h('tr.fp-ara', h('td', seviye), h('td', ad), h('td'), h('td.sag', tl(toplam)), h('td'), h('td')));
          }
        }
        const bu = s.belge_no && faturaAnahtari(s.belge_no) === anahtar;
        const bt = s.belge_tarihi && s.belge_tarihi.length >= 10 && /^\d{4}-\d{2}-\d{2}/.test(s.belge_tarihi)
          ? s.belge_tarihi.slice(8, 10) + '/' + s.belge_tarihi.slice(5, 7) : '';
        const aciklama = [BELGE_TIPI[trKucuk(s.belge_tipi)] || '', s.belge_no || '', bt, s.aciklama || '']
          .filter((x) => x !== '').join(' ');
        govdeSatirlari.push(h('tr', { sinif: bu ? 'fp-bu' : null }, h('td', alt || ana || ''), h('td', s.alt_ad ?? ''),
          h('td', (bu ? '◄ bu fatura  ' : '') + aciklama), h('td.sag', tl(s.tutar)), h('td'), h('td')));
      }
    }
    const dengesiz = karsilastir(m.borc, m.alacak) !== 0;
    return h('div.fp-fis',
      h('table.fp-fis-tablo',
        h('thead',
          h('tr', h('th', { colspan: '5' }, [m.no, '-----', m.no, '-----', 'MAHSUP', '-----', m.tarih].map((x) => x ?? '').join('')), h('th', 'TL')),
          h('tr', ['HESAP KODU', 'HESAP ADI', 'AÇIKLAMA', 'DETAY', 'BORÇ', 'ALACAK'].map((b) => h('th', b)))),
        h('tbody', govdeSatirlari),
        h('tfoot',
          h('tr', h('td.kalin', { colspan: '2' }, 'FİŞ AÇIKLAMA :'), h('td', { colspan: '4' }, m.aciklama ?? '')),
          h('tr', h('td.kalin', { colspan: '4' }, 'TOPLAM :'), h('td.sag', tl(m.borc)), h('td.sag', tl(m.alacak))))),
      dengesiz && h('div.fp-dengesiz', '⚠ Madde dengesiz: borç ' + tl(m.borc) + ' ≠ alacak ' + tl(m.alacak)),
      h('div.soluk', 'Kaynak: ' + (m.dosya ?? '')));
  }

  function xmlGorunumu(metin) {
    const satirlar = String(metin).split('\n');
    const sayac = h('span.soluk');
    const liste = h('div.fp-xml');
    const ciz = () => {
      const ara = trKucuk(D.arama);
      let eslesen = 0;
      bosalt(liste);
      satirlar.forEach((s, i) => {
        const var_ = ara !== '' && trKucuk(s).includes(ara);
        if (var_) eslesen++;
        liste.append(h('div.fp-xml-satir', { sinif: var_ ? 'isaretli' : null },
          h('span.fp-xml-no', String(i + 1)), h('span.fp-xml-metin', s === '' ? ' ' : s)));
      });
      sayac.textContent = ara !== '' ? adetYaz(eslesen) + ' eşleşme' : adetYaz(satirlar.length) + ' satır';
    };
    const girdi = h('input', { type: 'search', placeholder: 'XML içinde ara…', 'aria-label': 'XML içinde ara…', deger: D.arama });
    girdi.addEventListener('input', () => { D.arama = girdi.value; ciz(); });
    const kopyala = h('button.btn', { type: 'button' }, 'Kopyala');
    kopyala.addEventListener('click', async () => {
      try { await navigator.clipboard.writeText(String(metin)); bildir('XML kopyalandı', 'tamam'); } catch (e) { bildir(hataMetni(e), 'hata'); }
    });
    ciz();
    return h('div', h('div.fp-xml-arac', girdi, sayac, kopyala), liste);
  }

  function bilgiListesi() {
    const satirlar = [];
    if (n) satirlar.push(['Mutabakat notu', n]);
    if (gorunum()) {
      const a = D.ayrinti;
      const tev = (a.tevkifat || []).map((v) => (v.ad ?? '') + ' ' + (v.oran ? '%' + v.oran : '') + ' = ' + tl(v.tutar)).join('; ');
      satirlar.push(['Dosya', a.dosya ?? ''], ['Para birimi', a.para ?? ''], ['Senaryo', a.profil || '—'],
        ['Tevkifat', tev || 'Yok'], ['Ödeme notu', a.odeme_notu || '—'], ['Vade', a.vade || '—'], ['IBAN', a.iban || '—'],
        ['Gömülü şablon', D.sablonHtml ? 'Var — Fatura sekmesinde resmî şablonla gösteriliyor (betik ve ağ kapalı)'
          : a.sablon_var ? 'Var ancak çalıştırılamadı; özet görünüm kullanılıyor' : 'Yok']);
    }
    if (D.defter !== undefined) satirlar.push(['e-Defter', D.defter.ozet ?? '']);
    return h('dl.fp-bilgi', satirlar.map(([k, v]) => [h('dt', k), h('dd', v)]));
  }

  ustCiz();
  dugmeCiz();
  sekmeCiz();
  govdeCiz();

  const bekleyenler = [];
  Api.ayarOku().then((a) => {
    if (a && (a.tema === 'acik' || a.tema === 'koyu')) document.documentElement.setAttribute('data-tema', a.tema);
  }).catch(() => {});
  if (dosyali) {
    bekleyenler.push(Api.faturaAyrinti(f, y).then((a) => { D.ayrinti = a && typeof a === 'object' ? a : { hata: 'Fatura okunamadı.' }; },
      (e) => { D.ayrinti = { hata: hataMetni(e) }; }).then(() => { ustCiz(); govdeCiz(); }));
    bekleyenler.push(Api.faturaSablon(f, y).then((s) => { D.sablon = s ?? null; }, () => { D.sablon = null; })
      .then(() => { D.sablonHtml = sablonuIsle(D.sablon); sekmeCiz(); govdeCiz(); }));
    bekleyenler.push(Api.faturaXml(f, y).then((x) => { D.xml = typeof x === 'string' ? x : ''; }, () => { D.xml = ''; })
      .then(() => { if (D.sekme === 'xml') govdeCiz(); }));
  }
  bekleyenler.push(Api.defterAra(f, no, t || null).then((d) => { D.defter = d || { maddeler: [], ozet: '' }; },
    (e) => { D.defter = { maddeler: [], ozet: hataMetni(e) }; }).then(() => govdeCiz()));
  return { durum: D, hazir: Promise.all(bekleyenler) };
}

if (document.body && document.body.classList.contains('fatura-pencere')) {
  document.addEventListener('contextmenu', (e) => {
    const t = e.target;
    if (!(t instanceof HTMLInputElement || t instanceof HTMLTextAreaElement)) e.preventDefault();
  });
  document.addEventListener('keydown', (e) => { if (e.key === 'Escape') window.close(); });
  const kurulu = sayfaKur(document.getElementById('kok'));
  window.__faturaSayfasi = kurulu;
}
