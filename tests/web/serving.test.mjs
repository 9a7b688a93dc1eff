// The built site is static: a copy of it in another folder, served by a plain static server under
// a path of its own, runs its lessons. A busy port is said in one line, with the fix. And the
// build's compressed copies are sent where the browser asks for them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { get } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, relative } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';
import { holdKey, lessonEnded, openPage, site, waitPresents } from './browser.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = join(here, '../..');
const python = process.env.SPIELKURS_PYTHON || 'python3';

// python3 -m http.server on a free port; resolves to the port and the process.
function pythonServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn(python, ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /port (\d+)/.exec(said);
      if (found) resolve({ port: Number(found[1]), server });
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${said}`)));
  });
}

test('a copy of the built site runs from a plain static server under a path of its own', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'spielkurs-site-'));
  await cp(site, join(dir, 'course'), { recursive: true });
  const { port, server } = await pythonServer(dir);
  let browser;
  try {
    browser = await openPage({ url: `http://127.0.0.1:${port}/course/#/sprite_steer` });
    const { page } = browser;
    await waitPresents(page, 3);
    assert.ok(await page.locator('#code .line .c1').count() > 0, 'its source, highlighted');
    await holdKey(page, 'Escape', 3);
    assert.equal((await lessonEnded(page)).status, 0);
    await page.click('#to-list');
    assert.equal(await page.locator('#lessons .lesson img').count(), 10, 'the pictures are there');
    assert.deepEqual(browser.log.filter((l) => /error|failed/i.test(l) && !/GL Driver/.test(l)), []);
  } finally {
    if (browser) await browser.close();
    server.kill();
    await rm(dir, { recursive: true, force: true });
  }
});

test('serving on a busy port says so in one line, with the fix', async () => {
  const holder = createServer();
  await new Promise((done) => holder.listen(0, '127.0.0.1', done));
  const port = holder.address().port;
  try {
    for (const command of [['node', ['web/serve.mjs', site, String(port)]], ['./kurs', ['web', '--serve', String(port)]]]) {
      const run = spawnSync(command[0], command[1], { cwd: root, encoding: 'utf8', timeout: 20000 });
      const said = run.stderr.trim().split('\n');
      assert.notEqual(run.status, 0, `${command[0]} fails`);
      assert.equal(said.length, 1, `one line from ${command[0]}: ${run.stderr}`);
      assert.match(said[0], new RegExp(`port ${port} is in use .*--serve ${port + 1}`));
    }
  } finally {
    holder.close();
  }
});

// One answer of the server: status, headers and the body as sent.
function fetchRaw(port, path, encoding) {
  return new Promise((resolve, reject) => {
    const headers = encoding === null ? {} : { 'accept-encoding': encoding };
    get({ host: '127.0.0.1', port, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const COMPRESSED = new Set(['.html', '.js', '.css', '.json', '.wasm', '.data', '.cpp']);
function siteFiles(dir = site) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => e.isDirectory() ? siteFiles(join(dir, e.name))
    : [join(dir, e.name)]);
}

test('the build writes gzip and brotli copies of every text and program file; the server sends the one asked for', async () => {
  const files = siteFiles();
  const missing = files.filter((f) => COMPRESSED.has(extname(f)))
    .flatMap((f) => ['.gz', '.br'].filter((c) => !files.includes(f + c)).map((c) => relative(site, f + c)));
  assert.deepEqual(missing, [], 'every copy is there');

  const server = await serve(site, 0);
  const port = server.address().port;
  try {
    const cases = [
      ['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip;q=0.5', 'gzip'], ['identity', undefined],
      [null, undefined], ['BR', 'br'],
    ];
    const types = { 'lessons/sprite_effects.data': 'application/octet-stream', 'lessons/sprite_steer.wasm': 'application/wasm',
      'page.js': /^text\/javascript/, '': /^text\/html/, 'lessons/lessons.json': 'application/json',
      'sources/sprite_steer/main.cpp': /^text\/plain/ };
    for (const [path, type] of Object.entries(types)) {
      const original = readFileSync(join(site, path || 'index.html'));
      for (const [asked, encoding] of cases) {
        const got = await fetchRaw(port, `/${path}`, asked);
        const what = `/${path} with ${asked}`;
        assert.equal(got.status, 200, what);
        assert.equal(got.headers['content-encoding'], encoding, what);
        assert.equal(got.headers.vary, 'accept-encoding', what);
        if (typeof type === 'string') assert.equal(got.headers['content-type'], type, what);
        else assert.match(got.headers['content-type'], type, what);
        assert.equal(Number(got.headers['content-length']), got.body.length, what);
        const body = encoding === 'br' ? brotliDecompressSync(got.body) : encoding === 'gzip' ? gunzipSync(got.body) : got.body;
        assert.ok(body.equals(original), `${what}: the file's own bytes`);
        if (encoding && path.endsWith('.data')) assert.ok(got.body.length * 20 < original.length, `${what}: ${got.body.length} bytes`);
      }
    }
    // Pictures are sent as they are: they have no copies, and the answer varies with nothing.
    const picture = await fetchRaw(port, '/pictures/sprite_steer.webp', 'gzip, br');
    assert.deepEqual([picture.headers['content-encoding'], picture.headers.vary], [undefined, undefined]);
  } finally {
    await new Promise((done) => server.close(done));
  }

  // Chromium asks for them, and runs the lesson from the compressed copies.
  const browser = await openPage({ address: '#/sprite_effects' });
  try {
    const encodings = {};
    browser.page.on('response', async (r) => {
      encodings[new URL(r.url()).pathname] = (await r.allHeaders())['content-encoding'] ?? null;
    });
    await browser.page.reload();
    await waitPresents(browser.page, 3);
    for (const file of ['/lessons/sprite_effects.data', '/lessons/sprite_effects.wasm', '/lessons/sprite_effects.js', '/page.js']) {
      assert.match(String(encodings[file]), /^(br|gzip)$/, `${file}: ${encodings[file]}`);
    }
    await holdKey(browser.page, 'Escape', 3);
    assert.equal((await lessonEnded(browser.page)).status, 0);
  } finally {
    await browser.close();
  }
});
