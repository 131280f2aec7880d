// The busy overlay: shown for commands that take longer than 400 ms, fed with
// progress by "work-progress" events.
import { escapeHtml, formatCount, formatSize } from './format';
import { listen } from '../port';
import { text, textWith } from './text';

export const SHOW_DELAY_MS = 400;
const DETERMINATE = new Set(['run', 'undo', 'update']);

const busy = {
  inFlight: 0,
  stage: 'plan',
  done: 0,
  total: 0,
  name: '',
  start: 0,
  showTimer: undefined as ReturnType<typeof setTimeout> | undefined,
  ticker: undefined as ReturnType<typeof setInterval> | undefined,
  byEvent: false,
  visible: false,
};

function busyEl(): HTMLElement {
  let el = document.getElementById('busy');
  if (!el) {
    el = document.createElement('div');
    el.id = 'busy';
    el.className = 'busy';
    el.hidden = true;
    // Only the stage is spoken: the counters below change too often to be read out.
    el.innerHTML = '<span class="busy-say" role="status" aria-live="polite"></span><div class="busy-show"></div>';
    document.body.appendChild(el);
  }
  return el;
}

function startStage(stage: string): void {
  busy.stage = stage;
  busy.done = 0;
  busy.total = 0;
  busy.name = '';
  busy.start = Date.now();
  clearTimeout(busy.showTimer);
  busy.showTimer = setTimeout(show, SHOW_DELAY_MS);
}

function show(): void {
  busy.showTimer = undefined;
  if (busy.visible) return;
  busy.visible = true;
  busyEl().hidden = false;
  draw();
  busy.ticker = setInterval(draw, 1000);
}

function hide(): void {
  clearTimeout(busy.showTimer);
  clearInterval(busy.ticker);
  busy.showTimer = undefined;
  busy.ticker = undefined;
  busy.byEvent = false;
  busy.visible = false;
  const el = busyEl();
  el.hidden = true;
  el.querySelector('.busy-say')!.textContent = '';
}

function place(el: HTMLElement): void {
  const dlg = document.getElementById('dlg') as HTMLDialogElement | null;
  if (dlg?.open) {
    const footer = dlg.querySelector(':scope > footer');
    if (footer) {
      if (el.nextElementSibling !== footer) dlg.insertBefore(el, footer);
      el.classList.add('is-inline');
      return;
    }
    if (el.parentElement !== dlg) dlg.appendChild(el);
  } else if (el.parentElement !== document.body) {
    document.body.appendChild(el);
  }
  el.classList.remove('is-inline');
}

function draw(): void {
  const el = busyEl();
  place(el);
  const { stage, done, total, name } = busy;
  const secs = Math.max(0, Math.round((Date.now() - busy.start) / 1000));
  const determinate = DETERMINATE.has(stage) && total > 0;
  const pct = determinate ? Math.min(100, (done / total) * 100) : 30;
  let count = '';
  if (determinate) {
    const fmt = stage === 'update' ? formatSize : formatCount;
    count = textWith('busy-count', { done: fmt(done), total: fmt(total) });
  } else if (stage === 'check' && total > 1) {
    count = textWith('plan-count', { count: formatCount(total), total: formatCount(total) });
  }
  const bar = determinate
    ? `<div class="busy-bar" role="progressbar" aria-valuemin="0" aria-valuemax="100" aria-valuenow="${Math.round(pct)}">`
    : '<div class="busy-bar is-flow">';
  const say = el.querySelector<HTMLElement>('.busy-say')!;
  const spoken = text(`busy-${stage}`);
  if (say.textContent !== spoken) say.textContent = spoken;
  el.querySelector<HTMLElement>('.busy-show')!.innerHTML =
    `<div class="busy-head"><span class="spinner" aria-hidden="true"></span>` +
    `<strong class="busy-stage">${escapeHtml(text(`busy-${stage}`))}</strong>` +
    (count ? `<span class="busy-count">${escapeHtml(count)}</span>` : '') +
    `<span class="busy-time">${escapeHtml(textWith('busy-elapsed', { secs }))}</span></div>` +
    `${bar}<i style="width:${pct.toFixed(1)}%"></i></div>` +
    (name ? `<div class="busy-name" title="${escapeHtml(name)}">${escapeHtml(name)}</div>` : '') +
    `<p class="busy-note">${escapeHtml(text(`busy-${stage}-note`))}</p>`;
}

export async function withBusy<T>(stage: string, promise: Promise<T>): Promise<T> {
  busy.inFlight += 1;
  startStage(stage);
  try {
    return await promise;
  } finally {
    busy.inFlight -= 1;
    if (busy.inFlight === 0) hide();
  }
}

interface WorkProgress {
  stage?: unknown;
  done?: unknown;
  total?: unknown;
  name?: unknown;
}

function num(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

export function onWorkProgress(payload: unknown): void {
  const p = (payload ?? {}) as WorkProgress;
  const stage = typeof p.stage === 'string' ? p.stage : '';
  if (!stage) return;
  if (stage === 'end') {
    if (busy.inFlight === 0) hide();
    return;
  }
  const idle = busy.inFlight === 0 && !busy.byEvent;
  if (idle && stage !== 'run' && stage !== 'undo') return;
  // A run or undo that a schedule or an outside client started.
  if (idle) {
    startStage(stage);
    busy.byEvent = true;
  }
  if (stage !== busy.stage) {
    busy.stage = stage;
    busy.name = '';
  }
  busy.done = num(p.done);
  busy.total = num(p.total);
  if (typeof p.name === 'string' && p.name) busy.name = p.name;
  if (busy.visible) draw();
}

export function wireBusy(): Promise<unknown> {
  return listen('work-progress', onWorkProgress);
}
