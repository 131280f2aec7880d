// The AI connection card of the settings' AI tab: provider, key, model, address, the
// judging model's threshold or the large-request switch, a connection test and saving.
import { escapeHtml } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { appState } from '../common/state';
import { errorText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

/** The reply of ai_config and ai_save; it never holds a key, only whether one is stored. */
export interface AiConfigView {
  kind: string;
  base_url: string;
  model: string;
  models: string[];
  has_key: boolean;
  needs_key: boolean;
  takes_key: boolean;
  big_payload: boolean;
  judge: boolean;
  threshold: number;
}

interface TestReply {
  ok: boolean;
  ms: number;
  model: string | null;
  code: string | null;
  detail: string | null;
}

/** Providers in the order offered: id, label (a text id when it starts with "ai-"), note id. */
export const PROVIDERS: [string, string, string | null][] = [
  ['anthropic', 'Anthropic Claude (Opus · Sonnet)', 'ai-note-big'],
  ['qiv', 'Pellomar Qiv', 'ai-note-qiv'],
  ['deepseek', 'DeepSeek', null],
  ['deepseek_compatible', 'ai-deepseek-compatible', 'ai-note-own'],
  ['kimi', 'Moonshot Kimi', 'ai-note-big'],
  ['gemini', 'Google Gemini', 'ai-note-big'],
  ['open_ai_compatible', 'ai-openai', null],
  ['ollama', 'ai-local', 'ai-note-local'],
];

function label(l: string): string {
  return l.startsWith('ai-') ? text(l) : l;
}

/** Loaded, with a model, and with a key when the provider needs one. */
export function aiReady(ai: unknown): boolean {
  const a = ai as Partial<AiConfigView> | null;
  return !!a && typeof a.model === 'string' && a.model.trim() !== '' && (!a.needs_key || !!a.has_key);
}

function keyPlaceholder(v: AiConfigView): string {
  if (v.has_key) return text('ai-key-saved');
  return v.needs_key ? '' : text('ai-key-optional');
}

function field(id: string, labelId: string, control: string): string {
  return `<label class="field" for="${id}"><span>${escapeHtml(text(labelId))}</span>${control}</label>`;
}

export function cardMarkup(v: AiConfigView): string {
  const options = PROVIDERS.map(
    ([id, l]) => `<option value="${id}"${id === v.kind ? ' selected' : ''}>${escapeHtml(label(l))}</option>`,
  ).join('');
  const note = PROVIDERS.find(([id]) => id === v.kind)?.[2];
  const models = v.models.map((m) => `<option value="${escapeHtml(m)}"></option>`).join('');
  const thr = Math.min(0.95, Math.max(0.3, v.threshold));
  return (
    `<h4>${icon('ai')}<span>${escapeHtml(text('ai-settings'))}</span></h4>` +
    field('aiKind', 'ai-provider', `<select id="aiKind">${options}</select>`) +
    (note ? `<p class="note" id="aiNote">${escapeHtml(text(note))}</p>` : '') +
    (v.takes_key
      ? field('aiKey', 'ai-key', `<input id="aiKey" type="password" autocomplete="off" spellcheck="false" placeholder="${escapeHtml(keyPlaceholder(v))}">`)
      : '') +
    field('aiModel', 'ai-model', `<input id="aiModel" type="text" list="aiModels" spellcheck="false" value="${escapeHtml(v.model)}"><datalist id="aiModels">${models}</datalist>`) +
    field('aiUrl', 'ai-url', `<input id="aiUrl" type="text" spellcheck="false" value="${escapeHtml(v.base_url)}">`) +
    (v.judge
      ? field(
          'aiThr',
          'ai-threshold',
          `<input id="aiThr" type="range" min="0.3" max="0.95" step="0.05" value="${thr}"><output id="aiThrVal">${thr.toFixed(2)}</output>`,
        )
      : `<label class="check"><input type="checkbox" id="aiBig"${v.big_payload ? ' checked' : ''}> <span>${escapeHtml(text('ai-big-payload'))}</span></label>`) +
    `<p class="note">${escapeHtml(text('ai-privacy'))}</p>` +
    '<p id="aiTestOut" class="ai-test-out" role="status" hidden></p>' +
    `<div class="set-row"><button type="button" id="aiTest" class="ghost">${escapeHtml(text('ai-test'))}</button>` +
    `<button type="button" id="aiSave" class="primary">${escapeHtml(text('btn-save'))}</button></div>`
  );
}

/** Draws the card into `el` for the view and wires it; `onSaved` hears each saved view. */
export function drawCard(el: HTMLElement, v: AiConfigView, onSaved: (saved: AiConfigView) => void): void {
  el.innerHTML = cardMarkup(v);
  const q = <T extends HTMLElement>(id: string) => el.querySelector<T>(`#${id}`);
  const value = (id: string) => q<HTMLInputElement>(id)?.value ?? '';
  const thr = () => {
    const s = q<HTMLInputElement>('aiThr');
    return s ? Number(s.value) : null;
  };
  const big = () => q<HTMLInputElement>('aiBig')?.checked ?? null;

  q<HTMLSelectElement>('aiKind')?.addEventListener('change', async (e) => {
    const kind = (e.target as HTMLSelectElement).value;
    try {
      drawCard(el, await invoke<AiConfigView>('ai_config', { kind }), onSaved);
      q<HTMLSelectElement>('aiKind')?.focus();
    } catch (err) {
      showError(err);
    }
  });
  q<HTMLInputElement>('aiThr')?.addEventListener('input', () => {
    const out = q('aiThrVal');
    if (out) out.textContent = (thr() ?? 0).toFixed(2);
  });

  q<HTMLButtonElement>('aiTest')?.addEventListener('click', async () => {
    const button = q<HTMLButtonElement>('aiTest');
    const out = q('aiTestOut');
    if (!button || !out) return;
    button.disabled = true;
    out.hidden = false;
    out.className = 'ai-test-out';
    out.textContent = text('ai-test-running');
    const model = value('aiModel').trim();
    const key = value('aiKey').trim();
    try {
      const r = await invoke<TestReply>('ai_test', {
        config: { kind: v.kind, base_url: value('aiUrl'), model, big_payload: big() ?? v.big_payload, threshold: thr() },
        key: key || null,
      });
      if (r.ok) {
        out.className = 'ai-test-out ok';
        out.textContent = textWith('ai-test-ok', { ms: r.ms, model: r.model || model });
      } else {
        out.className = 'ai-test-out bad';
        const message = text(r.code ?? 'ai-test-format');
        out.textContent = r.detail ? `${message} (${r.detail})` : message;
      }
    } catch (err) {
      out.className = 'ai-test-out bad';
      out.textContent = errorText(err);
    } finally {
      button.disabled = false;
    }
  });

  q<HTMLButtonElement>('aiSave')?.addEventListener('click', async () => {
    const key = value('aiKey');
    try {
      const saved = await invoke<AiConfigView>('ai_save', {
        kind: v.kind,
        baseUrl: value('aiUrl'),
        model: value('aiModel'),
        apiKey: key ? key : null, // null keeps the stored key
        bigPayload: big(),
        threshold: thr(),
      });
      onSaved(saved);
      drawCard(el, saved, onSaved);
      showToast(text('set-saved'));
    } catch (err) {
      showError(err);
    }
  });
}

/** Fills the AI tab: the card with the saved connection. */
export async function fillAiTab(el: HTMLElement, onSaved: () => void): Promise<void> {
  const v = await invoke<AiConfigView>('ai_config');
  appState.ai = v as unknown as Record<string, unknown>;
  const card = document.createElement('section');
  card.className = 'set-card';
  card.id = 'setAiCard';
  el.append(card);
  drawCard(card, v, (saved) => {
    appState.ai = saved as unknown as Record<string, unknown>;
    onSaved();
  });
}
