// The ring chart: an SVG disc with one arc per category or folder, the turning sweep and
// the hub in layers above it.
import { catColor, escapeHtml, formatSize } from '../common/format';
import { text } from '../common/text';

export interface DiscItem {
  id: string;
  value: number;
  label: string;
  parts?: number[];
  color?: string;
  enter?: string;
  dim?: boolean;
  tip?: string;
}

export interface DiscCentre {
  num: string;
  unit: string;
}

export interface DiscOptions {
  hot?: string | null;
  /** Seconds per turn of the sweep; none keeps it still. */
  spin?: number | null;
  /** Id of the disc's gradient, for pages that show more than one disc. */
  key?: string;
}

const OUTER_R = 164;
const INNER_R = 132;
const MIN_SWEEP = 0.4;
const MIN_PART = 1.2;
const MAX_PARTS = 6;

const f2 = (n: number) => n.toFixed(2);

/** Point at `deg` degrees clockwise from the top. */
function point(r: number, deg: number): string {
  const rad = ((deg - 90) * Math.PI) / 180;
  return `${f2(r * Math.cos(rad))} ${f2(r * Math.sin(rad))}`;
}

export function arcPath(r: number, from: number, to: number): string {
  const sweep = to - from;
  if (sweep >= 359.99) {
    // One arc command cannot close a circle: two halves back to the start.
    return `M${point(r, from)}A${r} ${r} 0 1 1 ${point(r, from + 180)}A${r} ${r} 0 1 1 ${point(r, from)}`;
  }
  return `M${point(r, from)}A${r} ${r} 0 ${sweep > 180 ? 1 : 0} 1 ${point(r, to)}`;
}

function colorOf(item: DiscItem): string {
  return item.color ?? catColor(item.id);
}

function background(key: string): string {
  let ticks = '';
  for (let i = 0; i < 60; i += 1) {
    const deg = i * 6;
    const major = i % 5 === 0;
    ticks += `<path class="tick${major ? ' major' : ''}" d="M${point(186, deg)}L${point(major ? 179 : 182, deg)}"/>`;
  }
  let tracks = '';
  for (let r = 58; r <= 112; r += 9) tracks += `<circle class="track" r="${r}"/>`;
  return (
    `<defs><radialGradient id="${key}-g"><stop offset="0" stop-color="var(--disc-1)"/>` +
    `<stop offset="1" stop-color="var(--disc-2)"/></radialGradient></defs>` +
    `<circle class="rim" r="192"/><circle class="plate" r="188" fill="url(#${key}-g)"/>${ticks}${tracks}`
  );
}

/**
 * Ticks of the sweep per turn under software rendering: about one a second, at least eight.
 * There every frame of a smooth turn costs a whole repaint (more than a core); a tick a
 * second keeps an idle map nearly free.
 */
export function sweepTicks(spin: number): number {
  return Math.max(8, Math.round(spin));
}

function sweepLayer(spin: number | null | undefined): string {
  let wedges = '';
  for (let f = 0; f < 8; f += 1) {
    const a = (-90 - 4 * (f + 1)) * (Math.PI / 180);
    const b = (-90 - 4 * f) * (Math.PI / 180);
    const p = (t: number) => `${f2(184 * Math.cos(t))} ${f2(184 * Math.sin(t))}`;
    wedges += `<path class="wedge" d="M0 0L${p(a)}A184 184 0 0 1 ${p(b)}Z" opacity="${f2(0.16 - 0.02 * f)}"/>`;
  }
  // The sweep is a layer of its own over the disc, turned by a CSS transform that the GPU
  // composites; the style sheet steps it in ticks only under software rendering. A CSS
  // animation, so that the reduced-motion rule stops it.
  const turn = spin && spin > 0 ? ` is-spinning" style="animation-duration:${spin}s;--ticks:${sweepTicks(spin)}` : '';
  return (
    `<svg class="disc disc-layer disc-sweep${turn}" viewBox="-200 -200 400 400" aria-hidden="true"><g class="sweep">${wedges}` +
    '<line class="needle" x1="0" y1="0" x2="0" y2="-176"/><circle class="needle-tip" cx="0" cy="-176" r="4.5"/></g></svg>'
  );
}

export function discChart(items: DiscItem[], centre: DiscCentre, options: DiscOptions = {}): string {
  const sum = items.reduce((s, it) => s + Math.max(0, it.value), 0);
  const total = sum > 0 ? sum : 1;
  const gap = items.length > 1 ? 0.7 : 0;
  let outer = '';
  let inner = '';
  let start = 0;
  for (const item of items) {
    const sweep = (Math.max(0, item.value) / total) * 360;
    if (sweep > MIN_SWEEP) {
      const color = escapeHtml(colorOf(item));
      const cls = `seg${item.id === options.hot ? ' hot' : ''}${item.enter ? ' go' : ''}`;
      const data = item.enter ? `data-enter="${escapeHtml(item.enter)}"` : `data-cat="${escapeHtml(item.id)}"`;
      const tip = item.tip ?? `${item.label} · ${formatSize(item.value)}`;
      const dimAttr = item.dim ? ' opacity="0.68"' : '';
      outer +=
        `<path class="${cls}" ${data} d="${arcPath(OUTER_R, start + gap, start + sweep - gap)}" stroke="${color}"${dimAttr}>` +
        `<title>${escapeHtml(tip)}</title></path>`;
      const parts = (item.parts && item.parts.length ? item.parts : [item.value]).slice(0, MAX_PARTS);
      const partSum = parts.reduce((s, p) => s + Math.max(0, p), 0) || 1;
      let at = start;
      parts.forEach((part, i) => {
        const w = (sweep * Math.max(0, part)) / partSum;
        if (w > MIN_PART) {
          const op = Math.max(0.2, 0.62 - 0.1 * i) * (item.dim ? 0.68 : 1);
          inner += `<path class="sub" d="${arcPath(INNER_R, at + gap, at + w - gap)}" stroke="${color}" opacity="${f2(op)}"/>`;
        }
        at += w;
      });
    }
    start += sweep;
  }
  const key = escapeHtml(options.key ?? 'disc');
  // Three layers in the drawing order: the disc with its arcs, the sweep, the hub.
  return (
    `<div class="disc-wrap"><svg class="disc" viewBox="-200 -200 400 400" role="img" aria-label="${escapeHtml(text('disk-map'))}">` +
    background(key) +
    `<g class="outer">${outer}</g><g class="inner">${inner}</g></svg>${sweepLayer(options.spin)}` +
    '<svg class="disc disc-layer" viewBox="-200 -200 400 400"><circle class="hub" r="48"/>' +
    `<text class="hub-num" y="4" text-anchor="middle">${escapeHtml(centre.num)}</text>` +
    `<text class="hub-unit" y="24" text-anchor="middle">${escapeHtml(centre.unit)}</text></svg></div>`
  );
}

/** A size as the centre of a disc: "918 GB" becomes num "918" and unit "GB". */
export function sizeCentre(bytes: number): DiscCentre {
  const s = formatSize(bytes);
  const at = s.lastIndexOf(' ');
  return at < 0 ? { num: s, unit: '' } : { num: s.slice(0, at), unit: s.slice(at + 1) };
}
