import { describe, expect, it } from 'vitest';
import { chipIcons, parseSprite } from '../src/guide/chips';
import { FIGURE_IDS, drawFigure } from '../src/guide/figures';
import { textWidth, wrapText } from '../src/guide/figcanvas';
import { inlineMarkup } from '../src/guide/markup';
import { chapterSequence, parseGuide, type Chapter } from '../src/guide/parse';
import { renderChapter, type RenderContext } from '../src/guide/render';
import { pickGuide, pickShot } from '../src/guide/sources';

const SPRITE = parseSprite(
  '<svg><symbol id="i-scan" viewBox="0 0 24 24"><path d="M1 1"/></symbol><symbol id="i-undo" viewBox="0 0 24 24"><path d="M2 2"/></symbol></svg>',
);
const TEXTS: Record<string, string> = {
  'act-rescan': 'Scan again',
  'ws-history': 'History',
  undo: 'Undo',
  'history-undo-one': 'Undo', // same text as "undo": the first row wins
  'act-back': 'act-back', // a text equal to its id counts as missing
  'help-note': 'Note',
  'help-tip': 'Tip',
  'help-warn': 'Caution',
  'app-title': 'Zelto',
};
const chips = chipIcons(TEXTS, SPRITE);

function ctx(shots: Record<string, string> = {}): RenderContext {
  return {
    chips,
    text: (id) => TEXTS[id] ?? id,
    shot: (id) => (shots[id] ? { src: shots[id], width: 1280, height: 800 } : null),
    figure: (id) => (id === 'known' ? '<svg class="man-svg"></svg>' : null),
  };
}

function chapter(body: string, id = 'c'): Chapter {
  return { id, title: 'Title', body };
}

const FIXTURE = [
  '# The guide\r',
  'stray line before any part',
  '## Orphan {#orphan}',
  'orphan body',
  '# First part',
  'dropped: before the part\'s first chapter',
  '## One {#one}',
  'line a',
  '# ',
  '## Two **bold** {#two-2}',
  '## Not a chapter {#Bad}',
  '# Second part',
  '## Three {#three}',
  'last',
].join('\n');

describe('parseGuide', () => {
  const guide = parseGuide(FIXTURE);

  it('takes the title, makes an untitled part for early chapters and keeps chapter bodies', () => {
    expect(guide.title).toBe('The guide');
    expect(guide.parts.map((p) => [p.title, p.chapters.map((c) => c.id)])).toEqual([
      ['', ['orphan']],
      ['First part', ['one', 'two-2']],
      ['Second part', ['three']],
    ]);
    expect(guide.parts[0].chapters[0].body).toBe('orphan body\n');
    // "# " alone and a heading whose id breaks the id rule are body lines.
    expect(guide.parts[1].chapters[0].body).toBe('line a\n# \n');
    expect(guide.parts[1].chapters[1]).toEqual({ id: 'two-2', title: 'Two **bold**', body: '## Not a chapter {#Bad}\n' });
    expect(chapterSequence(guide).map((s) => `${s.part}/${s.chapter.id}`)).toEqual(['/orphan', 'First part/one', 'First part/two-2', 'Second part/three']);
  });

  it('has no title when the first line is not one, and no parts for an empty text', () => {
    expect(parseGuide('## A {#a}\nx').title).toBe('');
    expect(parseGuide('').parts).toEqual([]);
  });
});

describe('inlineMarkup', () => {
  it.each([
    ['escapes first', 'a < b & "c"', 'a &#60; b &#38; &#34;c&#34;'],
    ['bold pairs', '**x** and **y**', '<strong>x</strong> and <strong>y</strong>'],
    ['chapter link', 'see [Undo it](#undo)', 'see <a href="#undo" data-chapter="undo">Undo it</a>'],
    ['unknown label is a plain chip', '[Frobnicate]', '<span class="ui-btn ui-btn--plain">Frobnicate</span>'],
    ['code keeps its text as it is', '`**not bold** [x]` <b>', '<code>**not bold** [x]</code> &#60;b&#62;'],
    ['a label before a non-chapter link is left alone', '[x](http://a)', '[x](http://a)'],
  ])('%s', (_, source, html) => {
    expect(inlineMarkup(source, chips)).toBe(html);
  });

  it('shows an interface text as a chip with its icon, compared unescaped', () => {
    expect(inlineMarkup('[Scan again]', chips)).toMatch(/^<span class="ui-btn"><svg [^>]*data-icon="scan"[^>]*><path d="M1 1"\/><\/svg>Scan again<\/span>$/);
    const amp = chipIcons({ 'ws-history': 'Undo & redo' }, SPRITE);
    expect(inlineMarkup('[Undo & redo]', amp)).toContain('data-icon="undo"');
  });
});

