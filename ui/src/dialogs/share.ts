// The material exchange dialog: browse and read posts, post a folder's file list or a
// wish, and manage one's own posts. Everything other users wrote (titles, notes,
// nicknames, tags, paths, contacts) is shown as text, never as markup.
import { closeButton, dialogButton, dialogEl } from '../common/dialog';
import { catColor, escapeHtml, formatCount, formatDate, formatSize, pathKey } from '../common/format';
import { icon } from '../common/icons';
import { invoke, listen } from '../port';
import { appState } from '../common/state';
import { BUILTIN_CATEGORIES, categoryName, errorText, hasText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

export type ShareTab = 'browse' | 'post' | 'mine';
type Kind = 'offer' | 'want';

export interface MethodInfo {
  id: string;
  label: string;
  input_kind: 'email' | 'number' | 'url' | 'handle';
  example: string;
}
export interface MyPost {
  id: string;
  kind: Kind;
  title: string;
  created_at: number;
  url: string;
}
export interface ShareMeta {
  nickname_suggestion: string;
  contact_methods: MethodInfo[];
  base: 'live' | 'mock';
  my_posts: MyPost[];
}
export interface FileMeta {
  path: string;
  bytes: number;
  hash?: string;
}
export interface FolderList {
  name: string;
  files: FileMeta[];
  file_count: number;
  total_bytes: number;
  truncated?: boolean;
  skipped?: number;
  // Names the exchange would refuse; only share_collect's reply has them.
  left_out?: string[];
}
export interface Contact {
  method: string;
  value: string;
}
export interface Post {
  id: string;
  kind: Kind;
  nickname: string;
  lang: string;
  title: string;
  note: string;
  tags: string[];
  category: string | null;
  folder: FolderList | null;
  contacts: Contact[];
  created_at: number;
  url: string;
}
interface Posted {
  id: string;
  url: string;
  kept: boolean;
}
interface Progress {
  files: number;
  bytes_hashed: number;
  total_bytes: number;
}

export const MAX_CONTACTS = 4;
export const PREVIEW_FILES = 50;
export const DETAIL_FILES = 200;
export const SEARCH_DELAY_MS = 280;
export const REASONS = ['copyright', 'spam', 'privacy', 'abuse', 'other'] as const;
const NICK_KEY = 'zelto.share.nick';
const CONTACTS_KEY = 'zelto.share.contacts';

/** A letter, then 2 to 23 letters, digits, "_" or "-" (ASCII only). */
export function nicknameOk(nick: string): boolean {
  return /^[A-Za-z][A-Za-z0-9_-]{2,23}$/.test(nick);
}

/** A drive letter with its colon, or the file-system root alone. */
export function isDriveRoot(path: string): boolean {
  return /^[A-Za-z]:[\\/]?$/.test(path) || path === '/';
}

const S = {
  tab: 'browse' as ShareTab,
  meta: null as ShareMeta | null,
  q: '',
  kind: null as Kind | null,
  category: null as string | null,
  lang: null as string | null,
  posts: [] as Post[],
  next: null as number | null,
  loading: false,
  failure: null as unknown,
  seq: 0,
  detail: null as Post | null,
  reporting: false,
  scroll: 0,
  form: { kind: 'offer' as Kind, title: '', note: '', tags: '', category: '', nickname: '', contacts: [] as Contact[], agree: false },
  root: '',
  collected: null as FolderList | null,
  collectedFor: '',
  collecting: false,
  progress: null as Progress | null,
  posting: false,
  invalid: '',
  posted: null as Posted | null,
  confirmDelete: '',
  subscribed: false,
  searchTimer: undefined as ReturnType<typeof setTimeout> | undefined,
};

function lang(): string {
  return appState.info?.locale ?? 'ko';
}

function readStore(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStore(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage refused: the form just starts empty next time
  }
}

function storedContacts(methods: MethodInfo[]): Contact[] {
  try {
    const list = JSON.parse(readStore(CONTACTS_KEY) ?? '[]') as unknown;
    if (!Array.isArray(list)) return [];
    return list
      .filter((c): c is Contact => typeof c?.method === 'string' && typeof c?.value === 'string')
      .filter((c) => methods.some((m) => m.id === c.method))
      .slice(0, MAX_CONTACTS)
      .map((c) => ({ method: c.method, value: c.value }));
  } catch {
    return [];
  }
}

function isOpen(): boolean {
  const dlg = dialogEl();
  return dlg.open && dlg.classList.contains('share-dlg');
}

function isMine(id: string): boolean {
  return !!S.meta?.my_posts.some((p) => p.id === id);
}

function langName(code: string): string {
  return appState.info?.locales.find(([c]) => c === code)?.[1] ?? code.toUpperCase();
}

function methodLabel(id: string): string {
  return S.meta?.contact_methods.find((m) => m.id === id)?.label ?? id;
}

function isBuiltin(cat: string | null): cat is string {
  return !!cat && (BUILTIN_CATEGORIES as readonly string[]).includes(cat);
}

function largestCategory(): string {
  const cats = [...(appState.scan?.categories ?? [])].filter((c) => c.bytes > 0).sort((a, b) => b.bytes - a.bytes);
  return cats[0]?.id ?? '';
}

function categoryOfFolder(folder: string): string {
  const key = (p: string) => pathKey(p).replace(/[\\/]+$/, '');
  const want = key(folder);
  return appState.scan?.categories.find((c) => c.top.some((f) => key(f.path) === want))?.id ?? '';
}

// ---------------------------------------------------------------- opening

export async function openShare(tab: ShareTab, folder: string | null = null, forced = false): Promise<void> {
  try {
    S.meta = await invoke<ShareMeta>('share_meta', { lang: lang() });
  } catch (e) {
    showError(e);
    return;
  }
  if (!S.subscribed) {
    S.subscribed = true;
    void listen('share-progress', (p) => {
      S.progress = p as Progress;
      if (isOpen() && S.tab === 'post') drawProgress();
    });
  }
  if (folder && (forced || !isDriveRoot(folder)) && (forced || !S.collected)) {
    if (folder !== S.root) {
      S.collected = null;
      S.collectedFor = '';
    }
    S.root = folder;
  }
  if (forced && folder) {
    S.form.kind = 'offer';
    if (!S.form.category) S.form.category = categoryOfFolder(folder) || largestCategory();
  }
  if (!S.form.category) S.form.category = largestCategory();
  const methods = S.meta.contact_methods;
  if (!S.form.nickname) {
    const stored = readStore(NICK_KEY);
    S.form.nickname = stored && nicknameOk(stored) ? stored : S.meta.nickname_suggestion;
  }
  if (!S.form.contacts.length) S.form.contacts = storedContacts(methods);
  if (!S.form.contacts.length && methods.length) S.form.contacts = [{ method: methods[0].id, value: '' }];
  S.tab = tab;
  S.detail = null;
  S.reporting = false;
  S.posted = null;
  S.confirmDelete = '';
  S.invalid = '';
  draw();
  if (tab === 'browse') void load(true);
}

// ---------------------------------------------------------------- frame

function draw(keepScroll = false): void {
  const dlg = dialogEl();
  const oldBody = dlg.querySelector<HTMLElement>(':scope > .dlg-body');
  const scroll = keepScroll && oldBody ? oldBody.scrollTop : 0;
  const toast = document.getElementById('toast');
  const heldToast = toast && dlg.contains(toast) ? toast : null;
  heldToast?.remove();
  const [body, footer] = S.tab === 'browse' ? browseParts() : S.tab === 'post' ? postParts() : mineParts();
  const mock = S.meta?.base === 'mock' ? `<p class="sh-mock note">${escapeHtml(text('share-mock'))}</p>` : '';
  const count = S.meta?.my_posts.length ?? 0;
  const tabs = (['browse', 'post', 'mine'] as ShareTab[])
    .map(
      (t) =>
        `<button type="button" class="sh-tab${t === S.tab ? ' on' : ''}" data-tab="${t}">${escapeHtml(text(`share-tab-${t}`))}` +
        (t === 'mine' && count > 0 ? ` <span class="sh-count">${count}</span>` : '') +
        '</button>',
    )
    .join('');
  const close = escapeHtml(text('btn-close'));
  dlg.className = 'wide share-dlg';
  dlg.innerHTML =
    `<header><h3 id="dlgHead">${escapeHtml(text('share-title'))}</h3>` +
    `<button type="button" class="x" data-close aria-label="${close}">×</button></header>` +
    `<nav class="sh-nav">${tabs}</nav><div class="dlg-body">${mock}${body}</div><footer>${footer}</footer>`;
  if (heldToast) dlg.appendChild(heldToast);
  dlg.setAttribute('aria-labelledby', 'dlgHead');
  if (!dlg.open) {
    dlg.showModal();
    dlg.focus();
    dlg.addEventListener('close', onClose, { once: true });
  }
  const newBody = dlg.querySelector<HTMLElement>(':scope > .dlg-body');
  if (newBody) newBody.scrollTop = scroll;
  wire(dlg);
}

function onClose(): void {
  if (S.collecting) void invoke('share_cancel').catch(() => undefined);
}

function redraw(tab: ShareTab): void {
  if (isOpen() && S.tab === tab) draw(true);
}

// ---------------------------------------------------------------- browse

function browseParts(): [string, string] {
  if (S.detail) return detailParts(S.detail);
  const kinds = (['all', 'offer', 'want'] as const)
    .map((k) => {
      const on = (S.kind ?? 'all') === k;
      return `<button type="button" data-kind="${k}" class="chip${on ? ' on' : ''}">${escapeHtml(text(`share-kind-${k}`))}</button>`;
    })
    .join('');
  const langs =
    `<option value="">${escapeHtml(text('share-lang-all'))}</option>` +
    (appState.info?.locales ?? [])
      .map(([c, n]) => `<option value="${escapeHtml(c)}"${S.lang === c ? ' selected' : ''}>${escapeHtml(n)}</option>`)
      .join('');
  const cats =
    `<button type="button" data-cat="" class="chip${S.category ? '' : ' on'}">${escapeHtml(text('share-cat-all'))}</button>` +
    BUILTIN_CATEGORIES.map(
      (c) =>
        `<button type="button" data-cat="${c}" class="chip${S.category === c ? ' on' : ''}" style="--cc:${catColor(c)}">` +
        `${icon(c)}${escapeHtml(categoryName(c))}</button>`,
    ).join('');
  const body =
    `<p class="note">${escapeHtml(text('share-intro'))}</p>` +
    `<input type="search" id="shQ" placeholder="${escapeHtml(text('share-search'))}" value="${escapeHtml(S.q)}">` +
    `<div id="shKind" class="chips">${kinds}</div><select id="shLang" aria-label="${escapeHtml(text('nav-language'))}">${langs}</select>` +
    `<div id="shCats" class="chips">${cats}</div><div id="shList">${listArea()}</div>`;
  return [body, closeButton() + dialogButton('shToPost', 'share-tab-post', 'primary')];
}

function listArea(): string {
  if (S.failure && !S.posts.length) {
    return `<p class="err">${escapeHtml(errorText(S.failure))}</p>${dialogButton('shRetry', 'share-retry')}`;
  }
  if (S.loading && !S.posts.length) return `<div class="scan-bar running"><i></i></div><p class="note">${escapeHtml(text('share-loading'))}</p>`;
  if (!S.posts.length) return `<p class="note">${escapeHtml(text('share-empty'))}</p>`;
  const more =
    S.next === null
      ? ''
      : dialogButton('shMore', S.loading ? 'share-loading' : 'share-more', 'ghost', S.loading ? 'disabled' : '');
  return `<ol class="sh-list">${S.posts.map(postLine).join('')}</ol>${more}`;
}

function folderLine(f: FolderList): string {
  return textWith('share-folder-line', { name: f.name, count: formatCount(f.file_count), size: formatSize(f.total_bytes) });
}

function postLine(p: Post): string {
  const parts = [p.nickname, p.lang ? langName(p.lang) : '', p.category ? categoryName(p.category) : '', p.folder ? folderLine(p.folder) : '']
    .filter((x) => x)
    .join(' · ');
  const style = isBuiltin(p.category) ? ` style="--cc:${catColor(p.category)}"` : '';
  return (
    `<li><button type="button" class="sh-item" data-id="${escapeHtml(p.id)}"${style}>` +
    `<span class="badge">${escapeHtml(text(`share-kind-${p.kind}`))}</span> <b>${escapeHtml(p.title)}</b>` +
    (isMine(p.id) ? ` <span class="badge mine">${escapeHtml(text('share-mine-badge'))}</span>` : '') +
    ` <span class="date">${escapeHtml(formatDate(p.created_at))}</span>` +
    `<span class="sh-meta">${escapeHtml(parts)}</span>` +
    `<span class="sh-tags">${p.tags.map((t) => `<span>#${escapeHtml(t)}</span>`).join(' ')}</span></button></li>`
  );
}

async function load(fresh: boolean): Promise<void> {
  const seq = (S.seq += 1);
  if (fresh) {
    S.posts = [];
    S.next = null;
  }
  S.loading = true;
  S.failure = null;
  redraw('browse');
  const q = S.q.trim();
  const query = { q: q || null, kind: S.kind, category: S.category, lang: S.lang, page: fresh ? 0 : (S.next ?? 0) };
  try {
    const page = await invoke<{ items: Post[]; next: number | null }>('share_list', { query });
    if (seq !== S.seq) return;
    S.posts = fresh ? page.items : [...S.posts, ...page.items];
    S.next = page.next;
  } catch (e) {
    if (seq !== S.seq) return;
    S.failure = e;
    if (S.posts.length) showError(e);
  }
  S.loading = false;
  if (isOpen() && S.tab === 'browse' && !S.detail) {
    const list = dialogEl().querySelector('#shList');
    if (list) {
      list.innerHTML = listArea();
      wireList(dialogEl());
    }
  }
}

async function openPost(id: string): Promise<void> {
  const body = dialogEl().querySelector<HTMLElement>(':scope > .dlg-body');
  S.scroll = body?.scrollTop ?? 0;
  const listed = S.posts.find((p) => p.id === id);
  if (listed) {
    S.detail = listed;
    S.reporting = false;
    draw();
  }
  try {
    const post = await invoke<Post>('share_get', { id });
    if (S.tab !== 'browse' || !isOpen()) return;
    if (!S.detail || S.detail.id !== id || JSON.stringify(post) !== JSON.stringify(S.detail)) {
      S.detail = post;
      S.reporting = false;
      draw();
    }
  } catch (e) {
    showError(e);
    if ((e as { code?: string })?.code === 'share-not-found') {
      S.posts = S.posts.filter((p) => p.id !== id);
      if (S.detail?.id === id) S.detail = null;
      redraw('browse');
    }
  }
}

function fileList(f: FolderList, shown: number): string {
  const files = f.files.slice(0, shown);
  const rest = f.file_count - files.length;
  return (
    `<div class="sh-files"><p>${icon('box')} <b>${escapeHtml(f.name)}</b> ` +
    `${escapeHtml(textWith('share-files', { count: formatCount(f.file_count), size: formatSize(f.total_bytes) }))}</p><ul>` +
    files
      .map((x) => {
        const hex = (x.hash ?? '').replace(/^blake3:/, '');
        return (
          `<li><span class="mono">${escapeHtml(x.path)}</span> <span>${escapeHtml(formatSize(x.bytes))}</span>` +
          (hex ? ` <span class="mono" title="${escapeHtml(x.hash)}">${escapeHtml(hex.slice(0, 10))}</span>` : '') +
          '</li>'
        );
      })
      .join('') +
    '</ul>' +
    (rest > 0 ? `<p class="note">${escapeHtml(textWith('share-file-more', { count: formatCount(rest) }))}</p>` : '') +
    '</div>'
  );
}

function detailParts(p: Post): [string, string] {
  const cat = p.category ? `<span class="tag">${escapeHtml(categoryName(p.category))}</span>` : '';
  const mine = isMine(p.id) ? `<span class="badge mine">${escapeHtml(text('share-mine-badge'))}</span>` : '';
  const contacts = p.contacts
    .map(
      (c, i) =>
        `<li><b>${escapeHtml(methodLabel(c.method))}</b> <span class="mono">${escapeHtml(c.value)}</span> ` +
        `<button type="button" class="ghost small" data-copy="${i}">${escapeHtml(text('share-copy'))}</button>` +
        (/^https:\/\//i.test(c.value.trim())
          ? ` <button type="button" class="ghost small" data-open="${i}">${escapeHtml(text('share-open-link'))}</button>`
          : '') +
        '</li>',
    )
    .join('');
  const reasons = REASONS.map((r) => `<option value="${r}">${escapeHtml(text(`share-report-${r}`))}</option>`).join('');
  const report = S.reporting
    ? `<section id="shReportBox"><h4>${escapeHtml(text('share-report'))}</h4><select id="shReason" aria-label="${escapeHtml(text('share-report-reason'))}">${reasons}</select>` +
      `<label class="field"><span>${escapeHtml(text('share-report-detail'))}</span><textarea id="shReasonText" maxlength="400"></textarea></label></section>`
    : '';
  const body =
    `${dialogButton('shBack', 'share-back', 'ghost small')}` +
    `<p><span class="badge">${escapeHtml(text(`share-kind-${p.kind}`))}</span> ${cat} ${mine}</p>` +
    `<h4 class="sh-title">${escapeHtml(p.title)}</h4>` +
    `<p class="sh-meta">${escapeHtml([p.nickname, langName(p.lang), formatDate(p.created_at)].join(' · '))}</p>` +
    `<p class="sh-note">${escapeHtml(p.note)}</p>` +
    `<p class="sh-tags">${p.tags.map((t) => `<span>#${escapeHtml(t)}</span>`).join(' ')}</p>` +
    (p.folder ? `<h4>${escapeHtml(text(p.kind === 'offer' ? 'share-folder' : 'share-folder-want'))}</h4>${fileList(p.folder, DETAIL_FILES)}` : '') +
    `<h4>${escapeHtml(text('share-f-contacts'))}</h4><ul class="sh-contacts">${contacts}</ul>` +
    `<p class="note">${escapeHtml(text('share-contact-safety'))}</p>${report}`;
  let footer = closeButton();
  if (isMine(p.id)) footer += deleteButton(p.id);
  else if (S.reporting) footer += dialogButton('shReportCancel', 'btn-cancel') + dialogButton('shReportSend', 'share-report-send', 'primary');
  else footer += `<button type="button" id="shReport" class="ghost">${icon('flag')}${escapeHtml(text('share-report'))}</button>`;
  return [body, footer];
}

function deleteButton(id: string): string {
  const confirm = S.confirmDelete === id;
  return `<button type="button" class="${confirm ? 'sh-danger' : 'ghost'}" data-del="${escapeHtml(id)}">${escapeHtml(text(confirm ? 'share-delete-confirm' : 'share-delete'))}</button>`;
}

async function sendReport(dlg: HTMLDialogElement): Promise<void> {
  if (!S.detail) return;
  const reason = dlg.querySelector<HTMLSelectElement>('#shReason')?.value || 'other';
  const extra = (dlg.querySelector<HTMLTextAreaElement>('#shReasonText')?.value ?? '').trim();
  try {
    await invoke('share_report', { id: S.detail.id, reason: extra ? `${reason}: ${extra}` : reason });
    S.reporting = false;
    redraw('browse');
    showToast(text('share-reported'));
  } catch (e) {
    showError(e);
  }
}

async function copy(value: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(value);
    showToast(text('share-copied'));
  } catch (e) {
    showToast(String(e instanceof Error ? e.message : e));
  }
}

