// The music player with the program's own back end behind the page's bridge, on click
// tracks that sox makes here: a track of a folder opens the player over its folder, plays,
// is analysed and drawn; its controls and keys follow the order and are remembered.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { clickTrack } from '../tests/music/worklet-shim.mjs';
import { bridgeContext, builtBackEnd, placeWithPlayer, startSession } from './backend.mjs';
import { launch, openPage, scaled, serve } from './harness.mjs';

const built = builtBackEnd();
let sox = true;
try {
  execFileSync('sox', ['--version'], { stdio: 'ignore' });
} catch {
  sox = false;
}
const skip = !built ? 'the back end is not built (run ./scripts/build)' : !sox ? 'sox is missing' : false;

let server;
let browser;
let work;
let music;
let session;

const FOLDERS = {
  'Jazz Standards': ['01 Blue in Green.wav', '02 So What.wav', '03 Freddie.wav'],
  '클래식 모음': ['Sonata.wav'],
  xyz: ['a.wav'],
};

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'zelto-ui-music-'));
  music = join(work, 'Music');
  mkdirSync(join(work, 'data'), { recursive: true });
  for (const [folder, names] of Object.entries(FOLDERS)) {
    mkdirSync(join(music, folder), { recursive: true });
    names.forEach((name, i) => clickTrack(join(music, folder, name), 120 + i * 10, 12));
  }
  const exe = placeWithPlayer(join(work, 'bin'), built);
  session = startSession(exe, { ZELTO_DATA_DIR: join(work, 'data') });
  server = await serve();
  browser = await launch(['--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader']);
});

after(async () => {
  await browser?.close();
  await server?.close();
  await session?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** A workspace over one folder, with what local storage should hold before the page runs. */
async function folder(name, stored = null) {
  const opened = await openPage(browser, { viewport: { width: 1280, height: 860 } });
  await bridgeContext(opened.context, session, music);
  if (stored !== null) await opened.context.addInitScript((s) => localStorage.setItem('zelto.music', s), stored);
  const { page } = opened;
  const dir = join(music, name);
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('version')?.textContent);
  await page.fill('#root', dir);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector(`.ins-row[data-file="${join(dir, FOLDERS[name][0])}"]`, { timeout: scaled(30000) });
  return { ...opened, dir };
}

/** Double-clicks the track's row of the file table; marks the element that had the focus. */
async function openTrack(page, dir, file) {
  await page.dblclick(`tr[data-entry="${join(dir, file)}"]`);
  await page.waitForSelector('.mu-root');
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zelto.music') ?? '{}'));
const label = (page, act) => page.getAttribute(`.mu-btn[data-act="${act}"]`, 'aria-label');

test('a track of "Jazz Standards" opens the player: analog, listed, playing, analysed and drawn', { skip }, async () => {
  const { context, page, problems, dir } = await folder('Jazz Standards');
  await openTrack(page, dir, '02 So What.wav');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.act), 'toggle');
  assert.equal(await page.getAttribute('.mu-root', 'data-mood'), 'analog');
  assert.equal(await page.textContent('.mu-h-main'), 'Jazz Standards');
  assert.deepEqual(await page.$$eval('.mu-row .mu-name', (r) => r.map((x) => x.textContent)), FOLDERS['Jazz Standards']);
  await page.waitForSelector('.mu-root[data-playing="true"]', { timeout: scaled(30000) });
  assert.equal(await page.textContent('.mu-track'), '02 So What');
  assert.equal(await page.textContent('.mu-sub'), '2 / 3');
  assert.equal(await page.getAttribute('.mu-row[data-i="1"]', 'aria-current'), 'true');
  // The analysis runs (the worklet's level reaches the stage) and frames keep coming.
  await page.waitForFunction(() => Number(document.querySelector('.mu-stage')?.dataset.level) > 0, null, { timeout: scaled(30000) });
  assert.equal(await page.getAttribute('.mu-root', 'data-analysis'), null);
  const mode = await page.getAttribute('.mu-stage', 'data-renderer');
  assert.ok(mode === 'webgl2' || mode === 'canvas2d', `renderer ${mode}`);
  const frames = Number(await page.getAttribute('.mu-stage', 'data-frames'));
  await page.waitForFunction((n) => Number(document.querySelector('.mu-stage').dataset.frames) > n, frames);
  await page.waitForFunction(() => !document.querySelector('.mu-seek').disabled);

  // Next, previous within 3 s, shuffle and the repeat cycle, each kept in "zelto.music".
  await page.click('.mu-btn[data-act="next"]');
  await page.waitForFunction(() => document.querySelector('.mu-sub').textContent === '3 / 3');
  await page.click('.mu-btn[data-act="prev"]');
  await page.waitForFunction(() => document.querySelector('.mu-sub').textContent === '2 / 3');
  assert.equal(await label(page, 'repeat'), 'Repeat all');
  await page.click('.mu-btn[data-act="repeat"]');
  assert.equal(await label(page, 'repeat'), 'Repeat one');
  assert.equal((await stored(page)).repeat, 'one');
  await page.click('.mu-btn[data-act="repeat"]');
  assert.equal(await page.getAttribute('.mu-btn[data-act="repeat"]', 'aria-pressed'), 'false');
  assert.equal((await stored(page)).repeat, 'off');
  await page.click('.mu-btn[data-act="shuffle"]');
  assert.equal(await page.getAttribute('.mu-btn[data-act="shuffle"]', 'aria-pressed'), 'true');
  assert.deepEqual(await stored(page), { shuffle: true, repeat: 'off', volume: 0.8, mood: 'analog' });
  // Space pauses (the focus is on no button after a click on the stage's veil).
  await page.click('.mu-track');
  await page.keyboard.press('Space');
  await page.waitForSelector('.mu-root[data-playing="false"]');
  assert.equal(await page.textContent('.mu-state'), 'Paused');

  // Escape closes it and gives the focus back.
  await page.keyboard.press('Escape');
  assert.equal(await page.$('.mu-root'), null);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.entry), join(dir, '02 So What.wav'));
  assert.ok(await page.evaluate(() => [...document.body.children].every((el) => !el.inert)));
  assert.deepEqual(problems, []);
  await context.close();
});

