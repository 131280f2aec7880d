// The scan flow: every map reaches the workspace through runScan.
import { withBusy } from '../common/busy';
import { closeDialog, dialogButton, openDialog } from '../common/dialog';
import { discChart } from '../map/disc';
import { baseName, driveUsage, escapeHtml, formatCount, formatSize, parentPath, pathKey } from '../common/format';
import { armed, fastCapable, refreshModeSwitch } from '../home/home';
import { icon } from '../common/icons';
import { recordRoot } from './nav';
import { rememberPlace } from './place';
import { invoke, listen } from '../port';
import { appState, type Drive } from '../common/state';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';
import type { ApiError, Unlisten } from '../bridge';
import { allTopFolders, type ScanView, type SettingsView } from '../view';
import { navHistory, viewState } from './viewstate';
import { clearSelection, renderPanel, renderSide, renderWorkspace, showCrumbs } from './workspace';

const SCAN_SCREEN_DELAY_MS = 150;
const OPENING_DELAY_MS = 250;
const TIP_MS = 6000;
const TIPS = ['trust-read-body', 'trust-undo-body', 'set-cache-note', 'trust-ai-body'];
const STEPS = ['read', 'tree', 'classify'];

let request = 0;
let openingTimer: ReturnType<typeof setTimeout> | undefined;
let openingTicker: ReturnType<typeof setInterval> | undefined;

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

export function showView(view: 'home' | 'work'): void {
  document.body.dataset.view = view;
  const home = $('homeView');
  const work = $('workView');
  if (home) home.hidden = view !== 'home';
  if (work) work.hidden = view !== 'work';
  if (view === 'home') rememberPlace(null);
  window.scrollTo(0, 0);
}

/** Used bytes of the drive whose path is the root itself, for the progress bar. */
export function usedBytesFor(root: string, drives: Drive[]): number | null {
  const d = drives.find((x) => pathKey(x.path) === pathKey(root));
  return d ? (driveUsage(d)?.used ?? null) : null;
}

/** Progress of the read phase: never full before the walk ends. */
export function readPercent(bytes: number, used: number | null): number | null {
  if (!used || used <= 0) return null;
  return Math.min(99, (bytes / used) * 100);
}

function setBar(pct: number | null): void {
  const bar = $('scanBar');
  if (!bar) return;
  bar.classList.toggle('is-flow', pct === null);
  const fill = bar.querySelector<HTMLElement>('i');
  if (fill) fill.style.width = pct === null ? '30%' : `${pct.toFixed(1)}%`;
  if (pct === null) bar.removeAttribute('aria-valuenow');
  else bar.setAttribute('aria-valuenow', String(Math.round(pct)));
}

function setMode(fast: boolean): void {
  const mode = $('scanMode');
  if (!mode) return;
  mode.classList.toggle('is-fast', fast);
  mode.innerHTML = `${icon('scan')}<span>${escapeHtml(text(fast ? 'scan-fast-used' : 'scan-normal'))}</span>`;
}

function showScanning(root: string, fast: boolean): void {
  clearSelection();
  showCrumbs(root);
  const totals = $('workTotals');
  if (totals) totals.textContent = '';
  renderSide();
  renderPanel();
  const body = $('stageBody');
  if (!body) return;
  body.innerHTML =
    `<div class="scanning"><div class="scan-disc">${discChart([], { num: '', unit: '' }, { spin: 2.4, key: 'scan-disc' })}</div>` +
    `<h2 id="scanTitle">${escapeHtml(text('scan-running'))}</h2>` +
    '<p id="scanMode" class="scan-mode"></p>' +
    `<ol id="scanSteps" class="scan-steps">${STEPS.map((s, i) => `<li data-step="${s}"${i === 0 ? ' class="is-on"' : ''}>${escapeHtml(text(`scan-step-${s}`))}</li>`).join('')}</ol>` +
    '<div id="scanBar" class="busy-bar is-flow" role="progressbar" aria-valuemin="0" aria-valuemax="100"><i style="width:30%"></i></div>' +
    '<p id="scanCount" class="scan-count"></p>' +
    `<button type="button" id="scanCancel" class="ghost">${escapeHtml(text('btn-cancel'))}</button>` +
    `<p id="scanTip" class="scan-tip">${icon('shield')}<span></span></p></div>`;
  setMode(fast);
  $('scanCancel')?.addEventListener('click', () => {
    invoke('cancel_scan').catch(() => {});
  });
  document.body.classList.add('is-scanning');
}