// ---------------------------------------------------------------- post

function field(label: string, control: string): string {
  return `<label class="field"><span>${escapeHtml(text(label))}</span>${control}</label>`;
}

function hasList(): boolean {
  return !!S.collected && S.collectedFor === S.root;
}

export function readiness(): string {
  const f = S.form;
  if (f.kind === 'offer' && !hasList()) return 'share-need-folder';
  if (!f.title.trim()) return 'share-need-title';
  if (!nicknameOk(f.nickname.trim())) return 'share-nick-hint';
  if (!f.contacts.some((c) => c.value.trim())) return 'share-need-contact';
  if (!f.agree) return 'share-need-agree';
  return '';
}

function collectPart(): string {
  if (S.collecting) {
    return `<div id="shBar" class="scan-bar running"><i></i></div><p id="shStatus">${escapeHtml(textWith('share-listing', { files: formatCount(0) }))}</p>${dialogButton('shCancel', 'btn-cancel')}`;
  }
  if (hasList() && S.collected) {
    const c = S.collected;
    return (
      `<h4>${escapeHtml(text('share-preview-title'))}</h4><p class="note">${escapeHtml(text('share-preview-first'))} (${Math.min(PREVIEW_FILES, c.files.length)})</p>` +
      dialogButton('shCollect', 'share-collect-again') +
      fileList(c, PREVIEW_FILES) +
      (c.truncated ? `<p class="note">${escapeHtml(textWith('share-truncated', { count: formatCount(c.files.length) }))}</p>` : '') +
      ((c.skipped ?? 0) > (c.left_out?.length ?? 0) ? `<p class="note">${escapeHtml(text('share-skipped'))}</p>` : '') +
      (c.left_out?.length ? `<p class="note" id="shLeftOut">${escapeHtml(textWith('share-left-out', { names: c.left_out.join(', ') }))}</p>` : '') +
      `<p class="note">${escapeHtml(text('share-preview-note'))}</p>`
    );
  }
  return (
    dialogButton('shCollect', 'share-collect', S.form.kind === 'offer' ? 'primary' : 'ghost', S.root ? '' : 'disabled') +
    `<p class="note">${escapeHtml(text('share-collect-note'))}</p>`
  );
}

