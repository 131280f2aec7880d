// The guide sources: every language keeps the same parts, chapter ids and images, since
// dialogs link to chapters by id, and its bracketed chips name real interface texts.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { loadCatalogue } from '../build/catalogue';

const uiDir = fileURLToPath(new URL('..', import.meta.url));
const LANGS = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'pt', 'zh'];

const PARTS = [
  ['welcome', 'install', 'start', 'tour', 'nas'],
  ['map', 'categories', 'fix', 'files', 'viewers'],
  ['relocate', 'presets', 'ai', 'rename', 'undo'],
  ['schedule', 'dups', 'mcp', 'share'],
  ['settings', 'privacy', 'trouble'],
];

const IMAGES: Record<string, string[]> = {
  welcome: ['shot:work'],
  start: ['shot:home', 'fig:topbar'],
  tour: ['fig:screen', 'fig:side'],
  map: ['fig:mapring', 'shot:map-dir', 'fig:crumbs', 'shot:treemap'],
  categories: ['shot:folder', 'fig:actbar'],
  fix: ['shot:fix', 'shot:rules'],
  files: ['shot:list', 'fig:fileacts'],
  viewers: ['shot:photos', 'fig:photo', 'fig:video'],
  relocate: ['shot:relocate', 'fig:modes', 'shot:plan'],
  presets: ['shot:preset'],
  ai: ['shot:ai', 'shot:refusal'],
  undo: ['shot:history', 'shot:hold'],
  dups: ['shot:dups'],
  mcp: ['shot:mcp'],
  settings: ['shot:settings'],
};

// Bracketed words meant as plain chips rather than interface texts, per language.
const PLAIN: Record<string, string[]> = {};

interface Outline {
  title: string;
  parts: { title: string; chapters: { id: string; images: string[]; body: string[] }[] }[];
}

function outline(src: string): Outline {
  const lines = src.replace(/\r/g, '').split('\n');
  const out: Outline = { title: '', parts: [] };
  if (lines[0]?.startsWith('# ')) out.title = lines.shift()!.slice(2).trim();
  for (const line of lines) {
    const chapter = /^## .+\{#([a-z0-9-]+)\}\s*$/.exec(line);
    if (line.startsWith('# ')) out.parts.push({ title: line.slice(2).trim(), chapters: [] });
    else if (chapter) out.parts.at(-1)?.chapters.push({ id: chapter[1], images: [], body: [] });
    else {
      const ch = out.parts.at(-1)?.chapters.at(-1);
      const image = /^!\[[^\]]*\]\(((?:shot|fig):[a-z0-9-]+)\)$/.exec(line.trim());
      if (ch && image) ch.images.push(image[1]);
      ch?.body.push(line);
    }
  }
  return out;
}

// Labels in square brackets that the viewer turns into chips: not images, callout
// markers, chapter links or code.
function chipLabels(body: string[]): string[] {
  const labels: string[] = [];
  for (const line of body) {
    if (/^!\[.*\]\((shot|fig):/.test(line.trim())) continue;
    const plain = line.replace(/`[^`]*`/g, '').replace(/^> \[![a-z]+\]/i, '');
    for (const m of plain.matchAll(/\[([^\][]+)\](?!\()/g)) labels.push(m[1]);
  }
  return labels;
}

const guides = Object.fromEntries(LANGS.map((l) => [l, readFileSync(`${uiDir}locales/${l}/manual.md`, 'utf8')]));
const { texts } = loadCatalogue(uiDir);

describe.each(LANGS)('the %s guide', (lang) => {
  const guide = outline(guides[lang]);

  it('has a title and the five parts with their chapters in order', () => {
    expect(guide.title).not.toBe('');
    expect(guide.parts.map((p) => p.title).every((t) => t !== '')).toBe(true);
    expect(guide.parts.map((p) => p.chapters.map((c) => c.id))).toEqual(PARTS);
  });

  it('shows the images of every chapter in order', () => {
    for (const ch of guide.parts.flatMap((p) => p.chapters)) {
      expect({ id: ch.id, images: ch.images }).toEqual({ id: ch.id, images: IMAGES[ch.id] ?? [] });
    }
  });

  it('links only to chapters that exist', () => {
    const ids = PARTS.flat();
    const links = [...guides[lang].matchAll(/\]\(#([a-z0-9-]+)\)/g)].map((m) => m[1]);
    expect(links.filter((id) => !ids.includes(id))).toEqual([]);
  });

  it('writes its chips with the interface texts of its language', () => {
    const known = new Set([...Object.values(texts[lang]), ...(PLAIN[lang] ?? [])]);
    const labels = guide.parts.flatMap((p) => p.chapters.flatMap((c) => chipLabels(c.body)));
    expect(labels.length).toBeGreaterThan(0);
    expect(labels.filter((l) => !known.has(l))).toEqual([]);
  });
});
