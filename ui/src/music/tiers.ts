// How much the WebGL2 renderer may draw: the device tier, which layers and effects it
// sheds to stay within the frame budget, the render scale it adapts, and the flash guard.
export type TierName = 'high' | 'mid' | 'low';

export interface Tier {
  name: TierName;
  startScale: number;
  leastScale: number;
  mostPixels: number;
  mostLayers: number;
  mostPasses: number;
  floatTargets: boolean;
  budgetMs: number;
  costFactor: number;
}

export const TIERS: Record<TierName, Tier> = {
  high: { name: 'high', startScale: 1, leastScale: 0.5, mostPixels: 3840 * 2160, mostLayers: 4, mostPasses: 24, floatTargets: true, budgetMs: 4, costFactor: 1 },
  mid: { name: 'mid', startScale: 0.85, leastScale: 0.5, mostPixels: 2560 * 1440, mostLayers: 4, mostPasses: 14, floatTargets: true, budgetMs: 4, costFactor: 1.5 },
  low: { name: 'low', startScale: 0.7, leastScale: 0.4, mostPixels: 1280 * 720, mostLayers: 3, mostPasses: 8, floatTargets: false, budgetMs: 4, costFactor: 2.5 },
};

export interface DeviceInfo {
  renderer: string;
  cores: number;
  memoryGb: number | null;
  maxTexture: number;
  mobile: boolean;
  floatTargets: boolean;
  /** The host says it draws without a GPU, whatever the renderer is called. */
  software: boolean;
}

const SOFTWARE = /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i;
const OLD_MOBILE = /adreno \(tm\) [2-4]\d\d|mali-(?:[24]\d\d|t[6-8]\d\d)|powervr sgx|tegra [2-4]\b/i;
const INTEGRATED = /intel|iris|uhd graphics|hd graphics|apple m\d|apple gpu|adreno|mali|powervr|radeon(?:\(tm\))? graphics|vega \d+ graphics/i;
const DISCRETE = /nvidia|geforce|rtx|gtx|quadro|radeon rx|radeon pro|firepro|arc a\d/i;

export function deviceTier(d: DeviceInfo): TierName {
  const mem = d.memoryGb;
  if (d.software || SOFTWARE.test(d.renderer) || d.maxTexture < 4096 || d.cores <= 2 || (mem !== null && mem <= 2) || OLD_MOBILE.test(d.renderer)) return 'low';
  const integrated = INTEGRATED.test(d.renderer) && !DISCRETE.test(d.renderer);
  if (d.maxTexture < 8192 || d.cores <= 4 || (mem !== null && mem <= 4) || d.mobile || integrated) return 'mid';
  return 'high';
}

export function useFloatTargets(tier: TierName, d: DeviceInfo): boolean {
  return TIERS[tier].floatTargets && d.floatTargets;
}

// ---------------------------------------------------------------- shedding

export interface PlannedLayer {
  id: string;
  opacity: number;
  gpuMs: number;
  /** Effects of the layer by kind; each costs a pass. */
  fx: { kind: 'ghost' | 'look' | 'geometry' }[];
  /** Ids of layers this one reads. */
  needs: string[];
}

export const PASS_MS = 0.12;
export const MAX_SHED = 5;
// Fixed passes: the background and the output.
const BASE_PASSES = 2;

export function scaleFor(budgetMs: number, timeMs: number): number {
  return timeMs <= budgetMs ? 1 : Math.sqrt(budgetMs / timeMs);
}

export interface Plan {
  level: number;
  layers: PlannedLayer[];
  feedback: boolean;
  passes: number;
  timeMs: number;
}

/** What is drawn at a shedding level: ghost effects, local looks, feedback, local geometry, then layers go. */
export function planAt(layers: PlannedLayer[], feedback: boolean, level: number, tier: Tier): Plan {
  const keepFx = (k: string) => !((k === 'ghost' && level >= 1) || (k === 'look' && level >= 2) || (k === 'geometry' && level >= 4));
  let kept = layers.slice(0, tier.mostLayers).map((l) => ({ ...l, fx: l.fx.filter((f) => keepFx(f.kind)) }));
  const fb = feedback && level < 3;
  const measure = (ls: PlannedLayer[]) => {
    const passes = BASE_PASSES + (fb ? 1 : 0) + ls.reduce((n, l) => n + 1 + l.fx.length, 0);
    const timeMs = (ls.reduce((s, l) => s + l.gpuMs, 0) + PASS_MS * passes) * tier.costFactor;
    return { passes, timeMs };
  };
  let m = measure(kept);
  if (level >= MAX_SHED) {
    const over = () => m.passes > tier.mostPasses || scaleFor(tier.budgetMs, m.timeMs) < tier.leastScale;
    while (kept.length > 1 && over()) {
      const needed = new Set(kept.flatMap((l) => l.needs));
      const candidates = kept.slice(1).filter((l) => !needed.has(l.id));
      if (!candidates.length) break;
      const drop = candidates.reduce((a, b) => (b.opacity < a.opacity ? b : a));
      kept = kept.filter((l) => l !== drop);
      m = measure(kept);
    }
  }
  return { level, layers: kept, feedback: fb, ...m };
}

