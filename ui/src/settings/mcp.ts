// The settings' MCP tab: the local server, its access token, how to connect five kinds of
// client, what clients may do, and the activity log. Everything a client sent (its name,
// tool, detail) is shown as text, never as HTML.
import { escapeHtml, formatTime } from '../common/format';
import { icon } from '../common/icons';
import { invoke, listen } from '../port';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface McpActivity {
  at: number;
  client: string;
  tool: string;
  ok: boolean;
  detail: string;
}

export interface McpStatus {
  enabled: boolean;
  port: number;
  running: boolean;
  error: string | null;
  url: string;
  token_tail: string | null;
  exe: string;
  log: McpActivity[];
}

export type McpClient = 'claude-code' | 'vscode' | 'cursor' | 'desktop' | 'http';
export const MCP_CLIENTS: McpClient[] = ['claude-code', 'vscode', 'cursor', 'desktop', 'http'];
export const MCP_TOOLS = ['zelto_status', 'scan_folder', 'find_folders', 'list_folder', 'preview_plan', 'run_plan', 'history', 'undo_plan'];
const SAFETY = ['local', 'token', 'scope', 'undo'];
export const TOKEN_PLACEHOLDER = '<TOKEN>';

export interface Snippet {
  code: string;
  note: string | null;
}

/** The snippets of one client's how-to, with the token as a placeholder. */
export function snippets(client: McpClient, s: Pick<McpStatus, 'exe' | 'url'>): Snippet[] {
  const auth = `Authorization: Bearer ${TOKEN_PLACEHOLDER}`;
  const stdio = { command: s.exe, args: ['--mcp-stdio'] };
  switch (client) {
    case 'claude-code':
      return [
        { code: `claude mcp add --scope user zelto -- "${s.exe}" --mcp-stdio`, note: 'mcp-how-claude-code-note' },
        { code: `claude mcp add --scope user --transport http zelto ${s.url} --header "${auth}"`, note: 'mcp-how-claude-code-http' },
      ];
    case 'vscode':
      return [{ code: JSON.stringify({ servers: { zelto: { type: 'stdio', ...stdio } } }, null, 2), note: 'mcp-how-vscode-note' }];
    case 'cursor':
      return [{ code: JSON.stringify({ mcpServers: { zelto: stdio } }, null, 2), note: 'mcp-how-cursor-note' }];
    case 'desktop':
      return [{ code: JSON.stringify({ mcpServers: { zelto: stdio } }, null, 2), note: 'mcp-how-desktop-note' }];
    case 'http':
      return [{ code: `${s.url}\n${auth}`, note: 'mcp-how-http-note' }];
  }
}

/** What the token field shows: the whole token while revealed, else its form and tail. */
export function tokenText(s: Pick<McpStatus, 'token_tail'>, revealed: string | null): string {
  if (revealed) return revealed;
  if (!s.token_tail) return text('mcp-token-none');
  return `zlt_${'•'.repeat(16)}${s.token_tail}`;
}

function card(id: string, title: string, ic: string, body: string): string {
  return `<section class="set-card" id="${id}"><h4>${icon(ic)}<span>${escapeHtml(text(title))}</span></h4>${body}</section>`;
}

function stateLine(s: McpStatus): string {
  if (s.running) return `<p id="mcpState" class="mcp-state ok">${escapeHtml(textWith('mcp-state-on', { url: s.url }))}</p>`;
  if (s.enabled && s.error) return `<p id="mcpState" class="mcp-state bad">${escapeHtml(textWith('mcp-state-error', { why: s.error }))}</p>`;
  return `<p id="mcpState" class="mcp-state">${escapeHtml(text('mcp-state-off'))}</p>`;
}

export function logTable(log: McpActivity[]): string {
  if (!log.length) return `<p class="note">${escapeHtml(text('mcp-log-empty'))}</p>`;
  const rows = log
    .map(
      (a) =>
        `<tr${a.ok ? '' : ' class="is-bad"'}><td>${escapeHtml(formatTime(a.at))}</td><td>${escapeHtml(a.client)}</td>` +
        `<td class="mono">${escapeHtml(a.tool)}</td><td class="mcp-detail" title="${escapeHtml(a.detail)}">${escapeHtml(a.detail)}</td></tr>`,
    )
    .join('');
  return `<table class="mcp-log"><tbody>${rows}</tbody></table>`;
}

