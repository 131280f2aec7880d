// The built page inside a stand-in for the desktop shell: a bridge object on
// the window, as the shell provides it.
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

const EVIL = '<img src=x onerror=alert(1)>';

function installBridge({ evil }) {
  const texts = {
    'app-title': 'Zelto',
    'err-generic': 'The task could not be completed.',
    'scan-failed': 'This folder cannot be opened.',
    'update-available': 'Version { $version } is available.',
    'update-install': 'Install',
    'busy-run': 'Running',
    'busy-count': '{ $done } of { $total }',
    'busy-elapsed': '{ $secs } s',
  };
  const handlers = {};
  const bridge = {
    calls: [],
    invoke(cmd, args) {
      bridge.calls.push([cmd, args]);
      switch (cmd) {
        case 'app_info':
          return Promise.resolve({
            version: '1.1.0',
            device_name: evil,
            downloads: `/home/me/${evil}`,
            platform: 'linux',
            locale: 'en',
            locales: [['en', 'English'], ['de', evil]],
            texts,
            mpv: false,
            data_dir: '/home/me/.local/share/Zelto',
          });
        case 'list_drives':
          return Promise.reject({ code: 'scan-failed', detail: `/media/${evil}` });
        case 'rules_get':
          return Promise.resolve({ custom: [], folders: [], clues: [] });
        case 'window_theme':
        case 'ai_config':
          return Promise.resolve(null);
        default:
          return Promise.reject({ code: 'err-generic', detail: `no ${cmd}` });
      }
    },
    listen(event, handler) {
      (handlers[event] ??= new Set()).add(handler);
      return Promise.resolve(() => handlers[event].delete(handler));
    },
    emit(event, payload) {
      handlers[event]?.forEach((h) => h(payload));
    },
  };
  window.__ZELTO__ = bridge;
}

async function shellPage() {
  const opened = await openPage(browser);
  const requests = [];
  opened.page.on('request', (r) => requests.push(r.url()));
  await opened.page.addInitScript(installBridge, { evil: EVIL });
  await opened.page.goto(`${server.url}?lang=fr&menu=1`);
  await opened.page.waitForSelector('#langCode:not(:empty)');
  return { ...opened, requests };
}

test('inside the shell the bridge serves the page and the preview is never loaded', async () => {
  const { context, page, problems, requests } = await shellPage();
  const calls = await page.evaluate(() => window.__ZELTO__.calls);
  const names = calls.map(([c]) => c);
  for (const cmd of ['window_theme', 'list_drives', 'rules_get', 'app_info', 'ai_config']) assert.ok(names.includes(cmd), cmd);
  assert.deepEqual(calls.find(([c]) => c === 'window_theme')[1], { theme: null });
  assert.equal(calls.find(([c]) => c === 'app_info')[1].lang, 'en-US', 'URL parameters are ignored in the shell');
  assert.equal(await page.isHidden('#langMenu'), true);
  assert.deepEqual(requests.filter((u) => /preview-/.test(u)), []);
  assert.ok(requests.every((u) => u.startsWith(server.url)), 'nothing is fetched from elsewhere');
  assert.deepEqual(problems, []);
  await context.close();
});

test('hostile names from the back end are shown as text, never run', async () => {
  const { context, page, problems } = await shellPage();
  // list_drives failed with the folder in its detail: shown once the texts are there.
  await page.waitForSelector('#toast:not([hidden])');
  assert.equal(await page.textContent('#toast'), `This folder cannot be opened. (/media/${EVIL})`);
  assert.equal(await page.inputValue('#root'), `/home/me/${EVIL}`);
  await page.click('#langBtn');
  assert.equal(await page.textContent('#langMenu [data-code="de"] .lang-name'), EVIL);

  await page.evaluate((name) => window.__ZELTO__.emit('work-progress', { stage: 'run', done: 1, total: 3, name }), EVIL);
  await page.waitForSelector('#busy:not([hidden])');
  assert.equal(await page.textContent('#busy .busy-name'), EVIL);
  assert.equal(await page.getAttribute('#busy .busy-name', 'title'), EVIL);

  await page.evaluate((version) => window.__ZELTO__.emit('update-available', { version }), EVIL);
  assert.equal(await page.textContent('#toast .toast-msg'), `Version ${EVIL} is available.`);

  assert.equal(await page.$$eval('img', (imgs) => imgs.length), 0, 'no image element was made');
  await page.waitForTimeout(200);
  assert.deepEqual(problems, [], 'no alert and no script error');
  await context.close();
});
