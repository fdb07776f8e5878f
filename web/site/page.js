// The page: the start page that chooses the program and the adapter, and the run of a
// program on the canvas. Each run gets a fresh instance of the one module (the three
// programs, billiard.wasm, compiled once); the instance's side of the backend calls
// the run's methods below (platform/web/library.js).
//
// A run ends when the program ends (Esc), and then the start page returns. The Back
// button (or leaving the page) ends it at once: the run is never woken again and its
// instance is dropped.
'use strict';

(function () {
  const startPage = document.getElementById('start');
  const gameView = document.getElementById('game');
  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const form = document.getElementById('choice');
  const message = document.getElementById('message');
  const muteBox = document.getElementById('mute');
  const ADAPTERS = ['vga', 'ega', 'ega64', 'egamono', 'herc'];
  const PROGRAMS = ['qorin3', 'dorva', 'vuzuvivi'];
  const LEVELS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11'];
  const opponent = document.getElementById('opponent');
  const touchScreen = window.matchMedia('(pointer: coarse)');
  const TRACE = '/trace.jsonl';
  // Every run keeps its record (--record): its keys, which replay it headless.
  const RECORD = '/record.keys';
  const NOTICE_MS = 4000;  // a note from the game stays this long
  const noticeLine = document.getElementById('notice');
  const PACE_MAX = 100000;
  // The matches won: the program's history file (--history) in the instance's memory,
  // kept in localStorage between runs, one JSON line a match (HACKING.md).
  const HISTORY = '/history.jsonl';
  const HISTORY_KEY = 'billiard.history';
  const SHOWN_MATCHES = 20;
  const ERROR_LINES = 20;

  let compiled = null;  // the module, compiled once for every run
  let run = null;       // the run being played
  let last = null;      // the run played last, ended or not: its trace stays readable

  // --- the speaker: a square wave, started on the first key press ---
  let audio = null;
  function startAudio() {
    if (audio) {
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const ac = new Context();
    const osc = ac.createOscillator();
    const gain = ac.createGain();
    osc.type = 'square';
    gain.gain.value = 0;
    osc.connect(gain).connect(ac.destination);
    osc.start();
    audio = { ctx: ac, osc: osc, gain: gain };
  }
  function speaker(hz) {
    if (!audio) return;
    const t = audio.ctx.currentTime;
    if (hz > 0 && !muteBox.checked) {
      audio.osc.frequency.setValueAtTime(Math.min(Math.max(hz, 1), 20000), t);
      audio.gain.gain.setValueAtTime(0.06, t);
    } else {
      audio.gain.gain.setValueAtTime(0, t);
    }
  }

  // --- the canvas: the screen at its own resolution, shown 4:3 as large as fits beside
  // the command bar (the whole view without it) ---
  let image = null;
  const stage = document.getElementById('stage');
  function fit() {
    const sw = stage.clientWidth || window.innerWidth;
    const sh = stage.clientHeight || window.innerHeight;
    const w = Math.min(sw, sh * 4 / 3);
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);

  // --- the keyboard: which Shift and which Alt are down ---
  const held = { ShiftLeft: false, ShiftRight: false, AltLeft: false };
  function track(e, down) {
    if (e.code in held) held[e.code] = down;
    if (!e.shiftKey) held.ShiftLeft = held.ShiftRight = false;
    else if (!held.ShiftLeft && !held.ShiftRight) held.ShiftLeft = true;
    if (!e.altKey) held.AltLeft = false;
  }
  function modifiers(e) {
    return (held.ShiftLeft ? 1 : 0) | (held.ShiftRight ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
      (held.AltLeft ? 8 : 0);
  }

  // --- the command bar and the handicap keypad: each button types its key through the
  // same path as the keyboard, so the record and the trace show the key ---
  const PLACES = ['start_up', 'handicap_entry', 'aiming', 'force', 'spin', 'masse', 'rolling',
    'judged', 'win_display', 'ball_setting'];
  const SHOT_CONTROLS = ['aiming', 'force', 'spin', 'masse'];
  const OPEN_CONTROL = { aiming: 'aim', force: 'force', spin: 'spin', masse: 'masse' };
  // The command keys whose screens wait for any key: the replay (F3, Shift+F3) and the
  // figures (F5).
  const ANY_KEY_COMMANDS = [0x3d00, 0x5600, 0x3f00];
  const SHIFT = 1;  // the left Shift, as modifiers() gives it
  // What each button types: KeyboardEvent's code and key. `fine`: Shift goes with it
  // while Fine is on.
  const ACTIONS = {
    aim: ['KeyD', 'd'], spin: ['KeyS', 's'], force: ['KeyF', 'f'], masse: ['KeyG', 'g'],
    left: ['ArrowLeft', 'ArrowLeft', true], right: ['ArrowRight', 'ArrowRight', true],
    up: ['ArrowUp', 'ArrowUp', true], down: ['ArrowDown', 'ArrowDown', true],
    next: ['Space', ' '], shoot: ['Tab', 'Tab'], hint: ['F2', 'F2', true],
    replay: ['F3', 'F3', true], takeback: ['F4', 'F4'], figures: ['F5', 'F5'],
    reset: ['KeyR', 'r'], go: ['Space', ' '], quit: ['Escape', 'Escape'],
    backspace: ['Backspace', 'Backspace'], enter: ['Enter', 'Enter'],
  };
  const ARMED_MS = 3000;  // a button that takes two taps waits this long for the second
  const commands = (() => {
    const bar = document.getElementById('bar');
    const keypad = document.getElementById('keypad');
    const choice = document.getElementById('buttons');
    const coarse = touchScreen;
    const buttons = {};
    for (const b of bar.querySelectorAll('button')) buttons[b.dataset.act] = b;
    let fine = false;
    let armed = null;      // the two-tap button waiting for its second tap
    let armedTimer = null;
    let pending = false;   // a look at where the run is, at the next frame
    let shown = '';        // what the bar shows now, to change it only when it differs

    const wanted = () => coarse.matches || choice.checked;
    // A finger's or a pen's tap is taken at its lift, on the button it went down on and
    // is still over: the browser gives no click for a tap that comes while it reads the
    // last touch as a fling (a ball dragged fast, then a button tapped). The click that
    // may follow such a lift is passed over; a mouse's click and a key on a focused
    // button come as clicks.
    let touchDown = null;   // the button a finger or pen went down on
    let touchTaken = -1e9;  // when a lift was taken as a tap
    const TAP_CLICK_MS = 800;
    function tapped(action) {
      return (e) => {
        const b = e.target.closest('button');
        if (!b) return;
        b.blur();
        if (e.type === 'click' && performance.now() - touchTaken < TAP_CLICK_MS) return;
        action(b);
      };
    }
    for (const box of [bar, keypad]) {
      box.addEventListener('pointerdown', (e) => {
        touchDown = e.pointerType === 'mouse' ? null : e.target.closest('button');
      });
      box.addEventListener('pointercancel', () => { touchDown = null; });
      box.addEventListener('pointerup', (e) => {
        const b = touchDown;
        touchDown = null;
        if (!b || e.pointerType === 'mouse' || b.disabled) return;
        const over = document.elementFromPoint(e.clientX, e.clientY);
        if (!over || !b.contains(over)) return;
        touchTaken = performance.now();
        b.dispatchEvent(new CustomEvent('tap', { bubbles: true }));
      });
      box.addEventListener('tap', (e) => {
        const b = e.target.closest('button');
        if (!b) return;
        b.blur();
        if (box === bar) press(b);
        else keypadKey(b);
      });
    }
    function disarm() {
      if (armed) armed.classList.remove('armed');
      armed = null;
      clearTimeout(armedTimer);
    }
    // The actions that apply where the run is.
    function applying(r, w) {
      const on = new Set();
      if (!w) return on;
      if (w.held) return new Set(['go']);
      const practice = r.program === 'vuzuvivi';
      const computerTurn = r.versus && w.player === 1;
      const control = SHOT_CONTROLS.includes(w.place);
      if (control && (w.typing || computerTurn || w.command === 0x3c00 || w.command === 0x5500))
        on.add('quit');  // the game types the keys: Esc alone ends the run
      else if (control && ANY_KEY_COMMANDS.includes(w.command)) on.add('go');
      else if (control || w.place === 'ball_setting') {
        for (const a of ['aim', 'spin', 'force', 'shoot', 'reset', 'quit', 'left', 'right',
          'up', 'down', 'fine']) on.add(a);
        if (w.masse) on.add('masse');
        if (control) for (const a of ['hint', 'figures']) on.add(a);
        if (control && w.replay) on.add('replay');
        if (control && practice && w.takeBack) on.add('takeback');
        if (w.place === 'ball_setting') on.add('next');
      } else if (w.place === 'win_display') {
        on.add('go');
      }
      return on;
    }
    function update() {
      pending = false;
      const r = run;
      const w = r ? r.where() : null;
      const want = !!(r && wanted());
      const entry = want && w && w.place === 'handicap_entry' && !w.held;
      const on = applying(r, w);
      const open = w && SHOT_CONTROLS.includes(w.place) ? OPEN_CONTROL[w.place] : '';
      const now = [want, entry, [...on].join(), open, fine, r ? r.program : ''].join('|');
      if (now === shown) return;
      const resized = bar.hidden !== !(want && !entry) || keypad.hidden !== !entry;
      shown = now;
      bar.hidden = !(want && !entry);
      keypad.hidden = !entry;
      for (const [act, b] of Object.entries(buttons)) {
        b.disabled = !on.has(act);
        b.classList.toggle('open', act === open);
      }
      if (armed && armed.disabled) disarm();
      buttons.fine.setAttribute('aria-pressed', String(fine));
      const practice = r && r.program === 'vuzuvivi';
      buttons.reset.textContent = practice ? 'Set balls' : 'New match';
      buttons.reset.classList.toggle('confirm', !practice);
      buttons.takeback.hidden = !practice;
      buttons.next.hidden = !practice;
      if (resized) fit();
    }
    // Typed by a button: the key, with Shift where Fine asks for it.
    function type(act) {
      if (!run) return;
      const [code, key, withFine] = ACTIONS[act];
      startAudio();
      run.type(code, key, withFine && fine ? SHIFT : 0);
    }
    function press(b) {
      const act = b.dataset.act;
      if (b.disabled) return;
      if (act === 'fine') {
        fine = !fine;
        disarm();
        update();
        return;
      }
      if (b.classList.contains('confirm') && armed !== b) {
        disarm();
        armed = b;
        b.classList.add('armed');
        armedTimer = setTimeout(disarm, ARMED_MS);
        return;
      }
      disarm();
      type(act);
    }
    // A tap, a click, or Enter or Space on a focused button: the button's action. The
    // button does not keep the focus, so that the keyboard's keys go on to the game.
    bar.addEventListener('click', tapped((b) => press(b)));
    function keypadKey(b) {
      if (!run) return;
      if (b.dataset.digit !== undefined) run.type('Digit' + b.dataset.digit, b.dataset.digit, 0);
      else type(b.dataset.act);
    }
    keypad.addEventListener('click', tapped(keypadKey));
    // A tap on the screen is the key a message on the text screen waits for (in
    // graphics the pointer's own meaning gives the key the win display, the replay and
    // the figures wait for).
    canvas.addEventListener('click', () => {
      if (run && run.held) type('go');
    });
    choice.checked = localStorage.getItem('billiard.buttons') === '1';
    choice.addEventListener('change', () => {
      localStorage.setItem('billiard.buttons', choice.checked ? '1' : '0');
    });
    const refresh = () => { shown = ''; update(); };
    if (coarse.addEventListener) coarse.addEventListener('change', refresh);
    return {
      // Where the run is may have changed: the bar looks again at the next frame.
      changed() {
        if (pending) return;
        pending = true;
        requestAnimationFrame(update);
      },
      refresh: refresh,
      disarm: disarm,
      shown: () => ({ bar: !bar.hidden, keypad: !keypad.hidden, fine: fine,
        armed: armed ? armed.dataset.act : null,
        enabled: Object.keys(buttons).filter((a) => !buttons[a].disabled && !buttons[a].hidden) }),
    };
  })();

  class Run {
    constructor() {
      this.stopped = false;
      this.timer = null;
      this.wake = null;      // wakes the program from its wait
      this.forKey = false;   // the wait is for a key: a key ends it
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => this.fire();
      this.presents = 0;
      this.firstFrame = null;
      this.keysRead = 0;
      this.paces = [];      // [milliseconds waited (-1: a key read), when it ended]
      this.instance = null;
      this.keyText = 0;
      this.status = null;
      this.historyStart = null;  // the history as the run was given it
      this.historySize = 0;
      this.saver = setInterval(() => this.keepHistory(), 2000);
      this.notices = [];    // the notes the game gave, in order
      this.errors = [];     // the program's last lines on standard error
      this.failure = null;  // what stopped the program where it could not end by itself
      this.args = [];       // its command line
      this.noticeTimer = null;
      this.held = false;    // a message on the text screen waits for any key
      this.program = '';
      this.versus = false;  // player 2 is the computer
    }
    // The program's calls (platform/web/library.js).
    present(rgba, w, h) {
      if (canvas.width !== w || canvas.height !== h || !image) {
        canvas.width = w;
        canvas.height = h;
        image = ctx.createImageData(w, h);
        fit();
      }
      image.data.set(rgba);
      ctx.putImageData(image, 0, 0);
      this.presents++;
      if (this.firstFrame === null) this.firstFrame = performance.now();
      commands.changed();
    }
    sleep(ms, wakeUp) {
      if (this.stopped) return;
      commands.changed();
      this.wake = wakeUp;
      this.forKey = false;
      // A timer set from a timer is held back to 4 ms at least: shorter waits go round
      // the event loop instead, as often as it takes.
      if (ms < 4) this.channel.port2.postMessage(0);
      else this.timer = setTimeout(() => this.fire(), ms);
    }
    waitKey(ms, wakeUp) {
      if (this.stopped) return;
      commands.changed();
      this.wake = wakeUp;
      this.forKey = true;
      if (ms >= 0) this.timer = setTimeout(() => this.fire(), ms);
    }
    sound(hz) { if (!this.stopped) speaker(hz); }
    // The link to a table has something: a key wait ends, and the program looks.
    wakeUp() {
      if (!this.stopped && this.wake && this.forKey) Promise.resolve().then(() => this.fire());
    }
    notice(text) {
      if (this.stopped) return;
      this.notices.push(text);
      noticeLine.textContent = text;
      noticeLine.hidden = false;
      clearTimeout(this.noticeTimer);
      this.noticeTimer = setTimeout(() => { noticeLine.hidden = true; }, NOTICE_MS);
    }
    pace(ms, at) {
      if (ms < 0) this.keysRead++;
      if (this.paces.length < PACE_MAX) this.paces.push([ms, at]);
    }

    fire() {
      const w = this.wake;
      if (!w || this.stopped) return;
      this.wake = null;
      clearTimeout(this.timer);
      this.timer = null;
      w();
    }
    key(e) { return this.type(e.code, e.key, modifiers(e)); }
    // A key as the keyboard gives it: KeyboardEvent's code and key, and the modifiers.
    type(code, key, mods) {
      if (!this.instance || this.stopped) return false;
      const m = this.instance;
      m.stringToUTF8(code, this.keyText, 64);
      m.stringToUTF8(key, this.keyText + 64, 64);
      const game = m._web_key_down(this.keyText, this.keyText + 64, mods) !== 0;
      // The program goes on once the event is over.
      if (this.wake && this.forKey) Promise.resolve().then(() => this.fire());
      commands.changed();
      return game;
    }
    // Where the run is (programs/web/main.cpp's web_where), null before it starts.
    where() {
      if (!this.instance || this.stopped) return null;
      const v = this.instance._web_where();
      if (v < 0) return null;
      return { place: PLACES[v & 0xff], player: (v >> 8) & 1, masse: (v & 0x200) !== 0,
        typing: (v & 0x400) !== 0, replay: (v & 0x800) !== 0, takeBack: (v & 0x1000) !== 0,
        command: (v >>> 16) & 0xffff, held: this.held };
    }
    hold(on) { this.held = on; commands.changed(); }
    // The lines the program added to its history file since the last look, added to
    // localStorage as they are (another page's lines may have come in meanwhile).
    keepHistory() {
      if (!this.instance || this.historyStart === null) return;
      try {
        const fs = this.instance.FS;
        const size = fs.stat(HISTORY).size;
        if (size === this.historySize) return;
        const text = fs.readFile(HISTORY, { encoding: 'utf8' });
        if (!text.startsWith(this.historyStart)) return;
        const added = text.slice(this.historyStart.length);
        this.historyStart = text;
        this.historySize = size;
        if (added) localStorage.setItem(HISTORY_KEY, storedHistory() + added);
      } catch (err) {
        console.log('the history could not be kept: ' + err);
      }
    }
    stop() {
      this.keepHistory();
      clearInterval(this.saver);
      this.stopped = true;
      clearTimeout(this.timer);
      this.timer = null;
      this.wake = null;
      this.channel.port1.onmessage = null;
      clearTimeout(this.noticeTimer);
      noticeLine.hidden = true;
      speaker(0);
    }
    file(path) {
      try {
        return this.instance ? this.instance.FS.readFile(path, { encoding: 'utf8' }) : '';
      } catch (err) {
        return '';
      }
    }
    trace() { return this.file(TRACE); }
  }

  function compile() {
    if (!compiled) {
      compiled = fetch('billiard.wasm').then((r) => {
        if (!r.ok) throw new Error('billiard.wasm: ' + r.status);
        return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r)
          : r.arrayBuffer().then((b) => WebAssembly.compile(b));
      });
    }
    return compiled;
  }

  // --- the history on the start page ---
  function storedHistory() {
    try {
      return localStorage.getItem(HISTORY_KEY) || '';
    } catch (err) {
      return '';
    }
  }
  const whole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
  // A line of the history as a match, or null for a line that is none (as --stats
  // reads it: another program's, a field missing or out of range).
  function readMatch(line) {
    let m;
    try {
      m = JSON.parse(line);
    } catch (err) {
      return null;
    }
    if (!m || typeof m !== 'object' || !['qorin3', 'dorva'].includes(m.program)) return null;
    if (typeof m.date !== 'string' || !whole(m.winner, 0, 1)) return null;
    const two = (a) => Array.isArray(a) && a.length === 2;
    if (!two(m.handicaps) || !m.handicaps.every((h) => whole(h, -32768, 32767))) return null;
    if (!two(m.players) || !m.players.every((p) => p && (p.who === 'person' ||
      (p.who === 'computer' && whole(p.level, 1, 5))))) return null;
    const BIG = 1e9;
    if (!two(m.figures) || !m.figures.every((f) => f && whole(f.points, 0, BIG) &&
      whole(f.innings, 0, BIG) && whole(f.high_run, 0, f.points))) return null;
    return m;
  }
  const seatName = (p, k) => (p.who === 'computer' ? 'computer, level ' + p.level
    : 'person, player ' + (k + 1));
  const avg = (points, innings) => (innings > 0 ? points / innings : 0).toFixed(3);
  function cells(row, values) {
    for (const v of values) {
      const td = document.createElement('td');
      td.textContent = String(v);
      row.appendChild(td);
    }
  }
  function renderHistory() {
    const matches = [];
    let skipped = 0;
    for (const line of storedHistory().split('\n')) {
      if (line.trim() === '') continue;
      const m = readMatch(line);
      if (m) matches.push(m);
      else skipped++;
    }
    // Each player's overall figures: a program's computer at its level, or a person in
    // his seat.
    const players = new Map();
    for (const m of matches) {
      m.players.forEach((p, k) => {
        const key = m.program + ' ' + seatName(p, k);
        const o = players.get(key) || { program: m.program, name: seatName(p, k), matches: 0,
          won: 0, points: 0, innings: 0, best: 0, high: 0 };
        const f = m.figures[k];
        o.matches++;
        if (m.winner === k) o.won++;
        o.points += f.points;
        o.innings += f.innings;
        if (f.innings > 0) o.best = Math.max(o.best, f.points / f.innings);
        o.high = Math.max(o.high, f.high_run);
        players.set(key, o);
      });
    }
    const ptable = document.getElementById('history-players');
    const mtable = document.getElementById('history-matches');
    const pbody = ptable.tBodies[0], mbody = mtable.tBodies[0];
    pbody.textContent = '';
    mbody.textContent = '';
    for (const key of [...players.keys()].sort()) {
      const o = players.get(key);
      cells(pbody.insertRow(), [o.program, o.name, o.matches, o.won, o.points, o.innings,
        avg(o.points, o.innings), o.best.toFixed(3), o.high]);
    }
    for (const m of matches.slice(-SHOWN_MATCHES).reverse()) {
      const f = m.figures;
      const name = (k) => seatName(m.players[k], k) + (m.winner === k ? ' (won)' : '');
      cells(mbody.insertRow(), [m.date.slice(0, 16).replace('T', ' '), m.program,
        m.handicaps.join(' : '), name(0), name(1), f[0].points + ' : ' + f[1].points,
        f[0].innings + ' : ' + f[1].innings,
        avg(f[0].points, f[0].innings) + ' : ' + avg(f[1].points, f[1].innings),
        f[0].high_run + ' : ' + f[1].high_run]);
    }
    ptable.hidden = mtable.hidden = matches.length === 0;
    document.getElementById('history-none').hidden = matches.length !== 0;
    const note = document.getElementById('history-skipped');
    note.hidden = skipped === 0;
    note.textContent = skipped === 1 ? '1 line of the history is no match and was skipped.'
      : skipped + ' lines of the history are no matches and were skipped.';
  }
  window.addEventListener('storage', (e) => { if (e.key === HISTORY_KEY) renderHistory(); });

  // While a run is played the view neither scrolls nor zooms; the start page zooms as
  // any page.
  const viewport = document.querySelector('meta[name=viewport]');
  const FREE_VIEW = viewport.content;
  function playing(on) {
    document.body.classList.toggle('playing', on);
    viewport.content = on ? FREE_VIEW + ', maximum-scale=1, user-scalable=no' : FREE_VIEW;
    commands.disarm();
    commands.refresh();
  }

  function showStart(text) {
    playing(false);
    renderHistory();
    gameView.hidden = true;
    startPage.hidden = false;
    message.textContent = text || '';
    document.title = 'Vuzuvivi billiards';
    // On a touch screen the start page stays at its top.
    document.getElementById('play').focus({ preventScroll: touchScreen.matches });
  }

  // End the run being played, if any, and show the start page.
  function endRun(text) {
    if (run) {
      run.stop();
      run = null;
    }
    showStart(text);
  }

  // The options of a match against the computer at LEVEL ('' for two people).
  const against = (program, level) =>
    (LEVELS.includes(level) && program !== 'vuzuvivi' ? ['--computer', '2', '--level', level] : []);

  async function start(program, adapter, extra, level) {
    if (!PROGRAMS.includes(program)) throw new Error('no program ' + program);
    if (!ADAPTERS.includes(adapter)) throw new Error('no adapter ' + adapter);
    const versus = against(program, level || '');
    endRun();
    const r = new Run();
    run = r;
    last = r;
    r.program = program;
    r.versus = versus.length > 0;
    startPage.hidden = true;
    gameView.hidden = false;
    playing(true);
    window.scrollTo(0, 0);
    fit();
    document.title = program;
    if (!history.state || !history.state.playing)
      history.pushState({ playing: true }, '', '#' + program + '/' + adapter +
        (versus.length ? '/computer' + level : '') + tableHash(extra));
    const module = await compile();
    if (r.stopped) return;
    const instance = await createBilliard({
      page: r,
      print: (s) => console.log(s),
      printErr: (s) => {
        console.log(s);
        r.errors.push(s);
        if (r.errors.length > ERROR_LINES) r.errors.shift();
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((inst) => receive(inst, module));
        return {};
      },
    });
    if (r.stopped) return;
    r.instance = instance;
    r.keyText = instance._malloc(128);
    const kept = storedHistory();
    try {
      instance.FS.writeFile(HISTORY, kept);
      r.historyStart = kept;
      r.historySize = instance.FS.stat(HISTORY).size;
    } catch (err) {
      console.log('the history could not be given to the run: ' + err);
    }
    const args = [program, '--adapter', adapter, '--trace', TRACE, '--history', HISTORY,
      '--record', RECORD].concat(versus, extra || []);
    r.args = args;
    let status = null;
    let failure = null;
    try {
      status = await instance.ccall('web_main', 'number', ['string'], [args.join('\n')],
        { async: true });
    } catch (err) {
      failure = err;
    }
    if (run !== r) return;  // ended already: Back, or another run
    r.status = status;
    r.failure = failure;
    endRun(failure ? 'The program stopped: ' + failure : '');
    if (history.state && history.state.playing) history.back();
  }

  document.addEventListener('keydown', (e) => {
    track(e, true);
    if (!run) return;
    startAudio();
    if (run.key(e)) e.preventDefault();
  }, true);
  document.addEventListener('keyup', (e) => track(e, false), true);
  // The pointer over the canvas goes to the program, which finds the picture's pixel
  // under it (no game use yet).
  const pointerActions = { pointerdown: 0, pointermove: 1, pointerup: 2 };
  for (const [type, action] of Object.entries(pointerActions)) {
    canvas.addEventListener(type, (e) => {
      if (!run || !run.instance || run.stopped) return;
      run.instance._web_pointer(action, e.offsetX, e.offsetY, canvas.clientWidth,
                                canvas.clientHeight, e.button + 1);
      // A pointer event wakes the program's key wait, as a key does.
      if (run.wake && run.forKey) Promise.resolve().then(() => run.fire());
    });
  }
  window.addEventListener('blur', () => { held.ShiftLeft = held.ShiftRight = held.AltLeft = false; });

  window.addEventListener('popstate', () => {
    if (run) endRun();
    else if (startPage.hidden) showStart();
  });
  window.addEventListener('pagehide', () => { if (run) run.stop(); });
  // Back on the page from the browser's cache: the run stopped when the page was left.
  window.addEventListener('pageshow', (e) => { if (e.persisted && run) endRun(); });

  muteBox.checked = localStorage.getItem('billiard.mute') === '1';
  muteBox.addEventListener('change', () => {
    localStorage.setItem('billiard.mute', muteBox.checked ? '1' : '0');
  });

  form.addEventListener('submit', (e) => {
    e.preventDefault();
    startAudio();
    const data = new FormData(form);
    start(data.get('program'), data.get('adapter'), [], data.get('opponent'))
      .catch((err) => endRun(String(err)));
  });
  // The practice table has one player: no opponent to choose.
  const practice = () => { opponent.disabled = form.elements.program.value === 'vuzuvivi'; };
  form.addEventListener('change', practice);
  practice();

  // --- a table on the network: the free seat (--join) or a watcher's place (--watch) ---
  const tableForm = document.getElementById('table-form');
  const tableField = document.getElementById('table-address');
  const tableMessage = document.getElementById('table-message');
  // The page's link to a table follows the page's own scheme: ws:// from a page that came
  // over http, wss:// from one that came over https (which cannot reach a ws:// table).
  const secure = location.protocol === 'https:';
  const CODE = '[A-Za-z0-9]{1,16}';
  // This page's own table, where the page came from a table's port.
  const here = () => (location.port ? location.host : location.host + (secure ? ':443' : ':80'));
  // The address typed as the program takes it (HOST:PORT/CODE, or ws://HOST[:PORT]/CODE),
  // or { why } a line saying why it is none.
  function tableAddress(text) {
    const t = text.trim();
    let m;
    if (new RegExp('^' + CODE + '$').test(t) && location.host) return here() + '/' + t;
    if ((m = new RegExp('^wss://([^/\\s]+)/(' + CODE + ')$', 'i').exec(t))) {
      if (!secure) return { why: 'this page came over http and joins ws:// tables: a wss:// ' +
        'table is joined from the page served over https' };
      return (/(^[^:]+|\]):\d+$/.test(m[1]) ? m[1] : m[1] + ':443') + '/' + m[2];
    }
    if ((m = new RegExp('^ws://([^/\\s]+)/(' + CODE + ')$', 'i').exec(t))) {
      if (secure) return { why: 'this page came over https: it reaches only wss:// tables ' +
        '(a TLS proxy in front of the table)' };
      return t;
    }
    if (new RegExp('^[^/\\s]+:\\d{1,5}/' + CODE + '$').test(t)) return t;
    return { why: "'" + t.slice(0, 80) + "' is not a table's address: HOST:PORT/CODE, as the " +
      'host prints it' };
  }
  // The part of the page's address that names a table's run (#qorin3/vga/join=...).
  function tableHash(extra) {
    const i = (extra || []).findIndex((w) => w === '--join' || w === '--watch');
    return i < 0 ? '' : '/' + extra[i].slice(2) + '=' + extra[i + 1];
  }
  // Join or watch ADDRESS with PROGRAM on ADAPTER; a refusal (the table's, or the
  // address's) is the line under the fields once the start page is back.
  async function startTable(program, adapter, role, text) {
    tableMessage.textContent = '';
    if (program === 'vuzuvivi') {
      tableMessage.textContent = 'The practice table has one player: choose qorin3 or dorva ' +
        'to sit at a table.';
      return;
    }
    const address = tableAddress(text);
    if (typeof address !== 'string') {
      tableMessage.textContent = address.why;
      return;
    }
    await start(program, adapter, ['--' + role, address], '');
    // A run ended by Back has nothing to say here.
    if (run || !last || (last.status === null && !last.failure)) return;
    // The program's own last line says why the table's run ended (the table's refusal, a
    // link gone, an opponent who left, the table gone), whatever its status; also where
    // the page could not end the run as it does natively.
    if (last.errors.length) {
      tableMessage.textContent = last.errors[last.errors.length - 1];
      if (last.failure) message.textContent = '';
    } else if (last.status !== null && last.status !== 0) {
      tableMessage.textContent = 'The program ended with status ' + last.status + '.';
    }
  }
  tableForm.addEventListener('submit', (e) => {
    e.preventDefault();
    startAudio();
    const data = new FormData(form);
    const role = e.submitter && e.submitter.id === 'watch' ? 'watch' : 'join';
    startTable(data.get('program'), data.get('adapter'), role, tableField.value)
      .catch((err) => endRun(String(err)));
  });
  document.getElementById('table-secure').hidden = !secure;

  // What the tests and the measurements read.
  window.billiard = {
    start: start,
    running: () => run !== null,
    trace: () => (last ? last.trace() : ''),
    record: () => (last ? last.file(RECORD) : ''),
    where: () => (run ? run.where() : null),
    // A mark's picture pixel: 0 the aiming cursor, 1 to n ball n - 1 (web_mark).
    mark: (which) => {
      if (!run || !run.instance || run.stopped) return null;
      const v = run.instance._web_mark(which);
      return v === -1 ? null : { x: (v << 16) >> 16, y: v >> 16 };
    },
    commands: () => commands.shown(),
    history: () => storedHistory(),
    files: () => (last && last.instance ? last.instance.FS : null),
    presents: () => (last ? last.presents : 0),
    firstFrame: () => (last ? last.firstFrame : null),
    pace: () => (last ? last.paces : []),
    status: () => (last ? last.status : null),
    keysRead: () => (last ? last.keysRead : 0),
    notices: () => (last ? last.notices : []),
    args: () => (last ? last.args : []),
    errors: () => (last ? last.errors : []),
    waitingForKey: () => !!(run && run.wake && run.forKey),
    speaker: () => (audio ? { state: audio.ctx.state, type: audio.osc.type } : null),
  };

  // A link to a game (#qorin3/ega, or #dorva/vga/computer3 against the computer at level
  // 3) starts it at once.
  // A link to a table (#join=HOST:PORT/CODE, #watch=..., after a program and an adapter
  // if it names them: #dorva/join=..., #dorva/ega/watch=...) joins it at once.
  const t = /^#(?:([a-z0-9]+)\/)?(?:([a-z0-9]+)\/)?(join|watch)=(.+)$/.exec(location.hash);
  const m = /^#([a-z0-9]+)\/([a-z0-9]+)(?:\/computer([1-9]|1[01]))?$/.exec(location.hash);
  if (t && (!t[1] || PROGRAMS.includes(t[1])) && (!t[2] || ADAPTERS.includes(t[2]))) {
    history.replaceState(null, '', location.pathname + location.search);
    if (t[1]) form.elements.program.value = t[1];
    if (t[2]) document.getElementById('adapter').value = t[2];
    let address = t[4];
    try {
      address = decodeURIComponent(address);
    } catch (err) { /* kept as it is: the address reader says what is wrong */ }
    tableField.value = address;
    showStart();
    startTable(t[1] || form.elements.program.value, t[2] || 'vga', t[3], address)
      .catch((err) => endRun(String(err)));
  } else if (m && PROGRAMS.includes(m[1]) && ADAPTERS.includes(m[2])) {
    history.replaceState(null, '', location.pathname + location.search);
    start(m[1], m[2], [], m[3] || '').catch((err) => endRun(String(err)));
  } else {
    showStart();
    compile().catch(() => {});  // ready by the time Play is pressed
  }
})();
