import { describe, expect, it } from 'vitest';
import { guessMood, moodOf, MOODS, sceneFor } from '../../src/music/moods';
import type { Pack } from '../../src/music/pack';
import { nextRepeat, readSettings } from '../../src/music/settings';
import { clockTime, trackTitle } from '../../src/music/tracks';

describe('stored settings', () => {
  it.each([
    ['{"repeat":"sometimes","volume":7}', { shuffle: false, repeat: 'all', volume: 1, mood: null }],
    ['{"shuffle":"yes","repeat":"one","volume":-2,"mood":"ember"}', { shuffle: false, repeat: 'one', volume: 0, mood: 'ember' }],
    ['{"shuffle":true,"repeat":"off","volume":0.3,"mood":"disco"}', { shuffle: true, repeat: 'off', volume: 0.3, mood: null }],
    ['{"volume":null}', { shuffle: false, repeat: 'all', volume: 0.8, mood: null }],
    ['not json', { shuffle: false, repeat: 'all', volume: 0.8, mood: null }],
    ['[1,2]', { shuffle: false, repeat: 'all', volume: 0.8, mood: null }],
    [null, { shuffle: false, repeat: 'all', volume: 0.8, mood: null }],
  ])('%s', (raw, expected) => {
    expect(readSettings(raw)).toEqual(expected);
  });

  it('cycles repeat off, all, one', () => {
    expect([nextRepeat('off'), nextRepeat('all'), nextRepeat('one')]).toEqual(['all', 'one', 'off']);
  });
});

describe('track names and times', () => {
  it.each([
    ['01 Intro.flac', '01 Intro'],
    ['song.mp3', 'song'],
    ['노래.opus', '노래'],
    ['.mp3', '.mp3'],
    ['take.5.wav', 'take.5'],
    ['readme.longext', 'readme.longext'],
    ['no extension', 'no extension'],
  ])('%s reads as %s', (name, title) => expect(trackTitle(name)).toBe(title));

  it.each([
    [0, '0:00'],
    [59.9, '0:59'],
    [61, '1:01'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
    [-3, '0:00'],
    [NaN, '0:00'],
  ])('%s s shows as %s', (s, shown) => expect(clockTime(s)).toBe(shown));
});

describe('mood guess', () => {
  it.each([
    ['Jazz Standards', 'analog'],
    ['클래식 모음', 'studio'],
    ['xyz', 'midnight'],
    ['Metal and Jazz', 'nocturne'],
    ['R&B classics', 'velvet'],
    ['New Age Sleep', 'coastal'],
    ['newage', 'midnight'],
    ['K-Pop 2024', 'aurora'],
    ['popcorn', 'midnight'],
    ['Hip Hop Gold', 'velvet'],
    ['best_of_rock', 'ember'],
  ])('%s guesses %s', (text, mood) => expect(guessMood(text)).toBe(mood));

  it('reads an unknown id as midnight', () => {
    expect(moodOf('sunny').id).toBe('midnight');
    expect(MOODS.map((m) => m.id)).toEqual(['analog', 'midnight', 'coastal', 'nocturne', 'aurora', 'velvet', 'studio', 'ember']);
  });
});

describe('scenes', () => {
  const prim = (id: string, kind: string, blend: string, defaults: number[]) => ({
    id,
    kind,
    m: { blend: { default: blend }, params: defaults.map((d) => ({ default: d })) },
  });
  const pack = {
    themes: [{ slug: 'space' }, { slug: 'synthwave' }, { slug: 'warehouse' }],
    primitives: [
      prim('noise-flow', 'field', 'normal', [2.2, 0.7]),
      prim('retro-grid', 'pattern', 'screen', [12, 0.45]),
      prim('drift-dust', 'particle', 'screen', [12, 1]),
      prim('liquid-blobs', 'field', 'screen', [6, 1]),
    ],
  } as unknown as Pack;

  it('builds the layers from the loops, rotating their opacities each phrase', () => {
    const rows = [0, 1, 2, 3].map((phrase) => sceneFor(pack, 'midnight', phrase, false));
    expect(rows[0].layers.map((l) => [l.id, l.src, l.blend, l.params])).toEqual([
      ['L0', 'noise-flow', 'normal', [2.2, 0.7]],
      ['L1', 'retro-grid', 'screen', [12, 0.45]],
      ['L2', 'drift-dust', 'screen', [12, 1]],
    ]);
    const opacities = rows.map((s) => s.layers.map((l) => Number(l.opacity.toFixed(2))));
    expect(opacities).toEqual([
      [0.85, 0.38, 0.48],
      [0.85, 0.48, 0.28],
      [0.85, 0.28, 0.38],
      [0.85, 0.38, 0.48],
    ]);
    expect(rows[2]).toMatchObject({ theme: 'synthwave', seed: 55, mode: 'AUTO', fadeBeats: 4, master: { brightness: 0.85, speed: 0.8, intensity: 0.75 } });
  });

  it('drops missing primitives and a second layer of the same kind, and falls back to the first theme', () => {
    // nocturne: noise-flow, kaleido-shards (missing), retro-grid; its theme warehouse is there.
    const n = sceneFor(pack, 'nocturne', 0, false);
    expect(n.layers.map((l) => [l.src, Number(l.opacity.toFixed(2))])).toEqual([['noise-flow', 0.85], ['retro-grid', 0.48]]);
    // aurora: liquid-blobs, kaleido-shards (missing), drift-dust; theme "aurora" is not in this pack.
    const a = sceneFor(pack, 'aurora', 0, false);
    expect(a.theme).toBe('space');
    // A second field layer in the loops is dropped; the next loop keeps its own position.
    const twoFields = { ...pack, primitives: pack.primitives.map((p) => (p.id === 'retro-grid' ? { ...p, kind: 'field' } : p)) } as Pack;
    const m = sceneFor(twoFields, 'midnight', 0, false);
    expect(m.layers.map((l) => [l.id, l.src, Number(l.opacity.toFixed(2))])).toEqual([['L0', 'noise-flow', 0.85], ['L2', 'drift-dust', 0.48]]);
  });

  it('scales intensity and speed under reduced motion', () => {
    const s = sceneFor(pack, 'studio', 0, true);
    expect(s.master.intensity).toBeCloseTo(0.35 * 0.35);
    expect(s.master.speed).toBeCloseTo(0.25 * 0.4);
    expect(s.palette).toEqual(['#0c110c', '#313c2c', '#6f815e', '#cfdcb9']);
  });
});
