// Serves the built page, on this machine only unless told otherwise, and compiles what it sends:
// node web/serve.mjs <site folder> [port] [--build <web build folder>] [--host ADDR].
import { randomBytes, timingSafeEqual } from 'node:crypto';
import { availableParallelism } from 'node:os';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeCompiler, newId } from './compile.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.webp': 'image/webp', '.cpp': 'text/plain; charset=utf-8',
};

// The page needs none of these; they make the page cross-origin isolated, which gives its clock
// the fine resolution that timing a single present needs.
const ISOLATED = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

// The compressed copies the build writes beside a file, best first: [suffix, encoding].
const COPIES = [['.br', 'br'], ['.gz', 'gzip']];

// The encodings the request accepts (a q of 0 refuses one).
function accepted(request) {
  const taken = new Set();
  for (const part of String(request.headers['accept-encoding'] || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) taken.add(name);
  }
  return taken;
}

// Compiles at once for all clients together; one more is told to wait (503).
const SLOTS = Math.max(2, Math.floor(availableParallelism() / 4));
const LOOPBACK = /^(127\.\d+\.\d+\.\d+|localhost|\[::1\])$/;
// What a program the server compiled is kept for: the page loads it at once.
const KEPT = 16;

function same(a, b) {
  const x = Buffer.from(String(a)), y = Buffer.from(String(b));
  return x.length === y.length && timingSafeEqual(x, y);
}

function cookie(request, name) {
  for (const part of String(request.headers.cookie || '').split(';')) {
    const [key, ...value] = part.trim().split('=');
    if (key === name) return value.join('=');
  }
  return null;
}

function answer(response, status, body, headers = {}) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  response.writeHead(status, {
    'content-type': typeof body === 'string' ? 'text/plain; charset=utf-8' : 'application/json',
    'cache-control': 'no-store', 'content-length': String(Buffer.byteLength(text)), ...ISOLATED, ...headers,
  }).end(text);
}

