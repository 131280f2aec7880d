// Turns the message catalogue (.ftl files) into the texts the simulated back end
// answers with, formatted the way the real back end formats them.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { FluentBundle, FluentResource } from '@fluent/bundle';
import { Junk, parse } from '@fluent/syntax';

export const LOCALES = ['ko', 'en', 'ja', 'zh', 'es', 'pt', 'fr', 'de'] as const;

export type Texts = Record<string, string>;

// Every message formatted without arguments: a missing argument stays as
// "{$name}" and a selector falls back to its default variant.
export function formatAll(lang: string, source: string): Texts {
  // The runtime parser skips what it cannot read; a broken catalogue is a build error.
  const junk = parse(source, { withSpans: false }).body.filter((e): e is Junk => e instanceof Junk);
  if (junk.length) {
    const what = junk.map((j) => j.annotations.map((a) => a.message).join(', ') || j.content.trim());
    throw new Error(`${lang}: catalogue does not parse: ${what.join('; ')}`);
  }
  const bundle = new FluentBundle(lang, { useIsolating: false });
  const errors = bundle.addResource(new FluentResource(source));
  if (errors.length) throw new Error(`${lang}: ${errors.map(String).join('; ')}`);
  const out: Texts = {};
  for (const id of messageIds(source)) {
    const msg = bundle.getMessage(id);
    if (!msg?.value) continue;
    out[id] = bundle.formatPattern(msg.value, null, []);
  }
  return out;
}

// Same rule as the back end: a line that starts with a letter and has " =".
export function messageIds(source: string): string[] {
  const ids: string[] = [];
  for (const raw of source.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    if (!/^[A-Za-z]/.test(line)) continue;
    const at = line.indexOf(' =');
    if (at > 0) ids.push(line.slice(0, at).trim());
  }
  return ids;
}

// The catalogue lives beside ui/ in the source tree.
export function loadCatalogue(uiDir: string): { texts: Record<string, Texts>; files: string[] } {
  const base = join(uiDir, '..', 'i18n', 'locales');
  if (!existsSync(join(base, 'en', 'main.ftl'))) throw new Error(`no message catalogue in ${base}`);
  const texts: Record<string, Texts> = {};
  const files: string[] = [];
  for (const lang of LOCALES) {
    const file = join(base, lang, 'main.ftl');
    if (!existsSync(file)) continue;
    files.push(file);
    texts[lang] = formatAll(lang, readFileSync(file, 'utf8'));
  }
  return { texts, files };
}
