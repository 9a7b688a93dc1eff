// Serves the built page and drives it in headless Chromium: the helpers of the browser tests.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { accessSync, constants } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
export const site = process.env.SPIELKURS_SITE || join(here, '../../build/web/site');

// The Chromium on the path (or the one a setting names); never one downloaded for the tests.
export function findChromium() {
  if (process.env.SPIELKURS_CHROMIUM) return process.env.SPIELKURS_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on the path (apt-get install chromium)');
}

// What a canvas shows, read in the page: drawn onto a 2D canvas first, as the display's canvas may
// hold a WebGL context. Given to every page the tests open, as window.skRead(selector, x, y, w, h).
function installReader() {
  window.skRead = (selector, x, y, width, height) => {
    const canvas = document.querySelector(selector);
    if (!canvas || !canvas.width) return null;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const ctx = copy.getContext('2d');
    ctx.drawImage(canvas, 0, 0);
    return ctx.getImageData(x ?? 0, y ?? 0, width ?? canvas.width, height ?? canvas.height).data;
  };
}

// A fresh browser with an empty profile on the page; close() takes all of it down again.
// `device` adds to the browser context's options (viewport, hasTouch, isMobile ...); `address` is
// opened on the page's server instead of its first page ("#/sprite_steer", "?present=2d"); `url`
// opens a page served by someone else.
export async function openPage({ device = {}, address = '', url = null } = {}) {
  const server = url ? null : await serve(site, 0);
  const profile = await mkdtemp(join(tmpdir(), 'spielkurs-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args, viewport: { width: 1024, height: 768 }, ...device,
  });
  await context.addInitScript(installReader);
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
  const origin = server ? `http://127.0.0.1:${server.address().port}` : new URL(url).origin;
  await page.goto(url || `${origin}/${address}`);
  await page.waitForSelector('body[data-ready="yes"]');
  return {
    page, log, origin, context,
    async close() {
      await context.close();
      if (server) await new Promise((done) => server.close(done));
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Starts a lesson from the list; one still running from a failed test is ended first.
export async function startLesson(page, name) {
  if (await page.evaluate(() => document.body.dataset.state) !== 'list') {
    await page.click('#to-list');
    await page.waitForSelector('body[data-state="list"]');
  }
  await page.click(`.lesson[data-lesson="${name}"] .start`);
  await page.waitForSelector(`body[data-state="running"][data-lesson="${name}"]`);
}

// Waits until the running lesson has ended; what the page recorded.
export async function lessonEnded(page, timeout = 10000) {
  await page.waitForFunction(() => window.spielkurs.last && !window.spielkurs.module &&
    document.body.dataset.state !== 'running', null, { timeout });
  return page.evaluate(() => window.spielkurs.last);
}

// Pictures shown on the display so far.
export function presents(page) {
  return page.evaluate(() => window.spielkurs.module?.skStats?.presents ?? 0);
}

export async function waitPresents(page, count, timeout = 10000) {
  await page.waitForFunction((n) => (window.spielkurs.module?.skStats?.presents ?? 0) >= n, count,
    { timeout });
}

// Holds a key down for `frames` shown frames: a press shorter than a pass is never seen.
export async function holdKey(page, key, frames = 3) {
  await page.keyboard.down(key);
  const start = await presents(page);
  const began = Date.now();
  for (;;) {
    const now = await page.evaluate(() => ({
      running: !!window.spielkurs.module, presents: window.spielkurs.module?.skStats?.presents ?? 0,
    }));
    if (!now.running || now.presents >= start + frames) break;
    // A lesson that never presents gets the time of that many frames, twice over.
    if (now.presents === 0 && Date.now() - began > frames * 35) break;
    if (Date.now() - began > 10000) throw new Error(`${key} held 10 s without ${frames} frames shown`);
    await page.waitForTimeout(5);
  }
  await page.keyboard.up(key);
}

// What a canvas of the page shows now: its size and RGBA bytes (the display's by default), and
// the flip that showed it.
export async function shownPicture(page, selector = '.sk-display canvas') {
  const { width, height, data, flips } = await page.evaluate((sel) => {
    const canvas = document.querySelector(sel);
    const bytes = window.skRead(sel);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    const flips = window.spielkurs.module?.skPresent?.state().flips ?? 0;
    return { width: canvas.width, height: canvas.height, data: btoa(text), flips };
  }, selector);
  return { width, height, rgba: Buffer.from(data, 'base64'), flips };
}

// A finger on the element's centre for `frames` shown frames: a touch that stays, which a tap is not.
export async function touchHold(browser, selector, frames) {
  const { page } = browser;
  const box = await page.locator(selector).boundingBox();
  const cdp = await browser.context.newCDPSession(page);
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await waitPresents(page, (await presents(page)) + frames);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The flip counter of the running lesson (the page flips shown since it started).
export function flips(page) {
  return page.evaluate(() => window.spielkurs.module?.skPresent?.state().flips ?? 0);
}
