// The back-end port: the only way the page reaches the back end. Bound once at
// start-up, to the shell's bridge or to the simulated back end.
import { assetUrl, shellBridge, type Unlisten } from './bridge';

export interface Port {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  fileUrl(path: string): string;
}

let bound: Port | null = null;

export function bindPort(port: Port): void {
  bound = port;
}

function port(): Port {
  if (!bound) throw new Error('back-end port used before start-up bound it');
  return bound;
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return port().invoke(cmd, args) as Promise<T>;
}

export function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  return port().listen(event, handler);
}

export function fileUrl(path: string): string {
  return port().fileUrl(path);
}

/** The shell's port, or null when the page runs in an ordinary browser. */
export function shellPort(): Port | null {
  const bridge = shellBridge();
  if (!bridge) return null;
  return {
    invoke: (cmd, args = {}) => bridge.invoke(cmd, args),
    listen: async (event, handler) => await bridge.listen(event, handler),
    fileUrl: (path) => (bridge.fileUrl ? bridge.fileUrl(path) : assetUrl(path)),
  };
}