// Starts the server; port 0 picks a free one. Resolves to the server. Options: `host` (127.0.0.1
// unless given; anything else needs `token`, which every request must carry), `compiler` (from
// makeCompiler: the server then compiles what the page sends).
export function serve(site, port = 0, { host = '127.0.0.1', token = null, compiler = null } = {}) {
  const root = resolve(site);
  const compiled = new Map();    // id -> { files, client }
  const compiling = new Set();   // the clients with a compile running
  // A request carries the token in a header, in the address (the first page) or in the cookie
  // that address gave the browser.
  const tokenOf = (request, url) => request.headers['x-spielkurs-token'] || url.searchParams.get('token') ||
    cookie(request, 'spielkurs_token');
  const server = createServer(async (request, response) => {
    let path, url;
    try {
      url = new URL(request.url, 'http://127.0.0.1');
      path = decodeURIComponent(url.pathname);
    } catch {
      response.writeHead(400, { 'content-type': 'text/plain' }).end('bad address\n');
      return;
    }
    if (token && !same(tokenOf(request, url) || '', token)) {
      answer(response, 403, 'This server wants the token its address carries: open the address it printed.\n');
      return;
    }
    const extra = {};
    if (token && url.searchParams.get('token')) {
      extra['set-cookie'] = `spielkurs_token=${token}; Path=/; HttpOnly; SameSite=Strict`;
    }
    if (compiler && (path === '/compile' || path === '/compile.json' || path.startsWith('/compiled/'))) {
      await compileRequest(request, response, path);
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    const headers = { 'content-type': TYPES[extname(file)] || 'application/octet-stream',
      'cache-control': 'no-store', ...ISOLATED, ...extra };
    let body = null;
    try {
      body = await readFile(file);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      return;
    }
    // The answer depends on what the browser accepts wherever a compressed copy could be sent.
    const taken = accepted(request);
    for (const [suffix, encoding] of COPIES) {
      let copy;
      try {
        copy = await readFile(file + suffix);
      } catch {
        continue;
      }
      headers.vary = 'accept-encoding';
      if (!taken.has(encoding)) continue;
      headers['content-encoding'] = encoding;
      body = copy;
      break;
    }
    headers['content-length'] = String(body.length);
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });

  // The compile server: GET /compile.json says whether it compiles (and gives the page the token
  // it sends back; the site's own file of that name says it does not), POST /compile?lesson=<name> with the edited main.cpp as its body compiles it, and
  // GET /compiled/<id>/<file> hands out what it made. A page of another site can neither read
  // these answers nor send the header a compile needs (the browser asks first, and is told no);
  // one reached under another name (DNS rebinding) is refused by its Host.
  async function compileRequest(request, response, path) {
    if (!token) {
      const [hostName] = String(request.headers.host || '').split(/:(?=\d+$)/);
      if (!LOOPBACK.test(hostName)) {
        answer(response, 403, 'The compile server answers only under this machine\'s own name.\n');
        return;
      }
    }
    const origin = request.headers.origin;
    if (origin && origin !== `http://${request.headers.host}`) {
      answer(response, 403, 'Compiling is for this server\'s own page.\n');
      return;
    }
    const key = token || compileKey;
    if (path.startsWith('/compiled/')) {
      const [, , id, file] = path.split('/');
      const kept = compiled.get(id);
      const body = kept && Object.hasOwn(kept.files, file) && kept.files[file];
      if (!body) {
        answer(response, 404, 'not found\n');
        return;
      }
      response.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream',
        'x-content-type-options': 'nosniff', 'cache-control': 'no-store', 'content-length': String(body.length),
        ...ISOLATED }).end(body);
      return;
    }
    if (path === '/compile.json') {
      const ready = await compiler.ready;
      answer(response, 200, ready ? { editing: true, token: key, lessons: [...compiler.lessons.keys()], limits: compiler.limits }
        : { editing: false, why: compiler.why });
      return;
    }
    if (request.method !== 'POST') {
      answer(response, 405, 'POST\n', { allow: 'POST' });
      return;
    }
    if (!same(request.headers['x-spielkurs-token'] || '', key)) {
      answer(response, 403, 'A compile needs the token the page was given.\n');
      return;
    }
    if (!(await compiler.ready)) {
      answer(response, 503, { ok: false, why: compiler.why });
      return;
    }
    const lesson = new URL(request.url, 'http://127.0.0.1').searchParams.get('lesson');
    if (!compiler.lessons.has(lesson)) {
      answer(response, 400, { ok: false, why: `there is no lesson named ${String(lesson).slice(0, 60)} to compile` });
      return;
    }
    // One compile per client at a time.
    const client = request.socket.remoteAddress;
    if (compiling.has(client)) {
      answer(response, 429, { ok: false, why: 'a compile of yours is running: wait for its answer' });
      return;
    }
    const { limits } = compiler;
    const length = Number(request.headers['content-length']);
    const tooLarge = () => answer(response, 413, { ok: false, why: `a main.cpp of more than ${limits.source >> 10} KB is not compiled` },
      { connection: 'close' });
    if (length > limits.source) {
      tooLarge();
      request.destroy();
      return;
    }
    if (compiling.size >= SLOTS) {
      answer(response, 503, { ok: false, why: 'the server is compiling for others: try again in a moment' }, { 'retry-after': '5' });
      return;
    }
    compiling.add(client);
    try {
      const chunks = [];
      let size = 0;
      for await (const chunk of request) {
        size += chunk.length;
        if (size > limits.source) {
          tooLarge();
          request.destroy();
          return;
        }
        chunks.push(chunk);
      }
      const began = Date.now();
      const result = await compiler.compile(lesson, Buffer.concat(chunks).toString('utf8'));
      if (!result.ok) {
        answer(response, 200, { ok: false, items: result.items, text: result.text, stopped: result.stopped || null });
        return;
      }
      const id = newId();
      // The lesson's packaged images, when the compile packaged the same bytes: the page loads those.
      let data = null;
      const made = result.files[`${lesson}.data`];
      if (made) {
        let own = null;
        try {
          own = await readFile(join(root, 'lessons', `${lesson}.data`));
        } catch {}
        if (own && own.equals(made)) {
          delete result.files[`${lesson}.data`];
          data = `lessons/${lesson}.data`;
        } else {
          data = `compiled/${id}/${lesson}.data`;
        }
      }
      compiled.set(id, { files: result.files, client });
      while (compiled.size > KEPT) compiled.delete(compiled.keys().next().value);
      answer(response, 200, { ok: true, id, js: `compiled/${id}/${lesson}.js`, wasm: `compiled/${id}/${lesson}.wasm`,
        data, items: result.items, text: result.text, took: Date.now() - began, steps: result.steps });
    } finally {
      compiling.delete(client);
    }
  }
  const compileKey = randomBytes(18).toString('base64url');

  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const given = process.argv.slice(2);
  const option = (name) => {
    const at = given.indexOf(name);
    if (at < 0) return null;
    const [, value] = given.splice(at, 2);
    return value;
  };
  const host = option('--host');
  const build = option('--build');
  const [site, port = '8000'] = given;
  if (!site || (host !== null && !host) || (build !== null && !build)) {
    console.error('usage: node web/serve.mjs <site folder> [port] [--build <web build folder>] [--host ADDR]');
    process.exit(2);
  }
  const here = dirname(fileURLToPath(import.meta.url));
  let compiler = null;
  if (build) {
    compiler = await makeCompiler({ root: resolve(here, '..'), build: resolve(build), site: resolve(site) });
  }
  // Served at an address given (even this machine's own), every request wants a token, made afresh
  // at each start.
  const token = host ? randomBytes(18).toString('base64url') : null;
  try {
    const server = await serve(site, Number(port), { host: host || '127.0.0.1', token, compiler });
    const shown = host ? (host.includes(':') ? `[${host}]` : host) : '127.0.0.1';
    if (host) {
      console.warn(`kurs: warning: serving on ${host}: whoever reaches it and has its address (with the token) can have this machine compile programs (each in a sandbox)`);
    }
    console.log(`the course is at http://${shown}:${server.address().port}/${token ? `?token=${token}` : ''} (Ctrl+C ends)`);
    if (compiler) {
      compiler.ready.then((ready) => console.log(ready
        ? 'kurs: the page can edit and run the lessons: each compile runs in a sandbox (bubblewrap)'
        : `kurs: editing is off: ${compiler.why}; the page shows the sources read-only`));
    }
  } catch (e) {
    const next = Number(port) < 65535 ? Number(port) + 1 : 8000;
    const fix = {
      EADDRINUSE: `port ${port} is in use (another server still running?): end it, or serve on another port with ./kurs web --serve ${next}`,
      EACCES: `port ${port} may not be used by this user: serve on a port above 1023, e.g. ./kurs web --serve 8000`,
    }[e.code];
    console.error(`kurs: ${fix || `cannot serve on port ${port}: ${e.message}`}`);
    process.exit(1);
  }
}
