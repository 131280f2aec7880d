// The home screen: drives, the folder field, the disc of the last map (or a
// sample), the purpose cards, and the scan-mode switch.
import { discChart, sizeCentre, type DiscItem } from '../map/disc';
import { baseName, catColor, driveUsage, escapeHtml, formatSize, formatTime, pathKey } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { getPref, PREF, setPref } from '../common/prefs';
import { appState, type Drive } from '../common/state';
import { categoryName, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';
import type { ScanView } from '../view';
import { viewState } from '../workspace/viewstate';


export const SAMPLE: [string, string, number][] = [
  ['work', '.docx · .xlsx · .hwp', 96],
  ['game', '.pak · libsteam_api.so', 312],
  ['dev', '.git · package.json', 148],
  ['music', '.mp3 · .flac · .cue', 64],
  ['movie', '.mkv · .smi · 1080p', 138],
  ['video', '.mp4 · capture-*', 34],
  ['photo', '.jpg · .heic · DCIM', 72],
  ['cad', '.dwg · .step · .stl', 8],
  ['utility', '.deb · .iso · .AppImage', 26],
  ['system', '/usr · /var', 20],
];

export interface HomeActions {
  scanRoot(root: string, fresh?: boolean): unknown;
  openFolder(root: string): unknown;
  hasMap(): boolean;
  showView(view: 'home' | 'work'): void;
}

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

/** "C:\" shows as "C:"; other paths as they are. */
export function driveName(path: string): string {
  const m = /^([A-Za-z]):/.exec(path);
  return m ? `${m[1].toUpperCase()}:` : path;
}

/** The drive a root lies on, by the longest matching path. */
export function driveOf(root: string, drives: Drive[]): Drive | undefined {
  const r = root.toLowerCase();
  return drives
    .filter((d) => r.startsWith(pathKey(d.path)))
    .sort((a, b) => b.path.length - a.path.length)[0];
}

export function fastCapable(root: string, drives: Drive[]): boolean {
  const r = root.toLowerCase();
  return drives.some((d) => d.fast_scan && r.startsWith(pathKey(d.path)));
}

export function armed(): boolean {
  return getPref(PREF.fast) === '1';
}

export function driveMarkup(d: Drive, cls: string): string {
  const usage = driveUsage(d);
  const full = usage && usage.pct >= 90 ? ' is-full' : '';
  const net = usage ? '' : ' is-net';
  const fs = usage ? escapeHtml(d.fs) : escapeHtml(text('drive-network'));
  const size = usage ? `${formatSize(usage.used)} / ${formatSize(d.total)}` : text('drive-size-unknown');
  return (
    `<button type="button" class="${cls}${full}${net}" data-path="${escapeHtml(d.path)}" title="${escapeHtml(`${d.label} · ${d.fs}`)}">` +
    `<span class="drive-head">${icon('drives')}<strong>${escapeHtml(driveName(d.path))}</strong><span class="drive-fs">${fs}</span></span>` +
    `<span class="meter"><i style="width:${usage ? usage.pct : 0}%"></i></span>` +
    `<span class="drive-size">${escapeHtml(size)}</span></button>`
  );
}

/** Parts of a category on the home disc: its first top folders' shares and the rest. */
export function lastMapParts(cat: ScanView['categories'][number]): number[] {
  if (!(cat.bytes > 0)) return [cat.bytes];
  const parts = cat.top
    .slice(0, 3)
    .map((f) => f.bytes)
    .filter((b) => b / cat.bytes > 0.02);
  const rest = cat.bytes - parts.reduce((s, b) => s + b, 0);
  if (rest / cat.bytes > 0.02) parts.push(rest);
  return parts.length ? parts : [cat.bytes];
}

export function sampleParts(gb: number): number[] {
  if (gb > 100) return [gb * 0.48, gb * 0.32, gb * 0.2];
  if (gb > 30) return [gb * 0.62, gb * 0.38];
  return [gb];
}

function callout(id: string, size: string, clue: string, confidence: number): string {
  return (
    `<div class="callout-cat" style="--cc:${catColor(id)}">${icon(id)}<div><strong>${escapeHtml(categoryName(id))}</strong>` +
    `<span class="callout-size">${escapeHtml(size)}</span><span class="callout-clue">${escapeHtml(clue)}</span></div>` +
    `<span class="conf"><i style="width:${confidence}%"></i></span></div>`
  );
}

let lastMap: ScanView | null = null;

function drawArt(): void {
  const art = $('heroArt');
  const platter = $('platter');
  const cat = $('calloutCat');
  const caption = art?.querySelector<HTMLElement>('.sample-art');
  if (!art || !platter || !cat || !caption) return;
  const real = lastMap && lastMap.categories.some((c) => c.bytes > 0) ? lastMap : null;
  art.classList.toggle('is-real', !!real);
  if (!real) {
    const items: DiscItem[] = SAMPLE.map(([id, , gb]) => ({ id, value: gb, label: categoryName(id), parts: sampleParts(gb) }));
    const sum = SAMPLE.reduce((s, [, , gb]) => s + gb, 0);
    platter.innerHTML = discChart(items, { num: String(sum), unit: 'GB' }, { hot: 'game', spin: 18, key: 'home-disc' });
    cat.innerHTML = callout('game', '312 GB', SAMPLE[1][1], 91);
    caption.textContent = text('sample-data');
    art.removeAttribute('title');
    delete art.dataset.root;
    return;
  }
  const cats = real.categories.filter((c) => c.bytes > 0);
  const items: DiscItem[] = cats.map((c) => ({ id: c.id, value: c.bytes, label: categoryName(c.id), parts: lastMapParts(c) }));
  const first = cats[0];
  platter.innerHTML = discChart(items, sizeCentre(real.total_bytes), { hot: first.id, spin: 18, key: 'home-disc' });
  cat.innerHTML = callout(first.id, formatSize(first.bytes), first.top[0]?.name ?? '', Math.round(first.confidence * 100));
  caption.textContent = textWith('home-last', { folder: baseName(real.root) || real.root, time: formatTime(real.scanned_at) });
  art.title = real.root;
  art.dataset.root = real.root;
}

export function renderHome(): void {
  const drives = $('drives');
  if (drives) drives.innerHTML = appState.drives.map((d) => driveMarkup(d, 'drive')).join('');
  const purposes = $('purposes');
  if (purposes) {
    purposes.innerHTML = SAMPLE.map(
      ([id, clue]) =>
        `<article class="purpose" style="--cc:${catColor(id)}">${icon(id)}<h3>${escapeHtml(categoryName(id))}</h3>` +
        `<p class="mono">${escapeHtml(clue)}</p></article>`,
    ).join('');
  }
  drawArt();
}

/** Reads the newest cached map for the home disc; a failure keeps the sample. */
export async function loadLastMap(): Promise<void> {
  try {
    lastMap = (await invoke<ScanView | null>('last_scan')) ?? null;
  } catch {
    lastMap = null;
  }
  drawArt();
}

export function refreshModeSwitch(): void {
  const seg = $('modeSeg');
  if (!seg) return;
  seg.hidden = !appState.drives.some((d) => d.fast_scan);
  const on = armed();
  seg.querySelectorAll<HTMLButtonElement>('button[data-mode]').forEach((b) => {
    b.setAttribute('aria-pressed', String((b.dataset.mode === 'fast') === on));
    if (b.dataset.mode === 'fast') b.title = text('scan-fast');
  });
}

export function wireHome(actions: HomeActions): void {
  const root = $('root') as HTMLInputElement | null;
  $('drives')?.addEventListener('click', (e) => {
    const btn = (e.target as Element).closest<HTMLElement>('.drive');
    if (!btn || !root) return;
    document.querySelectorAll('#drives .drive').forEach((d) => d.classList.toggle('is-on', d === btn));
    root.value = btn.dataset.path ?? '';
    root.focus();
  });
  $('pickBtn')?.addEventListener('click', () => {
    invoke<string | null>('pick_folder')
      .then((path) => {
        if (path && root) root.value = path;
      })
      .catch(showError);
  });
  $('scanForm')?.addEventListener('submit', (e) => {
    e.preventDefault();
    const value = root?.value.trim() ?? '';
    if (!value) {
      root?.focus();
      return;
    }
    actions.scanRoot(value, false);
  });
  $('homeBtn')?.addEventListener('click', () => {
    const onHome = document.body.dataset.view !== 'work';
    actions.showView(onHome && actions.hasMap() ? 'work' : 'home');
  });
  $('heroArt')?.addEventListener('click', () => {
    const at = $('heroArt')?.dataset.root;
    if (at) actions.openFolder(at);
  });
  $('modeSeg')?.addEventListener('click', (e) => {
    const btn = (e.target as Element).closest<HTMLButtonElement>('button[data-mode]');
    if (!btn) return;
    if (btn.dataset.mode === 'normal') {
      setPref(PREF.fast, '0');
    } else {
      if (viewState.scanning) return;
      const onWork = document.body.dataset.view === 'work';
      const target = onWork && appState.scan ? String(appState.scan.root) : (root?.value.trim() ?? '');
      if (!fastCapable(target, appState.drives)) {
        showToast(text('mode-fast-unsupported'));
        return;
      }
      setPref(PREF.fast, '1');
      showToast(text('mode-fast-armed'));
    }
    refreshModeSwitch();
  });
}
