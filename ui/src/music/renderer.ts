// What every renderer of the visual engine takes and gives.
import type { Features } from './analyser';
import type { Scene } from './moods';
import type { Pack } from './pack';

export interface FrameRecord {
  time: number;
  beat: number;
  features: Features;
  section: string;
  epochMs: number;
}

export interface Renderer {
  readonly kind: 'webgl2' | 'canvas2d';
  setPack(pack: Pack): void;
  setScene(scene: Scene): void;
  setReducedMotion(on: boolean): void;
  setSafety(on: boolean): void;
  setFixedSize(size: { width: number; height: number } | null): void;
  frame(f: FrameRecord): void;
  destroy(): void;
  stats(): Record<string, unknown>;
}

export const IDLE_BEATS_PER_S = 0.8;

/** The pictures' drive while no analysis speaks: a soft pulse on the idle beat. */
export function idleFeatures(beat: number): Features {
  const f = beat - Math.floor(beat);
  const p = Math.exp(-5 * f);
  return { bass: 0.18 + 0.22 * p, mid: 0.2, high: 0.12, energy: 0.3, onset: 0, kick: 0.3 * p, centroid: 0.5 };
}

/** Canvas size: the element's times the pixel ratio, unless fixed. */
export function canvasSize(canvas: HTMLCanvasElement, fixed: { width: number; height: number } | null, scale = 1): { width: number; height: number } {
  if (fixed) return { width: Math.max(1, Math.round(fixed.width * scale)), height: Math.max(1, Math.round(fixed.height * scale)) };
  const dpr = (typeof devicePixelRatio === 'number' ? devicePixelRatio : 1) || 1;
  const w = canvas.clientWidth || 640;
  const h = canvas.clientHeight || 360;
  return { width: Math.max(1, Math.round(w * dpr * scale)), height: Math.max(1, Math.round(h * dpr * scale)) };
}
