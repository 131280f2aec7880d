import { describe, expect, it } from 'vitest';
import { categorySegments, folderSegments } from '../src/map/segments';
import type { ChildView, ScanView } from '../src/view';

function scan(children: ChildView[], total: number, extra: Partial<ScanView> = {}): ScanView {
  return {
    root: '/r', total_bytes: total, other_bytes: 0, dirs: 0, files: 0, errors: 0, scanned_at: 0,
    categories: [], mixed: [], children, fast: false, cached: false, stale: false, network: false,
    updated_at: null, unknown: false, ...extra,
  };
}

const kid = (n: number, bytes: number, purpose: string | null = 'game'): ChildView => ({ path: `/r/${n}`, name: `d${n}`, bytes, purpose });

describe('folderSegments', () => {
  it('takes the 16 largest, alternates dimming within a run and adds a files segment', () => {
    const kids = [kid(1, 5, 'game'), kid(2, 9, 'game'), kid(3, 7, 'game'), kid(4, 6, null), kid(5, 0, 'dev')];
    const items = folderSegments(scan(kids, 40));
    expect(items.map((i) => i.id)).toEqual(['/r/2', '/r/3', '/r/4', '/r/1', 'files']);
    expect(items.map((i) => !!i.dim)).toEqual([false, true, false, false, false]);
    expect(items[2].color).toBe('var(--c-other)');
    expect(items[0].enter).toBe('/r/2');
    expect(items[0].tip).toBe('d2 · 9 B — act-enter');
    expect(items[4]).toMatchObject({ value: 40 - 27, label: 'map-files-here' });
  });

  it('puts the rest into "more" and no files segment when nothing is loose', () => {
    const kids = Array.from({ length: 20 }, (_, i) => kid(i, 100 - i, i % 2 ? 'dev' : 'game'));
    const total = kids.reduce((s, k) => s + k.bytes, 0);
    const items = folderSegments(scan(kids, total));
    expect(items).toHaveLength(17);
    expect(items[16]).toMatchObject({ id: 'more', label: 'map-more-dirs 4', value: 84 + 83 + 82 + 81, dim: true });
  });

  it('marks a list of 300 children as cut short: loose bytes go into "more"', () => {
    const kids = Array.from({ length: 300 }, (_, i) => kid(i, 10));
    const items = folderSegments(scan(kids, 3000 + 500));
    expect(items.map((i) => i.id)).not.toContain('files');
    expect(items[16]).toMatchObject({ label: 'map-more-dirs 284+', value: 2840 + 500 });
  });

  it('never counts loose bytes below zero', () => {
    expect(folderSegments(scan([kid(1, 50)], 10)).map((i) => i.id)).toEqual(['/r/1']);
  });
});

describe('categorySegments', () => {
  it('gives one item per category with its top folders as parts, then other', () => {
    const top = (b: number) => ({ path: `/t${b}`, name: 't', bytes: b, total_bytes: b, files: 1, newest: null, state: 'confirmed', share: 1 });
    const cat = { id: 'dev', bytes: 30, folders: 2, confidence: 0.9, hint: 'move', chips: [], top: [top(20), top(10)], loose: null };
    expect(categorySegments(scan([], 40, { categories: [cat], other_bytes: 10 }))).toEqual([
      { id: 'dev', value: 30, label: 'cat-dev', parts: [20, 10] },
      { id: 'other', value: 10, label: 'cat-other' },
    ]);
    expect(categorySegments(scan([], 30, { categories: [cat] })).map((i) => i.id)).toEqual(['dev']);
  });
});
