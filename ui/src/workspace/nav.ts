// Back and forward history of opened roots, and the crumbs of a path.

export const HISTORY_MAX = 50;

export interface NavHistory {
  list: string[];
  pos: number;
  /** A position that the next answer moves to (back or forward), or null. */
  pending: number | null;
}

export function newHistory(): NavHistory {
  return { list: [], pos: -1, pending: null };
}

/** Paths compare without trailing separators; drive-letter paths ignore case. */
export function pathKey(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, '') || path;
  return /^[A-Za-z]:/.test(trimmed) ? trimmed.toLowerCase() : trimmed;
}

export function recordRoot(h: NavHistory, root: string, step: number | null): void {
  if (step !== null && step >= 0 && step < h.list.length) {
    h.pos = step;
    h.list[step] = root;
    return;
  }
  if (h.list.length && pathKey(h.list[h.pos] ?? '') === pathKey(root)) return;
  h.list = [...h.list.slice(0, h.pos + 1), root].slice(-HISTORY_MAX);
  h.pos = h.list.length - 1;
}

export interface Crumb {
  name: string;
  path: string;
}

export function crumbsOf(path: string): Crumb[] {
  const drive = /^([A-Za-z]):/.exec(path);
  const sep = drive || (path.includes('\\') && !path.includes('/')) ? '\\' : '/';
  const crumbs: Crumb[] = [];
  let rest: string;
  if (drive) {
    const letter = `${drive[1].toUpperCase()}:`;
    crumbs.push({ name: letter, path: `${letter}\\` });
    rest = path.slice(2);
  } else {
    // A network path keeps its two leading backslashes.
    const lead = /^[/\\]*/.exec(path)![0];
    crumbs.push({ name: '/', path: lead || '/' });
    rest = path;
  }
  for (const part of rest.split(/[/\\]+/)) {
    if (!part) continue;
    const prev = crumbs[crumbs.length - 1].path;
    crumbs.push({ name: part, path: prev.endsWith(sep) ? prev + part : prev + sep + part });
  }
  return crumbs;
}
