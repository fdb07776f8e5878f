// The page's link to a table in the browser: the page's own code (the address reader,
// the messages' codec and platform/web/web_link.cpp, the browser's WebSocket behind
// plat::net::Link) in a small module of the page's build (tests/web/link_probe.cpp),
// against a native table on 127.0.0.1 (tests/web/echo_table.cpp, the native transport
// and the table's admission). Also: the native table serves the page on its own port.
// The expected texts are the protocol's (HACKING.md, Network protocol), not the page's.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { connect as connectTcp, createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng, firstDifference } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));

const CODE = 'k7m2pq';
const MAX = 65536;

// A native table: its port once it listens, and what it prints, a line an event.
async function startTable(bin, site) {
  const proc = spawn(join(bin, 'echo_table'), ['--code', CODE, '--site', site],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const table = { proc, lines: [], port: 0 };
  let out = '';
  await new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => {
      out += d;
      const parts = out.split('\n');
      out = parts.pop();
      for (const l of parts) {
        const m = /^port (\d+)$/.exec(l);
        if (m) {
          table.port = Number(m[1]);
          resolve();
        } else table.lines.push(l);
      }
    });
    proc.on('exit', (c) => reject(new Error('the table ended with ' + c)));
    setTimeout(() => reject(new Error('the table did not start')), 10000);
  });
  table.stop = () => { proc.stdin.end(); proc.kill(); };
  return table;
}

// A port with nothing on it (a server's, closed again), or a server that takes the TCP
// connection and never answers.
async function tcpServer() {
  const sockets = [];
  const server = createServer((s) => sockets.push(s));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  return { port, close: () => { for (const s of sockets) s.destroy(); server.close(); } };
}

// Whether the programs play over the network (--join and --watch in their --help).
function networkPlay(bin) {
  const r = spawnSync(join(bin, 'dorva'), ['--help'], { encoding: 'utf8' });
  return /--watch/.test(r.stdout || '') && /--join/.test(r.stdout || '');
}

// A native headless --host of dorva (or HOW, --serve) on 127.0.0.1 (a port the system
// picks), started in WORK with ARGS: its process, what it says on standard error, and its
// join address.
async function startHost(bin, work, args, how = '--host') {
  const proc = spawn(join(bin, 'dorva'), ['--headless', how, '127.0.0.1:0', ...args],
    { cwd: work, stdio: ['ignore', 'ignore', 'pipe'] });
  const host = { proc, err: '', address: '' };
  proc.stderr.on('data', (d) => { host.err += d; });
  host.ended = new Promise((r) => proc.on('exit', (c) => r(c)));
  const end = Date.now() + 10000;
  let m = null;
  while (!(m = /join it with --join (\S+)/.exec(host.err))) {
    if (Date.now() > end) throw new Error('no join address: ' + host.err);
    await new Promise((r) => setTimeout(r, 20));
  }
  host.address = m[1];
  return host;
}

