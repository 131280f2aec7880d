// The treemap: blocks for categories, leaves for their folders.
import { catColor, escapeHtml, formatSize } from '../common/format';

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface TreemapLeaf {
  id: string;
  label: string;
  value: number;
  path?: string;
}

export interface TreemapItem {
  id: string;
  label: string;
  value: number;
  children: TreemapLeaf[];
}

/**
 * Lays out values[from, to) in `rect` by halving: the front group takes values
 * while they stay within half of the range's total. Rectangles go to `out` in
 * the values' order. An explicit stack keeps long skewed ranges off the call stack.
 */
export function treemapSplit(values: number[], rect: Rect, out: Rect[], from = 0, to = values.length): void {
  const slots: Rect[] = [];
  const stack: [number, number, Rect][] = [[from, to, rect]];
  while (stack.length) {
    const [a, b, r] = stack.pop()!;
    if (b <= a) continue;
    if (b - a === 1) {
      slots[a - from] = r;
      continue;
    }
    let total = 0;
    for (let i = a; i < b; i += 1) total += values[i];
    let cut = a;
    let run = 0;
    while (cut < b - 1 && run + values[cut] <= total / 2) {
      run += values[cut];
      cut += 1;
    }
    if (cut === a) {
      run = values[a];
      cut = a + 1;
    }
    const share = total > 0 ? run / total : 0.5;
    let first: Rect;
    let second: Rect;
    if (r.w >= r.h) {
      const w = r.w * share;
      first = { x: r.x, y: r.y, w, h: r.h };
      second = { x: r.x + w, y: r.y, w: r.w - w, h: r.h };
    } else {
      const h = r.h * share;
      first = { x: r.x, y: r.y, w: r.w, h };
      second = { x: r.x, y: r.y + h, w: r.w, h: r.h - h };
    }
    stack.push([cut, b, second], [a, cut, first]);
  }
  for (const s of slots) out.push(s);
}

const f2 = (n: number) => n.toFixed(2);

function byValue<T extends { value: number }>(items: T[]): T[] {
  return items.filter((i) => i.value > 0).sort((a, b) => b.value - a.value);
}

function leafMarkup(leaf: TreemapLeaf, r: Rect, block: Rect, aspect: number, selected: string | null, enterLabel: string): string {
  const tiny = r.w < 10 * aspect || r.h < 9;
  const on = !!leaf.path && leaf.path === selected;
  const cls = `tm-leaf${tiny ? ' tiny' : ''}${leaf.path ? '' : ' rest'}${on ? ' is-on' : ''}`;
  const style =
    `left:${f2(((r.x - block.x) / block.w) * 100)}%;top:${f2(((r.y - block.y) / block.h) * 100)}%;` +
    `width:${f2((r.w / block.w) * 100)}%;height:${f2((r.h / block.h) * 100)}%`;
  const size = formatSize(leaf.value);
  const title = escapeHtml(`${leaf.label} · ${size}`);
  const attrs = leaf.path ? ` data-path="${escapeHtml(leaf.path)}" tabindex="0"` : '';
  // A tiny leaf keeps its text too; the style sheet hides it where it has no room.
  return (
    `<div class="${cls}" style="${style}" title="${title}"${attrs}>` +
    `<span class="tm-name">${escapeHtml(leaf.label)}</span><span class="tm-size">${escapeHtml(size)}</span>` +
    (on ? `<span class="tm-enter">${escapeHtml(enterLabel)} ›</span>` : '') +
    '</div>'
  );
}

export function treemapView(
  cats: TreemapItem[],
  hot: string | null,
  selected: string | null,
  enterLabel: string,
  aspect = 1.6,
): string {
  const shown = byValue(cats);
  const rects: Rect[] = [];
  treemapSplit(
    shown.map((c) => c.value),
    { x: 0, y: 0, w: 100 * aspect, h: 100 },
    rects,
  );
  let html = '';
  shown.forEach((cat, i) => {
    const r = rects[i];
    const leaves = byValue(cat.children);
    const inner: Rect[] = [];
    treemapSplit(
      leaves.map((l) => l.value),
      r,
      inner,
    );
    const style =
      `left:${f2(r.x / aspect)}%;top:${f2(r.y)}%;width:${f2(r.w / aspect)}%;height:${f2(r.h)}%;` +
      `--cc:${catColor(cat.id)};--on-cc:${catColor(cat.id).replace('var(--c-', 'var(--on-c-').replace(/\)$/, ', var(--on-cat))')}`;
    html +=
      `<div class="tm-cat${cat.id === hot ? ' hot' : ''}" data-cat="${escapeHtml(cat.id)}" style="${style}">` +
      `<div class="tm-cap">${escapeHtml(`${cat.label} · ${formatSize(cat.value)}`)}</div><div class="tm-body">` +
      leaves.map((leaf, j) => leafMarkup(leaf, inner[j], r, aspect, selected, enterLabel)).join('') +
      '</div></div>';
  });
  return `<div class="treemap">${html}</div>`;
}
