import { describe, expect, it } from 'vitest';
import { driveName, driveOf, fastCapable, lastMapParts, sampleParts, SAMPLE } from '../src/home/home';
import { readPercent, usedBytesFor } from '../src/workspace/scan';
import { cacheChoice } from '../src/settings/settings';
import type { Drive } from '../src/common/state';
import { codecNames } from '../src/viewers/codecs';
import { treemapItems } from '../src/workspace/workspace';
import type { CategoryView, FolderView, ScanView } from '../src/view';

const drive = (path: string, fast: boolean, total = 100, free = 40): Drive => ({ path, label: '', fs: 'NTFS', kind: 'fixed', total, free, fast_scan: fast });
const DRIVES = [drive('C:\\', true), drive('D:\\', false), drive('/', false), drive('/media/usb/', true)];

describe('drives', () => {
  it.each([
    ['c:\\', 'C:'],
    ['D:\\Games', 'D:'],
    ['/media/usb', '/media/usb'],
    ['\\\\NAS\\media', '\\\\NAS\\media'],
  ])('name of %s is %s', (path, want) => expect(driveName(path)).toBe(want));

  it.each([
    ['C:\\Games', true],
    ['c:\\games', true],
    ['D:\\Games', false],
    ['/media/usb/photos', true],
    ['/home/me', false],
    ['', false],
  ])('%s is fast-capable: %s', (root, want) => expect(fastCapable(root, DRIVES)).toBe(want));

  it('finds the drive of a root by its longest path', () => {
    expect(driveOf('/media/usb/x', DRIVES)?.path).toBe('/media/usb/');
    expect(driveOf('/home', DRIVES)?.path).toBe('/');
  });

  it.each([
    ['C:\\', 60],
    ['c:', 60],
    ['C:\\Games', null],
    ['/media/usb', 60],
  ])('used bytes for the bar of %s: %s', (root, want) => expect(usedBytesFor(root, DRIVES)).toBe(want));

  it.each([
    [50, 100, 50],
    [150, 100, 99],
    [5, null, null],
    [5, 0, null],
  ])('read bar for %d of %s bytes: %s', (bytes, used, want) => expect(readPercent(bytes, used)).toBe(want));
});

const folder = (bytes: number): FolderView => ({ path: `/f${bytes}`, name: `f${bytes}`, bytes, total_bytes: bytes, files: 1, newest: null, state: 'confirmed', share: 1 });
const cat = (id: string, bytes: number, top: number[], loose: number | null = null): CategoryView => ({
  id, bytes, folders: top.length, confidence: 0.8, hint: 'move', chips: [], top: top.map(folder), loose: loose === null ? null : { files: 3, bytes: loose },
});

describe('disc parts', () => {
  it.each([
    ['three folders and a remainder', cat('dev', 100, [50, 30, 10]), [50, 30, 10, 10]],
    ['small folders are left in the remainder', cat('dev', 100, [90, 1, 1]), [90, 10]],
    ['nothing qualifies: one part', cat('dev', 100, [1, 1]), [100]],
    ['no remainder above 2 %', cat('dev', 100, [60, 39]), [60, 39]],
    ['an empty category', cat('dev', 0, []), [0]],
  ])('%s', (_, c, want) => expect(lastMapParts(c)).toEqual(want));

  it('splits the sample sizes by their size band', () => {
    expect(sampleParts(312)).toEqual([312 * 0.48, 312 * 0.32, 312 * 0.2]);
    expect(sampleParts(64)).toEqual([64 * 0.62, 64 * 0.38]);
    expect(sampleParts(20)).toEqual([20]);
    expect(SAMPLE.reduce((s, [, , gb]) => s + gb, 0)).toBe(918);
  });
});

describe('cacheChoice', () => {
  it.each([
    [1, 5],
    [5, 5],
    [30, 60],
    [1440, 1440],
    [2000, 10080],
    [20000, 10080],
  ])('%d minutes shows %d', (stored, shown) => expect(cacheChoice(stored)).toBe(shown));
});

describe('treemap items of a map', () => {
  const view = (cats: CategoryView[], other = 0): ScanView => ({
    root: '/', total_bytes: 0, other_bytes: other, dirs: 0, files: 0, errors: 0, scanned_at: 0, categories: cats, mixed: [],
    children: [], fast: false, cached: false, stale: false, network: false, updated_at: null, unknown: false,
  });

  it('takes 14 folders, the loose files and a rest block above 2 %', () => {
    const sizes = Array.from({ length: 16 }, (_, i) => 100 - i);
    const total = sizes.reduce((s, b) => s + b, 0) + 50;
    const [item] = treemapItems(view([cat('game', total, sizes, 20)]));
    expect(item.children).toHaveLength(16);
    expect(item.children.slice(0, 14).every((c) => c.path)).toBe(true);
    expect(item.children[14]).toMatchObject({ id: 'loose', value: 20 });
    expect(item.children[15]).toMatchObject({ id: 'rest', label: '…', value: 85 + 86 + 30 });
  });

  it('leaves out a rest of 2 % or less and adds other as a block of itself', () => {
    const items = treemapItems(view([cat('dev', 102, [100])], 7));
    expect(items[0].children.map((c) => c.id)).toEqual(['/f100']);
    expect(items[1]).toMatchObject({ id: 'other', value: 7, children: [{ id: 'other', value: 7 }] });
  });
});

describe('codecNames', () => {
  it('shows display names once each, unknown ones upper-cased', () => {
    expect(codecNames(['hevc', 'aac', 'aac', 'wmv3'])).toBe('HEVC · AAC · WMV3');
  });
});
