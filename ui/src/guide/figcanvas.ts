// A small SVG canvas for the guide's schematic figures, in the guide's own colours.
import { escapeHtml } from '../common/format';
import { iconBody, type Sprite } from './chips';

export const COLORS = {
  bg: '#eef2f1',
  paper: '#fafcfb',
  paper2: '#f3f7f6',
  line: '#d3dddf',
  line2: '#e2e9ea',
  ink: '#14212a',
  ink2: '#3b4a55',
  muted: '#687882',
  accent: '#0b6e62',
  wash: '#d9eeea',
  badge: '#e8590c',
  dark: '#0d1418',
};

export const SAMPLE_CATS = ['#d0561d', '#0e8bae', '#a9760a', '#3348c8', '#3a873a', '#7650d2', '#5b6f17', '#c02f70', '#65737d'];
export const SAMPLE_SHARES = [0.38, 0.2, 0.09, 0.07, 0.05, 0.04, 0.03, 0.03, 0.11];

const MONO = 'Consolas, ui-monospace, monospace';

function charWeight(cp: number, mono: boolean): number {
  if (mono && cp < 0x1100) return 0.6;
  if (cp >= 0x1100 && !(cp >= 0x2000 && cp <= 0x206f)) return cp >= 0x2190 && cp <= 0x2bff ? 0.8 : 1;
  const c = String.fromCodePoint(cp);
  if (/[A-Z0-9]/.test(c)) return 0.62;
  if (/[a-z]/.test(c)) return 0.53;
  if (c === ' ') return 0.3;
  return 0.38;
}

export function textWidth(s: string, size: number, mono = false): number {
  let w = 0;
  for (const ch of s) w += charWeight(ch.codePointAt(0)!, mono);
  return w * size;
}

/** Greedy wrapping: per character for kana and CJK text, after spaces otherwise. */
export function wrapText(s: string, width: number, size: number): string[] {
  const perChar = /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff]/.test(s);
  const pieces = perChar ? Array.from(s) : s.split(/(?<= )/);
  const lines: string[] = [];
  let line = '';
  for (const piece of pieces) {
    if (line && textWidth((line + piece).trimEnd(), size) > width) {
      lines.push(line.trimEnd());
      line = piece.trimStart();
    } else line += piece;
  }
  if (line.trim()) lines.push(line.trimEnd());
  return lines;
}

export interface RectOpts {
  r?: number;
  fill?: string;
  stroke?: string;
  dash?: boolean;
  opacity?: number;
}

export interface TextOpts {
  size?: number;
  weight?: number | string;
  fill?: string;
  anchor?: 'start' | 'middle' | 'end';
  mono?: boolean;
}

export interface ButtonOpts {
  icon?: string;
  primary?: boolean;
  w?: number;
  h?: number;
}

const n = (v: number) => String(Math.round(v * 100) / 100);

export class FigureCanvas {
  private readonly parts: string[] = [];

  constructor(
    readonly width: number,
    readonly height: number,
    private readonly sprite: Sprite,
  ) {}

  rect(x: number, y: number, w: number, h: number, o: RectOpts = {}): this {
    const stroke = o.stroke ?? COLORS.line;
    this.parts.push(
      `<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}" rx="${n(o.r ?? 6)}" fill="${o.fill ?? COLORS.paper}"` +
        (stroke === 'none' ? ' stroke="none"' : ` stroke="${stroke}"`) +
        (o.dash ? ' stroke-dasharray="4 3"' : '') +
        (o.opacity !== undefined ? ` opacity="${n(o.opacity)}"` : '') +
        '/>',
    );
    return this;
  }

  text(x: number, y: number, s: string, o: TextOpts = {}): this {
    this.parts.push(
      `<text x="${n(x)}" y="${n(y)}" font-size="${n(o.size ?? 12)}" fill="${o.fill ?? COLORS.ink}" dominant-baseline="central"` +
        (o.weight !== undefined ? ` font-weight="${o.weight}"` : '') +
        (o.anchor && o.anchor !== 'start' ? ` text-anchor="${o.anchor}"` : '') +
        (o.mono ? ` font-family="${MONO}"` : '') +
        `>${escapeHtml(s)}</text>`,
    );
    return this;
  }

  icon(name: string, x: number, y: number, size: number, color: string = COLORS.ink2): this {
    this.parts.push(
      `<g transform="translate(${n(x)} ${n(y)}) scale(${n(size / 24)})" fill="none" stroke="${color}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${iconBody(name, this.sprite)}</g>`,
    );
    return this;
  }

