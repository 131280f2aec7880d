// Start-up recovery: steps that a crash or a shutdown left unfinished are offered once at
// start, to be rolled back or, where they finished, kept.
import { closeDialog, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatTime } from '../common/format';
import { icon } from '../common/icons';
import { opLine, type OpView } from './opline';
import { invoke } from '../port';
import { refreshAfterChange } from '../workspace/actions';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface InterruptedStep {
  plan_id: string;
  seq: number;
  state: string; // "not_started", "partial" or "finished"
  op: OpView;
  at: number;
  undo: boolean; // the step was being undone: keeping finishes the undo
}

export interface RecoverReport {
  kept: number;
  rolled_back: number;
  failed: { plan_id: string; seq: number; error: string }[];
}

function stepMarkup(s: InterruptedStep): string {
  const state = text(`recover-state-${s.state.replaceAll('_', '-')}`);
  return `<li>${opLine(s.op)}<span class="op-size">${escapeHtml(`${state} · ${formatTime(s.at)}`)}</span></li>`;
}

async function apply(keep: boolean): Promise<void> {
  dialogEl()
    .querySelectorAll<HTMLButtonElement>(':scope > footer button')
    .forEach((b) => (b.disabled = true));
  let report: RecoverReport;
  try {
    report = await invoke<RecoverReport>('recover_apply', { keep });
  } catch (e) {
    closeDialog();
    showError(e);
    return;
  }
  closeDialog();
  if (report.failed.length) showToast(textWith('recover-failed', { detail: report.failed[0].error }));
  else showToast(textWith('recover-done', { kept: formatCount(report.kept), back: formatCount(report.rolled_back) }));
  void refreshAfterChange();
}

/**
 * Asks for interrupted steps and, when there are any, opens the recovery dialog once the
 * page's texts are there (`textsReady`). A list that cannot be read counts as empty.
 */
export async function startRecovery(textsReady: Promise<unknown>): Promise<void> {
  let steps: InterruptedStep[];
  try {
    steps = await invoke<InterruptedStep[]>('recover_list');
  } catch {
    return;
  }
  if (!Array.isArray(steps) || !steps.length) return;
  await textsReady;
  const body =
    `<p>${escapeHtml(textWith('recover-body', { count: formatCount(steps.length) }))}</p>` +
    `<ol class="ops">${steps.map(stepMarkup).join('')}</ol>` +
    `<p class="note">${icon('shield')}<span>${escapeHtml(text('recover-note'))}</span></p>`;
  const footer =
    `<button type="button" class="ghost" data-close>${escapeHtml(text('recover-later'))}</button>` +
    (steps.some((s) => s.state === 'finished')
      ? `<button type="button" id="recKeep" class="ghost">${escapeHtml(text('recover-keep'))}</button>`
      : '') +
    `<button type="button" id="recBack" class="primary">${escapeHtml(text('recover-rollback'))}</button>`;
  const dlg = openDialog(text('recover-title'), body, footer, 'wide');
  dlg.querySelector('#recKeep')?.addEventListener('click', () => void apply(true));
  dlg.querySelector('#recBack')?.addEventListener('click', () => void apply(false));
}
