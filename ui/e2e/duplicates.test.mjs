// The duplicates dialog: on the simulated back end (smallest sizes, progress, groups and
// rebuildable folders, a pick whose second copy is kept opening the plan review), and with
// the program's own back end on two equal folders made here and a private HOME: the extra
// copy is held, and Undo brings it back byte for byte.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, realpathSync, rmSync, writeSync, ftruncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, contents, startSession } from './backend.mjs';
import { launch, openPage, scaled, serve } from './harness.mjs';

const built = builtBackEnd();
const skipReal = built ? false : 'the back end is not built (run ./scripts/build)';

let server;
let browser;
let work;
let session;

/** A 64 MiB file, sparse but for two random stretches that make its contents its own. */
function bigFile(path, head) {
  const fd = openSync(path, 'w');
  ftruncateSync(fd, 64 * 1024 * 1024);
  writeSync(fd, head, 0, head.length, 0);
  writeSync(fd, head, 0, head.length, 40 * 1024 * 1024);
  closeSync(fd);
}

before(async () => {
  server = await serve();
  browser = await launch();
  if (skipReal) return;
  work = realpathSync(mkdtempSync(join(tmpdir(), 'zelto-ui-dup-')));
  const head = randomBytes(8192);
  for (const d of ['disk/a', 'disk/backup', 'home', 'data']) mkdirSync(join(work, d), { recursive: true });
  bigFile(join(work, 'disk', 'a', 'movie.mkv'), head);
  bigFile(join(work, 'disk', 'backup', 'movie.mkv'), head);
  session = startSession(built.invoke, { HOME: join(work, 'home'), XDG_DATA_HOME: '', ZELTO_DATA_DIR: join(work, 'data') });
});

after(async () => {
  await browser?.close();
  await server?.close();
  await session?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('dlg').open, null, { timeout: scaled(30000) });
const statusTexts = (page) =>
  page.evaluate(() => {
    const seen = [];
    const watch = new MutationObserver(() => {
      const t = document.getElementById('dupStatus')?.textContent;
      if (t && seen.at(-1) !== t) seen.push(t);
    });
    watch.observe(document.getElementById('dlg'), { subtree: true, childList: true, characterData: true });
    window.__dupStatus = seen;
  });

test('on the preview: sizes, progress, groups, and a kept second copy opening the plan review', async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.goto(server.url);
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  await page.click('#dupBtn');
  await page.waitForSelector('#dlg[open] #dupMin');
  assert.deepEqual(await page.$$eval('#dupMin option', (o) => o.map((e) => e.value)), ['64', '256', '1024']);
  assert.equal(await page.inputValue('#dupMin'), '64');
  await statusTexts(page);
  await page.click('#dupFind');
  await page.waitForSelector('#dlg ol.dups [data-pick]');
  const seen = await page.evaluate(() => window.__dupStatus);
  assert.ok(seen.some((t) => t.startsWith('Reading files')) && seen.some((t) => t.startsWith('Comparing')), seen.join(' | '));
  assert.equal(await page.locator('[data-pick]').count(), 2);
  assert.equal(await page.locator('[data-rebuild]').count(), 2);
  assert.equal(await page.isDisabled('#dupMove'), true);

  await page.check('[data-pick="0"]');
  await page.check('input[name="dupKeep0"][value="1"]');
  assert.equal(await page.isDisabled('#dupMove'), false);
  const copies = await page.$$eval('input[name="dupKeep0"] + .mono', (s) => s.map((e) => e.textContent));
  await page.click('#dupMove');
  await page.waitForSelector('#dlg[open] #planRun');
  const moved = await page.$$eval('#dlg .op-path code:first-child', (c) => c.map((e) => e.getAttribute('title')));
  assert.deepEqual(moved, [copies[0], copies[2]], 'the other copies, in their listed order');
  assert.equal(await page.textContent('#dlg .ai-text'), 'Move 2 items to the holding folder');
  assert.deepEqual(problems, []);
  await context.close();
});

test('with the real back end: the extra copy is held, and Undo brings it back', { skip: skipReal }, async () => {
  const disk = join(work, 'disk');
  const before = contents(disk);
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await bridgeContext(context, session, work);
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('version')?.textContent);
  await page.fill('#root', disk);
  await page.click('#scanForm button[type="submit"]');
  // The search is of the mapped folder: the side bar's button waits for the map.
  await page.waitForSelector('#crumbs strong.crumb');
  await page.waitForFunction(() => !document.body.classList.contains('is-scanning'));
  await page.click('#dupBtn');
  await page.click('#dupFind');
  await page.waitForSelector('#dlg [data-pick="0"]', { timeout: scaled(60000) });
  const copies = await page.$$eval('input[name="dupKeep0"] + .mono', (s) => s.map((e) => e.textContent));
  // The two folders are equal, so they are one folder group, shortest path first.
  assert.deepEqual(copies, [join(disk, 'a'), join(disk, 'backup')]);
  await page.check('[data-pick="0"]');
  await page.check('input[name="dupKeep0"][value="1"]');
  await page.click('#dupMove');
  await page.waitForSelector('#dlg[open] #planRun', { timeout: scaled(60000) });
  await page.click('#planRun');
  await dialogClosed(page);
  await page.waitForSelector('#toast:not([hidden]) .toast-act', { timeout: scaled(30000) });
  assert.equal(existsSync(join(disk, 'a')), false, 'the first copy is held');
  const held = join(work, 'home', 'Zelto Holding', 'duplicates');
  assert.ok(existsSync(held), 'in the holding folder of the private home');
  await page.click('#toast .toast-act');
  await page.waitForFunction(() => /undone/i.test(document.getElementById('toast')?.textContent ?? ''), null, { timeout: scaled(30000) });
  assert.deepEqual(contents(disk), before, 'undone byte for byte');
  assert.deepEqual(problems, []);
  await context.close();
});
