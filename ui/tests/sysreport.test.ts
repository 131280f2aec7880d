// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { closeDialog, dialogEl, wireDialog } from '../src/common/dialog';
import { bindPort, type Port } from '../src/port';
import { appState } from '../src/common/state';
import { bySeverity, openSysReport, type Finding, type Report } from '../src/dialogs/sysreport';
import { openUpdate } from '../src/dialogs/update';

const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>'));

type Reply = (args: Record<string, unknown>) => Promise<unknown>;
let replies: Record<string, Reply>;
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

const texts: Record<string, string> = {
  'act-sysreport': 'System check',
  'sys-period': 'Last { $days } days',
  'sys-unsupported': 'Not available',
  'sys-collecting': 'Collecting',
  'sys-area-intrusion': 'Intrusion',
  'sys-area-update': 'Updates',
  'sys-ok': '{ $count } passed',
  'fact-source-ip': 'Source address',
  'fact-logon-type': 'Sign-in type',
  'fact-logon-type-10': 'Remote desktop',
  'sys-act-open-firewall': 'Open firewall',
  'update-failed': 'Update failed',
  'update-ready-title': 'Update ready',
  'update-ready-body': 'Zelto { $version } is ready',
  'update-ready-signed': 'Signed · { $size }',
};

function finding(id: string, severity: string, extra: Partial<Finding> = {}): Finding {
  return { id, area: 'intrusion', severity, count: 1, first_at: null, last_at: null, facts: [], action: null, ...extra };
}

function report(extra: Partial<Report> = {}): Report {
  return { supported: true, collected_at: 1_700_000_000, days: 30, elevated: false, needs_elevation: [], ok: [], findings: [], ...extra };
}

function settle(): Promise<void> {
  return new Promise((r) => setTimeout(r, 0));
}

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
  replies = {};
  bindPort(port);
  appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts, mpv: false, data_dir: '' };
  wireDialog();
});

describe('system report dialog', () => {
  it('says only the period and that nothing is collected when unsupported', async () => {
    replies.system_report = async () => report({ supported: false, findings: [finding('x', 'critical')] });
    await openSysReport();
    const b = dialogEl().querySelector('.dlg-body')!;
    expect(b.textContent).toBe('Last 30 daysNot available');
    expect(calls).toEqual([['system_report', { elevated: false }]]);
  });

  it('sorts critical, warn, info and keeps the report order within a severity', () => {
    const list = [finding('i1', 'info'), finding('c1', 'critical'), finding('w1', 'warn'), finding('c2', 'critical')];
    expect(bySeverity(list).map((f) => f.id)).toEqual(['c1', 'c2', 'w1', 'i1']);
  });

  it('shows counts above one, catalogue labels for facts and the page button', async () => {
    replies.system_report = async () =>
      report({
        ok: ['a', 'b'],
        findings: [
          finding('sys-one', 'warn', { area: 'update' }),
          finding('sys-many', 'critical', { count: 148, facts: [['source_ip', '203.0.113.24'], ['logon_type', '10'], ['odd_key', 'v']], action: 'open-firewall' }),
        ],
      });
    replies.system_open = async () => null;
    await openSysReport();
    const items = [...dialogEl().querySelectorAll('ol.sys > li')];
    expect(items.map((li) => li.className)).toEqual(['sev-critical', 'sev-warn']);
    expect(items[0].querySelector('.meta')!.textContent).toBe('148 · Intrusion');
    expect(items[1].querySelector('.meta')!.textContent).toBe('Updates');
    expect([...items[0].querySelectorAll('dt, dd')].map((e) => e.textContent)).toEqual([
      'Source address', '203.0.113.24', 'Sign-in type', 'Remote desktop', 'odd_key', 'v',
    ]);
    expect(dialogEl().querySelector('.sys-line.ok')!.textContent).toBe('2 passed');
    (items[0].querySelector('[data-sys]') as HTMLButtonElement).click();
    expect(calls.at(-1)).toEqual(['system_open', { action: 'open-firewall' }]);
  });

  it('drops a reply that arrives after the dialog was closed', async () => {
    let answer!: (r: Report) => void;
    replies.system_report = () => new Promise((r) => (answer = r));
    const opened = openSysReport();
    closeDialog();
    answer(report({ supported: false }));
    await opened;
    expect(dialogEl().open).toBe(false);
    expect(dialogEl().textContent).not.toContain('Not available');
  });
});

describe('update dialog', () => {
  it('opens the release page when no package fits this installation', async () => {
    replies.update_download = async () => Promise.reject({ code: 'update-none', detail: '' });
    replies.update_open = async () => null;
    await openUpdate();
    expect(calls.map((c) => c[0])).toEqual(['update_download', 'update_open']);
    expect(dialogEl().open).toBe(false);
    expect(document.getElementById('toast')!.hidden).toBe(true);
  });

  it('shows the update, and installs it on request; a failure enables the button again', async () => {
    replies.update_download = async () => ({ version: '1.2.0', notes: 'Faster', bytes: 2048 });
    replies.update_apply = async () => Promise.reject({ code: 'update-busy', detail: '' });
    await openUpdate();
    const dlg = dialogEl();
    expect(dlg.querySelector('h3')!.textContent).toBe('Update ready');
    expect(dlg.querySelector('.dlg-body')!.textContent).toContain('Zelto 1.2.0 is ready');
    expect(dlg.querySelector('.upd-notes')!.textContent).toBe('Faster');
    const now = dlg.querySelector<HTMLButtonElement>('#updNow')!;
    now.click();
    expect(now.disabled).toBe(true);
    await settle();
    expect(calls.at(-1)![0]).toBe('update_apply');
    expect(now.disabled).toBe(false);
  });
});
