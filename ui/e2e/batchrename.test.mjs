// The batch rename dialog of a work folder on the simulated back end.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, scaled, useBrowser } from './harness.mjs';

const shared = useBrowser();

async function folderOf(page, category) {
  await page.goto(shared.server.url);
  await page.waitForSelector('#drives .drive');
  await page.click('#drives .drive >> nth=1');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  await page.click(`.side-cat[data-cat="${category}"]`);
  await page.waitForSelector('#folderBar [data-act="batch-rename"]');
}

async function openRename(page) {
  await page.click('#folderBar [data-act="batch-rename"]');
  await page.waitForSelector('#dlg[open] #brOut .check');
}

test('a work folder previews by preset, shows the summary, five operations and the problem, and keeps the preset', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1400, height: 900 } });
  await folderOf(page, 'work');
  await openRename(page);
  assert.equal(await page.textContent('#dlg header h3'), 'Rename files');
  const options = await page.$$eval('#brPreset option', (o) => o.map((x) => [x.value, x.textContent]));
  assert.equal(options.length, 8, 'seven presets and the custom rule');
  assert.deepEqual(options[0], ['iso-date', 'Date first (ISO 8601) · Popular conventions']);
  assert.deepEqual(options[7], ['', 'Custom rule']);
  // No preset kept yet: the category's rule is filled in, and it is the first preset's.
  assert.equal(await page.inputValue('#brTpl'), '{date:yyyyMMdd}_{project?}_{subject?}_v{ver:2}_{status?}.{ext}');
  assert.equal(await page.inputValue('#brPreset'), 'iso-date');
  assert.equal(await page.textContent('#brPresetEx'), 'Example: 20160104_ProjectA_MeetingNotes_v02.docx');
  assert.equal(await page.textContent('#brOut .check.ok'), '3 to rename · 1 unchanged');
  assert.ok((await page.$$('#brOut .ops li')).length <= 5);
  assert.equal(await page.textContent('#brOut .ops li >> nth=0 >> .op-what'), 'Rename');
  assert.equal(await page.textContent('#brOut .check.bad'), 'scan.pdf No value found for {ver} in the rule.');
  assert.equal(await page.isEnabled('#brPlan'), true);
  assert.equal(await page.isHidden('#brAi'), true);

  // An AI field shows the AI block; its button asks the AI (the preview answers no values)
  // and previews again.
  await page.fill('#brTpl', '{ai:subject}_{seq:2}.{ext}');
  assert.equal(await page.isVisible('#brAi'), true);
  assert.equal(await page.inputValue('#brPreset'), '', 'a rule of no preset shows the custom entry');
  await page.click('#brAiGo');
  assert.equal(await page.textContent('#brAiNote'), 'The AI is reading the file names…');
  assert.equal(await page.isDisabled('#brAiGo'), true);
  await page.waitForFunction(() => document.getElementById('brAiNote')?.textContent === 'The AI filled in values for 0 files.');
  assert.equal(await page.isEnabled('#brAiGo'), true);
  await page.waitForSelector('#brOut .check.ok');
  await page.fill('#brTpl', '{name}.{ext}');
  assert.equal(await page.isHidden('#brAi'), true);

  // Choosing a preset puts its rule in, previews, and is kept for the next time.
  await page.selectOption('#brPreset', 'johnny-decimal');
  assert.equal(await page.inputValue('#brTpl'), '{jd_ac}.{jd_id|seq:2} {subject?} {ver_tag?} {status?}.{ext}');
  await page.waitForSelector('#brOut .check.ok');
  await page.click('#dlg footer [data-close]');
  await page.reload();
  await folderOf(page, 'work');
  await openRename(page);
  assert.equal(await page.inputValue('#brPreset'), 'johnny-decimal');
  assert.equal(await page.inputValue('#brTpl'), '{jd_ac}.{jd_id|seq:2} {subject?} {ver_tag?} {status?}.{ext}');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a non-work folder has no preset choice', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1400, height: 900 } });
  await folderOf(page, 'music');
  await openRename(page);
  assert.equal(await page.$('#brPreset'), null);
  assert.equal(await page.inputValue('#brTpl'), '{artist}/{album}/{track:2} {song}.{ext}');
  assert.equal(await page.textContent('#brOut .check.ok'), '3 to rename · 1 unchanged');
  const paths = (sel) => page.$$eval(sel, (l) => l.map((x) => x.textContent));
  const shown = await paths('#brOut .ops li .op-path');
  await page.click('#brPlan');
  await page.waitForSelector('#dlg[open] .plan-review');
  assert.equal(await page.textContent('#dlg header h3'), 'Review the plan');
  assert.deepEqual(await paths('#dlg .plan-review > li .op-path'), shown);
  assert.equal(await page.isEnabled('#planRun'), true);
  assert.deepEqual(problems, []);
  await context.close();
});
