// The one context menu: a list of items at a point, run by click or keyboard.
import { escapeHtml } from './format';

export type MenuItem =
  | { kind: 'head'; label: string }
  | { kind: 'sep' }
  | { kind: 'group'; items: MenuItem[] }
  | { kind: 'item'; label: string; note?: string; title?: string; checked?: boolean; run: () => void };

let open: { el: HTMLElement; off: () => void } | null = null;

export function contextMenuOpen(): boolean {
  return open !== null;
}

export function closeContextMenu(): void {
  if (!open) return;
  const { el, off } = open;
  open = null;
  off();
  el.remove();
}

function itemsMarkup(items: MenuItem[], runs: (() => void)[]): string {
  return items
    .map((it) => {
      if (it.kind === 'head') return `<div class="ctx-head">${escapeHtml(it.label)}</div>`;
      if (it.kind === 'sep') return '<hr>';
      if (it.kind === 'group') return `<div class="ctx-group" role="group">${itemsMarkup(it.items, runs)}</div>`;
      runs.push(it.run);
      const radio = it.checked !== undefined;
      return (
        `<button type="button" role="${radio ? 'menuitemradio' : 'menuitem'}" data-run="${runs.length - 1}"` +
        (radio ? ` aria-checked="${it.checked}"` : '') +
        (it.title ? ` title="${escapeHtml(it.title)}"` : '') +
        ` tabindex="-1"><span class="ctx-check" aria-hidden="true">${it.checked ? '✓' : ''}</span>` +
        `<span class="ctx-label">${escapeHtml(it.label)}</span>` +
        (it.note ? `<small>${escapeHtml(it.note)}</small>` : '') +
        '</button>'
      );
    })
    .join('');
}

export function contextMenu(x: number, y: number, items: MenuItem[]): HTMLElement {
  closeContextMenu();
  const runs: (() => void)[] = [];
  const el = document.createElement('div');
  el.className = 'ctx';
  el.setAttribute('role', 'menu');
  el.setAttribute('popover', 'manual');
  el.innerHTML = itemsMarkup(items, runs);
  (document.getElementById('viewer') ?? document.body).appendChild(el);
  el.showPopover?.();
  const margin = 8;
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  el.style.left = `${Math.max(margin, Math.min(x, window.innerWidth - w - margin))}px`;
  el.style.top = `${Math.max(margin, Math.min(y, window.innerHeight - h - margin))}px`;

  const buttons = [...el.querySelectorAll<HTMLButtonElement>('button[data-run]')];
  el.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-run]');
    if (!b) return;
    const run = runs[Number(b.dataset.run)];
    closeContextMenu();
    run();
  });
  el.addEventListener('keydown', (e) => {
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    let to = -1;
    if (e.key === 'ArrowDown') to = (at + 1) % buttons.length;
    else if (e.key === 'ArrowUp') to = (at - 1 + buttons.length) % buttons.length;
    else if (e.key === 'Home') to = 0;
    else if (e.key === 'End') to = buttons.length - 1;
    else if (e.key === 'Tab') {
      e.preventDefault();
      closeContextMenu();
      return;
    } else return;
    e.preventDefault();
    buttons[to]?.focus();
  });
  const outside = (e: PointerEvent) => {
    if (!el.contains(e.target as Node)) closeContextMenu();
  };
  const away = () => closeContextMenu();
  document.addEventListener('pointerdown', outside, true);
  document.addEventListener('fullscreenchange', away);
  window.addEventListener('resize', away);
  window.addEventListener('blur', away);
  open = {
    el,
    off: () => {
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('fullscreenchange', away);
      window.removeEventListener('resize', away);
      window.removeEventListener('blur', away);
    },
  };
  (buttons.find((b) => b.getAttribute('aria-checked') === 'true') ?? buttons[0])?.focus();
  return el;
}
