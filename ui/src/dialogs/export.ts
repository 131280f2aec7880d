// The export dialog: connection (token and destination), review of the plan, sending with
// progress and cancel, and the result with a link to the page or board. Every path, name
// and error text from the back end is shown as text, never as HTML.
import { closeButton, closeDialog, dialogButton, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatSize } from '../common/format';
import { icon } from '../common/icons';
import { invoke, listen } from '../port';
import { appState } from '../common/state';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export type ExportKind = 'notion' | 'miro';

export interface ExportStatus {
  notion_token: boolean;
  miro_token: boolean;
  notion_parent: string | null;
  miro_board: string | null;
}

export interface PlannedFile {
  path: string;
  bytes: number;
  action: { how: 'inline' } | { how: 'upload'; media: string; mime: string };
}

export interface ExportPlan {
  kind: ExportKind;
  title: string;
  intro: string;
  files: PlannedFile[];
  skipped: [string, string][];
  skipped_more: number;
}

export interface ExportSent {
  url: string;
  uploaded: number;
  inlined: number;
  failed: [string, string][];
}

export interface ExportProgress {
  done: number;
  total: number;
  current: string;
  bytes_done: number;
  bytes_total: number;
}

export const TITLE_LIMIT: Record<ExportKind, number> = { miro: 60, notion: 200 };
const LISTED = 40;
const FAILED_LISTED = 20;

interface DialogState {
  kind: ExportKind;
  folder: string;
  place: string;
  changing: boolean;
  status: ExportStatus;
}

function hasToken(s: ExportStatus, kind: ExportKind): boolean {
  return kind === 'notion' ? s.notion_token : s.miro_token;
}

/** The bar's width in percent: bytes when known, else items, capped at 100, one decimal. */
export function barPercent(p: ExportProgress): number {
  const ratio = p.bytes_total ? p.bytes_done / p.bytes_total : p.total ? p.done / p.total : 0;
  return Math.round(Math.min(100, ratio * 100) * 10) / 10;
}

/** "2 too large · 1 empty": each reason once, in the order it first occurs. */
export function skippedSummary(plan: ExportPlan): string {
  const counts = new Map<string, number>();
  for (const [, reason] of plan.skipped) counts.set(reason, (counts.get(reason) ?? 0) + 1);
  const parts = [...counts].map(([reason, n]) => `${text(`export-skip-${reason}`)} ${formatCount(n)}`);
  return `${textWith('export-skipped', { count: formatCount(plan.skipped.length + plan.skipped_more) })} ${parts.join(' · ')}`;
}

function title(s: DialogState): string {
  return text(`export-title-${s.kind}`);
}

function field(labelId: string, control: string, help = ''): string {
  return `<label class="field"><span>${escapeHtml(text(labelId))}</span>${control}</label>${help}`;
}

function drawForm(s: DialogState): void {
  const tokenPart =
    hasToken(s.status, s.kind) && !s.changing
      ? `<p class="ok">${icon('shield')}<span>${escapeHtml(text('export-token-saved'))}</span> ` +
        `${dialogButton('exChange', 'export-token-change', 'ghost small')}</p>`
      : field(
          'export-token',
          '<input type="password" id="exToken" autocomplete="off" spellcheck="false">',
          `<p class="note">${escapeHtml(text(`export-token-help-${s.kind}`))}</p>`,
        );
  const body =
    `<p class="mono">${escapeHtml(s.folder)}</p>` +
    tokenPart +
    field(`export-place-${s.kind}`, `<input type="text" id="exPlace" spellcheck="false" value="${escapeHtml(s.place)}">`) +
    `<p class="note">${icon('shield')}<span>${escapeHtml(text('export-note'))}</span></p>`;
  const dlg = openDialog(title(s), body, closeButton() + dialogButton('exPlan', 'export-plan', 'primary'));
  dlg.querySelector('#exChange')?.addEventListener('click', () => {
    s.place = (dlg.querySelector<HTMLInputElement>('#exPlace')?.value ?? s.place);
    s.changing = true;
    drawForm(s);
  });
  dlg.querySelector('#exPlan')?.addEventListener('click', () => void askPlan(s, dlg));
}

async function askPlan(s: DialogState, dlg: HTMLDialogElement): Promise<void> {
  s.place = (dlg.querySelector<HTMLInputElement>('#exPlace')?.value ?? '').trim();
  const token = dlg.querySelector<HTMLInputElement>('#exToken');
  try {
    if (token && token.value.trim()) {
      s.status = (await invoke('export_token_save', { kind: s.kind, token: token.value })) as ExportStatus;
    }
    if (!hasToken(s.status, s.kind)) {
      showToast(text('export-unauthorized'));
      return;
    }
    s.changing = false;
    const plan = (await invoke('export_plan', { root: s.folder, kind: s.kind, lang: appState.info?.locale ?? null })) as ExportPlan;
    drawReview(s, plan);
  } catch (e) {
    showError(e);
  }
}

function fileRow(f: PlannedFile): string {
  const chip = f.action.how === 'inline' ? 'export-action-inline' : 'export-action-upload';
  return (
    `<li><span class="mono">${escapeHtml(f.path)}</span><span class="chip">${escapeHtml(text(chip))}</span>` +
    `<span>${escapeHtml(formatSize(f.bytes))}</span></li>`
  );
}

