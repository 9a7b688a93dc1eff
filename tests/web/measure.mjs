// Measures the lessons in headless Chromium: what one present costs on each path, side by side in
// one run, the frame rate, and the size of each lesson's files.
//   node tests/web/measure.mjs [--before <site folder>] [--presents N]     (after ./kurs web)
// The paths: WebGL (the picture uploaded as it is, channels swapped in the shader), the 2D canvas
// fallback (?present=2d: channels swapped in a loop, then putImageData), and with --before the
// page of an older build (for instance the conversion in the program, then putImageData).
// Each present is timed on its own: the server makes the page cross-origin isolated, so that its
// clock has a resolution of a few microseconds.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { serve } from '../../web/serve.mjs';
import { openPage, site } from './browser.mjs';

const { values } = parseArgs({ options: { before: { type: 'string' }, presents: { type: 'string', default: '300' } } });
const count = Number(values.presents);
const LESSONS = ['sprite_steer', 'sprite_anim', 'sprite_effects'];

const browser = await openPage();
const { page } = browser;
const servers = [];
const paths = [
  { name: 'WebGL', origin: browser.origin, query: '' },
  { name: '2D canvas fallback', origin: browser.origin, query: '?present=2d' },
];
if (values.before) {
  const old = await serve(values.before, 0);
  servers.push(old);
  paths.push({ name: `before (${values.before})`, origin: `http://127.0.0.1:${old.address().port}`, query: '', old: true });
}

// Starts the lesson on the path's page: by its address, or from an older page's list.
async function start(path, lesson) {
  await page.goto('about:blank');
  await page.goto(`${path.origin}/${path.query}${path.old ? '' : `#/${lesson}`}`);
  await page.waitForSelector('body[data-ready="yes"]');
  if (path.old) await page.click(`.lesson[data-lesson="${lesson}"] button`);
  await page.waitForFunction(() => (window.spielkurs.module?.skStats?.presents ?? 0) >= 30, null, { timeout: 20000 });
}

// The cost of single presents: the statistics read at every animation frame, kept where exactly
// one present came between two readings.
function sample(n) {
  return page.evaluate(async (n) => {
    const read = () => {
      const s = window.spielkurs.module.skStats;
      return { presents: s.presents, ms: s.convertMs + s.showMs, at: performance.now() };
    };
    const costs = [];
    const first = read();
    let last = first;
    while (costs.length < n) {
      await new Promise((r) => requestAnimationFrame(r));
      const now = read();
      if (now.presents === last.presents + 1) costs.push(now.ms - last.ms);
      last = now;
    }
    return { costs, fps: (last.presents - first.presents) / ((last.at - first.at) / 1000), isolated: crossOriginIsolated };
  }, n);
}

const median = (a) => {
  const s = a.slice().sort((x, y) => x - y);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const mean = (a) => a.reduce((x, y) => x + y, 0) / a.length;

// Two rounds, the paths taking turns within each, so that a slow stretch of the machine falls on
// all of them alike.
const results = {};
for (let round = 0; round < 2; round++) {
  for (const lesson of LESSONS) {
    for (const path of paths) {
      await start(path, lesson);
      const { costs, fps, isolated } = await sample(count / 2);
      if (!isolated) console.warn('warning: the page is not cross-origin isolated; its clock is coarse');
      const key = `${lesson}\t${path.name}`;
      results[key] ??= { costs: [], fps: [] };
      results[key].costs.push(...costs);
      results[key].fps.push(fps);
      await page.keyboard.down('Escape');
      await page.waitForFunction(() => !window.spielkurs.module, null, { timeout: 10000 });
      await page.keyboard.up('Escape');
    }
  }
}
await browser.close();
for (const s of servers) s.close();

console.log(`| lesson | path | present, median (ms) | present, mean (ms) | frames per second | presents timed |`);
console.log('|---|---|---|---|---|---|');
for (const [key, r] of Object.entries(results)) {
  const [lesson, path] = key.split('\t');
  console.log(`| ${lesson} | ${path} | ${median(r.costs).toFixed(3)} | ${mean(r.costs).toFixed(3)} | ${mean(r.fps).toFixed(1)} | ${r.costs.length} |`);
}

console.log('\n| file | bytes |\n|---|---|');
const dir = join(site, 'lessons');
for (const f of readdirSync(dir).sort()) {
  if (/\.(js|wasm|data)$/.test(f)) console.log(`| ${f} | ${statSync(join(dir, f)).size} |`);
}
