// Plan review, running and undo. Every change the page makes to the user's files goes
// through runPlan, and every undo of a whole plan through undoPlan; previews from any
// feature (relocate, rename, batch rename, AI answers, presets, duplicates) end in
// planReview or, for one operation, in issueList and runPlan.
import { withBusy } from '../common/busy';
import { closeButton, closeDialog, dialogEl, openDialog } from '../common/dialog';
import { baseName, escapeHtml, formatCount, formatSize, parentPath } from '../common/format';
import { icon } from '../common/icons';
import { opLine, type OpView, type PlanView } from './opline';
import { invoke } from '../port';
import { refreshAfterChange } from '../workspace/actions';
import { countText, issueText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export type Plan = PlanView['plan'];

export interface RunReply {
  plan_id: string;
  done: number;
}

/** Plans of more operations than this are shown grouped by folder. */
export const GROUP_ABOVE = 30;

/** A plural-aware text from the back end; its plain form when that cannot be had. */
async function countedText(id: string, count: number): Promise<string> {
  try {
    return await countText(id, count);
  } catch {
    return textWith(id, { count: formatCount(count) });
  }
}

/** Undoes a whole plan; true when it was undone. */
export async function undoPlan(planId: string): Promise<boolean> {
  let undone: number;
  try {
    undone = await withBusy('undo', invoke<number>('undo_plan', { planId }));
  } catch (e) {
    showError(e);
    return false;
  }
  showToast(await countedText('plan-undone', undone));
  await refreshAfterChange();
  return true;
}

/** Runs a plan as given; true when it ran. The toast offers to undo it. */
export async function runPlan(plan: Plan): Promise<boolean> {
  let reply: RunReply;
  try {
    reply = await withBusy('run', invoke<RunReply>('run_plan', { plan }));
  } catch (e) {
    showError(e);
    return false;
  }
  showToast(await countedText('plan-done', reply.done), {
    label: text('undo'),
    run: () => void undoPlan(reply.plan_id),
  });
  await refreshAfterChange();
  // Once the dialog that ran it has closed (and handed the toast back to the page), the
  // keyboard lands on the toast's undo.
  const land = () =>
    setTimeout(() => {
      const act = document.querySelector<HTMLElement>('#toast:not([hidden]) .toast-act');
      if (act && !document.querySelector('dialog[open]')) act.focus();
    }, 0);
  const dlg = document.getElementById('dlg') as HTMLDialogElement | null;
  if (dlg?.open) dlg.addEventListener('close', land, { once: true });
  else land();
  return true;
}

/** The check result of a preview: one line per issue, or one line saying all is well. */
export function issueList(view: PlanView): string {
  if (view.issues.length) {
    return view.issues
      .map(
        (i) =>
          `<p class="check bad">${icon('shield')}<span>${escapeHtml(issueText(i.kind, i.apps ?? []))}</span>` +
          `<code>${escapeHtml(i.path)}</code></p>`,
      )
      .join('');
  }
  const size = view.total_bytes ? ` · ${formatSize(view.total_bytes)}` : '';
  return `<p class="check ok">${icon('shield')}<span>${escapeHtml(text('check-pass') + size)}</span></p>`;
}

export interface OpGroup {
  folder: string; // as written in the group's first operation
  ops: OpView[];
  bytes: number;
}

/**
 * Operations by the folder they end up in (a rename by its source's folder), folders
 * compared without case; groups in the order of their first operation, plan order inside.
 */
export function groupOps(ops: OpView[]): OpGroup[] {
  const byKey = new Map<string, OpGroup>();
  const groups: OpGroup[] = [];
  for (const op of ops) {
    const folder = parentPath(op.kind === 'rename' ? op.src : op.dst);
    const key = folder.toLowerCase();
    let group = byKey.get(key);
    if (!group) {
      group = { folder, ops: [], bytes: 0 };
      byKey.set(key, group);
      groups.push(group);
    }
    group.ops.push(op);
    group.bytes += op.bytes;
  }
  return groups;
}

// The state of one open review; it lives as long as its dialog.
interface Review {
  key: string;
  words: string;
  note: string;
  view: PlanView;
  confidences: number[];
  done: Set<number>;
  open: Set<string>;
  busy: boolean;
}

let reviews = 0;

function issuesOf(r: Review, index: number) {
  return r.view.issues.filter((i) => i.op_index === index);
}

function runnable(r: Review, index: number): boolean {
  return !r.done.has(index) && issuesOf(r, index).length === 0;
}

function runnableIndexes(r: Review): number[] {
  return r.view.ops
    .map((op) => op.index)
    .filter((i) => runnable(r, i))
    .sort((a, b) => a - b);
}

/** Confidence as a whole percent ("94%" for 0.936). */
export function confidenceText(value: number): string {
  return `${Math.round(value * 100)}%`;
}

function opItem(r: Review, op: OpView): string {
  const done = r.done.has(op.index);
  const conf = r.confidences[op.index];
  const confPart =
    typeof conf === 'number' && Number.isFinite(conf)
      ? `<b class="op-conf" title="${escapeHtml(text('panel-confidence'))}">${escapeHtml(confidenceText(conf))}</b>`
      : '';
  const size = op.bytes ? `<span>${escapeHtml(formatSize(op.bytes))}</span>` : '';
  const issues = issuesOf(r, op.index);
  let status = '';
  if (done) {
    status = `<span class="op-done">${icon('shield')}</span>`;
  } else if (issues.length) {
    const paths = issues.map((i) => i.path).join('\n');
    status = `<span class="op-bad" title="${escapeHtml(paths)}">${escapeHtml(issueText(issues[0].kind, issues[0].apps ?? []))}</span>`;
  } else if (r.view.ops.length > 1) {
    status =
      `<button type="button" class="ghost small" data-run="${op.index}"${r.busy ? ' disabled' : ''}>` +
      `${escapeHtml(text('btn-run'))}</button>`;
  }
  return `<li${done ? ' class="is-done"' : ''}>${opLine(op)}<span class="op-size">${confPart}${size}</span>${status}</li>`;
}

function groupItem(r: Review, g: OpGroup): string {
  const count = textWith('plan-count', { count: formatCount(g.ops.length) }) + (g.bytes ? ` · ${formatSize(g.bytes)}` : '');
  return (
    `<li class="op-group"><details data-group="${escapeHtml(g.folder)}"${r.open.has(g.folder) ? ' open' : ''}>` +
    `<summary>${icon('folder')}<strong>${escapeHtml(baseName(g.folder))}</strong>` +
    `<code title="${escapeHtml(g.folder)}">→ ${escapeHtml(g.folder)}</code>` +
    `<span class="op-size">${escapeHtml(count)}</span></summary>` +
    `<ol class="ops">${g.ops.map((op) => opItem(r, op)).join('')}</ol></details></li>`
  );
}

/** The review's dialog is still the one on screen (not closed, not replaced). */
function onScreen(r: Review): boolean {
  const dlg = dialogEl();
  return dlg.open && !!dlg.querySelector(`[data-review="${r.key}"]`);
}

function draw(r: Review): void {
  const grouped = r.view.ops.length > GROUP_ABOVE;
  const items = grouped ? groupOps(r.view.ops).map((g) => groupItem(r, g)) : r.view.ops.map((op) => opItem(r, op));
  const body =
    (r.words ? `<p class="ai-text">${escapeHtml(r.words)}</p>` : '') +
    r.note +
    (grouped ? `<p class="note">${escapeHtml(text('plan-grouped'))}</p>` : '') +
    `<ol class="ops plan-review" data-review="${r.key}">${items.join('')}</ol>`;
  const label = r.busy ? 'busy-run' : r.view.ops.length > 1 ? 'btn-run-all' : 'btn-run';
  const off = r.busy || runnableIndexes(r).length === 0;
  const footer =
    closeButton() +
    `<button type="button" id="planRun" class="primary${r.busy ? ' is-busy' : ''}"${off ? ' disabled' : ''}>` +
    `${escapeHtml(text(label))}</button>`;
  const scroll = onScreen(r) ? (dialogEl().querySelector('.dlg-body')?.scrollTop ?? 0) : 0;
  const dlg = openDialog(text('plan-title'), body, footer, 'wide');
  const list = dlg.querySelector<HTMLElement>(`[data-review="${r.key}"]`)!;
  const bodyEl = dlg.querySelector('.dlg-body');
  if (bodyEl) bodyEl.scrollTop = scroll;
  dlg.querySelector('#planRun')?.addEventListener('click', () => void runAll(r));
  list.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-run]');
    if (b && !b.disabled) void runOne(r, Number(b.dataset.run));
  });
  list.querySelectorAll<HTMLDetailsElement>('details[data-group]').forEach((d) =>
    d.addEventListener('toggle', () => {
      if (d.open) r.open.add(d.dataset.group!);
      else r.open.delete(d.dataset.group!);
    }),
  );
}

