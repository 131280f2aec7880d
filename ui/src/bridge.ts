// The object the desktop shell puts on the window before the page's script runs.
// Its presence is what tells the page it runs inside the application.

/** The error record every failing command rejects with. */
export interface ApiError {
  code: string;
  detail: string;
}

export type Unlisten = () => void;

export interface ZeltoBridge {
  /** Runs a named command; resolves with the JSON reply, rejects with an ApiError. */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a back-end event (any target); the handler gets the payload only. */
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> | Unlisten;
  /** URL of a granted local file under the shell's asset protocol; optional. */
  fileUrl?(path: string): string;
  /** The window has no GPU: WebGL draws on the CPU even where the renderer's name hides it. */
  readonly softwareRender?: boolean;
}

declare global {
  interface Window {
    __ZELTO__?: ZeltoBridge;
  }
}

export function shellBridge(): ZeltoBridge | null {
  const b = typeof window === 'undefined' ? undefined : window.__ZELTO__;
  return b && typeof b.invoke === 'function' && typeof b.listen === 'function' ? b : null;
}

/** Default asset-protocol address when the shell gives no fileUrl of its own. */
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}
