// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Sample } from '../../src/music/analyser';
import { startVisualHost, type HostDeps, type SignalSource } from '../../src/music/host';
import type { Scene } from '../../src/music/moods';
import type { Pack } from '../../src/music/pack';
import type { FrameRecord, Renderer } from '../../src/music/renderer';

// Animation frames run when the test says so.
let queued: FrameRequestCallback[] = [];
let clock = 0;
beforeEach(() => {
  queued = [];
  clock = 0;
  globalThis.requestAnimationFrame = (cb) => queued.push(cb);
  globalThis.cancelAnimationFrame = () => undefined;
});
afterEach(() => {
  delete (globalThis as { matchMedia?: unknown }).matchMedia;
});

function runFrames(n: number, stepMs = 16) {
  for (let i = 0; i < n; i++) {
    const next = queued;
    queued = [];
    clock += stepMs;
    next.forEach((cb) => cb(clock));
  }
}

const pack = {
  themes: [{ slug: 'space', palette: ['#000000', '#000000', '#000000', '#ffffff'], svg: '<svg/>' }],
  primitives: [],
} as unknown as Pack;

class FakeRenderer implements Renderer {
  frames: FrameRecord[] = [];
  scenes: Scene[] = [];
  reduced: boolean[] = [];
  destroyed = false;
  constructor(
    readonly kind: 'webgl2' | 'canvas2d',
    private readonly failAt = Infinity,
  ) {}
  setPack() {}
  setScene(s: Scene) {
    this.scenes.push(s);
  }
  setReducedMotion(on: boolean) {
    this.reduced.push(on);
  }
  setSafety() {}
  setFixedSize() {}
  frame(f: FrameRecord) {
    if (this.frames.length >= this.failAt) throw new Error('drawing failed');
    this.frames.push(f);
  }
  destroy() {
    this.destroyed = true;
  }
  stats() {
    return {};
  }
}

