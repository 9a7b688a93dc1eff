// The four full-screen lessons in headless Chromium: their first pictures, the steering and its
// collision word, the animation, focus changes, and Escape as the only way out.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { holdKey, lessonEnded, openPage, presents, shownPicture, startLesson, waitPresents } from './browser.mjs';
import { compare, draw, pixel, readBmp, solid, steerPicture, steeredAt } from './pictures.mjs';

const GREEN = [0, 255, 0];
const BLACK = [0, 0, 0];
let browser, page;

before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

async function endWithEscape() {
  await holdKey(page, 'Escape', 3);
  const last = await lessonEnded(page);
  assert.equal(last.status, 0, `ended with ${JSON.stringify(last)}; page said: ${browser.log.join(' | ')}`);
  assert.equal(await page.locator('.sk-display').count(), 0, 'the display is gone with the program');
}

function assertSame(shown, expected, what, region) {
  const { differing, first } = compare(shown, expected, region);
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first ${JSON.stringify(first)}`);
}

const wordShown = (shown) => {
  // "KOLLISION" is black on a white box at the top left.
  let white = 0, black = 0;
  for (let y = 0; y < 14; y++) {
    for (let x = 0; x < 60; x++) {
      const p = pixel(shown, x, y);
      if (p.every((c) => c === 255)) white++;
      if (p.every((c) => c === 0)) black++;
    }
  }
  return white > 100 && black > 20;
};

test('blank_screen keeps the whole display black, never presents, and ends on Escape', async () => {
  await startLesson(page, 'blank_screen');
  await page.waitForSelector('.sk-display canvas');
  await page.waitForTimeout(300);
  const shown = await shownPicture(page);
  assert.deepEqual([shown.width, shown.height], [800, 600]);
  assertSame(shown, solid(800, 600, BLACK), 'blank_screen');
  assert.equal(await presents(page), 0);
  await endWithEscape();
});

test('sprite_steer shows both copies on green, steers with the arrow keys, and writes KOLLISION on contact', async () => {
  const sprite = readBmp('sprite.bmp');
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 3);
  assertSame(await shownPicture(page), steerPicture(sprite, 0, 0), 'first picture');

  await holdKey(page, 'ArrowRight', 6);
  await waitPresents(page, (await presents(page)) + 2);
  let at = steeredAt(await shownPicture(page), sprite);
  assert.ok(at && at[0] > 0 && at[1] === 0, `steered right: at ${at}`);

  await holdKey(page, 'ArrowDown', 6);
  await waitPresents(page, (await presents(page)) + 2);
  const before = at;
  at = steeredAt(await shownPicture(page), sprite);
  assert.ok(at && at[0] === before[0] && at[1] > 0, `steered down from ${before}: at ${at}`);

  // Right and down together until the copies touch.
  await page.keyboard.down('ArrowRight');
  await page.keyboard.down('ArrowDown');
  await page.waitForFunction(() => {
    const c = window.skRead('.sk-display canvas', 0, 0, 1, 1);
    return c[0] === 255 && c[1] === 255 && c[2] === 255;
  }, null, { timeout: 10000 });
  await page.keyboard.up('ArrowRight');
  await page.keyboard.up('ArrowDown');
  await waitPresents(page, (await presents(page)) + 2);
  let shown = await shownPicture(page);
  at = steeredAt(shown, sprite);
  assert.ok(at, 'the steered copy is where the picture says');
  const touching = at[0] >= 200 - sprite.width && at[0] <= 200 + sprite.width &&
    at[1] >= 200 - sprite.height && at[1] <= 200 + sprite.height;
  assert.ok(touching, `touching at ${at}`);
  assert.ok(wordShown(shown), 'KOLLISION at the top left while touching');

  // Up and away again: the word goes with the contact.
  await page.keyboard.down('ArrowUp');
  await page.keyboard.down('ArrowLeft');
  await page.waitForFunction(() => {
    const c = window.skRead('.sk-display canvas', 0, 0, 1, 1);
    return c[0] === 0 && c[1] === 255 && c[2] === 0;
  }, null, { timeout: 10000 });
  await page.keyboard.up('ArrowUp');
  await page.keyboard.up('ArrowLeft');
  await waitPresents(page, (await presents(page)) + 2);
  shown = await shownPicture(page);
  at = steeredAt(shown, sprite);
  assert.ok(at && !wordShown(shown), `no word away from the fixed copy (at ${at})`);
  await endWithEscape();
});

test('the picture goes through WebGL, and where that is missing the 2D canvas shows the same pictures', async () => {
  const sprite = readBmp('sprite.bmp');
  const origin = new URL(page.url()).origin;
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 2);
  assert.match(await page.evaluate(() => window.spielkurs.module.skPresent.state().path), /^webgl/);
  // A context lost under the lesson (as in a GPU reset): the 2D canvas takes over at the next flip.
  await page.evaluate(() => {
    const canvas = document.querySelector('.sk-display canvas');
    (canvas.getContext('webgl2') || canvas.getContext('webgl')).getExtension('WEBGL_lose_context').loseContext();
  });
  await page.waitForFunction(() => window.spielkurs.module.skPresent.state().path === '2d');
  await waitPresents(page, (await presents(page)) + 2);
  assertSame(await shownPicture(page), steerPicture(sprite, 0, 0), 'after the context was lost');
  await endWithEscape();
  await page.goto(`${origin}/?present=2d#/sprite_steer`);
  try {
    await waitPresents(page, 3);
    assert.equal(await page.evaluate(() => window.spielkurs.module.skPresent.state().path), '2d');
    assertSame(await shownPicture(page), steerPicture(sprite, 0, 0), 'first picture');
    await holdKey(page, 'ArrowRight', 4);
    await waitPresents(page, (await presents(page)) + 2);
    const at = steeredAt(await shownPicture(page), sprite);
    assert.ok(at && at[0] >= 15 && at[1] === 0, `steered right: at ${at}`);
    await endWithEscape();
  } finally {
    await page.goto(`${origin}/`);
    await page.waitForSelector('body[data-ready="yes"]');
  }
});

