import { describe, expect, it } from 'vitest';
import { barPercent } from '../src/dialogs/export';

describe('export progress bar', () => {
  it.each([
    [{ done: 1, total: 4, current: '', bytes_done: 500, bytes_total: 1000 }, 50],
    [{ done: 1, total: 3, current: '', bytes_done: 0, bytes_total: 0 }, 33.3],
    [{ done: 0, total: 0, current: '', bytes_done: 0, bytes_total: 0 }, 0],
    [{ done: 2, total: 2, current: '', bytes_done: 1200, bytes_total: 1000 }, 100],
  ])('%o -> %d %%', (p, pct) => {
    expect(barPercent(p)).toBe(pct);
  });
});
