// The history dialog: the plans that were run, newest first, with an undo for each plan
// and, for plans of several operations, for each step.
import { withBusy } from '../common/busy';
import { closeButton, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatDate } from '../common/format';
import { opLine, type OpView } from './opline';
import { undoPlan } from './planreview';
import { invoke } from '../port';
import { refreshAfterChange } from '../workspace/actions';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface HistoryItem {
  plan_id: string;
  at: number;
  ops: number;
  first: OpView;
  can_undo: boolean;
  emptied: boolean;
  source: string | null;
  client: string | null;
  summary: string | null;
}

export interface HistoryStep {
  seq: number;
  op: OpView;
  undone: boolean;
}

function button(textValue: string, data: string): string {
  return `<button type="button" class="ghost small" ${data}>${escapeHtml(textValue)}</button>`;
}

function itemMarkup(h: HistoryItem): string {
  const id = escapeHtml(h.plan_id);
  const size = formatDate(h.at) + (h.ops > 1 ? ` · ${textWith('plan-count', { count: formatCount(h.ops) })}` : '');
  let tail: string;
  if (h.can_undo) {
    tail =
      '<span class="hist-acts">' +
      (h.ops > 1 ? button(textWith('history-ops', { count: formatCount(h.ops) }), `data-ops="${id}"`) : '') +
      button(text('undo'), `data-undo="${id}"`) +
      '</span>';
  } else {
    tail = `<span class="op-done">${escapeHtml(text(h.emptied ? 'history-emptied' : 'history-undone'))}</span>`;
  }
  const via =
    h.source === 'mcp'
      ? `<span class="op-src"><span class="chip">${escapeHtml(textWith('history-via-mcp', { client: h.client || 'MCP' }))}</span>` +
        (h.summary ? `<span>${escapeHtml(h.summary)}</span>` : '') +
        '</span>'
      : '';
  return `<li data-plan="${id}">${opLine(h.first)}<span class="op-size">${escapeHtml(size)}</span>${tail}${via}</li>`;
}

function stepMarkup(planId: string, s: HistoryStep): string {
  const tail = s.undone
    ? `<span class="op-done">${escapeHtml(text('history-op-undone'))}</span>`
    : button(text('history-undo-one'), `data-plan-id="${escapeHtml(planId)}" data-seq="${s.seq}"`);
  return `<li>${opLine(s.op)}${tail}</li>`;
}

let opened = 0;

function onScreen(key: string): boolean {
  const dlg = dialogEl();
  return dlg.open && !!dlg.querySelector(`[data-history="${key}"]`);
}

function draw(items: HistoryItem[], key: string): void {
  const body = items.length
    ? `<ol class="ops history" data-history="${key}">${items.map(itemMarkup).join('')}</ol>`
    : `<p class="empty" data-history="${key}">${escapeHtml(text('history-empty'))}</p>`;
  const dlg = openDialog(text('ws-history'), body, closeButton(), 'wide');
  dlg.querySelector(`ol[data-history="${key}"]`)?.addEventListener('click', (e) => {
    const t = e.target as Element;
    const undo = t.closest<HTMLButtonElement>('button[data-undo]');
    if (undo && !undo.disabled) {
      undo.disabled = true;
      void undoPlan(undo.dataset.undo!).then(() => rebuild(key));
      return;
    }
    const steps = t.closest<HTMLButtonElement>('button[data-ops]');
    if (steps && !steps.disabled) {
      void toggleSteps(steps);
      return;
    }
    const one = t.closest<HTMLButtonElement>('button[data-seq]');
    if (one && !one.disabled) void undoStep(one, key);
  });
}

/** Shows or hides the steps of one plan under its line. */
async function toggleSteps(b: HTMLButtonElement): Promise<void> {
  const item = b.closest('li')!;
  const shown = item.querySelector(':scope > ol.hist-ops');
  if (shown) {
    shown.remove();
    return;
  }
  const planId = b.dataset.ops!;
  b.disabled = true;
  let steps: HistoryStep[];
  try {
    steps = await invoke<HistoryStep[]>('history_ops', { planId });
  } catch (e) {
    showError(e);
    return;
  } finally {
    b.disabled = false;
  }
  if (!item.isConnected || item.querySelector(':scope > ol.hist-ops')) return;
  item.insertAdjacentHTML('beforeend', `<ol class="ops hist-ops">${steps.map((s) => stepMarkup(planId, s)).join('')}</ol>`);
}

async function undoStep(b: HTMLButtonElement, key: string): Promise<void> {
  b.disabled = true;
  try {
    await withBusy('undo', invoke<number>('undo_ops', { planId: b.dataset.planId, seqs: [Number(b.dataset.seq)] }));
    showToast(text('undo-one-done'));
    await refreshAfterChange();
  } catch (e) {
    showError(e);
  }
  await rebuild(key);
}

/** The history, or null after showing why it cannot be read. */
async function loadHistory(): Promise<HistoryItem[] | null> {
  try {
    return await invoke<HistoryItem[]>('history');
  } catch (e) {
    showError(e);
    return null;
  }
}

/** Draws the dialog again from a fresh history, while it is still the one on screen. */
async function rebuild(key: string): Promise<void> {
  if (!onScreen(key)) return;
  const items = await loadHistory();
  if (items && onScreen(key)) draw(items, key);
}

export async function openHistory(): Promise<void> {
  const items = await loadHistory();
  if (!items) return;
  opened += 1;
  draw(items, `history-${opened}`);
}
