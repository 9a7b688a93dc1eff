// The compile server as an attack surface: what a compile may read, how long and how loud it may
// be, one at a time per client, and a token when served at a given address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join, resolve } from 'node:path';

import { openPage, site, waitPresents } from './browser.mjs';
import { compilingServer, root } from './compiling.mjs';

// One request: { status, headers, body }. `from` is the client's own loopback address.
function ask(url, { method = 'GET', headers = {}, body = null, from } = {}) {
  return new Promise((done, fail) => {
    const r = request(url, { method, headers, localAddress: from }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
    });
    r.on('error', fail);
    r.end(body);
  });
}

async function tokenOf(url) {
  return JSON.parse((await ask(`${url}compile.json`)).body).token;
}

function compile(url, token, source, from) {
  return ask(`${url}compile?lesson=sprite_steer`, { method: 'POST', body: source, from,
    headers: { 'x-spielkurs-token': token, 'content-type': 'text/plain; charset=utf-8' } });
}

// Lines of a file of this machine that an answer must never hold.
function linesOf(file) {
  try {
    return readFileSync(file, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l.length >= 4);
  } catch {
    return [];
  }
}

const selfTwice = (inner) => `#if __INCLUDE_LEVEL__ < 100\n#include "main.cpp"\n#include "main.cpp"\n${inner}#endif\n` +
  '#if __INCLUDE_LEVEL__ == 0\nint main() {}\n#endif\n';

test('a compile reads nothing outside the headers, is stopped at its limits, and others are answered meanwhile', async () => {
  // Long enough for a whole compile and link of a lesson on a busy machine of two cores, which
  // runs beside the endless one.
  const served = await compilingServer({ seconds: 50 });
  try {
    const { url } = served;
    const token = await tokenOf(url);
    // Files of the machine, of the home folder and of the checkout beyond the headers.
    const outside = ['/etc/passwd', '../../../../../etc/passwd', '/root/.bashrc', '/proc/self/environ',
      join(root, 'README.md'), join(root, 'web/serve.mjs'), join(root, 'frame/frame.cpp')];
    for (const file of outside) {
      const answer = await compile(url, token, `#include "${file}"\nint main() {}\n`, '127.0.0.1');
      assert.equal(answer.status, 200, file);
      const result = JSON.parse(answer.body);
      assert.equal(result.ok, false, file);
      assert.ok(result.items.some((i) => i.line === 1 && i.severity === 'error'), `${file}: ${answer.body}`);
      const leaked = linesOf(file.startsWith('/') ? file : '/etc/passwd').filter((l) => answer.body.includes(l));
      assert.deepEqual(leaked, [], `${file} leaked`);
    }

    // A compile that includes itself without end runs into its time limit; meanwhile its client
    // gets no second compile, and another client is answered (a page, and a compile of its own).
    const endless = compile(url, token, selfTwice(''), '127.0.0.1');
    // Until the endless compile has begun, a second one is refused as too large (413), not
    // compiled: the wait is for its 429.
    const tooLarge = { 'x-spielkurs-token': token, 'content-length': String(1 << 20) };
    for (;;) {
      const second = await ask(`${url}compile?lesson=sprite_steer`, { method: 'POST', headers: tooLarge, from: '127.0.0.1' });
      if (second.status === 429) break;
      assert.equal(second.status, 413);
    }
    const page = await ask(`${url}index.html`, { from: '127.0.0.2' });
    assert.equal(page.status, 200);
    const other = JSON.parse((await compile(url, token, readFileSync(join(root, 'demos/sprite_steer/main.cpp')), '127.0.0.2')).body);
    assert.equal(other.ok, true, JSON.stringify(other));
    const stopped = JSON.parse((await endless).body);
    assert.equal(stopped.ok, false);
    assert.equal(stopped.stopped, 'time');
    assert.match(stopped.text, /stopped at its time limit \(50 s\)/);

    // Messages without end are stopped at 64 KB, the first ones kept.
    const loud = await compile(url, token, selfTwice('#else\n#warning "once more"\n'), '127.0.0.1');
    const flood = JSON.parse(loud.body);
    assert.equal(flood.stopped, 'output');
    assert.match(flood.text, /messages passed 64 KB/);
    assert.ok(loud.body.length < 200 << 10, `${loud.body.length} bytes`);

    // Too large a source is refused before it is read.
    const large = await compile(url, token, 'x'.repeat((256 << 10) + 1), '127.0.0.1');
    assert.equal(large.status, 413);
    // And without the token the page was given, nothing is compiled.
    assert.equal((await compile(url, 'guessed', 'int main() {}\n', '127.0.0.1')).status, 403);
    assert.equal((await ask(`${url}compile.json`, { headers: { host: 'rebound.example:80' } })).status, 403);
  } finally {
    await served.close();
  }
});

test('served at a given address, every request wants the token the printed address carries', async () => {
  const server = spawn(process.execPath, [join(root, 'web/serve.mjs'), site, '0', '--host', '127.0.0.1',
    '--build', resolve(site, '..')], { stdio: ['ignore', 'pipe', 'pipe'] });
  try {
    let said = '', warned = '';
    server.stderr.on('data', (c) => { warned += c; });
    const address = await new Promise((done, fail) => {
      server.stdout.on('data', (c) => {
        said += c;
        const found = /the course is at (http:\/\/\S+)/.exec(said);
        if (found) done(new URL(found[1]));
      });
      server.on('exit', (code) => fail(new Error(`the server ended (${code}): ${said}${warned}`)));
    });
    const token = address.searchParams.get('token');
    assert.match(token, /^[A-Za-z0-9_-]{20,}$/);
    assert.match(warned, /warning: serving on 127\.0\.0\.1/);
    const base = `${address.origin}/`;
    for (const path of ['', 'index.html', 'compile.json', 'lessons/sprite_steer.js']) {
      assert.equal((await ask(`${base}${path}`)).status, 403, path);
      assert.equal((await ask(`${base}${path}?token=wrong`)).status, 403, path);
    }
    const first = await ask(address.href);
    assert.equal(first.status, 200);
    const cookie = first.headers['set-cookie'][0].split(';')[0];
    assert.equal((await ask(`${base}page.js`, { headers: { cookie } })).status, 200, 'the page\'s files with its cookie');
    assert.equal((await ask(`${base}compile?lesson=sprite_steer`, { method: 'POST', body: 'int main() {}', headers: { cookie } })).status,
      403, 'a compile wants the token itself');

    // The page at the printed address loads its lesson and offers editing.
    const browser = await openPage({ url: `${address.href}#/sprite_steer` });
    try {
      await browser.page.waitForSelector('body[data-editing="yes"] #editor .cm-content', { timeout: 120000 });
      await waitPresents(browser.page, 2);
    } finally {
      await browser.close();
    }
  } finally {
    server.kill();
  }
});
