// Companies kept on this computer: the list, the form of a new or an existing
// company with its document folders, and removal.
import { Api } from './api.js';
import { S, firmaSec, ayarKaydet, vknMaske, vknTemizle, duzenlemeKoru, firmalariYukle } from './durum.js';
import { h, ikon, bosalt, modal, bildir, bosEkran, calistir, rozet, hataMetni } from './yardimci.js';

export const KLASORLER = [
  ['alis_dir', 'Alış faturaları', 'XML e-Fatura / e-Arşiv (alıcısı olduğunuz)'],
  ['satis_dir', 'Satış faturaları', 'Kestiğiniz faturaların XML dosyaları'],
  ['edefter_dir', 'e-Defter', 'Yevmiye XML; aylık alt klasörler (01, 02…) ya da dosya adında dönem'],
  ['pdf_dir', 'KDV-2 beyanname ve tahakkuk', 'KDV-2 beyannamesi PDF ve tahakkuk fişleri'],
  ['kdv1_dir', 'KDV-1 beyannameleri', 'Aylık KDV-1 beyanname PDF’leri'],
  ['cikti_dir', 'Çıktı klasörü', 'Hazırlanan listeler, dilekçe ve raporlar buraya yazılır'],
];

const VARSAYILAN = {
  iade_turu: 'MAHSUBEN VE NAKDEN', mukellef_sinifi: 1, edefter_kurali: true, tam_tasdik: false,
  mahsup_tutari: '', red_kelimeler_str: '', riskli_vkn_str: '',
};

const SINIFLAR = [[1, 'Birinci sınıf tüccar / serbest meslek'], [2, 'İkinci sınıf / basit usul'], [3, 'Diğer']];
const IADE_TURLERI = ['MAHSUBEN VE NAKDEN', 'MAHSUBEN', 'NAKDEN'];
const MUKERRER = 'Bu vergi kimlik numarasıyla kayıtlı bir firma bu bilgisayarda zaten var. Firmalar listesinden onu açın.';


// The parent of the purchase folder: cut before the separator that precedes
// the last component; one trailing separator does not count.
export function ustKlasor(yol) {
  let t = String(yol || '');
  if (!t) return '';
  const son = t[t.length - 1] === '/' || t[t.length - 1] === '\\' ? t.length - 1 : t.length;
  const govde = t.slice(0, son);
  const i = Math.max(govde.lastIndexOf('/'), govde.lastIndexOf('\\'));
  return i > 0 ? govde.slice(0, i) : t;
}

function baslikSatiri(baslik, alt, ...sag) {
  return h('div.baslik-satiri', h('div', h('h1', baslik), alt && h('div.alt', alt)),
    h('div.baslik-dugmeleri', sag));
}

// What the open form must do when the screen is left some other way: drop a
// proposal's toast and ignore answers still on their way.
let formuBirak = null;

