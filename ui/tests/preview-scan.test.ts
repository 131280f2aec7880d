import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, port } from '../src/preview/preview';
import type { ScanView } from '../src/view';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

// Runs the simulated delays; a rejection stays for the caller to check.
async function settle<T>(p: Promise<T>): Promise<T> {
  p.catch(() => {});
  await vi.advanceTimersByTimeAsync(5000);
  return p;
}

const NAS = '/mnt/media';

describe('simulated scans', () => {
  it('asks before a network drive, then answers it from the cache', async () => {
    await expect(settle(invoke('scan_folder', { root: NAS, fresh: true }))).rejects.toEqual({ code: 'scan-network-confirm', detail: NAS });
    const peek = (await settle(invoke('scan_folder', { root: NAS, peek: true }))) as ScanView;
    expect(peek).toMatchObject({ unknown: true, network: true, categories: [] });
    const read = (await settle(invoke('scan_folder', { root: NAS, fresh: true, network: true }))) as ScanView;
    expect(read).toMatchObject({ cached: false, unknown: false, network: true });
    const again = (await settle(invoke('scan_folder', { root: `${NAS}/`, fresh: false }))) as ScanView;
    expect(again.cached).toBe(true);
  });

  it('reports progress, then the classification, and counts the scan in the settings view', async () => {
    await invoke('cache_clear');
    const seen: [string, unknown][] = [];
    const offs = await Promise.all(['scan-progress', 'scan-phase'].map((e) => port.listen(e, (p) => seen.push([e, p]))));
    // A Linux drive offers no whole-drive index: a fast request reads normally.
    const view = (await settle(invoke('scan_folder', { root: '/', fresh: true, fast: true }))) as ScanView;
    offs.forEach((off) => off());
    expect(seen.map(([e]) => e)).toEqual([...Array(6).fill('scan-progress'), ...Array(5).fill('scan-phase')]);
    expect(seen[6][1]).toMatchObject({ phase: 'classify', done: 0, total: view.dirs });
    const progress = seen.filter(([e]) => e === 'scan-progress').map(([, p]) => (p as { bytes: number }).bytes);
    expect(Math.max(...progress)).toBeLessThan(view.total_bytes);
    expect(view.fast).toBe(false);
    expect(view.categories.length).toBeGreaterThan(5);
    expect(view.total_bytes).toBe(view.categories.reduce((s, c) => s + c.bytes, 0) + view.other_bytes);
    expect(((await invoke('settings_get')) as { cache_entries: number }).cache_entries).toBe(1);
    expect(await invoke('cache_clear')).toMatchObject({ cache_entries: 0, cache_minutes: expect.any(Number) });
  });

  it('fails a cancelled scan with scan-cancelled', async () => {
    const scan = invoke('scan_folder', { root: '/media/me/Data', fresh: true });
    const check = expect(scan).rejects.toEqual({ code: 'scan-cancelled', detail: '' });
    await vi.advanceTimersByTimeAsync(300);
    await invoke('cancel_scan');
    await vi.advanceTimersByTimeAsync(5000);
    await check;
  });

  it('gives a folder below a drive a smaller map of its own', async () => {
    const drive = (await settle(invoke('scan_folder', { root: '/media/me/Data', fresh: true }))) as ScanView;
    const sub = (await settle(invoke('scan_folder', { root: '/media/me/Data/Projects/Sample', fresh: true }))) as ScanView;
    expect(sub.total_bytes).toBeLessThan(drive.total_bytes / 10);
    expect(sub.categories[0].top[0].path.startsWith('/media/me/Data/Projects/Sample/')).toBe(true);
    expect(sub.children.every((c) => c.path.startsWith('/media/me/Data/Projects/Sample/'))).toBe(true);
  });
});

describe('simulated browsing', () => {
  it('lists a folder with its parent and kinds', async () => {
    const l = (await settle(invoke('list_folder', { path: '/media/me/Data/Music' }))) as { parent: string; entries: { kind: string; is_dir: boolean }[] };
    expect(l.parent).toBe('/media/me/Data');
    expect(new Set(l.entries.map((e) => e.kind))).toEqual(new Set(['folder', 'text', 'image', 'video', 'subtitle', 'audio', 'other']));
    const root = (await settle(invoke('list_folder', { path: '/' }))) as { parent: string | null };
    expect(root.parent).toBeNull();
    await expect(settle(invoke('list_folder', { path: '' }))).rejects.toMatchObject({ code: 'scan-failed' });
  });

  it.each([
    ['/home/me/x/holiday-01.jpg', 'image', ['taken', 'camera', 'lat', 'lon']],
    ['/home/me/x/theme.flac', 'audio', ['title', 'artist', 'album', 'year']],
    ['/home/me/x/notes.txt', 'text', []],
  ])('inspects %s', async (path, kind, keys) => {
    const f = (await invoke('inspect_file', { path, utcOffset: 3600 })) as { kind: string; meta: [string, string][] };
    expect(f.kind).toBe(kind);
    expect(f.meta.map(([k]) => k)).toEqual(keys);
  });

  it('answers a folder given to inspect_file with issue-source-missing and the path', async () => {
    await expect(invoke('inspect_file', { path: '/home/me/Music' })).rejects.toEqual({ code: 'issue-source-missing', detail: '/home/me/Music' });
  });
});
