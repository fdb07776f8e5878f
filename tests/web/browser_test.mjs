// The page in a real browser: Debian's chromium, headless, loads the page from a local
// static server (Python's http.server, as scripts/web.sh --serve) and is driven over the
// DevTools protocol by playwright-core. Keys are typed as real key events.
//
//   node tests/web/browser_test.mjs SITE_DIR NATIVE_BIN_DIR
//
// For each program on vga, ega and herc the canvas's backing store (read as PNG) is the
// native headless screenshot of the same keys, and the page's trace, once Esc has ended
// the program, is the native headless trace of the same keys and Esc. Also: keys typed
// while the balls roll are taken and lost; Esc brings the start page back; the Back
// button while the balls roll ends the run at once with no error in the console; the
// browser's own actions are prevented for the game's keys only. Prints the figures it
// measures (first frame, step period, CPU while a control waits).
//
// Skips, saying so in one line, where chromium or playwright-core is not installed.
//
// Key tokens (a subset of the window tests'):
//   KEY[*N]   a key by its key-script name: Enter Tab Esc Space Backspace Left Right Up
//             Down Home End PgUp PgDn Ins Del F1..F10 KP0..KP9, or one lower-case letter
//             or digit
//   S-KEY     the same with the left Shift held (S-J: Shift and the J key)
//   !KEY      typed while the balls roll: the rolling balls take it, and lose it
//   text:123  characters typed one after the other
//   pad:N=KEY the keypad key N with Num Lock off (the browser names it as a movement
//             key); KEY in the key script
//   wait:EV   the page waits for the next EV event of the trace
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng, firstDifference } from './png.mjs';
import { linkCases } from './link_cases.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [site, bin] = process.argv.slice(2).map((p) => resolve(p));
if (process.argv.length !== 4) {
  console.error('usage: browser_test.mjs SITE_DIR NATIVE_BIN_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
if (!existsSync(CHROMIUM)) {
  console.log(`SKIP: the browser tests need chromium (${CHROMIUM} is not installed)`);
  process.exit(0);
}
let chromium;
try {
  ({ chromium } = await import(join(here, 'node_modules/playwright-core/index.mjs')));
} catch (err) {
  console.log('SKIP: the browser tests need playwright-core (scripts/setup.sh installs it)');
  process.exit(0);
}
for (const f of ['index.html', 'billiard.js', 'billiard.wasm', 'page.js']) {
  if (!existsSync(join(site, f))) {
    console.log(`FAIL: ${site}/${f} is missing (scripts/web.sh builds the page)`);
    process.exit(1);
  }
}

const work = mkdtempSync(join(tmpdir(), 'browser-test-'));
let passed = 0, failed = 0;
const figures = [];

// --- the tokens ---

const PAGE_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', Space: 'Space', Backspace: 'Backspace',
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', Home: 'Home',
  End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
const PAD_MOVES = { 0: 'Insert', 1: 'End', 2: 'ArrowDown', 3: 'PageDown', 4: 'ArrowLeft',
  6: 'ArrowRight', 7: 'Home', 8: 'ArrowUp', 9: 'PageUp' };

function pageKey(name) {
  if (name in PAGE_KEYS) return PAGE_KEYS[name];
  if (/^F([1-9]|10)$/.test(name)) return name;
  if (/^KP[0-9]$/.test(name)) return 'Numpad' + name[2];
  if (/^[a-z0-9]$/.test(name)) return name;
  if (/^[A-Z]$/.test(name)) return 'Key' + name;
  throw new Error('bad key token ' + name);
}

// The steps the page takes and the key script of the same keys.
function parse(tokens) {
  const steps = [];
  const script = [];
  for (const tok of tokens) {
    let m;
    if ((m = /^wait:(\w+)$/.exec(tok))) {
      steps.push({ wait: m[1] });
    } else if ((m = /^text:([a-z0-9]+)$/.exec(tok))) {
      for (const c of m[1]) steps.push({ press: c });
      script.push(`"${m[1]}"`);
    } else if ((m = /^pad:([0-9])=(\w+)$/.exec(tok))) {
      steps.push({ pad: Number(m[1]) });
      script.push(m[2]);
    } else if ((m = /^(!?)(S-)?(\w+?)(?:\*(\d+))?$/.exec(tok))) {
      const [, busy, shift, name, count] = m;
      if (/^[A-Z]$/.test(name) && !shift) throw new Error('write S-' + name + ' for a capital');
      const press = (shift ? 'Shift+' : '') + pageKey(name);
      for (let i = 0; i < Number(count || 1); i++) steps.push({ press, busy: !!busy });
      script.push(tok);
    } else {
      throw new Error('bad token ' + tok);
    }
  }
  return { steps, script: script.join('\n') + '\n' };
}

// --- the native headless runs ---

function headless(name, prog, adapter, script, extra = []) {
  writeFileSync(join(work, name + '.keys'), script);
  const r = spawnSync(join(bin, prog), ['--headless', '--keys', name + '.keys', '--adapter',
    adapter, '--trace', name + '.jsonl', '--screenshot', name + '.png', ...extra],
  { cwd: work, encoding: 'utf8', timeout: 120000 });
  if (r.status !== 0) throw new Error(`${name}: the headless run failed: ${r.stderr}`);
  return {
    png: readFileSync(join(work, name + '.png')),
    trace: readFileSync(join(work, name + '.jsonl'), 'utf8'),
  };
}

// --- the browser ---

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
  '--directory', site], { stdio: ['ignore', 'pipe', 'pipe'] });
const port = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /port (\d+)/.exec(out);
    if (m) resolve(Number(m[1]));
  });
  server.on('exit', () => reject(new Error('the http server ended: ' + out)));
  setTimeout(() => reject(new Error('the http server did not start')), 20000);
});
const base = `http://127.0.0.1:${port}/`;

const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
const consoleErrors = [];
page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
page.on('pageerror', (e) => consoleErrors.push(String(e)));
const cdp = await page.context().newCDPSession(page);

const api = (expr, arg) => page.evaluate(expr, arg);
async function until(what, fn, arg, timeout = 60000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 20 });
  } catch (err) {
    throw new Error('timed out waiting for ' + what);
  }
}
const events = async (ev) => (await api(() => window.billiard.trace()))
  .split('\n').filter((l) => l.includes(`"ev":"${ev}"`)).length;

// The keypad key N with Num Lock off, as the browser sends it.
async function pressPad(n) {
  const key = PAD_MOVES[n] || 'Clear';
  for (const type of ['keyDown', 'keyUp']) {
    await cdp.send('Input.dispatchKeyEvent', { type, code: 'Numpad' + n, key, location: 3,
      windowsVirtualKeyCode: 96 + n });
  }
}

