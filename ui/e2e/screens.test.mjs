// The screens on the simulated back end: home, scanning, workspace views,
// panel, inspector and settings.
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

async function home(options = {}) {
  const opened = await openPage(browser, { viewport: { width: 1400, height: 900 }, ...options });
  await opened.page.goto(server.url);
  await opened.page.waitForSelector('#drives .drive');
  return opened;
}

async function scanDrive(page, index = 0) {
  await page.click(`#drives .drive >> nth=${index}`);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
}

test('picking a folder scans it: scanning screen, then the ring chart, treemap and list', async () => {
  const { context, page, problems } = await home();
  assert.equal(await page.textContent('.sample-art'), 'Sample map');
  await page.click('#pickBtn');
  await page.waitForFunction(() => document.getElementById('root').value === '/home/me/Projects/Sample');
  await page.click('#scanForm button[type="submit"]');

  await page.waitForSelector('#scanTitle');
  assert.equal(await page.getAttribute('body', 'data-view'), 'work');
  assert.ok(await page.evaluate(() => document.body.classList.contains('is-scanning')));
  assert.equal(await page.textContent('#scanTitle'), 'Reading…');
  await page.waitForSelector('#scanSteps li.is-done');
  assert.match(await page.textContent('#scanCount'), /Classifying folders: /);

  await page.waitForSelector('.map-disc .seg');
  assert.ok(!(await page.evaluate(() => document.body.classList.contains('is-scanning'))));
  assert.equal(await page.textContent('#crumbs strong'), 'Sample');
  assert.deepEqual(await page.$$eval('#crumbs button.crumb', (b) => b.map((x) => x.textContent).slice(-1)), ['Projects']);
  assert.match(await page.textContent('#workTotals'), /in total/);
  const segs = await page.$$eval('.map-disc .seg', (s) => s.map((x) => x.dataset.cat));
  assert.equal(segs[0], 'game');
  assert.ok(segs.includes('other'));
  assert.equal(await page.getAttribute('.map-disc .seg.hot', 'data-cat'), 'game', 'the first category is selected');

  await page.click('[data-map-by="dir"]');
  assert.ok((await page.$$('.map-disc .seg[data-enter]')).length > 0, 'by folder the segments enter folders');
  await page.click('[data-map-by="cat"]');

  await page.click('#viewSeg [data-view="treemap"]');
  await page.waitForSelector('.treemap .tm-cat');
  assert.equal(await page.getAttribute('#viewSeg [data-view="treemap"]', 'aria-pressed'), 'true');
  assert.equal(await page.getAttribute('.tm-cat.hot', 'data-cat'), 'game');
  assert.equal(await page.$$eval('.tm-leaf.is-on', (l) => l.length), 1);

  await page.click('#viewSeg [data-view="list"]');
  await page.waitForSelector('[data-body="files"] tr[data-entry]');
  assert.ok((await page.$$('[data-body="folders"] tr[data-path]')).length > 10);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a category and a folder open in the panel; a second treemap click enters the folder', async () => {
  const { context, page, problems } = await home();
  await scanDrive(page, 1);
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel .panel-head');
  assert.equal(await page.textContent('#panel .panel-head h3'), 'Photos');
  assert.equal(await page.getAttribute('.side-cat[data-cat="photo"]', 'class'), 'side-cat is-on');
  assert.equal(await page.textContent('#panel .frow.is-on .frow-name'), 'DCIM 2019-2024');
  assert.equal(await page.getAttribute('.map-disc .seg.hot', 'data-cat'), 'photo');

  await page.click('#panel .frow[data-path$="Wedding"] .frow-main');
  assert.equal(await page.textContent('#panel .folder-card .card-path'), '/media/me/Data/Pictures/Wedding');
  await page.waitForSelector('#panel .folder-card .ins-row');

  // The inspector shows a file's facts.
  await page.click('#panel .ins-row[data-file$="holiday-01.jpg"]');
  await page.waitForSelector('#panel .ins-detail dl');
  const facts = await page.$$eval('#panel .ins-detail dt', (d) => d.map((x) => x.textContent));
  assert.ok(facts.includes('Camera') && facts.includes('Location'), facts.join());

  // The share action opens the exchange ready to post this folder.
  await page.click('#folderBar [data-act="share"]');
  await page.waitForSelector('#dlg[open] .sh-tab.on[data-tab="post"]');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('dlg').open);

  await page.click('#viewSeg [data-view="treemap"]');
  await page.click('.tm-leaf[data-path="/media/me/Data/Pictures/Wedding"]');
  await page.waitForSelector('#stageBody .unknown');
  assert.equal(await page.textContent('#crumbs strong'), 'Wedding');
  assert.equal(await page.textContent('#workTotals'), 'Not read yet');
  assert.equal(await page.isDisabled('#backBtn'), false);

  await page.click('#backBtn');
  await page.waitForSelector('.tm-cat');
  assert.equal(await page.textContent('#crumbs strong'), 'Data');
  assert.equal(await page.isDisabled('#fwdBtn'), false, 'forward leads back to the folder');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the list filters and sorts, and the network drive asks first', async () => {
  const { context, page, problems } = await home();
  await scanDrive(page);
  await page.click('#viewSeg [data-view="list"]');
  await page.waitForSelector('[data-body="files"] tr[data-entry]');
  await page.fill('[data-filter="files"]', 'holiday');
  assert.equal(await page.$$eval('[data-body="files"] tr[data-entry]', (r) => r.length), 2);
  assert.match(await page.textContent('[data-count="files"]'), /^2 \/ \d+$/);
  await page.click('.list-sec[data-table="files"] [data-anchor="end"]');
  await page.fill('[data-filter="files"]', 'mp4');
  assert.deepEqual(await page.$$eval('[data-body="files"] tr[data-entry] td:first-child', (r) => r.map((x) => x.textContent)), ['interview.mp4']);
  await page.press('[data-filter="files"]', 'Escape');
  assert.equal(await page.inputValue('[data-filter="files"]'), '');

  const sizes = () => page.$$eval('[data-body="folders"] tr[data-path] td:nth-child(3)', (r) => r.map((x) => x.textContent));
  const before = await sizes();
  await page.click('.list-sec[data-table="folders"] [data-sort="size"]');
  assert.equal((await sizes())[0], before[before.length - 1]);
  await page.click('.list-sec[data-table="folders"] [data-sort="size"]');
  await page.click('.list-sec[data-table="folders"] [data-sort="size"]');
  assert.deepEqual(await sizes(), before);

  // Opening the drive only lists it; reading it asks first.
  await page.click('.side-drive[data-path^="/mnt/"]');
  await page.waitForSelector('#stageBody .unknown');
  assert.equal(await page.textContent('#stageBody .unknown p'), 'This is a network folder. Reading it goes over the network and may take a while.');
  await page.click('#rescanBtn');
  await page.waitForSelector('#dlg[open] #netYes');
  assert.equal(await page.textContent('#dlg h3'), 'Read a network drive?');
  await page.click('#dlg #netNo');
  await page.waitForSelector('#dlg', { state: 'hidden' });
  assert.equal(await page.textContent('#crumbs strong'), 'media', 'refusing keeps the map on screen');
  assert.ok(await page.isHidden('#toast'), 'a refusal is silent');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a changed setting is kept after a reload', async () => {
  const { context, page, problems } = await home();
  await scanDrive(page);
  await page.click('#settingsBtn');
  await page.waitForSelector('#setCache');
  assert.equal(await page.getAttribute('#setTab-general', 'aria-selected'), 'true');
  assert.equal(await page.inputValue('#setCache'), '1440');
  assert.equal(await page.textContent('#setCount'), '1 saved scans');
  await page.selectOption('#setCache', '60');
  await page.waitForSelector('#toast:not([hidden])');
  assert.equal(await page.textContent('#toast .toast-msg'), 'Settings saved.');
  await page.uncheck('#setWatch');
  await page.keyboard.press('Escape');
  assert.equal(await page.$('#settingsView'), null);

  await page.reload();
  await page.waitForSelector('#drives .drive');
  // The saved scan answers at once after the reload.
  await scanDrive(page);
  assert.equal(await page.textContent('.side-time span, .side-time'), await page.textContent('.side-time'));
  assert.match(await page.textContent('.side-time'), /From the saved scan/);
  await page.click('#settingsBtn');
  await page.waitForSelector('#setCache');
  assert.equal(await page.inputValue('#setCache'), '60');
  assert.equal(await page.isChecked('#setWatch'), false);
  await page.click('#setClear');
  await page.waitForFunction(() => document.getElementById('setCount')?.textContent === '0 saved scans');

  await page.focus('#setTab-general');
  await page.keyboard.press('ArrowUp');
  await page.waitForSelector('#setTab-about[aria-selected="true"]');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'setTab-about', 'the arrow keys wrap around');
  await page.keyboard.press('ArrowDown');
  await page.waitForSelector('#setTab-general[aria-selected="true"]');
  await page.click('#setTab-ai');
  await page.waitForSelector('#setAiCard');
  await page.click('#setTab-about');
  await page.waitForSelector('#setUpdCheck');
  assert.match(await page.textContent('#setPane'), /1\.1\.0/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('back-end values are escaped on every screen', async () => {
  const EVIL = '<img src=x onerror=alert(1)>';
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.addInitScript((evil) => {
    window.__evil = evil;
  }, EVIL);
  await page.goto(server.url);
  await page.waitForSelector('#drives .drive');
  await page.fill('#root', `/home/me/${EVIL}`);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg');
  assert.equal(await page.textContent('#crumbs strong'), EVIL);
  await page.click('#viewSeg [data-view="list"]');
  await page.waitForSelector('[data-body="files"] tr[data-entry]');
  await page.click('#viewSeg [data-view="treemap"]');
  await page.click('#sideAll');
  assert.equal(await page.$$eval('img:not(.thumb)', (i) => i.length), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the demo parameter opens a screen, and a language change redraws the workspace', async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.goto(`${server.url}?demo=treemap`);
  await page.waitForSelector('.treemap .tm-cat');
  assert.equal(await page.textContent('#crumbs strong'), '/');
  assert.equal(await page.textContent('.side-cat[data-cat="game"] .side-cat-name'), 'Games');
  await page.click('#langBtn');
  await page.click('#langMenu [data-code="de"]');
  await page.waitForFunction(() => document.getElementById('langCode')?.textContent === 'DE');
  assert.notEqual(await page.textContent('.side-cat[data-cat="game"] .side-cat-name'), 'Games');
  assert.ok(await page.$('.treemap .tm-cat'), 'the view stays');
  assert.notEqual(await page.textContent('#workTotals'), '', 'the totals are redrawn');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the system report demo lists the findings critical, then warn, then info', async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.goto(`${server.url}?demo=system&lang=en`);
  await page.waitForSelector('#dlg ol.sys > li');
  assert.deepEqual(await page.$$eval('#dlg ol.sys > li', (l) => l.map((li) => li.className)), ['sev-critical', 'sev-warn', 'sev-info']);
  assert.ok(await page.$('#dlg #sysElevate'), 'a section needs administrator rights');
  await page.click('#dlg #sysElevate');
  await page.waitForFunction(() => document.querySelectorAll('#dlg ol.sys > li.sev-critical').length === 2);
  assert.equal(await page.$('#dlg #sysElevate'), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a game folder with a launcher offers to play it; NotebookLM opens its site next to a work folder', async () => {
  const { context, page, problems } = await home();
  await scanDrive(page, 1);
  await page.click('.side-cat[data-cat="game"]');
  await page.click('#panel .frow[data-path$="Cyberpunk 2077"] .frow-main');
  await page.waitForSelector('#folderBar [data-act="play"]');
  assert.equal(await page.getAttribute('#folderBar [data-act="play"]', 'aria-label'), 'Play Cyberpunk 2077');
  await page.click('#folderBar [data-act="play"]');

  await page.click('.side-cat[data-cat="work"]');
  await page.waitForSelector('#panel .import-row');
  assert.equal(await page.$('#folderBar [data-act="play"]'), null);
  await page.click('#panel .import-row [data-act="import"]:not([data-page])');
  await page.waitForFunction(() => document.querySelector('#toast .toast-msg')?.textContent?.startsWith('The folder opens next to the service'));
  assert.deepEqual(problems, []);
  await context.close();
});
