// Keep-alive clients calling zelto_status for a while; a client refused with 503 retries
// on a new connection 100 to 200 ms later. The clients are spread over worker processes so
// that one event loop never becomes what is measured. Prints one JSON line of figures.
//
//   node load.mjs URL TOKEN CLIENTS SECONDS
import { fork } from 'node:child_process';
import net from 'node:net';
import os from 'node:os';

const [url, token, clientsText, secondsText, workerClients] = process.argv.slice(2);
const isWorker = workerClients !== undefined;
const clients = Number(isWorker ? workerClients : clientsText);
const until = Date.now() + Number(secondsText) * 1000;
const target = new URL(url);
const body = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/call', params: { name: 'zelto_status', arguments: {} } });
const REQUEST_LIMIT_MS = 15000; // an answer later than this counts as a hang
const figures = { served: 0, busy: 0, other: 0, resets: 0, hangs: 0 };
const latencies = []; // calls on a connection already served once
const firstLatencies = []; // a connection's first served call: includes the wait for a slot

// One client: a keep-alive connection of its own (plain sockets, so that the figures are
// the servers' and not a client library's pooling). Answers are read by Content-Length.
function connect() {
  const socket = net.connect({ host: target.hostname, port: Number(target.port) });
  socket.setNoDelay(true);
  const conn = { socket, buffer: Buffer.alloc(0), waiting: null, closed: false, admitted: false };
  const settle = (code) => {
    const w = conn.waiting;
    conn.waiting = null;
    if (w) {
      clearTimeout(w.timer);
      w.resolve(code);
    }
  };
  socket.on('data', (chunk) => {
    conn.buffer = Buffer.concat([conn.buffer, chunk]);
    const end = conn.buffer.indexOf('\r\n\r\n');
    if (end < 0 || !conn.waiting) return;
    const head = conn.buffer.subarray(0, end).toString('latin1');
    const length = Number(/\r\ncontent-length: *(\d+)/i.exec(head)?.[1] ?? 0);
    if (conn.buffer.length < end + 4 + length) return;
    conn.buffer = conn.buffer.subarray(end + 4 + length);
    conn.close = /\r\nconnection: *close/i.test(head);
    settle(Number(head.split(' ')[1]));
  });
  socket.on('error', () => {
    if (conn.waiting) figures.resets += 1;
    settle(0);
  });
  socket.on('close', () => {
    conn.closed = true;
    if (conn.waiting) figures.resets += 1;
    settle(0);
    if (conn.admitted && process.connected) process.send({ admitted: -1 });
  });
  return conn;
}

const request = Buffer.from(
  `POST ${target.pathname} HTTP/1.1\r\nHost: ${target.host}\r\nAuthorization: Bearer ${token}\r\n` +
    'Content-Type: application/json\r\nAccept: application/json, text/event-stream\r\n' +
    `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
);

function once(conn) {
  return new Promise((resolve) => {
    const start = process.hrtime.bigint();
    const timer = setTimeout(() => {
      figures.hangs += 1;
      conn.waiting = null;
      conn.socket.destroy();
      resolve(0);
    }, REQUEST_LIMIT_MS);
    conn.waiting = {
      timer,
      resolve: (code) => {
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        if (code === 200) {
          figures.served += 1;
          (conn.admitted ? latencies : firstLatencies).push(ms);
          // A connection counts as admitted from its first served answer until it closes.
          if (!conn.admitted) {
            conn.admitted = true;
            if (process.connected) process.send({ admitted: 1 });
          }
        } else if (code === 503) figures.busy += 1;
        else if (code !== 0) {
          figures.other += 1;
          figures.otherCodes = { ...(figures.otherCodes ?? {}), [code]: ((figures.otherCodes ?? {})[code] ?? 0) + 1 };
        }
        resolve(code);
      },
    };
    conn.socket.write(request);
  });
}

async function client() {
  let conn = connect();
  while (Date.now() < until) {
    if (conn.closed) conn = connect();
    const code = await once(conn);
    if (code === 200 && !conn.close) continue;
    // Refused or closed: a new connection, shortly.
    conn.socket.destroy();
    await new Promise((r) => setTimeout(r, 100 + Math.random() * 100));
    conn = connect();
  }
  conn.socket.destroy();
}

if (isWorker) {
  await Promise.all(Array.from({ length: clients }, client));
  process.send({ figures, latencies, firstLatencies });
  process.disconnect();
} else {
  // The parent counts connections admitted at the same time over all workers.
  const workers = Math.max(1, Math.min(clients, os.availableParallelism() >> 1, 8));
  const all = { served: 0, busy: 0, other: 0, resets: 0, hangs: 0, maxAdmitted: 0 };
  const latencies = [];
  const firstLatencies = [];
  let admitted = 0;
  await Promise.all(
    Array.from({ length: workers }, (_, i) => {
      const share = Math.floor(clients / workers) + (i < clients % workers ? 1 : 0);
      const child = fork(new URL(import.meta.url).pathname, [url, token, clientsText, secondsText, String(share)]);
      return new Promise((resolve) => {
        child.on('message', (m) => {
          if (m.admitted) {
            admitted += m.admitted;
            all.maxAdmitted = Math.max(all.maxAdmitted, admitted);
          }
          if (m.figures) {
            for (const k of ['served', 'busy', 'other', 'resets', 'hangs']) all[k] += m.figures[k];
            if (m.figures.otherCodes) all.otherCodes = { ...(all.otherCodes ?? {}), ...m.figures.otherCodes };
            for (const l of m.latencies) latencies.push(l);
            for (const l of m.firstLatencies) firstLatencies.push(l);
          }
        });
        child.on('exit', resolve);
      });
    }),
  );
  latencies.sort((a, b) => a - b);
  firstLatencies.sort((a, b) => a - b);
  const pick = (q, l = latencies) => (l.length ? l[Math.min(l.length - 1, Math.floor(q * l.length))] : 0);
  console.log(
    JSON.stringify({
      ...all,
      p50_ms: Number(pick(0.5).toFixed(3)),
      p99_ms: Number(pick(0.99).toFixed(3)),
      first_p50_ms: Number(pick(0.5, firstLatencies).toFixed(3)),
      first_p99_ms: Number(pick(0.99, firstLatencies).toFixed(3)),
      calls_per_s: Math.round(all.served / Number(secondsText)),
      workers,
    }),
  );
}
