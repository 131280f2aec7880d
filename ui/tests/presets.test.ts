// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bindPort, type Port } from '../src/port';
import { openPreset, presetsBar, scheduleOf, type Job, type PresetList } from '../src/dialogs/presets';
import { lastRunText, onScheduleRan, openSchedules } from '../src/dialogs/schedules';
import { appState, type AppInfo } from '../src/common/state';

const texts: Record<string, string> = {
  'preset-idle-games': 'Idle games',
  'preset-tidy-loose': 'Tidy loose',
  'sched-never': 'Never',
  'sched-last': 'Last { $when }, { $count } items',
  'sched-failed': '{ $name } failed',
  'sched-ran': '{ $name }: { $count } tidied',
  'scan-failed': 'Could not scan',
  'err-generic': 'Something went wrong',
  'sched-saved': 'Saved.',
};

let replies: Record<string, (args: Record<string, unknown>) => Promise<unknown>>;
let calls: [string, Record<string, unknown>][];

const port: Port = {
  invoke: (cmd, args = {}) => {
    calls.push([cmd, args]);
    const r = replies[cmd];
    return r ? r(args) : Promise.reject({ code: 'err-generic', detail: cmd });
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

const list: PresetList = {
  presets: [
    { id: 'tidy-loose', purposes: [], idle_only: false, uses_library: false, loose: true, candidates: null },
    { id: 'idle-games', purposes: ['game'], idle_only: true, uses_library: false, loose: false, candidates: 2 },
    { id: 'link-library', purposes: [], idle_only: false, uses_library: true, loose: false, candidates: 0 },
  ],
  vars: { idle_days: 90, min_bytes: 1024 ** 3 * 1.5, target: '/mnt/d/Zelto', library: null, loose_images_only: false },
};

function job(extra: Partial<Job> = {}): Job {
  return {
    id: 'idle-games-0000000000000001', preset: 'idle-games', root: '/home/me/Games', every: 'weekly', idle_days: 90,
    min_bytes: 0, target: '/mnt/d/Zelto', library: null, lang: 'en', next_at: 1_800_000_000, last: null, night_only: false,
    postponed: null, ...extra,
  };
}

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

beforeEach(() => {
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" hidden></div>';
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
  };
  calls = [];
  replies = { schedule_list: async () => [] };
  bindPort(port);
  appState.info = { locale: 'en', texts, platform: 'linux' } as unknown as AppInfo;
  appState.scan = { root: '/HOME/me/games' } as never;
  appState.ai = { model: 'm', needs_key: false, judge: false };
});

describe('presets bar', () => {
  it('badges known counts and keeps presets with 0 candidates open to their dialog', () => {
    document.body.innerHTML = `<div id="presets">${presetsBar(list)}</div>`;
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('[data-preset]')];
    expect(buttons.map((b) => [b.dataset.preset, b.querySelector('.badge')?.textContent ?? null, b.disabled])).toEqual([
      ['tidy-loose', null, false],
      ['idle-games', '2', false],
      ['link-library', '0', false],
    ]);
    expect(presetsBar(null)).toBe('');
  });
});

