// The duplicates dialog: searches the open scan's root for identical folders, copies of
// large files and folders that tools can rebuild; the user picks the sets to tidy and the
// copy of each to keep, and the back end's plan opens in the plan review.
import { closeButton, dialogButton, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatDate, formatSize } from '../common/format';
import { icon } from '../common/icons';
import type { PlanView } from './opline';
import { planReview } from './planreview';
import { invoke, listen } from '../port';
import { appState } from '../common/state';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface DupCopy {
  path: string;
  newest: number | null;
}

export interface DupGroup {
  kind: 'folder' | 'file';
  name: string;
  bytes: number;
  files: number;
  copies: DupCopy[];
}

export interface Regenerable {
  path: string;
  kind: string;
  bytes: number;
  files: number;
}

export interface DupFound {
  groups: DupGroup[];
  regenerable: Regenerable[];
  files_seen: number;
  dirs_seen: number;
  truncated: boolean;
}

export interface DupPlanReply {
  preview: PlanView | null;
  summary: string;
  skipped: number;
}

export interface DupProgress {
  stage: string;
  files: number;
  bytes: number;
  total: number;
}

/** Smallest sizes offered, in MiB; the first is the default. */
export const MIN_CHOICES = [64, 256, 1024];

const MIB = 1024 * 1024;

// Product names, shown as they are in every language.
const KIND_LABELS: Record<string, string> = {
  node_modules: 'node_modules',
  'cargo-target': 'Rust target',
  'python-cache': '__pycache__',
  'python-venv': 'Python venv',
  gradle: '.gradle',
  'next-build': '.next',
  cocoapods: 'Pods',
};

export function kindLabel(kind: string): string {
  return KIND_LABELS[kind] ?? kind;
}

export interface DupState {
  root: string;
  minMb: number;
  result: DupFound | null;
  busy: boolean;
  picks: number[]; // group indexes, in pick order
  keep: Map<number, number>; // group index -> copy index to keep
  rebuild: number[]; // regenerable indexes, in pick order
  link: boolean;
}

export function newState(root: string): DupState {
  return { root, minMb: MIN_CHOICES[0], result: null, busy: false, picks: [], keep: new Map(), rebuild: [], link: false };
}

const reclaim = (g: DupGroup) => g.bytes * Math.max(0, g.copies.length - 1);

/** What the picks would free: the extra copies of each picked group and each picked folder. */
export function freedBytes(s: DupState): number {
  const r = s.result;
  if (!r) return 0;
  const groups = s.picks.reduce((sum, i) => sum + (r.groups[i] ? reclaim(r.groups[i]) : 0), 0);
  return groups + s.rebuild.reduce((sum, i) => sum + (r.regenerable[i]?.bytes ?? 0), 0);
}

/** The dup_plan input of the picks: per group the copy kept and the others in listed order. */
export function planInput(s: DupState) {
  const r = s.result;
  const groups = (r ? s.picks : []).map((i) => {
    const g = r!.groups[i];
    const k = s.keep.get(i) ?? 0;
    return { kind: g.kind, keep: g.copies[k].path, remove: g.copies.filter((_, c) => c !== k).map((c) => c.path) };
  });
  const rebuildable = (r ? s.rebuild : []).map((i) => r!.regenerable[i].path);
  return { groups, rebuildable, link: s.link };
}

/** The status line of one progress notice. */
export function progressText(p: DupProgress): string {
  if (p.stage === 'walk') return textWith('dup-walking', { files: formatCount(p.files), size: formatSize(p.bytes) });
  if (p.stage === 'compare') return textWith('dup-comparing', { done: formatCount(p.files), total: formatCount(p.total) });
  return textWith('dup-verifying', { done: formatSize(p.bytes), total: formatSize(p.total) });
}

const isCancel = (e: unknown) => (e as { code?: unknown } | null)?.code === 'scan-cancelled';

// The dialog open now; null once it closed or handed over to the plan review.
let open: { s: DupState; stop: () => void } | null = null;

