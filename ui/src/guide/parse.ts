// The guide's markdown: a title line, "# " parts and "## Title {#id}" chapters.

export interface Chapter {
  id: string;
  title: string;
  /** The chapter's markdown lines, each ended by a line break. */
  body: string;
}

export interface GuidePart {
  title: string;
  chapters: Chapter[];
}

export interface Guide {
  title: string;
  parts: GuidePart[];
}

const CHAPTER = /^## (.*)\{#([a-z0-9-]+)\}\s*$/;

export function parseGuide(source: string): Guide {
  const lines = source.replace(/\r/g, '').split('\n');
  let title = '';
  if (lines[0]?.startsWith('# ')) title = (lines.shift() as string).slice(2).trim();
  const parts: GuidePart[] = [];
  let chapter: Chapter | null = null;
  for (const line of lines) {
    if (line.startsWith('# ') && line.slice(2).trim()) {
      parts.push({ title: line.slice(2).trim(), chapters: [] });
      chapter = null;
      continue;
    }
    const m = CHAPTER.exec(line);
    if (m) {
      if (!parts.length) parts.push({ title: '', chapters: [] });
      chapter = { id: m[2], title: m[1].trim(), body: '' };
      parts[parts.length - 1].chapters.push(chapter);
      continue;
    }
    // Lines before a part's first chapter belong to nothing.
    if (chapter) chapter.body += `${line}\n`;
  }
  return { title, parts };
}

/** The chapters of every part as one sequence, each with its part's title. */
export function chapterSequence(guide: Guide): { chapter: Chapter; part: string }[] {
  return guide.parts.flatMap((p) => p.chapters.map((chapter) => ({ chapter, part: p.title })));
}
