// The lessons after the six in the page, on an emulated tablet: their keys on the screen, each
// tap counted once by score_text (the same picture as the native build after as many presses),
// sound_key's beep played through Web Audio and silenced, png_lines' rocket from its PNG file the
// same as the native build's, and catch_game's basket (from its PNG file) and ground as the native
// game shows them (its star falls where chance puts it, and its clock goes by the page's time, so
// the rest of the picture differs).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { lessonEnded, openPage, presents, shownPicture, touchHold, waitPresents } from './browser.mjs';
import { compare, differ, readPng } from './pictures.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const nativeBin = process.env.SPIELKURS_NATIVE_BIN || join(here, '../../build/dev/bin');
const demos = join(here, '../../demos');
const noNative = ['score_text', 'png_lines', 'catch_game'].every((l) => existsSync(join(nativeBin, l))) ? false
  : `the native lessons are missing in ${nativeBin}: build them first (cmake --workflow --preset dev)`;
const TABLET = { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

let work;
before(() => { work = mkdtempSync(join(tmpdir(), 'spielkurs-course-')); });
after(() => { if (work) rmSync(work, { recursive: true, force: true }); });

// The last picture the native lesson shows headless with `script`, with its own files.
async function nativePicture(lesson, script) {
  const dir = join(work, lesson);
  mkdirSync(dir, { recursive: true });
  if (existsSync(join(demos, lesson, 'files'))) cpSync(join(demos, lesson, 'files'), join(dir, 'files'), { recursive: true });
  writeFileSync(join(dir, 'input.txt'), script);
  const env = { PATH: process.env.PATH, SPIELKURS_PLATFORM: 'headless', SPIELKURS_INPUT: 'input.txt',
    SPIELKURS_CAPTURE: join(dir, 'out'), SPIELKURS_CAPTURE_FRAMES: '1' };
  await promisify(execFile)(join(nativeBin, lesson), [], { cwd: dir, env, timeout: 60000 });
  return readPng(join(dir, 'out/final.png'));
}

// Opens a lesson on the tablet; `body` gets the page and the browser, and the lesson must end
// with status 0 by its Escape key.
async function onTablet(lesson, keys, body) {
  const browser = await openPage({ device: TABLET, address: `#/${lesson}` });
  const { page } = browser;
  try {
    await waitPresents(page, 3);
    const shown = await page.$$eval('#touch-keys button', (all) => all.map((b) => b.dataset.code));
    assert.deepEqual(shown.sort(), [...keys].sort());
    await body(page, browser);
    await page.tap('#touch-keys [data-code="Escape"]');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], [lesson, 0], browser.log.join('\n'));
  } finally {
    await browser.close();
  }
}

// A tap, and the passes after it until the key is up again.
async function tap(page, code) {
  await page.tap(`#touch-keys [data-code="${code}"]`);
  await page.waitForFunction(() => !document.querySelector('#touch-keys .down'));
  await waitPresents(page, (await presents(page)) + 3);
}

test('score_text counts each tap of its Space once, as the native build counts presses', { skip: noNative }, async () => {
  const want = await nativePicture('score_text',
    'snapshot 2 down 57\nsnapshot 3 up 57\nsnapshot 5 down 57\nsnapshot 6 up 57\nsnapshot 8 down 57\nsnapshot 9 up 57\nsnapshot 12 down 1\n');
  await onTablet('score_text', ['Space', 'Escape'], async (page) => {
    for (let i = 0; i < 3; i++) await tap(page, 'Space');
    const { differing, first } = differ(await shownPicture(page), want);
    assert.equal(differing, 0, `"PUNKTE: 3" as natively: first difference ${JSON.stringify(first)}`);
  });
});

test('sound_key plays its beep through Web Audio on Space, and Enter silences it', async () => {
  await onTablet('sound_key', ['Space', 'Enter', 'Escape'], async (page) => {
    // The loudest sample of each pass's buffer the page hands to Web Audio, from now on.
    await page.evaluate(() => {
      window.skPeaks = [];
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        const left = this.buffer.getChannelData(0);
        let peak = 0;
        for (const v of left) peak = Math.max(peak, Math.abs(v));
        window.skPeaks.push(peak);
        return start.apply(this, args);
      };
    });
    await tap(page, 'Space');
    await page.waitForFunction(() => window.skPeaks.some((p) => p > 0.1), null, { timeout: 10000 });
    await tap(page, 'Enter');
    const heard = await page.evaluate(() => window.skPeaks.length);
    await waitPresents(page, (await presents(page)) + 5);
    const after = await page.evaluate((n) => window.skPeaks.slice(n), heard);
    assert.ok(after.length > 0 && after.every((p) => p === 0), `silent after Enter: ${after}`);
  });
});

test('png_lines shows the rocket from its PNG file as the native build shows it, and steers it', { skip: noNative }, async () => {
  const want = await nativePicture('png_lines', 'snapshot 4 down 1\n');
  await onTablet('png_lines', ['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'Escape'], async (page, browser) => {
    const still = await shownPicture(page);
    const { differing, first } = differ(still, want);
    assert.equal(differing, 0, `the rocket at rest: first difference ${JSON.stringify(first)}`);
    await touchHold(browser, '#touch-keys [data-code="ArrowRight"]', 6);
    await waitPresents(page, (await presents(page)) + 3);
    assert.ok(differ(await shownPicture(page), want).differing > 0, 'the rocket moved on');
  });
});

test('catch_game starts in the page as natively, its basket from its PNG file, and the basket follows the keys', { skip: noNative }, async () => {
  await onTablet('catch_game', ['ArrowLeft', 'ArrowRight', 'Space', 'Escape'], async (page, browser) => {
    // Flip F shows what pass F - 1 drew: natively the last picture with Escape in snapshot F.
    // The bottom rows (the basket and the ground) are the same whatever the seed and the time:
    // the star is still near the top.
    const before = await shownPicture(page);
    assert.ok(before.flips < 60, `the star is far from the basket at flip ${before.flips}`);
    const want = await nativePicture('catch_game', `snapshot ${before.flips} down 1\n`);
    const bottom = { width: 800, height: 600, at: (x, y) => { const i = (y * 800 + x) * 4; return [want.rgba[i], want.rgba[i + 1], want.rgba[i + 2]]; } };
    const { differing, first } = compare(before, bottom, [0, 536, 800, 64]);
    assert.equal(differing, 0, `flip ${before.flips}: first difference ${JSON.stringify(first)}`);
    await touchHold(browser, '#touch-keys [data-code="ArrowLeft"]', 6);
    await waitPresents(page, (await presents(page)) + 2);
    // The basket's rows differ from where it stood.
    const now = await shownPicture(page);
    let moved = false;
    for (let i = 540 * 800 * 4; i < 572 * 800 * 4 && !moved; i++) moved = now.rgba[i] !== before.rgba[i];
    assert.ok(moved, 'the basket moved');
  });
});
