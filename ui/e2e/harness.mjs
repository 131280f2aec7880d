// Shared set-up of the browser tests: the built pages served on 127.0.0.1 by
// Vite's preview server, and Debian's Chromium driven by playwright-core.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { preview } from 'vite';

export const uiDir = fileURLToPath(new URL('..', import.meta.url));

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

/** Serves one build output folder; mode "fixture" is the tests' own page. */
export async function serve(mode = 'production') {
  const server = await preview({
    root: uiDir,
    mode,
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  });
  const url = server.resolvedUrls?.local?.[0];
  if (!url) throw new Error('preview server has no address');
  return { url, close: () => server.close() };
}

export async function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    args: [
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

/** A fresh page that fails the test on any script error or alert. */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({ locale: 'en-US', ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('dialog', async (d) => {
    problems.push(`${d.type()}: ${d.message()}`);
    await d.dismiss();
  });
  return { context, page, problems };
}
