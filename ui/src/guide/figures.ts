// The guide's ten schematic figures, drawn at run time in the interface language.
import type { Sprite } from './chips';
import { COLORS as C, FigureCanvas, SAMPLE_CATS, SAMPLE_SHARES, textWidth, wrapText } from './figcanvas';

export interface FigureEnv {
  text: (id: string) => string;
  lang: string;
  sprite: Sprite;
}

type Draw = (env: FigureEnv) => string;

function canvas(env: FigureEnv, w: number, h: number): FigureCanvas {
  return new FigureCanvas(w, h, env.sprite).rect(0, 0, w, h, { r: 10, fill: C.bg, stroke: 'none' });
}

function languageName(code: string, lang: string): string {
  try {
    return new Intl.DisplayNames([lang], { type: 'language' }).of(code) ?? code;
  } catch {
    return code;
  }
}

function screen(env: FigureEnv): string {
  const t = env.text;
  const c = canvas(env, 760, 420);
  c.rect(0, 0, 760, 40, { r: 0, fill: C.paper, stroke: C.line2 });
  c.icon('logo', 14, 10, 20, C.accent).text(42, 20, t('app-title'), { weight: 'bold', size: 14 });
  c.icon('help', 620, 12, 16).icon('sun', 650, 12, 16).text(700, 20, 'KO', { weight: 'bold' });
  c.badge(600, 20, 1);
  // Side cards: usage, categories, list.
  c.rect(12, 52, 180, 70);
  [0.7, 0.45].forEach((f, i) => {
    c.rect(24, 70 + i * 24, 156, 8, { r: 4, fill: C.line2, stroke: 'none' });
    c.rect(24, 70 + i * 24, 156 * f, 8, { r: 4, fill: C.accent, stroke: 'none' });
  });
  c.badge(192, 60, 2);
  c.rect(12, 130, 180, 110);
  for (let i = 0; i < 7; i++) c.rect(24 + (i % 3) * 54, 144 + Math.floor(i / 3) * 30, 46, 20, { r: 10, fill: SAMPLE_CATS[i], stroke: 'none', opacity: 0.85 });
  c.badge(192, 138, 3);
  c.rect(12, 248, 180, 160);
  for (let i = 0; i < 4; i++) {
    c.rect(24, 262 + i * 34, 20, 20, { r: 4, fill: C.wash, stroke: 'none' });
    c.rect(52, 268 + i * 34, 90 - i * 10, 8, { r: 4, fill: C.line, stroke: 'none' });
  }
  c.badge(192, 256, 4);
  // Path bar and ring chart.
  c.rect(204, 52, 340, 30).text(216, 67, '/ › home › me › Games', { size: 11, fill: C.ink2 });
  c.badge(544, 60, 5);
  let f = 0;
  SAMPLE_SHARES.forEach((s, i) => {
    c.ring(374, 210, 50, 95, f, f + s, SAMPLE_CATS[i]);
    f += s;
  });
  c.text(374, 204, '479', { anchor: 'middle', size: 18, weight: 'bold' }).text(374, 222, 'GB', { anchor: 'middle', size: 10, fill: C.muted });
  c.badge(470, 130, 6);
  // Right panel, presets bar and AI bar.
  c.rect(556, 52, 192, 240);
  c.rect(568, 66, 168, 70, { fill: C.paper2 }).icon('game', 578, 76, 18, SAMPLE_CATS[0]).text(604, 85, 'Starfall Tactics', { size: 11, weight: 'bold' });
  c.badge(748, 60, 7);
  c.rect(204, 318, 544, 34);
  for (let i = 0; i < 5; i++) c.rect(216 + i * 92, 326, 82, 18, { r: 9, fill: C.wash, stroke: 'none' });
  c.badge(748, 326, 8);
  c.rect(204, 362, 544, 44, { r: 10 });
  c.icon('ai', 216, 375, 18, C.accent);
  c.rect(700, 369, 40, 30, { r: 8, fill: C.accent, stroke: 'none' }).icon('fwd', 711, 375, 18, '#fff');
  c.badge(748, 370, 9);
  return c.end('screen');
}

