// The analysis worklet over a 60 s click track in Node, beside `aubio tempo` on the same
// file, in one run: wall time of each, how many times faster than real time the worklet
// runs, and the tempo each finds.
//   node bench/music/analyse.mjs [--runs N] [--bpm B] [--seconds S]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { analyse, clickTrack, decode } from '../../ui/tests/music/worklet-shim.mjs';

const opt = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const runs = opt('runs', 5);
const bpm = opt('bpm', 124);
const seconds = opt('seconds', 60);
const SR = 44100;

const dir = mkdtempSync(join(tmpdir(), 'zelto-music-bench-'));
try {
  const file = join(dir, `click-${bpm}.wav`);
  clickTrack(file, bpm, seconds, SR);
  const channels = decode(file, SR);
  const length = channels[0].length / SR;
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

  const ours = [];
  let found = 0;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const run = await analyse(channels, SR);
    ours.push(performance.now() - t0);
    const tempos = run.messages.filter((m) => m.type === 'tempo');
    found = tempos.length ? tempos[tempos.length - 1].bpm : 0;
  }
  const theirs = [];
  let aubio = '';
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = spawnSync('aubio', ['tempo', file], { encoding: 'utf8' });
    theirs.push(performance.now() - t0);
    if (r.status !== 0) throw new Error(`aubio tempo failed: ${r.stderr}`);
    aubio = r.stdout.trim();
  }
  const w = median(ours);
  const a = median(theirs);
  console.log(`track: ${length.toFixed(1)} s click track at ${bpm} bpm, ${SR} Hz, median of ${runs} runs`);
  console.log(`vj-analyzer (node): ${w.toFixed(0)} ms, ${((length * 1000) / w).toFixed(0)}x real time, ${((w / (length * SR / 512)) * 1000).toFixed(1)} us per analysis, tempo ${found.toFixed(2)} bpm`);
  console.log(`aubio tempo:        ${a.toFixed(0)} ms, ${((length * 1000) / a).toFixed(0)}x real time, tempo ${aubio}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
