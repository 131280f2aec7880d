// Runs the analysis worklet outside a browser: the audio-thread globals it expects, fed
// with a file's samples as sox decodes them, 128 frames a render quantum. Used by the
// tests and by bench/music.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const WORKLET = fileURLToPath(new URL('../../src/music/vj-analyzer.js', import.meta.url));
const QUANTUM = 128;

let registered = null;
const g = globalThis;

/** Loads the worklet module into this process once, as the audio thread would. */
export async function loadProcessor(sr) {
  g.sampleRate = sr;
  if (!registered) {
    g.AudioWorkletProcessor = class {
      port = { postMessage: () => undefined, onmessage: null };
    };
    g.registerProcessor = (name, cls) => {
      if (name === 'vj-analyzer') registered = cls;
    };
    await import(`${pathToFileURL(WORKLET).href}?shim`);
  }
  if (!registered) throw new Error('the worklet registered no "vj-analyzer"');
  return registered;
}

/** Two channels of 32-bit samples, as sox decodes the file. */
export function decode(file, sr) {
  const raw = execFileSync('sox', [file, '-t', 'f32', '-e', 'floating-point', '-r', String(sr), '-c', '2', '-'], { maxBuffer: 1 << 30 });
  const all = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  const n = all.length / 2;
  const l = new Float32Array(n);
  const r = new Float32Array(n);
  for (let i = 0; i < n; i++) {
    l[i] = all[2 * i];
    r[i] = all[2 * i + 1];
  }
  return [l, r];
}

/** Feeds the samples through a fresh processor; `first` is posted to it before the audio. */
export async function analyse(channels, sr, first) {
  const Processor = await loadProcessor(sr);
  const messages = [];
  const proc = new Processor();
  proc.port.postMessage = (m) => messages.push(m);
  if (first !== undefined) proc.port.onmessage?.({ data: first });
  const n = channels[0].length;
  for (let at = 0; at + QUANTUM <= n; at += QUANTUM) {
    g.currentTime = at / sr;
    const block = channels.map((c) => c.subarray(at, at + QUANTUM));
    if (proc.process([block]) !== true) throw new Error('the processor asked to stop');
  }
  return { messages, seconds: n / sr };
}

/**
 * A click track made by sox: a falling kick on every beat and a noise snare on beats 2
 * and 4, over a quiet pink-noise bed (without one, aubio loses the beat between clicks).
 */
export function clickTrack(file, bpm, seconds, sr = 44100) {
  const dir = mkdtempSync(join(tmpdir(), 'zelto-click-'));
  const f = (n) => n.toFixed(6);
  const beat = 60 / bpm;
  const sox = (...args) => execFileSync('sox', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const at = (name) => join(dir, name);
  const base = ['-n', '-r', String(sr), '-c', '1'];
  try {
    sox(...base, at('k.wav'), 'synth', '0.12', 'sine', '100-40', 'fade', '0', '0.12', '0.1', 'gain', '-2', 'pad', '0', f(beat - 0.12));
    sox(...base, at('s.wav'), 'synth', '0.08', 'whitenoise', 'bandpass', '1800', '1000h', 'fade', '0', '0.08', '0.07', 'gain', '-4', 'pad', '0', f(beat - 0.08));
    sox('-m', at('k.wav'), at('s.wav'), at('ks.wav'));
    sox(at('k.wav'), at('ks.wav'), at('k.wav'), at('ks.wav'), at('bar.wav'));
    const bars = Math.max(1, Math.round(seconds / (4 * beat)));
    sox(at('bar.wav'), at('loop.wav'), 'repeat', String(bars - 1));
    sox(...base, at('bed.wav'), 'synth', f(bars * 4 * beat), 'pinknoise', 'gain', '-35');
    sox('-m', at('loop.wav'), at('bed.wav'), file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** What aubio makes of the file's tempo, in bpm. */
export function aubioTempo(file) {
  const out = execFileSync('aubio', ['tempo', file], { encoding: 'utf8' });
  const m = out.match(/([0-9.]+) bpm/);
  if (!m) throw new Error(`aubio tempo said: ${out}`);
  return Number(m[1]);
}
