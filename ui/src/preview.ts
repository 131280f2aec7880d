// The simulated back end: lets the page run in an ordinary browser with sample
// data of a Windows computer. Never loaded inside the application window.
import catalogue from 'virtual:zelto-catalogue';
import type { ApiError, Unlisten } from './bridge';
import type { Port } from './port';
import { baseName } from './format';
import { sampleFacts, sampleListing, sampleView, unknownView } from './sample';
import type { ScanView } from './view';

export const LOCALES: [string, string][] = [
  ['ko', '한국어'],
  ['en', 'English'],
  ['ja', '日本語'],
  ['zh', '简体中文'],
  ['es', 'Español'],
  ['pt', 'Português'],
  ['fr', 'Français'],
  ['de', 'Deutsch'],
];

/** The part before "-", "." or "_", lower-cased, when it is one of the eight; else Korean. */
export function localeOf(tag: unknown): string {
  const code = String(tag ?? '').split(/[-._]/)[0].toLowerCase();
  return LOCALES.some(([c]) => c === code) ? code : 'ko';
}

export function textsFor(locale: string): Record<string, string> {
  return { ...(catalogue.en ?? {}), ...(catalogue[locale] ?? {}) };
}

// Event hub.
const handlers = new Map<string, Set<(payload: unknown) => void>>();

export function emit(event: string, payload: unknown): void {
  handlers.get(event)?.forEach((h) => h(payload));
}

function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler);
  return Promise.resolve(() => set!.delete(handler));
}