describe('preset dialog', () => {
  it('sends min_gb 0 for a cleared size and schedules without id and judge', async () => {
    replies.preset_run = async () => ({ text: 'x', preview: null, confidences: [], preset: 'idle-games', tools_used: [], refusal: null });
    replies.schedule_save = async () => [job({ root: '/home/me/games' })];
    await openPreset('idle-games', list);
    expect($<HTMLInputElement>('psMin').value).toBe('1.5');
    $<HTMLInputElement>('psMin').value = '';
    $<HTMLButtonElement>('psRun').click();
    // The answer display takes over the dialog.
    await vi.waitFor(() => expect(document.querySelector('#dlg .ai-text')?.textContent).toBe('x'));
    expect(calls.find(([c]) => c === 'preset_run')?.[1]).toEqual({
      input: { id: 'idle-games', idle_days: 90, min_gb: 0, target: '/mnt/d/Zelto', library: null, images_only: false, judge: false },
      lang: 'en',
    });

    await openPreset('idle-games', list);
    expect($<HTMLButtonElement>('psSched').disabled).toBe(true);
    $<HTMLSelectElement>('psEvery').value = '';
    $('psEvery').dispatchEvent(new Event('change'));
    expect($<HTMLButtonElement>('psSched').disabled).toBe(true);
    $<HTMLSelectElement>('psEvery').value = 'weekly';
    $('psEvery').dispatchEvent(new Event('change'));
    expect($<HTMLButtonElement>('psSched').disabled).toBe(false);
    $<HTMLButtonElement>('psSched').click();
    await vi.waitFor(() => expect(calls.some(([c]) => c === 'schedule_save')).toBe(true));
    expect(calls.find(([c]) => c === 'schedule_save')?.[1]).toEqual({
      input: { preset: 'idle-games', every: 'weekly', idle_days: 90, min_gb: 1.5, target: '/mnt/d/Zelto', library: null, images_only: false },
      lang: 'en',
    });
  });

  it('finds the schedule of a root that differs only in letter case', async () => {
    expect(scheduleOf([job()], 'idle-games', '/HOME/me/games/')?.id).toBe('idle-games-0000000000000001');
    expect(scheduleOf([job()], 'idle-media', '/home/me/Games')).toBeNull();
    replies.schedule_list = async () => [job()];
    await openPreset('idle-games', list);
    await vi.waitFor(() => expect($<HTMLSelectElement>('psEvery').value).toBe('weekly'));
    expect($<HTMLButtonElement>('psSched').disabled).toBe(false);
  });

  it('opens the loose-files preset with the given images-only choice and nothing for an unknown id', async () => {
    await openPreset('tidy-loose', list, true);
    expect($<HTMLSelectElement>('psLoose').value).toBe('images');
    expect(document.getElementById('psMin')).toBeNull();
    document.getElementById('dlg')!.innerHTML = '';
    await openPreset('nope', list);
    expect(document.getElementById('psRun')).toBeNull();
  });
});

describe('schedules', () => {
  it('writes the last run as never, as its failure, or as its count', () => {
    expect(lastRunText(job())).toBe('Never');
    expect(lastRunText(job({ last: { at: 1_700_000_000, done: 0, plan_id: null, error: 'scan-failed' } }))).toMatch(/ · Could not scan$/);
    expect(lastRunText(job({ last: { at: 1_700_000_000, done: 1234, plan_id: 'pln_1', error: null } }))).toMatch(/^Last .+, 1,234 items$/);
  });

  it('runs a job from the dialog and draws the list it answers', async () => {
    replies.schedule_list = async () => [job()];
    let release!: (jobs: Job[]) => void;
    replies.schedule_run = () => new Promise((r) => (release = r));
    await openSchedules();
    const run = document.querySelector<HTMLButtonElement>('#dlg [data-run]')!;
    run.click();
    expect(run.disabled).toBe(true);
    release([job({ last: { at: 1_700_000_000, done: 3, plan_id: 'pln_2', error: 'err-generic' } })]);
    await vi.waitFor(() => expect(document.querySelector('#dlg .job.is-bad')).not.toBeNull());
  });

  it('toasts a scheduled run that failed or tidied something, and not one that did nothing', () => {
    const refresh = vi.fn();
    const toast = () => document.getElementById('toast')!;
    onScheduleRan({ id: 'a', preset: 'idle-games', done: 0, error: null }, refresh);
    expect(toast().hidden).toBe(true);
    onScheduleRan({ id: 'a', preset: 'idle-games', done: 0, error: 'scan-failed' }, refresh);
    expect(toast().textContent).toContain('Idle games failed — Could not scan');
    expect(refresh).not.toHaveBeenCalled();
    onScheduleRan({ id: 'a', preset: 'idle-games', done: 2, error: null }, refresh);
    expect(toast().textContent).toContain('Idle games: 2 tidied');
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});
