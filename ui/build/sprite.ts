// The icon sprite: one hidden SVG of symbols "i-<name>", drawn from Lucide's
// icons; only the logo is our own drawing.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export const ICONS: Record<string, string> = {
  work: 'briefcase',
  game: 'gamepad-2',
  dev: 'code-xml',
  video: 'video',
  cad: 'drafting-compass',
  utility: 'wrench',
  music: 'music',
  movie: 'clapperboard',
  photo: 'image',
  system: 'cpu',
  link: 'link',
  move: 'move-right',
  hybrid: 'git-merge',
  verify: 'shield-check',
  ai: 'sparkles',
  undo: 'undo-2',
  rename: 'pencil-line',
  clock: 'clock',
  dup: 'copy',
  drives: 'hard-drive',
  library: 'library',
  globe: 'globe',
  scan: 'scan-search',
  shield: 'shield',
  settings: 'settings',
  box: 'box',
  flag: 'flag',
  share: 'share-2',
  export: 'upload',
  play: 'play',
  tag: 'tag',
  folder: 'folder',
  textbox: 'text-cursor-input',
  eye: 'eye',
  help: 'circle-help',
  external: 'external-link',
  display: 'monitor',
  sun: 'sun',
  moon: 'moon',
  x: 'x',
  plus: 'plus',
  minus: 'minus',
  maximize: 'maximize',
  minimize: 'minimize',
  shuffle: 'shuffle',
  repeat: 'repeat',
  'repeat-one': 'repeat-1',
  'skip-back': 'skip-back',
  'skip-forward': 'skip-forward',
  pause: 'pause',
  volume: 'volume-2',
  mute: 'volume-x',
};

// A disc split into parts, as the disk map draws it.
const LOGO =
  '<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="3"/>' +
  '<path d="M12 3v6"/><path d="m19.8 16.5-5.2-3"/><path d="m4.2 16.5 5.2-3"/>';

export function symbolBody(svg: string): string {
  const open = svg.indexOf('>', svg.indexOf('<svg'));
  const close = svg.lastIndexOf('</svg>');
  if (open < 0 || close < 0) throw new Error('not an SVG file');
  return svg.slice(open + 1, close).replace(/\s*\n\s*/g, '');
}

export function spriteMarkup(uiDir: string): string {
  const dir = join(uiDir, 'node_modules', 'lucide-static', 'icons');
  const symbols = [`<symbol id="i-logo" viewBox="0 0 24 24">${LOGO}</symbol>`];
  for (const [name, file] of Object.entries(ICONS)) {
    const body = symbolBody(readFileSync(join(dir, `${file}.svg`), 'utf8'));
    symbols.push(`<symbol id="i-${name}" viewBox="0 0 24 24">${body}</symbol>`);
  }
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" class="sprite" aria-hidden="true" width="0" height="0">' +
    `${symbols.join('')}</svg>`
  );
}
