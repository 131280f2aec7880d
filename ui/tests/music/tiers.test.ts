import { describe, expect, it } from 'vitest';
import { AdaptiveScale, deviceTier, FlashGuard, planAt, scaleFor, shed, TIERS, type DeviceInfo, type PlannedLayer } from '../../src/music/tiers';
import { groupSvg, lighten, paletteRamp } from '../../src/music/webgl';

const desktop: DeviceInfo = { renderer: 'NVIDIA GeForce RTX 3070', cores: 16, memoryGb: 8, maxTexture: 32768, mobile: false, floatTargets: true, software: false };

describe('device tier', () => {
  it.each([
    [{}, 'high'],
    [{ renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' }, 'low'],
    [{ renderer: 'Google SwiftShader' }, 'low'],
    [{ renderer: 'Apple GPU', software: true }, 'low'],
    [{ maxTexture: 2048 }, 'low'],
    [{ cores: 2 }, 'low'],
    [{ memoryGb: 2 }, 'low'],
    [{ renderer: 'Adreno (TM) 330' }, 'low'],
    [{ maxTexture: 4096 }, 'mid'],
    [{ cores: 4 }, 'mid'],
    [{ memoryGb: 4 }, 'mid'],
    [{ mobile: true }, 'mid'],
    [{ renderer: 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)' }, 'mid'],
    [{ renderer: 'Intel Arc A770 / NVIDIA GeForce' }, 'high'],
    [{ memoryGb: null }, 'high'],
  ])('%o reads as %s', (change, tier) => {
    expect(deviceTier({ ...desktop, ...change } as DeviceInfo)).toBe(tier);
  });
});

describe('load shedding', () => {
  const layer = (id: string, opacity: number, gpuMs: number, fx: PlannedLayer['fx'] = [], needs: string[] = []): PlannedLayer => ({ id, opacity, gpuMs, fx, needs });

  it('keeps everything that fits the budget', () => {
    const plan = shed([layer('L0', 0.85, 0.4), layer('L1', 0.38, 0.2)], true, TIERS.high);
    expect(plan).toMatchObject({ level: 0, feedback: true, passes: 5 });
    expect(plan.timeMs).toBeCloseTo(0.6 + 0.12 * 5);
    expect(scaleFor(4, plan.timeMs)).toBe(1);
  });

  it('drops effects in order, then the weakest layer nobody needs, never the bottom one', () => {
    const ls = [
      layer('L0', 0.85, 0.8, [{ kind: 'ghost' }, { kind: 'look' }, { kind: 'geometry' }]),
      layer('L1', 0.28, 0.6, [], []),
      layer('L2', 0.48, 0.5, [{ kind: 'look' }], ['L1']),
    ];
    const counts = [0, 1, 2, 3, 4].map((lvl) => {
      const p = planAt(ls, true, lvl, TIERS.low);
      return [p.passes, p.feedback, p.layers.map((l) => l.fx.length)];
    });
    expect(counts).toEqual([
      // the background and output, the feedback, a pass a layer, one an effect
      [2 + 1 + 3 + 4, true, [3, 0, 1]],
      [2 + 1 + 3 + 3, true, [2, 0, 1]],
      [2 + 1 + 3 + 1, true, [1, 0, 0]],
      [2 + 3 + 1, false, [1, 0, 0]],
      [2 + 3, false, [0, 0, 0]],
    ]);
    expect(shed(ls, true, TIERS.low).level).toBe(2);
    // Heavier layers on the low tier (2.5 x cost, least scale 0.4) are too slow even without
    // effects; L1 is the weakest but L2 reads it, so L2 goes.
    const heavy = ls.map((l, i) => ({ ...l, gpuMs: [4, 3, 3][i] }));
    const plan = shed(heavy, true, TIERS.low);
    expect(plan.level).toBe(5);
    expect(plan.layers.map((l) => l.id)).toEqual(['L0', 'L1']);
  });

  it('keeps at most the tier\'s layers', () => {
    const four = ['L0', 'L1', 'L2', 'L3'].map((id) => layer(id, 0.5, 0.01));
    expect(planAt(four, false, 0, TIERS.low).layers).toHaveLength(3);
    expect(planAt(four, false, 0, TIERS.high).layers).toHaveLength(4);
  });
});

describe('adaptive scale', () => {
  const slow = { avgMs: 30, gpuMs: 14, missed: 0.5 };
  const good = { avgMs: 16, gpuMs: null, missed: 0 };

  it('lowers the scale to the least one, then sheds; good readings undo it after the wait', () => {
    const a = new AdaptiveScale(TIERS.mid);
    expect(a.scale).toBeCloseTo(0.85);
    a.reading(slow);
    a.reading(slow);
    a.reading(slow);
    expect(a.scale).toBeCloseTo(0.55);
    a.reading(slow);
    expect(a.scale).toBeCloseTo(0.5);
    a.reading(slow);
    expect(a.level).toBe(1);
    // A slow average alone (no slow GPU, few misses) does not shed.
    a.reading({ avgMs: 19, gpuMs: 5, missed: 0.1 });
    expect(a.level).toBe(1);
    for (let i = 0; i < 3; i++) a.reading(good);
    expect(a.level).toBe(0);
    for (let i = 0; i < 3; i++) a.reading(good);
    expect(a.scale).toBeCloseTo(0.6);
  });

  it('waits twice as long when a slow reading follows an improvement at once, back to 3 long after', () => {
    const a = new AdaptiveScale(TIERS.high);
    for (let i = 0; i < 3; i++) a.reading(good);
    a.reading(slow);
    expect(a.wait).toBe(6);
    for (let i = 0; i < 6; i++) a.reading(good);
    a.reading(slow);
    expect(a.wait).toBe(12);
    for (let i = 0; i < 40; i++) a.reading({ avgMs: 18, gpuMs: 9, missed: 0.1 });
    a.reading(slow);
    expect(a.wait).toBe(3);
  });

  it('never goes above the pixel ceiling nor below 0.25', () => {
    const a = new AdaptiveScale(TIERS.high, () => 0.62);
    expect(a.scale).toBeCloseTo(0.6);
    for (let i = 0; i < 30; i++) a.reading(good);
    expect(a.scale).toBeLessThanOrEqual(0.62);
    const b = new AdaptiveScale({ ...TIERS.low, leastScale: 0.1 });
    for (let i = 0; i < 20; i++) b.reading({ ...slow, gpuMs: null, missed: 0 });
    expect(b.scale).toBeCloseTo(0.25);
  });
});

describe('flash guard', () => {
  it('damps swings of three or more a second and lets go with a 400 ms half-life', () => {
    const g = new FlashGuard();
    let t = 0;
    for (let i = 0; i < 12; i++, t += 100) g.push(t, i % 2 ? 0.9 : 0.1, 0.3);
    expect(g.limit).toBeCloseTo(0.92);
    const held = g.limit;
    for (let i = 0; i < 15; i++, t += 100) g.push(t, 0.5, 0.3);
    // The swings leave the last second, then the limit halves every 400 ms.
    const before = g.limit;
    g.push(t - 100 + 400, 0.5, 0.3);
    expect(g.limit).toBeCloseTo(before / 2);
    expect(before).toBeLessThan(held);
  });

  it('leaves slow changes and small flicker alone, and guards red swings sooner', () => {
    const g = new FlashGuard();
    for (let i = 0; i < 20; i++) g.push(i * 100, 0.5 + (i % 2) * 0.05, 0.3);
    for (let i = 0; i < 6; i++) g.push(2000 + i * 600, i % 2 ? 0.9 : 0.1, 0.3);
    expect(g.damping).toBe(0);
    const red = new FlashGuard();
    for (let i = 0; i < 4; i++) red.push(i * 200, i % 2 ? 0.8 : 0.2, 0.8);
    expect(red.limit).toBe(0);
    expect(red.red).toBeGreaterThan(0);
  });
});

describe('renderer helpers', () => {
  it('ramps the palette with the mid-tone shift, ends fixed', () => {
    const flat = paletteRamp(['#000000', '#ffffff'], 0);
    expect([flat[0], flat[128 * 4], flat[255 * 4]]).toEqual([0, 128, 255]);
    const lifted = paletteRamp(['#000000', '#ffffff'], 0.2);
    expect(lifted[0]).toBe(0);
    expect(lifted[255 * 4]).toBe(255);
    expect(lifted[128 * 4]).toBeGreaterThan(170);
    expect(lighten('#000000', 0.55)).toBe('#8c8c8c');
  });

  it('rasterises one group at a time, and an empty layer for a missing group', () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" id="theme-x" viewBox="0 0 160 100"><defs><linearGradient id="g"/></defs><g id="sky"><rect/></g>\n<g id="mid"><circle/></g>\n<metadata>{"idle":"slow-drift"}</metadata></svg>';
    expect(groupSvg(svg, 'mid')).toBe('<svg width="1600" height="1000" preserveAspectRatio="xMidYMid slice" xmlns="http://www.w3.org/2000/svg" id="theme-x" viewBox="0 0 160 100"><defs><linearGradient id="g"/></defs><g id="mid"><circle/></g>\n</svg>');
    expect(groupSvg(svg, 'far')).not.toContain('<g');
    expect(groupSvg(svg, 'sky')).toContain('<rect/>');
  });
});
