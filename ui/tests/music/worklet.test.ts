// The analysis worklet run as the audio thread runs it, over click tracks made by sox,
// its tempo held against aubio's on the same files.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { aubioTempo, analyse, clickTrack, decode, type Run } from './worklet-shim.mjs';

const SR = 44100;
// Making and analysing the tracks takes seconds, more on a loaded machine.
vi.setConfig({ testTimeout: 120_000 });
const dir = mkdtempSync(join(tmpdir(), 'zelto-worklet-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const runs = new Map<string, Promise<Run>>();
function track(bpm: number, seconds = 20, first?: unknown): Promise<Run> {
  const key = `${bpm}/${seconds}/${JSON.stringify(first)}`;
  if (!runs.has(key)) {
    const file = join(dir, `click-${bpm}-${seconds}.wav`);
    clickTrack(file, bpm, seconds, SR);
    runs.set(key, analyse(decode(file, SR), SR, first));
  }
  return runs.get(key)!;
}

const of = (run: Run, type: string) => run.messages.filter((m) => m.type === type);
const num = (m: Record<string, number | string>, k: string) => m[k] as number;

describe('the analysis worklet over a 120 bpm click track', () => {
  it('posts a "feat" every 512 samples, stamped with its audio time', async () => {
    const run = await track(120);
    const feats = of(run, 'feat');
    expect(feats.length).toBe(Math.floor((Math.floor((run.seconds * SR) / 128) * 128) / 512));
    const first = num(feats[0], 't');
    expect(first).toBeCloseTo((512 - 128 + 127) / SR, 9);
    for (let i = 1; i < feats.length; i++) expect(num(feats[i], 't') - num(feats[i - 1], 't')).toBeCloseTo(512 / SR, 9);
    for (const f of feats) {
      for (const k of ['sub', 'bass', 'mid', 'high', 'rms', 'centroid', 'onset', 'snare', 'hat']) {
        expect(num(f, k)).toBeGreaterThanOrEqual(0);
        expect(num(f, k)).toBeLessThanOrEqual(1);
      }
      expect([0, 1]).toContain(f.kick);
    }
  });

  it('finds the tempo within 10 s and its beat count advances 2 a second', async () => {
    const run = await track(120);
    const tempos = of(run, 'tempo');
    expect(tempos.length).toBeGreaterThan(0);
    // Never before the 8-second envelope is 40 % full.
    expect(num(tempos[0], 't')).toBeGreaterThan(0.4 * 8);
    const early = tempos.filter((m) => num(m, 't') <= 10);
    expect(early.length).toBeGreaterThan(0);
    expect(Math.abs(num(early[early.length - 1], 'bpm') - 120)).toBeLessThan(1.5);
    const late = tempos.filter((m) => num(m, 't') > 12);
    const a = late[0];
    const b = late[late.length - 1];
    const rate = (num(b, 'beat') - num(a, 'beat')) / (num(b, 't') - num(a, 't'));
    expect(rate).toBeCloseTo(2, 1);
    expect(num(b, 'pllConf')).toBeGreaterThan(0.5);
    // Each "tempo" follows the "feat" of the same analysis, at most every 0.25 s.
    for (let i = 1; i < tempos.length; i++) expect(num(tempos[i], 't') - num(tempos[i - 1], 't')).toBeGreaterThan(0.25);
    const idx = run.messages.indexOf(tempos[3]);
    expect(run.messages[idx - 1]).toMatchObject({ type: 'feat', t: tempos[3].t });
  });

  it('flags one kick a beat', async () => {
    const run = await track(120);
    const kicks = of(run, 'feat').filter((m) => m.kick === 1);
    expect(kicks.length).toBeGreaterThan(0.9 * run.seconds * 2);
    expect(kicks.length).toBeLessThanOrEqual(run.seconds * 2 + 1);
  });

  it('moves every time earlier by the latency it is sent', async () => {
    const plain = of(await track(120), 'feat');
    const late = of(await track(120, 20, { latency: 0.05 }), 'feat');
    expect(late.length).toBe(plain.length);
    late.forEach((m, i) => expect(num(plain[i], 't') - num(m, 't')).toBeCloseTo(0.05, 9));
  });
});

describe('the analysis worklet on plain inputs', () => {
  const seconds = (s: number) => new Float32Array(Math.round(s * SR));

  it('gives no kick and centroid 0.5 on silence, and no tempo', async () => {
    const run = await analyse([seconds(6), seconds(6)], SR);
    const feats = of(run, 'feat');
    expect(feats.length).toBeGreaterThan(500);
    expect(feats.every((m) => m.kick === 0 && m.centroid === 0.5 && m.onset === 0)).toBe(true);
    expect(of(run, 'tempo')).toEqual([]);
  });

  it('reads a mono input as its own level, and ignores other messages', async () => {
    const file = join(dir, 'mono.wav');
    execFileSync('sox', ['-n', '-r', String(SR), '-c', '1', file, 'synth', '2', 'sine', '440', 'gain', '-6']);
    const [l] = decode(file, SR);
    const mono = await analyse([l], SR, { hello: 1 });
    const stereo = await analyse([l, l], SR);
    expect(mono.messages).toEqual(stereo.messages);
    const last = of(mono, 'feat').at(-1)!;
    expect(num(last, 'raw')).toBeCloseTo(0.5 / Math.SQRT2, 2);
  });

  it('flags two kicks 0.1 s apart once', async () => {
    const file = join(dir, 'double.wav');
    const kick = ['synth', '0.05', 'sine', '90-40', 'fade', '0', '0.05', '0.04'];
    execFileSync('sox', ['-n', '-r', String(SR), '-c', '1', join(dir, 'one.wav'), ...kick, 'pad', '0', '0.05']);
    execFileSync('sox', ['-n', '-r', String(SR), '-c', '1', join(dir, 'gap.wav'), 'trim', '0', '1.9']);
    execFileSync('sox', [join(dir, 'gap.wav'), join(dir, 'one.wav'), join(dir, 'one.wav'), join(dir, 'gap.wav'), file]);
    const run = await analyse(decode(file, SR), SR);
    const kicks = of(run, 'feat').filter((m) => m.kick === 1);
    expect(kicks.length).toBe(1);
  });
});

describe('tempo beside aubio', () => {
  it.each([90, 105, 120, 135, 150])('%i bpm', async (bpm) => {
    const file = join(dir, `click-${bpm}-30.wav`);
    const run = await track(bpm, 30);
    const tempos = of(run, 'tempo');
    const ours = num(tempos[tempos.length - 1], 'bpm');
    const theirs = aubioTempo(file);
    expect(Math.abs(ours - bpm)).toBeLessThan(1);
    expect(Math.abs(ours - theirs)).toBeLessThan(1);
  });
});
