// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadLastMap, renderHome } from '../src/home/home';
import { bindPort, type Port } from '../src/port';
import { openFolder, runScan, scanRoot } from '../src/workspace/scan';
import { appState } from '../src/common/state';
import type { ScanView } from '../src/view';
import { navHistory, viewState } from '../src/workspace/viewstate';
import { wireWorkspace } from '../src/workspace/workspace';

const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>'));

function view(root: string, extra: Partial<ScanView> = {}): ScanView {
  const top = { path: `${root}/a`, name: 'a', bytes: 10, total_bytes: 10, files: 1, newest: null, state: 'confirmed', share: 1 };
  return {
    root, total_bytes: 12, other_bytes: 2, dirs: 1, files: 1, errors: 0, scanned_at: 1_700_000_000,
    categories: [{ id: 'dev', bytes: 10, folders: 1, confidence: 0.9, hint: 'move', chips: [], top: [top], loose: null }],
    mixed: [], children: [{ path: `${root}/a`, name: 'a', bytes: 10, purpose: 'dev' }], fast: false, cached: false,
    stale: false, network: false, updated_at: null, unknown: false, ...extra,
  };
}

type Reply = (args: Record<string, unknown>) => Promise<unknown>;
let replies: Record<string, Reply>;
let calls: [string, Record<string, unknown>][];

const port: Port = {
  invoke: (cmd, args = {}) => {
    calls.push([cmd, args]);
    const r = replies[cmd];
    return r ? r(args) : Promise.reject({ code: 'err-generic', detail: cmd });
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

const texts: Record<string, string> = { 'scan-fast-fallback': 'fell back', 'home-last': 'Last: { $folder }', 'sample-data': 'Sample' };

beforeEach(() => {
  document.body.innerHTML = body.replace(/^<body[^>]*>/, '');
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
    this.dispatchEvent(new Event('close'));
  };
  Element.prototype.scrollIntoView ??= () => {};
  window.scrollTo = () => {};
  calls = [];
  replies = { list_drives: async () => [], list_folder: async ({ path }) => ({ path, parent: null, entries: [], more: false }) };
  bindPort(port);
  appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts, mpv: false, data_dir: '' };
  appState.scan = null;
  appState.drives = [{ path: '/', label: '', fs: 'ext4', kind: 'fixed', total: 100, free: 50, fast_scan: true }];
  Object.assign(navHistory, { list: [], pos: -1, pending: null });
  Object.assign(viewState, { scanning: false, opening: null, cat: null, folder: null, view: 'map' });
  wireWorkspace({ openFolder, scanRoot, openSettings: () => {} });
});
afterEach(() => {
  vi.useRealTimers();
});

const scan = (root: string, fresh = false, fast = false, onFailure = () => {}) => runScan({ root, onFailure, fresh, fast, peek: false });

