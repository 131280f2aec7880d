// axe-core over every screen, every dialog the page opens and every settings tab; one test
// file per theme, so that each runs in its own process.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';
import { launch, openPage, scaled, serve } from './harness.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The rules this test holds the page to.
const RULES = ['color-contrast', 'select-name', 'label-content-name-mismatch', 'svg-img-alt', 'aria-dialog-name'];

let product;
let fixture;
let browser;

async function scan(page, drive = 0) {
  await page.click(`#drives .drive >> nth=${drive}`);
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
}

async function category(page, cat, drive = 0) {
  await scan(page, drive);
  await page.click(`.side-cat[data-cat="${cat}"]`);
  await page.waitForSelector('#panel .folder-card');
}

/** The simulated back end never answers COMMAND from now on: its busy state stays on screen. */
async function hold(page, command) {
  await page.evaluate(async (cmd) => {
    const url = performance.getEntriesByType('resource').map((e) => e.name).find((n) => /\/preview-[^/]*\.js$/.test(n));
    const { port } = await import(url);
    const inner = port.invoke;
    port.invoke = (c, args) => (c === cmd ? new Promise(() => {}) : inner(c, args));
  }, command);
}

async function openRow(page, name) {
  await page.focus(`.ins-row[data-file$="${name}"]`);
  await page.keyboard.press('Enter');
}

async function exportReview(page) {
  await category(page, 'work');
  await page.click('#panel [data-act="import"][data-page="miro"]');
  await page.fill('#exToken', 'miro-token');
  await page.click('#exPlan');
  await page.waitForSelector('#exSend');
}

async function shareOpen(page) {
  await scan(page);
  await page.click('#shareBtn');
  await page.waitForSelector('#dlg.share-dlg[open] .sh-item');
}

async function shareOffer(page) {
  await category(page, 'work');
  await page.click('#panel [data-act="share"]');
  await page.waitForSelector('#dlg.share-dlg[open] #shFormKind');
}

async function settingsTab(page, tab) {
  await scan(page);
  await page.click('#settingsBtn');
  await page.click(`#setTab-${tab}`);
  await page.waitForSelector(`#setTab-${tab}[aria-selected="true"]`);
}

// The presets of the simulated back end, each a dialog of its own.
const PRESETS = ['tidy-loose', 'idle-games', 'idle-media', 'idle-dev', 'archive-work', 'protect-photos', 'free-space', 'link-library'];

