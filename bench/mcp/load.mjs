// Keep-alive clients calling zelto_status for a while; a client refused with 503 retries
// on a new connection 100 to 200 ms later. The clients are spread over worker processes so that one event
// loop never becomes what is measured. Prints one JSON line of figures.
//
//   node load.mjs URL TOKEN CLIENTS SECONDS
import { fork } from 'node:child_process';
import http from 'node:http';
import os from 'node:os';

const [url, token, clientsText, secondsText, workerClients] = process.argv.slice(2);
const isWorker = workerClients !== undefined;
const clients = Number(isWorker ? workerClients : clientsText);
const until = Date.now() + Number(secondsText) * 1000;
const target = new URL(url);
const body = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/call', params: { name: 'zelto_status', arguments: {} } });
const REQUEST_LIMIT_MS = 15000; // an answer later than this counts as a hang

const figures = { served: 0, busy: 0, other: 0, resets: 0, hangs: 0 };
const latencies = [];

function once(agent) {
  return new Promise((resolve) => {
    const start = process.hrtime.bigint();
    const req = http.request(
      {
        host: target.hostname,
        port: target.port,
        path: target.pathname,
        method: 'POST',
        agent,
        headers: {
          Authorization: `Bearer ${token}`,
          'Content-Type': 'application/json',
          Accept: 'application/json, text/event-stream',
          'Content-Length': Buffer.byteLength(body),
        },
        timeout: REQUEST_LIMIT_MS,
      },
      (res) => {
        res.resume();
        res.on('end', () => {
          const ms = Number(process.hrtime.bigint() - start) / 1e6;
          if (res.statusCode === 200) {
            figures.served += 1;
            latencies.push(ms);
            const socket = req.socket;
            // A connection counts as admitted from its first served answer until it closes.
            if (socket && !socket.zeltoAdmitted) {
              socket.zeltoAdmitted = true;
              if (process.connected) process.send({ admitted: 1 });
              socket.once('close', () => process.connected && process.send({ admitted: -1 }));
            }
          } else if (res.statusCode === 503) {
            figures.busy += 1;
          } else {
            figures.other += 1;
            figures.otherCodes = { ...(figures.otherCodes ?? {}), [res.statusCode]: ((figures.otherCodes ?? {})[res.statusCode] ?? 0) + 1 };
          }
          resolve(res.statusCode);
        });
      },
    );
    req.on('timeout', () => {
      figures.hangs += 1;
      req.destroy(new Error('hang'));
    });
    req.on('error', (e) => {
      if (e.message !== 'hang') figures.resets += 1;
      resolve(0);
    });
    req.end(body);
  });
}

async function client() {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  while (Date.now() < until) {
    const code = await once(agent);
    // Refused: try again shortly on a new connection.
    if (code !== 200) await new Promise((r) => setTimeout(r, 100 + Math.random() * 100));
  }
  agent.destroy();
}

if (isWorker) {
  await Promise.all(Array.from({ length: clients }, client));
  process.send({ figures, latencies });
  process.disconnect();
} else {
  // The parent counts connections admitted at the same time over all workers.
  const workers = Math.max(1, Math.min(clients, os.availableParallelism() >> 1, 8));
  const all = { served: 0, busy: 0, other: 0, resets: 0, hangs: 0, maxAdmitted: 0 };
  const latencies = [];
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
          }
        });
        child.on('exit', resolve);
      });
    }),
  );
  latencies.sort((a, b) => a - b);
  const pick = (q) => (latencies.length ? latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] : 0);
  console.log(
    JSON.stringify({
      ...all,
      p50_ms: Number(pick(0.5).toFixed(3)),
      p99_ms: Number(pick(0.99).toFixed(3)),
      calls_per_s: Math.round(all.served / Number(secondsText)),
      workers,
    }),
  );
}
