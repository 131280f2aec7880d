// The analysis worklet over a 60 s click track in Node, beside `aubio tempo` on the same
// file, the two in turn round after round: median wall time of each, the median of the
// per-round ratios, how many times faster than real time each runs, and the tempo each finds.
//   node bench/music/analyse.mjs [--runs N] [--bpm B] [--seconds S]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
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

  let found = 0;
  let aubio = '';
  const worklet = async () => {
    const t0 = performance.now();
    const run = await analyse(channels, SR);
    const took = performance.now() - t0;
    const tempos = run.messages.filter((m) => m.type === 'tempo');
    found = tempos.length ? tempos[tempos.length - 1].bpm : 0;
    return took;
  };
  const tempo = () => {
    const t0 = performance.now();
    const r = spawnSync('aubio', ['tempo', file], { encoding: 'utf8' });
    const took = performance.now() - t0;
    if (r.status !== 0) throw new Error(`aubio tempo failed: ${r.stderr}`);
    aubio = r.stdout.trim();
    return took;
  };
  // One warm-up of each, then the two in turn, so that a change of load falls on both.
  await worklet();
  tempo();
  const load = () => loadavg().map((x) => x.toFixed(2)).join(', ');
  const before = load();
  const ours = [];
  const theirs = [];
  for (let i = 0; i < runs; i++) {
    ours.push(await worklet());
    theirs.push(tempo());
  }
  const after = load();
  const w = median(ours);
  const a = median(theirs);
  const ratio = median(ours.map((o, i) => o / theirs[i]));
  console.log(`track: ${length.toFixed(1)} s click track at ${bpm} bpm, ${SR} Hz; ${runs} rounds in turn after one warm-up`);
  console.log(`load average ${before} before, ${after} after, on ${availableParallelism()} processors`);
  console.log(`vj-analyzer (node): median ${w.toFixed(0)} ms, ${((length * 1000) / w).toFixed(0)}x real time, ${((w / (length * SR / 512)) * 1000).toFixed(1)} us per analysis, tempo ${found.toFixed(2)} bpm`);
  console.log(`aubio tempo:        median ${a.toFixed(0)} ms, ${((length * 1000) / a).toFixed(0)}x real time, tempo ${aubio}`);
  console.log(`vj-analyzer / aubio tempo, median of the per-round ratios: ${ratio.toFixed(2)}x`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
