// The shell in the program's own window (WebKitGTK) under a virtual display,
// against the loopback stand-in backend: the page is drawn, a sign-in typed
// into the window opens the application, a menu entry switches the screen
// (seen in the stored settings), the documents screen draws the company's
// year with its missing documents, the counter-examination screen opens with
// its company and paints its rows, the declarations screen checks its
// company's year and shows the findings, and no page failure reaches the log.
// ORVANTA_KABUK_GORUNTUSU=<file.png> keeps the screenshots.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARKA_UC_ANAHTARI as ANAHTAR, KOK, arkaUcBaslat, orvantaYolu } from './ortak.mjs';
import { firmaKur } from './iade_firma.mjs';

const ARACLAR = ['xvfb-run', 'Xvfb', 'dbus-launch', 'xdotool', 'import', 'convert', 'openbox'];
const eksik = ARACLAR.filter((a) => spawnSync('sh', ['-c', 'command -v ' + a], { stdio: 'ignore' }).status !== 0);

const BETIK = String.raw`set -u
exe=$1; g=$2
export HOME=$g/home XDG_DATA_HOME=$g/home/.local/share XDG_CACHE_HOME=$g/home/.cache XDG_CONFIG_HOME=$g/home/.config
mkdir -p "$HOME"
# A session bus without activatable services: no keyring prompt comes up.
cat >"$g/oturum.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
eval "$(dbus-launch --sh-syntax --config-file="$g/oturum.conf")" || exit 77
openbox >/dev/null 2>&1 & wm=$!
"$exe" >"$g/cikti" 2>&1 & p=$!
bekle() { local s=$1; shift; for _ in $(seq $((s * 10))); do "$@" && return 0; sleep 0.1; done; return 1; }
# The same with the deadline on the clock, for a check that takes a
# screenshot each time (their count would stretch a loaded machine's wait).
bekle_saat() { local son=$((SECONDS + $1)); shift; until "$@"; do [ "$SECONDS" -lt "$son" ] || return 1; sleep 0.1; done; }
pencere() { w=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -1); [ -n "$w" ]; }
# The keyboard's focus ring in the side panel, right of the logo: the count
# of its accent pixels and their box (window rows); none while the focus is
# elsewhere.
halka() {
  import -window root "$g/halka.png" 2>/dev/null || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  convert "$g/halka.png" -crop 140x"$((HEIGHT + 30))"+"$((X + 60))"+"$((Y - 30))" +repage -fuzz 1% -fill '#010203' \
    -opaque '#1F4FA3' -fuzz 0 -fill black +opaque '#010203' -fill white -opaque '#010203' \
    -format '%[fx:int(mean*w*h)] %@' info: 2>/dev/null
}
# The focus is on the company button, the first stop after the brand: a ring
# near the top, taller than a menu entry's.
firmada() {
  eval "$(xdotool getwindowgeometry --shell "$w")"
  read -r n kutu <<<"$(halka)"
  [ -n "$n" ] && [ "$n" -gt 0 ] || return 1
  IFS='x+' read -r _ hh _ hy <<<"$kutu"
  [ "$hh" -ge 46 ] && [ "$hy" -lt $((HEIGHT / 4)) ]
}
# A menu entry by keyboard: a click on the brand and a Tab put the focus on
# the company button, then $1 - 1 Tabs more and Enter, until $2 holds.
# WebKit queues the mouse apart from the keyboard, so while the page is busy
# (the screen before still drawing) the Tab can overtake the click, and that
# screen may also take the focus to its heading after it: the rest of the
# keys go only once the ring is seen on the company button, and a start
# that went astray is made again, after an Escape for anything it opened.
menuden() {
  for _ in 1 2 3 4 5; do
    "$2" && return 0
    xdotool key Escape
    xdotool mousemove --window "$w" 30 22 click 1
    xdotool key Tab
    # Seen twice: a click still queued behind the Tab would take the ring away.
    bekle_saat 20 firmada && firmada || continue
    # shellcheck disable=SC2046
    xdotool key --delay 30 $(for _ in $(seq $(($1 - 1))); do printf 'Tab '; done) Return
    bekle 12 "$2" && return 0
  done
  return 1
}
kod=0
# The waits are deadlines against a hang on a loaded machine, not windows.
if bekle 90 pencere; then
  # Drawn past the opening view: more than a handful of colours, twice the same.
  cizildi() {
    import -window root "$g/ekran.png" 2>/dev/null || return 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    renk=$(convert "$g/ekran.png" -crop "$WIDTH"x"$HEIGHT"+"$X"+"$Y" +repage -format '%k' info: 2>/dev/null)
    [ -n "$renk" ] && [ "$renk" -gt 8 ]
  }
  bekle 60 cizildi || kod=3
  # The sign-in screen is up: its dark blue half is painted at the left edge.
  giriste() {
    import -window root "$g/ekran.png" 2>/dev/null || return 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$(convert "$g/ekran.png" -format "%[hex:p{$((X + 20)),$((Y + HEIGHT / 2))}]" info: 2>/dev/null)" = 13305F ]
  }
  bekle 60 giriste || kod=3
  # Signed in through the sign-in screen (e-mail, Tab, password, Enter), the
  # shell opens the application and stores its start screen.
  if [ -n "$3" ]; then
    xdotool windowactivate --sync "$w" 2>/dev/null; xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool type --delay 20 "$3"; xdotool key Tab; xdotool type --delay 20 "$4"; xdotool key Return
    ayar=$HOME/.local/share/com.orvanta.desktop/ayarlar.json
    if [ "$5" = kit ]; then
      # The counter-examination screen, stored as the last one, opens with
      # its company and computes: the three row tints are painted.
      boyandi() {
        import -window root "$g/ekran2.png" 2>/dev/null || return 1
        eval "$(xdotool getwindowgeometry --shell "$w")"
        for t in F4DEDD F4E8D6 E2EDFB; do
          # Pixels of the tint (within 1 %) turned white, every other one black, counted.
          n=$(convert "$g/ekran2.png" -crop "$WIDTH"x"$HEIGHT"+"$X"+"$Y" +repage -fuzz 1% -fill '#010203' \
            -opaque "#$t" -fuzz 0 -fill black +opaque '#010203' -fill white -opaque '#010203' \
            -format '%[fx:mean*w*h>2000]' info: 2>/dev/null)
          [ "$n" = 1 ] || return 1
        done
      }
      bekle 240 boyandi || kod=6
    elif [ "$5" = beyanname ]; then
      # The declarations screen, stored as the last one, opens with its
      # company; its primary button (the one patch of the accent colour in the
      # content) runs the check, and the keyboard then opens the findings tab.
      say() { # colour: its pixels in the content area, right of the side panel (the
        # window manager's frame makes the reported top a little low: 30 rows more)
        convert "$g/ekran2.png" -crop "$((WIDTH - 300))"x"$HEIGHT"+"$((X + 300))"+"$((Y - 30))" +repage -fuzz 1% -fill '#010203' \
          -opaque "#$1" -fuzz 0 -fill black +opaque '#010203' -fill white -opaque '#010203' \
          -format "%[fx:int(mean*w*h)] %@" info: 2>/dev/null
      }
      dugme() {
        import -window root "$g/ekran2.png" 2>/dev/null || return 1
        eval "$(xdotool getwindowgeometry --shell "$w")"
        # Past the sign-in screen, whose own button has the same colour.
        [ "$(convert "$g/ekran2.png" -format "%[hex:p{$((X + 20)),$((Y + HEIGHT / 2))}]" info: 2>/dev/null)" != 13305F ] ||
          return 1
        read -r n kutu <<<"$(say 1F4FA3)"
        [ -n "$n" ] && [ "$n" -gt 1500 ] && [ "$n" -lt 8000 ]
      }
      if bekle 120 dugme; then
        IFS='x+' read -r bw bh bx by <<<"$kutu"
        xdotool mousemove $((X + 300 + bx + bw / 2)) $((Y - 30 + by + bh / 2)) click 1
        # The summary box (the pale accent) shows once the check has answered.
        sonuc() {
          import -window root "$g/ekran2.png" 2>/dev/null || return 1
          read -r n _ <<<"$(say E6EDF8)"
          [ -n "$n" ] && [ "$n" -gt 3000 ]
        }
        if bekle 120 sonuc; then
          read -r once _ <<<"$(say F7F9FB)"
          xdotool key --delay 60 Tab Tab Return
          # The findings table's header row joins the log box's pale surface.
          bulgular() {
            import -window root "$g/ekran2.png" 2>/dev/null || return 1
            read -r n _ <<<"$(say F7F9FB)"
            [ -n "$n" ] && [ "$n" -gt $((once + 8000)) ]
          }
          bekle 60 bulgular || kod=8
        else
          kod=7
        fi
      else
        kod=6
      fi
    else
      acildi() { grep -q '"ekran": "iade"' "$ayar" 2>/dev/null; }
      bekle 60 acildi || kod=4
      import -window root "$g/ekran2.png" 2>/dev/null
      # From the brand at the top of the side panel: the company button, then
      # the menu; the ninth stop is "Firmalar".
      firmalarda() { grep -q '"ekran": "firmalar"' "$ayar" 2>/dev/null; }
      menuden 9 firmalarda || kod=5
      import -window root "$g/ekran3.png" 2>/dev/null
      # The third stop is "Belgeler": the company's 2025 shows March's missing
      # declarations in the status card's red cells.
      belgelerde() { grep -q '"ekran": "belgeler"' "$ayar" 2>/dev/null; }
      menuden 3 belgelerde || kod=6
      eksikler() {
        import -window root "$g/ekran4.png" 2>/dev/null || return 1
        eval "$(xdotool getwindowgeometry --shell "$w")"
        n=$(convert "$g/ekran4.png" -crop "$WIDTH"x"$HEIGHT"+"$X"+"$Y" +repage -fill black +opaque '#FCE8E6' \
          -fill white -opaque '#FCE8E6' -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
        [ -n "$n" ] && [ "$n" -gt 1000 ]
      }
      bekle 60 eksikler || kod=7
    fi
  fi
else
  kod=2
fi
kill "$p" 2>/dev/null; wait "$p" 2>/dev/null
kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null
exit $kod
`;

