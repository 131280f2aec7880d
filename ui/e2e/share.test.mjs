// The material exchange dialog on the simulated back end: browsing and reading posts,
// posting a want (a refused http contact link is marked and focused first), the own
// posts with their two-click delete, and other people's text shown as text.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, scaled, useBrowser } from './harness.mjs';

const shared = useBrowser();

async function openExchange() {
  const opened = await openPage(shared.browser, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  await page.goto(`${shared.server.url}?lang=en`);
  await page.waitForSelector('#drives .drive');
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  await page.click('#shareBtn');
  await page.waitForSelector('#dlg.share-dlg[open] .sh-item');
  return opened;
}

test('browse: search, read a post, back to the list', async () => {
  const { context, page, problems } = await openExchange();
  assert.equal(await page.textContent('#dlg h3'), 'Material exchange');
  assert.ok(await page.$('#dlg .sh-nav'));
  assert.ok(await page.$('#dlg .sh-mock'));
  const all = await page.$$eval('.sh-item', (l) => l.length);
  assert.ok(all >= 5);
  await page.fill('#shQ', 'island');
  await page.waitForFunction(() => document.querySelectorAll('.sh-item').length === 1);
  await page.click('.sh-item');
  await page.waitForSelector('#shBack');
  assert.match(await page.textContent('#dlg .dlg-body'), /maps\/island\.map/);
  assert.ok(await page.$('[data-open]'), 'an https contact can be opened');
  await page.click('#shReport');
  await page.waitForSelector('#shReason:focus');
  await page.click('#shReportSend');
  await page.waitForFunction(() => document.querySelector('#toast .toast-msg')?.textContent !== '');
  await page.click('#shBack');
  await page.waitForSelector('.sh-item');
  assert.deepEqual(problems, []);
  await context.close();
});

test('post a want, then delete it from mine with two clicks', async () => {
  const { context, page, problems } = await openExchange();
  await page.click('.sh-tab[data-tab="post"]');
  await page.click('#shFormKind [data-fkind="want"]');
  await page.fill('#shTitle', '<img src=x onerror="window.__hit=1">');
  await page.selectOption('[data-cm="0"]', 'telegram');
  await page.fill('[data-cv="0"]', 'http://t.me/kim');
  await page.check('#shAgree');
  assert.equal(await page.isDisabled('#shSubmit'), false);
  await page.click('#shSubmit');
  await page.waitForSelector('[data-cv="0"].bad:focus');
  assert.match(await page.textContent('#toast .toast-msg'), /: /);

  await page.fill('[data-cv="0"]', '@kim_handle');
  await page.click('#shSubmit');
  await page.waitForSelector('#dlg .sh-done');
  assert.ok((await page.textContent('.sh-mine-list')).includes('<img src=x'));
  assert.equal(await page.$('#dlg img'), null);

  await page.click('.sh-tab[data-tab="browse"]');
  await page.waitForSelector('.sh-item');
  assert.ok((await page.textContent('.sh-item >> nth=0')).includes('<img src=x'));
  assert.equal(await page.$('#dlg img'), null);
  assert.equal(await page.evaluate(() => window.__hit), undefined);

  await page.click('.sh-tab[data-tab="mine"]');
  await page.click('[data-del]');
  await page.waitForSelector('[data-del].sh-danger');
  await page.click('[data-del]');
  await page.waitForFunction(() => !document.querySelector('[data-del]'));
  assert.ok(await page.$('.sh-tab[data-tab="mine"]:not(:has(.sh-count))'));
  assert.deepEqual(problems, []);
  await context.close();
});

test('an offer needs a collected list; collecting fills the title', async () => {
  const { context, page, problems } = await openExchange();
  // The share button gave the drive root, which is not taken as the folder.
  await page.click('.sh-tab[data-tab="post"]');
  assert.equal(await page.isDisabled('#shCollect'), true);
  await page.click('#dlg [data-close]');
  await page.click('.side-cat[data-cat="work"]');
  await page.waitForSelector('#panel .folder-card');
  await page.click('#panel [data-act="share"]');
  await page.waitForSelector('#dlg.share-dlg[open] #shFormKind');
  assert.equal(await page.isDisabled('#shSubmit'), true);
  assert.match(await page.textContent('#shWhy'), /./);
  await page.click('#shCollect');
  await page.waitForSelector('#shBar');
  await page.waitForSelector('#shCollect:not([disabled])', { timeout: scaled(15000) });
  assert.match(await page.inputValue('#shTitle'), /./);
  assert.match(await page.textContent('#shCollectPart'), /part-01\.bin/);
  assert.deepEqual(problems, []);
  await context.close();
});
