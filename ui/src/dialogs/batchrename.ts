// The batch rename dialog: the files of one folder renamed by a naming rule (or, for work
// folders, a preset), previewed by the back end and handed to the plan review.
import { dialogButton, openDialog } from '../common/dialog';
import { escapeHtml, formatCount } from '../common/format';
import { icon } from '../common/icons';
import { opLine } from './opline';
import { planReview } from './planreview';
import { invoke } from '../port';
import { getPref, setPref } from '../common/prefs';
import { appState } from '../common/state';
import { errorText, text, textWith } from '../common/text';
import type { PlanView } from './opline';

export interface NamingPreset {
  id: string;
  template: string;
  example: string;
  source: string;
}

export interface RenameProblem {
  name: string;
  code: string;
  field: string | null;
  value: string | null;
}

export interface RenamePreview {
  preview: PlanView | null;
  template: string;
  unchanged: number;
  problems: RenameProblem[];
  presets: NamingPreset[];
  preset: string | null;
}

/** Values the AI filled in: file name -> field name -> value. */
export type AiValues = Record<string, Record<string, string>>;

export const WORK_PRESET_KEY = 'zelto.workPreset';
// Operations listed in the dialog; the plan review shows them all.
const SHOWN_OPS = 5;

/** The local time's offset east of UTC in minutes (540 for UTC+9). */
export function localOffsetMinutes(at = new Date()): number {
  return -at.getTimezoneOffset();
}

const el = <T extends HTMLElement>(id: string) => document.getElementById(id) as T | null;

function badLine(message: string, small = ''): string {
  return `<p class="check bad">${icon('shield')}<span>${escapeHtml(message)}${small ? ` <small>${escapeHtml(small)}</small>` : ''}</span></p>`;
}

function problemText(p: RenameProblem): string {
  return textWith(p.code, { field: p.field ? `{${p.field}}` : '', value: p.value ?? '' });
}

