// Two audio elements that take turns, so the next track can load while one plays, fed
// through one output gain (which the analyser taps) and a master volume.
import { PlayOrder, type Repeat } from './playorder';

export interface Track {
  id: string;
  title: string;
  url: string;
  duration: number | null;
  playable: boolean;
  bytes: number;
}

export type PlayAnswer = 'ok' | 'no' | 'bad';
type StartAnswer = 'ok' | 'stale' | 'aborted' | 'blocked' | 'failed';

export const PRIME_AHEAD_S = 12;
const PROBE_GIVE_UP_MS = 8000;

interface Deck {
  el: HTMLAudioElement;
  gain: GainNode | null;
  source: MediaElementAudioSourceNode | null;
  track: Track | null;
}

export interface DeckOptions {
  volume: number;
  shuffle: boolean;
  repeat: Repeat;
  /** Makes the decks' elements (tests give their own). */
  makeAudio?: () => HTMLAudioElement;
  rand?: () => number;
}

function otherOrigin(url: string): boolean {
  if (url.startsWith('blob:') || url.startsWith('data:')) return false;
  try {
    return new URL(url, location.href).origin !== location.origin;
  } catch {
    return false;
  }
}

export class DeckPlayer {
  readonly output: GainNode;
  private readonly master: GainNode;
  private decks: [Deck, Deck];
  private active = 0;
  readonly order: PlayOrder;
  private repeatMode: Repeat;
  private vol: number;
  private direct = false;
  private crossPlayed = false;
  private started = new Set<number>();
  private primed: { deck: number; id: string } | null = null;
  private gen = 0;
  private starting = 0;
  private closed = false;
  private queue: Track[] = [];
  private index = -1;
  private readonly makeAudio: () => HTMLAudioElement;

  onChange: (track: Track | null, el: HTMLAudioElement, isNew: boolean) => void = () => {};
  onSkip: (track: Track) => void = () => {};
  onError: (kind: 'blocked' | 'failed') => void = () => {};
  onDegrade: () => void = () => {};

  constructor(
    private readonly ctx: AudioContext,
    opts: DeckOptions,
  ) {
    this.makeAudio = opts.makeAudio ?? (() => new Audio());
    this.order = new PlayOrder(opts.rand);
    this.order.shuffle = opts.shuffle;
    this.repeatMode = opts.repeat;
    this.vol = Math.min(1, Math.max(0, opts.volume));
    this.output = ctx.createGain();
    this.master = ctx.createGain();
    this.master.gain.value = this.vol;
    this.output.connect(this.master);
    this.master.connect(ctx.destination);
    this.decks = [this.makeDeck(0), this.makeDeck(1)];
  }

  private makeDeck(n: number): Deck {
    const el = this.makeAudio();
    el.preload = 'auto';
    el.setAttribute('playsinline', '');
    const deck: Deck = { el, gain: null, source: null, track: null };
    if (this.direct) {
      el.volume = this.vol;
    } else {
      // The graph reads other origins' samples only through CORS.
      el.crossOrigin = 'anonymous';
      deck.source = this.ctx.createMediaElementSource(el);
      deck.gain = this.ctx.createGain();
      deck.source.connect(deck.gain);
      deck.gain.connect(this.output);
    }
    el.addEventListener('ended', () => {
      if (this.decks[this.active] === deck && deck.track && !this.closed) void this.next(true);
    });
    void n;
    return deck;
  }

  // ------------------------------------------------------------ properties

  get current(): Track | null {
    return this.decks[this.active].track;
  }

  get currentIndex(): number {
    return this.index;
  }

  get tracks(): readonly Track[] {
    return this.queue;
  }

  get playing(): boolean {
    const el = this.media;
    return !!this.current && !el.paused && !el.ended;
  }

  get media(): HTMLAudioElement {
    return this.decks[this.active].el;
  }

  get isDirect(): boolean {
    return this.direct;
  }

  get volume(): number {
    return this.vol;
  }

