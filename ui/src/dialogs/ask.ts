// The AI bar: a tidy-up request in plain words goes to ai_ask; the answer opens as a plan
// in the plan review, or shows the reasons nothing was planned with what the user can do instead.
import { aiReady } from '../settings/aicard';
import { withBusy } from '../common/busy';
import { closeButton, closeDialog, openDialog } from '../common/dialog';
import { escapeHtml, formatSize } from '../common/format';
import { icon } from '../common/icons';
import type { PlanView } from './opline';
import { invoke } from '../port';
import { planReview } from './planreview';
import { appState } from '../common/state';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export interface Refusal {
  reasons: string[];
  windows_made: boolean;
}

/** The reply of ai_ask (and of preset_run). */
export interface Answer {
  text: string;
  preview: PlanView | null;
  confidences: number[];
  preset: string | null;
  tools_used: string[];
  refusal: Refusal | null;
}

interface CachedDrive {
  root: string;
  scanned_at: number;
  total_bytes: number;
}

export interface AskActions {
  openSettings(tab?: string): void;
  openDuplicates(): void;
}

let actions: AskActions = { openSettings: () => {}, openDuplicates: () => {} };

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

/** "ai-tools-used" with every call counted and each tool named once, in first-use order. */
export function toolsNote(tools: string[]): string {
  if (!tools.length) return '';
  const names = [...new Set(tools)].join(', ');
  return `<p class="ai-tools">${escapeHtml(textWith('ai-tools-used', { count: tools.length, names }))}</p>`;
}

/** What the user can do instead, in order: storage, explorer, dups, pick. */
export function helpItems(r: Refusal, platform: string | undefined, hasScan: boolean): string[] {
  const desktop = platform === 'windows' || platform === 'macos';
  const systemMade = r.reasons.includes('system') || r.windows_made;
  const items: string[] = [];
  if (systemMade && desktop) items.push('storage');
  if (r.reasons.includes('delete') && !systemMade) {
    if (hasScan) items.push('explorer', 'dups');
    if (desktop) items.push('storage');
  }
  if (r.reasons.includes('not_found')) items.push('pick');
  return items;
}

const HELP_BUTTONS: Record<string, [string, string]> = {
  storage: ['settings', 'help-storage-btn'],
  explorer: ['folder', 'act-open'],
  dups: ['dup', 'ws-duplicates'],
  pick: ['folder', 'reloc-choose'],
};

function reasonText(reason: string): string {
  if (reason === 'not_found') return textWith('refusal-not-found', { folder: appState.scan?.root ?? '' });
  return text(`refusal-${reason}`);
}

function refusalSection(r: Refusal | null): string {
  if (!r?.reasons.length) return '';
  const mac = appState.info?.platform === 'macos';
  const items = helpItems(r, appState.info?.platform, !!appState.scan);
  const help = items
    .map((item) => {
      const [ic, label] = HELP_BUTTONS[item];
      const suffix = item === 'storage' && mac ? '-mac' : '';
      return (
        `<li><span>${escapeHtml(text(`help-${item}${suffix}`))}</span>` +
        `<button type="button" class="ghost small" data-help="${item}">${icon(ic)}<span>${escapeHtml(text(label + suffix))}</span></button></li>`
      );
    })
    .join('');
  return (
    `<section class="refusal"><h4>${icon('shield')}<span>${escapeHtml(text('refusal-why'))}</span></h4>` +
    `<ul>${r.reasons.map((x) => `<li>${escapeHtml(reasonText(x))}</li>`).join('')}</ul>` +
    (items.length
      ? `<h4>${escapeHtml(text('refusal-yourself'))}</h4><ol class="refusal-help">${help}</ol>`
      : '') +
    '</section>'
  );
}

/** Shows an answer of ai_ask or preset_run: a plan opens in the plan review. */
export function showAnswer(a: Answer): void {
  const tools = toolsNote(a.tools_used);
  if (a.preview) {
    planReview(a.text, a.preview, a.confidences, tools);
    return;
  }
  const words = a.text || text('ai-no-plan');
  const body = `<p class="ai-text">${escapeHtml(words)}</p>` + tools + refusalSection(a.refusal);
  const dlg = openDialog(text('ask-ai'), body, closeButton(), 'ask-dialog');
  dlg.querySelector('.refusal-help')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('[data-help]');
    if (b) runHelp(b.dataset.help!);
  });
}

function runHelp(item: string): void {
  const root = appState.scan?.root;
  switch (item) {
    case 'storage':
      invoke('system_open', { action: 'open-storage' }).catch(showError);
      return;
    case 'explorer':
      if (root) invoke('open_folder', { path: root }).catch(showError);
      return;
    case 'dups':
      actions.openDuplicates();
      return;
    case 'pick':
      closeDialog();
      ($('workPickBtn') as HTMLButtonElement | null)?.click();
      return;
  }
}

/** The scope switch shows only with two or more cached drive scans. */
export async function refreshScope(): Promise<void> {
  let drives: CachedDrive[] = [];
  try {
    const got = await invoke<CachedDrive[]>('cached_drives');
    drives = Array.isArray(got) ? got : [];
  } catch {
    drives = [];
  }
  const scope = $('aiScope');
  const all = $('aiAll') as HTMLInputElement | null;
  if (!scope || !all) return;
  const shown = drives.length >= 2;
  scope.hidden = !shown;
  if (!shown) all.checked = false;
  scope.title = textWith('ai-all-tip', {
    drives: drives.map((d) => `${d.root} ${formatSize(d.total_bytes)}`).join(' · '),
  });
}

async function ask(prompt: string): Promise<void> {
  const form = $('aiForm');
  const input = $('aiInput') as HTMLInputElement | null;
  const status = $('aiStatus');
  const scope = $('aiScope');
  const all = !!scope && !scope.hidden && !!($('aiAll') as HTMLInputElement | null)?.checked;
  form?.classList.add('is-busy');
  if (input) input.disabled = true;
  if (status) status.textContent = text('ai-thinking');
  try {
    const answer = await withBusy('ai', invoke<Answer>('ai_ask', { prompt, lang: appState.info?.locale, all }));
    showAnswer(answer);
  } catch (e) {
    showError(e);
  } finally {
    form?.classList.remove('is-busy');
    if (input) input.disabled = false;
    if (status) status.textContent = '';
  }
}

/** Submitting the AI bar, in the order a user meets its conditions. */
export function submitAsk(): Promise<void> {
  const input = $('aiInput') as HTMLInputElement | null;
  const view = appState.scan;
  const prompt = input?.value.trim() ?? '';
  if (!view || !prompt) {
    input?.focus();
    return Promise.resolve();
  }
  if (!aiReady(appState.ai)) {
    actions.openSettings('ai');
    return Promise.resolve();
  }
  if (view.unknown) {
    showToast(text('scan-needed'));
    return Promise.resolve();
  }
  return ask(prompt);
}

/** Types the request into the AI bar and asks it. */
export function askPrompt(prompt: string): Promise<void> {
  const input = $('aiInput') as HTMLInputElement | null;
  if (input) input.value = prompt;
  return submitAsk();
}

/** Wires the AI bar of a freshly drawn workspace. */
export function wireAsk(a: AskActions): void {
  actions = a;
  $('aiForm')?.addEventListener('submit', (e) => {
    e.preventDefault();
    void submitAsk();
  });
  $('aiInput')?.addEventListener('focus', () => void refreshScope());
}
