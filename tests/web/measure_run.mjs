// Times Run in the page: from the click to the first picture of the new program, for sprite_steer
// with its background colour changed each time (so that each Run compiles anew). Prints each time,
// with the server's part of it, and the median of five: node tests/web/measure_run.mjs [runs].
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { compilingServer, root } from './compiling.mjs';
import { openPage, waitPresents } from './browser.mjs';

const runs = Number(process.argv[2] || 5);
const served = await compilingServer();
const browser = await openPage({ url: `${served.url}#/sprite_steer` });
const { page } = browser;
try {
  await page.waitForSelector('body[data-editing="yes"] #editor .cm-content');
  await waitPresents(page, 3);
  const own = await readFile(join(root, 'demos/sprite_steer/main.cpp'), 'utf8');
  const times = [];
  for (let i = 0; i < runs; i++) {
    const blue = (100 + i * 30) % 256;
    await page.evaluate((t) => window.spielkurs.editor.view.setText(t), own.replace('ClearDisplay(0, 255, 0)', `ClearDisplay(0, 0, ${blue})`));
    const began = Date.now();
    await page.click('#run');
    await page.waitForFunction((b) => {
      const px = window.spielkurs.module?.skProgram && window.skRead('.sk-display canvas', 750, 550, 1, 1);
      return px && px[0] === 0 && px[1] === 0 && px[2] === b;
    }, blue, { polling: 'raf', timeout: 120000 });
    const took = Date.now() - began;
    const compile = await page.evaluate(() => window.spielkurs.compile);
    times.push(took);
    const steps = compile.steps ? `: compile ${compile.steps.compile} ms, link ${compile.steps.link} ms` : '';
    console.log(`run ${i + 1}: ${took} ms to the new picture (the server's compile and link ${compile.took} ms${steps})`);
  }
  const sorted = times.slice().sort((a, b) => a - b);
  console.log(`median of ${runs}: ${sorted[Math.floor(runs / 2)]} ms`);
} finally {
  await browser.close();
  await served.close();
}