// What is checked: [name, { query of the page, steps from the home screen, what shows once
// it is drawn, page: 'fixture' for the tests' own page }].
const SCREENS = [
  ['home', { ready: '#drives .drive' }],
  ['map', { query: 'demo=map', ready: '.map-disc .seg' }],
  ['treemap', { query: 'demo=treemap', ready: '.treemap .tm-leaf' }],
  ['list', { query: 'demo=list', ready: '.list-view tr[data-entry]' }],
  ['guide', { open: (page) => page.keyboard.press('F1'), ready: '#helpView[open] #helpPane h2' }],
  ...['general', 'ai', 'mcp', 'about'].map((tab) => [`settings: ${tab}`, { open: (page) => settingsTab(page, tab), ready: '#settingsView #setPane .set-card' }]),

  ...[
    ['text', 'notes.txt', '#viewer pre.vw-text'],
    // The preview's stand-in is refused as media: the player shows its failure.
    ['video', 'interview.mp4', '#viewer #vwFail:not([hidden])'],
    ['music', 'theme.flac', '.mu-root .mu-btn[data-act="next"]'],
  ].map(([what, file, ready]) => [`viewer: ${what}`, { query: 'demo=list', open: (page) => openRow(page, file), ready }]),
  ['viewer: photos', { query: 'demo=photos', ready: '#viewer .vw-thumb' }],

  ['network question', {
    open: async (page) => {
      await page.click('#drives .drive.is-net');
      await page.click('#scanForm button[type="submit"]');
    },
    ready: '#dlg[open] #netYes',
  }],
  ['relocate', { query: 'demo=relocate', ready: '#dlg[open] #relRun' }],
  ['rename a file', {
    open: async (page) => {
      await category(page, 'photo');
      await page.click('#panel .ins-row[data-file$="holiday-01.jpg"]');
      await page.click('#panel [data-file-act="rename"]');
    },
    ready: '#dlg[open] #renRun',
  }],
  ['batch rename', {
    open: async (page) => {
      await category(page, 'work', 1);
      await page.click('#folderBar [data-act="batch-rename"]');
    },
    ready: '#dlg[open] #brOut .check',
  }],
  ['plan review', {
    open: async (page) => {
      await category(page, 'music', 1);
      await page.click('#folderBar [data-act="batch-rename"]');
      await page.waitForSelector('#brOut .check.ok');
      await page.click('#brPlan');
    },
    ready: '#dlg[open] .plan-review',
  }],
  ['duplicates', { open: async (page) => (await scan(page), page.click('#dupBtn')), ready: '#dlg[open] #dupFind' }],
  ['duplicates: searching', {
    open: async (page) => {
      await scan(page);
      await hold(page, 'dup_find');
      await page.click('#dupBtn');
      await page.click('#dupFind');
    },
    ready: '#dlg[open] #dupCancel',
  }],
  ['duplicates: found', {
    open: async (page) => {
      await scan(page);
      await page.click('#dupBtn');
      await page.click('#dupFind');
    },
    ready: '#dlg[open] ol.dups [data-pick]',
  }],
  ['history', { query: 'demo=history', ready: '#dlg[open] ol.history' }],
  ['holding', { open: async (page) => (await scan(page), page.click('#holdBtn')), ready: '#dlg[open] .hold-group' }],
  ['holding: confirm', {
    open: async (page) => {
      await scan(page);
      await page.click('#holdBtn');
      await page.check('#dlg [data-pick] >> nth=0');
      await page.click('#holdTrash');
    },
    ready: '#dlg[open] #holdGo',
  }],
  ...PRESETS.map((id) => [`preset: ${id}`, {
    open: async (page) => {
      await scan(page);
      await page.click(`#presets [data-preset="${id}"]`);
    },
    ready: '#dlg[open] #psRun',
  }]),
  ['rules', { open: async (page) => (await scan(page), page.click('#rulesBtn')), ready: '#dlg[open] .rules-row input' }],
  ['rules: a clue', {
    open: async (page) => {
      await category(page, 'photo');
      await page.click('#panel [data-chip] >> nth=0');
    },
    ready: '#dlg[open] #clueTo',
  }],
  ['rules: a folder', {
    open: async (page) => {
      await category(page, 'photo');
      await page.click('#panel [data-act="reclass"]');
    },
    ready: '#dlg[open] #folderSave',
  }],
  ['schedules', { open: async (page) => (await scan(page), page.click('#schedBtn')), ready: '#dlg[open] .dlg-body .note' }],
  ['export: token', {
    open: async (page) => {
      await category(page, 'work');
      await page.click('#panel [data-act="import"][data-page="miro"]');
    },
    ready: '#dlg[open] #exToken',
  }],
  ['export: review', { open: exportReview, ready: '#dlg[open] #exTitle' }],
  ['export: sending', {
    open: async (page) => {
      await exportReview(page);
      await hold(page, 'export_send');
      await page.click('#exSend');
    },
    ready: '#dlg[open] #exCancel',
  }],
  ['export: sent', { open: async (page) => (await exportReview(page), page.click('#exSend')), ready: '#dlg[open] #exOpen' }],
  ['share: browse', { open: shareOpen, ready: '#dlg[open] .sh-item' }],
  ['share: a post', { open: async (page) => (await shareOpen(page), page.click('.sh-item >> nth=0')), ready: '#dlg[open] #shReport' }],
  ['share: report', {
    open: async (page) => {
      await shareOpen(page);
      await page.click('.sh-item >> nth=0');
      await page.click('#shReport');
    },
    ready: '#dlg[open] #shReason',
  }],
  ['share: post a want', {
    open: async (page) => {
      await shareOpen(page);
      await page.click('.sh-tab[data-tab="post"]');
      await page.click('#shFormKind [data-fkind="want"]');
    },
    ready: '#dlg[open] select[data-cm]',
  }],
  ['share: offer a folder', { open: shareOffer, ready: '#dlg[open] #shCollect' }],
  ['share: collecting', {
    open: async (page) => {
      await shareOffer(page);
      await hold(page, 'share_collect');
      await page.click('#shCollect');
    },
    ready: '#dlg[open] #shBar',
  }],
  ['share: mine', { open: async (page) => (await shareOpen(page), page.click('.sh-tab[data-tab="mine"]')), ready: '#dlg[open] #shNew' }],
  ['ask', {
    open: async (page) => {
      await scan(page);
      await page.fill('#aiInput', 'What takes the most space?');
      await page.click('#aiForm button[type="submit"]');
    },
    ready: '#dlg[open] .ai-text',
  }],
  ['ask: a plan', { query: 'demo=plan', ready: '#dlg[open] .ai-text' }],
  ['ask: a refusal', { query: 'demo=refusal', ready: '#dlg[open] .refusal' }],
  ['system report', { query: 'demo=system', ready: '#dlg[open] ol.sys' }],
  ['update', {
    open: async (page) => {
      await settingsTab(page, 'about');
      await page.click('#setUpdGet');
    },
    ready: '#dlg[open] #updNow',
  }],
  ['recovery', {
    page: 'fixture',
    open: (page) =>
      page.evaluate(() => {
        const op = { index: 0, kind: 'relocate', mode: 'move', src: '/home/me/a', dst: '/mnt/b/a', bytes: 0 };
        window.zt.answers.recover_list = [
          { plan_id: 'pln_1', seq: 0, state: 'partial', op, at: 1.7e9 },
          { plan_id: 'pln_1', seq: 1, state: 'finished', op: { ...op, index: 1 }, at: 1.7e9 },
        ];
        return window.zt.startRecovery(Promise.resolve());
      }),
    ready: '#dlg[open] #recKeep',
  }],
];