function topbar(env: FigureEnv): string {
  const c = canvas(env, 300, 72);
  let x = 16;
  c.button(x, 28, '', { icon: 'help' });
  c.badge(x + 4, 22, 1);
  x += 44;
  c.rect(x, 28, 96, 30, { r: 9, fill: C.paper2 });
  ['display', 'sun', 'moon'].forEach((ic, i) => {
    if (i === 0) c.rect(x + 3, 31, 30, 24, { r: 7, fill: '#fff', stroke: C.line2 });
    c.icon(ic, x + 10 + i * 30, 35, 16, i === 0 ? C.accent : C.ink2);
  });
  c.badge(x + 4, 22, 2);
  x += 110;
  c.button(x, 28, 'KO ▾');
  c.badge(x + 4, 22, 3);
  return c.end('topbar');
}

function crumbs(env: FigureEnv): string {
  const t = env.text;
  const c = canvas(env, 600, 74);
  let x = 14;
  c.button(x, 30, '', { icon: 'back' });
  c.button(x + 34, 30, '', { icon: 'fwd' });
  c.badge(x + 4, 24, 1);
  x += 76;
  c.text(x, 45, 'me', { fill: C.ink2 }).text(x + 22, 45, '›', { fill: C.muted }).text(x + 36, 45, 'Games', { weight: 'bold' });
  c.badge(x + 4, 24, 2);
  x += 90;
  c.button(x, 30, '', { icon: 'folder' });
  c.badge(x + 4, 24, 3);
  x += 44;
  const vw = c.segmented(x, 30, [t('view-map'), t('view-treemap'), t('view-list')], 0);
  c.badge(x + 4, 24, 4);
  x += vw + 10;
  c.button(x, 30, t('act-rescan'), { icon: 'scan' });
  c.badge(x + 4, 24, 5);
  return c.end('crumbs');
}

function side(env: FigureEnv): string {
  const rows: [string, string][] = [
    ['ws-history', 'undo'],
    ['ws-schedules', 'clock'],
    ['ws-duplicates', 'dup'],
    ['ws-holding', 'box'],
    ['rules-title', 'tag'],
    ['share-title', 'share'],
    ['ai-settings', 'ai'],
    ['ws-settings', 'settings'],
  ];
  const c = canvas(env, 260, 292);
  c.rect(12, 10, 236, 272);
  rows.forEach(([id, ic], i) => {
    const y = 20 + i * 32;
    c.icon(ic, 28, y + 7, 16).text(54, y + 15, env.text(id));
    c.badge(232, y + 15, i + 1);
  });
  return c.end('side');
}

function actbar(env: FigureEnv): string {
  const c = canvas(env, 420, 150);
  c.rect(12, 10, 396, 130);
  c.icon('game', 26, 22, 22, SAMPLE_CATS[0]).text(58, 30, 'Starfall Tactics', { size: 15, weight: 'bold' });
  c.text(392, 30, '62.0 GB', { anchor: 'end', weight: 'bold', fill: C.ink2 });
  c.text(58, 50, '/home/me/Games/Starfall Tactics', { size: 11, mono: true, fill: C.muted });
  const icons = ['chevron', 'game', 'folder', 'dup', 'move', 'textbox', 'tag', 'share'];
  icons.forEach((ic, i) => {
    const x = 26 + i * 46;
    c.rect(x, 66, 36, 32, { r: 8, fill: i === 0 ? C.wash : C.paper, stroke: i === 0 ? C.accent : C.line });
    c.icon(ic, x + 9, 73, 18, i === 0 ? C.accent : C.ink2);
    c.badge(x + 34, 66, i + 1);
  });
  const label = env.text('act-relocate');
  const tw = textWidth(label, 11) + 16;
  const mx = 26 + 4 * 46 + 18;
  c.rect(mx - tw / 2, 108, tw, 22, { r: 5, fill: C.dark, stroke: 'none' }).text(mx, 119, label, { size: 11, fill: '#fff', anchor: 'middle' });
  return c.end('actbar');
}

