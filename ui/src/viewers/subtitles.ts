// Subtitle files as cues: SAMI, ASS/SSA and SRT (WebVTT timings read as SRT's). Every cue
// text is plain text; markup in a file never becomes markup on the page.

export interface Cue {
  start: number;
  end: number;
  text: string;
}

const NAMED: Record<string, string> = { nbsp: ' ', amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function decodeReference(whole: string, body: string): string {
  if (body[0] === '#') {
    const hex = body[1] === 'x' || body[1] === 'X';
    const code = Number.parseInt(body.slice(hex ? 2 : 1), hex ? 16 : 10);
    // A number that names no character stays as it was written.
    return Number.isInteger(code) && code >= 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  }
  return NAMED[body.toLowerCase()] ?? whole;
}

/** Line breaks kept, tags dropped, character references decoded, blank lines dropped. */
export function stripMarkup(s: string): string {
  return s
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<[^>]*>/g, '')
    .replace(/&(#[xX][0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);?/g, decodeReference)
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean)
    .join('\n');
}

const byStart = (a: Cue, b: Cue) => a.start - b.start;

// ---------------------------------------------------------------- SRT

const SRT_TIME = String.raw`(?:(\d+):)?(\d{1,2}):(\d{2})[,.](\d{1,3})`;
const SRT_TIMING = new RegExp(String.raw`^\s*${SRT_TIME}\s*-->\s*${SRT_TIME}(?:\s.*)?$`);

function srtSeconds(h: string | undefined, m: string, s: string, f: string): number {
  return Number(h ?? 0) * 3600 + Number(m) * 60 + Number(s) + Number(f.padEnd(3, '0')) / 1000;
}

function srtTiming(line: string): [number, number] | null {
  const t = SRT_TIMING.exec(line);
  if (!t) return null;
  return [srtSeconds(t[1], t[2], t[3], t[4]), srtSeconds(t[5], t[6], t[7], t[8])];
}

export function parseSrt(text: string): Cue[] {
  const lines = text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/);
  const cues: Cue[] = [];
  let i = 0;
  while (i < lines.length) {
    const timing = srtTiming(lines[i]);
    i += 1;
    if (!timing) continue;
    const body: string[] = [];
    while (i < lines.length && lines[i].trim() !== '' && !srtTiming(lines[i])) {
      // Only a number followed by a timing line is the next cue's number.
      if (/^\s*\d+\s*$/.test(lines[i]) && i + 1 < lines.length && srtTiming(lines[i + 1])) break;
      body.push(lines[i]);
      i += 1;
    }
    const cueText = stripMarkup(body.join('<br>').replace(/\{\\[^}]*\}/g, ''));
    if (cueText) cues.push({ start: timing[0], end: timing[1], text: cueText });
  }
  return cues.sort(byStart);
}

// ---------------------------------------------------------------- ASS / SSA

const ASS_DEFAULT_FIELDS = ['layer', 'start', 'end', 'style', 'name', 'marginl', 'marginr', 'marginv', 'effect', 'text'];

function assSeconds(v: string | undefined): number {
  const t = /^(\d+):(\d{2}):(\d{2})[.:](\d{1,3})$/.exec((v ?? '').trim());
  if (!t) return Number.NaN;
  return Number(t[1]) * 3600 + Number(t[2]) * 60 + Number(t[3]) + Number(`0.${t[4]}`);
}

export function parseAss(text: string): Cue[] {
  const cues: Cue[] = [];
  let fields = ASS_DEFAULT_FIELDS;
  let inEvents = false;
  for (const raw of text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/)) {
    const line = raw.trim();
    if (/^\[.*\]$/.test(line)) {
      inEvents = line.toLowerCase() === '[events]';
      continue;
    }
    if (!inEvents) continue;
    const format = /^format\s*:(.*)$/i.exec(line);
    if (format) {
      fields = format[1].split(',').map((f) => f.trim().toLowerCase());
      continue;
    }
    const dialogue = /^dialogue\s*:(.*)$/i.exec(line);
    if (!dialogue) continue;
    const parts = dialogue[1].split(',');
    const lead = parts.slice(0, fields.length - 1);
    const values = [...lead, parts.slice(fields.length - 1).join(',')];
    const field = (name: string) => {
      const at = fields.indexOf(name);
      return at >= 0 ? (values[at] ?? '') : '';
    };
    const body = field('text');
    if (/\{[^}]*\\p[1-9][^}]*\}/.test(body)) continue;  // a vector drawing, not words
    const cueText = body
      .replace(/\{[^}]*\}/g, '')
      .replace(/\\[Nn]/g, '\n')
      .replace(/\\h/g, ' ')
      .split('\n')
      .map((l) => l.trim())
      .filter(Boolean)
      .join('\n');
    const start = assSeconds(field('start'));
    if (!cueText || Number.isNaN(start)) continue;
    const end = assSeconds(field('end'));
    cues.push({ start, end: Number.isNaN(end) ? start + 5 : end, text: cueText });
  }
  return cues.sort(byStart);
}

