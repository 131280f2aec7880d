// Shared set-up of the browser tests: the built pages served on 127.0.0.1 by
// Vite's preview server, and Debian's Chromium driven by playwright-core.
import { accessSync, constants, readFileSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { preview } from 'vite';

export const uiDir = fileURLToPath(new URL('..', import.meta.url));

/**
 * How many times longer than on a quiet machine a wait may take: page loads, server starts
 * and first paints slow down on a busy machine. ZELTO_TEST_SCALE sets it by hand.
 */
export const loadScale = (() => {
  const set = Number(process.env.ZELTO_TEST_SCALE);
  if (set > 0) return set;
  const perCore = loadavg()[0] / Math.max(1, availableParallelism());
  return Math.min(8, Math.max(1, Math.ceil(perCore * 2)));
})();

/** A wait of MS on a quiet machine, scaled by the load. */
export const scaled = (ms) => Math.round(ms * loadScale);

export function findChromium() {
  const set = process.env.ZELTO_CHROMIUM;
  if (set) return set;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium not found on PATH (install Debian package "chromium" or set ZELTO_CHROMIUM)');
}

// The window's content security policy, word for word; the page must run under it.
export const CSP =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; connect-src ipc: http://ipc.localhost asset: http://asset.localhost; " +
  "img-src 'self' asset: http://asset.localhost blob: data:; media-src 'self' asset: http://asset.localhost blob:; worker-src 'self' blob:";

/** Serves one build output folder; mode "fixture" is the tests' own page. */
export async function serve(mode = 'production') {
  const server = await preview({
    root: uiDir,
    mode,
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false, headers: { 'Content-Security-Policy': CSP } },
  });
  const url = server.resolvedUrls?.local?.[0];
  if (!url) throw new Error('preview server has no address');
  return { url, close: () => server.close() };
}

export async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: findChromium(),
    args: [
      ...extraArgs,
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

/** A fresh page that fails the test on any script error, refused resource or alert. */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({ locale: 'en-US', ...options });
  context.setDefaultTimeout(scaled(30000));
  context.setDefaultNavigationTimeout(scaled(30000));
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Failed loads are judged by their response below, with their address.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(`console: ${m.text()}`);
  });
  // The browser asks for a favicon on its own; the page names none.
  page.on('response', (r) => {
    if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  page.on('dialog', async (d) => {
    problems.push(`${d.type()}: ${d.message()}`);
    await d.dismiss();
  });
  return { context, page, problems };
}

/** The preview server and the browser of one test file, started before its tests and closed after them. */
export function useBrowser(mode) {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve(mode);
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

/** The English catalogue as the back end hands it to the page. */
export function englishTexts() {
  const texts = {};
  for (const line of readFileSync(`${uiDir}/../i18n/locales/en/main.ftl`, 'utf8').split('\n')) {
    const m = /^([a-z][a-z0-9-]*) = (.*)$/.exec(line);
    if (m) texts[m[1]] = m[2];
  }
  return texts;
}

/** A page of the simulated back end with the first drive scanned and its map drawn. */
export async function openWorkspace(shared) {
  const opened = await openPage(shared.browser, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  await page.goto(shared.server.url);
  await page.waitForSelector('#drives .drive');
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  return opened;
}