function fileacts(env: FigureEnv): string {
  const c = canvas(env, 380, 178);
  c.rect(12, 10, 356, 158);
  const row = (y: number, ic: string, name: string, size: string, on = false) => {
    if (on) c.rect(18, y, 344, 30, { r: 6, fill: C.wash, stroke: 'none' });
    c.icon(ic, 28, y + 7, 16, on ? C.accent : C.ink2).text(52, y + 15, name, { size: 11, mono: true });
    c.text(352, y + 15, size, { size: 11, anchor: 'end', fill: C.muted });
  };
  row(16, 'photo', 'IMG_2041.jpg', '4.2 MB');
  row(50, 'video', 'Trip.2024.mkv', '3.1 GB', true);
  ['eye', 'play', 'external', 'folder', 'dup', 'textbox'].forEach((ic, i) => {
    const x = 52 + i * 42;
    c.rect(x, 88, 32, 28, { r: 7 }).icon(ic, x + 8, 94, 16);
    c.badge(x + 30, 88, i + 1);
  });
  row(128, 'textbox', 'Trip.2024.ko.srt', '48 KB');
  return c.end('fileacts');
}

/** A viewer's dark window with its title. */
function viewerFrame(env: FigureEnv, w: number, h: number, title: string): FigureCanvas {
  const c = canvas(env, w, h);
  c.rect(0, 0, w, h, { r: 10, fill: C.dark, stroke: 'none' });
  return c.text(16, 22, title, { fill: '#fff', weight: 'bold' });
}

function photo(env: FigureEnv): string {
  const t = env.text;
  const c = viewerFrame(env, 720, 300, 'IMG_2041.jpg');
  c.badge(110, 22, 1);
  let x = 704 - 30;
  c.icon('x', x + 4, 12, 18, '#fff');
  x -= 34;
  c.icon('max', x + 4, 12, 18, '#fff');
  const btn = (label: string, ic: string) => {
    const w = textWidth(label, 11) + 38;
    x -= w + 8;
    c.rect(x, 8, w, 26, { r: 7, fill: 'none', stroke: '#3b4a55' }).icon(ic, x + 8, 14, 14, '#fff').text(x + 28, 21, label, { size: 11, fill: '#fff' });
  };
  btn(t('view-copy'), 'dup');
  btn(t('open-default'), 'external');
  c.badge(x, 8, 2);
  c.text(16, 52, '2 / 3000', { fill: '#dfe7ea', size: 11 });
  c.badge(80, 52, 3);
  c.rect(600, 42, 104, 24, { r: 7, fill: 'none', stroke: '#3b4a55' });
  c.text(614, 54, '−', { fill: '#fff', anchor: 'middle' }).text(652, 54, '41%', { fill: '#fff', anchor: 'middle', size: 11 }).text(690, 54, '+', { fill: '#fff', anchor: 'middle' });
  c.badge(600, 42, 4);
  // A landscape: sky, sun and two hills.
  c.rect(200, 72, 320, 160, { r: 4, fill: '#7fb6d5', stroke: 'none' });
  c.raw('<circle cx="460" cy="110" r="18" fill="#f5d36b"/>');
  c.raw('<path d="M200 232 L290 140 L360 200 L420 150 L520 232 Z" fill="#3a873a"/>');
  c.raw('<path d="M200 232 L250 190 L320 232 Z" fill="#5b6f17"/>');
  c.badge(520, 80, 5);
  for (let i = 0; i < 9; i++) c.rect(216 + i * 32, 248, 26, 26, { r: 3, fill: i === 1 ? '#7fb6d5' : '#3b4a55', stroke: i === 1 ? '#fff' : 'none' });
  c.badge(216 + 9 * 32 + 6, 261, 6);
  return c.end('photo');
}

