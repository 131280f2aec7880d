// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { openDuplicates, progressText, type DupFound, type DupPlanReply } from '../src/dialogs/duplicates';
import { bindPort, type Port } from '../src/port';
import { appState, type AppInfo } from '../src/common/state';
import type { ScanView } from '../src/view';

const texts: Record<string, string> = {
  'dup-move': 'Move ({ $size })',
  'dup-walking': 'Reading: { $files } ({ $size })',
  'dup-comparing': 'Comparing: { $done } / { $total }',
  'dup-verifying': 'Verifying: { $done } / { $total }',
  'dup-skipped': '{ $count } skipped',
  'dup-find': 'Find',
  'dup-again': 'Again',
};

const GiB = 1024 ** 3;
const found = (): DupFound => ({
  groups: [
    { kind: 'folder', name: 'f', bytes: 2 * GiB, files: 3, copies: ['/a/f', '/b/f', '/c/f'].map((path) => ({ path, newest: 1 })) },
    { kind: 'file', name: 'x.iso', bytes: 100, files: 1, copies: ['/a/x.iso', '/b/x.iso'].map((path) => ({ path, newest: null })) },
  ],
  regenerable: [{ path: '/p/node_modules', kind: 'node_modules', bytes: 50, files: 9 }],
  files_seen: 10,
  dirs_seen: 4,
  truncated: false,
});

let calls: [string, Record<string, unknown>][];
let findReply: () => Promise<unknown>;
let planReply: () => Promise<unknown>;
let listening: Set<symbol>;

const port: Port = {
  invoke: async (cmd, args = {}) => {
    calls.push([cmd, args]);
    if (cmd === 'dup_find') return findReply();
    if (cmd === 'dup_plan') return planReply();
    if (cmd === 'dup_cancel') return null;
    throw { code: 'err-generic', detail: cmd };
  },
  listen: async (event) => {
    const token = Symbol(event);
    const set = listening;
    if (event === 'dup-progress') set.add(token);
    return () => set.delete(token);
  },
  fileUrl: (p) => p,
};

const $ = (sel: string) => document.querySelector<HTMLElement>(sel);
const settle = () => new Promise((r) => setTimeout(r, 0));
const moveButton = () => $('#dupMove') as HTMLButtonElement;

function change(sel: string, checked = true): void {
  const el = $(sel) as HTMLInputElement;
  el.checked = checked;
  el.dispatchEvent(new Event('change', { bubbles: true }));
}

async function searched(): Promise<void> {
  await openDuplicates();
  $('#dupFind')!.click();
  await settle();
}

beforeEach(() => {
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" class="toast" hidden></div>';
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
    this.dispatchEvent(new Event('close'));
  };
  appState.info = { locale: 'en', texts } as unknown as AppInfo;
  appState.scan = { root: '/r' } as unknown as ScanView;
  calls = [];
  listening = new Set();
  findReply = async () => found();
  planReply = async () => ({ preview: null, summary: 'Nothing to move.', skipped: 0 });
  bindPort(port);
});

describe('duplicates dialog', () => {
  it('does nothing without an open scan', async () => {
    appState.scan = null;
    await openDuplicates();
    expect($('#dupFind')).toBeNull();
  });

  it('sends the chosen size, then offers the freed space of the picks and the kept copy', async () => {
    await openDuplicates();
    expect([...document.querySelectorAll<HTMLOptionElement>('#dupMin option')].map((o) => o.value)).toEqual(['64', '256', '1024']);
    const min = $('#dupMin') as HTMLSelectElement;
    min.value = '256';
    min.dispatchEvent(new Event('change', { bubbles: true }));
    $('#dupFind')!.click();
    await settle();
    expect(calls[0]).toEqual(['dup_find', { root: '/r', minMb: 256 }]);
    expect(moveButton().disabled).toBe(true);
    expect($('#dupFind')!.textContent).toBe('Again');

    change('[data-pick="0"]');
    change('input[name="dupKeep0"][value="1"]');
    change('[data-rebuild="0"]');
    expect(moveButton().disabled).toBe(false);
    // Three copies of 2 GiB free two of them, and the rebuildable folder its own size.
    expect(moveButton().textContent).toContain('4');
    change('#dupLink');
    moveButton().click();
    await settle();
    expect(calls.at(-1)).toEqual([
      'dup_plan',
      { input: { groups: [{ kind: 'folder', keep: '/b/f', remove: ['/a/f', '/c/f'] }], rebuildable: ['/p/node_modules'], link: true }, lang: 'en' },
    ]);
    // No preview: back to the list, with the summary in the toast.
    expect($('#toast')!.textContent).toBe('Nothing to move.');
    expect(($('[data-pick="0"]') as HTMLInputElement).checked).toBe(true);
  });

  it('a new search forgets every pick', async () => {
    await searched();
    change('[data-pick="1"]');
    expect(moveButton().disabled).toBe(false);
    $('#dupFind')!.click();
    await settle();
    expect(moveButton().disabled).toBe(true);
    expect(($('[data-pick="1"]') as HTMLInputElement).checked).toBe(false);
  });

  it('a cancelled search returns quietly with the last result; other errors are shown', async () => {
    await searched();
    findReply = async () => Promise.reject({ code: 'scan-cancelled', detail: '' });
    $('#dupFind')!.click();
    await settle();
    expect($('#toast')!.hidden).toBe(true);
    expect(document.querySelectorAll('[data-pick]').length).toBe(2);
    findReply = async () => Promise.reject({ code: 'scan-failed', detail: 'gone' });
    $('#dupFind')!.click();
    await settle();
    expect($('#toast')!.textContent).toContain('gone');
  });

  it('a plan opens the plan review with its summary, and says how many copies were skipped', async () => {
    await searched();
    const op = { op: 'relocate', mode: 'move', src: '/a/x.iso', dst: '/h/x.iso' };
    planReply = async (): Promise<DupPlanReply> => ({
      preview: { plan: { plan_id: 'pln_1', summary: 's', ops: [op] }, ops: [{ index: 0, kind: 'relocate', mode: 'move', src: op.src, dst: op.dst, bytes: 100 }], issues: [], total_bytes: 100 },
      summary: 'Move 1 items',
      skipped: 2,
    });
    change('[data-pick="1"]');
    moveButton().click();
    await settle();
    expect($('#planRun')).not.toBeNull();
    expect($('.ai-text')!.textContent).toBe('Move 1 items');
    expect($('#toast')!.textContent).toBe('2 skipped');
    expect(listening.size).toBe(0);
  });

  it('closing while busy stops listening to progress', async () => {
    findReply = () => new Promise(() => {});
    await openDuplicates();
    expect(listening.size).toBe(1);
    $('#dupFind')!.click();
    expect($('#dupCancel')).not.toBeNull();
    (document.getElementById('dlg') as HTMLDialogElement).close();
    expect(listening.size).toBe(0);
  });

  it('words each stage of the progress', () => {
    expect(progressText({ stage: 'walk', files: 1200, bytes: 2048, total: 0 })).toMatch(/^Reading: 1,200 \(/);
    expect(progressText({ stage: 'compare', files: 3, bytes: 0, total: 10 })).toBe('Comparing: 3 / 10');
    expect(progressText({ stage: 'verify', files: 0, bytes: 0, total: 1024 })).toMatch(/^Verifying: .* \/ /);
  });
});
