// Inline icons from the sprite inserted at start-up.
import sprite from 'virtual:zelto-sprite';
import { escapeHtml } from './format';
import { isCustomCategory } from './text';

export function insertSprite(): void {
  if (!document.querySelector('svg.sprite')) document.body.insertAdjacentHTML('afterbegin', sprite);
}

export function icon(name: string, cls = ''): string {
  const symbol = isCustomCategory(name) ? 'tag' : name;
  const klass = cls ? `icon ${cls}` : 'icon';
  return `<svg class="${escapeHtml(klass)}" aria-hidden="true" focusable="false"><use href="#i-${escapeHtml(symbol)}"></use></svg>`;
}