describe('scan flow', () => {
  it('a cached answer within 150 ms never shows the scanning screen', async () => {
    vi.useFakeTimers();
    appState.scan = view('/old');
    replies.scan_folder = () => new Promise((r) => setTimeout(() => r(view('/new', { cached: true })), 100));
    const done = scan('/new');
    await vi.advanceTimersByTimeAsync(120);
    await done;
    await vi.advanceTimersByTimeAsync(200);
    expect(document.getElementById('scanTitle')).toBeNull();
    expect(appState.scan?.root).toBe('/new');
    expect(document.querySelector('.map-disc .seg')).not.toBeNull();
  });

  it('a slow answer shows the scanning screen after 150 ms', async () => {
    vi.useFakeTimers();
    appState.scan = view('/old');
    replies.scan_folder = () => new Promise((r) => setTimeout(() => r(view('/new')), 400));
    const done = scan('/new');
    await vi.advanceTimersByTimeAsync(160);
    expect(document.getElementById('scanTitle')).not.toBeNull();
    expect(document.body.classList.contains('is-scanning')).toBe(true);
    await vi.advanceTimersByTimeAsync(400);
    await done;
    expect(document.body.classList.contains('is-scanning')).toBe(false);
  });

  it('a fast request answered without fast says so once', async () => {
    replies.scan_folder = async () => view('/x');
    await scan('/x', true, true);
    expect(document.getElementById('toast')?.textContent).toBe('fell back');
    document.getElementById('toast')!.hidden = true;
    replies.scan_folder = async () => view('/x', { fast: true });
    await scan('/x', true, true);
    expect(document.getElementById('toast')?.hidden).toBe(true);
  });

  it('a cancel is silent and brings the previous map back; without one the failure action runs', async () => {
    appState.scan = view('/old');
    replies.scan_folder = async () => Promise.reject({ code: 'scan-cancelled', detail: '' });
    await scan('/new', true);
    expect(appState.scan?.root).toBe('/old');
    expect(document.getElementById('toast')?.hidden).toBe(true);
    expect(document.getElementById('crumbs')?.textContent).toContain('old');

    appState.scan = null;
    const back = vi.fn();
    replies.scan_folder = async () => Promise.reject({ code: 'folder-missing', detail: '/gone' });
    await scan('/gone', true, false, back);
    expect(back).toHaveBeenCalledOnce();
    expect(document.getElementById('toast')?.textContent).toBe('err-generic (/gone)');
  });

  it('asks before a network volume; never asking again is saved before the second read', async () => {
    replies.scan_folder = async (args) => (args.network ? view('//nas') : Promise.reject({ code: 'scan-network-confirm', detail: '//nas' }));
    replies.settings_get = async () => ({ cache_minutes: 60, cache_entries: 0, tray: true, watch: true, exclude: [], network_ask: true });
    replies.settings_save = async () => ({});
    const done = scan('//nas', true);
    await vi.waitFor(() => expect(document.getElementById('netYes')).not.toBeNull());
    (document.getElementById('netNever') as HTMLInputElement).checked = true;
    document.getElementById('netYes')!.click();
    await done;
    const names = calls.map(([c]) => c).filter((c) => c.startsWith('s'));
    expect(names).toEqual(['scan_folder', 'settings_get', 'settings_save', 'scan_folder']);
    expect(calls.find(([c]) => c === 'settings_save')![1]).toEqual({ cacheMinutes: 60, networkAsk: false });
    expect(calls.filter(([c]) => c === 'scan_folder')[1][1]).toMatchObject({ network: true });
    expect(appState.scan?.root).toBe('//nas');
  });

  it('an older open that answers late is dropped', async () => {
    let first: (v: ScanView) => void = () => {};
    replies.scan_folder = (args) =>
      args.root === '/slow' ? new Promise((r) => (first = r)) : Promise.resolve(view(String(args.root)));
    appState.scan = view('/start');
    openFolder('/slow');
    openFolder('/fast');
    await vi.waitFor(() => expect(appState.scan?.root).toBe('/fast'));
    first(view('/slow'));
    await new Promise((r) => setTimeout(r, 0));
    expect(appState.scan?.root).toBe('/fast');
    expect(navHistory.list).toEqual(['/fast']);
  });

  it('a failed root listing shows its error for that map only', async () => {
    replies.scan_folder = async (a) => view(String(a.root), { children: [] });
    replies.list_folder = async () => Promise.reject({ code: 'scan-failed', detail: 'denied' });
    texts['scan-failed'] = 'cannot open';
    await scan('/one', true);
    await vi.waitFor(() => expect(document.querySelector('#stageBody .error')?.textContent).toBe('cannot open (denied)'));
    replies.list_folder = async ({ path }) => ({ path, parent: null, entries: [{ name: 'a.txt', path: `${path}/a.txt`, is_dir: false, bytes: 1, modified: null, kind: 'text' }], more: true });
    await scan('/one', true);
    await vi.waitFor(() => expect(document.querySelector('[data-body="files"] tr[data-entry]')).not.toBeNull());
    expect(document.querySelector('#stageBody .error')).toBeNull();
    expect(document.querySelector('.list-sec[data-table="files"] .note')?.textContent).toBe('list-more');
  });

  it('a map without children opens on the list', async () => {
    replies.scan_folder = async () => view('/flat', { children: [] });
    await scan('/flat', true);
    expect(viewState.view).toBe('list');
  });
});