export async function ciz(kap, ctx) {
  const { git, yenileDurum } = ctx;
  const liste = h('div');

  const yeniAc = () => formAc(kap, {}, ctx);
  // One line per company whose record is there but cannot be read: the list
  // leaves it out, so say where it is and why.
  const okunamayanlar = h('div.okunamayan-firmalar');
  kap.append(baslikSatiri('Firmalar', null,
    h('button.btn.ana', { type: 'button', onclick: yeniAc }, ikon('arti'), ' Firma ekle')), okunamayanlar, liste);

  const goster = () => {
    bosalt(liste);
    if (!S.firmalar.length) {
      liste.append(bosEkran('İlk firmanızı ekleyin',
        'Firma bilgilerini girin; klasörler otomatik kurulur. Sonra faturaları ve beyannameleri uygulamaya ' +
        'sürükleyip bırakabilirsiniz.',
        h('button.btn.ana', { type: 'button', onclick: yeniAc }, ikon('arti'), ' Firma ekle')));
      return;
    }
    const satirlar = S.firmalar.map((f) => h('tr', { 'data-firma': f.id },
      h('td', h('b', f.unvan)),
      h('td.num', vknMaske(f.vkn)),
      h('td', f.vergi_dairesi || ''),
      h('td', f.iade_turu || ''),
      h('td', f.cikti_dir ? h('small.soluk.klasor-yolu', f.cikti_dir) : rozet('Klasör yok', 'dikkat')),
      h('td', S.firma && S.firma.id === f.id ? rozet('Seçili', 'bilgi') : null),
      h('td.sag.dugme-hucresi',
        h('button.btn.kucuk', { type: 'button', onclick: () => { firmaSec(f); git('iade'); } }, 'Çalış'), ' ',
        h('button.btn.kucuk', { type: 'button', onclick: () => formAc(kap, f, ctx) }, 'Ayarlar'), ' ',
        h('button.btn.kucuk.tehlike', { type: 'button', onclick: () => sil(f, yenileDurum) }, 'Kaldır'))));
    liste.append(h('div.tablo-kutu', h('table',
      h('thead', h('tr', ['Firma', 'Kimlik no', 'Vergi dairesi', 'İade türü', 'Çıktı klasörü', '', ''].map((b) => h('th', b)))),
      h('tbody', satirlar))));
  };

  const l = await Api.firmalar();
  S.firmalar = Array.isArray(l) ? l : [];
  goster();
  const o = await Api.okunamayanFirmalar().catch(() => []);
  okunamayanlar.replaceChildren(...(Array.isArray(o) ? o : []).map((f) => h('p.dikkat-kutu', { role: 'alert' },
    'Bu firma kaydı okunamadığı için listede yok: ', h('b', f.klasor), ` (${f.neden}). Dosyayı onarın ya da `,
    'firma.bak yedeğinden geri alın; firmanın diğer dosyalarına dokunulmadı.')));
  // Another screen asked for one company's form ("Firma ayarlarını aç").
  const acilacak = S.acilacakFirma;
  delete S.acilacakFirma;
  const f = acilacak ? S.firmalar.find((x) => x.id === acilacak) : null;
  if (S.ayar.firma_ekle_ac) {
    delete S.ayar.firma_ekle_ac;
    yeniAc();
  } else if (f) {
    formAc(kap, f, ctx);
  }
  return () => { if (formuBirak) formuBirak(); };
}

async function sil(f, yenileDurum) {
  const tamam = await modal({
    baslik: 'Firmayı kaldır',
    govde: h('p', h('b', f.unvan), ' firması kaldırılacak. Fatura, defter ve çıktı klasörlerinize dokunulmaz.'),
    dugmeler: [{ ad: 'Vazgeç', deger: false }, { ad: 'Kaldır', tehlike: true, deger: true }],
  });
  if (tamam !== true) return;
  try {
    await Api.firmaYerelSil(f.id);
  } catch (e) {
    bildir(hataMetni(e), 'hata');
    return;
  }
  if (S.firma && S.firma.id === f.id) {
    S.firma = null;
    ayarKaydet({ son_firma: null });
  }
  bildir('Firma kaldırıldı.', 'tamam');
  await yenileDurum();
}

function formAc(kap, kayit, ctx) {
  if (formuBirak) formuBirak();
  bosalt(kap);
  formEkrani(kap, kayit, ctx);
}

