// The relocate dialog: one folder moved or linked elsewhere, previewed as a one-operation
// plan whose check result is shown before it may run.
import { closeDialog, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml, formatSize } from '../common/format';
import { icon } from '../common/icons';
import type { PlanView } from './opline';
import { issueList, runPlan } from './planreview';
import { invoke } from '../port';
import { errorText, modeDesc, modeIcon, modeLabel, text } from '../common/text';

export interface RelocateFolder {
  path: string;
  name: string;
  total_bytes: number;
}

/** The modes the dialog offers, in the order shown. */
export const RELOCATE_MODES = ['link_only', 'move', 'move_and_link', 'copy_verify'] as const;

function modeButton(mode: string, recommended: string): string {
  const rec = mode === recommended ? ` <em>${escapeHtml(text('reloc-recommended'))}</em>` : '';
  return (
    `<button type="button" class="mode" role="radio" data-mode="${mode}" aria-checked="false" tabindex="-1">${icon(modeIcon(mode))}` +
    `<span class="mode-text"><strong>${escapeHtml(modeLabel(mode))}${rec}</strong>` +
    `<small>${escapeHtml(modeDesc(mode))}</small></span></button>`
  );
}

let opened = 0;

/** Opens the dialog for `folder`; `recommended` is the mode its category suggests. */
export function openRelocate(folder: RelocateFolder, recommended: string): void {
  opened += 1;
  const key = `reloc-${opened}`;
  const start = (RELOCATE_MODES as readonly string[]).includes(recommended) ? recommended : 'move';
  const body =
    `<p class="reloc-src" data-reloc="${key}"><code title="${escapeHtml(folder.path)}">${escapeHtml(folder.path)}</code>` +
    `<span>${escapeHtml(formatSize(folder.total_bytes))}</span></p>` +
    `<div class="modes" role="radiogroup" aria-label="${escapeHtml(text('reloc-title'))}">${RELOCATE_MODES.map((m) => modeButton(m, recommended)).join('')}</div>` +
    `<h4>${escapeHtml(text('reloc-dest'))}</h4>` +
    `<div class="reloc-dst"><code id="relDst">–</code>` +
    `<button type="button" id="relPick" class="ghost small">${escapeHtml(text('reloc-choose'))}</button></div>` +
    '<div id="relCheck" class="reloc-check"></div>';
  const footer =
    `<button type="button" class="ghost" data-close>${escapeHtml(text('btn-cancel'))}</button>` +
    `<button type="button" id="relRun" class="primary" disabled>${escapeHtml(text('btn-run'))}</button>`;
  const dlg = openDialog(text('reloc-title'), body, footer);
  const $ = (id: string) => dlg.querySelector<HTMLElement>(`#${id}`)!;
  const run = $('relRun') as HTMLButtonElement;
  const live = () => dialogEl().open && !!dialogEl().querySelector(`[data-reloc="${key}"]`);

  let mode = start;
  let dest: string | null = null;
  let preview: PlanView | null = null;
  let request = 0;

  // A newer click or choice makes every older reply stale.
  const refresh = async () => {
    const mine = ++request;
    dlg.querySelectorAll<HTMLElement>('.modes [data-mode]').forEach((b) => {
      b.setAttribute('aria-checked', String(b.dataset.mode === mode));
      b.tabIndex = b.dataset.mode === mode ? 0 : -1;
    });
    run.disabled = true;
    preview = null;
    if (!dest) return;
    try {
      const view = await invoke<PlanView>('preview_relocate', { src: folder.path, dstDir: dest, mode });
      if (mine !== request || !live() || view.ops[0]?.mode !== mode) return;
      preview = view;
      $('relDst').textContent = view.ops[0]?.dst ?? dest;
      $('relCheck').innerHTML = issueList(view);
      run.disabled = view.issues.length > 0;
    } catch (e) {
      if (mine !== request || !live()) return;
      $('relCheck').innerHTML = `<p class="check bad">${icon('shield')}<span>${escapeHtml(errorText(e))}</span></p>`;
    }
  };

  dlg.querySelector('.modes')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLElement>('[data-mode]');
    if (!b) return;
    mode = b.dataset.mode!;
    void refresh();
  });
  // One Tab stop for the group; the arrows move the choice, as radio buttons do.
  dlg.querySelector('.modes')?.addEventListener('keydown', (e) => {
    const k = (e as KeyboardEvent).key;
    const step = k === 'ArrowDown' || k === 'ArrowRight' ? 1 : k === 'ArrowUp' || k === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const at = RELOCATE_MODES.indexOf(mode as (typeof RELOCATE_MODES)[number]);
    mode = RELOCATE_MODES[(at + step + RELOCATE_MODES.length) % RELOCATE_MODES.length];
    void refresh();
    dlg.querySelector<HTMLElement>(`.modes [data-mode="${mode}"]`)?.focus();
  });
  $('relPick').addEventListener('click', async () => {
    let picked: string | null;
    try {
      picked = await invoke<string | null>('pick_folder');
    } catch (e) {
      if (live()) $('relCheck').innerHTML = `<p class="check bad">${icon('shield')}<span>${escapeHtml(errorText(e))}</span></p>`;
      return;
    }
    if (!picked || !live()) return;
    dest = picked;
    $('relDst').textContent = picked;
    void refresh();
  });
  run.addEventListener('click', async () => {
    const view = preview;
    if (!view || run.disabled) return;
    run.disabled = true;
    const ok = await runPlan(view.plan);
    if (!live()) return;
    if (ok) closeDialog();
    else void refresh();
  });
  void refresh();
}
