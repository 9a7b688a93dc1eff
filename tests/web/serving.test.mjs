// The built site is static: a copy of it in another folder, served by a plain static server under
// a path of its own, runs its lessons. And a busy port is said in one line, with the fix.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { cp, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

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
    assert.equal(await page.locator('#lessons .lesson img').count(), 5, 'the pictures are there');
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
