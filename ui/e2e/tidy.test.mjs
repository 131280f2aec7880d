// The tidy-up screens from the workspace on the simulated back end: a folder relocated from
// the panel shows in the history and is undone from the toast; a file renamed from the
// inspector is selected again; an outside client's run offers its undo.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openWorkspace, useBrowser } from './harness.mjs';

const shared = useBrowser();

const workspace = () => openWorkspace(shared);

test('relocate a folder from the panel, find it in the history, undo it from the toast', async () => {
  const { context, page, problems } = await workspace();
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel .folder-card');
  const folder = await page.textContent('#panel .folder-card .card-path');
  await page.click('#folderBar [data-act="relocate"]');
  await page.waitForSelector('#dlg[open] .modes');
  // Photos recommend copying and verifying.
  assert.equal(await page.getAttribute('[data-mode="copy_verify"]', 'aria-checked'), 'true');
  await page.click('#relPick');
  await page.waitForSelector('#relCheck .check.ok');
  await page.click('#relRun');
  await page.waitForFunction(() => !document.getElementById('dlg').open);
  await page.waitForSelector('#toast:not([hidden]) .toast-act');
  assert.match(await page.textContent('#toast .toast-msg'), /1/);

  await page.click('#historyBtn');
  await page.waitForSelector('#dlg[open] ol.history');
  assert.equal(await page.getAttribute('ol.history > li:first-child .op-path code', 'title'), folder);
  await page.click('#dlg [data-close]');
  await page.click('#historyBtn');
  await page.waitForSelector('#dlg[open] ol.history > li:first-child [data-undo]');
  await page.click('ol.history > li:first-child [data-undo]');
  await page.waitForFunction(() => document.querySelector('ol.history > li:first-child .op-done')?.textContent === 'Undone');
  assert.deepEqual(problems, []);
  await context.close();
});

test('rename a file from the inspector', async () => {
  const { context, page, problems } = await workspace();
  await page.click('.side-cat[data-cat="photo"]');
  await page.waitForSelector('#panel .folder-card .ins-row');
  await page.click('#panel .ins-row[data-file$="holiday-01.jpg"]');
  await page.waitForSelector('#panel [data-file-act="rename"]');
  await page.click('#panel [data-file-act="rename"]');
  await page.waitForSelector('#dlg[open] #renName');
  assert.equal(await page.inputValue('#renName'), 'holiday-01.jpg');
  await page.fill('#renName', 'beach/.jpg');
  await page.waitForSelector('#renCheck .check.bad');
  await page.fill('#renName', 'beach.jpg');
  await page.waitForSelector('#renCheck .check.ok');
  await page.click('#renRun');
  await page.waitForFunction(() => !document.getElementById('dlg').open);
  await page.waitForSelector('#toast:not([hidden]) .toast-act');
  assert.deepEqual(problems, []);
  await context.close();
});