function showOpening(root: string): void {
  showCrumbs(root);
  const totals = $('workTotals');
  if (totals) totals.textContent = text('nav-opening-totals');
  const body = $('stageBody');
  if (!body) return;
  const start = Date.now();
  body.innerHTML =
    `<div class="opening"><span class="spinner" aria-hidden="true"></span>` +
    `<h2>${escapeHtml(textWith('nav-opening', { name: baseName(root) || root }))}</h2>` +
    '<p class="opening-time"></p><p class="opening-slow" hidden></p></div>';
  const tick = () => {
    const secs = Math.round((Date.now() - start) / 1000);
    const time = body.querySelector('.opening-time');
    if (time) time.textContent = textWith('busy-elapsed', { secs });
    const slow = body.querySelector<HTMLElement>('.opening-slow');
    if (slow && secs >= 1) {
      slow.hidden = false;
      slow.textContent = text('nav-opening-slow');
    }
  };
  tick();
  clearInterval(openingTicker);
  openingTicker = setInterval(tick, 1000);
}

function stopOpening(): void {
  clearTimeout(openingTimer);
  clearInterval(openingTicker);
  openingTimer = undefined;
  openingTicker = undefined;
}

export function confirmNetworkScan(root: string): Promise<boolean> {
  return new Promise((resolve) => {
    const body =
      `<p>${escapeHtml(textWith('net-confirm-body', { path: root }))}</p>` +
      `<p class="note">${icon('drives')}<span>${escapeHtml(text('set-network-note'))}</span></p>` +
      `<label class="check"><input type="checkbox" id="netNever"> <span>${escapeHtml(text('net-confirm-never'))}</span></label>`;
    const footer = dialogButton('netNo', 'btn-cancel', 'ghost', 'data-close') + dialogButton('netYes', 'net-confirm-ok', 'primary');
    const dlg = openDialog(text('net-confirm-title'), body, footer);
    let answered = false;
    dlg.addEventListener('close', () => {
      if (!answered) resolve(false);
    }, { once: true });
    $('netYes')?.addEventListener('click', async () => {
      answered = true;
      if (($('netNever') as HTMLInputElement | null)?.checked) {
        try {
          const s = await invoke<SettingsView>('settings_get');
          await invoke('settings_save', { cacheMinutes: s.cache_minutes, networkAsk: false });
        } catch (e) {
          showError(e);
        }
      }
      resolve(true);
      closeDialog();
    });
  });
}

function isCode(e: unknown, code: string): boolean {
  return typeof e === 'object' && e !== null && (e as ApiError).code === code;
}

export interface ScanRequest {
  root: string;
  onFailure: () => void;
  fresh: boolean;
  fast: boolean;
  peek: boolean;
}

