// The settings panel: a full-window panel with a vertical tab list and a pane.
import { escapeHtml, formatTime } from '../common/format';
import { helpLink } from '../common/dialog';
import { icon } from '../common/icons';
import { guideOpen, holdKeyboard, type Hold } from '../common/layers';
import { fillMcp } from './mcp';
import { invoke } from '../port';
import { screens } from '../common/screens';
import { appState } from '../common/state';
import { errorText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';
import type { SettingsView } from '../view';
import { fillAiTab } from './aicard';
import { renderSide } from '../workspace/workspace';

type Tab = 'general' | 'ai' | 'mcp' | 'about';

const TABS: [Tab, string, string, string, string][] = [
  ['general', 'set-tab-general', 'settings', 'settings', 'set-general-lead'],
  ['ai', 'set-tab-ai', 'ai', 'ai', 'set-ai-lead'],
  ['mcp', 'set-tab-mcp', 'link', 'mcp', 'mcp-intro'],
  ['about', 'set-tab-about', 'globe', 'privacy', 'set-about-lead'],
];

export const CACHE_CHOICES: [number, string][] = [
  [5, 'set-cache-5m'],
  [60, 'set-cache-1h'],
  [1440, 'set-cache-24h'],
  [10080, 'set-cache-7d'],
];

/** The offered duration shown for a stored one: the first not below it, else 7 days. */
export function cacheChoice(minutes: number): number {
  return (CACHE_CHOICES.find(([m]) => m >= minutes) ?? CACHE_CHOICES[CACHE_CHOICES.length - 1])[0];
}

let current: Tab = 'general';
let cleanups: (() => void)[] = [];
let view: SettingsView | null = null;

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

/** Panes are filled off-screen and then moved into the panel: wiring looks in the pane. */
function within(el: HTMLElement): (id: string) => HTMLElement | null {
  return (id) => el.querySelector<HTMLElement>(`#${id}`);
}

function runCleanups(): void {
  cleanups.forEach((c) => c());
  cleanups = [];
}

function pane(): HTMLElement | null {
  return $('setPane');
}

function card(title: string, ic: string, body: string): string {
  return `<section class="set-card"><h4>${icon(ic)}<span>${escapeHtml(text(title))}</span></h4>${body}</section>`;
}

function check(id: string, label: string, on: boolean, note: string): string {
  return (
    `<label class="check"><input type="checkbox" id="${id}"${on ? ' checked' : ''}> <span>${escapeHtml(text(label))}</span></label>` +
    `<p class="note">${escapeHtml(text(note))}</p>`
  );
}

function excludeList(v: SettingsView): string {
  if (!v.exclude.length) return `<p class="note">${escapeHtml(text('set-exclude-none'))}</p>`;
  return v.exclude
    .map(
      (p, i) =>
        `<li><span class="mono">${escapeHtml(p)}</span><button type="button" class="ghost small" data-remove="${i}">${escapeHtml(text('set-exclude-remove'))}</button></li>`,
    )
    .join('');
}

function drawGeneral(v: SettingsView): string {
  const chosen = cacheChoice(v.cache_minutes);
  const options = CACHE_CHOICES.map(([m, t]) => `<option value="${m}"${m === chosen ? ' selected' : ''}>${escapeHtml(text(t))}</option>`).join('');
  return (
    card(
      'set-cache-title',
      'clock',
      `<select id="setCache" aria-label="${escapeHtml(text('set-cache'))}">${options}</select>` +
        `<p class="note">${escapeHtml(text('set-cache-note'))}</p>` +
        `<div class="set-row"><span id="setCount">${escapeHtml(textWith('set-cache-count', { count: v.cache_entries }))}</span>` +
        `<button type="button" id="setClear" class="ghost">${escapeHtml(text('set-cache-clear'))}</button></div>`,
    ) +
    card(
      'set-exclude-title',
      'folder',
      `<p class="note">${escapeHtml(text('set-exclude-note'))}</p><ul id="setExclude" class="set-list">${excludeList(v)}</ul>` +
        `<button type="button" id="setExcludeAdd" class="ghost">${escapeHtml(text('set-exclude-add'))}</button>`,
    ) +
    card('set-network-title', 'drives', check('setNetAsk', 'set-network-ask', v.network_ask, 'set-network-note')) +
    card('set-window-title', 'box', check('setTray', 'set-tray', v.tray, 'set-tray-note')) +
    card('set-watch-title', 'scan', check('setWatch', 'set-watch', v.watch, 'set-watch-note'))
  );
}

function redrawGeneralParts(v: SettingsView): void {
  const count = $('setCount');
  if (count) count.textContent = textWith('set-cache-count', { count: v.cache_entries });
  const list = $('setExclude');
  if (list) list.innerHTML = excludeList(v);
}

async function save(exclude: string[], toast: string): Promise<void> {
  const checked = (id: string) => ($(id) as HTMLInputElement | null)?.checked;
  try {
    view = await invoke<SettingsView>('settings_save', {
      cacheMinutes: Number(($('setCache') as HTMLSelectElement | null)?.value ?? view?.cache_minutes ?? 1440),
      tray: checked('setTray'),
      watch: checked('setWatch'),
      exclude,
      networkAsk: checked('setNetAsk'),
    });
    redrawGeneralParts(view);
    showToast(text(toast));
  } catch (e) {
    showError(e);
    if (view) restoreControls(view);
  }
}

/** After a failed save the controls show the last saved values again. */
function restoreControls(v: SettingsView): void {
  const select = $('setCache') as HTMLSelectElement | null;
  if (select) select.value = String(cacheChoice(v.cache_minutes));
  const set = (id: string, on: boolean) => {
    const box = $(id) as HTMLInputElement | null;
    if (box) box.checked = on;
  };
  set('setTray', v.tray);
  set('setWatch', v.watch);
  set('setNetAsk', v.network_ask);
  redrawGeneralParts(v);
}

async function fillGeneral(el: HTMLElement): Promise<void> {
  const v = await invoke<SettingsView>('settings_get');
  if (current !== 'general') return;
  view = v;
  el.insertAdjacentHTML('beforeend', drawGeneral(v));
  const q = within(el);
  const onChange = () => void save(view?.exclude ?? [], 'set-saved');
  ['setCache', 'setTray', 'setWatch', 'setNetAsk'].forEach((id) => q(id)?.addEventListener('change', onChange));
  q('setClear')?.addEventListener('click', async () => {
    try {
      view = await invoke<SettingsView>('cache_clear');
      redrawGeneralParts(view);
      showToast(text('set-cache-cleared'));
    } catch (e) {
      showError(e);
    }
  });
  q('setExcludeAdd')?.addEventListener('click', async () => {
    try {
      const path = await invoke<string | null>('pick_folder');
      if (path) await save([...(view?.exclude ?? []), path], 'set-exclude-saved');
    } catch (e) {
      showError(e);
    }
  });
  q('setExclude')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLElement>('[data-remove]');
    if (!b || !view) return;
    const at = Number(b.dataset.remove);
    void save(
      view.exclude.filter((_, i) => i !== at),
      'set-exclude-saved',
    );
  });
}