// ---------------------------------------------------------------- SAMI

// Class prefixes by the interface's primary language; "KR" closes every list.
const SAMI_PREFERENCE: Record<string, string[]> = {
  ko: ['KR', 'KO'],
  en: ['EN', 'US'],
  ja: ['JP', 'JA'],
  zh: ['ZH', 'CN', 'CH', 'TW'],
  es: ['ES'],
  pt: ['PT', 'BR'],
  fr: ['FR'],
  de: ['DE', 'GE'],
};

/** The classes of the file's P tags, upper-cased, in order of first appearance. */
export function samiClasses(text: string): string[] {
  const seen: string[] = [];
  for (const m of text.matchAll(/<p\b[^>]*?\bclass\s*=\s*["']?([^\s"'>]+)/gi)) {
    const c = m[1].toUpperCase();
    if (!seen.includes(c)) seen.push(c);
  }
  return seen;
}

/** The class shown for the interface language: the preferred prefixes in order, then the first class. */
export function samiClass(classes: string[], lang: string): string | null {
  const primary = lang.split(/[-_]/)[0].toLowerCase();
  for (const prefix of [...(SAMI_PREFERENCE[primary] ?? []), 'KR']) {
    const hit = classes.find((c) => c.startsWith(prefix));
    if (hit) return hit;
  }
  return classes[0] ?? null;
}

function escapeRegExp(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export function parseSami(text: string, cls: string | null): Cue[] {
  let body = text.replace(/<!--[\s\S]*?-->/g, '');
  const end = body.search(/<\/(body|sami)\b/i);
  if (end >= 0) body = body.slice(0, end);
  const syncs = [...body.matchAll(/<sync\b[^>]*>/gi)];
  const entries: { start: number; text: string }[] = [];
  const classed = cls ? new RegExp(String.raw`^<p\b[^>]*?\bclass\s*=\s*["']?${escapeRegExp(cls)}\b`, 'i') : null;
  syncs.forEach((sync, k) => {
    const start = /\bstart\s*=\s*["']?(\d+)/i.exec(sync[0]);
    if (!start) return;
    const from = sync.index! + sync[0].length;
    const to = k + 1 < syncs.length ? syncs[k + 1].index! : body.length;
    let block = body.slice(from, to);
    if (classed) {
      const pieces = block.split(/(?=<p\b)/i);
      const kept = pieces.filter((p) => classed.test(p));
      if (!kept.length && /<p\b[^>]*?\bclass\s*=/i.test(block)) return;
      if (kept.length) block = kept.join('');
    }
    entries.push({ start: Number(start[1]) / 1000, text: stripMarkup(block) });
  });
  entries.sort((a, b) => a.start - b.start);
  const cues: Cue[] = [];
  entries.forEach((e, k) => {
    if (!e.text) return;
    cues.push({ start: e.start, end: k + 1 < entries.length ? entries[k + 1].start : e.start + 5, text: e.text });
  });
  return cues;
}

// ---------------------------------------------------------------- any

export function parseSubtitles(text: string, lang: string): Cue[] {
  if (/<SYNC\s/i.test(text)) return parseSami(text, samiClass(samiClasses(text), lang));
  if (/^\s*\[(script info|v4 styles|v4\+ styles|events)\]/im.test(text)) return parseAss(text);
  return parseSrt(text);
}

/**
 * The text of every cue on screen at `time` (start inclusive, end exclusive), in cue order
 * and one below the other, or "". Cues overlap: a long line stays while short ones come
 * and go, and an ASS file shows several lines at once.
 */
export function cueAt(cues: Cue[], time: number): string {
  // The cues that start at or before `time` are cues[0 .. lo - 1].
  let lo = 0;
  let hi = cues.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (cues[mid].start <= time) lo = mid + 1;
    else hi = mid;
  }
  const shown: string[] = [];
  for (let i = 0; i < lo; i += 1) {
    if (cues[i].end > time) shown.push(cues[i].text);
  }
  return shown.join('\n');
}
