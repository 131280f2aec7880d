// The keyboard alone: layers hold it while open and hand focus back when they close,
// Escape closes only the top one, and the inspector's file rows answer Enter.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const shared = useBrowser();

async function listDemo() {
  const opened = await openPage(shared.browser, { viewport: { width: 1300, height: 850 } });
  await opened.page.goto(`${shared.server.url}?lang=en&demo=list`);
  await opened.page.waitForSelector('.ins-row[data-file$="notes.txt"]');
  return opened;
}

const focusedIn = (page, sel) => page.evaluate((s) => !!document.querySelector(s)?.contains(document.activeElement), sel);
const focusedDesc = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    return a ? `${a.tagName}#${a.id}.${a.className} ${a.dataset.file ?? ''}` : 'none';
  });

/** Tabs forward and back well past the layer's own stops; focus must never leave it. */
async function tabsStayIn(page, sel, what) {
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press(key);
      assert.ok(await focusedIn(page, sel), `${what}: ${key} #${i + 1} reached ${await focusedDesc(page)}`);
    }
  }
}

async function openRow(page, name) {
  const row = `.ins-row[data-file$="${name}"]`;
  await page.focus(row);
  await page.keyboard.press('Enter');
  return row;
}

// The preview has no real sound or video file: its stand-in picture is refused as media.
const realProblems = (problems) => problems.filter((p) => !p.includes('Loading media from'));

const VIEWERS = [
  ['text', 'notes.txt', '#viewer pre.vw-text'],
  ['photo', 'holiday-01.jpg', '#viewer .vw-thumb, #viewer img'],
  ['video', 'interview.mp4', '#viewer video'],
];

test('each viewer opened by Enter on an inspector row takes focus, keeps Tab inside and gives focus back on Escape', async () => {
  const { context, page, problems } = await listDemo();
  for (const [what, name, inside] of VIEWERS) {
    await openRow(page, name);
    // Attached, not visible: the preview's stand-in video is refused as media, and once the
    // refusal arrives (sooner or later with the machine's load) the element is hidden.
    await page.waitForSelector(inside, { state: 'attached' });
    await page.waitForFunction(() => document.getElementById('viewer')?.contains(document.activeElement));
    await tabsStayIn(page, '#viewer', what);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('viewer'));
    assert.equal(
      await page.evaluate(() => document.activeElement?.dataset.file?.split(/[\\/]/).pop()),
      name,
      `${what}: focus went to ${await focusedDesc(page)}`,
    );
  }
  assert.deepEqual(realProblems(problems), []);
  await context.close();
});

test('Space on an inspector row selects it and shows its actions; Enter opens it', async () => {
  const { context, page, problems } = await listDemo();
  await page.focus('.ins-row[data-file$="notes.txt"]');
  await page.keyboard.press(' ');
  await page.waitForSelector('[data-file-act="open"]');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.file?.endsWith('notes.txt')), true);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#viewer pre.vw-text');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the settings panel keeps Tab inside and Escape gives focus back to the settings button', async () => {
  const { context, page, problems } = await listDemo();
  await page.focus('#settingsBtn');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#settingsView #setPane h3');
  assert.ok(await focusedIn(page, '#settingsView'));
  await tabsStayIn(page, '#settingsView', 'settings');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('settingsView'));
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'settingsBtn');
  assert.deepEqual(problems, []);
  await context.close();
});

const guideOpen = (page) => page.evaluate(() => !!document.querySelector('#helpView[open]'));

test('with the guide over settings, a viewer or the music player, one Escape closes only the guide', async () => {
  const { context, page, problems } = await listDemo();
  const layers = [
    ['settings', '#settingsView', async () => {
      await page.focus('#settingsBtn');
      await page.keyboard.press('Enter');
    }],
    ['viewer', '#viewer', () => openRow(page, 'notes.txt')],
    ['music player', '.mu-root', () => openRow(page, 'theme.flac')],
  ];
  for (const [what, sel, open] of layers) {
    await open();
    await page.waitForSelector(sel);
    await page.keyboard.press('F1');
    await page.waitForSelector('#helpView[open] #helpPane h2');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#helpView[open]'));
    assert.ok(await page.$(sel), `${what} stays open under the closed guide`);
    await page.keyboard.press('Escape');
    await page.waitForFunction((s) => !document.querySelector(s), sel);
    assert.equal(await guideOpen(page), false);
  }
  assert.deepEqual(realProblems(problems), []);
  await context.close();
});