function formEkrani(kap, kayit, { git, yenileDurum }) {
  const mevcut = !!kayit.id;
  const deger = { ...VARSAYILAN, ...kayit };
  let kok = '';
  const al = {};
  // A new company's folders are only proposed (title, paths) until it is
  // added; an existing company's set-up creates them at once.
  let oneri = null;
  let oneriBildirimi = null;
  let birakildi = false;
  // The form as last saved (or opened), to tell whether it holds edits; set
  // once the controls are built.
  let kayitli = null;
  let vazgecildi = false;
  const isaretler = {};
  formuBirak = () => {
    birakildi = true;
    korumayiBirak();
    if (oneriBildirimi) oneriBildirimi.remove();
    window.removeEventListener('resize', boyutlaninca);
    formuBirak = null;
  };

  const metinAlani = (ad, oz = {}) => {
    const g = h('input', { type: 'text', name: ad, ...oz });
    g.value = deger[ad] == null ? '' : String(deger[ad]);
    al[ad] = g;
    return g;
  };
  const secim = (ad, secenekler) => {
    const s = h('select', { name: ad }, secenekler.map(([v, e]) => h('option', { value: String(v) }, e)));
    s.value = String(deger[ad]);
    al[ad] = s;
    return s;
  };
  const kutu = (ad) => {
    const k = h('input', { type: 'checkbox', name: ad });
    k.checked = !!deger[ad];
    al[ad] = k;
    return k;
  };
  const yaziAlani = (ad) => {
    const t = h('textarea', { name: ad, rows: 2 });
    t.value = deger[ad] == null ? '' : String(deger[ad]);
    al[ad] = t;
    return t;
  };
  const alanEl = (etiket, girdi, not) => h('label.alan', h('span.alan-ad', etiket), girdi, not && h('span.not', not));

  const unvan = metinAlani('unvan', { autocomplete: 'off' });
  // Room for the groups a number is typed in ("302 145 7896"); the digits are kept.
  const vkn = metinAlani('vkn', { inputmode: 'numeric', maxlength: 20, placeholder: '10 / 11 hane', disabled: mevcut });

  const oku = () => {
    const f = { ...deger };
    for (const [ad, g] of Object.entries(al)) {
      if (ad === 'vkn' && mevcut) continue;
      if (ad === 'vkn') f[ad] = vknTemizle(g.value);
      else if (g.type === 'checkbox') f[ad] = g.checked;
      else if (ad === 'mukellef_sinifi') f[ad] = Number(g.value);
      else f[ad] = g.value.trim();
    }
    return f;
  };

  const hataYeri = h('div');
  const vknMetni = () => vknTemizle(mevcut ? deger.vkn : vkn.value);
  const oneridekiler = () => (oneri ? KLASORLER.filter(([ad]) => al[ad].value.trim() === oneri.yollar[ad]) : []);

  // Folder fields whose folder is not there are marked; saving stays allowed.
  // A field still at the proposal is not: the tree comes with the company.
  let isaretNo = 0;
  const klasorleriIsaretle = async () => {
    const no = ++isaretNo;
    const bakilacak = KLASORLER.map(([ad]) => ad)
      .filter((ad) => al[ad].value.trim() && !(oneri && al[ad].value.trim() === oneri.yollar[ad]));
    let var_ = [];
    try {
      var_ = bakilacak.length ? await Api.klasorlerVarMi(bakilacak.map((ad) => al[ad].value.trim())) : [];
    } catch (_) {
      return;
    }
    if (no !== isaretNo || birakildi) return;
    for (const [ad] of KLASORLER) {
      const i = bakilacak.indexOf(ad);
      const yok = i >= 0 && var_[i] === false;
      if (yok) al[ad].setAttribute('aria-invalid', 'true');
      else al[ad].removeAttribute('aria-invalid');
      isaretler[ad].hidden = !yok;
    }
  };

  const klasorKur = async () => {
    const ad = unvan.value;
    let c;
    try {
      c = await Api.firmaKlasorKur(ad, vknMetni(), mevcut);
    } catch (e) {
      if (!birakildi) bildir(hataMetni(e), 'hata');
      return;
    }
    if (birakildi) return;
    for (const [k] of KLASORLER) if (typeof c[k] === 'string') { al[k].value = c[k]; sonunuGoster(al[k]); }
    kok = c.kok || '';
    if (mevcut) {
      try {
        const kaydedilen = oku();
        await Api.firmaKaydet(kaydedilen);
        // Saved with every other edit of the form: nothing is left to ask about.
        kayitli = JSON.stringify(kaydedilen);
        bildir('Klasörler kuruldu ve kaydedildi: ' + kok, 'tamam');
      } catch (e) {
        bildir(hataMetni(e), 'hata');
      }
    } else {
      oneri = { unvan: ad, yollar: c };
      if (oneriBildirimi) oneriBildirimi.remove();
      oneriBildirimi = bildir('Klasörler önerildi: ' + kok + '. Firmayı eklediğinizde oluşturulur.', 'tamam');
    }
    klasorleriIsaretle();
  };
  if (!mevcut) {
    unvan.addEventListener('change', () => {
      if (unvan.value.trim() && !al.alis_dir.value) klasorKur();
    });
  }

  const anaKlasoruAc = () => {
    if (!mevcut && oneri && kok) { bildir('Klasörler firma eklenince oluşturulur.'); return; }
    const yol = kok || (al.alis_dir.value ? ustKlasor(al.alis_dir.value) : '');
    if (!yol) { bildir('Önce klasörleri otomatik kurun ya da bir klasör seçin.', 'hata'); return; }
    Api.klasorAc(yol).catch((e) => bildir(hataMetni(e), 'hata'));
  };

  // The proposed tree, made for the saved company: the tax number now known
  // can give it a folder of its own, and only the fields left at the
  // proposal take it.
  const onerilenAgac = async (olustur) => {
    const kalan = oneridekiler();
    if (!kalan.length) return true;
    const c = await Api.firmaKlasorKur(oneri.unvan, vknMetni(), olustur);
    for (const [ad] of kalan) if (typeof c[ad] === 'string') { al[ad].value = c[ad]; sonunuGoster(al[ad]); }
    oneri = { unvan: oneri.unvan, yollar: c };
    return true;
  };

  // Saves the form; true once it is saved. A stop shows its text in the
  // error box and leaves every value as typed.
  const kaydiYap = async () => {
    bosalt(hataYeri);
    const dur = (m) => { hataYeri.append(h('div.hata-kutu', { role: 'alert' }, m)); };
    const f = oku();
    if (!f.unvan) return dur('Firma unvanı boş olamaz.');
    if (!mevcut) {
      const aranan = vknTemizle(f.vkn);
      let liste = [];
      try { liste = await Api.firmalar(); } catch (_) { liste = []; }
      if (Array.isArray(liste) && liste.some((x) => x.vkn === aranan)) return dur(MUKERRER);
    }
    // Nothing goes on disk before the record is saved: a refused form leaves none.
    try {
      if (!mevcut && oneri) await onerilenAgac(false);
    } catch (e) {
      return dur(hataMetni(e));
    }
    let cevap;
    try {
      cevap = await Api.firmaKaydet(oku());
    } catch (e) {
      return dur(hataMetni(e));
    }
    if (!mevcut && oneri) {
      try {
        await onerilenAgac(true);
      } catch (e) {
        bildir(hataMetni(e), 'hata');
      }
    }
    if (oneriBildirimi) oneriBildirimi.remove();
    if (!mevcut) firmaSec(cevap);
    kayitli = JSON.stringify(oku());
    bildir('Firma kaydedildi.', 'tamam');
    return true;
  };
  const kaydet = async () => {
    if (!(await kaydiYap())) return;
    await yenileDurum();
    git('firmalar');
  };

  // Leaving with edits asks; Enter saves (the main button has the focus),
  // Escape stays. Saved, the way goes on with the companies reloaded.
  const degisti = () => !birakildi && !vazgecildi && kayitli !== null && JSON.stringify(oku()) !== kayitli;
  let soru = null;
  const sor = () => soru ??= (async () => {
    const cevap = await modal({
      baslik: 'Kaydedilmemiş değişiklikler',
      govde: h('p', 'Kaydedilmemiş değişiklikler var. Kaydetmeden çıkılsın mı?'),
      dugmeler: [{ ad: 'Vazgeç', deger: null }, { ad: 'Kaydetme', deger: 'birak' }, { ad: 'Kaydet', ana: true, deger: 'kaydet' }],
    });
    if (cevap === 'birak') {
      vazgecildi = true;
      return true;
    }
    if (cevap !== 'kaydet') return false;
    if ((await calistir(kaydetDugme, kaydiYap)) !== true) return false;
    await firmalariYukle().catch(() => {});
    return true;
  })().finally(() => { soru = null; });
  const korumayiBirak = duzenlemeKoru({ degisti, sor });
  const kaydetDugme = h('button.btn.ana', { type: 'button' }, ikon('tik'), mevcut ? ' Kaydet' : ' Firmayı ekle');
  kaydetDugme.addEventListener('click', () => calistir(kaydetDugme, kaydet));

  const klasorSatiri = ([ad, baslik, not]) => {
    const g = metinAlani(ad, { sinif: 'klasor-girdisi', spellcheck: 'false', 'aria-label': baslik });
    klasorAlanlari.push(g);
    g.addEventListener('change', () => klasorleriIsaretle());
    g.addEventListener('input', () => { g.title = g.value; });
    g.addEventListener('blur', () => sonunuGoster(g));
    isaretler[ad] = h('span.klasor-yok', { hidden: true }, rozet('Klasör bulunamadı', 'dikkat'));
    return h('tr',
      h('td', h('b', baslik), h('div.soluk.klasor-notu', not)),
      h('td.klasor-hucresi', g, isaretler[ad]),
      h('td.sag.dugme-hucresi',
        h('button.btn.kucuk', { type: 'button', onclick: async () => {
          try {
            // The picker opens where the field points, else in Documents.
            const y = await Api.klasorSec(baslik, g.value.trim() || null);
            if (typeof y === 'string' && y) { g.value = y; sonunuGoster(g); klasorleriIsaretle(); }
          } catch (_) { /* a cancelled or failed picker changes nothing */ }
        } }, 'Seç'), ' ',
        h('button.btn.kucuk', { type: 'button', onclick: () => Api.klasorAc(g.value).catch((e) => bildir(hataMetni(e), 'hata')) },
          'Aç')));
  };

  // The six folders share their beginning (".../Documents/Orvanta/Firmalar/…"):
  // a field shows the end of its path, the part that tells them apart, and
  // the whole path on hover.
  const klasorAlanlari = [];
  function sonunuGoster(g) {
    g.title = g.value;
    if (document.activeElement !== g) g.scrollLeft = g.scrollWidth;
  }
  function boyutlaninca() { for (const g of klasorAlanlari) sonunuGoster(g); }

  const kart = (baslik, ...ic) => h('section.kart', h('div.kart-baslik', h('h2', baslik)), ic);
  const ikili = (...ic) => h('div.firma-ikili', ic);
  const sutunlar = (...ic) => h('div.firma-sutunlar', ic);

  kap.append(
    baslikSatiri(mevcut ? kayit.unvan : 'Yeni firma', 'Firma bilgileri ve çalışma klasörleri.',
      // Pressing it does not take the focus, so the title field does not
      // report a change (and propose folders) on the way out.
      h('button.btn', { type: 'button', onmousedown: (e) => e.preventDefault(),
        onclick: () => { vazgecildi = true; git('firmalar'); } }, 'Vazgeç'), kaydetDugme),
    hataYeri,
    ikili(
      kart('Firma', sutunlar(
        alanEl('Unvan', unvan),
        alanEl('Vergi / T.C. kimlik no', vkn, mevcut ? 'Değiştirilemez.' : null),
        alanEl('Vergi dairesi', metinAlani('vergi_dairesi')),
        alanEl('Mükellef sınıfı', secim('mukellef_sinifi', SINIFLAR)))),
      kart('İade', sutunlar(
        alanEl('İade türü', secim('iade_turu', IADE_TURLERI.map((t) => [t, t]))),
        alanEl('Mahsup tutarı (TL)', metinAlani('mahsup_tutari'), 'Yalnızca “mahsuben ve nakden”de; boşsa tamamı nakden.'),
        h('label.onay-kutu', kutu('edefter_kurali'), h('span', h('b', 'Resmî defter kuralı'),
          h('div.soluk', '191 hesabında kaydı olmayan alışları listeden çıkarır.'))),
        h('label.onay-kutu', kutu('tam_tasdik'), h('span', h('b', 'Tam tasdik sözleşmesi var'),
          h('div.soluk', 'YMM limiti hesabında dikkate alınır.')))))),
    kart('Klasörler',
      h('p.soluk', 'Faturaları ve beyannameleri bu klasörlere koyabilir ya da uygulamanın üstüne sürükleyip ' +
        'bırakabilirsiniz; türüne göre ayrıştırılır.'),
      h('div.klasor-dugmeleri',
        h('button.btn', { type: 'button', onclick: anaKlasoruAc }, ikon('klasor'), ' Ana klasörü aç'),
        h('button.btn', { type: 'button', onclick: () => klasorKur() }, ikon('klasor'), ' Klasörleri otomatik kur')),
      h('div.tablo-kutu', h('table', h('tbody', KLASORLER.map(klasorSatiri))))),
    ikili(
      kart('İndirimi reddedilecek ifadeler', yaziAlani('red_kelimeler_str'),
        h('span.not', 'Virgülle ayırın (örn. YEMEK, OTEL). Açıklamasında geçen alış faturaları dışarıda bırakılır.')),
      kart('Riskli VKN listesi', yaziAlani('riskli_vkn_str'),
        h('span.not', 'Virgülle ayırın. Bu satıcılardan alışlar uyarı olarak işaretlenir.'))));
  // Enter in a field saves the form, as in a dialog; a new company's title
  // first gets its proposed folders, as leaving the field would give them.
  const kaydetTusu = async () => {
    if (!mevcut && unvan.value.trim() && !al.alis_dir.value) await klasorKur();
    if (!birakildi) kaydetDugme.click();
  };
  for (const g of Object.values(al)) {
    if (g.tagName === 'TEXTAREA') continue;
    g.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || e.shiftKey || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      kaydetTusu();
    });
  }
  kayitli = JSON.stringify(oku());
  unvan.focus();
  // Laid out only now: the fields can scroll to the end of their paths.
  for (const g of klasorAlanlari) sonunuGoster(g);
  window.addEventListener('resize', boyutlaninca);
  klasorleriIsaretle();
}
