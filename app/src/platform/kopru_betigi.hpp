/*
 * Carries, as one string literal, the script that turns a page's command call into a promise and
 * fans pushed events out to listeners. A call goes from invoke to gonder, whose transport is
 * picked once at load; both transports end in sonucu, which returns the value or throws the error
 * text. Over the socket, replies find their caller through the id kept in bekleyen, while frames
 * carrying olay go to _emit or _surukle. In the window the host runs those two functions itself,
 * so they must stay on the frozen object under these names.
 */
#pragma once
// The bridge script both shells give every page as /__kopru.js: it installs
// window.__ORVANTA__ = {invoke, listen, onDragDrop, _emit, _surukle}. In the
// window it talks to the script message handler "orvanta"; in a browser to
// the WebSocket /__kopru of the local server. Frames: {ad, arg} answered by
// {ok: true, v} or {ok: false, e}.
namespace orvanta {

// A second run returns early, so listeners registered through the first copy survive. Socket ids
// count up from 1: if call 2 is answered before call 1, each reply still settles its own promise,
// and an unknown id is dropped. Closing rejects all pending calls and clears soket, so the next
// invoke reconnects. Each registration gets its own wrapper, so one function added twice runs
// twice and each returned remover drops just its own entry. Emission walks a copy of the set, and
// cagir rethrows from a timer, so a failing listener does not stop the rest.
inline constexpr const char* kKopruBetigi = R"JS((function () {
  'use strict';
  if (window.__ORVANTA__) return;
  const dinleyiciler = new Map();
  const suruklemeler = new Set();
  const cagir = (f, yuk) => { try { f(yuk); } catch (e) { setTimeout(() => { throw e; }); } };

  function sonucu(c) {
    if (c && c.ok) return c.v === undefined ? null : c.v;
    throw (c && typeof c.e === 'string' && c.e) ? c.e : 'İşlem tamamlanamadı.';
  }
  function cevapla(metin) {
    let c;
    try { c = JSON.parse(metin); } catch (e) { throw 'İşlem tamamlanamadı.'; }
    return sonucu(c);
  }

  const isleyici = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvanta;
  let gonder;
  if (isleyici) {
    // The window answers with the frame's text as the promise's reason (a
    // reply value would be read in whatever script context WebKit keeps at
    // that moment); a plain resolution is WebKit's own empty answer.
    gonder = (ad, arg) => isleyici.postMessage({ ad, arg }).then(
      () => { throw 'İşlem tamamlanamadı.'; },
      (e) => cevapla(e && typeof e.message === 'string' ? e.message : ''));
  } else {
    let soket = null, sira = 0;
    const bekleyen = new Map();
    const bagla = () => {
      if (soket) return soket;
      // An invoice page opened in a browser names its window by ?__pencere=
      // or by window.name; the server believes it only for windows it opened.
      const ad = new URLSearchParams(location.search).get('__pencere') ||
        (window.name && window.name.startsWith('fatura-') ? window.name : '');
      const adres = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/__kopru' +
        (ad ? '?pencere=' + encodeURIComponent(ad) : '');
      soket = new WebSocket(adres);
      soket.acildi = new Promise((tamam, red) => { soket.onopen = tamam; soket.onerror = red; });
      soket.onmessage = (m) => {
        let c; try { c = JSON.parse(m.data); } catch (e) { return; }
        if (c.olay !== undefined) { if (c.olay === '__surukle') _surukle(c.yuk); else _emit(c.olay, c.yuk); return; }
        const b = bekleyen.get(c.id); if (!b) return;
        bekleyen.delete(c.id);
        // Read once: a month's listing is megabytes of text.
        try { b.tamam(sonucu(c)); } catch (e) { b.red(e); }
      };
      soket.onclose = () => {
        for (const b of bekleyen.values()) b.red('Uygulamayla bağlantı koptu.');
        bekleyen.clear(); soket = null;
      };
      return soket;
    };
    gonder = async (ad, arg) => {
      const s = bagla();
      try { await s.acildi; } catch (e) { soket = null; throw 'Uygulamayla bağlantı kurulamadı.'; }
      const id = ++sira;
      return new Promise((tamam, red) => { bekleyen.set(id, { tamam, red }); s.send(JSON.stringify({ id, ad, arg })); });
    };
    window.addEventListener('load', () => { try { bagla(); } catch (e) {} });
  }

  function invoke(ad, arg) {
    return gonder(String(ad), arg === undefined ? null : arg);
  }
  function listen(ad, f) {
    let s = dinleyiciler.get(ad);
    if (!s) { s = new Set(); dinleyiciler.set(ad, s); }
    const kayit = (yuk) => f(yuk);
    s.add(kayit);
    return () => { s.delete(kayit); };
  }
  function onDragDrop(f) {
    const kayit = (yuk) => f(yuk);
    suruklemeler.add(kayit);
    return () => { suruklemeler.delete(kayit); };
  }
  function _emit(ad, yuk) {
    const s = dinleyiciler.get(ad);
    if (s) for (const f of [...s]) cagir(f, yuk);
  }
  function _surukle(yuk) {
    for (const f of [...suruklemeler]) cagir(f, yuk);
  }
  Object.defineProperty(window, '__ORVANTA__', {
    value: Object.freeze({ invoke, listen, onDragDrop, _emit, _surukle }),
    writable: false, configurable: false,
  });
})();
)JS";

}  // namespace orvanta
