// Shoots the user guide's screenshots from the browser preview's demo screens:
// 19 per language at 1280 x 800, encoded as WebP with cwebp into docs/manual/shots/<lang>/.
// Usage: node scripts/shoot-guide.mjs [lang ...] [id ...]   (default: every language and id)
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, preview } from 'vite';
import { CSP, launch, uiDir } from '../e2e/harness.mjs';

const LANGS = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'pt', 'zh'];
const QUALITY = '50';

const clickThen = (button, ready) => async (page) => {
  await page.click(button);
  await page.waitForSelector(ready, { timeout: 8000 });
};

// Screenshot id -> the demo screen it shows; `then` goes on from there by clicks.
const SHOTS = {
  home: { ready: '#drives .drive' },
  work: { demo: 'map', ready: '.map-disc .seg' },
  'map-dir': { demo: 'map-dir', ready: '.map-disc .seg[data-enter]' },
  treemap: { demo: 'treemap', ready: '.treemap .tm-cat' },
  list: { demo: 'list', ready: '.list-view' },
  folder: { demo: 'map', ready: '.map-disc .seg', then: clickThen('.side-cat[data-cat="game"]', '#folderBar') },
  fix: { demo: 'map', ready: '.map-disc .seg', then: clickThen('#panel [data-act="clue"]', '#dlg[open]') },
  rules: { demo: 'map', ready: '.map-disc .seg', then: clickThen('#rulesBtn', '#dlg[open]') },
  photos: { demo: 'photos', ready: '#viewer .vw-thumb' },
  relocate: { demo: 'relocate', ready: '#dlg[open]' },
  plan: { demo: 'plan', ready: '#dlg[open]' },
  preset: { demo: 'preset', ready: '#dlg[open]' },
  ai: { demo: 'ai', ready: '#settingsView #setPane' },
  refusal: { demo: 'refusal', ready: '#dlg[open] .refusal' },
  history: { demo: 'history', ready: '#dlg[open]' },
  hold: { demo: 'map', ready: '.map-disc .seg', then: clickThen('#holdBtn', '#dlg[open]') },
  dups: {
    demo: 'map',
    ready: '.map-disc .seg',
    then: async (page) => {
      await clickThen('#dupBtn', '#dlg[open] #dupFind')(page);
      await clickThen('#dupFind', '#dlg[open] #dup-sum')(page);
      // One group picked, so the move button shows what it frees.
      await page.check('#dlg [data-pick="0"]');
    },
  },
  mcp: { demo: 'mcp', ready: '#settingsView #setPane' },
  settings: { demo: 'settings', ready: '#settingsView #setPane' },
};

/** Waits until nothing is loading: busy overlay gone, fonts and images in, two frames drawn. */
async function settle(page) {
  await page.waitForFunction(() => {
    const busy = document.getElementById('busy');
    const imgs = Array.from(document.images).filter((i) => i.loading !== 'lazy');
    return (!busy || busy.hidden) && imgs.every((i) => i.complete);
  });
  await page.evaluate(async () => {
    await document.fonts.ready;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  });
}

async function shoot(browser, base, lang, id, tmp) {
  const spec = SHOTS[id];
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US', reducedMotion: 'reduce' });
  const page = await context.newPage();
  try {
    const q = new URLSearchParams({ lang });
    if (spec.demo) q.set('demo', spec.demo);
    await page.goto(`${base}?${q}`);
    await page.waitForSelector(spec.ready, { timeout: 20000 });
    if (spec.then) await spec.then(page);
    await settle(page);
    const png = join(tmp, `${lang}-${id}.png`);
    await page.screenshot({ path: png });
    const dir = join(uiDir, 'docs', 'manual', 'shots', lang);
    mkdirSync(dir, { recursive: true });
    const out = join(dir, `${id}.webp`);
    execFileSync('cwebp', ['-quiet', '-q', QUALITY, '-m', '6', png, '-o', out]);
    return statSync(out).size;
  } catch (e) {
    // A screen this build does not have yet is left out; the guide shows no frame for it.
    console.log(`skipped ${lang}/${id}: ${String(e.message).split('\n')[0]}`);
    return 0;
  } finally {
    await context.close();
  }
}

const args = process.argv.slice(2);
const langs = args.some((a) => LANGS.includes(a)) ? args.filter((a) => LANGS.includes(a)) : LANGS;
const ids = args.some((a) => a in SHOTS) ? args.filter((a) => a in SHOTS) : Object.keys(SHOTS);
const tmp = mkdtempSync(join(tmpdir(), 'zelto-shots-'));
// The page is built into a folder of its own, so ui/dist is left as it is.
const outDir = join(tmp, 'page');
await build({ root: uiDir, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
const server = await preview({
  root: uiDir,
  logLevel: 'silent',
  build: { outDir },
  preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false, headers: { 'Content-Security-Policy': CSP } },
});
const base = server.resolvedUrls?.local?.[0];
const browser = await launch();
try {
  const jobs = langs.flatMap((lang) => ids.map((id) => [lang, id]));
  let total = 0;
  let made = 0;
  const worker = async () => {
    for (let job = jobs.shift(); job; job = jobs.shift()) {
      const size = await shoot(browser, base, job[0], job[1], tmp);
      if (size) {
        made += 1;
        total += size;
      }
    }
  };
  await Promise.all([worker(), worker(), worker(), worker()]);
  console.log(`${made} screenshots, ${Math.round(total / 1024)} KiB`);
} finally {
  await browser.close();
  await server.close();
  rmSync(tmp, { recursive: true, force: true });
}
