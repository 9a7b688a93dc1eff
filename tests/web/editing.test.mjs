// Editing in the page: Run compiles the edited main.cpp on this machine and the new program takes
// over; a compile error is marked at its line; the static copy says editing needs the server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { compilingServer, root } from './compiling.mjs';
import { holdKey, lessonEnded, openPage, shownPicture, startLesson, waitPresents } from './browser.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// The colour the display shows at (x, y), where neither copy of the sprite is.
const colourAt = (page, x, y) => page.evaluate(([px, py]) => [...window.skRead('.sk-display canvas', px, py, 1, 1)].slice(0, 3), [x, y]);

async function setText(page, text) {
  await page.evaluate((t) => window.spielkurs.editor.view.setText(t), text);
}

async function ran(page, before) {
  await page.waitForFunction((n) => window.spielkurs.compile && window.spielkurs.compile.state !== 'compiling' &&
    window.spielkurs.runs > n - 1, before, { timeout: 120000 });
  return page.evaluate(() => window.spielkurs.compile);
}

test('edit and Run: the new colour shows; an error is marked at its line and the old program runs on; Reset', async () => {
  const served = await compilingServer();
  const browser = await openPage({ url: `${served.url}#/sprite_steer` });
  const { page } = browser;
  try {
    await page.waitForSelector('body[data-editing="yes"] #editor .cm-content');
    await waitPresents(page, 3);
    assert.deepEqual(await colourAt(page, 750, 550), [0, 255, 0], 'the lesson\'s own green');
    const own = await readFile(join(root, 'demos/sprite_steer/main.cpp'), 'utf8');
    assert.equal(await page.evaluate(() => window.spielkurs.editor.view.text()), own);

    // Keys typed in the editor move its cursor, never the steered copy.
    const still = await shownPicture(page);
    await page.click('#editor .cm-content');
    await holdKey(page, 'ArrowRight', 6);
    await holdKey(page, 'ArrowDown', 6);
    const after = await shownPicture(page);
    assert.ok(after.flips > still.flips);
    assert.ok(after.rgba.equals(still.rgba), 'the copy has not moved');
    assert.ok(await page.evaluate(() => window.spielkurs.editor.view.view.state.selection.main.head) > 0, 'the cursor has');

    // A session recorded with the lesson's own program, for the edited one to play.
    await page.click('#record');
    await page.waitForSelector('body[data-state="running"][data-mode="record"]');
    await waitPresents(page, 3);
    await holdKey(page, 'ArrowRight', 8);
    await holdKey(page, 'ArrowDown', 4);
    await holdKey(page, 'Escape', 3);
    const recorded = await lessonEnded(page);
    const greenEnd = await shownPicture(page, '#last-picture');
    await page.click('#again');
    await waitPresents(page, 3);

    // A compile error: marked at its line, listed, and the running program goes on.
    const lines = own.split('\n');
    const at = lines.findIndex((l) => l.includes('ClearDisplay(0, 255, 0)'));
    const broken = lines.slice();
    broken[at] = '  ClearDisplay(0, 0, 255) int;';
    await setText(page, broken.join('\n'));
    const module = await page.evaluate(() => window.spielkurs.runs);
    await page.click('#run');
    await page.waitForFunction(() => window.spielkurs.compile?.state === 'failed', null, { timeout: 120000 });
    const failed = await page.evaluate(() => window.spielkurs.compile);
    assert.ok(failed.items.some((i) => i.severity === 'error' && i.line === at + 1 && !i.file), JSON.stringify(failed.items));
    await page.waitForSelector('.cm-lintRange-error');
    const marked = await page.evaluate(() => {
      const { view } = window.spielkurs.editor.view;
      const range = document.querySelector('.cm-lintRange-error');
      return view.state.doc.lineAt(view.posAtDOM(range)).number;
    });
    assert.equal(marked, at + 1, 'the error is marked at its line');
    assert.match(await page.locator('#compile-messages li.error').first().textContent(), new RegExp(`line ${at + 1}:`));
    assert.equal(await page.evaluate(() => window.spielkurs.runs), module, 'the old program was not ended');
    // The editor with its messages, for a screen reader and weak eyes alike.
    await page.addScriptTag({ path: axePath });
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      const found = await page.evaluate(async () => (await window.axe.run('#source', { resultTypes: ['violations'] }))
        .violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(found, [], colorScheme);
    }
    await page.emulateMedia({ colorScheme: 'light' });
    const shown = await page.evaluate(() => window.spielkurs.module.skStats.presents);
    await waitPresents(page, shown + 2);

    // The copy steered away from its start, then the background blue: Run, and the new program
    // plays what was done so far and goes on live at that pass, blue, the copy where it was.
    const blue = lines.slice();
    blue[at] = lines[at].replace('ClearDisplay(0, 255, 0)', 'ClearDisplay(0, 0, 255)');
    await setText(page, blue.join('\n'));
    await page.click('.sk-display canvas');
    await holdKey(page, 'ArrowRight', 10);
    await holdKey(page, 'ArrowDown', 6);
    // The keys are up: a few more flips, and the picture shows where the copy stands.
    await waitPresents(page, (await page.evaluate(() => window.spielkurs.module.skStats.presents)) + 3);
    const steered = await shownPicture(page);
    await page.click('#run');
    const done = await ran(page, module + 1);
    assert.equal(done.state, 'done', JSON.stringify(done));
    await page.waitForFunction(() => window.spielkurs.module?.skProgram && window.spielkurs.module.skStats?.presents >= 2,
      null, { timeout: 30000 });
    await page.waitForFunction(() => {
      const px = window.skRead('.sk-display canvas', 750, 550, 1, 1);
      return px && px[0] === 0 && px[1] === 0 && px[2] === 255;
    }, null, { polling: 'raf', timeout: 30000 });
    assert.equal(await page.evaluate(() => window.spielkurs.check), null);
    const takenOver = await shownPicture(page);
    const steeredBlue = Buffer.from(steered.rgba);
    for (let i = 0; i < steeredBlue.length; i += 4) {
      if (steeredBlue[i] === 0 && steeredBlue[i + 1] === 255 && steeredBlue[i + 2] === 0) steeredBlue[i + 1] = 0, steeredBlue[i + 2] = 255;
    }
    assert.ok(takenOver.rgba.equals(steeredBlue), 'the steered picture, blue for green: the copy where it was');

    // The new program takes over with the session so far: it plays it (the page's replay), and
    // its last picture is the recorded one, blue where it was green, the copy where it was.
    const replay = await page.evaluate(() => window.spielkurs.runs + 1);
    await page.evaluate(() => window.spielkurs.takeOver('sprite_steer', window.spielkurs.programs.sprite_steer,
      { name: 'sprite_steer.session', text: window.spielkurs.recording.text }));
    await page.waitForFunction((n) => window.spielkurs.last?.run === n && !window.spielkurs.module, replay, { timeout: 30000 });
    const played = await page.evaluate(() => window.spielkurs.last);
    assert.deepEqual([played.mode, played.status, played.flips], ['replay', 0, recorded.flips]);
    const blueEnd = await shownPicture(page, '#last-picture');
    const expected = Buffer.from(greenEnd.rgba);
    for (let i = 0; i < expected.length; i += 4) {
      if (expected[i] === 0 && expected[i + 1] === 255 && expected[i + 2] === 0) expected[i + 1] = 0, expected[i + 2] = 255;
    }
    assert.ok(blueEnd.rgba.equals(expected), 'the recorded picture, blue for green');
    await page.click('#again');

    // A debug check of the edited program marks its line in the editor.
    const load = lines.findIndex((l) => l.includes('LoadSpriteFile('));
    const missing = lines.slice();
    missing[load] = lines[load].replace('sprite.bmp', 'nowhere.bmp');
    await setText(page, missing.join('\n'));
    await page.click('#run');
    await page.waitForSelector('#editor .cm-line.marked', { timeout: 120000 });
    assert.equal(await page.getAttribute('#editor .cm-line.marked', 'data-line'), String(load + 1));
    assert.equal(await page.getAttribute('#editor .cm-line.marked', 'data-check'), 'Sprite filename not found !');
    assert.equal(await page.textContent('#status'), `Stopped at line ${load + 1}: Sprite filename not found !`);

    // Reset: the lesson's own text and program again.
    await page.click('#reset');
    await page.waitForFunction(() => window.spielkurs.module && !window.spielkurs.module.skProgram &&
      window.spielkurs.module.skStats?.presents >= 2, null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.spielkurs.editor.view.text()), own);
    assert.deepEqual(await colourAt(page, 750, 550), [0, 255, 0]);
    assert.deepEqual(browser.log.filter((l) => /page error/i.test(l)), []);
  } finally {
    await browser.close();
    await served.close();
  }
});