// A proxy on 127.0.0.1 between a joiner and its table: the table's bytes pass as they
// come; the joiner's pass too (its HTTP request, then its WebSocket frames whole), until
// one of them holds `holdAt` (the frame's payload unmasked, as the table reads it): from
// that frame on the joiner's bytes wait until release(), once. Its port, and whether it
// holds.
async function holdingProxy(tablePort, holdAt) {
  const proxy = { held: false, holding: false, waiting: [], sockets: [] };
  const server = createServer((joiner) => {
    const table = connectTcp(tablePort, '127.0.0.1');
    proxy.sockets.push(joiner, table);
    table.on('data', (d) => joiner.write(d));
    let buffer = Buffer.alloc(0);
    let upgraded = false;
    const forward = (chunk) => {
      if (proxy.holding) proxy.waiting.push(chunk);
      else table.write(chunk);
    };
    joiner.on('data', (d) => {
      buffer = Buffer.concat([buffer, d]);
      if (!upgraded) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        forward(buffer.subarray(0, end + 4));
        buffer = buffer.subarray(end + 4);
        upgraded = true;
      }
      // Whole frames: a client's are masked (RFC 6455 5.2).
      for (;;) {
        if (buffer.length < 2) return;
        let length = buffer[1] & 0x7f, at = 2;
        if (length === 126) {
          if (buffer.length < 4) return;
          length = buffer.readUInt16BE(2);
          at = 4;
        } else if (length === 127) {
          if (buffer.length < 10) return;
          length = Number(buffer.readBigUInt64BE(2));
          at = 10;
        }
        const masked = (buffer[1] & 0x80) !== 0;
        const whole = at + (masked ? 4 : 0) + length;
        if (buffer.length < whole) return;
        const payload = Buffer.from(buffer.subarray(whole - length, whole));
        if (masked) for (let i = 0; i < length; i++) payload[i] ^= buffer[at + (i & 3)];
        if (!proxy.held && payload.toString('latin1').includes(holdAt))
          proxy.held = proxy.holding = true;
        forward(buffer.subarray(0, whole));
        buffer = buffer.subarray(whole);
      }
    });
    const end = () => { joiner.destroy(); table.destroy(); };
    joiner.on('error', end).on('close', end);
    table.on('error', end).on('close', end);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  proxy.port = server.address().port;
  proxy.release = () => {
    proxy.holding = false;
    const [, table] = proxy.sockets;
    for (const chunk of proxy.waiting.splice(0)) table.write(chunk);
  };
  proxy.close = () => { for (const s of proxy.sockets) s.destroy(); server.close(); };
  return proxy;
}

// Two texts of lines the same, or the first line where they differ.
function differ(a, b, what) {
  const x = a.split('\n'), y = b.split('\n');
  const i = x.findIndex((l, k) => l !== y[k]);
  if (i >= 0 || x.length !== y.length) {
    const at = i >= 0 ? i : Math.min(x.length, y.length);
    throw new Error(`${what} differs at line ${at + 1}:\n  ${(x[at] || '(none)')
      .slice(0, 160)}\n  ${(y[at] || '(none)').slice(0, 160)}`);
  }
}

// The page's run ended with status 0, its trace and record those of the native headless
// joiner of the same case in WORK (j.jsonl, j.keys). Returns them.
async function sameAsNativeJoiner(page, work) {
  const got = await page.evaluate(() => ({ trace: window.billiard.trace(),
    record: window.billiard.record(), status: window.billiard.status() }));
  if (got.status !== 0) throw new Error('the page\'s run ended with status ' + got.status);
  differ(got.trace, readFileSync(join(work, 'j.jsonl'), 'utf8'),
    'the page\'s trace and the native joiner\'s');
  differ(got.record, readFileSync(join(work, 'j.keys'), 'utf8'),
    'the page\'s record and the native joiner\'s');
  return got;
}

export async function linkCases({ check, browser, page, base, site, bin, parse, typeSteps }) {
  const probeDir = join(site, '..', 'link-probe');
  const seen = { ok: existsSync(join(probeDir, 'link_probe.js')) &&
    existsSync(join(bin, 'echo_table')) };

  // The probe's module, served beside the page (never a file of the site).
  await page.route(base + 'link-probe/*', (route) => {
    const name = new URL(route.request().url()).pathname.split('/').pop();
    if (!['link_probe.js', 'link_probe.wasm'].includes(name)) return route.abort();
    route.fulfill({ body: readFileSync(join(probeDir, name)),
      contentType: name.endsWith('.wasm') ? 'application/wasm' : 'text/javascript' });
  });
  const loadProbe = async () => {
    await page.goto(base);
    await page.addScriptTag({ url: base + 'link-probe/link_probe.js' });
    await page.evaluate(async () => { window.probe = await createLinkProbe(); });
  };
  const call = (fn, ret, types, args) => page.evaluate(([f, r, t, a]) =>
    window.probe.ccall(f, r, t, a), [fn, ret, types, args]);
  // The link's limits: a message's size, the handshake, the rate (burst, then per
  // second) and the bytes that may wait; the native side's by default (HACKING).
  const connect = (address, max = MAX, handshake = 5000,
    { perSecond = 50, burst = 200, queued = 4 << 20 } = {}) =>
    call('probe_connect', 'string', ['string', 'number', 'number', 'number', 'number', 'number'],
      [address, max, handshake, perSecond, burst, queued]);
  const hello = (program, version, code, watch = 0) => call('probe_hello', 'number',
    ['string', 'string', 'string', 'number'], [program, version, code, watch]);
  const send = (text) => call('probe_send', 'number', ['string'], [text]);
  // The probe's event lines, polled until `want` holds of them all.
  const events = [];
  async function until(what, want, timeout = 5000) {
    const end = Date.now() + timeout;
    for (;;) {
      const got = await call('probe_poll', 'string', [], []);
      events.push(...got.split('\n').filter((l) => l !== ''));
      if (want(events)) return events;
      if (Date.now() > end) throw new Error(`no ${what} in ${timeout} ms: ${JSON.stringify(events)}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  const lineOf = (prefix) => (es) => es.find((l) => l.startsWith(prefix));
  async function waitTable(table, what, re, timeout = 5000) {
    const end = Date.now() + timeout;
    while (!table.lines.some((l) => re.test(l))) {
      if (Date.now() > end) throw new Error(`the table: no ${what}: ${JSON.stringify(table.lines)}`);
      await new Promise((r) => setTimeout(r, 20));
    }
    return table.lines.find((l) => re.test(l));
  }
  const need = () => {
    if (!seen.ok) throw new Error(`${probeDir}/link_probe.js or ${bin}/echo_table is missing ` +
      '(scripts/web.sh and the native build make them)');
  };

  await check("the page's link: a hello taken, keys echoed in order, a message at the size " +
    'limit taken and one over it refused both ways, the close reason on both sides', async () => {
    need();
    const table = await startTable(bin, site);
    try {
      await loadProbe();
      events.length = 0;
      // The code's case does not matter.
      if (await connect(`127.0.0.1:${table.port}/${CODE.toUpperCase()}`) !== '')
        throw new Error('the address was refused');
      await until('opening', lineOf(`opened 127.0.0.1:${table.port}`));
      if (await hello('qorin3', '1.0.0', CODE) !== 1) throw new Error('the hello was not sent');
      const welcome = JSON.parse((await until('welcome', lineOf('message welcome ')))
        .find((l) => l.startsWith('message welcome ')).slice('message welcome '.length));
      // The first player's seat, and its token: 26 characters of the codes' alphabet.
      if (welcome.seat !== 1 || welcome.parts !== 0 || welcome.v !== 1 ||
          !/^[a-km-np-z2-9]{26}$/.test(welcome.token))
        throw new Error('the welcome ' + JSON.stringify(welcome));
      // Keys in the wire form (HACKING's example is the first), back in order.
      const keys = ['{"code":19200,"ms":500,"n":7,"seat":2,"t":"key","v":1}',
        '{"code":7181,"n":8,"seat":2,"t":"key","v":1}',
        '{"code":19712,"n":9,"seat":2,"shift":true,"t":"key","v":1}'];
      for (const k of keys) if (await send(k) !== 1) throw new Error('not sent: ' + k);
      const echoed = (es) => es.filter((l) => l.startsWith('message key '));
      await until('the keys back', (es) => echoed(es).length >= keys.length);
      const back = echoed(events).map((l) => l.slice('message key '.length));
      if (JSON.stringify(back) !== JSON.stringify(keys)) throw new Error('back: ' + back);
      // The page never sends more than a message's size: nothing goes out.
      if (await send('x'.repeat(MAX + 1)) !== 0) throw new Error('a message over the size was sent');
      if (await send('x'.repeat(MAX)) !== 1) throw new Error('a message at the size was refused');
      await waitTable(table, 'unread message at the size', /^unread 1 /);
      // Leaving, with a reason both sides read.
      await call('probe_close', null, ['string'], ['the match is over']);
      await until('the close', lineOf('closed '));
      if (!events.includes('closed closed by this side (the match is over)'))
        throw new Error('closed: ' + JSON.stringify(events));
      await waitTable(table, 'close', /^closed 1 closed by the peer \(the match is over\)$/);

      // A watcher's place, with a limit of 1000 bytes a message: the table sends one at
      // the size (taken), then one over it, and the page closes the link.
      events.length = 0;
      await connect(`ws://127.0.0.1:${table.port}/${CODE}`, 1000);
      await until('opening', lineOf('opened '));
      await hello('qorin3', '1.0.0', CODE, 1);
      const w = JSON.parse((await until('welcome', lineOf('message welcome ')))
        .find((l) => l.startsWith('message welcome ')).slice('message welcome '.length));
      if (w.seat !== 0 || 'token' in w) throw new Error('a watcher welcomed as ' + JSON.stringify(w));
      await send('big 1000');
      await until('the message at the size', (es) => es.some((l) => l.startsWith('message ? ')));
      await send('big 1001');
      await until('the close', lineOf('closed '));
      if (!events.includes('closed sent a message over 1000 bytes'))
        throw new Error('closed: ' + events.filter((l) => l.startsWith('closed')));
      await waitTable(table, 'close', /^closed 2 closed by the peer \(sent a message over 1000 bytes\)$/);
      // Nothing after the one closed event, and nothing sent on the closed link.
      if (await send(keys[0]) !== 1) throw new Error('a send after the close was refused');
      await new Promise((r) => setTimeout(r, 200));
      await until('quiet', () => true);
      if (events.filter((l) => l.startsWith('closed ')).length !== 1)
        throw new Error('events after the close: ' + JSON.stringify(events));
    } finally {
      table.stop();
    }
  });

  await check("the page's link refused: a wrong code, program, version, or no hello first; " +
    'the refusal line a joiner shows, and the table plays on', async () => {
    need();
    const table = await startTable(bin, site);
    try {
      await loadProbe();
      const us = (p, v, n) => `${p} ${v} (protocol ${n})`;
      const line = (why, program, version) => `refused by the table: ${why}; it runs ` +
        `${us('qorin3', '1.0.0', 1)}, this runs ${program}`;
      const CASES = [
        ['a wrong code', () => hello('qorin3', '1.0.0', 'zzzzzz'),
          line("the join code is not the table's", us('qorin3', '1.0.0', 1))],
        ['another program', () => hello('dorva', '1.0.0', CODE),
          line('another program', us('dorva', '1.0.0', 1))],
        ['another version', () => hello('qorin3', '0.9.7', CODE),
          line('another version of the program', us('qorin3', '0.9.7', 1))],
        ['a key before the hello', () => send('{"code":7181,"n":0,"seat":1,"t":"key","v":1}'),
          line('it could not read the hello', '? ? (protocol 0)')],
      ];
      for (const [name, first, want] of CASES) {
        events.length = 0;
        await connect(`127.0.0.1:${table.port}/${CODE}`);
        await until(`${name}: opening`, lineOf('opened '));
        await first();
        await until(`${name}: the close`, lineOf('closed '));
        const refused = events.find((l) => l.startsWith('refused '));
        if (refused !== 'refused ' + want) throw new Error(`${name}: ${refused}, not ${want}`);
        // The table's close carries the line, cut to the 120 bytes a close reason holds.
        const closed = events.find((l) => l.startsWith('closed '));
        if (closed !== `closed closed by the peer (${want.slice(0, 120)})`)
          throw new Error(`${name}: ${closed}`);
      }
      // The table still takes the right hello.
      events.length = 0;
      await connect(`127.0.0.1:${table.port}/${CODE}`);
      await until('opening', lineOf('opened '));
      await hello('qorin3', '1.0.0', CODE);
      await until('welcome', lineOf('message welcome {'));
    } finally {
      table.stop();
    }
  });

  // A table that floods the page with keys: the page takes them at the native side's rate
  // (the burst at once, then so many a second), in order and none lost, the closed event of
  // a table that closes after them last; more bytes held back than may wait drop the link.
  await check("the page's link: a flooding table's messages taken at the rate, in order, " +
    'none lost; past the bytes that may wait, the link closed with why', async () => {
    need();
    const table = await startTable(bin, site);
    try {
      await loadProbe();
      const joinWith = async (limits) => {
        events.length = 0;
        await connect(`127.0.0.1:${table.port}/${CODE}`, MAX, 5000, limits);
        await until('opening', lineOf('opened '));
        await hello('qorin3', '1.0.0', CODE, 1);
        await until('welcome', lineOf('message welcome '));
        events.length = 0;
      };
      // The keys' n in the lines taken so far, and when (ms after the flood was asked for).
      const flood = (text, count) => page.evaluate(async ([t, n]) => {
        const seen = [], times = [], other = [];
        const t0 = performance.now();
        window.probe.ccall('probe_send', 'number', ['string'], [t]);
        while (seen.length < n && !other.some((l) => l.startsWith('closed ')) &&
               performance.now() - t0 < 15000) {
          await new Promise((r) => setTimeout(r, 10));
          const at = performance.now() - t0;
          for (const l of window.probe.ccall('probe_poll', 'string', [], []).split('\n')) {
            if (l.startsWith('message key ')) {
              seen.push(JSON.parse(l.slice('message key '.length)).n);
              times.push(at);
            } else if (l !== '') other.push(l);
          }
        }
        return { seen, times, other };
      }, [text, count]);
      const inOrder = (seen, n) => seen.length === n && seen.every((k, i) => k === i);

      // 20 at once, then 100 a second: 120 keys take a second at least.
      const RATE = 100, BURST = 20, N = 120;
      await joinWith({ perSecond: RATE, burst: BURST });
      const got = await flood(`flood ${N}`, N);
      if (!inOrder(got.seen, N)) throw new Error('the keys taken: ' + got.seen.join());
      got.times.forEach((t, i) => {
        // Never more than the rate allows since the flood was asked for (one for the
        // rounding of the times).
        if (i + 1 > BURST + RATE * t / 1000 + 1)
          throw new Error(`${i + 1} keys taken ${t.toFixed(0)} ms after the flood`);
      });
      const last = got.times[N - 1];
      if (last < 0.9 * (N - BURST) / RATE * 1000)
        throw new Error(`all ${N} keys taken in ${last.toFixed(0)} ms: no rate`);
      if (got.other.length) throw new Error('besides the keys: ' + JSON.stringify(got.other));

      // The table closes after its flood: every key first, then the closed event.
      await joinWith({ perSecond: RATE, burst: 10 });
      const bye = await flood('flood 50 bye', 50);
      if (!inOrder(bye.seen, 50)) throw new Error('before the close: ' + bye.seen.join());
      events.push(...bye.other);
      await until('the close', lineOf('closed '));
      const closes = events.filter((l) => l.startsWith('closed '));
      if (closes.length !== 1 || closes[0] !== 'closed closed by the peer (bye)' ||
          events.some((l) => l.startsWith('message ')))
        throw new Error('the close: ' + JSON.stringify(events));

      // At most 2000 bytes may wait: 200 keys of 45 bytes each do not, and the page closes
      // the link with why; the table reads it in the close.
      await joinWith({ perSecond: 10, burst: 5, queued: 2000 });
      const over = await flood('flood 200', 200);
      const why = 'more than 2000 bytes wait to be read: it sends more than 10 messages a second';
      if (JSON.stringify(over.other) !== JSON.stringify(['closed ' + why]) ||
          over.seen.length > 10 || !over.seen.every((k, i) => k === i))
        throw new Error('past the bytes: ' + JSON.stringify(over));
      await waitTable(table, 'the close',
        new RegExp(`^closed \\d+ closed by the peer \\(${why}\\)$`));
    } finally {
      table.stop();
    }
  });

  await check("the page's link: no table there, and a table that never answers, each one " +
    'closed event naming the address in its time', async () => {
    need();
    await loadProbe();
    const none = await tcpServer();
    none.close();
    events.length = 0;
    await connect(`127.0.0.1:${none.port}/${CODE}`);
    const closed = (await until('the close', lineOf('closed ')))
      .filter((l) => l.startsWith('closed '));
    const want = `closed cannot reach 127.0.0.1:${none.port}/${CODE}: no WebSocket connection ` +
      `at ws://127.0.0.1:${none.port}/`;
    if (closed.length !== 1 || closed[0] !== want || events.some((l) => l.startsWith('opened')))
      throw new Error(JSON.stringify(events));
    const silent = await tcpServer();
    try {
      events.length = 0;
      const t0 = Date.now();
      await connect(`127.0.0.1:${silent.port}/${CODE}`, MAX, 400);
      await until('the close', lineOf('closed '));
      const took = Date.now() - t0;
      if (!events.includes(`closed cannot reach 127.0.0.1:${silent.port}/${CODE}: no WebSocket ` +
          'handshake in 400 ms') || took < 380 || took > 3000)
        throw new Error(`after ${took} ms: ${JSON.stringify(events)}`);
      await new Promise((r) => setTimeout(r, 300));
      await until('quiet', () => true);
      if (events.filter((l) => l.startsWith('closed ')).length !== 1)
        throw new Error('two closes: ' + JSON.stringify(events));
    } finally {
      silent.close();
    }
  });

  // The start page's fields and the link form start the program with --join or --watch;
  // what the table or the address reader refuses is the line under the fields. The
  // native table serves the whole page on its own port, where the code alone joins it.
  await check("the start page's table fields and link form: the program joins or watches " +
    'the address, a refusal is shown; the page served by the native table', async () => {
    need();
    const table = await startTable(bin, site);
    try {
      const shown = () => page.evaluate(() => document.getElementById('table-message').textContent);
      const startBack = () => page.waitForFunction(() => !window.billiard.running() &&
        !document.getElementById('start').hidden, null, { timeout: 30000 });
      await page.goto(base);
      if (!await page.isHidden('#table-secure')) throw new Error('the https note on an http page');
      const REFUSED = [
        ['vuzuvivi', `127.0.0.1:${table.port}/${CODE}`,
          'The practice table has one player: choose qorin3 or dorva to sit at a table.'],
        ['qorin3', 'no table', "'no table' is not a table's address: HOST:PORT/CODE, as the " +
          'host prints it'],
        ['dorva', `127.0.0.1/${CODE}`, `'127.0.0.1/${CODE}' is not a table's address: ` +
          'HOST:PORT/CODE, as the host prints it'],
        ['dorva', `wss://127.0.0.1/${CODE}`, 'this page came over http and joins ws:// tables: ' +
          'a wss:// table is joined from the page served over https'],
      ];
      for (const [program, address, want] of REFUSED) {
        await page.check(`input[name=program][value=${program}]`);
        await page.fill('#table-address', address);
        await page.click('#join');
        const got = await shown();
        if (got !== want) throw new Error(`${program} ${address}: '${got}'`);
        if (await page.evaluate(() => window.billiard.running())) throw new Error('a run started');
      }
      // The link form: a watcher's place at a table that is not there. The run is given the
      // address, and ends with the line it gives, which stays under the fields.
      const none = await tcpServer();
      none.close();
      await page.goto('about:blank');  // a page loaded anew, not a change of its hash
      await page.goto(`${base}#dorva/ega/watch=127.0.0.1:${none.port}/${CODE}`);
      await page.waitForFunction(() => window.billiard.args().length > 0, null, { timeout: 10000 });
      const args = await page.evaluate(() => window.billiard.args());
      const want = ['dorva', '--adapter', 'ega', '--trace', '/trace.jsonl', '--history',
        '/history.jsonl', '--record', '/record.keys', '--watch', `127.0.0.1:${none.port}/${CODE}`];
      if (JSON.stringify(args) !== JSON.stringify(want)) throw new Error('args ' + args);
      await startBack();
      // Until the programs take --watch (their --help says), the run ends at the option.
      if (networkPlay(bin)) {
        const status = await page.evaluate(() => window.billiard.status());
        const errors = await page.evaluate(() => window.billiard.errors());
        const line = `cannot reach 127.0.0.1:${none.port}/${CODE}: no WebSocket connection at ` +
          `ws://127.0.0.1:${none.port}/`;
        if (status === 0 || !errors.length || await shown() !== errors[errors.length - 1] ||
            !(await shown()).includes(line))
          throw new Error(`status ${status}, errors ${errors}, shown '${await shown()}'`);
      } else {
        console.log('note: the programs take no --watch yet: the end of a table\'s run is not checked');
      }
      if (await page.inputValue('#table-address') !== `127.0.0.1:${none.port}/${CODE}`)
        throw new Error('the link form did not fill the field');

      // The page from the table's own port: a program plays, then the code alone joins it.
      const own = `http://127.0.0.1:${table.port}/`;
      await page.goto(own + '#vuzuvivi/vga');
      await page.waitForFunction(() => window.billiard.firstFrame() !== null, null,
        { timeout: 30000 });
      await page.keyboard.press('Escape');
      await startBack();
      await page.check('input[name=program][value=qorin3]');
      await page.fill('#table-address', CODE.toUpperCase());
      await page.click('#join');
      await page.waitForFunction(() => window.billiard.args().includes('--join'), null,
        { timeout: 10000 });
      const joined = await page.evaluate(() => window.billiard.args().slice(-2));
      if (JSON.stringify(joined) !== JSON.stringify(['--join',
        `127.0.0.1:${table.port}/${CODE.toUpperCase()}`])) throw new Error('joined ' + joined);
      await page.goto(base);
    } finally {
      table.stop();
    }
  });

  // A dorva match between a native headless --host (player 1, from its key script) and
  // the page (player 2, typed at its turns): three gentle shots, player 1's, the page's,
  // player 1's, then the page at turn leaves the match with Esc, which goes nowhere: the
  // host waits a second and ends the match as won by player 1. The host's trace is a
  // one-machine run's of the keys before Esc up to the leave, and the page's trace and
  // record are those of a native headless joiner that types the page's keys and Esc; the
  // page's canvas before Esc is that run's screen, and so is the host's last screen.
  await check('the page joins a native --host and plays: its trace and the host\'s the ' +
    'one-machine run\'s, its canvas that run\'s screen; its Esc leaves the match', async () => {
    need();
    const handicap = ['1', '0*2', 'Enter'];
    const turns = [['f', 'Left*14', 'Tab'], ['Right*3', 'S-Up', 'f', 'Left*14', 'Tab'],
      ['f', 'Left*14', 'Tab']];
    const keys = { 1: [handicap, turns[0], turns[2]], 2: [handicap, turns[1]] };
    const work = mkdtempSync(join(tmpdir(), 'page-join-'));
    const hosts = [];
    try {
      writeFileSync(join(work, 'before.keys'), [...handicap, ...handicap, ...turns.flat()]
        .join(' ') + '\n');
      const one = spawnSync(join(bin, 'dorva'), ['--headless', '--keys', 'before.keys',
        '--seed', '7', '--trace', 'before.jsonl', '--screenshot', 'before.png'],
      { cwd: work, encoding: 'utf8', timeout: 60000 });
      if (one.status !== 0) throw new Error('the one-machine run: ' + one.stderr);
      // Who played each shot: player 1, the page's player 2, player 1.
      const cues = readFileSync(join(work, 'before.jsonl'), 'utf8').split('\n')
        .filter((l) => l.includes('"ev":"shot"')).map((l) => JSON.parse(l).cue + 1);
      if (cues.join() !== '1,2,1') throw new Error('the shots were played by ' + cues);
      writeFileSync(join(work, 'p1.keys'), keys[1].flat().join(' ') + '\n');
      writeFileSync(join(work, 'p2.keys'), [...keys[2].flat(), 'Esc'].join(' ') + '\n');
      const table = ['--seed', '7', '--keys', 'p1.keys', '--drop', 'won', '--drop-wait', '1'];
      // The native joiner first, with a table of its own (the same seed: the same header).
      const native = await startHost(bin, work, table);
      hosts.push(native);
      const joiner = spawnSync(join(bin, 'dorva'), ['--headless', '--join', native.address,
        '--keys', 'p2.keys', '--trace', 'j.jsonl', '--record', 'j.keys'],
      { cwd: work, encoding: 'utf8', timeout: 30000 });
      if (joiner.status !== 0) throw new Error('the native joiner: ' + joiner.stderr);
      const host = await startHost(bin, work, [...table, '--trace', 'h.jsonl', '--record',
        'h.keys', '--screenshot', 'h.png']);
      hosts.push(host);
      await page.goto('about:blank');
      await page.goto(`${base}#dorva/vga/join=${host.address}`);
      const at = (place, shots) => page.waitForFunction(([p, n]) => {
        const w = window.billiard.where();
        return w && w.player === 1 && (p === null ? w.place !== 'handicap_entry'
          : w.place === p) && window.billiard.waitingForKey() && window.billiard.trace()
          .split('\n').filter((l) => l.includes('"ev":"rest"')).length >= n;
      }, [place, shots], { timeout: 60000, polling: 20 });
      await at('handicap_entry', 0);
      await typeSteps(parse(keys[2][0]).steps);
      await at(null, 1);
      await typeSteps(parse(keys[2][1]).steps);
      await at(null, 3);
      const png = await page.evaluate(() =>
        document.getElementById('screen').toDataURL('image/png'));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !window.billiard.running(), null, { timeout: 30000 });
      const code = await Promise.race([host.ended,
        new Promise((r) => setTimeout(() => r('still running'), 20000))]);
      if (code !== 0) throw new Error(`the host ended with ${code}: ${host.err}`);
      if (!/player 2 has left: the match waits up to 1 s for them\n[^]*player 1 wins the match: player 2 has gone\n/.test(host.err))
        throw new Error('the host did not go on to its drop rule: ' + host.err);
      const got = await sameAsNativeJoiner(page, work);
      // Up to the leave (the match's figures and the end after it), the host's trace is
      // the one-machine run's; its match is won by player 1, and the Esc in no record.
      const upToLeave = (t) => t.trimEnd().split('\n').slice(0, -2).join('\n');
      const hostTrace = readFileSync(join(work, 'h.jsonl'), 'utf8');
      differ(upToLeave(hostTrace), upToLeave(readFileSync(join(work, 'before.jsonl'), 'utf8')),
        'the host\'s trace up to the leave and the one-machine run\'s');
      if (!/"ev":"match","how":"won".*"winner":0/.test(hostTrace.trimEnd().split('\n').at(-2)))
        throw new Error('the host\'s match was not won by player 1: ' + hostTrace.slice(-300));
      for (const [what, text] of [['host', readFileSync(join(work, 'h.keys'), 'utf8')],
        ['page', got.record]])
        if (/\bEsc\b/.test(text)) throw new Error(`the ${what}'s record holds the Esc: ${text}`);
      const shot = decodePng(Buffer.from(png.slice(png.indexOf(',') + 1), 'base64'));
      const png_ = (f) => decodePng(readFileSync(join(work, f)));
      let diff = firstDifference(shot, png_('before.png'));
      if (diff) throw new Error('the canvas is not the match\'s screen before Esc: ' + diff);
      diff = firstDifference(png_('h.png'), png_('before.png'));
      if (diff) throw new Error('the host\'s screen at its end: ' + diff);
      rmSync(work, { recursive: true, force: true });
    } catch (e) {
      console.log('the runs are kept in ' + work + (hosts.length ? '; the host said: ' +
        hosts.at(-1).err : ''));
      throw e;
    } finally {
      for (const h of hosts) h.proc.kill();
    }
  });

  // The page watches a dorva match between a native headless --host (player 1) and a
  // native headless joiner (player 2), each from its own player's keys. The joiner's link
  // goes through a proxy that holds his bytes from his hash of shot 1 on, so that the
  // match waits at his turn while the page comes: the page plays the record so far (shot
  // 1) and goes on live once the proxy lets the joiner through. At the end the page's
  // trace and record are the host's, its canvas the screen of its record replayed
  // headless, and the match's last line is under the field. Two ends, each by a throw of
  // the match on the page: four gentle shots, then the host's script runs out at his turn
  // and he leaves; or the joiner's script runs out at his first turn and the table, after
  // --drop-wait, gives the match to player 1 (the record's #forfeit line).
  const WATCHED = [
    { name: 'the host leaving after four shots', p1: 'f Left*14 Tab f Left*14 Tab',
      p2: 'Right*3 S-Up f Left*14 Tab f Left*14 Tab', table: [], shots: 4,
      line: /^dorva: (player 1 left the match|the table is gone)/ },
    { name: 'a forfeit, the joiner gone', p1: 'f Left*14 Tab', p2: '',
      table: ['--drop-wait', '1'], shots: 1,
      line: /^dorva: player 1 wins the match: player 2 has gone$/ },
  ];
  for (const watched of WATCHED) {
    await check('the page watches a native --host match that a headless joiner plays, ' +
      `coming after a shot, to ${watched.name}: its trace and record the host's, its ` +
      'canvas the replay\'s', async () => {
      need();
      const work = mkdtempSync(join(tmpdir(), 'page-watch-'));
      let host = null, proxy = null, joiner = null, joinerErr = '';
      try {
        const handicap = '1 0*2 Enter';
        writeFileSync(join(work, 'p1.keys'), `${handicap} ${watched.p1}\n`);
        writeFileSync(join(work, 'p2.keys'), `${handicap} ${watched.p2}\n`);
        host = await startHost(bin, work, ['--keys', 'p1.keys', '--trace', 'h.jsonl',
          '--record', 'h.keys', ...watched.table]);
        const [, tablePort, code] = /^127\.0\.0\.1:(\d+)\/(\S+)$/.exec(host.address);
        proxy = await holdingProxy(Number(tablePort), '"t":"hash"');
        joiner = spawn(join(bin, 'dorva'), ['--headless', '--join',
          `127.0.0.1:${proxy.port}/${code}`, '--keys', 'p2.keys', '--trace', 'j.jsonl'],
        { cwd: work, stdio: ['ignore', 'ignore', 'pipe'] });
        joiner.stderr.on('data', (d) => { joinerErr += d; });
        const joinerEnded = new Promise((r) => joiner.on('exit', (c) => r(c)));
        const rests = (text) => text.split('\n').filter((l) => l.includes('"ev":"rest"')).length;
        const hostRests = () => {
          try {
            return rests(readFileSync(join(work, 'h.jsonl'), 'utf8'));
          } catch (e) {
            return 0;
          }
        };
        // The match waits at the joiner's first turn, shot 1 played.
        const end = Date.now() + 20000;
        while (!proxy.holding || hostRests() < 1) {
          if (Date.now() > end) throw new Error(`no shot 1 held: ${host.err} ${joinerErr}`);
          await new Promise((r) => setTimeout(r, 20));
        }
        await page.goto('about:blank');
        await page.goto(`${base}#dorva/vga/watch=${host.address}`);
        // The record so far played through: shot 1 at rest on the page.
        await page.waitForFunction(() => window.billiard.trace().split('\n')
          .filter((l) => l.includes('"ev":"rest"')).length >= 1, null,
        { timeout: 30000, polling: 20 });
        if (hostRests() !== 1) throw new Error(`the host played on before the page came: ` +
          `${hostRests()} shots`);
        proxy.release();
        await page.waitForFunction(() => !window.billiard.running(), null, { timeout: 30000 });
        for (const [what, ended] of [['host', host.ended], ['joiner', joinerEnded]]) {
          const status = await Promise.race([ended,
            new Promise((r) => setTimeout(() => r('still running'), 20000))]);
          if (status !== 0)
            throw new Error(`the ${what} ended with ${status}: ${host.err} ${joinerErr}`);
        }
        const got = await page.evaluate(() => ({ trace: window.billiard.trace(),
          record: window.billiard.record(), status: window.billiard.status(),
          png: document.getElementById('screen').toDataURL('image/png'),
          shown: document.getElementById('table-message').textContent }));
        if (got.status !== 0) throw new Error('the page\'s run ended with status ' + got.status);
        if (rests(got.trace) !== watched.shots)
          throw new Error(`the page saw ${rests(got.trace)} shots`);
        if (!watched.line.test(got.shown)) throw new Error('shown: ' + got.shown);
        differ(got.trace, readFileSync(join(work, 'h.jsonl'), 'utf8'),
          'the page\'s trace and the host\'s');
        differ(got.record, readFileSync(join(work, 'h.keys'), 'utf8'),
          'the page\'s record and the host\'s');
        writeFileSync(join(work, 'w.keys'), got.record);
        const replay = spawnSync(join(bin, 'dorva'), ['--headless', '--keys', 'w.keys',
          '--screenshot', 'r.png'], { cwd: work, encoding: 'utf8', timeout: 60000 });
        if (replay.status !== 0) throw new Error('the record replayed: ' + replay.stderr);
        const canvas = Buffer.from(got.png.slice(got.png.indexOf(',') + 1), 'base64');
        writeFileSync(join(work, 'page.png'), canvas);
        const diff = firstDifference(decodePng(canvas),
          decodePng(readFileSync(join(work, 'r.png'))));
        if (diff) throw new Error('the canvas is not the replay\'s screen: ' + diff);
        rmSync(work, { recursive: true, force: true });
      } catch (e) {
        console.log('the runs are kept in ' + work + (host ? '; the host said: ' + host.err : '') +
          (joiner ? '; the joiner: ' + joinerErr : ''));
        throw e;
      } finally {
        if (joiner) joiner.kill();
        if (host) host.proc.kill();
        if (proxy) proxy.close();
      }
    });
  }

  // Two pages play each other through a native --serve table: the same three shots, the
  // first page player 1, the second player 2, who leaves the match with Esc at his turn:
  // the table waits a second and ends the match as won by player 1. Each page's canvas
  // before Esc is the one-machine run's screen of the keys before it, each page's trace
  // and record those of a native headless joiner in the same seat of a native table, and
  // the table's trace up to the leave that run's.
  await check('two pages play through a native --serve table: the same match on both; ' +
    'an Esc leaves it', async () => {
    need();
    const handicap = ['1', '0*2', 'Enter'];
    const turns = [['f', 'Left*14', 'Tab'], ['Right*3', 'S-Up', 'f', 'Left*14', 'Tab'],
      ['f', 'Left*14', 'Tab']];
    const work = mkdtempSync(join(tmpdir(), 'page-serve-'));
    const other = await browser.newPage({ viewport: { width: 960, height: 720 } });
    const tables = [];
    try {
      writeFileSync(join(work, 'before.keys'), [...handicap, ...handicap, ...turns.flat()]
        .join(' ') + '\n');
      const one = spawnSync(join(bin, 'dorva'), ['--headless', '--keys', 'before.keys',
        '--seed', '7', '--trace', 'before.jsonl', '--screenshot', 'before.png'],
      { cwd: work, encoding: 'utf8', timeout: 60000 });
      if (one.status !== 0) throw new Error('the one-machine run: ' + one.stderr);
      writeFileSync(join(work, 'p1.keys'), [...handicap, ...turns[0], ...turns[2]].join(' ') + '\n');
      writeFileSync(join(work, 'p2.keys'), [...handicap, ...turns[1], 'Esc'].join(' ') + '\n');
      const args = ['--seed', '7', '--drop', 'won', '--drop-wait', '1'];
      const hasJoined = async (table, who) => {
        const end = Date.now() + 10000;
        while (!table.err.includes(`${who} has joined`)) {
          if (Date.now() > end) throw new Error(`no ${who}: ${table.err}`);
          await new Promise((r) => setTimeout(r, 20));
        }
      };
      const ended = async (what, status) => {
        const code = await Promise.race([status,
          new Promise((r) => setTimeout(() => r('still running'), 20000))]);
        if (code !== 0) throw new Error(`${what} ended with ${code}`);
      };
      // The native match first, on a table of its own (the same seed: the same header).
      const native = await startHost(bin, work, args, '--serve');
      tables.push(native);
      const first = spawn(join(bin, 'dorva'), ['--headless', '--join', native.address,
        '--keys', 'p1.keys', '--trace', 'n1.jsonl', '--record', 'n1.keys'],
      { cwd: work, stdio: 'ignore' });
      const firstEnded = new Promise((r) => first.on('exit', (c) => r(c)));
      await hasJoined(native, 'player 1');
      const second = spawnSync(join(bin, 'dorva'), ['--headless', '--join', native.address,
        '--keys', 'p2.keys', '--trace', 'n2.jsonl', '--record', 'n2.keys'],
      { cwd: work, encoding: 'utf8', timeout: 30000 });
      if (second.status !== 0) throw new Error('the native player 2: ' + second.stderr);
      await ended('the native player 1', firstEnded);
      await ended('the native table', native.ended);

      const serve = await startHost(bin, work, [...args, '--trace', 's.jsonl'], '--serve');
      tables.push(serve);
      const seat = async (p, who) => {
        await p.goto('about:blank');
        await p.goto(`${base}#dorva/vga/join=${serve.address}`);
        await hasJoined(serve, who);
      };
      await seat(page, 'player 1');
      await seat(other, 'player 2');
      const at = (p, player, place, shots) => p.waitForFunction(([who, pl, n]) => {
        const w = window.billiard.where();
        return w && w.player === who && (pl === null ? w.place !== 'handicap_entry'
          : w.place === pl) && window.billiard.waitingForKey() && window.billiard.trace()
          .split('\n').filter((l) => l.includes('"ev":"rest"')).length >= n;
      }, [player, place, shots], { timeout: 60000, polling: 20 });
      // Each key once the page's program has read the one before.
      const typeOn = async (p, tokens) => {
        for (const t of parse(tokens).steps) {
          const read = await p.evaluate(() => window.billiard.keysRead());
          await p.keyboard.press(t.press);
          await p.waitForFunction((n) => window.billiard.keysRead() > n, read,
            { timeout: 10000, polling: 10 });
        }
      };
      await at(page, 0, 'handicap_entry', 0);
      await typeOn(page, handicap);
      await at(other, 1, 'handicap_entry', 0);
      await typeOn(other, handicap);
      await at(page, 0, null, 0);
      await typeOn(page, turns[0]);
      await at(other, 1, null, 1);
      await typeOn(other, turns[1]);
      await at(page, 0, null, 2);
      await typeOn(page, turns[2]);
      await at(other, 1, null, 3);
      // Both at player 2's turn after shot 3: the first page waits for his keys, its
      // screen shown as it stands.
      await at(page, 1, null, 3);
      const canvas = async (p) => {
        const url = await p.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
        return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
      };
      const before = decodePng(readFileSync(join(work, 'before.png')));
      for (const [p, who] of [[page, 'the first page'], [other, 'the second page']]) {
        const diff = firstDifference(await canvas(p), before);
        if (diff) throw new Error(`${who}'s canvas is not the match's screen: ${diff}`);
      }
      await other.keyboard.press('Escape');
      for (const p of [page, other])
        await p.waitForFunction(() => !window.billiard.running(), null, { timeout: 30000 });
      await ended('the served table', serve.ended);
      if (!/player 2 has left: the match waits up to 1 s for them\n[^]*player 1 wins the match: player 2 has gone\n/.test(serve.err))
        throw new Error('the table did not go on to its drop rule: ' + serve.err);
      for (const [p, who, n] of [[page, 'the first page', 1], [other, 'the second page', 2]]) {
        const got = await p.evaluate(() => ({ trace: window.billiard.trace(),
          record: window.billiard.record(), status: window.billiard.status() }));
        if (got.status !== 0) throw new Error(`${who}'s run did not end with status 0`);
        differ(got.trace, readFileSync(join(work, `n${n}.jsonl`), 'utf8'),
          `${who}'s trace and the native player ${n}'s`);
        differ(got.record, readFileSync(join(work, `n${n}.keys`), 'utf8'),
          `${who}'s record and the native player ${n}'s`);
        if (/\bEsc\b/.test(got.record)) throw new Error(`${who}'s record holds the Esc`);
      }
      // Up to the leave (the match's figures and the end after it), the table's trace is
      // the one-machine run's.
      const upToLeave = (t) => t.trimEnd().split('\n').slice(0, -2).join('\n');
      differ(upToLeave(readFileSync(join(work, 's.jsonl'), 'utf8')),
        upToLeave(readFileSync(join(work, 'before.jsonl'), 'utf8')),
        'the table\'s trace up to the leave and the one-machine run\'s');
      rmSync(work, { recursive: true, force: true });
    } catch (e) {
      console.log('the runs are kept in ' + work + '; the tables said: ' +
        tables.map((t) => t.err).join(' / '));
      throw e;
    } finally {
      for (const t of tables) t.proc.kill();
      await other.close();
    }
  });

  // The host's key script runs out at its first turn: it leaves the match (and closes the
  // table), and the page, waiting for its keys, ends its run with the line that says so
  // under the table field (not as a program that stopped). The match layer ends such a
  // run by a throw, which the page's run catches as the native one does: the page's trace
  // and record end as those of a native headless joiner in the same case.
  await check('a host that leaves: the page ends its run as a native joiner does and shows why',
    async () => {
      need();
      const work = mkdtempSync(join(tmpdir(), 'page-left-'));
      writeFileSync(join(work, 'p1.keys'), '1 0*2 Enter\n');
      writeFileSync(join(work, 'p2.keys'), '1 0*2 Enter\n');
      const hosts = [];
      try {
        // The native joiner first, with a table of its own (the same seed: the same header).
        const native = await startHost(bin, work, ['--seed', '7', '--keys', 'p1.keys']);
        hosts.push(native);
        const joiner = spawnSync(join(bin, 'dorva'), ['--headless', '--join', native.address,
          '--keys', 'p2.keys', '--trace', 'j.jsonl', '--record', 'j.keys'],
        { cwd: work, encoding: 'utf8', timeout: 30000 });
        if (joiner.status !== 0) throw new Error('the native joiner: ' + joiner.stderr);
        const host = await startHost(bin, work, ['--seed', '7', '--keys', 'p1.keys']);
        hosts.push(host);
        await page.goto('about:blank');
        await page.goto(`${base}#dorva/vga/join=${host.address}`);
        await page.waitForFunction(() => {
          const w = window.billiard.where();
          return w && w.player === 1 && w.place === 'handicap_entry' &&
            window.billiard.waitingForKey();
        }, null, { timeout: 30000, polling: 20 });
        await typeSteps(parse(['1', '0*2', 'Enter']).steps);
        await page.waitForFunction(() => !window.billiard.running(), null, { timeout: 30000 });
        const shown = await page.evaluate(() => [document.getElementById('table-message')
          .textContent, document.getElementById('message').textContent,
        !document.getElementById('start').hidden]);
        // The match's own line (the player gone, or the table closing with him), after the
        // program's name; never the page's word for a program that stopped.
        if (!/^dorva: (player 1 |the table is gone)/.test(shown[0]) || shown[1] !== '' || !shown[2])
          throw new Error('shown: ' + JSON.stringify(shown));
        await sameAsNativeJoiner(page, work);
        rmSync(work, { recursive: true, force: true });
      } catch (e) {
        console.log('the runs are kept in ' + work);
        throw e;
      } finally {
        for (const h of hosts) h.proc.kill();
      }
    });
}
