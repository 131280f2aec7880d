// Where the guide's texts and screenshots come from: one script module per language,
// loaded only when help opens, and one WebP image per screenshot and language.
import type { Shot } from './render';

type Loader = () => Promise<string>;

const GUIDES = import.meta.glob<string>('../../locales/*/manual.md', { query: '?raw', import: 'default' });
const SHOTS = import.meta.glob<string>('../../docs/manual/shots/*/*.webp', { query: '?url', import: 'default', eager: true });

const FALLBACK = ['en', 'ko'];

function byLanguage<T>(files: Record<string, T>, pattern: RegExp): Map<string, T> {
  const out = new Map<string, T>();
  for (const [path, value] of Object.entries(files)) {
    const m = pattern.exec(path);
    if (m) out.set(m[1], value);
  }
  return out;
}

const guideLoaders = byLanguage(GUIDES, /\/locales\/([^/]+)\/manual\.md$/);
const shotUrls = byLanguage(SHOTS, /\/shots\/([^/]+\/[^/]+)\.webp$/);

/** The language's entry, else English's, else Korean's. */
export function withFallback<T>(lang: string, has: (lang: string) => T | undefined): T | undefined {
  for (const l of [lang, ...FALLBACK]) {
    const v = has(l);
    if (v !== undefined) return v;
  }
  return undefined;
}

export async function pickGuide(lang: string, loaders: Map<string, Loader>): Promise<string> {
  const load = withFallback(lang, (l) => loaders.get(l));
  return load ? load() : '';
}

export function loadGuide(lang: string): Promise<string> {
  return pickGuide(lang, guideLoaders);
}

export function pickShot(lang: string, id: string, urls: Map<string, string>): Shot | null {
  const src = withFallback(lang, (l) => urls.get(`${l}/${id}`));
  return src ? { src, width: 1280, height: 800 } : null;
}

export function screenshotFor(lang: string, id: string): Shot | null {
  return pickShot(lang, id, shotUrls);
}
