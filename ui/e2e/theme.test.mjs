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
const bodyColour = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
const pressed = (page) => page.$$eval('#themeSeg [aria-pressed="true"]', (b) => b.map((x) => x.dataset.theme));
const DARK = 'rgb(11, 17, 20)';
const LIGHT = 'rgb(238, 242, 241)';

test('the dark theme applies and is remembered', async () => {
  const { context, page, problems } = await openPage(browser, { colorScheme: 'light' });
  await page.goto(server.url);
  await ready(page);
  assert.equal(await bodyColour(page), LIGHT);
  assert.deepEqual(await pressed(page), ['system']);

  await page.click('#themeSeg [data-theme="dark"]');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await bodyColour(page), DARK);
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--c-game').trim()), '#f08b54');

  await page.reload();
  await ready(page);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await bodyColour(page), DARK);
  assert.deepEqual(await pressed(page), ['dark']);
  assert.ok((await page.getAttribute('#themeSeg [data-theme="dark"]', 'title')).length > 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('"system" removes the choice and follows the system live', async () => {
  const { context, page, problems } = await openPage(browser, { colorScheme: 'light' });
  await page.goto(server.url);
  await page.evaluate(() => localStorage.setItem('zelto.theme', 'light'));
  await page.reload();
  await ready(page);
  await page.click('#themeSeg [data-theme="system"]');
  assert.equal(await page.getAttribute('html', 'data-theme'), null);
  assert.equal(await page.evaluate(() => localStorage.getItem('zelto.theme')), null);
  assert.equal(await bodyColour(page), LIGHT);
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.equal(await bodyColour(page), DARK);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a stored value other than light or dark reads as system', async () => {
  const { context, page, problems } = await openPage(browser, { colorScheme: 'dark' });
  await page.goto(server.url);
  await page.evaluate(() => localStorage.setItem('zelto.theme', 'purple'));
  await page.reload();
  await ready(page);
  assert.equal(await page.getAttribute('html', 'data-theme'), null);
  assert.deepEqual(await pressed(page), ['system']);
  assert.equal(await bodyColour(page), DARK);
  assert.deepEqual(problems, []);
  await context.close();
});
