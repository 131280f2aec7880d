// Layers that hold the keyboard: the rest of the page goes inert while one is open and
// focus goes back to whatever opened it when it closes.

/** Elements that float above every layer and must stay reachable. */
const ABOVE = new Set(['toast', 'busy', 'dlg', 'helpView']);

export interface Hold {
  release: () => void;
}

export function holdKeyboard(root: HTMLElement): Hold {
  const opener = document.activeElement as HTMLElement | null;
  const was = new Map<HTMLElement, boolean>();
  for (const el of Array.from(document.body.children) as HTMLElement[]) {
    if (el === root || el.contains(root) || ABOVE.has(el.id) || el.tagName === 'DIALOG' || el.tagName === 'SCRIPT') continue;
    was.set(el, el.inert);
    el.inert = true;
  }
  // Past the last stop the browser would leave the page: Tab wraps round inside instead.
  const wrap = (e: KeyboardEvent) => {
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey || !root.isConnected) return;
    if (guideAbove(root)) return;
    const stops = tabStops(root);
    if (!stops.length) return;
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const first = stops[0];
    const last = stops[stops.length - 1];
    if (at < 0 || (e.shiftKey && at === 0) || (!e.shiftKey && at === stops.length - 1)) {
      e.preventDefault();
      (e.shiftKey ? last : first).focus();
      if (at < 0 && !e.shiftKey && document.activeElement !== first) first.focus();
    }
  };
  document.addEventListener('keydown', wrap);
  let done = false;
  return {
    release: () => {
      if (done) return;
      done = true;
      document.removeEventListener('keydown', wrap);
      for (const [el, inert] of was) el.inert = inert;
      same(opener)?.focus({ preventScroll: true });
    },
  };
}

// Lists redraw while a layer is open: the row that opened it may be a new element by now.
const KEYS = ['data-file', 'data-entry', 'data-path'];

function same(el: HTMLElement | null): HTMLElement | null {
  if (!el || el === document.body) return null;
  if (el.isConnected) return el;
  if (el.id) return document.getElementById(el.id);
  for (const key of KEYS) {
    const v = el.getAttribute(key);
    if (v !== null) return document.querySelector<HTMLElement>(`${el.tagName}.${el.classList[0] ?? ''}[${key}="${CSS.escape(v)}"]`.replace('.[', '['));
  }
  return null;
}

const FOCUSABLE = 'a[href], button, input, select, textarea, summary, video[controls], [tabindex]';

function tabStops(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && !el.closest('[inert], [hidden]') && el.getClientRects().length > 0,
  );
}

/** A dialog shown over the layer (the guide, a confirmation) takes the keys itself. */
function guideAbove(root: HTMLElement): boolean {
  return guideOpen() || Array.from(document.querySelectorAll('dialog[open]')).some((d) => !root.contains(d));
}

/** The guide is the top layer whenever it is open: keys of the layers beneath wait. */
export function guideOpen(): boolean {
  return !!(document.getElementById('helpView') as HTMLDialogElement | null)?.open;
}
