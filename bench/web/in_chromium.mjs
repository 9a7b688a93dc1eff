// Runs web_pass_bench in headless Chromium, the engine the course page runs in, and prints its table.
//   node bench/web/in_chromium.mjs [path/to/web_pass_bench_page.js]     (after ./kurs web --test)
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
// playwright-core as the browser tests install it (./kurs web --test); never a downloaded browser.
const require = createRequire(join(here, '../../tests/web/package.json'));
const { chromium } = require('playwright-core');
// The Chromium on the path or in SPIELKURS_CHROMIUM, found as the browser tests find it.
const { findChromium } = await import('../../tests/web/browser.mjs');

const script = resolve(process.argv[2] || join(here, '../../build/web/bin/kurs-tools/web_pass_bench_page.js'));
const folder = await mkdtemp(join(tmpdir(), 'spielkurs-pass-'));
const page = join(folder, 'pass.html');
await writeFile(page, `<!doctype html><meta charset="utf-8"><script src="${pathToFileURL(script)}"></script>`);
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
try {
  const tab = await browser.newPage();
  const lines = [];
  let finished;
  const done = new Promise((ok) => { finished = ok; });
  tab.on('console', (m) => {
    lines.push(m.text());
    if (m.text().startsWith('| effects buffer')) finished();
  });
  tab.on('pageerror', (e) => { lines.push(`page error: ${e.message}`); finished(); });
  await tab.goto(pathToFileURL(page).href);
  await Promise.race([done, new Promise((ok) => setTimeout(ok, 120000))]);
  console.log(lines.join('\n').replace('WebAssembly (node)', `WebAssembly (Chromium ${browser.version()})`));
} finally {
  await browser.close();
  await rm(folder, { recursive: true, force: true });
}