export async function runScan({ root, onFailure, fresh, fast, peek }: ScanRequest): Promise<void> {
  if (viewState.scanning) return;
  const mine = ++request;
  const step = navHistory.pending;
  navHistory.pending = null;
  if (!peek) viewState.scanning = true;
  const previous = appState.scan;
  const latest = () => mine === request;

  if (peek) {
    viewState.opening = root;
    openingTimer = setTimeout(() => {
      if (latest()) showOpening(root);
    }, OPENING_DELAY_MS);
  } else {
    viewState.opening = null;
    stopOpening();
  }

  let shown = false;
  let tipTimer: ReturnType<typeof setInterval> | undefined;
  const showScreen = () => {
    if (shown || !latest()) return;
    shown = true;
    showScanning(root, fast);
    let tip = 0;
    const drawTip = () => {
      const el = document.querySelector('#scanTip span');
      if (el) el.textContent = text(TIPS[tip % TIPS.length]);
      tip += 1;
    };
    drawTip();
    tipTimer = setInterval(drawTip, TIP_MS);
  };

  const used = usedBytesFor(root, appState.drives);
  const subs: Unlisten[] = [];
  if (!peek) {
    subs.push(
      await listen('scan-progress', (payload) => {
        if (!latest()) return;
        const p = (payload ?? {}) as { dirs?: number; files?: number; bytes?: number; resumed?: boolean; fast?: boolean };
        const count = $('scanCount');
        if (count) {
          count.textContent = textWith('scan-counting', {
            dirs: formatCount(p.dirs ?? 0),
            files: formatCount(p.files ?? 0),
            size: formatSize(p.bytes ?? 0),
          });
        }
        setBar(readPercent(p.bytes ?? 0, used));
        if (p.resumed) {
          const title = $('scanTitle');
          if (title) title.textContent = text('scan-resuming');
        }
        if (typeof p.fast === 'boolean') setMode(p.fast);
      }),
      await listen('scan-phase', (payload) => {
        if (!latest()) return;
        const p = (payload ?? {}) as { phase?: string; done?: number; total?: number };
        const at = STEPS.indexOf(p.phase ?? '');
        document.querySelectorAll<HTMLElement>('#scanSteps li').forEach((li, i) => {
          li.classList.toggle('is-on', i === at);
          li.classList.toggle('is-done', at >= 0 && i < at);
        });
        const count = $('scanCount');
        if (p.phase === 'classify' && (p.total ?? 0) > 0) {
          if (count) count.textContent = textWith('scan-classifying', { done: formatCount(p.done ?? 0), total: formatCount(p.total!) });
          setBar(Math.min(100, ((p.done ?? 0) / p.total!) * 100));
        } else {
          if (count) count.textContent = text('scan-tree-running');
          setBar(null);
        }
        const cancel = $('scanCancel');
        if (cancel) cancel.hidden = true;
      }),
    );
  }

  let delayed: ReturnType<typeof setTimeout> | undefined;
  if (!peek) {
    if (fresh || !previous || previous.unknown) showScreen();
    else delayed = setTimeout(showScreen, SCAN_SCREEN_DELAY_MS);
  }

  const args = { root, fresh, fast, network: false, peek };
  try {
    let view: ScanView;
    try {
      view = await invoke<ScanView>('scan_folder', args);
    } catch (e) {
      if (!isCode(e, 'scan-network-confirm')) throw e;
      clearTimeout(delayed);
      if (!(await confirmNetworkScan(root))) throw { code: 'scan-cancelled', detail: '' } satisfies ApiError;
      showScreen();
      view = await invoke<ScanView>('scan_folder', { ...args, network: true });
    }
    if (!latest()) return;
    endScan(peek);
    applyNewMap(view, previous, step, fast);
    landFocus(peek ? 'panel' : 'crumbs');
  } catch (e) {
    if (!latest()) return;
    endScan(peek);
    if (!isCode(e, 'scan-cancelled')) showError(e);
    if (previous) {
      appState.scan = previous;
      renderWorkspace();
    } else {
      onFailure();
    }
  } finally {
    clearTimeout(delayed);
    subs.forEach((off) => off());
    clearInterval(tipTimer);
    if (peek && latest()) {
      viewState.opening = null;
      stopOpening();
    } else if (peek) {
      clearTimeout(openingTimer);
    }
    endScan(peek);
  }
}

