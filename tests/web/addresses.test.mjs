// The page's addresses: quick hands changing them (the latest wins, nothing in between starts),
// addresses that name nothing, a very long name, and the page opened from disk.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { lessonEnded, openPage, site, waitPresents } from './browser.mjs';

let browser, page;
before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

// 30 changes of the address, 10 ms apart, through every lesson and the list, ending at `last`;
// resolves to the page's time of the last change.
function quickChanges(last) {
  return page.evaluate(async (last) => {
    const names = window.spielkurs.lessons.map((l) => `#/${l.name}`);
    const addresses = [];
    for (let i = 0; addresses.length < 29; i++) addresses.push(i % 7 === 6 ? '#/' : names[i % names.length]);
    addresses.push(last);
    let at = 0;
    for (const a of addresses) {
      if (location.hash === a) continue;
      location.hash = a;
      at = performance.now();
      await new Promise((r) => setTimeout(r, 10));
    }
    return at;
  }, last);
}

const startedSince = (at) => page.evaluate((at) => window.spielkurs.started.filter((s) => s.at >= at)
  .map((s) => s.lesson), at);

test('30 quick address changes end with the last address\'s lesson running, and only it started after the last change', async () => {
  for (const last of ['#/sprite_steer', '#/greeting', '#/']) {
    const at = await quickChanges(last);
    const name = last.slice(2);
    if (name) {
      await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
      if (name === 'greeting') await page.waitForSelector('dialog.sk-message[open]');
      else await waitPresents(page, 10);
    } else {
      await page.waitForSelector('body[data-state="list"]');
      await page.waitForFunction(() => !window.spielkurs.module);
    }
    const now = await page.evaluate(() => ({
      hash: location.hash, view: window.spielkurs.view?.name ?? null, running: window.spielkurs.module ? window.spielkurs.lesson : null,
      shown: document.body.dataset.lesson ?? null, boxes: document.querySelectorAll('dialog.sk-message').length,
    }));
    assert.deepEqual(now, { hash: last, view: name || null, running: name || null, shown: name || null,
      boxes: name === 'greeting' ? 1 : 0 }, `after the changes ending at ${last}`);
    // The lesson may have been started by an earlier change and kept; nothing else starts after it.
    const since = await startedSince(at);
    assert.ok(since.length <= 1 && since.every((n) => n === name), `started after the last change (${last}): ${since}`);
    const current = await page.evaluate(() => window.spielkurs.module?.skRun ?? null);
    const lastStarted = await page.evaluate(() => window.spielkurs.started.at(-1).run);
    if (name) assert.equal(current, lastStarted, 'the one running is the one started last');
  }
  await page.evaluate(() => { location.hash = '#/sprite_steer'; });
  await waitPresents(page, 3);
  await page.click('#end');
  await lessonEnded(page);
});

test('an address that names nothing says so on the list, with a long name cut short', async () => {
  const long = 'x'.repeat(100000);
  for (const [address, said] of [['#/../', /no page at the address “#\/\.\.\/”/], ['#/sprite_steer/extra', /“#\/sprite_steer\/extra”/],
    ['#/no_such_lesson', /no lesson named “no_such_lesson”/], [`#/${long}`, /no lesson named “x+…”/]]) {
    await page.evaluate((a) => { location.hash = a; }, address);
    await page.waitForFunction(() => document.body.dataset.state === 'list' && document.querySelector('#list-status').textContent);
    const note = await page.evaluate(() => {
      const s = document.querySelector('#list-status');
      return { text: s.textContent, width: s.getBoundingClientRect().width, page: document.documentElement.scrollWidth };
    });
    assert.match(note.text, said, address.slice(0, 40));
    assert.ok(note.text.length < 300, `${note.text.length} characters`);
    assert.ok(note.width <= 1024 && note.page <= 1024, `as wide as the page at most: ${JSON.stringify(note)}`);
    assert.equal(await page.evaluate(() => location.hash), '#/');
    assert.deepEqual(await startedSince(0).then((s) => s.length), await page.evaluate(() => window.spielkurs.started.length));
  }
  await page.evaluate(() => { location.hash = '#/'; });
});

test('opened from disk, the page says how to serve it', async () => {
  const disk = await openPage({ url: pathToFileURL(join(site, 'index.html')).href });
  try {
    const said = await disk.page.textContent('#list-status');
    assert.match(said, /\.\/kurs web --serve/);
    assert.match(said, /cannot run from a file on disk/);
    assert.ok(await disk.page.isVisible('#list-status'));
  } finally {
    await disk.close();
  }
});
