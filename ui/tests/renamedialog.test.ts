// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const ran: unknown[] = [];
// A run ends when the test says so; by default at once.
let runEnds: () => Promise<boolean> = async () => true;
vi.mock('../src/dialogs/planreview', () => ({
  issueList: (view: { issues: unknown[] }) => (view.issues.length ? '<p class="check bad"></p>' : '<p class="check ok"></p>'),
  runPlan: async (plan: unknown) => {
    ran.push(plan);
    return runEnds();
  },
}));

const { openRename } = await import('../src/dialogs/renamedialog');
const { wireDialog } = await import('../src/common/dialog');
const { bindPort } = await import('../src/port');
const { appState } = await import('../src/common/state');

// Each preview waits until the test answers it, as a slow back end would.
let pending: { newName: string; answer: (issues: unknown[]) => void }[] = [];
const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>')).replace(/^<body[^>]*>/, '');
const settle = () => new Promise((r) => setTimeout(r, 0));
const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

function type(value: string) {
  $<HTMLInputElement>('renName').value = value;
  $('renName').dispatchEvent(new Event('input'));
}
function enter() {
  $('renName').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
}
function answer(i: number, issues: unknown[] = []) {
  const p = pending[i];
  p.answer(issues);
}

beforeEach(() => {
  document.body.innerHTML = body;
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
    this.dispatchEvent(new Event('close'));
  };
  wireDialog();
  ran.length = 0;
  runEnds = async () => true;
  pending = [];
  bindPort({
    invoke: (cmd, args = {}) => {
      if (cmd !== 'preview_rename') return Promise.reject({ code: 'err-generic', detail: cmd });
      const newName = String(args.newName);
      return new Promise((resolve) => {
        pending.push({
          newName,
          answer: (issues) => resolve({ plan: { plan_id: `pln_${newName}`, summary: '', ops: [] }, ops: [], issues, total_bytes: 0 }),
        });
      });
    },
    listen: async () => () => {},
    fileUrl: (p) => p,
  });
  appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts: {}, mpv: false, data_dir: '' };
});

describe('rename dialog', () => {
  it.each([
    // [what happens after Enter, the plan that runs (none: null)]
    ['the check comes back clean', () => answer(1), 'pln_b2', ['b2']],
    ['the check finds a problem', () => answer(1, [{ kind: 'destination_exists' }]), null, []],
    ['the user types on, and that check comes back clean', () => (type('b23'), settle().then(() => answer(1)).then(() => answer(2))), null, []],
  ])('Enter while the typed name is checked: %s', async (_what, after, plan, names) => {
    const renamed: string[] = [];
    openRename('/w/a', 'a', (n) => renamed.push(n));
    type('b');
    type('b2');
    await settle();
    answer(0);
    enter();
    await settle();
    expect(ran).toEqual([]);
    await after();
    await settle();
    await settle();
    expect(ran).toEqual(plan ? [{ plan_id: plan, summary: '', ops: [] }] : []);
    expect(renamed).toEqual(names);
    expect($<HTMLDialogElement>('dlg').open).toBe(!plan);
  });

  it('a stale clean answer after Enter runs nothing; the newest one runs the name in the field', async () => {
    openRename('/w/a', 'a');
    type('b');
    type('b2');
    enter();
    answer(0);
    await settle();
    expect(ran).toEqual([]);
    answer(1);
    await settle();
    expect(ran).toEqual([{ plan_id: 'pln_b2', summary: '', ops: [] }]);
  });

  it('while a plan runs, a name typed and checked does not start a second run', async () => {
    let end: (ok: boolean) => void = () => {};
    runEnds = () => new Promise((r) => (end = r));
    openRename('/w/a', 'a');
    type('b');
    await settle();
    answer(0);
    await settle();
    enter();
    await settle();
    type('c');
    enter();
    answer(1);
    await settle();
    expect($<HTMLButtonElement>('renRun').disabled).toBe(true);
    $('renRun').click();
    enter();
    await settle();
    expect(ran).toEqual([{ plan_id: 'pln_b', summary: '', ops: [] }]);
    end(true);
    await settle();
    expect($<HTMLDialogElement>('dlg').open).toBe(false);
  });

  it('an Enter that ends a composition only commits the text', async () => {
    openRename('/w/a', 'a');
    type('사진');
    await settle();
    answer(0);
    await settle();
    $('renName').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true }));
    await settle();
    expect(ran).toEqual([]);
  });

  it('Enter on a name already checked runs it at once', async () => {
    openRename('/w/a', 'a');
    type('c');
    await settle();
    answer(0);
    await settle();
    enter();
    await settle();
    expect(ran).toEqual([{ plan_id: 'pln_c', summary: '', ops: [] }]);
  });
});
