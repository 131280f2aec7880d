// What a new user meets on the simulated back end: every treemap leaf carries its label, a
// preset with 0 candidates still opens its dialog, F1 pressed as the page loads opens the
// guide, the sample computer and the guide's figures are a Linux computer's, and so is the
// refusal demo's request in every language.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, openWorkspace, scaled, useBrowser } from './harness.mjs';

const shared = useBrowser();

// What a Linux computer never shows: drive letters, UNC or backslash paths, NTFS.
const WINDOWS = /(^|[^A-Za-z0-9])[A-Z]:[\\/]|(^|\s)[CDE]:(\s|$)|\\\\|[A-Za-z]\\[A-Za-z]|NTFS/;

test('every treemap leaf, however small, carries its label and size', async () => {
  const { context, page, problems } = await openWorkspace(shared);
  await page.click('#viewSeg [data-view="treemap"]');
  await page.waitForSelector('.treemap .tm-leaf');
  const leaves = await page.$$eval('.treemap .tm-leaf', (all) =>
    all.map((l) => ({
      tiny: l.classList.contains('tiny'),
      name: l.querySelector('.tm-name')?.textContent ?? '',
      size: l.querySelector('.tm-size')?.textContent ?? '',
      shown: getComputedStyle(l.querySelector('.tm-name') ?? l).display !== 'none',
    })),
  );
  assert.ok(leaves.some((l) => l.tiny), 'the sample has tiny leaves');
  assert.deepEqual(leaves.filter((l) => !l.name || !l.size), []);
  // A tiny leaf hides its text by the style sheet; the others show it.
  assert.deepEqual(leaves.filter((l) => l.shown === l.tiny), []);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a preset with 0 candidates opens its dialog and shows the 0', async () => {
  const { context, page, problems } = await openWorkspace(shared);
  const zero = '#presets [data-preset="link-library"]';
  await page.waitForSelector(zero);
  assert.equal(await page.$eval(zero, (b) => [b.disabled, b.querySelector('.badge')?.textContent].join(' ')), 'false 0');
  await page.click(zero);
  await page.waitForSelector('#dlg[open] #psRun');
  assert.match(await page.textContent('#dlg .note'), /\b0\b/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('F1 pressed right after DOMContentLoaded opens the guide', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1200, height: 800 } });
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true }));
    });
  });
  await page.goto(`${shared.server.url}?lang=en`);
  await page.waitForSelector('#helpView[open] #helpPane h2', { timeout: scaled(15000) });
  assert.deepEqual(problems, []);
  await context.close();
});

test('the sample computer and the guide figures show Linux places only', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1280, height: 800 } });
  const seen = [];
  const look = async (demo, ready) => {
    await page.goto(`${shared.server.url}?lang=en${demo ? `&demo=${demo}` : ''}`);
    await page.waitForSelector(ready, { timeout: scaled(15000) });
    seen.push([demo || 'home', await page.evaluate(() => document.body.innerText + ' ' + [...document.querySelectorAll('[title]')].map((e) => e.title).join(' '))]);
  };
  await look('', '#drives .drive');
  assert.equal(await page.isVisible('#modeSeg'), false, 'no Normal/Fast switch on Linux');
  await look('list', '.list-view');
  await look('history', '#dlg[open]');
  await look('mcp', '#mcpPane');
  await look('plan', '#dlg[open]');
  // Every chapter of the guide with its figures.
  await page.keyboard.press('F1');
  await page.waitForSelector('#helpView[open] #helpPane h2');
  const tabs = await page.$$eval('#helpView .help-nav [role="tab"]', (t) => t.map((x) => x.dataset.chapter));
  for (const id of tabs) {
    await page.click(`#helpView .help-nav [data-chapter="${id}"]`);
    await page.waitForSelector(`#helpView [data-chapter="${id}"][aria-selected="true"]`);
    seen.push([`guide ${id}`, await page.$eval('#helpPane', (p) => p.textContent + ' ' + [...p.querySelectorAll('svg text')].map((t) => t.textContent).join(' '))]);
  }
  assert.ok(tabs.length > 10);
  assert.ok(seen.some(([, text]) => text.includes('/home/me/Games')), 'the figures name Linux paths');
  const bad = seen.filter(([, text]) => WINDOWS.test(text)).map(([where, text]) => `${where}: ${WINDOWS.exec(text)?.[0]}`);
  assert.deepEqual(bad, []);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the refusal demo asks in every language for what Linux updates left behind', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1280, height: 800 } });
  const asked = {};
  for (const lang of ['de', 'en', 'es', 'fr', 'ja', 'ko', 'pt', 'zh']) {
    await page.goto(`${shared.server.url}?lang=${lang}&demo=refusal`);
    await page.waitForSelector('#dlg[open] .refusal', { timeout: scaled(15000) });
    asked[lang] = await page.inputValue('#aiInput');
    // Refused both as a deletion and as system-made files.
    assert.equal(await page.locator('#dlg .refusal > ul li').count(), 2, lang);
  }
  const bad = Object.entries(asked).filter(([, p]) => !p.includes('/var/cache') || /Windows/i.test(p) || WINDOWS.test(p));
  assert.deepEqual(bad, []);
  assert.equal(new Set(Object.values(asked)).size, 8, 'each language asks in its own words');
  assert.deepEqual(problems, []);
  await context.close();
});
