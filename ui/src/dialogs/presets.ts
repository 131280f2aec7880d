// The presets bar and the preset dialog: one built-in tidy-up's settings, the plan made by
// preset_run and handed to the answer display, and the schedule row that lets the preset
// run by itself for the open scan's root.
import { aiReady } from '../settings/aicard';
import { showAnswer, type Answer } from './ask';
import { withBusy } from '../common/busy';
import { dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatCount, pathKey } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { appState } from '../common/state';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface PresetInfo {
  id: string;
  purposes: string[];
  idle_only: boolean;
  uses_library: boolean;
  loose: boolean;
  candidates: number | null;
}

export interface PresetList {
  presets: PresetInfo[];
  vars: { idle_days: number; min_bytes: number; target: string | null; library: string | null; loose_images_only: boolean };
}

export interface LastRun {
  at: number;
  done: number;
  plan_id: string | null;
  error: string | null;
}

export interface Job {
  id: string;
  preset: string;
  root: string;
  every: 'daily' | 'weekly' | 'monthly';
  idle_days: number;
  min_bytes: number;
  target: string | null;
  library: string | null;
  images_only?: boolean;
  lang: string;
  next_at: number;
  last: LastRun | null;
  night_only: boolean;
  postponed: string | null;
}

const GIB = 1024 ** 3;
const EVERY = ['daily', 'weekly', 'monthly'] as const;

/** The preset list of the open map; null until loaded or when loading failed. */
export const presetState: { list: PresetList | null; forView: unknown; loading: Promise<void> | null } = {
  list: null,
  forView: null,
  loading: null,
};

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

function field<T extends HTMLElement>(id: string): T | null {
  return dialogEl().querySelector<T>(`#${id}`);
}

/** Loads the presets for the open map once per map; a failure leaves the bar empty. */
export function loadPresets(onLoaded: () => void): Promise<void> {
  const view = appState.scan;
  if (!view || view.unknown) return Promise.resolve();
  if (presetState.forView === view && presetState.loading) return presetState.loading;
  presetState.forView = view;
  presetState.list = null;
  presetState.loading = (async () => {
    try {
      const list = await invoke<PresetList>('preset_list', { lang: appState.info?.locale });
      if (appState.scan !== view) return;
      presetState.list = list;
    } catch {
      presetState.list = null;
    }
    onLoaded();
  })();
  return presetState.loading;
}

/**
 * The presets bar: a heading and one button per preset with its count as a badge. A preset
 * with 0 candidates still opens: its dialog is where the idle days and the size are lowered.
 */
export function presetsBar(list: PresetList | null): string {
  if (!list) return '';
  const buttons = list.presets
    .map((p) => {
      const badge = p.candidates === null ? '' : `<span class="badge">${escapeHtml(formatCount(p.candidates))}</span>`;
      return (
        `<button type="button" class="ghost small preset-btn" data-preset="${escapeHtml(p.id)}" title="${escapeHtml(text(`preset-${p.id}-desc`))}">` +
        `${escapeHtml(text(`preset-${p.id}`))}${badge}</button>`
      );
    })
    .join('');
  return `<span class="presets-title">${icon('clock')}${escapeHtml(text('presets-title'))}</span>${buttons}`;
}

/** The schedule of a preset for a root: the first job of that preset whose root matches without case. */
export function scheduleOf(jobs: Job[], preset: string, root: string): Job | null {
  const key = pathKey(root).toLowerCase();
  return jobs.find((j) => j.preset === preset && pathKey(j.root).toLowerCase() === key) ?? null;
}

interface Input {
  id: string;
  idle_days: number;
  min_gb: number;
  target: string | null;
  library: string | null;
  images_only: boolean;
  judge: boolean;
}

interface Dialog {
  preset: PresetInfo;
  list: PresetList;
  dest: string;
  judgeOffered: boolean;
  schedule: Job | null;
}

function numberIn(id: string): number | null {
  const el = field<HTMLInputElement>(id);
  if (!el) return null;
  const v = el.value.trim() === '' ? NaN : Number(el.value);
  return Number.isFinite(v) ? v : 0;
}

