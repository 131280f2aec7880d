// axe-core over every screen, dialog and settings tab, in the light and the dark theme.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const shared = useBrowser();
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The rules this test holds the page to.
const RULES = ['color-contrast', 'select-name', 'label-content-name-mismatch', 'svg-img-alt', 'aria-dialog-name'];

// [name, query string, what shows once it is drawn]
const SCREENS = [
  ['home', '', '#drives .drive'],
  ['map', 'demo=map', '.map-disc .seg'],
  ['treemap', 'demo=treemap', '.treemap .tm-leaf'],
  ['list', 'demo=list', '.list-view tr[data-entry]'],
  ['history dialog', 'demo=history', '#dlg[open] .dlg-body'],
  ['relocate dialog', 'demo=relocate', '#dlg[open] .dlg-body'],
  ['preset dialog', 'demo=preset', '#dlg[open] .dlg-body'],
  ['system report dialog', 'demo=system', '#dlg[open] .dlg-body'],
  ['settings: general', 'demo=settings', '#settingsView #setPane h3'],
  ['settings: AI', 'demo=ai', '#settingsView #setPane h3'],
  ['settings: MCP', 'demo=mcp', '#settingsView #setPane h3'],
  ['settings: about', 'demo=about', '#settingsView #setPane h3'],
  ['guide', 'guide', '#helpView[open] #helpPane h2'],
];

async function violations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async (rules) => {
    // Transitions would leave colours half way.
    document.documentElement.classList.add('motion-paused');
    const r = await window.axe.run(document, { runOnly: { type: 'rule', values: rules }, resultTypes: ['violations'] });
    return r.violations.flatMap((v) =>
      v.nodes.map((n) => {
        const d = n.any[0]?.data;
        // Same colours, same fault: one line for all of them.
        const what = d?.fgColor ? `${d.fgColor} on ${d.bgColor} ${d.contrastRatio}:1` : n.target.join(' ');
        return `${v.id}: ${what} (e.g. ${n.target.join(' ')})`.replace(/\(e\.g\. .*\)$/, (m) => (d?.fgColor ? m : ''));
      }),
    );
  }, RULES);
}

for (const scheme of ['light', 'dark']) {
  test(`axe (${RULES.join(', ')}) finds nothing on any screen, ${scheme} theme`, async () => {
    const { context, page } = await openPage(shared.browser, { viewport: { width: 1300, height: 850 }, colorScheme: scheme });
    const found = [];
    for (const [name, query, ready] of SCREENS) {
      const guide = query === 'guide';
      await page.goto(`${shared.server.url}?lang=en${query && !guide ? `&${query}` : ''}`);
      if (guide) {
        await page.waitForSelector('#drives .drive');
        await page.keyboard.press('F1');
      }
      await page.waitForSelector(ready);
      const seen = new Set();
      for (const v of await violations(page)) {
        const key = v.replace(/ \(e\.g\. .*\)$/, '');
        if (!seen.has(key)) found.push(`${name}: ${v}`);
        seen.add(key);
      }
    }
    assert.deepEqual(found, []);
    await context.close();
  });
}
