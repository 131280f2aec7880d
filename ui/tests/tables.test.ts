import { describe, expect, it } from 'vitest';
import { nameMatches, newFilter, nextSort, tableRows } from '../src/map/tables';

describe('nameMatches', () => {
  it.each([
    ['clip.mp4', 'mp4', 'end', true],
    ['clip-mp4.mov', 'mp4', 'end', true],
    ['mp4-clip.mov', 'mp4', 'end', false],
    ['report.pdf', 'report', 'end', true],
    ['.mp4', 'mp4', 'end', true],
    ['.bashrc', 'bash', 'end', false],
    ['Report.pdf', 'rep', 'start', true],
    ['my report.pdf', 'rep', 'start', false],
    ['anything', '', 'start', true],
  ] as const)('%s with %s at the %s: %s', (name, text, anchor, want) => {
    expect(nameMatches(name, text, anchor)).toBe(want);
  });
});

describe('tableRows', () => {
  const rows = [
    { name: 'file10', size: 5, date: null },
    { name: 'File2', size: 50, date: 100 },
    { name: 'élan', size: 1, date: 50 },
  ];
  const value = (r: (typeof rows)[number], key: string) => (key === 'name' ? r.name : key === 'size' ? r.size : r.date);
  const names = (f = newFilter()) => tableRows(rows, f, (r) => r.name, value, 'en').map((r) => r.name);

  it('sorting one column three times returns to the default order', () => {
    const f = newFilter();
    nextSort(f, 'size');
    expect(names(f)).toEqual(['élan', 'file10', 'File2']);
    nextSort(f, 'size');
    expect(names(f)).toEqual(['File2', 'file10', 'élan']);
    nextSort(f, 'size');
    expect(f).toMatchObject({ key: null, dir: null });
    expect(names(f)).toEqual(['file10', 'File2', 'élan']);
  });

  it('compares names numerically ignoring case and accents; missing dates count as -1', () => {
    const f = newFilter();
    nextSort(f, 'name');
    expect(names(f)).toEqual(['élan', 'File2', 'file10']);
    nextSort(f, 'date');
    expect(f.dir).toBe('asc');
    expect(names(f)).toEqual(['file10', 'élan', 'File2']);
  });

  it('filters before sorting', () => {
    expect(names({ ...newFilter(), text: 'FILE' })).toEqual(['file10', 'File2']);
  });
});
