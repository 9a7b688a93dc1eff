// The course page around the lessons: the numbered list, addresses and the browser's history, the
// source beside the running lesson, controls that stay in reach, the focus notice, pause and step,
// and a debug check shown on its line.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { flips, holdKey, lessonEnded, openPage, presents, shownPicture, site, startLesson, waitPresents } from './browser.mjs';
import { readBmp, steeredAt } from './pictures.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const lessonFile = (name) => readFileSync(join(here, `../../demos/${name}/main.cpp`), 'utf8');
const lessons = JSON.parse(readFileSync(join(site, 'lessons/lessons.json'), 'utf8')).lessons;
const testLessons = process.env.SPIELKURS_TEST_LESSONS || join(site, '../test-lessons');

let browser, page;

before(async () => {
  browser = await openPage();
  page = browser.page;
});
after(async () => {
  if (browser) await browser.close();
});

const state = () => page.evaluate(() => ({
  state: document.body.dataset.state, lesson: document.body.dataset.lesson ?? null,
  hash: location.hash, running: window.spielkurs.module ? window.spielkurs.lesson : null,
}));

// A fresh load of the page at `address`, as typed into the address bar.
async function fresh(address) {
  await page.goto('about:blank');
  await page.goto(`${browser.origin}/${address}`);
  await page.waitForSelector('body[data-ready="yes"]');
}

async function open(address) {
  await page.evaluate((a) => { location.hash = a; }, address);
}

// Waits until the lesson's program runs (for one that presents, until it has shown a picture).
async function running(name) {
  await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
  if (lessons.find((l) => l.name === name).keys.includes('ArrowRight')) await waitPresents(page, 2);
}

test('the list numbers the lessons in the course order and shows each picture whole', async () => {
  const cards = await page.$$eval('#lessons .lesson', (list) => list.map((c) => ({
    name: c.dataset.lesson, number: c.querySelector('.number').textContent,
    fit: c.querySelector('img') ? getComputedStyle(c.querySelector('img')).objectFit : null,
  })));
  assert.deepEqual(cards.map((c) => `${c.number} ${c.name}`),
    ['1 greeting', '2 window_shapes', '3 blank_screen', '4 sprite_steer', '5 sprite_anim', '6 sprite_effects',
      '7 score_text', '8 sound_key', '9 png_lines', '10 pointer_drop', '11 catch_game']);
  for (const c of cards) if (c.fit) assert.equal(c.fit, 'contain', `${c.name}'s picture`);
});

test('every button and link of the page has a name a screen reader can say', async () => {
  await open('#/sprite_steer');
  await running('sprite_steer');
  await page.click('#touch');
  const unnamed = await page.$$eval('button, a, select', (all) => all
    .filter((e) => e.getClientRects().length)
    .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim() || e.labels?.[0]?.textContent.trim()))
    .map((e) => e.outerHTML.slice(0, 80)));
  assert.deepEqual(unnamed, []);
  await page.click('#touch');
  await page.click('#end');
  await lessonEnded(page);
});

test('a lesson\'s address opens it and a reload runs it again; Back ends it and stays on the site, Forward opens it again', async () => {
  await fresh('#/sprite_steer');
  await running('sprite_steer');
  await page.reload();
  await running('sprite_steer');

  await page.goBack();
  await page.waitForSelector('body[data-state="list"]');
  assert.equal(new URL(page.url()).origin, browser.origin, 'still on the site');
  const last = await page.evaluate(() => window.spielkurs.last);
  assert.equal(last.lesson, 'sprite_steer');
  assert.equal(last.status, 0, 'ended by its ordinary ending');
  assert.equal(await page.locator('.sk-display').count(), 0, 'nothing of the lesson is left');

  await page.goForward();
  await running('sprite_steer');

  // Started from the list, Back during the lesson shows the list again.
  await page.click('#to-list');
  await page.waitForSelector('body[data-state="list"]');
  await page.click('.lesson[data-lesson="window_shapes"] .start');
  await page.waitForSelector('.sk-window');
  await page.goBack();
  await page.waitForSelector('body[data-state="list"]');
  assert.deepEqual(await state(), { state: 'list', lesson: null, hash: '#/', running: null });
});

test('each lesson\'s source is shown beside it, line for line as its file, highlighted', async () => {
  await page.setViewportSize({ width: 1366, height: 800 });
  try {
    for (const lesson of lessons) {
      await open(`#/${lesson.name}`);
      await page.waitForSelector(`body[data-lesson="${lesson.name}"] #code .line`);
      await page.waitForFunction((name) => document.getElementById('source-title').textContent.includes(name), lesson.name);
      const shown = await page.$$eval('#code .line', (lines) => lines.map((l) => ({
        n: Number(l.dataset.line), text: l.textContent,
      })));
      const file = lessonFile(lesson.name).replace(/\n$/, '').split('\n');
      assert.deepEqual(shown.map((l) => l.text), file, `${lesson.name}: the shown lines`);
      assert.deepEqual(shown.map((l) => l.n), file.map((_, i) => i + 1), `${lesson.name}: numbered`);
      assert.ok(await page.locator('#code .line .c1').count() > 0, `${lesson.name}: comments coloured`);
      const source = await page.locator('#source').boundingBox();
      const screen = await page.locator('#screen').boundingBox();
      assert.ok(source.x >= screen.x + screen.width && source.width > 300, `${lesson.name}: source beside the screen`);
    }
  } finally {
    await page.setViewportSize({ width: 1024, height: 768 });
  }
  await page.click('#to-list');
  await page.waitForSelector('body[data-state="list"]');
});

