// The rename dialog: one folder or file given a new name, previewed as a one-operation
// plan while the user types.
import { closeDialog, dialogEl, openDialog } from '../common/dialog';
import { escapeHtml } from '../common/format';
import { icon } from '../common/icons';
import type { PlanView } from './opline';
import { issueList, runPlan } from './planreview';
import { invoke } from '../port';
import { errorText, text } from '../common/text';

let opened = 0;

/**
 * Opens the dialog for the item at `path` named `name`; after a successful rename
 * `renamed` gets the new name.
 */
export function openRename(path: string, name: string, renamed?: (newName: string) => void): void {
  opened += 1;
  const key = `rename-${opened}`;
  const body =
    `<p class="mono" data-rename="${key}" title="${escapeHtml(path)}">${escapeHtml(path)}</p>` +
    `<label class="field"><span>${escapeHtml(text('rename-new'))}</span>` +
    `<input type="text" id="renName" autocomplete="off" spellcheck="false" value="${escapeHtml(name)}"></label>` +
    '<div id="renCheck" class="reloc-check"></div>';
  const footer =
    `<button type="button" class="ghost" data-close>${escapeHtml(text('btn-cancel'))}</button>` +
    `<button type="button" id="renRun" class="primary" disabled>${escapeHtml(text('btn-run'))}</button>`;
  const dlg = openDialog(text('act-rename'), body, footer);
  const input = dlg.querySelector<HTMLInputElement>('#renName')!;
  const check = dlg.querySelector<HTMLElement>('#renCheck')!;
  const run = dlg.querySelector<HTMLButtonElement>('#renRun')!;
  const live = () => dialogEl().open && !!dialogEl().querySelector(`[data-rename="${key}"]`);

  let request = 0;
  let preview: { view: PlanView; name: string } | null = null;
  let checking = false;
  // Enter pressed while the name typed last is still being checked runs it once the check
  // comes back clean; typing on drops it.
  let runWhenChecked = false;
  // One run at a time: the field stays live while a plan runs, and a check of what is typed
  // meanwhile must not offer a second run of a folder being renamed away.
  let running = false;

  const update = async () => {
    const mine = ++request;
    run.disabled = true;
    preview = null;
    runWhenChecked = false;
    const wanted = input.value.trim();
    if (!wanted || wanted === name) {
      checking = false;
      check.innerHTML = '';
      return;
    }
    checking = true;
    try {
      const view = await invoke<PlanView>('preview_rename', { src: path, newName: wanted });
      if (mine !== request || !live()) return;
      checking = false;
      preview = { view, name: wanted };
      check.innerHTML = issueList(view);
      run.disabled = running || view.issues.length > 0;
      if (runWhenChecked) {
        runWhenChecked = false;
        void go();
      }
    } catch (e) {
      if (mine !== request || !live()) return;
      checking = false;
      runWhenChecked = false;
      check.innerHTML = `<p class="check bad">${icon('shield')}<span>${escapeHtml(errorText(e))}</span></p>`;
    }
  };

  const go = async () => {
    if (running) return;
    if (checking) {
      runWhenChecked = true;
      return;
    }
    const p = preview;
    if (!p || p.view.issues.length || run.disabled) return;
    run.disabled = true;
    running = true;
    const ok = await runPlan(p.view.plan).finally(() => {
      running = false;
    });
    if (ok) {
      if (live()) closeDialog();
      renamed?.(p.name);
    } else if (live()) {
      void update();
    }
  };

  input.addEventListener('input', () => void update());
  input.addEventListener('keydown', (e) => {
    // An Enter that ends an input method's composition only commits the text.
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    void go();
  });
  run.addEventListener('click', () => void go());
  input.focus();
  input.select();
}