function inputType(kind: string | undefined): string {
  if (kind === 'email') return 'type="email"';
  if (kind === 'number') return 'type="text" inputmode="numeric"';
  if (kind === 'url') return 'type="url"';
  return 'type="text"';
}

function contactsPart(): string {
  const methods = S.meta?.contact_methods ?? [];
  const rows = S.form.contacts
    .map((c, i) => {
      const m = methods.find((x) => x.id === c.method);
      const options = methods
        .map((x) => `<option value="${escapeHtml(x.id)}"${x.id === c.method ? ' selected' : ''}>${escapeHtml(x.label)}</option>`)
        .join('');
      const bad = S.invalid === `contacts.${i}` || (S.invalid === 'contacts' && i === 0) ? ' bad' : '';
      return (
        `<div class="sh-contact"><select data-cm="${i}" aria-label="${escapeHtml(text('share-contact-method'))}">${options}</select>` +
        `<input ${inputType(m?.input_kind)} class="${bad.trim()}" data-cv="${i}" value="${escapeHtml(c.value)}" placeholder="${escapeHtml(m?.example ?? '')}">` +
        `<button type="button" class="ghost small" data-cx="${i}" title="${escapeHtml(text('share-contact-remove'))}"${S.form.contacts.length <= 1 ? ' disabled' : ''}>×</button></div>`
      );
    })
    .join('');
  return (
    rows +
    (S.form.contacts.length < MAX_CONTACTS ? dialogButton('shAddContact', 'share-contact-add', 'ghost small') : '') +
    `<p class="note">${escapeHtml(text('share-contact-hint'))}</p>` +
    `<p class="note">${escapeHtml(text('share-contact-guide'))} ` +
    `<button type="button" class="ghost small" data-guide="telegram">Telegram</button> ` +
    `<button type="button" class="ghost small" data-guide="signal">Signal</button></p>`
  );
}