describe('inspector', () => {
  const file = (path: string) => ({ name: path.slice(path.lastIndexOf('/') + 1), path, is_dir: false, bytes: 3, modified: null, kind: 'text' });
  const facts = (path: string) => ({ path, name: 'notes.txt', kind: 'text', bytes: 3, modified: null, created: null, readonly: false, hidden: false, meta: [], video: null });

  it('follows the folder of the selected file: a file of the root table is inspected there', async () => {
    replies.scan_folder = async (a) => view(String(a.root));
    replies.list_folder = async ({ path }) => ({ path, parent: null, entries: path === '/r' ? [file('/r/notes.txt')] : [file('/r/a/x.txt')], more: false });
    replies.inspect_file = async ({ path }) => facts(String(path));
    await scan('/r', true);
    viewState.view = 'list';
    const { renderWorkspace } = await import('../src/workspace/workspace');
    renderWorkspace();
    // The first category and its first folder are selected: the inspector shows that folder.
    await vi.waitFor(() => expect(document.querySelector('#panel .folder-card .ins-row')?.getAttribute('data-file')).toBe('/r/a/x.txt'));
    await vi.waitFor(() => expect(document.querySelector('[data-body="files"] tr[data-entry="/r/notes.txt"]')).not.toBeNull());
    document.querySelector<HTMLElement>('[data-body="files"] tr[data-entry="/r/notes.txt"] td')!.click();
    await vi.waitFor(() => expect(document.querySelector('#panel .ins-row.is-on')?.getAttribute('data-file')).toBe('/r/notes.txt'));
    await vi.waitFor(() => expect(document.querySelector('#panel .ins-detail dl')).not.toBeNull());
    expect(calls.filter(([c]) => c === 'inspect_file').map(([, a]) => a.path)).toEqual(['/r/notes.txt']);
    // Outside the folder card, which still shows the selected folder.
    expect(document.querySelector('#panel .folder-card .ins-row.is-on')).toBeNull();
  });

  it('a root that cannot be listed says why in the panel, not "loading" for good', async () => {
    replies.scan_folder = async (a) => view(String(a.root), { categories: [], children: [] });
    replies.list_folder = async () => Promise.reject({ code: 'scan-failed', detail: 'No such file or directory' });
    texts['scan-failed'] = 'cannot read';
    await scan('/gone', true);
    await vi.waitFor(() => expect(document.querySelector('#panel .inspector .error')?.textContent).toBe('cannot read (No such file or directory)'));
    expect(document.querySelector('#panel .inspector')?.textContent).not.toContain('ins-loading');
  });
});

describe('home disc', () => {
  it('shows the sample without a last map and the last map when there is one', async () => {
    replies.last_scan = async () => Promise.reject({ code: 'err-generic', detail: '' });
    renderHome();
    await loadLastMap();
    const art = document.getElementById('heroArt')!;
    expect(art.classList.contains('is-real')).toBe(false);
    expect(art.querySelector('.sample-art')?.textContent).toBe('Sample');
    expect(art.querySelector('.hub-num')?.textContent).toBe('918');

    replies.last_scan = async () => view('/home/me/Projects');
    await loadLastMap();
    expect(art.classList.contains('is-real')).toBe(true);
    expect(art.title).toBe('/home/me/Projects');
    expect(art.querySelector('.sample-art')?.textContent).toBe('Last: Projects');
    expect(art.querySelector('.seg.hot')?.getAttribute('data-cat')).toBe('dev');

    replies.last_scan = async () => view('/e', { categories: [] });
    await loadLastMap();
    expect(art.classList.contains('is-real')).toBe(false);
  });
});

