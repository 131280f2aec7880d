// The frame every viewer shares: one at a time over the whole window, with its title,
// tools and close button, its keys taken before the workspace's.
import { closeContextMenu, contextMenuOpen } from '../common/ctxmenu';
import { escapeHtml } from '../common/format';
import { icon } from '../common/icons';
import { guideOpen, holdKeyboard, type Hold } from '../common/layers';
import { invoke } from '../port';
import { text } from '../common/text';

export interface ViewerParts {
  title: string;
  sub: string;
  body: string;
  tools: string;
  /** Every key but Escape, while the viewer is open. */
  onKey?: (e: KeyboardEvent) => void;
  extra?: string;
  /** Leaves a mode the viewer is in (full window); true when there was one to leave. */
  onEscape?: () => boolean;
  /** Runs when the viewer goes away. */
  onClose?: () => void;
}

interface Open {
  el: HTMLElement;
  parts: ViewerParts;
  keys: (e: KeyboardEvent) => void;
  screen: () => void;
  /** Puts the window back after the document's full screen, when it was held for it. */
  restore: (() => Promise<void>) | null;
  hold: Hold;
}

let current: Open | null = null;

export function viewerOpen(): boolean {
  return current !== null;
}

/**
 * Maximises the window for a while. The returned restore puts it back only when it was
 * not maximised before; a failed call counts as "it was".
 */
export function holdMaximized(): () => Promise<void> {
  const was = invoke<unknown>('window_maximize', { on: true }).then(
    (reply) => reply,
    () => true,
  );
  return async () => {
    if ((await was) === false) await invoke('window_maximize', { on: false }).catch(() => undefined);
  };
}

export function closeViewer(): void {
  if (!current) return;
  const { el, parts, keys, screen, restore, hold } = current;
  current = null;
  if (restore) void restore();
  closeContextMenu();
  parts.onEscape?.();
  el.querySelectorAll('video, audio').forEach((m) => (m as HTMLMediaElement).pause());
  document.removeEventListener('keydown', keys, true);
  document.removeEventListener('fullscreenchange', screen);
  parts.onClose?.();
  el.remove();
  hold.release();
}

export function openViewer(parts: ViewerParts): HTMLElement {
  closeViewer();
  const el = document.createElement('div');
  el.id = 'viewer';
  el.className = 'viewer';
  el.setAttribute('role', 'dialog');
  el.setAttribute('aria-modal', 'true');
  el.setAttribute('aria-labelledby', 'vwTitle');
  el.tabIndex = -1;
  el.innerHTML =
    '<header class="vw-head">' +
    `<div class="vw-title"><strong id="vwTitle">${escapeHtml(parts.title)}</strong><span id="vwSub">${escapeHtml(parts.sub)}</span></div>` +
    `<div class="vw-tools">${parts.tools}<button type="button" id="vwClose" class="x" aria-label="${escapeHtml(text('btn-close'))}" title="${escapeHtml(text('btn-close'))}">${icon('x')}</button></div>` +
    '</header>' +
    `<div class="vw-body">${parts.body}</div>` +
    (parts.extra ?? '');
  document.body.appendChild(el);
  el.querySelector('#vwClose')!.addEventListener('click', closeViewer);

  const keys = (e: KeyboardEvent) => {
    // The guide over the viewer takes every key, Escape included.
    if (guideOpen()) return;
    if (e.key !== 'Escape') {
      // Keys typed into the context menu are its own.
      if (!contextMenuOpen()) parts.onKey?.(e);
      return;
    }
    e.preventDefault();
    e.stopPropagation();
    if (contextMenuOpen()) closeContextMenu();
    else if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
    else if (!parts.onEscape?.()) closeViewer();
  };
  // The document's full screen of something inside the viewer holds the window maximised.
  const screen = () => {
    if (!current) return;
    const full = document.fullscreenElement;
    if (full && el.contains(full)) current.restore ??= holdMaximized();
    else if (!full && current.restore) {
      void current.restore();
      current.restore = null;
    }
  };
  const hold = holdKeyboard(el);
  document.addEventListener('keydown', keys, true);
  document.addEventListener('fullscreenchange', screen);
  current = { el, parts, keys, screen, restore: null, hold };
  // Viewers fill their body after this; focus goes in once they have.
  queueMicrotask(() => {
    if (current?.el === el && !el.contains(document.activeElement)) el.querySelector<HTMLElement>('#vwClose')?.focus();
  });
  return el;
}

export function setViewerTitle(title: string, sub: string): void {
  const el = current?.el;
  if (!el) return;
  el.querySelector('.vw-title > strong')!.textContent = title;
  setViewerSub(sub);
}

export function setViewerSub(sub: string): void {
  const s = current?.el.querySelector('#vwSub');
  if (s) s.textContent = sub;
}

/** Previous, position and next, for a list of more than one item. */
export function stepTools(count: number): string {
  if (count <= 1) return '';
  return (
    `<button type="button" id="vwPrev" class="ghost sm" aria-label="${escapeHtml(text('view-prev'))}" title="${escapeHtml(text('view-prev'))}">‹</button>` +
    '<span id="vwCount" class="vw-count"></span>' +
    `<button type="button" id="vwNext" class="ghost sm" aria-label="${escapeHtml(text('view-next'))}" title="${escapeHtml(text('view-next'))}">›</button>`
  );
}

export function setStepCount(index: number, count: number): void {
  const c = current?.el.querySelector('#vwCount');
  if (c) c.textContent = `${index + 1} / ${count}`;
}

export function externalTool(): string {
  return `<button type="button" id="vwExternal" class="ghost">${escapeHtml(text('open-default'))}</button>`;
}