export function openBatchRename(folder: { path: string }, category: string): void {
  const work = category === 'work';
  let presetInUse: string | null = work ? getPref(WORK_PRESET_KEY) : null;
  let last: RenamePreview | null = null;
  // The presets of the latest reply; they stay while a newer preview is on its way.
  let presets: NamingPreset[] = [];
  let turn = 0;
  // The AI's values and the trimmed rule they were asked for; sent only while that rule stands.
  let ai: { template: string; values: AiValues } | null = null;

  const presetField = work
    ? `<label class="field"><span>${escapeHtml(text('rename-preset'))}</span><select id="brPreset"></select></label>` +
      '<p id="brPresetEx" class="note"></p>'
    : '';
  const body =
    presetField +
    `<label class="field"><span>${escapeHtml(text('rename-template'))}</span>` +
    '<input id="brTpl" type="text" spellcheck="false" autocomplete="off"></label>' +
    `<p class="note">${escapeHtml(text('rename-template-hint'))}</p>` +
    `<div id="brAi" class="br-ai" hidden><p id="brAiNote" class="note">${escapeHtml(text('rename-ai-note'))}</p>` +
    `<button type="button" id="brAiGo" class="ghost small">${icon('ai')}${escapeHtml(text('rename-ai-go'))}</button></div>` +
    '<div id="brOut" class="br-out"></div>';
  const footer =
    `<button type="button" class="ghost" data-close>${escapeHtml(text('btn-cancel'))}</button>` +
    dialogButton('brPreview', 'btn-preview') +
    dialogButton('brPlan', 'plan-title', 'primary', 'disabled');
  const dlg = openDialog(text('act-batch-rename'), body, footer, 'wide');

  const tpl = el<HTMLInputElement>('brTpl')!;
  const out = el<HTMLElement>('brOut')!;
  const plan = el<HTMLButtonElement>('brPlan')!;
  const select = el<HTMLSelectElement>('brPreset');

  const showAi = () => {
    el<HTMLElement>('brAi')!.hidden = !tpl.value.includes('{ai:');
  };

  const showExample = () => {
    const ex = el<HTMLElement>('brPresetEx');
    if (!ex || !select) return;
    const p = presets.find((x) => x.id === select.value);
    ex.textContent = p ? textWith('rename-preset-example', { example: p.example }) : '';
    ex.title = p ? p.source : '';
  };

  const fillPresets = (reply: RenamePreview) => {
    if (!select) return;
    if (!select.options.length && reply.presets.length) {
      select.innerHTML =
        reply.presets
          .map((p, i) => {
            const label = text(`rename-preset-${p.id}`) + (i === 0 ? ` · ${text('rename-preset-popular')}` : '');
            return `<option value="${escapeHtml(p.id)}">${escapeHtml(label)}</option>`;
          })
          .join('') + `<option value="">${escapeHtml(text('rename-preset-custom'))}</option>`;
    }
    select.value = reply.preset ?? '';
    showExample();
  };

  const showReply = (reply: RenamePreview) => {
    const ops = reply.preview?.ops ?? [];
    const summary = textWith('rename-summary', { changed: formatCount(ops.length), unchanged: formatCount(reply.unchanged) });
    out.innerHTML =
      `<p class="check${ops.length ? ' ok' : ''}">${icon('shield')}<span>${escapeHtml(summary)}</span></p>` +
      (ops.length ? `<ol class="ops">${ops.slice(0, SHOWN_OPS).map((op) => `<li>${opLine(op)}</li>`).join('')}</ol>` : '') +
      reply.problems.map((p) => badLine(p.name, problemText(p))).join('');
    plan.disabled = ops.length === 0;
  };

  const preview = async () => {
    const mine = ++turn;
    plan.disabled = true;
    last = null;
    out.innerHTML = `<p class="empty">${escapeHtml(text('scan-running'))}</p>`;
    const typed = tpl.value;
    try {
      const reply = await invoke<RenamePreview>('rename_preview', {
        folder: folder.path,
        category,
        template: typed.trim() ? typed : null,
        preset: presetInUse,
        utcOffset: localOffsetMinutes(),
        aiValues: ai && ai.template === typed.trim() ? ai.values : null,
      });
      if (mine !== turn || !dlg.open) return;
      last = reply;
      presets = reply.presets;
      if (!tpl.value) tpl.value = reply.template;
      showAi();
      if (work) fillPresets(reply);
      showReply(reply);
    } catch (e) {
      if (mine !== turn || !dlg.open) return;
      out.innerHTML = badLine(errorText(e));
    }
  };

  select?.addEventListener('change', () => {
    const chosen = presets.find((p) => p.id === select.value);
    if (!chosen) {
      if (!select.value) tpl.focus();
      showExample();
      return;
    }
    presetInUse = chosen.id;
    setPref(WORK_PRESET_KEY, chosen.id);
    tpl.value = chosen.template;
    showAi();
    showExample();
    void preview();
  });
  tpl.addEventListener('input', () => {
    showAi();
    if (select && presets.length) {
      select.value = presets.find((p) => p.template === tpl.value.trim())?.id ?? '';
      showExample();
    }
  });
  tpl.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    void preview();
  });
  el('brPreview')!.addEventListener('click', () => void preview());
  const aiGo = el<HTMLButtonElement>('brAiGo')!;
  aiGo.addEventListener('click', async () => {
    const note = el<HTMLElement>('brAiNote')!;
    const asked = tpl.value.trim();
    aiGo.disabled = true;
    note.textContent = text('rename-ai-working');
    try {
      const values = await invoke<AiValues>('rename_ai', { folder: folder.path, template: asked, lang: appState.info?.locale ?? null });
      if (!dlg.open) return;
      ai = { template: asked, values };
      note.textContent = textWith('rename-ai-done', { count: formatCount(Object.keys(values).length) });
      void preview();
    } catch (e) {
      if (dlg.open) note.textContent = errorText(e);
    } finally {
      aiGo.disabled = false;
    }
  });
  plan.addEventListener('click', () => {
    if (last?.preview) planReview('', last.preview);
  });

  void preview();
}