function howTo(s: McpStatus, client: McpClient): string {
  const tabs = MCP_CLIENTS.map(
    (c) => `<button type="button" class="chip${c === client ? ' on' : ''}" data-client="${c}" aria-pressed="${c === client}">${escapeHtml(text(`mcp-how-${c}`))}</button>`,
  ).join('');
  const parts = snippets(client, s)
    .map((sn, i) => {
      const withToken = sn.code.includes(TOKEN_PLACEHOLDER);
      return (
        (sn.note ? `<p class="note">${escapeHtml(text(sn.note))}</p>` : '') +
        `<pre class="mcp-snippet"><code>${escapeHtml(sn.code)}</code></pre>` +
        `<button type="button" class="ghost small" data-copy="${i}">${escapeHtml(text(withToken ? 'mcp-copy-token' : 'mcp-copy'))}</button>`
      );
    })
    .join('');
  return (
    `<div class="mcp-clients" role="group">${tabs}</div>${parts}` +
    `<p>${escapeHtml(text('mcp-ask'))}</p><p class="note">${escapeHtml(text('mcp-ask-example'))}</p>`
  );
}

function draw(s: McpStatus, client: McpClient, revealed: string | null): string {
  const server =
    stateLine(s) +
    `<label class="check"><input type="checkbox" role="switch" id="mcpOn"${s.enabled ? ' checked' : ''}> <span>${escapeHtml(text('mcp-enable'))}</span></label>` +
    `<div class="set-row"><label>${escapeHtml(text('mcp-port'))} <input type="number" id="mcpPort" min="1024" max="65535" value="${escapeHtml(s.port)}"></label>` +
    `<button type="button" id="mcpApply" class="ghost">${escapeHtml(text('mcp-apply'))}</button></div>` +
    `<p class="note">${escapeHtml(text('mcp-port-note'))}</p>`;
  const token =
    `<p><code id="mcpTok" class="mono">${escapeHtml(tokenText(s, revealed))}</code></p>` +
    `<div class="set-row"><span>` +
    `<button type="button" id="mcpShow" class="ghost">${escapeHtml(text(revealed ? 'mcp-token-hide' : 'mcp-token-show'))}</button> ` +
    `<button type="button" id="mcpCopy" class="ghost">${escapeHtml(text('mcp-token-copy'))}</button> ` +
    `<button type="button" id="mcpNew" class="ghost">${escapeHtml(text('mcp-token-new'))}</button></span></div>` +
    `<p class="note">${escapeHtml(text('mcp-token-note'))}</p>`;
  const tools = `<dl class="facts">${MCP_TOOLS.map((t) => `<dt class="mono">${escapeHtml(t)}</dt><dd>${escapeHtml(text(`mcp-tool-${t}`))}</dd>`).join('')}</dl>`;
  const safety = `<ul>${SAFETY.map((x) => `<li>${escapeHtml(text(`mcp-safe-${x}`))}</li>`).join('')}</ul>`;
  return (
    card('mcpServerCard', 'mcp-server', 'drives', server) +
    card('mcpTokenCard', 'mcp-token', 'verify', token) +
    card('mcpHowCard', 'mcp-how', 'dev', `<div id="mcpHow">${howTo(s, client)}</div>`) +
    card('mcpToolsCard', 'mcp-tools', 'ai', tools) +
    card('mcpSafetyCard', 'mcp-safety', 'shield', safety) +
    card('mcpLogCard', 'mcp-log', 'clock', `<div id="mcpLog">${logTable(s.log)}</div>`)
  );
}

// The chosen client is remembered while the page lives.
let chosenClient: McpClient = 'claude-code';

export interface TabHooks {
  /** Whether the MCP tab is still the one shown. */
  shown(): boolean;
  /** Registers work to undo when the tab changes or the panel closes. */
  onLeave(cleanup: () => void): void;
}

/**
 * Writes to the clipboard within the click that asked for it: the web view refuses a write
 * that comes after an await. A value still on its way goes in as a clipboard item whose data
 * is that promise. A refusal is said in the catalogue's words.
 */