function video(env: FigureEnv): string {
  const t = env.text;
  const c = viewerFrame(env, 620, 420, 'Trip.2024.mkv');
  const sw = textWidth(t('kind-subtitle'), 11) + 40;
  c.rect(420 - sw, 8, sw, 26, { r: 7, fill: 'none', stroke: '#3b4a55' }).icon('textbox', 428 - sw, 14, 14, '#fff');
  c.text(448 - sw, 21, t('kind-subtitle'), { size: 11, fill: '#fff' });
  c.badge(420 - sw, 8, 1);
  // The context menu.
  const mx = 300;
  const my = 50;
  c.rect(mx, my, 300, 352, { r: 8, fill: C.paper });
  c.text(mx + 14, my + 18, t('kind-subtitle'), { size: 11, weight: 'bold', fill: C.muted });
  const subs: [string, string][] = [
    ['ko', 'Trip.2024.ko.srt'],
    ['en', 'Trip.2024.en.srt'],
    ['ja', 'Trip.2024.ja.srt'],
  ];
  subs.forEach(([code, file], i) => {
    const y = my + 34 + i * 40;
    if (i === 0) c.rect(mx + 6, y, 288, 38, { r: 6, fill: C.wash, stroke: 'none' }).text(mx + 18, y + 19, '✓', { fill: C.accent, weight: 'bold' });
    c.text(mx + 36, y + 12, languageName(code, env.lang), { weight: i === 0 ? 'bold' : undefined });
    c.text(mx + 36, y + 28, file, { size: 10, mono: true, fill: C.muted });
  });
  c.badge(mx + 294, my + 53, 2);
  const items = [t('view-subtitle-off'), t('view-subtitle-file'), '', t('view-loop'), t('play-mpv'), t('open-default')];
  let y = my + 164;
  for (const label of items) {
    if (!label) {
      c.line(mx + 10, y + 6, mx + 290, y + 6, C.line2);
      y += 12;
      continue;
    }
    c.text(mx + 36, y + 14, label);
    y += 30;
  }
  c.badge(mx + 294, my + 164 + 30 + 12 + 30 + 14, 3);
  return c.end('video');
}

function modes(env: FigureEnv): string {
  const t = env.text;
  const c = canvas(env, 620, 300);
  const cards: [string, string][] = [
    ['move-files', 'move'],
    ['link-only', 'link'],
    ['move-and-link', 'hybrid'],
    ['copy-verify', 'verify'],
  ];
  cards.forEach(([id, ic], i) => {
    const x = 12 + i * 152;
    c.rect(x, 12, 140, 276, { r: 10 });
    c.icon(ic, x + 12, 24, 18, C.accent);
    wrapText(t(id), 96, 12).forEach((l, j) => c.text(x + 38, 33 + j * 16, l, { weight: 'bold' }));
    c.badge(x + 130, 22, i + 1);
    // Source drive on the left, target drive on the right.
    c.rect(x + 10, 90, 52, 140, { fill: C.paper2 }).text(x + 36, 104, '/', { anchor: 'middle', weight: 'bold' });
    c.rect(x + 78, 90, 52, 140, { fill: C.paper2 }).text(x + 104, 104, 'Data', { anchor: 'middle', weight: 'bold' });
    const src = (opacity: number, dash = false) => {
      c.rect(x + 18, 150, 36, 28, { r: 4, fill: C.wash, stroke: C.accent, dash, opacity });
      c.icon('folder', x + 28, 156, 16, C.accent);
    };
    const dst = () => {
      c.rect(x + 86, 150, 36, 28, { r: 4, fill: C.wash, stroke: C.accent });
      c.icon('folder', x + 96, 156, 16, C.accent);
    };
    if (id === 'move-files') {
      src(0.35, true);
      dst();
      c.arrow(x + 56, 164, x + 84, 164);
    } else if (id === 'link-only') {
      src(1);
      c.rect(x + 86, 150, 36, 28, { r: 4, fill: 'none', stroke: C.muted, dash: true });
      c.icon('link', x + 96, 156, 16, C.muted);
      c.arrow(x + 84, 190, x + 56, 190, C.muted, true);
    } else if (id === 'move-and-link') {
      c.rect(x + 18, 150, 36, 28, { r: 4, fill: 'none', stroke: C.muted, dash: true });
      c.icon('link', x + 28, 156, 16, C.muted);
      dst();
      c.arrow(x + 56, 164, x + 84, 164);
      c.arrow(x + 84, 196, x + 56, 196, C.muted, true);
    } else {
      src(1);
      dst();
      c.rect(x + 92, 186, 36, 28, { r: 4, fill: C.wash, stroke: C.accent, opacity: 0.6 });
      c.arrow(x + 56, 164, x + 84, 164);
      c.icon('verify', x + 62, 200, 14, C.accent);
    }
  });
  return c.end('modes');
}

