// Plan review, relocate, rename, history and recovery dialogs in a real browser, on the
// tests' own page over the simulated back end.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const shared = useBrowser('fixture');

async function fixture() {
  const opened = await openPage(shared.browser, { viewport: { width: 1280, height: 900 } });
  await opened.page.goto(`${shared.server.url}e2e/fixture.html`);
  await opened.page.waitForFunction(() => window.zt?.ready === true);
  return opened;
}

/** A plan view of `n` moves; `folder(i)` is the destination folder of operation i. */
function planView(n, folder = (i) => `D:\\Dest\\G${i % 3}`, issues = []) {
  const ops = [];
  const views = [];
  for (let i = 0; i < n; i += 1) {
    const src = `C:\\Src\\item${i}`;
    const dst = `${folder(i)}\\item${i}`;
    ops.push({ op: 'relocate', mode: 'move', src, dst });
    views.push({ index: i, kind: 'relocate', mode: 'move', src, dst, bytes: 1024 * (i + 1) });
  }
  return { plan: { plan_id: 'pln_test', summary: 'sample', ops }, ops: views, issues, total_bytes: views.reduce((s, v) => s + v.bytes, 0) };
}

const runCalls = (page) => page.evaluate(() => window.zt.calls.filter(([c]) => c === 'run_plan').map(([, a]) => a.plan));
const count = (page, sel) => page.$$eval(sel, (els) => els.length);

