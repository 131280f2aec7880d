// The three dialogs that correct the classification: the clue fix, the folder fix and the
// rules editor. All edit one record, the category rules, and save it whole.
import { closeDialog, dialogButton, openDialog } from '../common/dialog';
import { catColor, escapeHtml } from '../common/format';
import { invoke } from '../port';
import { openFolder } from '../workspace/actions';
import { appState, type Rules } from '../common/state';
import { BUILTIN_CATEGORIES, categoryName, clueLabel, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

const MAX_CUSTOM = 12;
const MAX_NAME = 24;

export type Choice = { rules: Rules; id: string | null } | { error: 'rules-too-many' | 'rules-bad-name' };

export function splitKeywords(raw: string): string[] {
  return raw
    .split(/[,，、]/)
    .map((k) => k.trim())
    .filter((k) => k.length > 0);
}

export function nextCustomId(rules: Rules): string | null {
  for (let n = 1; n <= MAX_CUSTOM; n++) {
    const id = `u${n}`;
    if (!rules.custom.some((c) => c.id === id)) return id;
  }
  return null;
}

export function clueKey(token: string): string {
  return token.trim().toLowerCase();
}

// On Linux and macOS the back end keys a folder by its bytes without a trailing "/": case and
// "\\" are part of the name there.
export function folderKey(path: string, platform = appState.info?.platform ?? ''): string {
  if (platform !== 'windows') return path.length > 1 ? path.replace(/\/+$/, '') || '/' : path;
  return path.replaceAll('/', '\\').replace(/\\+$/, '').toLowerCase();
}

// "__none" gives null, "__new" a new custom category, any other value that id.
export function resolveChoice(rules: Rules, value: string, newName: string): Choice {
  if (value === '__none') return { rules, id: null };
  if (value !== '__new') return { rules, id: value };
  const id = nextCustomId(rules);
  if (!id) return { error: 'rules-too-many' };
  const name = newName.trim();
  if (!name) return { error: 'rules-bad-name' };
  return { rules: { ...rules, custom: [...rules.custom, { id, name, keywords: [] }] }, id };
}

export function withClue(rules: Rules, token: string, category: string | null): Rules {
  const key = clueKey(token);
  const clues = rules.clues.filter((c) => clueKey(c.token) !== key);
  return { ...rules, clues: [...clues, { token: key, category }] };
}

// `category` undefined: back to automatic, no rule.
export function withFolder(rules: Rules, path: string, category?: string | null): Rules {
  const key = folderKey(path);
  const folders = rules.folders.filter((f) => folderKey(f.path) !== key);
  if (category !== undefined) folders.push({ path, category });
  return { ...rules, folders };
}

export function withoutCustom(rules: Rules, id: string): Rules {
  return {
    ...rules,
    custom: rules.custom.filter((c) => c.id !== id),
    folders: rules.folders.filter((f) => f.category !== id),
  };
}

export function withNewCustom(rules: Rules): Rules {
  const id = nextCustomId(rules);
  if (!id) return rules;
  const name = `${text('rules-new-cat')} ${rules.custom.length + 1}`;
  return { ...rules, custom: [...rules.custom, { id, name, keywords: [] }] };
}

function copy(rules: Rules): Rules {
  return structuredClone(rules);
}

// The rules as the back end holds them now. A failed read is shown and nothing is edited, so
// that no save can put an empty default over the stored rules.
async function freshRules(): Promise<Rules | null> {
  try {
    appState.rules = await invoke<Rules>('rules_get');
    return copy(appState.rules);
  } catch (e) {
    showError(e);
    return null;
  }
}

async function save(rules: Rules): Promise<void> {
  try {
    appState.rules = await invoke<Rules>('rules_save', { rules });
  } catch (e) {
    showError(e);
    return;
  }
  showToast(text('rules-saved'));
  closeDialog();
  const root = appState.scan?.root;
  if (root) void openFolder(root);
}

function option(value: string, label: string, selected: string): string {
  return `<option value="${escapeHtml(value)}"${value === selected ? ' selected' : ''}>${escapeHtml(label)}</option>`;
}

export function categorySelect(
  id: string,
  rules: Rules,
  mode: 'all' | 'builtin' | 'none',
  extra: [string, string][],
  selected: string,
): string {
  let opts = extra.map(([v, t]) => option(v, text(t), selected)).join('');
  if (mode !== 'none') {
    for (const c of BUILTIN_CATEGORIES) opts += option(c, text(`cat-${c}`), selected);
  }
  if (mode === 'all') {
    for (const c of rules.custom) opts += option(c.id, c.name, selected);
    opts += option('__new', text('rules-new-cat'), selected);
  }
  return `<select id="${escapeHtml(id)}">${opts}</select>`;
}

function newNameField(wrap: string, input: string): string {
  return (
    `<label id="${wrap}" class="field" hidden><span>${escapeHtml(text('rules-new-name'))}</span>` +
    `<input id="${input}" type="text" maxlength="${MAX_NAME}"></label>`
  );
}

function footer(saveId: string): string {
  return dialogButton('rulesCancel', 'btn-cancel', 'ghost', 'data-close') + dialogButton(saveId, 'btn-save', 'primary');
}

// Shows the name field while "__new" is chosen, and saves the resolved choice.
function wireChoice(
  dlg: HTMLElement,
  ids: { select: string; wrap: string; input: string; save: string },
  apply: (rules: Rules, id: string | null, value: string) => Rules,
  base: Rules,
): void {
  const select = dlg.querySelector<HTMLSelectElement>(`#${ids.select}`)!;
  const wrap = dlg.querySelector<HTMLElement>(`#${ids.wrap}`)!;
  const sync = () => {
    wrap.hidden = select.value !== '__new';
  };
  select.addEventListener('change', sync);
  sync();
  dlg.querySelector(`#${ids.save}`)?.addEventListener('click', () => {
    const name = dlg.querySelector<HTMLInputElement>(`#${ids.input}`)?.value ?? '';
    if (select.value === '__auto') {
      void save(apply(copy(base), null, '__auto'));
      return;
    }
    const choice = resolveChoice(copy(base), select.value, name);
    if ('error' in choice) {
      showToast(text(choice.error));
      return;
    }
    void save(apply(choice.rules, choice.id, select.value));
  });
}

export async function openClueFix(token: string, category: string): Promise<void> {
  const rules = await freshRules();
  if (!rules) return;
  const kind = token.startsWith('@');
  const pathLike = token.startsWith('*:/') || token.startsWith('/');
  const bodyId = kind ? 'clue-fix-body-kind' : pathLike ? 'clue-fix-body-path' : 'clue-fix-body';
  const mode = kind ? 'builtin' : pathLike ? 'none' : 'all';
  const body =
    `<p>${escapeHtml(textWith(bodyId, { token: clueLabel(token), cat: categoryName(category) }))}</p>` +
    `<label class="field"><span>${escapeHtml(text('clue-fix-to'))}</span>` +
    categorySelect('clueTo', rules, mode, [['__none', 'clue-fix-drop']], '__none') +
    `</label>${newNameField('clueNewWrap', 'clueNew')}<p class="note">${escapeHtml(text('clue-fix-note'))}</p>`;
  const dlg = openDialog(text('clue-fix-title'), body, footer('clueSave'));
  wireChoice(
    dlg,
    { select: 'clueTo', wrap: 'clueNewWrap', input: 'clueNew', save: 'clueSave' },
    (r, id) => withClue(r, token, id),
    rules,
  );
}

export async function openFolderFix(path: string, name: string, category: string | null): Promise<void> {
  const rules = await freshRules();
  if (!rules) return;
  const rule = rules.folders.find((f) => folderKey(f.path) === folderKey(path));
  const selected = rule ? (rule.category ?? '__none') : (category ?? '__none');
  const extra: [string, string][] = rule ? [['__auto', 'folder-fix-auto']] : [];
  extra.push(['__none', 'folder-fix-none']);
  const body =
    `<p>${escapeHtml(textWith('folder-fix-body', { name }))}</p><p class="path">${escapeHtml(path)}</p>` +
    `<label class="field"><span>${escapeHtml(text('clue-fix-to'))}</span>` +
    categorySelect('folderTo', rules, 'all', extra, selected) +
    `</label>${newNameField('folderNewWrap', 'folderNew')}<p class="note">${escapeHtml(text('folder-fix-note'))}</p>`;
  const dlg = openDialog(text('folder-fix-title'), body, footer('folderSave'));
  wireChoice(
    dlg,
    { select: 'folderTo', wrap: 'folderNewWrap', input: 'folderNew', save: 'folderSave' },
    (r, id, value) => withFolder(r, path, value === '__auto' ? undefined : id),
    rules,
  );
}

function editorBody(rules: Rules): string {
  const custom = rules.custom.length
    ? rules.custom
        .map(
          (c) =>
            `<div class="rules-row" style="--cc:${catColor(c.id)}"><span class="swatch"></span>` +
            `<input data-name="${escapeHtml(c.id)}" maxlength="${MAX_NAME}" aria-label="${escapeHtml(text('rules-new-name'))}" value="${escapeHtml(c.name)}">` +
            `<input data-kw="${escapeHtml(c.id)}" aria-label="${escapeHtml(text('rules-keywords'))}" placeholder="${escapeHtml(text('rules-keywords-ph'))}" value="${escapeHtml((c.keywords ?? []).join(', '))}">` +
            `<button type="button" class="ghost small" data-del-custom="${escapeHtml(c.id)}">${escapeHtml(text('rules-remove'))}</button></div>`,
        )
        .join('')
    : `<p class="empty">${escapeHtml(text('rules-custom-empty'))}</p>`;
  const add = nextCustomId(rules)
    ? `<button type="button" id="rulesAdd" class="ghost small">${escapeHtml(text('rules-new-cat'))}</button>`
    : '';
  const catText = (id: string | null) => (id === null ? text('rules-drop') : categoryName(id));
  const list = (rows: string[], empty: string) =>
    rows.length ? `<ul class="rules-list">${rows.join('')}</ul>` : `<p class="empty">${escapeHtml(text(empty))}</p>`;
  const folders = rules.folders.map(
    (f, i) =>
      `<li><span title="${escapeHtml(f.path)}">${escapeHtml(f.path)}</span><span>${escapeHtml(catText(f.category))}</span>` +
      `<button type="button" class="ghost small" data-del-folder="${i}">${escapeHtml(text('rules-remove'))}</button></li>`,
  );
  const clues = rules.clues.map(
    (c, i) =>
      `<li><span>${escapeHtml(clueLabel(c.token))}</span><span>${escapeHtml(catText(c.category))}</span>` +
      `<button type="button" class="ghost small" data-del-clue="${i}">${escapeHtml(text('rules-remove'))}</button></li>`,
  );
  return (
    `<p class="note">${escapeHtml(text('rules-note'))}</p>` +
    `<h4>${escapeHtml(text('rules-custom'))}</h4>${custom}${add}` +
    `<h4>${escapeHtml(text('rules-folders'))}</h4>${list(folders, 'rules-folders-empty')}` +
    `<h4>${escapeHtml(text('rules-clues'))}</h4>${list(clues, 'rules-clues-empty')}`
  );
}

export async function openRulesEditor(): Promise<void> {
  const fresh = await freshRules();
  if (!fresh) return;
  let rules = fresh;
  const dlg = openDialog(text('rules-title'), editorBody(rules), footer('rulesSave'), 'wide');
  const body = dlg.querySelector<HTMLElement>('.dlg-body')!;
  const redraw = () => {
    body.innerHTML = editorBody(rules);
  };
  body.addEventListener('input', (e) => {
    const t = e.target as HTMLInputElement;
    const c = rules.custom.find((x) => x.id === (t.dataset.name ?? t.dataset.kw));
    if (!c) return;
    if (t.dataset.name !== undefined) c.name = t.value;
    else c.keywords = splitKeywords(t.value);
  });
  body.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLElement>('button');
    if (!b) return;
    if (b.id === 'rulesAdd') rules = withNewCustom(rules);
    else if (b.dataset.delCustom) rules = withoutCustom(rules, b.dataset.delCustom);
    else if (b.dataset.delFolder) rules = { ...rules, folders: rules.folders.filter((_, i) => i !== Number(b.dataset.delFolder)) };
    else if (b.dataset.delClue) rules = { ...rules, clues: rules.clues.filter((_, i) => i !== Number(b.dataset.delClue)) };
    else return;
    redraw();
  });
  dlg.querySelector('#rulesSave')?.addEventListener('click', () => void save(copy(rules)));
}
