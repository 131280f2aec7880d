// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { DeckPlayer, type Track } from '../../src/music/deck';
import type { Repeat } from '../../src/music/playorder';

type Outcome = 'ok' | 'fail' | 'block' | 'abort';

// An audio element that plays by the table: each URL's play outcome, and whether it
// loads on its own (the metadata probe). Tests move the clock and end tracks.
class FakeAudio extends EventTarget {
  static outcomes = new Map<string, Outcome>();
  static loadsAlone = new Set<string>();
  static srcSets: string[] = [];
  static made: FakeAudio[] = [];
  preload = '';
  crossOrigin: string | null = null;
  loop = false;
  currentTime = 0;
  duration = NaN;
  paused = true;
  ended = false;
  volume = 1;
  gate: Promise<void> | null = null;
  private url = '';
  constructor() {
    super();
    FakeAudio.made.push(this);
  }
  get src() {
    return this.url;
  }
  set src(u: string) {
    this.url = u;
    FakeAudio.srcSets.push(u);
    if (this.preload === 'metadata') queueMicrotask(() => this.dispatchEvent(new Event(FakeAudio.loadsAlone.has(u) ? 'loadedmetadata' : 'error')));
  }
  setAttribute() {}
  removeAttribute() {
    this.url = '';
  }
  load() {}
  async play() {
    if (this.gate) await this.gate;
    const o = FakeAudio.outcomes.get(this.url) ?? 'ok';
    const fail = (name: string) => Object.assign(new Error(name), { name });
    if (o === 'fail' || (o === 'ok' && this.crossOrigin && FakeAudio.loadsAlone.has(this.url))) throw fail('NotSupportedError');
    if (o === 'block') throw fail('NotAllowedError');
    if (o === 'abort') throw fail('AbortError');
    this.paused = false;
    this.ended = false;
    this.duration = 200;
  }
  pause() {
    this.paused = true;
  }
  finish() {
    this.currentTime = this.duration;
    this.paused = true;
    this.ended = true;
    this.dispatchEvent(new Event('ended'));
  }
}

const node = () => ({ connect() {}, disconnect() {}, gain: { value: 1, setTargetAtTime() {} } });
const ctx = { createGain: node, createMediaElementSource: node, destination: {}, currentTime: 0, resume: () => Promise.resolve() } as unknown as AudioContext;

function tracks(...urls: string[]): Track[] {
  return urls.map((u, i) => ({ id: `${i}:${u}`, title: u, url: u, duration: null, playable: true, bytes: 1 }));
}

function player(urls: string[], repeat: Repeat = 'all', outcomes: Record<string, Outcome> = {}) {
  FakeAudio.outcomes = new Map(Object.entries(outcomes));
  FakeAudio.loadsAlone = new Set();
  FakeAudio.srcSets = [];
  FakeAudio.made = [];
  const d = new DeckPlayer(ctx, { volume: 0.5, shuffle: false, repeat, makeAudio: () => new FakeAudio() as unknown as HTMLAudioElement });
  const log = { errors: [] as string[], skips: [] as string[], degraded: 0 };
  d.onError = (k) => log.errors.push(k);
  d.onSkip = (t) => log.skips.push(t.title);
  d.onDegrade = () => log.degraded++;
  const list = tracks(...urls);
  d.setQueue(list, list[0].id);
  return { d, log, list, el: () => d.media as unknown as FakeAudio };
}

// Lets the ended handler's chain of play requests run out.
const drain = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