describe('home controls', () => {
  it('a form of spaces only focuses the field; a path scans it not fresh; the home button toggles the views', async () => {
    const scanned: [string, boolean | undefined][] = [];
    const shown: string[] = [];
    const { wireHome } = await import('../src/home/home');
    wireHome({
      scanRoot: (root, fresh) => scanned.push([root, fresh]),
      openFolder: () => {},
      hasMap: () => true,
      showView: (v) => shown.push(v),
    });
    const root = document.getElementById('root') as HTMLInputElement;
    const form = document.getElementById('scanForm') as HTMLFormElement;
    root.value = '   ';
    form.requestSubmit();
    expect(scanned).toEqual([]);
    expect(document.activeElement).toBe(root);
    root.value = '  /home/me  ';
    form.requestSubmit();
    expect(scanned).toEqual([['/home/me', false]]);

    document.body.dataset.view = 'home';
    document.getElementById('homeBtn')!.click();
    document.body.dataset.view = 'work';
    document.getElementById('homeBtn')!.click();
    expect(shown).toEqual(['work', 'home']);
  });

  it('the fast switch arms only for a fast-capable target', async () => {
    const { wireHome, refreshModeSwitch } = await import('../src/home/home');
    wireHome({ scanRoot: () => {}, openFolder: () => {}, hasMap: () => false, showView: () => {} });
    appState.drives = [{ path: 'C:\\', label: '', fs: 'NTFS', kind: 'fixed', total: 1, free: 0, fast_scan: true }];
    refreshModeSwitch();
    expect(document.getElementById('modeSeg')?.hidden).toBe(false);
    const root = document.getElementById('root') as HTMLInputElement;
    const fast = document.querySelector<HTMLButtonElement>('#modeSeg [data-mode="fast"]')!;
    root.value = 'D:\\Games';
    fast.click();
    expect(localStorage.getItem('zelto.fast')).toBeNull();
    expect(document.getElementById('toast')?.textContent).toBe('mode-fast-unsupported');
    root.value = 'c:\\Games';
    fast.click();
    expect(localStorage.getItem('zelto.fast')).toBe('1');
    expect(fast.getAttribute('aria-pressed')).toBe('true');
    document.querySelector<HTMLButtonElement>('#modeSeg [data-mode="normal"]')!.click();
    expect(localStorage.getItem('zelto.fast')).toBe('0');
  });
});

describe('settings panel', () => {
  const stored = { cache_minutes: 30, cache_entries: 2, tray: true, watch: true, exclude: ['/a', '/b'], network_ask: true };

  async function open() {
    const { openSettings } = await import('../src/settings/settings');
    replies.settings_get = async () => ({ ...stored });
    openSettings();
    await vi.waitFor(() => expect(document.getElementById('setCache')).not.toBeNull());
  }

  it('shows 30 minutes as one hour and saves every control together', async () => {
    await open();
    expect((document.getElementById('setCache') as HTMLSelectElement).value).toBe('60');
    replies.settings_save = async (a) => ({ ...stored, cache_minutes: a.cacheMinutes, watch: a.watch, exclude: a.exclude });
    const watch = document.getElementById('setWatch') as HTMLInputElement;
    watch.checked = false;
    watch.dispatchEvent(new Event('change'));
    await vi.waitFor(() => expect(calls.some(([c]) => c === 'settings_save')).toBe(true));
    expect(calls.find(([c]) => c === 'settings_save')![1]).toEqual({ cacheMinutes: 60, tray: true, watch: false, exclude: ['/a', '/b'], networkAsk: true });
  });

  it('removes one exclusion and, when a save fails, shows the saved values again', async () => {
    await open();
    replies.settings_save = async (a) => ({ ...stored, exclude: a.exclude });
    document.querySelector<HTMLElement>('#setExclude [data-remove="0"]')!.click();
    await vi.waitFor(() => expect(document.querySelectorAll('#setExclude li')).toHaveLength(1));
    expect(document.querySelector('#setExclude li span')?.textContent).toBe('/b');

    replies.settings_save = async () => Promise.reject({ code: 'err-generic', detail: 'disk full' });
    const tray = document.getElementById('setTray') as HTMLInputElement;
    tray.checked = false;
    tray.dispatchEvent(new Event('change'));
    await vi.waitFor(() => expect(tray.checked).toBe(true));
    expect(document.getElementById('toast')?.textContent).toBe('err-generic (disk full)');
  });

  it('Escape closes the panel, but only the dialog when one is open above it', async () => {
    await open();
    const dlg = document.getElementById('dlg') as HTMLDialogElement;
    dlg.setAttribute('open', '');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(document.getElementById('settingsView')).not.toBeNull();
    dlg.removeAttribute('open');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(document.getElementById('settingsView')).toBeNull();
  });
});