function drawReview(s: DialogState, plan: ExportPlan): void {
  const uploads = plan.files.filter((f) => f.action.how === 'upload').length;
  const inline = plan.files.length - uploads;
  const size = plan.files.reduce((sum, f) => sum + f.bytes, 0);
  const skipped = plan.skipped.length + plan.skipped_more;
  const body =
    field(s.kind === 'miro' ? 'export-board-title' : 'export-page-title', `<input type="text" id="exTitle" maxlength="${TITLE_LIMIT[s.kind]}" value="${escapeHtml(plan.title)}">`) +
    `<p>${escapeHtml(textWith('export-counts', { upload: formatCount(uploads), inline: formatCount(inline), size: formatSize(size) }))}</p>` +
    (skipped ? `<p class="note">${escapeHtml(skippedSummary(plan))}</p>` : '') +
    `<ul class="hold-list">${plan.files.slice(0, LISTED).map(fileRow).join('')}</ul>` +
    (plan.files.length > LISTED ? `<p class="note">${escapeHtml(textWith('export-more', { count: formatCount(plan.files.length - LISTED) }))}</p>` : '');
  const footer =
    dialogButton('exBack', 'btn-cancel') + dialogButton('exSend', 'export-send', 'primary', plan.files.length ? '' : 'disabled');
  const dlg = openDialog(title(s), body, footer, 'wide');
  dlg.querySelector('#exBack')?.addEventListener('click', () => drawForm(s));
  dlg.querySelector('#exSend')?.addEventListener('click', () => {
    const t = (dlg.querySelector<HTMLInputElement>('#exTitle')?.value ?? '').trim();
    if (t) plan.title = t;
    void sendPlan(s, plan);
  });
}

async function sendPlan(s: DialogState, plan: ExportPlan): Promise<void> {
  const body =
    '<div class="scan-bar"><i id="exBar"></i></div>' +
    `<p id="exStatus">${escapeHtml(textWith('export-sending', { done: formatCount(0), total: formatCount(plan.files.length) }))}</p>`;
  const dlg = openDialog(title(s), body, dialogButton('exCancel', 'btn-cancel'));
  const start = dlg.querySelector<HTMLElement>('#exBar');
  if (start) start.style.width = '0%';
  // A cancel shows at once; the sender stops at its next look and the reply follows.
  let stopping = false;
  const cancel = dlg.querySelector<HTMLButtonElement>('#exCancel');
  cancel?.addEventListener('click', () => {
    stopping = true;
    cancel.disabled = true;
    const status = document.getElementById('exStatus');
    if (status) status.textContent = text('export-stopping');
    void invoke('export_cancel').catch(showError);
  });
  const unlisten = await listen('export-progress', (payload) => {
    if (stopping) return;
    const p = payload as ExportProgress;
    const bar = document.getElementById('exBar');
    if (bar) bar.style.width = `${barPercent(p)}%`;
    const status = document.getElementById('exStatus');
    if (status) {
      status.textContent = `${textWith('export-sending', { done: formatCount(p.done), total: formatCount(p.total) })} · ${p.current}`;
    }
  });
  try {
    const sent = (await invoke('export_send', { input: { root: s.folder, plan, place: s.place || null } })) as ExportSent;
    drawResult(s, sent);
  } catch (e) {
    const code = (e as { code?: unknown })?.code;
    if (code === 'export-cancelled') showToast(text('export-cancelled'));
    else showError(e);
    drawForm(s);
  } finally {
    unlisten();
  }
}

function drawResult(s: DialogState, sent: ExportSent): void {
  const failures = sent.failed
    .slice(0, FAILED_LISTED)
    .map(([path, why]) => `<li title="${escapeHtml(why)}"><span class="mono">${escapeHtml(path || '—')}</span><span>${escapeHtml(why)}</span></li>`)
    .join('');
  const body =
    `<p class="ok">${escapeHtml(textWith('export-done', { uploaded: formatCount(sent.uploaded), inlined: formatCount(sent.inlined) }))}</p>` +
    `<p class="mono" id="exUrl">${escapeHtml(sent.url)}</p>` +
    (sent.failed.length
      ? `<p class="bad">${escapeHtml(textWith('export-failed-some', { count: formatCount(sent.failed.length) }))}</p><ul class="hold-list">${failures}</ul>`
      : '');
  const dlg = openDialog(title(s), body, closeButton() + dialogButton('exOpen', 'export-open', 'primary'));
  dlg.querySelector('#exOpen')?.addEventListener('click', () => void invoke('export_open', { url: sent.url }).catch(showError));
}

/** Opens the dialog for a folder; nothing opens when the status cannot be read. */
export async function openExport(kind: ExportKind, folder: string): Promise<void> {
  let status: ExportStatus;
  try {
    status = (await invoke('export_status')) as ExportStatus;
  } catch (e) {
    showError(e);
    return;
  }
  const place = (kind === 'notion' ? status.notion_parent : status.miro_board) ?? '';
  drawForm({ kind, folder, place, changing: false, status });
}

export function closeExport(): void {
  closeDialog();
}