async function typeSteps(steps) {
  let typed = await api(() => window.billiard.keysRead());
  let pending = 0;
  const flush = async () => {
    if (pending === 0) return;
    await until(`${typed} keys read`, (n) => window.billiard.keysRead() >= n, typed);
    const n = await api(() => window.billiard.keysRead());
    if (n !== typed) throw new Error(`the program read ${n} keys, ${typed} were typed`);
    pending = 0;
  };
  for (const s of steps) {
    if (s.wait) {
      await flush();
      seen[s.wait] = (seen[s.wait] || 0) + 1;
      await until(`the event ${s.wait}`, ([ev, want]) => window.billiard.trace().split('\n')
        .filter((l) => l.includes(`"ev":"${ev}"`)).length >= want, [s.wait, seen[s.wait]]);
      continue;
    }
    if (s.busy) {
      // Typed while the balls roll: taken by the rolling balls before they stop.
      await flush();
      const rests = await events('rest');
      await page.keyboard.press(s.press);
      typed++;
      pending++;
      await flush();
      if (await events('rest') !== rests)
        throw new Error('the balls stopped before the key typed while they roll was read');
      continue;
    }
    if (s.pad !== undefined) await pressPad(s.pad);
    else await page.keyboard.press(s.press);
    typed++;
    if (++pending >= 8) await flush();
  }
  await flush();
}

// The events of each kind waited for in the run being played.
let seen = {};

async function play(prog, adapter) {
  seen = {};
  await until('the start page', () => !document.getElementById('start').hidden);
  await page.check(`input[name=program][value=${prog}]`);
  await page.selectOption('#adapter', adapter);
  await page.click('#play');
  await until('the first frame', () => window.billiard.firstFrame() !== null);
}

