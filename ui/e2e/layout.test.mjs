// The workspace at the window's default 1200 x 800 in each of the eight languages, and
// the home screen's narrow layout: nothing a new user needs is cut off or out of reach.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, scaled, useBrowser } from './harness.mjs';

const shared = useBrowser();

const DEEP = '/media/me/Data/Archive/Documents and more documents/Very long folder name of some project/Photos from the summer holiday 2024';
const LANGS = ['ko', 'en', 'ja', 'zh', 'es', 'pt', 'fr', 'de'];

// What the head and the side bar show, measured in the page.
function measure() {
  const within = (inner, outer) =>
    inner.left >= outer.left - 1 && inner.right <= outer.right + 1 && inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1;
  const rect = (el) => el.getBoundingClientRect();
  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const crumbs = document.getElementById('crumbs');
  const last = crumbs.querySelector('strong.crumb');
  const totals = document.getElementById('workTotals');
  const rescan = document.querySelector('#rescanBtn span');
  const settings = document.getElementById('settingsBtn');
  return {
    last: last.textContent,
    lastWhole: last.scrollWidth <= last.clientWidth + 1 && within(rect(last), rect(crumbs)) && within(rect(crumbs), view),
    gap: !crumbs.querySelector('.crumb-gap')?.hidden,
    totals: totals.textContent,
    totalsWhole: totals.textContent.length > 0 && totals.scrollWidth <= totals.clientWidth + 1 && within(rect(totals), view) && rect(totals).width > 0,
    rescanLines: rescan.getClientRects().length,
    // The side bar scrolls as one piece: Settings comes into view when scrolled to.
    settingsInView: (settings.scrollIntoView({ block: 'nearest' }), within(rect(settings), view) && rect(settings).top >= 56),
  };
}

for (const lang of LANGS) {
  test(`${lang}: at 1200 x 800 the current folder, the totals, "Scan again" and Settings all show`, async () => {
    const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1200, height: 800 } });
    await page.goto(`${shared.server.url}?lang=${lang}`);
    await page.waitForFunction((l) => document.documentElement.lang === l, lang);
    await page.fill('#root', DEEP);
    await page.click('#scanForm button[type="submit"]');
    await page.waitForSelector('#crumbs strong.crumb', { timeout: scaled(15000) });
    await page.waitForFunction(() => !document.body.classList.contains('is-scanning'));
    const m = await page.evaluate(measure);
    assert.equal(m.last, 'Photos from the summer holiday 2024');
    assert.ok(m.lastWhole, `the current folder's crumb is cut: ${JSON.stringify(m)}`);
    assert.ok(m.gap, 'the middle crumbs collapse to "…"');
    assert.ok(m.totalsWhole, `the totals are cut: ${JSON.stringify(m)}`);
    assert.equal(m.rescanLines, 1, '"Scan again" keeps to one line');
    assert.ok(m.settingsInView, 'Settings comes into view in the side bar');
    // A short path needs no "…".
    await page.click('#homeBtn');
    await page.fill('#root', '/media/me/Data/Games');
    await page.click('#scanForm button[type="submit"]');
    await page.waitForFunction(() => document.querySelector('#crumbs strong.crumb')?.textContent === 'Games');
    assert.equal(await page.evaluate(() => document.querySelector('#crumbs .crumb-gap')?.hidden ?? true), true);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test('at 980 px and below the home screen hides the whole category callout', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 980, height: 800 } });
  await page.goto(shared.server.url);
  await page.waitForSelector('#drives .drive');
  assert.equal(await page.isHidden('#calloutCat'), true);
  await page.setViewportSize({ width: 1200, height: 800 });
  assert.equal(await page.isVisible('#calloutCat'), true);
  assert.deepEqual(problems, []);
  await context.close();
});
