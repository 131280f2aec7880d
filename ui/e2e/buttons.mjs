// Shared by the button tests: every button of the screens, clicked in the preview, works;
// none reaches a command the simulated back end does not
// know ("preview: …") or ends in another error. The screens are split over a few test files
// so that each runs in its own process.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage, scaled, useBrowser } from './harness.mjs';

const FAILED = 'The task could not be completed.';

// Every toast the page shows, kept in the page; a reload starts a new list.
function watchToasts() {
  window.__toasts = [];
  const toast = document.getElementById('toast');
  new MutationObserver(() => {
    const msg = toast.querySelector('.toast-msg')?.textContent;
    if (!toast.hidden && msg) window.__toasts.push(msg);
  }).observe(toast, { childList: true, subtree: true, characterData: true, attributes: true });
}

// Where the page is: the view, the folder, the stage, the panel's selection (when the
// panel is what is clicked), settings, a dialog, a viewer over the page.
function where(withPanel) {
  const dlg = document.getElementById('dlg');
  return JSON.stringify([
    document.body.dataset.view,
    !!document.getElementById('viewer'),
    document.documentElement.lang,
    document.getElementById('crumbs')?.textContent ?? '',
    document.getElementById('stageBody')?.dataset.stage ?? '',
    document.querySelector('[data-map-by][aria-pressed="true"]')?.dataset.mapBy ?? '',
    withPanel ? document.querySelector('#panel .frow.is-on')?.dataset.path ?? '' : '',
    withPanel ? document.querySelector('#panel .ins-row.is-on')?.dataset.file ?? '' : '',
    document.querySelector('#settingsView [role="tab"][aria-selected="true"]')?.dataset.tab ?? '',
    dlg?.open ? dlg.querySelector('h3')?.textContent : '',
    document.getElementById('helpView')?.open ? 'help' : '',
  ]);
}

// The buttons of `scope` a user can click now, one of each kind: buttons that differ only
// in the folder, file, category or language they name do the same thing.
function buttonsOf(scope) {
  return scope.split(',').map((s) => `${s.trim()} button:not([disabled])`).join(', ');
}

function kinds(selector) {
  const same = new Set(['path', 'enter', 'crumb', 'select', 'entry', 'file', 'cat', 'code']);
  const seen = new Set();
  const picked = [];
  [...document.querySelectorAll(selector)]
    .filter((b) => {
      const r = b.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(b).visibility !== 'hidden';
    })
    .forEach((b, i) => {
      const data = Object.entries(b.dataset).map(([k, v]) => (same.has(k) ? k : `${k}=${v}`));
      const key = b.id || [b.closest('[id]')?.id, b.className, ...data].join('|');
      if (!seen.has(key)) picked.push(i);
      seen.add(key);
    });
  return picked;
}

async function scanFirstDrive(page) {
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
}

// Each screen with the part of the page whose buttons are clicked.
export const SCREENS = {
  home: { scope: 'body', setup: async () => {} },
  'workspace map': { scope: '#workView > .side, #workView > .stage, #aiForm', setup: scanFirstDrive },
  'workspace list': {
    scope: '#stageBody',
    setup: async (page) => {
      await scanFirstDrive(page);
      await page.click('#viewSeg [data-view="list"]');
      await page.waitForSelector('[data-body="files"] tr[data-entry]');
    },
  },
  'panel: folder card and an inspected file': {
    scope: '#panel',
    setup: async (page) => {
      await scanFirstDrive(page);
      await page.click('.side-cat[data-cat="photo"]');
      await page.waitForSelector('#panel .folder-card .ins-row');
      await page.click('#panel .ins-row >> nth=0');
      await page.waitForSelector('#panel .ins-detail dl');
    },
  },
  'the network question': {
    scope: '#dlg',
    setup: async (page) => {
      await page.click('#drives .drive.is-net');
      await page.click('#scanForm button[type="submit"]');
      await page.waitForSelector('#dlg[open] #netYes');
    },
  },
};
for (const tab of ['general', 'ai', 'mcp', 'about']) {
  SCREENS[`settings: ${tab}`] = {
    scope: '#settingsView',
    // A new MCP token is asked for with the browser's confirmation (dismissed here).
    confirms: tab === 'mcp' ? ['confirm: Make a new token? Clients using the old one must be set up again.'] : [],
    setup: async (page) => {
      await scanFirstDrive(page);
      await page.click('#settingsBtn');
      await page.click(`#setTab-${tab}`);
      await page.waitForSelector('#setPane .set-card');
    },
  };
}

/** Clicks one button of each kind on `screen`, reloading it whenever a click left it. */
export async function clickEveryButton(browser, url, name, screen) {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 }, permissions: ['clipboard-read', 'clipboard-write'] });
  const panel = screen.scope === '#panel';
  const selector = buttonsOf(screen.scope);
  const toasts = [];
  const ready = async () => {
    toasts.push(...(await page.evaluate(() => window.__toasts ?? [])));
    await page.goto(url);
    await page.waitForSelector('#drives .drive');
    await page.evaluate(watchToasts);
    await screen.setup(page);
    return page.evaluate(where, panel);
  };
  const start = await ready();
  const picked = await page.evaluate(kinds, selector);
  assert.ok(picked.length > 0, 'the screen has buttons');
  for (const i of picked) {
    if ((await page.evaluate(where, panel)) !== start) await ready();
    await page.locator(selector).filter({ visible: true }).nth(i).click({ timeout: scaled(5000) }).catch(() => {});
    // What the click started answers before the next one.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  toasts.push(...(await page.evaluate(() => window.__toasts ?? [])));
  const wrong = toasts.filter((t) => t.includes('preview: ') || t.startsWith(FAILED));
  assert.deepEqual(wrong, [], 'a button reached a command the preview does not know, or failed');
  assert.deepEqual(problems.filter((p) => !(screen.confirms ?? []).includes(p)), []);
  await context.close();
}

/** The tests of the named screens, side by side in one browser; answers the shared server and browser. */
export function buttonSuite(names) {
  const shared = useBrowser();
  describe('buttons', { concurrency: true }, () => {
    for (const name of names) {
      test(`${name}: every button works`, () =>
        clickEveryButton(shared.browser, shared.server.url, name, SCREENS[name]));
    }
  });
  return shared;
}
