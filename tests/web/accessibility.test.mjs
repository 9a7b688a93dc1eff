// The page for a screen reader and for weak eyes: axe-core finds nothing serious or critical on the
// list or on any lesson view, in the light and the dark theme; the flip count is said only when
// asked or paused; German texts say they are German; the list's pictures stand still for those
// who ask for less motion.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

import { lessonEnded, openPage, waitPresents } from './browser.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser, page;
before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

async function open(address) {
  await page.evaluate((a) => { location.hash = a; }, address);
}

// The lesson started afresh from the list.
async function run(name) {
  await open('#/');
  await page.waitForSelector('body[data-state="list"]');
  await open(`#/${name}`);
  await shown(name);
}

// The findings of the serious and critical kinds, each with the first few places it was found.
async function axeFindings() {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// What the lesson shows first: a picture, a panel or a box; and its source.
async function shown(name) {
  await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
  await page.waitForSelector('#code .line');
  await page.waitForFunction(() => (window.spielkurs.module?.skStats?.presents ?? 0) > 0 ||
    document.querySelector('.sk-display, .sk-window, .sk-message[open]'));
}

for (const scheme of ['light', 'dark']) {
  test(`axe-core finds nothing serious or critical on the list and on every lesson view (${scheme} theme)`, async () => {
    await page.emulateMedia({ colorScheme: scheme });
    try {
      await open('#/');
      await page.waitForSelector('body[data-state="list"]');
      const names = await page.evaluate(() => window.spielkurs.lessons.map((l) => l.name));
      assert.equal(names.length, 11);
      const found = { list: await axeFindings() };
      for (const name of names) {
        await open(`#/${name}`);
        await shown(name);
        found[name] = await axeFindings();
      }
      const none = Object.fromEntries(Object.keys(found).map((k) => [k, []]));
      assert.deepEqual(found, none);
    } finally {
      await open('#/');
      await page.waitForSelector('body[data-state="list"]');
      await page.emulateMedia({ colorScheme: 'light' });
    }
  });
}

test('the dark theme follows the system: the page and the source are dark, the comments still readable', async () => {
  await page.emulateMedia({ colorScheme: 'dark' });
  try {
    await run('sprite_steer');
    const colours = await page.evaluate(() => ({
      body: getComputedStyle(document.body).backgroundColor,
      code: getComputedStyle(document.querySelector('#code')).backgroundColor,
      comment: getComputedStyle(document.querySelector('#code .c1')).color,
    }));
    const light = (rgb) => {
      const [r, g, b] = rgb.match(/\d+/g).map(Number);
      return (r + g + b) / 3;
    };
    assert.ok(light(colours.body) < 60 && light(colours.code) < 60, `dark backgrounds: ${JSON.stringify(colours)}`);
    assert.ok(light(colours.comment) > 120, `a light comment colour: ${colours.comment}`);
  } finally {
    await page.click('#end');
    await lessonEnded(page);
    await page.emulateMedia({ colorScheme: 'light' });
  }
});

test('the flip count is no live region: it is said when paused or asked for, and the heading stays', async () => {
  await run('sprite_steer');
  await waitPresents(page, 3);
  const live = await page.evaluate(() => {
    const flips = document.querySelector('#flips');
    return !!flips.closest('[role="status"], [aria-live], output') || flips.matches('output');
  });
  assert.equal(live, false, 'the count is in no live region');
  assert.equal(await page.textContent('#flips-said'), '', 'nothing said while it plays');
  assert.ok(await page.isVisible('h1'), 'the page\'s heading is shown in the lesson view');

  await page.click('#pause');
  await page.waitForFunction(() => /^Paused at flip \d+\.$/.test(document.querySelector('#flips-said').textContent));
  const said = await page.textContent('#flips-said');
  const held = await page.evaluate(() => window.spielkurs.module.skPresent.state().flips);
  assert.equal(said, `Paused at flip ${held}.`);
  await page.click('#pause');
  await waitPresents(page, (await page.evaluate(() => window.spielkurs.module.skStats.presents)) + 3);
  await page.click('#flips');
  assert.match(await page.textContent('#flips-said'), /^Flip \d+\.$/, 'said when asked for');

  // The on-screen Escape key says what it shows.
  await page.click('#touch');
  assert.equal(await page.getAttribute('#touch-keys [data-code="Escape"]', 'aria-label'), 'Esc');
  assert.equal(await page.textContent('#touch-keys [data-code="Escape"]'), 'Esc');
  await page.click('#touch');
  await page.click('#end');
  await lessonEnded(page);
});

test('a window\'s panel and a message box are marked German; their buttons are named', async () => {
  await run('window_shapes');
  await page.waitForSelector('.sk-window .sk-close');
  assert.equal(await page.getAttribute('.sk-window', 'lang'), 'de');
  assert.equal(await page.getAttribute('.sk-window .sk-close', 'aria-label'), 'Schließen');
  await page.click('.sk-window .sk-close');
  await lessonEnded(page);
  await run('greeting');
  await page.waitForSelector('dialog.sk-message[open]');
  assert.equal(await page.getAttribute('dialog.sk-message', 'lang'), 'de');
  await page.click('dialog.sk-message .sk-ok');
  assert.equal((await lessonEnded(page)).status, 0);
});

test('under prefers-reduced-motion the list shows still pictures; otherwise the moving ones', async () => {
  await open('#/');
  await page.waitForSelector('body[data-state="list"]');
  const pictures = () => page.$$eval('#lessons img', (all) => Promise.all(all.map(async (img) => {
    await img.decode().catch(() => {});
    return img.currentSrc.replace(/^.*\//, '');
  })));
  await page.emulateMedia({ reducedMotion: 'reduce' });
  try {
    await page.reload();
    await page.waitForSelector('body[data-ready="yes"]');
    const still = await pictures();
    assert.ok(still.length >= 5, `${still}`);
    for (const p of still) assert.match(p, /\.png$/, `a still picture: ${p}`);
  } finally {
    await page.emulateMedia({ reducedMotion: 'no-preference' });
  }
  await page.reload();
  await page.waitForSelector('body[data-ready="yes"]');
  const moving = await pictures();
  assert.ok(moving.filter((p) => p.endsWith('.webp')).length >= 4, `moving pictures: ${moving}`);
});
