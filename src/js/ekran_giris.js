// The two full-window screens in front of the application: signing in (with
// sign-up, password reset and the e-mail confirmation notice) and setting up
// the office (a new one, or joining one with an invitation code).
import { Api } from './api.js';
import { h, bosalt, logo, alan, calistir, bildir, hataMetni } from './yardimci.js';

export const ROL = {
  buro_yoneticisi: 'Büro yöneticisi',
  uzman: 'Uzman',
  goruntuleyici: 'Görüntüleyici',
};


// ---- Frame ------------------------------------------------------------------

function solYari(surum) {
  const satir = (ad, deger, buyuk) => h('tr', { sinif: buyuk ? 'giris-toplam' : null },
    h('td', ad), h('td.sag', deger));
  return h('section.giris-sol', { 'aria-label': 'Orvanta hakkında' },
    h('div.marka', logo(32, true), h('span', 'Orvanta')),
    // A hyphen is a place to break: "e-" alone at the end of a line reads as a fault.
    h('h1', 'Tevkifat iadesini ', h('span.bolunmez', 'e-Defterle'), ' mutabık hazırlayın.'),
    h('table', { 'aria-hidden': 'true' }, h('tbody',
      satir('Tevkif edilen KDV', '1.404.816,62'),
      satir('e-Defter 191 ile eşleşen', '55 / 62 fatura'),
      satir('Talep edilecek iade', '1.404.816,62 TL', true))),
    h('p', 'Faturalarınız ve defterleriniz bu bilgisayarda kalır.'),
    h('div.giris-surum', 'Sürüm ' + (surum || '')));
}

// Draws both halves into the root and gives the right half's setter: each
// view is a form built afresh, its first input focused.
function cerceve(kok, surum) {
  const sag = h('div.giris-sag');
  bosalt(kok).append(h('div.giris', solYari(surum), sag));
  return (form) => {
    bosalt(sag).append(form);
    const ilk = form.querySelector('input') || form.querySelector('button.ana');
    if (ilk) ilk.focus();
  };
}

// One message box at the top of the form: a new one replaces the earlier.
function mesajTemizle(form) {
  for (const c of [...form.querySelectorAll(':scope > .hata-kutu, :scope > .bilgi-kutu')]) c.remove();
}
function hataYaz(form, e) {
  mesajTemizle(form);
  form.prepend(h('div.hata-kutu', { role: 'alert' }, hataMetni(e)));
}
function bilgiYaz(form, metin) {
  mesajTemizle(form);
  form.prepend(h('div.bilgi-kutu', { role: 'status' }, metin));
}

function baslik(metin, alt) {
  return [h('h2', metin), alt && h('p.soluk.bosluksuz', alt)];
}

// The web view's own validation bubbles speak the system's language, which
// need not be Turkish: the fields give their reasons themselves.
function gecersizlikMetni(g) {
  const v = g.validity;
  if (v.valueMissing) return 'Bu alanı doldurun.';
  if (v.typeMismatch && g.type === 'email') return 'Geçerli bir e-posta girin.';
  if (v.tooShort) return 'En az ' + g.minLength + ' karakter girin.';
  return '';
}

function girdi(tur, ad, oz = {}) {
  const g = h('input', { type: tur, name: ad, required: true, ...oz });
  g.addEventListener('invalid', () => { g.setCustomValidity(''); g.setCustomValidity(gecersizlikMetni(g)); });
  g.addEventListener('input', () => g.setCustomValidity(''));
  return g;
}

function baglanti(metin, islev) {
  return h('button.baglanti', { type: 'button', onclick: islev }, metin);
}

function ayracli(...icerik) {
  return h('div.giris-alt',
    ...icerik);
}

