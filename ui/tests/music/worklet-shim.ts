// Runs the analysis worklet outside a browser: the audio-thread globals it expects, fed
// with a file's samples as sox decodes them, 128 frames a render quantum.
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { fileURLToPath } from 'node:url';

export const WORKLET = fileURLToPath(new URL('../../src/music/vj-analyzer.js', import.meta.url));
const QUANTUM = 128;

interface Port {
  postMessage(m: unknown): void;
  onmessage: ((e: { data: unknown }) => void) | null;
}

type ProcessorClass = new () => { port: Port; process(inputs: Float32Array[][]): boolean };

let registered: ProcessorClass | null = null;
const g = globalThis as Record<string, unknown>;

/** Loads the worklet module into this process once, as the audio thread would. */
export async function loadProcessor(sr: number): Promise<ProcessorClass> {
  g.sampleRate = sr;
  if (!registered) {
    let sent: Port | null = null;
    g.AudioWorkletProcessor = class {
      port: Port;
      constructor() {
        this.port = sent ?? { postMessage: () => undefined, onmessage: null };
      }
    };
    g.registerProcessor = (name: string, cls: ProcessorClass) => {
      if (name === 'vj-analyzer') registered = cls;
    };
    await import(`${pathToFileURL(WORKLET).href}?shim`);
    void sent;
  }
  if (!registered) throw new Error('the worklet registered no "vj-analyzer"');
  return registered;
}

/** Two channels of 32-bit samples, as sox decodes the file. */
export function decode(file: string, sr: number): [Float32Array, Float32Array] {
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

export interface Run {
  messages: Record<string, number | string>[];
  seconds: number;
}

/** Feeds the samples through a fresh processor; `first` is posted to it before the audio. */
export async function analyse(channels: Float32Array[], sr: number, first?: unknown): Promise<Run> {
  const Processor = await loadProcessor(sr);
  const messages: Record<string, number | string>[] = [];
  const proc = new Processor();
  proc.port.postMessage = (m: unknown) => messages.push(m as Record<string, number | string>);
  if (first !== undefined) proc.port.onmessage?.({ data: first });
  const n = channels[0].length;
  for (let at = 0; at + QUANTUM <= n; at += QUANTUM) {
    g.currentTime = at / sr;
    const block = channels.map((c) => c.subarray(at, at + QUANTUM));
    if (proc.process([block]) !== true) throw new Error('the processor asked to stop');
  }
  return { messages, seconds: n / sr };
}

/** A click track made by sox: a short noise burst with a low thump on every beat. */
export function clickTrack(file: string, bpm: number, seconds: number, sr = 44100): void {
  const beat = 60 / bpm;
  const beats = Math.round(seconds / beat);
  execFileSync('sox', [
    '-n', '-r', String(sr), '-c', '1', file,
    'synth', '0.03', 'whitenoise', 'synth', '0.03', 'sine', 'amod', '70',
    'fade', '0', '0.03', '0.025', 'pad', '0', (beat - 0.03).toFixed(6),
    'repeat', String(beats - 1), 'gain', '-6',
  ]);
}