  set volume(v: number) {
    this.vol = Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0));
    if (this.direct) {
      for (const d of this.decks) d.el.volume = this.vol;
    } else {
      this.master.gain.setTargetAtTime(this.vol, this.ctx.currentTime, 0.015);
    }
  }

  get shuffle(): boolean {
    return this.order.shuffle;
  }

  set shuffle(on: boolean) {
    if (on === this.order.shuffle) return;
    this.order.shuffle = on;
    this.order.reset(this.queue.length, this.index);
  }

  get repeat(): Repeat {
    return this.repeatMode;
  }

  set repeat(r: Repeat) {
    this.repeatMode = r;
    this.media.loop = r === 'one';
  }

  // ------------------------------------------------------------ operations

  setQueue(tracks: Track[], startId: string | null): number {
    this.queue = tracks.filter((t) => t.playable);
    let i = this.queue.findIndex((t) => t.id === startId);
    this.order.reset(this.queue.length, i);
    if (i < 0) i = this.order.order[0] ?? -1;
    this.order.follow(i);
    this.index = i;
    return Math.max(0, i);
  }

  async play(i: number): Promise<boolean> {
    return (await this.tryPlay(i)) === 'ok';
  }

  async tryPlay(i: number): Promise<PlayAnswer> {
    const track = this.queue[i];
    if (!track || this.closed) return 'no';
    const g = ++this.gen;
    const stale = () => g !== this.gen || this.closed;
    this.ctx.resume().catch(() => undefined);
    const a = this.decks[this.active];
    if (this.started.has(this.active) && a.track?.id === track.id) {
      try {
        await a.el.play();
      } catch {
        if (!stale()) this.onError('blocked');
        return 'no';
      }
      if (stale()) return 'no';
      this.index = i;
      this.order.follow(i);
      this.onChange(track, a.el, false);
      return 'ok';
    }
    let target = a.track ? 1 - this.active : this.active;
    let retried = false;
    for (;;) {
      const r = await this.start(target, track, stale);
      if (r === 'stale' || r === 'aborted') return 'no';
      if (r === 'blocked') {
        this.switchTo(target);
        this.index = i;
        this.order.follow(i);
        this.onChange(track, this.decks[target].el, true);
        this.onError('blocked');
        return 'no';
      }
      if (r === 'ok') break;
      if (!retried && !this.direct && !this.crossPlayed && otherOrigin(track.url) && (await this.probe(track.url))) {
        if (stale()) return 'no';
        this.degrade();
        target = 0;
        retried = true;
        continue;
      }
      if (stale()) return 'no';
      this.decks[target].track = null;
      track.playable = false;
      this.onSkip(track);
      return 'bad';
    }
    if (!this.direct && otherOrigin(track.url)) this.crossPlayed = true;
    this.switchTo(target);
    this.started.add(target);
    this.decks[target].el.loop = this.repeatMode === 'one';
    this.index = i;
    this.order.follow(i);
    this.onChange(track, this.decks[target].el, true);
    return 'ok';
  }

  private switchTo(target: number): void {
    if (target !== this.active) this.empty(this.decks[this.active]);
    this.active = target;
  }

  private empty(d: Deck): void {
    d.el.pause();
    d.el.removeAttribute('src');
    d.el.load();
    d.track = null;
  }

  private async start(k: number, track: Track, stale: () => boolean): Promise<StartAnswer> {
    const d = this.decks[k];
    if (!(this.primed && this.primed.deck === k && this.primed.id === track.id)) d.el.src = track.url;
    this.primed = null;
    d.track = track;
    d.el.loop = false;
    try {
      d.el.currentTime = 0;
    } catch {
      // Not seekable before its metadata: it starts at 0 anyway.
    }
    this.starting++;
    try {
      await d.el.play();
    } catch (e) {
      if (stale()) return 'stale';
      const name = (e as { name?: string })?.name;
      if (name === 'AbortError') return 'aborted';
      if (name === 'NotAllowedError') return 'blocked';
      return 'failed';
    } finally {
      this.starting--;
    }
    return stale() ? 'stale' : 'ok';
  }

  /** Whether the file loads by itself, outside the graph. */
  private probe(url: string): Promise<boolean> {
    return new Promise((resolve) => {
      const el = this.makeAudio();
      let timer: ReturnType<typeof setTimeout> | undefined = undefined;
      const done = (ok: boolean) => {
        clearTimeout(timer);
        el.removeAttribute('src');
        resolve(ok);
      };
      timer = setTimeout(() => done(false), PROBE_GIVE_UP_MS);
      el.preload = 'metadata';
      el.addEventListener('loadedmetadata', () => done(true), { once: true });
      el.addEventListener('error', () => done(false), { once: true });
      el.src = url;
    });
  }

  private degrade(): void {
    for (const d of this.decks) {
      this.empty(d);
      d.source?.disconnect();
      d.gain?.disconnect();
    }
    this.direct = true;
    this.started.clear();
    this.primed = null;
    this.active = 0;
    this.decks = [this.makeDeck(0), this.makeDeck(1)];
    this.onDegrade();
  }

  async next(auto = false): Promise<void> {
    let automatic = auto;
    for (let attempt = 0; attempt < this.queue.length; attempt++) {
      const entry = this.order.peek(this.index, this.repeatMode, automatic);
      if (!entry) {
        if (automatic) this.onChange(this.current, this.media, false);
        return;
      }
      if (this.queue[entry.index]?.playable) {
        const r = await this.tryPlay(entry.index);
        if (this.closed) return;
        if (r === 'ok') {
          this.order.commit(entry);
          return;
        }
        if (r === 'no') return;
      }
      this.order.commit(entry);
      this.index = entry.index;
      automatic = false;
    }
    this.onChange(this.current, this.media, false);
    this.onError('failed');
  }

  async prev(): Promise<void> {
    const el = this.media;
    if (this.current && el.currentTime > 3) {
      el.currentTime = 0;
      return;
    }
    const j = this.order.previous();
    if (j < 0) return;
    if (j === this.index && this.current) {
      el.currentTime = 0;
      return;
    }
    await this.tryPlay(j);
  }

  async toggle(): Promise<void> {
    if (!this.current) {
      await this.tryPlay(Math.max(0, this.index));
      return;
    }
    const el = this.media;
    if (el.paused) {
      this.ctx.resume().catch(() => undefined);
      try {
        await el.play();
      } catch {
        this.onError('blocked');
      }
    } else {
      el.pause();
    }
    this.onChange(this.current, el, false);
  }

  pause(): void {
    this.media.pause();
  }

  seek(seconds: number): void {
    const el = this.media;
    if (!Number.isFinite(el.duration)) return;
    el.currentTime = Math.min(Math.max(0, el.duration - 0.25), Math.max(0, seconds));
  }

  /** Loads the next track on the idle deck shortly before the current one ends. */
  tick(): void {
    if (this.starting > 0 || this.closed) return;
    const a = this.decks[this.active];
    const el = a.el;
    if (!a.track || el.paused || !Number.isFinite(el.duration) || el.duration - el.currentTime > PRIME_AHEAD_S) return;
    const entry = this.order.peek(this.index, this.repeatMode, true);
    const t = entry ? this.queue[entry.index] : undefined;
    const idle = 1 - this.active;
    if (!t || !t.playable || t.id === a.track.id) return;
    if (this.primed && this.primed.deck === idle && this.primed.id === t.id) return;
    const d = this.decks[idle];
    d.el.loop = false;
    d.el.src = t.url;
    d.el.load();
    this.primed = { deck: idle, id: t.id };
  }

  destroy(): void {
    this.gen++;
    this.closed = true;
    for (const d of this.decks) {
      this.empty(d);
      d.source?.disconnect();
      d.gain?.disconnect();
    }
    this.output.disconnect();
    this.master.disconnect();
  }
}
