// The system report dialog: the helper's findings by severity, with the system page that
// helps with each.
import { closeButton, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatDate } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { errorText, hasText, text, textWith } from '../common/text';
import { showError } from '../common/toast';

export interface Finding {
  id: string;
  area: string;
  severity: string;
  count: number;
  first_at: number | null;
  last_at: number | null;
  facts: [string, string][];
  action: string | null;
}

export interface Report {
  supported: boolean;
  collected_at: number;
  days: number;
  elevated: boolean;
  needs_elevation: string[];
  ok: string[];
  findings: Finding[];
}

const SEVERITY_ORDER = ['critical', 'warn', 'info'];

function rank(severity: string): number {
  const at = SEVERITY_ORDER.indexOf(severity);
  return at < 0 ? SEVERITY_ORDER.length : at;
}

/** Critical, then warn, then info; equal severities keep the report's order. */
export function bySeverity(findings: Finding[]): Finding[] {
  return findings
    .map((f, i) => ({ f, i }))
    .sort((a, b) => rank(a.f.severity) - rank(b.f.severity) || a.i - b.i)
    .map((x) => x.f);
}

function factLine(key: string, value: string): string {
  const base = `fact-${key.replace(/_/g, '-')}`;
  const label = hasText(base) ? text(base) : key;
  const shown = hasText(`${base}-${value}`) ? text(`${base}-${value}`) : value;
  return `<dt>${escapeHtml(label)}</dt><dd>${escapeHtml(shown)}</dd>`;
}

function findingItem(f: Finding): string {
  const meta = [
    f.count > 1 ? formatCount(f.count) : '',
    text(`sys-area-${f.area}`),
    f.last_at ? formatDate(f.last_at) : '',
  ].filter(Boolean);
  const facts = f.facts.length ? `<dl class="facts">${f.facts.map(([k, v]) => factLine(k, v)).join('')}</dl>` : '';
  const act = f.action
    ? `<button type="button" class="ghost small" data-sys="${escapeHtml(f.action)}">${escapeHtml(text(`sys-act-${f.action}`))}</button>`
    : '';
  return (
    `<li class="sev-${escapeHtml(f.severity)}"><strong>${escapeHtml(text(f.id))}</strong>` +
    `<div class="meta">${escapeHtml(meta.join(' · '))}</div>${facts}${act}</li>`
  );
}

export function reportBody(r: Report): string {
  let out = `<p class="note">${escapeHtml(textWith('sys-period', { days: r.days }))}</p>`;
  if (!r.supported) return out + `<p class="empty">${escapeHtml(text('sys-unsupported'))}</p>`;
  const findings = bySeverity(r.findings ?? []);
  out += findings.length
    ? `<ol class="sys">${findings.map(findingItem).join('')}</ol>`
    : `<p class="empty">${escapeHtml(text('sys-clean'))}</p>`;
  if (r.ok?.length) {
    out += `<p class="sys-line ok">${icon('shield')}<span>${escapeHtml(textWith('sys-ok', { count: r.ok.length }))}</span></p>`;
  }
  if (r.needs_elevation?.length) {
    out +=
      `<p class="note">${escapeHtml(text('sys-needs-admin'))}</p>` +
      `<button type="button" id="sysElevate" class="ghost">${escapeHtml(text('sys-elevate'))}</button>`;
  }
  return out;
}

export async function openSysReport(elevated = false): Promise<void> {
  const dlg = openDialog(text('act-sysreport'), `<p class="empty">${escapeHtml(text('sys-collecting'))}</p>`, closeButton(), 'wide');
  // A later dialog (or this one opened again) owns the body from then on.
  const body = dlg.querySelector<HTMLElement>('.dlg-body');
  let report: Report;
  try {
    report = await invoke<Report>('system_report', { elevated });
  } catch (e) {
    if (dlgStillShows(body)) body!.innerHTML = `<p class="sys-line bad">${escapeHtml(errorText(e))}</p>`;
    return;
  }
  if (!dlgStillShows(body)) return;
  body!.innerHTML = reportBody(report);
  body!.querySelector('#sysElevate')?.addEventListener('click', () => void openSysReport(true));
  body!.querySelectorAll<HTMLElement>('[data-sys]').forEach((b) =>
    b.addEventListener('click', () => {
      invoke('system_open', { action: b.dataset.sys }).catch(showError);
    }),
  );
}

function dlgStillShows(body: HTMLElement | null): boolean {
  const dlg = dialogEl();
  return !!body && dlg.open && dlg.contains(body);
}
