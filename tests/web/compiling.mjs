// The page's server as ./kurs web --serve starts it, compiling: for the editing tests.
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeCompiler } from '../../web/compile.mjs';
import { serve } from '../../web/serve.mjs';
import { site } from './browser.mjs';

export const root = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');

// A server of the built site that compiles, as ./kurs web --serve starts it.
// With `bwrap` naming a program that is not there, it is one where bubblewrap is missing.
export async function compilingServer(limits = {}, { bwrap = 'bwrap' } = {}) {
  const compiler = await makeCompiler({ root, build: resolve(site, '..'), site, limits, bwrap });
  if (bwrap === 'bwrap') assert.ok(await compiler.ready, compiler.why || 'the compiler is ready');
  const server = await serve(site, 0, { compiler });
  return { server, compiler, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}
