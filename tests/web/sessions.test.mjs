// Sessions in the page: one recorded with real key presses replays headless with the native build
// to the same last picture and the same count of flips, and played back in the page it shows the
// same last picture again, without the page's keys. The tests run in order: the first records.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { holdKey, lessonEnded, openPage, presents, shownPicture, startLesson, waitPresents } from './browser.mjs';
import { differ, imagesDir, readBmp, readPng, steeredAt } from './pictures.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
// The native lessons, from the dev build (web/CMakeLists.txt names the folder).
const nativeBin = process.env.SPIELKURS_NATIVE_BIN || join(here, '../../build/dev/bin');
const nativeSteer = join(nativeBin, 'sprite_steer');
// Without it the replay cannot run: that fails, a skipped test would pass as if it had run.
const noNative = existsSync(nativeSteer) ? null
  : `${nativeSteer} is missing: build the native lessons first (cmake --workflow --preset dev, or ./kurs test)`;

let browser, page, work;
// What the recording test leaves for the playback test.
const recorded = { file: null, picture: null, flips: 0 };

before(async () => {
  browser = await openPage();
  page = browser.page;
  work = mkdtempSync(join(tmpdir(), 'spielkurs-sessions-'));
});
after(async () => {
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const lastLine = (text) => text.trimEnd().split('\n').pop();

// The page's last picture, kept on the screen once the lesson has ended.
const lastPicture = () => shownPicture(page, '#last-picture');

// Another page of the browser comes to the front and the lesson's page loses the focus for real,
// then it comes back.
async function awayAndBack() {
  const other = await browser.context.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => !document.hasFocus());
  // The lesson hears of it at its next pass.
  await page.waitForTimeout(100);
  const away = await presents(page);
  await page.waitForTimeout(200);
  assert.equal(await presents(page), away, 'no flip while the page is away');
  await page.bringToFront();
  await page.waitForFunction(() => document.hasFocus());
  await other.close();
}

// Plays the session headless with the native build: its last picture and its own recording.
async function replayNative(session) {
  const dir = join(work, 'native');
  mkdirSync(join(dir, 'files'), { recursive: true });
  copyFileSync(join(imagesDir, 'sprite.bmp'), join(dir, 'files/sprite.bmp'));
  const env = { PATH: process.env.PATH, SPIELKURS_PLATFORM: 'headless', SPIELKURS_INPUT: session,
    SPIELKURS_CAPTURE: join(dir, 'out'), SPIELKURS_CAPTURE_FRAMES: '1', SPIELKURS_RECORD: join(dir, 'replayed.session') };
  try {
    await promisify(execFile)(nativeSteer, [], { cwd: dir, env, timeout: 60000 });
  } catch (e) {
    assert.fail(`the headless replay failed (${e.code}): ${e.stderr}\nthe session:\n${readFileSync(session, 'utf8')}`);
  }
  return { picture: readPng(join(dir, 'out/final.png')), replayed: readFileSync(join(dir, 'replayed.session'), 'utf8') };
}

// A session file picked on the page, played in sprite_steer; resolves once its run has started.
async function pick(file) {
  if (await page.evaluate(() => document.body.dataset.lesson) !== 'sprite_steer') await startLesson(page, 'sprite_steer');
  const before = await page.evaluate(() => window.spielkurs.runs);
  await page.setInputFiles('#session-file', file);
  await page.waitForFunction((n) => window.spielkurs.runs > n, before);
  return before + 1;
}

// A session written here, played in the page.
async function play(name, text) {
  const file = join(work, name);
  writeFileSync(file, text);
  return pick(file);
}

// The run `run` has ended: what the page says of it.
async function ended(run) {
  await page.waitForFunction((n) => window.spielkurs.last?.run === n && !window.spielkurs.module, run);
  return page.evaluate(() => window.spielkurs.last);
}

test('a session is recorded in the page with real key presses, a real switch away and back, and downloaded', async () => {
  const sprite = readBmp('sprite.bmp');
  // The focus changes for real, as between windows of a desktop: another page takes it.
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });

  await startLesson(page, 'sprite_steer');
  await page.click('#record');
  await page.waitForSelector('body[data-state="running"][data-mode="record"]');
  assert.equal(await page.textContent('#end'), 'Stop');
  await waitPresents(page, 3);
  await holdKey(page, 'ArrowRight', 8);
  // Both arrows together, then one let go while the other is held on.
  await page.keyboard.down('ArrowDown');
  await page.keyboard.down('ArrowRight');
  await waitPresents(page, (await presents(page)) + 6);
  await page.keyboard.up('ArrowRight');
  await waitPresents(page, (await presents(page)) + 3);
  await page.keyboard.up('ArrowDown');
  await awayAndBack();
  await holdKey(page, 'ArrowDown', 4);
  await holdKey(page, 'Escape', 3);
  const last = await lessonEnded(page);
  assert.equal(last.status, 0, `ended with ${JSON.stringify(last)}; page said: ${browser.log.join(' | ')}`);
  const shown = await lastPicture();
  const at = steeredAt(shown, sprite);
  assert.ok(at && at[0] > 0 && at[1] > 0, `the steered copy moved right and down: at ${at}`);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'sprite_steer.session');
  const file = join(work, 'sprite_steer.session');
  await download.saveAs(file);
  const session = readFileSync(file, 'utf8');
  assert.match(session, /^# spielkurs session 1 sprite_steer\n/);
  for (const line of [/ down 205$/m, / down 208$/m, / focus-lost/, / focus-back/, / down 1$/m]) {
    assert.match(session, line, `in the session:\n${session}`);
  }
  // Right and down were held together: both down before either went up.
  const arrows = session.split('\n').filter((l) => / (down|up) (205|208)$/.test(l)).map((l) => l.split(' ').slice(2).join(' '));
  assert.ok(/down 20[58],down 20[58]/.test(arrows.join(',')), `both arrows held together: ${arrows}`);
  assert.match(lastLine(session), /^# end after \d+ snapshots and \d+ flips$/);
  assert.equal(lastLine(session).match(/(\d+) flips/)[1], String(last.flips), 'the last line counts the flips the page showed');
  Object.assign(recorded, { file, picture: shown, flips: last.flips });
});

