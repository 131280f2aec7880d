// The schedules dialog (every scheduled tidy-up with its next and last run, run now or
// remove) and the toasts of runs the scheduler made by itself.
import { closeButton, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, formatTime } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import type { Job } from './presets';
import { errorText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface ScheduleRan {
  id: string;
  preset: string;
  done: number;
  error: string | null;
}

function codeText(code: string): string {
  return errorText({ code, detail: '' });
}

/** "sched-never", the failure with its time, or "sched-last". */
export function lastRunText(job: Job): string {
  const last = job.last;
  if (!last) return text('sched-never');
  if (last.error) return `${formatTime(last.at)} · ${codeText(last.error)}`;
  return textWith('sched-last', { when: formatTime(last.at), count: formatCount(last.done) });
}

function jobItem(job: Job): string {
  const lines =
    `<p class="small">${escapeHtml(textWith('sched-next', { when: formatTime(job.next_at) }))} · ${escapeHtml(lastRunText(job))}</p>` +
    (job.night_only ? `<p class="small job-night">${icon('clock')}${escapeHtml(text('sched-night'))}</p>` : '') +
    (job.postponed ? `<p class="small job-night">${icon('clock')}${escapeHtml(text(`sched-yield-${job.postponed}`))}</p>` : '');
  return (
    `<li class="job${job.last?.error ? ' is-bad' : ''}" data-job="${escapeHtml(job.id)}">` +
    `<div class="job-head"><strong>${escapeHtml(text(`preset-${job.preset}`))}</strong>` +
    `<span class="chip">${escapeHtml(text(`sched-${job.every}`))}</span><code>${escapeHtml(job.root)}</code></div>` +
    lines +
    `<div class="job-acts"><button type="button" class="ghost small" data-run="${escapeHtml(job.id)}">${escapeHtml(text('sched-run-now'))}</button>` +
    `<button type="button" class="ghost small" data-del="${escapeHtml(job.id)}">${escapeHtml(text('sched-remove'))}</button></div></li>`
  );
}

function draw(jobs: Job[]): void {
  const list = jobs.length
    ? `<ol class="jobs">${jobs.map(jobItem).join('')}</ol>`
    : `<p class="empty">${escapeHtml(text('sched-empty'))}</p>`;
  const body = list + `<p class="note">${icon('clock')}${escapeHtml(text('sched-note'))}</p>`;
  const dlg = openDialog(text('ws-schedules'), body, closeButton(), 'wide');
  const shown = dlg.querySelector('.dlg-body');
  const live = () => dlg.open && dlg.querySelector('.dlg-body') === shown;
  dlg.querySelector('.jobs')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-run], button[data-del]');
    if (!b || b.disabled) return;
    b.disabled = true;
    const run = b.dataset.run !== undefined;
    if (run) b.textContent = text('sched-running');
    const call = run ? invoke<Job[]>('schedule_run', { id: b.dataset.run }) : invoke<Job[]>('schedule_remove', { id: b.dataset.del });
    call.then(
      (next) => {
        if (live()) draw(next);
      },
      (err) => {
        showError(err);
        if (live()) draw(jobs);
      },
    );
  });
}

/** Opens the schedules dialog; a list that cannot be read opens nothing. */
export async function openSchedules(): Promise<void> {
  let jobs: Job[];
  try {
    jobs = await invoke<Job[]>('schedule_list');
  } catch (e) {
    showError(e);
    return;
  }
  draw(Array.isArray(jobs) ? jobs : []);
}

/** A run the scheduler made: its failure, or what it tidied (then the map refreshes). */
export function onScheduleRan(payload: unknown, refresh: () => unknown): void {
  const p = (payload ?? {}) as Partial<ScheduleRan>;
  const name = text(`preset-${p.preset ?? ''}`);
  if (p.error) {
    showToast(`${textWith('sched-failed', { name })} — ${codeText(p.error)}`);
    return;
  }
  if (typeof p.done === 'number' && p.done > 0) {
    showToast(textWith('sched-ran', { name, count: formatCount(p.done) }));
    void refresh();
  }
}
