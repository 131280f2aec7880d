// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fillMcp, logTable, snippets, tokenText, type McpStatus } from '../src/settings/mcp';
import { bindPort, type Port } from '../src/port';
import { closeSettings, openSettings } from '../src/settings/settings';
import { appState } from '../src/common/state';

const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>')).replace(/^<body[^>]*>/, '');
const EXE = '/opt/zelto/zelto_desktop';
const URL_ = 'http://127.0.0.1:39300/mcp';

describe('how-to snippets', () => {
  it.each([
    ['claude-code', [`claude mcp add --scope user zelto -- "${EXE}" --mcp-stdio`, `claude mcp add --scope user --transport http zelto ${URL_} --header "Authorization: Bearer <TOKEN>"`]],
    ['vscode', [`{\n  "servers": {\n    "zelto": {\n      "type": "stdio",\n      "command": "${EXE}",\n      "args": [\n        "--mcp-stdio"\n      ]\n    }\n  }\n}`]],
    ['cursor', [`{\n  "mcpServers": {\n    "zelto": {\n      "command": "${EXE}",\n      "args": [\n        "--mcp-stdio"\n      ]\n    }\n  }\n}`]],
    ['http', [`${URL_}\nAuthorization: Bearer <TOKEN>`]],
  ] as const)('%s', (client, codes) => {
    expect(snippets(client, { exe: EXE, url: URL_ }).map((s) => s.code)).toEqual(codes);
  });

  it('desktop is cursor under its own note', () => {
    const [d] = snippets('desktop', { exe: EXE, url: URL_ });
    expect(d.code).toBe(snippets('cursor', { exe: EXE, url: URL_ })[0].code);
    expect(d.note).toBe('mcp-how-desktop-note');
  });
});

describe('token field', () => {
  it.each([
    [{ token_tail: 'a1b2' }, null, `zlt_${'•'.repeat(16)}a1b2`],
    [{ token_tail: 'a1b2' }, 'zlt_full', 'zlt_full'],
    [{ token_tail: null }, null, 'mcp-token-none'],
  ])('%j revealed %s', (s, revealed, want) => expect(tokenText(s, revealed)).toBe(want));
});