test('Alt+Left and Alt+Right do nothing while the guide is open', async () => {
  const { context, page, problems } = await listDemo();
  const crumbs = () => page.textContent('#crumbs');
  const start = await crumbs();
  await page.focus('.enter-btn[data-enter] >> nth=0');
  await page.keyboard.press('Enter');
  await page.waitForFunction((s) => document.getElementById('crumbs')?.textContent !== s, start);
  const inside = await crumbs();
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'panel', 'entering a folder lands on its panel');
  await page.keyboard.press('F1');
  await page.waitForSelector('#helpView[open] #helpPane h2');
  await page.keyboard.press('Alt+ArrowLeft');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#helpView[open]'));
  assert.equal(await crumbs(), inside);
  // Without the guide the same key goes back: the check above is not vacuous.
  await page.keyboard.press('Alt+ArrowLeft');
  await page.waitForFunction((s) => document.getElementById('crumbs')?.textContent === s, start);

  // Forward the same way: held while the guide is open, taken once it is closed.
  await page.keyboard.press('F1');
  await page.waitForSelector('#helpView[open] #helpPane h2');
  await page.keyboard.press('Alt+ArrowRight');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#helpView[open]'));
  assert.equal(await crumbs(), start);
  await page.keyboard.press('Alt+ArrowRight');
  await page.waitForFunction((s) => document.getElementById('crumbs')?.textContent === s, inside);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the relocate modes are one named radio group with one Tab stop, moved by the arrows', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1300, height: 850 } });
  await page.goto(`${shared.server.url}?lang=en&demo=relocate`);
  await page.waitForSelector('#dlg[open] .modes [aria-checked="true"]');
  assert.equal(await page.evaluate(() => document.getElementById('dlg').getAttribute('aria-labelledby')), 'dlgHead');
  assert.equal(await page.getAttribute('#dlg .modes', 'role'), 'radiogroup');
  assert.ok(await page.getAttribute('#dlg .modes', 'aria-label'));
  const stops = () => page.$$eval('#dlg .modes [role="radio"]', (r) => r.filter((x) => x.tabIndex === 0).map((x) => x.dataset.mode));
  const checked = () => page.getAttribute('#dlg .modes [aria-checked="true"]', 'data-mode');
  const first = await checked();
  assert.deepEqual(await stops(), [first]);
  await page.focus(`#dlg .modes [data-mode="${first}"]`);
  await page.keyboard.press('ArrowDown');
  const second = await checked();
  assert.notEqual(second, first);
  assert.deepEqual(await stops(), [second]);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.mode), second);
  await page.keyboard.press('ArrowUp');
  assert.equal(await checked(), first);
  // Tab leaves the group in one step.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('role')), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the guide's chapter list is one Tab stop moved by the arrows", async () => {
  const { context, page, problems } = await listDemo();
  await page.keyboard.press('F1');
  await page.waitForSelector('#helpView[open] #helpPane h2');
  const chapters = await page.$$eval('#helpView [role="tab"]', (t) => t.map((x) => x.dataset.chapter));
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.chapter), chapters[0]);
  assert.equal(await page.$$eval('#helpView [role="tab"]', (t) => t.filter((x) => x.tabIndex === 0).length), 1);
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.chapter), chapters[1]);
  assert.equal(await page.getAttribute(`#helpView [data-chapter="${chapters[1]}"]`, 'aria-selected'), 'true');
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.chapter), chapters.at(-1));
  // Tab leaves the list in one step, into the chapter.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => !!document.activeElement?.closest('#helpPane')), true);
  assert.deepEqual(problems, []);
  await context.close();
});

test('focus lands on the stage head after a scan and on the undo of the toast after a run', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1300, height: 850 } });
  await page.goto(`${shared.server.url}?lang=en`);
  await page.waitForSelector('#drives .drive');
  await page.focus('#scanForm button[type="submit"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.map-disc .seg');
  await page.waitForFunction(() => document.activeElement?.id === 'crumbs');

  await page.goto(`${shared.server.url}?lang=en&demo=relocate`);
  await page.waitForSelector('#dlg[open] #relPick');
  await page.focus('#relPick');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#relRun:not([disabled])');
  await page.focus('#relRun');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement?.classList.contains('toast-act'));
  assert.equal(await page.evaluate(() => document.getElementById('dlg').open), false);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the toast stays while the pointer is over it and hides once the pointer has left', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1300, height: 850 } });
  // A fake clock that runs on its own until the test moves it past the toast's time.
  await context.clock.install();
  await page.goto(`${shared.server.url}?lang=en&demo=relocate`);
  await page.waitForSelector('#dlg[open] #relPick');
  await page.click('#relPick');
  await page.click('#relRun:not([disabled])');
  await page.waitForSelector('#toast:not([hidden]) .toast-act');
  // Only the pointer may hold it: the undo button takes focus after the run (on a busy
  // machine a while after the toast shows), and losing it starts the toast's time again.
  await page.waitForFunction(() => document.activeElement?.classList.contains('toast-act'));
  await page.evaluate(() => document.activeElement?.blur());
  await page.hover('#toast .toast-msg');
  await page.clock.fastForward(60000);
  assert.equal(await page.isVisible('#toast'), true, 'hidden under the pointer');
  await page.mouse.move(5, 5);
  await page.clock.fastForward(60000);
  await page.waitForSelector('#toast', { state: 'hidden' });
  assert.deepEqual(problems, []);
  await context.close();
});