interface UpdateInfo {
  current?: string;
  latest?: { version?: string; notes?: string } | null;
  checked_at?: number | null;
}

function updateCard(u: UpdateInfo | null, running = false): string {
  if (!u) return `<p class="note">${escapeHtml(text('scan-running'))}</p>`;
  const latest = u.latest?.version;
  return (
    `<p>${escapeHtml(latest ? textWith('update-available', { version: latest }) : text('update-latest'))}</p>` +
    (u.latest?.notes ? `<p class="note">${escapeHtml(u.latest.notes)}</p>` : '') +
    (u.checked_at ? `<p class="note">${escapeHtml(textWith('update-checked', { time: formatTime(u.checked_at) }))}</p>` : '') +
    `<div class="set-row"><button type="button" id="setUpdCheck" class="ghost"${running ? ' disabled' : ''}>${escapeHtml(text('update-check'))}</button>` +
    (latest ? `<button type="button" id="setUpdGet" class="primary">${escapeHtml(text('update-install'))}</button>` : '') +
    '</div>'
  );
}

async function fillAbout(el: HTMLElement): Promise<void> {
  const info = appState.info;
  const facts =
    `<dl class="facts"><dt>${escapeHtml(text('set-about-version'))}</dt><dd>${escapeHtml(info?.version ?? '')}</dd>` +
    `<dt>${escapeHtml(text('set-about-device'))}</dt><dd>${escapeHtml(info?.device_name ?? '')}</dd>` +
    `<dt>${escapeHtml(text('set-about-data'))}</dt><dd class="mono">${escapeHtml(info?.data_dir ?? '')}</dd></dl>` +
    (info?.data_dir ? `<button type="button" id="setOpenData" class="ghost">${escapeHtml(text('act-open'))}</button>` : '');
  el.insertAdjacentHTML(
    'beforeend',
    card('set-about-app', 'logo', facts) +
      `<section class="set-card" id="setUpdCard"><h4>${icon('clock')}<span>${escapeHtml(text('update-check'))}</span></h4><div id="setUpd">${updateCard(null)}</div></section>` +
      card('set-about-privacy', 'shield', `<p>${escapeHtml(text('set-about-privacy-body'))}</p>`) +
      card('set-about-keys', 'verify', `<p>${escapeHtml(text('set-about-keys-body'))}</p>`) +
      card('set-about-oss', 'library', `<p>${escapeHtml(text(info?.mpv ? 'set-oss-mpv' : 'set-about-oss-body'))}</p>`),
  );
  const q = within(el);
  q('setOpenData')?.addEventListener('click', () => {
    invoke('open_folder', { path: info?.data_dir }).catch(showError);
  });
  const upd = q('setUpd');
  const draw = (u: UpdateInfo, running = false) => {
    if (!upd) return;
    upd.innerHTML = updateCard(u, running);
    upd.querySelector('#setUpdCheck')?.addEventListener('click', async () => {
      draw(u, true);
      try {
        const next = await invoke<UpdateInfo>('update_check');
        if (current === 'about') draw(next);
      } catch (e) {
        showError(e);
        if (current === 'about') draw(u);
      }
    });
    upd.querySelector('#setUpdGet')?.addEventListener('click', () => screens.openUpdate?.());
  };
  try {
    const u = await invoke<UpdateInfo>('update_get');
    if (current === 'about') draw(u);
  } catch {
    // The placeholder line stays.
  }
}

