// Takes the browser page's pictures of the lesson view (docs/browser.md): on a desktop and on a phone (docs/*.png).
//   node tests/web/screenshots.mjs        (after ./kurs web)
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openPage, waitPresents } from './browser.mjs';

const docs = join(fileURLToPath(new URL('.', import.meta.url)), '../../docs');
const views = [
  { file: 'web_lesson_desktop.png', lesson: 'sprite_effects', flips: 75,
    device: { viewport: { width: 1440, height: 860 } } },
  { file: 'web_lesson_phone.png', lesson: 'sprite_steer', flips: 20,
    device: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];

for (const view of views) {
  const browser = await openPage({ device: view.device, address: `#/${view.lesson}` });
  const { page } = browser;
  // Held at the same flip every time, so that the picture does not change from one run to the next.
  await page.click('#pause');
  await page.waitForFunction(() => window.spielkurs.module.skPresent.state().held);
  await page.evaluate(async (flips) => {
    const present = window.spielkurs.module.skPresent;
    while (present.state().flips < flips) {
      present.step();
      while (!present.state().held) await new Promise((r) => requestAnimationFrame(r));
    }
  }, view.flips);
  await waitPresents(page, 1);
  await page.screenshot({ path: join(docs, view.file) });
  console.log(`docs/${view.file}`);
  await browser.close();
}
