// The two window lessons in headless Chromium: greeting's message box and window_shapes' panel.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { lessonEnded, openPage, shownPicture, startLesson } from './browser.mjs';
import { pixel } from './pictures.mjs';

let browser, page;

before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

const ways = {
  'its OK button': () => page.click('.sk-message .sk-ok'),
  'Enter': () => page.keyboard.press('Enter'),
  'Escape': () => page.keyboard.press('Escape'),
  'the close button of its title bar': () => page.click('.sk-message .sk-close'),
};

for (const [way, dismiss] of Object.entries(ways)) {
  test(`greeting shows "Hallo" / "Hallo Welt!" and ends when dismissed by ${way}`, async () => {
    await startLesson(page, 'greeting');
    await page.waitForSelector('dialog.sk-message[open]');
    const box = await page.evaluate(() => [...document.querySelectorAll('dialog.sk-message')].map((d) => ({
      title: d.querySelector('.sk-title').textContent, text: d.querySelector('.sk-text').textContent,
    })));
    assert.deepEqual(box, [{ title: 'Hallo', text: 'Hallo Welt!' }]);
    await dismiss();
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['greeting', 0]);
    assert.equal(await page.locator('dialog.sk-message, .sk-window').count(), 0, 'nothing else shown');
  });
}

const RED = [255, 0, 0], GREEN = [0, 255, 0], BACKGROUND = [240, 240, 240];
const client = '.sk-window .sk-client';

// The edge pixels of the disc (x and y 20 to 179) and of the square (x 200 to 349, y 80 to 229).
function assertShapes(shown) {
  const cases = [
    [[100, 100], RED], [[20, 100], RED], [[179, 100], RED], [[100, 20], RED], [[100, 179], RED],
    [[19, 100], BACKGROUND], [[180, 100], BACKGROUND], [[100, 19], BACKGROUND], [[100, 180], BACKGROUND],
    [[21, 21], BACKGROUND],
    [[200, 80], GREEN], [[349, 80], GREEN], [[200, 229], GREEN], [[349, 229], GREEN],
    [[199, 80], BACKGROUND], [[350, 80], BACKGROUND], [[200, 79], BACKGROUND], [[200, 230], BACKGROUND],
    [[300, 300], BACKGROUND],
  ];
  for (const [[x, y], want] of cases) assert.deepEqual(pixel(shown, x, y), want, `client pixel (${x}, ${y})`);
}

async function shapesShown() {
  await page.waitForFunction((sel) => {
    const p = window.skRead(sel, 100, 100, 1, 1);
    return !!p && p[0] === 255 && p[1] === 0 && p[2] === 0;
  }, client, { timeout: 10000 });
  return shownPicture(page, client);
}

test('window_shapes opens its panel with both shapes, redraws on every event and ends when closed', async () => {
  await startLesson(page, 'window_shapes');
  await page.waitForSelector('.sk-window');
  const panel = await page.evaluate(() => {
    const w = document.querySelector('.sk-window'), stage = document.getElementById('stage').getBoundingClientRect();
    const r = w.getBoundingClientRect(), c = w.querySelector('.sk-client');
    return { title: w.querySelector('.sk-title').textContent, at: [r.left - stage.left, r.top - stage.top],
      size: [r.width, r.height], client: [c.width, c.height] };
  });
  assert.deepEqual(panel, { title: 'PRIMITIVE OBJEKTE', at: [200, 200], size: [400, 400], client: [384, 361] });
  assertShapes(await shapesShown());

  // Mouse moves, clicks and keys are further events: the same picture again.
  const box = await page.locator(client).boundingBox();
  for (let i = 0; i < 10; i++) await page.mouse.move(box.x + 20 + i * 30, box.y + 300);
  await page.mouse.click(box.x + 300, box.y + 300);
  await page.keyboard.press('Tab');
  await page.keyboard.press('KeyA');
  assertShapes(await shownPicture(page, client));

  // Dragged by its title bar: moved on the page, the shapes with it.
  const bar = await page.locator('.sk-window .sk-title').boundingBox();
  await page.mouse.move(bar.x + 20, bar.y + 10);
  await page.mouse.down();
  await page.mouse.move(bar.x + 70, bar.y + 40, { steps: 5 });
  await page.mouse.up();
  const moved = await page.locator('.sk-window').boundingBox();
  const stage = await page.locator('#stage').boundingBox();
  assert.deepEqual([moved.x - stage.x, moved.y - stage.y], [250, 230]);
  assertShapes(await shownPicture(page, client));

  // Minimised and restored: painted anew, and the shapes are back.
  await page.click('.sk-window .sk-minimise');
  await page.click('.sk-window .sk-minimise');
  assertShapes(await shapesShown());
  // Maximised: a larger client area, the shapes where they were.
  await page.click('.sk-window .sk-maximise');
  const shown = await shapesShown();
  assert.ok(shown.width > 384 && shown.height > 361, `maximised client ${shown.width} x ${shown.height}`);
  assertShapes(shown);

  await page.click('.sk-window .sk-close');
  const last = await lessonEnded(page);
  assert.deepEqual([last.lesson, last.status], ['window_shapes', 0]);
  assert.equal(await page.locator('.sk-window').count(), 0, 'the panel goes with the program');
});

test('the page ends a running lesson from outside, or gives it up, and starts it afresh', async () => {
  // window_shapes hears of it in its event wait and runs the ordinary ending.
  await startLesson(page, 'window_shapes');
  await shapesShown();
  await page.click('#end');
  let last = await lessonEnded(page);
  assert.deepEqual([last.lesson, last.status], ['window_shapes', 0]);
  assert.equal(await page.locator('.sk-window').count(), 0);

  // greeting waits in its message box, which nothing from outside ends: it is given up.
  await startLesson(page, 'greeting');
  await page.waitForSelector('dialog.sk-message[open]');
  await page.evaluate(() => document.getElementById('end').click());
  last = await lessonEnded(page);
  assert.deepEqual([last.lesson, last.status], ['greeting', null]);
  await page.mouse.move(300, 300);
  await page.waitForTimeout(100);
  assert.equal(await page.locator('.sk-window, .sk-display, dialog').count(), 0, 'nothing of it is left');

  await startLesson(page, 'window_shapes');
  assertShapes(await shapesShown());
  await page.click('.sk-window .sk-close');
  assert.equal((await lessonEnded(page)).status, 0);
});
