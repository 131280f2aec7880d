// The audio analysis worklet "vj-analyzer": band levels, fluxes, drum hits and the
// centroid every 512 samples, and a phase-locked beat clock once a tempo is found. It runs
// on the audio thread, so buffers are made once and the page is only ever posted to.

export const N = 2048;
export const HOP = 512;
const HALF = N / 2;
const HISTORY = 64;
const FAR_PAST = -1e9;

// ---------------------------------------------------------------- helpers

const scratch = new Float64Array(1024);

function sortedCopy(values) {
  const n = values.length;
  const s = n <= scratch.length ? scratch.subarray(0, n) : new Float64Array(n);
  for (let i = 0; i < n; i++) s[i] = values[i];
  s.sort();
  return s;
}

/** median + k x the mean absolute deviation from it; 0 for an empty history. */
export function spread(values, k) {
  const n = values.length;
  if (!n) return 0;
  const s = sortedCopy(values);
  const med = s[Math.floor(n / 2)];
  let dev = 0;
  for (let i = 0; i < n; i++) dev += Math.abs(values[i] - med);
  return med + (k * dev) / n;
}

export function quantile(values, q) {
  const n = values.length;
  if (!n) return 0;
  return sortedCopy(values)[Math.min(n - 1, Math.floor(q * n))];
}

function push(list, value, cap) {
  list.push(value);
  if (list.length > cap) list.splice(0, list.length - cap);
}

/** In place, iterative radix-2: bit reversal, then butterflies. */
export function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      let t = re[i];
      re[i] = re[j];
      re[j] = t;
      t = im[i];
      im[i] = im[j];
      im[j] = t;
    }
  }
  for (let size = 2; size <= n; size <<= 1) {
    const half = size >> 1;
    const wr = Math.cos((-2 * Math.PI) / size);
    const wi = Math.sin((-2 * Math.PI) / size);
    for (let start = 0; start < n; start += size) {
      let cr = 1;
      let ci = 0;
      for (let k = 0; k < half; k++) {
        const a = start + k;
        const b = a + half;
        const tr = re[b] * cr - im[b] * ci;
        const ti = re[b] * ci + im[b] * cr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
        const nr = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = nr;
      }
    }
  }
}

function lerpAt(values, x) {
  if (x < 0 || x > values.length - 1) return 0;
  const i = Math.floor(x);
  const f = x - i;
  return i + 1 < values.length ? values[i] * (1 - f) + values[i + 1] * f : values[i];
}

/** The best mean of the values sampled every `period` frames, over offsets in `step`s. */
export function comb(values, period, step) {
  let best = -Infinity;
  let bestOffset = 0;
  const end = values.length - 1;
  for (let off = 0; off < period; off += step) {
    let sum = 0;
    let count = 0;
    for (let x = off; x < end; x += period) {
      sum += lerpAt(values, x);
      count++;
    }
    const mean = count ? sum / count : 0;
    if (mean > best) {
      best = mean;
      bestOffset = off;
    }
  }
  return { value: best, offset: bestOffset };
}

export function smoothEnvelope(env) {
  const sigma = 1.2;
  const kernel = [];
  let total = 0;
  for (let k = -4; k <= 4; k++) {
    const g = Math.exp((-0.5 * k * k) / (sigma * sigma));
    kernel.push(g);
    total += g;
  }
  const out = new Float64Array(env.length);
  for (let i = 0; i < env.length; i++) {
    let s = 0;
    for (let k = -4; k <= 4; k++) {
      const j = i + k;
      if (j >= 0 && j < env.length) s += env[j] * kernel[k + 4];
    }
    out[i] = s / total;
  }
  return out;
}