async function canvasPng() {
  const url = await api(() => document.getElementById('screen').toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

// BROWSER_TEST_ONLY=REGEX runs only the cases whose names match.
const only = process.env.BROWSER_TEST_ONLY ? new RegExp(process.env.BROWSER_TEST_ONLY) : null;

async function check(name, fn) {
  if (only && !only.test(name)) return;
  const t0 = Date.now();
  try {
    await fn();
    passed++;
    console.log(`ok: ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (err) {
    failed++;
    console.log(`FAIL: ${name}: ${err.message}`);
    try {
      writeFileSync(join(work, 'fail.png'), await page.screenshot());
    } catch (e) { /* the page may be gone */ }
    // Back to a start page for the next case.
    await page.goto(base).catch(() => {});
  }
}

// The canvas is the headless screenshot PNG; then Esc brings the start page back, and the
// page's trace is the headless trace.
async function sameEnd(png, trace) {
  const diff = firstDifference(decodePng(await canvasPng()), decodePng(png));
  if (diff) throw new Error('the canvas is not the headless screenshot: ' + diff);
  await page.keyboard.press('Escape');
  await until('the start page after Esc', () => !window.billiard.running() &&
    !document.getElementById('start').hidden && document.getElementById('game').hidden);
  const got = await api(() => window.billiard.trace());
  if (got !== trace) {
    const a = got.split('\n'), b = trace.split('\n');
    const i = a.findIndex((l, k) => l !== b[k]);
    throw new Error(`the trace differs at line ${i + 1}:\n  page:     ${(a[i] || '(none)')
      .slice(0, 200)}\n  headless: ${(b[i] || '(none)').slice(0, 200)}`);
  }
}

// The keys typed in the page, then the canvas and, after Esc, the trace.
async function sameAsHeadless(name, prog, adapter, tokens) {
  const { steps, script } = parse(tokens);
  const shot = headless(name, prog, adapter, script);
  const full = headless(name + '.esc', prog, adapter, script + 'Esc\n');
  await play(prog, adapter);
  await typeSteps(steps);
  await until('a key wait', () => window.billiard.waitingForKey());
  await sameEnd(shot.png, full.trace);
  if (await api(() => window.billiard.status()) !== 0) throw new Error('exit status not 0');
}

await page.goto(base);

// --- each program on vga, ega and herc ---
const CASES = [
  ['qorin3 vga', 'qorin3', 'vga', ['text:120', 'Enter', 'text:200', 'Enter', 'wait:display',
    'Left*3', 'S-Up', 'f', 'Right*4', 'Tab', 'wait:launch', '!Left', '!d', 'wait:rest',
    's', 'S-Down', 'pad:4=Left', 'KP6', 'g', 'Left', 'S-Right']],
  ['qorin3 ega', 'qorin3', 'ega', ['text:300', 'Enter', 'text:90', 'Enter', 'wait:display',
    'Down*2', 'PgUp', 'Right', 'Home', 'Right*2', 'Enter', 'wait:rest', 'r', 'j', 'S-K']],
  ['qorin3 herc', 'qorin3', 'herc', ['text:50', 'Backspace', 'text:5', 'Enter', 'text:60', 'Enter',
    'wait:display', 'Up*5', 'Tab', 'wait:rest', 'Ins', 'F1', 'l']],
  ['dorva vga', 'dorva', 'vga', ['text:200', 'Enter', 'text:300', 'Enter', 'wait:display',
    'Right*6', 'S-Left', 'f', 'Right*6', 'Tab', 'wait:rest', 'PgUp', 'Up', 'i']],
  ['dorva ega', 'dorva', 'ega', ['text:150', 'Enter', 'text:150', 'Enter', 'wait:display',
    'Down*4', 'Tab', 'wait:launch', '!Space', 'wait:rest', 'k*2']],
  ['dorva herc', 'dorva', 'herc', ['text:400', 'Enter', 'text:100', 'Enter', 'wait:display',
    'Left*2', 'g', 'Right', 'S-Up', 'Tab', 'wait:rest', 'Del', 'Left']],
  ['vuzuvivi vga', 'vuzuvivi', 'vga', ['wait:display', 'r', 'Space', 'Right*5', 'S-Down',
    'd', 'Up*2', 'Tab', 'wait:rest', 'g', 'Up', 'S-Left']],
  ['vuzuvivi ega', 'vuzuvivi', 'ega', ['wait:display', 'Left*4', 'f', 'Right*8', 'Tab',
    'wait:launch', '!Right', 'wait:rest', 's', 'Down']],
  ['vuzuvivi herc', 'vuzuvivi', 'herc', ['wait:display', 'r', 'Space', 'Space', 'Up*3',
    'Enter', 'wait:rest', 'd', 'Right']],
];
for (const [name, prog, adapter, tokens] of CASES)
  await check(`${name}: the canvas and the trace are the headless run's; Esc ends it`,
    () => sameAsHeadless(name.replace(' ', '-'), prog, adapter, tokens));

// --- a match against the computer, chosen on the start page ---
// Player 1 shoots; the computer (player 2, level 1) takes its turns, typing its own keys
// through the controls, until player 1 is to aim again. The seed the page's run took from
// the clock is in its trace: the native program given that seed and the same keys plays
// the same match, event for event.
await check('against the computer: its turns as the native program plays them with the seed',
  async () => {
    seen = {};
    await until('the start page', () => !document.getElementById('start').hidden);
    await page.check('input[name=program][value=vuzuvivi]');
    if (!await page.isDisabled('#opponent')) throw new Error('an opponent on the practice table');
    await page.check('input[name=program][value=dorva]');
    // The levels of --level: 1 (a beginner) to 11 (the perfect player).
    const levels = await page.$$eval('#opponent option', (os) => os.map((o) => o.value));
    if (levels.join() !== ',1,2,3,4,5,6,7,8,9,10,11') throw new Error(`levels ${levels}`);
    await page.selectOption('#opponent', '1');
    await page.selectOption('#adapter', 'vga');
    await page.click('#play');
    await until('the first frame', () => window.billiard.firstFrame() !== null);
    const tokens = ['text:100', 'Enter', 'text:100', 'Enter', 'wait:display'];
    await typeSteps(parse(tokens).steps);
    await until('the seed', () => window.billiard.trace().includes('"ev":"seed"'));
    // The seed as its digits: a 64-bit number does not fit a JavaScript number.
    const seed = /"seed":(\d+)/.exec(await api(() => window.billiard.trace()))[1];
    const { script } = parse([...tokens, 'Tab']);
    const args = ['--computer', '2', '--level', '1', '--seed', seed];
    const ended = headless('computer', 'dorva', 'vga', script, args);
    const full = headless('computer.esc', 'dorva', 'vga', script + 'Esc\n', args);
    const turns = ended.trace.split('\n').filter((l) => l.includes('"ev":"computer"')).length;
    const rests = ended.trace.split('\n').filter((l) => l.includes('"ev":"rest"')).length;
    if (turns < 1) throw new Error('the computer played no shot headless');
    await typeSteps(parse(['Tab']).steps);
    await until(`${rests} shots and a key wait`, (n) => window.billiard.waitingForKey() &&
      window.billiard.trace().split('\n').filter((l) => l.includes('"ev":"rest"')).length >= n,
    rests, 120000);
    await sameEnd(ended.png, full.trace);
    await page.selectOption('#opponent', '');
  });

// --- the hint where no point can be made ---
// On the practice table the yellow and both reds are set on one spot (the setting mode
// lets a ball lie on another): the white cannot touch a red without the yellow, so no
// four-ball point exists. F2 then says so in the line over the screen's foot, and its
// trace event says "point": false; F2 again at the same position is the second press,
// and says so again.
await check('the hint where no point can be made: the notice on the page, press by press',
  async () => {
    const NONE = 'no point found: the safest shot is set up; F2 again looks further';
    await play('vuzuvivi', 'vga');
    await typeSteps(parse(['wait:display', 'r', 'Space', 'Left*18', 'S-Left*11', 'Space',
      'Space', 'Left*12', 'S-Left*7', 'd']).steps);
    const setting = JSON.parse((await api(() => window.billiard.trace())).split('\n')
      .find((l) => l.includes('"ev":"setting"')));
    if (JSON.stringify(setting.b.slice(1)) !== '[[1,17147],[1,17147],[1,17147]]')
      throw new Error('the three balls are not on one spot: ' + JSON.stringify(setting.b));
    if (!await api(() => document.getElementById('notice').hidden))
      throw new Error('a notice before the hint');
    // The line stays up for a few seconds only; a loaded machine may read it later than
    // that, so every state it takes is kept as it happens.
    await api(() => {
      const n = document.getElementById('notice');
      window.noticeSeen = [];
      new MutationObserver(() => {
        window.noticeSeen.push({ hidden: n.hidden, text: n.textContent,
          shown: getComputedStyle(n).display });
      }).observe(n, { attributes: true, childList: true, characterData: true, subtree: true });
    });
    for (let press = 1; press <= 2; press++) {
      await until('a key wait', () => window.billiard.waitingForKey());
      await typeSteps(parse(['F2', 'wait:computer']).steps);
      const hint = JSON.parse((await api(() => window.billiard.trace())).split('\n')
        .filter((l) => l.includes('"ev":"computer"'))[press - 1]);
      if (hint.point !== false || hint.press !== press || hint.hint !== true)
        throw new Error(`press ${press}: the hint's event ${JSON.stringify(hint)}`);
      // The notice comes with the event (the page may read the trace between them).
      await until(`notice ${press}`, (n) => window.billiard.notices().length >= n, press);
      const seen = await api(() => window.noticeSeen.splice(0));
      const line = seen.find((l) => !l.hidden && l.shown !== 'none' && l.text === NONE);
      if (!line) throw new Error(`press ${press}: the notice line ${JSON.stringify(seen)}`);
      const notices = await api(() => window.billiard.notices());
      if (JSON.stringify(notices) !== JSON.stringify(Array(press).fill(NONE)))
        throw new Error(`press ${press}: the notices ${JSON.stringify(notices)}`);
    }
    await until('a key wait', () => window.billiard.waitingForKey());
    await page.keyboard.press('Escape');
    await until('the start page', () => !window.billiard.running());
    if (!await api(() => document.getElementById('notice').hidden))
      throw new Error('the notice stays after the run');
  });

// --- the history ---
// Matches put into localStorage (and a line that is none) are on the start page with
// each player's overall figures. The lines a run adds to its history file (here put in
// as the program puts a match won: the native tests play matches to their lines) are
// kept in localStorage after the ones there, and shown when the start page is back.
await check('history: the start page shows the matches kept, and those a run adds',
  async () => {
    const line = (program, winner, who, f0, f1) => JSON.stringify({
      date: '2027-01-02T10:11:12+0000', program, handicaps: [100, 100], winner, shots: 20,
      players: [{ who: 'person' }, who], figures: [{ points: f0[0], innings: f0[1],
        high_run: f0[2] }, { points: f1[0], innings: f1[1], high_run: f1[2] }] });
    const level2 = { who: 'computer', level: 2 };
    const kept = [line('qorin3', 0, level2, [10, 4, 6], [3, 4, 2]),
      line('qorin3', 1, level2, [4, 5, 3], [10, 5, 5]), 'no match'].join('\n') + '\n';
    await page.goto(base);
    await api((text) => localStorage.setItem('billiard.history', text), kept);
    await page.reload();
    const table = (id) => api((sel) => [...document.querySelectorAll(sel + ' tbody tr')]
      .map((r) => [...r.cells].map((c) => c.textContent).join('|')), id);
    let want = ['qorin3|computer, level 2|2|1|13|9|1.444|2.000|5',
      'qorin3|person, player 1|2|1|14|9|1.556|2.500|6'];
    let got = await table('#history-players');
    if (JSON.stringify(got) !== JSON.stringify(want))
      throw new Error('the overall figures: ' + JSON.stringify(got));
    got = await table('#history-matches');  // the last first
    if (got.length !== 2 || !got[0].startsWith('2027-01-02 10:11|qorin3|100 : 100|person, ' +
      'player 1|computer, level 2 (won)|4 : 10|5 : 5|0.800 : 2.000|3 : 5'))
      throw new Error('the matches: ' + JSON.stringify(got));
    const note = await api(() => document.getElementById('history-skipped').textContent);
    if (note !== '1 line of the history is no match and was skipped.') throw new Error(note);
    // A run: its history file starts as the lines kept, and what it adds is kept.
    await play('dorva', 'vga');
    await typeSteps(parse(['text:100', 'Enter', 'text:100', 'Enter', 'wait:display']).steps);
    const added = line('dorva', 0, { who: 'computer', level: 5 }, [7, 1, 7], [0, 0, 0]);
    const given = await api((more) => {
      const fs = window.billiard.files();
      const text = fs.readFile('/history.jsonl', { encoding: 'utf8' });
      fs.writeFile('/history.jsonl', text + more + '\n');
      return text;
    }, added);
    if (given !== kept) throw new Error('the run was given ' + JSON.stringify(given));
    await page.keyboard.press('Escape');
    await until('the start page', () => !window.billiard.running() &&
      !document.getElementById('start').hidden);
    const now = await api(() => window.billiard.history());
    if (now !== kept + added + '\n') throw new Error('kept: ' + JSON.stringify(now));
    got = await table('#history-players');
    want = ['dorva|computer, level 5|1|0|0|0|0.000|0.000|0', 'dorva|person, player 1|1|1|7|1|' +
      '7.000|7.000|7'];
    if (JSON.stringify(got.slice(0, 2)) !== JSON.stringify(want) || got.length !== 4)
      throw new Error('the overall figures after the run: ' + JSON.stringify(got));
    await api(() => localStorage.removeItem('billiard.history'));
    await page.reload();
    if (await api(() => document.getElementById('history-none').hidden))
      throw new Error('no word of an empty history');
  });

// --- the Back button while the balls roll ---
await check('the Back button while the balls roll ends the run, with no console error',
  async () => {
    consoleErrors.length = 0;
    await play('qorin3', 'vga');
    await typeSteps(parse(['text:120', 'Enter', 'text:120', 'Enter', 'wait:display', 'f',
      'Right*20', 'Tab', 'wait:cushion']).steps);
    if (await events('rest') !== 0) throw new Error('the balls stopped too soon');
    await page.goBack();
    await until('the start page after Back', () => !window.billiard.running() &&
      !document.getElementById('start').hidden);
    const presents = await api(() => window.billiard.presents());
    const lines = (await api(() => window.billiard.trace())).length;
    await page.waitForTimeout(600);
    if (await api(() => window.billiard.presents()) !== presents)
      throw new Error('the canvas was drawn after Back');
    if ((await api(() => window.billiard.trace())).length !== lines)
      throw new Error('the run went on after Back');
    if (consoleErrors.length) throw new Error('console: ' + consoleErrors.join(' | '));
    // The page plays on.
    await play('vuzuvivi', 'ega');
    await until('the display', () => window.billiard.trace().includes('"display"'));
    await page.keyboard.press('Escape');
    await until('the start page', () => !window.billiard.running());
  });

// --- the browser's own actions: prevented for the game's keys only ---
await check('the game keys keep the browser from its own actions, other keys do not; the speaker',
  async () => {
    await play('vuzuvivi', 'vga');
    await until('the display', () => window.billiard.trace().includes('"display"'));
    const speaker = await api(() => window.billiard.speaker());
    if (!speaker || speaker.type !== 'square')
      throw new Error('no square-wave speaker in the game: ' + JSON.stringify(speaker));
    await api(() => {
      window.prevented = {};
      window.addEventListener('keydown', (e) => { window.prevented[e.code] = e.defaultPrevented; });
    });
    // Tab last: it shoots, and the program is back in a control once the balls stop.
    const game = ['ArrowDown', 'Space', 'F1', 'F3', 'PageDown', 'Backspace', 'KeyF',
      'Shift+ArrowLeft', 'Numpad8', 'Tab'];
    const other = ['F12', 'Control+KeyD', 'ShiftRight'];
    for (const k of [...other, ...game]) await page.keyboard.press(k);
    await until('the rest', () => window.billiard.trace().includes('"rest"'));
    const p = await api(() => window.prevented);
    const codes = (ks) => ks.map((k) => k.replace(/^.*\+/, ''));
    const wrong = codes(game).filter((c) => p[c] !== true)
      .concat(codes(other).filter((c) => p[c] !== false));
    if (wrong.length) throw new Error('wrong for: ' + wrong.join(', ') + ' ' + JSON.stringify(p));
    await page.keyboard.press('Escape');
    await until('the start page', () => !window.billiard.running());
  });

// --- the page on a phone: taps only ---
// What each button of the command bar and the keypad types, from the keys table (the
// key script's names, as the record writes them).
const BUTTON_KEYS = { aim: 'd', spin: 's', force: 'f', masse: 'g', left: 'Left',
  right: 'Right', up: 'Up', down: 'Down', next: 'Space', shoot: 'Tab', hint: 'F2',
  replay: 'F3', takeback: 'F4', figures: 'F5', reset: 'r', go: 'Space', quit: 'Esc',
  backspace: 'Backspace', enter: 'Enter' };
// At a two-player game's shot control, the player's own turn: every action but the
// practice table's (Take back, Next ball) and the waiting screens' Go on; the massé from
// handicap 200 only, the replay once a shot has been played.
const AT_CONTROL = ['aim', 'spin', 'force', 'left', 'up', 'down', 'right', 'fine', 'shoot',
  'hint', 'figures', 'reset', 'quit'];
const sameSet = (a, b) => JSON.stringify([...a].sort()) === JSON.stringify([...b].sort());

// The keys a person typed, in order, from a record: its key lines without the game's
// typed keys (~), runs (*N) undone, the time of a key read while busy (@MS) dropped.
function personKeys(record) {
  const keys = [];
  for (const line of record.split('\n')) {
    if (line.startsWith('#') || line.trim() === '') continue;
    for (const tok of line.trim().split(/\s+/)) {
      if (tok.startsWith('~')) continue;
      const m = /^!?([^*@]+)(?:@\d+)?(?:\*(\d+))?$/.exec(tok);
      if (!m) throw new Error('a record token ' + tok);
      for (let i = 0; i < Number(m[2] || 1); i++) keys.push(m[1]);
    }
  }
  return keys;
}

// Whether a record's person keys are the ones typed: `MOVES` in `typed` stands for the
// movement keys a pointer action gave (any number, fine or not).
const MOVES = '(moves)';
function sameKeys(keys, typed) {
  let i = 0;
  for (const t of typed) {
    if (t === MOVES) {
      while (i < keys.length && /^(S-)?(Left|Right|Up|Down)$/.test(keys[i])) i++;
    } else if (keys[i++] !== t) {
      return false;
    }
  }
  return i === keys.length;
}

// A page on a phone-sized touch screen (playwright's hasTouch and isMobile), and what
// the tests do there: tap the bar's and the keypad's buttons (noting the keys they
// type), tap or drag at a picture pixel of the game's screen, check that the view does
// not scroll, and at the end the record's keys and its headless replay.
async function onPhone(width, height, fn) {
  const context = await browser.newContext({ viewport: { width, height }, hasTouch: true,
    isMobile: true });
  const p = await context.newPage();
  const errors = [];
  p.on('pageerror', (e) => errors.push(String(e)));
  const on = (f, arg) => p.evaluate(f, arg);
  const t = { p, on, typed: [] };
  t.wait = async (what, f, arg, timeout = 60000) => {
    try {
      await p.waitForFunction(f, arg, { timeout, polling: 20 });
    } catch (err) {
      throw new Error(`timed out waiting for ${what}: ` + JSON.stringify(await on(() =>
        [window.billiard.where(), window.billiard.commands()])));
    }
  };
  t.tap = async (act, times = 1) => {
    for (let i = 0; i < times; i++) {
      await p.tap(`#bar [data-act=${act}]`, { timeout: 20000 });
      if (BUTTON_KEYS[act]) t.typed.push(BUTTON_KEYS[act]);
    }
  };
  // The first of a button's two taps: it types nothing.
  t.arm = (act) => p.tap(`#bar [data-act=${act}]`, { timeout: 20000 });
  t.tapFine = async (act) => {
    await t.tap('fine');
    await p.tap(`#bar [data-act=${act}]`, { timeout: 20000 });
    t.typed.push('S-' + BUTTON_KEYS[act]);
    await t.tap('fine');
  };
  t.keypad = async (keys) => {
    for (const k of keys) {
      await p.tap(/^\d$/.test(k) ? `#keypad [data-digit="${k}"]` : `#keypad [data-act=${k}]`);
      t.typed.push(BUTTON_KEYS[k] || k);
    }
  };
  t.enabled = () => on(() => window.billiard.commands().enabled);
  t.noScroll = async (when) => {
    const e = await on(() => { const d = document.scrollingElement;
      return [d.scrollWidth, d.clientWidth, d.scrollHeight, d.clientHeight]; });
    if (e[0] !== e[1] || e[2] !== e[3]) throw new Error(`${when}: the page scrolls ${e}`);
  };
  t.mark = (which) => on((n) => window.billiard.mark(n), which);
  // The CSS point of the middle of picture pixel (x, y) of the VGA screen (640 x 480).
  const at = async (x, y) => {
    const c = await on(() => document.getElementById('screen').getBoundingClientRect().toJSON());
    return { x: c.left + (x + 0.5) * c.width / 640, y: c.top + (y + 0.5) * c.height / 480 };
  };
  t.tapPixel = async (x, y) => {
    const q = await at(x, y);
    await p.touchscreen.tap(q.x, q.y);
    t.typed.push(MOVES);
  };
  // A finger put on pixel `from`, moved in `steps` to pixel `to`, and lifted.
  t.dragPixel = async (from, to, steps = 8) => {
    const cdp = await context.newCDPSession(p);
    const a = await at(from.x, from.y), b = await at(to.x, to.y);
    const touch = (type, q) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: q ? [{ x: q.x, y: q.y }] : [] });
    await touch('touchStart', a);
    for (let i = 1; i <= steps; i++)
      await touch('touchMove', { x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps });
    await touch('touchEnd', null);
    await cdp.detach();
  };
  t.quit = async () => {
    await t.arm('quit');
    await p.waitForTimeout(200);
    if (!await on(() => window.billiard.running())) throw new Error('one tap on Quit quit');
    await t.tap('quit');
    await t.wait('the start page', () => !window.billiard.running() &&
      !document.getElementById('start').hidden);
  };
  // The run's record holds the keys typed, and replays headless to the page's trace
  // (the computer searching again, as it must type the keys recorded, so that its trace
  // events are whole, as the page's are).
  t.replays = async (prog, name) => {
    const record = await on(() => window.billiard.record());
    const keys = personKeys(record);
    if (!sameKeys(keys, t.typed))
      throw new Error(`the record's keys ${keys.join(' ')}, the taps' ${t.typed.join(' ')}`);
    writeFileSync(join(work, name + '.keys'), record);
    const r = spawnSync(join(bin, prog), ['--headless', '--keys', name + '.keys',
      '--search-again', '--trace', name + '.jsonl'], { cwd: work, encoding: 'utf8',
      timeout: 120000 });
    if (r.status !== 0) throw new Error(`the record's headless run failed: ${r.stderr}`);
    const want = readFileSync(join(work, name + '.jsonl'), 'utf8');
    const trace = await on(() => window.billiard.trace());
    if (trace !== want) {
      const a = trace.split('\n'), w = want.split('\n');
      const i = a.findIndex((l, k) => l !== w[k]);
      throw new Error(`the trace differs from the record's headless run at line ${i + 1}:\n` +
        `  page:     ${(a[i] || '(none)').slice(0, 200)}\n  headless: ${(w[i] || '(none)')
          .slice(0, 200)}`);
    }
  };
  try {
    await p.goto(base);
    // The start page: as wide as the screen (its tables scroll by themselves).
    const wide = await on(() => document.scrollingElement.scrollWidth -
      document.scrollingElement.clientWidth);
    if (wide !== 0) throw new Error(`the start page is ${wide} px wider than the screen`);
    await fn(t);
    if (errors.length) throw new Error('page errors: ' + errors.join(' | '));
  } finally {
    await context.close();
  }
}

// A dorva match on a phone-sized touch screen, by taps alone: the start page, the
// handicaps on the keypad (player 1 100, player 2 300), a tap on the table that aims
// there, the shot settings and a short shot on the command bar (Shoot takes two taps),
// then player 2's turn: `versus` the computer's (Quit alone applies meanwhile), then
// player 1's figures ended by Go on and the spin; else a second person's, whose handicap
// opens the massé. Quit takes two taps. The keys the record shows are the taps', and the
// record replays headless to the page's trace. The view never scrolls.
const phoneMatch = (width, height, versus) => onPhone(width, height, async (t) => {
  const { p, on } = t;
  const atOwnControl = () => t.wait('player 1 at a control', () => {
    const w = window.billiard.where();
    return w && w.player === 0 && w.place === 'aiming' && !w.typing &&
      window.billiard.waitingForKey() && window.billiard.commands().enabled.includes('shoot');
  });
  await p.tap('input[name=program][value=dorva]');
  await p.selectOption('#opponent', versus ? '1' : '');
  await p.tap('#play');
  await t.wait('the keypad', () => window.billiard.commands().keypad &&
    window.billiard.where().place === 'handicap_entry');
  if ((await on(() => window.billiard.commands())).bar) throw new Error('the bar with the keypad');
  await t.noScroll('the handicap entry');
  await t.keypad(['1', '2', 'backspace', '0', '0', 'enter']);
  await t.wait('player 2\'s entry', () => window.billiard.where().player === 1);
  await t.keypad(['3', '0', '0', 'enter']);
  await atOwnControl();
  const got = await t.enabled();
  if (!sameSet(got, AT_CONTROL)) throw new Error('at the aiming cursor: ' + got);
  // The layout: the game 4:3 as large as fits, sharp pixels, the bar beside or below.
  const box = await on(() => {
    const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const c = getComputedStyle(document.getElementById('screen'));
    const g = getComputedStyle(document.getElementById('game'));
    return { canvas: r('screen'), stage: r('stage'), bar: r('bar'), pixels: c.imageRendering,
      touch: g.touchAction, select: g.userSelect || g.webkitUserSelect };
  });
  const { canvas: c, stage: st, bar: b } = box;
  if (Math.abs(c.width * 3 - c.height * 4) > 4) throw new Error('not 4:3: ' + JSON.stringify(c));
  if (Math.abs(c.width - st.width) > 1 && Math.abs(c.height - st.height) > 1)
    throw new Error('the game is not as large as fits: ' + JSON.stringify(box));
  const beside = width > height ? b.left >= c.right - 0.5 : b.top >= c.bottom - 0.5;
  if (!beside || b.right > width + 0.5 || b.bottom > height + 0.5 || b.width < 150)
    throw new Error('the bar is not ' + (width > height ? 'beside' : 'below') + ' the game: ' +
      JSON.stringify(box));
  if (box.pixels !== 'pixelated' || box.touch !== 'none' || box.select !== 'none')
    throw new Error('the view: ' + JSON.stringify(box));
  await t.noScroll('the aiming cursor');
  // A tap on the table: the aiming cursor goes to the pixel under the finger (every
  // pixel of the playing surface, x 24 to 600 and y 141 to 420 on VGA, is reachable).
  const aim = { x: 150, y: 380 };
  const before = await t.mark(0);
  if (Math.abs(before.x - aim.x) + Math.abs(before.y - aim.y) < 40)
    throw new Error('the cursor starts near the point to tap: ' + JSON.stringify(before));
  await t.tapPixel(aim.x, aim.y);
  await t.wait('the aiming cursor at the tap', (q) => {
    const m = window.billiard.mark(0);
    return Math.abs(m.x - q.x) <= 1 && Math.abs(m.y - q.y) <= 1 && window.billiard.waitingForKey();
  }, aim, 10000);
  // The shot's settings, then Shoot: the first tap arms it and types nothing.
  await t.tap('force');
  await t.tap('left', 20);  // the weakest: the balls stop within a second
  await t.tapFine('left');
  await t.tap('aim');
  await t.tap('up', 2);
  await t.wait('the keys read', () => window.billiard.waitingForKey() &&
    window.billiard.where().place === 'aiming');
  const read = await on(() => window.billiard.keysRead());
  await t.arm('shoot');
  if ((await on(() => window.billiard.commands())).armed !== 'shoot')
    throw new Error('Shoot is not waiting for its second tap');
  await p.waitForTimeout(300);
  if (await on(() => window.billiard.keysRead()) !== read ||
      (await on(() => window.billiard.trace())).includes('"launch"'))
    throw new Error('one tap on Shoot shot');
  await t.tap('shoot');
  await t.wait('the shot rolling, the bar greyed', () =>
    window.billiard.where().place === 'rolling' &&
    window.billiard.commands().enabled.length === 0);
  await t.noScroll('the shot');
  if (versus) {
    // The computer's turn: Esc alone ends the run meanwhile.
    await t.wait('the computer\'s turn, Quit alone', () => {
      const w = window.billiard.where();
      return w.player === 1 && ['aiming', 'force', 'spin', 'masse'].includes(w.place) &&
        window.billiard.commands().enabled.join() === 'quit';
    });
    await atOwnControl();
    const again = await t.enabled();
    if (!sameSet(again, [...AT_CONTROL, 'replay'])) throw new Error('aiming again: ' + again);
    await t.tap('figures');
    await t.wait('the figures, Go on alone', () =>
      window.billiard.commands().enabled.join() === 'go');
    await t.tap('go');
    await atOwnControl();
    await t.tap('spin');
    await t.tap('down');
    await t.wait('the spin marker', () => window.billiard.where().place === 'spin');
  } else {
    // Player 2's handicap 300 opens the massé for him.
    await t.wait('player 2 at the aiming cursor', () => {
      const w = window.billiard.where();
      return w.player === 1 && w.place === 'aiming' && window.billiard.waitingForKey() &&
        window.billiard.commands().enabled.includes('masse');
    });
    const his = await t.enabled();
    if (!sameSet(his, [...AT_CONTROL, 'masse', 'replay']))
      throw new Error('player 2 aiming: ' + his);
    await t.tap('masse');
    await t.tapFine('right');
    await t.wait('the massé control', () => window.billiard.where().place === 'masse');
  }
  await t.quit();
  await t.replays('dorva', `phone-${width}x${height}`);
});
await check('a phone, upright (390 x 844): a match against the computer by taps alone, replayed',
  () => phoneMatch(390, 844, true));
await check('a phone, on its side (844 x 390): two players by taps alone, replayed',
  () => phoneMatch(844, 390, false));

// A whole dorva match on a phone by taps alone, against the computer at level 11: the
// handicaps 100 each on the keypad (a count of 50), each of the person's shots a tap on
// the table, the weakest force and Shoot, until the computer wins; a tap on Go on ends
// "WIN !", the new match starts with the person to shoot, and Quit on the bar ends the
// run. The record replays headless to the page's trace.
await check('a phone, upright (390 x 844): a whole match won by the computer, by taps alone, replayed',
  () => onPhone(390, 844, async (t) => {
    const { p, on } = t;
    const won = () => on(() => window.billiard.trace().includes('"win":1'));
    await p.tap('input[name=program][value=dorva]');
    await p.selectOption('#opponent', '11');
    await p.tap('#play');
    await t.wait('the keypad', () => window.billiard.commands().keypad &&
      window.billiard.where().place === 'handicap_entry');
    await t.keypad(['1', '0', '0', 'enter']);
    await t.wait('player 2\'s entry', () => window.billiard.where().player === 1);
    await t.keypad(['1', '0', '0', 'enter']);
    const ownOrWon = () => t.wait('player 1 at a control or the win', () => {
      if (window.billiard.trace().includes('"win":1')) return true;
      const w = window.billiard.where();
      return w && w.player === 0 && w.place === 'aiming' && !w.typing &&
        window.billiard.waitingForKey() && window.billiard.commands().enabled.includes('shoot');
    }, undefined, 120000);
    let shots = 0;
    for (await ownOrWon(); !await won(); await ownOrWon()) {
      if (++shots > 30) throw new Error('no win after 30 shots of the person');
      await t.tapPixel(400, 300);
      await t.tap('force');
      await t.tap('left', 20);
      await t.wait('the keys read', () => window.billiard.waitingForKey());
      await t.arm('shoot');
      await t.tap('shoot');
      await t.wait('the shot rolling', () => window.billiard.where().place !== 'force');
    }
    const trace = (await on(() => window.billiard.trace())).trim().split('\n').map(JSON.parse);
    const win = trace.findIndex((e) => e.ev === 'judged' && e.win === 1);
    const last = trace.slice(0, win).filter((e) => e.ev === 'shot').pop();
    if (last.order !== 1) throw new Error('the match was not won by the computer');
    if (trace.filter((e) => e.ev === 'shot' && e.order === 0).length !== shots)
      throw new Error('the person\'s shots are not the taps\'');
    await t.wait('Go on alone', () => window.billiard.commands().enabled.join() === 'go');
    await t.tap('go');
    await t.wait('the new match, player 1 to shoot', () => {
      const w = window.billiard.where();
      return w.player === 0 && w.place === 'aiming' && window.billiard.waitingForKey() &&
        window.billiard.trace().includes('"how":"won"');
    });
    await t.noScroll('the new match');
    await t.quit();
    await t.replays('dorva', 'phone-whole');
  }));

// The practice table on a phone: Set balls, then a finger on the second ball drags it
// (the press selects it: the setting mode's marker moves on to it); the ball is drawn
// where the finger took it, the setting is traced when Aim leaves the mode, and the
// record replays headless to the page's trace.
await check('a phone, on its side: a practice-table ball dragged by a finger, replayed',
  () => onPhone(844, 390, async (t) => {
    await t.p.tap('input[name=program][value=vuzuvivi]');
    await t.p.tap('#play');
    await t.wait('the aiming cursor', () => window.billiard.where() &&
      window.billiard.where().place === 'aiming' && window.billiard.waitingForKey());
    await t.tap('reset');
    await t.wait('the ball setting', () => window.billiard.where().place === 'ball_setting' &&
      window.billiard.waitingForKey());
    const from = await t.mark(2);  // ball 1
    // 90 pixels across and 50 down the playing surface (x 24 to 600, y 141 to 420),
    // towards its middle.
    const to = { x: from.x + (from.x > 312 ? -90 : 90), y: from.y + (from.y > 280 ? -50 : 50) };
    await t.dragPixel(from, to);
    t.typed.push('Space', MOVES);  // ball 1 selected, then moved
    await t.wait('the ball where the finger left it', (q) => {
      const m = window.billiard.mark(2);
      return Math.abs(m.x - q.x) <= 1 && Math.abs(m.y - q.y) <= 1 &&
        window.billiard.waitingForKey();
    }, to, 10000);
    const others = [await t.mark(1), await t.mark(3), await t.mark(4)];
    await t.tap('aim');
    await t.wait('the setting traced', () =>
      window.billiard.trace().includes('"ev":"setting"'));
    const still = [await t.mark(1), await t.mark(3), await t.mark(4)];
    if (JSON.stringify(still) !== JSON.stringify(others))
      throw new Error('another ball moved: ' + JSON.stringify([others, still]));
    await t.quit();
    await t.replays('vuzuvivi', 'phone-ball');
  }));

// The smallest phone screens the page takes, upright and on their side: on the practice
// table (the most buttons) every button of the bar is on the screen, none cut off.
await check('the smallest phones (360 x 640, 640 x 360): the whole command bar on the screen',
  async () => {
    for (const [width, height] of [[360, 640], [640, 360]]) {
      await onPhone(width, height, async (t) => {
        await t.p.tap('input[name=program][value=vuzuvivi]');
        await t.p.tap('#play');
        await t.wait('the bar', () => window.billiard.commands().enabled.includes('shoot'));
        const out = await t.on(([w, h]) => {
          const bar = document.getElementById('bar');
          const bad = [...bar.querySelectorAll('button')].filter((b) => !b.hidden)
            .map((b) => [b.textContent, b.getBoundingClientRect()])
            .filter(([, r]) => r.left < 0 || r.top < 0 || r.right > w + 0.5 ||
              r.bottom > h + 0.5 || r.height < 28 || r.width < 60)
            .map(([name]) => name);
          if (bar.scrollHeight > bar.clientHeight) bad.push('the bar scrolls');
          return bad;
        }, [width, height]);
        if (out.length) throw new Error(`${width} x ${height}: ${out.join(', ')}`);
        await t.noScroll(`${width} x ${height}`);
        await t.quit();
      });
    }
  });

// --- the command bar on the desktop: only when asked for ---
await check('the desktop page: no bar unless asked for; asked for, it types the practice ' +
  'table\'s keys', async () => {
  await page.goto(base);
  await play('vuzuvivi', 'vga');
  await until('the aiming cursor', () => window.billiard.where() &&
    window.billiard.where().place === 'aiming' && window.billiard.waitingForKey());
  await page.waitForTimeout(100);
  const plain = await api(() => [window.billiard.commands(),
    document.getElementById('screen').getBoundingClientRect().toJSON()]);
  if (plain[0].bar || plain[0].keypad) throw new Error('a bar without asking');
  if (plain[1].width !== 960 || plain[1].height !== 720)
    throw new Error('the game is not the whole view: ' + JSON.stringify(plain[1]));
  await page.keyboard.press('Escape');
  await until('the start page', () => !window.billiard.running());
  await page.check('#buttons');
  await play('vuzuvivi', 'vga');
  await until('the bar', () => window.billiard.commands().bar &&
    window.billiard.commands().enabled.includes('shoot'));
  const got = await api(() => window.billiard.commands().enabled);
  // The practice table: the massé always; Take back once a shot has been played, Next
  // ball only in the ball setting.
  const want = [...AT_CONTROL, 'masse'];
  if (!sameSet(got, want)) throw new Error('at the aiming cursor: ' + got);
  if (await page.textContent('#bar [data-act=reset]') !== 'Set balls')
    throw new Error('no Set balls on the practice table');
  for (const act of ['reset', 'next', 'right', 'aim']) {
    await page.click(`#bar [data-act=${act}]`);
    if (act === 'reset') {
      await until('the ball setting', () => window.billiard.where().place === 'ball_setting' &&
        window.billiard.commands().enabled.includes('next'));
      const inSetting = await api(() => window.billiard.commands().enabled);
      if (inSetting.includes('hint') || inSetting.includes('takeback'))
        throw new Error('in the ball setting: ' + inSetting);
    }
  }
  await until('the aiming cursor again', () => window.billiard.where().place === 'aiming');
  if (!(await api(() => window.billiard.trace())).includes('"ev":"setting"'))
    throw new Error('the ball setting was not left for the aiming cursor');
  // A short shot (Shoot clicked twice): then the replay and the take-back apply, and
  // once the one shot is taken back, the take-back no longer.
  await page.click('#bar [data-act=force]');
  for (let i = 0; i < 20; i++) await page.click('#bar [data-act=left]');
  await page.click('#bar [data-act=shoot]');
  await page.click('#bar [data-act=shoot]');
  await until('the aiming cursor after the shot', () => window.billiard.where().place ===
    'aiming' && window.billiard.commands().enabled.includes('takeback'));
  const after = await api(() => window.billiard.commands().enabled);
  if (!sameSet(after, [...want, 'replay', 'takeback'])) throw new Error('after the shot: ' + after);
  await page.click('#bar [data-act=takeback]');
  await until('nothing more to take back', () => window.billiard.waitingForKey() &&
    window.billiard.commands().enabled.includes('shoot') &&
    !window.billiard.commands().enabled.includes('takeback'));
  await page.keyboard.press('Escape');
  await until('the start page', () => !window.billiard.running());
  const keys = personKeys(await api(() => window.billiard.record()));
  if (keys.join(' ') !== `r Space Right d f ${Array(20).fill('Left').join(' ')} Tab F4 Esc`)
    throw new Error('the record\'s keys: ' + keys);
  await page.uncheck('#buttons');
});

// --- the page's link to a native table (tests/web/link_cases.mjs) ---
await linkCases({ check, browser, page, base, site, bin, parse, typeSteps });

// --- figures ---
await check('figures: first frame, step period over a long shot, CPU while a control waits',
  async () => {
    const t0 = Date.now();
    await page.goto(base + '?measure#qorin3/vga');
    seen = {};
    await until('the first frame', () => window.billiard.firstFrame() !== null);
    const first = await api(() => window.billiard.firstFrame());
    figures.push(`first frame ${first.toFixed(0)} ms after the navigation (${Date.now() - t0} ms ` +
      'seen by the driver)');
    await typeSteps(parse(['text:120', 'Enter', 'text:120', 'Enter', 'wait:display']).steps);
    // A control waits for a key: the page's CPU over 3 s.
    await until('a key wait', () => window.billiard.waitingForKey());
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    await cdp.send('Performance.enable');
    const b0 = await busy(), w0 = Date.now();
    const p0 = await api(() => window.billiard.presents());
    await page.waitForTimeout(3000);
    const cpu = (await busy() - b0) / ((Date.now() - w0) / 1000);
    const redraws = await api(() => window.billiard.presents()) - p0;
    figures.push(`CPU while a control waits ${(cpu * 100).toFixed(2)} % of a core, ${redraws} ` +
      'redraws in 3 s');
    if (redraws !== 0) throw new Error('the canvas was redrawn while nothing changed');
    // A long shot: the period of the steps' waits against dt, and the page's CPU.
    await typeSteps(parse(['f', 'Right*20', 'Tab', 'wait:launch']).steps);
    const r0 = await busy(), rw0 = Date.now();
    await page.waitForTimeout(3000);  // the shot rolls about 7 s
    const rolling = (await busy() - r0) / ((Date.now() - rw0) / 1000);
    if (await events('rest') !== 0) throw new Error('the long shot ended within 3 s');
    await until('the rest', () => window.billiard.trace().includes('"rest"'));
    figures.push(`CPU while the balls roll ${(rolling * 100).toFixed(1)} % of a core`);
    const dt = JSON.parse((await api(() => window.billiard.trace())).split('\n')
      .find((l) => l.includes('"display"'))).dt;
    const pace = await api(() => window.billiard.pace());
    const launchAt = pace.findLastIndex((p) => p[0] === -1);
    const ends = pace.slice(launchAt + 1).filter((p) => p[0] === dt).map((p) => p[1]);
    const periods = ends.slice(1).map((t, i) => t - ends[i]).sort((a, b) => a - b);
    const median = periods[Math.floor(periods.length / 2)];
    figures.push(`median step period ${median.toFixed(3)} ms over dt ${dt}: ` +
      `${(median / dt).toFixed(3)} (${periods.length} steps)`);
    await page.keyboard.press('Escape');
    await until('the start page', () => !window.billiard.running());
    if (!(first < 5000)) throw new Error('the first frame came after ' + first + ' ms');
  });

await browser.close();
server.kill();
for (const f of figures) console.log('figure: ' + f);
if (failed === 0) rmSync(work, { recursive: true, force: true });
else console.log('the runs are kept in ' + work);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
