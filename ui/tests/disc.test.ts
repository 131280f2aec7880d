// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { arcPath, discChart, sizeCentre, type DiscItem } from '../src/map/disc';

function parse(svg: string): Document {
  return new DOMParser().parseFromString(svg, 'image/svg+xml');
}

// Start and end angle (degrees clockwise from the top) of an arc path.
function angles(d: string): [number, number] {
  const nums = d.match(/-?\d+(\.\d+)?/g)!.map(Number);
  const at = (x: number, y: number) => ((Math.atan2(y, x) * 180) / Math.PI + 90 + 360) % 360;
  const end = nums.length - 2;
  return [at(nums[0], nums[1]), at(nums[end], nums[end + 1])];
}

const centre = { num: '1', unit: 'GB' };

describe('discChart', () => {
  it('draws the background only for an empty list', () => {
    const doc = parse(discChart([], centre));
    expect(doc.querySelectorAll('.seg, .sub')).toHaveLength(0);
    expect(doc.querySelectorAll('.tick')).toHaveLength(60);
    expect(doc.querySelectorAll('.tick.major')).toHaveLength(12);
    expect([...doc.querySelectorAll('.track')].map((c) => c.getAttribute('r'))).toEqual(['58', '67', '76', '85', '94', '103', '112']);
    expect(doc.querySelectorAll('.sweep .wedge')).toHaveLength(8);
    expect(doc.querySelector('.hub-num')?.textContent).toBe('1');
  });

  it('fills the whole ring with a single item and no gap', () => {
    const doc = parse(discChart([{ id: 'game', value: 5, label: 'Games' }], centre));
    const seg = doc.querySelector('.seg')!;
    const d = seg.getAttribute('d')!;
    expect(d.match(/A/g)).toHaveLength(2);
    expect(d.startsWith('M0.00 -164.00')).toBe(true);
    expect(d.endsWith('0.00 -164.00')).toBe(true);
    expect(seg.getAttribute('stroke')).toBe('var(--c-game)');
    expect(seg.getAttribute('data-cat')).toBe('game');
  });

  it('leaves a hole for an item of 0.4 degrees and draws one just above', () => {
    const total = 900;
    const tiny = (0.4 / 360) * total; // exactly 0.4°
    const items: DiscItem[] = [
      { id: 'work', value: tiny, label: 'w' },
      { id: 'dev', value: total - tiny, label: 'd' },
    ];
    const doc = parse(discChart(items, centre));
    const segs = doc.querySelectorAll('.seg');
    expect(segs).toHaveLength(1);
    const [from] = angles(segs[0].getAttribute('d')!);
    expect(from).toBeCloseTo(0.4 + 0.7, 1);

    const bigger = parse(discChart([{ ...items[0], value: tiny * 1.1 }, items[1]], centre));
    expect(bigger.querySelectorAll('.seg')).toHaveLength(2);
  });

  it('puts gaps of 0.7 degrees at both ends of each arc', () => {
    const doc = parse(discChart([
      { id: 'work', value: 1, label: 'a' },
      { id: 'dev', value: 1, label: 'b' },
    ], centre));
    const [a, b] = [...doc.querySelectorAll('.seg')].map((s) => angles(s.getAttribute('d')!));
    expect(a[0]).toBeCloseTo(0.7, 1);
    expect(a[1]).toBeCloseTo(179.3, 1);
    expect(b[0]).toBeCloseTo(180.7, 1);
    expect(b[1]).toBeCloseTo(359.3, 1);
  });

  it('sets the large-arc flag only past 180 degrees', () => {
    expect(arcPath(164, 0, 180)).toContain(' 0 0 1 ');
    expect(arcPath(164, 0, 181)).toContain(' 0 1 1 ');
  });

  it('marks hot, enterable and dimmed items and fades the inner parts', () => {
    const doc = parse(discChart([
      { id: 'music', value: 10, label: 'Music', parts: [5, 3, 2, 0, 0, 0, 9], dim: true },
      { id: 'D:\\Games', value: 10, label: 'Games', enter: 'D:\\Games', color: 'var(--c-game)' },
    ], centre, { hot: 'music' }));
    const [music, games] = [...doc.querySelectorAll('.seg')];
    expect(music.getAttribute('class')).toBe('seg hot');
    expect(music.getAttribute('opacity')).toBe('0.68');
    expect(games.getAttribute('class')).toBe('seg go');
    expect(games.getAttribute('data-enter')).toBe('D:\\Games');
    expect(games.hasAttribute('data-cat')).toBe(false);
    // Music: parts 5, 3, 2 drawn (zero parts are too narrow; the seventh is beyond six).
    const subs = [...doc.querySelectorAll('.sub')];
    expect(subs.map((s) => s.getAttribute('opacity'))).toEqual(['0.42', '0.35', '0.29', '0.62']);
  });

  it('gives the default tip and escapes labels and ids', () => {
    const evil = '<img src=x onerror=alert(1)>';
    const doc = parse(discChart([{ id: evil, value: 1024, label: evil, enter: `/x/${evil}` }], { num: evil, unit: '' }));
    expect(doc.querySelector('parsererror')).toBeNull();
    expect(doc.querySelector('img')).toBeNull();
    expect(doc.querySelector('.seg title')?.textContent).toBe(`${evil} · 1.0 KB`);
    expect(doc.querySelector('.seg')?.getAttribute('data-enter')).toBe(`/x/${evil}`);
    expect(doc.querySelector('.seg')?.getAttribute('stroke')).toBe('var(--c-imgsrcxonerroralert1)');
  });

  it('turns the sweep only when asked, as a layer of its own with its software ticks', () => {
    expect(discChart([], centre)).not.toContain('is-spinning');
    const doc = parse(discChart([], centre, { spin: 40 }));
    const layer = doc.querySelector('.disc-sweep')!;
    expect(layer.getAttribute('class')).toBe('disc disc-layer disc-sweep is-spinning');
    expect(layer.getAttribute('style')).toBe('animation-duration:40s;--ticks:40');
    expect(layer.querySelectorAll('.sweep .wedge')).toHaveLength(8);
    // The sweep lies above the arcs and below the hub.
    const layers = [...doc.querySelectorAll('svg')];
    expect(layers.map((l) => !!l.querySelector('.outer'))).toEqual([true, false, false]);
    expect(layers.map((l) => !!l.querySelector('.hub'))).toEqual([false, false, true]);
    expect(parse(discChart([], centre, { spin: 2.4 })).querySelector('.disc-sweep')?.getAttribute('style')).toContain('--ticks:8');
  });
});

describe('sizeCentre', () => {
  it.each([
    [918 * 1024 ** 3, { num: '918', unit: 'GB' }],
    [0, { num: '0', unit: 'B' }],
    [1536000, { num: '1.5', unit: 'MB' }],
  ])('%d', (bytes, want) => expect(sizeCentre(bytes)).toEqual(want));
});
