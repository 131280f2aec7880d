// @vitest-environment jsdom
// The theme pack as the build makes it: its table of themes and primitives, each drawing's
// structure, and each primitive compiled by glslangValidator behind the shared prelude.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { buildPack, builtStamp } from '../../build/pack';
import { drawingOf, forgetPack, loadPack, primitiveTier, themeOf, type Pack } from '../../src/music/pack';

const uiDir = join(__dirname, '..', '..');
// glslangValidator is a process a primitive; a loaded machine starts them slowly.
vi.setConfig({ testTimeout: 60_000 });
const built = buildPack(uiDir, new Date('2026-10-31T15:55:04Z'));
const pack = JSON.parse(built.text) as Pack;

const THEMES: [string, number, number[], string[], number[], string][] = [
  ['space', 0, [0.55, 0.15, 0.2, 0.45, 0.4, 0.3], ['#05061a', '#1b1450', '#0a0a1f', '#9fb4ff'], [105, 135], 'pulse-drift'],
  ['nebula', 0, [0.5, 0.35, 0.55, 0.7, 0.1, 0.55], ['#12052a', '#5a1a6e', '#2a0c3a', '#ff8fd1'], [103, 133], 'pulse-drift'],
  ['aurora', 0, [0.35, 0.4, 0.15, 0.4, 0.15, 0.3], ['#031424', '#0b3a4a', '#dfe9f2', '#5dffb0'], [96, 126], 'slow-drift'],
  ['lunar', 0, [0.3, 0.3, 0.25, 0.25, 0.5, 0.15], ['#020308', '#10131f', '#8a8d99', '#f0f0ea'], [94, 124], 'slow-drift'],
  ['desert', 1, [0.45, 0.75, 0.9, 0.25, 0.3, 0.2], ['#2b1a4a', '#f2a65a', '#d98a3d', '#ffe3a3'], [100, 130], 'slow-drift'],
  ['jungle', 1, [0.6, 0.45, 0.55, 0.85, 0.1, 0.55], ['#0d2a1a', '#2f6b3a', '#0b1f12', '#c9ff5d'], [107, 137], 'pulse-drift'],
  ['volcano', 1, [0.85, 0.5, 1, 0.6, 0.2, 0.8], ['#1a0505', '#6b1408', '#140404', '#ff6a1a'], [118, 148], 'pulse-drift'],
  ['snowfield', 1, [0.2, 0.85, 0.1, 0.3, 0.3, 0.15], ['#b9d4ea', '#eef5fb', '#ffffff', '#7fb2e0'], [89, 119], 'slow-drift'],
  ['deepsea', 2, [0.3, 0.15, 0.2, 0.5, 0.15, 0.3], ['#010b1a', '#04304a', '#020812', '#3df2ff'], [94, 124], 'slow-drift'],
  ['beach', 2, [0.5, 0.8, 0.8, 0.35, 0.25, 0.25], ['#ff7e5f', '#feb47b', '#f4d6a0', '#2ec4d6'], [103, 133], 'slow-drift'],
  ['storm', 2, [0.85, 0.3, 0.3, 0.7, 0.35, 0.9], ['#0b0d14', '#2a2f3d', '#11131a', '#d6e4ff'], [118, 148], 'pulse-drift'],
  ['mistforest', 2, [0.25, 0.35, 0.35, 0.6, 0.1, 0.2], ['#1c2a2a', '#4f6b63', '#16201e', '#cfe3d8'], [91, 121], 'slow-drift'],
  ['neoncity', 3, [0.75, 0.5, 0.4, 0.8, 0.8, 0.5], ['#0a0420', '#2a0b4a', '#07040f', '#ff3df2'], [114, 144], 'pulse-drift'],
  ['rooftop', 3, [0.55, 0.55, 0.75, 0.45, 0.6, 0.25], ['#3a1c4a', '#ff9a6a', '#1a1020', '#ffd27a'], [105, 135], 'pulse-drift'],
  ['tunnel', 3, [0.8, 0.3, 0.35, 0.6, 0.95, 0.4], ['#06070a', '#1a1d26', '#050507', '#ffd400'], [116, 146], 'pulse-drift'],
  ['warehouse', 3, [0.95, 0.25, 0.4, 0.7, 0.85, 0.75], ['#0a0a0a', '#1e1a17', '#080808', '#ff2a2a'], [123, 153], 'pulse-drift'],
  ['nightclub', 4, [0.9, 0.35, 0.5, 0.75, 0.75, 0.65], ['#0c0318', '#2b0a3d', '#05010a', '#b04dff'], [121, 151], 'pulse-drift'],
  ['festival', 4, [1, 0.7, 0.65, 0.85, 0.7, 0.6], ['#120a2e', '#3a1e6e', '#0a0614', '#ffcf3d'], [125, 155], 'pulse-drift'],
  ['lounge', 4, [0.25, 0.35, 0.8, 0.35, 0.35, 0.1], ['#1a0f0a', '#3d2418', '#120a07', '#ffb36b'], [91, 121], 'slow-drift'],
  ['disco', 4, [0.75, 0.65, 0.85, 0.6, 0.65, 0.45], ['#2a0a2a', '#6a1a4a', '#140514', '#ffd1f0'], [114, 144], 'pulse-drift'],
  ['synthwave', 5, [0.65, 0.55, 0.6, 0.5, 0.9, 0.3], ['#140030', '#ff2fa0', '#0a0018', '#00f0ff'], [109, 139], 'pulse-drift'],
  ['psychedelic', 5, [0.8, 0.75, 0.7, 0.9, 0.4, 0.95], ['#3a0a6a', '#ff4f9a', '#1a0530', '#fff23d'], [116, 146], 'pulse-drift'],
  ['minimal', 5, [0.3, 0.9, 0.5, 0.1, 1, 0.05], ['#f2f2f0', '#e2e2de', '#d0d0cc', '#111111'], [94, 124], 'slow-drift'],
  ['hologram', 5, [0.6, 0.45, 0.1, 0.65, 0.95, 0.45], ['#020a10', '#06222e', '#01070b', '#29ffd9'], [107, 137], 'pulse-drift'],
];

