// The viewers with the program's own back end behind the page's bridge (a zelto-invoke
// session with the libmpv stand-in beside it), on files that ffmpeg makes here: a WebM
// plays in the page with its SRT cue, an MPEG-4 Part 2 Matroska goes to the player, the
// photo viewer shows its strip and the text viewer an EUC-KR file; cues that overlap
// (SRT, and simultaneous ASS lines) are on screen together.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bridgeContext, builtBackEnd, placeWithPlayer, startSession } from './backend.mjs';
import { launch, openPage, scaled, serve } from './harness.mjs';

const built = builtBackEnd();
const skip = built ? false : 'the back end is not built (run ./scripts/build)';

let server;
let browser;
let work;
let media;
let session;
let log;

function ffmpeg(...args) {
  execFileSync('ffmpeg', ['-v', 'error', '-nostdin', '-y', ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
}

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'zelto-ui-backend-'));
  media = join(work, 'Media');
  execFileSync('mkdir', ['-p', media, join(work, 'data')]);
  const colour = ['-f', 'lavfi', '-i', 'color=c=0x2060d0:size=320x240:rate=25', '-f', 'lavfi', '-i', 'sine=frequency=440'];
  ffmpeg(...colour, '-t', '6', '-c:v', 'libvpx-vp9', '-c:a', 'libopus', '-pix_fmt', 'yuv420p', join(media, 'clip.webm'));
  ffmpeg(...colour, '-t', '2', '-c:v', 'mpeg4', '-c:a', 'libmp3lame', join(media, 'old.mkv'));
  for (const [i, size] of [[1, '640x480'], [2, '480x640'], [3, '800x600']]) {
    ffmpeg('-f', 'lavfi', '-i', `testsrc=size=${size}`, '-frames:v', '1', join(media, `p${i}.png`));
  }
  // A cue whose text decodes to markup: it must stay words on the screen.
  writeFileSync(join(media, 'clip.srt'), '1\n00:00:00,000 --> 00:00:05,500\nHello &lt;img src=x onerror=alert(1)&gt; there\n');
  // A long cue with a short one inside it, and two ASS lines at the same time.
  copyFileSync(join(media, 'clip.webm'), join(media, 'pair.webm'));
  writeFileSync(join(media, 'pair.srt'), '1\n00:00:00,500 --> 00:00:05,800\nThe long line\n\n2\n00:00:02,000 --> 00:00:03,000\nThe short one\n');
  copyFileSync(join(media, 'clip.webm'), join(media, 'duo.webm'));
  writeFileSync(
    join(media, 'duo.ass'),
    '[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n' +
      'Dialogue: 0,0:00:01.00,0:00:05.00,Sign,,0,0,0,,{\\an8}EXIT\nDialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,,Run, now!\n',
  );
  // "안녕하세요" in EUC-KR.
  writeFileSync(join(media, 'notes.txt'), Buffer.from([0xbe, 0xc8, 0xb3, 0xe7, 0xc7, 0xcf, 0xbc, 0xbc, 0xbf, 0xe4, 0x0a]));
  log = join(work, 'mpv.log');
  const exe = placeWithPlayer(join(work, 'bin'), built);
  session = startSession(exe, { ZELTO_DATA_DIR: join(work, 'data'), FAKE_MPV_LOG: log });
  server = await serve();
  browser = await launch(['--autoplay-policy=no-user-gesture-required']);
});