/** Tempo of an onset envelope between 70 and 180 bpm: {bpm, conf, smoothed}. */
export function estimateTempo(env, hopTime) {
  const none = { bpm: 0, conf: 0, smoothed: null };
  const smoothed = smoothEnvelope(env);
  const len = smoothed.length;
  if (len < 16) return none;
  let mean = 0;
  for (let i = 0; i < len; i++) mean += smoothed[i];
  mean /= len;
  const x = new Float64Array(len);
  let energy = 0;
  for (let i = 0; i < len; i++) {
    x[i] = smoothed[i] - mean;
    energy += x[i] * x[i];
  }
  if (energy <= 1e-12) return none;
  const slowest = Math.ceil(60 / (70 * hopTime));
  const lo = Math.max(2, Math.floor(60 / (180 * hopTime)));
  const hi = Math.min(len - 2, slowest * 4);
  const acf = new Float64Array(hi + 2);
  for (let l = lo; l <= hi + 1 && l < len; l++) {
    let s = 0;
    for (let i = 0; i + l < len; i++) s += x[i] * x[i + l];
    acf[l] = ((s / energy) * len) / (len - l);
  }
  const A = (lag) => {
    if (lag < lo || lag > hi + 1) return 0;
    const i = Math.floor(lag);
    const f = lag - i;
    return f === 0 || i + 1 > hi + 1 ? acf[i] : acf[i] * (1 - f) + acf[i + 1] * f;
  };
  let p = -1;
  let best = -Infinity;
  for (let l = lo; l <= Math.min(hi, slowest); l++) {
    const b = 60 / (l * hopTime);
    const prior = Math.exp(-0.5 * (Math.log2(b / 120) / 0.9) ** 2);
    const score = (A(l) + 0.5 * A(2 * l) + 0.5 * A(4 * l) + 0.25 * A(l / 2)) * prior;
    if (score > best) {
      best = score;
      p = l;
    }
  }
  if (p < 0) return none;
  const a = A(p - 1);
  const c = A(p + 1);
  const d = a - 2 * A(p) + c;
  const shift = d < 0 && A(p) >= a && A(p) >= c ? Math.min(0.5, Math.max(-0.5, (0.5 * (a - c)) / d)) : 0;
  let tempo = 60 / ((p + shift) * hopTime);
  if (!(tempo > 0) || !Number.isFinite(tempo)) return none;
  for (let i = 0; i < 8 && tempo < 88 && tempo * 2 <= 180; i++) tempo *= 2;
  for (let i = 0; i < 8 && tempo > 165 && tempo / 2 >= 70; i++) tempo /= 2;
  let winner = tempo;
  let top = -Infinity;
  for (let i = 0; i <= 120; i++) {
    const cand = tempo - 3 + i * 0.05;
    const v = comb(smoothed, 60 / (cand * hopTime), 1).value;
    if (v > top) {
      top = v;
      winner = cand;
    }
  }
  return { bpm: Math.round(winner * 100) / 100, conf: Math.min(1, Math.max(0, A(p))), smoothed };
}

// ---------------------------------------------------------------- beat tracker

export function newTracker(period, reference) {
  return { period, reference, index: 0, confidence: 0, confirmed: -1 };
}

export function trackerTempo(tr, bpm) {
  const p = 60 / bpm;
  if (Math.abs(p - tr.period) > 0.04 * tr.period) {
    tr.period = p;
    tr.confidence /= 2;
  } else {
    tr.period = 0.8 * tr.period + 0.2 * p;
  }
}

function catchUp(tr, t, decay) {
  if (t > tr.reference + 64 * tr.period) {
    const s = Math.floor((t - tr.reference) / tr.period) - 1;
    if (decay) tr.confidence *= 0.9 ** s;
    tr.reference += s * tr.period;
    tr.index += s;
  }
  for (let i = 0; i < 64 && t >= tr.reference + tr.period; i++) {
    if (decay && tr.confirmed < tr.index) tr.confidence *= 0.9;
    tr.reference += tr.period;
    tr.index++;
  }
}