const PRIMITIVES: [string, string, number, string, [string, number, number, number][], number][] = [
  ['liquid-blobs', 'field', 16, 'screen', [['blobs', 2, 8, 6], ['size', 0.5, 2, 1]], 0.4],
  ['noise-flow', 'field', 16, 'normal', [['scale', 0.8, 6, 2.2], ['opacity', 0.2, 1, 0.7]], 0.8],
  ['drift-dust', 'particle', 16, 'screen', [['density', 4, 30, 12], ['size', 0.5, 2.5, 1]], 0.5],
  ['rising-embers', 'particle', 4, 'add', [['columns', 10, 60, 28], ['size', 0.5, 2.5, 1]], 0.4],
  ['kaleido-shards', 'pattern', 16, 'screen', [['folds', 4, 24, 12], ['width', 0.5, 3, 1]], 0.2],
  ['retro-grid', 'pattern', 4, 'screen', [['columns', 4, 32, 12], ['horizon', 0.3, 0.7, 0.45]], 0.2],
];

describe('the pack module', () => {
  it('has its keys in order, a content hash and its build time', () => {
    expect(Object.keys(pack)).toEqual(['v', 'hash', 'built', 'themes', 'primitives', 'keys', 'pairs', 'thumbs']);
    expect(pack.v).toBe(1);
    expect(pack.hash).toMatch(/^[0-9a-f]{16}$/);
    expect(pack.built).toBe('2026-10-31T15:55:04+00:00');
    expect(builtStamp(new Date('2027-01-02T03:04:05.678Z'))).toBe('2027-01-02T03:04:05+00:00');
    expect(pack.keys).toEqual([]);
    expect(pack.pairs).toEqual([]);
    expect(pack.thumbs).toEqual({ src: `/packs/thumbs/${pack.hash}.webp`, cell: 64, cols: 16 });
    // The hash follows the content, not the clock.
    expect(JSON.parse(buildPack(uiDir, new Date()).text).hash).toBe(pack.hash);
  });

  it('holds the 24 themes of the table, in order', () => {
    expect(pack.themes.map((t) => [t.slug, t.grp, t.mood, t.palette, t.bpm, t.meta.idle])).toEqual(THEMES);
  });

  it.each(THEMES.map((t, i) => [t[0], i] as const))('%s: a drawing of four groups with its data and metadata', (slug, order) => {
    const t = pack.themes[order];
    const doc = new DOMParser().parseFromString(t.svg, 'image/svg+xml');
    const svg = doc.documentElement;
    expect(svg.querySelector('parsererror')).toBeNull();
    expect(svg.getAttribute('id')).toBe(`theme-${slug}`);
    expect(svg.getAttribute('viewBox')).toBe('0 0 160 100');
    expect(svg.getAttribute('data-group')).toBe(String(t.grp));
    expect(svg.getAttribute('data-order')).toBe(String(order));
    expect(svg.getAttribute('data-mood')).toBe(t.mood.map((v) => v.toFixed(2)).join(','));
    expect(svg.getAttribute('data-palette')).toBe(t.palette.join(','));
    expect(svg.getAttribute('data-bpm')).toBe(`${t.bpm[0]}-${t.bpm[1]}`);
    const children = [...svg.children].map((c) => (c.tagName === 'g' ? `g#${c.id}` : c.tagName));
    expect(children.filter((c) => c !== 'defs')).toEqual(['g#sky', 'g#far', 'g#mid', 'g#near', 'metadata']);
    expect(JSON.parse(svg.querySelector('metadata')!.textContent!)).toEqual(t.meta);
    for (const g of svg.querySelectorAll('g[id]')) expect(g.children.length).toBeGreaterThan(0);
    expect(t.meta.exclude.every((e) => e.startsWith('fx:'))).toBe(true);
    expect(drawingOf(t.svg)).not.toContain('metadata');
  });

  it('holds the six primitives of the table', () => {
    expect(
      pack.primitives.map((p) => [p.id, p.kind, p.m.loop.beats, p.m.blend.default, p.m.params.map((q) => [q.name, q.min, q.max, q.default]), p.m.cost.gpuMs]),
    ).toEqual(PRIMITIVES);
    for (const p of pack.primitives) {
      expect(p).toMatchObject({ engine: 'glsl@1', tex: null, bytes: 0, tier: 'preset', lic: { origin: 'original' } });
      expect(p.m).toMatchObject({ id: p.id, kind: p.kind, engine: 'glsl@1' });
      expect(p.m.blend.allowed).toContain(p.m.blend.default);
      const aff = p.aff.map((a) => a[1]);
      expect(aff).toEqual([...aff].sort((a, b) => b - a));
      expect(primitiveTier(p)).toBe('preset');
    }
    expect(primitiveTier({ lic: { origin: 'original' } } as never)).toBe('preset');
    expect(primitiveTier({ lic: { origin: 'community' } } as never)).toBe('extended');
  });

  it('falls back to the first theme for a slug it lacks', () => {
    expect(themeOf(pack, 'nowhere').slug).toBe('space');
  });

  it('loads once a page through the built module, and shares a failure', async () => {
    forgetPack();
    const loaded = await loadPack();
    expect(loaded.themes).toHaveLength(24);
    expect(loaded.hash).toBe(pack.hash);
    expect(loadPack()).toBe(loadPack());
    forgetPack();
    let calls = 0;
    const broken = () => {
      calls++;
      return Promise.reject(new Error('missing'));
    };
    await expect(loadPack(broken)).rejects.toThrow('missing');
    await expect(loadPack(broken)).rejects.toThrow('missing');
    expect(calls).toBe(1);
    forgetPack();
  });
});

