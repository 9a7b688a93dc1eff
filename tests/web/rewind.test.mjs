// Rewinding in the page: the timeline (or Step back) shows the picture of an earlier flip, held,
// by playing the session so far to that pass unshown; it is the picture a headless replay of the
// same session gives at that flip; Play goes on live from there. Also how long a rewind of 3000
// passes of sprite_effects takes (said, not asserted: figures are measured, not tested).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { holdKey, openPage, presents, shownPicture, startLesson, waitPresents } from './browser.mjs';
import { differ, imagesDir, readPng } from './pictures.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const nativeBin = process.env.SPIELKURS_NATIVE_BIN || join(here, '../../build/dev/bin');
const nativeSteer = join(nativeBin, 'sprite_steer');
const noNative = existsSync(nativeSteer) ? false
  : `${nativeSteer} is missing: build the native lessons first (cmake --workflow --preset dev, or ./kurs test)`;

let browser, page, work;
before(async () => {
  browser = await openPage();
  page = browser.page;
  work = mkdtempSync(join(tmpdir(), 'spielkurs-rewind-'));
});
after(async () => {
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The picture a headless replay of `text` shows at flip `flip`.
async function nativeFlip(text, flip) {
  const dir = join(work, `native-${flip}`);
  mkdirSync(join(dir, 'files'), { recursive: true });
  copyFileSync(join(imagesDir, 'sprite.bmp'), join(dir, 'files/sprite.bmp'));
  writeFileSync(join(dir, 'so-far.session'), text);
  const env = { PATH: process.env.PATH, SPIELKURS_PLATFORM: 'headless', SPIELKURS_INPUT: 'so-far.session',
    SPIELKURS_CAPTURE: join(dir, 'out'), SPIELKURS_CAPTURE_FRAMES: String(flip) };
  await promisify(execFile)(nativeSteer, [], { cwd: dir, env, timeout: 60000 });
  return readPng(join(dir, 'out', `frame-${String(flip).padStart(6, '0')}.png`));
}

// Waits for the rewound run to hold its first live picture: the flip count then names it.
async function rewound(flip) {
  await page.waitForFunction((f) => {
    const m = window.spielkurs.module;
    const s = m?.skPresent?.state();
    return !!s && s.flips === 1 && s.paused && s.held && window.spielkurs.rewound?.flip === f;
  }, flip, { timeout: 20000 });
  assert.equal(await page.textContent('#flips-count'), `Flip ${flip} (held)`);
}

async function dragTo(flip) {
  await page.$eval('#timeline', (el, f) => {
    el.value = String(f);
    el.dispatchEvent(new Event('input'));
    el.dispatchEvent(new Event('change'));
  }, flip);
}

test('the timeline shows an earlier flip, paused, as a headless replay of the session shows it', { skip: noNative }, async () => {
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 3);
  await holdKey(page, 'ArrowRight', 20);
  await holdKey(page, 'ArrowDown', 12);
  await waitPresents(page, (await presents(page)) + 10);
  assert.equal(await page.isVisible('#timeline-bar'), true);

  const flip = 14;
  await dragTo(flip);
  await rewound(flip);
  const text = await page.evaluate(() => window.spielkurs.rewound.text);
  const shown = await shownPicture(page);
  const expected = await nativeFlip(text, flip);
  assert.equal(differ(shown, expected).differing, 0, `the picture of flip ${flip} differs from the headless replay's`);

  // Step back: the flip before.
  await page.click('#step-back');
  await rewound(flip - 1);
  const before = await shownPicture(page);
  assert.equal(differ(before, await nativeFlip(text, flip - 1)).differing, 0, `flip ${flip - 1} differs`);

  // Play goes on live from there: the flips go on from that count, and what came after is gone.
  await page.click('#pause');
  await page.waitForFunction((f) => {
    const m = window.spielkurs.module;
    return m.skPresent.state().flips + m.skFlipsBefore > f + 5;
  }, flip);
  await holdKey(page, 'Escape', 3);
  await page.waitForFunction(() => !window.spielkurs.module);
});

// The replay before going on live, in the page: a rewind of 3000 passes of sprite_effects, and
// 20,000 of sprite_steer for the rate, program start included.
for (const [lesson, passes] of [['sprite_effects', 3000], ['sprite_steer', 20000]]) {
  test(`rewinding ${passes} passes of ${lesson}: how long it takes`, async () => {
    await startLesson(page, lesson);
    await waitPresents(page, 3);
    // The session is written here rather than played for minutes.
    const text = `# spielkurs session 1 ${lesson}\n# end after ${passes + 1} snapshots and ${passes + 1} flips\n`;
    const started = await page.evaluate(async ([name, session, stopAt]) => {
      const l = window.spielkurs.lessons.find((x) => x.name === name);
      const t = performance.now();
      window.spielkurs.startWithSession(l, session, { stopAt, paused: true });
      return t;
    }, [lesson, text, passes]);
    await page.waitForFunction((stopAt) => {
      const s = window.spielkurs.module?.skPresent?.state();
      return !!s && s.flips === 1 && s.held && window.spielkurs.module.skFlipsBefore === stopAt;
    }, passes, { timeout: 60000 });
    const took = await page.evaluate((t) => performance.now() - t, started);
    console.log(`rewind of ${passes} passes of ${lesson} in the page: ${Math.round(took)} ms, ` +
      `${Math.round(passes / (took / 1000))} passes/s`);
    assert.equal(await page.textContent('#flips-count'), `Flip ${passes + 1} (held)`);
  });
}