async function runAll(r: Review): Promise<void> {
  const indexes = runnableIndexes(r);
  if (r.busy || !indexes.length) return;
  const plan = { ...r.view.plan, ops: indexes.map((i) => r.view.plan.ops[i]) };
  r.busy = true;
  draw(r);
  const ok = await runPlan(plan);
  r.busy = false;
  if (!onScreen(r)) return;
  if (ok) closeDialog();
  else draw(r);
}

async function runOne(r: Review, index: number): Promise<void> {
  if (r.busy || !runnable(r, index)) return;
  const plan = { ...r.view.plan, plan_id: `${r.view.plan.plan_id}_${index}`, ops: [r.view.plan.ops[index]] };
  r.busy = true;
  draw(r);
  const ok = await runPlan(plan);
  r.busy = false;
  if (ok) r.done.add(index);
  if (onScreen(r)) draw(r);
}

/**
 * Opens the review of a previewed plan: all of it or single operations can be run.
 * `words` is shown above the operations when not empty; `confidences` holds one value
 * between 0 and 1 per operation index, where there is one. `note` is markup kept right
 * after the text (the AI's tools note) through every redraw.
 */
export function planReview(words: string, view: PlanView, confidences: number[] = [], note = ''): void {
  reviews += 1;
  draw({ key: `review-${reviews}`, words, note, view, confidences, done: new Set(), open: new Set(), busy: false });
}
