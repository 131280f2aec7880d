import { describe, expect, it } from 'vitest';
import { emit, invoke, port, textsFor } from '../src/preview/preview';

describe('simulated back end', () => {
  it('answers unknown commands with err-generic and the command name', async () => {
    await expect(invoke('last_scan')).rejects.toEqual({ code: 'err-generic', detail: 'preview: last_scan' });
    await expect(invoke('toString')).rejects.toEqual({ code: 'err-generic', detail: 'preview: toString' });
  });

  it.each([
    ['de', 'de'],
    ['en-US', 'en'],
    ['pt_BR', 'pt'],
    ['ZH', 'zh'],
    ['eng', 'ko'],
    ['', 'ko'],
    [undefined, 'ko'],
  ])('app_info for %s answers locale %s', async (lang, want) => {
    const info = (await invoke('app_info', { lang })) as { locale: string; locales: [string, string][]; texts: Record<string, string> };
    expect(info.locale).toBe(want);
    expect(info.locales.map(([c]) => c)).toEqual(['ko', 'en', 'ja', 'zh', 'es', 'pt', 'fr', 'de']);
    expect(info.texts['app-title']).toBeTruthy();
  });

  it('lists media of the asked kind and one game launcher; opening and launching do nothing', async () => {
    const photos = (await invoke('list_media', { path: '/home/me/Pictures/Wedding', kind: 'image' })) as { path: string; kind: string }[];
    expect(photos.length).toBeGreaterThan(0);
    expect(photos.every((e) => e.kind === 'image' && e.path.startsWith('/home/me/Pictures/Wedding/'))).toBe(true);
    expect(await invoke('list_media', { path: '/home/me/x', kind: 'text' })).toEqual([]);
    const game = '/home/me/.local/share/Steam/steamapps/common/Cyberpunk 2077';
    expect(await invoke('game_launcher', { path: game })).toMatchObject({ kind: 'steam', label: 'Cyberpunk 2077' });
    expect(await invoke('game_launcher', { path: '/home/me/Games/Heroic/Hades' })).toBeNull();
    for (const cmd of ['open_file', 'open_folder', 'reveal_file', 'open_in_vscode', 'launch_game', 'play_video']) {
      expect(await invoke(cmd, { path: game })).toBeNull();
    }
  });

  it('finds duplicates with progress, and plans to hold or link the copies of the picks', async () => {
    const seen: string[] = [];
    const off = await port.listen('dup-progress', (p) => seen.push((p as { stage: string }).stage));
    const found = (await invoke('dup_find', { root: '/media/me/Data', minMb: 64 })) as { groups: { kind: string; copies: { path: string }[] }[]; regenerable: unknown[] };
    expect(seen).toEqual(['walk', 'walk', 'compare', 'compare']);
    expect(found.groups.map((g) => g.kind)).toEqual(['folder', 'file']);
    expect(found.regenerable).toHaveLength(2);
    const [keep, ...remove] = found.groups[1].copies.map((c) => c.path);
    type Reply = { preview: { plan: { ops: Record<string, string>[] } } | null; summary: string };
    const moved = (await invoke('dup_plan', { input: { groups: [{ kind: 'file', keep, remove }], rebuildable: [], link: false }, lang: 'en' })) as Reply;
    expect(moved.summary).toBe('Move 1 items to the holding folder');
    expect(moved.preview!.plan.ops).toEqual([
      expect.objectContaining({ op: 'relocate', mode: 'move', src: remove[0], dst: expect.stringMatching(/^\/home\/me\/Zelto Holding\/duplicates\/\d{4}-\d\d-\d\d-\d+\/home_me_Downloads\//) }),
    ]);
    const linked = (await invoke('dup_plan', { input: { groups: [{ kind: 'file', keep, remove }], rebuildable: [], link: true }, lang: 'en' })) as Reply;
    expect(linked.preview!.plan.ops[0]).toMatchObject({ op: 'replace_with_link', src: remove[0], target: keep });
    const none = (await invoke('dup_plan', { input: { groups: [], rebuildable: [], link: false }, lang: 'en' })) as Reply;
    expect(none).toEqual({ preview: null, summary: 'Nothing to move.', skipped: 0 });
    expect(seen.filter((s) => s === 'verify')).toHaveLength(3);
    off();
    expect(await invoke('dup_cancel')).toBeNull();
  });

  it('overlays the chosen language on English', () => {
    const en = textsFor('en');
    const ko = textsFor('ko');
    expect(Object.keys(ko).sort()).toEqual(Object.keys(en).sort());
    expect(ko['btn-close']).not.toBe(en['btn-close']);
  });

  it('formats counts and answers missing ids with the id', async () => {
    const one = (await invoke('tr_count', { lang: 'en', id: 'plan-done', count: 3 })) as string;
    expect(one).toContain('3');
    expect(one).not.toMatch(/\{/);
    expect(await invoke('tr_count', { lang: 'en', id: 'no-such-id', count: 3 })).toBe('no-such-id');
  });

  it.each([
    [{ cacheMinutes: 0 }, 1],
    [{ cacheMinutes: 99999 }, 10080],
    [{ cacheMinutes: 'soon' }, 1440],
    [{ cacheMinutes: 60 }, 60],
  ])('settings_save %o keeps cache_minutes %d', async (args, want) => {
    const view = (await invoke('settings_save', args)) as { cache_minutes: number };
    expect(view.cache_minutes).toBe(want);
  });

  it('returns copies, so callers cannot change its state', async () => {
    const drives = (await invoke('list_drives')) as { label: string }[];
    drives[0].label = 'changed';
    expect(((await invoke('list_drives')) as { label: string }[])[0].label).not.toBe('changed');
  });

  it('delivers events until unlistened', async () => {
    const seen: unknown[] = [];
    const stop = await port.listen('work-progress', (p) => seen.push(p));
    emit('work-progress', { stage: 'run' });
    stop();
    emit('work-progress', { stage: 'end' });
    expect(seen).toEqual([{ stage: 'run' }]);
  });

  it('draws local files as pictures without markup characters of the name', () => {
    const url = port.fileUrl('/home/me/Photos/<b>&cat.jpg');
    expect(url.startsWith('data:image/svg+xml')).toBe(true);
    const svg = decodeURIComponent(url.slice(url.indexOf(',') + 1));
    expect(svg).toContain('b>cat.jpg');
    expect(svg).not.toContain('<b>');
  });
});