// Signs in through the program's window under a virtual display and runs the
// script's checks; `hazirla` (data folder, HOME) seeds the data folder first,
// `ekran` names the screen the run is about ("iade": the start screen, menu
// switches and the documents screen; "kit": the counter-examination screen;
// "beyanname": the declarations screen's findings).
async function pencereSinamasi(ekran, hazirla) {
  const arka = await arkaUcBaslat();
  await fetch(arka.adres + '/_test/kullanici', { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: 'ali.veli@ornek.com.tr', password: 'gizli-parola-1', buro: 'Ak Mali', ad: 'Ali Veli' }) });
  const g = mkdtempSync(path.join(tmpdir(), 'orvanta-pencere-'));
  try {
    writeFileSync(path.join(g, 'ic.sh'), BETIK);
    if (hazirla) hazirla(path.join(g, 'home/.local/share/com.orvanta.desktop'), path.join(g, 'home'));
    const r = spawnSync('timeout', ['600', 'xvfb-run', '-a', '-s', '-screen 0 1280x800x24 -noreset', 'bash',
      path.join(g, 'ic.sh'), orvantaYolu(), g, 'ali.veli@ornek.com.tr', 'gizli-parola-1', ekran], { encoding: 'utf8',
      env: { ...process.env, ORVANTA_ARKA_UC_ADRESI: arka.adres, ORVANTA_ARKA_UC_ANAHTARI: ANAHTAR } });
    if (r.status === 77) return;
    // Kept before the checks, so a failing run leaves its screens to look at.
    const goruntu = process.env.ORVANTA_KABUK_GORUNTUSU;
    if (goruntu) {
      const ad = (n) => goruntu.replace(/\.png$/, (ekran === 'iade' ? '' : '-' + ekran) + n + '.png');
      for (const n of ['', '2', '3', '4']) {
        if (existsSync(path.join(g, 'ekran' + n + '.png'))) copyFileSync(path.join(g, 'ekran' + n + '.png'), ad(n && '-' + n));
      }
    }
    const cikti = existsSync(path.join(g, 'cikti')) ? readFileSync(path.join(g, 'cikti'), 'utf8') : '';
    assert.equal(r.status, 0, 'pencere çizilmedi (' + r.status + '): ' + r.stdout + r.stderr + cikti);
    const kayit = path.join(g, 'home/.local/share/com.orvanta.desktop/gunluk/orvanta.log');
    const satirlar = existsSync(kayit) ? readFileSync(kayit, 'utf8').split('\n').filter(Boolean) : [];
    assert.ok(satirlar.some((s) => s.includes('Uygulama açıldı')), satirlar.join('\n'));
    // Page failures are written by the user log as "[screen] js: ..." at HATA.
    assert.deepEqual(satirlar.filter((s) => /\bHATA\b.*\] (js|komut):/.test(s)), []);
  } finally {
    arka.cocuk.kill();
    // A web process of the window may still be writing its shader cache
    // when the run returns: the removal tries again while files appear.
    rmSync(g, { recursive: true, force: true, maxRetries: 20 });
  }
}

