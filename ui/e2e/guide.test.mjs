// The help viewer on the simulated back end: F1 in every language with a guide, the
// chapter list, search, pager, chips, chapter links, figures, screenshots and zoom, the
// help links of dialogs, and the web button through the shell's bridge.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import { englishTexts, openPage, uiDir, useBrowser } from './harness.mjs';

const shared = useBrowser();

const LANGS = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'pt', 'zh'];
const CHAPTERS = [
  'welcome', 'install', 'start', 'tour', 'nas', 'map', 'categories', 'fix', 'files', 'viewers',
  'relocate', 'presets', 'ai', 'rename', 'undo', 'schedule', 'dups', 'mcp', 'share', 'settings', 'privacy', 'trouble',
];

function manual(lang) {
  const file = `${uiDir}/locales/${lang}/manual.md`;
  return existsSync(file) ? readFileSync(file, 'utf8') : null;
}

/** The id of the first chapter whose text holds `needle`. */
function chapterWith(source, needle) {
  let id = null;
  for (const line of source.split('\n')) {
    const m = /^## .*\{#([a-z0-9-]+)\}\s*$/.exec(line);
    if (m) id = m[1];
    else if (id && line.includes(needle)) return id;
  }
  return null;
}

async function openGuide(lang, extra = '') {
  const opened = await openPage(shared.browser, { viewport: { width: 1280, height: 800 } });
  await opened.page.goto(`${shared.server.url}?lang=${lang}${extra}`);
  await opened.page.waitForSelector('#drives .drive');
  await opened.page.keyboard.press('F1');
  await opened.page.waitForSelector('#helpView[open] #helpPane h2');
  return opened;
}

const selected = (page) => page.getAttribute('#helpView [role="tab"][aria-selected="true"]', 'data-chapter');

test('F1 opens the guide at its first chapter in every language, with the chapters in order', async () => {
  const langs = LANGS.filter((l) => manual(l));
  assert.ok(langs.includes('en'), 'the English guide is there');
  for (const lang of langs) {
    const { context, page, problems } = await openGuide(lang);
    const title = /^# (.*)$/m.exec(manual(lang))[1].trim();
    assert.equal(await page.getAttribute('#helpView', 'aria-label'), title, lang);
    assert.deepEqual(await page.$$eval('#helpView [role="tab"]', (t) => t.map((x) => x.dataset.chapter)), CHAPTERS, lang);
    assert.equal(await page.$$eval('#helpView .help-part', (p) => p.length), 5, lang);
    assert.equal(await selected(page), 'welcome', lang);
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.chapter), 'welcome', `${lang}: the tab has the focus`);
    assert.equal(await page.$('#helpPane .man-pager__prev'), null, `${lang}: the first chapter has no previous link`);
    assert.equal(await page.getAttribute('#helpPane .man-pager__next', 'data-chapter'), 'install', lang);
    assert.equal(await page.getAttribute('html', 'lang'), lang);
    assert.deepEqual(problems, [], lang);
    await context.close();
  }
});

test('the pager walks the chapters; the last one has no next link', async () => {
  const { context, page, problems } = await openGuide('en');
  await page.click('#helpPane .man-pager__next');
  assert.equal(await selected(page), 'install');
  assert.equal(await page.getAttribute('#helpPane .man-pager__prev', 'data-chapter'), 'welcome');
  await page.click('#helpView [role="tab"][data-chapter="trouble"]');
  assert.equal(await page.$('#helpPane .man-pager__next'), null);
  assert.equal(await page.getAttribute('#helpPane .man-pager__prev', 'data-chapter'), 'privacy');
  assert.equal(await page.textContent('#helpPane .man-eyebrow'), await page.textContent('#helpView .help-part >> nth=4'));
  assert.equal(new URL(page.url()).hash, '', 'the page did not navigate');
  assert.deepEqual(problems, []);
  await context.close();
});

test('search hides what does not match, case-insensitively; Enter opens the first match', async () => {
  const { context, page, problems } = await openGuide('en');
  const visibleTabs = () => page.$$eval('#helpView [role="tab"]:not([hidden])', (t) => t.map((x) => x.dataset.chapter));
  await page.fill('#helpSearch', 'zzqx-no-such-word');
  assert.deepEqual(await visibleTabs(), []);
  assert.deepEqual(await page.$$eval('#helpView .help-part', (p) => p.map((x) => x.hidden)), [true, true, true, true, true]);
  assert.ok(await page.isVisible('#helpNone'));
  // A word of a table or a callout: the search text holds them too.
  const source = manual('en');
  const tableLine = source.split('\n').find((l) => /^\|.*[A-Za-z]{6,}.*\|$/.test(l.trim()) && !/^\|[\s:|-]+\|$/.test(l.trim()));
  if (tableLine) {
    const word = /[A-Za-z]{6,}/.exec(tableLine)[0];
    await page.fill('#helpSearch', `  ${word.toUpperCase()} `);
    assert.ok((await visibleTabs()).includes(chapterWith(source, tableLine)), word);
  }
  await page.fill('#helpSearch', 'HOLDING AREA');
  const found = await visibleTabs();
  assert.ok(found.includes('undo'), found.join(' '));
  assert.ok(await page.isHidden('#helpNone'));
  await page.press('#helpSearch', 'Enter');
  assert.equal(await selected(page), found[0]);
  await page.fill('#helpSearch', '');
  assert.deepEqual(await visibleTabs(), CHAPTERS);
  assert.deepEqual(problems, []);
  await context.close();
});