/** Moves the tracker to time t, pulled towards an onset (time or null) of the given strength. */
export function trackerStep(tr, onset, t, strength) {
  if (!(tr.period > 0) || !Number.isFinite(tr.period) || !Number.isFinite(t)) return;
  catchUp(tr, t, true);
  if (onset === null || !(strength > 0)) return;
  const next = tr.reference + tr.period;
  const toNext = Math.abs(onset - next) < Math.abs(onset - tr.reference);
  const m = onset - (toNext ? next : tr.reference);
  const window = 0.15 * tr.period;
  if (tr.confidence < 0.25 && strength >= 0.8 && Math.abs(m) >= window) {
    tr.reference = onset;
    catchUp(tr, t, false);
    tr.confirmed = tr.index;
    tr.confidence = 0.3;
  } else if (Math.abs(m) < window) {
    tr.reference += 0.18 * strength * m;
    tr.period = Math.min(1, Math.max(0.25, tr.period + 0.02 * strength * m));
    tr.confidence = tr.confidence * (1 - 0.1 * strength) + 0.1 * strength * (1 - Math.abs(m) / window);
    tr.confirmed = Math.max(tr.confirmed, toNext ? tr.index + 1 : tr.index);
  } else {
    tr.confidence *= 1 - 0.03 * strength;
  }
}

// ---------------------------------------------------------------- analysis

