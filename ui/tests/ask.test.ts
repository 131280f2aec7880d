// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { helpItems, refreshScope, showAnswer, submitAsk, type Answer } from '../src/dialogs/ask';
import { bindPort, type Port } from '../src/port';
import { appState } from '../src/common/state';
import type { ScanView } from '../src/view';
import { wireWorkspace } from '../src/workspace/workspace';

const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>'));

const texts: Record<string, string> = {
  'ai-tools-used': 'Looked { $count } times: { $names }',
  'ai-no-plan': 'No changes.',
  'ai-all-tip': 'All: { $drives }',
  'refusal-not-found': 'Nothing in { $folder }.',
  'scan-needed': 'Scan first.',
  'ai-not-connected': 'No AI.',
};

let replies: Record<string, (args: Record<string, unknown>) => Promise<unknown>>;
let calls: [string, Record<string, unknown>][];
let settingsOpened: string[];

const port: Port = {
  invoke: (cmd, args = {}) => {
    calls.push([cmd, args]);
    const r = replies[cmd];
    return r ? r(args) : Promise.reject({ code: 'err-generic', detail: cmd });
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

function view(extra: Partial<ScanView> = {}): ScanView {
  return {
    root: '/home/me', total_bytes: 1, other_bytes: 0, dirs: 1, files: 1, errors: 0, scanned_at: 1, categories: [],
    mixed: [], children: [], fast: false, cached: false, stale: false, network: false, updated_at: null, unknown: false,
    ...extra,
  };
}

function answer(extra: Partial<Answer> = {}): Answer {
  return { text: 'Done.', preview: null, confidences: [], preset: null, tools_used: [], refusal: null, ...extra };
}

const drive = (root: string) => ({ root, scanned_at: 1, total_bytes: 1024 });
const $ = (id: string) => document.getElementById(id) as HTMLInputElement;
const helps = () => [...document.querySelectorAll<HTMLElement>('#dlg [data-help]')].map((b) => b.dataset.help);

beforeEach(() => {
  document.body.innerHTML = body.replace(/^<body[^>]*>/, '');
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
    this.dispatchEvent(new Event('close'));
  };
  calls = [];
  settingsOpened = [];
  replies = { cached_drives: async () => [], ai_ask: async () => answer() };
  bindPort(port);
  appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts, mpv: false, data_dir: '' };
  appState.scan = view();
  appState.ai = { model: 'm', needs_key: true, has_key: true };
  wireWorkspace({ openFolder: () => {}, scanRoot: () => {}, openSettings: (tab) => settingsOpened.push(tab ?? '') });
});

describe('scope switch', () => {
  it('stays hidden with fewer than two cached drives and sends all false', async () => {
    expect($('aiScope').hidden).toBe(true);
    replies.cached_drives = async () => [drive('/'), drive('/media/usb')];
    await refreshScope();
    expect($('aiScope').hidden).toBe(false);
    expect($('aiScope').title).toBe('All: / 1.0 KB · /media/usb 1.0 KB');
    $('aiAll').checked = true;

    replies.cached_drives = async () => [drive('/')];
    await refreshScope();
    expect($('aiScope').hidden).toBe(true);
    expect($('aiAll').checked).toBe(false);
    $('aiAll').checked = true; // even a box checked again is not sent while hidden
    $('aiInput').value = '  move old games ';
    await submitAsk();
    expect(calls.find(([c]) => c === 'ai_ask')?.[1]).toEqual({ prompt: 'move old games', lang: 'en', all: false });

    replies.cached_drives = async () => Promise.reject({ code: 'err-generic', detail: '' });
    await refreshScope();
    expect($('aiScope').hidden).toBe(true);
  });

  it('sends all true when two drives are shown and the box is checked', async () => {
    replies.cached_drives = async () => [drive('/'), drive('/data')];
    await refreshScope();
    $('aiAll').checked = true;
    $('aiInput').value = 'tidy both';
    await submitAsk();
    expect(calls.find(([c]) => c === 'ai_ask')?.[1]).toMatchObject({ all: true });
  });
});

describe('asking', () => {
  it('meets its conditions in order', async () => {
    $('aiInput').value = '   ';
    await submitAsk();
    expect(document.activeElement?.id).toBe('aiInput');
    $('aiInput').value = 'x';
    appState.ai = { model: 'm', needs_key: true, has_key: false };
    await submitAsk();
    expect(settingsOpened).toEqual(['ai']);
    appState.ai = { model: 'm', needs_key: false };
    appState.scan = view({ unknown: true });
    await submitAsk();
    expect(document.getElementById('toast')?.textContent).toBe('Scan first.');
    expect(calls.some(([c]) => c === 'ai_ask')).toBe(false);
  });

  it('restores the bar after an answer and after an error', async () => {
    $('aiInput').value = 'x';
    let release!: (a: Answer) => void;
    replies.ai_ask = () => new Promise((r) => (release = r));
    const done = submitAsk();
    expect(document.getElementById('aiForm')?.classList.contains('is-busy')).toBe(true);
    expect($('aiInput').disabled).toBe(true);
    release(answer());
    await done;
    expect(document.getElementById('aiForm')?.classList.contains('is-busy')).toBe(false);
    expect($('aiInput').disabled).toBe(false);
    expect(document.getElementById('aiStatus')?.textContent).toBe('');

    replies.ai_ask = async () => Promise.reject({ code: 'ai-not-connected', detail: '' });
    await submitAsk();
    expect(document.getElementById('toast')?.textContent).toBe('No AI.');
    expect($('aiInput').disabled).toBe(false);
  });
});