describe('plan review', { concurrency: true }, () => {
  test('30 operations are one flat list, 31 are grouped by folder without regard to case', async () => {
    const { context, page, problems } = await fixture();
    await page.evaluate((v) => window.zt.planReview('', v), planView(30));
    assert.equal(await count(page, '.plan-review > li'), 30);
    assert.equal(await count(page, '.plan-review .op-group'), 0);
    assert.equal(await page.textContent('#planRun'), 'Run all');

    const mixed = planView(31, (i) => (i === 0 ? 'D:\\Music' : i % 2 ? 'd:\\MUSIC' : 'D:\\Photos'));
    await page.evaluate((v) => window.zt.planReview('', v), mixed);
    assert.equal(await count(page, '.plan-review > li.op-group'), 2);
    assert.deepEqual(
      await page.$$eval('.op-group details', (ds) => ds.map((d) => d.dataset.group)),
      ['D:\\Music', 'D:\\Photos'],
      'groups in the order of their first operation, named as written there',
    );
    assert.equal(await count(page, '.op-group:nth-child(1) details li'), 16);
    assert.match(await page.textContent('.dlg-body'), /Steps that go to the same folder/);

    // An expanded group stays expanded when a single run rebuilds the dialog.
    await page.click('.op-group:nth-child(2) summary');
    await page.click('.op-group:nth-child(2) [data-run="2"]');
    await page.waitForSelector('.op-group:nth-child(2) details[open] li.is-done');
    assert.equal(await count(page, '.op-group details[open]'), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('after two single runs of three operations, Run all sends only the third under the plan id', async () => {
    const { context, page, problems } = await fixture();
    const view = planView(3);
    await page.evaluate((v) => window.zt.planReview('Three <b>moves</b>', v, [0.936, 0.5]), view);
    assert.equal(await page.textContent('.ai-text'), 'Three <b>moves</b>');
    assert.deepEqual(await page.$$eval('.plan-review .op-conf', (c) => c.map((e) => e.textContent)), ['94%', '50%']);
    await page.click('[data-run="0"]');
    await page.waitForFunction(() => document.querySelectorAll('.plan-review li.is-done').length === 1);
    await page.click('[data-run="1"]');
    await page.waitForFunction(() => document.querySelectorAll('.plan-review li.is-done').length === 2);
    assert.equal(await count(page, '[data-run]'), 1, 'done operations have no run button');
    await page.click('#planRun');
    await page.waitForFunction(() => !document.getElementById('dlg').open);
    const runs = await runCalls(page);
    assert.deepEqual(
      runs.map((p) => [p.plan_id, p.summary, p.ops]),
      [
        ['pln_test_0', 'sample', [view.plan.ops[0]]],
        ['pln_test_1', 'sample', [view.plan.ops[1]]],
        ['pln_test', 'sample', [view.plan.ops[2]]],
      ],
    );
    await page.waitForSelector('#toast:not([hidden]) .toast-act');
    assert.equal(await page.textContent('#toast .toast-act'), 'Undo');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('one operation reads "Run"; a plan whose every operation has issues cannot run', async () => {
    const { context, page, problems } = await fixture();
    await page.evaluate((v) => window.zt.planReview('', v), planView(1));
    assert.equal(await page.textContent('#planRun'), 'Run');
    assert.equal(await count(page, '[data-run]'), 0);
    assert.equal(await page.isDisabled('#planRun'), false);

    const issues = [
      { op_index: 0, kind: 'destination_exists', path: 'D:\\Dest\\G0\\item0' },
      { op_index: 0, kind: 'in_use', path: 'C:\\Src\\item0\\a.doc', apps: ['Word'] },
      { op_index: 1, kind: 'in_use', path: 'C:\\Src\\item1\\<b>.doc', apps: ['Word', 'Excel'] },
    ];
    await page.evaluate((v) => window.zt.planReview('', v), planView(2, undefined, issues));
    assert.equal(await page.isDisabled('#planRun'), true);
    assert.deepEqual(await page.$$eval('.op-bad', (b) => b.map((e) => e.title)), ['D:\\Dest\\G0\\item0\nC:\\Src\\item0\\a.doc', 'C:\\Src\\item1\\<b>.doc']);
    assert.equal(await page.textContent('.plan-review li:nth-child(2) .op-bad'), 'Files are in use (Word, Excel). Close them and try again.');
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('relocate and rename', { concurrency: true }, () => {
  test('relocate: nothing is sent before a destination; only the newest mode is shown; Run moves', async () => {
    const { context, page, problems } = await fixture();
    await page.evaluate(() => window.zt.openRelocate({ path: '/media/me/USB/Backup/Old', name: 'Old', total_bytes: 5 * 1024 ** 3 }, 'link_only'));
    assert.deepEqual(await page.$$eval('.modes [data-mode]', (b) => b.map((e) => e.dataset.mode)), ['link_only', 'move', 'move_and_link', 'copy_verify']);
    assert.equal(await page.getAttribute('[data-mode="link_only"]', 'aria-checked'), 'true');
    assert.equal(await page.textContent('[data-mode="link_only"] em'), 'Recommended');
    await page.click('[data-mode="move"]');
    assert.equal(await page.textContent('#relDst'), '–');
    assert.equal(await page.isDisabled('#relRun'), true);
    assert.equal(await page.evaluate(() => window.zt.calls.filter(([c]) => c === 'preview_relocate').length), 0);

    await page.click('#relPick');
    await page.waitForSelector('#relCheck .check.ok');
    assert.equal(await page.textContent('#relDst'), '/home/me/Projects/Sample/Old');
    // A link left on the removable drive is refused; its late reply must not replace the newer one.
    await page.evaluate(() => (window.zt.delays.preview_relocate = [600, 0]));
    await page.click('[data-mode="move_and_link"]');
    await page.click('[data-mode="copy_verify"]');
    await page.waitForFunction(() => window.zt.answered.filter((c) => c === 'preview_relocate').length === 3);
    assert.equal(await count(page, '#relCheck .check.bad'), 0);
    assert.equal(await count(page, '#relCheck .check.ok'), 1);
    assert.equal(await page.getAttribute('[data-mode="copy_verify"]', 'aria-checked'), 'true');
    assert.equal(await page.isDisabled('#relRun'), false);
    await page.click('[data-mode="move_and_link"]');
    await page.waitForSelector('#relCheck .check.bad');
    assert.match(await page.textContent('#relCheck'), /doesn't support links.*\/media\/me\/USB\/Backup\/Old/);
    assert.equal(await page.isDisabled('#relRun'), true);

    await page.click('[data-mode="move"]');
    await page.waitForSelector('#relCheck .check.ok');
    await page.click('#relRun');
    await page.waitForFunction(() => !document.getElementById('dlg').open);
    const [plan] = (await runCalls(page)).slice(-1);
    assert.deepEqual(plan.ops, [{ op: 'relocate', mode: 'move', src: '/media/me/USB/Backup/Old', dst: '/home/me/Projects/Sample/Old' }]);
    await page.waitForSelector('#toast:not([hidden]) .toast-act');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('rename: the current name sends nothing, a bad name is refused, Enter runs a good one', async () => {
    const { context, page, problems } = await fixture();
    await page.evaluate(() => window.zt.openRename('C:\\Docs\\report.txt', 'report.txt', (name) => (window.renamedTo = name)));
    assert.equal(await page.evaluate(() => window.getSelection().toString() || document.activeElement.value.slice(document.activeElement.selectionStart, document.activeElement.selectionEnd)), 'report.txt');
    await page.fill('#renName', 'a/b.txt');
    await page.waitForSelector('#renCheck .check.bad');
    assert.match(await page.textContent('#renCheck'), /isn't allowed/);
    assert.equal(await page.isDisabled('#renRun'), true);
    await page.fill('#renName', ' report.txt ');
    assert.equal(await page.innerHTML('#renCheck'), '');
    assert.equal(await page.isDisabled('#renRun'), true);
    await page.fill('#renName', 'summary.txt');
    await page.waitForSelector('#renCheck .check.ok');
    assert.equal(await page.evaluate(() => window.zt.calls.filter(([c]) => c === 'preview_rename').length), 2);
    await page.press('#renName', 'Enter');
    await page.waitForFunction(() => window.renamedTo === 'summary.txt');
    assert.equal(await page.evaluate(() => document.getElementById('dlg').open), false);
    const [plan] = (await runCalls(page)).slice(-1);
    assert.deepEqual(plan.ops, [{ op: 'rename', src: 'C:\\Docs\\report.txt', new_name: 'summary.txt' }]);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('history and recovery', { concurrency: true }, () => {
  test('history lists a new run first, undoes it, and toggles steps with one request', async () => {
    const { context, page, problems } = await fixture();
    await page.evaluate((v) => window.zt.planReview('', v), planView(2));
    await page.click('#planRun');
    await page.waitForFunction(() => !document.getElementById('dlg').open);
    await page.evaluate(() => window.zt.openHistory());
    await page.waitForSelector('#dlg[open] ol.history');
    assert.equal(await page.getAttribute('ol.history > li:first-child', 'data-plan'), 'pln_test');
    assert.equal(await page.textContent('ol.history > li[data-plan="pln_18c2b07d410"] .hist-acts'), 'Undo', 'one operation: no steps button');
    assert.equal(await page.textContent('ol.history > li[data-plan="pln_18bd6e2c980"] .op-done'), 'Holding area emptied');
    assert.equal(await count(page, 'ol.history > li[data-plan="pln_18bd6e2c980"] button'), 0);
    assert.match(await page.textContent('ol.history > li[data-plan="pln_18c4f1a9e20"] .op-src'), /via Claude Code.*Move idle games/);

    await page.click('ol.history > li:first-child [data-ops]');
    await page.waitForSelector('ol.history > li:first-child ol.hist-ops', { state: 'attached' });
    await page.click('ol.history > li:first-child [data-ops]');
    assert.equal(await count(page, 'ol.hist-ops'), 0);
    assert.equal(await page.evaluate(() => window.zt.calls.filter(([c]) => c === 'history_ops').length), 1);

    await page.click('ol.history > li:first-child [data-undo]');
    await page.waitForFunction(() => document.querySelector('ol.history > li:first-child .op-done')?.textContent === 'Undone');
    assert.deepEqual(await page.evaluate(() => window.zt.calls.filter(([c]) => c === 'undo_plan').map(([, a]) => a)), [{ planId: 'pln_test' }]);
    assert.match(await page.textContent('#toast .toast-msg'), /2/);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('recovery: "Keep as it is" only with a finished step; Roll back resolves and reports', async () => {
    const { context, page, problems } = await fixture();
    const op = { index: 0, kind: 'relocate', mode: 'move', src: '/home/me/a', dst: '/mnt/b/a', bytes: 0 };
    const steps = [
      { plan_id: 'pln_1', seq: 0, state: 'partial', op, at: 1.7e9 },
      { plan_id: 'pln_1', seq: 1, state: 'not_started', op: { ...op, index: 1 }, at: 1.7e9 },
    ];
    await page.evaluate((s) => {
      window.zt.answers.recover_list = s;
      window.zt.answers.recover_apply = { kept: 0, rolled_back: 2, failed: [] };
      return window.zt.startRecovery(Promise.resolve());
    }, steps);
    await page.waitForSelector('#dlg[open] #recBack');
    assert.deepEqual(await page.$$eval('#dlg > footer button', (b) => b.map((e) => e.textContent)), ['Decide later', 'Roll back']);
    assert.match(await page.textContent('#dlg .dlg-body'), /Stopped midway.*Not started/s);
    await page.click('#recBack');
    await page.waitForFunction(() => !document.getElementById('dlg').open);
    assert.equal(await page.textContent('#toast .toast-msg'), 'Recovered: 0 kept, 2 rolled back.');
    assert.deepEqual(await page.evaluate(() => window.zt.calls.find(([c]) => c === 'recover_apply')[1]), { keep: false });

    await page.evaluate((s) => {
      window.zt.answers.recover_list = [...s, { ...s[0], seq: 2, state: 'finished' }];
      window.zt.answers.recover_apply = { kept: 1, rolled_back: 1, failed: [{ plan_id: 'pln_1', seq: 0, error: 'disk <gone>' }] };
      return window.zt.startRecovery(Promise.resolve());
    }, steps);
    await page.waitForSelector('#dlg[open] #recKeep');
    await page.click('#recKeep');
    await page.waitForFunction(() => !document.getElementById('dlg').open);
    assert.equal(await page.textContent('#toast .toast-msg'), 'Recovery failed: disk <gone>');
    await page.evaluate(() => {
      window.zt.answers.recover_list = [];
      return window.zt.startRecovery(Promise.resolve());
    });
    assert.equal(await page.evaluate(() => document.getElementById('dlg').open), false);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