test('chips, chapter links, figures, screenshots and the zoom layer', async () => {
  const source = manual('en');
  const { context, page, problems } = await openGuide('en');
  // "Scan again" is the English text of act-rescan: a chip with the scan icon.
  const rescan = chapterWith(source, '[Scan again]');
  assert.ok(rescan, 'the guide shows the rescan button somewhere');
  await page.click(`#helpView [role="tab"][data-chapter="${rescan}"]`);
  const chip = await page.$$eval('#helpPane .ui-btn', (c) =>
    c.filter((x) => x.textContent === 'Scan again').map((x) => [x.className, x.querySelector('svg')?.dataset.icon]),
  );
  assert.deepEqual(chip[0], ['ui-btn', 'scan']);

  const linking = chapterWith(source, '](#undo)');
  assert.ok(linking, 'some chapter links to the undo chapter');
  await page.click(`#helpView [role="tab"][data-chapter="${linking}"]`);
  await page.click('#helpPane a[data-chapter="undo"] >> nth=0');
  assert.equal(await selected(page), 'undo');
  assert.equal(new URL(page.url()).hash, '', 'a chapter link does not navigate the page');

  await page.click('#helpView [role="tab"][data-chapter="tour"]');
  assert.deepEqual(await page.$$eval('#helpPane figure.man-fig', (f) => f.map((x) => x.dataset.fig)), ['screen', 'side']);
  assert.equal(await page.getAttribute('#helpPane .man-svg--screen', 'viewBox'), '0 0 760 420');

  await page.click('#helpView [role="tab"][data-chapter="welcome"]');
  const img = '#helpPane figure.man-shot[data-shot="work"] img';
  await page.waitForFunction((sel) => document.querySelector(sel)?.complete && document.querySelector(sel).naturalWidth > 0, img);
  assert.equal(await page.$eval(img, (i) => [i.naturalWidth, i.naturalHeight].join('x')), '1280x800');
  await page.click('#helpPane .man-shot__frame');
  await page.waitForSelector('#helpView .man-zoom img');
  assert.equal(await page.$eval('#helpView .man-zoom img', (i) => i.src), await page.$eval(img, (i) => i.src));
  await page.keyboard.press('Escape');
  assert.equal(await page.$('#helpView .man-zoom'), null);
  assert.ok(await page.evaluate(() => document.getElementById('helpView')?.open), 'Escape took only the zoom away');
  await page.click('#helpPane .man-shot__frame');
  await page.click('#helpView .man-zoom');
  assert.equal(await page.$('#helpView .man-zoom'), null);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('helpView'));
  assert.deepEqual(problems, []);
  await context.close();
});

test('the help link of a dialog opens its chapter over it; closing the guide leaves the dialog', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1280, height: 800 } });
  await page.goto(`${shared.server.url}?lang=en&demo=history`);
  await page.waitForSelector('#dlg[open] header .help-link');
  await page.click('#dlg header .help-link');
  await page.waitForSelector('#helpView[open]');
  assert.equal(await selected(page), 'undo');
  await page.click('#helpClose');
  assert.equal(await page.$('#helpView'), null);
  assert.ok(await page.evaluate(() => document.getElementById('dlg').open));
  // The top bar's help button opens the tour in the workspace.
  await page.click('#dlg [data-close] >> nth=0');
  await page.click('#helpBtn');
  await page.waitForSelector('#helpView[open]');
  assert.equal(await selected(page), 'tour');
  assert.deepEqual(problems, []);
  await context.close();
});

// The desktop shell's bridge with just what the home screen needs; open_site fails once.
function installShell({ texts }) {
  window.__calls = [];
  let failed = false;
  const replies = {
    app_info: { version: '1.1.0', device_name: 'box', downloads: '/home/me/Downloads', platform: 'linux', locale: 'en',
      locales: [['en', 'English']], texts, mpv: false, data_dir: '/home/me/.local/share/Zelto' },
    list_drives: [{ path: '/', label: 'root', fs: 'ext4', kind: 'fixed', total: 100e9, free: 50e9, fast_scan: false }],
    rules_get: { custom: [], folders: [], clues: [] },
    ai_config: null,
    last_scan: null,
    window_theme: null,
  };
  window.__ZELTO__ = {
    invoke(cmd, args) {
      window.__calls.push([cmd, args]);
      if (cmd === 'open_site') {
        if (!failed) {
          failed = true;
          return Promise.reject({ code: 'err-generic', detail: 'no browser' });
        }
        return Promise.resolve(null);
      }
      if (cmd in replies) return Promise.resolve(structuredClone(replies[cmd]));
      return Promise.reject({ code: 'err-generic', detail: `no ${cmd}` });
    },
    listen: () => Promise.resolve(() => {}),
  };
}

test('"Open on the web" asks the back end for the docs page of the chapter on screen; a failure is shown', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1280, height: 800 } });
  await page.addInitScript(installShell, { texts: englishTexts() });
  await page.goto(shared.server.url);
  await page.waitForSelector('#drives .drive');
  await page.keyboard.press('F1');
  await page.waitForSelector('#helpView[open]');
  await page.click('#helpView [role="tab"][data-chapter="dups"]');
  await page.click('#helpWeb');
  await page.waitForSelector('#helpView #toast:not([hidden])');
  assert.match(await page.textContent('#toast .toast-msg'), /no browser/);
  assert.ok(await page.evaluate(() => document.getElementById('helpView')?.open), 'the viewer stays open');
  await page.click('#helpWeb');
  await page.waitForFunction(() => window.__calls.filter(([c]) => c === 'open_site').length === 2);
  const sites = await page.evaluate(() => window.__calls.filter(([c]) => c === 'open_site').map(([, a]) => a));
  assert.deepEqual(sites, [
    { page: 'docs', lang: 'en', chapter: 'dups' },
    { page: 'docs', lang: 'en', chapter: 'dups' },
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});