// Is the element's centre the element itself to a click, and clear of the screen?
async function inReach(selector) {
  return page.evaluate((sel) => {
    const e = document.querySelector(sel), r = e.getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const clear = r.bottom <= screen.top || r.top >= screen.bottom || r.right <= screen.left || r.left >= screen.right;
    return { hit: top === e || e.contains(top), clear, inView: r.top >= 0 && r.bottom <= innerHeight };
  }, selector);
}

for (const lesson of lessons.filter((l) => l.kind === 'fullscreen')) {
  test(`during ${lesson.name} the End control is in reach, never under the picture, and ends it`, async () => {
    await startLesson(page, lesson.name);
    await page.waitForSelector('.sk-display canvas');
    await page.waitForTimeout(100);
    for (const control of ['#end', '#pause', '#step', '#fullscreen']) {
      assert.deepEqual(await inReach(control), { hit: true, clear: true, inView: true }, control);
    }
    assert.match(await page.textContent('#keys-hint'), /Escape/);
    await page.click('#end');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], [lesson.name, 0]);
    // The end is said over the screen, where the lesson was.
    assert.equal(await page.textContent('#ended-text'), `${lesson.name} ended, status 0`);
    const [ended, screen] = [await page.locator('#ended').boundingBox(), await page.locator('#screen').boundingBox()];
    assert.deepEqual(ended, screen);
  });
}

test('while the page has no focus a notice covers the picture (not the controls), and a click brings the lesson back', async () => {
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 3);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.waitForSelector('#focus-lost', { state: 'visible' });
  // It says what happens: the lesson goes on, only without the keys.
  assert.match(await page.textContent('#focus-lost'), /goes on with the keys as it saw them last/);
  assert.deepEqual(await page.locator('#focus-lost').boundingBox(), await page.locator('#screen').boundingBox());
  assert.equal((await inReach('#end')).hit, true, 'End is still in reach');
  const during = await presents(page);
  await page.waitForTimeout(200);
  assert.equal(await presents(page), during, 'the lesson waits');
  await page.click('#focus-lost');
  await page.waitForSelector('#focus-lost', { state: 'hidden' });
  await waitPresents(page, during + 3);
  await holdKey(page, 'Escape', 3);
  assert.equal((await lessonEnded(page)).status, 0);
});

// Waits until the flip is held by the pause; the flip count then.
async function heldAt(count) {
  await page.waitForFunction((n) => {
    const s = window.spielkurs.module.skPresent.state();
    return s.held && (n === undefined || s.flips === n);
  }, count);
  return flips(page);
}

test('paused, a lesson holds its flip; a step shows exactly one more pass (the copy 5 pixels on); play goes on', async () => {
  const sprite = readBmp('sprite.bmp');
  await startLesson(page, 'sprite_steer');
  await waitPresents(page, 3);
  await page.click('#pause');
  let at = await heldAt();
  const picture = await shownPicture(page);
  await page.waitForTimeout(150);
  assert.equal(await flips(page), at, 'no flip while paused');
  assert.deepEqual((await shownPicture(page)).rgba, picture.rgba, 'the same picture while paused');
  assert.match(await page.textContent('#flips'), new RegExp(`Flip ${at}\\b`));

  // Right held down from here on. The flip held now shows a pass that ran before; the pass after
  // it reads the key, and its move shows at the next flip.
  await page.keyboard.down('ArrowRight');
  await page.click('#step');
  at = await heldAt(at + 1);
  const from = steeredAt(await shownPicture(page), sprite);
  for (let i = 1; i <= 2; i++) {
    await page.click('#step');
    at = await heldAt(at + 1);
    await page.waitForTimeout(50);
    assert.equal(await flips(page), at, 'one step, one flip');
    assert.deepEqual(steeredAt(await shownPicture(page), sprite), [from[0] + 5 * i, from[1]], `after step ${i}`);
  }
  await page.keyboard.up('ArrowRight');

  await page.click('#pause');
  await waitPresents(page, (await presents(page)) + 5);
  // Slow motion: a flip every 15 animation frames.
  await page.selectOption('#speed', '15');
  const counted = await page.evaluate(async () => {
    const present = window.spielkurs.module.skPresent;
    await new Promise((r) => requestAnimationFrame(r));
    const start = present.state().flips;
    for (let i = 0; i < 30; i++) await new Promise((r) => requestAnimationFrame(r));
    return present.state().flips - start;
  });
  assert.ok(counted >= 1 && counted <= 3, `${counted} flips in 30 animation frames`);
  await page.selectOption('#speed', '1');
  await holdKey(page, 'Escape', 3);
  assert.equal((await lessonEnded(page)).status, 0);
});

