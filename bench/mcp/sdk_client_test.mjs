// The official MCP SDK client against the endpoint of a zelto-invoke session: it connects
// over Streamable HTTP with the bearer token, lists the tools and calls zelto_status; then,
// through the stdio bridge of ZELTO_DESKTOP, previews, runs and undoes a plan.
//
//   node sdk_client_test.mjs ZELTO_INVOKE [ZELTO_DESKTOP]   (inside testsupport/keyring-session)
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [invoke, desktop] = process.argv.slice(2);
let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed += 1;
  else {
    failed += 1;
    console.log(`FAIL ${name} ${detail}`);
  }
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const work = mkdtempSync(path.join(os.tmpdir(), 'zelto-sdk-'));
const dataDir = path.join(work, 'data');
const session = spawn(invoke, ['--data-dir', dataDir, '--session'], {
  stdio: ['pipe', 'pipe', 'inherit'],
});
const replies = new Map();
const activity = [];
const waiting = new Map();
readline.createInterface({ input: session.stdout }).on('line', (line) => {
  const m = JSON.parse(line);
  if (m.event === 'mcp-activity') activity.push(m.payload);
  if (m.id === undefined) return;
  replies.set(m.id, m);
  waiting.get(m.id)?.(m);
});
let nextId = 1;
function call(cmd, args = {}) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    session.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
  });
}

const timer = setTimeout(() => {
  console.log('FAIL timed out');
  process.exit(1);
}, 60000);

try {
  const port = await freePort();
  const saved = await call('mcp_save', { enabled: true, port });
  check('server running', saved.reply?.running === true, JSON.stringify(saved));
  const token = (await call('mcp_token')).reply;

  const client = new Client({ name: 'sdk-test', title: 'SDK Test', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(saved.reply.url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  await client.connect(transport);
  check('server info', client.getServerVersion()?.name === 'zelto', JSON.stringify(client.getServerVersion()));
  check('session id', /^[0-9a-f]{32}$/.test(transport.sessionId ?? ''), transport.sessionId);
  check('instructions', (client.getInstructions() ?? '').startsWith('Zelto organizes folders'));
  const { tools } = await client.listTools();
  check(
    'tools',
    tools.map((t) => t.name).join(',') === 'zelto_status,scan_folder,find_folders,list_folder,preview_plan,run_plan,history,undo_plan',
    tools.map((t) => t.name).join(','),
  );
  const result = await client.callTool({ name: 'zelto_status', arguments: {} });
  check('zelto_status', result.isError === false && result.structuredContent?.app === 'Zelto', JSON.stringify(result).slice(0, 300));
  check('zelto_status text', JSON.stringify(JSON.parse(result.content[0].text)) === JSON.stringify(result.structuredContent));
  const refused = await client.callTool({ name: 'list_folder', arguments: { path: 'tmp' } });
  check('tool error', refused.isError === true && refused.content[0].text === '`path` must be an absolute path');
  await client.close();
  const status = (await call('mcp_status')).reply;
  check('logged under the client title', status.log[0]?.client === 'SDK Test' && status.log.length === 2, JSON.stringify(status.log));

  // A client without the token is refused.
  const stranger = new Client({ name: 'stranger', version: '1.0.0' });
  let refusedConnect = false;
  try {
    await stranger.connect(new StreamableHTTPClientTransport(new URL(saved.reply.url)));
  } catch {
    refusedConnect = true;
  }
  check('no token: refused', refusedConnect);

  if (desktop) {
    const root = path.join(work, 'plan');
    mkdirSync(path.join(root, 'dest'), { recursive: true });
    writeFileSync(path.join(root, 'a.txt'), 'abc');
    const bridged = new Client({ name: 'stdio-test', version: '1.0.0' });
    await bridged.connect(
      new StdioClientTransport({ command: desktop, args: ['--mcp-stdio'], env: { ...process.env, ZELTO_DATA_DIR: dataDir } }),
    );
    const ops = [{ op: 'relocate', src: path.join(root, 'a.txt'), dst: path.join(root, 'dest', 'a.txt'), mode: 'move' }];
    const preview = await bridged.callTool({ name: 'preview_plan', arguments: { root, ops } });
    check('stdio preview', preview.structuredContent?.ready === true && preview.structuredContent?.total === '3 B', JSON.stringify(preview));
    const ran = await bridged.callTool({ name: 'run_plan', arguments: { root, ops } });
    check('stdio run', ran.structuredContent?.done === 1 && existsSync(path.join(root, 'dest', 'a.txt')), JSON.stringify(ran));
    const undone = await bridged.callTool({ name: 'undo_plan', arguments: { plan_id: ran.structuredContent?.plan_id } });
    check('stdio undo', undone.structuredContent?.undone === 1 && existsSync(path.join(root, 'a.txt')), JSON.stringify(undone));
    await bridged.close();
  }
} catch (e) {
  check('no exception', false, e.stack);
}
clearTimeout(timer);
session.stdin.end();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
