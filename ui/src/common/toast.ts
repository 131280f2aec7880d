// The one toast: a line of text, optionally with an action button.
import { escapeHtml } from './format';
import { errorText } from './text';

export interface ToastAction {
  label: string;
  run: () => void;
}

export const TOAST_MS = 6000;
export const TOAST_ACTION_MS = 12000;

let hideTimer: ReturnType<typeof setTimeout> | undefined;
let hideAfter = 0;

// The toast waits while it has the pointer or focus, and hides a while after it loses both.
function held(el: HTMLElement): boolean {
  return el.matches(':hover') || el.contains(document.activeElement);
}

function later(): void {
  clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    const el = toastEl();
    if (held(el)) return;
    hideToast();
  }, hideAfter);
}

function toastEl(): HTMLElement {
  const el = document.getElementById('toast')!;
  if (!el.dataset.wired) {
    el.dataset.wired = 'true';
    el.addEventListener('pointerenter', () => clearTimeout(hideTimer));
    el.addEventListener('focusin', () => clearTimeout(hideTimer));
    // The pointer has just left: :hover may not have caught up yet, so only focus holds it.
    el.addEventListener('pointerleave', () => !el.hidden && !el.contains(document.activeElement) && later());
    el.addEventListener('focusout', (e) => {
      if (!el.hidden && !el.contains(e.relatedTarget as Node | null) && !el.matches(':hover')) later();
    });
  }
  return el;
}

export function hideToast(): void {
  clearTimeout(hideTimer);
  hideTimer = undefined;
  toastEl().hidden = true;
}

// In the workspace the toast floats over the stage, above the presets bar and the AI bar
// whose height depends on how the presets wrap.
function placeAboveBars(el: HTMLElement): void {
  el.style.bottom = '';
  if (el.parentElement !== document.body || document.body.dataset.view !== 'work') return;
  const bars = document.getElementById('presets');
  const top = bars && bars.offsetParent ? bars.getBoundingClientRect().top : document.getElementById('aiForm')?.getBoundingClientRect().top;
  if (top === undefined || top <= 0) return;
  el.style.bottom = `${Math.max(0, Math.round(window.innerHeight - top + 12))}px`;
}

export function showToast(message: string, action?: ToastAction): void {
  const el = toastEl();
  const dlg = document.getElementById('dlg') as HTMLDialogElement;
  const help = document.getElementById('helpView') as HTMLDialogElement | null;
  // Inside an open modal dialog only the dialog's own content shows above the backdrop;
  // the help viewer opens over every other dialog.
  if (help?.open) help.appendChild(el);
  else if (dlg.open) dlg.appendChild(el);
  else document.body.appendChild(el);
  el.innerHTML =
    `<span class="toast-msg">${escapeHtml(message)}</span>` +
    (action ? `<button type="button" class="toast-act">${escapeHtml(action.label)}</button>` : '');
  el.querySelector('button')?.addEventListener('click', () => {
    hideToast();
    action?.run();
  });
  el.hidden = false;
  placeAboveBars(el);
  hideAfter = action ? TOAST_ACTION_MS : TOAST_MS;
  if (held(el)) clearTimeout(hideTimer);
  else later();
}

export function showError(error: unknown): void {
  showToast(errorText(error));
}