// Edges of fields and selects at 3:1 against their own fill, which axe does not check.
async function faintEdges(page) {
  return page.evaluate(() => {
    const rgb = (c) => (c.match(/[\d.]+/g) ?? []).slice(0, 4).map(Number);
    const lum = ([r, g, b]) =>
      [r, g, b].map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)).reduce((a, v, i) => a + v * [0.2126, 0.7152, 0.0722][i], 0);
    const out = [];
    const typed = ['text', 'password', 'search', 'number', 'url', 'email'].map((t) => `input[type="${t}"]`).join(', ');
    for (const el of document.querySelectorAll(`input:not([type]), ${typed}, select, textarea`)) {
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

// axe names only role="dialog": the page's dialogs are <dialog>, named by their heading.
async function namelessDialogs(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('dialog[open], [role="dialog"], [role="alertdialog"]')]
      .filter((d) => {
        const by = (d.getAttribute('aria-labelledby') ?? '').split(/\s+/).map((id) => document.getElementById(id)?.textContent?.trim());
        return !d.getAttribute('aria-label')?.trim() && !by.some(Boolean);
      })
      .map((d) => `dialog without a name: ${d.id || d.className}`),
  );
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

// The preview has no real sound or video file: its stand-in picture is refused as media.
const realProblems = (problems) => problems.filter((p) => !p.includes('Loading media from'));

/** What axe and the edge check find on one screen, each fault once. */
async function check(scheme, [name, screen]) {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1300, height: 850 }, colorScheme: scheme });
  try {
    if (screen.page === 'fixture') {
      await page.goto(`${fixture.url}e2e/fixture.html`);
      await page.waitForFunction(() => window.zt?.ready);
    } else {
      await page.goto(`${product.url}?lang=en${screen.query ? `&${screen.query}` : ''}`);
      if (!screen.query) await page.waitForSelector('#drives .drive');
    }
    await screen.open?.(page);
    await page.waitForSelector(screen.ready);
    const found = [];
    const seen = new Set();
    for (const v of [...(await violations(page)), ...(await faintEdges(page)), ...(await namelessDialogs(page)), ...realProblems(problems)]) {
      const key = v.replace(/ \(e\.g\. .*\)$/, '');
      if (!seen.has(key)) found.push(`${name}: ${v}`);
      seen.add(key);
    }
    return found;
  } catch (e) {
    return [`${name}: not reached: ${e.message.split('\n')[0]}`];
  } finally {
    await context.close();
  }
}

/** The test of one colour scheme over every screen, and that the presets checked are the page's. */
export function axeSuite(scheme) {
  before(async () => {
    [product, fixture] = await Promise.all([serve(), serve('fixture')]);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await product?.close();
    await fixture?.close();
  });
  describe(`axe (${RULES.join(', ')})`, () => {
    test(`finds nothing on any screen, dialog or settings tab, ${scheme} theme`, async () => {
      // A few pages at a time: one after another would take minutes.
      const queue = [...SCREENS];
      const found = [];
      const worker = async () => {
        for (let s = queue.shift(); s; s = queue.shift()) found.push(...(await check(scheme, s)));
      };
      await Promise.all([worker(), worker(), worker()]);
      assert.deepEqual(found.sort(), []);
    });

    test('the presets checked are the ones the page offers', async () => {
      const { context, page } = await openPage(browser, { viewport: { width: 1300, height: 850 }, colorScheme: scheme });
      await page.goto(`${product.url}?lang=en&demo=map`);
      await page.waitForSelector('#presets [data-preset]');
      assert.deepEqual(await page.$$eval('#presets [data-preset]', (b) => b.map((x) => x.dataset.preset).sort()), [...PRESETS].sort());
      await context.close();
    });
  });
}