test('a debug check stops the lesson with its message shown and its line marked in the source', async () => {
  // sprite_anim built without its images: its first LoadSpriteFile finds no file.
  for (const file of ['sprite_anim.js', 'sprite_anim.wasm']) {
    await page.route(`**/lessons/${file}`, (route) => route.fulfill({
      path: join(testLessons, 'without-files', file),
      contentType: file.endsWith('.js') ? 'text/javascript' : 'application/wasm',
    }));
  }
  try {
    await fresh('#/sprite_anim');
    const line = lessonFile('sprite_anim').split('\n').findIndex((l) => l.includes('LoadSpriteFile(')) + 1;
    await page.waitForSelector('#code .line.marked');
    assert.equal(await page.getAttribute('#code .line.marked', 'data-line'), String(line));
    assert.equal(await page.getAttribute('#code .line.marked', 'data-check'), 'Sprite filename not found !');
    assert.equal(await page.textContent('#status'), `Stopped at line ${line}: Sprite filename not found !`);
    // The runtime's own box says so too; once it is dismissed the lesson ends with status 1.
    assert.match(await page.textContent('dialog.sk-message[open] .sk-text'), /Sprite filename not found !/);
    await page.click('dialog.sk-message .sk-ok');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['sprite_anim', 1]);
    assert.equal(await page.textContent('#ended-check'), `Line ${line}: Sprite filename not found !`);
    assert.equal(await page.locator('#code .line.marked').count(), 1, 'the line stays marked');
  } finally {
    await page.unrouteAll();
  }
});

test('an image the lesson cannot use is named in its box as the learner knows it, not by the browser\'s path', async () => {
  // sprite_anim with its fifth image spoiled in its package: the slot stays empty, and drawing it
  // stops the lesson with a box that says which file and how to find out more.
  const script = readFileSync(join(site, 'lessons/sprite_anim.js'), 'utf8');
  const [, start] = /"filename":"\/files\/anim_5\.bmp","start":(\d+)/.exec(script);
  const data = Buffer.from(readFileSync(join(site, 'lessons/sprite_anim.data')));
  data.write('XX', Number(start), 'latin1');
  await page.route('**/lessons/sprite_anim.data', (route) => route.fulfill({ body: data, contentType: 'application/octet-stream' }));
  try {
    await fresh('#/sprite_anim');
    await page.waitForSelector('dialog.sk-message[open] .sk-text');
    const box = await page.textContent('dialog.sk-message .sk-text');
    // The file it was packaged from, as seen from the course's folder, where ./kurs runs.
    const packaged = lessons.find((l) => l.name === 'sprite_anim').files['anim_5.bmp'] ?? 'files/anim_5.bmp';
    assert.ok(existsSync(join(here, '../..', packaged)), `${packaged} is there`);
    assert.ok(box.replace(/\s+/g, ' ').includes(`./kurs inspect ${packaged} says more`), box);
    assert.doesNotMatch(box, /(^|[\s"'(])\/files\//, `no path of the browser's file system: ${box}`);
    assert.doesNotMatch(await page.textContent('#status'), /(^|[\s"'(])\/files\//);
    await page.click('dialog.sk-message .sk-ok');
    assert.equal((await lessonEnded(page)).status, 1);
  } finally {
    await page.unrouteAll();
  }
});

test('what a lesson writes on its standard output is shown in a small pane under the picture', async () => {
  await fresh('#/blank_screen');
  await page.waitForSelector('body[data-state="running"] .sk-display');
  assert.equal(await page.isVisible('#output'), false, 'no pane while nothing is written');
  // The program's standard output reaches the page through the module's print, a line at a time.
  await page.evaluate(() => {
    for (let i = 1; i <= 600; i++) window.spielkurs.module.print(`Zeile ${i}`);
  });
  await page.waitForSelector('#output', { state: 'visible' });
  const pane = await page.evaluate(() => {
    const text = document.querySelector('#output-text');
    return { first: text.textContent.split('\n')[0], last: text.textContent.split('\n').at(-1),
      height: text.getBoundingClientRect().height, atEnd: text.scrollTop + text.clientHeight >= text.scrollHeight - 4 };
  });
  assert.deepEqual({ ...pane, height: pane.height < 200 }, { first: 'Zeile 101', last: 'Zeile 600', height: true, atEnd: true });
  await page.click('#end');
  await lessonEnded(page);
  // The next run starts with an empty pane.
  await page.click('#ended-again');
  await page.waitForSelector('body[data-state="running"] .sk-display');
  assert.equal(await page.isVisible('#output'), false);
  await page.click('#end');
  await lessonEnded(page);
});
