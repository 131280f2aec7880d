// The visual host: picks a renderer, feeds it a frame a display refresh from the analyser
// (or an idle beat), and falls back from WebGL2 to the canvas to a static background.
import { ZERO_FEATURES, type AnalyserClient, type Features } from './analyser';
import { CanvasRenderer } from './canvas';
import { isMoodId, sceneFor, DEFAULT_MOOD, REDUCED_INTENSITY, REDUCED_SPEED, type MoodId } from './moods';
import { loadPack, type Pack } from './pack';
import { IDLE_BEATS_PER_S, idleFeatures, type Renderer } from './renderer';
import { WebglRenderer } from './webgl';

export interface SignalSource {
  readonly signal: AnalyserClient | null;
  readonly playing: boolean;
}

export interface VisualHost {
  setMood(id: MoodId): void;
  destroy(): void;
  readonly bpm: number;
  readonly level: number;
}

export type Mode = 'loading' | 'webgl2' | 'canvas2d' | 'static';

export const CONFIDENT = 0.5;
const IDLE_PAUSED = 0.35;
const MAX_DT = 0.1;
const PHRASE_BEATS = 32;

let webgl2Works: boolean | null = null;

/** Whether this page can make a WebGL2 context; tried once, the test context released. */
export function canWebgl2(): boolean {
  if (webgl2Works !== null) return webgl2Works;
  try {
    const gl = document.createElement('canvas').getContext('webgl2');
    webgl2Works = !!gl;
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
  } catch {
    webgl2Works = false;
  }
  return webgl2Works;
}

/** What the canvas renderer is given under reduced motion. */
export function calmed(f: Features, beat: number): { features: Features; beat: number } {
  const s = REDUCED_INTENSITY;
  return {
    features: { bass: f.bass * s, mid: f.mid * s, high: f.high * s, energy: f.energy * s, onset: f.onset * s, kick: f.kick * s, centroid: f.centroid },
    beat: beat * REDUCED_SPEED,
  };
}

export interface HostDeps {
  loadPack: () => Promise<Pack>;
  webgl: (canvas: HTMLCanvasElement, reduced: boolean) => Renderer | null;
  canvas: (canvas: HTMLCanvasElement) => Renderer;
}

const defaultDeps: HostDeps = {
  loadPack: () => loadPack(),
  webgl: (canvas, reduced) => {
    if (!canWebgl2()) return null;
    const r = new WebglRenderer(canvas);
    r.setSafety(true);
    r.setReducedMotion(reduced);
    return r;
  },
  canvas: (canvas) => new CanvasRenderer(canvas),
};

export function startVisualHost(stage: HTMLElement, moodId: MoodId, source: SignalSource, options: { force2d?: boolean } = {}, deps: HostDeps = defaultDeps): VisualHost {
  let mood: MoodId = isMoodId(moodId) ? moodId : DEFAULT_MOOD;
  let closed = false;
  let renderer: Renderer | null = null;
  let pack: Pack | null = null;
  let canvas = document.createElement('canvas');
  let phrase = -1;
  let idleBeat = 0;
  let last = 0;
  let frames = 0;
  let raf = 0;
  let bpm = 0;
  let level = 0;
  const motion = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
  let reduced = !!motion?.matches;

  const setMode = (m: Mode) => {
    stage.dataset.renderer = m;
    canvas.hidden = m === 'static';
  };
  const freshCanvas = () => {
    canvas = document.createElement('canvas');
    stage.replaceChildren(canvas);
  };
  freshCanvas();
  setMode('loading');

  const toStatic = () => {
    renderer?.destroy();
    renderer = null;
    setMode('static');
  };

  const setScene = () => {
    if (renderer && pack) renderer.setScene(sceneFor(pack, mood, Math.max(0, phrase), reduced));
  };

  const useCanvas = (): boolean => {
    renderer?.destroy();
    renderer = null;
    freshCanvas();
    try {
      renderer = deps.canvas(canvas);
      renderer.setPack(pack!);
      setMode('canvas2d');
      setScene();
      return true;
    } catch {
      toStatic();
      return false;
    }
  };

  const frame = (nowMs: number) => {
    raf = 0;
    if (closed || !renderer) return;
    if (typeof document !== 'undefined' && document.hidden) return;
    const dt = last ? Math.min(MAX_DT, Math.max(0, (nowMs - last) / 1000)) : 0;
    last = nowMs;
    const playing = source.playing;
    const signal = source.signal;
    const sample = playing && signal ? signal.sample(Date.now()) : null;
    idleBeat += dt * IDLE_BEATS_PER_S * (playing ? 1 : IDLE_PAUSED);
    let beat = idleBeat;
    if (sample && sample.confidence > CONFIDENT) {
      beat = sample.beat;
      idleBeat = beat;
      bpm = sample.bpm;
    } else bpm = 0;
    level = sample ? sample.level : 0;
    const p = Math.max(0, Math.floor(beat / PHRASE_BEATS));
    if (p !== phrase) {
      phrase = p;
      setScene();
    }
    let features = sample ? sample.features : playing ? idleFeatures(beat) : ZERO_FEATURES;
    if (renderer.kind === 'canvas2d' && reduced) ({ features, beat } = calmed(features, beat));
    try {
      renderer.frame({ time: nowMs / 1000, beat, features, section: 'IDLE', epochMs: Date.now() });
    } catch {
      if (renderer.kind === 'webgl2') {
        if (!useCanvas()) return;
      } else {
        toStatic();
        return;
      }
    }
    frames++;
    if (frames === 1 || frames % 30 === 0) {
      stage.dataset.frames = String(frames);
      stage.dataset.level = level.toFixed(3);
    }
    schedule();
  };

  const schedule = () => {
    if (!closed && !raf && renderer) raf = requestAnimationFrame(frame);
  };

  const visible = () => {
    if (!document.hidden) {
      last = 0;
      schedule();
    }
  };
  document.addEventListener('visibilitychange', visible);

  const motionChange = () => {
    reduced = !!motion?.matches;
    renderer?.setReducedMotion(reduced);
    setScene();
  };
  motion?.addEventListener?.('change', motionChange);

  deps.loadPack().then(
    (p) => {
      if (closed) return;
      pack = p;
      let made: Renderer | null = null;
      if (!options.force2d) {
        try {
          made = deps.webgl(canvas, reduced);
          made?.setPack(p);
        } catch {
          made?.destroy();
          made = null;
        }
      }
      if (made) {
        renderer = made;
        setMode('webgl2');
        setScene();
      } else if (!useCanvas()) return;
      schedule();
    },
    () => {
      if (!closed) toStatic();
    },
  );

  return {
    setMood(id: MoodId) {
      mood = isMoodId(id) ? id : DEFAULT_MOOD;
      setScene();
    },
    destroy() {
      if (closed) return;
      closed = true;
      if (raf) cancelAnimationFrame(raf);
      document.removeEventListener('visibilitychange', visible);
      motion?.removeEventListener?.('change', motionChange);
      renderer?.destroy();
      renderer = null;
      stage.replaceChildren();
    },
    get bpm() {
      return bpm;
    },
    get level() {
      return level;
    },
  };
}