function fileUrl(path: string): string {
  const name = baseName(path).replace(/[<&]/g, '');
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200">' +
    '<rect width="320" height="200" fill="#d9eeea"/>' +
    `<text x="160" y="106" font-family="sans-serif" font-size="16" text-anchor="middle" fill="#0b6e62">${name}</text></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

const GB = 1024 ** 3;

const DRIVES = [
  { path: 'C:\\', label: 'Windows', fs: 'NTFS', kind: 'fixed', total: 1000 * GB, free: 212 * GB, fast_scan: true },
  { path: 'D:\\', label: 'Data', fs: 'NTFS', kind: 'fixed', total: 2000 * GB, free: 1180 * GB, fast_scan: true },
  { path: 'E:\\', label: 'USB', fs: 'exFAT', kind: 'removable', total: 256 * GB, free: 31 * GB, fast_scan: false },
  { path: '\\\\NAS\\media', label: 'media', fs: 'SMB', kind: 'network', total: 0, free: 0, fast_scan: false },
];

// Sample state for the page's life.
const state = {
  settings: { cache_minutes: 1440, cache_entries: 3, exclude: [] as string[], network_ask: true, tray: true, watch: true },
  rules: {
    custom: [{ id: 'u1', name: 'Lectures', keywords: ['lecture', 'course'] }],
    folders: [] as unknown[],
    clues: [] as unknown[],
  },
  ai: {
    kind: 'openai',
    base_url: 'https://api.openai.com/v1',
    model: 'gpt-4o-mini',
    models: ['gpt-4o-mini', 'gpt-4o'],
    has_key: false,
    needs_key: true,
    takes_key: true,
    big_payload: false,
    judge: false,
    threshold: 0.5,
  },
  mcp: { enabled: false, port: 39300 },
  scanCache: new Map<string, number>(),
  lastView: null as ScanView | null,
  scanTurn: 0,
};

// Settings and the scan cache outlive a reload of the page, as the real stores do.
const KEEP = 'zelto.preview';

function keep(): void {
  try {
    const saved = { settings: state.settings, cache: [...state.scanCache] };
    window.sessionStorage.setItem(KEEP, JSON.stringify(saved));
  } catch {
    // Without storage the sample state lives as long as the page.
  }
}

function restore(): void {
  try {
    const raw = typeof window === 'undefined' ? null : window.sessionStorage.getItem(KEEP);
    if (!raw) return;
    const saved = JSON.parse(raw) as { settings?: typeof state.settings; cache?: [string, number][] };
    if (saved.settings && typeof saved.settings === 'object') Object.assign(state.settings, saved.settings);
    if (Array.isArray(saved.cache)) state.scanCache = new Map(saved.cache);
  } catch {
    // A broken or missing saved state starts from the sample defaults.
  }
}
restore();

function settingsView() {
  const s = state.settings;
  return {
    cache_minutes: s.cache_minutes,
    cache_entries: state.scanCache.size,
    tray: s.tray,
    watch: s.watch,
    exclude: [...s.exclude],
    network_ask: s.network_ask,
  };
}

const NETWORK_ROOT = '\\\\nas\\media';

function rootKey(root: string): string {
  return root.replace(/[\\/]+$/, '').toLowerCase() || root.toLowerCase();
}

async function scanFolder(args: Args): Promise<ScanView> {
  const root = typeof args.root === 'string' ? args.root.trim() : '';
  if (!root) fail('folder-missing', '');
  const key = rootKey(root);
  const cached = state.scanCache.has(key);
  const { fresh = true, fast = false, network = false, peek = false } = args;
  if (key.startsWith(NETWORK_ROOT) && !network && !peek && state.settings.network_ask && !(fresh === false && cached)) {
    fail('scan-network-confirm', root);
  }
  if (peek === true && !cached) return unknownView(root, now());
  if (fresh === false && cached) {
    const view = sampleView(root, state.scanCache.get(key)!);
    view.cached = true;
    state.lastView = view;
    return view;
  }
  const turn = ++state.scanTurn;
  const step = async (ms: number) => {
    await sleep(ms);
    if (turn !== state.scanTurn) fail('scan-cancelled', '');
  };
  const full = sampleView(root, now());
  const useFast = fast === true && /^[cd]:/.test(key);
  for (let i = 1; i <= 6; i += 1) {
    await step(130);
    emit('scan-progress', {
      dirs: Math.round((full.dirs * i) / 6),
      files: Math.round((full.files * i) / 6),
      bytes: Math.round((full.total_bytes * i) / 7),
      resumed: false,
      fast: useFast,
    });
  }
  if (useFast) {
    emit('scan-phase', { phase: 'tree', done: 0, total: 0 });
    await step(350);
  }
  for (let i = 0; i < 5; i += 1) {
    emit('scan-phase', { phase: 'classify', done: Math.round((full.dirs * i) / 5), total: full.dirs });
    await step(120);
  }
  full.fast = useFast;
  state.scanCache.set(key, full.scanned_at);
  state.lastView = full;
  keep();
  return full;
}

function now(): number {
  return Math.floor(Date.now() / 1000);
}

function fail(code: string, detail = ''): never {
  throw { code, detail } satisfies ApiError;
}

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown | Promise<unknown>;

// A placeholder of the real token's form: "zlt_" and 64 hexadecimal digits.
const MCP_TOKEN = `zlt_${'0123456789abcdef'.repeat(4)}`;

function mcpStatus() {
  const { enabled, port } = state.mcp;
  const at = now();
  const log = enabled
    ? [
        { at: at - 40, client: 'Claude Code', tool: 'run_plan', ok: true, detail: '3 · Move old game installers to D:\\Archive' },
        { at: at - 95, client: 'Claude Code', tool: 'preview_plan', ok: true, detail: 'D:\\Games' },
        { at: at - 180, client: 'Cursor', tool: 'list_folder', ok: false, detail: 'not a folder: D:\\Gmes' },
        { at: at - 240, client: 'Cursor', tool: 'zelto_status', ok: true, detail: '' },
      ]
    : [];
  return {
    enabled,
    port,
    running: enabled,
    error: null,
    url: `http://127.0.0.1:${port}/mcp`,
    token_tail: MCP_TOKEN.slice(-4),
    exe: 'C:\\Program Files\\Zelto\\zelto.exe',
    log,
  };
}

const UPDATE_BYTES = 18_400_000;

