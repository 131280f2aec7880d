// The classification fixes on the simulated back end: the rules editor's keywords, a clue
// chip fixed twice, the limit of twelve own categories, and a folder rule set back to
// automatic.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openWorkspace, useBrowser } from './harness.mjs';

const shared = useBrowser();

const workspace = () => openWorkspace(shared);

const saved = (page) => page.waitForFunction(() => !document.getElementById('dlg').open);
// What the rules editor shows of the stored rules; it closes again.
async function rules(page) {
  await page.click('#rulesBtn');
  await page.waitForSelector('#dlg[open] #rulesSave');
  const seen = await page.evaluate(() => ({
    keywords: [...document.querySelectorAll('#dlg [data-kw]')].map((i) => i.value),
    custom: document.querySelectorAll('#dlg .rules-row').length,
    folders: document.querySelectorAll('#dlg [data-del-folder]').length,
    clues: document.querySelectorAll('#dlg [data-del-clue]').length,
  }));
  await page.click('#dlg [data-close]');
  return seen;
}

test('keywords with three kinds of comma save as three', async () => {
  const { context, page, problems } = await workspace();
  await page.click('#rulesBtn');
  await page.click('#rulesAdd');
  await page.locator('.rules-row [data-kw]').last().fill('a, b，c、');
  await page.click('#rulesSave');
  await saved(page);
  assert.equal((await rules(page)).keywords.at(-1), 'a, b, c');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a chip fixed twice keeps one clue; automatic drops the folder rule', async () => {
  const { context, page, problems } = await workspace();
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel [data-chip]');
  const chip = await page.getAttribute('#panel [data-chip] >> nth=0', 'data-chip');
  for (const to of ['work', '__none']) {
    await page.click(`#panel [data-chip="${chip}"] >> nth=0`);
    await page.waitForSelector('#dlg[open] #clueTo');
    if (await page.$(`#clueTo option[value="${to}"]`)) await page.selectOption('#clueTo', to);
    await page.click('#clueSave');
    await saved(page);
    await page.click('.side-cat[data-cat="photo"]');
    await page.waitForSelector('#panel [data-chip]');
  }
  assert.equal((await rules(page)).clues, 1);

  // Fixed to the category it has, so that it stays the panel's folder after the map is redrawn.
  await page.waitForSelector('#panel [data-act="reclass"]:not([disabled])');
  await page.click('#panel [data-act="reclass"]');
  await page.selectOption('#folderTo', 'photo');
  await page.click('#folderSave');
  await saved(page);
  assert.equal((await rules(page)).folders, 1);
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel [data-act="reclass"]:not([disabled])');
  await page.click('#panel [data-act="reclass"]');
  await page.selectOption('#folderTo', '__auto');
  await page.click('#folderSave');
  await saved(page);
  assert.equal((await rules(page)).folders, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('at twelve own categories there is no add, and a new one in a fix is refused', async () => {
  const { context, page } = await workspace();
  await page.click('#rulesBtn');
  while (await page.$('#dlg #rulesAdd')) await page.click('#dlg #rulesAdd');
  assert.equal(await page.locator('#dlg .rules-row').count(), 12);
  await page.click('#rulesSave');
  await saved(page);
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel [data-act="reclass"]:not([disabled])');
  await page.click('#panel [data-act="reclass"]');
  await page.selectOption('#folderTo', '__new');
  await page.fill('#folderNew', 'More');
  await page.click('#folderSave');
  await page.waitForFunction(() => /12/.test(document.querySelector('#toast .toast-msg')?.textContent ?? ''));
  assert.equal(await page.textContent('#toast .toast-msg'), 'You can create up to 12 categories.');
  await page.click('#dlg [data-close]');
  assert.equal((await rules(page)).custom, 12);
  await context.close();
});
