// A phone held sideways (844 x 390, touch): the picture as high as the screen allows with the
// on-screen keys beside it, inside the screen, and holding one steers; in full screen the keys
// lie over the picture's black bars; window_shapes' panel does not scroll the controls away; and
// every target on a touch screen is at least 44 x 44 CSS pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { lessonEnded, openPage, presents, shownPicture, touchHold, waitPresents } from './browser.mjs';
import { readBmp, steeredAt } from './pictures.mjs';

const SIDEWAYS = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const UPRIGHT = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

const inside = (box, view) => box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width + 0.5 &&
  box.y + box.height <= view.height + 0.5;

// The visible targets under `selector` smaller than 44 x 44, with their sizes.
function smallTargets(page, selector) {
  return page.$$eval(selector, (all) => all.filter((e) => e.getClientRects().length &&
    getComputedStyle(e).visibility === 'visible').map((e) => {
    const r = e.getBoundingClientRect();
    return { what: e.id || e.className || e.textContent.trim(), width: Math.round(r.width), height: Math.round(r.height) };
  }).filter((r) => r.width < 43.5 || r.height < 43.5));
}

const CONTROLS = '#controls button, #controls select, #controls label.button, #to-list, #touch-keys button';

test('sideways, sprite_steer\'s picture takes the height, the keys are beside it on the screen, and holding one steers', async () => {
  const browser = await openPage({ device: SIDEWAYS, address: '#/sprite_steer' });
  const { page } = browser;
  try {
    await waitPresents(page, 3);
    const view = SIDEWAYS.viewport;
    const screen = await page.locator('#screen').boundingBox();
    assert.ok(screen.height >= 0.6 * view.height, `the picture is ${screen.height} px of ${view.height}`);
    assert.ok(inside(screen, view), `the picture is on the screen: ${JSON.stringify(screen)}`);
    for (const key of await page.locator('#touch-keys button').all()) {
      const box = await key.boundingBox();
      assert.ok(inside(box, view), `${await key.getAttribute('aria-label')} is on the screen: ${JSON.stringify(box)}`);
      assert.ok(box.x >= screen.x + screen.width || box.x + box.width <= screen.x, 'beside the picture, not over it');
    }
    assert.ok(inside(await page.locator('#end').boundingBox(), view), 'End is on the screen');
    assert.deepEqual(await smallTargets(page, CONTROLS), [], 'every target at least 44 x 44');

    const sprite = readBmp('sprite.bmp');
    assert.deepEqual(steeredAt(await shownPicture(page), sprite), [0, 0]);
    await touchHold(browser, '#touch-keys [data-code="ArrowRight"]', 6);
    await waitPresents(page, (await presents(page)) + 3);
    const at = steeredAt(await shownPicture(page), sprite);
    assert.ok(at && at[0] >= 25, `steered right: at ${at}`);

    // Full screen: the picture the whole height, the keys and the controls over the bars beside it.
    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
    await page.waitForFunction(() => document.querySelector('#screen').getBoundingClientRect().height >= innerHeight - 1);
    const picture = { x: (view.width - view.height * 4 / 3) / 2, width: view.height * 4 / 3 };
    for (const target of await page.locator('#touch-keys button, #controls button:visible').all()) {
      const box = await target.boundingBox();
      if (!box) continue;
      const name = await target.getAttribute('aria-label') || await target.textContent();
      assert.ok(inside(box, view), `${name} on the screen in full screen: ${JSON.stringify(box)}`);
      assert.ok(box.x + box.width <= picture.x + 1 || box.x >= picture.x + picture.width - 1,
        `${name} lies over a bar, not over the picture: ${JSON.stringify(box)}`);
    }
    const before = steeredAt(await shownPicture(page), sprite);
    await touchHold(browser, '#touch-keys [data-code="ArrowDown"]', 4);
    await waitPresents(page, (await presents(page)) + 3);
    const after = steeredAt(await shownPicture(page), sprite);
    assert.ok(after[1] > before[1], `steered down in full screen: ${before} -> ${after}`);
    await page.tap('#fullscreen');
    await page.waitForFunction(() => !document.fullscreenElement);
    await page.tap('#touch-keys [data-code="Escape"]');
    assert.equal((await lessonEnded(page)).status, 0);
  } finally {
    await browser.close();
  }
});

for (const [how, device] of [['sideways', SIDEWAYS], ['upright', UPRIGHT]]) {
  test(`${how}, window_shapes' panel leaves the controls in view and its title-bar buttons are 44 px targets`, async () => {
    const browser = await openPage({ device, address: '#/window_shapes' });
    const { page } = browser;
    try {
      await page.waitForSelector('.sk-window .sk-close');
      await page.waitForFunction(() => document.activeElement?.classList.contains('sk-window'));
      const controls = await page.locator('#controls').boundingBox();
      assert.ok(inside(controls, device.viewport), `the controls stay in view: ${JSON.stringify(controls)}`);
      assert.deepEqual(await smallTargets(page, `${CONTROLS}, .sk-window .sk-titlebar button`), []);
      const desk = await page.locator('#screen').boundingBox();
      const close = await page.locator('.sk-window .sk-close').boundingBox();
      assert.ok(close.x + close.width <= desk.x + desk.width + 0.5, `the close button is on the desktop: ${JSON.stringify(close)}`);
      await page.tap('.sk-window .sk-close');
      assert.deepEqual((await lessonEnded(page)).status, 0);
    } finally {
      await browser.close();
    }
  });
}
