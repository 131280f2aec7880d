// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { openHolding, type HoldEntry } from '../src/dialogs/holding';
import { bindPort, type Port } from '../src/port';
import { appState, type AppInfo } from '../src/common/state';

const texts: Record<string, string> = {
  'hold-confirm-undo': '{ $count } jobs lose their undo',
  'hold-trash-n': 'Move { $count } ({ $size })',
  'hold-unknown': 'Not in the holding area.',
};

let listed: HoldEntry[][];
let calls: [string, Record<string, unknown>][];
let trashReply: () => Promise<unknown>;

const port: Port = {
  invoke: async (cmd, args = {}) => {
    calls.push([cmd, args]);
    if (cmd === 'hold_list') return listed.length > 1 ? listed.shift() : listed[0];
    if (cmd === 'hold_trash') return trashReply();
    throw { code: 'err-generic', detail: cmd };
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

const entry = (path: string, area: string, plans: string[] = [], bytes = 1024): HoldEntry => ({ path, area, bytes, at: 1_700_000_000, plans });
const $ = (sel: string) => document.querySelector<HTMLElement>(sel);
const settle = () => new Promise((r) => setTimeout(r, 0));

function pick(path: string): void {
  const box = $(`[data-pick="${path}"]`) as HTMLInputElement;
  box.checked = true;
  box.dispatchEvent(new Event('change', { bubbles: true }));
}

beforeEach(() => {
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" class="toast" hidden></div>';
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  appState.info = { locale: 'en', texts } as unknown as AppInfo;
  appState.scan = null;
  calls = [];
  trashReply = async () => ({ done: 0, bytes: 0, stopped: false, failed: [] });
  bindPort(port);
});

describe('holding dialog', () => {
  it('groups by area with partial after originals and dead links last', async () => {
    listed = [[entry('/d/l', 'dead_links'), entry('/p', 'partial'), entry('/o', 'originals'), entry('/x', 'elsewhere'), entry('/b', 'duplicates')]];
    await openHolding();
    const areas = [...document.querySelectorAll<HTMLElement>('.hold-group')].map((g) => g.dataset.area);
    expect(areas).toEqual(['duplicates', 'originals', 'partial', 'dead_links']);
    expect($('[data-pick="/x"]')).toBeNull();
  });

  it('counts a plan shared by two picks once, and cancelling keeps the picks', async () => {
    listed = [[entry('/a', 'originals', ['pln_1']), entry('/b', 'originals', ['pln_1', 'pln_2']), entry('/c', 'duplicates')]];
    await openHolding();
    expect(($('#holdTrash') as HTMLButtonElement).disabled).toBe(true);
    pick('/a');
    pick('/b');
    expect($('#holdTrash')?.textContent).toBe('Move 2 (2.0 KB)');
    $('#holdTrash')?.click();
    expect($('.hold-lose')?.textContent).toBe('2 jobs lose their undo');
    $('#holdBack')?.click();
    expect(($('[data-pick="/a"]') as HTMLInputElement).checked).toBe(true);
    expect($('#holdTrash')?.textContent).toBe('Move 2 (2.0 KB)');
  });

  it('sends the picks in list order, reads the list again and drops what is gone', async () => {
    listed = [[entry('/a', 'duplicates'), entry('/b', 'duplicates'), entry('/c', 'duplicates')], [entry('/c', 'duplicates')]];
    trashReply = async () => ({ done: 1, bytes: 1024, stopped: false, failed: ['/a: Error during a `trash` operation: no'] });
    await openHolding();
    pick('/b');
    pick('/a');
    $('#holdTrash')?.click();
    $('#holdGo')?.click();
    await settle();
    await settle();
    expect(calls.filter(([c]) => c === 'hold_trash')).toEqual([['hold_trash', { paths: ['/a', '/b'] }]]);
    expect(calls.filter(([c]) => c === 'hold_list')).toHaveLength(2);
    expect([...document.querySelectorAll<HTMLElement>('[data-pick]')].map((b) => b.dataset.pick)).toEqual(['/c']);
    expect(($('#holdTrash') as HTMLButtonElement).disabled).toBe(true);
    expect($('#toast')?.textContent).toBe('hold-failed /a: Error during a `trash` operation: no');
  });

  it('an item gone between two reads leaves the picks; an unknown path is shown and the list read again', async () => {
    listed = [[entry('/a', 'duplicates'), entry('/b', 'duplicates')], [entry('/b', 'duplicates')]];
    trashReply = () => Promise.reject({ code: 'hold-unknown', detail: '/a' });
    await openHolding();
    pick('/a');
    pick('/b');
    $('#holdTrash')?.click();
    $('#holdGo')?.click();
    await settle();
    await settle();
    expect($('#toast')?.textContent).toBe('Not in the holding area. (/a)');
    expect($('#holdTrash')?.textContent).toBe('Move 1 (1.0 KB)');
  });
});
