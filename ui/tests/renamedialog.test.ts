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
// The dialog has drawn the answer to the newest check: ok or bad.
const checked = (kind: 'ok' | 'bad') => vi.waitFor(() => expect(document.querySelector(`#renCheck .check.${kind}`)).not.toBeNull());
const runs = (...plans: string[]) => vi.waitFor(() => expect(ran).toEqual(plans.map((plan_id) => ({ plan_id, summary: '', ops: [] }))));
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
  // Invoke is called as the input event is handled, so each check is pending at once.
  it.each([
    // [what happens after Enter, what it waits for, the plan that runs (none: null)]
    ['the check comes back clean', () => answer(1), () => runs('pln_b2'), 'pln_b2', ['b2']],
    ['the check finds a problem', () => answer(1, [{ kind: 'destination_exists' }]), () => checked('bad'), null, []],
    ['the user types on, and that check comes back clean', () => (type('b23'), answer(1), answer(2)), () => checked('ok'), null, []],
  ])('Enter while the typed name is checked: %s', async (_what, after, done, plan, names) => {
    const renamed: string[] = [];
    openRename('/w/a', 'a', (n) => renamed.push(n));
    type('b');
    type('b2');
    answer(0);
    enter();
    expect(ran).toEqual([]);
    after();
    await done();
    expect(ran).toEqual(plan ? [{ plan_id: plan, summary: '', ops: [] }] : []);
    await vi.waitFor(() => expect(renamed).toEqual(names));
    expect($<HTMLDialogElement>('dlg').open).toBe(!plan);
  });

  it('a stale clean answer after Enter runs nothing; the newest one runs the name in the field', async () => {
    openRename('/w/a', 'a');
    type('b');
    type('b2');
    enter();
    answer(0);
    answer(1);
    await runs('pln_b2');
  });

  it('while a plan runs, a name typed and checked does not start a second run', async () => {
    let end: (ok: boolean) => void = () => {};
    runEnds = () => new Promise((r) => (end = r));
    openRename('/w/a', 'a');
    type('b');
    answer(0);
    await checked('ok');
    enter();
    expect(ran).toEqual([{ plan_id: 'pln_b', summary: '', ops: [] }]);
    type('c');
    enter();
    answer(1);
    await checked('ok');
    expect($<HTMLButtonElement>('renRun').disabled).toBe(true);
    $('renRun').click();
    enter();
    expect(ran).toEqual([{ plan_id: 'pln_b', summary: '', ops: [] }]);
    end(true);
    await vi.waitFor(() => expect($<HTMLDialogElement>('dlg').open).toBe(false));
    expect(ran).toHaveLength(1);
  });

  it('an Enter that ends a composition only commits the text', async () => {
    openRename('/w/a', 'a');
    type('사진');
    answer(0);
    await checked('ok');
    $('renName').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true }));
    expect(ran).toEqual([]);
  });

  it('Enter on a name already checked runs it at once', async () => {
    openRename('/w/a', 'a');
    type('c');
    answer(0);
    await checked('ok');
    enter();
    expect(ran).toEqual([{ plan_id: 'pln_c', summary: '', ops: [] }]);
  });
});