describe('the primitives under glslangValidator', () => {
  const dir = mkdtempSync(join(tmpdir(), 'zelto-glsl-'));
  afterAll(() => rmSync(dir, { recursive: true, force: true }));
  const prelude = readFileSync(join(uiDir, 'pack', 'prelude.glsl'), 'utf8');

  it.each(PRIMITIVES.map((p) => p[0]))('%s compiles behind the prelude', (id) => {
    const src = pack.primitives.find((p) => p.id === id)!.src;
    const file = join(dir, `${id}.frag`);
    writeFileSync(file, `#version 300 es\n${prelude}\n${src}\nout vec4 o;\nvoid main() { vec2 r = prim(gl_FragCoord.xy / uRes); o = vec4(r, 0.0, 1.0); }\n`);
    expect(() => execFileSync('glslangValidator', [file], { encoding: 'utf8' })).not.toThrow();
  });

  it('refuses a broken primitive (so a pass above means something)', () => {
    const file = join(dir, 'broken.frag');
    writeFileSync(file, `#version 300 es\n${prelude}\nvec2 prim(vec2 uv) { return uv.xyz; }\nout vec4 o;\nvoid main() { o = vec4(prim(vec2(0.0)), 0.0, 1.0); }\n`);
    expect(() => execFileSync('glslangValidator', [file], { encoding: 'utf8', stdio: 'pipe' })).toThrow();
  });
});