/** The lowest shedding level at or above `from` whose plan fits the tier. */
export function shed(layers: PlannedLayer[], feedback: boolean, tier: Tier, from = 0): Plan {
  let level = Math.max(0, Math.min(MAX_SHED, from));
  let plan = planAt(layers, feedback, level, tier);
  while (level < MAX_SHED && (plan.passes > tier.mostPasses || scaleFor(tier.budgetMs, plan.timeMs) < tier.leastScale)) {
    level++;
    plan = planAt(layers, feedback, level, tier);
  }
  return plan;
}

// ---------------------------------------------------------------- adaptive scale

export interface Reading {
  avgMs: number;
  gpuMs: number | null;
  /** Share of missed frames, 0..1. */
  missed: number;
}

export const SLOW_AVG_MS = 18.5;
export const FLOOR_SCALE = 0.25;

export class AdaptiveScale {
  scale: number;
  level: number;
  wait = 3;
  private good = 0;
  private readings = 0;
  private lastImprovement = -Infinity;

  constructor(
    private readonly tier: Tier,
    /** The scale at which the canvas holds the tier's most pixels. */
    private readonly ceiling: () => number = () => 1,
    public minLevel = 0,
  ) {
    this.level = minLevel;
    this.scale = this.clamp(tier.startScale);
  }

  private clamp(s: number): number {
    const top = Math.max(FLOOR_SCALE, Math.floor(Math.min(1, this.ceiling()) / 0.05 + 1e-9) * 0.05);
    return Math.max(FLOOR_SCALE, Math.min(top, Math.round(s / 0.05) * 0.05));
  }

  reading(r: Reading): void {
    this.readings++;
    if (r.avgMs > SLOW_AVG_MS) {
      const since = this.readings - this.lastImprovement;
      if (since <= 2) this.wait = Math.min(64, this.wait * 2);
      else if (since > 30) this.wait = 3;
      this.good = 0;
      const least = Math.max(FLOOR_SCALE, this.tier.leastScale);
      if (this.scale > least + 1e-9) this.scale = this.clamp(Math.max(least, this.scale - 0.1));
      else if ((r.gpuMs !== null && r.gpuMs > 12) || r.missed > 0.25) this.level = Math.min(MAX_SHED, this.level + 1);
      return;
    }
    const fine = (r.gpuMs !== null && r.gpuMs < 8) || (r.avgMs < 17.5 && r.missed < 0.05);
    if (!fine) return;
    if (++this.good < this.wait) return;
    this.good = 0;
    this.lastImprovement = this.readings;
    if (this.level > this.minLevel) this.level--;
    else this.scale = this.clamp(this.scale + 0.1);
  }
}

// ---------------------------------------------------------------- flash guard

export const FLASH_HZ = 3;
const SWING = 0.1;
const RISE = 0.35;
const MOST = 0.92;
const HALF_LIFE_MS = 400;

export class FlashGuard {
  limit = 0;
  red = 0;
  private swings: number[] = [];
  private anchor: number | null = null;
  private dir = 0;
  private lastMs: number | null = null;

  /** One read-back of the output: its brightness and red share, both 0..1. */
  push(ms: number, brightness: number, redShare: number): number {
    const dt = this.lastMs === null ? 0 : Math.max(0, ms - this.lastMs);
    this.lastMs = ms;
    if (this.anchor === null) this.anchor = brightness;
    const delta = brightness - this.anchor;
    if (Math.abs(delta) >= SWING) {
      const d = Math.sign(delta);
      if (this.dir !== 0 && d !== this.dir) this.swings.push(ms);
      this.dir = d;
      this.anchor = brightness;
    } else if (this.dir !== 0 && Math.sign(delta) === this.dir) {
      this.anchor = brightness;
    }
    this.swings = this.swings.filter((t) => ms - t <= 1000);
    const count = this.swings.length;
    const decay = 0.5 ** (dt / HALF_LIFE_MS);
    this.limit = count >= FLASH_HZ ? Math.min(MOST, this.limit + RISE) : this.limit * decay;
    this.red = redShare > 0.5 && count >= 2 ? Math.min(MOST, this.red + RISE) : this.red * decay;
    return this.damping;
  }

  /** How much of the previous output the next one keeps. */
  get damping(): number {
    return Math.max(this.limit, this.red);
  }
}
