// The page with the keyboard alone: the running lesson's picture has the keys, Ctrl+M (said on the
// page) takes them to the controls, Tab reaches every control with its focus shown, Enter on End
// ends the lesson; a window's panel is left and closed from the keyboard; greeting's box leaves
// End in reach.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { lessonEnded, openPage, presents, shownPicture, waitPresents } from './browser.mjs';
import { readBmp, steeredAt } from './pictures.mjs';

let browser, page;
before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

async function run(name) {
  await page.evaluate(() => { location.hash = '#/'; });
  await page.waitForSelector('body[data-state="list"]');
  await page.evaluate((n) => { location.hash = `#/${n}`; }, name);
  await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
}

// What has the focus, and whether it shows it (an outline of some width, not "none").
const focused = () => page.evaluate(() => {
  const e = document.activeElement;
  const style = getComputedStyle(e);
  return {
    id: e.id || (e.classList.contains('sk-display') ? 'display' : e.className),
    shown: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
  };
});

// Presses Tab (or Shift+Tab) until `wanted` has the focus; the stops on the way.
async function tabTo(wanted, key = 'Tab', most = 40) {
  const stops = [];
  for (let i = 0; i < most; i++) {
    await page.keyboard.press(key);
    const now = await focused();
    stops.push(now);
    if (now.id === wanted) return stops;
  }
  throw new Error(`${wanted} never had the focus; the stops: ${stops.map((s) => s.id).join(' ')}`);
}

test('sprite_steer from the keyboard: the picture steers, Ctrl+M and Tab reach every control with its focus shown, Enter on End ends it', async () => {
  await run('sprite_steer');
  await waitPresents(page, 3);
  assert.match(await page.textContent('#keys-hint'), /Ctrl\+M takes the keys to the controls/);
  assert.deepEqual(await focused(), { id: 'display', shown: true }, 'the picture has the focus and shows it');

  const sprite = readBmp('sprite.bmp');
  await page.keyboard.down('ArrowRight');
  await waitPresents(page, (await presents(page)) + 4);
  await page.keyboard.up('ArrowRight');
  await waitPresents(page, (await presents(page)) + 2);
  const steered = steeredAt(await shownPicture(page), sprite);
  assert.ok(steered[0] >= 10, `the picture has the keys: at ${steered}`);

  await page.keyboard.press('Control+m');
  assert.deepEqual(await focused(), { id: 'end', shown: true }, 'Ctrl+M: End has the focus');
  // Enter on Pause pauses; the lesson does not hear it.
  const stops = await tabTo('pause');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.spielkurs.module.skPresent.state().held);
  assert.equal(await page.getAttribute('#pause', 'aria-pressed'), 'true');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.spielkurs.module.skPresent.state().paused);
  stops.push(...await tabTo('display'));
  const reached = stops.map((s) => s.id);
  for (const control of ['record', 'session-file', 'pause', 'step', 'speed', 'flips', 'touch', 'fullscreen', 'display']) {
    assert.ok(reached.includes(control), `Tab reaches ${control}: ${reached.join(' ')}`);
  }
  assert.deepEqual(stops.filter((s) => !s.shown), [], 'every stop shows its focus');

  // From the picture on, Tab alone leaves it (sprite_steer does not read Tab) and comes round to End.
  await tabTo('end');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  await page.keyboard.press('Enter');
  const last = await lessonEnded(page);
  assert.deepEqual([last.lesson, last.status], ['sprite_steer', 0]);
});

test('window_shapes from the keyboard: Tab leaves the panel for its title-bar buttons, Enter on close ends it; Ctrl+M reaches End', async () => {
  await run('window_shapes');
  await page.waitForFunction(() => document.activeElement?.classList.contains('sk-window'));
  await page.keyboard.press('Control+m');
  assert.equal((await focused()).id, 'end');
  await page.keyboard.press('Control+m');
  assert.match((await focused()).id, /sk-window/, 'Ctrl+M again gives the keys back to the panel');
  const stops = await tabTo('sk-close');
  assert.deepEqual(stops.filter((s) => !s.shown), [], 'every stop shows its focus');
  await page.keyboard.press('Enter');
  const last = await lessonEnded(page);
  assert.deepEqual([last.lesson, last.status], ['window_shapes', 0]);
});

test('greeting\'s box is modal to the lesson only: End is reached by a click and by Tab while it is open', async () => {
  for (const how of ['click', 'keyboard', 'Ctrl+M']) {
    await run('greeting');
    await page.waitForSelector('dialog.sk-message[open] .sk-ok');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'sk-ok', 'the box has the focus');
    if (how === 'click') {
      await page.click('#end', { timeout: 5000 });
    } else if (how === 'keyboard') {
      await tabTo('end', 'Shift+Tab');
      await page.keyboard.press('Enter');
    } else {
      // Ctrl+M goes to the controls and, pressed again there, back to the box, which Enter answers.
      await page.keyboard.press('Control+m');
      assert.equal((await focused()).id, 'end');
      await page.keyboard.press('Control+m');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'sk-ok');
      await page.keyboard.press('Enter');
    }
    const last = await lessonEnded(page);
    assert.equal(last.lesson, 'greeting', how);
    if (how === 'Ctrl+M') assert.equal(last.status, 0, 'the box answered, the program ended by itself');
    assert.equal(await page.locator('dialog.sk-message').count(), 0, `${how}: the box is gone with the lesson`);
  }
});