after(async () => {
  await browser?.close();
  await server?.close();
  await session?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function workspace() {
  const opened = await openPage(browser, { viewport: { width: 1280, height: 860 } });
  await bridgeContext(opened.context, session, media);
  const { page } = opened;
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('version')?.textContent);
  await page.fill('#root', media);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector(`.ins-row[data-file="${join(media, 'clip.webm')}"]`, { timeout: scaled(30000) });
  return opened;
}

async function open(page, name) {
  await page.click(`.ins-row[data-file="${join(media, name)}"]`);
  await page.click('[data-file-act="open"]');
}

test('a WebM plays in the page with its SRT cue shown as plain text', { skip }, async () => {
  const { context, page, problems } = await workspace();
  await open(page, 'clip.webm');
  await page.waitForSelector('#viewer #vwVideo');
  await page.waitForFunction(() => {
    const v = document.getElementById('vwVideo');
    return v.readyState >= 2 && v.currentTime > 0.3 && !v.hidden;
  }, null, { timeout: scaled(30000) });
  assert.match(await page.textContent('#vwSub'), / · VP9 · Opus$/);
  await page.waitForFunction(() => document.getElementById('vwCue').textContent.length > 0, null, { timeout: scaled(20000) });
  assert.equal(await page.textContent('#vwCue'), 'Hello <img src=x onerror=alert(1)> there');
  assert.equal(await page.$$eval('#vwCue *', (n) => n.length), 0, 'no element made from the cue');
  assert.equal(await page.$eval('#vwSubPick', (s) => s.title), join(media, 'clip.srt'));
  assert.ok(await page.isHidden('#vwFail'));

  // The context menu offers the file, ticked; choosing it remembers it for the video.
  await page.click('.vw-stage', { button: 'right' });
  await page.waitForSelector('.ctx [role="menuitemradio"][aria-checked="true"]');
  assert.equal(await page.textContent('.ctx-head'), 'Subtitles');
  assert.equal(await page.getAttribute('.ctx [aria-checked="true"]', 'title'), join(media, 'clip.srt'));
  await page.click('.ctx [aria-checked="true"]');
  assert.equal(await page.$('.ctx'), null);
  await page.waitForFunction(() => document.querySelector('#vwSubPick').selectedOptions[0].textContent.endsWith('(remembered)'));
  await page.keyboard.press('Escape');
  assert.equal(await page.$('#viewer'), null);
  // The file is still the inspector's: its open button reopens the viewer (the panel may
  // be drawn again under the pointer, so the click is repeated until the viewer is there).
  for (let tries = 0; !(await page.$('#viewer')) && tries < 5; tries += 1) {
    await page.click('[data-file-act="open"]');
    await page.waitForSelector('#viewer', { timeout: scaled(5000) }).catch(() => undefined);
  }
  await page.waitForFunction(() => document.querySelector('#vwSubPick')?.selectedOptions[0]?.textContent.endsWith('(remembered)') === true);
  await page.screenshot({ path: join(work, 'webm.png') });
  assert.deepEqual(problems, []);
  await context.close();
});

// The lines the cue overlay shows at `time`, once the video has data and is held there.
async function linesAt(page, time, want) {
  await page.waitForFunction(() => document.getElementById('vwVideo').readyState >= 2, null, { timeout: scaled(30000) });
  await page.evaluate((t) => {
    const v = document.getElementById('vwVideo');
    v.pause();
    v.currentTime = t;
  }, time);
  const lines = () =>
    page.evaluate(() => [...document.getElementById('vwCue').childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent));
  // The cues arrive on their own time; the overlay follows the held time when they do.
  await page
    .waitForFunction(
      (w) => JSON.stringify([...document.getElementById('vwCue').childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent)) === w,
      JSON.stringify(want),
      { timeout: scaled(20000) },
    )
    .catch(() => undefined);
  assert.deepEqual(await lines(), want);
}

test('overlapping SRT cues and simultaneous ASS lines are shown together', { skip }, async () => {
  const { context, page, problems } = await workspace();
  await open(page, 'pair.webm');
  await page.waitForSelector('#viewer #vwVideo');
  await linesAt(page, 2.5, ['The long line', 'The short one']);
  // After the short cue the long one is still there.
  await linesAt(page, 4, ['The long line']);
  await page.keyboard.press('Escape');
  await open(page, 'duo.webm');
  await page.waitForSelector('#viewer #vwVideo');
  await page.waitForFunction(() => document.getElementById('vwSubPick').title.endsWith('duo.ass'), null, { timeout: scaled(20000) });
  await linesAt(page, 2, ['EXIT', 'Run, now!']);
  assert.deepEqual(problems, []);
  await context.close();
});

test('an MPEG-4 Part 2 Matroska is handed to the player at once', { skip }, async () => {
  const { context, page, problems } = await workspace();
  await open(page, 'old.mkv');
  await page.waitForSelector('#vwFail:not([hidden])');
  await page.waitForFunction(() => document.getElementById('vwFailText').textContent === 'Playing in the Zelto player.');
  assert.ok(await page.isVisible('#vwFailMpv'));
  assert.ok(await page.isHidden('#vwVideo'));
  // The helper starts on its own time; its stand-in library writes what it was started with.
  const argv = () => (existsSync(log) ? readFileSync(log, 'utf8') : '').split('\n').filter((l) => l.startsWith('argv '));
  for (const end = Date.now() + 30000; !argv().length && Date.now() < end; ) await new Promise((r) => setTimeout(r, 50));
  assert.deepEqual(argv(), [`argv --play ${join(media, 'old.mkv')}`]);
  assert.deepEqual(problems, []);
  await context.close();
});

test('photos with their strip, and an EUC-KR text', { skip }, async () => {
  const { context, page, problems } = await workspace();
  await open(page, 'p2.png');
  await page.waitForSelector('#viewer .vw-thumb');
  assert.equal(await page.textContent('#vwCount'), '2 / 3');
  await page.waitForFunction(() => document.getElementById('vwSub').textContent.endsWith('480×640'));
  // Thumbnails come from image_thumb; where it answers none the strip shows the pictures.
  await page.waitForFunction(() => [...document.querySelectorAll('.vw-thumb img')].filter((i) => i.src && i.complete && i.naturalWidth > 0).length === 3);
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.getElementById('vwSub').textContent.endsWith('800×600'));
  await page.keyboard.press('Escape');
  await open(page, 'notes.txt');
  await page.waitForSelector('pre.vw-text');
  assert.equal(await page.textContent('pre.vw-text'), '안녕하세요\n');
  assert.match(await page.textContent('#vwSub'), / · EUC-KR$/);
  assert.deepEqual(problems, []);
  await context.close();
});
