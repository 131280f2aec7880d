import { describe, expect, it } from 'vitest';
import { baseName, driveUsage, escapeHtml, formatDate, formatSize, parentPath } from '../src/common/format';

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536000, '1.5 MB'],
    [150 * 1024 ** 2, '150 MB'],
    [99.5 * 1024 ** 3, '99.5 GB'],
    [3 * 1024 ** 4, '3.0 TB'],
    [2048 * 1024 ** 4, '2048 TB'],
  ])('%d bytes -> %s', (bytes, want) => {
    expect(formatSize(bytes)).toBe(want);
  });
});

describe('paths', () => {
  it.each([
    ['C:\\Users', 'C:\\'],
    ['C:\\', 'C:\\'],
    ['C:\\Users\\me\\', 'C:\\Users'],
    ['/a', '/'],
    ['/', '/'],
    ['/a/b', '/a'],
    ['/a/b/', '/a'],
    ['\\\\NAS\\media\\films', '\\\\NAS\\media'],
    ['D:/mixed\\sep/x', 'D:/mixed\\sep'],
    ['plain', ''],
  ])('parent of %s is %s', (path, want) => {
    expect(parentPath(path)).toBe(want);
  });

  it.each([
    ['/a/b/', 'b'],
    ['C:\\Users\\me', 'me'],
    ['C:\\Users\\me\\\\', 'me'],
    ['/', '/'],
    ['name', 'name'],
  ])('base name of %s is %s', (path, want) => {
    expect(baseName(path)).toBe(want);
  });
});

describe('escapeHtml', () => {
  it('turns every markup character into a numeric reference', () => {
    expect(escapeHtml(`<img src=x onerror="alert('1')">&`)).toBe(
      '&#60;img src=x onerror=&#34;alert(&#39;1&#39;)&#34;&#62;&#38;',
    );
  });
  it('writes non-text values as text', () => {
    expect(escapeHtml(42)).toBe('42');
    expect(escapeHtml(null)).toBe('');
  });
});

describe('driveUsage', () => {
  it.each([
    [{ total: 0, free: 0 }, null],
    [{ total: -1, free: 0 }, null],
    [{ total: 1000, free: 250 }, { used: 750, pct: 75 }],
    [{ total: 3, free: 2 }, { used: 1, pct: 33 }],
  ])('%o -> %o', (drive, want) => {
    expect(driveUsage(drive)).toEqual(want);
  });
});

describe('formatDate', () => {
  it('shows a dash for no date', () => {
    expect(formatDate(0)).toBe('–');
    expect(formatDate(undefined)).toBe('–');
  });
});