test('a stored repeat "sometimes" and volume 7 read as repeat all at 100 %', { skip }, async () => {
  const { context, page, problems, dir } = await folder('Jazz Standards', '{"repeat":"sometimes","volume":7}');
  await openTrack(page, dir, '01 Blue in Green.wav');
  assert.equal(await label(page, 'repeat'), 'Repeat all');
  assert.equal(await page.textContent('.mu-volout'), '100%');
  assert.equal(await page.inputValue('.mu-volume'), '1');
  await page.keyboard.press('Escape');
  assert.deepEqual(problems, []);
  await context.close();
});

for (const [name, mood] of [['클래식 모음', 'studio'], ['xyz', 'midnight']]) {
  test(`folder "${name}" opens as ${mood}`, { skip }, async () => {
    const { context, page, problems, dir } = await folder(name);
    await openTrack(page, dir, FOLDERS[name][0]);
    assert.equal(await page.getAttribute('.mu-root', 'data-mood'), mood);
    assert.equal(await page.getAttribute(`.mu-swatch[data-mood="${mood}"]`, 'aria-checked'), 'true');
    await page.waitForSelector('.mu-root[data-playing="true"]', { timeout: scaled(30000) });
    await page.keyboard.press('Escape');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("a double click on a track of the inspector's list opens the player on it, once", { skip }, async () => {
  const { context, page, problems, dir } = await folder('Jazz Standards');
  await page.dblclick(`.ins-row[data-file="${join(dir, '03 Freddie.wav')}"]`);
  await page.waitForSelector('.mu-root');
  assert.equal(await page.textContent('.mu-track'), '03 Freddie');
  assert.equal(await page.textContent('.mu-sub'), '3 / 3');
  assert.equal(await page.locator('.mu-root').count(), 1);
  await page.keyboard.press('Escape');
  assert.equal(await page.$('.mu-root'), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test('without its picture pack the player plays over the static background', { skip }, async () => {
  const { context, page, problems, dir } = await folder('xyz');
  await context.route(/\/assets\/_zelto-pack-[^/]*\.js$/, (route) => route.abort());
  await openTrack(page, dir, 'a.wav');
  await page.waitForSelector('.mu-stage[data-renderer="static"]');
  await page.waitForSelector('.mu-root[data-playing="true"]', { timeout: scaled(30000) });
  assert.ok(await page.isHidden('.mu-stage canvas'));
  await page.keyboard.press('Escape');
  assert.deepEqual(problems, []);
  await context.close();
});