// A form whose submit runs `is` with the button showing it works; a failure
// lands in the form's message box, not in a toast. A `.dugme-yeri` among the
// parts takes the button at its front.
function form(icerik, dugmeAdi, is) {
  const dugme = dugmeAdi ? h('button.btn.ana', { type: 'submit' }, dugmeAdi) : null;
  const f = h('form.giris-form', ...icerik.slice(0, icerik.ayir ?? icerik.length), dugme,
    ...icerik.slice(icerik.ayir ?? icerik.length));
  const yer = dugme && f.querySelector('.dugme-yeri');
  if (yer) yer.prepend(dugme);
  if (dugme) {
    f.addEventListener('submit', (e) => {
      e.preventDefault();
      if (dugme.disabled) return;
      calistir(dugme, async () => {
        try {
          await is(f);
        } catch (hata) {
          hataYaz(f, hata);
        }
      });
    });
  }
  return f;
}

// Items before `ayir` go above the submit button, the rest below it.
const parcalar = (ust, alt) => Object.assign([...ust, ...alt], { ayir: ust.length });

// ---- Sign-in screen -----------------------------------------------------------

// `mesaj`: why the account stands here (deactivated, session ended), shown
// in the first view's message box.
export function girisEkrani(kok, { surum = '', bitti, mesaj = '' } = {}) {
  const goster = cerceve(kok, surum);
  let eposta = '';
  const tamam = async () => { if (bitti) await bitti(); };

  const epostaAlani = () => alan('E-posta', girdi('email', 'eposta', { autocomplete: 'username', deger: eposta }));
  const deger = (f, ad) => f.elements[ad].value;

  const gorunumler = {
    giris() {
      const parola = girdi('password', 'parola', { id: 'giris-parola', autocomplete: 'current-password' });
      const f = form(parcalar([
        ...baslik('Giriş yapın', 'Büronuzun hesabıyla girin.'),
        epostaAlani(),
        // The reset link stands on the password label's line but comes after
        // the sign-in button in the page, so Tab goes e-mail, password,
        // button; it is not inside the label, which would lend it the field's name.
        h('div.parola-satiri', h('div.alan', h('label.alan-ad', { for: 'giris-parola' }, 'Parola'), parola),
          h('div.dugme-yeri', baglanti('Parolamı unuttum', () => { eposta = deger(f, 'eposta'); ac('sifirla'); }))),
      ], [
        ayracli('Hesabınız yok mu? ', baglanti('Hesap oluşturun', () => { eposta = deger(f, 'eposta'); ac('kayit'); })),
      ]), 'Giriş yap', async () => {
        eposta = deger(f, 'eposta');
        mesajTemizle(f);
        const d = await Api.girisYap(eposta, parola.value);
        // Signed in with a note: the session could not be kept, say.
        if (d && d.giris && d.mesaj) bildir(d.mesaj, 'hata');
        await tamam();
      });
      return f;
    },
    kayit() {
      const f = form(parcalar([
        ...baslik('Hesap oluşturun', 'Büronuz için yeni bir hesap açın.'),
        epostaAlani(),
        alan('Parola', girdi('password', 'parola', { minlength: 8, autocomplete: 'new-password' }), 'En az 8 karakter.'),
        alan('Parolayı yineleyin', girdi('password', 'parola2', { minlength: 8, autocomplete: 'new-password' })),
      ], [
        ayracli('Hesabınız var mı? ', baglanti('Giriş yapın', () => { eposta = deger(f, 'eposta'); ac('giris'); })),
      ]), 'Hesap oluştur', async () => {
        eposta = deger(f, 'eposta');
        mesajTemizle(f);
        if (deger(f, 'parola') !== deger(f, 'parola2')) {
          hataYaz(f, 'Parolalar aynı değil.');
          return;
        }
        const r = await Api.kayitOl(eposta, deger(f, 'parola'));
        if (r && r.onay_bekliyor === true) ac('onay');
        else {
          if (r && r.durum && r.durum.giris && r.durum.mesaj) bildir(r.durum.mesaj, 'hata');
          await tamam();
        }
      });
      return f;
    },
    sifirla() {
      const f = form(parcalar([
        ...baslik('Parolanızı sıfırlayın', 'Hesabınızın e-posta adresini girin.'),
        epostaAlani(),
      ], [
        h('div', baglanti('Girişe dön', () => { eposta = deger(f, 'eposta'); ac('giris'); })),
      ]), 'Sıfırlama bağlantısı gönder', async () => {
        eposta = deger(f, 'eposta');
        mesajTemizle(f);
        await Api.parolaSifirla(eposta);
        bilgiYaz(f, 'Bu e-posta kayıtlıysa parola sıfırlama bağlantısı gönderildi. Gelen kutunuzu kontrol edin.');
      });
      return f;
    },
    onay() {
      const yeniden = h('button.btn', { type: 'button' }, 'Bağlantıyı yeniden gönder');
      const f = form([
        ...baslik('E-postanızı doğrulayın',
          eposta + ' adresine bir doğrulama bağlantısı gönderdik. Bağlantıyı açtıktan sonra buradan giriş yapın.'),
        h('div.giris-dugmeleri',
          h('button.btn.ana', { type: 'button', onclick: () => ac('giris') }, 'Giriş yap'), yeniden),
      ]);
      yeniden.addEventListener('click', () => {
        if (yeniden.disabled) return;
        calistir(yeniden, async () => {
          try {
            await Api.dogrulamaTekrar(eposta);
            mesajTemizle(f);
            bildir('Doğrulama e-postası yeniden gönderildi.', 'tamam');
          } catch (e) {
            hataYaz(f, e);
          }
        });
      });
      return f;
    },
  };

  function ac(gorunum) {
    const f = gorunumler[gorunum]();
    f.dataset.gorunum = gorunum;
    goster(f);
    return f;
  }
  const ilk = ac('giris');
  if (mesaj) hataYaz(ilk, mesaj);
}

