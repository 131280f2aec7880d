// The page's side of the analysis worklet: its messages become features and a beat clock
// in wall-clock time, sampled once a frame by the visual host.
import workletUrl from './vj-analyzer.js?url';

export interface Features {
  bass: number;
  mid: number;
  high: number;
  energy: number;
  onset: number;
  kick: number;
  centroid: number;
}

export const ZERO_FEATURES: Features = { bass: 0, mid: 0, high: 0, energy: 0, onset: 0, kick: 0, centroid: 0.5 };

export interface BeatSummary {
  beat: number;
  kick: number;
  high: number;
  energy: number;
  quarters: { kick: number; snare: number; hat: number }[];
}

export interface Sample {
  features: Features;
  beat: number;
  bpm: number;
  confidence: number;
  level: number;
  summary: BeatSummary | null;
}

export interface FeatMessage {
  type: 'feat';
  t: number;
  sub: number;
  bass: number;
  mid: number;
  high: number;
  rms: number;
  raw: number;
  centroid: number;
  flux: number;
  onset: number;
  kick: number;
  snare: number;
  hat: number;
}

export interface TempoMessage {
  type: 'tempo';
  t: number;
  bpm: number;
  est: number;
  conf: number;
  beatT: number;
  period: number;
  beatIndex: number;
  beat: number;
  pllConf: number;
}

export const SOUND_RMS = 0.004;

/** The clock the client reads; the audio context in the page, a stand-in in tests. */
export interface AudioClock {
  currentTime: number;
  getOutputTimestamp?: () => AudioTimestamp;
}

export class AnalyserClient {
  private latest: FeatMessage | null = null;
  private tempo: { msg: TempoMessage; at: number } | null = null;
  private kickAt = -Infinity;
  private onsetAt = -Infinity;
  private peaks = { kick: 0, snare: 0, hat: 0 };
  private energy = 0;
  private quietSince: number | null = null;
  private beatNo = -1;
  private summary: BeatSummary | null = null;
  private building: { kick: number; high: number; energy: number; n: number; quarters: { kick: number; snare: number; hat: number }[] } | null = null;
  private readonly port: MessagePort | null;
  private readonly node: AudioNode | null;

  constructor(
    readonly kind: string,
    private readonly clock: AudioClock,
    node: (AudioNode & { port: MessagePort }) | null,
    latency = 0,
    private readonly now: () => number = () => Date.now(),
  ) {
    this.node = node;
    this.port = node?.port ?? null;
    if (this.port) {
      this.port.onmessage = (e: MessageEvent) => this.receive(e.data);
      this.port.postMessage({ latency });
    }
  }

  setTrack(_grid: unknown, _media: HTMLMediaElement | null): void {
    // A new track starts a new tempo search in the worklet's own time; the client keeps on.
    this.tempo = null;
  }

  setInputLatency(seconds: number): void {
    this.port?.postMessage({ latency: seconds });
  }

  /** Audio-context seconds as wall-clock milliseconds. */
  wallMs(t: number): number {
    const ts = this.clock.getOutputTimestamp?.();
    if (ts && Number.isFinite(ts.contextTime) && Number.isFinite(ts.performanceTime) && typeof performance !== 'undefined') {
      return performance.timeOrigin + ts.performanceTime! + (t - ts.contextTime!) * 1000;
    }
    return this.now() - (this.clock.currentTime - t) * 1000;
  }

  receive(data: unknown): void {
    const m = data as FeatMessage | TempoMessage;
    if (!m || typeof m !== 'object') return;
    if (m.type === 'feat') {
      const at = this.wallMs(m.t);
      this.latest = m;
      if (m.kick) this.kickAt = at;
      if (m.onset > 0.3) this.onsetAt = at;
      this.peaks.kick = Math.max(this.peaks.kick, m.kick);
      this.peaks.snare = Math.max(this.peaks.snare, m.snare);
      this.peaks.hat = Math.max(this.peaks.hat, m.hat);
      if (m.raw > SOUND_RMS) this.quietSince = null;
      else this.quietSince ??= at;
    } else if (m.type === 'tempo') {
      this.tempo = { msg: m, at: this.wallMs(m.t) };
    }
  }

  sample(t: number): Sample {
    const f = this.latest;
    const kick = Number.isFinite(this.kickAt) ? Math.exp(-(t - this.kickAt) / 120) : 0;
    const onset = Number.isFinite(this.onsetAt) ? Math.exp(-(t - this.onsetAt) / 90) : 0;
    this.energy += ((f?.rms ?? 0) - this.energy) * 0.02;
    const features: Features = {
      bass: f?.bass ?? 0,
      mid: f?.mid ?? 0,
      high: f?.high ?? 0,
      energy: Math.min(1, this.energy * 1.2),
      onset,
      kick,
      centroid: f?.centroid ?? 0.5,
    };
    let beat = 0;
    let bpm = 0;
    let confidence = 0;
    if (this.tempo) {
      const { msg, at } = this.tempo;
      beat = msg.beat + (t - at) / 1000 / msg.period;
      bpm = msg.bpm;
      confidence = msg.pllConf;
    }
    this.summarise(beat, features);
    this.peaks = { kick: 0, snare: 0, hat: 0 };
    return { features, beat, bpm, confidence, level: f?.rms ?? 0, summary: this.summary };
  }

  /** Per whole beat: its strongest kick, mean high and energy, and each quarter's drum peaks. */
  private summarise(beat: number, f: Features): void {
    if (!this.tempo) return;
    const whole = Math.floor(beat);
    if (whole !== this.beatNo) {
      if (this.building && this.building.n) {
        const b = this.building;
        this.summary = { beat: this.beatNo, kick: b.kick, high: b.high / b.n, energy: b.energy / b.n, quarters: b.quarters };
      }
      this.beatNo = whole;
      this.building = { kick: 0, high: 0, energy: 0, n: 0, quarters: [0, 1, 2, 3].map(() => ({ kick: 0, snare: 0, hat: 0 })) };
    }
    const b = this.building!;
    const q = b.quarters[Math.min(3, Math.max(0, Math.floor((beat - whole) * 4)))];
    b.kick = Math.max(b.kick, this.peaks.kick);
    b.high += f.high;
    b.energy += f.energy;
    b.n++;
    q.kick = Math.max(q.kick, this.peaks.kick);
    q.snare = Math.max(q.snare, this.peaks.snare);
    q.hat = Math.max(q.hat, this.peaks.hat);
  }

  /** How long the sound has stayed at or below the silence level, in ms. */
  silentFor(t: number = this.now()): number {
    return this.quietSince === null ? 0 : Math.max(0, t - this.quietSince);
  }

  stop(): void {
    if (this.port) this.port.onmessage = null;
    this.node?.disconnect();
  }
}

const loaded = new WeakSet<BaseAudioContext>();

/** Loads the worklet into the context once and taps `input` with it. */
export async function startAnalysis(ctx: AudioContext, input: AudioNode): Promise<AnalyserClient> {
  if (!ctx.audioWorklet) throw new Error('no audio worklet');
  if (!loaded.has(ctx)) {
    await ctx.audioWorklet.addModule(workletUrl);
    loaded.add(ctx);
  }
  const node = new AudioWorkletNode(ctx, 'vj-analyzer', {
    numberOfInputs: 1,
    numberOfOutputs: 0,
    channelCount: 2,
    channelCountMode: 'explicit',
  });
  input.connect(node);
  return new AnalyserClient('music', ctx, node, 0);
}