function setup(opts: { packFails?: boolean; webglFailsAt?: number; canvasThrows?: boolean; noWebgl?: boolean; source?: SignalSource; force2d?: boolean } = {}) {
  const stage = document.createElement('div');
  document.body.appendChild(stage);
  const made: FakeRenderer[] = [];
  const deps: HostDeps = {
    loadPack: () => (opts.packFails ? Promise.reject(new Error('gone')) : Promise.resolve(pack)),
    webgl: () => {
      if (opts.noWebgl) return null;
      const r = new FakeRenderer('webgl2', opts.webglFailsAt);
      made.push(r);
      return r;
    },
    canvas: () => {
      if (opts.canvasThrows) throw new Error('no canvas');
      const r = new FakeRenderer('canvas2d');
      made.push(r);
      return r;
    },
  };
  const source = opts.source ?? { signal: null, playing: true };
  const host = startVisualHost(stage, 'midnight', source, { force2d: opts.force2d }, deps);
  return { stage, host, made };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('visual host', () => {
  it('loads, draws with WebGL2 and reports frames on the first and every 30th', async () => {
    const { stage, made } = setup();
    expect(stage.dataset.renderer).toBe('loading');
    await settle();
    expect(stage.dataset.renderer).toBe('webgl2');
    runFrames(1);
    expect(stage.dataset.frames).toBe('1');
    runFrames(29);
    expect(stage.dataset.frames).toBe('30');
    expect(stage.dataset.level).toBe('0.000');
    expect(made[0].scenes[0].theme).toBe('space');
    // Without analysis the idle beat runs at 0.8 beats a second.
    const f = made[0].frames;
    expect(f[f.length - 1].beat - f[0].beat).toBeCloseTo(0.8 * 0.016 * 29, 5);
    expect(f[5].section).toBe('IDLE');
  });

  it.each([
    ['no WebGL2', { noWebgl: true }, 'canvas2d'],
    ['force2d', { force2d: true }, 'canvas2d'],
    ['the pack fails', { packFails: true }, 'static'],
    ['no renderer works', { noWebgl: true, canvasThrows: true }, 'static'],
  ])('%s: %s', async (_name, opts, mode) => {
    const { stage } = setup(opts);
    await settle();
    runFrames(2);
    expect(stage.dataset.renderer).toBe(mode);
    expect(stage.querySelector('canvas')!.hidden).toBe(mode === 'static');
  });

  it('falls back from a failing WebGL2 frame to the canvas, and from a failing canvas to static', async () => {
    const { stage, made } = setup({ webglFailsAt: 3 });
    await settle();
    runFrames(10);
    expect(stage.dataset.renderer).toBe('canvas2d');
    expect(made[0].destroyed).toBe(true);
    expect(made[1].frames.length).toBeGreaterThan(3);
    const broken = setup({ noWebgl: true });
    await settle();
    (broken.made[0] as unknown as { frame: () => void }).frame = () => {
      throw new Error('x');
    };
    runFrames(2);
    expect(broken.stage.dataset.renderer).toBe('static');
  });

  it('follows a confident beat, else the idle one; features are idle while playing without analysis', async () => {
    let sample: Sample = { features: { bass: 0.5, mid: 0.4, high: 0.3, energy: 0.2, onset: 0, kick: 1, centroid: 0.7 }, beat: 40.25, bpm: 121, confidence: 0.9, level: 0.25, summary: null };
    const signal = { sample: () => sample } as unknown as SignalSource['signal'];
    const src = { signal, playing: true };
    const { host, made } = setup({ source: src });
    await settle();
    runFrames(1);
    const r = made[0];
    expect(r.frames[0].beat).toBe(40.25);
    expect(host.bpm).toBe(121);
    expect(host.level).toBe(0.25);
    // Phrase 1 (beats 32-63): a new scene with seed 54.
    expect(r.scenes.at(-1)!.seed).toBe(54);
    sample = { ...sample, confidence: 0.2 };
    runFrames(1);
    expect(host.bpm).toBe(0);
    // The idle beat jumped to the confident one and runs on from there.
    expect(r.frames[1].beat).toBeCloseTo(40.25 + 0.016 * 0.8, 6);
    expect(r.frames[1].features.bass).toBe(0.5);
  });

  it('draws idle features while playing without a signal and the zero record while paused', async () => {
    const src = { signal: null, playing: true };
    const { made } = setup({ source: src });
    await settle();
    runFrames(1);
    expect(made[0].frames[0].features).toMatchObject({ mid: 0.2, high: 0.12, energy: 0.3, onset: 0, centroid: 0.5 });
    src.playing = false;
    runFrames(1);
    expect(made[0].frames[1].features).toEqual({ bass: 0, mid: 0, high: 0, energy: 0, onset: 0, kick: 0, centroid: 0.5 });
  });

  it('calms the canvas renderer under reduced motion', async () => {
    (globalThis as { matchMedia?: unknown }).matchMedia = () => ({ matches: true, addEventListener() {}, removeEventListener() {} });
    const sample: Sample = { features: { bass: 1, mid: 1, high: 1, energy: 1, onset: 1, kick: 1, centroid: 0.9 }, beat: 10, bpm: 120, confidence: 0.9, level: 0.5, summary: null };
    const signal = { sample: () => sample } as unknown as SignalSource['signal'];
    const { made } = setup({ noWebgl: true, source: { signal, playing: true } });
    await settle();
    runFrames(1);
    const f = made[0].frames[0];
    expect(f.beat).toBeCloseTo(4);
    expect(f.features).toEqual({ bass: 0.35, mid: 0.35, high: 0.35, energy: 0.35, onset: 0.35, kick: 0.35, centroid: 0.9 });
    expect(made[0].scenes[0].master.intensity).toBeCloseTo(0.75 * 0.35);
  });

  it('stops drawing and empties the stage when destroyed', async () => {
    const { stage, host, made } = setup();
    await settle();
    runFrames(2);
    host.destroy();
    runFrames(3);
    expect(made[0].frames).toHaveLength(2);
    expect(made[0].destroyed).toBe(true);
    expect(stage.children).toHaveLength(0);
  });
});
