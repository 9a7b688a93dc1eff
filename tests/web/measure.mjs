// Measures the lessons in headless Chromium: frame rate, the cost of one present, file sizes.
//   node tests/web/measure.mjs        (after ./kurs web)
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { openPage, site, startLesson, waitPresents, holdKey, lessonEnded } from './browser.mjs';

const browser = await openPage();
const { page } = browser;
console.log('| lesson | frames per second | convert per present (ms) | putImageData per present (ms) |');
console.log('|---|---|---|---|');
for (const lesson of ['sprite_steer', 'sprite_anim', 'sprite_effects']) {
  await startLesson(page, lesson);
  await waitPresents(page, 30);
  const a = await page.evaluate(() => ({ ...window.spielkurs.module.skStats, at: performance.now() }));
  await page.waitForTimeout(3000);
  const b = await page.evaluate(() => ({ ...window.spielkurs.module.skStats, at: performance.now() }));
  const n = b.presents - a.presents;
  const fps = n / ((b.at - a.at) / 1000);
  console.log(`| ${lesson} | ${fps.toFixed(1)} | ${((b.convertMs - a.convertMs) / n).toFixed(3)} | ${((b.showMs - a.showMs) / n).toFixed(3)} |`);
  await holdKey(page, 'Escape', 3);
  await lessonEnded(page);
}
await browser.close();

console.log('\n| file | bytes |\n|---|---|');
const dir = join(site, 'lessons');
for (const f of readdirSync(dir).sort()) {
  if (/\.(js|wasm|data)$/.test(f)) console.log(`| ${f} | ${statSync(join(dir, f)).size} |`);
}
