// The holding area dialog with the program's own back end behind the page's bridge and a
// private HOME: items listed by area, a picked one sent to the real Trash after the
// confirmation, and what is left listed again.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, startSession } from './backend.mjs';
import { launch, openPage, serve } from './harness.mjs';

const built = builtBackEnd();
const skip = built ? false : 'the back end is not built (run ./scripts/build)';

let server;
let browser;
let work;
let session;
let home;

function batch(area, name, bytes, at) {
  const dir = join(home, 'Zelto Holding', area, name);
  mkdirSync(join(dir, 'home_x'), { recursive: true });
  writeFileSync(join(dir, 'home_x', 'f.bin'), Buffer.alloc(bytes, 1));
  utimesSync(dir, at, at);
  return dir;
}

before(async () => {
  if (skip) return;
  work = realpathSync(mkdtempSync(join(tmpdir(), 'zelto-ui-hold-')));
  home = join(work, 'home');
  mkdirSync(join(work, 'data'), { recursive: true });
  batch('duplicates', 'b1', 2048, 2000);
  batch('duplicates', 'b2', 1024, 1000);
  batch('rebuildable', 'r1', 4096, 3000);
  session = startSession(built.invoke, { HOME: home, XDG_DATA_HOME: '', ZELTO_DATA_DIR: join(work, 'data') });
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  await session?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const listed = (page) =>
  page.$$eval('#dlg .hold-group', (groups) =>
    groups.map((g) => `${g.dataset.area}: ${[...g.querySelectorAll('[data-pick]')].map((b) => b.dataset.pick.split('/').pop()).join(' ')}`),
  );

test('the holding dialog lists by area and sends a picked item to the Trash', { skip }, async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1280, height: 860 } });
  await bridgeContext(context, session, work);
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('version')?.textContent);
  await page.fill('#root', work);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('#holdBtn');
  await page.click('#holdBtn');
  await page.waitForSelector('#dlg .hold-group');
  assert.deepEqual(await listed(page), ['duplicates: b1 b2', 'rebuildable: r1']);
  assert.equal(await page.isDisabled('#holdTrash'), true);
  const b2 = join(home, 'Zelto Holding', 'duplicates', 'b2');
  await page.check(`[data-pick="${b2}"]`);
  assert.match(await page.textContent('#holdTrash'), /1/);
  await page.click('#holdTrash');
  await page.waitForSelector('#holdGo');
  // Cancelling keeps the pick.
  await page.click('#holdBack');
  await page.waitForSelector('#holdTrash:not([disabled])');
  assert.equal(await page.isChecked(`[data-pick="${b2}"]`), true);
  await page.click('#holdTrash');
  await page.click('#holdGo');
  await page.waitForFunction(() => !document.getElementById('holdGo') && document.querySelectorAll('#dlg .hold-group').length > 0);
  assert.deepEqual(await listed(page), ['duplicates: b1', 'rebuildable: r1']);
  assert.equal(await page.isDisabled('#holdTrash'), true);
  assert.equal(existsSync(b2), false);
  assert.equal(existsSync(join(home, '.local/share/Trash/info/b2.trashinfo')), true);
  assert.deepEqual(problems, []);
  await context.close();
});