const atla = { skip: eksik.length ? 'eksik: ' + eksik.join(' ') : false };

test('the program window: drawn, signed in to the menu, menu entries open their screens, the documents screen draws, no interface failure', atla,
  () => pencereSinamasi('iade', (veri, ev) => {
    // The refund tests' company, and its year in the stored settings.
    firmaKur(veri, ev);
    writeFileSync(path.join(veri, 'ayarlar.json'), JSON.stringify({ yil: 2025, ay: 3 }));
  }));

test('the declarations screen in the program window: opened with its company, checked, the findings tab drawn', atla,
  () => pencereSinamasi('beyanname', (veri, ev) => {
    const kaynak = path.join(KOK, 'motor/tests/veri/kontrol_firma');
    const f = JSON.parse(readFileSync(path.join(kaynak, 'firma.json'), 'utf8'));
    for (const k of ['alis_dir', 'satis_dir', 'edefter_dir', 'pdf_dir', 'kdv1_dir']) f[k] = path.join(kaynak, f[k]);
    f.cikti_dir = path.join(ev, 'Ciktilar');
    const k = path.join(veri, 'firmalar', f.id);
    mkdirSync(k, { recursive: true });
    writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
    copyFileSync(path.join(kaynak, 'fatura_durumlari.json'), path.join(k, 'fatura_durumlari.json'));
    writeFileSync(path.join(veri, 'ayarlar.json'), JSON.stringify({ ekran: 'beyanname', son_firma: f.id, yil: 2025, ay: 3 }));
  }));

test('the counter-examination screen in the program window: opened with its company, computed, rows tinted', atla,
  () => pencereSinamasi('kit', (veri) => {
    const kaynak = path.join(KOK, 'tests/e2e/veri/kit_firma');
    const f = JSON.parse(readFileSync(path.join(kaynak, 'firma.json'), 'utf8'));
    f.alis_dir = path.join(kaynak, f.alis_dir);
    mkdirSync(path.join(veri, 'firmalar', f.id), { recursive: true });
    writeFileSync(path.join(veri, 'firmalar', f.id, 'firma.json'), JSON.stringify(f, null, 2));
    writeFileSync(path.join(veri, 'ayarlar.json'), JSON.stringify({ ekran: 'kit', son_firma: f.id, yil: 2025, ay: 3 }));
  }));