function postParts(): [string, string] {
  const f = S.form;
  const kinds = (['offer', 'want'] as Kind[])
    .map((k) => `<button type="button" data-fkind="${k}" class="chip${f.kind === k ? ' on' : ''}">${escapeHtml(text(`share-kind-${k}`))}</button>`)
    .join('');
  const bad = (name: string) => (S.invalid === name ? ' class="bad"' : '');
  const cats =
    `<option value="">${escapeHtml(text('share-cat-none'))}</option>` +
    BUILTIN_CATEGORIES.map((c) => `<option value="${c}"${f.category === c ? ' selected' : ''}>${escapeHtml(categoryName(c))}</option>`).join('');
  const nickBad = !nicknameOk(f.nickname.trim()) || S.invalid === 'nickname';
  const body =
    `<div id="shFormKind" class="chips">${kinds}</div><p class="note">${escapeHtml(text(`share-kind-${f.kind}-desc`))}</p>` +
    `<h4>${escapeHtml(text(f.kind === 'offer' ? 'share-folder' : 'share-folder-want'))}</h4>` +
    `<p><span class="mono">${escapeHtml(S.root || '–')}</span> ${dialogButton('shPick', 'share-pick', 'ghost small', S.collecting ? 'disabled' : '')}</p>` +
    `<div id="shCollectPart">${collectPart()}</div>` +
    `<h4>${escapeHtml(text('share-about'))}</h4>` +
    field('share-f-title', `<input type="text" id="shTitle" maxlength="80" value="${escapeHtml(f.title)}"${bad('title')}>`) +
    field('share-f-note', `<textarea id="shNote" rows="3" maxlength="1000" placeholder="${escapeHtml(text(`share-note-${f.kind}`))}"${bad('note')}>${escapeHtml(f.note)}</textarea>`) +
    field('share-f-tags', `<input type="text" id="shTags" placeholder="${escapeHtml(text('share-tags-example'))}" value="${escapeHtml(f.tags)}"${bad('tags')}>`) +
    field('share-f-category', `<select id="shCat"${bad('category')}>${cats}</select>`) +
    `<h4>${escapeHtml(text('share-who'))}</h4>` +
    field('share-f-nickname', `<input type="text" id="shNick" maxlength="24" value="${escapeHtml(f.nickname)}"${nickBad ? ' class="bad"' : ''}>`) +
    `${dialogButton('shNickNew', 'share-nick-new', 'ghost small')}<p id="shNickHint" class="note${nickBad ? ' bad' : ''}">${escapeHtml(text('share-nick-hint'))}</p>` +
    `<h4>${escapeHtml(text('share-f-contacts'))}</h4><div id="shContacts">${contactsPart()}</div>` +
    `<section class="sh-legal"><h4>${escapeHtml(text('share-legal-title'))}</h4><p>${escapeHtml(text('share-legal'))}</p>` +
    `<label><input type="checkbox" id="shAgree"${f.agree ? ' checked' : ''}> ${escapeHtml(text('share-legal-agree'))}</label></section>`;
  const footer = `<span id="shWhy" class="note"></span>${closeButton()}<button type="button" id="shSubmit" class="primary"></button>`;
  return [body, footer];
}

