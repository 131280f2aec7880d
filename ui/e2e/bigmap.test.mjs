// A map of 10,000 folders from a stand-in shell: every view draws a bounded
// number of elements, so the page stays responsive.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, serve } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

function installBridge() {
  const cats = ['work', 'game', 'dev', 'music', 'movie', 'video', 'photo', 'cad', 'utility', 'system'];
  const N = 10000;
  const folder = (i) => ({
    path: `/big/d${i}`, name: `d${i}`, bytes: 1e6 + ((i * 7919) % 1e6), total_bytes: 2e6, files: 3, newest: 1.7e9, state: 'confirmed', share: 0.9,
  });
  const categories = cats.map((id, c) => {
    const top = Array.from({ length: N / 10 }, (_, i) => folder(c * (N / 10) + i)).sort((a, b) => b.bytes - a.bytes);
    return { id, bytes: top.reduce((s, f) => s + f.bytes, 0), folders: top.length, confidence: 0.8, hint: 'move', chips: [], top, loose: { files: 5, bytes: 1000 } };
  });
  const children = Array.from({ length: N }, (_, i) => ({ path: `/big/d${i}`, name: `d${i}`, bytes: 1e6 + i, purpose: cats[i % 10] }));
  const total = categories.reduce((s, c) => s + c.bytes, 0);
  const view = {
    root: '/big', total_bytes: total, other_bytes: 0, dirs: N, files: 3 * N, errors: 0, scanned_at: 1.7e9, categories, mixed: [],
    children, fast: false, cached: false, stale: false, network: false, updated_at: null, unknown: false,
  };
  const entries = Array.from({ length: 3000 }, (_, i) => ({ name: `f${i}.txt`, path: `/big/f${i}.txt`, is_dir: false, bytes: i, modified: 1.7e9, kind: 'text' }));
  const replies = {
    app_info: { version: '1.1.0', device_name: 'pc', downloads: '/big', platform: 'linux', locale: 'en', locales: [['en', 'English']], texts: {}, mpv: false, data_dir: '/d' },
    list_drives: [{ path: '/', label: 'root', fs: 'ext4', kind: 'fixed', total: 1e12, free: 5e11, fast_scan: false }],
    rules_get: { custom: [], folders: [], clues: [] },
    scan_folder: view,
    list_folder: { path: '/big', parent: '/', entries, more: true },
  };
  replies.app_info.texts = { 'mcp-ran': '{ $client } tidied { $count }: { $summary }', 'play-failed': 'player failed', 'open-default': 'Open' };
  const handlers = {};
  window.__calls = [];
  window.__emit = (event, payload) => handlers[event]?.forEach((h) => h(payload));
  window.__ZELTO__ = {
    invoke: (cmd, args) => {
      window.__calls.push([cmd, args]);
      // A refresh re-reads the open root's changed folders.
      if (cmd === 'scan_after_change') return Promise.resolve({ ...structuredClone(view), scanned_at: 1.8e9 });
      if (cmd === 'open_file') return Promise.resolve(null);
      if (cmd === 'undo_plan') return Promise.resolve(3);
      return cmd in replies ? Promise.resolve(structuredClone(replies[cmd])) : cmd === 'window_theme' || cmd === 'ai_config' ? Promise.resolve(null) : Promise.reject({ code: 'err-generic', detail: cmd });
    },
    listen: (event, h) => {
      (handlers[event] ??= new Set()).add(h);
      return Promise.resolve(() => handlers[event].delete(h));
    },
  };
}

test('a map of 10,000 folders draws bounded views; outside runs refresh it', async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.addInitScript(installBridge);
  await page.goto(server.url);
  await page.waitForSelector('#drives .drive');
  const t0 = Date.now();
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg');
  const mapMs = Date.now() - t0;
  assert.equal(await page.$$eval('.map-disc .seg', (s) => s.length), 10);

  await page.click('[data-map-by="dir"]');
  assert.equal(await page.$$eval('.legend', (s) => s.length), 17, '16 folders and the rest');
  // Each folder is a 10,000th of the disc, too narrow to draw: only the rest shows.
  assert.equal(await page.$$eval('.map-disc .seg', (s) => s.length), 1);
  assert.equal(await page.textContent('.legend[data-cat="more"] .legend-name'), 'map-more-dirs 9984+');

  await page.click('#viewSeg [data-view="treemap"]');
  assert.equal(await page.$$eval('.tm-leaf', (l) => l.length), 10 * 16, '14 folders, loose files and the rest per category');

  await page.click('#viewSeg [data-view="list"]');
  await page.waitForSelector('[data-body="files"] tr[data-entry]');
  assert.equal(await page.$$eval('[data-body="folders"] tr', (r) => r.length), 200);
  assert.equal(await page.textContent('[data-count="folders"]'), '200 / 10,000');
  assert.equal(await page.$$eval('#panel .frow', (r) => r.length), 13, 'twelve folders and the loose row');
  assert.equal(await page.$$eval('#panel .ins-row', (r) => r.length), 200);

  const t1 = Date.now();
  await page.fill('[data-filter="folders"]', 'd99');
  const filterMs = Date.now() - t1;
  assert.equal(await page.textContent('[data-count="folders"]'), '111 / 10,000');
  // An outside client's run refreshes the map and says so; the player's failure offers the default app.
  const evil = '<img src=x onerror=alert(1)>';
  await page.evaluate((client) => window.__emit('mcp-ran', { client, done: 3, plan_id: 'p1', summary: 'games' }), evil);
  await page.waitForFunction(() => window.__calls.some(([c]) => c === 'scan_after_change'));
  assert.deepEqual(await page.evaluate(() => window.__calls.find(([c]) => c === 'scan_after_change')[1]), { root: '/big' });
  assert.equal(await page.textContent('#toast .toast-msg'), `${evil} tidied 3: games`);
  // Its undo button undoes that plan.
  await page.click('#toast .toast-act');
  await page.waitForFunction(() => window.__calls.some(([c]) => c === 'undo_plan'));
  assert.deepEqual(await page.evaluate(() => window.__calls.find(([c]) => c === 'undo_plan')[1]), { planId: 'p1' });
  await page.waitForFunction(() => document.querySelector('.side-time')?.title.includes('2027'));
  await page.evaluate(() => window.__emit('play-ended', { code: 1, path: '/big/f1.txt' }));
  assert.equal(await page.textContent('#toast .toast-msg'), 'player failed');
  await page.click('#toast .toast-act');
  assert.deepEqual(await page.evaluate(() => window.__calls.find(([c]) => c === 'open_file')[1]), { path: '/big/f1.txt' });
  console.log(`# scan to ring chart ${mapMs} ms, filter of 10,000 rows ${filterMs} ms`);
  assert.deepEqual(problems, []);
  await context.close();
});