function groupItem(s: DupState, g: DupGroup, i: number): string {
  const kept = s.keep.get(i) ?? 0;
  const copies = g.copies
    .map(
      (c, ci) =>
        `<label class="dup-copy"><input type="radio" name="dupKeep${i}" data-g="${i}" value="${ci}"${ci === kept ? ' checked' : ''}>` +
        `<span class="mono">${escapeHtml(c.path)}</span><span class="dup-date">${escapeHtml(formatDate(c.newest))}</span>` +
        `<span class="dup-keep">${escapeHtml(text('dup-keep'))}</span></label>`,
    )
    .join('');
  const chip = text(g.kind === 'folder' ? 'dup-kind-folder' : 'dup-kind-file');
  const sizes = textWith('dup-group', { copies: formatCount(g.copies.length), size: formatSize(g.bytes), reclaim: formatSize(reclaim(g)) });
  return (
    `<li><div class="dup-head"><label class="check"><input type="checkbox" data-pick="${i}"${s.picks.includes(i) ? ' checked' : ''}>` +
    ` <b>${escapeHtml(g.name)}</b></label><span class="chip">${escapeHtml(chip)}</span><span class="dup-sizes">${escapeHtml(sizes)}</span></div>` +
    `<div class="dup-copies">${copies}</div></li>`
  );
}

function resultList(s: DupState, r: DupFound): string {
  const note = `<p class="note">${icon('shield')}<span>${escapeHtml(text('dup-note'))}</span></p>`;
  if (!r.groups.length && !r.regenerable.length) return `<p class="dup-none">${escapeHtml(text('dup-none'))}</p>` + note;
  let out = '';
  if (r.groups.length) {
    const all = r.groups.reduce((sum, g) => sum + reclaim(g), 0);
    out += `<p id="dup-sum">${escapeHtml(textWith('dup-summary', { groups: formatCount(r.groups.length), size: formatSize(all) }))}</p>`;
    if (r.truncated) out += `<p class="note">${escapeHtml(text('dup-truncated'))}</p>`;
    out += `<ol class="dups">${r.groups.map((g, i) => groupItem(s, g, i)).join('')}</ol>`;
  } else {
    out += `<p class="dup-none">${escapeHtml(text('dup-none'))}</p>`;
  }
  if (r.regenerable.length) {
    out +=
      `<h4>${escapeHtml(text('dup-rebuild-title'))}</h4><p class="note">${escapeHtml(text('dup-rebuild-note'))}</p>` +
      `<ol class="dups">${r.regenerable
        .map(
          (f, i) =>
            `<li class="dup-rebuild"><label class="check"><input type="checkbox" data-rebuild="${i}"${s.rebuild.includes(i) ? ' checked' : ''}>` +
            ` <span class="chip">${escapeHtml(kindLabel(f.kind))}</span> <span class="mono">${escapeHtml(f.path)}</span></label>` +
            `<span class="dup-sizes">${escapeHtml(formatSize(f.bytes))}</span></li>`,
        )
        .join('')}</ol>`;
  }
  return out + note;
}

function moveLabel(s: DupState): string {
  return textWith('dup-move', { size: formatSize(freedBytes(s)) });
}

function updateMove(s: DupState): void {
  const b = document.getElementById('dupMove') as HTMLButtonElement | null;
  if (!b) return;
  b.disabled = s.picks.length === 0 && s.rebuild.length === 0;
  b.textContent = moveLabel(s);
}