test('sprite_steer stops showing while the page has no focus and goes on when it is back', async () => {
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 3);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.waitForTimeout(100);
  const during = await presents(page);
  await page.waitForTimeout(400);
  assert.equal(await presents(page), during, 'no flip while inactive');
  // The keyboard read fails too: Escape is not seen while the page has no focus.
  await page.keyboard.down('Escape');
  await page.waitForTimeout(200);
  await page.keyboard.up('Escape');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await waitPresents(page, during + 3);
  const sprite = readBmp('sprite.bmp');
  assertSame(await shownPicture(page), steerPicture(sprite, 0, 0), 'after the focus came back');
  await endWithEscape();
});

test('sprite_anim plays images 2 to 15 at (30, 30) on black', async () => {
  const images = {};
  for (let k = 2; k <= 15; k++) images[k] = draw(solid(800, 600, BLACK), readBmp(`anim_${k}.bmp`), 30, 30, true);
  const which = (shown) => Object.keys(images).filter((k) => compare(shown, images[k]).differing === 0).map(Number);
  await startLesson(page, 'sprite_anim');
  await waitPresents(page, 2);
  const a = await shownPicture(page);
  const first = which(a);
  assert.equal(first.length, 1, `one image shown, found ${first}`);
  await waitPresents(page, (await presents(page)) + 3);
  const b = await shownPicture(page);
  const later = which(b);
  assert.equal(later.length, 1, `one image shown, found ${later}`);
  // Each flip shows the next image: however many flips went by while the pictures were compared.
  assert.ok(b.flips > a.flips, 'the animation moves on');
  assert.equal(later[0], 2 + ((first[0] - 2 + b.flips - a.flips) % 14), `${b.flips - a.flips} flips after image ${first[0]}`);
  await endWithEscape();
});

test('sprite_effects shows its background outside the effects band', async () => {
  const background = readBmp('hgrund.bmp');
  const icon = readBmp('icon.bmp');
  await startLesson(page, 'sprite_effects');
  await waitPresents(page, 3);
  const shown = await shownPicture(page);
  const expected = draw(solid(800, 600, BLACK), background, 0, 0, false);
  const bandEnd = Math.max(300, 200 + icon.height);
  assertSame(shown, expected, 'above the band', [0, 0, 800, 200]);
  assertSame(shown, expected, 'below the band', [0, bandEnd, 800, 600 - bandEnd]);
  await endWithEscape();
});

test('in full screen the display fills the room under the controls with its aspect kept, black beside it', async () => {
  await page.setViewportSize({ width: 1200, height: 600 });
  try {
    await startLesson(page, 'sprite_steer');
    await waitPresents(page, 3);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
    await waitPresents(page, (await presents(page)) + 2);
    const room = await page.locator('#screen').boundingBox();
    // 800 x 600 scaled to the room's height, centred: black columns on either side.
    const width = room.height * 4 / 3, left = room.x + (room.width - width) / 2;
    const y = Math.round(room.y + room.height / 2);
    const points = {
      left: [Math.round(left - 40), y], inside: [Math.round(left + 40), y],
      far: [Math.round(left + width - 12), Math.round(room.y + room.height - 4)],
      right: [Math.round(left + width + 40), y],
    };
    // What the page really shows, read back through an image of the page in the page itself.
    const shot = (await page.screenshot()).toString('base64');
    const seen = await page.evaluate(async ({ png, points }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${png}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const at = ([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
      const seen = { size: [img.width, img.height] };
      for (const [name, p] of Object.entries(points)) seen[name] = at(p);
      return seen;
    }, { png: shot, points });
    assert.deepEqual(seen, { size: [1200, 600], left: BLACK, inside: GREEN, far: GREEN, right: BLACK });
    assert.ok(room.height > 450 && room.y + room.height <= 600, `the room under the controls: ${JSON.stringify(room)}`);
    await page.click('#fullscreen');
    await page.waitForFunction(() => !document.fullscreenElement);
    await endWithEscape();
  } finally {
    await page.setViewportSize({ width: 1024, height: 768 });
  }
});