describe('chipIcons', () => {
  it('maps texts that exist and differ from their id; the first row wins on equal texts', () => {
    expect([...chips.keys()]).toEqual(['Scan again', 'History', 'Undo']);
    expect(chips.get('Undo')).toContain('data-icon="undo"');
    expect(chips.has('act-back')).toBe(false);
  });

  it('draws the icons the sprite lacks itself', () => {
    expect(chipIcons({ 'act-back': 'Back' }, SPRITE).get('Back')).toContain('<path d="M19 12H5"/>');
  });
});

describe('renderChapter', () => {
  it('makes the first paragraph the lead and later ones paragraphs', () => {
    const r = renderChapter(chapter('First\nline.\n\nSecond.\n'), ctx());
    expect(r.lead).toBe('First line.');
    expect(r.html).toBe('<p>Second.</p>');
  });

  it('has no lead when something comes before the first paragraph', () => {
    const r = renderChapter(chapter('### Sub\nText.\n'), ctx());
    expect(r.lead).toBeNull();
    expect(r.html).toBe('<h3 id="c-1">Sub</h3><p>Text.</p>');
  });

  it('numbers sub-headings and strips bold and code from their titles', () => {
    const r = renderChapter(chapter('### One **a**\n### Two `b`\n'), ctx());
    expect(r.subs).toEqual([
      { id: 'c-1', title: 'One a' },
      { id: 'c-2', title: 'Two b' },
    ]);
  });

  it.each([
    ['two tip markers make two callouts', '> [!tip] a\n> [!TIP] b\n', ['tip:a', 'tip:b']],
    ['a line without a marker continues the open one', '> [!tip] a\n> b\n', ['tip:a b']],
    ['a plain line opens a note', '> a\n> [!warn] b\n', ['note:a', 'warn:b']],
    ['a paragraph line ends the callout', '> [!tip] a\nplain\n> b\n', ['tip:a', 'note:b']],
  ])('callouts: %s', (_, body, expected) => {
    const r = renderChapter(chapter(`Lead.\n\n${body}`), ctx());
    const found = [...r.html.matchAll(/man-callout--(\w+)">.*?<p>(.*?)<\/p><\/aside>/g)].map((m) => `${m[1]}:${m[2]}`);
    expect(found).toEqual(expected);
  });

  it('labels a callout with its kind and drops the marker', () => {
    const r = renderChapter(chapter('> [!warn] Careful\n'), ctx());
    expect(r.html).toBe(
      '<aside class="man-callout man-callout--warn"><strong class="man-callout__label">Caution</strong><p>Careful</p></aside>',
    );
  });

  it('makes tables with a head row, skipping the separator row', () => {
    const r = renderChapter(chapter('| a | **b** |\n|:--|--:|\n| 1 | 2 |\n'), ctx());
    expect(r.html).toBe(
      '<div class="man-table"><table><thead><tr><th>a</th><th><strong>b</strong></th></tr></thead>' +
        '<tbody><tr><td>1</td><td>2</td></tr></tbody></table></div>',
    );
  });

  it('switches list kinds and ends lists at other lines', () => {
    const r = renderChapter(chapter('Lead.\n- a\n- b\n1. c\n2. d\nafter\n'), ctx());
    expect(r.lead).toBe('Lead.');
    expect(r.html).toBe('<ul><li>a</li><li>b</li></ul><ol><li>c</li><li>d</li></ol><p>after</p>');
  });

  it('draws known figures and leaves unknown figures and missing screenshots out', () => {
    const r = renderChapter(chapter('![Fig **cap**](fig:known)\n![gone](fig:nope)\n![gone](shot:none)\n'), ctx());
    expect(r.html).toBe('<figure class="man-fig" data-fig="known"><svg class="man-svg"></svg><figcaption>Fig <strong>cap</strong></figcaption></figure>');
  });

  it('frames a screenshot with a window bar, titled by its plain caption', () => {
    const r = renderChapter(chapter('![The [History] **list**](shot:history)\n'), ctx({ history: '/h.webp' }));
    const doc = r.html;
    expect(doc).toContain('<figure class="man-shot" data-shot="history"><button type="button" class="man-shot__frame" data-zoom title="The History list">');
    expect(doc).toContain('<span class="man-shot__bar"><i></i><i></i><i></i><span>Zelto</span></span>');
    expect(doc).toContain('<img src="/h.webp" loading="lazy" decoding="async" width="1280" height="800" alt="The History list">');
    expect(doc).toContain('<figcaption>The <span class="ui-btn">');
  });

  it('builds a search text from captions, link labels and callouts without markup', () => {
    const r = renderChapter(
      { id: 'c', title: 'Undo **all**', body: '![A shot](shot:x)\n> [!tip] Find `me` in [the list](#list)\n| Cell | # |\n' },
      ctx(),
    );
    expect(r.search).toBe('Undo all A shot Find me in the list Cell');
  });
});

describe('sources', () => {
  const loaders = new Map([
    ['en', async () => 'english'],
    ['ko', async () => 'korean'],
  ]);

  it.each([
    ['ko', 'korean'],
    ['de', 'english'],
  ])('the guide of %s falls back to English, then Korean', async (lang, expected) => {
    expect(await pickGuide(lang, loaders)).toBe(expected);
  });

  it('is Korean without English and empty without either', async () => {
    expect(await pickGuide('fr', new Map([['ko', async () => 'korean']]))).toBe('korean');
    expect(await pickGuide('fr', new Map())).toBe('');
  });

  it('finds a screenshot in the language, else English, else Korean, at 1280 x 800', () => {
    const urls = new Map([
      ['de/map', '/de-map.webp'],
      ['en/map', '/en-map.webp'],
      ['ko/plan', '/ko-plan.webp'],
    ]);
    expect(pickShot('de', 'map', urls)).toEqual({ src: '/de-map.webp', width: 1280, height: 800 });
    expect(pickShot('fr', 'map', urls)?.src).toBe('/en-map.webp');
    expect(pickShot('fr', 'plan', urls)?.src).toBe('/ko-plan.webp');
    expect(pickShot('fr', 'hold', urls)).toBeNull();
  });
});

describe('figures', () => {
  it.each([
    ['Ab', false, (0.62 + 0.53) * 10],
    ['a b', true, 1.8 * 10],
    ['한국', false, 20],
    ['→', false, 8],
    ['\u2014', false, 3.8],
    ['.', false, 3.8],
  ])('textWidth(%j, mono %s)', (s, mono, width) => {
    expect(textWidth(s, 10, mono)).toBeCloseTo(width);
  });

  it('wraps CJK text per character and other text after spaces', () => {
    expect(wrapText('aaa bbb ccc', textWidth('aaa bbb', 10), 10)).toEqual(['aaa bbb', 'ccc']);
    expect(wrapText('日本語の文', 30, 10)).toEqual(['日本語', 'の文']);
  });

  it('draws all ten at their sizes, and nothing for an unknown id', () => {
    const env = { text: (id: string) => id, lang: 'en', sprite: SPRITE };
    const sizes = Object.fromEntries(
      FIGURE_IDS.map((id) => [id, /viewBox="0 0 (\d+) (\d+)"/.exec(drawFigure(id, env) ?? '')?.slice(1).join('x')]),
    );
    expect(sizes).toEqual({
      screen: '760x420', topbar: '300x72', crumbs: '600x74', side: '260x292', actbar: '420x150',
      fileacts: '380x178', photo: '720x300', video: '620x420', modes: '620x300', mapring: '560x330',
    });
    expect(drawFigure('nope', env)).toBeNull();
    expect(drawFigure('toString', env)).toBeNull();
  });
});
