// The order tracks play in: straight or shuffled, with the pass that follows a wrap.
export type Repeat = 'off' | 'all' | 'one';

export interface OrderEntry {
  index: number;
  /** The entry starts a new pass over the queue. */
  wrap: boolean;
}

/**
 * A Fisher-Yates permutation of 0..count-1. A `first` within range is moved to the front;
 * otherwise a permutation that begins with `avoid` has its front swapped away.
 */
export function shuffleOrder(count: number, first = -1, avoid = -1, rand: () => number = Math.random): number[] {
  const order = Array.from({ length: Math.max(0, count) }, (_, i) => i);
  const pick = (n: number) => Math.min(n - 1, Math.floor(rand() * n));
  for (let i = order.length - 1; i > 0; i--) {
    const j = pick(i + 1);
    [order[i], order[j]] = [order[j], order[i]];
  }
  if (first >= 0 && first < order.length) {
    order.splice(order.indexOf(first), 1);
    order.unshift(first);
  } else if (avoid >= 0 && order.length > 1 && order[0] === avoid) {
    const j = 1 + pick(order.length - 1);
    [order[0], order[j]] = [order[j], order[0]];
  }
  return order;
}

export class PlayOrder {
  order: number[] = [];
  pos = -1;
  shuffle = false;
  private upcoming: number[] | null = null;

  constructor(private readonly rand: () => number = Math.random) {}

  reset(count: number, current: number): void {
    this.order = this.shuffle ? shuffleOrder(count, current, -1, this.rand) : Array.from({ length: count }, (_, i) => i);
    this.upcoming = null;
    this.pos = this.order.indexOf(current);
  }

  peek(current: number, repeat: Repeat, auto: boolean): OrderEntry | null {
    if (!this.order.length) return null;
    if (auto && repeat === 'one' && current >= 0) return { index: current, wrap: false };
    if (this.pos + 1 < this.order.length) return { index: this.order[this.pos + 1], wrap: false };
    if (repeat === 'off') return null;
    if (this.shuffle) {
      this.upcoming ??= shuffleOrder(this.order.length, -1, current, this.rand);
      return { index: this.upcoming[0], wrap: true };
    }
    return { index: this.order[0], wrap: true };
  }

  commit(entry: OrderEntry): void {
    if (entry.wrap && this.upcoming) {
      this.order = this.upcoming;
      this.upcoming = null;
    }
    this.pos = this.order.indexOf(entry.index);
  }

  /** Follows a track played by choice rather than by the order. */
  follow(index: number): void {
    this.pos = this.order.indexOf(index);
  }

  previous(): number {
    if (!this.order.length) return -1;
    return this.order[Math.max(0, this.pos - 1)];
  }
}