// What a run (and, without id and judge, a schedule) sends.
function presetInput(d: Dialog): Input {
  const p = d.preset;
  const days = p.idle_only ? numberIn('psDays') : null;
  const min = p.loose ? null : numberIn('psMin');
  const dest = d.dest.trim();
  return {
    id: p.id,
    idle_days: days ?? d.list.vars.idle_days,
    min_gb: min ?? d.list.vars.min_bytes / GIB,
    target: p.uses_library || p.loose || !dest ? null : dest,
    library: p.uses_library && dest ? dest : null,
    images_only: field<HTMLSelectElement>('psLoose')?.value === 'images',
    judge: d.judgeOffered && !!field<HTMLInputElement>('psJudge')?.checked,
  };
}

function looseBody(d: Dialog, imagesOnly: boolean): string {
  const root = appState.scan?.root ?? '–';
  const count =
    d.preset.candidates === null ? text('preset-loose-later') : textWith('preset-loose-count', { candidates: formatCount(d.preset.candidates) });
  return (
    `<label class="field"><span>${escapeHtml(text('preset-loose-what'))}</span><select id="psLoose">` +
    `<option value="all"${imagesOnly ? '' : ' selected'}>${escapeHtml(text('preset-loose-all'))}</option>` +
    `<option value="images"${imagesOnly ? ' selected' : ''}>${escapeHtml(text('preset-loose-images'))}</option></select></label>` +
    `<h4>${escapeHtml(text('reloc-dest'))}</h4><p><code>${escapeHtml(root)}</code></p>` +
    `<p class="note">${escapeHtml(text('preset-loose-here'))}</p><p class="note">${escapeHtml(count)}</p>`
  );
}

function folderBody(d: Dialog): string {
  const p = d.preset;
  const v = d.list.vars;
  const days = p.idle_only
    ? `<label class="field"><span>${escapeHtml(text('preset-idle-days'))}</span><input type="number" id="psDays" min="1" max="3650" value="${v.idle_days}"></label>`
    : '';
  const min = `<label class="field"><span>${escapeHtml(text('preset-min-gb'))}</span><input type="number" id="psMin" min="0" step="0.5" value="${(v.min_bytes / GIB).toFixed(1)}"></label>`;
  const judge = d.judgeOffered
    ? `<label class="check"><input type="checkbox" id="psJudge" checked><span>${escapeHtml(text('preset-judge'))}</span></label>`
    : '';
  return (
    days +
    min +
    `<h4>${escapeHtml(text(p.uses_library ? 'preset-library' : 'reloc-dest'))}</h4>` +
    `<p class="dest-row"><code id="psDst">${escapeHtml(d.dest || '–')}</code>` +
    `<button type="button" class="ghost small" id="psPick">${icon('folder')}<span>${escapeHtml(text('reloc-choose'))}</span></button></p>` +
    judge +
    `<p class="note">${escapeHtml(textWith('preset-candidates', { candidates: formatCount(p.candidates ?? 0) }))}</p>`
  );
}

function scheduleRow(d: Dialog): string {
  const chosen = d.schedule?.every ?? '';
  const options = ['', ...EVERY]
    .map((e) => `<option value="${e}"${e === chosen ? ' selected' : ''}>${escapeHtml(text(e ? `sched-${e}` : 'sched-none'))}</option>`)
    .join('');
  return (
    `<div class="sched-row"><label class="field"><span>${icon('clock')}${escapeHtml(text('sched-every'))}</span>` +
    `<select id="psEvery">${options}</select></label>` +
    `<button type="button" class="ghost small" id="psSched"${d.schedule ? '' : ' disabled'}>${escapeHtml(text('sched-save'))}</button></div>` +
    `<p class="note">${escapeHtml(text('sched-note'))}</p>`
  );
}

function draw(d: Dialog, imagesOnly: boolean): void {
  const body =
    `<p class="ai-text">${escapeHtml(text(`preset-${d.preset.id}-desc`))}</p>` +
    (d.preset.loose ? looseBody(d, imagesOnly) : folderBody(d)) +
    scheduleRow(d);
  const footer =
    `<button type="button" class="ghost" data-close>${escapeHtml(text('btn-cancel'))}</button>` +
    `<button type="button" class="primary" id="psRun">${escapeHtml(text('ai-make-plan'))}</button>`;
  openDialog(text(`preset-${d.preset.id}`), body, footer, 'preset-dialog');
}

