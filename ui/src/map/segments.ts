// Ring chart items of a map, grouped by category or by the root's folders.
import type { DiscItem } from './disc';
import { catColor, formatSize } from '../common/format';
import { categoryName, text } from '../common/text';
import type { ScanView } from '../view';

export const FOLDER_SEGMENTS = 16;
// The back end sends at most this many children; a list that long is cut short.
export const CHILDREN_CUT = 300;

export function categorySegments(view: ScanView): DiscItem[] {
  const items: DiscItem[] = view.categories.map((c) => ({
    id: c.id,
    value: c.bytes,
    label: categoryName(c.id),
    parts: c.top.map((f) => f.bytes),
  }));
  if (view.other_bytes > 0) items.push({ id: 'other', value: view.other_bytes, label: text('cat-other') });
  return items;
}

export function folderSegments(view: ScanView): DiscItem[] {
  const kids = view.children.filter((c) => c.bytes > 0).sort((a, b) => b.bytes - a.bytes);
  const items: DiscItem[] = [];
  let prev: string | null = null;
  let dim = false;
  for (const child of kids.slice(0, FOLDER_SEGMENTS)) {
    const purpose = child.purpose ?? 'other';
    // Neighbours of one colour alternate plain and dimmed so that they stay apart.
    dim = purpose === prev ? !dim : false;
    prev = purpose;
    items.push({
      id: child.path,
      value: child.bytes,
      label: child.name,
      color: catColor(purpose),
      enter: child.path,
      dim,
      tip: `${child.name} · ${formatSize(child.bytes)} — ${text('act-enter')}`,
    });
  }
  const childBytes = view.children.reduce((s, c) => s + c.bytes, 0);
  const loose = Math.max(0, view.total_bytes - childBytes);
  const cut = view.children.length >= CHILDREN_CUT;
  const rest = kids.slice(FOLDER_SEGMENTS);
  const moreBytes = rest.reduce((s, c) => s + c.bytes, 0) + (cut ? loose : 0);
  if (rest.length || (cut && loose > 0)) {
    items.push({
      id: 'more',
      value: moreBytes,
      label: `${text('map-more-dirs')} ${rest.length}${cut ? '+' : ''}`,
      color: 'var(--c-other)',
      dim: true,
    });
  }
  if (!cut && loose > 0) items.push({ id: 'files', value: loose, label: text('map-files-here'), color: 'var(--c-other)' });
  return items;
}
