// A headless run of the page's module under node, for figures: the program, its key
// script, and the processor time the run took.
//   node tools/web_headless.mjs MODULE.js PROGRAM KEYS_FILE
// Prints "cpu_ms N status S". The module must be built with BILLIARD_WEB_NODE=ON.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const [modulePath, program, keys] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const createBilliard = require(resolve(modulePath));
const quiet = () => {};
const m = await createBilliard({ page: { present: quiet, sound: quiet, pace: quiet },
  wasmBinary: readFileSync(resolve(modulePath).replace(/\.js$/, '.wasm')),
  print: quiet, printErr: (s) => process.stderr.write(s + '\n') });
m.FS.writeFile('/keys', readFileSync(keys));
const args = [program, '--headless', '--keys', '/keys'].join('\n');
const t0 = process.cpuUsage();
const status = await Promise.resolve(
  m.ccall('web_main', 'number', ['string'], [args], { async: true }));
const t = process.cpuUsage(t0);
console.log(`cpu_ms ${((t.user + t.system) / 1000).toFixed(0)} status ${status}`);
