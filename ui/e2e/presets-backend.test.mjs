// The preset dialog and the schedules with the program's own back end behind the page's
// bridge (a zelto-invoke session over a data folder of its own): the loose-file preset
// makes a plan that the review runs, the schedule row saves a weekly schedule, and the
// schedules dialog lists it and runs it now.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, startSession } from './backend.mjs';
import { launch, openPage, scaled, serve } from './harness.mjs';

const built = builtBackEnd();
const skip = built ? false : 'the back end is not built (run ./scripts/build)';

let server;
let browser;
let work;

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'zelto-ui-presets-'));
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('the loose-file preset plans and runs; its weekly schedule is listed and runs now', { skip }, async () => {
  const disk = join(work, 'Downloads');
  const data = join(work, 'data');
  mkdirSync(disk, { recursive: true });
  const image = (name, seed) => {
    const bytes = Buffer.alloc(3000 + seed);
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 7 + seed) & 0xff;
    writeFileSync(join(disk, name), bytes);
    return bytes;
  };
  const first = ['IMG_0001.jpg', 'IMG_0002.jpg', 'IMG_0003.jpg'].map((n, i) => [n, image(n, i)]);
  mkdirSync(join(disk, 'Keep', 'inner'), { recursive: true });
  writeFileSync(join(disk, 'Keep', 'inner', 'a.txt'), 'kept\n');

  const session = startSession(built.invoke, { ZELTO_DATA_DIR: data });
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await bridgeContext(context, session, work);
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('version')?.textContent);
  await page.fill('#root', disk);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('#presets [data-preset="tidy-loose"]', { timeout: scaled(30000) });

  // The dialog first schedules the preset weekly, then makes its plan: once the run has
  // shelved every loose file the bar rightly offers the preset no more.
  await page.click('#presets [data-preset="tidy-loose"]');
  await page.waitForSelector('#dlg[open] #psLoose');
  assert.equal(await page.isDisabled('#psSched'), true);
  await page.selectOption('#psEvery', 'weekly');
  await page.click('#psSched');
  await page.waitForFunction(() => document.querySelector('#toast:not([hidden])'), null, { timeout: scaled(30000) });
  await page.click('#psRun');
  await page.waitForSelector('#dlg[open] .plan-review', { timeout: scaled(30000) });
  assert.equal(await page.locator('#dlg .plan-review > li').count(), 3);
  await page.click('#planRun');
  await page.waitForFunction(() => !document.getElementById('dlg').open, null, { timeout: scaled(30000) });
  // The shelf is named in the page's language, as the run was asked.
  const shelf = await page.evaluate(
    async () => (await window.__ZELTO__.invoke('preset_list', { lang: document.documentElement.lang })).vars.shelf_names.images,
  );
  for (const [name, bytes] of first) {
    assert.deepEqual(readFileSync(join(disk, shelf, 'IMG', name)), bytes, `${name} moved whole`);
    assert.equal(existsSync(join(disk, name)), false);
  }
  // Nothing loose is left: the bar counts 0 for it (and the preset still opens).
  await page.waitForFunction(
    () => document.querySelector('#presets [data-preset="tidy-loose"] .badge')?.textContent?.trim() === '0',
    null,
    { timeout: scaled(30000) },
  );

  // New loose files arrive; the schedules dialog lists the job and runs it now.
  const later = ['IMG_0101.jpg', 'IMG_0102.jpg', 'IMG_0103.jpg'].map((n, i) => [n, image(n, 10 + i)]);
  await page.click('#schedBtn');
  await page.waitForSelector('#dlg[open] .jobs .job [data-run]');
  assert.equal(await page.locator('#dlg .jobs .job').count(), 1);
  await page.click('#dlg .jobs [data-run]');
  await page.waitForFunction(() => document.querySelector('#dlg .jobs .job [data-run]:not([disabled])'), null, {
    timeout: scaled(60000),
  });
  assert.match(await page.textContent('#dlg .jobs .job'), /3/);
  for (const [name, bytes] of later) {
    assert.deepEqual(readFileSync(join(disk, shelf, 'IMG', name)), bytes, `${name} moved by the schedule`);
  }
  assert.deepEqual(problems, []);
  await context.close();
  await session.close();
});
