// Filtering and sorting of the list view's tables.

export type Anchor = 'start' | 'end';
export type Dir = 'asc' | 'desc' | null;

export interface TableFilter {
  text: string;
  anchor: Anchor;
  key: string | null;
  dir: Dir;
}

export function newFilter(): TableFilter {
  return { text: '', anchor: 'start', key: null, dir: null };
}

export function nameMatches(name: string, text: string, anchor: Anchor): boolean {
  if (!text) return true;
  const n = name.toLowerCase();
  const t = text.toLowerCase();
  if (anchor === 'start') return n.startsWith(t);
  if (n.endsWith(t)) return true;
  const dot = n.lastIndexOf('.');
  return dot > 0 && n.slice(0, dot).endsWith(t);
}

/** A header click: a new key sorts ascending; the same key goes asc → desc → none. */
export function nextSort(f: TableFilter, key: string): void {
  if (f.key !== key) {
    f.key = key;
    f.dir = 'asc';
  } else if (f.dir === 'asc') {
    f.dir = 'desc';
  } else {
    f.key = null;
    f.dir = null;
  }
}

export type Cell = number | string | null | undefined;

/** Rows in the table's order: filtered, then sorted by `value(row, key)` when a sort is set. */
export function tableRows<T>(
  rows: T[],
  f: TableFilter,
  name: (row: T) => string,
  value: (row: T, key: string) => Cell,
  locale?: string,
): T[] {
  const kept = rows.filter((r) => nameMatches(name(r), f.text, f.anchor));
  if (!f.key || !f.dir) return kept;
  const key = f.key;
  const collator = new Intl.Collator(locale, { numeric: true, sensitivity: 'base' });
  const sign = f.dir === 'asc' ? 1 : -1;
  return kept
    .map((row, i) => ({ row, i, v: value(row, key) }))
    .sort((a, b) => {
      let c: number;
      if (typeof a.v === 'string' || typeof b.v === 'string') c = collator.compare(String(a.v ?? ''), String(b.v ?? ''));
      else c = (a.v ?? -1) - (b.v ?? -1);
      return c * sign || a.i - b.i;
    })
    .map((x) => x.row);
}
