// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { treemapSplit, treemapView, type Rect } from '../src/map/treemap';

function split(values: number[], rect: Rect): Rect[] {
  const out: Rect[] = [];
  treemapSplit(values, rect, out);
  return out;
}

const wide = { x: 0, y: 0, w: 160, h: 100 };
const tall = { x: 0, y: 0, w: 100, h: 160 };

describe('treemapSplit', () => {
  it.each([
    ['nothing for an empty range', [], wide, []],
    ['the whole rectangle for one value', [7], wide, [wide]],
    ['two equal values in half', [1, 1], wide, [{ x: 0, y: 0, w: 80, h: 100 }, { x: 80, y: 0, w: 80, h: 100 }]],
    ['3, 1 in a wide rectangle: left three quarters', [3, 1], wide, [{ x: 0, y: 0, w: 120, h: 100 }, { x: 120, y: 0, w: 40, h: 100 }]],
    ['3, 1 in a tall rectangle: top three quarters', [3, 1], tall, [{ x: 0, y: 0, w: 100, h: 120 }, { x: 0, y: 120, w: 100, h: 40 }]],
    ['zero totals split in half', [0, 0], wide, [{ x: 0, y: 0, w: 80, h: 100 }, { x: 80, y: 0, w: 80, h: 100 }]],
  ])('%s', (_, values, rect, want) => {
    expect(split(values as number[], rect)).toEqual(want);
  });

  it('covers the rectangle with areas in proportion, in the values order', () => {
    const values = [50, 20, 10, 10, 5, 3, 2];
    const out = split(values, wide);
    expect(out).toHaveLength(values.length);
    const area = wide.w * wide.h;
    out.forEach((r, i) => expect(r.w * r.h).toBeCloseTo((values[i] / 100) * area, 6));
  });

  it('lays out only the asked range', () => {
    const out: Rect[] = [];
    treemapSplit([9, 1, 1, 9], wide, out, 1, 3);
    expect(out).toEqual([{ x: 0, y: 0, w: 80, h: 100 }, { x: 80, y: 0, w: 80, h: 100 }]);
  });

  it('survives a long skewed range', () => {
    const values = Array.from({ length: 20000 }, (_, i) => 2 ** -Math.min(i, 1000) + 1e-9);
    expect(split(values, wide)).toHaveLength(20000);
  });
});

describe('treemapView', () => {
  const cats = [
    { id: 'dev', label: 'Dev', value: 100, children: [
      { id: 'a', label: 'A', value: 60, path: '/a' },
      { id: 'b', label: 'B', value: 39, path: '/b' },
      { id: 'rest', label: '…', value: 1 },
      { id: 'zero', label: 'Z', value: 0, path: '/z' },
    ] },
    { id: 'game', label: 'Games', value: 300, children: [] },
    { id: 'music', label: 'Music', value: 0, children: [] },
  ];

  function view(hot: string | null, sel: string | null): Document {
    return new DOMParser().parseFromString(treemapView(cats, hot, sel, 'Open'), 'text/html');
  }

  it('places categories largest first and leaves out empty ones', () => {
    const doc = view('dev', null);
    const blocks = [...doc.querySelectorAll<HTMLElement>('.tm-cat')];
    expect(blocks.map((b) => b.dataset.cat)).toEqual(['game', 'dev']);
    expect(blocks[0].getAttribute('style')).toBe('left:0.00%;top:0.00%;width:75.00%;height:100.00%;--cc:var(--c-game);--on-cc:var(--on-c-game, var(--on-cat))');
    expect(blocks[1].className).toBe('tm-cat hot');
    expect(blocks[1].querySelector('.tm-cap')?.textContent).toBe('Dev · 100 B');
  });

  it('marks tiny, rest and selected leaves; only folders are focusable', () => {
    const doc = view(null, '/b');
    const leaves = [...doc.querySelectorAll<HTMLElement>('.tm-leaf')];
    expect(leaves.map((l) => l.className)).toEqual(['tm-leaf', 'tm-leaf is-on', 'tm-leaf tiny rest']);
    expect(leaves.map((l) => l.getAttribute('tabindex'))).toEqual(['0', '0', null]);
    expect(leaves[1].querySelector('.tm-enter')?.textContent).toBe('Open ›');
    expect(leaves[0].title).toBe('A · 60 B');
    expect(doc.querySelectorAll('.tm-enter')).toHaveLength(1);
  });

  it('a tiny leaf keeps its label and size, as text and as the title', () => {
    const html = treemapView(
      [{ id: 'dev', label: 'Dev', value: 1001, children: [
        { id: 'big', label: 'Big', value: 1000, path: '/big' },
        { id: 'small', label: 'Small one', value: 1, path: '/small' },
      ] }],
      null, '/small', 'Open',
    );
    const leaf = new DOMParser().parseFromString(html, 'text/html').querySelector<HTMLElement>('.tm-leaf[data-path="/small"]')!;
    expect(leaf.className).toBe('tm-leaf tiny is-on');
    expect(leaf.querySelector('.tm-name')?.textContent).toBe('Small one');
    expect(leaf.querySelector('.tm-size')?.textContent).toBe('1 B');
    expect(leaf.title).toBe('Small one · 1 B');
  });

  it('escapes labels and paths', () => {
    const evil = '"><img src=x onerror=alert(1)>';
    const html = treemapView([{ id: 'dev', label: evil, value: 1, children: [{ id: 'x', label: evil, value: 1, path: evil }] }], null, null, evil);
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.querySelector('img')).toBeNull();
    expect(doc.querySelector<HTMLElement>('.tm-leaf')?.dataset.path).toBe(evil);
  });
});