describe('DeckPlayer', () => {
  it('under repeat off stops after the last track; next then does nothing', async () => {
    const { d, el } = player(['a', 'b'], 'off');
    expect(await d.tryPlay(0)).toBe('ok');
    el().finish();
    await drain();
    expect(d.current?.url).toBe('b');
    el().finish();
    await drain();
    expect(d.current?.url).toBe('b');
    expect(d.playing).toBe(false);
    await d.next(false);
    expect(d.current?.url).toBe('b');
    expect(d.playing).toBe(false);
  });

  it('under repeat one loops the track, while next still moves on', async () => {
    const { d, el } = player(['a', 'b'], 'one');
    await d.tryPlay(0);
    expect(el().loop).toBe(true);
    await d.next(true);
    expect(d.current?.url).toBe('a');
    await d.next(false);
    expect(d.current?.url).toBe('b');
    d.repeat = 'all';
    expect(el().loop).toBe(false);
  });

  it('skips unplayable files, and after a whole pass of failures reports once', async () => {
    const { d, log, list } = player(['a', 'b', 'c'], 'all', { a: 'fail', b: 'fail', c: 'fail' });
    expect(await d.tryPlay(0)).toBe('bad');
    await d.next(false);
    expect(log.skips).toEqual(['a', 'b', 'c']);
    expect(log.errors).toEqual(['failed']);
    expect(list.every((t) => !t.playable)).toBe(true);
    await d.next(false);
    expect(log.errors).toEqual(['failed', 'failed']);
    expect(log.skips).toHaveLength(3);
  });

  it('moves past a bad track to the next good one', async () => {
    const { d, log } = player(['a', 'b', 'c'], 'all', { b: 'fail' });
    await d.tryPlay(0);
    await d.next(false);
    expect(d.current?.url).toBe('c');
    expect(log.skips).toEqual(['b']);
    expect(d.currentIndex).toBe(2);
  });

  it('goes to the previous track within the first 3 s, later restarts the current one', async () => {
    const { d, el } = player(['a', 'b', 'c']);
    await d.tryPlay(1);
    el().currentTime = 2;
    await d.prev();
    expect(d.current?.url).toBe('a');
    el().currentTime = 40;
    await d.prev();
    expect(d.current?.url).toBe('a');
    expect(el().currentTime).toBe(0);
  });

  it('keeps a track the autoplay policy refused loaded and reports "blocked"', async () => {
    const { d, log } = player(['a', 'b'], 'all', { a: 'block' });
    expect(await d.tryPlay(0)).toBe('no');
    expect(log.errors).toEqual(['blocked']);
    expect(d.current?.url).toBe('a');
    expect(d.playing).toBe(false);
    FakeAudio.outcomes.set('a', 'ok');
    await d.toggle();
    expect(d.playing).toBe(true);
  });

  it('lets only the latest of overlapping requests change the deck', async () => {
    const { d } = player(['a', 'b', 'c']);
    let open!: () => void;
    FakeAudio.made[0].gate = new Promise((r) => (open = r));
    const first = d.tryPlay(0);
    const second = d.tryPlay(2);
    expect(await second).toBe('ok');
    open();
    expect(await first).toBe('no');
    expect(d.current?.url).toBe('c');
  });

  it('primes the next track in the last 12 s and starts it without loading again', async () => {
    const { d, el } = player(['a', 'b']);
    await d.tryPlay(0);
    el().currentTime = 180;
    d.tick();
    expect(FakeAudio.srcSets.filter((u) => u === 'b')).toHaveLength(0);
    el().currentTime = 189;
    d.tick();
    d.tick();
    expect(FakeAudio.srcSets.filter((u) => u === 'b')).toHaveLength(1);
    el().finish();
    await drain();
    expect(d.current?.url).toBe('b');
    expect(FakeAudio.srcSets.filter((u) => u === 'b')).toHaveLength(1);
  });

  it('plays a cross-origin file without CORS directly, once, and stays direct', async () => {
    const url = 'http://asset.localhost/t/a.mp3';
    const { d, log } = player([url, 'http://asset.localhost/t/b.mp3']);
    FakeAudio.loadsAlone.add(url);
    expect(await d.tryPlay(0)).toBe('ok');
    expect(log.degraded).toBe(1);
    expect(d.isDirect).toBe(true);
    expect((d.media as unknown as FakeAudio).crossOrigin).toBeNull();
    d.volume = 0.3;
    expect((d.media as unknown as FakeAudio).volume).toBe(0.3);
    // A file that fails in direct mode too is simply bad.
    FakeAudio.outcomes.set('http://asset.localhost/t/b.mp3', 'fail');
    expect(await d.tryPlay(1)).toBe('bad');
    expect(log.degraded).toBe(1);
  });

  it('clamps seeking to the known duration', async () => {
    const { d, el } = player(['a']);
    d.seek(10);
    expect(el().currentTime).toBe(0);
    await d.tryPlay(0);
    d.seek(500);
    expect(el().currentTime).toBe(199.75);
    d.seek(-4);
    expect(el().currentTime).toBe(0);
  });
});
