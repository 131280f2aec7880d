// The one modal dialog that every dialog of the page fills.
import { escapeHtml } from './format';
import { text } from './text';

// Dialog title (text id) -> chapter of the user guide.
const HELP_CHAPTERS: [string[], string][] = [
  [['act-rename', 'act-batch-rename'], 'rename'],
  [['ws-duplicates'], 'dups'],
  [['ws-schedules'], 'schedule'],
  [['plan-title', 'reloc-title'], 'relocate'],
  [['ws-history', 'ws-holding', 'hold-confirm-title', 'recover-title'], 'undo'],
  [['clue-fix-title', 'folder-fix-title', 'rules-title'], 'fix'],
  [['ask-ai'], 'ai'],
  [['act-sysreport'], 'trouble'],
  [['net-confirm-title'], 'nas'],
  [['share-title'], 'share'],
];

export function helpChapterFor(title: string): string | null {
  for (const [ids, chapter] of HELP_CHAPTERS) if (ids.some((id) => text(id) === title)) return chapter;
  return null;
}

export function helpLink(chapter: string): string {
  const label = escapeHtml(text('help-this'));
  return `<button type="button" class="help-link" data-help-chapter="${escapeHtml(chapter)}" title="${label}" aria-label="${label}">?</button>`;
}

export function dialogEl(): HTMLDialogElement {
  return document.getElementById('dlg') as HTMLDialogElement;
}

/** Toast and busy overlay: they follow the dialog so they stay above the modal layer. */
function floating(): HTMLElement[] {
  return ['toast', 'busy'].map((id) => document.getElementById(id)).filter((e): e is HTMLElement => !!e);
}

export function openDialog(title: string, body: string, footer: string, className = ''): HTMLDialogElement {
  const dlg = dialogEl();
  dlg.className = className;
  const chapter = helpChapterFor(title);
  const held = floating().filter((el) => dlg.contains(el));
  held.forEach((el) => el.remove());
  const close = escapeHtml(text('btn-close'));
  dlg.innerHTML =
    `<header><h3 id="dlgHead">${escapeHtml(title)}</h3>${chapter ? helpLink(chapter) : ''}` +
    `<button type="button" class="x" data-close aria-label="${close}">×</button></header>` +
    `<div class="dlg-body">${body}</div><footer>${footer}</footer>`;
  const foot = dlg.querySelector(':scope > footer');
  // Held ones go back; visible ones from the page body come along so they stay in sight.
  const [toast, busy] = ['toast', 'busy'].map((id) => held.find((el) => el.id === id) ?? document.getElementById(id));
  if (busy && (held.includes(busy) || !busy.hidden)) {
    dlg.insertBefore(busy, foot);
    busy.classList.add('is-inline');
  }
  if (toast && (held.includes(toast) || !toast.hidden)) dlg.appendChild(toast);
  dlg.setAttribute('aria-labelledby', 'dlgHead');
  if (!dlg.open) dlg.showModal();
  dlg.focus();
  return dlg;
}

export function closeDialog(): void {
  const dlg = dialogEl();
  if (dlg.open) dlg.close();
}

export function dialogButton(id: string, textId: string, cls = 'ghost', extra = ''): string {
  return `<button type="button" id="${escapeHtml(id)}" class="${escapeHtml(cls)}"${extra ? ` ${extra}` : ''}>${escapeHtml(text(textId))}</button>`;
}

export function closeButton(): string {
  return `<button type="button" class="ghost" data-close>${escapeHtml(text('btn-close'))}</button>`;
}

export function wireDialog(): void {
  const dlg = dialogEl();
  dlg.addEventListener('click', (e) => {
    const target = e.target as Element;
    if (target === dlg || target.closest('[data-close]')) dlg.close();
  });
  dlg.addEventListener('close', () =>
    floating().forEach((el) => {
      if (!dlg.contains(el)) return;
      el.classList.remove('is-inline');
      document.body.appendChild(el);
    }),
  );
}
