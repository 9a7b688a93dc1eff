// Counts axe-core's findings on the list and on each lesson view, and the bytes each view fetches
// over the wire: node tests/web/axe_count.mjs [site folder]   (after ./kurs web)
import { createRequire } from 'node:module';

import { openPage } from './browser.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');
if (process.argv[2]) process.env.SPIELKURS_SITE = process.argv[2];

const browser = await openPage();
const { page, context } = browser;
const lessons = await page.evaluate(() => window.spielkurs.lessons.map((l) => l.name));
const cdp = await context.newCDPSession(page);
await cdp.send('Network.enable');
let wire = 0;
cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });

async function axe() {
  await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    const by = {};
    for (const v of r.violations) by[v.impact] = (by[v.impact] || 0) + v.nodes.length;
    return { by, rules: r.violations.map((v) => `${v.id}(${v.impact},${v.nodes.length})`) };
  });
}

const rows = [];
wire = 0;
await page.reload();
await page.waitForSelector('body[data-ready="yes"]');
await page.waitForFunction(() => [...document.images].every((i) => i.complete));
rows.push({ view: 'list', wire, ...(await axe()) });
for (const name of lessons) {
  wire = 0;
  await page.evaluate((n) => { location.hash = `#/${n}`; }, name);
  await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
  await page.waitForFunction(() => document.querySelector('#code .line'));
  // What the lesson shows first: a picture, a panel or a box.
  await page.waitForFunction(() => (window.spielkurs.module?.skStats?.presents ?? 0) > 0 ||
    document.querySelector('.sk-display, .sk-window, .sk-message'), null, { timeout: 20000 });
  rows.push({ view: name, wire, ...(await axe()) });
  await page.evaluate(() => { location.hash = '#/'; });
  await page.waitForSelector('body[data-state="list"]');
}
for (const r of rows) {
  console.log(`${r.view.padEnd(15)} wire ${String(r.wire).padStart(9)} B  serious ${r.by.serious || 0} critical ${r.by.critical || 0}` +
    ` moderate ${r.by.moderate || 0} minor ${r.by.minor || 0}  ${r.rules.join(' ')}`);
}
await browser.close();
