// The photo and text viewers on the simulated back end: the photo demo's 3000 images,
// its keys, zoom, strip and full window, and a text file of the sample listing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const shared = useBrowser();

async function photos() {
  const opened = await openPage(shared.browser, { viewport: { width: 1200, height: 800 } });
  await opened.page.goto(`${shared.server.url}?lang=en&demo=photos`);
  await opened.page.waitForSelector('#viewer .vw-thumb');
  return opened;
}

const count = (page) => page.textContent('#vwCount');

test('photo demo: keys move through 3000 images and the history; the strip stays small', async () => {
  const { context, page, problems } = await photos();
  assert.equal(await count(page), '1 / 3000');
  assert.equal(await page.textContent('.vw-title strong'), 'IMG_1001.jpg');
  const rendered = await page.$$eval('.vw-thumb', (t) => t.length);
  assert.ok(rendered > 5 && rendered < 60, `${rendered} thumbnails exist`);
  assert.equal(await page.getAttribute('.vw-thumb.is-on', 'data-i'), '0');

  const steps = [
    ['ArrowLeft', '3000 / 3000'],
    ['ArrowRight', '1 / 3000'],
    ['Space', '2 / 3000'],
    ['PageDown', '3 / 3000'],
    ['PageUp', '2 / 3000'],
    ['End', '3000 / 3000'],
    ['Home', '1 / 3000'],
    ['Alt+ArrowLeft', '3000 / 3000'],
    ['Alt+ArrowLeft', '2 / 3000'],
    ['Alt+ArrowRight', '3000 / 3000'],
  ];
  for (const [key, shown] of steps) {
    await page.keyboard.press(key);
    assert.equal(await count(page), shown, key);
  }
  // Far along the strip, only the thumbnails near the current one exist.
  await page.waitForFunction(() => document.querySelector('.vw-thumb.is-on')?.dataset.i === '2999');
  const near = await page.$$eval('.vw-thumb', (t) => t.map((x) => Number(x.dataset.i)));
  assert.ok(Math.min(...near) > 2900, `rendered from ${Math.min(...near)}`);
  await page.click('.vw-thumb[data-i="2990"]');
  assert.equal(await count(page), '2991 / 3000');
  // The thumbnail requests fail in the preview; each falls back to the image itself.
  await page.waitForFunction(() => [...document.querySelectorAll('.vw-thumb img')].every((i) => i.src.startsWith('data:')));
  assert.deepEqual(problems, []);
  await context.close();
});

test('photo demo: zoom steps, fit, 100 % and the full window', async () => {
  const { context, page, problems } = await photos();
  await page.waitForFunction(() => document.querySelector('#vwSub').textContent.includes('×'));
  // The sample pictures are smaller than the pane: fitted at 100 %.
  assert.equal(await page.textContent('#vwPct'), '100%');
  assert.ok(await page.isDisabled('#vwOut'));
  await page.keyboard.press('+');
  assert.equal(await page.textContent('#vwPct'), '125%');
  await page.keyboard.press('+');
  assert.equal(await page.textContent('#vwPct'), '150%');
  await page.keyboard.press('-');
  assert.equal(await page.textContent('#vwPct'), '125%');
  await page.keyboard.press('0');
  assert.equal(await page.textContent('#vwPct'), '100%');
  await page.click('#vwPct');
  assert.equal(await page.textContent('#vwPct'), '200%', 'a fitted small image toggles to 200 %');
  const canPan = () => page.evaluate(() => document.getElementById('vwPan').classList.contains('can-pan'));
  assert.equal(await canPan(), false, 'at 200 % the picture still fits');
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  assert.equal(await page.textContent('#vwPct'), '400%');
  assert.equal(await canPan(), true);
  await page.keyboard.press('1');
  assert.equal(await page.textContent('#vwPct'), '100%');

  await page.keyboard.press('f');
  assert.ok(await page.evaluate(() => document.getElementById('viewer').classList.contains('is-full')));
  assert.match(await page.getAttribute('#vwFull', 'title'), /^Restore \(F · Esc\)$/);
  await page.keyboard.press('Escape');
  assert.ok(await page.evaluate(() => !document.getElementById('viewer').classList.contains('is-full')));
  assert.match(await page.getAttribute('#vwFull', 'title'), /^Maximize \(F\)$/);
  await page.keyboard.press('Escape');
  assert.equal(await page.$('#viewer'), null, 'a second Escape closes the viewer');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a text file of the listing opens in the text viewer', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1200, height: 800 } });
  await page.goto(`${shared.server.url}?lang=en&demo=list`);
  await page.click('.ins-row[data-file$="notes.txt"]');
  await page.click('[data-file-act="open"]');
  await page.waitForSelector('#viewer pre.vw-text');
  assert.equal(await page.textContent('.vw-title strong'), 'notes.txt');
  assert.equal(await page.textContent('#vwSub'), '2.3 KB · UTF-8');
  assert.match(await page.textContent('pre.vw-text'), /Shopping list/);
  assert.deepEqual(await page.$$eval('.vw-tools button', (b) => b.map((x) => x.id)), ['vwExternal', 'vwClose']);
  await page.click('#vwClose');
  assert.equal(await page.$('#viewer'), null);
  assert.deepEqual(problems, []);
  await context.close();
});