const COMMANDS: Record<string, Handler> = {
  mcp_status: () => mcpStatus(),
  mcp_save: ({ enabled, port }) => {
    const p = Number(port);
    if (!Number.isInteger(p) || p > 65535 || p < 0) fail('err-generic', `invalid value: ${String(port)}, expected u16`);
    if (p < 1024) fail('mcp-port-invalid', String(p));
    state.mcp = { enabled: Boolean(enabled), port: p };
    return mcpStatus();
  },
  mcp_token: () => MCP_TOKEN,
  mcp_token_new: () => mcpStatus(),
  app_info: ({ lang }) => {
    const locale = localeOf(lang);
    return {
      version: '1.1.0',
      device_name: 'ZELTO-DESK',
      downloads: 'C:\\Users\\me\\Downloads',
      platform: 'windows',
      locale,
      locales: LOCALES,
      texts: textsFor(locale),
      mpv: false,
      data_dir: 'C:\\Users\\me\\AppData\\Roaming\\Zelto',
    };
  },
  tr_count: ({ lang, id, count }) => {
    const texts = textsFor(localeOf(lang));
    const key = String(id);
    const message = Object.prototype.hasOwnProperty.call(texts, key) ? texts[key] : key;
    return message.replace(/\{\s*\$count\s*\}/g, String(count));
  },
  settings_get: () => settingsView(),
  settings_save: ({ exclude, tray, watch, networkAsk, cacheMinutes }) => {
    const s = state.settings;
    if (Array.isArray(exclude)) s.exclude = exclude.map(String);
    if (typeof tray === 'boolean') s.tray = tray;
    if (typeof watch === 'boolean') s.watch = watch;
    if (typeof networkAsk === 'boolean') s.network_ask = networkAsk;
    const minutes = Number(cacheMinutes);
    s.cache_minutes = Number.isFinite(minutes) ? Math.min(10080, Math.max(1, Math.round(minutes))) : 1440;
    keep();
    return settingsView();
  },
  cache_clear: () => {
    state.scanCache.clear();
    keep();
    return settingsView();
  },
  window_maximize: () => true,
  window_theme: () => null,
  pick_folder: () => 'D:\\Projects\\Sample',
  list_drives: () => DRIVES.map((d) => ({ ...d })),
  cached_drives: () => [],
  cancel_scan: () => {
    state.scanTurn += 1;
    return null;
  },
  scan_folder: scanFolder,
  scan_after_change: async ({ root }) => {
    await sleep(300);
    const view = sampleView(String(root ?? ''), now());
    view.cached = true;
    view.updated_at = now();
    return view;
  },
  list_folder: async ({ path }) => {
    const p = String(path ?? '');
    if (!p) fail('scan-failed', '');
    await sleep(60);
    emit('list-progress', { path: p, count: 11 });
    return sampleListing(p, state.lastView, now());
  },
  inspect_file: ({ path }) => {
    const facts = sampleFacts(String(path ?? ''), now());
    if (!facts) fail('issue-source-missing', String(path ?? ''));
    return facts;
  },
  rules_get: () => structuredClone(state.rules),
  rules_save: ({ rules }) => {
    if (rules && typeof rules === 'object') state.rules = structuredClone(rules) as typeof state.rules;
    return structuredClone(state.rules);
  },
  ai_config: () => ({ ...state.ai }),
  update_get: () => ({
    current: '1.1.0',
    latest: { version: '1.2.0', url: 'https://zelto.app/releases/1.2.0', notes: '' },
    checked_at: now() - 3600,
  }),
  update_check: () => COMMANDS.update_get({}),
  update_open: () => null,
  update_download: async () => {
    const steps = 8;
    for (let i = 1; i <= steps; i += 1) {
      await sleep(120);
      emit('work-progress', { stage: 'update', done: Math.round((UPDATE_BYTES * i) / steps), total: UPDATE_BYTES, name: '' });
    }
    emit('work-progress', { stage: 'end', done: 0, total: 0, name: '' });
    return { version: '1.2.0', notes: '', bytes: UPDATE_BYTES };
  },
  update_apply: () => null,
  open_site: () => null,
  system_open: () => null,
};

export async function invoke(cmd: string, args: Args = {}): Promise<unknown> {
  const handler = Object.prototype.hasOwnProperty.call(COMMANDS, cmd) ? COMMANDS[cmd] : undefined;
  if (!handler) fail('err-generic', `preview: ${cmd}`);
  // Replies arrive asynchronously, as they do from the real back end.
  await Promise.resolve();
  return structuredClone(await handler(args ?? {}));
}

export const port: Port = { invoke, listen, fileUrl };
