// The shell in the program's own window (WebKitGTK) under a virtual display:
// the page is drawn, its modules load and route without a failure reaching
// the log, and the screenshot is kept when ORVANTA_KABUK_GORUNTUSU names a file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { orvantaYolu } from './ortak.mjs';

const ARACLAR = ['xvfb-run', 'Xvfb', 'dbus-launch', 'xdotool', 'import', 'convert', 'openbox'];
const eksik = ARACLAR.filter((a) => spawnSync('sh', ['-c', 'command -v ' + a], { stdio: 'ignore' }).status !== 0);

const BETIK = String.raw`set -u
exe=$1; g=$2
export HOME=$g/home XDG_DATA_HOME=$g/home/.local/share XDG_CACHE_HOME=$g/home/.cache XDG_CONFIG_HOME=$g/home/.config
mkdir -p "$HOME"
eval "$(dbus-launch --sh-syntax)" || exit 77
openbox >/dev/null 2>&1 & wm=$!
"$exe" >"$g/cikti" 2>&1 & p=$!
bekle() { local s=$1; shift; for _ in $(seq $((s * 10))); do "$@" && return 0; sleep 0.1; done; return 1; }
pencere() { w=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -1); [ -n "$w" ]; }
kod=0
if bekle 8 pencere; then
  # Drawn past the opening view: more than a handful of colours, twice the same.
  cizildi() {
    import -window root "$g/ekran.png" 2>/dev/null || return 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    renk=$(convert "$g/ekran.png" -crop "$WIDTH"x"$HEIGHT"+"$X"+"$Y" +repage -format '%k' info: 2>/dev/null)
    [ -n "$renk" ] && [ "$renk" -gt 8 ]
  }
  bekle 8 cizildi || kod=3
  sleep 1.5
  import -window root "$g/ekran.png" 2>/dev/null
else
  kod=2
fi
kill "$p" 2>/dev/null; wait "$p" 2>/dev/null
kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null
exit $kod
`;

test('the program window draws the shell without an interface failure', { skip: eksik.length ? 'eksik: ' + eksik.join(' ') : false },
  () => {
    const g = mkdtempSync(path.join(tmpdir(), 'orvanta-pencere-'));
    try {
      writeFileSync(path.join(g, 'ic.sh'), BETIK);
      const r = spawnSync('timeout', ['40', 'xvfb-run', '-a', '-s', '-screen 0 1280x800x24 -noreset', 'bash',
        path.join(g, 'ic.sh'), orvantaYolu(), g], { encoding: 'utf8' });
      if (r.status === 77) return;
      const cikti = existsSync(path.join(g, 'cikti')) ? readFileSync(path.join(g, 'cikti'), 'utf8') : '';
      assert.equal(r.status, 0, 'pencere çizilmedi: ' + r.stdout + r.stderr + cikti);
      const kayit = path.join(g, 'home/.local/share/com.orvanta.desktop/gunluk/orvanta.log');
      const satirlar = existsSync(kayit) ? readFileSync(kayit, 'utf8').split('\n').filter(Boolean) : [];
      assert.ok(satirlar.some((s) => s.includes('Uygulama açıldı')), satirlar.join('\n'));
      // Page failures are written by the user log as "[screen] js: ..." at HATA.
      assert.deepEqual(satirlar.filter((s) => /\bHATA\b.*\] (js|komut):/.test(s)), []);
      if (process.env.ORVANTA_KABUK_GORUNTUSU) copyFileSync(path.join(g, 'ekran.png'), process.env.ORVANTA_KABUK_GORUNTUSU);
    } finally {
      rmSync(g, { recursive: true, force: true });
    }
  });
