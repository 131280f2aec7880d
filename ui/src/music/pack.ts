// The theme pack: background drawings and shader primitives, one module loaded once a page.
export interface PackTheme {
  slug: string;
  grp: number;
  mood: number[];
  palette: string[];
  bpm: [number, number];
  svg: string;
  meta: { prefer: string[]; exclude: string[]; idle: 'pulse-drift' | 'slow-drift' };
}

export interface PrimitiveParam {
  name: string;
  min: number;
  max: number;
  default: number;
}

export interface PackPrimitive {
  id: string;
  kind: 'field' | 'pattern' | 'particle';
  engine: string;
  src: string;
  tex: string | null;
  bytes: number;
  tier?: string;
  aff: [string, number][];
  lic: { spdx: string; author: string; origin: string; attribution: string };
  m: {
    id: string;
    kind: string;
    engine: string;
    loop: { beats: number; seamless: boolean };
    blend: { default: string; allowed: string[] };
    params: PrimitiveParam[];
    cost: { gpuMs: number; tier: string };
    [more: string]: unknown;
  };
}

export interface Pack {
  v: number;
  hash: string;
  built: string;
  themes: PackTheme[];
  primitives: PackPrimitive[];
  keys: unknown[];
  pairs: unknown[];
  thumbs: { src: string; cell: number; cols: number };
}

/** "preset" for the pack's own primitives, "extended" for any other. */
export function primitiveTier(p: Pick<PackPrimitive, 'tier' | 'lic'>): 'preset' | 'extended' {
  if (p.tier !== undefined) return p.tier === 'preset' ? 'preset' : 'extended';
  return p.lic?.origin === 'original' ? 'preset' : 'extended';
}

export function themeOf(pack: Pack, slug: string): PackTheme {
  return pack.themes.find((t) => t.slug === slug) ?? pack.themes[0];
}

/** The drawing as the renderers use it: without its metadata element. */
export function drawingOf(svg: string): string {
  return svg.replace(/<metadata[\s\S]*?<\/metadata>/g, '');
}

let loading: Promise<Pack> | null = null;

export function loadPack(load: () => Promise<{ default: string }> = () => import('virtual:zelto-pack')): Promise<Pack> {
  loading ??= load().then((m) => JSON.parse(m.default) as Pack);
  return loading;
}

/** Forgets the loaded pack (tests load another). */
export function forgetPack(): void {
  loading = null;
}
