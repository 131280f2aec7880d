// One chapter of the guide as HTML: lead, blocks, figures, sub-headings and search text.
import { escapeHtml } from '../common/format';
import type { Chapter } from './parse';
import { inlineMarkup, plainCaption, type ChipIcons } from './markup';

export interface Shot {
  src: string;
  width: number;
  height: number;
}

/** What a chapter needs from its surroundings. */
export interface RenderContext {
  chips: ChipIcons;
  /** Interface text of an id. */
  text: (id: string) => string;
  /** The screenshot of an id in the interface language, or none. */
  shot: (id: string) => Shot | null;
  /** The drawing of a figure id, or none for an unknown one. */
  figure: (id: string) => string | null;
}

export interface SubHeading {
  id: string;
  title: string;
}

export interface RenderedChapter {
  lead: string | null;
  html: string;
  subs: SubHeading[];
  search: string;
}

const IMAGE = /^!\[(.*)\]\((shot|fig):([a-z0-9-]+)\)$/;
const MARKER = /^\[!(note|tip|warn)\]\s*/i;
const SEPARATOR = /^:?-{2,}:?$/;

function figureHtml(kind: string, id: string, caption: string, ctx: RenderContext): string {
  const cap = caption ? `<figcaption>${inlineMarkup(caption, ctx.chips)}</figcaption>` : '';
  if (kind === 'fig') {
    const svg = ctx.figure(id);
    return svg === null ? '' : `<figure class="man-fig" data-fig="${escapeHtml(id)}">${svg}${cap}</figure>`;
  }
  const shot = ctx.shot(id);
  if (!shot) return '';
  const title = escapeHtml(plainCaption(caption));
  return (
    `<figure class="man-shot" data-shot="${escapeHtml(id)}">` +
    `<button type="button" class="man-shot__frame" data-zoom title="${title}">` +
    `<span class="man-shot__bar"><i></i><i></i><i></i><span>${escapeHtml(ctx.text('app-title'))}</span></span>` +
    `<img src="${escapeHtml(shot.src)}" loading="lazy" decoding="async" width="${shot.width}" height="${shot.height}" alt="${title}">` +
    `</button>${cap}</figure>`
  );
}

export function searchText(chapter: Chapter): string {
  return `${chapter.title}\n${chapter.body}`
    .replace(/!\[([^\]]*)\]\((?:shot|fig):[a-z0-9-]+\)/g, '$1')
    .replace(/\[([^\]]*)\]\(#[a-z0-9-]+\)/g, '$1')
    .replace(/\[!(?:note|tip|warn)\]/gi, '')
    .replace(/[*`>#|[\]]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

export function renderChapter(chapter: Chapter, ctx: RenderContext): RenderedChapter {
  const inline = (s: string) => inlineMarkup(s, ctx.chips);
  let html = '';
  let lead: string | null = null;
  const subs: SubHeading[] = [];

  let para: string[] = [];
  let list: { kind: 'ul' | 'ol'; items: string[] } | null = null;
  let callout: { kind: string; lines: string[] } | null = null;
  let rows: string[][] = [];

  const endPara = () => {
    if (!para.length) return;
    const body = inline(para.join(' '));
    para = [];
    if (lead === null && !html) lead = body;
    else html += `<p>${body}</p>`;
  };
  const endList = () => {
    if (!list) return;
    html += `<${list.kind}>${list.items.map((i) => `<li>${inline(i)}</li>`).join('')}</${list.kind}>`;
    list = null;
  };
  const endCallout = () => {
    if (!callout) return;
    const { kind, lines } = callout;
    html +=
      `<aside class="man-callout man-callout--${kind}">` +
      `<strong class="man-callout__label">${escapeHtml(ctx.text(`help-${kind}`))}</strong>` +
      `<p>${inline(lines.join(' '))}</p></aside>`;
    callout = null;
  };
  const endTable = () => {
    if (!rows.length) return;
    const [head, ...body] = rows;
    const cells = (r: string[], tag: string) => `<tr>${r.map((c) => `<${tag}>${inline(c)}</${tag}>`).join('')}</tr>`;
    html +=
      `<div class="man-table"><table><thead>${cells(head, 'th')}</thead>` +
      `<tbody>${body.map((r) => cells(r, 'td')).join('')}</tbody></table></div>`;
    rows = [];
  };
  const endAll = () => {
    endPara();
    endList();
    endCallout();
    endTable();
  };

  for (const line of chapter.body.split('\n')) {
    const t = line.trim();
    if (!t) {
      endAll();
      continue;
    }
    const image = IMAGE.exec(t);
    if (image) {
      endAll();
      html += figureHtml(image[2], image[3], image[1], ctx);
      continue;
    }
    if (line.startsWith('### ')) {
      endAll();
      const id = `${chapter.id}-${subs.length + 1}`;
      const title = line.slice(4).trim();
      html += `<h3 id="${escapeHtml(id)}">${inline(title)}</h3>`;
      subs.push({ id, title: title.replace(/\*\*|`/g, '') });
      continue;
    }
    if (line.startsWith('> ')) {
      endPara();
      endList();
      endTable();
      let rest = line.slice(2);
      const marker = MARKER.exec(rest);
      if (marker || !callout) {
        endCallout();
        callout = { kind: marker ? marker[1].toLowerCase() : 'note', lines: [] };
      }
      if (marker) rest = rest.slice(marker[0].length);
      if (rest.trim()) callout!.lines.push(rest.trim());
      continue;
    }
    if (t.length >= 2 && t.startsWith('|') && t.endsWith('|')) {
      endPara();
      endList();
      endCallout();
      const cells = t.slice(1, -1).split('|').map((c) => c.trim());
      if (!cells.every((c) => SEPARATOR.test(c))) rows.push(cells);
      continue;
    }
    const item = /^- (.*)$/.exec(t) ?? /^\d+\. (.*)$/.exec(t);
    if (item) {
      endPara();
      endCallout();
      endTable();
      const kind = t.startsWith('- ') ? 'ul' : 'ol';
      if (list && list.kind !== kind) endList();
      list ??= { kind, items: [] };
      list.items.push(item[1]);
      continue;
    }
    endList();
    endCallout();
    endTable();
    para.push(t);
  }
  endAll();
  return { lead, html, subs, search: searchText(chapter) };
}