function updateReadiness(): void {
  const dlg = dialogEl();
  const why = readiness();
  const submit = dlg.querySelector<HTMLButtonElement>('#shSubmit');
  if (submit) {
    submit.disabled = !!why || S.collecting || S.posting;
    submit.textContent = text(S.posting ? 'share-posting' : 'share-submit');
  }
  const line = dlg.querySelector('#shWhy');
  if (line) line.textContent = why && !S.collecting ? text(why) : '';
  const nickBad = !nicknameOk(S.form.nickname.trim());
  dlg.querySelector('#shNick')?.classList.toggle('bad', nickBad);
  dlg.querySelector('#shNickHint')?.classList.toggle('bad', nickBad);
}

function drawProgress(): void {
  const dlg = dialogEl();
  const p = S.progress;
  const bar = dlg.querySelector<HTMLElement>('#shBar');
  const status = dlg.querySelector('#shStatus');
  if (!p || !bar || !status) return;
  if (p.total_bytes > 0) {
    const pct = Math.round(Math.min(100, (p.bytes_hashed / p.total_bytes) * 100) * 10) / 10;
    bar.classList.remove('running');
    bar.innerHTML = `<i style="width:${pct}%"></i>`;
    status.textContent = textWith('share-hashing', { done: formatSize(p.bytes_hashed), total: formatSize(p.total_bytes), files: formatCount(p.files) });
  } else {
    bar.classList.add('running');
    status.textContent = textWith('share-listing', { files: formatCount(p.files) });
  }
}

