// The holding area dialog: what tidying set aside, by area; picked items go to the Trash
// after a confirmation that says how many undoable jobs would lose their undo.
import { closeButton, dialogButton, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatDate, formatSize } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { refreshAfterChange } from '../workspace/actions';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface HoldEntry {
  path: string;
  area: string;
  bytes: number;
  at: number;
  plans: string[];
}

export interface Trashed {
  done: number;
  bytes: number;
  stopped: boolean;
  failed: string[];
}

// Areas in the order shown, with their icons; entries of any other area are not shown.
const AREAS: [string, string][] = [
  ['duplicates', 'dup'],
  ['rebuildable', 'dev'],
  ['originals', 'verify'],
  ['partial', 'verify'],
  ['dead_links', 'link'],
];

const state = {
  list: [] as HoldEntry[],
  picks: new Set<string>(),
};

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

function picked(): HoldEntry[] {
  return state.list.filter((e) => state.picks.has(e.path));
}

function sizeOf(entries: HoldEntry[]): number {
  return entries.reduce((sum, e) => sum + e.bytes, 0);
}

/** Distinct plans over the entries: two items of one plan cost one undo. */
export function plansOf(entries: HoldEntry[]): number {
  return new Set(entries.flatMap((e) => e.plans)).size;
}

async function readList(): Promise<void> {
  try {
    state.list = await invoke<HoldEntry[]>('hold_list');
  } catch (e) {
    showError(e);
  }
  const listed = new Set(state.list.map((e) => e.path));
  for (const p of [...state.picks]) if (!listed.has(p)) state.picks.delete(p);
}

function entryLine(e: HoldEntry): string {
  const path = escapeHtml(e.path);
  const chip = e.plans.length
    ? `<span class="chip hold-undoable" title="${escapeHtml(text('hold-undoable-tip'))}">` +
      `${escapeHtml(textWith('hold-undoable', { count: formatCount(e.plans.length) }))}</span>`
    : '';
  return (
    `<li><label class="check"><input type="checkbox" data-pick="${path}"${state.picks.has(e.path) ? ' checked' : ''}>` +
    ` <span class="hold-path">${path}</span></label>` +
    `<span class="hold-size">${escapeHtml(`${formatSize(e.bytes)} · ${formatDate(e.at)}`)}</span>${chip}` +
    `<button type="button" class="ghost small" data-open="${path}">${escapeHtml(text('act-open'))}</button></li>`
  );
}

function groups(): string {
  return AREAS.map(([area, ic]) => {
    const entries = state.list.filter((e) => e.area === area);
    if (!entries.length) return '';
    return (
      `<section class="hold-group" data-area="${escapeHtml(area)}"><h4>${icon(ic)}` +
      `<span>${escapeHtml(text(`hold-area-${area}`))}</span><span class="hold-sum">${escapeHtml(formatSize(sizeOf(entries)))}</span></h4>` +
      `<p class="hold-desc">${escapeHtml(text(`hold-area-${area}-desc`))}</p>` +
      `<ul class="hold-list">${entries.map(entryLine).join('')}</ul></section>`
    );
  }).join('');
}

function trashLabel(): string {
  const picks = picked();
  if (!picks.length) return text('hold-trash');
  return textWith('hold-trash-n', { count: formatCount(picks.length), size: formatSize(sizeOf(picks)) });
}

function updateTrashButton(): void {
  const b = $('holdTrash') as HTMLButtonElement | null;
  if (!b) return;
  b.disabled = picked().length === 0;
  b.textContent = trashLabel();
}

function drawList(): void {
  const body =
    `<p class="note">${icon('shield')}<span>${escapeHtml(text('hold-note'))}</span></p>` +
    (state.list.length ? groups() : `<p class="hold-empty">${escapeHtml(text('hold-empty'))}</p>`);
  const footer = closeButton() + dialogButton('holdTrash', 'hold-trash', 'primary');
  const dlg = openDialog(text('ws-holding'), body, footer, 'wide');
  updateTrashButton();
  dlg.querySelector('.dlg-body')?.addEventListener('change', (ev) => {
    const box = (ev.target as Element).closest<HTMLInputElement>('[data-pick]');
    if (!box) return;
    if (box.checked) state.picks.add(box.dataset.pick!);
    else state.picks.delete(box.dataset.pick!);
    updateTrashButton();
  });
  dlg.querySelector('.dlg-body')?.addEventListener('click', (ev) => {
    const open = (ev.target as Element).closest<HTMLElement>('[data-open]');
    if (open) invoke('open_folder', { path: open.dataset.open }).catch(showError);
  });
  $('holdTrash')?.addEventListener('click', () => {
    if (picked().length) drawConfirm();
  });
}

function drawConfirm(): void {
  const picks = picked();
  const plans = plansOf(picks);
  const body =
    `<p>${escapeHtml(textWith('hold-confirm-body', { count: formatCount(picks.length), size: formatSize(sizeOf(picks)) }))}</p>` +
    `<ul class="hold-list hold-picked">${picks
      .map((e) => `<li><span class="hold-path">${escapeHtml(e.path)}</span><span class="hold-size">${escapeHtml(formatSize(e.bytes))}</span></li>`)
      .join('')}</ul>` +
    (plans
      ? `<p class="check bad hold-lose">${icon('undo')}<span>${escapeHtml(textWith('hold-confirm-undo', { count: formatCount(plans) }))}</span></p>`
      : '') +
    `<p class="note">${icon('shield')}<span>${escapeHtml(text('hold-confirm-note'))}</span></p>`;
  const footer = dialogButton('holdBack', 'btn-cancel') + dialogButton('holdGo', 'hold-trash-go', 'primary');
  openDialog(text('hold-confirm-title'), body, footer);
  $('holdBack')?.addEventListener('click', drawList);
  $('holdGo')?.addEventListener('click', () => void sendPicks());
}

async function sendPicks(): Promise<void> {
  const go = $('holdGo') as HTMLButtonElement | null;
  if (go) {
    go.disabled = true;
    go.textContent = text('hold-trashing');
  }
  const paths = picked().map((e) => e.path);
  try {
    const r = await invoke<Trashed>('hold_trash', { paths });
    for (const p of paths) state.picks.delete(p);
    if (r.done > 0) showToast(textWith('hold-trashed', { count: formatCount(r.done), size: formatSize(r.bytes) }));
    if (r.stopped) showToast(text('hold-stopped'));
    if (r.failed.length) showToast(`${text('hold-failed')} ${r.failed[0]}`);
    if (r.done > 0) await refreshAfterChange();
  } catch (e) {
    showError(e);
  }
  await readList();
  drawList();
}

/** The workspace's holding-area button. */
export async function openHolding(): Promise<void> {
  await readList();
  drawList();
}
