// The real back end behind a page: a `zelto-invoke --session` child (the program's own
// command table and dispatch) answers the page's bridge, and its events reach the page's
// listeners. Lets browser tests drive the real commands on real files.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const buildDir = process.env.ZELTO_BUILD_DIR ?? fileURLToPath(new URL('../../build', import.meta.url));

/** The built zelto-invoke, or null when the program is not built. */
export function invokeBinary() {
  const file = process.env.ZELTO_INVOKE ?? `${buildDir}/tools/zelto-invoke`;
  try {
    accessSync(file, constants.X_OK);
    return file;
  } catch {
    return null;
  }
}

export { buildDir };

/** Waits until the page has finished starting (its last start-up command is answered). */
export function started(page) {
  return page.waitForFunction(() => window.__zeltoAnswered?.has('ai_config'), null, { timeout: 30000 });
}

/** Starts a session on the data folder `dataDir`; `page` gets it as its bridge. */
export async function realBackend(page, dataDir) {
  const child = spawn(invokeBinary(), ['--data-dir', dataDir, '--session'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = new Map();
  let next = 1;
  const lines = createInterface({ input: child.stdout });
  lines.on('line', (line) => {
    let msg;
    try {
      msg = JSON.parse(line);
    } catch {
      return;
    }
    if (msg.event) {
      page.evaluate(([e, p]) => window.__zeltoEmit?.(e, p), [msg.event, msg.payload]).catch(() => {});
      return;
    }
    const done = waiting.get(msg.id);
    waiting.delete(msg.id);
    done?.(msg);
  });
  await page.exposeFunction('__zeltoSend', (cmd, args) => {
    const id = next++;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      child.stdin.write(`${JSON.stringify({ id, cmd, args: args ?? {} })}\n`);
    });
  });
  await page.addInitScript(() => {
    const handlers = new Map();
    window.__zeltoEmit = (event, payload) => handlers.get(event)?.forEach((h) => h(payload));
    // The commands answered so far, for tests that wait for the page's start-up.
    window.__zeltoAnswered = new Set();
    window.__ZELTO__ = {
      invoke: (cmd, args) =>
        window.__zeltoSend(cmd, args).then((m) => {
          window.__zeltoAnswered.add(cmd);
          return 'error' in m ? Promise.reject(m.error) : m.reply;
        }),
      listen: (event, handler) => {
        if (!handlers.has(event)) handlers.set(event, new Set());
        handlers.get(event).add(handler);
        return Promise.resolve(() => handlers.get(event).delete(handler));
      },
    };
  });
  return {
    close: () =>
      new Promise((resolve) => {
        child.once('exit', resolve);
        child.stdin.end();
      }),
  };
}