async function fill(tab: Tab, el: HTMLElement): Promise<void> {
  if (tab === 'general') return fillGeneral(el);
  if (tab === 'about') return fillAbout(el);
  if (tab === 'ai') return fillAiTab(el, renderSide);
  return fillMcp(el, { shown: () => current === 'mcp', onLeave: (c) => cleanups.push(c) });
}

function selectTab(tab: Tab): void {
  runCleanups();
  current = tab;
  document.querySelectorAll<HTMLElement>('#settingsView [role="tab"]').forEach((b) => {
    const on = b.dataset.tab === tab;
    b.setAttribute('aria-selected', String(on));
    b.tabIndex = on ? 0 : -1;
  });
  const el = pane();
  if (!el) return;
  el.setAttribute('aria-labelledby', `setTab-${tab}`);
  el.scrollTop = 0;
  el.innerHTML = `<p class="note">${escapeHtml(text('share-loading'))}</p>`;
  const [, label, , chapter, lead] = TABS.find(([id]) => id === tab)!;
  const head = `<h3>${escapeHtml(text(label))}${helpLink(chapter)}</h3><p class="lead">${escapeHtml(text(lead))}</p>`;
  const body = document.createElement('div');
  fill(tab, body)
    .then(() => {
      if (current !== tab) return;
      el.innerHTML = head;
      el.append(...body.childNodes);
    })
    .catch((e) => {
      if (current !== tab) return;
      el.innerHTML = `${head}<p class="error">${escapeHtml(errorText(e))}</p>`;
    });
}

let hold: Hold | null = null;

function onKey(e: KeyboardEvent): void {
  if (e.key !== 'Escape' || guideOpen()) return;
  if ((document.getElementById('dlg') as HTMLDialogElement | null)?.open) return;
  e.preventDefault();
  e.stopPropagation();
  closeSettings();
}

export function closeSettings(): void {
  runCleanups();
  $('settingsView')?.remove();
  document.body.classList.remove('settings-open');
  document.removeEventListener('keydown', onKey, true);
  hold?.release();
  hold = null;
}

export function openSettings(tab: string = 'general'): void {
  const wanted = (TABS.find(([id]) => id === tab)?.[0] ?? 'general') as Tab;
  if (!$('settingsView')) {
    const tabs = TABS.map(
      ([id, label, ic]) =>
        `<button type="button" role="tab" id="setTab-${id}" data-tab="${id}" aria-selected="false" aria-controls="setPane" tabindex="-1">${icon(ic)}<span>${escapeHtml(text(label))}</span></button>`,
    ).join('');
    const panel =
      `<div id="settingsView" class="settings" role="dialog" aria-modal="true" aria-labelledby="setHead">` +
      `<header>${icon('settings')}<h2 id="setHead">${escapeHtml(text('ws-settings'))}</h2>` +
      `<button type="button" id="setClose" class="ghost">${escapeHtml(text('btn-close'))}</button></header>` +
      `<div class="set-body"><div class="set-tabs" role="tablist" aria-orientation="vertical">${tabs}</div>` +
      '<div id="setPane" class="set-pane" role="tabpanel"></div></div></div>';
    document.body.insertAdjacentHTML('beforeend', panel);
    document.body.classList.add('settings-open');
    $('setClose')?.addEventListener('click', closeSettings);
    const list = document.querySelector<HTMLElement>('#settingsView [role="tablist"]');
    list?.addEventListener('click', (e) => {
      const b = (e.target as Element).closest<HTMLElement>('[data-tab]');
      if (!b) return;
      selectTab(b.dataset.tab as Tab);
      // The focus follows the click, so the ring never stays on the tab left behind.
      b.focus();
    });
    list?.addEventListener('keydown', (e) => {
      const order = TABS.map(([id]) => id);
      const at = order.indexOf(current);
      let to = -1;
      if (e.key === 'ArrowDown' || e.key === 'ArrowRight') to = (at + 1) % order.length;
      else if (e.key === 'ArrowUp' || e.key === 'ArrowLeft') to = (at - 1 + order.length) % order.length;
      if (to < 0) return;
      e.preventDefault();
      selectTab(order[to]);
      $(`setTab-${order[to]}`)?.focus();
    });
    document.addEventListener('keydown', onKey, true);
    hold = holdKeyboard($('settingsView')!);
  }
  selectTab(wanted);
  $(`setTab-${wanted}`)?.focus();
}
