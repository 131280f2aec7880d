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

// Edges of fields and selects at 3:1 against their own fill, which axe does not check.
async function faintEdges(page) {
  return page.evaluate(() => {
    const rgb = (c) => (c.match(/[\d.]+/g) ?? []).slice(0, 4).map(Number);
    const lum = ([r, g, b]) =>
      [r, g, b].map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)).reduce((a, v, i) => a + v * [0.2126, 0.7152, 0.0722][i], 0);
    const out = [];
    for (const el of document.querySelectorAll('input[type="text"], input[type="password"], input[type="search"], select, textarea')) {
      const cs = getComputedStyle(el);
      if (!el.getClientRects().length || parseFloat(cs.borderTopWidth) === 0) continue;
      const fill = rgb(cs.backgroundColor);
      if (fill.length === 4 && fill[3] === 0) continue;
      const [a, b] = [lum(rgb(cs.borderTopColor)), lum(fill)];
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < 3) out.push(`field edge ${cs.borderTopColor} on ${cs.backgroundColor} ${ratio.toFixed(2)}:1 (e.g. ${el.id || el.className || el.tagName})`);
    }
    return [...new Set(out)];
  });
}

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
      for (const v of [...(await violations(page)), ...(await faintEdges(page))]) {
        const key = v.replace(/ \(e\.g\. .*\)$/, '');
        if (!seen.has(key)) found.push(`${name}: ${v}`);
        seen.add(key);
      }
    }
    assert.deepEqual(found, []);
    await context.close();
  });
}
