// The export dialog on the simulated back end: the work folder's Miro button asks for a
// token, reviews the plan, sends it with progress and shows the board's link.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, scaled, serve } from './harness.mjs';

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

// Scans the sample drive and clicks the export button of a work folder.
async function workFolderExport(kind) {
  const opened = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  await page.goto(`${server.url}?lang=en`);
  await page.waitForSelector('#drives .drive');
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  await page.click('.side-cat[data-cat="work"]');
  await page.waitForSelector('#panel .folder-card');
  await page.click(`#panel [data-act="import"][data-page="${kind}"]`);
  return opened;
}

test('Miro: token, review, send and the result', async () => {
  const { context, page, problems } = await workFolderExport('miro');

  await page.waitForSelector('#dlg[open] #exToken');
  assert.equal(await page.textContent('#dlg h3'), 'Send to Miro');
  assert.match(await page.textContent('#dlg .dlg-body'), /developer settings/);
  // Blanks are not a token: the plan is not asked for.
  await page.fill('#exToken', '   ');
  await page.click('#exPlan');
  await page.waitForFunction(() => document.querySelector('#toast .toast-msg')?.textContent?.includes('token'));
  assert.ok(await page.$('#exToken'));

  await page.fill('#exToken', 'miro-token');
  await page.fill('#exPlace', '  https://miro.com/app/board/uXjVO=/  ');
  await page.click('#exPlan');
  await page.waitForSelector('#dlg.wide #exTitle');
  assert.equal(await page.getAttribute('#exTitle', 'maxlength'), '60');
  assert.match(await page.textContent('#dlg .dlg-body'), /Board name2 files to upload · 1 to show inline/);
  assert.match(await page.textContent('#dlg .dlg-body .note'), /1 files are skipped: too large 1/);
  assert.equal(await page.$$eval('#dlg .hold-list li', (l) => l.length), 3);

  // Back keeps the stored token: no token input, the destination as typed.
  await page.click('#exBack');
  await page.waitForSelector('#exChange');
  assert.equal(await page.$('#exToken'), null);
  assert.equal(await page.inputValue('#exPlace'), 'https://miro.com/app/board/uXjVO=/');
  await page.click('#exPlan');
  await page.waitForSelector('#exSend');
  await page.fill('#exTitle', 'Reports 2026');
  await page.click('#exSend');
  await page.waitForSelector('#exBar', { state: 'attached' });
  await page.waitForSelector('#exOpen', { timeout: scaled(15000) });
  assert.match(await page.textContent('#dlg .ok'), /2 uploaded, 1 inline/);
  assert.equal(await page.textContent('#exUrl'), 'https://miro.com/app/board/uXjVOsample=/');
  await page.click('#exOpen');
  assert.deepEqual(problems, []);
  await context.close();
});

test('Notion: the dialog with the Notion texts sends to a page', async () => {
  const { context, page, problems } = await workFolderExport('notion');
  await page.waitForSelector('#dlg[open] #exToken');
  assert.equal(await page.textContent('#dlg h3'), 'Send to Notion');
  assert.match(await page.textContent('#dlg .dlg-body'), /my-integrations/);
  assert.match(await page.textContent('#dlg .dlg-body'), /Notion page link/);
  await page.fill('#exToken', 'secret_abc');
  await page.fill('#exPlace', 'https://www.notion.so/Team-0123456789abcdef0123456789abcdef');
  await page.click('#exPlan');
  await page.waitForSelector('#exTitle');
  assert.equal(await page.getAttribute('#exTitle', 'maxlength'), '200');
  await page.click('#exSend');
  await page.waitForSelector('#exOpen', { timeout: scaled(15000) });
  assert.match(await page.textContent('#exUrl'), /^https:\/\/www\.notion\.so\//);
  assert.deepEqual(problems, []);
  await context.close();
});
