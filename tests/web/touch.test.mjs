// The lessons on touch screens: an emulated tablet steers and ends sprite_steer with the on-screen
// keys; on a 390 px phone the source goes below the picture and window_shapes' panel fits; a tap
// on pointer_drop's picture drops a copy where it touches.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { lessonEnded, openPage, presents, shownPicture, touchHold, waitPresents } from './browser.mjs';
import { compare, draw, pixel, readBmp, solid, steeredAt } from './pictures.mjs';

const TABLET = { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

test('an emulated tablet shows sprite_steer\'s keys on the screen, steers with its arrows and ends with its Escape', async () => {
  const browser = await openPage({ device: TABLET, address: '#/sprite_steer' });
  const { page } = browser;
  try {
    await waitPresents(page, 3);
    const keys = await page.$$eval('#touch-keys button', (all) => all.map((b) => b.getAttribute('aria-label')));
    assert.deepEqual(keys.sort(), ['Arrow down', 'Arrow left', 'Arrow right', 'Arrow up', 'Esc']);
    const sprite = readBmp('sprite.bmp');
    assert.deepEqual(steeredAt(await shownPicture(page), sprite), [0, 0]);

    await touchHold(browser, '#touch-keys [data-code="ArrowRight"]', 6);
    await touchHold(browser, '#touch-keys [data-code="ArrowDown"]', 4);
    await waitPresents(page, (await presents(page)) + 3);
    const at = steeredAt(await shownPicture(page), sprite);
    assert.ok(at && at[0] >= 25 && at[1] >= 15, `steered right and down: at ${at}`);
    assert.equal(await page.locator('#touch-keys .down').count(), 0, 'every key is up again');

    // A tap is shorter than a pass; the page holds it down until the lesson has seen it.
    await page.tap('#touch-keys [data-code="Escape"]');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['sprite_steer', 0]);

    // A lesson that reads only Escape gets only Escape; one that never flips sees a tap too.
    await page.tap('#ended-again');
    await page.evaluate(() => { location.hash = '#/blank_screen'; });
    await page.waitForSelector('body[data-state="running"][data-lesson="blank_screen"] .sk-display');
    const only = await page.$$eval('#touch-keys button', (all) => all.map((b) => b.dataset.code));
    assert.deepEqual(only, ['Escape']);
    await page.tap('#touch-keys [data-code="Escape"]');
    const blank = await lessonEnded(page);
    assert.deepEqual([blank.lesson, blank.status], ['blank_screen', 0]);
  } finally {
    await browser.close();
  }
});

test('on a 390 px phone the source is below the picture and window_shapes\' panel fits with its title-bar buttons', async () => {
  const browser = await openPage({ device: PHONE, address: '#/sprite_steer' });
  const { page } = browser;
  try {
    await waitPresents(page, 2);
    const screen = await page.locator('#screen').boundingBox();
    const source = await page.locator('#source').boundingBox();
    assert.ok(screen.x >= 0 && screen.x + screen.width <= 390, `the picture fits: ${JSON.stringify(screen)}`);
    assert.ok(source.y >= screen.y + screen.height, 'the source is below the picture');
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, 'nothing wider than the phone');

    await page.evaluate(() => { location.hash = '#/window_shapes'; });
    await page.waitForSelector('.sk-window .sk-close');
    const desk = await page.locator('#screen').boundingBox();
    for (const button of ['.sk-minimise', '.sk-maximise', '.sk-close']) {
      const b = await page.locator(`.sk-window ${button}`).boundingBox();
      assert.ok(b.x >= desk.x && b.x + b.width <= desk.x + desk.width && b.y >= desk.y &&
        b.y + b.height <= desk.y + desk.height, `${button} on the screen: ${JSON.stringify(b)}`);
    }
    const panel = await page.locator('.sk-window').boundingBox();
    assert.ok(panel.x + panel.width <= desk.x + desk.width, `the panel fits: ${JSON.stringify(panel)}`);
    await page.tap('.sk-window .sk-maximise');
    const big = await page.locator('.sk-window').boundingBox();
    assert.ok(big.width > panel.width && big.x + big.width <= desk.x + desk.width + 1, `maximised within: ${JSON.stringify(big)}`);
    await page.tap('.sk-window .sk-close');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['window_shapes', 0]);
  } finally {
    await browser.close();
  }
});

test('a tap on pointer_drop\'s picture is a click where it touches: one copy dropped there, in its white frame', async () => {
  const browser = await openPage({ device: TABLET, address: '#/pointer_drop' });
  const { page } = browser;
  try {
    await waitPresents(page, 3);
    // The page point over the display's pixel (200, 300), the picture scaled to fit its canvas.
    const box = await page.locator('.sk-display canvas').boundingBox();
    const scale = Math.min(box.width / 800, box.height / 600);
    const left = box.x + (box.width - 800 * scale) / 2, top = box.y + (box.height - 600 * scale) / 2;
    await page.touchscreen.tap(left + 200.5 * scale, top + 300.5 * scale);
    await waitPresents(page, (await presents(page)) + 4);
    const shown = await shownPicture(page);

    // The frame's top left: the first white pixel below the text; the copy lies 2 pixels inside.
    let at = null;
    for (let y = 40; y < 600 && !at; y++) {
      for (let x = 0; x < 800 && !at; x++) {
        const p = pixel(shown, x, y);
        if (p[0] === 255 && p[1] === 255 && p[2] === 255) at = [x + 2, y + 2];
      }
    }
    assert.ok(at, 'a framed copy is there');
    assert.ok(Math.abs(at[0] + 32 - 200) <= 1 && Math.abs(at[1] + 32 - 300) <= 1, `the copy's middle at the tap: ${at}`);
    // Below the text nothing but the copy and its frame: the finger lifted, the image is gone.
    const want = draw(solid(800, 600, [30, 30, 60]), readBmp('sprite.bmp'), at[0], at[1], true);
    for (let i = -2; i < 66; i++) {
      for (const [x, y] of [[at[0] + i, at[1] - 2], [at[0] + i, at[1] + 65], [at[0] - 2, at[1] + i], [at[0] + 65, at[1] + i]]) {
        want.rows[y][x] = [255, 255, 255];
      }
    }
    const { differing, first } = compare(shown, want, [0, 40, 800, 560]);
    assert.equal(differing, 0, `one copy at ${at}: first difference ${JSON.stringify(first)}`);

    await page.tap('#touch-keys [data-code="Escape"]');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['pointer_drop', 0], browser.log.join('\n'));
  } finally {
    await browser.close();
  }
});