// The held picture of flip `stopAt` + 1 of `text`, played unshown by the lesson's program: its own,
// or the edited one once Run has made one.
async function heldPicture(page, name, text, stopAt) {
  await page.evaluate(([n, t, s]) => window.spielkurs.startWithSession(window.spielkurs.lessons.find((l) => l.name === n), t,
    { stopAt: s, paused: true }), [name, text, stopAt]);
  await page.waitForFunction((s) => {
    const state = window.spielkurs.module?.skPresent?.state();
    return !!state && state.flips === 1 && state.held && window.spielkurs.module.skFlipsBefore === s;
  }, stopAt, { timeout: 60000 });
  return shownPicture(page);
}

// The server links an edited program otherwise than the lesson's own build is linked: the lesson's
// own main.cpp, run from the editor, must be the lesson again. Each full-screen lesson plays its
// kept session (docs/sessions) to the very last picture of its own build; the window lessons show
// the same message box (a wait in the page) and the same panel.
test('each lesson\'s own main.cpp, compiled by the server, plays as the lesson\'s own build', async () => {
  const served = await compilingServer();
  const browser = await openPage({ url: served.url });
  const { page } = browser;
  const run = async (name) => {
    const before = await page.evaluate(() => window.spielkurs.runs);
    await page.waitForSelector('body[data-editing="yes"] #editor .cm-content');
    assert.equal(await page.evaluate(() => window.spielkurs.editor.view.text()),
      await readFile(join(root, 'demos', name, 'main.cpp'), 'utf8'));
    await page.click('#run');
    const done = await ran(page, before + 1);
    assert.equal(done.state, 'done', `${name}: ${JSON.stringify(done)}`);
  };
  try {
    const sessions = (await readdir(join(root, 'docs/sessions'))).filter((f) => f.endsWith('.session'));
    const lessons = await page.evaluate(() => window.spielkurs.lessons.map((l) => ({ name: l.name, kind: l.kind })));
    const played = [];
    for (const { name } of lessons.filter((l) => l.kind === 'fullscreen' && sessions.includes(`${l.name}.session`))) {
      const text = await readFile(join(root, 'docs/sessions', `${name}.session`), 'utf8');
      const flips = Number(/^# end after \d+ snapshots and (\d+) flips/m.exec(text)[1]);
      await startLesson(page, name);
      await waitPresents(page, 1);
      const own = await heldPicture(page, name, text, flips - 1);
      await run(name);
      const edited = await heldPicture(page, name, text, flips - 1);
      assert.deepEqual([edited.width, edited.height], [own.width, own.height], name);
      assert.ok(edited.rgba.equals(own.rgba), `${name}: flip ${flips} differs from the lesson's own build`);
      played.push(name);
    }
    assert.ok(played.includes('sprite_steer') && played.includes('catch_game'), played.join(', '));

    // greeting waits in its message box until it is answered, then ends.
    await startLesson(page, 'greeting');
    await page.waitForSelector('dialog.sk-message[open]');
    const box = () => page.evaluate(() => [...document.querySelectorAll('dialog.sk-message[open]')]
      .map((d) => [d.querySelector('.sk-title').textContent, d.querySelector('.sk-text').textContent]));
    const ownBox = await box();
    await page.keyboard.press('Enter');
    assert.equal((await lessonEnded(page)).status, 0);
    await run('greeting');
    await page.waitForSelector('dialog.sk-message[open]');
    assert.deepEqual(await box(), ownBox);
    await page.keyboard.press('Enter');
    const last = await lessonEnded(page);
    assert.deepEqual([last.lesson, last.status], ['greeting', 0]);

    // window_shapes paints its panel in its event wait.
    const client = '.sk-window .sk-client';
    const painted = async () => {
      await page.waitForFunction((sel) => {
        const p = window.skRead(sel, 100, 100, 1, 1);
        return !!p && p[0] === 255 && p[1] === 0 && p[2] === 0;
      }, client, { timeout: 10000 });
      return shownPicture(page, client);
    };
    await startLesson(page, 'window_shapes');
    const ownPanel = await painted();
    await run('window_shapes');
    await page.waitForFunction(() => window.spielkurs.module?.skProgram);
    const panel = await painted();
    assert.ok(panel.rgba.equals(ownPanel.rgba), 'window_shapes\' panel differs from its own build\'s');
    await page.click('.sk-window .sk-close');
    assert.equal((await lessonEnded(page)).status, 0);
    assert.deepEqual(browser.log.filter((l) => /page error/i.test(l)), []);
  } finally {
    await browser.close();
    await served.close();
  }
});

test('the static copy keeps the read-only view and says editing needs the server', async () => {
  const browser = await openPage({ address: '#/sprite_steer' });
  const { page } = browser;
  try {
    await page.waitForSelector('#code .line');
    assert.equal(await page.locator('#edit-note').textContent(),
      'Editing needs ./kurs web --serve: this copy of the site shows the sources read-only.');
    assert.ok(await page.locator('#editor').isHidden());
    assert.ok(await page.locator('#edit-bar').isHidden());
    assert.deepEqual(browser.log.filter((l) => /error|failed/i.test(l) && !/GL Driver/.test(l)), []);
  } finally {
    await browser.close();
  }
});

test('without bubblewrap the server says so, serves the page, and the source stays read-only', async () => {
  const served = await compilingServer({}, { bwrap: '/nonexistent/bwrap' });
  const browser = await openPage({ url: `${served.url}#/sprite_steer` });
  const { page } = browser;
  try {
    assert.equal(await served.compiler.ready, false);
    assert.match(served.compiler.why, /^bubblewrap is unavailable .*apt-get install bubblewrap$/);
    await page.waitForSelector('#code .line');
    assert.equal(await page.locator('#edit-note').textContent(), `Editing is off: ${served.compiler.why}.`);
    assert.ok(await page.locator('#editor').isHidden());
    await waitPresents(page, 2);
    const refused = await page.evaluate(async () => (await fetch('compile?lesson=sprite_steer', { method: 'POST', body: 'int main() {}',
      headers: { 'x-spielkurs-token': 'none' } })).status);
    assert.equal(refused, 403);
  } finally {
    await browser.close();
    await served.close();
  }
});