export function copyNow(value: string | Promise<string>, toast: string): Promise<void> {
  const clip = navigator.clipboard;
  let write: Promise<void>;
  if (!clip) write = Promise.reject(new Error('clipboard'));
  else if (typeof value === 'string') write = clip.writeText(value);
  else if (typeof ClipboardItem !== 'undefined' && typeof clip.write === 'function') {
    const blob = value.then((v) => new Blob([v], { type: 'text/plain' }));
    write = clip.write([new ClipboardItem({ 'text/plain': blob })]);
  } else write = value.then((v) => clip.writeText(v));
  return write.then(
    () => showToast(text(toast)),
    () => showToast(text('mcp-copy-failed')),
  );
}

/** Fills the MCP tab into `el`, starting with mcp_status. */
export async function fillMcp(el: HTMLElement, hooks: TabHooks): Promise<void> {
  let status = await invoke<McpStatus>('mcp_status');
  if (!hooks.shown()) return;
  let revealed: string | null = null;
  // The token is read before any click, so that a copy can write it at once.
  let known: string | null = null;
  let token: Promise<string> | null = null;
  const readToken = () => {
    known = null;
    token = status.token_tail ? invoke<string>('mcp_token') : null;
    token?.then(
      (t) => (known = t),
      () => (token = null),
    );
  };
  const tokenNow = (): string | Promise<string> => known ?? token ?? invoke<string>('mcp_token');
  readToken();
  const root = document.createElement('div');
  root.id = 'mcpPane';
  el.append(root);
  const q = (id: string) => root.querySelector<HTMLElement>(`#${id}`);

  const reread = async () => {
    try {
      const next = await invoke<McpStatus>('mcp_status');
      if (!hooks.shown()) return;
      status = next;
      render();
    } catch (e) {
      showError(e);
    }
  };

  const save = async (enabled: boolean) => {
    const port = Number((q('mcpPort') as HTMLInputElement | null)?.value ?? status.port);
    try {
      const next = await invoke<McpStatus>('mcp_save', { enabled, port });
      status = next;
      showToast(text(next.running ? 'mcp-started' : enabled ? 'set-saved' : 'mcp-stopped'));
      if (hooks.shown()) render();
    } catch (e) {
      showError(e);
      await reread();
    }
  };

  function render(): void {
    root.innerHTML = draw(status, chosenClient, revealed);
    q('mcpOn')?.addEventListener('change', (e) => void save((e.target as HTMLInputElement).checked));
    q('mcpApply')?.addEventListener('click', () => void save((q('mcpOn') as HTMLInputElement | null)?.checked ?? status.enabled));
    q('mcpShow')?.addEventListener('click', async () => {
      try {
        revealed = revealed ? null : await invoke<string>('mcp_token');
        if (hooks.shown()) render();
      } catch (e) {
        showError(e);
      }
    });
    q('mcpCopy')?.addEventListener('click', () => void copyNow(tokenNow(), 'mcp-token-copied'));
    q('mcpNew')?.addEventListener('click', async () => {
      if (!window.confirm(text('mcp-token-new-confirm'))) return;
      try {
        status = await invoke<McpStatus>('mcp_token_new');
        revealed = null;
        readToken();
        showToast(text('mcp-token-renewed'));
        if (hooks.shown()) render();
      } catch (e) {
        showError(e);
      }
    });
    q('mcpHow')?.addEventListener('click', (e) => {
      const target = e.target as Element;
      const pick = target.closest<HTMLElement>('[data-client]');
      if (pick) {
        chosenClient = pick.dataset.client as McpClient;
        render();
        return;
      }
      const button = target.closest<HTMLElement>('[data-copy]');
      if (!button) return;
      const snippet = snippets(chosenClient, status)[Number(button.dataset.copy)];
      if (!snippet) return;
      const fill = (t: string) => snippet.code.split(TOKEN_PLACEHOLDER).join(t);
      if (!snippet.code.includes(TOKEN_PLACEHOLDER)) void copyNow(snippet.code, 'mcp-copied');
      else {
        const t = tokenNow();
        void copyNow(typeof t === 'string' ? fill(t) : t.then(fill), 'mcp-copied');
      }
    });
  }

  render();
  // While the tab is shown, each call of a client re-reads the status; only the log is redrawn.
  const unlisten = listen('mcp-activity', async () => {
    try {
      const next = await invoke<McpStatus>('mcp_status');
      if (!hooks.shown()) return;
      status = next;
      const log = q('mcpLog');
      if (log) log.innerHTML = logTable(next.log);
    } catch {
      // The next call tries again.
    }
  });
  hooks.onLeave(() => void unlisten.then((stop) => stop()));
}
