// Serves the built page on this machine only: node web/serve.mjs <site folder> [port].
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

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

// Starts the server on 127.0.0.1; port 0 picks a free one. Resolves to the server.
export function serve(site, port = 0) {
  const root = resolve(site);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400, { 'content-type': 'text/plain' }).end('bad address\n');
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    const headers = { 'content-type': TYPES[extname(file)] || 'application/octet-stream',
      'cache-control': 'no-store', ...ISOLATED };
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
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [site, port = '8000'] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node web/serve.mjs <site folder> [port]');
    process.exit(2);
  }
  try {
    const server = await serve(site, Number(port));
    console.log(`the course is at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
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