describe('answer display', () => {
  it('counts every tool call and names each tool once', () => {
    showAnswer(answer({ tools_used: ['find_dirs', 'drives', 'find_dirs'] }));
    expect(document.querySelector('#dlg .ai-tools')?.textContent).toBe('Looked 3 times: find_dirs, drives');
    showAnswer(answer());
    expect(document.querySelector('#dlg .ai-tools')).toBeNull();
  });

  it('offers what the user can do instead', () => {
    const cases: [string[], boolean, string, boolean, string[]][] = [
      [['delete'], false, 'linux', true, ['explorer', 'dups']],
      [['delete'], false, 'linux', false, []],
      [['delete'], false, 'windows', true, ['explorer', 'dups', 'storage']],
      [['delete'], true, 'windows', true, ['storage']],
      [['delete', 'system'], false, 'linux', true, []],
      [['system'], false, 'macos', true, ['storage']],
      [['not_found'], false, 'linux', true, ['pick']],
      [['unsupported'], false, 'windows', true, []],
    ];
    for (const [reasons, made, platform, scan, items] of cases) {
      expect(helpItems({ reasons, windows_made: made }, platform, scan), `${reasons} ${platform}`).toEqual(items);
    }
  });

  it('draws the refusal with its reasons and help buttons', () => {
    showAnswer(answer({ text: '', refusal: { reasons: ['delete'], windows_made: false } }));
    expect(document.querySelector('#dlg .ai-text')?.textContent).toBe('No changes.');
    expect(document.querySelectorAll('#dlg .refusal > ul li').length).toBe(1);
    expect(helps()).toEqual(['explorer', 'dups']);
    (document.querySelector('#dlg [data-help="explorer"]') as HTMLButtonElement).click();
    expect(calls.at(-1)).toEqual(['open_folder', { path: '/home/me' }]);

    showAnswer(answer({ refusal: { reasons: ['not_found'], windows_made: false } }));
    expect(document.querySelector('#dlg .refusal > ul li')?.textContent).toBe('Nothing in /home/me.');
    let picked = 0;
    document.getElementById('workPickBtn')?.addEventListener('click', () => (picked += 1));
    (document.querySelector('#dlg [data-help="pick"]') as HTMLButtonElement).click();
    expect(picked).toBe(1);
    expect((document.getElementById('dlg') as HTMLDialogElement).open).toBe(false);

    showAnswer(answer({ refusal: null }));
    expect(document.querySelector('#dlg .refusal')).toBeNull();
  });

  it('opens a plan in the plan review and keeps the tools note after the text through a single run', async () => {
    const ops = [
      { index: 0, kind: 'relocate' as const, mode: 'move', src: '/home/me/<b>G</b>', dst: '/d/G', bytes: 2048 },
      { index: 1, kind: 'relocate' as const, mode: 'move', src: '/home/me/H', dst: '/d/H', bytes: 1024 },
    ];
    const preview = {
      plan: { plan_id: 'pln_1', summary: 'Move two games.', ops: [{ n: 0 }, { n: 1 }] },
      ops,
      issues: [{ op_index: 1, kind: 'destination_exists', path: '/d/H' }],
      total_bytes: 3072,
    };
    replies.run_plan = async () => ({ plan_id: 'pln_1_0', done: 1 });
    replies.scan_after_change = async () => view();
    const kids = () => [...document.querySelectorAll('#dlg .dlg-body > *')].map((e) => e.className);
    showAnswer(answer({ text: 'Move two games.', confidences: [0.5], tools_used: ['find_dirs', 'find_dirs'], preview }));
    expect(kids()).toEqual(['ai-text', 'ai-tools', 'ops plan-review']);
    expect(document.querySelector('#dlg .plan-review code')?.textContent).toBe('/home/me/<b>G</b>');
    expect(document.querySelector('#dlg .plan-review code b')).toBeNull();
    expect(document.querySelector('#dlg .op-conf')?.textContent).toBe('50%');
    expect(document.querySelector('#dlg .op-bad')).not.toBeNull();
    expect(calls.some(([c]) => c === 'run_plan')).toBe(false);

    (document.querySelector('#dlg [data-run="0"]') as HTMLButtonElement).click();
    await vi.waitFor(() => expect(document.querySelector('#dlg .is-done')).not.toBeNull());
    expect(calls.find(([c]) => c === 'run_plan')?.[1]).toEqual({ plan: { plan_id: 'pln_1_0', summary: 'Move two games.', ops: [{ n: 0 }] } });
    expect(kids()).toEqual(['ai-text', 'ai-tools', 'ops plan-review']);

    showAnswer(answer({ text: '', tools_used: ['drives'], preview }));
    expect(kids()).toEqual(['ai-tools', 'ops plan-review']);
  });
});