// The flag drops before the answer is drawn, so the panel draws the new map.
function endScan(peek: boolean): void {
  if (peek) return;
  viewState.scanning = false;
  document.body.classList.remove('is-scanning');
}

function applyNewMap(view: ScanView, previous: ScanView | null, step: number | null, fast: boolean): void {
  appState.scan = view;
  recordRoot(navHistory, view.root, step);
  if (!previous || previous.root !== view.root) {
    viewState.file = null;
    viewState.inspect = null;
  }
  viewState.stale = !!view.stale;
  viewState.listing = null;
  viewState.insList = null;
  if (fast && !view.fast && !view.cached && !view.unknown) showToast(text('scan-fast-fallback'));
  if (!(viewState.cat === 'all' && view.categories.length)) viewState.cat = view.categories[0]?.id ?? null;
  if (viewState.cat === 'all') viewState.folder = allTopFolders(view)[0] ?? null;
  else viewState.folder = view.categories.find((c) => c.id === viewState.cat)?.top[0] ?? null;
  if (!view.unknown && !view.children.length) viewState.view = 'list';
  renderWorkspace();
}

/**
 * After a scan the keyboard starts at the stage head; after entering a folder, at the
 * panel that describes it. A layer over the workspace keeps its focus.
 */
function landFocus(id: 'panel' | 'crumbs'): void {
  if (document.querySelector('dialog[open], #settingsView, #viewer, .mu-root')) return;
  const el = document.getElementById(id);
  if (!el) return;
  if (el.tabIndex < 0 && !el.hasAttribute('tabindex')) el.tabIndex = -1;
  el.focus({ preventScroll: true });
}

let goHome: () => void = () => showView('home');

export function scanRoot(root: string, fresh = true): Promise<void> {
  showView('work');
  const fast = armed() && fastCapable(root, appState.drives);
  return runScan({ root, onFailure: goHome, fresh, fast, peek: false }).then(async () => {
    try {
      appState.drives = await invoke<Drive[]>('list_drives');
    } catch {
      // The drive list on screen stays.
    }
    refreshModeSwitch();
    renderSide();
  });
}

export function openFolder(root: string): Promise<void> {
  showView('work');
  return runScan({ root, onFailure: goHome, fresh: false, fast: false, peek: true });
}

export function setHomeAction(action: () => void): void {
  goHome = action;
}

export async function refreshAfterChange(): Promise<void> {
  const map = appState.scan;
  if (!map) return;
  if (viewState.scanning) {
    viewState.stale = true;
    $('rescanBtn')?.classList.add('is-stale');
    return;
  }
  if (map.unknown) {
    viewState.listing = null;
    viewState.file = null;
    viewState.inspect = null;
    renderWorkspace();
    return;
  }
  const same = () => appState.scan === map && !viewState.scanning;
  try {
    // Only the folders the change touched are read again.
    const view = await withBusy('refresh', invoke<ScanView>('scan_after_change', { root: map.root }));
    if (!same()) return;
    appState.scan = view;
    viewState.stale = !!view.stale;
    viewState.listing = null;
    viewState.insList = null;
    viewState.file = null;
    viewState.inspect = null;
    if (viewState.cat === 'all') {
      if (!view.categories.length) viewState.cat = null;
    } else if (!view.categories.some((c) => c.id === viewState.cat)) {
      viewState.cat = view.categories[0]?.id ?? null;
    }
    const folders = viewState.cat === 'all' ? allTopFolders(view) : (view.categories.find((c) => c.id === viewState.cat)?.top ?? []);
    viewState.folder = folders.find((f) => f.path === viewState.folder?.path) ?? folders[0] ?? null;
    renderWorkspace();
  } catch (e) {
    if (!same()) return;
    if (isCode(e, 'scan-gone')) {
      showToast(text('scan-gone'));
      openFolder(parentPath(map.root));
    } else {
      viewState.stale = true;
      renderWorkspace();
    }
  }
}

