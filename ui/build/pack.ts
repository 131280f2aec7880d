// The visualiser theme pack, put together at build time from its sources: one SVG
// drawing a theme (its data in the drawing's attributes and metadata) and, for each
// shader primitive, its GLSL and its metadata.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export interface BuiltPack {
  text: string;
  files: string[];
}

function attr(svg: string, name: string, file: string): string {
  const m = svg.match(new RegExp(`<svg[^>]*\\s${name}="([^"]*)"`));
  if (!m) throw new Error(`${file}: no ${name}`);
  return m[1];
}

function theme(file: string) {
  const svg = readFileSync(file, 'utf8');
  const id = attr(svg, 'id', file);
  if (!/^theme-[a-z]+$/.test(id)) throw new Error(`${file}: id ${id} is not theme-<letters>`);
  const meta = svg.match(/<metadata>([\s\S]*?)<\/metadata>/);
  if (!meta) throw new Error(`${file}: no metadata`);
  const [lo, hi] = attr(svg, 'data-bpm', file).split('-').map(Number);
  return {
    order: Number(attr(svg, 'data-order', file)),
    theme: {
      slug: id.slice('theme-'.length),
      grp: Number(attr(svg, 'data-group', file)),
      mood: attr(svg, 'data-mood', file).split(',').map(Number),
      palette: attr(svg, 'data-palette', file).split(','),
      bpm: [lo, hi],
      svg: svg.trimEnd(),
      meta: JSON.parse(meta[1]) as unknown,
    },
  };
}

function primitive(dir: string, id: string, files: string[]) {
  const glsl = join(dir, `${id}.glsl`);
  const json = join(dir, `${id}.json`);
  files.push(glsl, json);
  const doc = JSON.parse(readFileSync(json, 'utf8')) as { aff: [string, number][]; lic: unknown; m: { kind: string; engine: string } };
  return {
    id,
    kind: doc.m.kind,
    engine: doc.m.engine,
    src: readFileSync(glsl, 'utf8'),
    tex: null,
    bytes: 0,
    tier: 'preset',
    aff: [...doc.aff].sort((a, b) => b[1] - a[1]),
    lic: doc.lic,
    m: doc.m,
  };
}

/** ISO 8601 to the second with its offset, as the pack records its build time. */
export function builtStamp(d: Date): string {
  return `${d.toISOString().slice(0, 19)}+00:00`;
}

export function buildPack(uiDir: string, now = new Date()): BuiltPack {
  const themesDir = join(uiDir, 'pack', 'themes');
  const primDir = join(uiDir, 'pack', 'primitives');
  const files: string[] = [];
  const themeFiles = readdirSync(themesDir).filter((f) => f.endsWith('.svg')).map((f) => join(themesDir, f));
  files.push(...themeFiles);
  const themes = themeFiles.map(theme).sort((a, b) => a.order - b.order).map((t) => t.theme);
  const orderFile = join(primDir, 'order.json');
  files.push(orderFile);
  const ids = JSON.parse(readFileSync(orderFile, 'utf8')) as string[];
  const primitives = ids.map((id) => primitive(primDir, id, files));
  const hash = createHash('sha256').update(JSON.stringify({ themes, primitives })).digest('hex').slice(0, 16);
  const pack = {
    v: 1,
    hash,
    built: builtStamp(now),
    themes,
    primitives,
    keys: [],
    pairs: [],
    thumbs: { src: `/packs/thumbs/${hash}.webp`, cell: 64, cols: 16 },
  };
  return { text: JSON.stringify(pack), files };
}