function mapring(env: FigureEnv): string {
  const t = env.text;
  const c = canvas(env, 560, 330);
  const segW = c.segmented(16, 14, [t('map-by-cat'), t('map-by-dir')], 0);
  c.line(16 + segW, 29, 16 + segW + 24, 29, C.muted, { dash: true }).badge(16 + segW + 34, 29, 1);
  const cx = 210;
  const cy = 185;
  let f = 0;
  SAMPLE_SHARES.forEach((s, i) => {
    c.ring(cx, cy, 62, 104, f, f + s, SAMPLE_CATS[i]);
    if (s > 0.15) {
      let g = f;
      for (const part of [0.5, 0.3, 0.2]) {
        c.raw('<g opacity="0.7">');
        c.ring(cx, cy, 108, 132, g, g + s * part, SAMPLE_CATS[i]);
        c.raw('</g>');
        g += s * part;
      }
    }
    f += s;
  });
  c.text(cx, cy - 8, '479', { anchor: 'middle', size: 24, weight: 'bold' }).text(cx, cy + 16, 'GB', { anchor: 'middle', size: 11, fill: C.muted });
  const legend: [string, string][] = [
    ['cat-game', SAMPLE_CATS[0]],
    ['cat-dev', SAMPLE_CATS[1]],
    ['cat-movie', SAMPLE_CATS[2]],
    ['cat-work', SAMPLE_CATS[3]],
    ['cat-photo', SAMPLE_CATS[4]],
  ];
  legend.forEach(([id, col], i) => {
    const y = 90 + i * 28;
    c.rect(400, y - 7, 14, 14, { r: 3, fill: col, stroke: 'none' }).text(422, y, t(id));
  });
  c.line(396, 232, 396, 262, C.muted, { dash: true }).badge(396, 272, 5);
  // Leader lines from the badges to what they name.
  c.line(cx, cy, 60, 290, C.muted, { dash: true }).badge(60, 290, 2);
  c.line(cx + 70, cy - 95, 350, 50, C.muted, { dash: true }).badge(350, 50, 3);
  c.line(cx + 110, cy + 40, 370, 290, C.muted, { dash: true }).badge(370, 290, 4);
  return c.end('mapring');
}

const FIGURES: Record<string, Draw> = { screen, topbar, crumbs, side, actbar, fileacts, photo, video, modes, mapring };

export const FIGURE_IDS = Object.keys(FIGURES);

/** The drawing of a figure, or null for an id that names none. */
export function drawFigure(id: string, env: FigureEnv): string | null {
  const draw = Object.prototype.hasOwnProperty.call(FIGURES, id) ? FIGURES[id] : undefined;
  return draw ? draw(env) : null;
}