describe('activity log', () => {
  it('shows what a client sent as text', () => {
    const html = logTable([{ at: 1, client: '<img src=x onerror=alert(1)>', tool: 'list_folder', ok: false, detail: '"><b>x</b>' }]);
    const box = document.createElement('div');
    box.innerHTML = html;
    expect(box.querySelector('img, b')).toBeNull();
    expect(box.querySelector('td:nth-child(2)')?.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(box.querySelector('.mcp-detail')?.getAttribute('title')).toBe('"><b>x</b>');
    expect(box.querySelector('tr')?.className).toBe('is-bad');
  });
  it('says when there is none', () => expect(logTable([])).toContain('mcp-log-empty'));
});

describe('the MCP tab', () => {
  let status: McpStatus;
  let calls: [string, Record<string, unknown>][];
  let activity: ((p: unknown) => void) | null;
  let unlistened: number;
  const port: Port = {
    invoke: async (cmd, args = {}) => {
      calls.push([cmd, args]);
      if (cmd === 'mcp_status') return structuredClone(status);
      if (cmd === 'mcp_save') {
        if ((args.port as number) < 1024) throw { code: 'mcp-port-invalid', detail: String(args.port) };
        status = { ...status, enabled: args.enabled as boolean, running: args.enabled as boolean, port: args.port as number };
        return structuredClone(status);
      }
      if (cmd === 'mcp_token') return 'zlt_secret';
      throw { code: 'err-generic', detail: cmd };
    },
    listen: async (event, handler) => {
      if (event === 'mcp-activity') activity = handler;
      return () => {
        unlistened += 1;
      };
    },
    fileUrl: (p) => p,
  };
  const texts: Record<string, string> = { 'mcp-state-on': 'Running at { $url }', 'mcp-state-off': 'Stopped', 'mcp-log-empty': 'No activity yet.' };

  beforeEach(() => {
    document.body.innerHTML = body;
    status = { enabled: false, port: 39300, running: false, error: null, url: URL_, token_tail: 'cafe', exe: EXE, log: [] };
    calls = [];
    activity = null;
    unlistened = 0;
    bindPort(port);
    appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts, mpv: false, data_dir: '' };
  });
  afterEach(() => closeSettings());

  const flush = () => new Promise((r) => setTimeout(r, 0));
  const settle = async () => {
    for (let i = 0; i < 5; i++) await flush();
  };

  it('switches the server on and shows its address', async () => {
    openSettings('mcp');
    await settle();
    expect(document.querySelector('#mcpState')?.textContent).toBe('Stopped');
    const on = document.querySelector<HTMLInputElement>('#mcpOn')!;
    on.checked = true;
    on.dispatchEvent(new Event('change'));
    await settle();
    expect(calls.find(([c]) => c === 'mcp_save')?.[1]).toEqual({ enabled: true, port: 39300 });
    const state = document.querySelector('#mcpState')!;
    expect(state.textContent).toBe(`Running at ${URL_}`);
    expect(state.classList.contains('ok')).toBe(true);
  });

  it('re-reads the log on each call of a client while the tab is shown', async () => {
    openSettings('mcp');
    await settle();
    expect(document.querySelector('#mcpLog')?.textContent).toBe('No activity yet.');
    status.log = [{ at: 5, client: 'curl', tool: 'zelto_status', ok: true, detail: '' }];
    activity?.({});
    await settle();
    expect(document.querySelector('#mcpLog td:nth-child(2)')?.textContent).toBe('curl');
    openSettings('general');
    await settle();
    expect(unlistened).toBe(1);
  });

  it('a refused port shows the error and the stored status again', async () => {
    openSettings('mcp');
    await settle();
    const field = document.querySelector<HTMLInputElement>('#mcpPort')!;
    field.value = '80';
    document.querySelector<HTMLElement>('#mcpApply')!.click();
    await settle();
    expect(calls.map(([c]) => c)).toEqual(['mcp_status', 'mcp_token', 'mcp_save', 'mcp_status']);
    expect(document.querySelector<HTMLInputElement>('#mcpPort')!.value).toBe('39300');
  });

  it('reveals and hides the token', async () => {
    openSettings('mcp');
    await settle();
    expect(document.querySelector('#mcpTok')?.textContent).toBe(`zlt_${'•'.repeat(16)}cafe`);
    document.querySelector<HTMLElement>('#mcpShow')!.click();
    await settle();
    expect(document.querySelector('#mcpTok')?.textContent).toBe('zlt_secret');
    document.querySelector<HTMLElement>('#mcpShow')!.click();
    await settle();
    expect(document.querySelector('#mcpTok')?.textContent).toBe(`zlt_${'•'.repeat(16)}cafe`);
  });

  it('copies the token within the click, and says so in the catalogue when the clipboard refuses', async () => {
    texts['mcp-token-copied'] = 'Token copied.';
    texts['mcp-copy-failed'] = 'Could not copy.';
    const written: string[] = [];
    let refuse = false;
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: (v: string) => (refuse ? Promise.reject(new Error('NotAllowedError')) : (written.push(v), Promise.resolve())) },
    });
    openSettings('mcp');
    await settle();
    // The write happens in the click itself, before anything is awaited.
    document.querySelector<HTMLElement>('#mcpCopy')!.click();
    expect(written).toEqual(['zlt_secret']);
    await settle();
    expect(document.getElementById('toast')?.textContent).toBe('Token copied.');
    document.querySelector<HTMLElement>('#mcpHow [data-client="http"]')?.click();
    await settle();
    document.querySelector<HTMLElement>('#mcpHow [data-copy="0"]')!.click();
    expect(written[1]).toBe(`${URL_}\nAuthorization: Bearer zlt_secret`);
    refuse = true;
    document.querySelector<HTMLElement>('#mcpCopy')!.click();
    await settle();
    expect(document.getElementById('toast')?.textContent).toBe('Could not copy.');
  });

  it('a tab changed while the status is awaited stays untouched', async () => {
    const el = document.createElement('div');
    let shown = true;
    const pending = fillMcp(el, { shown: () => shown, onLeave: () => {} });
    shown = false;
    await pending;
    expect(el.innerHTML).toBe('');
  });
});
