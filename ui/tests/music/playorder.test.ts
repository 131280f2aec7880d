import { describe, expect, it } from 'vitest';
import { PlayOrder, shuffleOrder, type Repeat } from '../../src/music/playorder';

// A small seeded generator, so shuffled orders are the same on every run.
function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

describe('shuffleOrder', () => {
  it('is a permutation, with the first index in front', () => {
    for (let seed = 1; seed < 30; seed++) {
      const o = shuffleOrder(9, 4, -1, seeded(seed));
      expect([...o].sort()).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
      expect(o[0]).toBe(4);
    }
  });

  it('never begins with the index to avoid, when there is a choice', () => {
    for (let seed = 1; seed < 200; seed++) expect(shuffleOrder(5, -1, 2, seeded(seed))[0]).not.toBe(2);
    expect(shuffleOrder(1, -1, 0, seeded(3))).toEqual([0]);
  });

  it('swaps from the last position down with a uniform pick at or below it', () => {
    // A generator that always answers 0 swaps each position with position 0.
    expect(shuffleOrder(4, -1, -1, () => 0)).toEqual([1, 2, 3, 0]);
    expect(shuffleOrder(4, -1, -1, () => 0.999)).toEqual([0, 1, 2, 3]);
  });
});

describe('PlayOrder', () => {
  const walk = (o: PlayOrder, from: number, repeat: Repeat, steps: number, auto = true) => {
    const seen: number[] = [];
    let cur = from;
    for (let i = 0; i < steps; i++) {
      const e = o.peek(cur, repeat, auto);
      if (!e) break;
      o.commit(e);
      cur = e.index;
      seen.push(cur);
    }
    return seen;
  };

  it.each([
    ['off', [1, 2]],
    ['all', [1, 2, 0, 1]],
    ['one', [0, 0, 0, 0]],
  ] as [Repeat, number[]][])('straight order under repeat %s', (repeat, expected) => {
    const o = new PlayOrder();
    o.reset(3, 0);
    expect(walk(o, 0, repeat, 4)).toEqual(expected);
  });

  it('under repeat one a chosen next still moves on', () => {
    const o = new PlayOrder();
    o.reset(3, 0);
    expect(o.peek(0, 'one', false)).toEqual({ index: 1, wrap: false });
  });

  it('marks the wrap and, shuffled, never starts the new pass with the track that just ended', () => {
    for (let seed = 1; seed < 60; seed++) {
      const o = new PlayOrder(seeded(seed));
      o.shuffle = true;
      o.reset(4, 2);
      expect(o.order[0]).toBe(2);
      const pass = walk(o, 2, 'all', 3);
      const last = pass[2];
      const wrap = o.peek(last, 'all', true)!;
      expect(wrap.wrap).toBe(true);
      expect(wrap.index).not.toBe(last);
      // The upcoming pass is made once: peeking again gives the same entry.
      expect(o.peek(last, 'all', true)).toEqual(wrap);
      o.commit(wrap);
      expect(o.pos).toBe(0);
      expect([...o.order].sort()).toEqual([0, 1, 2, 3]);
    }
  });

  it('goes back one entry, staying on the first', () => {
    const o = new PlayOrder();
    o.reset(3, 2);
    expect(o.previous()).toBe(1);
    o.reset(3, 0);
    expect(o.previous()).toBe(0);
    o.reset(0, -1);
    expect(o.previous()).toBe(-1);
    expect(o.peek(-1, 'all', true)).toBeNull();
  });

  it('starts from the first entry when the current index is not in the order', () => {
    const o = new PlayOrder();
    o.reset(3, -1);
    expect(o.pos).toBe(-1);
    expect(o.peek(-1, 'off', false)).toEqual({ index: 0, wrap: false });
  });
});
