// The real back end behind the page's bridge: a zelto-invoke session (the program's own
// command table and dispatch) in place of the desktop shell, and the fixture files served
// at the asset protocol's address.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { accessSync, constants, copyFileSync, linkSync, mkdirSync, openSync, readSync, readdirSync, readFileSync, closeSync, statSync } from 'node:fs';
import { basename, extname, join, resolve, sep } from 'node:path';
import { createInterface } from 'node:readline';
import { uiDir } from './harness.mjs';

const buildDir = process.env.ZELTO_BUILD_DIR ?? resolve(uiDir, '..', 'build');

/** The built zelto-invoke and the libmpv stand-in, or null when the back end is not built. */
export function builtBackEnd() {
  const invoke = process.env.ZELTO_INVOKE ?? join(buildDir, 'tools', 'zelto-invoke');
  const fakeMpv = join(buildDir, 'play', 'fake-mpv', 'libmpv.so.2');
  try {
    accessSync(invoke, constants.X_OK);
    accessSync(fakeMpv, constants.R_OK);
    return { invoke, fakeMpv };
  } catch {
    return null;
  }
}

/** Every file below `dir` with its bytes' digest, by path below `dir`. */
export function contents(dir) {
  const out = {};
  const walk = (d, rel) => {
    for (const name of readdirSync(d).sort()) {
      const p = join(d, name);
      const r = rel ? `${rel}/${name}` : name;
      if (statSync(p).isDirectory()) walk(p, r);
      else out[r] = createHash('sha256').update(readFileSync(p)).digest('hex');
    }
  };
  walk(dir, '');
  return out;
}

/** zelto-invoke in a folder of its own with the stand-in beside it, so the player is "there". */
export function placeWithPlayer(dir, built) {
  mkdirSync(dir, { recursive: true });
  const exe = join(dir, basename(built.invoke));
  try {
    linkSync(built.invoke, exe);
  } catch {
    copyFileSync(built.invoke, exe);
  }
  copyFileSync(built.fakeMpv, join(dir, 'libmpv.so.2'));
  return exe;
}

export function startSession(exe, env) {
  const child = spawn(exe, ['--session'], { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'inherit'] });
  const pending = new Map();
  const listeners = [];
  let next = 1;
  createInterface({ input: child.stdout }).on('line', (line) => {
    const msg = JSON.parse(line);
    if (msg.event !== undefined) {
      listeners.forEach((l) => l(msg.event, msg.payload));
      return;
    }
    const done = pending.get(msg.id);
    pending.delete(msg.id);
    if (!done) return;
    if ('reply' in msg) done({ ok: true, value: msg.reply });
    else if ('bytes' in msg) done({ ok: true, bytes: msg.bytes });
    else done({ ok: false, error: msg.error });
  });
  return {
    call(cmd, args) {
      const id = next++;
      return new Promise((resolveCall) => {
        pending.set(id, resolveCall);
        child.stdin.write(`${JSON.stringify({ id, cmd, args: args ?? {} })}\n`);
      });
    },
    onEvent(fn) {
      listeners.push(fn);
    },
    close() {
      if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
      child.stdin.end();
      return new Promise((r) => child.once('exit', r));
    },
  };
}

const TYPES = { '.webm': 'video/webm', '.mkv': 'video/x-matroska', '.png': 'image/png', '.srt': 'text/plain', '.wav': 'audio/wav' };

/** Wires a browser context to the session: the bridge object and the asset address. */
export async function bridgeContext(context, session, root) {
  await context.exposeBinding('__zeltoCall', (_source, cmd, args) => session.call(cmd, args));
  await context.addInitScript(() => {
    const handlers = new Map();
    window.__zeltoEmit = (event, payload) => (handlers.get(event) ?? []).forEach((h) => h(payload));
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    window.__ZELTO__ = {
      async invoke(cmd, args) {
        const r = await window.__zeltoCall(cmd, args);
        if (!r.ok) throw r.error;
        return 'bytes' in r ? bytes(r.bytes) : r.value;
      },
      listen(event, handler) {
        if (!handlers.has(event)) handlers.set(event, []);
        handlers.get(event).push(handler);
        return () => handlers.set(event, handlers.get(event).filter((h) => h !== handler));
      },
      fileUrl: (path) => `http://asset.localhost/${encodeURIComponent(path)}`,
    };
  });
  session.onEvent((event, payload) => {
    for (const page of context.pages()) {
      page.evaluate(([e, p]) => window.__zeltoEmit?.(e, p), [event, payload]).catch(() => undefined);
    }
  });
  // Files under the fixture folder, with byte ranges as the shell's asset protocol serves them.
  await context.route('http://asset.localhost/**', async (route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname.slice(1));
    if (!resolve(path).startsWith(root + sep)) return route.fulfill({ status: 403, body: '' });
    let size;
    try {
      size = statSync(path).size;
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
    const range = /bytes=(\d+)-(\d*)/.exec(route.request().headers().range ?? '');
    const from = range ? Number(range[1]) : 0;
    const to = range && range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
    const body = Buffer.alloc(Math.max(0, to - from + 1));
    const fd = openSync(path, 'r');
    readSync(fd, body, 0, body.length, from);
    closeSync(fd);
    const headers = { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream', 'accept-ranges': 'bytes' };
    if (range) headers['content-range'] = `bytes ${from}-${to}/${size}`;
    // As the shell's asset protocol: the page's origin may read the bytes (the music
    // player's analysis reads them through Web Audio).
    const origin = route.request().headers().origin;
    if (origin) headers['access-control-allow-origin'] = origin;
    await route.fulfill({ status: range ? 206 : 200, headers, body });
  });
}