async function collect(): Promise<void> {
  const root = S.root;
  S.collected = null;
  S.collectedFor = '';
  S.invalid = '';
  S.collecting = true;
  S.progress = null;
  redraw('post');
  try {
    const list = await invoke<FolderList>('share_collect', { root });
    if (S.root === root) {
      S.collected = list;
      S.collectedFor = root;
      if (!S.form.title.trim()) S.form.title = list.name;
    }
  } catch (e) {
    if ((e as { code?: string })?.code !== 'share-cancelled') showError(e);
  }
  S.collecting = false;
  redraw('post');
}

const FIELD_LABELS: Record<string, string> = {
  nickname: 'share-f-nickname',
  title: 'share-f-title',
  note: 'share-f-note',
  tags: 'share-f-tags',
  category: 'share-f-category',
  contacts: 'share-f-contacts',
  folder: 'share-folder',
  'folder.files': 'share-folder',
  reason: 'share-report-reason',
};

/** The toast text of a refused field: its label, ": " and the code's text. */
export function invalidText(detail: string): { field: string; message: string } | null {
  const m = /^([^:]+):(.+)$/.exec(detail);
  if (!m) return null;
  const [, fieldName, code] = m;
  const label = FIELD_LABELS[/^contacts\.\d+$/.test(fieldName) ? 'contacts' : fieldName] ?? 'share-invalid';
  const codeId = `share-code-${code.replaceAll('_', '-')}`;
  return { field: fieldName, message: `${text(label)}: ${text(hasText(codeId) ? codeId : 'share-invalid')}` };
}

function focusInvalid(): void {
  const dlg = dialogEl();
  const f = S.invalid;
  let target: HTMLElement | null = null;
  const contact = /^contacts\.(\d+)$/.exec(f);
  if (contact) target = dlg.querySelector(`[data-cv="${contact[1]}"]`);
  else if (f === 'contacts') target = dlg.querySelector('[data-cv="0"]');
  else {
    const ids: Record<string, string> = { title: 'shTitle', nickname: 'shNick', note: 'shNote', tags: 'shTags' };
    if (ids[f]) target = dlg.querySelector(`#${ids[f]}`);
  }
  target?.focus();
}

