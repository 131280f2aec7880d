// Many official SDK clients at once against the endpoint of a zelto-invoke session: 16 in
// one process, then 16 processes with one each; every client connects over Streamable
// HTTP and calls tools/list and zelto_status 20 times each. All must succeed, and `ss`,
// sampled all along, must never show more than 16 connections owned by the server.
//
//   node sdk_many_test.mjs ZELTO_INVOKE        (inside testsupport/keyring-session)
import { execFile, fork, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const CLIENTS = 16;
const CALLS = 20;

async function oneClient(url, token, name) {
  const client = new Client({ name, version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  await client.connect(transport);
  for (let i = 0; i < CALLS; i += 1) {
    const { tools } = await client.listTools();
    if (!tools.some((t) => t.name === 'zelto_status')) throw new Error('no zelto_status');
    const r = await client.callTool({ name: 'zelto_status', arguments: {} });
    if (r.isError || r.structuredContent?.app !== 'Zelto') throw new Error(JSON.stringify(r).slice(0, 200));
  }
  await client.close();
}

// One worker process: one client, its outcome sent to the parent.
if (process.argv[2] === '--worker') {
  const [, , , url, token, name] = process.argv;
  try {
    await oneClient(url, token, name);
    process.send({ ok: true });
  } catch (e) {
    process.send({ ok: false, error: String(e?.message ?? e) });
  }
  process.disconnect();
} else {
  await main();
}

async function main() {
  const invoke = process.argv[2];
  const work = mkdtempSync(path.join(os.tmpdir(), 'zelto-sdk-many-'));
  const session = spawn(invoke, ['--data-dir', path.join(work, 'data'), '--session'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const waiting = new Map();
  readline.createInterface({ input: session.stdout }).on('line', (line) => {
    const m = JSON.parse(line);
    if (m.id !== undefined) waiting.get(m.id)?.(m);
  });
  let nextId = 1;
  const call = (cmd, args = {}) =>
    new Promise((resolve) => {
      const id = nextId++;
      waiting.set(id, resolve);
      session.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });
  const timer = setTimeout(() => {
    console.log('FAIL timed out');
    process.exit(1);
  }, 200000);

  const port = await new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => resolve(p));
    });
  });
  const saved = (await call('mcp_save', { enabled: true, port })).reply;
  const token = (await call('mcp_token')).reply;
  const url = saved.url;

  // The server's established connections, as ss sees them (pending ones in the listen
  // queue belong to no process yet).
  let maxServed = 0;
  let samples = 0;
  let sampling = true;
  const sample = () =>
    new Promise((resolve) => {
      execFile('ss', ['-Htnp', 'state', 'established', `( sport = :${port} )`], (err, out) => {
        if (!err) {
          const served = out.split('\n').filter((l) => l.includes(`pid=${session.pid},`)).length;
          maxServed = Math.max(maxServed, served);
          samples += 1;
        }
        resolve();
      });
    });
  const sampler = (async () => {
    while (sampling) await sample();
  })();

  let failures = 0;
  const started = Date.now();
  const inOne = await Promise.allSettled(
    Array.from({ length: CLIENTS }, (_, i) => oneClient(url, token, `one-process-${i}`)),
  );
  const oneOk = inOne.filter((r) => r.status === 'fulfilled').length;
  for (const r of inOne) if (r.status === "rejected") console.log(`one process: ${r.reason?.message ?? r.reason} ${r.reason?.cause?.code ?? r.reason?.cause ?? ""}`);
  const oneMs = Date.now() - started;

  const forkedAt = Date.now();
  const self = new URL(import.meta.url).pathname;
  const outcomes = await Promise.all(
    Array.from(
      { length: CLIENTS },
      (_, i) =>
        new Promise((resolve) => {
          const child = fork(self, ['--worker', url, token, `process-${i}`]);
          let outcome = { ok: false, error: 'no answer' };
          child.on('message', (m) => (outcome = m));
          child.on('exit', () => resolve(outcome));
        }),
    ),
  );
  const procOk = outcomes.filter((o) => o.ok).length;
  for (const o of outcomes) if (!o.ok) console.log(`process: ${o.error}`);
  const procMs = Date.now() - forkedAt;
  sampling = false;
  await sampler;

  console.log(
    `16 clients in one process: ${oneOk}/${CLIENTS} succeeded in ${oneMs} ms; ` +
      `16 client processes: ${procOk}/${CLIENTS} succeeded in ${procMs} ms; ` +
      `each ${CALLS} tools/list + ${CALLS} zelto_status`,
  );
  console.log(`ss: at most ${maxServed} connections served at once over ${samples} samples`);
  if (oneOk !== CLIENTS) failures += 1;
  if (procOk !== CLIENTS) failures += 1;
  if (maxServed > 16 || samples < 10) failures += 1;

  clearTimeout(timer);
  session.stdin.end();
  await new Promise((r) => session.on('exit', r));
  rmSync(work, { recursive: true, force: true });
  console.log(failures ? 'FAIL' : 'ok');
  process.exit(failures ? 1 : 0);
}
