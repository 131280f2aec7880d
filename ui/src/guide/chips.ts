// Button chips of the guide: interface texts in square brackets shown with their icon.
import { escapeHtml } from '../common/format';

/** Text id of the interface -> icon; the first row wins when two texts are equal. */
export const CHIP_TABLE: [string, string][] = [
  ['act-rescan', 'scan'],
  ['reloc-choose', 'folder'],
  ['ws-history', 'undo'],
  ['ws-duplicates', 'dup'],
  ['ws-holding', 'box'],
  ['share-title', 'share'],
  ['rules-title', 'tag'],
  ['ws-schedules', 'clock'],
  ['ai-settings', 'ai'],
  ['ws-settings', 'settings'],
  ['act-enter', 'chevron'],
  ['act-open', 'folder'],
  ['ins-copy-path', 'dup'],
  ['act-relocate', 'move'],
  ['act-rename', 'textbox'],
  ['act-reclass', 'tag'],
  ['act-share', 'share'],
  ['act-vscode', 'dev'],
  ['act-music', 'music'],
  ['act-movie', 'movie'],
  ['act-photos', 'photo'],
  ['act-batch-rename', 'rename'],
  ['ins-open', 'eye'],
  ['play-mpv', 'play'],
  ['open-default', 'external'],
  ['ins-reveal', 'folder'],
  ['undo', 'undo'],
  ['history-undo-one', 'undo'],
  ['link-only', 'link'],
  ['move-and-link', 'hybrid'],
  ['copy-verify', 'verify'],
  ['ai-make-plan', 'ai'],
  ['ai-all', 'drives'],
  ['ai-test', 'ai'],
  ['help-title', 'help'],
  ['view-copy', 'dup'],
  ['view-maximize', 'max'],
  ['act-back', 'back'],
  ['act-forward', 'fwd'],
  ['act-up', 'up'],
  ['preset-tidy-loose', 'box'],
  ['view-subtitle-file', 'folder'],
  ['btn-run-all', 'run'],
  ['btn-run', 'run'],
  ['move-files', 'move'],
  ['map-start', 'drives'],
  ['sched-run-now', 'run'],
  ['hold-trash', 'box'],
  ['rename-ai-go', 'ai'],
];

/** Icons the sprite does not have, drawn in the same 24 x 24 box. */
export const EXTRA_ICONS: Record<string, string> = {
  chevron: '<path d="m9 6 6 6-6 6"/>',
  back: '<path d="M19 12H5"/><path d="m11 6-6 6 6 6"/>',
  fwd: '<path d="M5 12h14"/><path d="m13 6 6 6-6 6"/>',
  up: '<path d="M12 19V5"/><path d="m6 11 6-6 6 6"/>',
  max: '<path d="M4 9V4h5"/><path d="M20 9V4h-5"/><path d="M4 15v5h5"/><path d="M20 15v5h-5"/>',
  run: '<path d="M7 4.5v15l12-7.5z"/>',
};

/** Symbol name -> its drawing, from the sprite's markup. */
export type Sprite = Map<string, string>;

export function parseSprite(markup: string): Sprite {
  const out: Sprite = new Map();
  const re = /<symbol id="i-([a-z0-9-]+)"[^>]*>(.*?)<\/symbol>/gs;
  for (let m = re.exec(markup); m; m = re.exec(markup)) out.set(m[1], m[2]);
  return out;
}

/** The drawing of an icon, or the empty string when there is none. */
export function iconBody(name: string, sprite: Sprite): string {
  return EXTRA_ICONS[name] ?? sprite.get(name) ?? '';
}

export function chipIcon(name: string, sprite: Sprite): string {
  return `<svg class="icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false" data-icon="${escapeHtml(name)}">${iconBody(name, sprite)}</svg>`;
}

/** Built at each opening from the texts of the interface language. */
export function chipIcons(texts: Record<string, string>, sprite: Sprite): Map<string, string> {
  const map = new Map<string, string>();
  for (const [id, name] of CHIP_TABLE) {
    if (!Object.prototype.hasOwnProperty.call(texts, id)) continue;
    const label = texts[id];
    if (label === id || map.has(label)) continue;
    map.set(label, chipIcon(name, sprite));
  }
  return map;
}