test('the session recorded in the page replays headless to the same last picture and the same flips', async () => {
  assert.equal(noNative, null, noNative);
  assert.ok(recorded.file, 'no session: the recording failed');
  const native = await replayNative(recorded.file);
  const { differing, first } = differ(recorded.picture, native.picture);
  assert.equal(differing, 0, `the replay's last picture differs from the page's in ${differing} pixels, the first ${JSON.stringify(first)}`);
  const session = readFileSync(recorded.file, 'utf8');
  assert.equal(lastLine(native.replayed), lastLine(session), 'the replay made as many snapshots and flips');
});

test('a session played back in the page shows the same last picture, and the page\'s keys are not read', async () => {
  assert.ok(recorded.file, 'no session: the recording failed');
  const run = await pick(recorded.file);
  // A key of the page's own goes nowhere: the session is the only input.
  await page.keyboard.down('ArrowLeft');
  const last = await ended(run);
  await page.keyboard.up('ArrowLeft');
  assert.equal(last.mode, 'replay');
  assert.equal(last.status, 0, `ended with ${JSON.stringify(last)}; page said: ${browser.log.join(' | ')}`);
  const { differing, first } = differ(await lastPicture(), recorded.picture);
  assert.equal(differing, 0, `the playback's last picture differs from the recording's in ${differing} pixels, the first ${JSON.stringify(first)}`);
  assert.equal(last.flips, recorded.flips, 'as many flips as recorded');
});

test('a playback goes on through the page\'s own Escape, and End ends it', async () => {
  // Right held from the second snapshot on, and nothing ends it but the session's own end.
  const run = await play('right.session',
    '# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\n# end after 100000 snapshots and 100000 flips\n');
  await page.waitForSelector('body[data-state="running"][data-mode="replay"]');
  await waitPresents(page, 5);
  await holdKey(page, 'Escape', 4);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', 'the page\'s Escape is not the session\'s');
  await page.click('#end');
  const last = await ended(run);
  assert.equal(last.status, 0);
  const at = steeredAt(await lastPicture(), readBmp('sprite.bmp'));
  // Flip n shows what pass n - 1 drew, and from the second pass on each one moved the copy by 5.
  assert.deepEqual(at, [5 * (last.flips - 2), 0], `after ${last.flips} flips`);
});

test('a session the lesson cannot play is refused with its line, before anything is played', async () => {
  const cases = [
    ['shapes.session', '# spielkurs session 1 window_shapes\nevent close\n', /shapes\.session:1: this session was recorded with window_shapes, not with sprite_steer/],
    ['broken.session', '# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\nsnapshot x\n', /broken\.session:3: /],
    ['cut.session', '# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\n', /cut\.session:2: the session was cut short/],
    ['empty.session', '', /empty\.session is empty/],
    ['past.session', '# spielkurs session 1 sprite_steer\nsnapshot 2147483647 down 1\n# end after 9 snapshots and 9 flips\n',
      /past\.session:2: snapshot 2147483647 lies past the session's end after 9 snapshots/],
  ];
  for (const [name, text, reason] of cases) {
    const last = await ended(await play(name, text));
    assert.equal(last.status, 2, name);
    assert.equal(last.flips, 0, `${name}: nothing was shown`);
    assert.match(await page.textContent('#status'), reason);
    // Said as a refusal with its reason, not as a bare status.
    const said = await page.textContent('#ended-text');
    assert.match(said, new RegExp(`^sprite_steer did not play the session: ${reason.source}`));
    assert.doesNotMatch(said, /status 2/);
  }
});