  line(x1: number, y1: number, x2: number, y2: number, color: string = COLORS.line, o: { dash?: boolean; width?: number } = {}): this {
    this.parts.push(
      `<line x1="${n(x1)}" y1="${n(y1)}" x2="${n(x2)}" y2="${n(y2)}" stroke="${color}" stroke-width="${n(o.width ?? 1)}"` +
        (o.dash ? ' stroke-dasharray="4 3"' : '') +
        '/>',
    );
    return this;
  }

  arrow(x1: number, y1: number, x2: number, y2: number, color: string = COLORS.accent, dash = false): this {
    const a = Math.atan2(y2 - y1, x2 - x1);
    const head = (d: number) => `M${n(x2)} ${n(y2)}L${n(x2 - 8 * Math.cos(a + d))} ${n(y2 - 8 * Math.sin(a + d))}`;
    this.parts.push(
      `<path d="M${n(x1)} ${n(y1)}L${n(x2)} ${n(y2)}${head(0.45)}${head(-0.45)}" fill="none" stroke="${color}" stroke-width="1.8" stroke-linecap="round"` +
        (dash ? ' stroke-dasharray="5 4"' : '') +
        '/>',
    );
    return this;
  }

  badge(x: number, y: number, num: number): this {
    this.parts.push(
      `<circle cx="${n(x)}" cy="${n(y)}" r="9.5" fill="${COLORS.badge}" stroke="#fff" stroke-width="1.5"/>` +
        `<text x="${n(x)}" y="${n(y)}" font-size="11" font-weight="bold" fill="#fff" text-anchor="middle" dominant-baseline="central">${num}</text>`,
    );
    return this;
  }

  /** A button; answers its width. */
  button(x: number, y: number, label: string, o: ButtonOpts = {}): number {
    const h = o.h ?? 30;
    const pad = label ? 12 : 7;
    const iconW = o.icon ? 15 + (label ? 6 : 0) : 0;
    const w = o.w ?? pad * 2 + iconW + textWidth(label, 12);
    const fg = o.primary ? '#fff' : COLORS.ink;
    this.rect(x, y, w, h, { r: 8, fill: o.primary ? COLORS.accent : COLORS.paper, stroke: o.primary ? 'none' : COLORS.line });
    if (o.icon) this.icon(o.icon, x + pad, y + (h - 15) / 2, 15, o.primary ? '#fff' : COLORS.ink2);
    if (label) this.text(x + pad + iconW, y + h / 2, label, { fill: fg });
    return w;
  }

  /** A segmented control; answers its width. */
  segmented(x: number, y: number, items: string[], selected: number): number {
    const widths = items.map((s) => textWidth(s, 12) + 22);
    const w = widths.reduce((a, b) => a + b, 0) + 6;
    this.rect(x, y, w, 30, { r: 9, fill: COLORS.paper2 });
    let at = x + 3;
    items.forEach((s, i) => {
      if (i === selected) this.rect(at, y + 3, widths[i], 24, { r: 7, fill: '#fff', stroke: COLORS.line2 });
      this.text(at + widths[i] / 2, y + 15, s, { anchor: 'middle', weight: i === selected ? 'bold' : undefined, fill: i === selected ? COLORS.ink : COLORS.ink2 });
      at += widths[i];
    });
    return w;
  }

  /** A ring sector from one fraction of a turn to another, 0 at the top, clockwise. */
  ring(cx: number, cy: number, r0: number, r1: number, f0: number, f1: number, color: string): this {
    const pt = (r: number, f: number) => {
      const a = f * 2 * Math.PI - Math.PI / 2;
      return `${n(cx + r * Math.cos(a))} ${n(cy + r * Math.sin(a))}`;
    };
    const large = f1 - f0 > 0.5 ? 1 : 0;
    this.parts.push(
      `<path d="M${pt(r1, f0)}A${n(r1)} ${n(r1)} 0 ${large} 1 ${pt(r1, f1)}L${pt(r0, f1)}A${n(r0)} ${n(r0)} 0 ${large} 0 ${pt(r0, f0)}Z" fill="${color}" stroke="#fff" stroke-width="1.5"/>`,
    );
    return this;
  }

  raw(markup: string): this {
    this.parts.push(markup);
    return this;
  }

  end(id: string): string {
    return (
      `<svg class="man-svg man-svg--${escapeHtml(id)}" viewBox="0 0 ${this.width} ${this.height}" width="${this.width}" height="${this.height}" ` +
      `style="font-family:inherit" aria-hidden="true" focusable="false" xmlns="http://www.w3.org/2000/svg">${this.parts.join('')}</svg>`
    );
  }
}