async function submit(): Promise<void> {
  const f = S.form;
  const input = {
    kind: f.kind,
    nickname: f.nickname.trim(),
    title: f.title,
    note: f.note,
    tags: f.tags,
    category: f.category || null,
    folder: hasList() ? S.collected : null,
    contacts: f.contacts,
  };
  S.posting = true;
  updateReadiness();
  try {
    const posted = await invoke<Posted>('share_post', { input, lang: lang() });
    writeStore(NICK_KEY, input.nickname);
    writeStore(CONTACTS_KEY, JSON.stringify(f.contacts.filter((c) => c.value.trim())));
    try {
      S.meta = await invoke<ShareMeta>('share_meta', { lang: lang() });
    } catch {
      // the old meta stays
    }
    Object.assign(f, { title: '', note: '', tags: '', agree: false });
    S.collected = null;
    S.collectedFor = '';
    S.posts = [];
    S.next = null;
    S.posting = false;
    S.posted = posted;
    S.tab = 'mine';
    if (isOpen()) draw();
    if (!posted.kept) showToast(text('share-not-kept'));
  } catch (e) {
    S.posting = false;
    const err = e as { code?: string; detail?: string };
    const marked = err?.code === 'share-invalid' ? invalidText(String(err.detail ?? '')) : null;
    if (marked) {
      S.invalid = marked.field;
      redraw('post');
      focusInvalid();
      showToast(marked.message);
    } else {
      updateReadiness();
      showError(e);
    }
  }
}

// ---------------------------------------------------------------- mine

function mineParts(): [string, string] {
  const posts = S.meta?.my_posts ?? [];
  const done = S.posted
    ? `<div class="sh-done"><p>${escapeHtml(text('share-posted'))}</p><p>${escapeHtml(text('share-posted-url'))} ` +
      `<span class="mono">${escapeHtml(S.posted.url)}</span> <button type="button" class="ghost small" data-copy-url="${escapeHtml(S.posted.url)}">${escapeHtml(text('share-copy'))}</button></p></div>`
    : '';
  const list = posts.length
    ? `<ul class="sh-mine-list">${posts
        .map(
          (p) =>
            `<li><span class="badge">${escapeHtml(text(`share-kind-${p.kind}`))}</span> <b>${escapeHtml(p.title)}</b> ` +
            `<span class="date">${escapeHtml(formatDate(p.created_at))}</span> <span class="mono">${escapeHtml(p.url)}</span> ` +
            `<button type="button" class="ghost small" data-copy-url="${escapeHtml(p.url)}">${escapeHtml(text('share-copy'))}</button> ` +
            `<button type="button" class="ghost small" data-view="${escapeHtml(p.id)}">${escapeHtml(text('share-view'))}</button> ` +
            `${deleteButton(p.id)}</li>`,
        )
        .join('')}</ul>`
    : `<p class="note">${escapeHtml(text('share-mine-empty'))}</p>`;
  return [`${done}${list}<p class="note">${escapeHtml(text('share-mine-note'))}</p>`, closeButton() + dialogButton('shNew', 'share-new', 'primary')];
}

async function remove(id: string): Promise<void> {
  if (S.confirmDelete !== id) {
    S.confirmDelete = id;
    draw(true);
    return;
  }
  try {
    const posts = await invoke<MyPost[]>('share_delete', { id });
    if (S.meta) S.meta.my_posts = posts;
    S.posts = S.posts.filter((p) => p.id !== id);
    if (S.posted?.id === id) S.posted = null;
    if (S.detail?.id === id) S.detail = null;
    S.confirmDelete = '';
    if (isOpen()) draw(true);
    showToast(text('share-deleted'));
  } catch (e) {
    S.confirmDelete = '';
    if (isOpen()) draw(true);
    showError(e);
  }
}

async function view(id: string): Promise<void> {
  S.tab = 'browse';
  S.detail = null;
  try {
    S.detail = await invoke<Post>('share_get', { id });
    S.reporting = false;
    draw();
  } catch (e) {
    S.tab = 'mine';
    draw();
    showError(e);
  }
}

// ---------------------------------------------------------------- events

function switchTab(tab: ShareTab): void {
  if (tab === S.tab) {
    if (tab === 'browse' && S.detail) {
      S.detail = null;
      draw();
    }
    return;
  }
  if (tab !== 'mine') S.posted = null;
  S.tab = tab;
  draw();
  if (tab === 'browse' && !S.posts.length) void load(true);
  if (tab === 'post') focusInvalid();
}

function wireList(dlg: HTMLDialogElement): void {
  dlg.querySelector('#shRetry')?.addEventListener('click', () => void load(true));
  dlg.querySelector('#shMore')?.addEventListener('click', () => void load(false));
  dlg.querySelectorAll<HTMLElement>('.sh-item').forEach((b) => b.addEventListener('click', () => void openPost(b.dataset.id!)));
}