function draw(s: DupState): void {
  const head = `<p>${escapeHtml(text('dup-intro'))}</p><p class="mono dup-root">${escapeHtml(s.root)}</p>`;
  if (s.busy) {
    const body = head + '<div class="dup-busy scan-bar is-busy"><i></i></div><p id="dupStatus" class="dup-status"></p>';
    openDialog(text('ws-duplicates'), body, dialogButton('dupCancel', 'btn-cancel'), 'wide');
    document.getElementById('dupCancel')?.addEventListener('click', () => void invoke('dup_cancel').catch(showError));
    return;
  }
  const options = MIN_CHOICES.map((mb) => `<option value="${mb}"${mb === s.minMb ? ' selected' : ''}>${escapeHtml(formatSize(mb * MIB))}</option>`).join('');
  let body = head + `<label class="field"><span>${escapeHtml(text('dup-min'))}</span><select id="dupMin">${options}</select></label>`;
  if (s.result) {
    body +=
      resultList(s, s.result) +
      `<label class="check"><input type="checkbox" id="dupLink"${s.link ? ' checked' : ''}> <span>${escapeHtml(text('dup-link'))}</span></label>` +
      `<p class="note">${escapeHtml(text('dup-link-note'))}</p>`;
  } else {
    body += `<p class="note">${icon('shield')}<span>${escapeHtml(text('dup-note'))}</span></p>`;
  }
  const find = s.result ? dialogButton('dupFind', 'dup-again') : dialogButton('dupFind', 'dup-find', 'primary');
  const move = s.result ? `<button type="button" id="dupMove" class="primary">${escapeHtml(moveLabel(s))}</button>` : '';
  const dlg = openDialog(text('ws-duplicates'), body, closeButton() + find + move, 'wide');
  updateMove(s);
  dlg.querySelector('.dlg-body')?.addEventListener('change', (ev) => {
    const el = ev.target as HTMLInputElement;
    if (el.id === 'dupMin') s.minMb = Number(el.value);
    else if (el.id === 'dupLink') s.link = el.checked;
    else if (el.dataset.pick !== undefined) {
      const i = Number(el.dataset.pick);
      s.picks = s.picks.filter((p) => p !== i);
      if (el.checked) {
        s.picks.push(i);
        if (!s.keep.has(i)) s.keep.set(i, 0);
      }
    } else if (el.dataset.g !== undefined) s.keep.set(Number(el.dataset.g), Number(el.value));
    else if (el.dataset.rebuild !== undefined) {
      const i = Number(el.dataset.rebuild);
      s.rebuild = s.rebuild.filter((p) => p !== i);
      if (el.checked) s.rebuild.push(i);
    }
    updateMove(s);
  });
  document.getElementById('dupFind')?.addEventListener('click', () => void search(s));
  document.getElementById('dupMove')?.addEventListener('click', () => void makePlan(s));
}

const isOpen = (s: DupState) => open?.s === s;

function redraw(s: DupState): void {
  if (isOpen(s)) draw(s);
}

async function search(s: DupState): Promise<void> {
  s.busy = true;
  draw(s);
  try {
    const found = await invoke<DupFound>('dup_find', { root: s.root, minMb: s.minMb });
    s.result = found;
    s.picks = [];
    s.keep = new Map();
    s.rebuild = [];
  } catch (e) {
    if (!isCancel(e) && isOpen(s)) showError(e);
  }
  s.busy = false;
  redraw(s);
}

async function makePlan(s: DupState): Promise<void> {
  const input = planInput(s);
  s.busy = true;
  draw(s);
  let r: DupPlanReply;
  try {
    r = await invoke<DupPlanReply>('dup_plan', { input, lang: appState.info?.locale });
  } catch (e) {
    s.busy = false;
    redraw(s);
    if (!isCancel(e) && isOpen(s)) showError(e);
    return;
  }
  s.busy = false;
  if (!isOpen(s)) return;
  if (!r.preview) {
    draw(s);
    showToast(r.summary);
    return;
  }
  // The plan review takes over the dialog; this one stops listening.
  open?.stop();
  planReview(r.summary, r.preview);
  if (r.skipped > 0) showToast(textWith('dup-skipped', { count: formatCount(r.skipped) }));
}

/** The workspace's duplicates button: nothing without an open scan. */
export async function openDuplicates(): Promise<void> {
  const root = appState.scan?.root;
  if (!root) return;
  open?.stop();
  const s = newState(root);
  let unlisten: (() => void) | null = null;
  let stopped = false;
  const dlg = dialogEl();
  const stop = () => {
    if (stopped) return;
    stopped = true;
    unlisten?.();
    dlg.removeEventListener('close', stop);
    if (open?.s === s) open = null;
  };
  open = { s, stop };
  draw(s);
  dlg.addEventListener('close', stop);
  const off = await listen('dup-progress', (payload) => {
    const el = document.getElementById('dupStatus');
    if (el && isOpen(s)) el.textContent = progressText(payload as DupProgress);
  });
  if (stopped) off();
  else unlisten = off;
}
