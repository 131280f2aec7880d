import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, serve } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const ready = (page) => page.waitForSelector('#langCode:not(:empty)');

async function visibleTexts(page) {
  return page.$$eval('[data-t]', (els) => els.map((e) => [e.dataset.t, e.textContent]));
}

test('picking Deutsch changes the texts and is remembered after a reload', async () => {
  const { context, page, problems } = await openPage(browser);
  await page.goto(server.url);
  await ready(page);
  assert.equal(await page.textContent('#langCode'), 'EN');
  const english = await visibleTexts(page);

  await page.click('#langBtn');
  assert.equal(await page.getAttribute('#langBtn', 'aria-expanded'), 'true');
  await page.click('#langMenu [data-code="de"]');
  await page.waitForFunction(() => document.documentElement.lang === 'de');
  assert.equal(await page.isHidden('#langMenu'), true);
  assert.equal(await page.textContent('#langCode'), 'DE');

  const german = await visibleTexts(page);
  const changed = german.filter(([, t], i) => t !== english[i][1]);
  assert.ok(changed.length >= german.length / 2, `only ${changed.length} of ${german.length} texts changed`);
  assert.deepEqual(german.filter(([id, t]) => id === t), [], 'no element shows a bare message id');
  assert.notEqual(await page.getAttribute('#langBtn', 'aria-label'), 'nav-language');

  await page.reload();
  await ready(page);
  assert.equal(await page.textContent('#langCode'), 'DE');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
  assert.deepEqual(await visibleTexts(page), german);
  assert.equal(await page.evaluate(() => localStorage.getItem('zelto.lang')), 'de');
  assert.equal(await page.getAttribute('#langMenu [data-code="de"]', 'aria-selected'), 'true');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the language menu works from the keyboard', async () => {
  const { context, page, problems } = await openPage(browser);
  await page.goto(server.url);
  await ready(page);
  await page.click('#langBtn');
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute('data-code'));
  assert.equal(await focused(), 'en', 'opening focuses the selected entry');
  await page.keyboard.press('End');
  assert.equal(await focused(), 'de');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(), 'ko', 'ArrowDown wraps around');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focused(), 'de', 'ArrowUp wraps around');
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#langMenu'), true);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'langBtn');

  await page.click('#langBtn');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.documentElement.lang === 'ja');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'langBtn');

  await page.click('#langBtn');
  await page.click('main h1');
  assert.equal(await page.isHidden('#langMenu'), true, 'a click outside closes the menu');
  assert.deepEqual(problems, []);
  await context.close();
});

test('URL parameters choose the first language and open the menu', async () => {
  const { context, page, problems } = await openPage(browser);
  await page.goto(`${server.url}?lang=fr&menu=1`);
  await ready(page);
  assert.equal(await page.textContent('#langCode'), 'FR');
  await page.waitForSelector('#langMenu:not([hidden])');
  assert.equal(await page.evaluate(() => localStorage.getItem('zelto.lang')), null, 'the parameter is not stored');
  assert.deepEqual(problems, []);
  await context.close();
});