function wire(dlg: HTMLDialogElement): void {
  const on = (sel: string, ev: string, fn: (el: HTMLElement, e: Event) => void) =>
    dlg.querySelectorAll<HTMLElement>(sel).forEach((el) => el.addEventListener(ev, (e) => fn(el, e)));
  on('.sh-tab', 'click', (el) => switchTab(el.dataset.tab as ShareTab));
  // browse
  on('#shQ', 'input', (el) => {
    S.q = (el as HTMLInputElement).value;
    clearTimeout(S.searchTimer);
    S.searchTimer = setTimeout(() => void load(true), SEARCH_DELAY_MS);
  });
  on('#shQ', 'keydown', (el, e) => {
    if ((e as KeyboardEvent).key !== 'Enter') return;
    clearTimeout(S.searchTimer);
    S.q = (el as HTMLInputElement).value;
    void load(true);
  });
  on('#shKind [data-kind]', 'click', (el) => {
    S.kind = el.dataset.kind === 'all' ? null : (el.dataset.kind as Kind);
    void load(true);
  });
  on('#shLang', 'change', (el) => {
    S.lang = (el as HTMLSelectElement).value || null;
    void load(true);
  });
  on('#shCats [data-cat]', 'click', (el) => {
    S.category = el.dataset.cat || null;
    void load(true);
  });
  on('#shToPost', 'click', () => switchTab('post'));
  wireList(dlg);
  on('#shBack', 'click', () => {
    S.detail = null;
    draw();
    const body = dialogEl().querySelector<HTMLElement>(':scope > .dlg-body');
    if (body) body.scrollTop = S.scroll;
  });
  on('[data-copy]', 'click', (el) => {
    const c = S.detail?.contacts[Number(el.dataset.copy)];
    if (c) void copy(c.value);
  });
  on('[data-open]', 'click', (el) => {
    const c = S.detail?.contacts[Number(el.dataset.open)];
    if (c) invoke('share_open_link', { method: c.method, value: c.value }).catch(showError);
  });
  on('#shReport', 'click', () => {
    S.reporting = true;
    draw(true);
    const box = dialogEl().querySelector('#shReportBox');
    box?.scrollIntoView();
    dialogEl().querySelector<HTMLElement>('#shReason')?.focus();
  });
  on('#shReportCancel', 'click', () => {
    S.reporting = false;
    draw(true);
  });
  on('#shReportSend', 'click', () => void sendReport(dlg));
  on('[data-del]', 'click', (el) => void remove(el.dataset.del!));
  // post
  on('#shFormKind [data-fkind]', 'click', (el) => {
    S.form.kind = el.dataset.fkind as Kind;
    draw(true);
  });
  on('#shPick', 'click', async () => {
    try {
      const picked = await invoke<string | null>('pick_folder');
      if (!picked) return;
      if (picked !== S.root) {
        S.collected = null;
        S.collectedFor = '';
      }
      S.root = picked;
      redraw('post');
    } catch (e) {
      showError(e);
    }
  });
  on('#shCollect', 'click', () => void collect());
  on('#shCancel', 'click', () => void invoke('share_cancel').catch(showError));
  const edit = (sel: string, key: 'title' | 'note' | 'tags' | 'nickname', name: string) =>
    on(sel, 'input', (el) => {
      S.form[key] = (el as HTMLInputElement).value;
      if (S.invalid === name) {
        S.invalid = '';
        el.classList.remove('bad');
      }
      updateReadiness();
    });
  edit('#shTitle', 'title', 'title');
  edit('#shNote', 'note', 'note');
  edit('#shTags', 'tags', 'tags');
  edit('#shNick', 'nickname', 'nickname');
  on('#shCat', 'change', (el) => {
    S.form.category = (el as HTMLSelectElement).value;
    if (S.invalid === 'category') S.invalid = '';
    updateReadiness();
  });
  on('#shAgree', 'change', (el) => {
    S.form.agree = (el as HTMLInputElement).checked;
    updateReadiness();
  });
  on('#shNickNew', 'click', async () => {
    try {
      const meta = await invoke<ShareMeta>('share_meta', { lang: lang() });
      S.form.nickname = meta.nickname_suggestion;
      const nick = dialogEl().querySelector<HTMLInputElement>('#shNick');
      if (nick) nick.value = S.form.nickname;
      updateReadiness();
    } catch (e) {
      showError(e);
    }
  });
  on('[data-cm]', 'change', (el) => {
    const i = Number(el.dataset.cm);
    S.form.contacts[i].method = (el as HTMLSelectElement).value;
    draw(true);
    dialogEl().querySelector<HTMLElement>(`[data-cv="${i}"]`)?.focus();
  });
  on('[data-cv]', 'input', (el) => {
    const i = Number(el.dataset.cv);
    S.form.contacts[i].value = (el as HTMLInputElement).value;
    if (S.invalid === `contacts.${i}` || S.invalid === 'contacts') {
      S.invalid = '';
      el.classList.remove('bad');
    }
    updateReadiness();
  });
  on('[data-cx]', 'click', (el) => {
    if (S.form.contacts.length <= 1) return;
    S.form.contacts.splice(Number(el.dataset.cx), 1);
    draw(true);
  });
  on('#shAddContact', 'click', () => {
    const methods = S.meta?.contact_methods ?? [];
    const unused = methods.find((m) => !S.form.contacts.some((c) => c.method === m.id)) ?? methods[0];
    if (unused && S.form.contacts.length < MAX_CONTACTS) S.form.contacts.push({ method: unused.id, value: '' });
    draw(true);
  });
  on('[data-guide]', 'click', (el) => void invoke('open_site', { page: `guide-${el.dataset.guide}`, lang: lang() }).catch(showError));
  on('#shSubmit', 'click', () => void submit());
  if (S.tab === 'post') {
    updateReadiness();
    drawProgress();
  }
  // mine
  on('[data-copy-url]', 'click', (el) => void copy(el.dataset.copyUrl!));
  on('[data-view]', 'click', (el) => void view(el.dataset.view!));
  on('#shNew', 'click', () => switchTab('post'));
}