export class Analysis {
  constructor(sr, post) {
    this.sr = sr;
    this.post = post;
    this.hopTime = HOP / sr;
    this.ring = new Float32Array(N);
    this.write = 0;
    this.since = 0;
    this.frame = new Float32Array(N);
    this.hann = new Float64Array(N);
    for (let i = 0; i < N; i++) this.hann[i] = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (N - 1));
    this.re = new Float64Array(N);
    this.im = new Float64Array(N);
    this.mag = new Float32Array(HALF);
    this.prev = new Float32Array(HALF);
    this.logCur = new Float64Array(HALF);
    this.logPrev = new Float64Array(HALF);
    this.peaks = { sub: 1e-4, bass: 1e-4, mid: 1e-4, high: 1e-4, rms: 1e-4 };
    this.cent = { smooth: null, mean: null, variance: 0.09, count: 0, value: 0.5 };
    this.hist = { flux: [], kick: [], snare: [], hat: [], env: [] };
    this.bandPeak = { kick: 0.01, snare: 0.01, hat: 0.01 };
    this.envLen = Math.round(8 / this.hopTime);
    this.envelope = [];
    this.e1 = 0;
    this.e2 = 0;
    this.level = 0;
    this.lastKick = FAR_PAST;
    this.lastPeak = FAR_PAST;
    this.tracker = null;
    this.lastEstimate = FAR_PAST;
    this.lastTempoMsg = FAR_PAST;
    this.estBpm = 0;
    this.estConf = 0;
    this.misses = 0;
    this.latency = 0;
    const width = sr / N;
    const band = (lo, hi) => [Math.max(1, Math.floor(lo / width)), Math.min(HALF - 1, Math.ceil(hi / width))];
    this.bands = { sub: band(20, 60), bass: band(60, 250), mid: band(250, 2000), high: band(2000, 16000), kick: band(30, 150), snare: band(200, 2500), hat: band(2500, 16000) };
    this.centFrom = Math.max(1, Math.ceil(40 / width));
    this.log2Freq = new Float64Array(HALF);
    for (let k = 1; k < HALF; k++) this.log2Freq[k] = Math.log2(k * width);
  }

  message(data) {
    if (data && typeof data.latency === 'number' && Number.isFinite(data.latency)) this.latency = data.latency;
  }

  /** One render quantum of channels; `now` is the audio time of its first sample. */
  block(channels, now) {
    if (!channels || !channels.length || !channels[0]) return;
    const n = channels[0].length;
    const c = channels.length;
    for (let i = 0; i < n; i++) {
      let s = 0;
      for (let ch = 0; ch < c; ch++) s += channels[ch][i];
      this.ring[this.write] = s / c;
      this.write = (this.write + 1) % N;
    }
    this.since += n;
    if (this.since >= HOP) {
      this.since -= HOP;
      for (let i = 0; i < N; i++) this.frame[i] = this.ring[(this.write + i) % N];
      this.analyse(now + (n - 1) / this.sr - this.latency);
    }
  }

  bandMean(range) {
    const [a, b] = range;
    if (b < a) return 0;
    let s = 0;
    for (let k = a; k <= b; k++) s += this.mag[k];
    return s / (b - a + 1);
  }

  logFlux(a, b) {
    let s = 0;
    for (let k = a; k <= b; k++) {
      const d = this.logCur[k] - this.logPrev[k];
      if (d > 0) s += d;
    }
    return s;
  }

  bandFlux(range) {
    const [a, b] = range;
    return b < a ? 0 : this.logFlux(a, b) / (b - a + 1);
  }

  analyse(t) {
    const { re, im, mag, hopTime, hist } = this;
    for (let i = 0; i < N; i++) {
      re[i] = this.frame[i] * this.hann[i];
      im[i] = 0;
    }
    fft(re, im);
    for (let k = 0; k < HALF; k++) {
      mag[k] = Math.sqrt(re[k] * re[k] + im[k] * im[k]) / N;
      this.logCur[k] = Math.log(1 + 1000 * mag[k]);
    }
    const sub = this.bandMean(this.bands.sub);
    const bass = this.bandMean(this.bands.bass);
    const mid = this.bandMean(this.bands.mid);
    const high = this.bandMean(this.bands.high);
    let sq = 0;
    for (let i = N - HOP; i < N; i++) sq += this.frame[i] * this.frame[i];
    const rms = Math.sqrt(sq / HOP);
    const flux = this.logFlux(1, HALF - 1) / HALF;
    const kickFlux = this.bandFlux(this.bands.kick);
    const snareFlux = this.bandFlux(this.bands.snare);
    const hatFlux = this.bandFlux(this.bands.hat);

    if (rms > 0.001) this.updateCentroid(hopTime);

    this.prev.set(mag);
    this.logPrev.set(this.logCur);
    push(hist.flux, flux, HISTORY);
    push(hist.kick, kickFlux, HISTORY);
    push(hist.snare, snareFlux, HISTORY);
    push(hist.hat, hatFlux, HISTORY);

    const onset = flux > spread(hist.flux, 1.8) && flux > 0.002 ? Math.min(1, flux / (spread(hist.flux, 4) + 1e-6)) : 0;
    this.level += (rms - this.level) * Math.min(1, hopTime);

    let kick = 0;
    if (kickFlux > Math.max(spread(hist.kick, 2.2), 6 * quantile(hist.kick, 0.5)) && kickFlux > 0.02 && t - this.lastKick > 0.18) {
      kick = 1;
      this.lastKick = t;
    }
    const strength = (f, h) => {
      const q = quantile(h, 0.5);
      return f > Math.max(spread(h, 1.8), 6 * q) && f > 0.01 ? Math.min(1, f / (Math.max(spread(h, 4), 8 * q) + 1e-6)) : 0;
    };
    const snare = strength(snareFlux, hist.snare);
    const hat = strength(hatFlux, hist.hat);

    const decay = 0.5 ** (hopTime / 4);
    const bp = this.bandPeak;
    bp.kick = Math.max(bp.kick * decay, kickFlux);
    bp.snare = Math.max(bp.snare * decay, snareFlux);
    bp.hat = Math.max(bp.hat * decay, hatFlux);

    const part = (f, h, peak) => {
      const m = quantile(h, 0.5);
      const floor = 2.5 * m;
      return Math.max(0, f - floor) / Math.max(peak - floor, 6 * m, 0.0001);
    };
    const E = part(kickFlux, hist.kick, bp.kick) + 0.6 * part(snareFlux, hist.snare, bp.snare) + 0.4 * part(hatFlux, hist.hat, bp.hat);
    push(this.envelope, E, this.envLen);

    let onsetTime = null;
    let onsetStrength = 0;
    const P = t - hopTime - N / 2 / this.sr + 0.008;
    if (this.level > 0.001 && this.e1 > this.e2 && this.e1 >= E && this.e1 > Math.max(0.2, spread(hist.env, 2)) && P - this.lastPeak > 0.05) {
      onsetTime = P;
      onsetStrength = Math.min(1, this.e1 / (spread(hist.env, 8) + 1e-6));
      this.lastPeak = P;
    }
    push(hist.env, E, HISTORY);
    this.e2 = this.e1;
    this.e1 = E;

    if (t - this.lastEstimate > 1.5 && this.envelope.length > 0.4 * this.envLen) this.estimate(t);
    if (this.tracker) trackerStep(this.tracker, onsetTime, t, onsetStrength);

    const norm = (key, value) => {
      this.peaks[key] = Math.max(value, this.peaks[key] * 0.9995, 0.00001);
      return Math.min(1, value / this.peaks[key]);
    };
    this.post({
      type: 'feat',
      t,
      sub: norm('sub', sub),
      bass: norm('bass', bass),
      mid: norm('mid', mid),
      high: norm('high', high),
      rms: norm('rms', rms),
      raw: rms,
      centroid: Math.round(this.cent.value * 1000) / 1000,
      flux,
      onset,
      kick,
      snare,
      hat,
    });
    const tr = this.tracker;
    if (tr && t - this.lastTempoMsg > 0.25) {
      this.lastTempoMsg = t;
      this.post({
        type: 'tempo',
        t,
        bpm: 60 / tr.period,
        est: this.estBpm,
        conf: this.estConf,
        beatT: tr.reference,
        period: tr.period,
        beatIndex: tr.index,
        beat: tr.index + (t - tr.reference) / tr.period,
        pllConf: tr.confidence,
      });
    }
  }

  updateCentroid(hopTime) {
    let wsum = 0;
    let sum = 0;
    for (let k = this.centFrom; k < HALF; k++) {
      wsum += this.mag[k] * this.log2Freq[k];
      sum += this.mag[k];
    }
    if (sum <= 1e-9) return;
    const value = wsum / sum;
    const c = this.cent;
    if (c.smooth === null) {
      c.smooth = value;
      c.mean = value;
    }
    c.smooth += (value - c.smooth) * Math.min(1, hopTime / 0.3);
    c.count++;
    const rate = Math.max(hopTime / 20, 1 / c.count);
    c.mean += (c.smooth - c.mean) * rate;
    c.variance += ((c.smooth - c.mean) ** 2 - c.variance) * rate;
    c.value = Math.min(1, Math.max(0, 0.5 + (c.smooth - c.mean) / (4 * Math.max(0.3, Math.sqrt(c.variance)))));
  }

  estimate(t) {
    this.lastEstimate = t;
    const est = estimateTempo(this.envelope, this.hopTime);
    if (!(est.bpm > 0 && est.conf > 0.05)) return;
    this.estBpm = est.bpm;
    this.estConf = est.conf;
    const period = 60 / (est.bpm * this.hopTime);
    const len = est.smoothed.length;
    const found = comb(est.smoothed, period, 0.25).offset;
    const offset = found + Math.floor((len - 1 - found) / period) * period;
    const C = t - (len - 1 - offset) * this.hopTime - N / 2 / this.sr + 0.008;
    if (!this.tracker) {
      this.tracker = newTracker(60 / est.bpm, C);
      return;
    }
    const tr = this.tracker;
    trackerTempo(tr, est.bpm);
    const x = (C - tr.reference) / tr.period;
    const err = Math.abs(x - Math.round(x));
    if (err > 0.15) this.misses++;
    else this.misses = 0;
    if (this.misses >= 2 || (tr.confidence < 0.2 && err > 0.2)) {
      tr.reference = C;
      tr.confidence = Math.min(tr.confidence, 0.3);
      tr.confirmed = tr.index;
      this.misses = 0;
    }
  }
}

// ---------------------------------------------------------------- the processor

/* global AudioWorkletProcessor, registerProcessor, sampleRate, currentTime */
if (typeof AudioWorkletProcessor !== 'undefined' && typeof registerProcessor === 'function') {
  class VjAnalyzer extends AudioWorkletProcessor {
    constructor() {
      super();
      this.analysis = new Analysis(sampleRate, (m) => this.port.postMessage(m));
      this.port.onmessage = (e) => this.analysis.message(e.data);
    }

    process(inputs) {
      const input = inputs[0];
      if (input && input.length) this.analysis.block(input, currentTime);
      return true;
    }
  }
  registerProcessor('vj-analyzer', VjAnalyzer);
}
