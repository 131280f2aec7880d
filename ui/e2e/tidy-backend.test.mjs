// Relocate, rename, history and start-up recovery with the program's own back end behind the
// page's bridge (a zelto-invoke session over a data folder of its own), on folders made
// here: the files really move, come back byte for byte, and the journal's unfinished step
// is offered once and resolved.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, contents, startSession } from './backend.mjs';
import { launch, openPage, scaled, serve } from './harness.mjs';

const built = builtBackEnd();
const skip = built ? false : 'the back end is not built (run ./scripts/build)';

let server;
let browser;
let work;
let disk;
let dest;
let data;
// Every session started, so that one a failed test left open still ends with the file.
const sessions = [];
const track = (env) => {
  const s = startSession(built.invoke, env);
  sessions.push(s);
  return s;
};

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'zelto-ui-tidy-'));
  disk = join(work, 'disk');
  dest = join(work, 'dest');
  data = join(work, 'data');
  const album = join(disk, 'Music', 'Album');
  mkdirSync(album, { recursive: true });
  mkdirSync(join(disk, 'Projects', 'site'), { recursive: true });
  mkdirSync(dest, { recursive: true });
  for (let i = 1; i <= 5; i += 1) {
    const bytes = Buffer.alloc(200_000 + i * 1000);
    for (let j = 0; j < bytes.length; j += 1) bytes[j] = (j * 31 + i) & 0xff;
    writeFileSync(join(album, `0${i} - Track.mp3`), bytes);
  }
  writeFileSync(join(album, 'cover.jpg'), Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]));
  writeFileSync(join(disk, 'Projects', 'site', 'package.json'), '{"name":"site"}\n');
  server = await serve();
  browser = await launch();
});

after(async () => {
  await Promise.all(sessions.map((s) => s.close()));
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** The page over a fresh session of the back end; pick_folder answers `dest` as the dialog would. */
async function open(session) {
  const opened = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  const picker = {
    call: (cmd, args) => (cmd === 'pick_folder' ? Promise.resolve({ ok: true, value: dest }) : session.call(cmd, args)),
    onEvent: (fn) => session.onEvent(fn),
  };
  await bridgeContext(opened.context, picker, work);
  await opened.page.goto(`${server.url}`);
  await opened.page.waitForFunction(() => document.getElementById('version')?.textContent);
  return opened;
}

async function mapDisk(page) {
  await page.fill('#root', disk);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('#panel .frow', { timeout: scaled(30000) });
}

const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('dlg').open, null, { timeout: scaled(30000) });

test('relocate a folder, undo it from the history byte for byte, rename it', { skip }, async () => {
  const session = track({ ZELTO_DATA_DIR: data });
  const { context, page, problems } = await open(session);
  await mapDisk(page);
  await page.click('.side-cat[data-cat="music"]');
  await page.waitForSelector('#panel .frow.is-on');
  const folder = await page.getAttribute('#panel .frow.is-on', 'data-path');
  const name = folder.slice(folder.lastIndexOf('/') + 1);
  const before = contents(folder);
  assert.ok(Object.keys(before).length >= 6, folder);
  await page.click('#folderBar [data-act="relocate"]');
  await page.waitForSelector('#dlg[open] .modes');
  await page.click('[data-mode="move"]');
  assert.equal(await page.isDisabled('#relRun'), true, 'no destination yet');
  await page.click('#relPick');
  await page.waitForSelector('#relCheck .check.ok', { timeout: scaled(30000) });
  assert.equal(await page.textContent('#relDst'), join(dest, name));
  await page.click('#relRun');
  await dialogClosed(page);
  assert.deepEqual(contents(join(dest, name)), before, 'the folder is at its new place');
  assert.equal(existsSync(folder), false);
  await page.waitForSelector('#toast:not([hidden]) .toast-act');

  await page.click('#historyBtn');
  await page.waitForSelector('#dlg[open] ol.history > li [data-undo]');
  assert.equal(await page.getAttribute('ol.history > li:first-child .op-path code', 'title'), folder);
  await page.click('ol.history > li:first-child [data-undo]');
  await page.waitForFunction(() => document.querySelector('ol.history > li:first-child .op-done'), null, { timeout: scaled(30000) });
  assert.deepEqual(contents(folder), before, 'undone byte for byte');
  assert.equal(existsSync(join(dest, name)), false);
  await page.click('#dlg [data-close]');

  // While the folder was away its category left the map; it is chosen again.
  await page.click('.side-cat[data-cat="music"]', { timeout: scaled(30000) });
  await page.waitForSelector(`#panel .frow.is-on[data-path="${folder}"]`, { timeout: scaled(30000) });
  await page.click('#folderBar [data-act="rename"]');
  await page.waitForSelector('#dlg[open] #renName');
  assert.equal(await page.inputValue('#renName'), name);
  await page.fill('#renName', `${name} 2`);
  await page.waitForSelector('#renCheck .check.ok');
  await page.press('#renName', 'Enter');
  await dialogClosed(page);
  assert.deepEqual(contents(`${folder} 2`), before, 'renamed');
  assert.equal(existsSync(folder), false);
  assert.deepEqual(problems, []);
  await context.close();
  await session.close();
});

test('an unfinished step opens the recovery dialog at start; rolled back, the next start opens nothing', { skip }, async () => {
  const own = join(work, 'data-recover');
  mkdirSync(join(own, 'journal'), { recursive: true });
  // A rename that reached the disk before its "done" line, and one that never started.
  const finishedFrom = join(work, 'crash', 'old-name');
  const finishedTo = join(work, 'crash', 'new-name');
  mkdirSync(finishedTo, { recursive: true });
  mkdirSync(join(work, 'crash', 'untouched'));
  writeFileSync(join(finishedTo, 'a.txt'), 'kept\n');
  const line = (seq, src, name) =>
    JSON.stringify({ plan_id: 'pln_crashed', seq, op: { op: 'rename', src, new_name: name }, phase: 'begin', at: 1_700_000_000 });
  writeFileSync(join(own, 'journal', 'journal.jsonl'), `${line(0, finishedFrom, 'new-name')}\n${line(1, join(work, 'crash', 'untouched'), 'never')}\n`);

  let session = track({ ZELTO_DATA_DIR: own });
  let opened = await open(session);
  await opened.page.waitForSelector('#dlg[open] #recBack', { timeout: scaled(30000) });
  assert.equal(await opened.page.isVisible('#recKeep'), true, 'a finished step can be kept');
  assert.equal(await opened.page.$$eval('#dlg .dlg-body ol.ops > li', (l) => l.length), 2);
  await opened.page.click('#recBack');
  await dialogClosed(opened.page);
  await opened.page.waitForSelector('#toast:not([hidden])');
  assert.ok(existsSync(join(finishedFrom, 'a.txt')) && !existsSync(finishedTo), 'the finished rename is rolled back');
  assert.deepEqual(opened.problems, []);
  await opened.context.close();
  await session.close();

  session = track({ ZELTO_DATA_DIR: own });
  opened = await open(session);
  // Whatever the page asked at start has been answered once our own question is.
  assert.deepEqual(await opened.page.evaluate(() => window.__ZELTO__.invoke('recover_list')), []);
  await opened.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  assert.equal(await opened.page.evaluate(() => document.getElementById('dlg').open), false);
  assert.deepEqual(opened.problems, []);
  await opened.context.close();
  await session.close();
});