// ---- Office setup -------------------------------------------------------------

export function buroKurulumu(kok, { surum = '', eposta = '', bitti, cikis } = {}) {
  const goster = cerceve(kok, surum);
  const tamam = async () => { if (bitti) await bitti(); };
  const baskaHesap = () => baglanti('Başka hesapla giriş yap', () => { if (cikis) cikis(); });

  const gorunumler = {
    yeni() {
      const unvan = girdi('text', 'buroUnvan', { placeholder: 'Örn. Ak Mali Müşavirlik', autocomplete: 'organization' });
      const ad = girdi('text', 'ad', { autocomplete: 'name' });
      return form(parcalar([
        ...baslik('Büronuzu oluşturun', eposta + ' hesabıyla devam ediyorsunuz.'),
        alan('Büro ya da şirket adı', unvan),
        alan('Adınız soyadınız', ad),
      ], [
        ayracli('Büronuzdan davet kodu aldınız mı? ', baglanti('Kodu girin', () => ac('davet'))),
        h('div', baskaHesap()),
      ]), 'Büroyu oluştur', async (f) => {
        mesajTemizle(f);
        await Api.kayitTamamla(unvan.value, ad.value);
        await tamam();
      });
    },
    davet() {
      // Codes are Latin capitals and digits: shown capitalised the way the program will read them, so a typed i
      // shows as I (not the Turkish dotted capital).
      const kod = girdi('text', 'kod', { placeholder: '10 karakterlik kod', autocomplete: 'off', spellcheck: 'false',
        lang: 'en', sinif: 'kod-girdisi' });
      const ad = girdi('text', 'ad', { autocomplete: 'name' });
      return form(parcalar([
        ...baslik('Büroya katılın'),
        alan('Davet kodu', kod, 'Davet, bu e-posta adresine verilmiş olmalı.'),
        alan('Adınız soyadınız', ad),
      ], [
        h('div', baglanti('Yeni büro oluştur', () => ac('yeni'))),
      ]), 'Büroya katıl', async (f) => {
        mesajTemizle(f);
        await Api.davetKabul(kod.value, ad.value);
        await tamam();
      });
    },
  };

  function ac(gorunum) {
    const f = gorunumler[gorunum]();
    f.dataset.gorunum = gorunum;
    goster(f);
  }
  ac('yeni');
}