function showSchedule(d: Dialog): void {
  const every = field<HTMLSelectElement>('psEvery');
  if (every) every.value = d.schedule?.every ?? '';
  const button = field<HTMLButtonElement>('psSched');
  if (button) button.disabled = !d.schedule;
}

async function saveSchedule(d: Dialog, live: () => boolean): Promise<void> {
  const every = field<HTMLSelectElement>('psEvery')?.value ?? '';
  const root = appState.scan?.root ?? '';
  try {
    if (every) {
      // Scheduled runs never ask the judging model.
      const { id: _id, judge: _judge, ...rest } = presetInput(d);
      const jobs = await invoke<Job[]>('schedule_save', { input: { preset: d.preset.id, every, ...rest }, lang: appState.info?.locale });
      d.schedule = scheduleOf(jobs, d.preset.id, root);
      if (live()) showSchedule(d);
      showToast(text('sched-saved'));
    } else if (d.schedule) {
      const jobs = await invoke<Job[]>('schedule_remove', { id: d.schedule.id });
      d.schedule = scheduleOf(jobs, d.preset.id, root);
      if (live()) showSchedule(d);
      showToast(text('sched-removed'));
    }
  } catch (e) {
    showError(e);
  }
}

async function pickDest(d: Dialog, live: () => boolean): Promise<void> {
  let picked: string | null;
  try {
    picked = await invoke<string | null>('pick_folder');
  } catch (e) {
    showError(e);
    return;
  }
  if (!picked || !live()) return;
  d.dest = picked;
  const el = field('psDst');
  if (el) el.textContent = picked;
}

async function run(d: Dialog): Promise<void> {
  const button = field<HTMLButtonElement>('psRun');
  const input = presetInput(d);
  if (button) {
    button.disabled = true;
    button.textContent = text(input.judge ? 'ai-thinking' : 'busy-plan');
  }
  try {
    const answer = await withBusy(input.judge ? 'ai' : 'plan', invoke<Answer>('preset_run', { input, lang: appState.info?.locale }));
    showAnswer(answer);
  } catch (e) {
    if (button?.isConnected) {
      button.disabled = false;
      button.textContent = text('ai-make-plan');
    }
    showError(e);
  }
}

/**
 * Opens the dialog of one preset from the loaded list; `imagesOnly` overrides the stored
 * loose-file choice. An unknown id opens nothing.
 */
export async function openPreset(id: string, list: PresetList | null, imagesOnly?: boolean): Promise<void> {
  const preset = list?.presets.find((p) => p.id === id);
  if (!list || !preset) return;
  const ai = appState.ai as { judge?: boolean } | null;
  const d: Dialog = {
    preset,
    list,
    dest: (preset.uses_library ? list.vars.library : list.vars.target) ?? '',
    judgeOffered: !!ai?.judge && aiReady(appState.ai),
    schedule: null,
  };
  draw(d, imagesOnly ?? list.vars.loose_images_only);
  const dlg = dialogEl();
  const body = dlg.querySelector('.dlg-body');
  const live = () => dlg.open && dlg.querySelector('.dlg-body') === body;
  dlg.querySelector('#psRun')?.addEventListener('click', () => void run(d));
  dlg.querySelector('#psPick')?.addEventListener('click', () => void pickDest(d, live));
  dlg.querySelector('#psSched')?.addEventListener('click', () => void saveSchedule(d, live));
  dlg.querySelector('#psEvery')?.addEventListener('change', () => {
    const button = field<HTMLButtonElement>('psSched');
    if (button) button.disabled = !(field<HTMLSelectElement>('psEvery')?.value || d.schedule);
  });
  try {
    const jobs = await invoke<Job[]>('schedule_list');
    d.schedule = scheduleOf(Array.isArray(jobs) ? jobs : [], id, appState.scan?.root ?? '');
    if (live()) showSchedule(d);
  } catch {
    // A list that cannot be read shows the preset unscheduled.
  }
}

/** Wires the presets bar of a freshly drawn workspace. */
export function wirePresetsBar(): void {
  $('presets')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('[data-preset]');
    if (b && !b.disabled) void openPreset(b.dataset.preset!, presetState.list);
  });
}
