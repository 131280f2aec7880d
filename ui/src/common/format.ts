// Pure formatting helpers shared by every screen.
import { appState, type Drive } from './state';

const REFS: Record<string, string> = {
  '&': '&#38;',
  '<': '&#60;',
  '>': '&#62;',
  '"': '&#34;',
  "'": '&#39;',
};

/** Escapes a value from the back end or the user before it enters markup. */
export function escapeHtml(s: unknown): string {
  return String(s ?? '').replace(/[&<>"']/g, (c) => REFS[c]);
}

/** The colour variable of a category; characters outside an id's alphabet are dropped. */
export function catColor(id: string): string {
  return `var(--c-${String(id).replace(/[^A-Za-z0-9_-]/g, '')})`;
}

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || Math.abs(bytes) < 1024) return `${bytes} B`;
  let value = bytes;
  let unit = 0;
  while (Math.abs(value) >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = Math.abs(value) >= 100 ? 0 : 1;
  return `${value.toFixed(digits)} ${UNITS[unit]}`;
}

function locale(): string | undefined {
  return appState.info?.locale;
}

export function formatCount(n: number): string {
  return new Intl.NumberFormat(locale()).format(n);
}

export function formatTime(secs: number): string {
  return new Date(secs * 1000).toLocaleString(locale(), {
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

export function formatDate(secs: number | null | undefined): string {
  if (!secs) return '–';
  return new Date(secs * 1000).toLocaleDateString(locale());
}

export function driveUsage(drive: Pick<Drive, 'total' | 'free'>): { used: number; pct: number } | null {
  if (!(drive.total > 0)) return null;
  const used = drive.total - drive.free;
  return { used, pct: Math.round((used / drive.total) * 100) };
}

/** A path compared without case and trailing separators, as drive roots are matched. */
export function pathKey(path: string): string {
  return path.replace(/[/\\]+$/, '').toLowerCase();
}

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

export function baseName(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, '');
  const name = trimmed.slice(lastSeparator(trimmed) + 1);
  return name || path;
}

// Trailing separators are dropped first so that "/a/b/" has the parent "/a";
// a root ("/", "C:\") is its own parent.
export function parentPath(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, '') || path;
  const at = lastSeparator(trimmed);
  if (at < 0) return /^[A-Za-z]:$/.test(trimmed) ? `${trimmed}\\` : '';
  const before = trimmed.slice(0, at);
  if (/^[A-Za-z]:$/.test(before)) return `${before}\\`;
  return before || trimmed.slice(0, at + 1);
}

/** The path of the item named `name` beside `path`, with the path's own separator. */
export function siblingPath(path: string, name: string): string {
  const parent = parentPath(path);
  const sep = path.includes('\\') && !path.includes('/') ? '\\' : '/';
  return parent.endsWith(sep) ? parent + name : parent + sep + name;
}
