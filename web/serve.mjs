// Serves the built page on this machine only: node web/serve.mjs <site folder> [port].
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.webp': 'image/webp', '.cpp': 'text/plain; charset=utf-8',
};

// The page needs none of these; they make the page cross-origin isolated, which gives its clock
// the fine resolution that timing a single present needs.
const ISOLATED = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

// Starts the server on 127.0.0.1; port 0 picks a free one. Resolves to the server.
export function serve(site, port = 0) {
  const root = resolve(site);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream',
        'cache-control': 'no-store', ...ISOLATED });
      response.end(body);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
    }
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
