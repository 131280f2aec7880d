import { describe, expect, it } from 'vitest';
// @ts-expect-error the worklet is plain JavaScript without declarations
import { comb, estimateTempo, fft, newTracker, quantile, spread, trackerStep, trackerTempo } from '../../src/music/vj-analyzer.js';

const HOP = 512 / 44100;

/** An onset envelope with a pulse every `period` seconds, `seconds` long. */
function pulses(bpm: number, seconds = 8, shift = 0): number[] {
  const n = Math.round(seconds / HOP);
  const env = new Array(n).fill(0);
  for (let t = shift; t < seconds; t += 60 / bpm) {
    const i = Math.round(t / HOP);
    if (i < n) env[i] = 1;
  }
  return env;
}

describe('helpers', () => {
  it('spread is the median plus k mean deviations; quantile picks by floor(q n)', () => {
    expect(spread([], 2)).toBe(0);
    expect(spread([1, 2, 3, 10], 1)).toBe(3 + (2 + 1 + 0 + 7) / 4);
    expect(quantile([5, 1, 3], 0.5)).toBe(3);
    expect(quantile([5, 1, 3], 1)).toBe(5);
    expect(quantile([], 0.5)).toBe(0);
  });

  it('the FFT matches a direct transform', () => {
    const n = 64;
    const x = Array.from({ length: n }, (_, i) => Math.sin(i * 0.7) + 0.3 * Math.cos(i * 2.1) + (i % 5) * 0.01);
    const re = Float64Array.from(x);
    const im = new Float64Array(n);
    fft(re, im);
    for (const k of [0, 1, 7, 31, 63]) {
      let r = 0;
      let m = 0;
      for (let i = 0; i < n; i++) {
        r += x[i] * Math.cos((-2 * Math.PI * k * i) / n);
        m += x[i] * Math.sin((-2 * Math.PI * k * i) / n);
      }
      expect(re[k]).toBeCloseTo(r, 9);
      expect(im[k]).toBeCloseTo(m, 9);
    }
  });

  it('comb finds the offset of a pulse train', () => {
    const v = new Array(40).fill(0);
    for (let i = 3; i < 40; i += 8) v[i] = 1;
    expect(comb(v, 8, 1)).toEqual({ value: 1, offset: 3 });
  });
});

describe('tempo estimator', () => {
  it.each([
    [120, 120],
    [75, 150],
    [100, 100],
    // Folded: below 88 doubled while the double stays within 180, above 165 halved.
    [60, 120],
    [170, 85],
  ])('pulses at %i bpm read as %i', (bpm, expected) => {
    const est = estimateTempo(pulses(bpm), HOP);
    expect(Math.abs(est.bpm - expected)).toBeLessThan(1.5);
    expect(est.conf).toBeGreaterThanOrEqual(0);
    expect(est.conf).toBeLessThanOrEqual(1);
  });

  it('answers no tempo for a flat or short envelope', () => {
    expect(estimateTempo(new Array(400).fill(0), HOP)).toMatchObject({ bpm: 0, conf: 0 });
    expect(estimateTempo(pulses(120).slice(0, 15), HOP)).toMatchObject({ bpm: 0, conf: 0 });
  });
});

describe('beat tracker', () => {
  it('leaves a tracker without a usable period or time unchanged', () => {
    for (const [period, t] of [[0, 1], [NaN, 1], [0.5, NaN], [Infinity, 1]]) {
      const tr = newTracker(period, 0);
      const before = { ...tr };
      trackerStep(tr, 0.5, t, 1);
      expect(tr).toEqual(before);
    }
  });

  it('catches up beat by beat, losing confidence for unconfirmed beats, and skips long gaps at once', () => {
    const tr = newTracker(0.5, 0);
    tr.confidence = 1;
    trackerStep(tr, null, 1.6, 0);
    expect(tr.index).toBe(3);
    expect(tr.reference).toBeCloseTo(1.5);
    expect(tr.confidence).toBeCloseTo(0.9 ** 3);
    const far = newTracker(0.5, 0);
    trackerStep(far, null, 100.1, 0);
    expect(far.index).toBe(200);
    expect(far.reference).toBeCloseTo(100);
  });

  it('pulls towards onsets near a beat and gains confidence', () => {
    const tr = newTracker(0.5, 0);
    let t = 0;
    for (let i = 1; i <= 20; i++) {
      t = i * 0.502;
      trackerStep(tr, t, t + 0.01, 1);
    }
    expect(tr.period).toBeGreaterThan(0.5);
    expect(tr.confidence).toBeGreaterThan(0.5);
    expect(tr.confirmed).toBe(tr.index);
  });

  it('re-anchors on a strong onset far from the beat while unsure', () => {
    const tr = newTracker(0.5, 0);
    trackerStep(tr, 0.25, 0.3, 0.9);
    expect(tr).toMatchObject({ reference: 0.25, confidence: 0.3, confirmed: 0, index: 0 });
    // A weak far onset only costs confidence.
    const sure = newTracker(0.5, 0);
    sure.confidence = 0.8;
    trackerStep(sure, 0.25, 0.3, 0.5);
    expect(sure.reference).toBe(0);
    expect(sure.confidence).toBeCloseTo(0.8 * (1 - 0.015));
  });

  it('takes a new tempo at once when it differs by more than 4 %, else blends it in', () => {
    const tr = newTracker(0.5, 0);
    tr.confidence = 0.8;
    trackerTempo(tr, 121);
    expect(tr.period).toBeCloseTo(0.8 * 0.5 + 0.2 * (60 / 121));
    expect(tr.confidence).toBe(0.8);
    trackerTempo(tr, 100);
    expect(tr.period).toBeCloseTo(0.6);
    expect(tr.confidence).toBe(0.4);
  });
});
