// The batch rename dialog on the real back end: a music folder of tagged MP3s (made by
// lame and id3v2 for the renamer's tests) is scanned and previewed by the real commands,
// its plan run from the plan review and undone from the toast.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, contents, startSession } from './backend.mjs';
import { openPage, scaled, useBrowser } from './harness.mjs';

const built = builtBackEnd();
const skip = built ? false : 'the back end is not built (run ./scripts/build)';
const buildDir = join(fileURLToPath(new URL('.', import.meta.url)), '..', '..', 'build');
const shared = useBrowser();
let work;
let session;
before(async () => {
  if (skip) return;
  const fixtures = join(process.env.ZELTO_BUILD_DIR ?? buildDir, 'rename', 'meta-fixtures');
  execFileSync(fileURLToPath(new URL('../../rename/tests/make_fixtures.sh', import.meta.url)), [fixtures]);
  work = mkdtempSync(join(tmpdir(), 'zelto-rename-ui-'));
  mkdirSync(join(work, 'disk', 'Music'), { recursive: true });
  for (const f of ['song.mp3', 'blank-title.mp3', '01 - Artist - Song.mp3']) {
    copyFileSync(join(fixtures, f), join(work, 'disk', 'Music', f));
  }
  session = startSession(built.invoke, { ZELTO_DATA_DIR: join(work, 'data') });
});
after(async () => {
  await session?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The page has started once its last start-up command (ai_config) is answered; the folder
// field gets its default before that, so typing goes after it. Answers are counted by
// command, so a test can wait for the map's refresh after a run.
async function started(context, page) {
  await context.addInitScript(() => {
    const bridge = window.__ZELTO__;
    const call = bridge.invoke.bind(bridge);
    window.__answered = new Map();
    bridge.invoke = (cmd, args) => call(cmd, args).finally(() => window.__answered.set(cmd, (window.__answered.get(cmd) ?? 0) + 1));
  });
  return () => page.waitForFunction(() => window.__answered?.has('ai_config'), null, { timeout: scaled(30000) });
}

test('a music folder is previewed from its tags, renamed and undone by the real back end', { skip }, async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1400, height: 900 } });
  await bridgeContext(context, session, work);
  const ready = await started(context, page);
  const music = join(work, 'disk', 'Music');
  await page.goto(shared.server.url);
  await ready();
  await page.fill('#root', join(work, 'disk'));
  await page.click('#scanForm button[type="submit"]');
  await page.click('.side-cat[data-cat="music"]:not([disabled])', { timeout: scaled(30000) });
  await page.click('#folderBar [data-act="batch-rename"]');
  await page.waitForSelector('#dlg[open] #brOut .check');

  assert.equal(await page.$('#brPreset'), null);
  assert.equal(await page.inputValue('#brTpl'), '{artist}/{album}/{track:2} {song}.{ext}');
  assert.equal(await page.textContent('#brOut .check.ok'), '2 to rename · 0 unchanged');
  const lines = await page.$$eval('#brOut .ops li .op-path code:last-child', (c) => c.map((x) => x.textContent));
  assert.deepEqual(lines, [`→ ${music}/Artist/Album/03 V1 Song.mp3`, `→ ${music}/Artist/Album/03 Song.mp3`]);
  assert.equal(await page.textContent('#brOut .check.bad'), '01 - Artist - Song.mp3 No value found for {album} in the rule.');
  assert.equal(await page.isEnabled('#brPlan'), true);

  // The plan review runs both renames into the folders the rule names; Undo in the toast
  // puts every file back under its old name and removes the folders the run made.
  const before = contents(music);
  const scans = await page.evaluate(() => window.__answered.get('scan_after_change') ?? 0);
  await page.click('#brPlan');
  await page.waitForSelector('#dlg[open] .plan-review');
  assert.equal(await page.$$eval('#dlg .plan-review > li', (l) => l.length), 2);
  await page.click('#planRun');
  await page.waitForFunction(() => !document.getElementById('dlg').open && !!document.querySelector('#toast:not([hidden]) .toast-act'), null, {
    timeout: scaled(30000),
  });
  assert.deepEqual(contents(music), {
    '01 - Artist - Song.mp3': before['01 - Artist - Song.mp3'],
    'Artist/Album/03 Song.mp3': before['song.mp3'],
    'Artist/Album/03 V1 Song.mp3': before['blank-title.mp3'],
  });
  assert.match(await page.textContent('#toast'), /^Done: 2 items tidied\./);
  await page.click('#toast .toast-act');
  await page.waitForFunction(() => document.querySelector('#toast:not([hidden])')?.textContent.startsWith('Undone'), null, {
    timeout: scaled(30000),
  });
  assert.deepEqual(contents(music), before, 'undone byte for byte');
  assert.deepEqual(readdirSync(music).sort(), ['01 - Artist - Song.mp3', 'blank-title.mp3', 'song.mp3']);

  // A rule typed by the user, sent to the real preview once the map is read again.
  await page.waitForFunction((n) => (window.__answered.get('scan_after_change') ?? 0) >= n + 2, scans, { timeout: scaled(30000) });
  await page.click('#folderBar [data-act="batch-rename"]');
  await page.waitForSelector('#dlg[open] #brOut .check.ok');
  await page.fill('#brTpl', '{track:2} {artist} - {song}.{ext}');
  await page.press('#brTpl', 'Enter');
  await page.waitForFunction(() => document.querySelector('#brOut .check')?.textContent.startsWith('3 to rename'));
  const renamed = await page.$$eval('#brOut .ops li .op-path code:last-child', (c) => c.map((x) => x.textContent));
  assert.deepEqual(renamed, [`→ ${music}/01 Artist - Song.mp3`, `→ ${music}/03 Artist - V1 Song.mp3`, `→ ${music}/03 Artist - Song.mp3`]);
  assert.deepEqual(readdirSync(music).sort(), ['01 - Artist - Song.mp3', 'blank-title.mp3', 'song.mp3'], 'a preview changes nothing');
  assert.deepEqual(problems, []);
  await context.close();
});
